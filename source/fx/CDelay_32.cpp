#include "source/fx/CDelay_32.h"

#include <algorithm>

CDelay_32::CDelay_32(int32_t capacity_) : samples(std::max<int32_t>(1, capacity_))
{
    capacity = samples.capacity();
    length = capacity;
}

CDelay_32::~CDelay_32() = default;

void CDelay_32::setDelay(int32_t delaySamples)
{
    const int32_t n = std::clamp(delaySamples, 0, capacity);
    samples.clearFrom(n);
    length = n;
}

void CDelay_32::process(const float* src, float* dst, int32_t frames)
{
    float* const buffer = samples.data();
    if (!buffer)
        return;
    // One read of the settings per block: a setter on another thread never moves the position
    // out of the buffer.
    const int32_t end = std::clamp(length, 1, capacity);
    int32_t pos = position;
    if (pos < 0 || pos >= capacity)
        pos = 0;
    // A position left beyond a shortened length is written once more before it wraps.
    samples.markWritten(std::max(end, pos + 1));
    for (int32_t i = 0; i < frames; ++i) {
        const float in = src[i];
        dst[i] = buffer[pos];
        buffer[pos] = in;
        if (++pos >= end)
            pos = 0;
    }
    position = pos;
}

void CDelay_32::clear()
{
    samples.clear();
}
