#pragma once

#include <cstdint>

class CChord;

// How an arpeggiator's notes leave it: the dispatcher implements it. Audio thread, inside the
// core's processing lock.
class IPatternArpeggiatorListener {
public:
    virtual ~IPatternArpeggiatorListener() = default;

    // frameOffset counts from the start of the current sub-block and may lie beyond it (strummed
    // notes); a note-on that carries a chord starts no voice.
    virtual void onArpNoteOn(int32_t arp, int32_t key, float velocity, int32_t frameOffset, int32_t eventId,
                             const CChord* chord) = 0;
    virtual void onArpNoteOff(int32_t arp, int32_t key, int32_t frameOffset, int32_t eventId,
                              const CChord* chord) = 0;
    // While set and keys are held, a release of the arpeggiator's voice keeps it for the next note.
    virtual void setArpRunning(int32_t arp, bool running) = 0;
    // In quarter notes.
    virtual double getArpBeatPosition(int32_t arp) const = 0;
};
