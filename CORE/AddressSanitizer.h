#pragma once

// QV_ADDRESS_SANITIZER is 1 in a build under the address sanitizer, else 0: gcc says so with
// __SANITIZE_ADDRESS__, clang (before version 15) only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_ADDRESS_SANITIZER 1
#endif
#endif

#ifndef QV_ADDRESS_SANITIZER
#define QV_ADDRESS_SANITIZER 0
#endif
