// Where AddressSanitizer owns the allocator, a test counts allocator calls
// through the sanitizer's hooks: QUORVIN_SANITIZER_HOOKS is then defined
// and __sanitizer_install_malloc_and_free_hooks() declared.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QUORVIN_SANITIZER_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVIN_SANITIZER_HOOKS 1
#endif
#endif

#ifdef QUORVIN_SANITIZER_HOOKS
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
#include <cstddef>
// The runtime has it; GCC's installation lacks the header.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            size_t),
                                                         void (*freeHook)(const volatile void*));
#endif
#endif
