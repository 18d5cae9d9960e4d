#include "source/modmatrix/CMMX_LFO.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CORE/CDataStore.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/ParamModTarget.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/LFOParameterTable.h"
#include "source/modmatrix/LFORateLaw.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/ModuleParameterBlock.h"
#include "source/presets/StoredValue.h"
#include "source/modmatrix/ModRelaxed.h"

namespace {

constexpr int32_t kModeMaximum = kModulationMode_Free;
constexpr int32_t kTargetModuleKind = 8;

bool usableTempo(float bpm) { return bpm > 0.0f && std::isfinite(bpm); }

int32_t truncated(double x)
{
    if (!(x == x))
        return 0;
    return static_cast<int32_t>(std::clamp(x, -2147483648.0, 2147483647.0));
}

int32_t listIndex(float value) { return truncated(double(value) + 0.02); }

// Counts that fall by each block's frames stop at 0 rather than run on towards a wrap.
int32_t countDown(int32_t remaining, int32_t frames) { return remaining > frames ? remaining - frames : 0; }

double fraction(double x) { return x - std::floor(x); }

}  // namespace

const param_descriptor_t* CMMX_LFO::descriptorTable() { return lfoParameterTable(); }

CMMX_LFO::CMMX_LFO(int32_t index, float* parameterValues)
    : CBasicModule("LFO %i", kModuleLFO, index), CTriggerHandler(this, 0),
      params_(parameterValues ? parameterValues : ownParams_)
{
    for (int32_t k = 0; k < kNumParams; ++k) {
        targets_[k].owner = this;
        targets_[k].parameter = k;
    }
    for (int32_t v = 0; v < kNumVoices; ++v) {
        slots_[v].voice = v;
        slots_[v].output = &outputs_[v];
        slots_[v].generator = std::make_unique<CLFOGenerator>(kMatrixLFOShapeMap, kMatrixLFOShapeCount);
    }
    slots_[0].generator->setRate(0.1f);
}

CMMX_LFO::~CMMX_LFO() = default;

// ---- Parameters ---------------------------------------------------------------------------

float CMMX_LFO::effectiveValue(int32_t k, int32_t voice)
{
    const int32_t i = isLFOParameterPerVoice(k) && runsPerVoice() ? voice : 0;
    const float base = loadRelaxed(params_[k]);
    const float s = targets_[k].scaled[i];
    const float a = targets_[k].added[i];
    float x = s > 0.0f ? a + base + s * (1.0f - base) : a + base + s * base;
    x = x == x ? std::clamp(x, 0.0f, 1.0f) : 0.0f;
    const param_descriptor_t& d = descriptorTable()[k];
    return d.minValue + x * (d.maxValue - d.minValue);
}

void CMMX_LFO::applyRate(int32_t voice)
{
    const LFORate rate = lfoRateForMode(rateMode_, rateValues_[voice], tempo_, sampleRate_);
    slots_[voice].generator->setRate(static_cast<float>(rate.hz));
    slots_[voice].cyclesPerBeat = rate.cyclesPerBeat;
}

int32_t CMMX_LFO::syncedLength(bool sync, int32_t index, float timeMs) const
{
    if (!sync)
        return truncated(double(timeMs) * double(sampleRate_) * 0.001);
    if (index < 1)
        return 0;
    const int32_t d = std::min(index - 1, kLFONumDivisions - 1);
    return truncated(double(kLFODivisionBeats[0][d]) * 60.0 / double(tempo_) * double(sampleRate_));
}

void CMMX_LFO::applyParameter(int32_t k)
{
    if (k < 0 || k >= kNumParams)
        return;
    float values[kNumVoices];
    for (int32_t v = 0; v < kNumVoices; ++v)
        values[v] = effectiveValue(k, v);
    const float value = values[0];
    const int32_t n = listIndex(value);
    const bool on = value > 0.5f;
    switch (k) {
    case kShape:
        for (int32_t v = 0; v < kNumVoices; ++v) {
            CLFOGenerator& g = *slots_[v].generator;
            const int32_t shape = listIndex(values[v]);
            if (shape < kFirstCustomShape) {
                g.setShape(shape);
            } else {
                g.setCustomTable(customTables_[std::min(shape - kFirstCustomShape, kNumCustomShapes - 1)],
                                 kCustomTableLength);
                g.setShape(kFirstCustomShape);
            }
        }
        break;
    case kPhase:
        for (int32_t v = 0; v < kNumVoices; ++v)
            slots_[v].generator->setPhaseOffset(values[v]);
        break;
    case kOffset:
        for (int32_t v = 0; v < kNumVoices; ++v)
            slots_[v].generator->setLevelOffset(values[v]);
        break;
    case kMode: {
        const int32_t mode = std::clamp(n, 0, kModeMaximum);
        // Setting an unchanged mode again would drop the oscillator or drum selection.
        if (mode == getTriggerMode())
            break;
        setTriggerMode(mode);
        std::fill(std::begin(outputs_), std::end(outputs_), 0.0f);
        const bool perVoice = runsPerVoice();
        for (ParameterTarget& t : targets_)
            if (t.target)
                t.target->perVoice = perVoice ? 1 : 0;
        break;
    }
    case kSync:
        rateMode_ = std::clamp(n, 0, kLFONumRateModes - 1);
        for (int32_t v = 0; v < kNumVoices; ++v)
            applyRate(v);
        break;
    case kRate:
        for (int32_t v = 0; v < kNumVoices; ++v)
            if (values[v] != rateValues_[v]) {
                rateValues_[v] = values[v];
                rateChanged_[v] = true;
            }
        break;
    case kFadeSyncEnable:
        fadeSync_ = on;
        fadeLength_ = syncedLength(fadeSync_, fadeSyncIndex_, fadeTime_);
        break;
    case kFadeIn:
        fadeTime_ = value;
        fadeLength_ = syncedLength(fadeSync_, fadeSyncIndex_, fadeTime_);
        break;
    case kFadeInSync:
        fadeSyncIndex_ = n;
        fadeLength_ = syncedLength(fadeSync_, fadeSyncIndex_, fadeTime_);
        break;
    case kFadeInCurve: fadeCurve_ = value; break;
    case kDelaySyncEnable:
        delaySync_ = on;
        delayLength_ = syncedLength(delaySync_, delaySyncIndex_, delayTime_);
        break;
    case kDelay:
        delayTime_ = value;
        delayLength_ = syncedLength(delaySync_, delaySyncIndex_, delayTime_);
        break;
    case kDelaySync:
        delaySyncIndex_ = n;
        delayLength_ = syncedLength(delaySync_, delaySyncIndex_, delayTime_);
        break;
    case kOneShot:
        for (int32_t v = 0; v < kNumVoices; ++v)
            slots_[v].generator->setOneShot(on);
        break;
    case kSyncMod: syncedModulation_ = on; break;
    default: break;
    }
}

void CMMX_LFO::applyAll()
{
    for (int32_t k = 0; k < kNumParams; ++k)
        applyParameter(k);
}

void CMMX_LFO::onTargetChanged(mod_target_t* target)
{
    if (!target || !target->userData)
        return;
    const ParameterTarget* record = static_cast<const ParameterTarget*>(target->userData);
    if (record->owner)
        record->owner->applyParameter(record->parameter);
}

void CMMX_LFO::setCustomShape(int32_t i, const float* table)
{
    if (i >= 0 && i < kNumCustomShapes)
        customTables_[i] = table;
}

void CMMX_LFO::setTempo(float bpm)
{
    if (!usableTempo(bpm))
        return;
    tempo_ = bpm;
    for (int32_t v = 0; v < kNumVoices; ++v)
        applyRate(v);
}

// ---- Triggers and voices ------------------------------------------------------------------

void CMMX_LFO::restartSlot(VoiceSlot& slot, int32_t offset)
{
    slot.startOffset = offset;
    slot.fadeRemaining = fadeLength_;
    slot.delayRemaining = delayLength_;
}

void CMMX_LFO::triggerOnFirstNote(int32_t offset)
{
    if (getTriggerMode() != kModulationMode_FirstNote)
        return;
    VoiceSlot& slot = slots_[clampVoice(m_shared_slot)];
    restartSlot(slot, offset);
    outputs_[0] = slot.generator->valueAtStart();
}

void CMMX_LFO::triggerOnLastNote(int32_t offset)
{
    if (getTriggerMode() != kModulationMode_LastNote)
        return;
    VoiceSlot& slot = slots_[clampVoice(m_shared_slot)];
    restartSlot(slot, offset);
    outputs_[0] = slot.generator->valueAtStart();
}

void CMMX_LFO::triggerVoice(int32_t voice, int32_t offset)
{
    if (getTriggerMode() == kModulationMode_Free || !isVoice(voice))
        return;
    int32_t v = voice;
    if (!shouldTrigger(v) || !isVoice(v))
        return;
    VoiceSlot& slot = slots_[v];
    restartSlot(slot, offset);
    applyRate(v);
    outputs_[v] = slot.generator->valueAtStart();
    rateChanged_[v] = false;
    addActiveVoice(v);
}

void CMMX_LFO::addActiveVoice(int32_t voice)
{
    if (!isVoice(voice))
        return;
    for (int32_t i = 0; i < activeCount_; ++i)
        if (activeSlots_[i] == voice)
            return;
    CBasicModule::addActiveVoice(voice);
    if (activeCount_ < kNumOutputs)
        activeSlots_[activeCount_++] = voice;
    const int32_t mode = getTriggerMode();
    const bool newest = (mode == kModulationMode_Oscillator || mode == kModulationMode_Drums) && !hasSelection();
    referenceVoice_ = newest ? std::max(getNewestVoice(), 0) : 0;
}

void CMMX_LFO::removeActiveVoice(int32_t voice)
{
    int32_t v = voice;
    if (!isVoice(v) || !canFreeSlot(v) || !isVoice(v))
        return;
    CBasicModule::removeActiveVoice(v);
    outputs_[v] = 0.0f;
    int32_t kept = 0;
    for (int32_t i = 0; i < activeCount_; ++i)
        if (activeSlots_[i] != v)
            activeSlots_[kept++] = activeSlots_[i];
    activeCount_ = kept;
    if (activeCount_ > 0)
        referenceVoice_ = std::max(getNewestVoice(), 0);
}

// ---- Rendering ----------------------------------------------------------------------------

bool CMMX_LFO::pendingRate(VoiceSlot& slot, int32_t frames)
{
    const int32_t v = slot.voice;
    if (rateMode_ == kLFORateFree) {
        applyRate(v);
        return false;
    }
    if (!rateChanged_[v] || inSplit_)
        return false;
    CLFOGenerator& g = *slot.generator;
    LFOSampleState& s = g.sampleState();
    const double p = s.phase;
    const double inc = s.increment;
    if (!syncedModulation_) {
        if (p < 0.1) {
            applyRate(v);
            const double next = g.sampleState().increment;
            if (inc > 0.0 && next > 0.0)
                s.phase = fraction(p * next / inc);
            rateChanged_[v] = false;
        } else if (p <= 0.9) {
            applyRate(v);
        } else if (inc > 0.0 && p + frames * inc >= 1.0) {
            const int32_t after = std::clamp(truncated((p + frames * inc - 1.0) / inc), 0, frames);
            inSplit_ = true;
            runSlot(slot, frames - after);
            applyRate(v);
            runSlot(slot, after);
            inSplit_ = false;
            rateChanged_[v] = false;
            return true;
        }
        return false;
    }
    // Synced modulation: a change waits for the first cycle of a group of cycles-per-beat
    // cycles, so the LFO stays in step with the bar. The split at a wrap inside the block is
    // left out: the change then applies at the next block that starts early in a group.
    const double group = std::max(slot.cyclesPerBeat, 1);
    const double cycles = g.getCyclesSinceRestart();
    if (p < 0.1 && std::fmod(cycles, group) < 1.0) {
        applyRate(v);
        const double next = g.sampleState().increment;
        if (inc > 0.0 && next > 0.0) {
            s.phase = fraction(p * next / inc);
            g.setCyclesSinceRestart(std::fmod(cycles, group) * next / inc);
        }
        rateChanged_[v] = false;
    }
    return false;
}

void CMMX_LFO::runSlot(VoiceSlot& slot, int32_t frames)
{
    if (pendingRate(slot, frames))
        return;
    int32_t n = frames;
    const int32_t start = slot.startOffset;
    if (start >= 0 && start < n) {
        slot.startOffset = -1;
        slot.generator->restart(0.0);
        rateChanged_[slot.voice] = false;
        applyRate(slot.voice);
        n -= start;
    } else if (start >= n) {
        slot.startOffset = start - n;
    }
    if (slot.delayRemaining > n) {
        *slot.output = 0.0f;
        slot.delayRemaining -= n;
        return;
    }
    int32_t m = n > 0 ? n : 1;
    if (slot.delayRemaining > 0)
        m -= slot.delayRemaining;
    float value = slot.generator->tick(m);
    if (slot.fadeRemaining > 0 && fadeLength_ > 0) {
        const float t = std::clamp(float(slot.fadeRemaining) / float(fadeLength_), 0.0f, 1.0f);
        const float c = fadeCurve_;
        const float a = c > 0.0f ? (1.0f + c) * t / (1.0f + c * t) : 1.0f - (1.0f - t) * (1.0f - c) / (1.0f - c * (1.0f - t));
        value *= 1.0f - a;
    }
    slot.fadeRemaining = countDown(slot.fadeRemaining, m);
    slot.delayRemaining = countDown(slot.delayRemaining, m);
    *slot.output = value;
}

void CMMX_LFO::process(int32_t frames)
{
    if (frames < 0)
        return;
    if (isSelectionValid()) {
        VoiceSlot& shared = slots_[clampVoice(m_shared_slot)];
        runSlot(shared, frames);
        std::fill(outputs_, outputs_ + kNumVoices, *shared.output);
        return;
    }
    for (int32_t i = 0; i < activeCount_; ++i)
        runSlot(slots_[clampVoice(activeSlots_[i])], frames);
}

void CMMX_LFO::processCallback(int32_t frames, void* module)
{
    if (module)
        static_cast<CMMX_LFO*>(module)->process(frames);
}

// ---- Matrix -------------------------------------------------------------------------------

void CMMX_LFO::registerAtModMatrix(CModHandler* handler)
{
    if (!handler)
        return;
    const int32_t i = getIndex();
    char name[mod_source_t::kNameCapacity];
    char display[mod_source_t::kNameCapacity];
    std::snprintf(name, sizeof name, "MMX_LFO_%i", i + 1);
    std::snprintf(display, sizeof display, "LFO %i", i + 1);
    if (mod_source_t* s = createModSource(this, name, display, outputs_, this, -1, i, processCallback)) {
        s->perVoice = 1;
        s->voiceIndex = &referenceVoice_;
        handler->registerSource(s, "LFO's");
    }
    char group[32];
    std::snprintf(group, sizeof group, "LFO %i", i + 1);
    const param_descriptor_t* table = descriptorTable();
    for (int32_t k = 0; k < kNumParams; ++k) {
        if (!table[k].isAutomatable)
            continue;
        const ParamModTargetSpec spec{this,
                                      i + 1,
                                      nullptr,
                                      targets_[k].scaled,
                                      targets_[k].added,
                                      &targets_[k],
                                      table[k].auxCode,
                                      onTargetChanged,
                                      isLFOParameterPerVoice(k),
                                      kTargetModuleKind,
                                      i,
                                      k};
        if (mod_target_t* target = createParamModTarget(table[k], spec)) {
            targets_[k].target = target;
            handler->registerTarget(target, group);
        }
    }
}

// ---- State --------------------------------------------------------------------------------

void CMMX_LFO::resetToDefaults()
{
    const param_descriptor_t* table = descriptorTable();
    for (int32_t k = 0; k < kNumParams; ++k)
        params_[k] = table[k].toNormalized(table[k].initialValue);
    CBasicModule::resetToDefaults();
    applyAll();
}

float CMMX_LFO::convertLfoModeValue(const param_descriptor_t* descriptor, float value, float /*storedMin*/,
                                    float storedMax, int32_t form, void* /*user*/)
{
    if (!descriptor || descriptor->moduleParamId != kMode || form != 1 || storedMax == float(kModeMaximum))
        return value;
    const int32_t n = listIndex(value);
    if (storedMax == 3.0f) {
        static const int32_t kMap[] = {6, 0, 1, 4};
        return n >= 0 && n <= 3 ? float(kMap[n]) : value;
    }
    if (storedMax == 8.0f) {
        static const int32_t kMap[] = {0, 1, 2, 3, 4, 4, 5, 5, 6};
        return n >= 0 && n <= 8 ? float(kMap[n]) : value;
    }
    return value;
}

void CMMX_LFO::saveState(Core::CDataStore* store)
{
    if (!store)
        return;
    const int32_t i = getIndex();
    store->set_folder("mmx lfo/lfo%i/parameters", i);
    putStoredInt(store, "triggering_module", getSelectedSource());
    putStoredFloats(store, "quick_load", params_, kNumParams);
    saveModuleParameters(store, params_, descriptorTable(), kNumParams, i, 4, 0);
}

void CMMX_LFO::loadState(Core::CDataStore* store, int32_t index, int32_t /*flags*/)
{
    if (!store)
        return;
    if (index < 0)
        index = getIndex();
    store->set_folder("mmx lfo");
    int32_t storedCount = 0;
    if (!getStoredInt(store, "num_params_per_lfo", &storedCount))
        storedCount = 0;
    store->set_folder("mmx lfo/lfo%i/parameters", index);
    int32_t selection = -1;
    if (!getStoredInt(store, "triggering_module", &selection))
        selection = -1;
    loadModuleParameters(params_, store, storedCount, descriptorTable(), kNumParams, index, 4, 0, convertLfoModeValue,
                         nullptr);
    applyAll();
    selectSource(selection);
}

void CMMX_LFO::copyFrom(CBasicModule* other)
{
    auto* source = dynamic_cast<CMMX_LFO*>(other);
    if (!source || source == this)
        return;
    for (int32_t k = 0; k < kNumParams; ++k) {
        params_[k] = source->params_[k];
        applyParameter(k);
    }
}
