#pragma once

#include <cstdint>
#include <memory>

#include "libFX/CBiQuad_32.h"
#include "libFX/CSampleRateConvert_32.h"
#include "source/fx/CAllpass_32.h"
#include "source/fx/CComb_32.h"
#include "source/fx/CDelay_32.h"
#include "source/fx/CPattern_32.h"
#include "source/fx/CReverbBase.h"
#include "source/fx/CStereoModDelay_32.h"

// The single-precision algorithmic reverb of the vintage room and reverb: the host signal is
// converted to 44,100 Hz (22,050 Hz in low quality) and runs through pre-delay, a modulated
// input diffuser, early reflections, a late diffuser, 10 to 19 pairs of damped combs fed from
// tapped input rings and a chain of allpass pairs, then output filters; the wet signal goes
// back to the host rate and is added with the smoothed dry signal into the caller's buffers.
//
// No lock: setSampleRate, setBlockSize and setQuality reallocate and must not overlap process;
// the other setters may run on a parameter thread while audio runs, and change lengths only
// within the capacities and clear signal memory only inside the buffers.
class CReverb_32 final : public CReverbBase {
public:
    static constexpr int32_t kNumCombs = 80;
    static constexpr int32_t kNumAllpasses = 80;
    static constexpr int32_t kCombCapacity = 15000;
    static constexpr int32_t kPreDelayCapacity = 50000;
    // Output magnitudes up to this count as silence for the tail.
    static constexpr float kSilence = 1e-10f;

    // Not real-time. Mode 0, quality 1, no block size yet: process does nothing until
    // setSampleRate and setBlockSize (the factory calls both). When a member could not be
    // allocated isValid is false and only the destructor may be called (the factory sees to it).
    CReverb_32();
    ~CReverb_32() override;
    CReverb_32(const CReverb_32&) = delete;
    CReverb_32& operator=(const CReverb_32&) = delete;

    void process(float** in, float** out, int32_t frames, bool replace) override;
    void clearOutput(float** out, int32_t frames) override;
    float setDecayTime(float seconds) override;
    void setDryLevel(float level) override;
    void setWetLevel(float level) override;
    void setMode(int32_t mode) override;
    void unusedSetter(float value) override;
    void setDampingFrequency(float hz) override;
    void setSize(float size) override;
    void resetTapGains(float ignored) override;
    void setTapSpread(float spread) override;
    void resetEarlyBalance(float ignored) override;
    void resetDensity(float ignored) override;
    void setLateDelay(float ignored, float ms) override;
    void setPreDelay(float ms) override;
    void setWidth(float width) override;
    void setModulation(float amount) override;
    void setFilterFrequencies(float lowCutHz, float highCutHz) override;
    void getFilterFrequencies(float* lowCutHz, float* highCutHz) override;
    void setFilterEnables(bool lowCutOn, bool highCutOn) override;
    void getFilterEnables(bool* lowCutOn, bool* highCutOn) override;
    void setQuality(int32_t quality) override;
    void setSampleRate(float hostRate) override;
    void setBlockSize(int32_t frames) override;
    float getSampleRate() override;
    int32_t getBlockSize() override;
    int32_t getQuality() override;
    void reset() override;
    int32_t unusedQuery() override;
    float getDecayTime() override;
    float getDampingFrequency() override;
    float getDryLevel() override;
    float getWetLevel() override;
    int32_t getMode() override;
    float getSize() override;
    float getPreDelay() override;
    float getModulation() override;
    bool isValid() override;
    ReverbTailRecord* getTailRecord() override;

    // A read-only view of the network for inspection; the program does not use it.
    int32_t getCombPairs() const { return m_CombPairs; }
    int32_t getAllpassPairs() const { return m_AllpassPairs; }
    float getInternalRate() const { return m_InternalRate; }
    float getWidth() const { return m_Width; }
    float getTapSpread() const { return m_TapSpread; }
    float getMinCombMs() const { return m_MinCombMs; }
    float getCombRatio() const { return m_CombRatio; }
    float getAllpassMs() const { return m_AllpassMs; }
    float getLateDelayMs() const { return m_LateDelayMs; }
    float getWetGain() const { return m_WetGain; }
    const CComb_32& comb(int32_t index) const { return *m_Combs[index]; }
    const CAllpass_32& allpass(int32_t index) const { return *m_Allpasses[index]; }
    const CStereoModDelay_32& inputDiffuser() const { return *m_InputDiffuser; }
    const CStereoModDelay_32& lateDiffuser() const { return *m_LateDiffuser; }
    const CPattern_32& pattern() const { return *m_Pattern; }
    // Ring 0 feeds the even combs, ring 1 the odd ones.
    int32_t getRingLength() const { return m_RingLength; }
    int32_t getRingPosition(int32_t ring) const { return m_RingPosition[ring]; }

private:
    void updateStructure();     // 0
    void updateCombLengths();   // 1
    void updateDecayGains();    // 2
    void updateCombTaps();      // 3
    void updateAllpassLengths();  // 4
    void updateAllpassCoefficients();  // 5
    void updateFilters();       // 6
    void updateModulation();    // 7
    void runUpdates(int32_t first, int32_t last);
    void updateOutputGain();
    void freeBuffers();

    std::unique_ptr<CComb_32> m_Combs[kNumCombs];
    std::unique_ptr<CAllpass_32> m_Allpasses[kNumAllpasses];
    std::unique_ptr<CDelay_32> m_PreDelay[2];
    std::unique_ptr<CPattern_32> m_Pattern;
    std::unique_ptr<CStereoModDelay_32> m_InputDiffuser;
    std::unique_ptr<CStereoModDelay_32> m_LateDiffuser;
    libFX::CBiQuad_32 m_LowPass[2];
    libFX::CBiQuad_32 m_HighPass[2];
    libFX::CSampleRateConvert_32 m_InputConverter[2];
    libFX::CSampleRateConvert_32 m_OutputConverter[2];

    float* m_Scratch[2] = {};
    float* m_Work[2] = {};
    float* m_Early[2] = {};
    float* m_Accumulator[2] = {};
    float* m_Ring[2] = {};
    int32_t m_ScratchFrames = 0;
    int32_t m_InternalFrames = 0;  // d + 11 of a full block
    int32_t m_RingLength = 0;
    int32_t m_RingPosition[2] = {};

    int32_t m_Mode = 1;
    int32_t m_Quality = -1;
    float m_InternalRate = 44100.0f;
    float m_HostRate = 44100.0f;
    int32_t m_BlockSize = 0;
    float m_DecayTime = 1.8f;
    float m_Size = 0.70710677f;
    float m_Width = 0.55f;
    float m_CrossMix = 1.0f;
    float m_StereoSpread = 0.1f;
    float m_Modulation = 0.19f;
    float m_PreDelayMs = 0.0f;
    float m_DampFrequency = 10000.0f;
    float m_CombDamp = 0.0f;
    float m_DiffuserDamp = 0.0f;
    float m_TapSpread = 0.0f;
    float m_EarlyBalance = 0.3f;
    float m_Density = 1.0f;
    float m_LateDelayMs = 200.0f;
    float m_LowCutHz = 20.0f;
    float m_HighCutHz = 10000.0f;
    bool m_LowCutOn = false;
    bool m_HighCutOn = false;
    float m_WetTarget = 1.0f;
    float m_DryTarget = 0.0f;
    // Smoothed in double: in float the per-frame step of 0.001 stalls some 3e-5 short of a
    // target near 1.
    double m_WetLevel = 1.0;
    double m_DryLevel = 0.0;
    int32_t m_CombPairs = 0;
    int32_t m_AllpassPairs = 0;
    float m_MinCombMs = 0.0f;
    float m_CombRatio = 1.0f;
    float m_AllpassMs = 0.0f;
    float m_RampAmount = 0.0f;
    float m_AllpassRatio = 1.2f;
    float m_DiffuserGain = 0.5f;
    float m_MeanDecayGain = 1.0f;
    float m_EnergyNorm = 1.0f;
    float m_WetGain = 1.0f;
    float m_EarlyLevel = 0.42f;
    float m_EmphasisHistory[2] = {};
    ReverbTailRecord m_Tail;
    bool m_Valid = false;
};
