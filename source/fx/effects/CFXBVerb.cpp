/*
 * Runs a reverb engine at a fixed internal rate between two sample rate conversions and blends it
 * with the dry signal. process cuts a block into pieces the converter can hold, and processPiece
 * converts, reverberates, filters, sets the width, mixes and runs the side chain before converting
 * back. Parameter changes arrive in parameterChanged, which sets the engine or the fields
 * processPiece reads. Loading a state raises loading_, so that the free and synced pre-delays are
 * restored as stored and not converted into one another.
 */
#include "source/fx/effects/CFXBVerb.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "CORE/VectorOps.h"
#include "framework/ParameterDisplayText.h"
#include "libFX/CBVerbEngine.h"
#include "libFX/TempoSyncEntry.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"
#include "source/fx/effects/CFXMiniChain.h"
#include "source/presets/CConfigStore.h"

namespace {

// The synced pre-delay choices: straight, triplet and dotted 1/32 to one bar. Built once.
const libFX::TempoSyncList& syncedList()
{
    // kRows calls this function during its own initialisation, and the local static has the list
    // ready by then.
    static const libFX::TempoSyncList list = [] {
        libFX::TempoSyncList built;
        libFX::BuildTempoSyncLabels(built, libFX::kShortTempoSyncDivisions, libFX::kAllTempoSyncSets);
        return built;
    }();
    return list;
}

// Unit codes: 0 ms, 1 share of the range, 2 percent, 3 gain in dB, 5 Hz, 8 switch, 13 list,
// 15 plain number.
const Ostra::EffectParameterRow kRows[CFXBVerb::kNumParameters] = {
    {"Mix", "Mix", "Mix", 0.0f, 1.0f, 0.35f, 0.35f, true, 0.0f, 1, 0},
    {"PreDelay", "Pre Delay", "PreDelay", 0.0f, 600.0f, 35.0f, 35.0f, true, 0.0f, 0, 1},
    {"PreDelaySynced", "Pre Delay Synced", "PreDelaySynced", 0.0f, float(syncedList().size()) - 1.0f, 0.0f, 0.0f,
     true, 0.0f, 13, 2},
    {"PreDelaySync", "Sync Pre Delay", "SyncPreDelay", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 8, 3},
    {"Decay", "Decay", "Decay", 0.6f, 18.0f, 3.5f, 3.5f, true, 7.0f, 15, 4},
    {"Size", "Size", "Size", 0.0f, 1.0f, 0.9f, 0.9f, true, 0.0f, 1, 5},
    {"ERMIX", "Early/Tail Mix", "Early/TailMix", -1.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 15, 6},
    {"Diffusion", "Diffusion", "Diffusion", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1, 7},
    {"Modulation", "Modulation", "Modulation", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 8},
    {"ModType", "Modulation Type", "ModulationType", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 13, 9},
    {"Damping", "Damping", "Damping", 0.0f, 1.0f, 0.33f, 0.33f, true, 0.0f, 1, 10},
    {"LowCut", "Low Cut", "LowCut", 0.0f, 22050.0f, 0.0f, 0.0f, true, 10.0f, 5, 11},
    {"HighCut", "High Cut", "HighCut", 0.0f, 22050.0f, 22050.0f, 22050.0f, true, 10.0f, 5, 12},
    {"MonoLevel", "Mono Level", "MonoLevel", 0.0f, 100.0f, 100.0f, 100.0f, true, 0.0f, 2, 13},
    {"StereoLevel", "Stereo Level", "StereoLevel", 0.0f, 200.0f, 100.0f, 100.0f, true, 0.0f, 2, 14},
    {"FilterMode", "FilterMode", "FilterMode", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 8, 15},
    {"MixMode", "Mix Mode", "MixMode", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 8, 16},
    {"WetGain", "Wet Gain", "Wet Gain", -6.0f, 6.0f, 0.0f, 0.0f, false, 0.0f, 3, 17},
};

const Ostra::EffectParameterRow kSendModeRow{"Send Mode", "Send Mode", "Send Mode", 0.0f, 1.0f, 0.0f, 0.0f,
                                             false, 0.0f, 8, CFXBVerb::kNumParameters + 1};

// The shelves of the "Smooth" style: a broad -12 dB shelf at each cut frequency.
constexpr float kShelfGainDb = -12.0f;
constexpr float kShelfControl = 0.05f;
constexpr int32_t kLowShelfType = 7;
constexpr int32_t kHighShelfType = 8;
constexpr float kLevelSmoothing = 0.005f;

// The small offset absorbs rounding from the normalised form: 2.99 becomes 3.01 and gives 3. It
// still truncates, so 2.5 gives 2.
int32_t listIndex(float value) { return int32_t(value + 0.02f); }

void decayText(float value, char* out, bool /*withUnit*/)
{
    std::snprintf(out, Ostra::kParameterTextCapacity, "%.2fs", double(value));
}

void balanceText(float value, char* out, bool /*withUnit*/)
{
    // Both parts are full at the centre, and moving away from it lowers one of them: 0 shows
    // 100/100, 0.25 shows 75/100 and -0.4 shows 100/60.
    const float early = (1.0f - std::clamp(value, 0.0f, 1.0f)) * 100.0f;
    const float tail = std::clamp(value + 1.0f, 0.0f, 1.0f) * 100.0f;
    std::snprintf(out, Ostra::kParameterTextCapacity, "%.0f/%.0f ", double(early), double(tail));
}

void syncedText(float value, char* out, bool /*withUnit*/)
{
    const libFX::TempoSyncList& list = syncedList();
    if (list.empty()) {
        out[0] = 0;
        return;
    }
    const float shifted = value + 0.02f;
    const int32_t last = int32_t(list.size()) - 1;
    // Compared as floats first, so that huge values do not overflow the conversion.
    const int32_t index = shifted >= float(last) ? last : shifted > 0.0f ? int32_t(shifted) : 0;
    std::snprintf(out, Ostra::kParameterTextCapacity, "%s", list[size_t(index)].label);
}

void modTypeText(float value, char* out, bool /*withUnit*/)
{
    std::snprintf(out, Ostra::kParameterTextCapacity, "%s", value > 0.5f ? "Mode B" : "Mode A");
}

void filterModeText(float value, char* out, bool /*withUnit*/)
{
    std::snprintf(out, Ostra::kParameterTextCapacity, "%s", value > 0.5f ? "Smooth" : "Cut");
}

void mixLawText(float value, char* out, bool /*withUnit*/)
{
    std::snprintf(out, Ostra::kParameterTextCapacity, "%s",
                  value > 0.5f ? "B (50% = 100% Dry / 100% Wet)" : "A (50% = 50% Dry / 50% Wet)");
}

// The normalised position with the modulation pair applied in normalised form: the depth
// first pushes it towards 1 or 0, then the offset moves it.
float normalizedWithPair(Ostra::ParameterProperty* property, const float* pair)
{
    float n = property->getNormalizedValue();
    const float s = pair[0];
    // From 0.4, a depth of 0.5 goes halfway to 1 (0.7) and a depth of -0.5 halfway to 0 (0.2); an
    // offset of 0.1 then makes these 0.8 and 0.3.
    n = s > 0.0f ? n + (1.0f - n) * s : n + s * n;
    return std::clamp(n + pair[1], 0.0f, 1.0f);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Key converter

const char* BVerbConverter::convertName(const char* recordKey)
{
    if (!recordKey)
        return CInserFXPPIDConverter::convertName(recordKey);
    const char* found = std::strstr(recordKey, "ERMix");
    const size_t length = std::strlen(recordKey);
    // A key that does not fit the buffer with its terminator is passed on under its own name.
    if (!found || length >= sizeof renamed_)
        return CInserFXPPIDConverter::convertName(recordKey);
    std::memcpy(renamed_, recordKey, length + 1);
    // Both spellings have five characters, so the rest of the key stays where it is. The new one
    // is the name this parameter has in kRows.
    std::memcpy(renamed_ + (found - recordKey), "ERMIX", 5);
    return CInserFXPPIDConverter::convertName(renamed_);
}

// ---------------------------------------------------------------------------------------------
// Effect

CFXBVerb::CFXBVerb(bool withEngine)
{
    lowShelf_.init();
    highShelf_.init();
    if (withEngine) {
        // When memory runs out the effect still exists without an engine, and process passes the
        // signal through.
        try {
            engine_ = new libFX::CBVerbEngine();
        } catch (const std::bad_alloc&) {
            engine_ = nullptr;
        }
    }
    if (engine_) {
        // The engine gives the wet signal alone; processPiece adds the dry part itself, taken
        // after the input conversion so that both take the same path.
        engine_->setMix(1.0f);
        engine_->setStereoSpread(1.0f);
    }
    converter_.setOutputRate(kEngineRate);
    converter_.setMaxBlockSize(kEngineBlock);
    const float quality = normalizedToQ(kShelfControl);
    // The shelves run between the two conversions, hence the engine's rate and not the host's.
    // Their starting frequencies match the defaults of the two cut parameters.
    lowShelf_.setup(kLowShelfType, 0.0f, quality, kShelfGainDb, true);
    lowShelf_.setSampleRate(int32_t(kEngineRate));
    lowShelf_.setFrequency(0.0f);
    highShelf_.setup(kHighShelfType, 22050.0f, quality, kShelfGainDb, true);
    highShelf_.setSampleRate(int32_t(kEngineRate));
    highShelf_.setFrequency(22050.0f);

    sendMode_.setup(kSendModeRow);
    sendMode_.addListener(this, false);

    // The pre-delay properties are remembered only after every row has been heard once, so
    // that the initial sync value does not convert the initial free pre-delay.
    EffectSkeleton::registerRows(propertyManager_, kRows, kNumParameters, this, nullptr);
    // While these pointers are null, switchPreDelaySync, applyPreDelay and applySendModeProperty
    // leave the mix and the pre-delay alone.
    mixProperty_ = propertyManager_.findPropertyById(kMix);
    preDelayProperty_ = propertyManager_.findPropertyById(kPreDelay);
    syncedProperty_ = propertyManager_.findPropertyById(kPreDelaySynced);
    const struct {
        int32_t id;
        Ostra::ParameterProperty::ValueToText text;
    } callbacks[] = {{kPreDelaySynced, syncedText}, {kDecay, decayText},          {kEarlyTailMix, balanceText},
                     {kModType, modTypeText},      {kFilterMode, filterModeText}, {kMixMode, mixLawText}};
    for (const auto& callback : callbacks)
        if (Ostra::ParameterProperty* property = propertyManager_.findPropertyById(callback.id))
            property->valueToText = callback.text;
    loadInitialPreset();
}

CFXBVerb::~CFXBVerb()
{
    // The send mode property is set up apart from the table rows, so its listener is removed by
    // hand.
    sendMode_.removeListener(this);
    // The host detached the editor; its destructor leaves a container it still sits in.
    delete editor_;
    editor_ = nullptr;
    delete engine_;
    engine_ = nullptr;
}

int32_t CFXBVerb::getModeCount() { return int32_t(syncedList().size()); }

const char* CFXBVerb::getModeLabel(int32_t index)
{
    const libFX::TempoSyncList& list = syncedList();
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)].label : nullptr;
}

double CFXBVerb::syncedLengthMs(int32_t index, float bpm)
{
    return libFX::TempoSyncEntryToMs(syncedList(), index, double(bpm));
}

const Ostra::EffectParameterRow* CFXBVerb::getParameterRow(int32_t index)
{
    return index >= 0 && index < kNumParameters ? &kRows[index] : nullptr;
}

void CFXBVerb::process(float** inputs, float** outputs, FXTransport* transport, int32_t frames)
{
    if (frames <= 0)
        return;
    if (!engine_ || bypass_) {
        Core::vec_copy(inputs[0], outputs[0], frames);
        Core::vec_copy(inputs[1], outputs[1], frames);
        return;
    }
    // A NaN on either side compares unequal as well.
    if (transport && transport->tempo != tempo_)
        setTempo(transport->tempo);
    // The converter holds blocks of up to its largest block.
    const int32_t most = std::max(converter_.getMaxBlockSize(), 1);
    // A block of 1000 frames with a largest piece of 512 runs as 512 and 488. The lower limit of 1
    // on the step keeps the loop moving.
    for (int32_t at = 0; at < frames; at += most) {
        float* in[2] = {inputs[0] + at, inputs[1] + at};
        float* out[2] = {outputs[0] + at, outputs[1] + at};
        processPiece(in, out, transport, std::min(frames - at, most));
    }
}

void CFXBVerb::processPiece(float** inputs, float** outputs, FXTransport* transport, int32_t frames)
{
    // n counts frames at the engine's rate and can differ from frames; everything up to readOutput
    // works on n.
    const int32_t n = converter_.writeInput(inputs, frames);
    float** table = converter_.getChannelTable();
    constexpr int32_t kBack = libFX::CSampleRateConverter::kOutputChannelOffset;
    const float* dryL = table[0];
    const float* dryR = table[1];
    float* wetL = table[kBack];
    float* wetR = table[kBack + 1];
    // The engine works in place, so it gets a copy in the output channels and the converted input
    // stays intact as the dry signal.
    Core::vec_copy(dryL, wetL, n);
    Core::vec_copy(dryR, wetR, n);
    engine_->process(wetL, wetR, n);

    float wet = mix_;
    float dry = 1.0f - mix_;
    if (lawB_) {
        // Under law B a mix of 0.35 gives wet 0.7 and dry 1, and 0.5 gives both in full; under law
        // A, 0.35 gives wet 0.35 and dry 0.65.
        wet = std::clamp(2.0f * mix_, 0.0f, 1.0f);
        dry = std::clamp(2.0f * (1.0f - mix_), 0.0f, 1.0f);
    }
    // Overrides both laws, so that a modulated mix cannot let the dry signal into a send.
    if (sendFlag_) {
        wet = 1.0f;
        dry = 0.0f;
    }
    const bool smooth = smoothFilter_;
    for (int32_t i = 0; i < n; ++i) {
        // The levels move 0.5 % of the remaining way per sample, so about 37 % of a step is left
        // after 200 samples. The tiny constant keeps a level that heads for 0 out of the slow
        // denormal range.
        monoLevel_ += 1e-19f + (monoTarget_ - monoLevel_) * kLevelSmoothing;
        stereoLevel_ += 1e-19f + (stereoTarget_ - stereoLevel_) * kLevelSmoothing;
        float l = wetL[i];
        float r = wetR[i];
        if (smooth) {
            // The channels share the shelves' coefficients but need their own states: state[0] is
            // left and state[1] right.
            l = highShelf_.tick(highShelf_.state[0], lowShelf_.tick(lowShelf_.state[0], l));
            r = highShelf_.tick(highShelf_.state[1], lowShelf_.tick(lowShelf_.state[1], r));
        }
        // With both levels at 1 this gives back l and r. With the stereo level at 0, 0.8 and 0.2
        // both become 0.5.
        const float mid = 0.5f * monoLevel_ * (l + r);
        const float side = 0.5f * stereoLevel_ * (l - r);
        wetL[i] = dryL[i] * dry + (mid + side) * wet;
        wetR[i] = dryR[i] * dry + (mid - side) * wet;
    }
    float* chain[2] = {wetL, wetR};
    // The side chain hears the finished blend, dry part included, still at the engine's rate.
    sideChain_.process(chain, transport, n);
    converter_.readOutput(outputs);
}

bool CFXBVerb::isTailActive()
{
    // In these cases process merely copies its input, so nothing rings on.
    if (bypass_ || !engine_)
        return false;
    return engine_->getSilentCounter() < engine_->getTailLength();
}

void CFXBVerb::resetTail()
{
    if (engine_)
        engine_->clearSilentCounter();
}

void CFXBVerb::setSampleRate(float rate)
{
    CInsertFX::setSampleRate(rate);
    setTailLength(1);
    // Just the host side of the converter follows; the engine and the shelves stay at their fixed
    // rate and need no new setup.
    converter_.setInputRate(rate);
}

void CFXBVerb::setBlockSize(int32_t frames)
{
    CInsertFX::setBlockSize(frames);
    // Replaces the size given at construction. A host block larger than this is still handled, as
    // process cuts it up.
    converter_.setMaxBlockSize(frames);
}

IFXEditor* CFXBVerb::getEditor() { return editor_; }

void CFXBVerb::createEditor()
{
    if (editor_)
        return;
    editor_ = FXEditorRegistry::createEditor(*this);
    if (editor_)
        editor_->remember();
}

void CFXBVerb::reset()
{
    if (engine_)
        engine_->reset();
    // The levels jump to their targets, so that playback after a reset does not begin with a
    // glide.
    monoLevel_ = monoTarget_;
    stereoLevel_ = stereoTarget_;
    converter_.reset();
    lowShelf_.resetState();
    highShelf_.resetState();
    resetTail();
}

void CFXBVerb::setTempo(float bpm)
{
    CInsertFX::setTempo(bpm);
    if (!syncedProperty_)
        return;
    // The chosen division is unchanged but its length in milliseconds is not, so the handler is
    // called by hand to set the engine's delay again. In free mode this ends in the same delay as
    // before.
    parameterChanged(syncedProperty_);
    if (syncedProperty_->notify)
        syncedProperty_->notifyChange();
}

float* CFXBVerb::getParameter(int32_t index)
{
    // Once the side chain exists it answers for its own mix index; other indexes outside the table
    // give null.
    if (index == kSideChainMix && sideChain_.exists())
        return sideChain_.getMixParameter();
    return index >= 0 && index < kNumParameters ? modulation_[index] : nullptr;
}

void CFXBVerb::loadInitialPreset()
{
    // Keeps a sync value in the preset from converting the pre-delays, see switchPreDelaySync.
    loading_ = true;
    CInsertFX::loadInitialPreset();
    loading_ = false;
}

int32_t CFXBVerb::getChunk(void** data, int32_t* size)
{
    CSettingStore& store = state_.beginSave(*this);
    // Extra records go in between beginSave and finishSave, so that they are part of the finished
    // data.
    store.addInt(kSendModeRecord, int32_t(sendMode_.getValue()));
    if (CFXMiniChain* chain = sideChain_.chain()) {
        void* chainData = nullptr;
        int32_t chainSize = 0;
        chain->getChunk(&chainData, &chainSize);
        if (chainData && chainSize > 0)
            store.addData(MiniChainSideChain::kChunkRecord, chainData, chainSize);
    }
    return state_.finishSave(data, size);
}

void CFXBVerb::setChunk(const void* data, int32_t size)
{
    loading_ = true;
    CSettingStore& store = state_.store();
    store.clear();
    // Null data or a negative size counts as empty. The records below are then not found, and
    // outside a preset file the parameters end at their defaults.
    store.deserialize(data, data ? std::max(size, 0) : 0);
    // While the effect is busy, the parameters are not reset first and the send mode is left as it
    // is.
    const bool presetFile = isBusy();
    if (!presetFile) {
        // Muted before the reset, so that listeners hear the restored values from unmuteAndNotify
        // and not the defaults on the way.
        propertyManager_.muteNotifications();
        propertyManager_.resetAllToDefault();
    }
    void* chunk = nullptr;
    int32_t length = 0;
    store.findData(EffectSkeleton::SettingsStoreState::kPropertyRecord, &chunk, &length);
    if (chunk && length > 0) {
        // A state written before these two existed leaves them at their defaults.
        for (int32_t id : {kWetGain, kModType})
            if (Ostra::ParameterProperty* property = propertyManager_.findPropertyById(id))
                property->resetToDefault();
        BVerbConverter converter(&propertyManager_);
        // The converter lets states with the older spelling of the early/tail key find their
        // parameter.
        propertyManager_.setChunk(chunk, length, &converter);
    }
    propertyManager_.unmuteAndNotify();
    // Must follow the parameters: turning send mode on saves the current mix before making it
    // fully wet, and that has to be the restored mix.
    if (!presetFile && store.hasData(kSendModeRecord))
        sendMode_.setValue(float(store.getInt(kSendModeRecord)));
    // The chain's data is used only if the chain is already there; setSendMode is what creates it,
    // not the load.
    if (sideChain_.exists()) {
        void* chainData = nullptr;
        int32_t chainSize = 0;
        store.findData(MiniChainSideChain::kChunkRecord, &chainData, &chainSize);
        if (chainData && chainSize > 0)
            sideChain_.restore(chainData, chainSize);
    }
    if (editor_)
        editor_->setDirty(true);
    // Lowered last, so that the notifications sent above still count as loading.
    loading_ = false;
}

void CFXBVerb::setSendMode(bool sendMode)
{
    sideChain_.create();
    // Set before the mix property goes fully wet, so that the mix handler does not store that 1 in
    // savedMix_.
    sendFlag_ = sendMode;
    CInsertFX::setSendMode(sendMode);
    EffectSkeleton::applySendMode(propertyManager_.getPropertyAt(kMix), this);
}

void CFXBVerb::setPlayState(uint8_t runState, double beatPosition) { sideChain_.setPlayState(runState, beatPosition); }

void CFXBVerb::applySendModeProperty()
{
    sendFlag_ = sendMode_.getValue() > 0.5f;
    if (!mixProperty_)
        return;
    // Only the send flag makes the effect fully wet, so leaving send mode gives the mix back
    // even where a side chain stays.
    if (sendFlag_) {
        // Read before the next line overwrites it. With the flag already set, the change to 1
        // leaves savedMix_ alone.
        savedMix_ = mixProperty_->getValue();
        mixProperty_->setValue(1.0f);
    } else {
        mixProperty_->setValue(savedMix_);
    }
    if (mixProperty_->notify)
        mixProperty_->notifyChange();
}

void CFXBVerb::switchPreDelaySync(bool synced)
{
    // During a load both pre-delays come from the state, and converting would overwrite one with
    // the other.
    if (loading_ || !preDelayProperty_ || !syncedProperty_)
        return;
    // Makes parameterChanged ignore the property change made below; the matching field is set here
    // directly instead.
    converting_ = true;
    if (synced) {
        // The choice nearest to the free time; the first of equal distances wins.
        const double free = double(preDelayProperty_->getValue());
        int32_t nearest = 0;
        double best = 0.0;
        // At 120 bpm a free time of 240 ms lands on the straight 1/8, which lasts 250 ms.
        for (int32_t i = 0; i < getModeCount(); ++i) {
            const double distance = std::fabs(syncedLengthMs(i, tempo_) - free);
            if (i == 0 || distance < best) {
                best = distance;
                nearest = i;
            }
        }
        syncedIndex_ = nearest;
        syncedProperty_->setNormalized(syncedProperty_->toNormalized(double(nearest)), 0);
    } else {
        // The other way round, the free time takes over the length of the chosen division, so that
        // switching sync off keeps the delay about where it was.
        freePreDelay_ = float(syncedLengthMs(listIndex(syncedProperty_->getValue()), tempo_));
        preDelayProperty_->setNormalized(preDelayProperty_->toNormalized(double(freePreDelay_)), 0);
    }
    converting_ = false;
}

void CFXBVerb::applyPreDelay()
{
    if (!preDelayProperty_ || !engine_)
        return;
    // The one place that decides which pre-delay counts. Both values are kept up to date
    // elsewhere, even while the other one is in use.
    const float ms = preDelaySync_ ? float(syncedLengthMs(syncedIndex_, tempo_)) : freePreDelay_;
    engine_->setDelayLength(libFX::CBVerbEngine::delayMsToFraction(ms));
}

void CFXBVerb::parameterChanged(Ostra::ParameterProperty* property)
{
    const RenderChange change(*this, property, this);
    if (change.deferred())
        return;
    // Recognised by address and before the id check, since its id lies outside the table and would
    // be dropped there. It works without an engine too.
    if (property == &sendMode_) {
        applySendModeProperty();
        return;
    }
    const int32_t id = property->id;
    if (converting_ || id < 0 || id >= kNumParameters || !engine_)
        return;
    // v is the value in the parameter's own unit and w its position from 0 to 1, both with
    // modulation. The engine's setters mostly take w; times, shelf frequencies and percentages
    // need v.
    const float v = modulatedValue(property, modulation_[id]);
    const float w = normalizedWithPair(property, modulation_[id]);
    switch (id) {
    case kMix:
        mix_ = w;
        // In send mode the mix reads as fully wet, which must not replace the value to return to.
        if (!sendFlag_)
            savedMix_ = w;
        break;
    case kPreDelay:
        freePreDelay_ = v;
        applyPreDelay();
        break;
    case kPreDelaySynced:
        syncedIndex_ = listIndex(v);
        applyPreDelay();
        break;
    case kPreDelaySync: {
        const bool synced = v > 0.5f;
        // The conversion comes first because it fills the field that applyPreDelay reads once the
        // flag has changed.
        switchPreDelaySync(synced);
        preDelaySync_ = synced;
        applyPreDelay();
        break;
    }
    case kDecay:
        engine_->setDecay(w);
        break;
    case kSize:
        engine_->setSize(w);
        break;
    case kEarlyTailMix:
        // The same law as balanceText, so the display shows the levels the engine gets.
        engine_->setEarlyLevel(1.0f - std::clamp(v, 0.0f, 1.0f), false);
        engine_->setTailLevel(std::clamp(v + 1.0f, 0.0f, 1.0f));
        break;
    case kDiffusion:
        engine_->setDiffusion(w);
        break;
    case kModulation:
        engine_->setModulation(w);
        break;
    case kModType:
        engine_->setModulationType(listIndex(v));
        break;
    case kDamping:
        engine_->setDamping(w);
        break;
    case kLowCut:
        // The shelf and the stored position follow in both styles, but the engine's own cut moves
        // only in the "Cut" style, so switching styles finds everything current.
        if (!smoothFilter_)
            engine_->setLowCut(w);
        lowShelf_.setFrequency(v);
        lowCut_ = w;
        break;
    case kHighCut:
        if (!smoothFilter_)
            engine_->setHighCut(w);
        highShelf_.setFrequency(v);
        highCut_ = w;
        break;
    case kMonoLevel:
        // Percent to gain: 100 gives 1, and the stereo level's 200 gives 2. processPiece glides to
        // the target.
        monoTarget_ = 0.01f * v;
        break;
    case kStereoLevel:
        stereoTarget_ = 0.01f * v;
        break;
    case kFilterMode:
        smoothFilter_ = property->getBoolValue();
        // "Smooth" opens both engine cuts fully so that the shelves filter alone; "Cut" brings
        // back the stored positions.
        engine_->setLowCut(smoothFilter_ ? 0.0f : lowCut_);
        engine_->setHighCut(smoothFilter_ ? 1.0f : highCut_);
        break;
    case kMixMode:
        lawB_ = v > 0.5f;
        break;
    default:
        // The wet gain is kept in the state only.
        break;
    }
}
