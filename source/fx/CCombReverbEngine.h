#pragma once

#include <cstdint>

#include "libFX/CBiquadSection.h"
#include "libFX/CDelayLine.h"
#include "source/fx/CModulatedAllpass.h"
#include "source/fx/CModulatedComb.h"
#include "source/fx/ModulatedUnitStorage.h"

// Stereo Schroeder-Moorer reverb tuned for 44,100 Hz, the network of the gated and trash
// reverbs: a mono input sum through a pre-delay and a colour high-pass into eight damped combs
// and four allpasses per channel, two fixed peaking equalisers, then wet, dry and width laws.
// Every unit carries a short modulated line that detunes (combs) or sweeps (allpasses) it.
// The owner converts its host rate to 44,100 Hz around it; setters and process come from one
// thread at a time.
class CCombReverbEngine {
public:
    static constexpr int32_t kNumCombs = ModulatedUnitStorage::kNumCombs;
    static constexpr int32_t kNumAllpasses = ModulatedUnitStorage::kNumAllpasses;
    // A sample counts as silent within +-kSilence.
    static constexpr float kSilence = 1e-10f;

    // Not real-time: allocates the pre-delay line (maxPreDelay samples, at least 1) and the
    // units' short lines. Both reverbs pass 44,100: one second.
    explicit CCombReverbEngine(int32_t maxPreDelay);
    ~CCombReverbEngine();
    CCombReverbEngine(const CCombReverbEngine&) = delete;
    CCombReverbEngine& operator=(const CCombReverbEngine&) = delete;

    // n frames replacing the outputs; the outputs may be the input buffers themselves.
    void process(const float* inL, const float* inR, float* outL, float* outR, int32_t n);
    // The network added into the outputs, all four pointers stepping by stride: no colour
    // stage, an unsmoothed pre-delay target and no silence counting.
    void processMix(const float* inL, const float* inR, float* outL, float* outR, int32_t n, int32_t stride);
    // Silences every buffer, line and filter state unless frozen; modulation counters, targets
    // and smoothed delays keep their values.
    void mute();

    // 0..1 to a comb feedback of 0.7..0.98.
    void setRoomSize(float value);
    // 0..1 to a damping of 0..0.4.
    void setDamping(float value);
    void setWet(float value);
    void setDry(float value);
    // 0 mono wet signal .. 1 channels kept apart.
    void setWidth(float value);
    // Freeze at 0.5 and above: the combs circulate without loss and take no new input.
    void setMode(float value);
    // 0 passes the input, 1 cancels it; the coefficient is the square.
    void setColor(float value);
    // Callers convert ms with x 44.1, truncated. The tail lasts 100 samples beyond it.
    void setPreDelaySamples(int32_t samples);
    void setModulationDepth(float value);
    // Unit k of each kind gets the phase offset int(k x value).
    void setSpread(float value);
    void setModulationRate(float hz);

    int32_t getSilenceCounter() const { return m_SilenceCounter; }
    // The owner's tail reset writes 0.
    void setSilenceCounter(int32_t frames) { m_SilenceCounter = frames; }
    int32_t getTailThreshold() const { return m_TailThreshold; }
    float getRoomSize() const { return m_RoomSize; }
    float getModulationDepth() const { return m_ModulationDepth; }
    // Channel 0 left, 1 right.
    const CModulatedComb& comb(int32_t channel, int32_t k) const { return m_Combs[channel][k]; }
    const CModulatedAllpass& allpass(int32_t channel, int32_t k) const { return m_Allpasses[channel][k]; }

private:
    // Derives wet1, wet2, input gain and the combs' feedback and damping from the settings.
    void update();
    // The mono network input of one frame after the pre-delay.
    float preDelayed(float mono, bool smoothTarget);
    // Combs, then allpasses, of one channel; returns the allpass chain output.
    float runChannel(int32_t channel, float x);
    float equalise(int32_t channel, float x);

    static constexpr int32_t kStorageLength =
        ModulatedUnitStorage::channelLength(0) + ModulatedUnitStorage::channelLength(1);

    float m_InputGain = 0.015f;
    float m_RoomSize = 0.84f;
    float m_CombFeedback = 0.84f;
    float m_Damping = 0.2f;
    float m_CombDamping = 0.2f;
    float m_Wet = 1.0f;
    float m_Wet1 = 1.0f;
    float m_Wet2 = 0.0f;
    float m_Dry = 0.0f;
    float m_Width = 1.0f;
    float m_Mode = 0.0f;
    libFX::CBiquadSection m_Equaliser1;
    libFX::CBiquadSection m_Equaliser2;
    float m_ColourState = 0.0f;
    float m_ColourCoefficient = 0.0f;
    CModulatedComb m_Combs[2][kNumCombs];
    CModulatedAllpass m_Allpasses[2][kNumAllpasses];
    DSP::DELAY::CDelayLine m_PreDelay;
    float m_PreDelayTarget = 0.0f;
    float m_SmoothedPreDelayTarget = 0.0f;
    int32_t m_TailThreshold = 100;
    int32_t m_SilenceCounter = 0;
    float m_ModulationDepth = 0.0f;
    float m_Storage[kStorageLength] = {};
};
