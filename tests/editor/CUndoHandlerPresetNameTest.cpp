// The preset-name step of the undo handler on a core: recorded only for another name, cut as
// the preset keeps names, undone and redone with the preset message, and a damaged step
// ignored.
#include "source/editor/CUndoHandler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "source/engine/CoreNotifications.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CUndoManager.h"
#include "support/engine/EngineTestHarness.h"
#include "support/editor/RecordingEditorLayer.h"

namespace undopresetnametest {

namespace {

// Every test gets a new engine with an empty history and a known preset name. The name is set
// straight on the preset, which records no step.
class PresetNameUndo : public testing::Test {
protected:
    void SetUp() override
    {
        engine.undo().clear();
        engine.presets().setPresetName("Init Preset");
    }
    CUndoHandler& handler() { return *engine.core().getUndoHandler(); }
    // The pointer starts as null, so an index for which no name is filled in gives an empty string
    // instead of a string built from null.
    std::string stepName(int32_t index)
    {
        const char* name = nullptr;
        engine.undo().getStepName(index, &name);
        return name ? name : "";
    }
    // The count runs on through a test, so the tests compare it with a value taken earlier.
    int32_t presetMessages() { return testsupport::coreMessages(engine.core()).count(Notify::PresetChanged); }

    enginetest::EngineTestHarness engine;
};

// A name equal to the current one and a null name both leave the history empty. A real change adds
// one step, and its undo and its redo each send one preset message.
TEST_F(PresetNameUndo, OnlyAnotherNameIsAStepAndItsUndoAndRedoSetTheNamesAndTellTheEditor)
{
    handler().presetNameChanged("Init Preset");
    handler().presetNameChanged(nullptr);
    EXPECT_EQ(engine.undo().getStepCount(), 0);
    handler().presetNameChanged("init preset");  // letter case counts
    ASSERT_EQ(engine.undo().getStepCount(), 1);
    EXPECT_EQ(stepName(0), "preset name changed");
    EXPECT_STREQ(engine.presets().presetName, "Init Preset") << "the caller stores the new name";
    engine.presets().setPresetName("init preset");

    const int32_t before = presetMessages();
    engine.undo().undoToStep(0);
    EXPECT_STREQ(engine.presets().presetName, "Init Preset");
    EXPECT_EQ(presetMessages(), before + 1);
    engine.undo().applyStep(0);
    EXPECT_STREQ(engine.presets().presetName, "init preset");
    EXPECT_EQ(presetMessages(), before + 2);
}

TEST_F(PresetNameUndo, LongNamesCompareAndComeBackAsThePresetKeepsThem)
{
    const std::string longName(300, 'x');
    handler().presetNameChanged(longName.c_str());
    ASSERT_EQ(engine.undo().getStepCount(), 1);
    engine.presets().setPresetName(longName.c_str());
    // Copied into a string because the undo below overwrites the preset's own buffer.
    const std::string kept = engine.presets().presetName;
    EXPECT_EQ(kept, std::string(254, 'x'));
    // This name has 256 characters and is cut to the same 254 the preset already holds. Comparing
    // it uncut would record a second step for a name that does not change.
    handler().presetNameChanged((std::string(254, 'x') + "yy").c_str());
    EXPECT_EQ(engine.undo().getStepCount(), 1) << "the same name once cut";

    engine.undo().undoToStep(0);
    EXPECT_STREQ(engine.presets().presetName, "Init Preset");
    engine.undo().applyStep(0);
    EXPECT_EQ(std::string(engine.presets().presetName), kept);
}

// The payload as the step keeps it: the old name in the first 255 bytes, the new one after.
TEST_F(PresetNameUndo, AStepsPayloadHoldsTheOldNameThenTheNewOne)
{
    // Two fields of 255 bytes make 510. The preset is still called "Init Preset" when the step is
    // built by hand, so "Before" and "After" can only come from the payload.
    const int32_t size = 2 * CUndoHandler::kPresetNameField;
    auto* data = static_cast<char*>(CUndoManager::allocBuffer(&handler(), size));
    ASSERT_NE(data, nullptr);
    std::strcpy(data, "Before");
    std::strcpy(data + CUndoHandler::kPresetNameField, "After");
    ASSERT_NE(CUndoManager::createStep(&handler(), kUndoPresetName, data, size, "preset name changed"), nullptr);
    engine.undo().undoToStep(0);
    EXPECT_STREQ(engine.presets().presetName, "Before");
    engine.undo().applyStep(0);
    EXPECT_STREQ(engine.presets().presetName, "After");
}

TEST_F(PresetNameUndo, AStepShorterThanItsTwoNamesChangesNothing)
{
    // One byte less than two full fields, so 509. The whole buffer is filled with the letter z and
    // holds no terminator, so code that took it for two strings would read past its end.
    const int32_t size = 2 * CUndoHandler::kPresetNameField - 1;
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(&handler(), size));
    ASSERT_NE(data, nullptr);
    std::memset(data, 'z', size_t(size));
    ASSERT_NE(CUndoManager::createStep(&handler(), kUndoPresetName, data, size, "damaged"), nullptr);
    // Taken before the undo and the redo, so the last check covers both: a step that is ignored
    // must not tell the editor about a change either.
    const int32_t before = presetMessages();
    engine.undo().undoToStep(0);
    engine.undo().applyStep(0);
    EXPECT_STREQ(engine.presets().presetName, "Init Preset");
    EXPECT_EQ(presetMessages(), before);
}

}  // namespace

}  // namespace undopresetnametest
