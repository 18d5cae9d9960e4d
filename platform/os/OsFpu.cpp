#include "platform/os/OsFpu.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace os {

#if defined(__SSE__)

uint32_t readSseControlWord() { return _mm_getcsr(); }

void loadSseControlWord(uint32_t value) { _mm_setcsr(value); }

#else

// Without SSE there is no such register: it reads as its power-on value.
uint32_t readSseControlWord() { return 0x1F80u; }

void loadSseControlWord(uint32_t) {}

#endif

}  // namespace os
