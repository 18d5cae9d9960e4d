#pragma once

#include <cstdint>

// A sine from the two-term recursion y = 2 cos(w) y1 - y2, in double precision. Rate and
// frequency changes take effect at the next tick, which restarts the recursion at the start
// phase.
class CRecursiveSine {
public:
    // Radians per sample at 44,100 Hz until the rate is known; rates not above 1 read 44,100.
    void init(double rate, double frequency, double phase);
    // Only rates above 1 and frequencies above 0 are taken.
    void setRate(double rate);
    void setFrequency(double frequency);
    double tick()
    {
        if (dirty)
            restart();
        const double y = k * y1 - y2;
        y2 = y1;
        y1 = y;
        return y;
    }

    double rate = 44100.0;
    double frequency = 0.0;
    double w = 0.0;
    double phase = 0.0;
    double k = 2.0;
    double y1 = 0.0;
    double y2 = 0.0;
    bool dirty = true;

private:
    void restart();
};

// A stereo delay whose two rings feed each other back through damped, inverted cross paths,
// read at a slowly modulated distance behind their write positions: the input and late
// diffusers of the algorithmic reverb. The outputs are the modulated reads only.
class CStereoModDelay_32 {
public:
    static constexpr int32_t kRingLength = 34000;
    // The filter coefficient of the cross paths is this times the damping.
    static constexpr float kFilterFactor = 0.6f;

    // Not real-time: allocates both rings. The oscillators start at 490 Hz (left) and
    // 44,100 / 120 Hz (right).
    CStereoModDelay_32();
    virtual ~CStereoModDelay_32();
    CStereoModDelay_32(const CStereoModDelay_32&) = delete;
    CStereoModDelay_32& operator=(const CStereoModDelay_32&) = delete;

    bool isAllocated() const { return ringL != nullptr && ringR != nullptr; }
    // 0..1 each, to modulation rates of 0.05..20 Hz (a^2 law), kept as whole-sample periods.
    void setRates(float a, float b);
    // 0..1 each, to depths of 0..0.05 s (a^2 law) in whole samples.
    void setDepths(float a, float b);
    // Cross-feedback distances in ms, at most kRingLength samples.
    void setDelays(float msL, float msR);
    // damp: one-pole damping of the cross paths; q: per-sample decay of the loops.
    void setFeedback(float damp, double q);
    // Not real-time with audio: rescales every sample count and clears the signal memory.
    void setSampleRate(float rate);
    void clear();
    // In place allowed.
    void process(const float* inL, const float* inR, float* outL, float* outR, int32_t frames);

    // Positions 0..kRingLength; position 0 repeats kRingLength for the interpolation.
    float* ringL = nullptr;
    float* ringR = nullptr;
    // Whether the rings may hold anything but zeros: clearing rings nothing wrote is skipped.
    bool ringsWritten = false;
    int32_t writeL = 1;
    int32_t writeR = 1;
    int32_t tapL = 0;
    int32_t tapR = 0;
    int32_t periodL = 0;
    int32_t periodR = 0;
    int32_t depthL = 0;
    int32_t depthR = 0;
    float halfDepthL = 0.0f;
    float halfDepthR = 0.0f;
    float modDelayL = 0.0f;
    float modDelayR = 0.0f;
    float targetL = 0.0f;
    float targetR = 0.0f;
    float filterL = 0.0f;
    float filterR = 0.0f;
    float direct = 1.0f;
    float filterCoefficient = 0.0f;
    float feedbackL = 0.0f;
    float feedbackR = 0.0f;
    float sampleRate = 44100.0f;
    CRecursiveSine oscL;
    CRecursiveSine oscR;

private:
    void clearRings();
};
