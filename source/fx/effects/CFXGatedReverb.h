#pragma once

#include <cstdint>

#include "framework/ParameterProperty.h"
#include "source/fx/CCombReverbEngine.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/effects/CombReverbChain.h"

// The "Gated Reverb" insert effect: a short, dense comb network at 44,100 Hz whose onset is
// held back by 90 percent of a tempo-synced note value, so that it answers each hit that much
// later.
class CFXGatedReverb : public CInsertFX, public Ostra::ParameterChangeListener {
public:
    enum Parameter : int32_t {
        kTime = 0,
        kDamp = 1,
        kColor = 2,
        kMix = 3,
        kNumParameters = 4,
    };

    static constexpr int32_t kNumNotes = 12;

    CFXGatedReverb();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    bool isTailActive() override;
    void resetTail() override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t frames) override;
    IFXEditor* getEditor() override;
    void createEditor() override;
    void reset() override;
    int32_t getParameterCount() override { return kNumParameters; }
    Ostra::ParameterProperty* getProperty(int32_t id) override;
    const char* getName() override { return "Gated Reverb"; }
    void setTempo(float bpm) override;
    float* getParameter(int32_t index) override;
    void setLock(Core::Threads::Lock* /*lock*/) override {}
    void setSendMode(bool sendMode) override;

    void parameterChanged(Ostra::ParameterProperty* property) override;

    static const Ostra::EffectParameterRow* getParameterRow(int32_t index);
    // Samples at 44,100 Hz: 0.9 of note `index` at `bpm` (0 and anything not above 0 read as 1;
    // an index outside the list is 100 ms).
    static int32_t preDelayFor(float bpm, int32_t index);

    // For inspection.
    CCombReverbEngine& getEngine() { return engine_; }
    const CombReverbChain& getChain() const { return chain_; }
    int32_t getNoteIndex() const { return noteIndex_; }
    int32_t getPreDelaySamples() const { return preDelay_; }
    float getMix() const { return mix_; }
    float getDryGain() const { return dry_; }
    float getWetGain() const { return wet_; }

protected:
    ~CFXGatedReverb() override;

private:
    void applyPreDelay();

    float mix_ = 0.4f;
    CCombReverbEngine engine_{44100};
    IFXEditor* editor_ = nullptr;
    float modulation_[kNumParameters][2] = {};
    int32_t noteIndex_ = 0;
    CombReverbChain chain_;
    // What was last handed to the engine, for inspection.
    int32_t preDelay_ = 0;
    float dry_ = 0.0f;
    float wet_ = 1.0f;
};
