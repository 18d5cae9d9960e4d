/*
 * Renders a step pattern into per-sample gains for the left and right channel, multiplies voices
 * by them and offers the pattern's level as a modulation source. In each block process lets the
 * engine fill the gain buffers and then lays a release ramp or a held gain over them; applyToVoice
 * only reads those buffers, so process has to run first. Parameters are kept normalised, mixed
 * with modulation and pushed into the engine by applyModulatedParameter, both for plain changes
 * and for the matrix callback. Switching on and changing the release mode merely leave requests
 * that the next process picks up.
 */
#include "source/engine/trancegate/CTranceGateModule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "CORE/CDataStore.h"
#include "CORE/CSettingStore.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/trancegate/TranceGateTables.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/StoredValue.h"
#include "source/modmatrix/ModRelaxed.h"

namespace {

// Step levels at or below this count as silent when the modulation source value is chosen.
constexpr float kLevelFloor = 1e-8f;

// Gives atomic access to a field that is declared plain, such as the engine's phase, which the
// editor's thread reads while audio runs. Relaxed order keeps the single value whole but orders
// nothing around it.
template <typename T>
void storeRelaxed(T& field, T value)
{
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

template <typename T>
T loadRelaxed(const T& field)
{
    // The atomic reference is made on a non-const T, so const is cast away; the field is only
    // loaded.
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

// Integer parameters take their value with a small margin, so that 16.99 plays 17 steps.
int32_t integerOf(float value) { return static_cast<int32_t>(value + 0.02f); }

// Modes other than close and open continue.
int32_t knownReleaseMode(int32_t mode)
{
    return mode == CTranceGateModule::kReleaseClose || mode == CTranceGateModule::kReleaseOpen
               ? mode
               : CTranceGateModule::kReleaseContinue;
}

}  // namespace

// With a null parameters pointer the module works on its own array, filled with normalised
// defaults. A caller's array is used in place and its values are left as they are. The engine gets
// no parameter values here; that takes applyAllParameters.
CTranceGateModule::CTranceGateModule(int32_t index, float* parameters, CQuorvel* core)
    : CBasicModule("STP SQ%i", kModuleTranceGate, index), paramValues_(parameters ? parameters : ownParams_),
      core_(core)
{
    // Unity gain, so applyToVoice leaves the sound unchanged until process has run.
    std::fill(std::begin(gainLeft_), std::end(gainLeft_), 1.0f);
    std::fill(std::begin(gainRight_), std::end(gainRight_), 1.0f);
    if (!parameters) {
        const param_descriptor_t* table = descriptorTable();
        for (int32_t i = 0; i < kNumParams; ++i)
            ownParams_[i] = table[i].toNormalized(table[i].initialValue);
    }
}

// Names count from one: index 0 gives "STSQ_1". A name too long for the buffer is cut and still
// terminated.
void CTranceGateModule::makeParamName(int32_t index, char* buffer, int32_t capacity)
{
    if (buffer && capacity > 0)
        std::snprintf(buffer, static_cast<size_t>(capacity), "STSQ_%i", index + 1);
}

// ---- Audio path -----------------------------------------------------------------------------

void CTranceGateModule::process(int32_t frames)
{
    // A call handles at most kBlockFrames samples, the limit applyToVoice uses too; frames beyond
    // it get no gains.
    const int32_t n = std::min(frames, kBlockFrames);
    if (n <= 0)
        return;
    // Looked at before the exchange, which locks the bus every block.
    if (rearmRequest_.load(std::memory_order_relaxed) && rearmRequest_.exchange(false, std::memory_order_relaxed)) {
        // A mode change during a release starts the ramp anew towards the new target. That also
        // makes a finished release unfinished, so the engine renders again and the ramp has fresh
        // gains to work on.
        const int32_t mode = knownReleaseMode(getReleaseMode());
        if (releaseActive_ && mode != kReleaseContinue)
            armRelease(mode, 1);
    }
    // Once the ramp has run out the engine is no longer rendered and the sample count stands
    // still; the buffers keep the held gain until a restart or a newly armed release.
    const bool finished = releaseActive_ && releaseRampCounter_ < 0;
    if (!finished) {
        // Has to come before the render: switching on schedules a restart at step 0, and this
        // replaces it with the position the pattern would have reached had it run since the note
        // began.
        if (resyncRequest_) {
            engine_.positionAtSamples(samplesSinceNoteOn_);
            resyncRequest_ = false;
        }
        float* const out[2] = {gainLeft_, gainRight_};
        engine_.render(out, n, gainsKept_);
        gainsKept_ = true;
        samplesSinceNoteOn_ += n;
        updateModSourceValue();
    }
    if (releaseActive_)
        applyRelease(n);
}

// Averages the channels only when both are audible. With left 0 and right 0.6 the value is 0.6,
// not 0.3; with both silent it is the left level.
void CTranceGateModule::updateModSourceValue()
{
    const float l = engine_.levelOutLeft;
    const float r = engine_.levelOutRight;
    if (l > kLevelFloor && r > kLevelFloor)
        modSourceValue_ = (l + r) / 2.0f;
    else if (r > kLevelFloor && !(l > kLevelFloor))
        modSourceValue_ = r;
    else
        modSourceValue_ = l;
}

void CTranceGateModule::applyRelease(int32_t n)
{
    // The ramp ended in an earlier block. The held gain is written once, over the whole buffers
    // rather than n samples, because a later block may be longer and nothing refills them.
    if (releaseRampCounter_ < 0) {
        if (!holdPending_)
            return;
        const int32_t mode = knownReleaseMode(getReleaseMode());
        if (mode != kReleaseContinue) {
            const float hold = mode == kReleaseOpen ? 1.0f : 0.0f;
            modSourceValue_ = hold;
            std::fill(std::begin(gainLeft_), std::end(gainLeft_), hold);
            std::fill(std::begin(gainRight_), std::end(gainRight_), hold);
            gainsKept_ = false;
        }
        holdPending_ = false;
        return;
    }
    const float length = static_cast<float>(releaseRampLength_);
    // The ramp changes the buffers in place, so the engine must not take them for its own last
    // output and skip storing.
    gainsKept_ = false;
    // The counter stands still until the delay is below zero, and each weight is taken before the
    // counter moves. With a delay of 3, samples 0 to 4 stay unchanged and sample 5 is the first to
    // move, by 1/length of the way. If the counter passes zero inside the block, the clamp keeps
    // the remaining samples at the target.
    for (int32_t i = 0; i < n; ++i) {
        const float k = std::clamp(static_cast<float>(releaseRampCounter_) / length, 0.0f, 1.0f);
        const float w = 1.0f - k;
        gainLeft_[i] += (releaseTarget_ - gainLeft_[i]) * w;
        gainRight_[i] += (releaseTarget_ - gainRight_[i]) * w;
        // Replaces the level set by updateModSourceValue, so the modulation source fades with the
        // left gain.
        modSourceValue_ = gainLeft_[i];
        if (releaseDelay_ < 0)
            --releaseRampCounter_;
        --releaseDelay_;
    }
    if (releaseRampCounter_ < 0)
        holdPending_ = true;
}

// Scales the voice in place with the gains of the last process call; a null channel is skipped.
void CTranceGateModule::applyToVoice(float* left, float* right, int32_t frames)
{
    const int32_t n = std::min(frames, kBlockFrames);
    for (int32_t i = 0; left && i < n; ++i)
        left[i] *= gainLeft_[i];
    for (int32_t i = 0; right && i < n; ++i)
        right[i] *= gainRight_[i];
}

void CTranceGateModule::setTempo(float bpm)
{
    engine_.tempo = bpm;
    engine_.updateTiming();
}

void CTranceGateModule::setShuffle(float amount) { engine_.setShuffle(amount); }

void CTranceGateModule::restartAtStep(int32_t offset, bool legato)
{
    // Starts below zero so that the note's first sample counts as 0: with offset 20, a block of 64
    // frames leaves the count at 44.
    samplesSinceNoteOn_ = -static_cast<int64_t>(offset);
    engine_.restartAtStep(offset, legato);
    holdPending_ = false;
    releaseActive_ = false;
    releaseDelay_ = -1;
}

// Counter equal to length means weight 0, so the ramp begins at the pattern's current gain without
// a jump.
void CTranceGateModule::armRelease(int32_t mode, int32_t delay)
{
    releaseDelay_ = delay;
    releaseActive_ = true;
    releaseRampLength_ = releaseRampCounter_ = kReleaseRampLength;
    releaseTarget_ = mode == kReleaseOpen ? 1.0f : 0.0f;
}

void CTranceGateModule::startRelease(int32_t offset)
{
    // A mode chosen before this release is what it starts with, not a change during it.
    rearmRequest_.store(false, std::memory_order_relaxed);
    const int32_t mode = knownReleaseMode(getReleaseMode());
    // In continue mode nothing is armed and the pattern plays on after the note is released.
    if (mode != kReleaseContinue)
        armRelease(mode, offset);
}

// Leaves the ramp fields alone; process re-arms a release that is already under way.
void CTranceGateModule::setReleaseMode(int32_t mode)
{
    releaseMode_.store(mode, std::memory_order_relaxed);
    rearmRequest_.store(true, std::memory_order_relaxed);
}

// ---- Parameters -----------------------------------------------------------------------------

float CTranceGateModule::getModulatedValue(int32_t index) const
{
    const int32_t i = std::clamp(index, 0, kNumParams - 1);
    const param_descriptor_t& d = descriptorTable()[i];
    const float p = loadRelaxed(paramValues_[i]);
    const float a = modulation_[i];
    // Positive modulation covers the share of the way up to 1, negative the share down to 0. For p
    // = 0.4, an amount of 0.5 gives 0.7 and -0.5 gives 0.2. The offset is added afterwards, so the
    // sum can leave 0..1 and needs the clamp before it is mapped to the parameter's range.
    float x = a > 0.0f ? p + (1.0f - p) * a : p + a * p;
    x += modulationOffset_[i];
    // A value that is not a number (a damaged preset, a runaway route) counts as the bottom.
    x = x == x ? std::clamp(x, 0.0f, 1.0f) : 0.0f;
    return d.minValue + x * (d.maxValue - d.minValue);
}

void CTranceGateModule::applyModulatedParameter(int32_t index)
{
    if (index < 0 || index >= kNumParams)
        return;
    const float value = getModulatedValue(index);
    switch (index) {
    case kEnabled: {
        const bool on = value > 0.5f;
        const bool wasOn = enabledState_;
        enabledState_ = on;
        engine_.setEnabled(on);
        // Only the change from off to on asks for a new position; applying the same value again
        // leaves a running pattern where it is.
        if (on && !wasOn)
            resyncRequest_ = true;
        break;
    }
    case kSpeed: {
        const int32_t speed = std::clamp(integerOf(value), 0, kTGSpeedCount - 1);
        // A plain change takes effect at once. A modulated one does so only right after a restart
        // or in the first tenth of a step; later in the step it is parked as pending.
        if (!inModulation_) {
            engine_.setSpeedIndex(speed);
        } else if (engine_.restarted || loadRelaxed(engine_.phase) < 0.1) {
            const double oldIncrement = engine_.phaseIncrement;
            engine_.speedIndex = speed;
            engine_.restarted = false;
            engine_.updateTiming();
            // The whole samples already played in the step stay counted.
            if (oldIncrement > 0.0) {
                // With an old increment of 0.01 and phase 0.055, five whole samples were played;
                // at a new increment of 0.02 the phase becomes 0.10.
                const double played = std::trunc(loadRelaxed(engine_.phase) / oldIncrement);
                storeRelaxed(engine_.phase, played * engine_.phaseIncrement);
            }
        } else if (speed != engine_.speedIndex) {
            engine_.pendingSpeedIndex = speed;
        }
        break;
    }
    case kMode: engine_.channelMode = integerOf(value); break;
    case kLength: engine_.stepCount = integerOf(value); break;
    case kMix: engine_.mix = value; break;
    case kContour: engine_.setContour(value); break;
    case kWidth: engine_.width = value; break;
    case kGate: engine_.setGate(value); break;
    case kDecay: engine_.decay = value; break;
    case kDelay:
        engine_.delayIndex = integerOf(value);
        engine_.updateTiming();
        break;
    case kFadeIn:
        engine_.fadeIndex = integerOf(value);
        engine_.updateTiming();
        break;
    default: break;
    }
}

void CTranceGateModule::applyAllParameters()
{
    for (int32_t i = 0; i < kNumParams; ++i)
        applyModulatedParameter(i);
}

void CTranceGateModule::applyModulation(mod_target_t* target)
{
    auto* self = target ? static_cast<CTranceGateModule*>(target->userData) : nullptr;
    if (!self)
        return;
    // The flag is what lets the speed case tell a matrix change from a plain one, so it must be
    // set around the call and cleared after it.
    self->inModulation_ = true;
    self->applyModulatedParameter(target->parameterId());
    self->inModulation_ = false;
}

// ---- Matrix ---------------------------------------------------------------------------------

void CTranceGateModule::registerAtModMatrix(CModHandler* handler)
{
    if (!handler)
        return;
    const int32_t g = getIndex();
    char name[mod_source_t::kNameCapacity];
    char display[mod_source_t::kNameCapacity];
    makeParamName(g, name, sizeof name);
    std::snprintf(display, sizeof display, "Step Seq %i", g + 1);
    if (mod_source_t* source = createModSource(this, name, display, &modSourceValue_, this, 0, g, nullptr)) {
        source->perVoice = 0;
        handler->registerSource(source, "Step Sequencer");
    }

    // Target names and aliases use the index from zero, while the source name and the displayed
    // names count from one. The matrix receives the addresses of the modulation and offset
    // entries, which getModulatedValue reads.
    const param_descriptor_t* table = descriptorTable();
    for (int32_t i = 0; i < kNumParams; ++i) {
        const param_descriptor_t& d = table[i];
        if (!d.isAutomatable)
            continue;
        char targetName[mod_target_t::kNameCapacity];
        char alias[mod_target_t::kAliasCapacity];
        char shown[mod_target_t::kDisplayNameCapacity];
        // The name keeps the row's identifier format unfilled: stored routes know it so.
        std::snprintf(targetName, sizeof targetName, "STSQ%i:%s", g, d.idFormat);
        std::snprintf(alias, sizeof alias, "STSQ%i:%s", g, d.aliasText ? d.aliasText : "");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        // The format comes from the descriptor table, hence the silenced warning; it may consume
        // no more than the one integer passed.
        std::snprintf(shown, sizeof shown, d.nameFormat, g + 1);
#pragma GCC diagnostic pop
        mod_target_t* target =
            createModTarget(this, targetName, shown, &modulation_[i], this, i, d.auxCode, applyModulation,
                            {.alias = alias});
        if (!target)
            continue;
        target->perVoice = 0;
        target->offsets = &modulationOffset_[i];
        target->setModuleAddress(kParamKindTranceGate, g, i);
        handler->registerTarget(target, getName());
    }
}

// ---- Defaults and state ---------------------------------------------------------------------

void CTranceGateModule::resetToDefaults()
{
    // Modulation is cleared before applyAllParameters runs at the end, so the engine receives the
    // plain defaults.
    std::fill(std::begin(modulation_), std::end(modulation_), 0.0f);
    std::fill(std::begin(modulationOffset_), std::end(modulationOffset_), 0.0f);
    engine_.resetStepTable();
    const param_descriptor_t* table = descriptorTable();
    for (int32_t i = 0; i < kNumParams; ++i)
        paramValues_[i] = table[i].toNormalized(table[i].initialValue);
    CBasicModule::resetToDefaults();
    applyAllParameters();
}

const char* CTranceGateModule::presetName() const
{
    const CQuorvelPreset* holder = core_ ? core_->getPresetHolder() : nullptr;
    // The cast is needed to call getIndex from a const method. The returned text belongs to the
    // preset holder, so a later name change can invalidate the pointer; without a holder or a slot
    // from 0 to 7 it is empty.
    const int32_t g = const_cast<CTranceGateModule*>(this)->getIndex();
    return holder && g >= 0 && g < 8 ? holder->tranceGatePresetName[g].c_str() : "";
}

void CTranceGateModule::setPresetName(const char* name)
{
    CQuorvelPreset* holder = core_ ? core_->getPresetHolder() : nullptr;
    const int32_t g = getIndex();
    if (holder && g >= 0 && g < 8)
        holder->tranceGatePresetName[g] = name ? name : "";
}

void CTranceGateModule::loadState(Core::CDataStore* store, int32_t index, int32_t flags)
{
    if (!store)
        return;
    // A negative index means the module's own slot. Another index reads that slot's data into this
    // module, and the preset name still goes to this module's own entry.
    if (index < 0)
        index = getIndex();
    store->set_folder("TG/Module %i", index);
    // An empty folder resets just the note range; parameters, steps and release mode stay as they
    // were.
    if (store->folder_entry_count() == 0) {
        startNote_ = 0;
        endNote_ = 127;
        return;
    }
    int32_t enabled = 1;
    getStoredInt(store, "enabled", &enabled);
    // Limited to the parameter's range, so that the host is never shown a stored 5.
    paramValues_[kEnabled] = std::clamp(static_cast<float>(enabled), 0.0f, 1.0f);

    CSettingStore settings;
    void* block = nullptr;
    uint32_t size = 0;
    store->get_data("SETTING_STORE", &block, &size);
    // deserialize takes a signed length, so a larger block is refused and the settings are read
    // from an empty record.
    if (block && size > 0 && size <= static_cast<uint32_t>(INT32_MAX))
        settings.deserialize(block, static_cast<int32_t>(size));
    readSettingsFromStore(settings, flags);

    int32_t value = 0;
    startNote_ = getStoredInt(store, "StartNote", &value) ? value : 0;
    endNote_ = getStoredInt(store, "EndNote", &value) ? value : 127;
    // Stored directly rather than through setReleaseMode, so loading does not ask for a running
    // release to be re-armed.
    releaseMode_.store(getStoredInt(store, "release_mode", &value) ? value : 0, std::memory_order_relaxed);

    // The name lives in a folder of its own, so the values above must be read before the store
    // moves there.
    store->set_folder("TG/presetName%i", index);
    setPresetName(getStoredText(store, "preset_name").c_str());
}

void CTranceGateModule::saveState(Core::CDataStore* store)
{
    if (!store)
        return;
    const int32_t g = getIndex();
    store->set_folder("TG/Module %i", g);
    CSettingStore settings;
    writeSettingsToStore(settings);
    void* block = nullptr;
    int32_t length = 0;
    settings.serialize(&block, &length);
    if (block && length > 0)
        store->set_data("SETTING_STORE", block, static_cast<uint32_t>(length));
    putStoredInt(store, "StartNote", startNote_);
    putStoredInt(store, "EndNote", endNote_);
    putStoredInt(store, "release_mode", getReleaseMode());
    // Saved as on or off: the integer part of a normalised 0.7 would reload the gate switched off.
    putStoredInt(store, "enabled", paramValues_[kEnabled] > 0.5f ? 1 : 0);
    store->set_folder("TG/presetName%i", g);
    putStoredString(store, "preset_name", presetName());
}

void CTranceGateModule::copyFrom(CBasicModule* other)
{
    auto* source = dynamic_cast<CTranceGateModule*>(other);
    if (!source || source == this)
        return;
    // The copy passes through the same kind of record that saveState writes, so it carries what
    // writeSettingsToStore puts there. A null pointer, another module type or the module itself
    // changes nothing.
    CSettingStore settings;
    source->writeSettingsToStore(settings);
    readSettingsBetweenBlocks(settings, 0);
}
