#include "platform/midifile/MidiFileWriter.h"

#include <algorithm>

namespace midifile {

namespace {

constexpr uint32_t kLargestVariableLength = 0x0FFFFFFF;

void putBigEndian(std::vector<uint8_t>& bytes, uint32_t value, int32_t count)
{
    for (int32_t i = count - 1; i >= 0; --i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void putVariableLength(std::vector<uint8_t>& bytes, uint32_t value)
{
    uint8_t groups[4];
    int32_t count = 0;
    do {
        groups[count++] = value & 0x7F;
        value >>= 7;
    } while (value && count < 4);
    while (count-- > 0)
        bytes.push_back(static_cast<uint8_t>(groups[count] | (count ? 0x80 : 0)));
}

void sortByTick(MidiTrack& track)
{
    std::stable_sort(track.begin(), track.end(),
                     [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
}

}  // namespace

bool MidiFileWriter::serialise(std::vector<uint8_t>& bytes)
{
    bytes.clear();
    std::vector<MidiTrack> tracks;
    if (file_.getFormat() == 0) {
        MidiFile joined = file_;
        joined.joinTracks();
        tracks.push_back(joined.getTrackCount() ? joined.getTrack(0) : MidiTrack{});
    } else {
        for (int32_t i = 0; i < file_.getTrackCount(); ++i)
            tracks.push_back(file_.getTrack(i));
    }
    if (tracks.size() > 0xFFFF)
        return fail(0, "a file holds at most 65535 tracks");

    bytes.insert(bytes.end(), {'M', 'T', 'h', 'd'});
    putBigEndian(bytes, 6, 4);
    putBigEndian(bytes, static_cast<uint32_t>(file_.getFormat()), 2);
    putBigEndian(bytes, static_cast<uint32_t>(tracks.size()), 2);
    if (file_.isSmpteTiming()) {
        const uint8_t frames = static_cast<uint8_t>(-file_.getSmpteFramesPerSecond());
        putBigEndian(bytes, (uint32_t(frames) << 8) | uint32_t(file_.getTicksPerSmpteFrame() & 0xFF), 2);
    } else {
        putBigEndian(bytes, static_cast<uint32_t>(file_.getTicksPerQuarterNote()), 2);
    }

    for (size_t i = 0; i < tracks.size(); ++i)
        if (!writeTrack(std::move(tracks[i]), static_cast<int32_t>(i) + 1, bytes)) {
            bytes.clear();
            return false;
        }
    return true;
}

bool MidiFileWriter::writeTrack(MidiTrack track, int32_t trackNumber, std::vector<uint8_t>& bytes)
{
    sortByTick(track);
    bytes.insert(bytes.end(), {'M', 'T', 'r', 'k'});
    const size_t lengthPosition = bytes.size();
    putBigEndian(bytes, 0, 4);
    const size_t start = bytes.size();

    int64_t lastTick = 0;
    int64_t endTick = 0;
    uint8_t runningStatus = 0;
    for (const MidiEvent& event : track) {
        if (event.tick < 0)
            return fail(trackNumber, "an event lies before the start (negative tick)");
        // An explicit end marker only moves the end; one is written after the last event.
        endTick = std::max(endTick, event.tick);
        if (event.isMetaOfType(MidiEvent::kMetaEndOfTrack))
            continue;
        const int64_t delta = event.tick - lastTick;
        if (delta > kLargestVariableLength)
            return fail(trackNumber, "an event lies more than 2^28 ticks after the one before it");
        putVariableLength(bytes, static_cast<uint32_t>(delta));
        if (!writeEvent(event, trackNumber, runningStatus, bytes))
            return false;
        lastTick = event.tick;
    }
    if (endTick - lastTick > kLargestVariableLength)
        return fail(trackNumber, "the end of the track lies more than 2^28 ticks after its last event");
    putVariableLength(bytes, static_cast<uint32_t>(endTick - lastTick));
    bytes.insert(bytes.end(), {MidiEvent::kMetaStatus, MidiEvent::kMetaEndOfTrack, 0});

    const uint32_t length = static_cast<uint32_t>(bytes.size() - start);
    for (int32_t i = 0; i < 4; ++i)
        bytes[lengthPosition + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (24 - 8 * i));
    return true;
}

bool MidiFileWriter::writeEvent(const MidiEvent& event, int32_t trackNumber, uint8_t& runningStatus,
                                std::vector<uint8_t>& bytes)
{
    const std::vector<uint8_t>& message = event.message;
    if (event.isMeta()) {
        if (message.size() - 2 > kLargestVariableLength)
            return fail(trackNumber, "a meta event is too long");
        bytes.push_back(MidiEvent::kMetaStatus);
        bytes.push_back(message[1] & 0x7F);
        putVariableLength(bytes, static_cast<uint32_t>(message.size() - 2));
        bytes.insert(bytes.end(), message.begin() + 2, message.end());
        runningStatus = 0;
        return true;
    }
    if (event.isSysex()) {
        if (message.size() - 1 > kLargestVariableLength)
            return fail(trackNumber, "a system-exclusive event is too long");
        bytes.push_back(message[0]);
        putVariableLength(bytes, static_cast<uint32_t>(message.size() - 1));
        bytes.insert(bytes.end(), message.begin() + 1, message.end());
        runningStatus = 0;
        return true;
    }
    if (!event.isChannelMessage())
        return fail(trackNumber, "an event at tick " + std::to_string(event.tick) +
                                     " is neither a channel message, a meta event nor system exclusive");
    const uint8_t status = message[0];
    const size_t length = static_cast<size_t>(channelMessageDataLength(status));
    if (message.size() != length + 1)
        return fail(trackNumber, "a channel message at tick " + std::to_string(event.tick) + " has " +
                                     std::to_string(message.size() - 1) + " data bytes instead of " +
                                     std::to_string(length));
    for (size_t i = 1; i < message.size(); ++i)
        if (message[i] & 0x80)
            return fail(trackNumber, "a channel message at tick " + std::to_string(event.tick) +
                                         " has a data byte with the high bit set");
    if (status != runningStatus)
        bytes.push_back(status);
    bytes.insert(bytes.end(), message.begin() + 1, message.end());
    runningStatus = status;
    return true;
}

bool MidiFileWriter::fail(int32_t trackNumber, const std::string& message)
{
    error_ = trackNumber > 0 ? "track " + std::to_string(trackNumber) + ": " + message : message;
    return false;
}

}  // namespace midifile
