/*
 * Carries out the steps of a voice's life (start, render, release, end) by looking up the module
 * with the given index at the dispatcher and handing the voice to it. The class keeps no copy of
 * the module pointers, so a missing module is met at the call: actions then do nothing and queries
 * return a neutral value. Oscillator starts also reach the chain of modulation sources behind the
 * oscillator, while its render, release and end address the one oscillator. The combined amplifier
 * calls tick the envelope, set the level and render, in that order.
 */
#include "source/engine/voices/CModuleSetVoices.h"

#include <algorithm>
#include <array>

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/amp/CAmpModule.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/envelopes/CAnalogEnvelope.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/engine/modules/CMasterMixer.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorKinds.h"
#include "source/engine/oscillator/OscillatorVoiceStartRows.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/engine/shaper/CShaperModule.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/engine/voices/voice_t.h"
#include "source/modmatrix/CModEnvelope.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

constexpr int32_t kNumOscillators = 8;
using OscillatorKinds::kGranular;
using OscillatorKinds::kSamplePlayer;

// For each row, the generator modes whose voice starts apply it to the new voice (bit 0 the table
// generator, 1 the sample player, 2 granular; bit 3 any other mode): none for the rows that act
// on the whole oscillator, and a mode's bit only where the row writes something in that mode.
// Looked up for each of the oscillator's rows at every voice start, so kept as a table by row.
constexpr uint8_t kOtherModes = 8;
// Built at compile time. A row that is idle only in the sample player gets 8 + 1 + 4 = 13, so a
// voice start there skips it and the other modes still apply it.
constexpr std::array<uint8_t, COscillator::kNumParameters> kVoiceStartModes = [] {
    constexpr int32_t kWholeOscillatorRows[] = {7,   9,   10,  12,  13,  15,  16,  17,  18,  19,  21,  24,  25,
                                                26,  27,  33,  34,  35,  36,  37,  39,  40,  43,  44,  45,  46,
                                                79,  118, 119, 122, 131, 133, 135, 137, 138, 160};
    std::array<uint8_t, COscillator::kNumParameters> table{};
    for (int32_t row = 0; row < COscillator::kNumParameters; ++row) {
        table[size_t(row)] = kOtherModes;
        for (int32_t mode = 0; mode < 3; ++mode)
            if (!oscapply::rowIdleForListedVoices(row, mode))
                table[size_t(row)] |= uint8_t(1u << mode);
    }
    // Runs after the loop above because it overwrites whole entries, including the kOtherModes
    // bit, so these rows are skipped in every mode.
    for (int32_t row : kWholeOscillatorRows)
        table[size_t(row)] = 0;
    return table;
}();

// Null when the dispatcher has no core; the envelope lookups below then use their fallback index.
CQuorvelPreset* presetsOf(CModuleDispatcher* dispatcher)
{
    CQuorvel* core = dispatcher->getCore();
    return core ? core->getPresetHolder() : nullptr;
}

}  // namespace

// Visits the given oscillator first, then follows modSource from one oscillator to the next. The
// visited marks end the walk when the links form a loop: with 0 fed by 2 and 2 fed by 0, it visits
// 0 and 2 and stops. An index outside 0..7 also ends it, before it can be used on the array.
// Nothing is visited when the first oscillator is missing.
template <typename Visit>
void CModuleSetVoices::forChain(int32_t oscillator, Visit visit)
{
    bool visited[kNumOscillators] = {};
    for (COscillator* osc = dispatcher_->getOscillator(oscillator); osc; osc = osc->modSource) {
        const int32_t index = osc->getIndex();
        if (index < 0 || index >= kNumOscillators || visited[index])
            break;
        visited[index] = true;
        visit(*osc);
    }
}

// ---- Oscillators ----------------------------------------------------------------------------

bool CModuleSetVoices::isModulationSource(int32_t oscillator)
{
    COscillator* osc = dispatcher_->getOscillator(oscillator);
    // A negative modTarget means that the oscillator modulates no other.
    return osc && osc->modTarget >= 0;
}

// Returns the start delay that applies to the voice's envelopes, 0 for anything but a sample
// player. An oscillator without voice memory is left alone.
int32_t CModuleSetVoices::prepareOscillatorVoice(int32_t oscillator, voice_t* voice)
{
    COscillator* osc = dispatcher_->getOscillator(oscillator);
    if (!osc || !osc->voiceMemory)
        return 0;
    osc->setVoiceBuffers(voice->poolPosition, voice);
    // A modulation source gets its buffers and nothing more here: its target's call flags it
    // through the chain. Leaving now also keeps this call from resetting the voice's pitch ratios.
    if (osc->modTarget >= 0)
        return 0;
    voice->pitchRatios[0] = voice->pitchRatios[1] = voice->pitchRatios[2] = 1.0f;
    // The chain begins with this same oscillator, so its buffers are set again, this time after
    // flagVoiceStart.
    forChain(oscillator, [&](COscillator& o) {
        o.flagVoiceStart(voice);
        o.setVoiceBuffers(voice->poolPosition, voice);
    });
    // The stack's delay holds the envelopes back with the samples.
    return osc->generatorMode == kSamplePlayer ? osc->getStackStartDelay() : 0;
}

// Brings the new voice up to date with the parameters of the whole chain, applying only those rows
// that kVoiceStartModes marks for each oscillator's own generator mode.
void CModuleSetVoices::applyOscillatorVoiceParameters(int32_t oscillator, voice_t* voice)
{
    // applyParameter takes a list of voices; a list of one keeps the work to the voice being
    // started.
    voice_t* const list[1] = {voice};
    forChain(oscillator, [&](COscillator& o) {
        if (!o.voiceMemory)
            return;
        o.setVoiceTriggerValue(voice, 0);
        // Lives until the end of the lambda, so the pass spans the whole row loop; an unnamed
        // temporary would end before the loop began.
        const COscillator::VoiceStartPass pass(o);
        const int32_t g = o.generatorMode;
        // Mode 1 gives bit value 2; a mode outside 0..2, such as -1 or 5, gives 8 and is never
        // used as a shift count.
        const uint8_t mode = g >= 0 && g < 3 ? uint8_t(1u << g) : kOtherModes;
        for (int32_t row = 0; row < COscillator::kNumParameters; ++row)
            if (kVoiceStartModes[size_t(row)] & mode)
                o.applyParameter(row, list, 1);
    });
}

void CModuleSetVoices::assignOscillatorVoiceSamples(int32_t oscillator, voice_t* voice)
{
    forChain(oscillator, [&](COscillator& o) {
        // The other generator modes take no zones. The voice's key and velocity must be set before
        // this call, as the zones are chosen from them.
        if (!o.voiceMemory || (o.generatorMode != kSamplePlayer && o.generatorMode != kGranular))
            return;
        // The chord groups of this note take their zones now; their first block would mark
        // them active only after the zone choice had passed them by.
        o.updateChordRatios(voice);
        o.assignVoiceSamples(voice->poolPosition, voice->key, voice->velocity);
    });
}

void CModuleSetVoices::restartOscillatorVoice(int32_t oscillator, voice_t* voice)
{
    forChain(oscillator, [&](COscillator& o) {
        if (o.voiceMemory)
            o.restartVoice(voice);
    });
}

// For each oscillator in the chain the note starts first, then the envelope sequencer, then the
// voice's tables. The frame offset goes to the sequencer alone.
void CModuleSetVoices::startOscillatorVoice(int32_t oscillator, voice_t* voice, int32_t frameOffset)
{
    forChain(oscillator, [&](COscillator& o) {
        if (!o.voiceMemory)
            return;
        o.noteOn(voice);
        o.triggerEnvelopeSequencer(voice->poolPosition, frameOffset, false);
        o.setupVoiceTables(voice);
    });
}

void CModuleSetVoices::renderOscillatorVoice(int32_t oscillator, voice_t* voice, float** buffer, int32_t frames)
{
    // Only the named oscillator writes to the buffer; its modulation sources are not rendered from
    // here. Without voice memory the buffer keeps what it held.
    COscillator* osc = dispatcher_->getOscillator(oscillator);
    if (osc && osc->voiceMemory)
        osc->renderVoice(voice, buffer, frames, false);
}

bool CModuleSetVoices::oscillatorFillsBlock(int32_t oscillator, int32_t frames)
{
    // The oscillator's render writes both channels of a block of up to the dispatcher's size in
    // every path it takes once it has its voice memory.
    const COscillator* osc = dispatcher_->getOscillator(oscillator);
    // False warns that the buffer may keep old content after the render, as with 0 frames or no
    // voice memory.
    return osc && osc->voiceMemory && frames >= 1 && frames <= CModuleDispatcher::kMaxBlockFrames;
}

void CModuleSetVoices::releaseOscillatorVoice(int32_t oscillator, int32_t position, int32_t frameOffset)
{
    COscillator* osc = dispatcher_->getOscillator(oscillator);
    // The release is passed on for the granular envelope only, and by pool position instead of by
    // voice.
    if (osc && osc->voiceMemory)
        osc->onGranularEnvelopeRelease(position, frameOffset);
}

void CModuleSetVoices::endOscillatorVoice(int32_t oscillator, int32_t position)
{
    COscillator* osc = dispatcher_->getOscillator(oscillator);
    if (osc && osc->voiceMemory)
        osc->noteOff(position);
}

// ---- Envelopes and amplifiers ---------------------------------------------------------------

IEnvelope* CModuleSetVoices::envelopeAt(int32_t envelope) const
{
    // Indices 8 to 15 are the modulation envelopes 0 to 7, so 10 is modulation envelope 2. Every
    // other index goes to the voice envelopes unchanged.
    if (envelope >= 8 && envelope < 16)
        return dispatcher_->getModEnvelope(envelope - 8);
    return dispatcher_->getVoiceEnvelope(envelope);
}

void CModuleSetVoices::envelopeNoteOn(int32_t envelope, int32_t position, int32_t frameOffset)
{
    if (IEnvelope* e = envelopeAt(envelope))
        e->noteOn(position, frameOffset);
}

void CModuleSetVoices::envelopeNoteOff(int32_t envelope, int32_t position, int32_t frameOffset)
{
    if (IEnvelope* e = envelopeAt(envelope))
        e->noteOff(position, frameOffset);
}

// Below 8, `use` receives the pointer type that getVoiceEnvelope returns, not the general
// IEnvelope pointer, so a generic lambda is compiled for each type. The pointer may be null and
// `use` must handle that. Both calls must return the same type, since the return type is deduced
// from them.
template <typename Use>
auto CModuleSetVoices::withEnvelope(int32_t envelope, Use use)
{
    if (envelope < 8)
        return use(dispatcher_->getVoiceEnvelope(envelope));
    return use(envelopeAt(envelope));
}

float CModuleSetVoices::tickEnvelope(int32_t envelope, int32_t position, int32_t frames, bool raw, bool& idle)
{
    return withEnvelope(envelope, [&](auto* e) {
        const float level = e ? e->tickVoice(position, frames, raw) : 0.0f;
        // Read after the tick, so an envelope that ends within this block is reported by the same
        // call. A missing envelope counts as idle with level 0.
        idle = !e || e->isIdle(position);
        return level;
    });
}

float CModuleSetVoices::envelopeTick(int32_t envelope, int32_t position, int32_t frames, bool raw)
{
    return withEnvelope(envelope, [&](auto* e) { return e ? e->tickVoice(position, frames, raw) : 0.0f; });
}

bool CModuleSetVoices::envelopeIdle(int32_t envelope, int32_t position)
{
    IEnvelope* e = envelopeAt(envelope);
    return !e || e->isIdle(position);
}

float CModuleSetVoices::envelopeStartLevel(int32_t envelope, int32_t position)
{
    IEnvelope* e = envelopeAt(envelope);
    return e ? e->getStartLevel(position) : 0.0f;
}

bool CModuleSetVoices::envelopeCanFinish(int32_t envelope)
{
    // Only modulation envelopes can answer true: index 9 asks modulation envelope 1, while index 3
    // gives false at once.
    CModEnvelope* e = envelope >= 8 && envelope < 16 ? dispatcher_->getModEnvelope(envelope - 8) : nullptr;
    return e && e->canFinish();
}

int32_t CModuleSetVoices::ampEnvelopeIndex(int32_t amp)
{
    CQuorvelPreset* presets = presetsOf(dispatcher_);
    // Without presets, or for an amplifier outside 0..3, the amplifier uses the envelope of its
    // own number. The source is loaded at each call, so a changed choice shows at the next one.
    return (presets && amp >= 0 && amp < 4) ? presets->ampEnvelopeSource[amp].load() : amp;
}

void CModuleSetVoices::ampNoteOn(int32_t amp, voice_t* voice, float level, int32_t frameOffset)
{
    if (CAmpModule* a = dispatcher_->getAmpModule(amp)) {
        a->countVoiceTrigger(voice->generator);
        a->noteOn(voice, level, frameOffset);
    }
}

void CModuleSetVoices::ampSetVoiceValue(int32_t amp, int32_t position, float level)
{
    if (CAmpModule* a = dispatcher_->getAmpModule(amp))
        a->setVoiceValue(position, level);
}

void CModuleSetVoices::ampRenderVoice(int32_t amp, voice_t* voice, float** buffer, int32_t frames)
{
    if (CAmpModule* a = dispatcher_->getAmpModule(amp))
        a->renderVoice(voice, buffer, frames);
}

namespace {

// Bit 0 stands for buffer[0] and bit 1 for buffer[1]: a result of 2 means that only the second
// channel's peak was measured. Use peaks[i] only where bit i is set. The single | makes sure both
// channels are asked, where || would stop at the first success.
uint32_t measuredPeaksOf(const CAmpModule* a, float* const* buffer, int32_t frames, float (&peaks)[2])
{
    if (!a)
        return 0;
    return (a->measuredPeak(buffer[0], frames, peaks[0]) ? 1u : 0u) |
           (a->measuredPeak(buffer[1], frames, peaks[1]) ? 2u : 0u);
}

}  // namespace

uint32_t CModuleSetVoices::ampMeasuredPeaks(int32_t amp, float* const* buffer, int32_t frames, float (&peaks)[2])
{
    return measuredPeaksOf(dispatcher_->getAmpModule(amp), buffer, frames, peaks);
}

// The separate steps' work, each module looked up once.
uint32_t CModuleSetVoices::ampRenderOnEnvelope(int32_t amp, int32_t envelope, voice_t* voice, int32_t position,
                                               float** buffer, int32_t frames, bool metered, float (&peaks)[2],
                                               bool& ended)
{
    CAmpModule* a = dispatcher_->getAmpModule(amp);
    bool idle = true;
    // The envelope advances even when the amplifier is missing, and `ended` is set before the
    // early return, so such a voice still ends with its envelope.
    const float level = tickEnvelope(envelope, position, frames, true, idle);
    // Asked before the new level is set, so the silence is that of the amplifier's state before
    // this block.
    ended = idle || (a && a->isVoiceSilent(position));
    if (!a)
        return 0;
    a->setVoiceValue(position, level);
    a->renderVoice(voice, buffer, frames);
    return metered ? measuredPeaksOf(a, buffer, frames, peaks) : 0u;
}

// Works like ampRenderOnEnvelope, but lets the amplifier add its output to the bus in the same
// pass when the mixer's gain is steady. `summed` tells the caller whether that happened; when it
// is false, the voice is only in the buffer and still has to be added.
uint32_t CModuleSetVoices::ampRenderIntoSum(int32_t amp, int32_t envelope, voice_t* voice, int32_t position,
                                            float** buffer, int32_t frames, bool metered, float (&peaks)[2],
                                            bool& ended, bool drumKit, float** bus, bool& summed)
{
    CAmpModule* a = dispatcher_->getAmpModule(amp);
    bool idle = true;
    const float level = tickEnvelope(envelope, position, frames, true, idle);
    ended = idle || (a && a->isVoiceSilent(position));
    // Set before the early return, so that a missing amplifier also reports a voice not yet added.
    summed = false;
    if (!a)
        return 0;
    a->setVoiceValue(position, level);
    CMasterMixer* mixer = dispatcher_->getMasterMixer();
    // The gain of 0 is only a start value; takeSteadySumGain fills it in. It is asked last, once
    // there is a bus and a mixer and no fade is about to start. A voice that has ended with
    // fadeCountdown at -1 takes the plain render; one whose countdown is already 0 or more can
    // still go straight to the bus.
    CAmpModule::SteadySum sum{0.0f, bus};
    // A fade that starts after this block's render runs between the amplifier and the sum.
    if (bus && mixer && !(ended && voice->fadeCountdown < 0) && mixer->takeSteadySumGain(drumKit, sum.gain)) {
        a->renderVoice(voice, buffer, frames, &sum);
        summed = true;
    } else {
        a->renderVoice(voice, buffer, frames);
    }
    return metered ? measuredPeaksOf(a, buffer, frames, peaks) : 0u;
}

bool CModuleSetVoices::ampVoiceSilent(int32_t amp, int32_t position)
{
    CAmpModule* a = dispatcher_->getAmpModule(amp);
    // A missing amplifier is not silent, whereas a missing envelope is idle, so here it is the
    // envelope that decides when the voice ends.
    return a && a->isVoiceSilent(position);
}

// ---- Filters --------------------------------------------------------------------------------

int32_t CModuleSetVoices::filterEnvelopeIndex(int32_t filter)
{
    CQuorvelPreset* presets = presetsOf(dispatcher_);
    // Unlike an amplifier, a filter has no envelope of its own number to fall back on, so the
    // fallback is -1.
    return (presets && filter >= 0 && filter < 4) ? presets->filterEnvelopeSource[filter].load() : -1;
}

void CModuleSetVoices::filterNoteOn(int32_t filter, voice_t* voice, int32_t frameOffset)
{
    if (CFilterModule* module = dispatcher_->getFilterModule(filter))
        module->noteOn(voice, frameOffset);
}

void CModuleSetVoices::filterRenderVoice(int32_t filter, voice_t* voice, float** buffer, int32_t frames)
{
    // Without the filter the buffer stays as it came, so the voice passes through unfiltered. The
    // shaper's render below behaves the same way.
    if (CFilterModule* module = dispatcher_->getFilterModule(filter))
        module->renderVoice(voice, buffer[0], buffer[1], frames);
}

// ---- Waveshapers ---------------------------------------------------------------------------

void CModuleSetVoices::shaperNoteOn(int32_t shaper, voice_t* voice)
{
    if (CShaperModule* module = dispatcher_->getShaperModule(shaper))
        module->noteOn(voice);
}

void CModuleSetVoices::shaperRenderVoice(int32_t shaper, voice_t* voice, float** buffer, int32_t frames)
{
    if (CShaperModule* module = dispatcher_->getShaperModule(shaper))
        module->renderVoice(voice, buffer, frames);
}

// ---- Trance gates ---------------------------------------------------------------------------

void CModuleSetVoices::tranceGateApply(int32_t gate, float** buffer, int32_t frames)
{
    // The gate is handed the samples but not the voice. A missing gate or a null buffer leaves the
    // sound ungated.
    if (CTranceGateModule* module = dispatcher_->getTranceGateModule(gate); module && buffer)
        module->applyToVoice(buffer[0], buffer[1], frames);
}

int32_t CModuleSetVoices::tranceGateKeyLow(int32_t gate)
{
    CTranceGateModule* module = dispatcher_->getTranceGateModule(gate);
    // Together with the 127 below, a missing gate spans keys 0 to 127, so a range test with both
    // ends included accepts every one of them.
    return module ? module->getStartNote() : 0;
}

int32_t CModuleSetVoices::tranceGateKeyHigh(int32_t gate)
{
    CTranceGateModule* module = dispatcher_->getTranceGateModule(gate);
    return module ? module->getEndNote() : 127;
}

// ---- Pitch modules --------------------------------------------------------------------------

int32_t CModuleSetVoices::pitchPortaMode(int32_t module)
{
    CPitchModule* p = dispatcher_->getPitchModule(module);
    return p ? p->getPortaMode() : 0;
}

int32_t CModuleSetVoices::pitchSplitKey(int32_t module)
{
    CPitchModule* p = dispatcher_->getPitchModule(module);
    return p ? p->getSplitKey() : 0;
}

float CModuleSetVoices::pitchKeyToFrequency(int32_t module, float key)
{
    CPitchModule* p = dispatcher_->getPitchModule(module);
    // The qualified name selects the interface's own conversion; without it, this method would
    // call itself without end when the module is missing.
    return p ? p->keyToFrequency(key) : IVoiceModules::pitchKeyToFrequency(module, key);
}

void CModuleSetVoices::pitchNoteOnGlide(int32_t module, voice_t* voice)
{
    if (CPitchModule* p = dispatcher_->getPitchModule(module))
        p->initVoicePitch(voice, true);
}

void CModuleSetVoices::pitchNoteOn(int32_t module, voice_t* voice, int32_t frameOffset)
{
    if (CPitchModule* p = dispatcher_->getPitchModule(module))
        p->noteOn(voice, frameOffset);
}

void CModuleSetVoices::pitchNoteOff(int32_t module, voice_t* voice, int32_t frameOffset)
{
    if (CPitchModule* p = dispatcher_->getPitchModule(module))
        p->noteOff(voice, frameOffset);
}

void CModuleSetVoices::pitchSetVoiceKey(int32_t module, voice_t* voice, int32_t key, int32_t frameOffset)
{
    // The key is passed as the point the glide starts from; voice->key is not written here.
    if (CPitchModule* p = dispatcher_->getPitchModule(module))
        p->startGlideFromKey(voice, float(key), frameOffset);
}

void CModuleSetVoices::pitchRetriggerVoice(int32_t module, voice_t* voice, int32_t frameOffset)
{
    if (CPitchModule* p = dispatcher_->getPitchModule(module))
        p->retriggerVoicePitch(voice, frameOffset);
}

int32_t CModuleSetVoices::pitchCountVoicesAboveSplit(int32_t module)
{
    CPitchModule* p = dispatcher_->getPitchModule(module);
    return p ? p->countVoicesAboveSplit() : 0;
}

void CModuleSetVoices::pitchRenderVoice(int32_t module, voice_t* voice, int32_t frames)
{
    if (CPitchModule* p = dispatcher_->getPitchModule(module))
        p->renderVoice(voice, frames);
}

void CModuleSetVoices::pitchSetBend(int32_t module, float value)
{
    // Takes no voice: the bend is set on the module, not on a single note.
    if (CPitchModule* p = dispatcher_->getPitchModule(module))
        p->setPitchBend(value);
}

// The drum calls from here on use the drum kit module without a null test, so the dispatcher must
// have one before any of them is made.
bool CModuleSetVoices::drumSlotHasSample(int32_t slot) { return dispatcher_->getDrumKitModule()->slotHasSample(slot); }

void CModuleSetVoices::drumTriggerVoice(voice_t* voice, float velocity, float a, float b, float c,
                                        int32_t frameOffset)
{
    dispatcher_->getDrumKitModule()->triggerVoice(voice, velocity, a, b, c, frameOffset);
}

void CModuleSetVoices::drumRenderVoice(voice_t* voice, float** buffer, int32_t frames)
{
    dispatcher_->getDrumKitModule()->renderVoice(voice, buffer, frames);
}

bool CModuleSetVoices::drumVoiceFinished(voice_t* voice)
{
    return dispatcher_->getDrumKitModule()->isVoiceFinished(voice);
}

void CModuleSetVoices::drumReleaseVoice(voice_t* voice, int32_t frameOffset)
{
    dispatcher_->getDrumKitModule()->releaseVoice(voice, frameOffset);
}
