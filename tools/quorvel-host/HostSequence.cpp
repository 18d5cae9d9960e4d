/*
 * Turns a MIDI file into frame-stamped channel messages once, in the constructor, and then answers
 * per-block questions from that list. One tempo map serves both the event frames and the
 * transport, so the musical position told to the plug-in agrees with where the notes fall. The
 * list has to be in frame order, because eventsInBlock() finds its start by binary search.
 */
#include "tools/quorvel-host/HostSequence.h"

#include <algorithm>
#include <cmath>

namespace quorvelhost {

midifile::MidiFile HostSequence::withTempo(const midifile::MidiFile& file, std::optional<double> tempo)
{
    midifile::MidiFile copy = file;
    if (!tempo)
        return copy;
    // Tempo events may sit in any track, so all are dropped before the single new one goes in at
    // tick 0. Time signatures stay.
    for (int32_t t = 0; t < copy.getTrackCount(); ++t) {
        midifile::MidiTrack& track = copy.getTrack(t);
        track.erase(std::remove_if(track.begin(), track.end(),
                                   [](const midifile::MidiEvent& e) { return e.isTempo(); }),
                    track.end());
    }
    copy.addEvent(0, midifile::MidiEvent::tempoBpm(0, *tempo));
    return copy;
}

HostSequence::HostSequence(const midifile::MidiFile& file, double sampleRate, double tailSeconds,
                           std::optional<double> tempo)
    : timing_(withTempo(file, tempo)), tempoMap_(timing_), sampleRate_(sampleRate)
{
    midifile::MidiFile joined = timing_;
    joined.joinTracks();
    int64_t lastFrame = 0;
    if (joined.getTrackCount() > 0) {
        for (const midifile::MidiEvent& event : joined.getTrack(0)) {
            const int64_t frame = std::llround(tempoMap_.secondsAtTick(event.tick) * sampleRate_);
            // Meta events count towards the length as well, so an end-of-track after the last note
            // prolongs the render.
            lastFrame = std::max(lastFrame, frame);
            if (!event.isChannelMessage()) {
                skippedEvents_ += event.isMetaOfType(midifile::MidiEvent::kMetaEndOfTrack) ? 0 : 1;
                continue;
            }
            ScheduledEvent scheduled{frame, {0, 0, 0}};
            // Two-byte messages such as a program change leave the third byte 0.
            for (size_t b = 0; b < std::min<size_t>(3, event.message.size()); ++b)
                scheduled.bytes[b] = event.message[b];
            events_.push_back(scheduled);
        }
    }
    lengthFrames_ = lastFrame + std::llround(tailSeconds * sampleRate_);
}

TransportState HostSequence::transportAt(int64_t frame, bool playing) const
{
    const double tick = tempoMap_.tickAtSeconds(double(frame) / sampleRate_);
    // Tempo and time signature are looked up at the whole tick at or before the fractional
    // position.
    const int64_t wholeTick = static_cast<int64_t>(std::floor(tick));
    const midifile::MidiTempoMap::TimeSignature signature = tempoMap_.timeSignatureAtTick(wholeTick);
    TransportState transport;
    transport.samplePosition = double(frame);
    transport.ppqPosition = tempoMap_.quarterNotesAtTick(tick);
    transport.barStartPosition = tempoMap_.barStartQuarterNotes(tick);
    transport.tempo = tempoMap_.bpmAtTick(wholeTick);
    transport.timeSignatureNumerator = signature.numerator;
    transport.timeSignatureDenominator = signature.denominator;
    transport.playing = playing;
    return transport;
}

void HostSequence::eventsInBlock(int64_t start, int32_t frames, std::vector<BlockMidiEvent>& out) const
{
    out.clear();
    // For 512 frames from 512, an event at frame 600 gets offset 88, and one at 1024 is left for
    // the next block.
    auto first = std::lower_bound(events_.begin(), events_.end(), start,
                                  [](const ScheduledEvent& e, int64_t f) { return e.frame < f; });
    for (auto it = first; it != events_.end() && it->frame < start + frames; ++it) {
        BlockMidiEvent event;
        event.deltaFrames = static_cast<int32_t>(it->frame - start);
        std::copy(std::begin(it->bytes), std::end(it->bytes), event.bytes);
        out.push_back(event);
    }
}

}  // namespace quorvelhost
