#pragma once

#include <cstdint>
#include <vector>

// Two channels delayed by fractional, independent amounts with linear interpolation. It has no
// smoothing of its own: a gliding delay is driven one frame at a time by the caller. A delay of
// d gives d + 1 samples, because the read happens before the frame's write.
class CStereoDelayLine {
public:
    explicit CStereoDelayLine(int32_t capacity);

    void free();
    void clear();
    // Left over all n frames, then right. Each delay is held within 0..capacity - 1 (a delay
    // that is not finite counts as 0), so the longest is capacity samples.
    void process(const float* inL, const float* inR, float* outL, float* outR, float delayL, float delayR, int32_t n);

    // One channel's loop on its own storage (capacity + 2 floats) and write position.
    static void processChannel(float* storage, int32_t capacity, int32_t& position, const float* input, float* output,
                               float delay, int32_t n);

    int32_t getCapacity() const { return m_Capacity; }

private:
    // Index 0 mirrors index capacity, so the interpolation pair (i - 1, i) never wraps.
    std::vector<float> m_Left;
    std::vector<float> m_Right;
    int32_t m_Capacity = 1;
    int32_t m_PositionL = 0;
    int32_t m_PositionR = 0;
};
