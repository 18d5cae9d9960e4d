#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/midifile/MidiFile.h"
#include "support/TestSupport.h"

namespace {

using midifile::MidiEvent;
using midifile::MidiFile;
using Bytes = std::vector<uint8_t>;

Bytes header(uint16_t format, uint16_t tracks, uint16_t division)
{
    return {'M', 'T', 'h', 'd', 0, 0, 0, 6, uint8_t(format >> 8), uint8_t(format),
            uint8_t(tracks >> 8), uint8_t(tracks), uint8_t(division >> 8), uint8_t(division)};
}

Bytes trackChunk(const Bytes& body)
{
    const uint32_t n = uint32_t(body.size());
    Bytes chunk = {'M', 'T', 'r', 'k', uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

Bytes fileOf(const Bytes& head, const std::vector<Bytes>& bodies)
{
    Bytes bytes = head;
    for (const Bytes& body : bodies) {
        const Bytes chunk = trackChunk(body);
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    }
    return bytes;
}

struct Expected {
    int64_t tick;
    Bytes message;
};

void expectTrack(const midifile::MidiTrack& track, const std::vector<Expected>& expected)
{
    ASSERT_EQ(track.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(track[i].tick, expected[i].tick);
        EXPECT_EQ(track[i].message, expected[i].message);
    }
}

// A file of two tracks with every kind of event the format knows.
MidiFile richFile()
{
    MidiFile file;
    file.setTicksPerQuarterNote(480);
    file.addEvent(0, MidiEvent::tempoBpm(0, 140.0));
    file.addEvent(0, MidiEvent::timeSignature(0, 3, 4));
    file.addEvent(0, MidiEvent::meta(0, MidiEvent::kMetaTrackName, {'B', 'a', 's', 's'}));
    file.addEvent(1, MidiEvent::channelMessage(0, 0xC3, 12, 0));     // program change: one data byte
    file.addEvent(1, MidiEvent::noteOn(0, 3, 60, 100));
    file.addEvent(1, MidiEvent::noteOn(0, 3, 64, 90));                // running status
    file.addEvent(1, MidiEvent::channelMessage(100, 0xB3, 1, 64));
    file.addEvent(1, MidiEvent::channelMessage(200, 0xE3, 0x00, 0x60));
    MidiEvent sysex;
    sysex.tick = 300;
    sysex.message = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    file.addEvent(1, sysex);
    file.addEvent(1, MidiEvent::noteOff(480, 3, 60));
    file.addEvent(1, MidiEvent::noteOff(480, 3, 64));
    // Far beyond one byte of delta time.
    file.addEvent(1, MidiEvent::channelMessage(480 + 0x0FFFFFFF, 0xD3, 77, 0));
    return file;
}

TEST(MidiFileTest, WrittenFileReadsBackEventForEvent)
{
    const MidiFile original = richFile();
    Bytes bytes;
    ASSERT_TRUE(original.writeToMemory(bytes)) << original.getError();

    MidiFile copy;
    ASSERT_TRUE(copy.readFromMemory(bytes.data(), bytes.size())) << copy.getError();
    EXPECT_EQ(copy.getFormat(), 1);
    EXPECT_EQ(copy.getTicksPerQuarterNote(), 480);
    ASSERT_EQ(copy.getTrackCount(), 2);
    for (int32_t t = 0; t < 2; ++t) {
        SCOPED_TRACE("track " + std::to_string(t));
        const midifile::MidiTrack& written = original.getTrack(t);
        const midifile::MidiTrack& read = copy.getTrack(t);
        // Every track gains its end marker at its last tick.
        ASSERT_EQ(read.size(), written.size() + 1);
        for (size_t i = 0; i < written.size(); ++i) {
            EXPECT_EQ(read[i].tick, written[i].tick) << i;
            EXPECT_EQ(read[i].message, written[i].message) << i;
        }
        EXPECT_TRUE(read.back().isMetaOfType(MidiEvent::kMetaEndOfTrack));
        EXPECT_EQ(read.back().tick, written.back().tick);
    }

    // Writing what was read gives the same bytes: the end markers are not doubled.
    Bytes again;
    ASSERT_TRUE(copy.writeToMemory(again));
    EXPECT_EQ(again, bytes);
}

TEST(MidiFileTest, WriterUsesRunningStatusForRepeatedChannelStatus)
{
    MidiFile file;
    file.addEvent(0, MidiEvent::noteOn(0, 0, 60, 100));
    file.addEvent(0, MidiEvent::noteOn(0, 0, 64, 100));
    file.addEvent(0, MidiEvent::noteOn(0, 0, 67, 100));
    Bytes bytes;
    ASSERT_TRUE(file.writeToMemory(bytes));
    const Bytes expectedBody = {0x00, 0x90, 60, 100, 0x00, 64, 100, 0x00, 67, 100, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(bytes, fileOf(header(1, 1, 120), {expectedBody}));
}

TEST(MidiFileTest, ReaderResolvesRunningStatusAndKeepsMetaAndSysex)
{
    // Running status continues across note-ons; a meta event and system exclusive end it.
    const Bytes body = {
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // tempo 500000
        0x00, 0x92, 60, 100,                      // note on, channel 3
        0x81, 0x00, 62, 0,                        // 128 ticks later, running status: velocity 0
        0x00, 0xF0, 0x03, 0x43, 0x12, 0xF7,       // system exclusive
        0x10, 0xC2, 5,                            // program change
        0x00, 6,                                  // running status with one data byte
        0x83, 0x60, 0xFF, 0x2F, 0x00,             // end of track at tick 128 + 16 + 480
        0x00, 0x90, 1, 1,                         // after the end: belongs to nothing
    };
    MidiFile file;
    const Bytes bytes = fileOf(header(0, 1, 96), {body});
    ASSERT_TRUE(file.readFromMemory(bytes.data(), bytes.size())) << file.getError();
    EXPECT_EQ(file.getFormat(), 0);
    EXPECT_EQ(file.getTicksPerQuarterNote(), 96);
    ASSERT_EQ(file.getTrackCount(), 1);
    expectTrack(file.getTrack(0), {
                                      {0, {0xFF, 0x51, 0x07, 0xA1, 0x20}},
                                      {0, {0x92, 60, 100}},
                                      {128, {0x92, 62, 0}},
                                      {128, {0xF0, 0x43, 0x12, 0xF7}},
                                      {144, {0xC2, 5}},
                                      {144, {0xC2, 6}},
                                      {624, {0xFF, 0x2F}},
                                  });
    const midifile::MidiTrack& track = file.getTrack(0);
    EXPECT_TRUE(track[0].isTempo());
    EXPECT_EQ(track[0].getTempoMicroseconds(), 500000u);
    EXPECT_DOUBLE_EQ(track[0].getTempoBpm(), 120.0);
    EXPECT_TRUE(track[1].isNoteOn());
    EXPECT_EQ(track[1].getChannel(), 2);
    EXPECT_EQ(track[1].getKeyNumber(), 60);
    EXPECT_EQ(track[1].getVelocity(), 100);
    EXPECT_TRUE(track[2].isNoteOff()) << "a note-on without velocity ends a note";
    EXPECT_FALSE(track[2].isNoteOn());
    EXPECT_TRUE(track[3].isSysex());
    EXPECT_EQ(track[3].getChannel(), -1);
}

TEST(MidiFileTest, ReaderSkipsUnknownChunksAndLongerHeaders)
{
    Bytes bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 8, 0, 1, 0, 1, 0, 120, 0xAA, 0xBB};
    const Bytes unknown = {'X', 'Y', 'Z', 'W', 0, 0, 0, 3, 1, 2, 3};
    bytes.insert(bytes.end(), unknown.begin(), unknown.end());
    const Bytes track = trackChunk({0x00, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00});
    bytes.insert(bytes.end(), track.begin(), track.end());

    MidiFile file;
    ASSERT_TRUE(file.readFromMemory(bytes.data(), bytes.size())) << file.getError();
    ASSERT_EQ(file.getTrackCount(), 1);
    expectTrack(file.getTrack(0), {{0, {0x90, 60, 100}}, {0, {0xFF, 0x2F}}});
}

TEST(MidiFileTest, MalformedFilesFailWithAMessageAndLeaveTheFileEmpty)
{
    const Bytes goodTrack = {0x00, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00};
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"empty", {}, "no MThd header"},
        {"not a MIDI file", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, "no MThd header"},
        {"short header", {'M', 'T', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, 1, 0, 96}, "shorter than 6 bytes"},
        {"format 2", fileOf(header(2, 1, 96), {goodTrack}), "format 2"},
        {"format 7", fileOf(header(7, 1, 96), {goodTrack}), "unknown file format 7"},
        {"no ticks", fileOf(header(1, 1, 0), {goodTrack}), "0 ticks per quarter note"},
        {"bad SMPTE rate", fileOf(header(1, 1, 0xE928), {goodTrack}), "SMPTE"},
        {"missing track", fileOf(header(1, 2, 96), {goodTrack}), "ends after 1 of 2 tracks"},
        {"running status at start", fileOf(header(0, 1, 96), {{0x00, 60, 100}}), "running status"},
        {"five-byte delta", fileOf(header(0, 1, 96), {{0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1}}),
         "longer than 4 bytes"},
        {"high-bit data byte", fileOf(header(0, 1, 96), {{0x00, 0x90, 60, 0xC0}}), "high bit"},
        {"system common message", fileOf(header(0, 1, 96), {{0x00, 0xF2, 0, 0}}), "0xF2"},
        {"meta longer than track", fileOf(header(0, 1, 96), {{0x00, 0xFF, 0x01, 0x10, 'a'}}), "claims 16 bytes"},
        {"message cut off", fileOf(header(0, 1, 96), {{0x00, 0x90, 60}}), "inside a channel message"},
        {"delta without event", fileOf(header(0, 1, 96), {{0x00, 0x90, 60, 1, 0x05}}), "after a delta time"},
    };
    // A chunk whose length runs past the end of the file.
    Bytes overlong = fileOf(header(0, 1, 96), {goodTrack});
    overlong[header(0, 1, 96).size() + 7] = 0x40;

    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({"chunk past the end", overlong, "only 8 remain"});
    for (const Case& row : all) {
        SCOPED_TRACE(row.name);
        MidiFile file;
        file.addEvent(0, MidiEvent::noteOn(0, 0, 1, 1));
        EXPECT_FALSE(file.readFromMemory(row.bytes.data(), row.bytes.size()));
        EXPECT_NE(file.getError().find(row.message), std::string::npos) << file.getError();
        EXPECT_EQ(file.getTrackCount(), 0);
    }
}

TEST(MidiFileTest, ErrorsInsideATrackNameTheTrackAndOffset)
{
    const Bytes bytes = fileOf(header(1, 2, 96), {{0x00, 0xFF, 0x2F, 0x00}, {0x00, 0x90, 60, 0x80}});
    MidiFile file;
    ASSERT_FALSE(file.readFromMemory(bytes.data(), bytes.size()));
    // Header 14, first track 8 + 4, second track header 8, then delta, status, key: byte 37.
    EXPECT_EQ(file.getError(), "track 2, byte 37: data byte 0x80 has the high bit set");
}

TEST(MidiFileTest, FormatZeroWritesAllTracksJoined)
{
    MidiFile file = richFile();
    file.setFormat(0);
    Bytes bytes;
    ASSERT_TRUE(file.writeToMemory(bytes)) << file.getError();
    MidiFile read;
    ASSERT_TRUE(read.readFromMemory(bytes.data(), bytes.size()));
    EXPECT_EQ(read.getFormat(), 0);
    ASSERT_EQ(read.getTrackCount(), 1);
    const midifile::MidiTrack& track = read.getTrack(0);
    ASSERT_EQ(track.size(), 3u + 9u + 1u);
    // On tick 0 the conductor track's events come before the notes.
    EXPECT_TRUE(track[0].isTempo());
    EXPECT_TRUE(track[1].isTimeSignature());
    EXPECT_EQ(track[3].message, (Bytes{0xC3, 12}));
    for (size_t i = 1; i < track.size(); ++i)
        EXPECT_LE(track[i - 1].tick, track[i].tick);
    EXPECT_EQ(file.getTrackCount(), 2) << "writing leaves the file itself alone";
}

TEST(MidiFileTest, JoinTracksKeepsOneEndMarkerAtTheLatestTick)
{
    MidiFile file;
    file.addEvent(0, MidiEvent::noteOn(10, 0, 60, 1));
    file.addEvent(0, MidiEvent::meta(2000, MidiEvent::kMetaEndOfTrack, {}));
    file.addEvent(1, MidiEvent::noteOn(5, 1, 61, 1));
    file.addEvent(1, MidiEvent::noteOff(900, 1, 61));
    file.addEvent(1, MidiEvent::meta(900, MidiEvent::kMetaEndOfTrack, {}));
    file.joinTracks();
    ASSERT_EQ(file.getTrackCount(), 1);
    expectTrack(file.getTrack(0), {
                                      {5, {0x91, 61, 1}},
                                      {10, {0x90, 60, 1}},
                                      {900, {0x81, 61, 0}},
                                      {2000, {0xFF, 0x2F}},
                                  });
}

TEST(MidiFileTest, LinkNotePairsMatchesTheEarliestOpenNote)
{
    MidiFile file;
    file.addEvent(0, MidiEvent::noteOn(0, 0, 60, 100));    // 0
    file.addEvent(0, MidiEvent::noteOn(10, 0, 60, 90));    // 1: same key again, still open
    file.addEvent(0, MidiEvent::noteOn(15, 1, 60, 90));    // 2: other channel
    file.addEvent(0, MidiEvent::noteOff(20, 0, 60));       // 3 ends 0
    file.addEvent(0, MidiEvent::noteOn(25, 0, 60, 0));     // 4 ends 1 (velocity 0)
    file.addEvent(0, MidiEvent::noteOff(30, 0, 61));       // 5: nothing open
    file.linkNotePairs();
    const midifile::MidiTrack& track = file.getTrack(0);
    const int32_t expected[] = {3, 4, -1, 0, 1, -1};
    for (size_t i = 0; i < track.size(); ++i)
        EXPECT_EQ(track[i].linkedEvent, expected[i]) << "event " << i;
}

TEST(MidiFileTest, WriterRefusesWhatAFileCannotHold)
{
    struct Case {
        const char* name;
        MidiEvent event;
        const char* message;
    };
    MidiEvent shortNote;
    shortNote.message = {0x90, 60};
    MidiEvent realtime;
    realtime.message = {0xF8};
    MidiEvent highBit;
    highBit.message = {0x90, 0x80, 1};
    const Case cases[] = {
        {"negative tick", MidiEvent::noteOn(-1, 0, 60, 1), "negative tick"},
        {"missing data byte", shortNote, "1 data bytes instead of 2"},
        {"not a file event", realtime, "neither a channel message"},
        {"data byte with high bit", highBit, "high bit"},
        {"gap beyond 28 bits", MidiEvent::noteOn(0x10000000, 0, 60, 1), "2^28"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        MidiFile file;
        file.addEvent(0, MidiEvent::noteOn(0, 0, 1, 1));
        file.addEvent(1, row.event);
        Bytes bytes = {1, 2, 3};
        EXPECT_FALSE(file.writeToMemory(bytes));
        EXPECT_TRUE(bytes.empty());
        EXPECT_NE(file.getError().find(row.message), std::string::npos) << file.getError();
        EXPECT_EQ(file.getError().rfind("track 2: ", 0), 0u) << file.getError();
    }
}

TEST(MidiFileTest, FilesOnDiskReadAndWriteAndNameThePathOnFailure)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("midifile");
    const std::string path = (folder / "song.mid").string();
    const MidiFile original = richFile();
    ASSERT_TRUE(original.write(path)) << original.getError();

    MidiFile read;
    ASSERT_TRUE(read.read(path)) << read.getError();
    EXPECT_EQ(read.getTrackCount(), 2);
    EXPECT_EQ(read.getTrack(1).size(), original.getTrack(1).size() + 1);

    MidiFile missing;
    EXPECT_FALSE(missing.read((folder / "nothing.mid").string()));
    EXPECT_NE(missing.getError().find("nothing.mid"), std::string::npos) << missing.getError();

    const std::string garbage = (folder / "garbage.mid").string();
    ASSERT_TRUE(original.write(garbage));
    std::filesystem::resize_file(garbage, 30);
    MidiFile cut;
    EXPECT_FALSE(cut.read(garbage));
    EXPECT_NE(cut.getError().find("garbage.mid"), std::string::npos) << cut.getError();

    EXPECT_FALSE(original.write((folder / "no-such-folder" / "x.mid").string()));
    EXPECT_NE(original.getError().find("cannot create"), std::string::npos);
    std::filesystem::remove_all(folder);
}

TEST(MidiFileTest, SmpteTimingRoundTrips)
{
    MidiFile file;
    file.setSmpteTiming(25, 40);
    file.addEvent(0, MidiEvent::noteOn(1000, 0, 60, 1));
    Bytes bytes;
    ASSERT_TRUE(file.writeToMemory(bytes));
    EXPECT_EQ(bytes[12], 0xE7) << "-25 as a signed byte";
    EXPECT_EQ(bytes[13], 40);
    MidiFile read;
    ASSERT_TRUE(read.readFromMemory(bytes.data(), bytes.size())) << read.getError();
    EXPECT_TRUE(read.isSmpteTiming());
    EXPECT_EQ(read.getSmpteFramesPerSecond(), 25);
    EXPECT_EQ(read.getTicksPerSmpteFrame(), 40);
}

TEST(MidiEventTest, BuildersMakeWellFormedMessages)
{
    EXPECT_EQ(MidiEvent::noteOn(0, 17, 200, -5).message, (Bytes{0x9F, 127, 0})) << "values are clamped";
    EXPECT_EQ(MidiEvent::tempo(0, 0x01020304).message, (Bytes{0xFF, 0x51, 0xFF, 0xFF, 0xFF}))
        << "tempo is 24 bits";
    EXPECT_EQ(MidiEvent::timeSignature(0, 6, 8).message, (Bytes{0xFF, 0x58, 6, 3, 24, 8}));
    const MidiEvent signature = MidiEvent::timeSignature(0, 7, 16);
    EXPECT_EQ(signature.getTimeSignatureNumerator(), 7);
    EXPECT_EQ(signature.getTimeSignatureDenominator(), 16);

    MidiEvent note = MidiEvent::noteOn(0, 2, 60, 90);
    note.setChannel(9);
    EXPECT_EQ(note.message, (Bytes{0x99, 60, 90}));
    MidiEvent meta = MidiEvent::tempoBpm(0, 100.0);
    meta.setChannel(3);
    EXPECT_EQ(meta.message[0], 0xFF) << "only channel messages have a channel";
    EXPECT_EQ(meta.getTempoMicroseconds(), 600000u);
}

}  // namespace
