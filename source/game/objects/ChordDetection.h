#pragma once

// Names what the player plays: notes, intervals and chords, by pitch class. In timed mode the
// keys pressed within 50 ms of a first key form one group, named at the first tick 50 ms after
// that key or at an earlier release. In held mode the held keys are named again after every
// press and release. It takes no lock of its own: the game host serialises MIDI with the ticks.

#include <cstdint>
#include <functional>
#include <vector>

#include "source/game/engine/Object2D.h"
#include "source/game/objects/Chord.h"

namespace Zapfield {

class ChordDetection : public core2D::Object2D {
public:
    ChordDetection();

    void noteOn(unsigned char note);
    void noteOff(unsigned char note);
    // Closes a due timed window; the ms play no part in the window.
    void onTimer(int ms) override;
    void draw(IDrawCallback* callback, int ms) override;

    int getKeyCount() const;
    // Count, window and slots back to empty; the mode stays.
    void reset();
    void setHoldMode(bool on);
    // Back to timed mode, then reset.
    void resetAll();
    // Empties the slots only.
    void clearNotes();

    // After every evaluation, with a copy of results, also when it is empty.
    std::function<void(ChordList)> onChords;
    // Held mode: on every release, true when no key is down any more.
    std::function<void(bool)> onRelease;
    // Five pitch-class slots, never resized; kEmptySlot sorts after every pitch class.
    std::vector<unsigned char> notes;
    ChordList results;
    // Timed: keys since the last release; held: keys down. Keys beyond the fifth count too.
    int keyCount;
    int64_t windowStart;
    // Work of the chord match: one row per candidate root.
    int intervals[5][5];
    int roots[5];
    int matchedPattern[5];
    int matchCount[5];
    bool windowOpen;
    bool holdMode;

    static constexpr unsigned char kEmptySlot = 231;
    static constexpr int kSlotCount = 5;
    static constexpr int64_t kWindowMs = 50;

private:
    void evaluate();
    void sortNotes();
    void appendNote(unsigned char pitchClass);
    void detectInterval();
    void detectChord(int noteCount);
    static void rotateLeft(int* values, int count);
    // The slot already holding the pitch class among the first count, or -1.
    int findSlot(unsigned char pitchClass, int count) const;
};

}  // namespace Zapfield
