#pragma once

#include <cstdint>
#include <cstring>

#include "source/engine/dsp/PeakLevel.h"
#include "source/engine/dsp/WideLanes.h"

// The amplifier's gain curve of one channel across a block, and the pass that scales, meters
// and (into the sum) adds a block by it.
namespace ampcurve {

// The envelope level's ramp (or its held value) times the pan gain's ramp (or its held value).
// Each sample's gain is formed with the operations of the passes that once built it in a buffer
// (level, then the pan ramp's product), so the curve gives those gains to the bit.
struct GainCurve {
    float level;  // held, or the ramp's start
    float levelRange;
    bool levelRamps;
    float pan;  // held, or the ramp's start
    float panRange;
    float panStep;
    bool panRamps;
    float frames;

    float gainAt(float i) const
    {
        const float l = levelRamps ? level + (levelRange * i) / frames : level;
        const float p = panRamps ? pan + (panRange * i) * panStep : pan;
        return l * p;
    }
};

// samples[i] *= the curve's gain for the frames from `from` on, answering peakSkippingNaN of
// the products; with kIntoSum the products are then scaled by sumGain and added to to[i], as
// scaleAddInto does. One pass, the modes chosen for the block.
template <bool kLevelRamps, bool kPanRamps, bool kIntoSum>
float fourLanesFrom(float* samples, const GainCurve& c, int32_t from, int32_t n, float sumGain, float* to)
{
    using peaklevel::Lanes;
    const auto splat = [](float x) { return Lanes{x, x, x, x}; };
    const Lanes level = splat(c.level);
    const Lanes levelRange = splat(c.levelRange);
    const Lanes frames = splat(c.frames);
    const Lanes pan = splat(c.pan);
    const Lanes panRange = splat(c.panRange);
    const Lanes panStep = splat(c.panStep);
    const Lanes sum = splat(sumGain);
    const Lanes four = splat(4.0f);
    // Frame numbers stay below 2^24, where floats hold them exactly.
    const float first = static_cast<float>(from);
    Lanes index = {first, first + 1.0f, first + 2.0f, first + 3.0f};
    Lanes peaks = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t i = from;
    for (; i + 4 <= n; i += 4) {
        Lanes l = level;
        if constexpr (kLevelRamps)
            l = level + (levelRange * index) / frames;
        Lanes p = pan;
        if constexpr (kPanRamps)
            p = pan + (panRange * index) * panStep;
        const Lanes g = l * p;
        Lanes x;
        std::memcpy(&x, samples + i, sizeof(x));
        x *= g;
        peaks = peaklevel::withMagnitude(peaks, x);
        if constexpr (kIntoSum) {
            x *= sum;
            Lanes bus;
            std::memcpy(&bus, to + i, sizeof(bus));
            bus += x;
            std::memcpy(to + i, &bus, sizeof(bus));
        }
        std::memcpy(samples + i, &x, sizeof(x));
        index += four;
    }
    float peak = peaklevel::largestLane(peaks);
    for (; i < n; ++i) {
        float x = samples[i] * c.gainAt(static_cast<float>(i));
        peak = peaklevel::withMagnitude(peak, x);
        if constexpr (kIntoSum) {
            x *= sumGain;
            to[i] += x;
        }
        samples[i] = x;
    }
    return peak;
}

template <bool kIntoSum>
float scaleFourLanes(float* samples, const GainCurve& c, int32_t n, float sumGain = 0.0f, float* to = nullptr)
{
    if (c.levelRamps)
        return c.panRamps ? fourLanesFrom<true, true, kIntoSum>(samples, c, 0, n, sumGain, to)
                          : fourLanesFrom<true, false, kIntoSum>(samples, c, 0, n, sumGain, to);
    return c.panRamps ? fourLanesFrom<false, true, kIntoSum>(samples, c, 0, n, sumGain, to)
                      : fourLanesFrom<false, false, kIntoSum>(samples, c, 0, n, sumGain, to);
}

// The same pass eight frames at a time: only on a processor where wideLanesAvailable().
template <bool kIntoSum>
[[gnu::target("avx")]] float scaleWide(float* samples, const GainCurve& c, int32_t n, float sumGain = 0.0f,
                                       float* to = nullptr);

// The pass in the widest form this processor runs.
template <bool kIntoSum>
inline float scale(float* samples, const GainCurve& c, int32_t n, float sumGain = 0.0f, float* to = nullptr)
{
    if (wideLanesAvailable())
        return scaleWide<kIntoSum>(samples, c, n, sumGain, to);
    return scaleFourLanes<kIntoSum>(samples, c, n, sumGain, to);
}

}  // namespace ampcurve
