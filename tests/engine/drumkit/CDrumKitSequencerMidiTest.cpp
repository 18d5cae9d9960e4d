// The drum pattern as a Standard MIDI File: the exported bytes, imports of our own and
// hand-written files, and files the import refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Seq = CDrumKitSequencer;
using Bytes = std::vector<uint8_t>;

struct Hit {
    int32_t slot;
    double position;
    float velocity;

    bool operator==(const Hit&) const = default;
};

std::vector<Hit> hitsOf(const Seq& s)
{
    std::vector<Hit> out;
    for (int32_t i = 0; i < s.getNumEvents(); ++i)
        out.push_back({s.getEvent(i)->slot, s.getEvent(i)->position, s.getEvent(i)->velocity});
    return out;
}

// Slot 5 at 2.0 with velocity 1.0 in a two-track file of 120 ticks per quarter note: an empty
// first track, then the note-on at tick 240 and its note-off 30 ticks later.
const Bytes kSlotFiveFile = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 120,
    'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00,
    'M', 'T', 'r', 'k', 0, 0, 0, 13,
    0x81, 0x70, 0x90, 53, 127,  // delta 240
    0x1E, 0x80, 53, 0,          // delta 30
    0x00, 0xFF, 0x2F, 0x00,
};

// Format 0 at 96 ticks per quarter note with running status: a tempo, a program change, drum
// notes on channel 10 and 2, note-ons of velocity 0 and a note-off.
const Bytes kFormatZeroFile = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
    'M', 'T', 'r', 'k', 0, 0, 0, 36,
    0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
    0x00, 0xC9, 0x05,
    0x00, 0x99, 36, 100,   // tick 0: key 36, slot 0
    0x30, 38, 80,          // tick 48, running status: key 38, slot 2
    0x00, 36, 0,           // velocity 0: a release
    0x30, 0x91, 42, 127,   // tick 96: key 42 on channel 2, slot 6
    0x81, 0x40, 42, 0,     // tick 288, running status, velocity 0
    0x00, 0x81, 38, 64,
    0x00, 0xFF, 0x2F, 0x00,
};

class CDrumKitSequencerMidiTest : public ::testing::Test {
protected:
    CDrumKitSequencerMidiTest() : folder(testsupport::makeTemporaryFolder("drumseqmidi")) {}
    ~CDrumKitSequencerMidiTest() override
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    std::string write(const std::string& name, const Bytes& bytes)
    {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     std::streamsize(bytes.size()));
        return path.string();
    }
    Bytes read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void setLength(int32_t units) { sequencer.setParameterValue(Seq::kLength, float(units - 1) / 15.0f); }

    fs::path folder;
    Seq sequencer;
};

TEST_F(CDrumKitSequencerMidiTest, ExportWritesTheHitsBelowThePatternLength)
{
    setLength(4);
    sequencer.addEvent(2.0, 5, 1.0f);
    sequencer.addEvent(4.0, 1, 1.0f);  // at the length
    sequencer.addEvent(6.5, 2, 1.0f);  // beyond it
    const std::string path = (folder / "out.mid").string();
    ASSERT_EQ(sequencer.exportToMidiFile(path.c_str()).code, 0);
    EXPECT_EQ(read(path), kSlotFiveFile);
}

TEST_F(CDrumKitSequencerMidiTest, ImportReadsOurOwnExport)
{
    sequencer.addEvent(1.0, 3, 1.0f);
    ASSERT_EQ(sequencer.importFromMidiFile(write("five.mid", kSlotFiveFile).c_str()).code, 0);
    EXPECT_EQ(hitsOf(sequencer), (std::vector<Hit>{{5, 2.0, 1.0f}})) << "the import replaces the pattern";

    // A pattern with hits on one tick, velocities to round and one too loud for a data byte.
    Seq source;
    source.addEvent(0.0, 0, 0.5f);
    source.addEvent(0.0, 11, 0.25f);
    source.addEvent(3.75, 7, 1.5f);
    source.addEvent(1.0 / 3.0, 4, 1.0f);
    const std::string path = (folder / "pattern.mid").string();
    ASSERT_EQ(source.exportToMidiFile(path.c_str()).code, 0);
    ASSERT_EQ(sequencer.importFromMidiFile(path.c_str()).code, 0);
    const std::vector<Hit> expected = {
        {0, 0.0, 63.0f / 127.0f}, {4, 40.0 / 120.0, 1.0f}, {7, 3.75, 1.0f}, {11, 0.0, 31.0f / 127.0f}};
    EXPECT_EQ(hitsOf(sequencer), expected);
}

TEST_F(CDrumKitSequencerMidiTest, ImportTakesEveryNoteOnOfAFormatZeroFileWithRunningStatus)
{
    ASSERT_EQ(sequencer.importFromMidiFile(write("zero.mid", kFormatZeroFile).c_str()).code, 0);
    const std::vector<Hit> expected = {{0, 0.0, 100.0f / 127.0f}, {2, 0.5, 80.0f / 127.0f}, {6, 1.0, 1.0f}};
    EXPECT_EQ(hitsOf(sequencer), expected) << "velocity-0 note-ons and note-offs add nothing";
}

TEST_F(CDrumKitSequencerMidiTest, AFileTheImportRefusesLeavesAnEmptyPattern)
{
    Bytes truncated(kSlotFiveFile.begin(), kSlotFiveFile.end() - 6);
    Bytes smpte = kSlotFiveFile;
    smpte[12] = 0xE7;  // -25 frames per second
    smpte[13] = 40;
    Bytes divisionZero = kSlotFiveFile;
    divisionZero[13] = 0;
    const Bytes headerOnly(kSlotFiveFile.begin(), kSlotFiveFile.begin() + 10);
    struct Row {
        const char* name;
        Bytes bytes;
    };
    const std::vector<Row> rows = {{"truncated", truncated},       {"smpte", smpte},
                                   {"division 0", divisionZero},   {"cut header", headerOnly},
                                   {"empty", {}},                  {"text", {'h', 'e', 'l', 'l', 'o'}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sequencer.addEvent(1.0, 3, 1.0f);
        ASSERT_TRUE(sequencer.onKeyDown(40, 1.0f));
        EXPECT_NE(sequencer.importFromMidiFile(write("bad.mid", row.bytes).c_str()).code, 0);
        EXPECT_EQ(sequencer.getNumEvents(), 0);
        EXPECT_FALSE(sequencer.isPlaying()) << "the import stops the pattern";
    }
    sequencer.addEvent(1.0, 3, 1.0f);
    EXPECT_NE(sequencer.importFromMidiFile((folder / "missing.mid").string().c_str()).code, 0);
    EXPECT_EQ(sequencer.getNumEvents(), 0);
    EXPECT_NE(sequencer.importFromMidiFile(nullptr).code, 0);
}

TEST_F(CDrumKitSequencerMidiTest, ExportToAFolderThatDoesNotExistFails)
{
    sequencer.addEvent(0.0, 0, 1.0f);
    EXPECT_NE(sequencer.exportToMidiFile((folder / "no" / "such.mid").string().c_str()).code, 0);
    EXPECT_NE(sequencer.exportToMidiFile(nullptr).code, 0);
}

}  // namespace
