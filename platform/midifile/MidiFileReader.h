#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/midifile/MidiFile.h"

namespace midifile {

// Parses the bytes of a Standard MIDI File (formats 0 and 1, running status, meta and system
// exclusive events) into a MidiFile. End-of-track markers stay in the tracks; unknown chunks
// are skipped; anything malformed stops the read with a message naming the track and offset.
class MidiFileReader {
public:
    MidiFileReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool parse(MidiFile& file);
    const std::string& getError() const { return error_; }

private:
    bool parseHeader(MidiFile& file, int32_t& trackCount);
    bool parseTrack(size_t end, int32_t trackNumber, MidiTrack& track);
    bool parseEvent(size_t end, int32_t trackNumber, uint8_t& runningStatus, MidiEvent& event,
                    bool& endOfTrack);
    bool readVariableLength(size_t end, int32_t trackNumber, uint32_t& value);
    bool readBytes(size_t end, int32_t trackNumber, size_t count, std::vector<uint8_t>& out);
    uint32_t bigEndian(size_t offset, int32_t bytes) const;
    bool fail(const std::string& message);
    bool failInTrack(int32_t trackNumber, size_t offset, const std::string& message);

    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    std::string error_;
};

}  // namespace midifile
