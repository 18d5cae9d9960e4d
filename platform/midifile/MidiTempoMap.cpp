#include "platform/midifile/MidiTempoMap.h"

#include <algorithm>
#include <cmath>

namespace midifile {

namespace {

struct TimedEvent {
    int64_t tick;
    const MidiEvent* event;
};

std::vector<TimedEvent> eventsWhere(const MidiFile& file, bool (MidiEvent::*test)() const)
{
    std::vector<TimedEvent> found;
    for (int32_t t = 0; t < file.getTrackCount(); ++t)
        for (const MidiEvent& event : file.getTrack(t))
            if ((event.*test)())
                found.push_back({event.tick, &event});
    // On the same tick the later event (later track) wins, as when the tracks are joined.
    std::stable_sort(found.begin(), found.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.tick < b.tick; });
    return found;
}

double smpteFramesPerSecond(int32_t code)
{
    // 29 stands for 30 frames at the NTSC rate (drop-frame).
    return code == 29 ? 30000.0 / 1001.0 : double(code);
}

}  // namespace

MidiTempoMap::MidiTempoMap(const MidiFile& file)
{
    if (file.isSmpteTiming()) {
        const double secondsPerTick =
            1.0 / (smpteFramesPerSecond(file.getSmpteFramesPerSecond()) * file.getTicksPerSmpteFrame());
        segments_.push_back({0, 0.0, 0.0, secondsPerTick, secondsPerTick * kDefaultBpm / 60.0, kDefaultBpm});
    } else {
        const double ticksPerQuarter = file.getTicksPerQuarterNote();
        const auto segmentFor = [&](int64_t tick, double seconds, double quarters, double bpm) {
            return TempoSegment{tick, seconds, quarters, 60.0 / (bpm * ticksPerQuarter),
                                1.0 / ticksPerQuarter, bpm};
        };
        segments_.push_back(segmentFor(0, 0.0, 0.0, kDefaultBpm));
        for (const TimedEvent& change : eventsWhere(file, &MidiEvent::isTempo)) {
            const double bpm = change.event->getTempoBpm();
            if (bpm <= 0.0)
                continue;  // a zero-length quarter note means nothing
            TempoSegment& last = segments_.back();
            if (change.tick == last.tick) {
                last = segmentFor(last.tick, last.seconds, last.quarterNotes, bpm);
                continue;
            }
            const double ticks = double(change.tick - last.tick);
            segments_.push_back(segmentFor(change.tick, last.seconds + ticks * last.secondsPerTick,
                                           last.quarterNotes + ticks * last.quarterNotesPerTick, bpm));
        }
    }

    signatures_.push_back({0, 0.0, TimeSignature{}});
    for (const TimedEvent& change : eventsWhere(file, &MidiEvent::isTimeSignature)) {
        TimeSignature signature{change.event->getTimeSignatureNumerator(),
                                change.event->getTimeSignatureDenominator()};
        if (signature.numerator <= 0 || signature.denominator <= 0)
            continue;
        // A change starts a new bar where it stands.
        const SignatureChange entry{change.tick, quarterNotesAtTick(double(change.tick)), signature};
        if (change.tick == signatures_.back().tick)
            signatures_.back() = entry;
        else
            signatures_.push_back(entry);
    }
}

const MidiTempoMap::TempoSegment& MidiTempoMap::segmentAtTick(double tick) const
{
    auto after = std::upper_bound(segments_.begin(), segments_.end(), tick,
                                  [](double t, const TempoSegment& s) { return t < double(s.tick); });
    return after == segments_.begin() ? segments_.front() : *(after - 1);
}

double MidiTempoMap::secondsAtTick(int64_t tick) const
{
    const TempoSegment& segment = segmentAtTick(double(tick));
    return segment.seconds + double(tick - segment.tick) * segment.secondsPerTick;
}

double MidiTempoMap::tickAtSeconds(double seconds) const
{
    if (seconds <= 0.0)
        return 0.0;
    auto after = std::upper_bound(segments_.begin(), segments_.end(), seconds,
                                  [](double s, const TempoSegment& segment) { return s < segment.seconds; });
    const TempoSegment& segment = after == segments_.begin() ? segments_.front() : *(after - 1);
    return double(segment.tick) + (seconds - segment.seconds) / segment.secondsPerTick;
}

double MidiTempoMap::bpmAtTick(int64_t tick) const { return segmentAtTick(double(tick)).bpm; }

MidiTempoMap::TimeSignature MidiTempoMap::timeSignatureAtTick(int64_t tick) const
{
    auto after = std::upper_bound(signatures_.begin(), signatures_.end(), tick,
                                  [](int64_t t, const SignatureChange& c) { return t < c.tick; });
    return after == signatures_.begin() ? signatures_.front().signature : (after - 1)->signature;
}

double MidiTempoMap::quarterNotesAtTick(double tick) const
{
    const TempoSegment& segment = segmentAtTick(tick);
    return segment.quarterNotes + (tick - double(segment.tick)) * segment.quarterNotesPerTick;
}

double MidiTempoMap::barStartQuarterNotes(double tick) const
{
    auto after = std::upper_bound(signatures_.begin(), signatures_.end(), tick,
                                  [](double t, const SignatureChange& c) { return t < double(c.tick); });
    const SignatureChange& change = after == signatures_.begin() ? signatures_.front() : *(after - 1);
    const double barLength = change.signature.numerator * 4.0 / change.signature.denominator;
    const double sinceChange = quarterNotesAtTick(tick) - change.barStartQuarterNotes;
    // A hair of slack so that a position exactly on a bar line is not put into the bar before.
    const double bars = std::floor(sinceChange / barLength + 1e-9);
    return change.barStartQuarterNotes + std::max(0.0, bars) * barLength;
}

}  // namespace midifile
