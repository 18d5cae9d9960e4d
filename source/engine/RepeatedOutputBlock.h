#pragma once

#include <cstdint>
#include <cstring>

#include "source/engine/filters/SteadyState.h"

// The main pair's output stage over a block the master filter handed out again. The same kept
// filter block under the same gains gives the same scaled channels, destination samples and
// peaks to the bit, so an idle engine copies them instead of computing them every sub-block.
class RepeatedOutputBlock {
public:
    static constexpr int32_t kMaxFrames = 128;

    bool repeats(uint64_t filterBlock, float filterGain, float masterGain, int32_t frames) const
    {
        return filterBlock != 0 && filterBlock == filterBlock_ && frames == frames_ &&
               sameBits(filterGain, filterGain_) && sameBits(masterGain, masterGain_);
    }
    void writeTo(float* const* channels, float* const* destinations, float* peaks) const
    {
        const size_t bytes = sizeof(float) * size_t(frames_);
        for (int32_t c = 0; c < 2; ++c) {
            std::memcpy(channels[c], channels_[c], bytes);
            std::memcpy(destinations[c], destinations_[c], bytes);
            peaks[c] = peaks_[c];
        }
    }
    // What the stage made of filterBlock; a block longer than the store is not kept.
    void keep(uint64_t filterBlock, float filterGain, float masterGain, const float* const* channels,
              const float* const* destinations, const float* peaks, int32_t frames)
    {
        filterBlock_ = 0;
        if (filterBlock == 0 || frames <= 0 || frames > kMaxFrames)
            return;
        const size_t bytes = sizeof(float) * size_t(frames);
        for (int32_t c = 0; c < 2; ++c) {
            std::memcpy(channels_[c], channels[c], bytes);
            std::memcpy(destinations_[c], destinations[c], bytes);
            peaks_[c] = peaks[c];
        }
        filterBlock_ = filterBlock;
        filterGain_ = filterGain;
        masterGain_ = masterGain;
        frames_ = frames;
    }

private:
    uint64_t filterBlock_ = 0;  // 0: nothing kept
    int32_t frames_ = 0;
    float filterGain_ = 0.0f;
    float masterGain_ = 0.0f;
    float peaks_[2] = {};
    float channels_[2][kMaxFrames] = {};
    float destinations_[2][kMaxFrames] = {};
};
