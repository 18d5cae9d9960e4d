// The drum pattern as a Standard MIDI File: one quarter note per pattern unit, slot n on key
// 48 + n (import takes any key modulo 12).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "CORE/Lock.h"
#include "platform/midifile/MidiFile.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"

namespace {

constexpr int32_t kTicksPerQuarter = 120;
constexpr int32_t kFirstKey = 48;
// A hit lasts one sixteenth in the file.
constexpr double kNoteLength = 0.25;
// Note-ons taken from one file at most, as many as a stored pattern may hold.
constexpr int32_t kMaxImportedEvents = 16384;

}  // namespace

Core::CResult CDrumKitSequencer::importFromMidiFile(const char* path)
{
    // The file is read before the lock is taken: the audio thread waits only for the pattern swap.
    midifile::MidiFile file;
    Core::CResult result;
    if (!path)
        result = Core::CResult(1, 0, "no MIDI file named");
    else if (!file.read(path))
        result = Core::CResult(1, 0, "cannot read the MIDI file %s", file.getError().c_str());
    else if (file.isSmpteTiming())
        result = Core::CResult(1, 0, "the MIDI file %s counts time in SMPTE frames, not in quarter notes", path);

    // Holder first, as addEvent and every load take them.
    Core::Threads::ScopedLock load(owner_ ? &owner_->getPresetHolder()->lock : nullptr);
    Core::Threads::ScopedLock guard(owner_ ? owner_->getProcessingLock() : nullptr);
    releaseAllKeys();
    events_.clear();
    if (result.code != 0)
        return result;

    const double ticksPerQuarter = double(file.getTicksPerQuarterNote());
    file.joinTracks();
    int32_t added = 0;
    for (int32_t t = 0; t < file.getTrackCount() && added < kMaxImportedEvents; ++t)
        for (const midifile::MidiEvent& event : file.getTrack(t)) {
            if (event.message.size() != 3 || !event.isNoteOn())
                continue;
            const DrumSeqEvent* e = addEvent(double(event.tick) / ticksPerQuarter, event.getKeyNumber() % kNumSlots,
                                             float(event.getVelocity()) / 127.0f);
            if (!isPlaceholder(e) && ++added == kMaxImportedEvents)
                break;
        }
    return Core::CResult::ok_result;
}

Core::CResult CDrumKitSequencer::exportToMidiFile(const char* path) const
{
    if (!path)
        return Core::CResult(1, 0, "no MIDI file named");
    midifile::MidiFile file;
    file.setTicksPerQuarterNote(kTicksPerQuarter);
    file.addTrack();
    const int32_t notes = file.addTrack();
    for (const auto& e : events_) {
        // A file has no place for a hit before its start, nor a key for a slot outside the kit.
        if (!(e->position < double(patternLength_)) || e->position < 0.0 || e->slot < 0 || e->slot >= kNumSlots)
            continue;
        const int32_t key = kFirstKey + e->slot;
        // A stored velocity may lie outside 0..1; a data byte may not pass 127.
        const int32_t velocity = int32_t(double(std::clamp(e->velocity, 0.0f, 1.0f)) * 127.0);
        const int32_t on = int32_t(double(kTicksPerQuarter) * e->position);
        const int32_t off = int32_t(double(kTicksPerQuarter) * (e->position + kNoteLength));
        file.addEvent(notes, midifile::MidiEvent::channelMessage(on, 0x90, uint8_t(key), uint8_t(velocity)));
        file.addEvent(notes, midifile::MidiEvent::channelMessage(off, 0x80, uint8_t(key), 0));
    }
    file.sortTracks();
    file.linkNotePairs();
    if (!file.write(path))
        return Core::CResult(1, 0, "cannot write the MIDI file: %s", file.getError().c_str());
    return Core::CResult::ok_result;
}
