#include "ThreadProbe.h"

#if defined(__GLIBC__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
 #define KORVALIN_PROBE_LOCKS 1
 #include <malloc.h>
 #include <pthread.h>
#else
 #define KORVALIN_PROBE_LOCKS 0
#endif

namespace
{
thread_local bool countingOnThisThread = false;
thread_local std::size_t locksOnThisThread = 0;

// Only the glibc probes below call it; other builds cannot count locks.
[[maybe_unused]] void noteLock() noexcept
{
    if (countingOnThisThread)
        ++locksOnThisThread;
}
} // namespace

#if KORVALIN_PROBE_LOCKS
// glibc's own entry points, reached through their versioned names (they are not
// public link-time symbols). Defining the public names in the executable makes
// the dynamic linker bind the loaded plug-in's calls to them as well.
extern "C" int korvalinRealMutexLock (pthread_mutex_t*);
extern "C" int korvalinRealMutexTrylock (pthread_mutex_t*);
extern "C" int korvalinRealRwlockRdlock (pthread_rwlock_t*);
extern "C" int korvalinRealRwlockWrlock (pthread_rwlock_t*);
__asm__ (".symver korvalinRealMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
__asm__ (".symver korvalinRealMutexTrylock, __pthread_mutex_trylock@GLIBC_2.2.5");
__asm__ (".symver korvalinRealRwlockRdlock, __pthread_rwlock_rdlock@GLIBC_2.2.5");
__asm__ (".symver korvalinRealRwlockWrlock, __pthread_rwlock_wrlock@GLIBC_2.2.5");

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    noteLock();
    return korvalinRealMutexLock (mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
{
    noteLock();
    return korvalinRealMutexTrylock (mutex);
}

extern "C" int pthread_rwlock_rdlock (pthread_rwlock_t* lock) noexcept
{
    noteLock();
    return korvalinRealRwlockRdlock (lock);
}

extern "C" int pthread_rwlock_wrlock (pthread_rwlock_t* lock) noexcept
{
    noteLock();
    return korvalinRealRwlockWrlock (lock);
}
#endif

namespace korvalin::host
{
ScopedLockCount::ScopedLockCount() noexcept : startCount (locksOnThisThread) { countingOnThisThread = true; }

ScopedLockCount::~ScopedLockCount() { countingOnThisThread = false; }

std::size_t ScopedLockCount::count() const noexcept { return locksOnThisThread - startCount; }

bool ScopedLockCount::isAvailable() noexcept { return KORVALIN_PROBE_LOCKS != 0; }

std::size_t heapBytesInUse() noexcept
{
   #if KORVALIN_PROBE_LOCKS
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
   #else
    return 0;
   #endif
}
} // namespace korvalin::host
