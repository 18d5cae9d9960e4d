/*
 * Turns eight parameters into settings of a reverb engine and passes the engine's output through
 * an embedded chain. applyParameter converts the values to the engine's units, and process runs
 * the engine and then the chain, which works in place on the outputs. setSendMode creates the
 * chain, whose mix then answers as parameter 8, after the rows. lastDecay_ and roomType_ remember
 * what was last applied, so that repeats can be skipped and a type change can send the decay
 * again.
 */
#include "source/fx/effects/CFXYV_Reverb.h"

#include <algorithm>

#include "source/fx/CYVR_ReFx.h"
#include "source/fx/effects/CFXMiniChain.h"

namespace {

// The order matches Parameter: getParameterRow indexes by it, and the last column repeats the same
// number.
const Ostra::EffectParameterRow kRows[CFXYV_Reverb::kNumParameters] = {
    {"ReverbMix", "Revb. Mix", "RevMix", 0.0f, 1.0f, 0.2f, 0.2f, true, 0.0f, 1, 0},
    {"ReverbDCy", "Reverb Decay", "RevTime", 0.0f, 1.0f, 0.8f, 0.8f, true, 0.0f, 1, 1},
    {"Rev.PreDLy", "Revb. PreDelay", "PreDly", 0.0f, 1000.0f, 0.8f, 0.8f, true, 8.0f, 0, 2},
    {"ReverbDamp", "Revb. Damp", "RevDamp", 0.0f, 1.0f, 0.5f, 0.5f, true, 0.0f, 1, 3},
    {"ReverbModD", "Revb. Mod", "RevMod", 0.0f, 1.0f, 0.3f, 0.3f, true, 0.0f, 1, 4},
    {"ReverbLowEQ", "Revb. Low EQ", "Rev Low EQ", 5.0f, 10000.0f, 5.0f, 5.0f, true, 10.0f, 5, 5},
    {"ReverbHighEQ", "Revb. High EQ", "Rev High EQ", 200.0f, 22050.0f, 16000.0f, 16000.0f, true, 10.0f, 5, 6},
    {"ReverbRoomType", "Revb. Type", "Rev type", 0.0f, 2.0f, 1.0f, 1.0f, true, 0.0f, 13, 7},
};

// Keeps the engine's feedback out of denormals when the input falls silent.
constexpr float kAntiDenormal = 1e-19f;

// 0 gives 0.2 s, the default 0.8 gives 0.64 * 13.8 + 0.2 = 9.03 s, and 1 gives 14 s.
inline float decaySeconds(float t) { return t * t * 13.8f + 0.2f; }

}  // namespace

CFXYV_Reverb::CFXYV_Reverb(ReverbEngineFactory factory) : YVReverbEffect(factory, kMix)
{
    EffectSkeleton::registerRows(propertyManager_, kRows, kNumParameters, this, nullptr);
    loadInitialPreset();
}

CFXYV_Reverb::~CFXYV_Reverb()
{
    // Before the side chain, whose mix the editor's controls may hear.
    deleteEditor();
}

const Ostra::EffectParameterRow* CFXYV_Reverb::getParameterRow(int32_t index)
{
    return index >= 0 && index < kNumParameters ? &kRows[index] : nullptr;
}

void CFXYV_Reverb::process(float** inputs, float** outputs, FXTransport* transport, int32_t frames)
{
    if (passedThrough(inputs, outputs, frames))
        return;
    if (!adapter_)
        return;
    // The offset is written into the caller's input buffers. It is far above the smallest normal
    // float, yet rounding swallows it beside a sample of audible size.
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t n = 0; n < frames; ++n)
            inputs[c][n] += kAntiDenormal;
    adapter_->processReplace(inputs, outputs, frames);
    sideChain_.process(outputs, transport, frames);
}

bool CFXYV_Reverb::isTailActive() { return adapter_ && adapter_->isTailRunning(); }

float* CFXYV_Reverb::getParameter(int32_t index)
{
    if (index == kSideChainMix && sideChain_.exists())
        return sideChain_.getMixParameter();
    return YVReverbEffect::getParameter(index);
}

void CFXYV_Reverb::setSendMode(bool sendMode)
{
    // The chain and its send shape are made once; later calls only switch the mode.
    sideChain_.create();
    YVReverbEffect::setSendMode(sendMode);
}

void CFXYV_Reverb::setPlayState(uint8_t runState, double beatPosition)
{
    sideChain_.setPlayState(runState, beatPosition);
}

int32_t CFXYV_Reverb::getChunk(void** data, int32_t* size)
{
    Core::CDataStore& store = state_.beginSave(*this);
    // The chain writes into the open store, so this has to come between beginSave and finishSave.
    sideChain_.save(store);
    return state_.finishSave(data, size);
}

void CFXYV_Reverb::setChunk(const void* data, int32_t size)
{
    // The marker lies outside the decay's 0 to 1 range, so the decay from the chunk is sent even
    // if it equals the last one.
    lastDecay_ = kNoDecay;
    if (state_.load(*this, data, size, true)) {
        sideChain_.restore(state_.store());
    } else if (CFXMiniChain* chain = sideChain_.chain()) {
        // Older bare chunks knew no chain settings.
        chain->setSyncMode(CFXMiniChain::kFirstNote);
    }
}

void CFXYV_Reverb::applyParameter(int32_t id, Ostra::ParameterProperty* property)
{
    // The chain hears its own mix property.
    if (!adapter_ || property == sideChain_.mixProperty())
        return;
    const float t = modulatedValue(property, modulation_[id]);
    switch (id) {
    case kMix: {
        // The default 0.2 gives dry 1 and wet 0.4, 0.5 gives 1 for both, and 0.75 gives dry 0.5
        // and wet 1. In send mode the mix value is ignored and the output is wet only.
        const float dry = isSendMode() ? 0.0f : std::clamp(2.0f * (1.0f - t), 0.0f, 1.0f);
        const float wet = isSendMode() ? 1.0f : std::clamp(2.0f * t, 0.0f, 1.0f);
        adapter_->setParameter(CYVR_ReFx::kDry, dry);
        adapter_->setParameter(CYVR_ReFx::kWet, wet);
        break;
    }
    case kDecay:
        if (t != lastDecay_)
            adapter_->setParameter(CYVR_ReFx::kDecay, decaySeconds(t));
        lastDecay_ = t;
        break;
    case kPreDelay:
        adapter_->setParameter(CYVR_ReFx::kPreDelay, t);
        break;
    case kDamping: {
        // 0 gives 0.16 * 16001 = 2560, 0.5 gives 7290 and 1 gives 14441.
        const float f = 0.55f * t + 0.4f;
        adapter_->setParameter(CYVR_ReFx::kDamping, f * f * 16001.0f);
        break;
    }
    case kModulation:
        adapter_->setParameter(CYVR_ReFx::kModulation, t);
        break;
    case kLowEq:
        adapter_->setParameter(CYVR_ReFx::kLowCut, t);
        break;
    case kHighEq:
        adapter_->setParameter(CYVR_ReFx::kHighCut, t);
        break;
    case kRoomType: {
        // The small offset keeps a value just under a whole number, such as 0.99, from truncating
        // to the type below.
        const int32_t type = int32_t(t + 0.02f);
        // roomType_ starts at -1, so the first type to arrive is sent.
        if (type == roomType_ && !isBusy())
            break;
        roomType_ = type;
        adapter_->setParameter(CYVR_ReFx::kRoomType, float(type));
        // The previous type's maximum may have held the decay; give it the user's value again.
        if (lastDecay_ != kNoDecay)
            adapter_->setParameter(CYVR_ReFx::kDecay, decaySeconds(lastDecay_));
        break;
    }
    default:
        break;
    }
}
