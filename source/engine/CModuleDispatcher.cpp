#include "source/engine/CModuleDispatcher.h"

#include "source/engine/CQuorvel.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/voices/CVoicePool.h"
#include "source/modmatrix/CModHandler.h"
#include "source/presets/CQuorvelPreset.h"

CModuleDispatcher::CModuleDispatcher(CQuorvel* core)
    : CModuleListener(nullptr),
      core_(core),
      pool_(std::make_unique<CVoicePool>(this)),
      keeper_(core ? core->getUndoManager() : nullptr),
      modHandler_(std::make_unique<CModHandler>(core, &keeper_))
{
    CQuorvelPreset* presets = core ? core->getPresetHolder() : nullptr;
    uint64_t* blockCounter = core ? core->getSubBlockCounter() : nullptr;
    for (int32_t i = 0; i < kNumOscillators; ++i) {
        float* parameters = presets ? presets->oscParams[i] : nullptr;
        oscillators_[i] = std::make_unique<COscillator>(i, blockCounter, parameters, this);
        slots_[i].oscillator = oscillators_[i].get();
        keeper_.addModule(oscillators_[i].get());
        oscillators_[i]->registerAtModMatrix(modHandler_.get());
    }
    modHandler_->updateStrengthTargets();
    // The first oscillator sounds from the start; the others get their voice memory when they
    // are activated.
    oscillators_[0]->prepareVoices();
    if (core)
        pool_->setLock(core->getProcessingLock());
    keeper_.addListener(this);
}

CModuleDispatcher::~CModuleDispatcher()
{
    // The matrix lets go of every record while the modules that offered them still exist.
    modHandler_->releaseRecords();
}

COscillator* CModuleDispatcher::getOscillator(int32_t slot)
{
    return (slot >= 0 && slot < kNumOscillators) ? oscillators_[slot].get() : nullptr;
}

GeneratorSlot* CModuleDispatcher::getGeneratorSlot(int32_t slot)
{
    return (slot >= 0 && slot < kNumGeneratorSlots) ? &slots_[slot] : nullptr;
}

int32_t CModuleDispatcher::getGeneratorPlayIndex(int32_t slot)
{
    const GeneratorSlot* s = getGeneratorSlot(slot);
    return s ? s->lastVoice : -1;
}

ArpeggiatorRecord* CModuleDispatcher::getArpeggiator(int32_t index)
{
    return (index >= 0 && index < kNumArpeggiators) ? &arpeggiators_[index] : nullptr;
}

bool CModuleDispatcher::isArpeggiatorActive(int32_t index) const
{
    return index >= 0 && index < kNumArpeggiators && arpeggiators_[index].active != 0;
}

void CModuleDispatcher::stopVoicesOfGenerator(int32_t slot) { pool_->stopVoicesOfOwner(slot); }

void CModuleDispatcher::moduleActivated(CBasicModule* module, const char* /*label*/)
{
    calls_.record("moduleActivated", module->getModuleType(), module->getIndex());
    if (module->getModuleType() == kModuleOscillator)
        if (COscillator* oscillator = getOscillator(module->getIndex()))
            oscillator->prepareVoices();
}

void CModuleDispatcher::moduleRemoved(CBasicModule* module, const char* /*label*/)
{
    calls_.record("moduleRemoved", module->getModuleType(), module->getIndex());
}

void CModuleDispatcher::moduleDeactivated(CBasicModule* module, const char* /*label*/)
{
    calls_.record("moduleDeactivated", module->getModuleType(), module->getIndex());
    if (module->getModuleType() == kModuleOscillator)
        if (COscillator* oscillator = getOscillator(module->getIndex())) {
            oscillator->releaseVoicePlayers();
            oscillator->unlinkModulator();
        }
}

void CModuleDispatcher::getVoiceStates(int32_t oscillator, int32_t parameter, const float* valuesA, float* appliedA,
                                       const float* valuesB, float* appliedB)
{
    COscillator* applied = getOscillator(oscillator);
    if (!applied || !valuesA || !appliedA || !valuesB || !appliedB)
        return;
    // A modulating oscillator renders with the voices of the oscillator it modulates.
    const int32_t owner = applied->modTarget >= 0 ? applied->modTarget : oscillator;
    voice_t* changed[kNumVoices];
    int32_t count = 0;
    for (int32_t i = 0; i < pool_->getActiveCount() && count < kNumVoices; ++i) {
        voice_t* voice = pool_->getActiveVoice(i);
        if (!voice || voice->drumVoice || voice->generator != owner)
            continue;
        const int32_t v = voice->poolPosition;
        if (valuesA[v] == appliedA[v] && valuesB[v] == appliedB[v] && !voice->startedThisBlock)
            continue;
        appliedA[v] = valuesA[v];
        appliedB[v] = valuesB[v];
        changed[count++] = voice;
    }
    if (count == 0)
        return;
    applied->applyingModulation = 1;
    applied->applyParameter(parameter, changed, count);
    applied->applyingModulation = 0;
}

void CModuleDispatcher::moduleReplaced(CBasicModule* source, CBasicModule* destination, const char* /*label*/)
{
    calls_.record("moduleReplaced", source->getIndex(), destination->getIndex());
}

// The modules' side of a voice's end: of them this build has the oscillators; the MIDI sources,
// LFOs, envelopes, amplifiers, filters and pitch modules are recorded in the call log.
void CVoicePool::finishVoice(CModuleDispatcher* dispatcher, int32_t position)
{
    if (!dispatcher || position < 0 || position >= kNumVoices)
        return;
    dispatcher->heldBySustain[position] = 0;
    dispatcher->calls_.record("finishVoice", position);
    const voice_t* voice = dispatcher->pool_->getVoice(position);
    if (!voice->drumVoice)
        if (COscillator* oscillator = dispatcher->getOscillator(voice->generator))
            oscillator->removeActiveVoice(position);
}
