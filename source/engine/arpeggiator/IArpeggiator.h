#pragma once

#include <cstdint>

#include "CORE/Lock.h"

class CArpModeState;
class CArpStepClock;
class IArpHeldKeys;
class IPatternArpeggiatorListener;

// What the parts of an arpeggiator (its step clock, note order and pattern object) ask of the
// arpeggiator that owns them. The arpeggiator module implements it; the parts keep a pointer
// for their whole life and call it on the audio thread, except getProcessingLock, which the
// pattern's editing operations call on the editor's, the undo handler's or a loader's thread.
class IArpeggiator {
public:
    virtual ~IArpeggiator() = default;

    // Instance index 0..7.
    virtual int32_t getIndex() const = 0;
    // Pattern length in steps.
    virtual int32_t getPatternLength() const = 0;
    // The bank (pattern 0..3) being played.
    virtual int32_t getCurrentBank() const = 0;
    virtual IArpHeldKeys& getHeldKeys() = 0;
    virtual CArpModeState& getModeState() = 0;
    virtual CArpStepClock& getStepClock() = 0;
    // The key a pattern note (a signed 8-bit transposition) plays; velocityOut receives the
    // velocity the note order reports with the key.
    virtual int32_t computeNoteNumber(int32_t note, float* velocityOut) = 0;
    // The note order's octave offset in semitones; the octave moves on.
    virtual int32_t nextOctaveOffset() = 0;
    // A chord root with the minor/major scale correction, when the fixed note asks for it.
    virtual int32_t applyChordScale(int32_t key) const = 0;
    // x: the event's velocity, y: the key's own; both 0..1.
    virtual float computeVelocity(float x, float y) const = 0;
    // Publishes the played note to the arpeggiator's modulation sources.
    virtual void setNoteSources(float key, float velocity) = 0;
    // 0 off, a MIDI key, or one of the chord-detection codes.
    virtual int32_t getFixedNote() const = 0;
    // Where the pattern's notes go; null sends nothing.
    virtual IPatternArpeggiatorListener* getListener() const = 0;

    // The instance's processing lock, held around every rendered block; the pattern takes it to
    // exchange and destroy the events the audio thread reads. Null runs unlocked.
    virtual Core::Threads::Lock* getProcessingLock() = 0;

    // The pattern chain, consulted by the step clock when the pattern wraps.
    virtual bool isChainActive() const = 0;
    // The bank the chain plays after the current one (the chosen bank without the chain).
    virtual int32_t getNextPatternBank() const = 0;
    virtual void advanceChainCounter() = 0;
    // Chooses the bank to play next and selects it in the pattern.
    virtual void selectPatternBank() = 0;
};
