#pragma once

#include <cstdint>

#include "source/fx/CInsertFX.h"
#include "source/fx/CReverbBase.h"
#include "source/fx/CYVR_ReFx.h"
#include "source/fx/ParameterTableEffect.h"

// What the two effects around the algorithmic reverb's adapter share: the adapter made at
// 44,100 Hz in blocks of 1,024 with size 42, told the host's rate and block, keeping the tail
// and cleared on reset. Not real-time to make; the factory makes the reverb engine (tests pass
// one that fails, leaving no adapter).
template <int32_t Count>
class YVReverbEffect : public ParameterTableEffect<Count> {
public:
    void resetTail() override
    {
        if (adapter_)
            adapter_->resetTail();
    }
    void setSampleRate(float rate) override
    {
        CInsertFX::setSampleRate(rate);
        if (adapter_)
            adapter_->setSampleRate(rate);
    }
    void setBlockSize(int32_t frames) override
    {
        CInsertFX::setBlockSize(frames);
        if (adapter_)
            adapter_->setBlockSize(frames);
    }
    void reset() override
    {
        if (!adapter_)
            return;
        adapter_->reset();
        adapter_->clear();
    }

    // For inspection.
    CYVR_ReFx* getAdapter() const { return adapter_; }

protected:
    static constexpr float kEngineRate = 44100.0f;
    static constexpr int32_t kEngineBlock = 1024;

    YVReverbEffect(ReverbEngineFactory factory, int32_t sendMixRow) : ParameterTableEffect<Count>(sendMixRow)
    {
        CInsertFX::setSampleRate(kEngineRate);
        adapter_ = CYVR_ReFx::create(kEngineRate, kEngineBlock, factory);
        if (adapter_)
            adapter_->setParameter(CYVR_ReFx::kSize, 42.0f);
    }
    ~YVReverbEffect() override
    {
        this->deleteEditor();
        CYVR_ReFx::destroy(adapter_);
        adapter_ = nullptr;
    }

    CYVR_ReFx* adapter_ = nullptr;
};
