// The arpeggiator's state: the "ARP2" chunk and its "ARPC" conversion, the "arp/arp<n>" section,
// copies, and the summaries of arp preset files, including damaged and hostile input.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/CSettingStore.h"
#include "CORE/LittleEndian.h"
#include "framework/IPluginParameter.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/StoredValue.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/PatternArpeggiatorRig.h"

using namespace enginetest;

namespace {

// Equals 96 bytes of head plus 4 banks of 32 records of 20 bytes each: 96 + 2560 = 2656.
constexpr int32_t kChunk = CPatternArpeggiator::kPresetChunkSize;
// The sync trigger value expected when a state's "sync" entry is missing or unusable. Tests that
// want to see this default applied first set the other value used here, 0x617270.
constexpr int32_t kGbl = 0x67626C;

int32_t intAt(const std::vector<uint8_t>& b, size_t at) { return int32_t(Core::read_le32(b.data() + at)); }
// The four bytes are read as a little-endian integer and their bits copied into a float, so the
// check does not depend on the host's byte order or on alignment inside the vector.
float floatAt(const std::vector<uint8_t>& b, size_t at)
{
    const uint32_t bits = Core::read_le32(b.data() + at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
void putInt(std::vector<uint8_t>& b, size_t at, int32_t v) { Core::write_le32(b.data() + at, uint32_t(v)); }
void putFloat(std::vector<uint8_t>& b, size_t at, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    Core::write_le32(b.data() + at, bits);
}
// Copies the letters without a terminator or a bounds check. The caller's buffer must already be
// zero there, and a name must stay below 32 characters to remain terminated inside its field.
void putName(std::vector<uint8_t>& b, size_t at, const char* name) { std::memcpy(b.data() + at, name, std::strlen(name)); }

// A chunk as the writer lays it out ("ARP2") or as old files hold it ("ARPC").
std::vector<uint8_t> arp2Chunk(int32_t length, int32_t octaves, const char* mode, const char* speed, float shuffle,
                               float gate, uint32_t flags, int32_t size = kChunk)
{
    // Zero filling makes every record empty, since a record counts as a step only when its first
    // integer is 1, and it also terminates the two names. The size must be at least 96 because the
    // head fields below are written without a check.
    std::vector<uint8_t> b(size_t(size), 0);
    std::memcpy(b.data(), "ARP2", 4);
    // The stored total starts out equal to the real size. A test that wants the two to disagree
    // overwrites offset 4 afterwards.
    putInt(b, 4, size);
    putInt(b, 8, length);
    putInt(b, 12, octaves);
    putName(b, 16, mode);
    putName(b, 48, speed);
    putFloat(b, 80, shuffle);
    putFloat(b, 84, gate);
    // The bank count is 4 even when a smaller size leaves no room for four banks of records, which
    // the damaged-chunk rows make use of.
    putInt(b, 88, 4);
    // One bit per bank, with bit 0 for bank 0: 0b0110 enables banks 1 and 2.
    putInt(b, 92, int32_t(flags));
    return b;
}

// A record is five 4-byte fields: a step marker, the arp note, the octave, the velocity and the
// length. It has no place for a chord name or a strum amount, so those survive only through a
// saved state's own event data.
void putRecord(std::vector<uint8_t>& b, size_t at, int32_t note, int32_t octave, float velocity, float length)
{
    putInt(b, at, 1);
    putInt(b, at + 4, note);
    putInt(b, at + 8, octave);
    putFloat(b, at + 12, velocity);
    putFloat(b, at + 16, length);
}

// Banks follow each other without gaps after the 96-byte head. Bank 2, step 31 is record 2 * 32 +
// 31 = 95, so it starts at 96 + 1900 = 1996.
size_t recordAt(int32_t bank, int32_t step, int32_t perBank = 32) { return 96 + size_t(bank * perBank + step) * 20; }

// The old form has an 88-byte head, without the bank count and flags, so its records start 8 bytes
// earlier than in "ARP2". The claimed length n and the number of records really present are
// separate arguments, which lets a test build a chunk whose records are cut.
std::vector<uint8_t> arpcChunk(int32_t n, int32_t records)
{
    std::vector<uint8_t> b(size_t(88 + records * 20), 0);
    std::memcpy(b.data(), "ARPC", 4);
    putInt(b, 8, n);
    putInt(b, 12, 2);
    putName(b, 16, "Down");
    putName(b, 48, "1/8");
    putFloat(b, 80, 0.0f);
    putFloat(b, 84, 0.5f);
    // Only even steps are filled, each with its own index as the note. A shifted or wrongly
    // repeated record therefore changes the resulting set of positions and notes.
    for (int32_t h = 0; h < records; ++h)
        if (h % 2 == 0)
            putRecord(b, size_t(88 + h * 20), h, 0, 0.5f, 1.0f);
    return b;
}

// (position, arp note) of a bank's events.
std::set<std::pair<float, int32_t>> eventsOf(CPatternArpeggiator& arp, int32_t bank)
{
    // A set makes the comparison independent of event order, but it also merges events with equal
    // position and note. Tests that care about the number of events check the bank's size as well.
    std::set<std::pair<float, int32_t>> out;
    for (const ArpPatternEvent* e : arp.getPattern().getEvents(bank))
        out.insert({e->ppq, e->arp_note});
    return out;
}

std::set<std::pair<float, int32_t>> eventsOf(const std::vector<ArpPatternEvent>& list)
{
    std::set<std::pair<float, int32_t>> out;
    for (const ArpPatternEvent& e : list)
        out.insert({e.ppq, e.arp_note});
    return out;
}

// Binary mode keeps the bytes unchanged on platforms that translate line ends. The stream closes
// on return, so the file can be read straight afterwards. A size of 0 leaves an empty file.
void writeFile(const std::filesystem::path& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), std::streamsize(size));
}

// Settings and patterns that show in every part of the state.
void configure(CPatternArpeggiator& arp, PatternArpeggiatorRig& rig)
{
    rig.setPlain(3, 12.0f);  // pattern length
    // The parameter counts from zero while the chunk stores the number of octaves, so 2 here is
    // written as 3.
    rig.setPlain(1, 2.0f);   // three octaves
    rig.setPlain(0, 5.0f);   // 1/8
    rig.setPlain(2, 0.6f);   // gate
    rig.setPlain(11, 0.3f);  // humanize
    arp.setShuffle(0.3f);
    rig.setPlain(5, 2.0f);   // the Mode value of "Alternate"
    arp.getModeState().setMode(2);
    // In order: lowest key, highest key, play mode and sync trigger. The play mode matches the
    // mode set just above, so the different places that hold the mode agree before anything is
    // saved.
    arp.keySettings() = ArpKeySetting{36, 96, 2, 0x617270};
    arp.setFixedNote(48);
    arp.setPlayState(true);
    // Bank 0 is not touched and is enabled already, so the written flags become 0b101.
    arp.setPatternEnabled(2, true);
    arp.presetName() = "Bouncy";
    // The arguments are bank, position, length, note and velocity. The arp note and octave set
    // below are separate fields, and those are what the chunk's record stores: -2 and 1, not 10.
    ArpPatternEvent* e = arp.getPattern().addEvent(0, 3.0, 0.75, 10, 0.5f);
    e->arp_note = -2;
    e->arp_octave = 1;
    e->setChordName("min7");
    e->strum_amount = -0.25f;
    // Bank 2 at position 31 uses the last step of a later bank, so an error in the bank stride or
    // the step limit shows up.
    ArpPatternEvent* late = arp.getPattern().addEvent(2, 31.0, 1.0, 5, 1.0f);
    late->arp_note = 5;
}

// Checks the writer against literal offsets instead of reading the chunk back, because a writer
// and reader that were wrong in the same way would still pass a round trip.
TEST(CPatternArpeggiatorState, WrittenChunkFollowsTheLayout)
{
    PatternArpeggiatorRig rig;
    CPatternArpeggiator& arp = *rig.arp;
    configure(arp, rig);
    const std::vector<uint8_t> b = arp.writePresetData();
    ASSERT_EQ(b.size(), size_t(kChunk));
    EXPECT_EQ(std::memcmp(b.data(), "ARP2", 4), 0);
    EXPECT_EQ(intAt(b, 4), kChunk);
    EXPECT_EQ(intAt(b, 8), 12);
    EXPECT_EQ(intAt(b, 12), 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 16), "Alternate");
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 48), "1/8");
    EXPECT_FLOAT_EQ(floatAt(b, 80), 0.3f);
    EXPECT_NEAR(floatAt(b, 84), 0.6f, 1e-6);
    EXPECT_EQ(intAt(b, 88), 4);
    EXPECT_EQ(intAt(b, 92), 0b101);
    // A step record, an empty one and the last one.
    EXPECT_EQ(intAt(b, recordAt(0, 3)), 1);
    EXPECT_EQ(intAt(b, recordAt(0, 3) + 4), -2);
    EXPECT_EQ(intAt(b, recordAt(0, 3) + 8), 1);
    EXPECT_FLOAT_EQ(floatAt(b, recordAt(0, 3) + 12), 0.5f);
    EXPECT_FLOAT_EQ(floatAt(b, recordAt(0, 3) + 16), 0.75f);
    EXPECT_EQ(intAt(b, recordAt(0, 0)), 0);
    EXPECT_EQ(intAt(b, recordAt(0, 0) + 4), 0);
    EXPECT_EQ(intAt(b, recordAt(0, 0) + 8), 0);
    // An empty record is not all zero: its marker, note and octave are 0, but velocity and length
    // are written as 1.
    EXPECT_EQ(floatAt(b, recordAt(0, 0) + 12), 1.0f);
    EXPECT_EQ(floatAt(b, recordAt(0, 0) + 16), 1.0f);
    EXPECT_EQ(intAt(b, recordAt(2, 31)), 1);
    EXPECT_EQ(intAt(b, recordAt(2, 31) + 4), 5);
    // The end of the last record must coincide with the end of the chunk: 96 + 127 * 20 + 20 =
    // 2656. This ties the offset helper to the size constant.
    EXPECT_EQ(recordAt(3, 31) + 20, size_t(kChunk));
}

// Conversion is checked twice: once on the bytes it returns, and once through a load that receives
// the old chunk directly.
TEST(CPatternArpeggiatorState, OldChunkBecomesOneBankThatRepeats)
{
    const std::vector<uint8_t> old = arpcChunk(8, 8);
    const std::vector<uint8_t> converted = CPatternArpeggiator::convertOldChunk(old.data(), int32_t(old.size()));
    // One bank of 32 records after the longer head: 96 + 32 * 20 = 736.
    ASSERT_EQ(converted.size(), 736u);
    EXPECT_EQ(std::memcmp(converted.data(), "ARP2", 4), 0);
    EXPECT_EQ(intAt(converted, 4), 736);
    EXPECT_EQ(intAt(converted, 8), 8);
    EXPECT_EQ(intAt(converted, 88), 1);
    EXPECT_EQ(intAt(converted, 92), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(converted.data() + 16), "Down");

    PatternArpeggiatorRig rig;
    ASSERT_TRUE(rig.arp->loadPresetData(old.data(), int32_t(old.size()), false));
    std::set<std::pair<float, int32_t>> expected;
    // The 8 old steps are repeated to fill all 32 positions, so position 10 takes record 2 and
    // note 2, while position 11 takes the empty record 3. The pattern length itself stays 8.
    for (int32_t j = 0; j < 32; ++j)
        if ((j % 8) % 2 == 0)
            expected.insert({float(j), j % 8});
    EXPECT_EQ(eventsOf(*rig.arp, 0), expected) << "8 steps over 32 positions";
    EXPECT_EQ(rig.arp->getPatternLength(), 8);
    EXPECT_EQ(rig.arp->getModeState().getMode(), 1);
    EXPECT_EQ(rig.arp->getModeState().getOctaves(), 2);
    EXPECT_EQ(rig.arp->getSpeedIndex(), 5);
    EXPECT_FLOAT_EQ(rig.arp->getGate(), 0.5f);
}

// The two readers treat a clear bit 0 differently. The arpeggiator keeps bank 0 enabled, whereas
// the file summary reports the stored bit and counts only bank 1. Both still deliver bank 0's
// event.
TEST(CPatternArpeggiatorState, AClearBankZeroFlagStillPlaysBankZeroButShowsDisabled)
{
    std::vector<uint8_t> b = arp2Chunk(16, 1, "Up", "1/16", 0.0f, 1.0f, 0b0010);
    putRecord(b, recordAt(0, 0), 3, 0, 1.0f, 1.0f);
    putRecord(b, recordAt(1, 4), 5, 0, 1.0f, 1.0f);
    PatternArpeggiatorRig rig;
    ASSERT_TRUE(rig.arp->loadPresetData(b.data(), int32_t(b.size()), false));
    EXPECT_TRUE(rig.arp->isPatternEnabled(0));
    EXPECT_TRUE(rig.arp->isPatternEnabled(1));
    EXPECT_FALSE(rig.arp->isPatternEnabled(2));
    EXPECT_EQ(eventsOf(*rig.arp, 0), (std::set<std::pair<float, int32_t>>{{0.0f, 3}}));

    const auto folder = testsupport::makeTemporaryFolder("arp-summary");
    writeFile(folder / "clear0.qvarp", b.data(), b.size());
    ArpPresetSummary summary;
    CPatternArpeggiator::readArpPreset((folder / "clear0.qvarp").string().c_str(), summary);
    EXPECT_FALSE(summary.enabled[0]);
    EXPECT_TRUE(summary.enabled[1]);
    EXPECT_EQ(summary.enabledCount, 1);
    EXPECT_EQ(eventsOf(summary.banks[0]), (std::set<std::pair<float, int32_t>>{{0.0f, 3}}));
    EXPECT_EQ(eventsOf(summary.banks[1]), (std::set<std::pair<float, int32_t>>{{4.0f, 5}}));
    std::filesystem::remove_all(folder);
}

// The last argument of the chunk load tells an arp preset file from a state load. Only the preset
// load may switch the play state on because of later enabled banks, and only it resets humanize.
TEST(CPatternArpeggiatorState, APresetFileWithLaterBanksTurnsTheChainOn)
{
    const std::vector<uint8_t> b = arp2Chunk(16, 1, "Up", "1/16", 0.0f, 1.0f, 0b0110);
    struct Row {
        const char* name;
        bool presetLoad;
        bool playStateBefore;
        bool playStateAfter;
    };
    const Row rows[] = {
        {"arp preset file", true, false, true},
        {"state load keeps it off", false, false, false},
        {"state load keeps it on", false, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PatternArpeggiatorRig rig;
        rig.arp->setPlayState(row.playStateBefore);
        // A humanize value other than 0 is needed so that the reset, or its absence, can be seen
        // afterwards.
        rig.setPlain(11, 0.5f);
        ASSERT_TRUE(rig.arp->loadPresetData(b.data(), int32_t(b.size()), row.presetLoad));
        EXPECT_EQ(rig.arp->getPlayState(), row.playStateAfter);
        EXPECT_EQ(rig.arp->isChainActive(), row.playStateAfter);
        // An arp preset file brings humanize back to 0.
        EXPECT_FLOAT_EQ(rig.arp->getParamValues()[11], row.presetLoad ? 0.0f : 0.5f);
    }

    // Through a state, "play_state" decides whatever the chunk's banks say.
    PatternArpeggiatorRig source;
    source.arp->setPatternEnabled(1, true);
    source.arp->setPlayState(false);
    Core::CDataStore store;
    source.arp->saveState(&store);
    PatternArpeggiatorRig target;
    // The target starts with the opposite play state, so the final check proves that the stored
    // value was applied.
    target.arp->setPlayState(true);
    target.arp->loadState(&store, 0, 0);
    EXPECT_FALSE(target.arp->getPlayState());
    EXPECT_TRUE(target.arp->isPatternEnabled(1));
}

// The chunk names its mode by text. A match sets both the mode state and the key setting's play
// mode, an unknown name falls back to mode 0, and the lock leaves both as they were.
TEST(CPatternArpeggiatorState, ModeNamesLockModeAndUnknownNames)
{
    struct Row {
        const char* name;
        const char* stored;
        bool locked;
        int32_t mode;
    };
    // The current mode is "Alternate2" (3).
    const Row rows[] = {
        {"a known name", "Down", false, 1},
        {"lock mode keeps the mode", "Down", true, 3},
        {"an unknown name plays Up", "Sideways", false, 0},
        {"the last mode", "Chords", false, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PatternArpeggiatorRig rig;
        rig.arp->getModeState().setMode(3);
        // Mode state and key setting are both put on 3 first. The locked row expects both to stay
        // there, and the other rows expect both to move together.
        rig.arp->keySettings().playMode = 3;
        rig.arp->setLockMode(row.locked);
        const std::vector<uint8_t> b = arp2Chunk(16, 1, row.stored, "1/16", 0.0f, 1.0f, 1);
        ASSERT_TRUE(rig.arp->loadPresetData(b.data(), int32_t(b.size()), true));
        EXPECT_EQ(rig.arp->getModeState().getMode(), row.mode);
        EXPECT_EQ(rig.arp->keySettings().playMode, row.mode);
    }
}

// Loads a section that holds only the "non_param" folder, with values outside the key range and a
// sync entry of the wrong size. Limits apply to each key on its own, so one bad entry does not
// spoil the good ones.
TEST(CPatternArpeggiatorState, NonParameterKeysAreLimitedAndDefaulted)
{
    Core::CDataStore store;
    store.set_folder("arp/arp0/non_param");
    putStoredInt(&store, "start_note", -5);
    putStoredInt(&store, "end_note", 200);
    putStoredInt(&store, "mode", 4);
    putStoredInt(&store, "fixed_note", 60);
    const uint8_t shortSync[2] = {1, 2};
    store.set_data("sync", shortSync, 2);  // of another size: missing
    PatternArpeggiatorRig rig;
    // Starts from a value other than the default, to show that an unusable "sync" entry overwrites
    // the current trigger with the default instead of leaving it alone.
    rig.arp->keySettings().syncTrigger = 0x617270;
    rig.arp->loadState(&store, 0, 0);
    const ArpKeySetting& keys = rig.arp->keySettings();
    EXPECT_EQ(keys.lowestKey, 0);
    EXPECT_EQ(keys.highestKey, 127);
    EXPECT_EQ(keys.playMode, 4);
    EXPECT_EQ(keys.syncTrigger, kGbl);
    EXPECT_EQ(rig.arp->getFixedNote(), 60);
    EXPECT_EQ(rig.arp->getStartNote(), 0);
    EXPECT_EQ(rig.arp->getEndNote(), 127);
    EXPECT_EQ(rig.arp->getModeState().getMode(), 4);
    // Modes run from 0 to 7, so the normalized parameter for mode 4 is 4 / 7.
    EXPECT_FLOAT_EQ(rig.arp->getParamValues()[5], 4.0f / 7.0f) << "the Mode value follows";
}

// The same store holds two sections with different fixed notes. A module preset load reads section
// 0 whatever the arpeggiator's own index is, while an index of -1 in a state load means the
// arpeggiator's own section, here 3.
TEST(CPatternArpeggiatorState, AModulePresetReadsInstanceZero)
{
    Core::CDataStore store;
    for (const auto& [instance, fixed] : {std::pair{0, 60}, std::pair{3, 72}}) {
        store.set_folder("arp/arp%i/non_param", instance);
        putStoredInt(&store, "fixed_note", fixed);
    }
    PatternArpeggiatorRig rig(3);
    rig.arp->loadModulePreset(&store);
    EXPECT_EQ(rig.arp->getFixedNote(), 60);
    rig.arp->loadState(&store, -1, 0);
    EXPECT_EQ(rig.arp->getFixedNote(), 72) << "its own index";
}

// The chunk comparison covers the head and the records. The rest covers what the chunk cannot
// hold, such as the fixed note, chord names and strum amounts. The sync trigger is left to the
// callers.
void expectSameArpeggiator(CPatternArpeggiator& a, CPatternArpeggiator& b)
{
    EXPECT_EQ(a.writePresetData(), b.writePresetData());
    for (int32_t i = 0; i < kNumArpParams; ++i)
        EXPECT_NEAR(a.getParamValues()[i], b.getParamValues()[i], 1e-6) << "parameter " << i;
    EXPECT_EQ(a.getPatternLength(), b.getPatternLength());
    EXPECT_EQ(a.getSpeedIndex(), b.getSpeedIndex());
    EXPECT_EQ(a.getModeState().getMode(), b.getModeState().getMode());
    EXPECT_EQ(a.getFixedNote(), b.getFixedNote());
    EXPECT_EQ(a.getPlayState(), b.getPlayState());
    EXPECT_EQ(a.keySettings().lowestKey, b.keySettings().lowestKey);
    EXPECT_EQ(a.keySettings().highestKey, b.keySettings().highestKey);
    EXPECT_EQ(a.keySettings().playMode, b.keySettings().playMode);
    for (int32_t bank = 0; bank < 4; ++bank) {
        SCOPED_TRACE(bank);
        // Events are compared index by index, so the order within a bank must match too. The size
        // check has to come first and end the helper, or the loop could index past the shorter
        // list.
        const auto& x = a.getPattern().getEvents(bank);
        const auto& y = b.getPattern().getEvents(bank);
        ASSERT_EQ(x.size(), y.size());
        for (size_t i = 0; i < x.size(); ++i) {
            EXPECT_EQ(x[i]->ppq, y[i]->ppq);
            EXPECT_EQ(x[i]->length, y[i]->length);
            EXPECT_EQ(x[i]->note, y[i]->note);
            EXPECT_STREQ(x[i]->chord, y[i]->chord);
            EXPECT_EQ(x[i]->strum_amount, y[i]->strum_amount);
        }
    }
}

TEST(CPatternArpeggiatorState, SaveLoadAndCopyRoundTrip)
{
    PatternArpeggiatorRig source;
    configure(*source.arp, source);
    source.arp->setActivePattern(0);
    Core::CDataStore store;
    source.arp->saveState(&store);

    {
        SCOPED_TRACE("load");
        PatternArpeggiatorRig target;
        target.arp->loadState(&store, -1, 0);
        expectSameArpeggiator(*source.arp, *target.arp);
        EXPECT_EQ(target.arp->presetName(), "Bouncy");
        EXPECT_EQ(target.arp->keySettings().syncTrigger, 0x617270);
    }
    {
        SCOPED_TRACE("copy");
        PatternArpeggiatorRig target(5);
        // Gives the target a different trigger than the source, so the check after the copy can
        // tell a transferred value from one that was there before.
        target.arp->keySettings().syncTrigger = kGbl;
        target.arp->copyFrom(source.arp.get());
        expectSameArpeggiator(*source.arp, *target.arp);
        // The state's sync is read, then the copy leaves it out.
        EXPECT_EQ(target.arp->keySettings().syncTrigger, 0x617270);
    }
    {
        SCOPED_TRACE("active pattern without the chain");
        PatternArpeggiatorRig chainOff;
        // The play state is not switched on here, so the saved "active_pattern" of 2 is what the
        // first load must restore.
        chainOff.arp->setActivePattern(2);
        Core::CDataStore second;
        chainOff.arp->saveState(&second);
        PatternArpeggiatorRig target;
        target.arp->loadState(&second, 0, 0);
        EXPECT_EQ(target.arp->getActivePattern(), 2);
        // With the keep switch set, the load ignores the stored bank 2 and also drops the current
        // bank 1, ending on bank 0.
        target.arp->setKeepEnabledOnLoad(1);
        target.arp->setActivePattern(1);
        target.arp->loadState(&second, 0, 0);
        EXPECT_EQ(target.arp->getActivePattern(), 0) << "a preset load keeps no bank choice";
    }
}

// The saved state has the arpeggiator switched off. With keep at 0 the target follows it, and with
// keep at 1 the target stays on.
TEST(CPatternArpeggiatorState, KeepEnabledOnLoadKeepsTheSwitch)
{
    PatternArpeggiatorRig source;
    source.setPlain(9, 0.0f);
    Core::CDataStore store;
    source.arp->saveState(&store);
    for (const int32_t keep : {0, 1}) {
        SCOPED_TRACE(keep);
        PatternArpeggiatorRig target;
        ASSERT_TRUE(target.arp->isEnabled());
        target.arp->setKeepEnabledOnLoad(keep);
        target.arp->loadState(&store, 0, 0);
        EXPECT_EQ(target.arp->isEnabled(), keep == 1);
    }
}

// The same settings are stored as a bare chunk, as a chunk inside a setting store under
// "ARP_PRESET", and as a full state. The reader has to recognise each form from the file's
// content, since all three share one extension.
TEST(CPatternArpeggiatorState, ArpPresetSummariesReadAllThreeForms)
{
    PatternArpeggiatorRig rig;
    configure(*rig.arp, rig);
    const std::vector<uint8_t> chunk = rig.arp->writePresetData();
    const auto folder = testsupport::makeTemporaryFolder("arp-presets");

    writeFile(folder / "chunk.qvarp", chunk.data(), chunk.size());
    CSettingStore settings;
    settings.addData("ARP_PRESET", chunk.data(), int32_t(chunk.size()));
    void* block = nullptr;
    int32_t blockSize = 0;
    settings.serialize(&block, &blockSize);
    ASSERT_NE(block, nullptr);
    writeFile(folder / "settings.qvarp", block, size_t(blockSize));
    Core::CDataStore store(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    rig.arp->saveState(&store);
    ASSERT_TRUE(store.save_to_file((folder / "state.qvarp").string().c_str()));

    struct Row {
        const char* file;
        int32_t mode;
        size_t bank0Events;  // the state holds the events themselves
    };
    // The mode is reported only for the state form. For the two chunk forms it is 0, even though
    // the chunk itself names "Alternate".
    const Row rows[] = {{"chunk.qvarp", 0, 1}, {"settings.qvarp", 0, 1}, {"state.qvarp", 2, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        ArpPresetSummary summary;
        // An impossible starting value shows that the reader sets the mode in all three cases,
        // including those where the result is 0.
        summary.mode = 99;
        CPatternArpeggiator::readArpPreset((folder / row.file).string().c_str(), summary);
        EXPECT_EQ(summary.enabledCount, 2);
        EXPECT_TRUE(summary.enabled[0]);
        EXPECT_FALSE(summary.enabled[1]);
        EXPECT_TRUE(summary.enabled[2]);
        EXPECT_EQ(summary.mode, row.mode);
        ASSERT_EQ(summary.banks[0].size(), row.bank0Events);
        EXPECT_EQ(summary.banks[0][0].ppq, 3.0f);
        // The chunk holds no such note, only arp note -2 and octave 1. The expected value agrees
        // with -2 + 12 = 10, the note the state stores directly.
        EXPECT_EQ(summary.banks[0][0].note, 10);
        EXPECT_EQ(summary.banks[2].size(), 1u);
        EXPECT_TRUE(summary.banks[1].empty());
    }
    std::filesystem::remove_all(folder);
}

// Damaged or hostile chunks: refused whole, or read only within their bounds.
TEST(CPatternArpeggiatorState, HostileChunksLoadSafely)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        bool applied;
        size_t bank0Events;
    };
    std::vector<Row> rows;
    rows.push_back({"no chunk", {}, false, 0});
    rows.push_back({"another magic", std::vector<uint8_t>(kChunk, 'x'), false, 0});
    {
        auto b = arp2Chunk(16, 1, "Up", "1/16", 0.0f, 1.0f, 1);
        // One byte less than the 96-byte head, the longest input that must still be refused.
        b.resize(95);
        rows.push_back({"ARP2 shorter than its head", b, false, 0});
    }
    {
        auto b = arpcChunk(8, 8);
        b.resize(87);
        rows.push_back({"ARPC shorter than its head", b, false, 0});
    }
    // Values just outside the range 1 to 32 on both sides, a negative one, and one so large that
    // multiplying it by the record size would overflow 32 bits.
    for (const int32_t n : {0, 33, -4, 1 << 30}) {
        auto b = arpcChunk(8, 8);
        putInt(b, 8, n);
        rows.push_back({"ARPC length out of range", b, false, 0});
    }
    // The length says 8 but only records 0 to 2 exist, of which 0 and 2 are filled. Two events
    // repeated four times over 32 positions give 8.
    rows.push_back({"ARPC with its records cut", arpcChunk(8, 3), true, 8});  // records 0 and 2 repeat
    {
        // A 2656-byte total claims 32 records per bank, but only 5 records of bank 0 are there.
        auto b = arp2Chunk(16, 1, "Up", "1/16", 0.0f, 1.0f, 1, 96 + 5 * 20);
        // Makes the stored total disagree with the real 196 bytes: (2656 - 96) / 20 / 4 gives 32
        // records per bank, so reads must be bounded by the bytes actually passed.
        putInt(b, 4, kChunk);
        for (int32_t h = 0; h < 5; ++h)
            putRecord(b, recordAt(0, h), h, 0, 1.0f, 1.0f);
        rows.push_back({"ARP2 with its records cut", b, true, 5});
    }
    {
        auto b = arp2Chunk(16, 1, "Up", "1/16", 0.0f, 1.0f, 1);
        putInt(b, 88, 1000);
        // The step must still load as one event, with its velocity and length replaced by finite
        // values.
        putRecord(b, recordAt(0, 1), 1, 0, nan, std::numeric_limits<float>::infinity());
        rows.push_back({"a bank count of 1000 and numbers that are not finite", b, true, 1});
    }
    {
        // The size of 200 leaves 104 bytes after the head, which is five whole records and 4 spare
        // bytes, all zero. The load is accepted with no events, and the length of -7 has to be
        // brought into 2 to 32.
        auto b = arp2Chunk(-7, 1 << 30, "Up", "1/16", nan, nan, 0xFFFFFFFFu, 200);
        putInt(b, 88, -3);
        rows.push_back({"negative length and banks", b, true, 0});
    }
    {
        auto b = arp2Chunk(16, 1, "", "", 0.0f, 1.0f, 1);
        // 64 bytes from offset 16 cover both 32-byte name fields and stop right before the shuffle
        // at 80. A reader that looked for a terminator would run on into the numbers behind them.
        std::memset(b.data() + 16, 'M', 64);  // both names unterminated
        putRecord(b, recordAt(0, 0), 0, 0, 1.0f, 1.0f);
        rows.push_back({"names without a terminator", b, true, 1});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PatternArpeggiatorRig rig;
        rig.setPlain(2, 0.4f);
        const bool applied =
            rig.arp->loadPresetData(row.bytes.empty() ? nullptr : row.bytes.data(), int32_t(row.bytes.size()), false);
        EXPECT_EQ(applied, row.applied);
        EXPECT_GE(rig.arp->getPatternLength(), 2);
        EXPECT_LE(rig.arp->getPatternLength(), 32);
        if (!row.applied) {
            // A refused chunk must not change the length, which is 16 in a fresh rig.
            EXPECT_EQ(rig.arp->getPatternLength(), 16);
        }
        EXPECT_EQ(rig.arp->getPattern().getEvents(0).size(), row.bank0Events);
        for (const ArpPatternEvent* e : rig.arp->getPattern().getEvents(0)) {
            EXPECT_TRUE(std::isfinite(e->velocity));
            EXPECT_TRUE(std::isfinite(e->length));
        }
        EXPECT_TRUE(std::isfinite(rig.arp->getGate()));
        EXPECT_TRUE(std::isfinite(rig.arp->getShuffle()));
        // The state plays on.
        rig.press(60);
        rig.run(256);
        rig.release(60);
        rig.run(64);

        // The summary reader sees the same bytes as a file.
        const auto folder = testsupport::makeTemporaryFolder("arp-hostile");
        writeFile(folder / "p.qvarp", row.bytes.data(), row.bytes.size());
        ArpPresetSummary summary;
        CPatternArpeggiator::readArpPreset((folder / "p.qvarp").string().c_str(), summary);
        // The row with all 32 flag bits set must not count more than the four banks that exist.
        EXPECT_LE(summary.enabledCount, 4);
        EXPECT_EQ(summary.banks[0].size(), row.bank0Events);
        std::filesystem::remove_all(folder);
    }
}

// The first half damages a state's keys one by one, and the second half feeds whole files that
// hold no usable preset to the summary reader.
TEST(CPatternArpeggiatorState, HostileSectionsAndFilesLoadSafely)
{
    // Sections whose chunk and keys are damaged.
    Core::CDataStore store;
    store.set_folder("arp");
    // A huge stored count must not drive a loop or an allocation. The same holds for "num_pattern"
    // below.
    putStoredInt(&store, "num_params_per_arp", 1 << 30);
    store.set_folder("arp/arp0");
    // The 12 bytes are exactly the letters, without the closing zero, so the name's end has to
    // come from the entry's size.
    store.set_data("preset_name", "unterminated", 12);
    putStoredInt(&store, "active_pattern", 99);
    store.set_folder("arp/arp0/parameters");
    // Seven bytes are not a whole number of 4-byte floats. Whatever is read, the parameters must
    // stay within 0 to 1.
    const uint8_t junk[7] = {1, 2, 3, 4, 5, 6, 7};
    store.set_data("quick_load", junk, sizeof junk);
    store.set_folder("arp/arp0/arp_preset");
    // Only the magic is present, so the chunk passes a check of its first four bytes but is far
    // shorter than its head.
    store.set_data("arp_data", "ARP2", 4);
    store.set_folder("arp/arp0/sequences");
    putStoredInt(&store, "num_pattern", 1 << 30);
    PatternArpeggiatorRig rig;
    rig.arp->loadState(&store, 0, 0);
    EXPECT_EQ(rig.arp->presetName(), "unterminated");
    // The stored 99 is limited to the last bank, 3.
    EXPECT_EQ(rig.arp->getActivePattern(), 3);
    for (int32_t i = 0; i < kNumArpParams; ++i) {
        EXPECT_GE(rig.arp->getParamValues()[i], 0.0f);
        EXPECT_LE(rig.arp->getParamValues()[i], 1.0f);
    }

    // Files the summary reader cannot use leave the summary empty.
    const auto folder = testsupport::makeTemporaryFolder("arp-files");
    writeFile(folder / "empty.qvarp", "", 0);
    writeFile(folder / "garbage.qvarp", "not an arp preset at all", 24);
    CSettingStore settings;
    settings.addInt("OTHER", 5);
    void* block = nullptr;
    int32_t blockSize = 0;
    settings.serialize(&block, &blockSize);
    writeFile(folder / "no-item.qvarp", block, size_t(blockSize));
    Core::CDataStore noChunk(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    noChunk.set_folder("arp/arp0/non_param");
    // This file is a valid store with a mode, but it has no chunk. The summary's mode must still
    // come out as 0, so the mode is not taken without one.
    putStoredInt(&noChunk, "mode", 3);
    ASSERT_TRUE(noChunk.save_to_file((folder / "no-chunk.qvarp").string().c_str()));
    for (const char* file : {"missing.qvarp", "empty.qvarp", "garbage.qvarp", "no-item.qvarp", "no-chunk.qvarp"}) {
        SCOPED_TRACE(file);
        ArpPresetSummary summary;
        // Filled beforehand so that an unusable file must clear old contents, not merely leave
        // them untouched.
        summary.enabledCount = 3;
        summary.banks[1].resize(2);
        CPatternArpeggiator::readArpPreset((folder / file).string().c_str(), summary);
        EXPECT_EQ(summary.enabledCount, 0);
        EXPECT_EQ(summary.mode, 0);
        for (const auto& bank : summary.banks)
            EXPECT_TRUE(bank.empty());
    }
    ArpPresetSummary summary;
    CPatternArpeggiator::readArpPreset(nullptr, summary);
    EXPECT_EQ(summary.enabledCount, 0);
    std::filesystem::remove_all(folder);
}

// An empty store and a null store both give -1. A one-byte entry is enough to count, so the search
// looks for the key's presence and does not judge the chunk.
TEST(CPatternArpeggiatorState, FindStoredPresetIndexTakesTheFirstSectionWithAChunk)
{
    Core::CDataStore store;
    EXPECT_EQ(CPatternArpeggiator::findStoredPresetIndex(&store), -1);
    EXPECT_EQ(CPatternArpeggiator::findStoredPresetIndex(nullptr), -1);
    // Section 5 is stored before section 2, so the result of 2 shows that the lowest index wins,
    // not the order of writing.
    for (const int32_t i : {5, 2}) {
        store.set_folder("arp/arp%i/arp_preset", i);
        store.set_data("arp_data", "x", 1);
    }
    EXPECT_EQ(CPatternArpeggiator::findStoredPresetIndex(&store), 2);
}

// With a core: host parameters, the global shuffle, the key range and the load kind.
TEST(CPatternArpeggiatorState, ThroughTheCoreTheHostParametersAndKeyRangeFollow)
{
    ArpTraceCapture trace;
    EngineTestHarness engine;
    // Uses arpeggiator 2 so that a value written to the wrong instance's parameters or key
    // settings is noticed.
    CPatternArpeggiator& arp = *engine.dispatcher().getPatternArpeggiator(2);
    CQuorvelPreset& presets = engine.presets();
    std::vector<uint8_t> b = arp2Chunk(8, 2, "Order", "1/8", 0.5f, 0.25f, 1);
    putRecord(b, recordAt(0, 1), 7, 0, 1.0f, 1.0f);

    {
        SCOPED_TRACE("shuffle unlocked");
        ASSERT_TRUE(arp.loadPresetData(b.data(), int32_t(b.size()), false));
        Ostra::IPluginParameter* shuffle = engine.core().getModuleParameter(14, 0, 0);
        ASSERT_NE(shuffle, nullptr);
        EXPECT_NEAR(shuffle->fromNormalized(shuffle->getNormalized()), 0.5, 1e-6);
        EXPECT_FLOAT_EQ(arp.getShuffle(), 0.5f);
        // "Order" is mode 4. It has to reach the preset's key settings as well as the normalized
        // Mode parameter, which is 4 / 7.
        EXPECT_EQ(presets.arpKeySettings[2].playMode, 4);
        Ostra::IPluginParameter* length = engine.core().getModuleParameter(0, 2, 3);
        ASSERT_NE(length, nullptr);
        EXPECT_NEAR(length->fromNormalized(length->getNormalized()), 8.0, 1e-4);
        EXPECT_NEAR(presets.arpParams[2][0] * 26.0f, 5.0f, 1e-4) << "Speed 1/8";
        EXPECT_NEAR(presets.arpParams[2][5] * 7.0f, 4.0f, 1e-4) << "Mode";
    }
    {
        SCOPED_TRACE("shuffle locked");
        engine.core().setShuffleLocked(true);
        // The chunk now asks for 0.9, but the locked shuffle must keep the 0.5 loaded in the block
        // above.
        putFloat(b, 80, 0.9f);
        ASSERT_TRUE(arp.loadPresetData(b.data(), int32_t(b.size()), false));
        EXPECT_FLOAT_EQ(arp.getShuffle(), 0.5f);
        // Unlocks again because the next block works on the same engine.
        engine.core().setShuffleLocked(false);
    }
    {
        SCOPED_TRACE("state");
        presets.arpKeySettings[2] = ArpKeySetting{40, 80, 4, kGbl};
        arp.setLockMode(true);
        Core::CDataStore store;
        arp.saveState(&store);
        // Resets the key setting after saving, so that the range of 40 to 80 can only come back
        // from the store.
        presets.arpKeySettings[2] = ArpKeySetting{};
        arp.loadState(&store, -1, 0);
        EXPECT_EQ(arp.getStartNote(), 40);
        EXPECT_EQ(arp.getEndNote(), 80);
        EXPECT_EQ(arp.getModeState().getMode(), 4);
        EXPECT_TRUE(arp.getLockMode()) << "a full-state load reads lock_mode";
        // The store still contains the lock saved above. With this load kind the load must ignore
        // it and clear the lock.
        presets.loadKind = 0;
        arp.loadState(&store, -1, 0);
        EXPECT_FALSE(arp.getLockMode()) << "a preset file's load clears it";
        Core::CDataStore withoutLock;
        arp.setLockMode(true);
        // The load kind is still 0 here, which is why the lock is not written although it is set.
        arp.saveState(&withoutLock);
        withoutLock.set_folder("arp/arp2");
        EXPECT_FALSE(withoutLock.has_key("lock_mode")) << "written only in a full-state load";
        presets.loadKind = 1;
    }
}

// The host's state carries every arpeggiator's section: patterns, chunk settings and key range
// come back through the preset tree.
TEST(CPatternArpeggiatorState, TheHostsStateCarriesTheArpeggiators)
{
    ArpTraceCapture trace;
    EngineTestHarness engine;
    CQuorvelPreset& presets = engine.presets();
    CPatternArpeggiator& arp = *engine.dispatcher().getPatternArpeggiator(4);
    ArpPatternEvent* e = arp.getPattern().addEvent(1, 2.0, 0.5, 3, 0.7f);
    e->arp_note = 3;
    e->setChordName("sus4");
    arp.setPatternEnabled(1, true);
    ASSERT_NE(engine.core().getModuleParameter(0, 4, 3), nullptr);
    // Pattern lengths run from 2 to 32, so 10 / 30 of the range gives 2 + 10 = 12 steps.
    engine.core().getModuleParameter(0, 4, 3)->setNormalized(10.0 / 30.0, 0);  // 12 steps
    presets.arpKeySettings[4] = ArpKeySetting{24, 100, 5, kGbl};
    engine.core().applyArpKeyRange(4);  // the chunk names the note order's mode
    arp.setFixedNote(-1000);

    void* data = nullptr;
    int32_t size = 0;
    presets.writePresetData(&data, &size);
    ASSERT_GT(size, 0);
    // Copies the state into a vector of the test's own before the engine is changed, so the later
    // load does not depend on the buffer handed out by the preset.
    const std::vector<uint8_t> blob(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);

    // Everything checked below is first changed to something else, including the length, where 1.0
    // means 32 steps. A value the load failed to restore would then fail its check.
    arp.getPattern().clearEvents(1);
    arp.setPatternEnabled(1, false);
    arp.setFixedNote(0);
    presets.arpKeySettings[4] = ArpKeySetting{};
    engine.core().getModuleParameter(0, 4, 3)->setNormalized(1.0, 0);
    ASSERT_TRUE(presets.setDataChunk(blob.data(), int32_t(blob.size()), false));

    EXPECT_EQ(eventsOf(arp, 1), (std::set<std::pair<float, int32_t>>{{2.0f, 3}}));
    ASSERT_EQ(arp.getPattern().getEvents(1).size(), 1u);
    // A chunk record cannot hold a chord name, so this shows that the events themselves travel in
    // the host's state.
    EXPECT_STREQ(arp.getPattern().getEvents(1)[0]->chord, "sus4");
    EXPECT_TRUE(arp.isPatternEnabled(1));
    EXPECT_EQ(arp.getPatternLength(), 12);
    EXPECT_EQ(arp.getFixedNote(), -1000);
    EXPECT_EQ(presets.arpKeySettings[4].lowestKey, 24);
    EXPECT_EQ(presets.arpKeySettings[4].highestKey, 100);
    EXPECT_EQ(arp.getModeState().getMode(), 5);
    // The start note is read from the arpeggiator rather than the preset, to show that the
    // restored key range reached it.
    EXPECT_EQ(arp.getStartNote(), 24);
}

}  // namespace

