/*
 * Carries the preset tree's requests to the engine modules that own the state. A request names a
 * kind of module and an index; find() turns the pair into a module pointer through the core's
 * dispatcher, and the calling method then saves, loads or switches that module. When the core,
 * dispatcher or module is missing, nothing reaches the engine and the activity query answers
 * false. The arpeggiators' quantize values, a fallback drum sync code and a release counter are
 * held in this object, so they work without a core.
 */
#include "source/presets/CorePresetModules.h"

#include <stdexcept>
#include <vector>

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/amp/CAmpModule.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/engine/envelopes/CAnalogEnvelope.h"
#include "source/engine/filters/CMasterFilter.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/engine/shaper/CShaperModule.h"
#include "source/modmatrix/CMMX_LFO.h"
#include "source/modmatrix/CModEnvelope.h"

// Null means there is nothing to act on, so callers test the result before use. The module is
// looked up afresh on each call, and no pointer is kept between calls.
CBasicModule* CorePresetModules::find(PresetModule module, int32_t index)
{
    CModuleDispatcher* d = core_ ? core_->getDispatcher() : nullptr;
    if (!d)
        return nullptr;
    switch (module) {
    case PresetModule::kOscillator: return d->getOscillator(index);
    case PresetModule::kAmplifier: return d->getAmpModule(index);
    case PresetModule::kFilter: return d->getFilterModule(index);
    case PresetModule::kMasterFilter: return d->getMasterFilter();
    // Index 8 or -1 gives null here, before the dispatcher is asked.
    case PresetModule::kAnalogEnvelope: return index >= 0 && index < 8 ? d->getVoiceEnvelope(index) : nullptr;
    case PresetModule::kLFO: return d->getLFO(index);
    case PresetModule::kArpeggiator: return d->getArpeggiatorModule(index);
    case PresetModule::kPitch: return d->getPitchModule(index);
    case PresetModule::kShaper: return d->getShaperModule(index);
    case PresetModule::kDrumKit: return d->getDrumKitModule();
    case PresetModule::kModEnvelope: return d->getModEnvelope(index);
    case PresetModule::kTranceGate: return d->getTranceGate(index);
    // The sequencer comes from the core itself, yet is found only when a dispatcher exists,
    // because of the early return above.
    case PresetModule::kDrumSequencer: return core_->getDrumKitSequencer();
    // Saving or loading the mixer therefore does nothing.
    case PresetModule::kMasterMixer: return nullptr;
    }
    return nullptr;
}

void CorePresetModules::saveModule(PresetModule module, int32_t index, Core::CDataStore* store)
{
    if (CBasicModule* m = find(module, index))
        m->saveState(store);
}

void CorePresetModules::loadModule(PresetModule module, int32_t index, Core::CDataStore* store)
{
    if (CBasicModule* m = find(module, index))
        m->loadState(store, -1, 0);
}

void CorePresetModules::saveModuleStates(Core::CDataStore* store)
{
    if (CModuleKeeper* keeper = core_ ? core_->getModuleKeeper() : nullptr) {
        try {
            keeper->saveModuleStates(store);
        } catch (const std::logic_error&) {
            // A row the keeper cannot name is left out of the tree rather than losing the save.
        }
    }
}

void CorePresetModules::loadModuleStates(Core::CDataStore* store)
{
    if (CModuleKeeper* keeper = core_ ? core_->getModuleKeeper() : nullptr) {
        // A std::logic_error ends the loading of the keeper's states but not the preset load
        // around it; exceptions of other kinds pass through.
        try {
            keeper->loadModuleStates(store);
        } catch (const std::logic_error&) {
        }
    }
}

bool CorePresetModules::isOscillatorActive(int32_t osc)
{
    CBasicModule* m = find(PresetModule::kOscillator, osc);
    return m && m->isActive();
}

void CorePresetModules::oscillatorActivityChanged(int32_t osc, bool active)
{
    CModuleDispatcher* d = core_ ? core_->getDispatcher() : nullptr;
    CBasicModule* m = find(PresetModule::kOscillator, osc);
    if (!d || !m)
        return;
    if (active)
        d->moduleActivated(m, "");
    else
        d->moduleDeactivated(m, "");
}

void CorePresetModules::unlinkModulator(int32_t osc)
{
    // The downcast relies on find() giving nothing but oscillators for kOscillator.
    if (auto* oscillator = static_cast<COscillator*>(find(PresetModule::kOscillator, osc)))
        COscillator::unlinkModulator(oscillator);
}

void CorePresetModules::releaseStackSlots(int32_t osc)
{
    // Counted even when no oscillator is found, so this is the number of requests.
    ++releasedStackSlots;
    if (auto* oscillator = static_cast<COscillator*>(find(PresetModule::kOscillator, osc)))
        oscillator->releaseStackSlots();
}

void CorePresetModules::loadOscillatorParameters(int32_t osc, Core::CDataStore* store)
{
    if (auto* oscillator = static_cast<COscillator*>(find(PresetModule::kOscillator, osc)))
        oscillator->loadParameterValues(store, -1);
}

void CorePresetModules::setArpQuantize(int32_t arp, int32_t quantize)
{
    if (arp < 0 || arp >= 8)
        return;
    // Kept before the engine is asked, so the value is recorded even without a core or
    // arpeggiator.
    arpQuantize[arp] = quantize;
    CModuleDispatcher* d = core_ ? core_->getDispatcher() : nullptr;
    if (CPatternArpeggiator* a = d ? d->getPatternArpeggiator(arp) : nullptr)
        a->setQuantize(quantize);
}

int32_t CorePresetModules::getDrumSyncTrigger()
{
    CDrumKitSequencer* sequencer = core_ ? core_->getDrumKitSequencer() : nullptr;
    return sequencer ? sequencer->getSyncMode() : drumSyncTrigger;
}

void CorePresetModules::activateDrumKit()
{
    CModuleKeeper* keeper = core_ ? core_->getModuleKeeper() : nullptr;
    // Activation goes through the keeper rather than the kit itself, so both must exist.
    if (CBasicModule* kit = find(PresetModule::kDrumKit, 0); keeper && kit)
        keeper->setModuleActive(kit, true);
}
