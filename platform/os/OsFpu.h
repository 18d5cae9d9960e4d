#pragma once

#include <cstdint>

namespace os {

// The SSE control and status register (MXCSR).
uint32_t readSseControlWord();
void loadSseControlWord(uint32_t value);

}  // namespace os
