#pragma once

#include <cstdint>

#include "framework/ParameterProperty.h"
#include "source/fx/CReverbBase.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/effects/MiniChainSideChain.h"
#include "source/fx/effects/YVReverbEffect.h"

// The vintage-line reverb insert effect: the algorithmic reverb with decay, modulation and room
// type exposed, its output shaped by an embedded MiniChain whose mix is the ninth parameter.
class CFXYV_Reverb : public YVReverbEffect<8> {
public:
    enum Parameter : int32_t {
        kMix = 0,
        kDecay,
        kPreDelay,
        kDamping,
        kModulation,
        kLowEq,
        kHighEq,
        kRoomType,
        kNumParameters,
        kSideChainMix = kNumParameters
    };
    static_assert(kNumParameters == kParameterCount);

    // Not real-time. The factory makes the reverb engine.
    explicit CFXYV_Reverb(ReverbEngineFactory factory = createReverbEngine);

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    bool isTailActive() override;
    // The rows and, once made, the side chain's mix after them.
    int32_t getParameterCount() override { return propertyManager_.getNumProperties(); }
    // By position, the side chain's mix included.
    Ostra::ParameterProperty* getProperty(int32_t index) override { return CInsertFX::getProperty(index); }
    const char* getName() override { return "YVReverb"; }
    float* getParameter(int32_t index) override;
    void setSendMode(bool sendMode) override;
    bool usesSideChain() override { return true; }
    void sideChainTrigger() override { sideChain_.sideChainTrigger(); }
    void sideChainSetValue(int32_t frameOffset) override { sideChain_.sideChainSetValue(frameOffset); }
    void setPlayState(uint8_t runState, double beatPosition) override;
    int32_t getChunk(void** data, int32_t* size) override;
    void setChunk(const void* data, int32_t size) override;

    // Row index of the static table; null outside it.
    static const Ostra::EffectParameterRow* getParameterRow(int32_t index);

    // For inspection.
    MiniChainSideChain& sideChain() { return sideChain_; }

protected:
    ~CFXYV_Reverb() override;

private:
    static constexpr float kNoDecay = -1000.0f;

    void applyParameter(int32_t id, Ostra::ParameterProperty* property) override;

    int32_t roomType_ = -1;
    // Goes before the base's property manager does: it takes "SC MIX" out of it.
    MiniChainSideChain sideChain_{propertyManager_};
    EffectSkeleton::DataStoreState state_;
    float lastDecay_ = kNoDecay;
};
