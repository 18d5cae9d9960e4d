/*
 * Parses the bytes of a Standard MIDI File into a MidiFile, resolving running status and turning
 * delta times into absolute ticks. parse reads the header, then walks the chunks; parseTrack loops
 * over a track chunk, and parseEvent decodes one event with the help of readVariableLength and
 * readBytes. They all advance the shared position_, which stays within the current chunk's end,
 * and that end within the data. The first failure stores a message through fail and returns false
 * up the whole chain, possibly leaving tracks already added to the file.
 */
#include "platform/midifile/MidiFileReader.h"

#include <cstring>

namespace midifile {

namespace {

constexpr size_t kChunkHeaderSize = 8;
constexpr size_t kMinimumHeaderLength = 6;

// Compares exactly four bytes, so the caller must have made sure that they exist.
bool isChunk(const uint8_t* bytes, const char* id) { return std::memcmp(bytes, id, 4) == 0; }

// Formats the low byte only, which suits the single bytes reported here: 0xF4 gives "0xF4".
std::string hex(uint32_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "0x";
    text += digits[(value >> 4) & 0xF];
    text += digits[value & 0xF];
    return text;
}

}  // namespace

bool MidiFileReader::parse(MidiFile& file)
{
    file.clear();
    position_ = 0;
    int32_t trackCount = 0;
    if (!parseHeader(file, trackCount))
        return false;

    int32_t tracksRead = 0;
    // Only MTrk chunks count towards the total, so unknown chunks in between do not use up a
    // track. Whatever follows the last announced track is not looked at.
    while (tracksRead < trackCount) {
        // position_ does not exceed size_ at this point, so the difference is the number of bytes
        // left and cannot wrap below zero.
        if (size_ - position_ < kChunkHeaderSize)
            return fail("the file ends after " + std::to_string(tracksRead) + " of " +
                        std::to_string(trackCount) + " tracks");
        const uint8_t* chunk = data_ + position_;
        const uint32_t length = bigEndian(position_ + 4, 4);
        position_ += kChunkHeaderSize;
        // Compared with the remaining bytes instead of adding the length to position_, so a huge
        // claimed length cannot overflow the sum. This check is what makes end a valid bound for
        // the track parser.
        if (length > size_ - position_)
            return fail("chunk at byte " + std::to_string(position_ - kChunkHeaderSize) + " claims " +
                        std::to_string(length) + " bytes but only " + std::to_string(size_ - position_) +
                        " remain");
        // position_ is set to this end after the chunk, which skips unknown chunks and any bytes
        // behind an end-of-track marker.
        const size_t end = position_ + length;
        if (isChunk(chunk, "MTrk")) {
            MidiTrack track;
            if (!parseTrack(end, tracksRead + 1, track))
                return false;
            file.tracks_.push_back(std::move(track));
            ++tracksRead;
        }
        // Chunks of other kinds are allowed and carry nothing we read.
        position_ = end;
    }
    return true;
}

bool MidiFileReader::parseHeader(MidiFile& file, int32_t& trackCount)
{
    // The size test comes first and guards the reads of the identifier and of the three 16-bit
    // fields, which end at byte 14.
    if (size_ < kChunkHeaderSize + kMinimumHeaderLength || !isChunk(data_, "MThd"))
        return fail("not a Standard MIDI File (no MThd header)");
    const uint32_t length = bigEndian(4, 4);
    if (length < kMinimumHeaderLength)
        return fail("the MThd header is shorter than 6 bytes");
    if (length > size_ - kChunkHeaderSize)
        return fail("the MThd header is longer than the file");

    const uint32_t format = bigEndian(8, 2);
    trackCount = static_cast<int32_t>(bigEndian(10, 2));
    const uint32_t division = bigEndian(12, 2);
    if (format == 2)
        return fail("format 2 files (independent patterns) are not supported");
    if (format > 2)
        return fail("unknown file format " + std::to_string(format));

    // With the top bit set, the high byte is the negative frame rate and the low byte the ticks
    // per frame. 0xE728 splits into 0xE7, which is -25 as a signed byte, and 0x28, giving 25
    // frames per second and 40 ticks per frame.
    if (division & 0x8000) {
        const int32_t framesPerSecond = -static_cast<int8_t>(division >> 8);
        const int32_t ticksPerFrame = static_cast<int32_t>(division & 0xFF);
        if ((framesPerSecond != 24 && framesPerSecond != 25 && framesPerSecond != 29 &&
             framesPerSecond != 30) || ticksPerFrame == 0)
            return fail("invalid SMPTE time division " + std::to_string(division));
        file.setSmpteTiming(framesPerSecond, ticksPerFrame);
    } else {
        if (division == 0)
            return fail("the header gives 0 ticks per quarter note");
        // The top bit is clear and 0 is excluded, so the value lies in 1 to 0x7FFF and the
        // setter's clamp does not change it.
        file.setTicksPerQuarterNote(static_cast<int32_t>(division));
    }
    file.format_ = static_cast<int32_t>(format);
    // Uses the stated length instead of 6, so a longer header's extra bytes are skipped.
    position_ = kChunkHeaderSize + length;
    return true;
}

bool MidiFileReader::parseTrack(size_t end, int32_t trackNumber, MidiTrack& track)
{
    int64_t tick = 0;
    // Zero means that no status is in force; a real status byte has the high bit set. It starts
    // fresh for each track.
    uint8_t runningStatus = 0;
    bool endOfTrack = false;
    // Stops at the end marker or at the end of the chunk, so a track without a marker is accepted.
    while (position_ < end && !endOfTrack) {
        uint32_t delta = 0;
        if (!readVariableLength(end, trackNumber, delta))
            return false;
        tick += delta;
        MidiEvent event;
        event.tick = tick;
        if (!parseEvent(end, trackNumber, runningStatus, event, endOfTrack))
            return false;
        // The end-of-track marker is kept: its tick is the track's length. Bytes after it
        // belong to nothing.
        track.push_back(std::move(event));
    }
    return true;
}

// Decodes the event after a delta time, starting at its first byte: FF is a meta event, F0 and F7
// are system exclusive, and the rest is a channel message. runningStatus is carried from call to
// call by parseTrack.
bool MidiFileReader::parseEvent(size_t end, int32_t trackNumber, uint8_t& runningStatus,
                                MidiEvent& event, bool& endOfTrack)
{
    if (position_ >= end)
        return failInTrack(trackNumber, position_, "the track ends after a delta time");
    const size_t start = position_;
    const uint8_t first = data_[position_];

    if (first == MidiEvent::kMetaStatus) {
        ++position_;
        if (position_ >= end)
            return failInTrack(trackNumber, start, "the track ends inside a meta event");
        const uint8_t type = data_[position_++];
        uint32_t length = 0;
        if (!readVariableLength(end, trackNumber, length))
            return false;
        event.message = {first, type};
        if (!readBytes(end, trackNumber, length, event.message))
            return false;
        // Meta and system exclusive events cancel running status, so the next channel message must
        // bring its own status byte.
        runningStatus = 0;
        endOfTrack = type == MidiEvent::kMetaEndOfTrack;
        return true;
    }

    if (first == 0xF0 || first == 0xF7) {
        ++position_;
        uint32_t length = 0;
        if (!readVariableLength(end, trackNumber, length))
            return false;
        event.message = {first};
        if (!readBytes(end, trackNumber, length, event.message))
            return false;
        runningStatus = 0;
        return true;
    }

    uint8_t status = runningStatus;
    // A first byte below 0x80 is already data: position_ stays on it and the previous status is
    // reused. After 90 3C 64, the bytes 3C 00 following the next delta time are read as 90 3C 00.
    if (first & 0x80) {
        // FF, F0 and F7 were handled above, so this rejects the other system messages, F1 to F6
        // and F8 to FE.
        if (first >= 0xF0)
            return failInTrack(trackNumber, start, "unexpected system message " + hex(first));
        status = first;
        ++position_;
    } else if (status == 0) {
        return failInTrack(trackNumber, start, "running status without a preceding status byte");
    }
    runningStatus = status;

    event.message = {status};
    const int32_t length = channelMessageDataLength(status);
    for (int32_t i = 0; i < length; ++i) {
        if (position_ >= end)
            return failInTrack(trackNumber, start, "the track ends inside a channel message");
        const uint8_t byte = data_[position_];
        // A high bit here would mean a new status byte in the middle of a message, so the track is
        // rejected instead of guessing where the next event starts.
        if (byte & 0x80)
            return failInTrack(trackNumber, position_,
                               "data byte " + hex(byte) + " has the high bit set");
        event.message.push_back(byte);
        ++position_;
    }
    return true;
}

// Each byte adds 7 bits, most significant first, and a set high bit announces another byte. 81 48
// gives (1 << 7) | 0x48 = 200. A fourth byte that still announces more is an error, so the result
// fits in 28 bits.
bool MidiFileReader::readVariableLength(size_t end, int32_t trackNumber, uint32_t& value)
{
    const size_t start = position_;
    value = 0;
    // At most four bytes: 28 bits.
    for (int32_t i = 0; i < 4; ++i) {
        if (position_ >= end)
            return failInTrack(trackNumber, start, "the track ends inside a variable-length number");
        const uint8_t byte = data_[position_++];
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80))
            return true;
    }
    return failInTrack(trackNumber, start, "a variable-length number is longer than 4 bytes");
}

// Appends to out, so the status and type bytes already in the message stay in front. A count of 0
// is valid and adds nothing.
bool MidiFileReader::readBytes(size_t end, int32_t trackNumber, size_t count, std::vector<uint8_t>& out)
{
    if (count > end - position_)
        return failInTrack(trackNumber, position_,
                           "an event claims " + std::to_string(count) + " bytes but the track has " +
                               std::to_string(end - position_) + " left");
    out.insert(out.end(), data_ + position_, data_ + position_ + count);
    position_ += count;
    return true;
}

// Takes absolute offsets, leaves position_ alone and checks no bounds; callers must have verified
// the range. The bytes 01 E0 give 256 + 224 = 480.
uint32_t MidiFileReader::bigEndian(size_t offset, int32_t bytes) const
{
    uint32_t value = 0;
    for (int32_t i = 0; i < bytes; ++i)
        value = (value << 8) | data_[offset + static_cast<size_t>(i)];
    return value;
}

// Returns false so that callers can record the error and leave in one statement.
bool MidiFileReader::fail(const std::string& message)
{
    error_ = message;
    return false;
}

// The offset counts from the start of the data, not of the track, and tracks are numbered from 1.
bool MidiFileReader::failInTrack(int32_t trackNumber, size_t offset, const std::string& message)
{
    return fail("track " + std::to_string(trackNumber) + ", byte " + std::to_string(offset) + ": " +
                message);
}

}  // namespace midifile
