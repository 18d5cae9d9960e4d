#pragma once

namespace DSP {

// Generic DSP object: sample rate, clearing and per-sample processing in mono and stereo. The
// block and in-place variants are expressed through the per-sample operations, so a subclass
// only needs to supply those two.
class CDspBaseObject {
public:
    virtual ~CDspBaseObject() = default;

    virtual void setSampleRate(float hz) { sampleRate = hz; }
    virtual float getSampleRate() const { return sampleRate; }
    virtual void clear() {}

    virtual void processSample(const float* in, float* out)
    {
        (void)in;
        (void)out;
    }
    virtual void processSampleStereo(const float* inL, const float* inR, float* outL, float* outR)
    {
        (void)inL;
        (void)inR;
        (void)outL;
        (void)outR;
    }
    virtual void processBlock(const float* in, float* out, int frames)
    {
        for (int i = 0; i < frames; ++i)
            processSample(in + i, out + i);
    }
    virtual void processBlockStereo(const float* const in[2], float* const out[2], int frames)
    {
        for (int i = 0; i < frames; ++i)
            processSampleStereo(in[0] + i, in[1] + i, out[0] + i, out[1] + i);
    }
    virtual void processSampleStereoInPlace(float* left, float* right)
    {
        processSampleStereo(left, right, left, right);
    }
    virtual void processSampleInPlace(float* sample) { processSample(sample, sample); }
    virtual void processBlockInPlace(float* samples, int frames) { processBlock(samples, samples, frames); }
    virtual void processBlockStereoInPlace(float* const pair[2], int frames)
    {
        const float* const in[2] = {pair[0], pair[1]};
        processBlockStereo(in, pair, frames);
    }
    virtual int getLatency() const { return 0; }

protected:
    float sampleRate = 44100.0f;
};

}  // namespace DSP
