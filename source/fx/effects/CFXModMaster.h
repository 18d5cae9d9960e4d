#pragma once

#include <cstdint>

#include "framework/ParameterProperty.h"
#include "libFX/CFXRingMod.h"
#include "libFX/CLfo.h"
#include "libFX/CVibrato.h"
#include "source/fx/ParameterTableEffect.h"

// The "Multi Mod" insert effect: a ring modulator, an auto-panner and two vibrato forms under
// one frequency and one strength control, both pushed by a block-rate modulation LFO with its
// own shape, phase, rate (free or tempo-synced), offset and note retrigger.
class CFXModMaster : public ParameterTableEffect<12> {
public:
    enum Parameter : int32_t {
        kFrequency = 0,
        kStrength = 1,
        kLfoToRate = 2,
        kLfoToStrength = 3,
        kMode = 4,
        kShape = 5,
        kLfoPhase = 6,
        kLfoRate = 7,
        kLfoSync = 8,
        kRetrigger = 9,
        kMix = 10,
        kLfoOffset = 11,
        kNumParameters = kParameterCount,
    };

    enum Mode : int32_t { kRingMod = 0, kAutoPan = 1, kFreqMod = 2, kFreqModWide = 3 };
    enum RetriggerMode : int32_t { kFreeRun = 0, kFirstNote = 1, kAllNotes = 2 };

    // The largest vibrato distance in samples.
    static constexpr int32_t kVibratoMaxDelay = 65536;

    CFXModMaster();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    void setSampleRate(float rate) override;
    void reset() override;
    const char* getName() override { return "Multi Mod"; }
    void onNoteGate(bool on, int32_t key, float velocity, uint64_t sourceMask, int32_t frameOffset) override;

    // Index 0..23 of the tempo division that a rate value (0..100 Hz) selects.
    static int32_t syncIndex(float rateHz);

    // For inspection.
    int32_t getHeldNotes() const { return heldNotes_; }
    int32_t getMode() const { return mode_; }
    float getMix() const { return mix_; }
    float getLfoValue() const { return lfoValue_; }
    float getPanLevel() const { return panLevel_; }
    const DSP::FX::CFXRingMod& getRingMod() const { return ringMod_; }
    const DSP::FX::CVibrato& getVibrato() const { return vibrato_; }
    const DSP::FX::CLfo& getModulationLfo() const { return modLfo_; }
    const DSP::FX::CLfo& getPanLfo() const { return panLfo_; }

protected:
    ~CFXModMaster() override;

private:
    void applyParameter(int32_t id, Ostra::ParameterProperty* property) override;
    void updateRate();
    void updateStrength();
    void applyLfoRate();
    void restartModeLfo();

    DSP::FX::CFXRingMod ringMod_;
    DSP::FX::CLfo modLfo_;
    DSP::FX::CVibrato vibrato_{kVibratoMaxDelay};
    int32_t shape_ = 0;
    float lfoRate_ = 1.0f;
    float lfoValue_ = 0.0f;
    float lfoToRate_ = 1.0f;
    float lfoToStrength_ = 0.0f;
    float strength_ = 1.0f;
    bool synced_ = false;
    float frequency_ = 1.0f;
    float mix_ = 0.0f;
    float offsetHalf_ = 0.0f;
    float offsetScale_ = 1.0f;
    float panLevel_ = 1.0f;
    float panTarget_ = 1.0f;
    int32_t mode_ = kFreqMod;
    int32_t heldNotes_ = 0;
    int32_t retriggerMode_ = kFreeRun;
    // Counts down by one per frame; the LFOs restart where it passes 0. Negative: none pending.
    int32_t retriggerFrame_ = -1;
    DSP::FX::CLfo panLfo_;
    float panStrength_ = 0.0f;
    Ostra::ParameterProperty* rateProperty_ = nullptr;
    Ostra::ParameterProperty* syncProperty_ = nullptr;
};
