/*
 * Holds a MIDI file's timing settings and tracks, and moves them between memory, byte buffers and
 * disk. Loading from a path reads the whole file and hands the bytes to readFromMemory, which lets
 * MidiFileReader fill this object; saving runs the other way through writeToMemory and
 * MidiFileWriter. Failures leave their text in error_, which is mutable so that the const write
 * methods can set it. The track operations work on absolute ticks, and note links are positions
 * within a track, so anything that reorders events has to come before linkNotePairs.
 */
#include "platform/midifile/MidiFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>

#include "platform/midifile/MidiFileReader.h"
#include "platform/midifile/MidiFileWriter.h"

namespace midifile {

namespace {

// Far beyond any real MIDI file; keeps a wrong path from filling the memory.
constexpr long kLargestFileBytes = 64L * 1024 * 1024;

std::string systemError() { return std::strerror(errno); }

}  // namespace

MidiFile::MidiFile() = default;

// Leaves error_ alone, so a failed parse can be cleaned up without losing a message already set.
void MidiFile::clear()
{
    format_ = 1;
    ticksPerQuarterNote_ = kDefaultTicksPerQuarterNote;
    smpteFramesPerSecond_ = 0;
    ticksPerSmpteFrame_ = 0;
    tracks_.clear();
}

bool MidiFile::read(const std::string& path)
{
    clear();
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (!stream) {
        error_ = "cannot open '" + path + "': " + systemError();
        return false;
    }
    std::vector<uint8_t> bytes;
    bool ok = std::fseek(stream, 0, SEEK_END) == 0;
    // The size is taken by seeking to the end. A failed seek is mapped to -1 so that it takes the
    // same error branch as a failed ftell.
    const long size = ok ? std::ftell(stream) : -1;
    if (size < 0 || std::fseek(stream, 0, SEEK_SET) != 0) {
        error_ = "cannot read '" + path + "': " + systemError();
        ok = false;
    } else if (size > kLargestFileBytes) {
        error_ = "'" + path + "' is " + std::to_string(size) + " bytes long, too large for a MIDI file";
        ok = false;
    } else {
        bytes.resize(static_cast<size_t>(size));
        // An empty file skips fread and goes on to the parser, which rejects it for having no
        // header.
        if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
            error_ = "cannot read '" + path + "': " + systemError();
            ok = false;
        }
    }
    std::fclose(stream);
    if (!ok)
        return false;
    // readFromMemory has already set error_ on failure; only the path is put in front of it here.
    if (!readFromMemory(bytes.data(), bytes.size())) {
        error_ = "'" + path + "': " + error_;
        return false;
    }
    return true;
}

bool MidiFile::readFromMemory(const uint8_t* data, size_t size)
{
    clear();
    // A null pointer with size 0 passes, since the reader checks the size before it looks at a
    // byte.
    if (!data && size > 0) {
        error_ = "no data";
        return false;
    }
    MidiFileReader reader(data, size);
    if (!reader.parse(*this)) {
        // The parser may already have added tracks before it failed, so they are dropped to leave
        // the file empty.
        clear();
        error_ = reader.getError();
        return false;
    }
    error_.clear();
    return true;
}

bool MidiFile::write(const std::string& path) const
{
    std::vector<uint8_t> bytes;
    // The bytes are produced before the file is opened, because opening with "wb" truncates an
    // existing file. A serialising error therefore leaves the old file as it was.
    if (!writeToMemory(bytes))
        return false;
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    if (!stream) {
        error_ = "cannot create '" + path + "': " + systemError();
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    // Closing flushes buffered data, so a full disk may show up only here. It is closed even when
    // fwrite came up short.
    const bool closed = std::fclose(stream) == 0;
    if (!written || !closed) {
        error_ = "cannot write '" + path + "': " + systemError();
        return false;
    }
    error_.clear();
    return true;
}

bool MidiFile::writeToMemory(std::vector<uint8_t>& bytes) const
{
    MidiFileWriter writer(*this);
    if (!writer.serialise(bytes)) {
        error_ = writer.getError();
        return false;
    }
    error_.clear();
    return true;
}

// The limit 0x7FFF keeps the top bit of the 16-bit header field clear, because that bit marks
// SMPTE time. Zeroing the SMPTE values switches isSmpteTiming off.
void MidiFile::setTicksPerQuarterNote(int32_t ticks)
{
    ticksPerQuarterNote_ = std::clamp(ticks, 1, 0x7FFF);
    smpteFramesPerSecond_ = 0;
    ticksPerSmpteFrame_ = 0;
}

void MidiFile::setSmpteTiming(int32_t framesPerSecond, int32_t ticksPerFrame)
{
    smpteFramesPerSecond_ = std::clamp(framesPerSecond, 1, 127);
    ticksPerSmpteFrame_ = std::clamp(ticksPerFrame, 1, 255);
}

int32_t MidiFile::addTrack()
{
    tracks_.emplace_back();
    return getTrackCount() - 1;
}

// Events go to the end whatever their tick, so out-of-order additions need sortTracks. A negative
// track is ignored; track 2 on an empty file creates tracks 0, 1 and 2.
void MidiFile::addEvent(int32_t track, const MidiEvent& event)
{
    if (track < 0)
        return;
    while (getTrackCount() <= track)
        addTrack();
    tracks_[static_cast<size_t>(track)].push_back(event);
}

void MidiFile::sortTracks()
{
    for (MidiTrack& track : tracks_)
        std::stable_sort(track.begin(), track.end(),
                         [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
}

// Tracks ending at 480 and 960 give one end marker at 960. If no track had a marker, none is
// added, and a file without tracks ends up with one empty track.
void MidiFile::joinTracks()
{
    sortTracks();
    MidiTrack joined;
    bool hadEnd = false;
    int64_t endTick = 0;
    for (const MidiTrack& track : tracks_)
        for (const MidiEvent& event : track) {
            endTick = std::max(endTick, event.tick);
            // One end marker, after everything, replaces those of the single tracks.
            if (event.isMetaOfType(MidiEvent::kMetaEndOfTrack))
                hadEnd = true;
            else
                joined.push_back(event);
        }
    // Stable: on the same tick the earlier track's events stay first.
    std::stable_sort(joined.begin(), joined.end(),
                     [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
    if (hadEnd)
        joined.push_back(MidiEvent::meta(endTick, MidiEvent::kMetaEndOfTrack, {}));
    // The old links are positions in the separate tracks and mean nothing in the merged one;
    // linkNotePairs has to run again.
    for (MidiEvent& event : joined)
        event.linkedEvent = -1;
    tracks_.clear();
    tracks_.push_back(std::move(joined));
}

// Pairs by position, so the track should already be in tick order. Each channel and key has its
// own queue: channel 1, key 60 uses 188. For one key with note-ons at positions 0 and 2 and
// note-offs at 3 and 5, the links are 0 with 3 and 2 with 5. Notes without a partner keep -1.
void MidiFile::linkNotePairs()
{
    for (MidiTrack& track : tracks_) {
        std::map<int32_t, std::deque<int32_t>> openNotes;  // channel x 128 + key
        for (MidiEvent& event : track)
            event.linkedEvent = -1;
        for (size_t i = 0; i < track.size(); ++i) {
            MidiEvent& event = track[i];
            const int32_t key = event.getChannel() * 128 + event.getKeyNumber();
            if (event.isNoteOn()) {
                openNotes[key].push_back(static_cast<int32_t>(i));
            } else if (event.isNoteOff()) {
                auto open = openNotes.find(key);
                if (open == openNotes.end() || open->second.empty())
                    continue;
                const int32_t on = open->second.front();
                open->second.pop_front();
                track[static_cast<size_t>(on)].linkedEvent = static_cast<int32_t>(i);
                event.linkedEvent = on;
            }
        }
    }
}

// Looks at all events instead of the last of each track, because tracks may be unsorted.
int64_t MidiFile::getLastTick() const
{
    int64_t last = 0;
    for (const MidiTrack& track : tracks_)
        for (const MidiEvent& event : track)
            last = std::max(last, event.tick);
    return last;
}

}  // namespace midifile
