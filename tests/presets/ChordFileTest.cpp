// Chorder preset files: the 65-byte layout, its reading by the voice count, and what the editor
// is told.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "PresetFileBytes.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/GeneratorSlot.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"
#include "support/editor/RecordingEditorLayer.h"

namespace fs = std::filesystem;

namespace {

using presettest::putFloat;

// Rows of the parameter table, not offsets in the file. Each is the first of four consecutive
// rows, one per voice, so the volume of voice 2 is row 67.
constexpr int32_t kEnabled = 49, kOffset = 53, kTune = 57, kPan = 61, kVol = 65;

// The floats start at unaligned offsets such as 7 and 11, so they are copied out rather than read
// through a cast pointer. The caller must make sure that four bytes follow the offset.
float floatAt(const std::vector<uint8_t>& b, size_t at)
{
    float x = 0.0f;
    std::memcpy(&x, b.data() + at, 4);
    return x;
}

// A file as the saver lays it out, with voice v: enabled, offset, tune, volume, pan.
std::vector<uint8_t> chordFile(uint8_t count)
{
    // Four bytes of tag, the count at 4, four records of 10 bytes from 5 to 44, one float at 45
    // and the four pans from 49 to 64.
    std::vector<uint8_t> b(65, 0);
    std::memcpy(b.data(), "CHRD", 4);
    b[4] = count;
    // All four voices are filled whatever the count says, so a loader that ignores the count gives
    // itself away.
    for (int32_t v = 0; v < 4; ++v) {
        b[size_t(5 + 10 * v)] = 1;
        // The offsets are -3, -6, -9 and -12 semitones, stored as signed bytes; -3 becomes 0xFD.
        b[size_t(6 + 10 * v)] = static_cast<uint8_t>(static_cast<int8_t>(-(v + 1) * 3));
        putFloat(b, size_t(7 + 10 * v), -0.5f);
        putFloat(b, size_t(11 + 10 * v), 1.5f);
        putFloat(b, size_t(49 + 4 * v), 0.5f);
    }
    putFloat(b, 45, 1.0f);
    return b;
}

// Owns a temporary folder and a complete engine, and reaches presets and editor through that
// engine. The editor stays closed until a test calls openEditor().
class ChordFileTest : public ::testing::Test {
protected:
    ChordFileTest() : folder(testsupport::makeTemporaryFolder("chordfile")) {}
    ~ChordFileTest() override
    {
        // The editor holds the address of parentWindow, which is destroyed before the engine, so
        // it is closed while both still exist.
        editor().close();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    CQuorvelPreset& presets() { return engine.presets(); }
    CQuorvelEditor& editor() { return *engine.core().getQuorvelEditor(); }
    // The count runs on over the whole test, so compare it with an earlier reading or expect a
    // running total.
    int32_t chordNotices() { return testsupport::editorCalls(editor()).count(Notify::CHORDChanged); }
    std::string file(const char* name) const { return (folder / name).string(); }
    void openEditor() { editor().open(&parentWindow); }
    // Distinct values that no file in these tests holds, to see which ones a load replaced.
    void fillMarkers(int32_t osc)
    {
        for (int32_t row = kEnabled; row <= kVol + 3; ++row)
            presets().oscParams[osc][row] = 0.125f;
    }
    // Exact comparison is right here: 0.125 has an exact float form, and an untouched row is never
    // converted.
    void expectMarkers(int32_t osc)
    {
        for (int32_t row = kEnabled; row <= kVol + 3; ++row)
            EXPECT_EQ(presets().oscParams[osc][row], 0.125f) << "row " << row << " untouched";
    }

    fs::path folder;
    enginetest::EngineTestHarness engine;
    int parentWindow = 0;
};

TEST_F(ChordFileTest, SavingWritesTheFixedLayoutOfPlainValues)
{
    float* row = presets().oscParams[3];
    for (int32_t v = 0; v < 4; ++v) {
        row[kEnabled + v] = 1.0f;
        row[kOffset + v] = 0.75f;  // +12 semitones
        row[kTune + v] = 0.25f;    // -0.5
        row[kVol + v] = 0.5f;      // 1.0
        row[kPan + v] = 1.0f;      // +1 (right)
    }
    row[kEnabled + 1] = 0.0f;
    // Offsets map to semitones as value * 48 - 24, so 17/48 gives -7.
    row[kOffset + 1] = 17.0f / 48.0f;  // -7 semitones
    ASSERT_TRUE(presets().saveChordFile(file("a.chord").c_str(), 3));

    const std::vector<uint8_t> b = testsupport::readFileBytes(folder / "a.chord");
    // The records are 10 bytes apart, so voice 1 starts at byte 15 with its enabled flag and has
    // its offset at 16.
    ASSERT_EQ(b.size(), 65u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "CHRD");
    EXPECT_EQ(b[4], 4);
    EXPECT_EQ(b[15], 0) << "voice 1 disabled";
    EXPECT_EQ(b[16], 0xF9) << "voice 1 offset -7 as a signed byte";
    EXPECT_EQ(b[5], 1);
    EXPECT_EQ(b[6], 12);
    EXPECT_FLOAT_EQ(floatAt(b, 7), -0.5f);
    EXPECT_FLOAT_EQ(floatAt(b, 11), 1.0f);
    EXPECT_FLOAT_EQ(floatAt(b, 45), 1.0f);
    EXPECT_FLOAT_EQ(floatAt(b, 49), 1.0f) << "voice 0 pan";
    EXPECT_FLOAT_EQ(floatAt(b, 61), 1.0f) << "voice 3 pan, the last four bytes";

    EXPECT_FALSE(presets().saveChordFile((folder / "missing" / "b.chord").string().c_str(), 3))
        << "a folder that does not exist is a failed save";
    EXPECT_FALSE(presets().saveChordFile(file("c.chord").c_str(), 8)) << "no such oscillator";
    // The oscillator index is refused before a file is created.
    EXPECT_FALSE(fs::exists(folder / "c.chord"));
}

TEST_F(ChordFileTest, EveryOffsetAndValueSurvivesASaveAndALoad)
{
    float* row = presets().oscParams[0];
    for (int32_t semitones = -24; semitones <= 24; ++semitones) {
        SCOPED_TRACE(semitones);
        // Runs through all 49 offsets, from 0.0 for -24 to 1.0 for +24. The step through a whole
        // semitone and back must not land on a neighbour.
        row[kOffset] = float(semitones + 24) / 48.0f;
        row[kTune] = 0.3f;
        row[kVol] = 0.9f;
        row[kPan] = 0.1f;
        row[kEnabled] = 1.0f;
        // Copied first, because the markers and the load overwrite the same rows.
        const float saved[] = {row[kOffset], row[kTune], row[kVol], row[kPan]};
        ASSERT_TRUE(presets().saveChordFile(file("r.chord").c_str(), 0));
        EXPECT_EQ(static_cast<int8_t>(testsupport::readFileBytes(folder / "r.chord")[6]), semitones);
        // Without this, a load that does nothing would still pass.
        fillMarkers(0);
        presets().loadChordFile(file("r.chord").c_str(), 0);
        EXPECT_FLOAT_EQ(row[kOffset], saved[0]);
        // The floats go through plain values and back: a few ulps of rounding.
        EXPECT_NEAR(row[kTune], saved[1], 1e-6);
        EXPECT_NEAR(row[kVol], saved[2], 1e-6);
        EXPECT_NEAR(row[kPan], saved[3], 1e-6);
        EXPECT_EQ(row[kEnabled], 1.0f);
        EXPECT_EQ(engine.dispatcher().getGeneratorSlot(0)->layers[0].semitoneOffset, semitones)
            << "the dispatcher heard the new offset";
    }
}

TEST_F(ChordFileTest, TheVoiceCountSaysHowManyVoicesChange)
{
    // The count is one byte and may claim up to 255 voices, but the layout has room for four, so
    // 200 is treated as 4.
    const struct {
        const char* name;
        uint8_t count;
        int32_t changed;
    } kRows[] = {
        {"none", 0, 0},
        {"two", 2, 2},
        {"four", 4, 4},
        {"above four reads four", 200, 4},
    };
    openEditor();
    for (const auto& r : kRows) {
        SCOPED_TRACE(r.name);
        testsupport::writeFileBytes(folder / "n.chord", chordFile(r.count));
        fillMarkers(5);
        // A snapshot of the row block of the oscillator before, to catch a load that writes
        // outside its own block.
        const std::vector<float> neighbour(presets().oscParams[4], presets().oscParams[4] + 161);
        const int32_t before = chordNotices();
        presets().loadChordFile(file("n.chord").c_str(), 5);
        // One notice per load, whether it changed no voice or all four.
        EXPECT_EQ(chordNotices(), before + 1);
        const float* row = presets().oscParams[5];
        for (int32_t v = 0; v < 4; ++v) {
            SCOPED_TRACE(v);
            if (v < r.changed) {
                EXPECT_EQ(row[kEnabled + v], 1.0f);
                // Voice 1 holds -6 in the file, which gives 18/48 = 0.375.
                EXPECT_FLOAT_EQ(row[kOffset + v], float(24 - (v + 1) * 3) / 48.0f);
                // Tune and pan are stored as 2x - 1 and volume as 2x, so -0.5 reads back as 0.25,
                // and 1.5 and 0.5 both as 0.75.
                EXPECT_FLOAT_EQ(row[kTune + v], 0.25f);
                EXPECT_FLOAT_EQ(row[kVol + v], 0.75f);
                EXPECT_FLOAT_EQ(row[kPan + v], 0.75f);
                EXPECT_EQ(engine.dispatcher().getGeneratorSlot(5)->layers[v].semitoneOffset, -(v + 1) * 3);
            } else {
                for (int32_t first : {kEnabled, kOffset, kTune, kPan, kVol})
                    EXPECT_EQ(row[first + v], 0.125f) << "row " << first + v << " untouched";
            }
        }
        EXPECT_EQ(std::vector<float>(presets().oscParams[4], presets().oscParams[4] + 161), neighbour)
            << "another oscillator keeps its values";
    }
}

TEST_F(ChordFileTest, DamagedFilesChangeOnlyWhatTheyHoldAndStillNotify)
{
    // The blocks below share this editor and its running count, so the expected totals 0, 1 and 2
    // depend on their order.
    openEditor();
    {
        SCOPED_TRACE("another tag: nothing changes, nobody is told");
        std::vector<uint8_t> b = chordFile(4);
        std::memcpy(b.data(), "CHRX", 4);
        testsupport::writeFileBytes(folder / "x.chord", b);
        fillMarkers(1);
        presets().loadChordFile(file("x.chord").c_str(), 1);
        EXPECT_EQ(chordNotices(), 0);
        expectMarkers(1);
    }
    {
        SCOPED_TRACE("unreadable: nothing changes, the editor still refreshes");
        fillMarkers(1);
        // Unlike a wrong tag, a file that cannot be opened still leads to a notice.
        presets().loadChordFile(file("absent.chord").c_str(), 1);
        EXPECT_EQ(chordNotices(), 1);
        expectMarkers(1);
    }
    {
        SCOPED_TRACE("only the head: every voice reads as zeros");
        // The count promises four voices that the file does not hold. The missing bytes count as
        // zero, and a plain zero is 0.5 for offset, tune and pan but 0.0 for volume.
        testsupport::writeFileBytes(folder / "short.chord", {'C', 'H', 'R', 'D', 4});
        fillMarkers(1);
        presets().loadChordFile(file("short.chord").c_str(), 1);
        EXPECT_EQ(chordNotices(), 2);
        const float* row = presets().oscParams[1];
        for (int32_t v = 0; v < 4; ++v) {
            EXPECT_EQ(row[kEnabled + v], 0.0f);
            EXPECT_EQ(row[kOffset + v], 0.5f) << "offset 0";
            EXPECT_EQ(row[kTune + v], 0.5f);
            EXPECT_EQ(row[kVol + v], 0.0f);
            EXPECT_EQ(row[kPan + v], 0.5f) << "centre";
        }
    }
    {
        SCOPED_TRACE("values outside the ranges are limited, a NaN reads as the minimum");
        std::vector<uint8_t> b = chordFile(1);
        // The limits apply to the plain values: 100 becomes +24 semitones, or 1.0, and a volume of
        // -3 becomes 0.0.
        b[6] = 100;  // +100 semitones
        putFloat(b, 7, 50.0f);
        putFloat(b, 11, -3.0f);
        // Comparisons with NaN are false, so a limiter has to settle this case deliberately; the
        // pan ends at 0.0, its minimum, and not at the centre.
        putFloat(b, 49, std::numeric_limits<float>::quiet_NaN());
        testsupport::writeFileBytes(folder / "wild.chord", b);
        presets().loadChordFile(file("wild.chord").c_str(), 1);
        const float* row = presets().oscParams[1];
        EXPECT_EQ(row[kOffset], 1.0f);
        EXPECT_EQ(row[kTune], 1.0f);
        EXPECT_EQ(row[kVol], 0.0f);
        EXPECT_EQ(row[kPan], 0.0f);
    }
}

}  // namespace
