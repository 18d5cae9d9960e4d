#pragma once

#include <cstdint>

// How the drum sequencer reaches the dispatcher: every hit becomes a drum step, timed against
// the dispatcher's drum beat position (its global beat position). Both run on the audio thread
// inside the core's processing lock.
class IDrumKitSequencerCallback {
public:
    virtual ~IDrumKitSequencerCallback() = default;

    // a, b, c are the hit's pan, pitch (semitones) and gate; frameOffset lies within the current
    // sub-block; restart is set for the hits of a roll.
    virtual void onDrumStep(int32_t slot, float velocity, float a, float b, float c, int32_t frameOffset,
                            bool restart, int32_t chokeGroup, float gain) = 0;
    // In beats (quarter notes).
    virtual double getGlobalBeatPosition() const = 0;
};

// The editor's trigger view: told which slot a hit just played.
class IDrumKitSequencerTriggerCallback {
public:
    virtual ~IDrumKitSequencerTriggerCallback() = default;
    virtual void slotTriggered(int32_t slot) = 0;
};
