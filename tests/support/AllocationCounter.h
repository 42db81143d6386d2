#pragma once

#include <cstddef>

namespace korvalin::test
{
/** Counts heap allocations (malloc, calloc, realloc, aligned_alloc, and so every operator new)
    made by the calling thread while a ScopedAllocationCount is alive.

    Sanitizer runtimes own malloc themselves, so under ASan or TSan nothing is counted and
    isAvailable() is false; the Release test run does the counting. */
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept;
    ~ScopedAllocationCount();

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;

    std::size_t count() const noexcept;

    static bool isAvailable() noexcept;

private:
    std::size_t startCount;
};
} // namespace korvalin::test
