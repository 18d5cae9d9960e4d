// The chorder preset kind: the chord file of an oscillator's four chord voices saved and loaded
// back, default settings with and without the default file (the twenty parameters at their own
// defaults then), one undo step each, and the chosen entry left behind as an editor state.
#include "source/editor/presets/CChorderPresetInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editor/presets/ModuleKindFixtures.h"
#include "framework/IPluginParameter.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorStates.h"
#include "source/engine/CoreNotifications.h"

namespace {

// With twenty rows from here, the chorder's parameters are rows 49 to 68 of an oscillator.
constexpr int32_t kFirstChorderRow = 49;
constexpr int32_t kChorderRows = 20;

// Tests move an oscillator's twenty chorder rows, save or load through the interface, and compare
// whole snapshots of normalized values. Oscillators the interface is not attached to serve as
// references for what a file holds.
class ChorderKindTest : public testing::Test {
protected:
    Ostra::IPluginParameter* parameter(int32_t osc, int32_t i)
    {
        return world.core().getModuleParameter(3, osc, kFirstChorderRow + i);
    }
    std::vector<double> values(int32_t osc)
    {
        std::vector<double> out;
        for (int32_t i = 0; i < kChorderRows; ++i)
            out.push_back(parameter(osc, i)->getNormalized());
        return out;
    }
    std::vector<double> defaults(int32_t osc)
    {
        std::vector<double> out;
        for (int32_t i = 0; i < kChorderRows; ++i)
            out.push_back(parameter(osc, i)->getDefaultNormalized());
        return out;
    }
    // Every field somewhere else than its default.
    void spread(int32_t osc, double shift)
    {
        // Neighbouring rows lie 0.04 apart and fmod wraps them below 1. With shift 0 the rows run
        // from 0.15 to 0.91; with shift 0.3 the last one is 1.21 and becomes 0.21. Different
        // shifts thus give snapshots that can be told apart.
        for (int32_t i = 0; i < kChorderRows; ++i)
            parameter(osc, i)->setNormalized(std::fmod(0.15 + 0.04 * i + shift, 1.0), 1);
    }
    static void expectClose(const std::vector<double>& actual, const std::vector<double>& expected)
    {
        // The sizes are checked first because the loop indexes both vectors; a mismatch ends this
        // helper only, and the calling test runs on.
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-3) << "row " << kFirstChorderRow + int32_t(i);  // stored as floats
    }
    int32_t storedIndex(int32_t osc)
    {
        // A value that is no list index and also differs from -1, the index for nothing chosen, so
        // a caller can tell a missing state from a stored -1.
        int32_t value = -99;
        // The oscillator number is part of the key: oscillator 0 reads "CHORDER_0_PRESET_INDEX".
        Merra::restoreEditorState(world.core().getQuorvelEditor(), &value, "CHORDER_%i_PRESET_INDEX", osc);
        return value;
    }

    modulekindtest::KindWorld world;
};

TEST_F(ChorderKindTest, AChordFileLoadsBackAsOneUndoStep)
{
    CChorderPresetInterface kind(0, &world.core());
    spread(0, 0.0);
    ASSERT_TRUE(kind.savePreset("Triad", true));
    const std::string path = std::string(kind.getPresetFolder()) + "Triad.chordPreset";
    const std::vector<uint8_t> bytes = modulekindtest::fileBytes(path);
    ASSERT_EQ(bytes.size(), 65u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "CHRD");
    // What the file holds, as the holder's own reader gives it to another oscillator (the
    // file keeps whole-semitone offsets).
    world.presets().loadChordFile(path.c_str(), 3);
    // Read from oscillator 3 instead of 0, because rounding to whole semitones can make the file
    // differ from the values that were spread.
    const std::vector<double> saved = values(3);
    // Oscillator 3 was at its defaults, so this fails if the reader did nothing and the later
    // comparisons would prove little.
    ASSERT_NE(saved, defaults(3));

    // Another shift moves the values away from the saved ones, so that both the load and its undo
    // show.
    spread(0, 0.3);
    world.presets().chorderPresetName[0] = "Before";
    const std::vector<double> edited = values(0);
    kind.rescanPresets();
    world.undo().clear();
    world.log().clear();
    kind.loadPreset(0);
    expectClose(values(0), saved);
    EXPECT_STREQ(kind.getCurrentPresetName(), "Triad");
    EXPECT_EQ(world.presets().chorderPresetName[0], "Triad");
    EXPECT_EQ(kind.getCurrentIndex(), 0);
    // The whole list is compared, so a second step would fail the test as well as a wrong name.
    EXPECT_EQ(world.stepNamesFrom(0), std::vector<std::string>{"load chorder preset"});

    world.undoLast();
    expectClose(values(0), edited);
    EXPECT_EQ(world.presets().chorderPresetName[0], "Before");
    world.redoNext();
    expectClose(values(0), saved);

    // A file of another kind changes nothing and records nothing.
    const std::string foreign = std::string(kind.getPresetFolder()) + "Foreign.chordPreset";
    // Four letters plus 61 bytes give 65, the length of a real chord file, so the size alone
    // cannot be the ground for refusing it.
    modulekindtest::writeText(foreign, std::string("ARP2") + std::string(61, '\1'));
    const int32_t steps = world.steps();
    EXPECT_FALSE(kind.loadPresetFile(foreign.c_str()));
    EXPECT_EQ(world.steps(), steps);
    EXPECT_EQ(world.presets().chorderPresetName[0], "Triad");
    expectClose(values(0), saved);

    // Chosen from the list, the refused file shows neither its title nor its place.
    kind.rescanPresets();
    // Makes Triad the chosen entry again after the rescan, so there is a known place for the
    // refused load to leave alone.
    kind.selectPreset(path.c_str(), false);
    const int32_t current = kind.getCurrentIndex();
    int32_t foreignIndex = -1;
    // Looked up by name, so the test does not lean on the order in which the list sorts its files.
    for (int32_t i = 0; i < kind.getNumPresets(); ++i)
        if (std::string(kind.getPresetName(i)) == "Foreign")
            foreignIndex = i;
    ASSERT_GE(foreignIndex, 0);
    // If both entries had the same index, an unchanged index after the load would say nothing.
    ASSERT_NE(foreignIndex, current);
    // From here on, any value reported to the host would come from the refused load.
    world.host.automated.clear();
    kind.loadPreset(foreignIndex);
    EXPECT_STREQ(kind.getCurrentPresetName(), "Triad");
    EXPECT_EQ(kind.getCurrentIndex(), current);
    EXPECT_EQ(world.steps(), steps);
    EXPECT_TRUE(world.host.automated.empty());
}

// Follows the host's side of a load: the fake host collects pairs of host index and value, which
// are matched against the parameters that really changed.
TEST_F(ChorderKindTest, AChordFileLoadTellsTheHostEachNewValueAndOneUndoTakesItBack)
{
    CChorderPresetInterface kind(2, &world.core());
    spread(2, 0.0);
    ASSERT_TRUE(kind.savePreset("Stack", true));
    spread(2, 0.45);
    const std::vector<double> edited = values(2);
    kind.rescanPresets();
    world.undo().clear();
    world.host.automated.clear();
    kind.loadPreset(0);
    const std::vector<double> loaded = values(2);
    ASSERT_NE(loaded, edited);
    // Each parameter the file changed reaches the host with the value the engine now holds.
    size_t told = 0;
    for (int32_t i = 0; i < kChorderRows; ++i) {
        Ostra::IPluginParameter* p = parameter(2, i);
        ASSERT_GE(p->hostIndex, 0);
        // Unchanged parameters are skipped, so nothing is demanded about whether the host hears of
        // them.
        if (loaded[size_t(i)] == edited[size_t(i)])
            continue;
        SCOPED_TRACE(kFirstChorderRow + i);
        int32_t seen = 0;
        // The whole list is walked instead of stopping at the first match, so a parameter reported
        // twice is caught by the count.
        for (const auto& [index, value] : world.host.automated)
            if (index == p->hostIndex) {
                ++seen;
                EXPECT_FLOAT_EQ(value, float(p->getNormalized()));
            }
        EXPECT_EQ(seen, 1);
        ++told;
    }
    // Guards against a run in which every row was skipped and the loop checked nothing.
    EXPECT_GT(told, 0u);
    EXPECT_EQ(world.stepNamesFrom(0), std::vector<std::string>{"load chorder preset"});
    world.undoLast();
    expectClose(values(2), edited);
    world.redoNext();
    expectClose(values(2), loaded);
}

TEST_F(ChorderKindTest, DefaultSettingsAreOneStepWithOrWithoutTheDefaultFile)
{
    CChorderPresetInterface kind(1, &world.core());
    spread(1, 0.1);
    world.presets().chorderPresetName[1] = "Wide";
    const std::vector<double> edited = values(1);

    // The folder holds no default file at this point, so the values must come from each
    // parameter's own default.
    world.undo().clear();
    world.log().clear();
    kind.loadDefaultSettings();
    expectClose(values(1), defaults(1));
    EXPECT_STREQ(kind.getCurrentPresetName(), "Default Preset");
    EXPECT_EQ(kind.getCurrentIndex(), -1);
    EXPECT_EQ(world.stepNamesFrom(0), std::vector<std::string>{"load chorder default settings"});
    world.expectMessages({Notify::CHORDChanged});
    world.undoLast();
    expectClose(values(1), edited);
    EXPECT_EQ(world.presets().chorderPresetName[1], "Wide");

    // Oscillator 5 writes the default file and oscillator 6 reads it back, which gives the
    // expected values with the file's rounding already in them.
    spread(5, 0.5);
    const std::string file = std::string(kind.getPresetFolder()) + "Default Preset.chordPreset";
    ASSERT_TRUE(world.presets().saveChordFile(file.c_str(), 5));
    world.presets().loadChordFile(file.c_str(), 6);
    world.undo().clear();
    kind.loadDefaultSettings();
    expectClose(values(1), values(6));
    EXPECT_STREQ(kind.getCurrentPresetName(), "Default Preset");
    // The file path also leaves exactly one step, with the same name as the path without a file.
    EXPECT_EQ(world.stepNamesFrom(0), std::vector<std::string>{"load chorder default settings"});
}

TEST_F(ChorderKindTest, ClosingLeavesTheChosenEntryBehindAsAnEditorState)
{
    {
        // The inner scope matters: the index is looked up only after the interface has been
        // destroyed.
        CChorderPresetInterface kind(0, &world.core());
        for (const char* name : {"A", "B", "C"})
            ASSERT_TRUE(kind.savePreset(name, true));
        kind.selectPreset("C", true);
        // A, B and C are listed in that order, so C has index 2.
        ASSERT_EQ(kind.getCurrentIndex(), 2);
    }
    EXPECT_EQ(storedIndex(0), 2);
    { CChorderPresetInterface kind(0, &world.core()); }
    // The second interface closed with nothing chosen, and its -1 replaced the 2 left by the
    // first.
    EXPECT_EQ(storedIndex(0), -1);
    EXPECT_EQ(storedIndex(1), -99) << "only its own oscillator";
}

}  // namespace
