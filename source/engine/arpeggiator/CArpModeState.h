#pragma once

#include <cstdint>

class IArpeggiator;
class IArpHeldKeys;

// The note order of one arpeggiator: which held key plays next and in which octave, in the
// modes of the arpeggiator's mode list. Audio thread only; the owner asks only while at least
// one key is held.
class CArpModeState {
public:
    enum Mode : int32_t {
        kUp = 0,
        kDown = 1,
        kAlternate = 2,
        kAlternate2 = 3,
        kOrder = 4,
        kRandom = 5,
        kPoly = 6,
        kChords = 7,
        kNumModes = 8
    };

    CArpModeState(IArpeggiator* owner, IArpHeldKeys* keys);

    // Rewinds for the current mode.
    void reset();
    // A mode outside 0..7 (a stored mode name nobody knows reads as -1) plays as "Up".
    void setMode(int32_t mode);
    int32_t getMode() const { return mode_; }
    // Fewer than 2 gives one octave.
    void setOctaves(int32_t count);
    int32_t getOctaves() const { return octaves_; }

    // The next note; velocityOut (when given) receives the key's velocity, except in "Poly",
    // which returns only the octave transposition that every held key is played with.
    int32_t nextNote(float* velocityOut, bool advance);
    // The current octave offset in semitones, then the octave moves on.
    int32_t stepOctave();

    int32_t getIndex() const { return index_; }
    int32_t getOctave() const { return octave_; }

private:
    // Returns whether the octave ran out of its range and turned back (the reverse modes).
    bool advanceOctave(int32_t heldCount);

    IArpeggiator* owner_;
    int32_t index_ = 0;
    int32_t noteStep_ = 1;
    int32_t octaveStep_ = 1;
    int32_t octave_ = 0;
    int32_t phase_ = 0;
    int32_t inner_ = 0;
    int32_t mode_ = kUp;
    int32_t octaves_ = 1;
    IArpHeldKeys* keys_;
};
