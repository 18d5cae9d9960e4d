#pragma once

#include <cstdint>
#include <vector>

#include "tools/quorvel-host/VstHost.h"

namespace quorvelbench {

// The fixed passage the benchmark renders: 60 s of chords, one every 2 s, each held 1.9 s,
// chord c of `voices` notes 36 + ((c mod 5) * 3 + v * 7) mod 60 at velocity 100 on channel 1.
// Seven steps through sixty keys never repeat a key, so every note of a chord is a voice.
class BenchPassage {
public:
    static constexpr double kSeconds = 60.0;
    static constexpr double kChordSpacing = 2.0;
    static constexpr double kChordLength = 1.9;
    static constexpr int32_t kVelocity = 100;
    static constexpr int32_t kMaxVoices = 60;

    struct Event {
        int64_t frame;
        uint8_t bytes[3];
    };

    BenchPassage(int32_t voices, double sampleRate);

    int64_t lengthFrames() const { return lengthFrames_; }
    const std::vector<Event>& events() const { return events_; }
    // The events of frames [start, start + frames), with their offsets in that block.
    void eventsInBlock(int64_t start, int32_t frames, std::vector<quorvelhost::BlockMidiEvent>& out) const;

    static int32_t chordNote(int32_t chord, int32_t voice);

private:
    int64_t lengthFrames_;
    std::vector<Event> events_;  // in frame order
};

}  // namespace quorvelbench
