#pragma once

#include <cstdint>

namespace Core {

// Puts the SSE control word into its default state (all exceptions masked, round to nearest,
// flush-to-zero and denormals-are-zero off) for one scope around audio-rate work, then
// restores the caller's mode bits.
class CFPUStateGuard {
public:
    static constexpr uint32_t kDefaultControlWord = 0x1F80;
    // Exception masks, rounding and flush-to-zero; the sticky flags and denormals-are-zero drop out.
    static constexpr uint32_t kSavedBits = 0xFF80;

    CFPUStateGuard();
    ~CFPUStateGuard();
    CFPUStateGuard(const CFPUStateGuard&) = delete;
    CFPUStateGuard& operator=(const CFPUStateGuard&) = delete;

private:
    uint32_t saved;
};

}  // namespace Core
