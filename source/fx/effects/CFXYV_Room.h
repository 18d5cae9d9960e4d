#pragma once

#include <cstdint>

#include "framework/ParameterProperty.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/CReverbBase.h"

class CYVR_ReFx;

// The "Dim-Expander" insert effect: the algorithmic reverb with its decay held at 0.01 s, so
// that only the early reflections and the diffusers sound. Older presets call it "RoomSim".
class CFXYV_Room : public CInsertFX, public Ostra::ParameterChangeListener {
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

    // Not real-time. The factory makes the reverb engine (tests pass one that fails).
    explicit CFXYV_Room(ReverbEngineFactory factory = createReverbEngine);

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    bool isTailActive() override;
    void resetTail() override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t frames) override;
    void reset() override;
    int32_t getParameterCount() override { return kNumParameters; }
    Ostra::ParameterProperty* getProperty(int32_t id) override;
    const char* getName() override { return "Dim-Expander"; }
    bool matchesName(const char* name) override;
    float* getParameter(int32_t index) override;
    void setLock(Core::Threads::Lock* /*lock*/) override {}
    void setSendMode(bool sendMode) override;
    IFXEditor* getEditor() override;
    void createEditor() override;

    void parameterChanged(Ostra::ParameterProperty* property) override;

    // For inspection.
    CYVR_ReFx* getAdapter() const { return adapter_; }
    int32_t getSizeStep() const { return sizeStep_; }
    float getLastTempo() const { return lastTempo_; }

protected:
    ~CFXYV_Room() override;

private:
    void applyPreDelay();

    IFXEditor* editor_ = nullptr;
    CYVR_ReFx* adapter_ = nullptr;
    float preDelayMs_ = 0.8f;
    uint8_t sync_ = 0;
    int32_t sizeStep_ = -1;
    float lastTempo_ = 120.0f;
    Ostra::ParameterProperty* preDelayProperty_ = nullptr;
    Ostra::ParameterProperty* properties_[kNumParameters] = {};
    float modulation_[kNumParameters][2] = {};
};
