#pragma once

#include <cstdint>
#include <vector>

#include "source/engine/chords/CChord.h"

// One note event of an arpeggiator pattern, drawn in the arpeggiator editor: where it sits in
// the pattern (in steps), how long it lasts, which note, transposition or chord it stands for,
// and the countdowns and notes of its current play. The lists of the pattern object own their
// events; the playing list threads through prev and next.
struct ArpPatternEvent {
    static constexpr int32_t kChordNameCapacity = 16;
    static constexpr int32_t kMaxStrumSlots = 128;
    static constexpr int32_t kMaxSoundingNotes = 16;

    int64_t id = 0;
    float velocity = 1.0f;
    char chord[kChordNameCapacity] = {'m', 'a', 'j', 0};
    float length = 0.25f;
    int32_t noteOnCountdown = -1;   // frames until the note-on; -1 none
    int32_t noteOffCountdown = -1;  // frames until the note-off; -1 none
    int32_t elapsedFrames = 0;      // negative while waiting for the note-on
    int32_t durationFrames = 0;
    int32_t strumDelays[kMaxStrumSlots] = {};
    float swingOffset = 0.0f;       // steps
    float ppq = 0.0f;               // steps from the pattern start; what playback times by
    float snappedPpq = 0.0f;        // ppq on the nearest third of a step
    float givenPpq = 0.0f;          // the position asked for when the event was added
    float strum_amount = 0.0f;      // the sign gives the order
    int32_t strum_dir = 1;
    int32_t note = 0;               // a MIDI note, or a transposition taken as a signed byte
    uint8_t sub_note = 0;
    int32_t sub_note_offset = 0;
    int32_t baseNote = 0;
    int32_t arp_note = 0;           // semitone part, or the chord root 0..11
    int32_t arp_octave = 0;         // octave part, or the chord inversion -3..3
    int8_t soundingCount = 0;
    uint8_t soundingNotes[kMaxSoundingNotes] = {};
    uint8_t sourceNotes[kMaxSoundingNotes] = {};
    uint32_t arp_mutemask = 0;      // bit i mutes chord note i
    uint16_t mutedSlots = 0;        // bit i: sounding slot i was muted (its note 0 is no note)
    CChord playedChord;
    ArpPatternEvent* prev = nullptr;
    ArpPatternEvent* next = nullptr;

    // Every field to its default, with a new id.
    void init();
    // Every field of other, its id and played chord included; the playing-list links stay.
    void copyFrom(const ArpPatternEvent& other);
    // At most 15 characters; null gives an empty name.
    void setChordName(const char* text);
    // Transposes by 1, -1, 12 or -12 semitones within five octave rows (-2..2): a semitone step
    // past 11 or -11 wraps into the next row, an octave step keeps the offset.
    void transposeFiveOctaves(int32_t semitones);
    // The same within the seven rows of chord mode (-3..3), stopping at 11 on the top row and at
    // -11 on the bottom row.
    void transposeSevenOctaves(int32_t semitones);
    // Lets go of the played chord and, when free is set, deletes the event.
    void destroy(bool free);

    // Idle: neither waiting for its note-on nor sounding.
    bool isIdle() const { return noteOnCountdown < 0 && noteOffCountdown < 1; }

    // Process-wide, incremented before use: the first id is 1. Any thread.
    static int64_t makeId();
};

// Every event of a list that owns its events destroyed, the list left empty.
inline void destroyArpEvents(std::vector<ArpPatternEvent*>& list)
{
    for (ArpPatternEvent* event : list)
        event->destroy(true);
    list.clear();
}
