#include <gtest/gtest.h>

#include "platform/midifile/MidiFile.h"
#include "platform/midifile/MidiTempoMap.h"

namespace {

using midifile::MidiEvent;
using midifile::MidiFile;
using midifile::MidiTempoMap;

// 480 ticks per quarter: 120 bpm for two quarters, then 60 bpm; 4/4, then 3/4 from bar 2.
MidiFile tempoChangeFile()
{
    MidiFile file;
    file.setTicksPerQuarterNote(480);
    file.addEvent(0, MidiEvent::tempoBpm(0, 120.0));
    file.addEvent(0, MidiEvent::tempoBpm(960, 60.0));
    file.addEvent(0, MidiEvent::timeSignature(1920, 3, 4));
    file.addEvent(1, MidiEvent::noteOn(4000, 0, 60, 1));
    return file;
}

TEST(MidiTempoMapTest, SecondsFollowTheTempoChanges)
{
    const MidiTempoMap map(tempoChangeFile());
    struct Case {
        int64_t tick;
        double seconds;
        double bpm;
    } cases[] = {
        {0, 0.0, 120.0}, {480, 0.5, 120.0}, {960, 1.0, 60.0}, {1440, 2.0, 60.0}, {1920, 3.0, 60.0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.tick);
        EXPECT_NEAR(map.secondsAtTick(row.tick), row.seconds, 1e-12);
        EXPECT_DOUBLE_EQ(map.bpmAtTick(row.tick), row.bpm);
        EXPECT_NEAR(map.tickAtSeconds(row.seconds), double(row.tick), 1e-9) << "the inverse";
    }
    EXPECT_EQ(map.tickAtSeconds(-1.0), 0.0);
}

TEST(MidiTempoMapTest, BarsFollowTheTimeSignature)
{
    const MidiTempoMap map(tempoChangeFile());
    EXPECT_EQ(map.timeSignatureAtTick(0).numerator, 4);
    EXPECT_EQ(map.timeSignatureAtTick(1919).numerator, 4);
    EXPECT_EQ(map.timeSignatureAtTick(1920).numerator, 3);
    EXPECT_EQ(map.timeSignatureAtTick(1920).denominator, 4);
    struct Case {
        double tick;
        double quarters;
        double barStart;
    } cases[] = {
        {0, 0, 0}, {1900, 1900.0 / 480, 0}, {1920, 4, 4}, {3359, 3359.0 / 480, 4}, {3360, 7, 7}, {4000, 4000.0 / 480, 7},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.tick);
        EXPECT_NEAR(map.quarterNotesAtTick(row.tick), row.quarters, 1e-12);
        EXPECT_NEAR(map.barStartQuarterNotes(row.tick), row.barStart, 1e-12);
    }
}

TEST(MidiTempoMapTest, WithoutTempoEventsItIs120InFourFour)
{
    MidiFile file;
    file.setTicksPerQuarterNote(96);
    file.addEvent(0, MidiEvent::noteOn(96, 0, 60, 1));
    const MidiTempoMap map(file);
    EXPECT_DOUBLE_EQ(map.secondsAtTick(96), 0.5);
    EXPECT_DOUBLE_EQ(map.bpmAtTick(96), 120.0);
    EXPECT_EQ(map.timeSignatureAtTick(96).numerator, 4);
}

TEST(MidiTempoMapTest, SmpteTicksAreFramesTimesSubframes)
{
    MidiFile file;
    file.setSmpteTiming(25, 40);  // 1000 ticks per second
    file.addEvent(0, MidiEvent::tempoBpm(0, 60.0));  // means nothing for SMPTE time
    const MidiTempoMap map(file);
    EXPECT_NEAR(map.secondsAtTick(2500), 2.5, 1e-12);
    EXPECT_NEAR(map.tickAtSeconds(0.25), 250.0, 1e-9);

    MidiFile ntsc;
    ntsc.setSmpteTiming(29, 1);
    EXPECT_NEAR(MidiTempoMap(ntsc).secondsAtTick(30), 1.001, 1e-12) << "29 means 30000/1001 frames";
}

TEST(MidiTempoMapTest, TempoChangesInAnyTrackCountAndTheLastOnATickWins)
{
    MidiFile file;
    file.setTicksPerQuarterNote(100);
    file.addEvent(0, MidiEvent::tempoBpm(0, 120.0));
    file.addEvent(2, MidiEvent::tempoBpm(0, 240.0));
    file.addEvent(1, MidiEvent::tempoBpm(100, 60.0));
    const MidiTempoMap map(file);
    EXPECT_DOUBLE_EQ(map.bpmAtTick(0), 240.0);
    EXPECT_NEAR(map.secondsAtTick(100), 0.25, 1e-12);
    EXPECT_NEAR(map.secondsAtTick(200), 1.25, 1e-12);
}

}  // namespace
