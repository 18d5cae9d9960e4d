/*
 * Writes each channel into its own circular storage and reads it back at a fractional distance
 * behind the write position. Each channel carries its position from block to block, and clear
 * returns both to 0, where the first lap starts; later laps run from 1 to the capacity.
 */
#include "source/fx/CStereoDelayLine.h"

#include <algorithm>
#include <cmath>

CStereoDelayLine::CStereoDelayLine(int32_t capacity)
    : m_Capacity(std::max(capacity, int32_t(1)))
{
    m_Left.assign(size_t(m_Capacity) + 2, 0.0f);
    m_Right.assign(size_t(m_Capacity) + 2, 0.0f);
}

void CStereoDelayLine::free()
{
    // Assigning a new vector releases the memory, which clearing the old one would not. process
    // then skips both channels.
    m_Left = std::vector<float>();
    m_Right = std::vector<float>();
}

void CStereoDelayLine::clear()
{
    std::fill(m_Left.begin(), m_Left.end(), 0.0f);
    std::fill(m_Right.begin(), m_Right.end(), 0.0f);
    m_PositionL = 0;
    m_PositionR = 0;
}

void CStereoDelayLine::process(const float* inL, const float* inR, float* outL, float* outR, float delayL,
                               float delayR, int32_t n)
{
    // The left channel finishes the whole block before the right one starts, so outL must not be
    // the same buffer as inR.
    if (!m_Left.empty() && inL && outL)
        processChannel(m_Left.data(), m_Capacity, m_PositionL, inL, outL, delayL, n);
    if (!m_Right.empty() && inR && outR)
        processChannel(m_Right.data(), m_Capacity, m_PositionR, inR, outR, delayR, n);
}

void CStereoDelayLine::processChannel(float* storage, int32_t capacity, int32_t& position, const float* input,
                                      float* output, float delay, int32_t n)
{
    if (!storage || capacity < 1)
        return;
    // Past capacity - 1 the read would fall before the storage.
    const float d = std::isfinite(delay) ? std::clamp(delay, 0.0f, float(capacity - 1)) : 0.0f;
    int32_t w = position;
    for (int32_t k = 0; k < n; ++k) {
        // A whole f yields storage[i - 1]. With capacity 4, w = 1 and d = 2, f goes from -1 to 3
        // and the result is storage[2], written three frames earlier. If the sum rounds up to
        // capacity + 1, the spare last cell keeps the index inside the storage.
        float f = float(w) - d;
        if (f < 1.0f)
            f += float(capacity);
        const int32_t i = int32_t(f);
        const float a = storage[i - 1];
        const float c = storage[i];
        storage[w] = input[k];
        // Index 0 is only written before the first wrap; its mirror must hold the same sample.
        if (w == 0)
            storage[capacity] = input[k];
        if (++w > capacity) {
            storage[0] = storage[capacity];
            w = 1;
        }
        output[k] = a + (f - float(i)) * (c - a);
    }
    position = w;
}
