#pragma once

#include <cstddef>

namespace korvalin::host
{
/** Counts the mutex and read-write-lock acquisitions (pthread mutex lock and
    trylock, rwlock read and write locks) that the calling thread
    makes, the plug-in's included, while a ScopedLockCount is alive. The host
    program replaces those entry points, so this works only where the platform
    lets it (glibc); isAvailable() says whether it does. */
class ScopedLockCount
{
public:
    ScopedLockCount() noexcept;
    ~ScopedLockCount();

    ScopedLockCount (const ScopedLockCount&) = delete;
    ScopedLockCount& operator= (const ScopedLockCount&) = delete;

    std::size_t count() const noexcept;

    static bool isAvailable() noexcept;

private:
    std::size_t startCount;
};

/** Bytes the C heap has handed out and not got back, or 0 where that is unknown. */
std::size_t heapBytesInUse() noexcept;
} // namespace korvalin::host
