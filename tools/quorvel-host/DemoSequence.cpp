#include "tools/quorvel-host/DemoSequence.h"

#include <array>

namespace quorvelhost {

namespace {

constexpr int32_t kTicksPerQuarter = 480;
constexpr int32_t kBar = 4 * kTicksPerQuarter;
constexpr int32_t kChannel = 0;

struct Chord {
    int32_t bass;
    std::array<int32_t, 3> notes;
};

// A minor, F major, C major, G major.
constexpr std::array<Chord, 4> kProgression = {{
    {45, {57, 60, 64}},
    {41, {57, 60, 65}},
    {48, {55, 60, 64}},
    {43, {55, 59, 62}},
}};

void addNote(midifile::MidiFile& file, int32_t track, int64_t start, int64_t length, int32_t key,
             int32_t velocity)
{
    file.addEvent(track, midifile::MidiEvent::noteOn(start, kChannel, key, velocity));
    file.addEvent(track, midifile::MidiEvent::noteOff(start + length, kChannel, key));
}

}  // namespace

midifile::MidiFile buildDemoSequence(double beatsPerMinute)
{
    midifile::MidiFile file;
    file.setFormat(1);
    file.setTicksPerQuarterNote(kTicksPerQuarter);
    const int32_t conductor = file.addTrack();
    const int32_t music = file.addTrack();
    file.addEvent(conductor, midifile::MidiEvent::meta(0, midifile::MidiEvent::kMetaTrackName,
                                                       {'D', 'e', 'm', 'o'}));
    file.addEvent(conductor, midifile::MidiEvent::tempoBpm(0, beatsPerMinute));
    file.addEvent(conductor, midifile::MidiEvent::timeSignature(0, 4, 4));

    for (size_t bar = 0; bar < kProgression.size(); ++bar) {
        const Chord& chord = kProgression[bar];
        const int64_t start = int64_t(bar) * kBar;
        // Pad: the whole bar, a little short so that the release is heard before the next chord.
        for (int32_t key : chord.notes)
            addNote(file, music, start, kBar - kTicksPerQuarter / 8, key, 80);
        // Bass: root on every quarter note.
        for (int32_t beat = 0; beat < 4; ++beat)
            addNote(file, music, start + beat * kTicksPerQuarter, kTicksPerQuarter * 3 / 4, chord.bass,
                    beat == 0 ? 110 : 90);
        // Arpeggio: the chord an octave up in eighth notes.
        for (int32_t step = 0; step < 8; ++step) {
            const int32_t key = chord.notes[size_t(step % 3)] + 12;
            addNote(file, music, start + step * kTicksPerQuarter / 2, kTicksPerQuarter / 2 - 20, key,
                    step % 2 == 0 ? 100 : 70);
        }
    }

    // Modulation wheel up over bar 3 and back down over bar 4.
    for (int32_t step = 0; step <= 16; ++step) {
        const int32_t value = step <= 8 ? step * 16 : (16 - step) * 16;
        file.addEvent(music, midifile::MidiEvent::channelMessage(2 * kBar + step * kBar / 8, 0xB0 | kChannel, 1,
                                                                 uint8_t(value > 127 ? 127 : value)));
    }
    // A bend up a whole tone on the last beat, then back to the centre.
    const int64_t lastBeat = 4 * kBar - kTicksPerQuarter;
    file.addEvent(music, midifile::MidiEvent::channelMessage(lastBeat, 0xE0 | kChannel, 0x00, 0x60));
    file.addEvent(music, midifile::MidiEvent::channelMessage(4 * kBar, 0xE0 | kChannel, 0x00, 0x40));
    file.sortTracks();
    return file;
}

}  // namespace quorvelhost
