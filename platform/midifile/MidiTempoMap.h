#pragma once

#include <cstdint>
#include <vector>

#include "platform/midifile/MidiFile.h"

namespace midifile {

// Turns ticks into seconds and musical positions from the tempo and time-signature events of
// all tracks of a file: 120 beats per minute and 4/4 until the first of them.
class MidiTempoMap {
public:
    struct TimeSignature {
        int32_t numerator = 4;
        int32_t denominator = 4;
    };

    static constexpr double kDefaultBpm = 120.0;

    explicit MidiTempoMap(const MidiFile& file);

    double secondsAtTick(int64_t tick) const;
    // The inverse, as a fractional tick; negative seconds give 0.
    double tickAtSeconds(double seconds) const;
    double bpmAtTick(int64_t tick) const;
    TimeSignature timeSignatureAtTick(int64_t tick) const;
    // Quarter notes from the start; SMPTE files count them at 120 beats per minute.
    double quarterNotesAtTick(double tick) const;
    // Quarter-note position of the start of the bar holding the tick.
    double barStartQuarterNotes(double tick) const;

private:
    struct TempoSegment {
        int64_t tick;
        double seconds;      // time at the segment's first tick
        double quarterNotes; // musical position there
        double secondsPerTick;
        double quarterNotesPerTick;
        double bpm;
    };
    struct SignatureChange {
        int64_t tick;
        double barStartQuarterNotes;  // bar line at the change
        TimeSignature signature;
    };

    const TempoSegment& segmentAtTick(double tick) const;

    std::vector<TempoSegment> segments_;  // never empty, first at tick 0
    std::vector<SignatureChange> signatures_;  // never empty, first at tick 0
};

}  // namespace midifile
