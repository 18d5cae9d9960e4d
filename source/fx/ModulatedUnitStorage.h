#pragma once

#include <cmath>
#include <cstdint>

// What the comb reverb's comb and allpass units share: their slice of the engine's storage, the
// modulation increment, and the slice lengths of the eight combs and four allpasses per
// channel. The right channel's slices are 23 samples longer, so that the two channels' echo
// patterns never line up.
namespace ModulatedUnitStorage {

constexpr int32_t kNumCombs = 8;
constexpr int32_t kNumAllpasses = 4;
constexpr int32_t kRightChannelExtra = 23;

constexpr int32_t kCombLengths[kNumCombs] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int32_t kAllpassLengths[kNumAllpasses] = {556, 441, 341, 225};

// Channel 0 is left, 1 right.
constexpr int32_t combLength(int32_t unit, int32_t channel)
{
    return kCombLengths[unit] + (channel == 1 ? kRightChannelExtra : 0);
}

constexpr int32_t allpassLength(int32_t unit, int32_t channel)
{
    return kAllpassLengths[unit] + (channel == 1 ? kRightChannelExtra : 0);
}

// Every unit's slice of one channel, end to end.
constexpr int32_t channelLength(int32_t channel)
{
    int32_t total = 0;
    for (int32_t i = 0; i < kNumCombs; ++i)
        total += combLength(i, channel);
    for (int32_t i = 0; i < kNumAllpasses; ++i)
        total += allpassLength(i, channel);
    return total;
}

// A unit's part of the engine's storage, read and written at a running index.
struct Slice {
    float* data = nullptr;
    int32_t length = 0;
    int32_t index = 0;

    // An index beyond a shorter slice restarts at 0; no slice (null or a length below 1) is empty.
    void set(float* slice, int32_t sliceLength)
    {
        data = sliceLength > 0 ? slice : nullptr;
        length = data ? sliceLength : 0;
        if (index >= length)
            index = 0;
    }

    void zero()
    {
        for (int32_t i = 0; i < length; ++i)
            data[i] = 0.0f;
    }
};

// Radians per sample at 44,100 Hz for a modulation of `rate` Hz, worked out in double.
inline float modulationIncrement(double rate)
{
    return float(2.0 * rate * M_PI / 44100.0);
}

}  // namespace ModulatedUnitStorage
