#pragma once

#include <cstdint>

#include "libFX/CLfo.h"
#include "platform/os/OsVirtualMemory.h"

namespace DSP::FX {

// Short delay line whose read distance an LFO sweeps: vibrato at slow rates, frequency
// modulation of the signal at audio rates. Mono, stereo on one LFO, and a wide stereo form with
// a second LFO a tenth of a cycle ahead on the right channel.
//
// The ring covers elements 1 .. maxDelay - 1; element 0 holds the sample written just before the
// write position returned to 1, so that a read between 0 and 1 interpolates across the wrap.
class CVibrato {
public:
    enum ParameterId : int32_t { kPhase = 0, kRate = 2, kDepth = 3 };

    // Not real-time: maps two rings of maxDelay + 2 floats in fresh zero pages.
    explicit CVibrato(int32_t maxDelaySamples);
    virtual ~CVibrato();
    CVibrato(const CVibrato&) = delete;
    CVibrato& operator=(const CVibrato&) = delete;

    // Phase in cycles, rate in Hz, depth 0..1; other ids are ignored.
    void setParameter(int32_t id, float value);
    // Restarts both LFOs; the depth in samples follows the new rate only when depth is set again.
    void setSampleRate(float hz);
    void reset();
    // As reset, but the rings are zeroed over the blocks that follow, ahead of every read: the
    // owner calls clearAhead before each block. The output is the same as after reset.
    void resetSpread();
    void clearAhead();
    void retriggerLfos();

    float processSample(float x);
    void processStereoSample(float inL, float inR, float& outL, float& outR);
    void processStereoSampleWide(float inL, float inR, float& outL, float& outR);

    // Depth scale of the wide form for a rate in Hz: 1 at 0 Hz falling to 0.1 from 16 kHz up.
    static float depthScaleForRate(float hz);

    CLfo lfo1;
    CLfo lfo2;
    float* buffer1 = nullptr;
    float* buffer2 = nullptr;
    int32_t maxDelay;
    int32_t writePos = 1;
    float currentDelay = 0.0f;
    float depthSmoothed = 0.0f;
    float depthTarget = 0.0f;
    float phase = 0.0f;
    float depth = 0.0f;
    float sampleRate = 44100.0f;
    float rateDepthScale = 1.0f;
    float enableSmoothed = 1.0f;
    float enableTarget = 1.0f;
    // Inside a run of samples whose distance passes maxDelay; the run is reported once.
    bool beyondMaxDelay = false;

private:
    // Both rings in fresh zero pages; reset reads them only after something was written, as
    // reading fresh pages commits them on some kernels (a filter bank holds four vibratos).
    os::ZeroPageArray<float> rings_;
    bool ringsWritten_ = false;
    // After resetSpread: elements from the write position up to here still hold sound from
    // before it; from here to maxDelay they are zero. At or below the write position: none.
    int32_t clearedFrom_ = 0;

    void zeroRings(int32_t from, int32_t to);
    void restart();

    void smoothDepth();
    void smoothEnable();
    // Distance of the mono and stereo forms: smoothed, reported and limited to 0..maxDelay.
    float nextSmoothedDistance(double lfoValue);
    // Fractional read position for a distance, always inside the ring.
    double readPosition(float distance) const;
    static float readAt(const float* buffer, double pos);
    void advanceWrite();
    // Element 0 of each ring takes its channel's input on the wrap.
    void writeStereo(float inL, float inR);
};

}  // namespace DSP::FX
