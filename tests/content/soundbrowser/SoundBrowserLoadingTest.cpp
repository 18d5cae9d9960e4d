// Loading from the sound browser: each kind of item as one "OSC changed" undo step that undo
// takes back (read back from the oscillator and the preset holder), a failing sample reported
// in an "ERROR!" box, stale item indexes, the double click on a category, stepping over the
// groups both ways and following the oscillator's current sound.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SoundBrowserContentFixtures.h"
#include "lib/Merra_CBasicMessageBox.h"
#include "source/content/soundbrowser/CSoundBrowserContainer.h"
#include "source/content/soundbrowser/CSoundBrowserListView.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CUndoManager.h"
#include "support/MessageRecorderView.h"

namespace soundbrowserloadingtest {

using Strings = std::vector<std::string>;

// What a load changes, read back.
struct LoadedState {
    // 0 is the table generator, 1 the sample player and 2 the granular mode.
    int32_t generatorMode;
    // Tells the sounds of mode 0 apart: 0 basic shapes, 1 freeform, 2 resampler, 3 wavetable.
    int32_t tableSource;
    // The reference stored for the layer: "#WT_PRESET:" with an identifier for a basic shape,
    // "#ID#", the expansion's id and the relative path for library content, or a mark such as
    // "#RESAMPLE:".
    std::string layerName;
    // The defaulted comparison takes in a new field by itself; the printing below has to be
    // extended by hand.
    bool operator==(const LoadedState&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LoadedState. Without it a failed comparison would print raw bytes.
void PrintTo(const LoadedState& state, std::ostream* out)
{
    *out << "{mode " << state.generatorMode << ", source " << state.tableSource << ", \"" << state.layerName << "\"}";
}

// Helpers for reading a load from three sides: the oscillator and preset values it changes, the
// undo step it records and the message box it may raise. The tests compare step counts before and
// after instead of fixed numbers, since selecting and earlier rounds may have recorded steps
// already.
class SoundBrowserLoading : public soundbrowsertest::SoundBrowserTest {
protected:
    // Returns copies, so a state taken before a load can still be compared after it.
    LoadedState state() { return {oscillator().generatorMode, oscillator().sourceKind, preset().oscFileName[0][0]}; }
    CUndoManager& undo() { return engine.undo(); }
    std::string currentStepName()
    {
        // Starts as null so that a call that sets no name ends in the fallback text and not in an
        // uninitialised pointer.
        const char* name = nullptr;
        undo().getStepName(undo().getCurrentIndex(), &name);
        return name ? name : "";
    }
    Merra::CBasicMessageBox* topBox()
    {
        // Only the last view of the frame is looked at, so a view added after the box would hide
        // it from this helper. The count is checked first because an empty frame would give index
        // -1.
        const int32_t count = frame->getNbViews();
        return count ? dynamic_cast<Merra::CBasicMessageBox*>(frame->getView(count - 1)) : nullptr;
    }
};

TEST_F(SoundBrowserLoading, EachKindLoadsAsOneOscChangedStepThatUndoTakesBack)
{
    const struct {
        const char* category;
        const char* group;
        const char* file;
        LoadedState loaded;
    } loads[] = {
        {"VA-Shapes", "Basic Shapes", "Square", {0, 0, "#WT_PRESET:IDSQUARE"}},
        {"Wavetables", "Sweeps", "Sweep", {0, 3, "#ID#763165/wavetables/Sweeps/Sweep.table"}},
        {"Samples", "Pads", "PAD 1", {1, 0, "#ID#763165/samples/Pads/PAD 1.wav"}},
        {"Granular", "Textures", "Grain", {2, 0, "#ID#763165/granular/Textures/Grain.grnlr"}},
        {"Resample", "Voices", "Vox", {0, 2, "#RESAMPLE:"}},
    };
    for (const auto& load : loads) {
        SCOPED_TRACE(load.file);
        // Read anew each round: the previous round ends with a redo, so from the second round on
        // this is the sound loaded before.
        const LoadedState before = state();
        const int32_t steps = undo().getStepCount();
        choose(load.category, load.group, load.file);
        const LoadedState& expected = load.loaded;
        EXPECT_EQ(state(), expected);
        EXPECT_EQ(selectedText(browser->fileList), load.file);
        ASSERT_EQ(undo().getStepCount(), steps + 1);
        EXPECT_EQ(currentStepName(), "OSC changed");

        // Passing the current step's own index takes that very step back. The current index is
        // then one lower, which is why the redo below asks for the current index plus one.
        undo().undoToStep(undo().getCurrentIndex());
        EXPECT_EQ(state(), before) << "undo takes the load back";
        // The next load starts from the undone state; its step replaces the undone one.
        undo().applyStep(undo().getCurrentIndex() + 1);
        EXPECT_EQ(state(), expected) << "and redo brings it again";
    }
    EXPECT_EQ(browser->selfLoading, false);
}

TEST_F(SoundBrowserLoading, AFreeformShapeLoadsFromTheFreeformFolderIntoTheTableGenerator)
{
    // Starting in sample mode makes the load change both mode and source, so undo has two values
    // to restore.
    oscillator().setGeneratorMode(1);
    const int32_t steps = undo().getStepCount();
    choose("Freeform", "Factory Freeform", "Bright");
    EXPECT_EQ(oscillator().generatorMode, 0);
    EXPECT_EQ(oscillator().sourceKind, 1);
    ASSERT_EQ(undo().getStepCount(), steps + 1);
    EXPECT_EQ(currentStepName(), "OSC changed");
    undo().undoToStep(undo().getCurrentIndex());
    EXPECT_EQ(oscillator().generatorMode, 1);
    EXPECT_EQ(oscillator().sourceKind, 0);
}

TEST_F(SoundBrowserLoading, AFreeformFileThatIsNoStoredShapeLeavesTheOscillatorAsItWas)
{
    // Written before choose() clicks the category, so the file is there when the freeform folder
    // is listed.
    soundbrowsertest::writeBytes(std::filesystem::path(library.freeformFolder) / "Torn.qvf", {'n', 'o', 'p', 'e'});
    oscillator().setGeneratorMode(1);
    const int32_t steps = undo().getStepCount();
    choose("Freeform", "Factory Freeform", "Torn");
    EXPECT_EQ(oscillator().generatorMode, 1);
    EXPECT_EQ(oscillator().sourceKind, 0);
    // A freeform file that cannot be read leaves no step, unlike a failing sample, whose step is
    // still recorded.
    EXPECT_EQ(undo().getStepCount(), steps);
    EXPECT_TRUE(browser->previewPath.empty());
}

TEST_F(SoundBrowserLoading, AFailingSampleShowsErrorAndStillEndsTheStep)
{
    // Listed at the scan, gone since.
    std::filesystem::remove(library.location.expansions() / "Alpha.qvxp/samples/Broken.wav");
    const int32_t steps = undo().getStepCount();
    choose("Samples", "Alpha Sounds", "Broken");
    Merra::CBasicMessageBox* box = topBox();
    ASSERT_NE(box, nullptr) << "the failure is told";
    EXPECT_EQ(box->getTitle(), "ERROR!");
    EXPECT_EQ(box->getText(), "missing file Broken.wav");
    // The step is closed on the failing path as well, so one more step is counted although no
    // sample could be loaded.
    EXPECT_EQ(undo().getStepCount(), steps + 1);
    EXPECT_EQ(currentStepName(), "OSC changed");
    // If the flag stayed set after a failure, the browser would ignore later sample changes of the
    // oscillator.
    EXPECT_FALSE(browser->selfLoading);
}

TEST_F(SoundBrowserLoading, AnIndexFromBeforeARebuildLoadsAndRecordsNothing)
{
    // The value comes first, then the two indices. The flag is raised so that a load that touched
    // it before checking the index would show.
    preset().setOscFlag(1, 0, 0);
    const LoadedState before = state();
    const int32_t steps = undo().getStepCount();
    // One below the table, the first index past its end and one far past it. The size is cast so
    // that all three are signed.
    for (const int32_t index : {-1, int32_t(browser->itemTable.size()), int32_t(browser->itemTable.size()) + 40}) {
        SCOPED_TRACE(index);
        browser->loadItem(index, 0);
        EXPECT_EQ(state(), before);
        EXPECT_EQ(undo().getStepCount(), steps);
        EXPECT_TRUE(preset().getOscFlag(0, 0)) << "the layer's flag stays as it was";
    }
}

TEST_F(SoundBrowserLoading, AFailingGranularFileLeavesTheOscillatorInItsMode)
{
    // Listed at the scan, gone since.
    std::filesystem::remove(library.location.expansions() / "Factory.qvxp/granular/Textures/Grain.grnlr");
    // Added before the load, to hear its messages and to leave the error box as the frame's last
    // view, where topBox() looks.
    auto* messages = new testsupport::MessageRecorderView();
    frame->addView(messages);
    // Starting in mode 0 exposes a switch to granular made before the file has proved readable.
    oscillator().setGeneratorMode(0);
    choose("Granular", "Textures", "Grain");
    ASSERT_NE(topBox(), nullptr) << "the failure is told";
    EXPECT_EQ(topBox()->getTitle(), "ERROR!");
    EXPECT_EQ(oscillator().generatorMode, 0) << "still the table generator";
    EXPECT_EQ(messages->count(Notify::ShowGranularEditorOnGranularSelect), 0);
    EXPECT_EQ(messages->count(Notify::ShowFreeformEditorOnFreeformSelect), 0);
}

TEST_F(SoundBrowserLoading, ADoubleClickOnACategorySwitchesTheOscillatorAsOneStepAndLoadsNothing)
{
    auto* messages = new testsupport::MessageRecorderView();
    frame->addView(messages);
    // Each row gives what one double click must leave behind when the oscillator starts from mode
    // 0 and source 0. VA-Shapes and Wavetables both expect no change at all, since the table
    // generator is already running.
    const struct {
        const char* category;
        int32_t generatorMode;
        int32_t tableSource;
        const char* sampleName;  // null: unchanged
        int editorMessages;
        int presetChanges;
    } cases[] = {
        {"Samples", 1, 0, nullptr, 1, 0},
        {"Freeform", 0, 1, "#FREEFORM", 1, 1},
        {"Resample", 0, 2, "#RESAMPLER", 1, 1},
        {"Granular", 2, 0, "", 1, 1},
        {"VA-Shapes", 0, 0, nullptr, 0, 0},
        {"Wavetables", 0, 0, nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        oscillator().setGeneratorMode(0);
        oscillator().setWaveSourceKind(0);
        preset().oscSampleName[0] = "Saw";
        // Mode, source and sample name are reset above, but the layer's reference carries over
        // from the round before, so it is read here and not assumed.
        const std::string layerName = preset().oscFileName[0][0];
        browser->setVisible(true);
        // Cleared after the resets, so that only messages caused by the double click are counted.
        messages->messages.clear();
        const int32_t steps = undo().getStepCount();
        ASSERT_TRUE(clickRow(browser->categoryList, c.category, Merra::kLButton | Merra::kDoubleClick));
        EXPECT_EQ(oscillator().generatorMode, c.generatorMode);
        EXPECT_EQ(oscillator().sourceKind, c.tableSource);
        EXPECT_EQ(preset().oscSampleName[0], c.sampleName ? c.sampleName : "Saw");
        // A freeform or resampler source marks the layer itself; no file is loaded into it. A
        // sample mode drops such a mark (Granular comes after Resample here).
        const bool marked = layerName.rfind("#RESAMPLE", 0) == 0 || layerName.rfind("#FREEFORM", 0) == 0;
        // Example: Resample leaves a reference starting with "#RESAMPLE", so in the next round,
        // Granular, marked is true, the mode is 2 and the reference must be emptied. In the rounds
        // that end in mode 0 with source 0 it must stay exactly as it was. For sources 1 and 2 the
        // reference is not compared.
        if (c.tableSource == 0) {
            EXPECT_EQ(preset().oscFileName[0][0], marked && c.generatorMode != 0 ? "" : layerName)
                << "nothing is loaded";
        }
        // Despite its name this message is also expected for Samples, Resample and Granular.
        EXPECT_EQ(messages->count(Notify::ShowFreeformEditorOnFreeformSelect), c.editorMessages);
        EXPECT_EQ(messages->count(Notify::PresetChanged), c.presetChanges);
        EXPECT_EQ(selectedText(browser->categoryList), c.category);
        EXPECT_TRUE(browser->isVisible()) << "the browser stays open on its own switch";
        EXPECT_FALSE(browser->selfLoading);
        // A double click that changes neither mode nor source must not record an empty undo step.
        const bool switched = c.generatorMode != 0 || c.tableSource != 0;
        ASSERT_EQ(undo().getStepCount(), steps + (switched ? 1 : 0));
        if (switched) {
            EXPECT_EQ(currentStepName(), "OSC changed");
            undo().undoToStep(undo().getCurrentIndex());
            EXPECT_EQ(oscillator().generatorMode, 0) << "undo takes the switch back";
            EXPECT_EQ(oscillator().sourceKind, 0);
            // The redo also sets up the next round, which meets the layer as this switch left it.
            undo().applyStep(undo().getCurrentIndex() + 1);
            EXPECT_EQ(oscillator().generatorMode, c.generatorMode) << "and redo brings it again";
            EXPECT_EQ(oscillator().sourceKind, c.tableSource);
        }
    }
    // Already the sample player: no editor message again.
    browser->setVisible(true);
    // Set before the messages are cleared, so that nothing sent by this call is counted.
    oscillator().setGeneratorMode(1);
    messages->messages.clear();
    ASSERT_TRUE(clickRow(browser->categoryList, "Samples", Merra::kLButton | Merra::kDoubleClick));
    EXPECT_EQ(messages->count(Notify::ShowFreeformEditorOnFreeformSelect), 0);
    EXPECT_EQ(texts(browser->groupList), (Strings{"Keys", "Pads", "Alpha Sounds", "Zeta Sounds"}));
}

TEST_F(SoundBrowserLoading, SteppingWrapsOverTheGroupsBothWays)
{
    // Z is the last file of the last group, so the very first step forward has to wrap.
    choose("VA-Shapes", "Zeta Sounds", "Z");
    // The rows form one walk, each starting where the one before ended, so their order matters.
    // Two forward steps reach Square, two back pass Saw and wrap to Z, and the last two cross
    // group borders backwards.
    const struct {
        int32_t direction;
        const char* group;
        const char* file;
        const char* layerName;
    } steps[] = {
        {+1, "Basic Shapes", "Saw", "#WT_PRESET:IDSAW"},  // past the last group's last file
        {+1, "Basic Shapes", "Square", "#WT_PRESET:IDSQUARE"},
        {-1, "Basic Shapes", "Saw", "#WT_PRESET:IDSAW"},
        {-1, "Zeta Sounds", "Z", "#ID#5001/shapes/Z.wt"},  // before the first group's first file
        {-1, "Alpha Sounds", "A", "#ID#5002/shapes/A.wt"},
        {-1, "Solo", "Solo", "#ID#763165/shapes/Solo.wt"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.file);
        const int32_t undoSteps = undo().getStepCount();
        browser->stepItem(step.direction);
        EXPECT_EQ(selectedText(browser->groupList), step.group);
        EXPECT_EQ(selectedText(browser->fileList), step.file);
        EXPECT_EQ(preset().oscFileName[0][0], step.layerName);
        // Every step is a load of its own and can be undone singly.
        EXPECT_EQ(undo().getStepCount(), undoSteps + 1);
        EXPECT_FALSE(browser->selfLoading);
    }
    EXPECT_FALSE(browser->needsResync);
}

TEST_F(SoundBrowserLoading, StepsThroughTheBrowsersOwnNextAndPreviousMessages)
{
    choose("Samples", "Pads", "Glass");
    // With the browser itself as sender, Next and Previous move the way stepItem does with +1 and
    // -1: Glass to PAD 1 and back.
    browser->notify(browser, Notify::Next);
    EXPECT_EQ(selectedText(browser->fileList), "PAD 1");
    EXPECT_EQ(preset().oscFileName[0][0], "#ID#763165/samples/Pads/PAD 1.wav");
    browser->notify(browser, Notify::Previous);
    EXPECT_EQ(selectedText(browser->fileList), "Glass");
    EXPECT_EQ(preset().oscFileName[0][0], "#ID#763165/samples/Pads/Glass.wav");
}

TEST_F(SoundBrowserLoading, TheBrowserFollowsTheOscillatorsCurrentSound)
{
    // The rows cover how a reference is matched: letter case is ignored, and a wavetable from an
    // unknown folder is still found by its title, "sweep" for Sweep. Where no item matches, the
    // category follows from mode and source, its first group is shown and no file is selected.
    const struct {
        const char* name;
        int32_t generatorMode;
        int32_t tableSource;
        const char* layerName;
        const char* category;
        const char* group;
        const char* file;  // "(none)": no file row selected
    } cases[] = {
        {"a special sample by its folder", 1, 0, "#ID#763165/specialsamples/Noise/Hiss.wav", "Special Samples",
         "Noise", "Hiss"},
        {"a reference in another letter case", 1, 0, "#id#763165/SAMPLES/pads/pad 1.WAV", "Samples", "Pads",
         "PAD 1"},
        {"a wavetable by its file title", 0, 3, "/elsewhere/sweep.table", "Wavetables", "Sweeps", "Sweep"},
        {"a basic shape", 0, 0, "#WT_PRESET:IDTRI", "VA-Shapes", "Basic Shapes", "Tri"},
        {"granular content", 2, 0, "#ID#1196313682/granular/a!b/Bent.grnlr", "Granular", "a/b", "Bent"},
        {"a sample no item matches", 1, 0, "#ID#763165/samples/Gone.wav", "Samples", "Keys", "(none)"},
        {"the resampler", 0, 2, "", "Resample", "Voices", "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fields are written directly and the sync is called by hand, so a pass is owed to
        // syncToOscillator alone.
        oscillator().generatorMode = c.generatorMode;
        oscillator().sourceKind = c.tableSource;
        preset().oscFileName[0][0] = c.layerName;
        // The browser shows something else first.
        ASSERT_TRUE(clickRow(browser->categoryList, "Freeform"));
        // None of the rows expects Freeform, so every one of them needs the sync to change the
        // category.
        browser->syncToOscillator(0);
        EXPECT_EQ(selectedText(browser->categoryList), c.category);
        EXPECT_EQ(selectedText(browser->groupList), c.group);
        EXPECT_EQ(selectedText(browser->fileList), c.file);
    }
}

TEST_F(SoundBrowserLoading, ASampleChangeOfTheOscillatorResynchronisesUnlessTheBrowserLoadsItself)
{
    oscillator().generatorMode = 1;
    preset().oscFileName[0][0] = "#ID#763165/samples/Keys/Soft pad.wav";
    browser->notify(nullptr, Notify::OscSampleChanged);
    EXPECT_EQ(selectedText(browser->fileList), "Soft pad");
    preset().oscFileName[0][0] = "#ID#763165/samples/Pads/Glass.wav";
    // Stands for a load by the browser itself. The layer now names Glass, yet the selection must
    // stay on "Soft pad", since the notification is to be ignored while the flag is set.
    browser->selfLoading = true;
    browser->notify(nullptr, Notify::OscSampleChanged);
    browser->selfLoading = false;
    EXPECT_EQ(selectedText(browser->fileList), "Soft pad");
}

}  // namespace soundbrowserloadingtest
