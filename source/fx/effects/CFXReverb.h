#pragma once

#include <cstdint>

#include "framework/ParameterProperty.h"
#include "source/fx/CCombReverbEngine.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/effects/CombReverbChain.h"

// The "TrashVerb" insert effect: the comb and allpass network at 44,100 Hz with its decay,
// pre-delay, damping, colour, modulation, width and mix exposed.
class CFXReverb : public CInsertFX, public Ostra::ParameterChangeListener {
public:
    enum Parameter : int32_t {
        kTime = 0,
        kPreDelay = 1,
        kDamp = 2,
        kColor = 3,
        kModulation = 4,
        kWidth = 5,
        kMix = 6,
        kNumParameters = 7,
    };

    CFXReverb();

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
    const char* getName() override { return "TrashVerb"; }
    float* getParameter(int32_t index) override;
    void setLock(Core::Threads::Lock* /*lock*/) override {}
    void setSendMode(bool sendMode) override;

    void parameterChanged(Ostra::ParameterProperty* property) override;

    // Row index of the static table; null outside it.
    static const Ostra::EffectParameterRow* getParameterRow(int32_t index);
    // The comb feedback input of a time value: 5 x 0.7 v / (4 x 0.7 v + 1).
    static float roomValue(float time);

    // For inspection.
    CCombReverbEngine& getEngine() { return engine_; }
    const CombReverbChain& getChain() const { return chain_; }
    float getPreDelaySamples() const { return preDelay_; }
    float getMix() const { return mix_; }
    float getDryGain() const { return dry_; }
    float getWetGain() const { return wet_; }
    float getColor() const { return color_; }
    float getRoom() const { return room_; }

protected:
    ~CFXReverb() override;

private:
    float mix_ = 0.4f;
    float preDelay_ = 0.0f;
    CCombReverbEngine engine_{44100};
    IFXEditor* editor_ = nullptr;
    float modulation_[kNumParameters][2] = {};
    CombReverbChain chain_;
    // What was last handed to the engine, for inspection.
    float dry_ = 0.0f;
    float wet_ = 1.0f;
    float color_ = 0.0f;
    float room_ = 0.0f;
};
