#pragma once

#include <cstdint>

#include "source/fx/vintage/VintageTableFX.h"

// String-machine ensemble: a few modulated delay voices without feedback, each swung by a slow
// and a fast parabolic-sine LFO, left and right in opposite directions. The LFOs are computed
// once per millisecond and ramped in between; the mix is taken at those ticks too.
template <int32_t Voices>
class VFX_EnsembleBase : public VintageTableFX {
public:
    static constexpr int32_t kVoices = Voices;
    static constexpr int32_t kLineLength = 19200;

    // Where each quantity sits among the parameters; the delay times come first, one a voice.
    struct Layout {
        int32_t slowRate;
        int32_t fastRate;
        int32_t firstAmount;
        int32_t lastAmount;
        int32_t spread;
        int32_t mix;
        int32_t wetGain;
        int32_t count;
        const char* effectName;
        const char* const* names;
    };

    void init(float rate) override;
    void process(float** pair, int32_t frames) override;

    // The modulation state: each voice's two LFO phases and weights, and the samples per LFO tick.
    uint32_t getSlowPhase(int32_t voice) const { return slowPhase_[voice]; }
    uint32_t getFastPhase(int32_t voice) const { return fastPhase_[voice]; }
    int32_t getSamplesPerTick() const { return samplesPerTick_; }
    float getSlowWeight(int32_t voice) const { return slowWeight_[voice]; }
    float getFastWeight(int32_t voice) const { return fastWeight_[voice]; }

protected:
    VFX_EnsembleBase(const Layout& layout, float outputScale, const uint32_t (&slowStart)[Voices],
                     const uint32_t (&fastStart)[Voices]);

    // From the stored amounts, normalised only when a voice's two amounts sum above 1.
    virtual void deriveWeights() = 0;

    float slowWeight_[Voices] = {};
    float fastWeight_[Voices] = {};

private:
    // Nothing is smoothed: index -1 changes nothing.
    void snapSmoothed() override {}
    void derive(int32_t index, float value) override;
    void controlTick();

    float lines_[Voices][2][kLineLength] = {};
    int32_t write_ = 0;  // all lines advance together
    uint32_t slowPhase_[Voices] = {};
    uint32_t fastPhase_[Voices] = {};
    float lfo_[Voices][2] = {};
    float lfoIncrement_[Voices][2] = {};
    float halfDelay_[Voices] = {};
    int32_t counter_ = 0;
    float dry_ = 0.0f;
    float wet_ = 0.0f;

    float delayMs_[Voices] = {};
    float slowRate_ = 0.0f;
    float fastRate_ = 0.0f;
    uint32_t spreadUnits_ = 0;
    float mix_ = 0.0f;
    float wetGain_ = 1.0f;

    Layout layout_;
    float outputScale_;
    uint32_t slowStart_[Voices];
    uint32_t fastStart_[Voices];
    int32_t samplesPerTick_ = 44;
    float invSamplesPerTick_ = 1.0f / 44.0f;
    double phaseUnitsPerHz_ = 0.0;
};

// Three voices; the third takes its fast weight from its own amount.
class VFX_EnsembleArp : public VFX_EnsembleBase<3> {
public:
    static constexpr int32_t kNumParameters = 11;

    VFX_EnsembleArp();

private:
    void deriveWeights() override;
};

// Two voices sharing one pair of weights.
class VFX_Ensemble330 : public VFX_EnsembleBase<2> {
public:
    static constexpr int32_t kNumParameters = 9;

    VFX_Ensemble330();

private:
    void deriveWeights() override;
};
