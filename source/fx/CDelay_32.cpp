#include "source/fx/CDelay_32.h"

#include <algorithm>
#include <new>

CDelay_32::CDelay_32(int32_t capacity_) : capacity(std::max<int32_t>(1, capacity_))
{
    buffer = new (std::nothrow) float[size_t(capacity)]();
    if (!buffer)
        capacity = 0;
    length = capacity;
}

CDelay_32::~CDelay_32()
{
    delete[] buffer;
}

void CDelay_32::setDelay(int32_t samples)
{
    const int32_t n = std::clamp(samples, 0, capacity);
    if (buffer)
        std::fill(buffer + n, buffer + capacity, 0.0f);
    length = n;
}

void CDelay_32::process(const float* src, float* dst, int32_t frames)
{
    if (!buffer)
        return;
    // One read of the settings per block: a setter on another thread never moves the position
    // out of the buffer.
    const int32_t end = std::clamp(length, 1, capacity);
    int32_t pos = position;
    if (pos < 0 || pos >= capacity)
        pos = 0;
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
    if (buffer)
        std::fill(buffer, buffer + capacity, 0.0f);
}
