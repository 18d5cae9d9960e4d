// The undo steps of effect edits, recorded by the effect host and put back by the undo handler.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FXStateTestSupport.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/fx/CFXGenericEditor.h"
#include "source/engine/routing/RouteTable.h"
#include "source/fx/CFXBusModule.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/FXEditorOf.h"
#include "support/FXEditorOperationRecorder.h"
#include "support/TestSupport.h"

namespace {

using namespace fxstate;

// Clippers stand in for effects in general here. Their clip threshold works as a tag: two
// instances of the same kind can be told apart, and a restored effect from a fresh one, by reading
// it back.
class EffectUndoTest : public FXStateFixture {
protected:
    CUndoHandler& handler() { return *core.getUndoHandler(); }
    std::string lastStepName()
    {
        // The name stays null if the manager writes nothing, and the helper then returns an empty
        // string, so a missing step fails the comparison instead of crashing it.
        const char* name = nullptr;
        undo().getStepName(undo().getCurrentIndex(), &name);
        return name ? name : "";
    }
    // undoToStep takes the index of the step to take back, so passing the current index undoes
    // exactly one step. Afterwards the same step lies one past the current index, which is what
    // redoNext passes.
    void undoLast() { undo().undoToStep(undo().getCurrentIndex()); }
    void redoNext() { undo().applyStep(undo().getCurrentIndex() + 1); }
    CInsertFX* clipper(int32_t b, int32_t s, float thresholdDb)
    {
        // If recording is armed, the step is taken inside assignEffect, before the threshold is
        // set. The threshold is therefore not part of the assignment's step.
        fx().assignEffect(b, s, kClipper);
        setClipThreshold(fx().getEffect(b, s), thresholdDb);
        return fx().getEffect(b, s);
    }
    // The number of send routes to the send in all 20 route tables of the preset holder.
    int32_t sendRoutes(int32_t send)
    {
        CQuorvelPreset* presets = core.getPresetHolder();
        int32_t n = 0;
        for (int32_t t = 0; t < 20; ++t) {
            // The first 8 values of t are oscillator tables and the other 12 are drum tables: t =
            // 8 reads drum table 0 and t = 19 reads drum table 11.
            route_t* table = t < 8 ? presets->oscRouteTable[t] : presets->drumRouteTable[t - 8];
            // The scan ends at the end marker or at the used length, whichever comes first. A
            // placeholder entry is neither an end nor a send, so routes behind it still count.
            for (int32_t i = 0; i < kRouteTableUsed && table[i].kind != kRouteEnd; ++i)
                n += table[i].kind == kRouteSend && table[i].index == send ? 1 : 0;
        }
        return n;
    }
    static route_t sendRoute(int32_t send)
    {
        // Value initialisation zeroes the fields not set below, so no stray bytes reach the route
        // tables.
        route_t route = {};
        route.kind = kRouteSend;
        route.index = send;
        route.flag.on = 1;
        route.level = 0.5f;
        return route;
    }
};

TEST_F(EffectUndoTest, AnAssignmentIntoAnEmptySlotUndoesToEmptyAndRedoesToAFreshEffect)
{
    // Steps are counted against this baseline, so whatever the fixture recorded beforehand does
    // not matter.
    const int32_t steps = undo().getStepCount();
    fx().assignEffect(2, 4, kClipper);
    EXPECT_EQ(undo().getStepCount(), steps) << "no markChanged, no step";
    fx().assignEffect(2, 4, -1);

    // Arms recording for the next edit. The flag is used up by that edit, which the getRecordUndo
    // check below confirms, so a test must arm it again before each edit it wants recorded.
    fx().markChanged();
    clipper(2, 4, -12.0f);
    ASSERT_EQ(undo().getStepCount(), steps + 1);
    EXPECT_EQ(lastStepName(), "assign FX CLIPPER");
    EXPECT_FALSE(fx().getRecordUndo());

    undoLast();
    EXPECT_FALSE(fx().isSlotUsed(2, 4));
    EXPECT_EQ(fx().getEffect(2, 4), nullptr);
    redoNext();
    ASSERT_NE(fx().getEffect(2, 4), nullptr);
    // The -12 dB was set after the step had been recorded, so the redo can repeat just the
    // assignment, and the clipper comes up at its initial 0 dB.
    EXPECT_NEAR(clipThreshold(fx().getEffect(2, 4)), 0.0f, 1e-4f) << "a fresh effect, not the one undone";
    EXPECT_EQ(undo().getStepCount(), steps + 1) << "undo and redo record nothing";
}

TEST_F(EffectUndoTest, UndoingADeletionBringsTheSlotBackAsItWas)
{
    clipper(2, 4, -12.0f);
    fx().setSlotGain(2, 4, 0.75f);
    fx().setSlotBypass(2, 4, true);
    // Threshold, gain and bypass are set before arming, so the deletion is the one recorded edit
    // and its snapshot has to carry all three values.
    fx().markChanged();
    fx().assignEffect(2, 4, -1);
    EXPECT_EQ(lastStepName(), "assign FX DELETE");
    undoLast();
    ASSERT_NE(fx().getEffect(2, 4), nullptr);
    EXPECT_NEAR(clipThreshold(fx().getEffect(2, 4)), -12.0f, 1e-4f);
    EXPECT_EQ(fx().getSlotGain(2, 4), 0.75f);
    EXPECT_TRUE(fx().isSlotBypassed(2, 4));
    redoNext();
    EXPECT_FALSE(fx().isSlotUsed(2, 4));
}

TEST_F(EffectUndoTest, UndoOfAMoveOrSwapRestoresEverySlotAndTheSelection)
{
    clipper(1, 0, -5.0f);
    clipper(1, 3, -15.0f);
    fx().selectEditorSlotWithView(1, 3, nullptr);
    const std::vector<int32_t> before = ids(1);

    fx().markChanged();
    // With -1 as the target the effect goes to the front: the clipper from slot 3 lands in slot 0,
    // and the one from slot 0 moves on to slot 1.
    fx().moveSlot(1, 3, -1);
    EXPECT_NEAR(clipThreshold(fx().getEffect(1, 0)), -15.0f, 1e-4f);
    EXPECT_NEAR(clipThreshold(fx().getEffect(1, 1)), -5.0f, 1e-4f);
    // The selection is moved away from slot 3 first. Without this, an undo that ignored the
    // selection could still pass the two checks for slot 3.
    fx().selectEditorSlotWithView(1, 1, nullptr);
    undoLast();
    EXPECT_EQ(ids(1), before);
    EXPECT_NEAR(clipThreshold(fx().getEffect(1, 0)), -5.0f, 1e-4f);
    EXPECT_NEAR(clipThreshold(fx().getEffect(1, 3)), -15.0f, 1e-4f);
    EXPECT_EQ(fx().getCurrentEditorSlot(1), 3);
    EXPECT_EQ(fx().getVisibleEditorSlot(1), 3);
    redoNext();
    EXPECT_NEAR(clipThreshold(fx().getEffect(1, 0)), -15.0f, 1e-4f);
    EXPECT_NEAR(clipThreshold(fx().getEffect(1, 1)), -5.0f, 1e-4f);

    // This starts from the redone move, with -15 dB in slot 0 and -5 dB in slot 1. Slot 6 is
    // empty, so the swap leaves slot 1 empty.
    fx().markChanged();
    fx().swapSlots(1, 1, 6);
    EXPECT_EQ(fx().getEffect(1, 1), nullptr);
    undoLast();
    ASSERT_NE(fx().getEffect(1, 1), nullptr);
    EXPECT_NEAR(clipThreshold(fx().getEffect(1, 1)), -5.0f, 1e-4f);
    EXPECT_EQ(fx().getEffect(1, 6), nullptr);
    redoNext();
    EXPECT_NEAR(clipThreshold(fx().getEffect(1, 6)), -5.0f, 1e-4f);
}

TEST_F(EffectUndoTest, APresetChangeUndoesToTheSnapshotAndRedoesTheFile)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("fx-undo");
    const std::string path = (folder / "Hard.fxPreset").string();
    CInsertFX* effect = clipper(1, 0, -15.0f);
    ASSERT_TRUE(CInsertFX::savePresetFile(effect, path.c_str()));
    // File and live effect now differ in value and name: -15 dB in the file, -5 dB and "Mild" in
    // the slot. Each later check can thus tell which of the two was put back.
    setClipThreshold(effect, -5.0f);
    effect->setPresetName("Mild");

    const int32_t steps = undo().getStepCount();
    handler().insertFXPresetChanged(1, 5, path.c_str(), "load fx preset");
    EXPECT_EQ(undo().getStepCount(), steps) << "an empty slot records nothing";
    // The step must be recorded before the file is loaded, because its snapshot is taken from the
    // effect as it stands. Recorded afterwards, the undo would bring back -15 dB instead of -5 dB.
    handler().insertFXPresetChanged(1, 0, path.c_str(), "load fx preset");
    ASSERT_TRUE(CInsertFX::loadPresetFile(effect, path.c_str()));
    EXPECT_EQ(lastStepName(), "load fx preset");
    EXPECT_NEAR(clipThreshold(effect), -15.0f, 1e-4f);

    undoLast();
    ASSERT_NE(fx().getEffect(1, 0), nullptr);
    EXPECT_NEAR(clipThreshold(fx().getEffect(1, 0)), -5.0f, 1e-4f);
    EXPECT_STREQ(fx().getEffect(1, 0)->getPresetName(), "Mild");
    redoNext();
    EXPECT_NEAR(clipThreshold(fx().getEffect(1, 0)), -15.0f, 1e-4f);
    // "Hard" occurs nowhere but in the file's path, so the redo has to set the preset name as well
    // as the values.
    EXPECT_STREQ(fx().getEffect(1, 0)->getPresetName(), "Hard");

    // The default settings: no path, and the redo loads the effect's initial preset.
    handler().insertFXPresetChanged(1, 0, "", "fx default settings");
    // -3 dB is neither the snapshot's -15 dB nor the initial 0 dB, so undo and redo must both
    // really write the threshold to pass.
    setClipThreshold(fx().getEffect(1, 0), -3.0f);
    undoLast();
    EXPECT_NEAR(clipThreshold(fx().getEffect(1, 0)), -15.0f, 1e-4f);
    redoNext();
    EXPECT_NEAR(clipThreshold(fx().getEffect(1, 0)), 0.0f, 1e-4f);
    std::filesystem::remove_all(folder);
}

TEST_F(EffectUndoTest, EditorStepsReachTheEditorOfTheSlot)
{
    testsupport::FXEditorOperationRecorder operations;
    CInsertFX* effect = clipper(2, 1, 0.0f);
    CFXGenericEditor* editor = testsupport::fxEditorOf(effect);
    ASSERT_NE(editor, nullptr);
    const uint8_t record[3] = {1, 2, 3};
    // The step's header holds bus 2, slot 1 and the record's length of 3 bytes. With the record
    // behind it the payload is 12 + 3 = 15 bytes.
    const int32_t payload[3] = {2, 1, 3};
    const int32_t size = int32_t(sizeof(payload) + sizeof(record));
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(&handler(), size));
    std::memcpy(data, payload, sizeof(payload));
    std::memcpy(data + sizeof(payload), record, sizeof(record));
    ASSERT_NE(CUndoManager::createStep(&handler(), kUndoFXEditor, data, size, "curve edit"), nullptr);
    operations.clear();
    undoLast();
    redoNext();
    std::vector<std::string> calls;
    // Other editor operations may be recorded too, so the calls are filtered by prefix. The undo
    // arrives with 1 and the redo with 0, in that order.
    for (const std::string& call : operations.of(editor))
        if (call.rfind("applyUndo", 0) == 0)
            calls.push_back(call);
    EXPECT_EQ(calls, (std::vector<std::string>{"applyUndo:1", "applyUndo:0"}));
    fx().forwardUndoToEditor(2, 5, record, 3, true);  // an empty slot does nothing
}

TEST_F(EffectUndoTest, RecordingAloneChangesNoSlotAndLoadingRecordsNothing)
{
    clipper(2, 1, -4.0f);
    CInsertFX* effect = fx().getEffect(2, 1);
    const int32_t steps = undo().getStepCount();
    // The two record calls are made directly, without the edits they describe. The step is named
    // after the effect to be assigned, not after the clipper in the slot.
    fx().recordAssignUndo(2, 1, 5);
    EXPECT_EQ(lastStepName(), "assign FX YV-REVERB");
    fx().recordSlotOrderUndo(2, 1, 3, true);
    EXPECT_EQ(lastStepName(), "swap fx slot");
    EXPECT_EQ(undo().getStepCount(), steps + 2);
    EXPECT_EQ(fx().getEffect(2, 1), effect);

    // Recording is armed on purpose: the load must not take a step, and it must also clear the
    // flag, or the next unrelated edit would be recorded.
    fx().markChanged();
    Core::CDataStore store;
    fx().saveBusState(2, &store);
    fx().loadBusState(2, &store, true);
    EXPECT_EQ(undo().getStepCount(), steps + 2);
    EXPECT_FALSE(fx().getRecordUndo());
}

TEST_F(EffectUndoTest, ASendRackStepPutsTheRoutesBackAndItsRedoDropsTheSendAgain)
{
    clipper(7, 2, -6.0f);
    CQuorvelPreset* presets = core.getPresetHolder();
    // Slot 2 of bus 7 belongs to send 2. One oscillator and one drum table route to it, so both
    // groups of tables are covered, and the route to send 3 is the control that must survive.
    insertRouteEntry(presets->oscRouteTable[0], 0, sendRoute(2));
    insertRouteEntry(presets->drumRouteTable[3], 0, sendRoute(2));
    insertRouteEntry(presets->oscRouteTable[1], 0, sendRoute(3));
    ASSERT_EQ(sendRoutes(2), 2);

    fx().markChanged();
    // The step has to hold the routes as they are at this moment, since they are replaced below,
    // after the deletion has been recorded.
    fx().assignEffect(7, 2, -1);
    // What the effect list does after deleting a send effect.
    for (route_t* table : {presets->oscRouteTable[0], presets->drumRouteTable[3]})
        table[0].kind = kRoutePlaceholder;
    ASSERT_EQ(sendRoutes(2), 0);

    undoLast();
    ASSERT_NE(fx().getEffect(7, 2), nullptr);
    EXPECT_NEAR(clipThreshold(fx().getEffect(7, 2)), -6.0f, 1e-4f);
    // The module's name counts sends from 1, so send 2 reads SFX3.
    EXPECT_STREQ(fx().getSendModule(2)->getName(), "SFX3: Clipper");
    EXPECT_EQ(sendRoutes(2), 2) << "the route tables as they were";
    redoNext();
    EXPECT_FALSE(fx().isSlotUsed(7, 2));
    // The first time the routes were dropped by hand. The redo has to drop them itself.
    EXPECT_EQ(sendRoutes(2), 0);
    EXPECT_EQ(sendRoutes(3), 1) << "another send keeps its routes";
}

TEST_F(EffectUndoTest, DamagedStepsDoNothing)
{
    CInsertFX* effect = clipper(0, 0, -4.0f);
    CFXManager* host = &fx();
    struct Row {
        int32_t kind;
        int32_t size;
    };
    // Each one byte short of the shortest sound payload of its kind, and shorter.
    const Row rows[] = {{kUndoFXAssigned, 29}, {kUndoFXAssigned, 8}, {kUndoFXAssigned, 0},
                        {kUndoFXSlotsSwapped, 31}, {kUndoFXSlotsSwapped, 3}, {kUndoInsertFXPreset, 79},
                        {kUndoInsertFXPreset, 12}, {kUndoFXEditor, 11}, {99, 64}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << row.kind << ", " << row.size << " bytes");
        auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(&handler(), row.size));
        // Rows long enough carry the genuine host pointer, so their length alone has to stop them.
        // Shorter rows skip the copy, which would write past the buffer.
        if (row.size >= int32_t(sizeof(host)))
            std::memcpy(data, &host, sizeof(host));
        ASSERT_NE(CUndoManager::createStep(&handler(), row.kind, data, row.size, "damaged"), nullptr);
        undoLast();
        redoNext();
        // Comparing the pointer, not just the threshold, also catches an undo that replaces the
        // effect by an equal one.
        EXPECT_EQ(fx().getEffect(0, 0), effect);
    }
    // Sound in length, but naming another host, or a snapshot longer than the step.
    const int32_t size = int32_t(sizeof(host)) + 4 * 4 + 1 + 4 + 1;
    for (int32_t variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(&handler(), size));
        // No host lives at this address, so the handler has to compare the pointer with its own
        // host and must not follow it.
        CFXManager* named = variant == 0 ? reinterpret_cast<CFXManager*>(uintptr_t(0x1000)) : host;
        std::memcpy(data, &named, sizeof(named));
        const int32_t snapshot = variant == 0 ? 0 : 4096;
        // The snapshot length sits at offset 8 + 16 + 1 = 25, which is not aligned for an int32_t,
        // hence memcpy. Claiming 4096 bytes there leaves one real byte behind the field.
        std::memcpy(data + sizeof(host) + 4 * 4 + 1, &snapshot, 4);
        ASSERT_NE(CUndoManager::createStep(&handler(), kUndoFXAssigned, data, size, "damaged"), nullptr);
        undoLast();
        redoNext();
        EXPECT_EQ(fx().getEffect(0, 0), effect);
    }
}

}  // namespace
