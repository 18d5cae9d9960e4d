// The note side of the dispatcher: key presses and releases from every source become voices
// and go back to the pool.

#include <algorithm>
#include <cstring>

#include "framework/MidiRecord.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/engine/voices/CVoicePool.h"
#include "source/fx/CFXManager.h"
#include "source/modmatrix/CModEnvelope.h"
#include "source/modmatrix/CModHandler.h"

namespace {

constexpr int32_t kPortaLegato = 1;
constexpr int32_t kPortaPoly = 2;
constexpr int32_t kPortaPolyLegato = 3;
// Arpeggiator voices are tagged 1000 plus the arpeggiator's index and chord voices 2000 plus the
// oscillator's, while notes restarted from held keys use 0. The tag tells a release which voices
// belong to its source.
constexpr int32_t kArpTag = 1000;
constexpr int32_t kChordTag = 2000;
constexpr int32_t kNumPerVoiceEnvelopes = 8;

bool validKey(int32_t key) { return key >= 0 && key < 128; }

// A note as the effects receive it.
Ostra::MidiRecord noteRecord(int32_t frameOffset, int32_t key, int32_t status, float velocity)
{
    Ostra::MidiRecord record;
    record.frameOffset = frameOffset;
    record.bytes[0] = uint8_t(status);
    record.bytes[1] = uint8_t(key & 0x7F);
    // The byte is truncated, not rounded: velocity 0.5 gives 63.5 and is sent as 63. The clamp
    // keeps velocities above 1 from wrapping in the byte; the record's float velocity stays
    // unclamped.
    record.bytes[2] = uint8_t(std::clamp(int32_t(velocity * 127.0f), 0, 127));
    record.note = key;
    record.kind = status;
    record.velocity = velocity;
    return record;
}

// The mask goes in before the event, since the record itself doesn't carry it. Bit g stands for
// oscillator g and bit 8 + a for arpeggiator a; note-offs pass 0.
void sendNoteToEffects(CFXManager* fx, uint64_t mask, int32_t frameOffset, int32_t key, int32_t status, float velocity)
{
    const Ostra::MidiRecord record = noteRecord(frameOffset, key, status, velocity);
    fx->setNoteSourceMask(mask);
    fx->sendMidiEvent(&record);
}

// The endless-sub pair's level law: x is the key's place in its octave.
float lowerPairGain(float x) { return 1.2f * x / (1.0f + 0.2f * x); }
// The two gains cross over the octave. At C the lower voice is silent and the upper is at 1;
// halfway both are about 0.545; at B the lower has reached about 0.93. The step from B (lower
// voice on key 47) to C (upper voice on key 48) therefore stays smooth although the pair has
// wrapped.
float upperPairGain(float x) { return 1.2f * (1.0f - x) / (1.0f + 0.2f * (1.0f - x)); }

}  // namespace

// ---- Held keys ------------------------------------------------------------------------------

void CModuleDispatcher::addHeldKey(int32_t key, float velocity)
{
    // Removing the key first keeps one entry per key, so 128 entries are enough, and makes a
    // repeated key the newest.
    removeHeldKey(key);
    ++arrivalCounter_;
    if (heldKeyCount_ < 128)
        heldKeys_[heldKeyCount_++] = {arrivalCounter_, uint8_t(key & 0x7F), velocity};
    sortedStale_ = true;
}

void CModuleDispatcher::removeHeldKey(int32_t key)
{
    for (int32_t i = 0; i < heldKeyCount_; ++i)
        if (heldKeys_[i].key == (key & 0x7F)) {
            // The gap is closed by shifting, not by swapping in the last entry, because the
            // array's order is the order of arrival. chooseLegatoTarget and returnToHeldKey read
            // it from the back to get the newest key.
            std::memmove(&heldKeys_[i], &heldKeys_[i + 1], sizeof(HeldKey) * size_t(heldKeyCount_ - i - 1));
            --heldKeyCount_;
            break;
        }
    sortedStale_ = true;
}

// Sorts into a separate array and only after a change, so heldKeys_ keeps its arrival order. The
// stale flag must be set wherever the held keys change.
void CModuleDispatcher::sortHeldKeys()
{
    if (!sortedStale_)
        return;
    for (int32_t i = 0; i < heldKeyCount_; ++i)
        sortedKeys_[i] = heldKeys_[i].key;
    std::sort(sortedKeys_, sortedKeys_ + heldKeyCount_);
    sortedStale_ = false;
}

// ---- Note on and off ------------------------------------------------------------------------

void CModuleDispatcher::noteOn(int32_t key, float velocity, int32_t frameOffset, int32_t sourceTag)
{
    if (!validKey(key))
        return;
    if (pool_->getActiveCount() == 0)
        modHandler_->processBlock(1);
    // The held keys and the tracker are updated before anything else reads them: a held count of 1
    // below means that this key opens a new phrase.
    addHeldKey(key, velocity);
    tracker_.keyDown(key, velocity);
    if (tracker_.getHeldCount() == 1) {
        firstKeyCountdown_ = frameOffset;
        // The position starts negative by the note's offset. With an offset of 64 it stands 64
        // frames before zero, so counting on by beatsPerSample_ per frame reaches beat zero at the
        // key's own frame.
        heldKeyBeatPosition_ = -double(frameOffset) * beatsPerSample_;
        // Forgetting the legato voices makes the phrase start with new voices. Otherwise a voice
        // still held by the pedal would be glided to the new key.
        for (int32_t g = 0; g < kNumOscillators; ++g)
            std::fill(std::begin(slots_[g].monoVoices), std::end(slots_[g].monoVoices), nullptr);
        fxManager_->setRetriggerNote(frameOffset);
        for (auto& envelope : modEnvelopes_)
            if (envelope->isActive())
                envelope->triggerOnFirstNote(frameOffset);
        for (auto& oscillator : oscillators_)
            oscillator->onFirstNote(frameOffset);
    }
    // This has to come before the voices start: the gates take any active voice as a sign of
    // legato, and this note's own voices would count too.
    restartTranceGates(frameOffset);
    for (auto& envelope : modEnvelopes_)
        if (envelope->isActive())
            envelope->triggerOnLastNote(frameOffset);
    for (auto& oscillator : oscillators_)
        if (oscillator->isActive())
            oscillator->onEveryNote(frameOffset);
    triggerLFOsOnNote(tracker_.getHeldCount() == 1, frameOffset);
    // Counted once per key press, before the starts, so that all oscillator voices of one press
    // share a serial.
    ++noteSerial_;
    setKeyDisplayState(key, velocity, -1);

    uint64_t started = 0;
    for (int32_t g = 0; g < kNumOscillators; ++g) {
        // An oscillator with a running arpeggiator takes no voice from the key itself; its notes
        // come through onArpNoteOn.
        if (!oscillators_[g]->isActive() || isGeneratorArpRunning(g))
            continue;
        float zoneGain = velocity;
        // The gain goes in holding the velocity, and a false result means that this oscillator
        // doesn't play the key. The bit in started records that the zone accepted the key, and the
        // effects receive the collected mask at the end.
        if (getZoneGain(g, key, &zoneGain)) {
            startGeneratorNote(g, key, velocity, zoneGain, frameOffset, sourceTag, -1, -1, nullptr, -1);
            started |= uint64_t(1) << g;
        }
    }

    drumKit_->setActive(true);
    // The kit is driven one way or the other: its sequencer takes the key when routed through the
    // arpeggiator, otherwise the key starts a drum voice directly.
    if (drumKitArpRouted_) {
        restartModuleClock(-1, key, frameOffset);
        drumKitSequencer_->onKeyDown(key, velocity);
    } else {
        float drumGain = 1.0f;
        if (drumKit_->isActive() && getZoneGain(kDrumGenerator, key, &drumGain))
            startDrumVoice(key, velocity, frameOffset, 0.0f, 0.0f, 1.0f, 0, -1);
    }

    for (int32_t a = 0; a < kNumArpeggiators; ++a)
        if (voiceModules_->arpEnabled(a)) {
            restartModuleClock(a, key, frameOffset);
            voiceModules_->arpNoteOn(a, key, velocity, frameOffset);
            // A new press cancels the release that an earlier noteOff left waiting for the pedal.
            // Without this, lifting the pedal would end a key that is down again.
            deferredArpRelease_[key] = 0;
        }

    sendNoteToEffects(fxManager_.get(), started, frameOffset, key, Ostra::MidiRecord::kNoteOn, velocity);
}

void CModuleDispatcher::noteOff(int32_t key, int32_t frameOffset, int32_t sourceTag)
{
    if (!validKey(key))
        return;
    // The key must leave the list before any voice is released, because releaseNote looks there
    // for a key to return to and could pick the one just let go.
    removeHeldKey(key);
    tracker_.keyUp(key);
    setKeyDisplayState(key, 0.0f, -1);
    const bool pedalHolds = sustainDown_ && sustainHoldsNotes_;
    // The global notes end with the last key only. If the pedal holds them, setSustain ends them
    // when it comes up with no key down.
    if (!pedalHolds && heldKeyCount_ == 0)
        releaseGlobalNotes(frameOffset);
    sendNoteToEffects(fxManager_.get(), 0, frameOffset, key, Ostra::MidiRecord::kNoteOff, 0.0f);

    // The list ends with a null pointer, hence one entry more than there are voices.
    voice_t* held[kNumVoices + 1];
    pool_->findHeldVoices(held, key, sourceTag);
    for (int32_t i = 0; held[i]; ++i) {
        voice_t* voice = held[i];
        // The pedal holds only voices of directly played keys, tag 0, and no drum voices.
        // Everything else is released at once even with the pedal down.
        releaseOrSustain(voice, pedalHolds && !voice->drumVoice && sourceTag == 0, frameOffset);
    }

    if (drumKitArpRouted_)
        drumKitSequencer_->onKeyUp(key);
    if (!drumKitArpRouted_ && drumKitMidiOffStops_)
        for (int32_t i = 0; i < pool_->getActiveCount(); ++i) {
            voice_t* voice = pool_->getActiveVoice(i);
            if (voice->drumVoice && voice->key == key)
                voiceModules_->drumReleaseVoice(voice, frameOffset);
        }

    for (int32_t a = 0; a < kNumArpeggiators; ++a) {
        // The mark is kept per key, not per arpeggiator; when the pedal comes up, setSustain sends
        // the release to every arpeggiator.
        if (pedalHolds)
            deferredArpRelease_[key] = 1;
        else
            voiceModules_->arpNoteOff(a, key, frameOffset);
    }
}

void CModuleDispatcher::setSustain(bool down)
{
    // Pressing the pedal changes no voice: the state is only read by later releases. Lifting it
    // does the postponed work in order: global notes, voices, then arpeggiator keys, all at frame
    // 0 since no offset is given.
    sustainDown_ = down;
    tellListener("setSustain", down ? 1 : 0);
    if (down)
        return;
    if (heldKeyCount_ == 0)
        releaseGlobalNotes(0);
    for (int32_t position = 0; position < kNumVoices; ++position) {
        if (!heldBySustain[position])
            continue;
        // The array is indexed by pool position. What follows matches the immediate branch of
        // releaseOrSustain. The release isn't forced, so a voice may still return to a key that is
        // down instead of ending.
        heldBySustain[position] = 0;
        voice_t* voice = pool_->getVoice(position);
        voice->releaseFrame = 0;
        voice->released = 1;
        releaseNote(voice, 0, 0, -1);
    }
    for (int32_t key = 0; key < 128; ++key) {
        if (!deferredArpRelease_[key])
            continue;
        for (int32_t a = 0; a < kNumArpeggiators; ++a)
            voiceModules_->arpNoteOff(a, key, 0);
        deferredArpRelease_[key] = 0;
    }
}

void CModuleDispatcher::setPitchBend(float value)
{
    pitchBend_ = value;
    for (int32_t p = 0; p < 8; ++p)
        voiceModules_->pitchSetBend(p, value);
}

// The modulation envelopes' and trance gates' global note.
void CModuleDispatcher::releaseGlobalNotes(int32_t frameOffset)
{
    tellListener("releaseGlobalNotes", frameOffset);
    for (auto& envelope : modEnvelopes_)
        envelope->noteOff(0, frameOffset);
    for (auto& gate : tranceGates_)
        gate->startRelease(frameOffset);
}

// A gate restarts on the first key of its own key range, or with the global sync on the first
// held key; a voice still sounding makes the restart cross-fade.
void CModuleDispatcher::restartTranceGates(int32_t frameOffset)
{
    const bool globalSync = drumKitSequencer_->getSyncMode() == CDrumKitSequencer::kSyncGlobal;
    const bool legato = pool_->getActiveCount() > 0;
    for (int32_t g = 0; g < 8; ++g)
        if (globalSync ? tracker_.getHeldCount() == 1 : tracker_.isOnlyKeyInGateRange(g))
            tranceGates_[g]->restartAtStep(frameOffset, legato);
}

// ---- Generator note start -------------------------------------------------------------------

int32_t CModuleDispatcher::pitchModeOf(const GeneratorSlot& slot)
{
    // -1 equals none of the glide modes, so a slot without a pitch module fails every comparison
    // with them.
    if (!slot.pitchModule)
        return -1;
    return voiceModules_->pitchPortaMode(slot.pitchIndex);
}

bool CModuleDispatcher::legatoPitch(const GeneratorSlot& slot)
{
    // Only mode 1 counts as legato here. The two polyphonic modes are dealt with in
    // returnToHeldKey, which takes over a held key with a new voice.
    return slot.pitchAssigned && pitchModeOf(slot) == kPortaLegato;
}

void CModuleDispatcher::retunePair(voice_t* lower, int32_t key, int32_t frameOffset, int32_t octaveShift)
{
    // Only the key's place in the octave counts. Key 67 gives p = 7, so the voices go to 43 and 55
    // with gains of about 0.63 and 0.46; an octave shift of 1 moves them to 55 and 67. The lower
    // voice must not be null, while a missing partner is skipped.
    const int32_t p = key % 12;
    const float x = float(p) / 12.0f;
    const int32_t pitch = slots_[lower->generator].pitchIndex;
    auto retune = [&](voice_t* voice, int32_t base, float gain) {
        if (!voice)
            return;
        voice->key = std::clamp(base + p + 12 * octaveShift, 0, 127);
        // The old played key has to be read before the next line overwrites it: after key 64 the
        // glide starts from 64 % 12 + 36 = 40.
        voice->previousKey = voice->playedKey % 12 + 36;
        voice->playedKey = key;
        voiceModules_->pitchRetriggerVoice(pitch, voice, frameOffset);
        // Only the third gain moves to the new level; the first two keep their values. A newly
        // started pair gets all three set alike.
        voice->pairGain[2] = gain;
    };
    retune(lower, 36, lowerPairGain(x));
    retune(lower->pairPartner, 48, upperPairGain(x));
}

void CModuleDispatcher::releaseOrSustain(voice_t* voice, bool sustained, int32_t frameOffset)
{
    if (sustained) {
        // A sustained voice isn't marked as released. Its pool position is noted instead, and
        // setSustain completes the release later.
        heldBySustain[voice->poolPosition] = 1;
        return;
    }
    voice->releaseFrame = frameOffset;
    // The mark is set before releaseNote on purpose: the search for a held key ignores released
    // voices, so this voice doesn't count as already sounding. A legato return takes the mark back
    // when the voice goes on.
    voice->released = 1;
    releaseNote(voice, frameOffset, 0, -1);
    heldBySustain[voice->poolPosition] = 0;
}

void CModuleDispatcher::fillVoice(voice_t* voice, int32_t g, int32_t key, float velocity, float zoneGain,
                                  int32_t frameOffset, int32_t sourceTag, int32_t arpIndex, int32_t callerValue)
{
    // Pool voices are reused, so the fields are reset here before a start. Callers set what
    // differs, such as the pair, legato and chord fields, after this call, because it would
    // overwrite several of them.
    voice->callerValue = callerValue;
    heldBySustain[voice->poolPosition] = 0;
    voice->key = key;
    voice->playedKey = key;
    voice->routeBlock = getRoutingBlock(g);
    voice->fresh = 1;
    voice->released = 0;
    voice->finished = 0;
    voice->drumVoice = 0;
    voice->gliding = 0;
    voice->glideProgress = 0.0f;
    voice->pairVoice = 0;
    // -1 means that no release is pending; the legato return restores the same value when it keeps
    // a voice.
    voice->releaseFrame = -1;
    voice->velocity = velocity;
    voice->generator = g;
    // The age starts negative, so that counting frames reaches zero at the note's first frame: an
    // offset of 64 gives -64.
    voice->age = -frameOffset;
    voice->sourceTag = sourceTag;
    voice->arpIndex = arpIndex;
    voice->noteSerial = noteSerial_;
    voice->zoneGain = zoneGain;
    voice->glideFromKey = float(key);
    voice->glideToKey = float(key);
    voice->pairGain[0] = 1.0f;
    voice->pairGain[1] = 1.0f;
    voice->pairGain[2] = 1.0f;
    voice->chordId = 0;
    voice->pitchModule = -1;
}

int32_t CModuleDispatcher::startEndlessPair(int32_t g, int32_t key, float velocity, float zoneGain,
                                            int32_t frameOffset, int32_t sourceTag, int32_t arpIndex,
                                            int32_t callerValue)
{
    GeneratorSlot& slot = slots_[g];
    const int32_t p = key % 12;
    // The pair folds every key into the same two octaves: keys 60 and 72 both sound as 36 and 48.
    // Only the arpeggiator's octave offset moves them, by 12 keys per octave, clamped to 0 to 127.
    const int32_t shift = arpIndex >= 0 ? 12 * voiceModules_->arpOctaveOffset(arpIndex) : 0;
    const int32_t lowerKey = std::clamp(36 + p + shift, 0, 127);
    const int32_t upperKey = std::clamp(48 + p + shift, 0, 127);
    const float x = float(p) / 12.0f;
    voice_t* lower = pool_->AllocateVoice(g, slot.maxVoices, 1);
    // A note needs two voices, so the second is requested with a limit one higher: a slot with
    // maxVoices of 1 asks for its upper voice with 2. The raised limit stops at 64.
    voice_t* upper = pool_->AllocateVoice(g, slot.maxVoices >= 63 ? 64 : slot.maxVoices + 1, 1);
    if (!lower || !upper)
        return 0;
    const bool legato = legatoPitch(slot);
    auto start = [&](voice_t* voice, int32_t target, float gain, voice_t* partner, bool second) {
        fillVoice(voice, g, target, velocity, zoneGain, frameOffset, sourceTag, arpIndex, callerValue);
        // The key really played is kept beside the folded one. The held-key search compares it,
        // and retriggerHeldNotes starts the pair again from it.
        voice->playedKey = key;
        voice->pairVoice = 1;
        voice->pairGain[0] = voice->pairGain[1] = voice->pairGain[2] = gain;
        voice->pairPartner = partner;
        voice->pairSecond = second ? 1 : 0;
        if (legato) {
            slot.monoVoices[0] = voice;
            voice->monoVoice = 1;
        }
        startOscillatorVoice(voice, frameOffset, nullptr);
        pool_->sortActiveVoices();
        pool_->addToGeneratorList(voice, g);
        slot.lastVoice = voice->poolPosition;
    };
    start(lower, lowerKey, lowerPairGain(x), upper, false);
    start(upper, upperKey, upperPairGain(x), lower, true);
    // Both starts wrote themselves into the slot, which now holds the upper voice. The lower one
    // is put back because retunePair expects it and reaches the upper through pairPartner.
    if (legato)
        slot.monoVoices[0] = lower;
    return lower->poolPosition;
}

int32_t CModuleDispatcher::startGeneratorNote(int32_t g, int32_t key, float velocity, float zoneGain,
                                              int32_t frameOffset, int32_t sourceTag, int32_t arpIndex,
                                              int32_t /*layer*/, const void* chord, int32_t callerValue)
{
    // The result is the pool position of the voice that carries the note, either new or glided; 0
    // comes back when the note is refused or no voice is available.
    if (g < 0 || g >= kNumOscillators || !validKey(key))
        return 0;
    GeneratorSlot& slot = slots_[g];
    const bool endless = voiceModules_->isEndlessSub(g);
    // In legato mode a voice that is still sounding is moved to the new key instead of starting
    // another. A new voice is started only if that voice can't be used.
    if (legatoPitch(slot) && slot.monoVoices[0]) {
        voice_t* w = slot.monoVoices[0];
        // A voice that is already released or belongs to another source can't be taken over. It
        // only loses its place in the slot, and the note then starts as usual.
        if (w->released || w->sourceTag != sourceTag) {
            slot.monoVoices[0] = nullptr;
            w->monoVoice = 0;
        } else if (endless) {
            // A direct key has tag 0, which gives -1000 here and fails the range test, so no
            // octave shift applies. Tag 1002 gives arpeggiator 2.
            const int32_t arp = sourceTag - kArpTag;
            retunePair(w, key, frameOffset, arp >= 0 && arp < kNumArpeggiators ? voiceModules_->arpOctaveOffset(arp) : 0);
            return w->poolPosition;
        } else {
            float unit = 1.0f;
            if (!voiceModules_->isModulationSource(g) && getZoneGain(g, key, &unit)) {
                // Priority 1 favours the lowest key, 2 the highest and anything else the newest.
                // With priority 1 and a voice on 60, key 55 glides it down while key 64 leaves it
                // alone. Either way the note ends here and no second voice starts.
                const bool glides = slot.monoPriority == 1   ? key <= w->key
                                    : slot.monoPriority == 2 ? key >= w->key
                                                             : true;
                if (glides) {
                    w->previousKey = w->playedKey;
                    w->key = key;
                    w->playedKey = key;
                    voiceModules_->pitchRetriggerVoice(slot.pitchIndex, w, frameOffset);
                }
                return w->poolPosition;
            }
            w->monoVoice = 0;
            w->released = 1;
            // The forced release keeps the old voice from going back to a held key just before its
            // replacement starts.
            releaseNote(w, frameOffset, 1, -1);
            slot.monoVoices[0] = nullptr;
        }
    }

    // With the pedal down, voices of earlier presses of this key don't end by themselves, so they
    // are faded to stop repeated notes from piling up.
    if (sustainDown_)
        pool_->fadeVoicesOfKey(g, key);

    const VoiceList& voices = pool_->getGeneratorList(g);
    // The voices of a pair carry folded keys, so the new key is folded the same way before it is
    // compared: 64 becomes 40.
    const int32_t guardKey = endless ? 36 + key % 12 : key;
    // With a single voice, a key that loses by priority must not replace the one sounding. With
    // lowest-key priority and 48 sounding, 52 is refused and 45 goes on to the start. For a pair
    // the lower voice is compared, whichever comes first in the list.
    if (slot.maxVoices == 1 && (slot.monoPriority == 1 || slot.monoPriority == 2) && voices.count > 0) {
        const voice_t* first = voices.items[0];
        if (first->pairVoice && first->pairPartner && first->pairPartner->key < first->key)
            first = first->pairPartner;
        if (!first->released && ((slot.monoPriority == 1 && guardKey > first->key) ||
                                 (slot.monoPriority == 2 && guardKey < first->key)))
            return 0;
    }

    if (endless)
        return startEndlessPair(g, key, velocity, zoneGain, frameOffset, sourceTag, arpIndex, callerValue);

    voice_t* voice = pool_->AllocateVoice(g, slot.maxVoices, 0);
    if (!voice)
        return 0;
    fillVoice(voice, g, key, velocity, zoneGain, frameOffset, sourceTag, arpIndex, callerValue);
    // This must follow fillVoice, which sets the id to 0. A value of 0 marks a voice that belongs
    // to no chord.
    voice->chordId = chord ? static_cast<const CChord*>(chord)->getChordId() : 0;
    if (legatoPitch(slot)) {
        slot.monoVoices[0] = voice;
        voice->monoVoice = 1;
    }
    startOscillatorVoice(voice, frameOffset, chord);
    pool_->sortActiveVoices();
    pool_->addToGeneratorList(voice, g);
    slot.lastVoice = voice->poolPosition;
    return voice->poolPosition;
}

// ---- Release --------------------------------------------------------------------------------

void CModuleDispatcher::releaseNote(voice_t* voice, int32_t frameOffset, int32_t force, int32_t callerValue)
{
    if (!voice)
        return;
    // Drum voices end directly and never look for a held key to return to.
    if (voice->drumVoice) {
        normalRelease(voice, frameOffset);
        return;
    }
    GeneratorSlot& slot = slotOfVoice(voice);
    // A normal release first tries to keep the legato voice, then to give way to a held key, and
    // only then ends the voice. A non-zero force skips both attempts; the return methods use it
    // when they release voices themselves, which keeps the calls from going round in circles.
    if (!force && legatoPitch(slot) && returnMonoVoiceLegato(voice, slot, frameOffset, callerValue))
        return;
    if (!force && returnToHeldKey(voice, slot, frameOffset))
        return;
    normalRelease(voice, frameOffset);
}

int32_t CModuleDispatcher::chooseLegatoTarget(GeneratorSlot& slot, int32_t g)
{
    sortHeldKeys();
    // If the keys arrived as 60, 67, 64, priority 1 tries 60 first, priority 2 tries 67, and
    // otherwise the newest, 64. Keys outside the oscillator's zone are passed over, and -1 means
    // that no held key fits.
    for (int32_t n = 0; n < heldKeyCount_; ++n) {
        int32_t key = 0;
        if (slot.monoPriority == 1)
            key = sortedKeys_[n];
        else if (slot.monoPriority == 2)
            key = sortedKeys_[heldKeyCount_ - 1 - n];
        else
            key = heldKeys_[heldKeyCount_ - 1 - n].key;
        float unit = 1.0f;
        if (getZoneGain(g, key, &unit))
            return key;
    }
    return -1;
}

// True when the voice goes on sounding (or was let go) as the slot's legato voice.
bool CModuleDispatcher::returnMonoVoiceLegato(voice_t* voice, GeneratorSlot& slot, int32_t frameOffset,
                                              int32_t callerValue)
{
    const int32_t g = voice->generator;
    voice_t* w = slot.monoVoices[0];
    // With no key left there is nothing to return to. The slot is emptied and false lets
    // releaseNote carry on to the normal release.
    if (heldKeyCount_ == 0) {
        if (w)
            w->monoVoice = 0;
        std::fill(std::begin(slot.monoVoices), std::end(slot.monoVoices), nullptr);
        return false;
    }
    // Only the slot's own legato voice, or the other half of its pair, can return; other voices
    // are left to the next attempt in releaseNote.
    if (!w || (voice != w && voice != w->pairPartner))
        return false;
    auto letGo = [&]() {
        releaseNote(voice, frameOffset, 1, -1);
        slot.monoVoices[0] = nullptr;
    };
    // An arpeggiator that is running with held notes will bring another step, so the voice is kept
    // for it and its release marks are undone. Once it has stopped or has no notes, the voice is
    // let go. Both cases return true, since the release has been dealt with.
    if (slot.arpOn && voiceModules_->arpEnabled(slot.arpIndex)) {
        ArpeggiatorRecord& arp = arpeggiators_[std::clamp(slot.arpIndex, 0, kNumArpeggiators - 1)];
        if (arp.running && voiceModules_->arpHeldNotes(slot.arpIndex) > 0) {
            voice->released = 0;
            voice->releaseFrame = -1;
            // The voice takes over the id passed by onArpNoteOff, which later note-offs compare
            // against.
            voice->callerValue = callerValue;
        } else {
            arp.running = 0;
            letGo();
        }
        return true;
    }
    const int32_t t = chooseLegatoTarget(slot, g);
    if (t < 0) {
        letGo();
        return true;
    }
    // The caller has already marked the voice as released. Both halves of a pair are brought back,
    // or one would go on while the other stayed marked.
    for (voice_t* v : {voice, voice->pairPartner})
        if (v) {
            v->released = 0;
            v->releaseFrame = -1;
            v->key = t;
        }
    if (w->released || w->sourceTag != 0) {
        slot.monoVoices[0] = nullptr;
        w->monoVoice = 0;
        return true;
    }
    // The voice's own sample delay is added so that the retune falls at the right place in its
    // delayed output; normalRelease shifts its envelopes likewise.
    const int32_t at = frameOffset + w->sampleDelay;
    if (voiceModules_->isEndlessSub(g)) {
        retunePair(w, t, at, 0);
        return true;
    }
    float unit = 1.0f;
    if (!getZoneGain(g, t, &unit)) {
        w->released = 1;
        releaseNote(w, frameOffset, 1, -1);
        slot.monoVoices[0] = nullptr;
        return true;
    }
    const bool allowed = slot.monoPriority == 1   ? t <= w->key
                         : slot.monoPriority == 2 ? t >= w->key
                                                  : true;
    if (allowed || w->released) {
        // The key sounding until now becomes the start of the glide, so it must be saved before
        // playedKey changes.
        w->previousKey = w->playedKey;
        w->key = t;
        w->playedKey = t;
        voiceModules_->pitchRetriggerVoice(slot.pitchIndex, w, at);
    }
    return true;
}

// True when a held key took the voice over, or both were let go.
bool CModuleDispatcher::returnToHeldKey(voice_t* voice, GeneratorSlot& slot, int32_t frameOffset)
{
    const int32_t g = voice->generator;
    // The smaller of the two limits decides: a slot allowing 8 voices under a pool limit of 1
    // counts as monophonic.
    const int32_t limit = std::min(slot.maxVoices.load(), pool_->getVoiceLimit());
    const int32_t mode = pitchModeOf(slot);
    const bool polyGlide = slot.pitchAssigned && mode == voice->portaMode && (mode == kPortaPoly || mode == kPortaPolyLegato);
    // Going back to a held key makes sense only for a single voice or a polyphonic glide. Other
    // polyphonic notes simply end, and an enabled arpeggiator chooses its own notes.
    if (!(polyGlide || limit == 1) || (slot.arpOn && voiceModules_->arpEnabled(slot.arpIndex)) || heldKeyCount_ == 0)
        return false;
    const VoiceList& voices = pool_->getGeneratorList(g);
    // The newest held key is tried first, and keys outside the zone or still sounding are skipped.
    // The comparison uses playedKey because a pair's key fields hold folded values.
    for (int32_t n = heldKeyCount_ - 1; n >= 0; --n) {
        const int32_t key = heldKeys_[n].key;
        float unit = 1.0f;
        if (!getZoneGain(g, key, &unit))
            continue;
        bool sounding = false;
        for (uint64_t i = 0; i < voices.count && !sounding; ++i)
            sounding = !voices.items[i]->released && voices.items[i]->playedKey == key;
        if (sounding)
            continue;
        float zoneGain = heldKeys_[n].velocity;
        if (getZoneGain(g, key, &zoneGain)) {
            // The note starts with the velocity stored when the key was pressed, not with that of
            // the voice being released.
            startGeneratorNote(g, key, heldKeys_[n].velocity, zoneGain, frameOffset, 0, 0, -1, nullptr, -1);
            return true;
        }
        break;
    }
    // No held key could take over. A different legato voice in the slot is ended as well, so that
    // none is left behind once the slot is emptied.
    if (slot.monoVoices[0] && slot.monoVoices[0] != voice)
        releaseNote(slot.monoVoices[0], frameOffset, 1, -1);
    slot.monoVoices[0] = nullptr;
    releaseNote(voice, frameOffset, 1, -1);
    return true;
}

void CModuleDispatcher::normalRelease(voice_t* voice, int32_t frameOffset)
{
    // This is the real end of a voice; no held key is considered from here on. Releasing the
    // legato mark comes first, then the oscillator, pitch modules and envelopes are told, each by
    // the voice or its pool position.
    voice->monoVoice = 0;
    const int32_t position = voice->poolPosition;
    if (!voice->drumVoice)
        voiceModules_->releaseOscillatorVoice(voice->generator, position, frameOffset);
    // The oscillator gets the plain offset, while the pitch modules and envelopes get it with the
    // voice's sample delay added. With an offset of 32 and a delay of 10 they release at 42.
    const int32_t f = frameOffset + voice->sampleDelay;
    for (int32_t p = 0; p < 8; ++p)
        voiceModules_->pitchNoteOff(p, voice, f);
    for (int32_t e = 0; e < kNumPerVoiceEnvelopes; ++e)
        voiceModules_->envelopeNoteOff(e, position, f);
    for (auto& envelope : modEnvelopes_)
        if (envelope->isActive())
            envelope->noteOff(position, f);
}

// ---- Arpeggiator callbacks ------------------------------------------------------------------

void CModuleDispatcher::onArpNoteOn(int32_t arp, int32_t key, float velocity, int32_t frameOffset,
                                    int32_t callerValue, bool displayOnly)
{
    if (arp < 0 || arp >= kNumArpeggiators || !arpeggiators_[arp].hasGenerators || !validKey(key))
        return;
    ++noteSerial_;
    // Arpeggiator 2 sets bit 10, which tells the effects that the note comes from it and not from
    // a key.
    sendNoteToEffects(fxManager_.get(), uint64_t(1) << (arp + 8), frameOffset, key, Ostra::MidiRecord::kNoteOn,
                      velocity);
    // The flag is set when the arpeggiator sends a chord. It then suppresses both the key display
    // and the voice starts, while the effects still get the note and the zone check below still
    // applies.
    if (!displayOnly)
        setKeyDisplayState(key, velocity, arp);
    for (int32_t g = 0; g < kNumOscillators; ++g) {
        GeneratorSlot& slot = slots_[g];
        if (!oscillators_[g]->isActive() || voiceModules_->isModulationSource(g) || !slot.arpOn ||
            std::clamp(slot.arpIndex, 0, kNumArpeggiators - 1) != arp)
            continue;
        float zoneGain = velocity;
        if (!getZoneGain(g, key, &zoneGain)) {
            // A step outside the zone starts nothing, so the legato voice of an earlier step is
            // ended here. It would otherwise sound on through this step.
            if (voice_t* mono = slot.monoVoices[0]) {
                mono->released = 1;
                releaseNote(mono, frameOffset, 1, -1);
                slot.monoVoices[0] = nullptr;
            }
            continue;
        }
        // The voice keeps the caller's id, by which onArpNoteOff can tell overlapping notes on the
        // same key apart.
        if (!displayOnly)
            startGeneratorNote(g, key, velocity, zoneGain, frameOffset, kArpTag + arp, arp, -1, nullptr, callerValue);
    }
}

void CModuleDispatcher::onArpNoteOff(int32_t arp, int32_t key, int32_t frameOffset, int32_t callerValue)
{
    if (arp < 0 || arp >= kNumArpeggiators || !validKey(key))
        return;
    if (arpeggiators_[arp].hasGenerators)
        sendNoteToEffects(fxManager_.get(), 0, frameOffset, key, Ostra::MidiRecord::kNoteOff, 0.0f);
    setKeyDisplayState(key, 0.0f, arp);
    voice_t* held[kNumVoices + 1];
    pool_->findHeldVoices(held, key, kArpTag + arp);
    // This first pass only finds out whether any voice carries the id. If one does, just the
    // matching voices are released; if none does, every voice found is. With id 5, voices 5 and 6
    // lose only the first, but voices 6 and 7 both end. A negative id takes them all.
    bool matched = false;
    for (int32_t i = 0; held[i] && !matched; ++i)
        matched = callerValue < 0 || held[i]->callerValue == callerValue;
    for (int32_t i = 0; held[i]; ++i) {
        voice_t* voice = held[i];
        if (matched && callerValue >= 0 && voice->callerValue != callerValue)
            continue;
        voice->releaseFrame = frameOffset;
        voice->released = 1;
        // The release isn't forced, so a legato voice can stay for the next step and take the new
        // id.
        releaseNote(voice, frameOffset, 0, callerValue);
        heldBySustain[voice->poolPosition] = 0;
    }
}

void CModuleDispatcher::setArpRunning(int32_t arp, bool running)
{
    if (arp >= 0 && arp < kNumArpeggiators)
        arpeggiators_[arp].running = running ? 1 : 0;
}

// ---- Retriggering ---------------------------------------------------------------------------

void CModuleDispatcher::retriggerHeldNotes(int32_t g)
{
    // The flag stops a replay from starting inside another one, and it is tested before the lock
    // is requested.
    if (replayingHeldKeys_ || g < 0 || g >= kNumOscillators)
        return;
    Core::Threads::ScopedLock guard(core_ ? core_->getProcessingLock() : nullptr);
    if (isGeneratorArpRunning(g))
        return;
    replayingHeldKeys_ = true;
    GeneratorSlot& slot = slots_[g];
    const VoiceList& list = pool_->getGeneratorList(g);
    if (list.count > 0) {
        // Without this, a legato slot would glide its old voice to the key and return, and no
        // replacement would be started.
        slot.monoVoices[0] = nullptr;
        // The starts below change the list: work on a copy.
        voice_t* sounding[kNumVoices + 1] = {};
        int32_t n = 0;
        for (uint64_t i = 0; i < list.count && n < kNumVoices; ++i)
            sounding[n++] = list.items[i];
        for (int32_t i = 0; i < n; ++i) {
            voice_t* voice = sounding[i];
            if (voice->released || voice->fadeCountdown >= 0)
                continue;
            // The countdown is the number of steps needed to go from full level to zero: a step of
            // 0.25 gives 4. The step must not be zero. The voice is marked directly, not through
            // releaseNote, so that no held key takes it over.
            voice->fadeCountdown = int32_t(1.0 / double(voice->fadeStep));
            voice->released = 1;
            // A voice of the oscillator's current chord comes back as a chord voice.
            const CChord& chord = oscillatorChords_[g];
            const bool ofChord = voice->chordId != 0 && voice->chordId == chord.getChordId();
            // The second half of a pair is faded like the first but not restarted, because
            // starting the first brings back both.
            if (!voice->pairSecond) {
                const int32_t position = startGeneratorNote(g, voice->playedKey, voice->velocity, 1.0f, 0,
                                                            ofChord ? kChordTag + g : 0, -1, -1,
                                                            ofChord ? &chord : nullptr, -1);
                // The replacement's wavetable envelope continues in time with the held phrase.
                const double samples = 60.0 / double(tempo_) * 44100.0 * heldKeyBeatPosition_;
                // At tempo 120 and beat 2 the position is 0.5 * 44100 * 2 = 44100 samples. A
                // negative beat, before the phrase's first frame, is raised to 0, and the upper
                // bound keeps the conversion to int32_t in range.
                oscillators_[g]->envSequencer->setVoiceResumePosition(
                    position, int32_t(std::clamp(samples, 0.0, double(INT32_MAX))));
            }
        }
    } else {
        // With nothing in the oscillator's list, the notes are rebuilt from the keys that are
        // down, each with its stored velocity and checked against the zone.
        for (int32_t i = 0; i < heldKeyCount_; ++i) {
            float zoneGain = heldKeys_[i].velocity;
            if (getZoneGain(g, heldKeys_[i].key, &zoneGain))
                startGeneratorNote(g, heldKeys_[i].key, heldKeys_[i].velocity, zoneGain, 0, 0, -1, -1, nullptr, -1);
        }
    }
    replayingHeldKeys_ = false;
}

void CModuleDispatcher::replayHeldNotes(int32_t g)
{
    // Unlike retriggerHeldNotes, this neither fades voices that are sounding nor takes the
    // processing lock. It only starts the held keys, and an inactive generator is left alone.
    const bool active = g >= 0 && g < kNumOscillators ? oscillators_[g]->isActive()
                        : g == kDrumGenerator         ? drumKit_->isActive()
                                                      : false;
    if (!active)
        return;
    // While this is set, retriggerHeldNotes returns at once, so a start below can't set off a
    // second replay.
    replayingHeldKeys_ = true;
    // An FM/AM source sounds inside its carrier and takes no keys of its own.
    const bool source = g < kNumOscillators && voiceModules_->isModulationSource(g);
    if (!isGeneratorArpRunning(g) && !source) {
        // A start may change the held keys: the count is read again each time.
        for (int32_t i = 0; i < heldKeyCount_; ++i) {
            float zoneGain = heldKeys_[i].velocity;
            if (getZoneGain(g, heldKeys_[i].key, &zoneGain))
                startGeneratorNote(g, heldKeys_[i].key, heldKeys_[i].velocity, zoneGain, 0, 0, -1, -1, nullptr, -1);
        }
    }
    replayingHeldKeys_ = false;
}
