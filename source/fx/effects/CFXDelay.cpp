#include "source/fx/effects/CFXDelay.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "CORE/VectorOps.h"
#include "framework/ParameterDisplayText.h"
#include "source/fx/CMultimodeDelay_Quorvel.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"
#include "source/fx/effects/CFXMiniChain.h"
#include "source/fx/libFXDelay.h"

namespace {

// A new delay starts with the value column; reset-to-default gives the default column (the
// time's default lies below its minimum, so it resets to the minimum).
// Unit codes: 0 ms, 1 share of the range, 2 percent, 5 Hz, 8 on/off, 13 list.
const Ostra::EffectParameterRow kRows[CFXDelay::kNumRows] = {
    {"DelayTime", "DelayTime", "DelayTime", 0.01f, 1000.0f, 137.0f, 0.0f, false, 0.0f, 0, 0},
    {"DelayTimeSynced", "DelayTime", "DelayTime", 0.0f, 17.0f, 2.0f, 2.0f, false, 0.0f, 13, 1},
    {"DelayFeedback", "DelayFB", "DelayFB", 0.0f, 1.0f, 0.5f, 0.5f, true, 0.0f, 1, 2},
    {"DelayType", "DelayType", "DelayType", 0.0f, 9.0f, 3.0f, 3.0f, false, 0.0f, 13, 3},
    {"DelayLPF", "DelayLPF", "DelayLPF", 10.0f, 22050.0f, 22050.0f, 22050.0f, true, 1.0f, 5, 4},
    {"DelayHPF", "DelayHPF", "DelayHPF", 10.0f, 22050.0f, 10.0f, 10.0f, true, 1.0f, 5, 5},
    {"DelayMIX", "DelayMix", "DelayMix", 0.0f, 1.0f, 0.3f, 0.3f, true, 0.0f, 1, 6},
    {"DelayVDepth", "DelayMod", "DelayMod", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 7},
    {"DelayQ", "Delay Q", "DelayQ", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 8},
    {"DelayLOFI", "Delay Lofi", "DelayLofi", -1.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 9},
    {"DelayFBKill", "Delay FB Reset", "DelayFBKill", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 8, 10},
    {"DelaySwing", " Delay Shift", "DelayShift", -1.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 1, 11},
    {"DelayShift", " Delay Shift", "DelayShift", -1.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 12},
    {"DelayStereoWidth", " Delay Stereo Width", "DelaySt.Width", 0.0f, 100.0f, 100.0f, 100.0f, true, 0.0f, 2, 13},
    {"DelaySync", "DelaySync", "DelaySync", 0.0f, 1.0f, 1.0f, 1.0f, false, 0.0f, 8, 14},
    {"DelayResetFBOnMidi", " Delay MidiReset FB", "DelayMidiRstFM", 0.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 8,
     CFXDelay::kResetOnMidiId},
};

const char* const kSyncedTimeTexts[CFXDelay::kNumSyncedTimes] = {
    "1/32",  "1/16",  "1/8",   "1/4",   "1/2",   "1/1",   "1/32D", "1/16D", "1/8D",
    "1/4D",  "1/2D",  "1/1D",  "1/32T", "1/16T", "1/8T",  "1/4T",  "1/2T",  "1/1T",
};

const char* const kTypeTexts[CFXDelay::kNumTypes] = {
    "Mono",    "Stereo", "CrossOver", "PingPong", "Stereo Drift 1ms", "Stereo Drift 5ms", "Stereo Drift 10ms",
    "Pattern", "Mono L", "Mono R",
};

const char* const kEditorTypeNames[CFXDelay::kNumTypes] = {
    "Mono L+R", "Stereo", "CrossOver", "PingPong", "Stereo+1ms", "Stereo+5ms", "Stereo+10ms",
    "Pattern",  "Mono L", "Mono R",
};

// The integer part of value + 0.02; outside the list the text is empty.
void listText(const char* const* texts, int32_t count, float value, char* out)
{
    const float shifted = value + 0.02f;
    const int32_t index = shifted > -1.0f && shifted < float(count) ? int32_t(shifted) : -1;
    std::snprintf(out, Ostra::kParameterTextCapacity, "%s", index >= 0 && index < count ? texts[index] : "");
}

void syncedTimeText(float value, char* out, bool /*withUnit*/)
{
    listText(kSyncedTimeTexts, CFXDelay::kNumSyncedTimes, value, out);
}

void typeText(float value, char* out, bool /*withUnit*/) { listText(kTypeTexts, CFXDelay::kNumTypes, value, out); }

}  // namespace

CFXDelay::CFXDelay(bool withEngine)
{
    if (withEngine) {
        try {
            engine_ = new libFX_Quorvel::libFXDelay();
        } catch (const std::bad_alloc&) {
            engine_ = nullptr;
        }
    }
    CFXDelay::setSampleRate(44100.0f);
    for (const Ostra::EffectParameterRow& row : kRows) {
        Ostra::ParameterProperty* property = propertyManager_.getProperty(row);
        if (!property)
            continue;
        if (row.id == kTimeSynced)
            property->valueToText = syncedTimeText;
        else if (row.id == kType)
            property->valueToText = typeText;
        property->addListener(this, true);
    }
    loadInitialPreset();
}

CFXDelay::~CFXDelay()
{
    // The host detached the editor; its destructor leaves a container it still sits in.
    delete editor_;
    editor_ = nullptr;
    delete engine_;
    engine_ = nullptr;
}

const Ostra::EffectParameterRow* CFXDelay::getParameterRow(int32_t index)
{
    return index >= 0 && index < kNumRows ? &kRows[index] : nullptr;
}

const char* const* CFXDelay::getDelayTypeNames() { return kEditorTypeNames; }

const char* const* CFXDelay::getPatternNames() const
{
    return engine_ ? DSP_QRVL::DELAY_Quorvel::CMultimodeDelay_Quorvel::getPatternNames() : nullptr;
}

void CFXDelay::process(float** inputs, float** outputs, FXTransport* transport, int32_t frames)
{
    if (frames <= 0)
        return;
    if (!engine_) {
        Core::vec_copy(inputs[0], outputs[0], frames);
        Core::vec_copy(inputs[1], outputs[1], frames);
        return;
    }
    if (transport) {
        const float tempo = transport->tempo;
        // A NaN on either side compares unequal as well.
        if (tempo != tempo_)
            setTempo(tempo);
    }
    engine_->process(inputs, outputs, frames, 0.0);
    sideChain_.process(outputs, transport, frames);
}

bool CFXDelay::isTailActive() { return engine_ && !bypass_ && engine_->getEngine().getTailSamples(); }

void CFXDelay::resetTail()
{
    CInsertFX::resetTail();
    if (engine_)
        engine_->resetTail();
}

void CFXDelay::setSampleRate(float rate)
{
    CInsertFX::setSampleRate(rate);
    if (!engine_)
        return;
    try {
        engine_->setSampleRate(rate);
    } catch (const std::bad_alloc&) {
        // The engine keeps its ring and the lengths it had; the next change tries again.
    }
    engine_->setTailLength(int32_t(rate * 0.5f));
}

void CFXDelay::setBlockSize(int32_t frames)
{
    CInsertFX::setBlockSize(frames);
    if (!engine_)
        return;
    try {
        engine_->setMaxBlockSize(frames);
    } catch (const std::bad_alloc&) {
        // The engine keeps its previous scratch buffer and block size.
    }
}

IFXEditor* CFXDelay::getEditor() { return editor_; }

void CFXDelay::createEditor()
{
    if (editor_)
        return;
    editor_ = FXEditorRegistry::createEditor(*this);
    if (editor_)
        editor_->remember();
}

void CFXDelay::setBypass(bool bypassed)
{
    CInsertFX::setBypass(bypassed);
    if (engine_)
        engine_->setMode(bypassed ? 1 : 0);
}

void CFXDelay::reset()
{
    if (engine_)
        engine_->reset();
}

int32_t CFXDelay::getParameterCount() { return propertyManager_.getNumProperties(); }

Ostra::ParameterProperty* CFXDelay::getProperty(int32_t index)
{
    if (index == kResetOnMidiId)
        return propertyManager_.findPropertyById(kResetOnMidiId);
    return propertyManager_.getPropertyAt(index);
}

void CFXDelay::setTempo(float bpm)
{
    CInsertFX::setTempo(bpm);
    if (engine_)
        engine_->setTempo(bpm);
}

float* CFXDelay::getParameter(int32_t index)
{
    // Past the delay's own rows the host reaches the side chain's mix, "SC MIX".
    if (index >= kNumRows - 1 && sideChain_.exists())
        return sideChain_.getMixParameter();
    return index >= 0 && index < kNumRows ? modulation_[index] : nullptr;
}

void CFXDelay::sideChainTrigger() { sideChain_.sideChainTrigger(); }

void CFXDelay::sideChainSetValue(int32_t frameOffset) { sideChain_.sideChainSetValue(frameOffset); }

void CFXDelay::setPlayState(uint8_t runState, double beatPosition) { sideChain_.setPlayState(runState, beatPosition); }

void CFXDelay::onMidiEvent(const Ostra::MidiRecord* record)
{
    if (!record || record->kind != Ostra::MidiRecord::kNoteOn || !resetOnMidi_.load(std::memory_order_relaxed))
        return;
    if (engine_)
        engine_->onNote(record->frameOffset);
    // The editor's shown state is kept atomically for this thread; a view's own is not.
    if (editor_ && editor_->isShownForNotes())
        editor_->blinkIndicator();
}

int32_t CFXDelay::getChunk(void** data, int32_t* size)
{
    Core::CDataStore& store = state_.beginSave(*this);
    sideChain_.save(store);
    return state_.finishSave(data, size);
}

void CFXDelay::setChunk(const void* data, int32_t size)
{
    if (!state_.load(*this, data, size, true)) {
        // A bare property chunk of an older version carries no side chain state.
        if (CFXMiniChain* chain = sideChain_.chain())
            chain->setSyncMode(CFXMiniChain::kFirstNote);
        return;
    }
    sideChain_.restore(state_.store());
}

void CFXDelay::setLock(Core::Threads::Lock* lock)
{
    if (engine_)
        engine_->setSharedLock(lock);
}

void CFXDelay::setSendMode(bool sendMode)
{
    sideChain_.create();
    CInsertFX::setSendMode(sendMode);
    EffectSkeleton::applySendMode(propertyManager_.getPropertyAt(kMix), this);
}

void CFXDelay::parameterChanged(Ostra::ParameterProperty* property)
{
    const int32_t id = property->id;
    if (id == kResetOnMidiId) {
        resetOnMidi_.store(property->getValue() >= 0.5f, std::memory_order_relaxed);
        return;
    }
    if (id < 0 || id >= kNumEngineParameters)
        return;
    float v = modulatedValue(property, modulation_[id]);
    if (id == kMix)
        v = EffectSkeleton::sendModeMix(isSendMode(), v);
    else if (id == kStereoWidth)
        v *= 0.01f;
    if (!engine_)
        return;
    try {
        engine_->setParameter(id, v);
    } catch (const std::bad_alloc&) {
        // A delay longer than the ring can grow to: the engine keeps the time it had.
    }
}
