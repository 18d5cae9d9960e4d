#include "source/engine/modules/CMasterMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kOutputMeterSlot = 24;
constexpr int32_t kNumPairs = 17;

// Four running peaks break the chain of dependent maxima; a NaN is skipped in each, as it is
// in a single running peak, so the result is the same.
float peakOf(const float* channel, int32_t frames)
{
    float peaks[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t i = 0;
    for (; i + 4 <= frames; i += 4)
        for (int32_t k = 0; k < 4; ++k)
            peaks[k] = std::max(peaks[k], std::fabs(channel[i + k]));
    for (; i < frames; ++i)
        peaks[0] = std::max(peaks[0], std::fabs(channel[i]));
    return std::max(std::max(peaks[0], peaks[1]), std::max(peaks[2], peaks[3]));
}

void scale(float** block, int32_t frames, float gain)
{
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < frames; ++i)
            block[c][i] *= gain;
}

}  // namespace

CMasterMixer::CMasterMixer(float* storedValues, const uint8_t* outputEnables)
    : storedValues_(storedValues), outputEnables_(outputEnables)
{
}

void CMasterMixer::processMeters(float** channels, int32_t frames)
{
    float left = 0.0f;
    float right = 0.0f;
    for (int32_t p = 0; p < kNumPairs; ++p) {
        if (p > 0 && !(outputEnables_ && outputEnables_[p]))
            continue;
        left = std::max(left, peakOf(channels[2 * p], frames));
        right = std::max(right, peakOf(channels[2 * p + 1], frames));
    }
    accumulated_[2 * kOutputMeterSlot] = left;
    accumulated_[2 * kOutputMeterSlot + 1] = right;
    std::memcpy(displayed_, accumulated_, sizeof(displayed_));
    std::memset(accumulated_, 0, sizeof(accumulated_));
}

void CMasterMixer::renderOscillatorSum(float** voiceBlock, int32_t frames) { scale(voiceBlock, frames, kOscillatorSumFactor); }

void CMasterMixer::renderDrumKitSum(float** voiceBlock, int32_t frames) { scale(voiceBlock, frames, kDrumKitSumFactor); }
