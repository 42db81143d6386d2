#pragma once

// Under Clang's RealtimeSanitizer, runs a call as real-time code: any allocation, lock or
// blocking system call inside it stops the test program with a report. Elsewhere it just
// runs the call.
#if defined(__has_feature)
 #if __has_feature(realtime_sanitizer)
  #define KORVALIN_REALTIME_SANITIZER 1
 #endif
#endif

namespace korvalin::test
{
inline constexpr bool realtimeSanitizerActive =
#if defined(KORVALIN_REALTIME_SANITIZER)
    true;
#else
    false;
#endif

template <typename Function>
void runAsRealtime (Function&& function)
{
#if defined(KORVALIN_REALTIME_SANITIZER)
 #pragma clang diagnostic push
 #pragma clang diagnostic ignored "-Wfunction-effects"
    [&]() [[clang::nonblocking]] { function(); }();
 #pragma clang diagnostic pop
#else
    function();
#endif
}
} // namespace korvalin::test
