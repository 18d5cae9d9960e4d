#pragma once

#include <cstdint>

#include "libFX/CDspBaseObject.h"

namespace DSP::DELAY {

// Integer-length mono delay in object form: the delay length and the ring it lives in. The
// active ring holds 2 x delaySamples elements and the read position runs delaySamples ahead of
// the write position, so every element is read delaySamples steps after it was written.
class CMonoDelayBase : public CDspBaseObject {
public:
    CMonoDelayBase() = default;
    ~CMonoDelayBase() override;
    CMonoDelayBase(const CMonoDelayBase&) = delete;
    CMonoDelayBase& operator=(const CMonoDelayBase&) = delete;

    // Keeps the delay in time: the length scales by new / old rate. A rate of 0 is ignored.
    void setSampleRate(float hz) override;
    void clear() override;

    // Length in samples is trunc(ms x rate / 1000) + 1.
    virtual void setDelayMs(float ms);
    // Not real-time when n exceeds the capacity: allocates a zeroed ring of 2n + 1 elements.
    // Restarts both positions in every case; a negative length counts as 0.
    virtual void setDelaySamples(int32_t n);
    virtual int32_t getDelaySamples() const { return delaySamples; }
    virtual float getDelayMs() const;

protected:
    float* ring = nullptr;
    float* readPtr = nullptr;
    float* writePtr = nullptr;
    float* ringEnd = nullptr;
    int32_t ringAllocated = 0;
    int32_t delaySamples = 0;
    int32_t capacity = 0;
    float delayMs = 0.0f;
};

// The plain delay on the base's ring.
class CSimpleMonoDelay : public CMonoDelayBase {
public:
    void processBlock(const float* in, float* out, int frames) override;

    // Writes x, returns the sample written delaySamples calls before. Without a ring (length
    // 0 and never sized) the input passes straight through.
    virtual float delaySample(float x);
    virtual void delayBlockInPlace(float* samples, int frames);
    // Feeds the ring without producing output; the delay stays delaySamples.
    virtual void writeBlock(const float* samples, int frames);

private:
    void advance();
};

}  // namespace DSP::DELAY
