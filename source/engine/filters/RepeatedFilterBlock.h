#pragma once

#include <cstdint>
#include <cstring>

#include "source/engine/filters/SteadyState.h"

// The last block of a filter that repeated itself: fed one value per channel, with the settings
// it read, it left every one of its states where it found it. The same input with the same
// settings then gives the same output to the bit, which the filter hands out again instead of
// running (an idle engine feeds its output filter one tiny offset block after block).
template <int32_t kSettings>
class RepeatedFilterBlock {
public:
    static constexpr int32_t kMaxFrames = 128;
    using Settings = float[kSettings];

    void forget() { kept_ = false; }
    // Tells kept blocks apart: each keep gives the next number, from 1.
    uint64_t keptNumber() const { return keptNumber_; }
    // Whether left and right each hold the kept block's one input value, under these settings.
    bool repeats(const Settings& settings, const float* left, const float* right, int32_t frames) const
    {
        return kept_ && frames == frames_ && left != right && sameBits(settings, settings_) &&
               holdsOnly(left, frames, inputLeft_) && holdsOnly(right, frames, inputRight_);
    }
    // The same for channels not written yet, which would hold left and right throughout.
    bool repeatsValues(const Settings& settings, float left, float right, int32_t frames) const
    {
        return kept_ && frames == frames_ && sameBits(settings, settings_) && sameBits(left, inputLeft_) &&
               sameBits(right, inputRight_);
    }
    void writeOutput(float* left, float* right) const
    {
        std::memcpy(left, outputLeft_, sizeof(float) * size_t(frames_));
        std::memcpy(right, outputRight_, sizeof(float) * size_t(frames_));
    }
    // The block the filter made of inputLeft and inputRight under settings.
    void keep(const Settings& settings, float inputLeft, float inputRight, const float* left, const float* right,
              int32_t frames)
    {
        kept_ = false;
        if (frames <= 0 || frames > kMaxFrames)
            return;
        std::memcpy(settings_, settings, sizeof(settings_));
        inputLeft_ = inputLeft;
        inputRight_ = inputRight;
        frames_ = frames;
        std::memcpy(outputLeft_, left, sizeof(float) * size_t(frames));
        std::memcpy(outputRight_, right, sizeof(float) * size_t(frames));
        kept_ = true;
        ++keptNumber_;
    }

private:
    bool kept_ = false;
    uint64_t keptNumber_ = 0;
    int32_t frames_ = 0;
    float inputLeft_ = 0.0f;
    float inputRight_ = 0.0f;
    Settings settings_ = {};
    float outputLeft_[kMaxFrames] = {};
    float outputRight_[kMaxFrames] = {};
};
