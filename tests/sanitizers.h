// Whether the test program runs under AddressSanitizer: PONTAL_TEST_ASAN is
// defined then, and PONTAL_TEST_TSAN under ThreadSanitizer (GCC names the
// sanitizer with a macro, clang as a feature).
#ifndef TESTS_SANITIZERS_H
#define TESTS_SANITIZERS_H

#if defined(__SANITIZE_ADDRESS__)
#define PONTAL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PONTAL_TEST_ASAN 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define PONTAL_TEST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PONTAL_TEST_TSAN 1
#endif
#endif

#endif
