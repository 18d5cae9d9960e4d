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

// Range 0..2 puts the initial gain 1 at the middle of the knob.
// clang-format off
const ParamDescriptorRow kMixerRows[CMasterMixer::kNumParams] = {
    {"MixMasterVolume", "Master Volume", "Master Volume", "Master Volume",
     0, 2, 1, 1, 6, 0, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {"MixOscillatorsVolume", "OSC Volume", "OSC Volume", "OSC Master Volume",
     0, 2, 1, 1, 6, 1, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {"MixDrumKitVolume", "DRM Volume", "DRM Volume", "Drum Kit Volume",
     0, 2, 1, 1, 6, 2, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
};
// clang-format on

}  // namespace

const param_descriptor_t* CMasterMixer::descriptorTable()
{
    static const ParamDescriptorTable<kNumParams> descriptors(kMixerRows);
    return descriptors.rows;
}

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
