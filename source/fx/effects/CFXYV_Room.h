#pragma once

#include <cstdint>

#include "framework/ParameterProperty.h"
#include "source/fx/CReverbBase.h"
#include "source/fx/effects/YVReverbEffect.h"

// The "Dim-Expander" insert effect: the algorithmic reverb with its decay held at 0.01 s, so
// that only the early reflections and the diffusers sound. Older presets call it "RoomSim".
class CFXYV_Room : public YVReverbEffect<7> {
public:
    enum Parameter : int32_t {
        kMix = 0,
        kType,
        kPreDelay,
        kSync,
        kDamping,
        kHighPass,
        kLowPass,
        kNumParameters
    };
    static_assert(kNumParameters == kParameterCount);

    // Not real-time. The factory makes the reverb engine (tests pass one that fails).
    explicit CFXYV_Room(ReverbEngineFactory factory = createReverbEngine);

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    bool isTailActive() override;
    const char* getName() override { return "Dim-Expander"; }
    bool matchesName(const char* name) override;

    // For inspection.
    int32_t getSizeStep() const { return sizeStep_; }
    float getLastTempo() const { return lastTempo_; }

protected:
    ~CFXYV_Room() override;

private:
    void applyParameter(int32_t id, Ostra::ParameterProperty* property) override;
    void applyPreDelay();

    float preDelayMs_ = 0.8f;
    uint8_t sync_ = 0;
    int32_t sizeStep_ = -1;
    float lastTempo_ = 120.0f;
    Ostra::ParameterProperty* preDelayProperty_ = nullptr;
    Ostra::ParameterProperty* properties_[kNumParameters] = {};
};
