// The dispatcher's parameter setters: the core's parameter entry decodes a host parameter into
// (kind, instance, row) and calls the setter of its kind, which forwards to that module alone.

#include <algorithm>

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/amp/CAmpModule.h"
#include "source/engine/arpeggiator/ArpParameterTable.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/engine/envelopes/CAnalogEnvelope.h"
#include "source/engine/filters/CMasterFilter.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/engine/shaper/CShaperModule.h"
#include "source/engine/shaper/ShaperParameterTable.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/engine/trancegate/TranceGateParameterTable.h"
#include "source/engine/voices/CVoicePool.h"
#include "source/modmatrix/CMMX_LFO.h"
#include "source/modmatrix/CModEnvelope.h"
#include "source/modmatrix/CMidiModSourceController.h"
#include "source/modmatrix/LFOParameterTable.h"
#include "source/modmatrix/ModEnvelopeParameterTable.h"
#include "source/modmatrix/ModRelaxed.h"

namespace {

// Rows 53 to 56 carry the semitone offsets of layers 0 to 3 and rows 57 to 60 their tunes.
// Subtracting the first row of a block gives the layer index, so row 55 is the offset of layer 2
// and row 59 its tune. Both blocks must stay contiguous and four rows long.
constexpr int32_t kFirstChorderOffsetRow = 53;
constexpr int32_t kFirstChorderTuneRow = 57;
constexpr int32_t kLastChorderTuneRow = 60;

// The upper bound is exclusive: a count of 4 accepts 0 to 3. Negative values are refused too, so a
// passing value can index an array of that count directly.
bool inRange(int32_t value, int32_t count) { return value >= 0 && value < count; }

}  // namespace

// The setter receives a row number and no value. As in most setters here, an index out of range
// returns silently, before the listener or the module hears of it.
void CModuleDispatcher::setArpParam(int32_t arp, int32_t row)
{
    if (!inRange(arp, kNumArpeggiators) || !inRange(row, kNumArpParams))
        return;
    tellListener("setArpParam", arp, row);
    arpeggiatorModules_[arp]->applyModulatedParameter(row);
}

void CModuleDispatcher::setDrumSequencerParam(int32_t row)
{
    if (!inRange(row, CDrumKitSequencer::kNumParams))
        return;
    tellListener("setDrumSequencerParam", 0, row);
    drumKitSequencer_->applyParameter(row);
}

void CModuleDispatcher::setPitchParam(int32_t module, int32_t row)
{
    if (!inRange(module, 8) || !inRange(row, CPitchModule::kNumParams))
        return;
    tellListener("setPitchParam", module, row);
    pitchModules_[module]->applyParameter(row);
}

// Follows modTarget from one oscillator to the next and returns the last one reached. With 0
// targeting 2, 2 targeting 3 and 3 having no valid target, the result for 0 is 3. A target that is
// out of range or has no oscillator ends the walk at the current index. In a loop the result is
// the first oscillator met twice: 0 to 1 to 2 and back to 1 gives 1.
int32_t CModuleDispatcher::findCarrierGenerator(int32_t oscillator) const
{
    // A visit counter per oscillator ends the walk at a loop.
    int32_t visits[kNumOscillators] = {};
    int32_t g = oscillator;
    // The order of the tests matters: the range check guards both array accesses, and the counter
    // goes up only for an oscillator that exists. An oscillator targeting itself passes once,
    // fails on its second visit and is returned.
    while (inRange(g, kNumOscillators) && oscillators_[g] && ++visits[g] == 1) {
        const int32_t next = oscillators_[g]->modTarget;
        if (!inRange(next, kNumOscillators) || !oscillators_[next])
            break;
        g = next;
    }
    return g;
}

void CModuleDispatcher::setOscillatorParam(int32_t oscillator, int32_t row)
{
    if (!inRange(oscillator, kNumOscillators) || !inRange(row, kNumOscillatorParameters) || !oscillators_[oscillator])
        return;
    const int32_t carrier = findCarrierGenerator(oscillator);
    GeneratorSlot& slot = slots_[oscillator];
    // Chorder rows are also decoded into the slot's layers, ahead of the applyParameter call that
    // every row gets. Without a parameter array the layers keep their previous values.
    if (row >= kFirstChorderOffsetRow && row <= kLastChorderTuneRow && slot.parameters) {
        const param_descriptor_t& d = OscillatorParameterTable[row];
        const float v = std::clamp(loadRelaxed(slot.parameters[row]), 0.0f, 1.0f);
        // Maps the stored 0 to 1 value linearly onto the row's range: with limits of -12 and 12, a
        // stored 0.75 becomes 6.
        const float x = d.minValue + (d.maxValue - d.minValue) * v;
        // The cast truncates toward zero, so the 0.02 nudge away from zero keeps a float just
        // short of a whole semitone from losing one: 6.99 becomes 7 and -6.99 becomes -7. This is
        // not rounding, since 6.5 still gives 6. Tune rows keep their fraction.
        if (row < kFirstChorderTuneRow)
            slot.layers[row - kFirstChorderOffsetRow].semitoneOffset =
                x >= 0.0f ? static_cast<int32_t>(x + 0.02f) : static_cast<int32_t>(x - 0.02f);
        else
            slot.layers[row - kFirstChorderTuneRow].tune = x;
    }
    // The voices come from the list of the oscillator at the end of the modulation chain, while
    // the row is applied to the oscillator that was asked for. If 0 modulates 2, a change on 0 is
    // applied with the voices listed under 2.
    const VoiceList& list = pool_->getGeneratorList(carrier);
    const int32_t count = static_cast<int32_t>(list.count);
    // An empty list is passed on as a null pointer with count 0, so its items pointer is never
    // read.
    voice_t* const* voices = count > 0 ? list.items : nullptr;
    tellRowApplied(oscillator, row, voices, count);
    // The worker's table rebuild reads what the setters write (the manipulator's settings and
    // rows, the voice records): they run between its rebuilds, as the voices' render does.
    Core::Threads::ScopedLock worker(&workerLock_);
    oscillators_[oscillator]->applyParameter(row, voices, count);
}

// Writes the layer's enabled flag directly; neither the listener nor the oscillator is called.
void CModuleDispatcher::setGeneratorLayerValue(int32_t slot, int32_t layer, bool value)
{
    if (inRange(slot, kNumOscillators) && inRange(layer, 4))
        slots_[slot].layers[layer].enabled = value;
}

void CModuleDispatcher::setDrumKitParam(int32_t slot, int32_t row)
{
    if (inRange(slot, kNumDrumSlots) && inRange(row, CDrumKitModule::kNumSlotParams))
    {
        tellListener("setDrumKitParam", slot, row);
        drumKit_->applyModulatedParameter(slot, row);
    }
}

void CModuleDispatcher::setFilterParam(int32_t filter, int32_t row)
{
    if (!inRange(filter, 4) || !inRange(row, CFilterModule::kNumParameters))
        return;
    tellListener("setFilterParam", filter, row);
    filters_[filter]->applyParameter(row);
}

void CModuleDispatcher::setAmpParam(int32_t amp, int32_t row)
{
    if (!inRange(amp, 4) || !inRange(row, CAmpModule::kNumParams))
        return;
    tellListener("setAmpParam", amp, row);
    amps_[amp]->invalidateSettings(row);
}

void CModuleDispatcher::setAnalogEnvelopeParam(int32_t envelope, int32_t row)
{
    if (!inRange(envelope, 8) || !inRange(row, CAnalogEnvelopeBase::kNumParams))
        return;
    tellListener("setAnalogEnvelopeParam", envelope, row);
    // The lookup may yield no envelope. The listener has been told of the row by then, and only
    // the module call is skipped.
    if (CAnalogEnvelopeBase* target = getVoiceEnvelope(envelope))
        target->onParameterChanged(row);
}

void CModuleDispatcher::setLFOParam(int32_t lfo, int32_t row)
{
    if (!inRange(lfo, 4) || !inRange(row, kNumLFOParams))
        return;
    tellListener("setLFOParam", lfo, row);
    lfos_[lfo]->applyParameter(row);
}

void CModuleDispatcher::setShaperParam(int32_t shaper, int32_t row)
{
    if (!inRange(shaper, 4) || !inRange(row, kNumShaperParams))
        return;
    tellListener("setShaperParam", shaper, row);
    // The shaper is not told which row changed, so every row leads to the same call; only the
    // listener gets the row number.
    shapers_[shaper]->invalidateSettings();
}

void CModuleDispatcher::setModEnvelopeParam(int32_t envelope, int32_t row)
{
    if (inRange(envelope, 8) && inRange(row, kNumModEnvelopeParams))
    {
        tellListener("setModEnvelopeParam", envelope, row);
        modEnvelopes_[envelope]->onParameterChanged(row);
    }
}

void CModuleDispatcher::setMixerParameter(int32_t row)
{
    if (inRange(row, 3))
        tellListener("setMixerParameter", 0, row);
}

void CModuleDispatcher::setTranceGateParam(int32_t gate, int32_t row)
{
    if (!inRange(gate, 8) || !inRange(row, kNumTranceGateParams))
        return;
    tellListener("setTranceGateParam", gate, row);
    tranceGates_[gate]->applyModulatedParameter(row);
}

void CModuleDispatcher::setMasterFilterParam(int32_t row)
{
    if (!inRange(row, CMasterFilter::kNumParams))
        return;
    tellListener("setMasterFilterParam", 0, row);
    masterFilter_->applyParameter(row);
}

// Stores the value and hands the same one to the trance gates, the arpeggiators and the drum
// sequencer, which keeps them in step. A new module that uses shuffle has to be added here.
void CModuleDispatcher::setShuffle(float value)
{
    shuffle_ = value;
    for (auto& gate : tranceGates_)
        gate->setShuffle(value);
    for (auto& arp : arpeggiatorModules_)
        arp->setShuffle(value);
    drumKitSequencer_->setShuffle(value);
    // The listener takes integers, so the fraction is sent in millionths: 0.25 is reported as
    // 250000.
    tellListener("setShuffle", static_cast<int32_t>(value * 1000000.0f));
}

// Calls the setter for each row of instance 0, then of instance 1, and so on. It fits only setters
// taking an instance and a row; those taking a row alone need their own loop.
void CModuleDispatcher::applyRows(RowSetter set, int32_t instances, int32_t rows)
{
    for (int32_t i = 0; i < instances; ++i)
        for (int32_t r = 0; r < rows; ++r)
            (this->*set)(i, r);
}

// Has its own loop instead of using applyRows because each oscillator needs a WholeRowPass object
// alive from its first row to its last.
void CModuleDispatcher::applyOscillatorRows()
{
    for (int32_t i = 0; i < kNumOscillators; ++i) {
        // This test has to come before the pass object, which is built from the dereferenced
        // pointer.
        if (!oscillators_[i])
            continue;
        const COscillator::WholeRowPass pass(*oscillators_[i]);
        for (int32_t r = 0; r < kNumOscillatorParameters; ++r)
            setOscillatorParam(i, r);
    }
}

// Combines resets with a push of parameter rows. Drum kit, master filter, modulation envelope and
// trance gate rows are not pushed here; applyAllModuleRows covers those.
void CModuleDispatcher::applyPresetState()
{
    tellListener("applyPresetState");
    midiSources_->reset();
    applyOscillatorRows();
    for (auto& amp : amps_)
        amp->resetAlternateCounters();
    applyRows(&CModuleDispatcher::setAmpParam, 4, CAmpModule::kNumParams);
    applyRows(&CModuleDispatcher::setPitchParam, 8, CPitchModule::kNumParams);
    applyRows(&CModuleDispatcher::setArpParam, kNumArpeggiators, kNumArpParams);
    for (double& position : arpBeatPositions_)
        position = 0.0;
    applyRows(&CModuleDispatcher::setAnalogEnvelopeParam, 8, CAnalogEnvelopeBase::kNumParams);
    applyRows(&CModuleDispatcher::setFilterParam, 4, CFilterModule::kNumParameters);
    applyRows(&CModuleDispatcher::setLFOParam, 4, kNumLFOParams);
    applyRows(&CModuleDispatcher::setShaperParam, 4, kNumShaperParams);
    // Runs last, after every row above has been handed to its module.
    rebuildRoutingTable();
}

// Calls the oscillators directly with no voices, so no carrier is looked up. Row 3 lies outside
// the chorder rows, so skipping setOscillatorParam leaves no layer value stale.
void CModuleDispatcher::reapplyOscillatorParam3()
{
    constexpr int32_t kTransposeRow = 3;
    for (auto& oscillator : oscillators_) {
        tellRowApplied(oscillator->getIndex(), kTransposeRow, nullptr, 0);
        oscillator->applyParameter(kTransposeRow, nullptr, 0);
    }
}

// Pushes rows only: unlike applyPresetState, it resets no MIDI sources, amp counters or
// arpeggiator beat positions and does not rebuild the routing table.
void CModuleDispatcher::applyAllModuleRows()
{
    applyOscillatorRows();
    applyRows(&CModuleDispatcher::setDrumKitParam, kNumDrumSlots, CDrumKitModule::kNumSlotParams);
    applyRows(&CModuleDispatcher::setAnalogEnvelopeParam, 8, CAnalogEnvelopeBase::kNumParams);
    applyRows(&CModuleDispatcher::setFilterParam, 4, CFilterModule::kNumParameters);
    // There is a single master filter and its setter takes no instance, so applyRows cannot be
    // used.
    for (int32_t r = 0; r < CMasterFilter::kNumParams; ++r)
        setMasterFilterParam(r);
    applyRows(&CModuleDispatcher::setAmpParam, 4, CAmpModule::kNumParams);
    applyRows(&CModuleDispatcher::setArpParam, kNumArpeggiators, kNumArpParams);
    applyRows(&CModuleDispatcher::setPitchParam, 8, CPitchModule::kNumParams);
    applyRows(&CModuleDispatcher::setLFOParam, 4, kNumLFOParams);
    applyRows(&CModuleDispatcher::setShaperParam, 4, kNumShaperParams);
    applyRows(&CModuleDispatcher::setModEnvelopeParam, 8, kNumModEnvelopeParams);
    applyRows(&CModuleDispatcher::setTranceGateParam, 8, kNumTranceGateParams);
}
