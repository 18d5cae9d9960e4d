#pragma once

#include <algorithm>
#include <cstdint>

#include "source/fx/CCombReverbEngine.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/ParameterTableEffect.h"
#include "source/fx/effects/CombReverbChain.h"

// What the two comb-network reverbs share: the engine at 44,100 Hz behind the chain that
// converts the host's rate and block, its silence counter as the tail, and the mix rule that
// drives dry and wet up to full at a mix of one half. The other rows' modulated values go to
// applyReverbParameter.
template <int32_t Count>
class CombReverbEffect : public ParameterTableEffect<Count> {
public:
    bool isTailActive() override { return engine_.getSilenceCounter() < engine_.getTailThreshold(); }
    void resetTail() override
    {
        CInsertFX::resetTail();
        engine_.setSilenceCounter(0);
    }
    void setSampleRate(float rate) override
    {
        CInsertFX::setSampleRate(rate);
        chain_.setHostRate(rate);
    }
    void setBlockSize(int32_t frames) override
    {
        CInsertFX::setBlockSize(frames);
        chain_.setBlockSize(frames);
    }
    void reset() override
    {
        engine_.mute();
        chain_.reset();
    }

    // For inspection.
    CCombReverbEngine& getEngine() { return engine_; }
    const CombReverbChain& getChain() const { return chain_; }
    float getMix() const { return mix_; }
    float getDryGain() const { return dry_; }
    float getWetGain() const { return wet_; }

protected:
    explicit CombReverbEffect(int32_t sendMixRow) : ParameterTableEffect<Count>(sendMixRow) {}

    virtual void applyReverbParameter(int32_t id, Ostra::ParameterProperty* property, float value) = 0;

    void applyMix(float value)
    {
        mix_ = EffectSkeleton::sendModeMix(this->isSendMode(), value);
        dry_ = std::clamp(2.0f * (1.0f - mix_), 0.0f, 1.0f);
        wet_ = std::clamp(2.0f * mix_, 0.0f, 1.0f);
        engine_.setDry(dry_);
        engine_.setWet(wet_);
    }

    float mix_ = 0.4f;
    CCombReverbEngine engine_{44100};
    CombReverbChain chain_;
    // What was last handed to the engine, for inspection.
    float dry_ = 0.0f;
    float wet_ = 1.0f;

private:
    void applyParameter(int32_t id, Ostra::ParameterProperty* property) final
    {
        const float value = CInsertFX::modulatedValue(property, this->modulation_[id]);
        if (id == this->sendMixRow())
            applyMix(value);
        else
            applyReverbParameter(id, property, value);
    }
};
