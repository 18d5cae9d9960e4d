#pragma once

// A listener that records what an arpeggiator tells the dispatcher, in order, and answers a beat
// position the test sets.

#include <cstdint>
#include <string>
#include <vector>

#include "source/engine/arpeggiator/IPatternArpeggiatorListener.h"
#include "source/engine/chords/CChord.h"

namespace enginetest {

class RecordingArpListener : public IPatternArpeggiatorListener {
public:
    struct Running {
        int32_t arp;
        bool running;
    };
    // One note-on or note-off as sent; chordName is the reported chord's name ("" for none).
    struct NoteCall {
        bool on;
        int32_t arp;
        int32_t key;
        float velocity;
        int32_t frameOffset;
        int32_t eventId;
        bool hasChord;
        std::string chordName;
        // Frames since the listener's clock started: the test advances absoluteFrame per block.
        int64_t at;
    };

    void onArpNoteOn(int32_t arp, int32_t key, float velocity, int32_t frameOffset, int32_t eventId,
                     const CChord* chord) override
    {
        notesOn.push_back(key);
        calls.push_back({true, arp, key, velocity, frameOffset, eventId, chord != nullptr,
                         chord ? chord->getFullName() : "", absoluteFrame + frameOffset});
    }
    void onArpNoteOff(int32_t arp, int32_t key, int32_t frameOffset, int32_t eventId, const CChord* chord) override
    {
        notesOff.push_back(key);
        calls.push_back({false, arp, key, 0.0f, frameOffset, eventId, chord != nullptr,
                         chord ? chord->getFullName() : "", absoluteFrame + frameOffset});
    }
    void setArpRunning(int32_t arp, bool running) override { runningCalls.push_back({arp, running}); }
    double getArpBeatPosition(int32_t) const override { return beatPosition; }

    // The calls that start (on) or end notes; note-ons that report a chord start none and are
    // left out.
    std::vector<NoteCall> notes(bool on) const
    {
        std::vector<NoteCall> out;
        for (const NoteCall& call : calls)
            if (call.on == on && !(call.on && call.hasChord))
                out.push_back(call);
        return out;
    }
    void clear()
    {
        notesOn.clear();
        notesOff.clear();
        runningCalls.clear();
        calls.clear();
    }

    double beatPosition = 0.0;
    int64_t absoluteFrame = 0;
    std::vector<int32_t> notesOn;
    std::vector<int32_t> notesOff;
    std::vector<Running> runningCalls;
    std::vector<NoteCall> calls;
};

}  // namespace enginetest
