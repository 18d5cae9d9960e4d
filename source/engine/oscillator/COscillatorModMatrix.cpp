#include "source/engine/oscillator/COscillator.h"

#include <algorithm>

namespace {

constexpr int32_t kParamEnvFlip = 126;

}  // namespace

float COscillator::applyEnvelopeFlip(float x, int32_t voice) const
{
    if (voice < 0 || voice >= kNumVoices)
        return x;
    const float flip = modulatedParamValue(kParamEnvFlip, voice);
    return std::clamp(x, 0.0f, 1.0f) + (1.0f - 2.0f * x) * flip;
}
