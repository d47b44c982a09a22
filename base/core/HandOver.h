#pragma once

// Marks where work passes from one thread to another through Qt's event
// queue, whose futex-based locks ThreadSanitizer cannot see. Telling it here
// lets it check what the two threads share without excusing the code they
// run. Compiles to nothing outside ThreadSanitizer builds.

#if defined(__SANITIZE_THREAD__)
#define LUMETRA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LUMETRA_THREAD_SANITIZER 1
#endif
#endif

#ifdef LUMETRA_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

// What this thread wrote so far becomes visible to whoever next takes
// `token`.
inline void handOverRelease(const void* token)
{
#ifdef LUMETRA_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(token));
#else
    (void)token;
#endif
}

// This thread sees what was written before `token` was last released.
inline void handOverAcquire(const void* token)
{
#ifdef LUMETRA_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(token));
#else
    (void)token;
#endif
}
