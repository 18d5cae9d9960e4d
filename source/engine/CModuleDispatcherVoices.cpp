// Voice set-up in every module of a generator, and the per-voice programs the render step runs.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/dsp/PeakLevel.h"
#include "source/engine/modules/CMasterMixer.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/shaper/CShaperModule.h"
#include "source/engine/voices/CVoicePool.h"
#include "source/fx/CFXManager.h"
#include "source/modmatrix/CModEnvelope.h"
#include "source/modmatrix/CModHandler.h"

namespace {

constexpr int32_t kNumPerVoiceEnvelopes = 8;
constexpr int32_t kNumModEnvelopes = 8;  // envelope indexes 8..15
constexpr int32_t kFirstOscillatorEnvelope = 1000;
constexpr int32_t kPortaPoly = 2;
constexpr int32_t kPortaPolyLegato = 3;
constexpr int64_t kSingleVoiceGlideMs = 50;
constexpr float kMeterScale = 0.15848932f;  // -16 dB
// Drum-sequencer voices carry their own tag, so that arpeggiator 0's releases leave them.
constexpr int32_t kDrumSequencerTag = 3000;

float limitedFrequency(float hz)
{
    // Written as a negated comparison so that a NaN also ends up at 1 Hz.
    if (!(hz > 1.0f))
        return 1.0f;
    return std::min(hz, 22050.0f);
}

// A bus's input and a voice's buffer are apart: the sum needs no overlap check.
void addInto(float** destination, float** source, int32_t frames)
{
    // A bus without a buffer just receives nothing.
    if (!destination)
        return;
    for (int32_t c = 0; c < 2; ++c) {
        float* __restrict to = destination[c];
        const float* __restrict from = source[c];
        for (int32_t i = 0; i < frames; ++i)
            to[i] += from[i];
    }
}

}  // namespace

GeneratorSlot& CModuleDispatcher::slotOfVoice(voice_t* voice)
{
    // Tested before the clamp: a drum voice's generator is kDrumGenerator, which the clamp would
    // turn into an oscillator.
    if (voice->drumVoice)
        return slots_[kDrumGenerator];
    return slots_[std::clamp(voice->generator, 0, kNumOscillators - 1)];
}

// ---- Voice set-up ---------------------------------------------------------------------------

void CModuleDispatcher::markSendEntriesFresh(voice_t* voice)
{
    auto* entries = static_cast<ProcessingEntry*>(voice->routeBlock);
    if (!entries)
        return;
    for (int32_t e = 0; e < kRoutingBlockEntries && entries[e].kind != kEntryEnd; ++e)
        if (entries[e].kind == kEntrySend) {
            // fresh makes renderSendEntry jump to the route's level where it would otherwise glide
            // there. The gain left at this pool position by an earlier voice is wiped, so no ramp
            // can begin from it.
            entries[e].fresh = 1;
            entries[e].lastGain[voice->poolPosition] = 0.0f;
        }
}

// The source is a drum slot when drum is set and an oscillator otherwise. Only active envelopes
// enabled for that source start.
void CModuleDispatcher::startModEnvelopes(bool drum, int32_t source, int32_t position, int32_t frameOffset)
{
    for (auto& envelope : modEnvelopes_)
        if (envelope->isActive() && envelope->isSourceEnabled(drum, source))
            envelope->noteOn(position, frameOffset);
}

void CModuleDispatcher::startOscillatorVoice(voice_t* voice, int32_t frameOffset, const void* /*chord*/)
{
    // A voice start writes the oscillator settings that the setters on other threads write too.
    lockWorkerForVoices();
    // The unlock sits in a destructor so that the early return for modulation sources gives the
    // lock back too.
    struct WorkerUnlock {
        Core::Threads::Lock& lock;
        ~WorkerUnlock() { Core::Threads::unlock(lock); }
    } workerUnlock{workerLock_};
    const int32_t g = voice->generator;
    const int32_t position = voice->poolPosition;
    GeneratorSlot& slot = slots_[g];
    // The order matters from here on: MIDI sources, envelopes and LFOs start first, then
    // processVoice runs the matrix for this voice, and only then are the oscillator's voice
    // parameters applied.
    midiSources_->startVoice(position, voice->velocity, voice->key);
    markSendEntriesFresh(voice);
    // d delays the voice's sound. It is added to the frame offset for the envelopes, LFOs, pitch
    // module and amplifiers, while the matrix, the filters and the oscillator start get the plain
    // offset.
    const int32_t d = voiceModules_->prepareOscillatorVoice(g, voice);
    // An oscillator that serves only as a modulation source needs no envelopes, amplifiers or
    // filters, so its voice is done here.
    if (voiceModules_->isModulationSource(g))
        return;
    for (int32_t e = 0; e < kNumPerVoiceEnvelopes; ++e)
        voiceModules_->envelopeNoteOn(e, position, frameOffset + d);
    startModEnvelopes(false, g, position, frameOffset + d);
    startLFOs(false, g, position, frameOffset + d);

    voice->displayRecord = &slot;
    modHandler_->processVoice(voice, frameOffset);

    voiceModules_->applyOscillatorVoiceParameters(g, voice);
    voice->startedThisBlock = 1;
    // Enabled layers are packed and closed with a null: with layers 0 and 2 enabled the list is
    // layer 0, layer 2, null. The voice points at the slot's own layers, not at copies.
    int32_t layers = 0;
    for (const ChorderLayer& layer : slot.layers)
        if (layer.enabled)
            voice->chorderLayers[layers++] = &layer;
    voice->chorderLayers[layers] = nullptr;
    voiceModules_->assignOscillatorVoiceSamples(g, voice);
    voice->sampleDelay = d;

    // Equal temperament: key 69 gives 13.75 * 2^(60 / 12) = 440 Hz. This stands only for a
    // generator without an assigned pitch module; otherwise the module's own key mapping replaces
    // it below.
    voice->baseFrequency = limitedFrequency(13.75f * std::exp2(float(voice->key - 9) / 12.0f));
    bool glided = false;
    // Without an assigned pitch module the mode is 0, so neither of the two gliding modes applies.
    const int32_t mode = slot.pitchAssigned && slot.pitchModule ? voiceModules_->pitchPortaMode(slot.pitchIndex) : 0;
    const bool polyMode = mode == kPortaPoly || mode == kPortaPolyLegato;
    const int32_t split = voiceModules_->pitchSplitKey(slot.pitchIndex);
    if (slot.pitchAssigned && slot.pitchModule) {
        const int32_t p = slot.pitchIndex;
        voiceModules_->pitchNoteOnGlide(p, voice);
        voice->pitchModule = p;
        voice->portaMode = mode;
        voiceModules_->pitchNoteOn(p, voice, frameOffset + d);
        voice->baseFrequency = limitedFrequency(voiceModules_->pitchKeyToFrequency(p, float(voice->key)));
        bool glide = false;
        if (mode == kPortaPoly) {
            glide = voice->key >= split;
        } else if (mode == kPortaPolyLegato) {
            const int64_t now = totalFrames_ * 1000 / int64_t(kEngineRate);
            // A voice that is alone above the split sets the time mark and does not glide. If it
            // started at 1000 ms, a key at 1030 ms counts as part of the same chord and does not
            // glide either, while one at 1200 ms does, since 50 ms have passed.
            if (voiceModules_->pitchCountVoicesAboveSplit(p) == 1)
                slot.singleVoiceTime = now;
            else
                glide = now - slot.singleVoiceTime >= kSingleVoiceGlideMs && voice->key >= split;
        }
        // A negative lastPitchKey means there is no earlier key to glide from, and the same key
        // again has no distance to cover. The voice is restarted first and then set to the old
        // key: after 60, a new 64 begins at 60.
        if (glide && slot.lastPitchKey >= 0 && slot.lastPitchKey != voice->key) {
            voiceModules_->restartOscillatorVoice(g, voice);
            voiceModules_->pitchSetVoiceKey(p, voice, slot.lastPitchKey, 0);
            glided = true;
        }
    }
    voice->startFrequency = voice->baseFrequency;
    // Skipped after a glide, which has already restarted the voice and placed it on its starting
    // key.
    if (!glided)
        voiceModules_->restartOscillatorVoice(g, voice);

    startAmplifiers(voice, slot, frameOffset + d);
    // In the two gliding modes a key below the split is not remembered. With the split at 60, the
    // keys 64, 40, 67 make 67 glide from 64, not from 40.
    if (!(polyMode && voice->key < split))
        slot.lastPitchKey = voice->key;
    startFilters(voice, slot, frameOffset);
    startShapers(voice, slot);
    oscillators_[g]->addActiveVoice(position);
    voiceModules_->startOscillatorVoice(g, voice, frameOffset);
    lastStartedVoice_ = position;
}

void CModuleDispatcher::startAmplifiers(voice_t* voice, GeneratorSlot& slot, int32_t delayed)
{
    const route_t* route = slot.routeTable ? findRouteEntry(kRouteAmp, slot.routeTable) : nullptr;
    // An amplifier route naming no amplifier counts as absent.
    const bool one = route && route->index >= 0 && route->index < 4;
    // With a usable amplifier route only that amplifier starts; without one all four do. Envelope
    // index 12 is used as it is, 1003 belongs to an oscillator and starts at level 0, and 40 falls
    // back to the envelope with the amplifier's own number.
    for (int32_t a = 0; a < 4; ++a) {
        if (one && a != route->index)
            continue;
        const int32_t e = voiceModules_->ampEnvelopeIndex(a);
        // An oscillator's published value starts at 0; any index naming neither a per-voice
        // nor a modulation envelope takes the amplifier's own one.
        const bool oscillatorValue = e >= kFirstOscillatorEnvelope && e < kFirstOscillatorEnvelope + kNumOscillators;
        const int32_t envelope = (e >= 0 && e < kNumPerVoiceEnvelopes + kNumModEnvelopes) ? e : a;
        const float level = oscillatorValue ? 0.0f : voiceModules_->envelopeStartLevel(envelope, voice->poolPosition);
        voiceModules_->ampNoteOn(a, voice, level, delayed);
    }
}

void CModuleDispatcher::startFilters(voice_t* voice, GeneratorSlot& slot, int32_t frameOffset)
{
    if (!slot.routeTable)
        return;
    for (int32_t r = 0; r < kRouteTableUsed && slot.routeTable[r].kind != kRouteEnd; ++r) {
        const route_t& route = slot.routeTable[r];
        if (route.kind != kRouteFilter || route.index < 0 || route.index >= 4)
            continue;
        // A filter whose route is off still gets its note-on, but is not told that this voice is
        // active.
        if (route.flag.on)
            filters_[route.index]->addActiveVoice(voice->poolPosition);
        voiceModules_->filterNoteOn(route.index, voice, frameOffset);
    }
}

void CModuleDispatcher::startShapers(voice_t* voice, const GeneratorSlot& slot)
{
    // The mask comes from the last published rebuild, so it matches the shaper entries in the live
    // blocks.
    for (int32_t s = 0; s < 4; ++s)
        if (slot.shaperMask & (1u << s))
            voiceModules_->shaperNoteOn(s, voice);
}

voice_t* CModuleDispatcher::startDrumVoice(int32_t key, float velocity, int32_t frameOffset, float a, float b,
                                           float c, int32_t sourceTag, int32_t arpIndex)
{
    // The drum slot repeats every twelve keys: key 37 plays slot 1. Checking for a sample before
    // allocating means that an empty slot takes no voice from the pool.
    if (key < 0 || key > 127 || !voiceModules_->drumSlotHasSample(key % 12))
        return nullptr;
    voice_t* voice = pool_->AllocateVoice(kDrumGenerator, kNumVoices, 0);
    if (!voice)
        return nullptr;
    voice->key = key;
    voice->playedKey = key;
    // -1 stands for not released; releaseVoicesOfInactiveGenerators sets 0 when it lets a voice
    // go.
    voice->releaseFrame = -1;
    voice->velocity = velocity;
    voice->generator = kDrumGenerator;
    // A note that begins 32 frames into the block starts with age -32, so that age 0 falls on its
    // first frame.
    voice->age = -frameOffset;
    voice->released = 0;
    voice->finished = 0;
    voice->noteSerial = noteSerial_;
    voice->sourceTag = sourceTag;
    voice->arpIndex = arpIndex;
    voice->chorderLayers[0] = nullptr;
    voice->drumVoice = 1;
    voice->zoneGain = 1.0f;
    voice->pairGain[0] = voice->pairGain[1] = voice->pairGain[2] = 1.0f;
    startDrumVoiceOn(voice, key, velocity, frameOffset, a, b, c);
    return voice;
}

void CModuleDispatcher::startDrumVoiceOn(voice_t* voice, int32_t key, float velocity, int32_t frameOffset, float a,
                                         float b, float c)
{
    GeneratorSlot& drums = slots_[kDrumGenerator];
    midiSources_->startVoice(voice->poolPosition, velocity, key);
    voice->drumSlot = key % 12;
    // The block has to be set before the next line, which marks the sends of the block the voice
    // points to.
    voice->routeBlock = getRoutingBlock(kNumOscillators + voice->drumSlot);
    markSendEntriesFresh(voice);
    voice->displayRecord = &drums;
    startModEnvelopes(true, voice->drumSlot, voice->poolPosition, frameOffset);
    startLFOs(true, voice->drumSlot, voice->poolPosition, frameOffset);
    modHandler_->processVoice(voice, frameOffset);
    startShapers(voice, drums);
    lastStartedVoice_ = voice->poolPosition;
    // Runs after the matrix and the shapers' note-on, so the drum player starts with this voice's
    // modulation already processed.
    voiceModules_->drumTriggerVoice(voice, velocity, a, b, c, frameOffset);
    // The slot is read back after the trigger, which gets the voice and may change it. The block
    // is looked up again so that it always belongs to the slot the voice ends up with.
    voice->drumSlot = std::clamp(voice->drumSlot, 0, kNumDrumSlots - 1);
    voice->routeBlock = getRoutingBlock(kNumOscillators + voice->drumSlot);
    // The voice itself is passed along so that it is spared when others on the same player voice
    // are ended.
    pool_->endDrumVoicesSharingPlayerVoice(voice->playerVoice, voice);
    pool_->sortActiveVoices();
    pool_->addToGeneratorList(voice, kDrumGenerator);
    drums.lastVoice = voice->poolPosition;
}

void CModuleDispatcher::onDrumStep(int32_t slot, float velocity, float a, float b, float c, int32_t frameOffset,
                                   bool restart, int32_t chokeGroup, float /*gain*/)
{
    const bool valid = slot >= 0 && slot < kNumDrumSlots;
    CDrumKitModule& kit = *drumKit_;
    // Remembered so that the temporary change below can be undone. An invalid slot never reaches
    // the kit.
    const int32_t voiceMode = valid ? kit.getSlotVoiceMode(slot) : 1;
    ++noteSerial_;
    if (valid && kit.isActive()) {
        // A retrigger, or a step while the slot's marked voice still sounds, cuts that voice:
        // the slot plays monophonic for this one start. The player keeps no choke group or
        // slot gain, so those arguments only decide the mark below.
        const int32_t current = kit.getCurrentVoice(slot);
        // State 1 is the mark set after an earlier start: it asks for that voice to be cut by the
        // slot's next step.
        const bool markedSounding =
            !kit.CMultiSlotSamplePlayer::isVoiceFinished(current) && kit.getVoiceState(slot, current) == 1;
        if (restart || markedSounding)
            kit.setSlotVoiceMode(slot, 0);
        // The slot number serves as the key, and startDrumVoice takes it modulo 12 to find the
        // slot again.
        startDrumVoice(slot, velocity, frameOffset, a, b, c, kDrumSequencerTag, -1);
        // By now the current voice is the new one. A choke group other than 0, or a restart, marks
        // it, so the next step on this slot cuts it if it still sounds; otherwise the mark is
        // cleared.
        kit.setVoiceState(slot, kit.getCurrentVoice(slot), (chokeGroup != 0 || restart) ? 1 : 0);
        // The slot's own mode comes back whether or not a voice was started.
        kit.setSlotVoiceMode(slot, voiceMode);
    }
    // The first drum slot drives the effects' side chains whether the kit sounds or not.
    if (slot == 0)
        fxManager_->sendValueToSideChains(frameOffset);
}

// ---- Per-voice rendering --------------------------------------------------------------------

void CModuleDispatcher::renderVoice(voice_t* voice, int32_t frames)
{
    auto* entries = static_cast<ProcessingEntry*>(voice->routeBlock);
    if (!entries) {
        // A voice started without a routing block only counts down a running fade.
        if (voice->fadeCountdown >= 0) {
            // With 100 frames left and blocks of 64, the counter goes to 36 and then to -28, and
            // the voice is finished in the second block.
            voice->fadeCountdown -= frames;
            if (voice->fadeCountdown < 1)
                pool_->markVoiceFinished(voice->poolPosition);
        }
    } else {
        GeneratorSlot& slot = slotOfVoice(voice);
        // Voices of one generator share this buffer and render one after another, so what the
        // previous voice left must be cleared or overwritten.
        float** buffer = slotBuffers_[voice->drumVoice ? kDrumGenerator : std::clamp(voice->generator, 0, 7)];
        // The pitch entry, when it leads, leaves the buffer alone; an oscillator that fills the
        // whole block makes the clear redundant.
        const ProcessingEntry& source = entries[entries[0].kind == kEntryPitch ? 1 : 0];
        // Oscillator indexes in range use the answer that resolveVoiceSources stored for the
        // block; others are asked for directly.
        const auto fills = [&] {
            return source.index >= 0 && source.index < kNumOscillators
                       ? voiceSources_.oscillatorFillsBlock[source.index]
                       : voiceModules_->oscillatorFillsBlock(source.index, frames);
        };
        // The clear is skipped only if the source is an oscillator that writes to this very buffer
        // and fills the whole block. In all other cases rendered sound would be mixed with
        // leftovers.
        if (source.kind != kEntryOscillator || source.buffer != buffer || !fills()) {
            std::memset(buffer[0], 0, sizeof(float) * size_t(frames));
            std::memset(buffer[1], 0, sizeof(float) * size_t(frames));
        }
        bool stop = false;
        // The end entry stops the program without a call of its own.
        for (int32_t e = 0; e < kRoutingBlockEntries && !stop && entries[e].kind != kEntryEnd; ++e) {
            const int32_t kind = entries[e].kind;
            // An amplifier, its strip and the output of that strip in one pass where they can.
            if (kind == kEntryAmp && e + 2 < kRoutingBlockEntries) {
                // The bound on e above covers both entries read ahead, the strip and the output.
                ProcessingEntry& strip = entries[e + 1];
                if (float** bus = steadySumBusAfter(entries[e], strip, entries[e + 2], voice)) {
                    // True means the amplified signal is already on the bus, so strip and output
                    // are skipped: from entry 3 the loop goes to 6. False means only the amplifier
                    // has run, and the loop goes on with the strip at 4.
                    if (renderAmpEntry(entries[e], voice, frames, bus, strip.kind == kEntryDrumKitStrip))
                        e += 2;
                    continue;
                }
            }
            if ((kind == kEntryOscillatorStrip || kind == kEntryDrumKitStrip) && e + 1 < kRoutingBlockEntries &&
                renderStripIntoOutput(entries[e], entries[e + 1], voice, frames)) {
                // The output entry was handled together with the strip; running it again would add
                // the voice twice.
                ++e;
                continue;
            }
            runEntry(entries[e], voice, slot, frames, stop);
        }
    }
}

// Inline in renderVoice, its only caller: a call per entry was a good part of the program's cost.
[[gnu::always_inline]] inline void CModuleDispatcher::runEntry(ProcessingEntry& entry, voice_t* voice,
                                                               GeneratorSlot& slot, int32_t frames, bool& stop)
{
    float** buffer = entry.buffer;
    switch (entry.kind) {
    case kEntryOscillator:
        voiceModules_->renderOscillatorVoice(entry.index, voice, buffer, frames);
        // Muting clears the result after rendering, so the voice keeps advancing and is in the
        // right place when the mute is lifted.
        if (slot.muted) {
            std::memset(buffer[0], 0, sizeof(float) * size_t(frames));
            std::memset(buffer[1], 0, sizeof(float) * size_t(frames));
        }
        break;
    case kEntryAmp:
        renderAmpEntry(entry, voice, frames);
        break;
    case kEntryPitch:
        voice->pitchProcessed = slot.pitchAssigned ? 1 : 0;
        // The entry exists even if the pitch route is off, so the flag decides here whether
        // anything is computed.
        if (slot.pitchAssigned)
            voiceModules_->pitchRenderVoice(entry.index, voice, frames);
        break;
    case kEntryFilter: {
        const int32_t fe = entry.index >= 0 && entry.index < 4 ? voiceSources_.filterEnvelopeIndex[entry.index]
                                                               : voiceModules_->filterEnvelopeIndex(entry.index);
        // Reset for each filter entry, so a filter without a valid envelope does not see the value
        // of the filter before it.
        voice->filterEnvelopeValue = 0.0f;
        if (fe >= 0 && fe < kNumPerVoiceEnvelopes + kNumModEnvelopes)
            voice->filterEnvelopeValue = voiceModules_->envelopeTick(fe, voice->poolPosition, frames, false);
        voiceModules_->filterRenderVoice(entry.index, voice, buffer, frames);
        break;
    }
    case kEntryShaper:
        // The index needs no check, as compileRoute only lets 0 to 3 through. A shaper that was
        // switched off is skipped at once, without waiting for a rebuild.
        if (shapers_[entry.index]->isActive())
            voiceModules_->shaperRenderVoice(entry.index, voice, buffer, frames);
        break;
    case kEntryOutput:
        renderOutputEntry(entry, voice, frames);
        break;
    case kEntrySend:
        if (entry.enabled)
            renderSendEntry(entry, voice, frames);
        break;
    case kEntryDrumKit:
        voiceModules_->drumRenderVoice(voice, buffer, frames);
        // A muted drum slot stays audible for a preview voice. As with oscillators, rendering goes
        // on and only the result is cleared.
        if (slots_[kDrumGenerator].drumSlotMuted[std::clamp(voice->drumSlot, 0, kNumDrumSlots - 1)] && !voice->preview) {
            std::memset(buffer[0], 0, sizeof(float) * size_t(frames));
            std::memset(buffer[1], 0, sizeof(float) * size_t(frames));
        }
        // A running fade has a countdown of 0 or more and must not be started over, or the voice
        // would never end.
        if (voiceModules_->drumVoiceFinished(voice) && voice->fadeCountdown < 0)
            startFade(voice);
        break;
    case kEntryGain:
        renderGainEntry(entry, voice, frames);
        break;
    case kEntryTranceGate:
        voiceModules_->tranceGateApply(entry.index, buffer, frames);
        break;
    case kEntryOscillatorStrip:
        mixer_->renderOscillatorSum(buffer, frames);
        break;
    case kEntryDrumKitStrip:
        mixer_->renderDrumKitSum(buffer, frames);
        break;
    default:
        // A kind not known here ends the voice's program, and the entries behind it are not run.
        stop = true;
        break;
    }
}

void CModuleDispatcher::startFade(voice_t* voice)
{
    // The number of frames in which applyFade brings the gain from 1 down to 0: a step of 1/256
    // gives 256. The step has to be above zero.
    voice->fadeCountdown = int32_t(1.0 / double(voice->fadeStep));
}

// Stores once per block the answers that are the same for all voices. It has to run before the
// voices are rendered, with the same frame count, because renderVoice and the entry methods read
// these values without asking again.
void CModuleDispatcher::resolveVoiceSources(int32_t frames)
{
    for (int32_t g = 0; g < kNumOscillators; ++g)
        voiceSources_.oscillatorFillsBlock[g] = voiceModules_->oscillatorFillsBlock(g, frames);
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t e = voiceModules_->ampEnvelopeIndex(k);
        voiceSources_.ampEnvelopeIndex[k] = e;
        const bool oscillatorValue = e >= kFirstOscillatorEnvelope && e < kFirstOscillatorEnvelope + kNumOscillators;
        // With an oscillator's value as the level, k is only a filler: renderAmpEntry handles that
        // case before it looks at this field.
        voiceSources_.ampEnvelope[k] = oscillatorValue ? k : ampEnvelopeFollowed(k, e);
        voiceSources_.filterEnvelopeIndex[k] = voiceModules_->filterEnvelopeIndex(k);
    }
}

int32_t CModuleDispatcher::ampEnvelopeFollowed(int32_t amp, int32_t e)
{
    // An index naming no per-voice envelope takes the amplifier's own one, and so does a
    // modulation envelope that never ends by itself: it could not end the voice.
    const bool followsModEnvelope = e >= kNumPerVoiceEnvelopes && e < kNumPerVoiceEnvelopes + kNumModEnvelopes &&
                                    voiceModules_->envelopeCanFinish(e);
    // Index 5 is taken as it is. Index 10 is taken if that modulation envelope can finish, and
    // otherwise the amplifier's own number is used, as it is for 40.
    return (e >= 0 && e < kNumPerVoiceEnvelopes) || followsModEnvelope ? e : amp;
}

// Inline in renderVoice as well: it runs once per voice and block.
[[gnu::always_inline]] inline bool CModuleDispatcher::renderAmpEntry(ProcessingEntry& entry, voice_t* voice,
                                                                     int32_t frames, float** sumBus, bool drumKit)
{
    // Tells renderVoice whether the signal already went to the bus. It stays false without a bus
    // or with an oscillator as the level source.
    bool summed = false;
    const int32_t a = entry.index;
    const int32_t position = voice->poolPosition;
    const bool resolved = a >= 0 && a < 4;
    const int32_t e = resolved ? voiceSources_.ampEnvelopeIndex[a] : voiceModules_->ampEnvelopeIndex(a);
    const bool metered = entry.leftMeter || entry.rightMeter;
    // The amplifier measures the same block for the mixer's meter: taken from there, once.
    float peaks[2] = {};
    // One bit per channel, 1 for left and 2 for right, set where peaks holds a usable value.
    uint32_t measured = 0;
    if (e >= kFirstOscillatorEnvelope && e < kFirstOscillatorEnvelope + kNumOscillators) {
        const float level = voiceModules_->oscillatorEnvelopeValue(e - kFirstOscillatorEnvelope, position);
        // The level has to be in place before the amplifier renders. No envelope is followed in
        // this branch, so it never starts a fade.
        voiceModules_->ampSetVoiceValue(a, position, level);
        voiceModules_->ampRenderVoice(a, voice, entry.buffer, frames);
        if (metered)
            measured = voiceModules_->ampMeasuredPeaks(a, entry.buffer, frames, peaks);
    } else {
        const int32_t envelope = resolved ? voiceSources_.ampEnvelope[a] : ampEnvelopeFollowed(a, e);
        bool ended = false;
        measured = sumBus ? voiceModules_->ampRenderIntoSum(a, envelope, voice, position, entry.buffer, frames,
                                                            metered, peaks, ended, drumKit, sumBus, summed)
                          : voiceModules_->ampRenderOnEnvelope(a, envelope, voice, position, entry.buffer, frames,
                                                               metered, peaks, ended);
        // The amplifier's render does not read the fade: starting it after the render is alike.
        if (ended && voice->fadeCountdown < 0)
            startFade(voice);
    }
    if (!metered)
        return summed;
    // Peaks are added, not stored, so voices on the same meter build up one sum. A channel the
    // amplifier did not measure is scanned here.
    if (entry.leftMeter)
        *entry.leftMeter += ((measured & 1u) ? peaks[0] : peakSkippingNaN(entry.buffer[0], frames)) * kMeterScale;
    if (entry.rightMeter)
        *entry.rightMeter += ((measured & 2u) ? peaks[1] : peakSkippingNaN(entry.buffer[1], frames)) * kMeterScale;
    return summed;
}

float** CModuleDispatcher::steadySumBusAfter(const ProcessingEntry& amp, const ProcessingEntry& strip,
                                             const ProcessingEntry& output, const voice_t* voice)
{
    // renderStripIntoOutput's conditions, less the mixer's own (its gain and meters), which the
    // amplifier step asks for.
    if ((strip.kind != kEntryOscillatorStrip && strip.kind != kEntryDrumKitStrip) || amp.buffer != strip.buffer ||
        output.kind != kEntryOutput || output.index >= kDrumOutputBase || !output.enabled ||
        output.buffer != strip.buffer)
        return nullptr;
    // A fade not yet applied in this block has to act on the buffer before the output adds it to
    // the bus, which a single pass would leave no room for.
    if (voice->fadeCountdown >= 0 && voice->lastFadedBlock != subBlockCopy_)
        return nullptr;
    // May be null if there is no buffer; renderVoice then runs the three entries one by one.
    return fxManager_->getBusInputBuffer(output.index);
}

void CModuleDispatcher::applyFade(voice_t* voice, float** buffer, int32_t frames)
{
    // Sends and the output of a voice share one buffer and each call this. The first call in a
    // block applies the fade and the block mark stops the others, which would otherwise multiply
    // the gain in again.
    if (voice->fadeCountdown < 0 || voice->lastFadedBlock == subBlockCopy_)
        return;
    for (int32_t i = 0; i < frames; ++i) {
        // With a step of 0.25 and a countdown of 3 the frames get 0.75, 0.5, 0.25 and then 0.
        const float gain = std::clamp(float(voice->fadeCountdown) * voice->fadeStep, 0.0f, 1.0f);
        buffer[0][i] *= gain;
        buffer[1][i] *= gain;
        // Held at 0: a voice whose end waits for the parameter lock must stay silent.
        if (voice->fadeCountdown > 0)
            --voice->fadeCountdown;
    }
    voice->lastFadedBlock = subBlockCopy_;
    // At 0 the voice is reported as finished. Should it be rendered once more, the countdown is
    // still 0, so the block is silenced and the voice reported again.
    if (voice->fadeCountdown > 0)
        return;
    pool_->markVoiceFinished(voice->poolPosition);
    if (!voice->drumVoice && voice->generator >= 0 && voice->generator < kNumOscillators)
        voiceModules_->endOscillatorVoice(voice->generator, voice->poolPosition);
}

void CModuleDispatcher::renderOutputEntry(ProcessingEntry& entry, voice_t* voice, int32_t frames)
{
    // Does nothing if a send of this voice has already applied the fade in this block.
    applyFade(voice, entry.buffer, frames);
    const int32_t target = entry.index;
    if (target >= kDrumOutputBase) {
        // Targets from kDrumOutputBase up are the drum outputs: kDrumOutputBase + 2 is pair 2.
        const int32_t route = target - kDrumOutputBase;
        if (float** pair = route < kNumDrumOutputs ? fxManager_->getRouteBuffer(route) : nullptr) {
            addInto(pair, entry.buffer, frames);
            fxManager_->markRouteUsed(route);
        }
    } else if (entry.enabled) {
        addInto(fxManager_->getBusInputBuffer(target), entry.buffer, frames);
    } else {
        fxManager_->mixVoiceIntoBus(target, entry.buffer, frames);
    }
}

bool CModuleDispatcher::renderStripIntoOutput(ProcessingEntry& strip, ProcessingEntry& output, voice_t* voice,
                                              int32_t frames)
{
    // Each early return leaves the buffer as it was, and renderVoice relies on that: after false
    // it runs strip and output as separate entries.
    if (output.kind != kEntryOutput || output.index >= kDrumOutputBase || !output.enabled ||
        output.buffer != strip.buffer)
        return false;
    // A fade still to apply in this block runs between the two.
    if (voice->fadeCountdown >= 0 && voice->lastFadedBlock != subBlockCopy_)
        return false;
    float** bus = fxManager_->getBusInputBuffer(output.index);
    return bus && mixer_->addSteadySumInto(strip.kind == kEntryDrumKitStrip, strip.buffer, bus, frames);
}

void CModuleDispatcher::renderSendEntry(ProcessingEntry& entry, voice_t* voice, int32_t frames)
{
    applyFade(voice, entry.buffer, frames);
    // busKind 0 marks the extra route one past the send targets, which goes to bus 6.
    float** destination = entry.busKind ? fxManager_->getSendInputBuffer(entry.index) : fxManager_->getBusInputBuffer(6);
    const int32_t position = voice->poolPosition;
    const double target = entry.routeGain ? double(*entry.routeGain) : 0.0;
    // Each call covers 5% of the remaining distance: from 0 towards 1 it gives 0.05, then 0.0975.
    // The tiny constant keeps a gain decaying to 0 from reaching denormal numbers. The value
    // belongs to the entry, so it advances with each voice that runs it.
    entry.smoothedGain = entry.fresh ? target : entry.smoothedGain + 1e-19 + (target - entry.smoothedGain) * 0.05;
    const float s = float(entry.smoothedGain);
    const float amount = entry.target ? entry.amount[position] : 0.0f;
    const float offset = entry.target ? entry.offset[position] : 0.0f;
    // A positive amount moves the gain towards 1 and a negative one towards 0: a gain of 0.4
    // becomes 0.7 with amount 0.5 and 0.2 with -0.5. The offset is added afterwards, and the
    // result stays within 0 to 1.
    const float g = std::clamp((amount > 0.0f ? s + (1.0f - s) * amount : s + amount * s) + offset, 0.0f, 1.0f);
    if (entry.fresh) {
        // With the last gain equal to the new one the first block has no ramp.
        entry.lastGain[position] = g;
        entry.fresh = 0;
    }
    const float u = entry.lastGain[position];
    if (destination) {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < frames; ++i) {
                // A straight ramp that stops just short of its end: from 0 to 0.8 in 4 frames
                // gives 0, 0.2, 0.4, 0.6, and the next block starts at 0.8.
                const float gain = g == u ? g : u + (g - u) * float(i) / float(frames);
                destination[c][i] += entry.buffer[c][i] * gain;
            }
    }
    // Stored even without a destination, so the ramp continues from the right value if a buffer
    // appears later.
    entry.lastGain[position] = g;
}

void CModuleDispatcher::renderGainEntry(ProcessingEntry& entry, voice_t* voice, int32_t frames)
{
    entry.smoothedGain = entry.smoothedGain + 1e-19 + (double(entry.targetGain) - entry.smoothedGain) * 0.05;
    // The floor keeps log10 away from 0, where it has no finite value.
    const double s = std::max(entry.smoothedGain, 1e-19);
    double gain = s;
    if (entry.target) {
        // Maps -24 to +24 dB onto 0 to 1, so a gain of 1, or 0 dB, lies at 0.5. Amount 0.5 then
        // gives 0.75, which the last step turns back into +12 dB, a factor of about 3.98. The
        // clamp means that a gain with a target always stays within those 24 dB, while one without
        // a target is used as it is.
        const double n = (20.0 * std::log10(s) + 24.0) / 48.0;
        const double a = entry.amount[voice->poolPosition];
        const double o = entry.offset[voice->poolPosition];
        const double modulated = std::clamp((a > 0.0 ? n + (1.0 - n) * a : n + a * n) + o, 0.0, 1.0);
        gain = std::pow(10.0, (48.0 * modulated - 24.0) / 20.0);
    }
    // The gain is constant within a block; only the smoothing from block to block softens a
    // change.
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < frames; ++i)
            entry.buffer[c][i] *= float(gain);
}
