// The effect steps of the undo handler undone and redone as recorded and once more read back
// from a spill file: an assignment, a slot move, a bypass, a preset load and an editor's own
// record, each with its messages.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FXStateTestSupport.h"
#include "editor/UndoHandlerFixtures.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/fx/CFXGenericEditor.h"
#include "source/engine/CoreNotifications.h"
#include "support/FXEditorOf.h"
#include "support/FXEditorOperationRecorder.h"
#include "support/TestSupport.h"

namespace {

using namespace fxstate;

// Each test records its step, makes the change itself and then lets check run the step both ways.
// The step comes first because it has to describe the state before the change.
class EffectUndoSpillTest : public FXStateFixture {
protected:
    void SetUp() override { undo().clear(); }
    CUndoHandler& handler() { return *core.getUndoHandler(); }
    // Fetches the effect from the slot again after assigning, so the pointer returned is the one
    // the manager now holds there.
    CInsertFX* clipperAt(int32_t b, int32_t s, float thresholdDb)
    {
        fx().assignEffect(b, s, kClipper);
        setClipThreshold(fx().getEffect(b, s), thresholdDb);
        return fx().getEffect(b, s);
    }
    // Every slot of the bus: its effect and the clipper's threshold.
    std::string busOf(int32_t b)
    {
        std::string text;
        for (int32_t s = 0; s < CFXManager::kNumSlots; ++s) {
            CInsertFX* effect = fx().getEffect(b, s);
            // An empty slot yields "-," and an empty bypassed one "-B,", so a change of effect,
            // threshold, position or bypass alters the text that check compares.
            text += effect ? std::to_string(ids(b)[size_t(s)]) + ":" + std::to_string(clipThreshold(effect)) : "-";
            text += fx().isSlotBypassed(b, s) ? "B," : ",";
        }
        return text;
    }
    // Call it after the change. It takes the present bus as the state to redo to, and insists that
    // it differs from before, since an undo that did nothing would otherwise pass.
    void check(undo_step_t* step, int32_t b, const std::string& before, const std::vector<const char*>& messages)
    {
        ASSERT_NE(step, nullptr);
        const std::string after = busOf(b);
        ASSERT_NE(before, after);
        undohandlertest::expectUndoAndRedoAlsoSpilled(handler(), core, step, [&] { return busOf(b); }, before,
                                                      after, &messages);
    }
};

TEST_F(EffectUndoSpillTest, AnAssignmentThatDeletesAnEffect)
{
    clipperAt(2, 4, -12.0f);
    const std::string before = busOf(2);
    Core::CDataStore store;
    store.set_compress(true);
    // Taken while the effect still exists: assigning -1 empties the slot, and the snapshot is then
    // what the step has to rebuild the effect and its -12 dB from.
    fx().writeSlotSnapshot(2, 4, &store);
    const std::vector<uint8_t> snapshot = undohandlertest::serialisedStore(store);
    undo_step_t* step =
        handler().fxAssigned(&fx(), 2, 4, -1, snapshot.data(), int32_t(snapshot.size()));
    fx().assignEffect(2, 4, -1);
    check(step, 2, before, {Notify::PresetChanged});
}

TEST_F(EffectUndoSpillTest, ASlotMove)
{
    // Two different thresholds make the clippers distinguishable, so the text of the bus shows
    // which one sits where.
    clipperAt(1, 0, -5.0f);
    clipperAt(1, 3, -15.0f);
    const std::string before = busOf(1);
    Core::CDataStore store;
    fx().saveBusState(1, &store);
    const std::vector<uint8_t> snapshot = undohandlertest::serialisedStore(store);
    undo_step_t* step = handler().fxSlotsSwapped(&fx(), 1, 3, -1, snapshot.data(), int32_t(snapshot.size()), 1);
    fx().moveSlot(1, 3, -1);
    check(step, 1, before, {Notify::PresetChanged});
}

TEST_F(EffectUndoSpillTest, ABypass)
{
    clipperAt(2, 1, -3.0f);
    const std::string before = busOf(2);
    // Needs no snapshot: the slot and the new flag say enough to go either way.
    undo_step_t* step = handler().fxBypassChanged(2, 1, true);
    fx().setSlotBypass(2, 1, true);
    check(step, 2, before, {});
}

TEST_F(EffectUndoSpillTest, APresetLoad)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("fx-undo-spill");
    const std::string path = (folder / "Hard.fxPreset").string();
    CInsertFX* effect = clipperAt(1, 0, -15.0f);
    ASSERT_TRUE(CInsertFX::savePresetFile(effect, path.c_str()));
    // Moves the effect away from the saved -15 dB, so loading the preset is a visible change from
    // -5 to -15.
    setClipThreshold(effect, -5.0f);
    const std::string before = busOf(1);
    undo_step_t* step = handler().insertFXPresetChanged(1, 0, path.c_str(), "load fx preset");
    ASSERT_TRUE(CInsertFX::loadPresetFile(effect, path.c_str()));
    check(step, 1, before, {});
    // Removed only after the check, because the step was given the path of the preset and not its
    // contents.
    std::filesystem::remove_all(folder);
}

TEST_F(EffectUndoSpillTest, AnEditorsOwnRecordReachesTheEditorFromASpillFile)
{
    testsupport::FXEditorOperationRecorder operations;
    CInsertFX* effect = clipperAt(2, 1, 0.0f);
    CFXGenericEditor* editor = testsupport::fxEditorOf(effect);
    ASSERT_NE(editor, nullptr);
    // Bus, slot, the record's size, then the record, in a payload past the spill threshold.
    const int32_t size = CUndoManager::kSpillThreshold + 100;
    // The third number is the length of the record alone, 3 bytes, so the editor's part can be
    // told from the much larger payload around it.
    const int32_t head[3] = {2, 1, 3};
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(&handler(), size));
    std::memcpy(data, head, sizeof(head));
    const uint8_t record[3] = {7, 8, 9};
    std::memcpy(data + sizeof(head), record, sizeof(record));
    undo_step_t* step = CUndoManager::createStep(&handler(), kUndoFXEditor, data, size, "curve edit");
    ASSERT_NE(step, nullptr);
    EXPECT_TRUE(step->spilled);
    operations.clear();
    // Undoing up to the current step takes that step back as well and lowers the index by one, so
    // the next line's index plus one names the same step again.
    undo().undoToStep(undo().getCurrentIndex());
    undo().applyStep(undo().getCurrentIndex() + 1);
    std::vector<std::string> calls;
    for (const std::string& call : operations.of(editor))
        if (call.rfind("applyUndo", 0) == 0)
            calls.push_back(call);
    // The editor is told the direction: 1 for the undo, then 0 for the redo. Other recorded calls
    // were filtered out above.
    EXPECT_EQ(calls, (std::vector<std::string>{"applyUndo:1", "applyUndo:0"}));
}

}  // namespace
