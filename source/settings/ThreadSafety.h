#pragma once

// Attributes for Clang's thread-safety analysis (-Wthread-safety): which lock
// guards a member, which locks a function expects or takes. The build treats
// its findings as errors, so a comment's "held" is checked at every call.
// Other compilers see nothing.

#if defined(__clang__) && !defined(SWIG)
#define QUORVIN_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define QUORVIN_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) QUORVIN_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY QUORVIN_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) QUORVIN_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) QUORVIN_THREAD_ANNOTATION(pt_guarded_by(x))
#define ACQUIRED_BEFORE(...) QUORVIN_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) QUORVIN_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define REQUIRES(...) QUORVIN_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define REQUIRES_SHARED(...) QUORVIN_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
#define ACQUIRE(...) QUORVIN_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define ACQUIRE_SHARED(...) QUORVIN_THREAD_ANNOTATION(acquire_shared_capability(__VA_ARGS__))
#define RELEASE(...) QUORVIN_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define RELEASE_SHARED(...) QUORVIN_THREAD_ANNOTATION(release_shared_capability(__VA_ARGS__))
#define RELEASE_GENERIC(...) QUORVIN_THREAD_ANNOTATION(release_generic_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) QUORVIN_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define TRY_ACQUIRE_SHARED(...)                                                                    \
    QUORVIN_THREAD_ANNOTATION(try_acquire_shared_capability(__VA_ARGS__))
#define EXCLUDES(...) QUORVIN_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) QUORVIN_THREAD_ANNOTATION(assert_capability(x))
#define RETURN_CAPABILITY(x) QUORVIN_THREAD_ANNOTATION(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS QUORVIN_THREAD_ANNOTATION(no_thread_safety_analysis)
