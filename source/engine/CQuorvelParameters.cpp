// The core's host parameters: their creation and host indexes, the lookups by module, the
// parameter entry that hands a change to its module, and the six global parameters.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/GlobalParameterTable.h"
#include "source/engine/amp/CAmpModule.h"
#include "source/engine/arpeggiator/ArpParameterTable.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/DrumSequencerParameterTable.h"
#include "source/engine/envelopes/CAnalogEnvelope.h"
#include "source/engine/filters/CMasterFilter.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/engine/modules/CMasterMixer.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/parameters/HostIdentifierTable.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/engine/shaper/ShaperParameterTable.h"
#include "source/engine/trancegate/TranceGateParameterTable.h"
#include "source/fx/CFXManager.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/LFOParameterTable.h"
#include "source/modmatrix/ModEnvelopeParameterTable.h"
#include "source/modmatrix/ModRecords.h"
#include "source/modmatrix/ModRelaxed.h"

namespace {

uint64_t automationKey(int32_t hostIndex, float normalized)
{
    return (uint64_t(uint32_t(hostIndex)) << 32) | std::bit_cast<uint32_t>(normalized);
}

}  // namespace

void CQuorvel::automate(int32_t hostIndex, float normalized)
{
    lastAutomation_.store(automationKey(hostIndex, normalized), std::memory_order_relaxed);
    callback_->automate(hostIndex, normalized);
}

bool CQuorvel::wasLastAutomation(int32_t hostIndex, float normalized) const
{
    return hostIndex >= 0 && lastAutomation_.load(std::memory_order_relaxed) == automationKey(hostIndex, normalized);
}

void CQuorvel::parameterChanged(Ostra::IPluginParameter* parameter)
{
    if (!parameter)
        return;
    if (parameter->hostIndex >= 0 && callback_)
        automate(parameter->hostIndex, static_cast<float>(parameter->getNormalized()));
    if (auto* own = dynamic_cast<CQuorvelParam*>(parameter))
        applyBetweenBlocks({own, kCellWritten});
    if (editorOpen())
        editor_->parameterChanged(parameter);
}

void CQuorvel::setParameterNormalized(CQuorvelParam* parameter, float normalized)
{
    if (!parameter)
        return;
    if (parameter->hostIndex >= 0 && callback_)
        automate(parameter->hostIndex, normalized);
    applyBetweenBlocks({parameter, normalized});
    // Views show what the value cell holds: a change that waits for the next block tells the
    // editor once the render has applied it, or a dragged dial would be set back to the value
    // before.
    if (editorOpen() && loadRelaxed(*parameter->getValueCell()) == normalized)
        editor_->parameterChanged(parameter);
}

void CQuorvel::parameterChanged(Ostra::IPluginParameter* parameter, float /*value*/, int32_t /*origin*/)
{
    parameterChanged(parameter);
}

void CQuorvel::applyBetweenBlocks(const ParameterChange& change)
{
    // The value cells and the module setters belong to the render, and to a preset or state load
    // while it applies its tree (under the holder's lock). While the host renders, a change from
    // another thread never takes the engine: a block starting meanwhile would find it held and go
    // out silent. It waits in the queue for the start of the next block instead. On the audio
    // thread, during a load and while nothing renders, a change applies at once (a load's own
    // changes too: both locks are re-entrant) when no other thread holds the engine.
    if (mayApplyAtOnce() && applyIfFree(change))
        return;
    if (pendingParameters_.push(change))
        return;
    // A full queue: this change waits for the block and the load, as a structural change does.
    Core::Threads::ScopedLock holder(&presetHolder_.lock);
    Core::Threads::ScopedLock guard(getProcessingLock());
    applyParameterChange(change);
}

bool CQuorvel::mayApplyAtOnce() const
{
    // A load's blocks are silent anyway.
    return renderActivity_.isOnAudioThread() || isLoading() || !renderActivity_.isRendering();
}

bool CQuorvel::applyIfFree(const ParameterChange& change)
{
    Core::Threads::Lock& processing = *getProcessingLock();
    if (!Core::Threads::try_lock(processing))
        return false;
    const bool free = Core::Threads::try_lock(presetHolder_.lock);
    if (free) {
        // Changes queued while the host rendered go first, or they would undo this one later.
        applyPendingParameters();
        applyParameterChange(change);
        Core::Threads::unlock(presetHolder_.lock);
    }
    Core::Threads::unlock(processing);
    return free;
}

void CQuorvel::applyPendingParameters()
{
    // Mostly nothing waits: the lock's two atomic operations are not worth taking for that.
    if (!pendingParameters_.hasItem())
        return;
    // A load applying its tree keeps the queue for a later block.
    if (!Core::Threads::try_lock(presetHolder_.lock))
        return;
    ParameterChange change;
    while (pendingParameters_.pop(change)) {
        applyParameterChange(change);
        // A change whose cell its caller wrote told the editor then.
        if (change.normalized != kCellWritten && editorOpen())
            editor_->parameterChanged(change.parameter);
    }
    Core::Threads::unlock(presetHolder_.lock);
}

void CQuorvel::applyParameterChange(const ParameterChange& change)
{
    if (!change.parameter)
        return;
    if (change.normalized != kCellWritten)
        storeRelaxed(*change.parameter->getValueCell(), change.normalized);
    applyParameterChange(change.parameter);
}

void CQuorvel::applyParameterChange(CQuorvelParam* parameter)
{
    CModuleDispatcher* d = dispatcher_.get();
    const int32_t m = parameter->getInstance();
    const int32_t i = parameter->getIndex();
    if (parameter->getKind() == kParamKindGlobal) {
        applyMacroValue(i);
        return;
    }
    if (!d)
        return;
    switch (parameter->getKind()) {
    case kParamKindArpeggiator: d->setArpParam(m, i); break;
    case kParamKindDrumSequencer: d->setDrumSequencerParam(i); break;
    case kParamKindPitch: d->setPitchParam(m, i); break;
    case kParamKindOscillator: {
        Core::Threads::ScopedLock guard(getOscillatorParameterLock());
        d->setOscillatorParam(m, i);
        break;
    }
    case kParamKindDrumKit: d->setDrumKitParam(parameter->getDrumSlot(), i); break;
    case kParamKindFilter: d->setFilterParam(m, i); break;
    case kParamKindAmplifier: d->setAmpParam(m, i); break;
    case kParamKindAnalogEnvelope: d->setAnalogEnvelopeParam(m, i); break;
    case kParamKindLFO: d->setLFOParam(m, i); break;
    case kParamKindShaper: d->setShaperParam(m, i); break;
    case kParamKindModEnvelope: d->setModEnvelopeParam(m, i); break;
    case kParamKindMixer: d->setMixerParameter(i); break;
    case kParamKindTranceGate: d->setTranceGateParam(m, i); break;
    case kParamKindMasterFilter: d->setMasterFilterParam(i); break;
    default: break;
    }
}

Ostra::IPluginEditor* CQuorvel::getEditor() { return editor_ ? editor_->getPluginEditor() : nullptr; }

// ---- Host parameters ------------------------------------------------------------------------

namespace {

const char* const kDrumSlotNoteNames[CDrumKitModule::kNumSlots] = {"C",  "C#", "D",  "D#", "E",  "F",
                                                                   "F#", "G",  "G#", "A",  "A#", "B"};

// One group of the creation order: its kind, instance count and table (the analogue envelopes'
// second half has a table of its own).
struct ParameterGroup {
    int32_t kind;
    int32_t instances;
    int32_t count;
    const param_descriptor_t* (*table)(int32_t instance);
};

const param_descriptor_t* oscillatorRows(int32_t) { return OscillatorParameterTable; }
const param_descriptor_t* ampRows(int32_t) { return CAmpModule::descriptorTable(); }
const param_descriptor_t* filterRows(int32_t) { return CFilterModule::getDescriptors(); }
const param_descriptor_t* envelopeRows(int32_t m)
{
    return m < 4 ? CAnalogEnvelope::descriptorTable() : CFilterEnvelope::descriptorTable();
}
const param_descriptor_t* modEnvelopeRows(int32_t) { return modEnvelopeParameterTable(); }
const param_descriptor_t* arpRows(int32_t) { return arpParameterTable(); }
const param_descriptor_t* pitchRows(int32_t) { return CPitchModule::descriptorTable(); }
const param_descriptor_t* lfoRows(int32_t) { return lfoParameterTable(); }
const param_descriptor_t* shaperRows(int32_t) { return shaperParameterTable(); }
const param_descriptor_t* drumSequencerRows(int32_t) { return drumSequencerParameterTable(); }
const param_descriptor_t* tranceGateRows(int32_t) { return tranceGateParameterTable(); }
const param_descriptor_t* mixerRows(int32_t) { return CMasterMixer::descriptorTable(); }
const param_descriptor_t* masterFilterRows(int32_t) { return CMasterFilter::descriptorTable(); }
const param_descriptor_t* globalRows(int32_t) { return globalParameterTable(); }

// The order is the host's order of creation; the drum slots follow.
const ParameterGroup kParameterGroups[] = {
    {kParamKindOscillator, 8, kNumOscillatorParameters, oscillatorRows},
    {kParamKindAmplifier, 4, CAmpModule::kNumParams, ampRows},
    {kParamKindFilter, 4, CFilterModule::kNumParameters, filterRows},
    {kParamKindAnalogEnvelope, 8, CAnalogEnvelopeBase::kNumParams, envelopeRows},
    {kParamKindModEnvelope, 8, kNumModEnvelopeParams, modEnvelopeRows},
    {kParamKindArpeggiator, 8, kNumArpParams, arpRows},
    {kParamKindPitch, 8, CPitchModule::kNumParams, pitchRows},
    {kParamKindLFO, 4, kNumLFOParams, lfoRows},
    {kParamKindShaper, 4, kNumShaperParams, shaperRows},
    {kParamKindDrumSequencer, 1, kNumDrumSequencerParams, drumSequencerRows},
    {kParamKindTranceGate, 8, kNumTranceGateParams, tranceGateRows},
    {kParamKindMixer, 1, CMasterMixer::kNumParams, mixerRows},
    {kParamKindMasterFilter, 1, CMasterFilter::kNumParams, masterFilterRows},
    {kParamKindGlobal, 1, kNumGlobalParams, globalRows},
};

constexpr int32_t kSuperVibFreqRow = 43;

}  // namespace

void CQuorvel::createHostParameters()
{
    int32_t count = CDrumKitModule::kNumSlots * CDrumKitModule::kNumSlotParams;
    for (const ParameterGroup& group : kParameterGroups)
        count += group.instances * group.count;
    parameters_.reserve(count);
    for (const ParameterGroup& group : kParameterGroups) {
        moduleParameterRuns_[group.kind] = {parameters_.size(), group.instances, group.count};
        for (int32_t m = 0; m < group.instances; ++m) {
            const param_descriptor_t* table = group.table(m);
            for (int32_t k = 0; k < group.count; ++k) {
                CQuorvelParam* parameter =
                    parameters_.add(&table[k], group.kind, m, k, this, "", true);
                if (group.kind == kParamKindOscillator && table[k].moduleParamId == kSuperVibFreqRow)
                    parameter->setFlags(parameter->getFlags() | Ostra::IPluginParameter::kFlagCubicLaw);
            }
        }
    }
    // Drum slots: named by their note, valued in the drum kit's own area, at kind 4's flat
    // position 10 x slot + index.
    moduleParameterRuns_[kParamKindDrumKit] = {parameters_.size(), CDrumKitModule::kNumSlots,
                                               CDrumKitModule::kNumSlotParams};
    const param_descriptor_t* drumRows = CDrumKitModule::descriptorTable();
    for (int32_t slot = 0; slot < CDrumKitModule::kNumSlots; ++slot)
        for (int32_t k = 0; k < CDrumKitModule::kNumSlotParams; ++k) {
            CQuorvelParam* parameter = parameters_.add(CQuorvelParam::FromText{}, &drumRows[k],
                                                       kParamKindDrumKit, slot, k, this, kDrumSlotNoteNames[slot]);
            parameter->setValueCell(&presetHolder_.drumKitParams[slot][k]);
            parameter->setDrumSlot(slot);
        }
}

void CQuorvel::assignHostIndexes()
{
    hostCount_ = 0;
    std::fill(std::begin(hostParameters_), std::end(hostParameters_), nullptr);
    int32_t unlisted = 0;
    for (int32_t i = 0; i < parameters_.size(); ++i) {
        CQuorvelParam* parameter = parameters_[i];
        if (!(parameter->getFlags() & Ostra::IPluginParameter::kFlagAutomatable))
            continue;
        int32_t index = findHostIdentifier(parameter->getInternalName()->get());
        if (index < 0)
            index = kNumHostIdentifiers + unlisted++;
        if (index < 0 || index >= kMaxParameters)
            continue;
        hostParameters_[index] = parameter;
        parameter->hostIndex = index;
        ++hostCount_;
    }
}

Ostra::IPluginParameter* CQuorvel::getParameter(int32_t index)
{
    if (index < 0 || index >= hostCount_ || index >= kMaxParameters)
        return nullptr;
    return hostParameters_[index];
}

CQuorvelParam* CQuorvel::getCreatedParameter(int32_t i)
{
    if (i < 0 || i >= getNumCreatedParameters())
        return nullptr;
    return parameters_[i];
}

CQuorvelParam* CQuorvel::getModuleParam(int32_t kind, int32_t instance, int32_t index)
{
    if (kind < 0 || kind >= kNumParamKinds || instance < 0 || instance >= kMaxParamInstances || index < 0 ||
        index >= kMaxParamIndexes)
        return nullptr;
    const ModuleParameterRun& run = moduleParameterRuns_[kind];
    if (run.first < 0 || instance >= run.instances || index >= run.count)
        return nullptr;
    return parameters_[run.first + run.count * instance + index];
}

Ostra::IPluginParameter* CQuorvel::getModuleParameter(int32_t kind, int32_t instance, int32_t index)
{
    return getModuleParam(kind, instance, index);
}

float* CQuorvel::getParameterValueCell(int32_t kind, int32_t instance, int32_t index)
{
    CQuorvelPreset& p = presetHolder_;
    // A cell of a [instances][count] block; the spare cell outside it.
    auto cellOf = [this, instance, index](float* block, int32_t instances, int32_t count) -> float* {
        const int32_t m = instances == 1 ? 0 : instance;
        if (m < 0 || m >= instances || index < 0 || index >= count)
            return &spareCell_;
        return block + m * count + index;
    };
    switch (kind) {
    case kParamKindArpeggiator: return cellOf(&p.arpParams[0][0], 8, 14);
    case kParamKindDrumSequencer: return cellOf(p.drumSeqParams, 1, 4);
    case kParamKindPitch: return cellOf(&p.pitchParams[0][0], 8, 13);
    case kParamKindOscillator: return cellOf(&p.oscParams[0][0], 8, 161);
    // By index alone: the creator moves each drum-slot parameter to its slot's row.
    case kParamKindDrumKit: return cellOf(&p.drumKitParams[0][0], 1, 12 * 10);
    case kParamKindFilter: return cellOf(&p.filterParams[0][0], 4, 12);
    case kParamKindAmplifier: return cellOf(&p.ampParams[0][0], 4, 8);
    case kParamKindAnalogEnvelope: return cellOf(&p.analogEnvParams[0][0], 8, 8);
    case kParamKindLFO: return cellOf(&p.lfoParams[0][0], 4, 15);
    case kParamKindShaper: return cellOf(&p.shaperParams[0][0], 4, 8);
    case kParamKindModEnvelope: return cellOf(&p.modEnvParams[0][0], 8, 5);
    case kParamKindMixer: return cellOf(p.mixerParams, 1, 3);
    case kParamKindTranceGate: return cellOf(&p.tranceGateParams[0][0], 8, 11);
    case kParamKindMasterFilter: return cellOf(p.masterFilterParams, 1, 8);
    case kParamKindGlobal: return cellOf(p.globalParams, 1, kNumGlobals);
    case kParamKindSlotGain: {
        CFXManager* effects = dispatcher_ ? dispatcher_->getFXManager() : nullptr;
        float* cell = effects ? effects->getSlotGainCell(instance, index) : nullptr;
        return cell ? cell : &spareCell_;
    }
    default: return &spareCell_;
    }
}

// ---- Global parameters ----------------------------------------------------------------------

void CQuorvel::applyMacroValue(int32_t g)
{
    if (g < 0 || g >= kNumGlobals)
        return;
    const float v = loadRelaxed(*getParameterValueCell(kParamKindGlobal, 0, g));
    const float m = macroModulation_[g];
    const float e = std::clamp((m > 0.0f ? v + (1.0f - v) * m : v + m * v) + macroOffset_[g], 0.0f, 1.0f);
    if (g == 0) {
        if (dispatcher_)
            dispatcher_->setShuffle(e);
        macroEffective_[0] = e;
        return;
    }
    if (g >= 4 && macroButtonSpecial_ && e != 0.0f) {
        if (CQuorvelParam* other = getModuleParam(kParamKindGlobal, 0, g == 4 ? 5 : 4)) {
            other->setNormalized(0.0, 0);
            if (editorOpen())
                editor_->parameterChanged(other);
        }
    }
    macroEffective_[g] = e;
    if (g >= 4)
        macroSource_[g] = e;
}

void CQuorvel::applyMacroButtonSpecial(bool radio)
{
    CQuorvelParam* first = getModuleParam(kParamKindGlobal, 0, 4);
    CQuorvelParam* second = getModuleParam(kParamKindGlobal, 0, 5);
    if (radio && radio != (macroButtonSpecial_ != 0) && first && second && first->getNormalized() > 0.5 &&
        second->getNormalized() > 0.5)
        second->setNormalized(0.0, 0);
    macroButtonSpecial_ = radio ? 1 : 0;
}

void CQuorvel::macroModTargetCallback(mod_target_t* target)
{
    if (!target)
        return;
    auto* core = static_cast<CQuorvel*>(target->userData);
    if (core)
        core->applyMacroValue(target->parameterId());
}

void CQuorvel::registerMacroModTargets(CModHandler* handler)
{
    if (!handler)
        return;
    for (int32_t g = 0; g < kNumGlobals; ++g) {
        CQuorvelParam* parameter = getModuleParam(kParamKindGlobal, 0, g);
        if (!parameter || !parameter->getDescriptor()->isAutomatable)
            continue;
        // A preset's macro names are shown in the target's name, up to its whole field.
        mod_target_t* target =
            createModTarget(nullptr, parameter->getInternalName()->get(), parameter->getName()->get(),
                            &macroModulation_[g], this, -1, g, macroModTargetCallback,
                            {.displayRoom = mod_target_t::kDisplayNameCapacity - 1});
        if (!target)
            continue;
        target->offsets = &macroOffset_[g];
        target->setModuleAddress(kModKindMacro, 0, g);
        handler->registerTarget(target, "Global/Macro");
    }
    for (int32_t n = 0; n < kNumGlobals - 1; ++n) {
        char name[32];
        char display[32];
        std::snprintf(name, sizeof name, "MMX_Macro %i", n);
        std::snprintf(display, sizeof display, "Makro %i", n + 1);
        mod_source_t* source = createModSource(nullptr, name, display, &macroSource_[n + 1], nullptr, -1, n, nullptr);
        if (!source)
            continue;
        source->moduleKind = kModKindMacro;
        source->moduleIndex = 0;
        source->parameterId = n + 1;
        handler->registerSource(source, "Macro");
    }
}
