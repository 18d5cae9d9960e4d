#pragma once

#include <cstdint>

class CChord;

// Where a chord tracker reports what the held keys form. Index is the tracker's listener index;
// frame offsets lie within the current sub-block. Called on the audio thread.
class IChordTrackerCallback {
public:
    virtual ~IChordTrackerCallback() = default;
    virtual void chordChanged(int32_t index, const CChord* oldChord, const CChord* newChord, float velocity,
                              int32_t frameOffset) = 0;
    virtual void chordStarted(int32_t index, const CChord* chord, float velocity, int32_t frameOffset) = 0;
    // chord is null when the keys went up before a chord was recognised.
    virtual void chordStopped(int32_t index, const CChord* chord, int32_t frameOffset) = 0;
};
