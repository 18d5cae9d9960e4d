#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/midifile/MidiEvent.h"

namespace midifile {

using MidiTrack = std::vector<MidiEvent>;

// A Standard MIDI File in memory: format 0 or 1, ticks per quarter note (or SMPTE frames) and
// tracks of events at absolute ticks. Reading and writing report failures by false and an
// error text; a failed read leaves the file empty.
class MidiFile {
public:
    static constexpr int32_t kDefaultTicksPerQuarterNote = 120;

    MidiFile();

    bool read(const std::string& path);
    bool readFromMemory(const uint8_t* data, size_t size);
    // Format 0 writes all tracks joined into one. Writing takes a sorted copy of each track.
    bool write(const std::string& path) const;
    bool writeToMemory(std::vector<uint8_t>& bytes) const;
    const std::string& getError() const { return error_; }

    // Empty file: format 1, no tracks, the default ticks per quarter note.
    void clear();

    int32_t getFormat() const { return format_; }
    void setFormat(int32_t format) { format_ = format == 0 ? 0 : 1; }

    int32_t getTicksPerQuarterNote() const { return ticksPerQuarterNote_; }
    void setTicksPerQuarterNote(int32_t ticks);
    // SMPTE time: ticks count frames times subframes instead of quarter notes.
    bool isSmpteTiming() const { return smpteFramesPerSecond_ > 0; }
    int32_t getSmpteFramesPerSecond() const { return smpteFramesPerSecond_; }
    int32_t getTicksPerSmpteFrame() const { return ticksPerSmpteFrame_; }
    void setSmpteTiming(int32_t framesPerSecond, int32_t ticksPerFrame);

    int32_t getTrackCount() const { return static_cast<int32_t>(tracks_.size()); }
    MidiTrack& getTrack(int32_t index) { return tracks_[static_cast<size_t>(index)]; }
    const MidiTrack& getTrack(int32_t index) const { return tracks_[static_cast<size_t>(index)]; }
    // Appends an empty track and returns its index.
    int32_t addTrack();
    // Appends to a track, creating missing tracks up to it.
    void addEvent(int32_t track, const MidiEvent& event);

    // Orders every track by tick, keeping the order of events on the same tick.
    void sortTracks();
    // Merges all tracks into one, ordered by tick; on the same tick earlier tracks come first.
    // The end markers of the tracks become one at the latest tick.
    void joinTracks();
    // Links each note-off to the earliest open note-on of its channel and key in the same track.
    void linkNotePairs();

    // Tick of the last event of any track, 0 for an empty file.
    int64_t getLastTick() const;

private:
    friend class MidiFileReader;
    friend class MidiFileWriter;

    int32_t format_ = 1;
    int32_t ticksPerQuarterNote_ = kDefaultTicksPerQuarterNote;
    int32_t smpteFramesPerSecond_ = 0;
    int32_t ticksPerSmpteFrame_ = 0;
    std::vector<MidiTrack> tracks_;
    mutable std::string error_;
};

}  // namespace midifile
