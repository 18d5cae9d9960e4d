// The arp-following and chord plays of a pattern event.

#include <algorithm>
#include <bit>

#include "source/engine/arpeggiator/CArpModeState.h"
#include "source/engine/arpeggiator/CArpPattern.h"
#include "source/engine/arpeggiator/CArpPatternChord.h"
#include "source/engine/arpeggiator/IArpHeldKeys.h"
#include "source/engine/arpeggiator/IArpeggiator.h"
#include "source/engine/chords/CChord.h"

namespace {

constexpr int32_t kMaxSounding = ArpPatternEvent::kMaxSoundingNotes;

// Slots from 32 up count as unmuted, because shifting a 32-bit mask that far is undefined. Mask 5
// mutes slots 0 and 2.
bool isMuted(uint32_t mask, int32_t i) { return i < 32 && ((mask >> i) & 1u) != 0; }

}  // namespace

// ---- Arp-following play ------------------------------------------------------------------------

void CArpPattern::playEvent(ArpPatternEvent* event, int32_t frameOffset)
{
    if (!event || !isActive() || !owner_)
        return;
    // Handed to computeNoteNumber by address and used below to scale the event's velocity in the
    // single-note case; it stays 1 if the call leaves it alone.
    float velocityFactor = 1.0f;
    // The event's note is a transposition of the next note of the order.
    const int32_t n = owner_->computeNoteNumber(static_cast<int8_t>(event->note), &velocityFactor);
    currentOctave_ = event->arp_octave;
    // Two octaves either way span the full range: arp_note 7 with arp_octave 1 gives 19 / 24,
    // about 0.79, and anything past 24 semitones is held at 1 or -1.
    const float keyValue = std::clamp(float(event->arp_note + 12 * event->arp_octave) / 24.0f, -1.0f, 1.0f);
    owner_->setNoteSources(keyValue, event->velocity);
    event->mutedSlots = 0;

    const bool poly = owner_->getModeState().getMode() == CArpModeState::kPoly && owner_->getFixedNote() == 0;
    if (!poly) {
        const int32_t note = clampNote(n);
        // A count of 0 tells releaseEvent that one note was played and that baseNote is the one to
        // end, so the clamped note is stored, exactly as it was sent.
        event->baseNote = note;
        event->soundingCount = 0;
        sendNoteOn(note, owner_->computeVelocity(event->velocity, velocityFactor), frameOffset, event, nullptr);
        return;
    }
    // Every held key, transposed by the event and the order's octave; the 16 lowest sound.
    IArpHeldKeys& keys = owner_->getHeldKeys();
    const ArpHeldKey* sorted = keys.getSortedSnapshot();
    const int32_t c = std::clamp(keys.getHeldKeyCount(), 0, kMaxSounding);
    event->baseNote = n;
    event->soundingCount = static_cast<int8_t>(c);
    for (int32_t i = 0; i < c; ++i) {
        event->sourceNotes[i] = static_cast<uint8_t>(clampNote(sorted[i].note));
        // Stored after clamping, since releaseEvent reads the notes to end from here and the held
        // keys may have changed by then.
        event->soundingNotes[i] = static_cast<uint8_t>(clampNote(sorted[i].note + n));
        event->strumDelays[i] = strumDelay(event->strum_amount, i, c);
        sendNoteOn(event->soundingNotes[i], owner_->computeVelocity(event->velocity, sorted[i].velocity),
                   frameOffset + event->strumDelays[i], event, nullptr);
    }
}

void CArpPattern::releaseEvent(ArpPatternEvent* event, int32_t frameOffset)
{
    if (!event)
        return;
    setRunning(isTiedToNext(event));
    const int32_t count = std::clamp<int32_t>(event->soundingCount, 0, kMaxSounding);
    if (count > 0) {
        for (int32_t i = 0; i < count; ++i)
            sendNoteOff(event->soundingNotes[i], frameOffset, event, nullptr);
        event->soundingCount = 0;
    } else {
        sendNoteOff(event->baseNote, frameOffset, event, nullptr);
    }
}

// ---- Chord play --------------------------------------------------------------------------------

void CArpPatternChord::playEvent(ArpPatternEvent* event, int32_t frameOffset)
{
    if (!event || !isActive() || !owner_)
        return;
    // The remainder keeps its sign in C++, so arp_note 14 gives 2 and -1 stays -1 before the scale
    // is applied.
    const int32_t root = owner_->applyChordScale(event->arp_note % 12);
    const int32_t inversion = std::clamp(event->arp_octave, -3, 3);
    CChord chord = CChordNotes::parseChordName(event->chord, 0);
    event->baseNote = 60;

    float velocityFactor = 1.0f;
    // A transposition of 0 asks for the order's next note as it stands; the chord is built on top
    // of it.
    const int32_t a = owner_->computeNoteNumber(0, &velocityFactor);
    const int32_t o = owner_->nextOctaveOffset();
    currentOctave_ = o / 12 + event->arp_octave;

    // Shift before sorting: the bits of the mute mask and the strum positions refer to slots of
    // the sorted, inverted chord.
    chord.shiftOctave(inversion);
    chord.sortNotes();
    int32_t c = 0;
    const int32_t* notes = chord.getNotes(&c);
    c = std::clamp(c, 0, kMaxSounding);
    event->soundingCount = static_cast<int8_t>(c);

    const float keyValue = std::clamp(float(event->arp_octave / 2 + event->arp_note), -1.0f, 1.0f);
    owner_->setNoteSources(keyValue, event->velocity);

    // The strum is spread over the sounding notes alone: a chord of four with one muted slot gives
    // 3. With nothing left the full count is used, so strumDelay is not given a count below 1 for
    // a chord that has notes.
    int32_t unmuted = c - std::popcount(event->arp_mutemask);
    if (unmuted < 1)
        unmuted = c;
    const float v = owner_->computeVelocity(event->velocity, velocityFactor);
    const int32_t shift = 12 * getOctaveShift();
    // Muted slots are flagged apart from their note: a chord note clamped to 0 still ends.
    event->mutedSlots = 0;
    // Counts sounding notes only, so a muted slot leaves no gap in the strum: with slot 1 of four
    // muted, slots 0, 2 and 3 take positions 0, 1 and 2.
    int32_t j = 0;
    for (int32_t i = 0; i < c; ++i) {
        if (isMuted(event->arp_mutemask, i)) {
            event->soundingNotes[i] = 0;
            event->sourceNotes[i] = 0;
            event->strumDelays[i] = 0;
            event->mutedSlots |= static_cast<uint16_t>(1u << i);
            continue;
        }
        // Chord note 4, order octave 12, root 2, order note 60 and no octave shift give 78.
        event->soundingNotes[i] = static_cast<uint8_t>(clampNote(notes[i] + o + root + a + shift));
        event->sourceNotes[i] = static_cast<uint8_t>(clampNote(a));
        event->strumDelays[i] = strumDelay(event->strum_amount, j++, unmuted);
        sendNoteOn(event->soundingNotes[i], v, frameOffset + event->strumDelays[i], event, nullptr);
    }

    // The sub note: two octaves below the chord's root position, without the order's octave.
    if (event->sub_note && event->soundingCount < kMaxSounding) {
        // The sub note takes the slot after the chord's last one. The loop above never flags that
        // slot as muted, so releaseEvent ends it with the others. A chord that fills all slots
        // goes without it.
        const int32_t k = event->soundingCount;
        event->soundingCount = static_cast<int8_t>(k + 1);
        event->sourceNotes[k] = static_cast<uint8_t>(clampNote(a));
        event->soundingNotes[k] = static_cast<uint8_t>(clampNote(event->sub_note_offset + root + shift - 24 + a));
        event->strumDelays[k] = 0;
        sendNoteOn(event->soundingNotes[k], v, frameOffset, event, nullptr);
    }

    // Kept in the event, not in a local, because its address is passed on here and again with the
    // note-offs in releaseEvent.
    event->playedChord = CChordNotes::parseChordName(event->chord, a % 12 + root);
    sendNoteOn(a, velocityFactor, frameOffset, event, &event->playedChord);
}

void CArpPatternChord::releaseEvent(ArpPatternEvent* event, int32_t frameOffset)
{
    if (!event)
        return;
    setRunning(isTiedToNext(event));
    const int32_t count = std::clamp<int32_t>(event->soundingCount, 0, kMaxSounding);
    // Each note-off waits as long as its note-on did, so strummed notes keep equal lengths. Muted
    // slots were never started and are passed over.
    for (int32_t i = 0; i < count; ++i)
        if (!((event->mutedSlots >> i) & 1u))
            sendNoteOff(event->soundingNotes[i], frameOffset + event->strumDelays[i], event, &event->playedChord);
    // With the count at 0, a second release of the same event sends nothing.
    event->soundingCount = 0;
}
