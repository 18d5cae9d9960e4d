/*
 * Checks how HostSequence turns the ticks of a MIDI file into sample frames, hands them out block
 * by block and derives the transport from them. Most tests share one small file with a tempo
 * change, so the same two quarters reappear at other rates and tempos. The last test builds the
 * demo sequence and feeds it through the same class to confirm its length.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/midifile/MidiFile.h"
#include "tools/quorvel-host/DemoSequence.h"
#include "tools/quorvel-host/HostSequence.h"

namespace {

using midifile::MidiEvent;
using midifile::MidiFile;
using quorvelhost::BlockMidiEvent;
using quorvelhost::HostSequence;

// 480 ticks per quarter; a tempo change to 60 bpm after one quarter at 120.
MidiFile twoTempoFile()
{
    MidiFile file;
    file.setTicksPerQuarterNote(480);
    file.addEvent(0, MidiEvent::tempoBpm(0, 120.0));
    file.addEvent(0, MidiEvent::tempoBpm(480, 60.0));
    file.addEvent(0, MidiEvent::meta(0, MidiEvent::kMetaTrackName, {'x'}));
    file.addEvent(1, MidiEvent::noteOn(0, 0, 60, 100));
    file.addEvent(1, MidiEvent::noteOff(480, 0, 60));
    // This last note has no note-off, so the final channel message, from which the length is
    // measured, is a note-on at tick 960.
    file.addEvent(1, MidiEvent::noteOn(960, 0, 62, 100));
    return file;
}

TEST(HostSequenceTest, ChannelMessagesLandOnTheirSampleFrames)
{
    const HostSequence sequence(twoTempoFile(), 48000.0, 0.5, std::nullopt);
    ASSERT_EQ(sequence.events().size(), 3u);
    EXPECT_EQ(sequence.events()[0].frame, 0);
    EXPECT_EQ(sequence.events()[1].frame, 24000) << "a quarter at 120 bpm";
    EXPECT_EQ(sequence.events()[2].frame, 72000) << "then a quarter at 60 bpm";
    EXPECT_EQ(sequence.events()[2].bytes[1], 62);
    EXPECT_EQ(sequence.skippedEvents(), 3) << "two tempo events and the track name";
    // The tail of 0.5 s adds 24000 frames after the last event at 48000 Hz.
    EXPECT_EQ(sequence.lengthFrames(), 72000 + 24000);
}

TEST(HostSequenceTest, BlocksCarryEachEventOnceWithItsOffset)
{
    const HostSequence sequence(twoTempoFile(), 48000.0, 0.0, std::nullopt);
    for (int32_t block : {1, 32, 100, 4096, 24000}) {
        SCOPED_TRACE(block);
        std::vector<int64_t> frames;
        std::vector<BlockMidiEvent> events;
        // Without a tail the length is 72000, the very frame of the last event. The extra 1 lets a
        // block start there; with blocks of 24000 the loop would otherwise end after the one at
        // 48000 and lose that note.
        for (int64_t start = 0; start < sequence.lengthFrames() + 1; start += block) {
            // The same vector serves all blocks, so the call has to replace its contents: events
            // left over from an earlier block would show up again in frames.
            sequence.eventsInBlock(start, block, events);
            for (const BlockMidiEvent& event : events) {
                EXPECT_GE(event.deltaFrames, 0);
                // An offset equal to the block size belongs to the next block. With blocks of
                // 4096, frame 24000 is offset 3520 in the block that starts at 20480.
                EXPECT_LT(event.deltaFrames, block);
                frames.push_back(start + event.deltaFrames);
            }
        }
        EXPECT_EQ(frames, (std::vector<int64_t>{0, 24000, 72000}));
    }
}

TEST(HostSequenceTest, AGivenTempoReplacesTheFilesTempoMap)
{
    // A quarter at 240 bpm lasts 0.25 s, or 11025 frames, and the second quarter takes as long
    // because the file's change to 60 bpm is ignored.
    const HostSequence sequence(twoTempoFile(), 44100.0, 0.0, 240.0);
    ASSERT_EQ(sequence.events().size(), 3u);
    EXPECT_EQ(sequence.events()[1].frame, 11025);
    EXPECT_EQ(sequence.events()[2].frame, 22050);
    EXPECT_EQ(sequence.transportAt(11025, true).tempo, 240.0);
}

TEST(HostSequenceTest, TransportFollowsTempoBarsAndPlayState)
{
    MidiFile file = twoTempoFile();
    // Appended after the tempo event of tick 480 although it belongs to tick 0, yet it has to be
    // in force from the first frame.
    file.addEvent(0, MidiEvent::timeSignature(0, 3, 4));
    const HostSequence sequence(file, 48000.0, 0.0, std::nullopt);
    const quorvelhost::TransportState start = sequence.transportAt(0, true);
    EXPECT_EQ(start.tempo, 120.0);
    EXPECT_EQ(start.ppqPosition, 0.0);
    EXPECT_TRUE(start.playing);
    EXPECT_EQ(start.timeSignatureNumerator, 3);
    // One quarter at 120, then 3.5 quarters at 60: 0.5 s + 3.5 s.
    const quorvelhost::TransportState later = sequence.transportAt(4 * 48000, false);
    EXPECT_EQ(later.tempo, 60.0);
    EXPECT_NEAR(later.ppqPosition, 4.5, 1e-9);
    // Bars of 3/4 are three quarters long, so position 4.5 lies in the second bar, which starts at
    // 3.
    EXPECT_NEAR(later.barStartPosition, 3.0, 1e-9);
    EXPECT_EQ(later.samplePosition, 4.0 * 48000);
    EXPECT_FALSE(later.playing);
}

TEST(DemoSequenceTest, FourBarsOfBalancedNotesOnOneChannel)
{
    MidiFile demo = quorvelhost::buildDemoSequence(120.0);
    // Joining comes first because the loop below reads track 0 alone and has to find the notes of
    // the whole sequence there.
    demo.joinTracks();
    demo.linkNotePairs();
    int32_t notes = 0;
    std::set<int32_t> channels;
    for (const MidiEvent& event : demo.getTrack(0)) {
        if (event.isChannelMessage())
            channels.insert(event.getChannel());
        if (event.isNoteOn()) {
            ++notes;
            EXPECT_GE(event.linkedEvent, 0) << "every note ends, at tick " << event.tick;
        }
    }
    EXPECT_EQ(notes, 4 * (3 + 4 + 8));
    EXPECT_EQ(channels, std::set<int32_t>{0});
    EXPECT_EQ(demo.getLastTick(), 4 * 4 * 480);

    // No tempo is given here, so the one written into the demo decides: 16 quarters last 8 s at
    // 120 bpm and 16 s at 60.
    const HostSequence at120(quorvelhost::buildDemoSequence(120.0), 44100.0, 0.0, std::nullopt);
    const HostSequence at60(quorvelhost::buildDemoSequence(60.0), 44100.0, 0.0, std::nullopt);
    EXPECT_EQ(at120.lengthFrames(), 8 * 44100);
    EXPECT_EQ(at60.lengthFrames(), 16 * 44100);
}

}  // namespace
