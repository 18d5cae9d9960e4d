#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/midifile/MidiFile.h"

namespace midifile {

// Serialises a MidiFile as a Standard MIDI File: running status for channel messages, an
// end-of-track marker closing every track. Refuses negative ticks, gaps beyond 28 bits and
// malformed messages with a message naming the track.
class MidiFileWriter {
public:
    explicit MidiFileWriter(const MidiFile& file) : file_(file) {}

    bool serialise(std::vector<uint8_t>& bytes);
    const std::string& getError() const { return error_; }

private:
    bool writeTrack(MidiTrack track, int32_t trackNumber, std::vector<uint8_t>& bytes);
    bool writeEvent(const MidiEvent& event, int32_t trackNumber, uint8_t& runningStatus,
                    std::vector<uint8_t>& bytes);
    bool fail(int32_t trackNumber, const std::string& message);

    const MidiFile& file_;
    std::string error_;
};

}  // namespace midifile
