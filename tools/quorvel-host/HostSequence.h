#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/midifile/MidiFile.h"
#include "platform/midifile/MidiTempoMap.h"
#include "tools/quorvel-host/VstHost.h"

namespace quorvelhost {

// A MIDI file laid out on the host's timeline: its channel messages at sample frames and the
// transport (tempo, musical position, bar, time signature) at any frame.
class HostSequence {
public:
    struct ScheduledEvent {
        int64_t frame;
        uint8_t bytes[3];
    };

    // A tempo given here replaces the file's tempo map for the whole sequence.
    HostSequence(const midifile::MidiFile& file, double sampleRate, double tailSeconds,
                 std::optional<double> tempo);

    const std::vector<ScheduledEvent>& events() const { return events_; }
    // From the first frame to the last event, plus the tail.
    int64_t lengthFrames() const { return lengthFrames_; }
    double lengthSeconds() const { return double(lengthFrames_) / sampleRate_; }
    // Meta and system-exclusive events are not sent to the plug-in.
    int32_t skippedEvents() const { return skippedEvents_; }

    TransportState transportAt(int64_t frame, bool playing) const;

    // The events of frames [start, start + frames), with their offsets in that block.
    void eventsInBlock(int64_t start, int32_t frames, std::vector<BlockMidiEvent>& out) const;

private:
    static midifile::MidiFile withTempo(const midifile::MidiFile& file, std::optional<double> tempo);

    midifile::MidiFile timing_;
    midifile::MidiTempoMap tempoMap_;
    double sampleRate_;
    std::vector<ScheduledEvent> events_;
    int64_t lengthFrames_ = 0;
    int32_t skippedEvents_ = 0;
};

}  // namespace quorvelhost
