/*
 * Counts heap allocations per thread by replacing malloc, calloc, realloc and aligned_alloc with
 * wrappers. Each wrapper bumps a thread-local counter while that thread's counting switch is on,
 * then forwards to glibc's own function. The replacements are compiled only on glibc builds
 * without an address, thread or realtime sanitizer; elsewhere nothing is counted.
 * ScopedAllocationCount takes a snapshot of the counter when built and reports the difference.
 */
#include "AllocationCounter.h"

#include <cstdlib>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(realtime_sanitizer)
  #define KORVALIN_SANITIZER_OWNS_MALLOC 1
 #endif
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(KORVALIN_SANITIZER_OWNS_MALLOC)
 #define KORVALIN_COUNT_ALLOCATIONS 0
#elif defined(__GLIBC__)
 #define KORVALIN_COUNT_ALLOCATIONS 1
#else
 #define KORVALIN_COUNT_ALLOCATIONS 0
#endif

namespace
{
// One switch per thread, shared by every ScopedAllocationCount on it, so the destructor of any one
// of them turns counting off for that thread.
thread_local bool countingOnThisThread = false;
thread_local std::size_t allocationsOnThisThread = 0;
} // namespace

#if KORVALIN_COUNT_ALLOCATIONS
namespace
{
void noteAllocation() noexcept
{
    if (countingOnThisThread)
        ++allocationsOnThisThread;
}
} // namespace

// glibc's own entry points, so that the replacements below can forward to them.
extern "C" void* __libc_malloc (std::size_t size);
extern "C" void* __libc_calloc (std::size_t count, std::size_t size);
extern "C" void* __libc_realloc (void* pointer, std::size_t size);
extern "C" void* __libc_memalign (std::size_t alignment, std::size_t size);
extern "C" void __libc_free (void* pointer);

// Replacing malloc in the test program catches JUCE's HeapBlock as well as operator new.
extern "C" void* malloc (std::size_t size) noexcept
{
    noteAllocation();
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* pointer, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}

extern "C" void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

// Frees are not counted; this replacement only forwards to glibc's own free.
extern "C" void free (void* pointer) noexcept { __libc_free (pointer); }
#endif

namespace korvalin::test
{
ScopedAllocationCount::ScopedAllocationCount() noexcept : startCount (allocationsOnThisThread)
{
    countingOnThisThread = true;
}

ScopedAllocationCount::~ScopedAllocationCount() { countingOnThisThread = false; }

// Example: a scope begun when the thread's counter stood at 5 and read when it stands at 8 reports
// 3.
std::size_t ScopedAllocationCount::count() const noexcept { return allocationsOnThisThread - startCount; }

bool ScopedAllocationCount::isAvailable() noexcept { return KORVALIN_COUNT_ALLOCATIONS != 0; }
} // namespace korvalin::test
