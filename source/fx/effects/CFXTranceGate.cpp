/*
 * Multiplies the slot's input by the left and right gain curves of the selected trance gate and
 * blends the result with the dry signal. The mix arrives through parameterChanged and the gate
 * index through setGateIndex; both are atomics that process reads once per call, so a change takes
 * effect at a block boundary. The gate index is no parameter, so getChunk and setChunk carry it as
 * an entry of its own beside the properties.
 */
#include "source/fx/effects/CFXTranceGate.h"

#include <algorithm>
#include <cstring>

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

namespace {

const Ostra::EffectParameterRow kMixRow = {"TranceGateMix", "TranceGateMix", "GT Mix", 0.0f, 1.0f, 1.0f, 1.0f,
                                           true,            0.0f,            1,        0};

constexpr const char* kGateIndexEntry = "tg_index";
constexpr int32_t kTailFrames = 1;

}  // namespace

// The listener base starts without a keeper; registration waits until the properties and the
// preset are in place.
CFXTranceGate::CFXTranceGate(CQuorvel* core) : CModuleListener(nullptr), core_(core)
{
    EffectSkeleton::registerRows(propertyManager_, &kMixRow, kNumParameters, this, nullptr);
    setTempo(120.0f);
    loadInitialPreset();
    // Last: another thread may call it from here on.
    startListening(core_ ? core_->getModuleKeeper() : nullptr);
}

CFXTranceGate::~CFXTranceGate()
{
    // Listening ends before the editor is deleted, because moduleDeactivated uses editor_.
    if (core_)
        if (CModuleKeeper* keeper = core_->getModuleKeeper())
            keeper->removeListener(this);
    // The host detached the editor; its destructor leaves a container it still sits in.
    delete editor_;
}

void CFXTranceGate::setSampleRate(float /*rate*/) { tailLength_ = kTailFrames; }

IFXEditor* CFXTranceGate::getEditor() { return editor_; }

void CFXTranceGate::createEditor()
{
    if (editor_)
        return;
    editor_ = FXEditorRegistry::createEditor(*this);
    if (editor_)
        editor_->remember();
}

Ostra::ParameterProperty* CFXTranceGate::getProperty(int32_t id) { return propertyManager_.findPropertyById(id); }

float* CFXTranceGate::getParameter(int32_t index)
{
    return index >= 0 && index < kNumParameters ? modulation_[index] : nullptr;
}

void CFXTranceGate::parameterChanged(Ostra::ParameterProperty* property)
{
    const RenderChange change(*this, property, this);
    // A deferred change leaves mix_ untouched here.
    if (change.deferred())
        return;
    if (property && property->id == kMix)
        mix_.store(modulatedValue(property, modulation_[kMix]), std::memory_order_relaxed);
}

void CFXTranceGate::moduleDeactivated(CBasicModule* module, const char* /*label*/)
{
    if (module && module->getModuleType() == kModuleTranceGate && editor_)
        editor_->refreshPatternMenu();
}

void CFXTranceGate::setGateIndex(int32_t index)
{
    // An index out of range becomes 0, not the nearest gate: both -1 and 8 select gate 0.
    gateIndex_.store(index >= 0 && index < kNumGates ? index : 0, std::memory_order_relaxed);
}

void CFXTranceGate::process(float** inputs, float** outputs, FXTransport* transport, int32_t frames)
{
    // Comes before the bypass test, so the tempo is kept current while the effect is bypassed.
    if (transport && transport->tempo != tempo_)
        setTempo(transport->tempo);
    if (bypass_ || frames <= 0)
        return;
    CModuleDispatcher* dispatcher = core_ ? core_->getDispatcher() : nullptr;
    // Without a core, dispatcher or gate the curve stays null and the input goes through at unit
    // gain.
    const CTranceGateModule* gate = dispatcher ? dispatcher->getTranceGateModule(getGateIndex()) : nullptr;
    const float mix = getMix();
    const float dry = 1.0f - mix;
    // The curves hold the sub-block; a call that starts inside it (after a retrigger split)
    // takes the values from its own start on, and never reads past the last one.
    const int32_t start = transport ? std::clamp(transport->blockOffset, 0, kCurveFrames - 1) : 0;
    for (int32_t channel = 0; channel < 2; ++channel) {
        const float* in = inputs[channel];
        float* out = outputs[channel];
        const float* curve = gate ? (channel == 0 ? gate->getGainLeft() : gate->getGainRight()) : nullptr;
        for (int32_t i = 0; i < frames; ++i) {
            // With start 48 and 32 frames, frames 0 to 15 read curve values 48 to 63 and the
            // remaining 16 hold value 63.
            const float gated = curve ? in[i] * curve[std::min(start + i, kCurveFrames - 1)] : in[i];
            float y = gated * mix;
            // The input is read again before out[i] is written, so input and output may be the
            // same buffer.
            if (mix < 1.0f)
                y += in[i] * dry;
            out[i] = y;
        }
    }
}

int32_t CFXTranceGate::getChunk(void** data, int32_t* size)
{
    Core::CDataStore& store = state_.beginSave(*this);
    const int32_t index = getGateIndex();
    // Must fall between beginSave and finishSave to become part of the chunk.
    store.set_data(kGateIndexEntry, &index, sizeof index);
    return state_.finishSave(data, size);
}

void CFXTranceGate::setChunk(const void* data, int32_t size)
{
    state_.load(*this, data, size, false);
    int32_t index = 0;
    void* stored = nullptr;
    uint32_t storedSize = 0;
    state_.store().get_data(kGateIndexEntry, &stored, &storedSize);
    // An absent entry or one of another size leaves index at 0, so such a state selects the first
    // gate.
    if (stored && storedSize == sizeof index)
        std::memcpy(&index, stored, sizeof index);
    setGateIndex(index);
    if (editor_)
        editor_->refreshPatternMenu();
}
