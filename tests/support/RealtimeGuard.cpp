/*
 * Counts, per thread, the heap allocations, frees and mutex locks made while a guard is alive. The
 * guard resets the thread-local counters and sets the watching flag, and each allocator and lock
 * entry point checks that flag before adding to a counter. Without AddressSanitizer, global new
 * and delete and the C malloc, calloc, realloc and free are replaced by versions that forward to
 * glibc's own entry points; with it, the sanitizer's malloc and free hooks do the counting. Mutex
 * locks are counted by wrapping pthread_mutex_lock and pthread_mutex_trylock around the next
 * definitions the dynamic linker finds.
 */
#include "support/RealtimeGuard.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
 #define TORVA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define TORVA_ADDRESS_SANITIZER 1
 #endif
#endif

extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);
extern "C" void __libc_free (void*);

namespace
{
// Thread-local, so only the thread that made the guard is counted, and the accessors must be read
// on that thread to see its counts.
thread_local bool watching = false;
thread_local std::int64_t allocationCount = 0;
thread_local std::int64_t freeCount = 0;
thread_local std::int64_t lockCount = 0;

#if ! TORVA_ADDRESS_SANITIZER
// Counted inside malloc itself.
void* allocate (std::size_t size)
{
    // Size 0 asks for one byte so that each new returns a distinct, non-null block.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    // Aligned blocks bypass the replaced malloc, so they are counted here.
    if (watching)
        ++allocationCount;
    const auto align = (std::size_t) alignment;
    if (void* p = __libc_memalign (align, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Counted inside free itself.
void release (void* p) noexcept
{
    std::free (p);
}
#endif

using LockFunction = int (*) (pthread_mutex_t*);

LockFunction realFunction (const char* name)
{
    return reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, name));
}
} // namespace

RealtimeGuard::RealtimeGuard()
{
    // Starting a guard forgets the counts of any earlier guard on this thread.
    allocationCount = freeCount = lockCount = 0;
    watching = true;
}

RealtimeGuard::~RealtimeGuard() { watching = false; }

std::int64_t RealtimeGuard::allocations() const { return allocationCount; }
std::int64_t RealtimeGuard::frees() const { return freeCount; }
std::int64_t RealtimeGuard::locks() const { return lockCount; }

#if TORVA_ADDRESS_SANITIZER
// AddressSanitizer owns malloc, free, new and delete: a replacement would hand it
// blocks from another heap. Its allocator reports every block to hooks instead.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));
namespace
{
void countAllocation (const volatile void*, std::size_t)
{
    if (watching)
        ++allocationCount;
}

void countFree (const volatile void* p)
{
    if (p != nullptr && watching)
        ++freeCount;
}

// Initialising this constant installs the hooks during static initialisation, before main runs.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (countAllocation, countFree);
} // namespace
#else
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }

// The framework's own heap blocks go through malloc and realloc directly, so the C
// allocator is counted too (and operator new reaches it through malloc).
extern "C" void* malloc (std::size_t size)
{
    if (watching)
        ++allocationCount;
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size)
{
    if (watching)
        ++allocationCount;
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* p, std::size_t size)
{
    // Every realloc call counts as one allocation and never as a free, whether it grows, shrinks
    // or moves the block.
    if (watching)
        ++allocationCount;
    return __libc_realloc (p, size);
}

extern "C" void free (void* p)
{
    // free(nullptr) releases nothing, so it is not counted.
    if (p != nullptr && watching)
        ++freeCount;
    __libc_free (p);
}
#endif

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    // Looked up once, on the first call, as the next definition after this one, so the lock itself
    // still happens.
    static const auto real = realFunction ("pthread_mutex_lock");
    if (watching)
        ++lockCount;
    return real (mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    static const auto real = realFunction ("pthread_mutex_trylock");
    // A trylock counts whether or not it gets the lock.
    if (watching)
        ++lockCount;
    return real (mutex);
}
