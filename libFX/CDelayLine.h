#pragma once

#include <cstdint>

namespace DSP::DELAY {

// Plain float delay ring with one write position, read at a fractional distance with linear
// interpolation. Embedded by value in larger per-voice or per-stage records; the owner keeps the
// read distance in currentDelay and runs one step per sample.
//
// Samples live in elements 1..length; element 0 holds a copy of element length, taken when the
// write position wraps, so that a read between positions 0 and 1 interpolates across the wrap.
struct CDelayLine {
    // Not real-time: allocates length + 2 zeroed floats. Frees a ring from an earlier init.
    void init(int32_t newLength);
    void release();
    void clear();

    // One sample: reads at distance d (0..length) before writing x. A distance of 0 is a delay of
    // one step, d = 2 a delay of three.
    float step(float x, float d)
    {
        double pos = double(writePos) - d;
        if (pos < 1.0)
            pos += length;
        // Only in the first step after init or clear (write position 0) does a distance near
        // length still land below element 1; the ring is silent then, so read its top instead.
        if (pos < 1.0)
            pos += length;
        const int32_t i = static_cast<int32_t>(pos);
        const float a = buffer[i - 1];
        const float b = buffer[i];
        buffer[writePos] = x;
        if (++writePos > length) {
            buffer[0] = buffer[length];
            writePos = 1;
        }
        return a + static_cast<float>(pos - i) * (b - a);
    }

    // The step over a block at a fixed distance; a distance above length reads at length - 1.
    // Nothing happens without a ring.
    void processBlock(const float* in, float* out, float distance, uint32_t count);

    float* buffer = nullptr;
    float currentDelay = 0.0f;
    int32_t length = 0;
    int32_t writePos = 0;
};

}  // namespace DSP::DELAY
