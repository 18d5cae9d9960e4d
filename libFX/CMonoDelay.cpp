#include "libFX/CMonoDelay.h"

#include <algorithm>
#include <cmath>

namespace DSP::DELAY {

CMonoDelayBase::~CMonoDelayBase()
{
    delete[] ring;
}

void CMonoDelayBase::setSampleRate(float hz)
{
    if (hz == 0.0f)
        return;
    const float old = sampleRate;
    sampleRate = hz;
    setDelaySamples(static_cast<int32_t>(std::trunc(hz / old * static_cast<float>(delaySamples))));
}

void CMonoDelayBase::clear()
{
    if (ring != nullptr)
        std::fill(ring, ring + ringAllocated, 0.0f);
}

void CMonoDelayBase::setDelayMs(float ms)
{
    delayMs = ms;
    const double n = std::trunc(double(ms) * double(sampleRate) * 0.001);
    setDelaySamples(static_cast<int32_t>(n) + 1);
}

void CMonoDelayBase::setDelaySamples(int32_t n)
{
    // A negative length would put the read position before the ring.
    n = std::max(n, 0);
    delaySamples = n;
    if (n > capacity) {
        delete[] ring;
        ringAllocated = 2 * n + 1;
        ring = new float[static_cast<size_t>(ringAllocated)]();
        capacity = n;
    }
    writePtr = ring;
    readPtr = ring == nullptr ? nullptr : ring + n;
    ringEnd = ring == nullptr ? nullptr : ring + 2 * n;
}

float CMonoDelayBase::getDelayMs() const
{
    return std::trunc(static_cast<float>(delaySamples) / sampleRate * 1000.0f);
}

void CSimpleMonoDelay::processBlock(const float* in, float* out, int frames)
{
    for (int i = 0; i < frames; ++i)
        out[i] = delaySample(in[i]);
}

void CSimpleMonoDelay::advance()
{
    if (++writePtr >= ringEnd)
        writePtr = ring;
    if (++readPtr >= ringEnd)
        readPtr = ring;
}

float CSimpleMonoDelay::delaySample(float x)
{
    if (ring == nullptr)
        return x;
    *writePtr = x;
    const float y = *readPtr;
    advance();
    return y;
}

void CSimpleMonoDelay::delayBlockInPlace(float* samples, int frames)
{
    for (int i = 0; i < frames; ++i)
        samples[i] = delaySample(samples[i]);
}

void CSimpleMonoDelay::writeBlock(const float* samples, int frames)
{
    if (ring == nullptr)
        return;
    for (int i = 0; i < frames; ++i) {
        *writePtr = samples[i];
        advance();
    }
}

}  // namespace DSP::DELAY
