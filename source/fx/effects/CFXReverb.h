#pragma once

#include <cstdint>

#include "framework/ParameterProperty.h"
#include "source/fx/effects/CombReverbEffect.h"

// The "TrashVerb" insert effect: the comb and allpass network at 44,100 Hz with its decay,
// pre-delay, damping, colour, modulation, width and mix exposed.
class CFXReverb : public CombReverbEffect<7> {
public:
    enum Parameter : int32_t {
        kTime = 0,
        kPreDelay = 1,
        kDamp = 2,
        kColor = 3,
        kModulation = 4,
        kWidth = 5,
        kMix = 6,
        kNumParameters = kParameterCount,
    };

    CFXReverb();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    // Also mutes the engine.
    void setBlockSize(int32_t frames) override;
    const char* getName() override { return "TrashVerb"; }

    // Row index of the static table; null outside it.
    static const Ostra::EffectParameterRow* getParameterRow(int32_t index);
    // The comb feedback input of a time value: 5 x 0.7 v / (4 x 0.7 v + 1).
    static float roomValue(float time);

    // For inspection.
    float getPreDelaySamples() const { return preDelay_; }
    float getColor() const { return color_; }
    float getRoom() const { return room_; }

protected:
    ~CFXReverb() override;

private:
    void applyReverbParameter(int32_t id, Ostra::ParameterProperty* property, float value) override;
    float preDelay_ = 0.0f;
    float color_ = 0.0f;
    float room_ = 0.0f;
};
