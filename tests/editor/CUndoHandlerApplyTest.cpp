// Undo and redo of every step kind the undo handler records for the instrument's modules: the
// edit made and recorded, undone to the state before, redone to the state after (read back from
// the module or the preset holder), with the kind's messages in their order each time; then the
// same once more with the step read back from a spill file.
#include "source/editor/CUndoHandler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/PathUtils.h"
#include "UndoHandlerFixtures.h"
#include "source/editor/presets/ModuleDefaultSettings.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/engine/routing/RouteTable.h"
#include "source/engine/shaper/CShaperModule.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/modmatrix/CModHandler.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CUndoManager.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"

namespace undoapplytest {

namespace {

using undohandlertest::addEditorArpEvent;
using undohandlertest::expectNoHandlerMessages;
using undohandlertest::payloadOf;
using undohandlertest::pushPayload;
using undohandlertest::savedModuleState;

// Each case builds its own world, so steps, presets and files left by one row cannot reach the
// next. The destructor body runs before the members are destroyed, so the folder goes while the
// engine still stands.
class UndoApplyWorld {
public:
    // Clearing here drops any steps standing in the manager once the harness is built, so a case
    // starts from an empty history.
    UndoApplyWorld() : folder_(testsupport::makeTemporaryFolder("qv-undo-apply")) { engine.undo().clear(); }
    ~UndoApplyWorld()
    {
        // The overload taking an error code reports a file that cannot be removed through it. The
        // throwing overload would end the whole test run, since a destructor is noexcept by
        // default.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    CQuorvel& core() { return engine.core(); }
    CUndoHandler& handler() { return *core().getUndoHandler(); }
    CQuorvelPreset& presets() { return engine.presets(); }
    CPatternArpeggiator& arp(int32_t i) { return *engine.dispatcher().getPatternArpeggiator(i); }
    CTranceGateModule& gate(int32_t i) { return *engine.dispatcher().getTranceGateModule(i); }
    std::string file(const char* name) const { return (folder_ / name).string(); }
    void setParameter(int32_t kind, int32_t instance, int32_t index, double value)
    {
        Ostra::IPluginParameter* parameter = core().getModuleParameter(kind, instance, index);
        // A fatal assertion returns from this helper only. The calling case runs on with the
        // parameter unset, and the test is still marked as failed.
        ASSERT_NE(parameter, nullptr);
        parameter->setNormalized(value, 1);
    }
    double parameter(int32_t kind, int32_t instance, int32_t index)
    {
        Ostra::IPluginParameter* parameter = core().getModuleParameter(kind, instance, index);
        // A missing parameter reads as -1.0, which keeps it apart from a parameter that stands at
        // zero.
        return parameter ? parameter->getNormalized() : -1.0;
    }

    enginetest::EngineTestHarness engine;

private:
    std::filesystem::path folder_;
};

// Writes the lists as text so that two states compare with one string comparison. Each list opens
// with its number, so an event that moves to another list changes the text even when its values
// stay the same. An event in list 2 at 1.5 with length 0.5, note 63 and velocity 0.9 reads
// "|2:1.500000/0.500000/63/0.900000 ". Chord names and mute masks are left out; the arpeggiator
// pattern tests compare those.
std::string arpEventsOf(CPatternArpeggiator& arp)
{
    std::string text;
    for (int32_t p = 0; p < CArpSequence::kNumPatterns; ++p) {
        text += "|" + std::to_string(p) + ":";
        for (const ArpPatternEvent* event : arp.getPattern().getEvents(p))
            text += std::to_string(event->ppq) + "/" + std::to_string(event->length) + "/" +
                    std::to_string(event->note) + "/" + std::to_string(event->velocity) + " ";
    }
    return text;
}

// Writes the left and the right step of each position in turn, up to kTGMaxSteps and not just the
// steps in use, so a change on one side or in a far step shows. The fields run together and a
// comma ends the step: one that is off, at level 0.25 and with tie 1, begins "00.2500001".
std::string gateStepsOf(CTranceGateModule& gate)
{
    std::string text;
    const CTranceGateEngine& engine = gate.getEngine();
    for (int32_t i = 0; i < kTGMaxSteps; ++i)
        for (const TranceGateStep* step : {&engine.stepsLeft[i], &engine.stepsRight[i]})
            text += std::to_string(step->on) + std::to_string(step->level) + std::to_string(step->tie) +
                    std::to_string(step->tieLevel) + ",";
    return text;
}

std::string drumSequenceOf(CQuorvel& core)
{
    return savedModuleState(core.getDrumKitSequencer());
}

// One row for a kind of step. The tests call prepare, read, edit and read again, so read has to
// cover what the step restores and must not change anything itself. An edit returns null when its
// own preparation fails, for instance when a preset file cannot be written, and the test then
// stops at its null check.
struct ApplyCase {
    const char* name;
    std::function<std::string(UndoApplyWorld&)> read;
    // Makes the edit and records its step; prepare runs before the state before is read.
    std::function<undo_step_t*(UndoApplyWorld&)> edit;
    // What undo and redo each send, in order; empty: none of the handler's messages.
    std::vector<const char*> messages;
    // False hands the undo check a null list instead of the row's messages. That is not the same
    // as an empty list with true, which demands that none of the handler's messages are sent.
    bool checkMessages = true;
    std::function<void(UndoApplyWorld&)> prepare = nullptr;
};

// The file a whole-preset load reads, and the state before it.
void prepareWholePresetFile(UndoApplyWorld& w)
{
    // The file keeps 0.25 while the live parameter moves on to 0.75, so loading takes the value
    // from 0.75 to 0.25 and undoing has to bring 0.75 back. The name is set after saving for the
    // same reason: "Before" belongs to the state before the load and is not in the file.
    w.setParameter(6, 0, 0, 0.25);
    ASSERT_TRUE(w.presets().savePresetFile(w.file("Loaded.qrvl").c_str(), false));
    w.setParameter(6, 0, 0, 0.75);
    w.presets().setPresetName("Before");
}

// The table is built on first use and shared by the tests that walk it. Its functions capture
// nothing and work only on the world passed in, so a row can be run again on a fresh world.
const std::vector<ApplyCase>& applyCases()
{
    static const std::vector<ApplyCase> cases = {
        {"1 preset name", [](UndoApplyWorld& w) { return std::string(w.presets().presetName); },
         [](UndoApplyWorld& w) {
             // The step is recorded while the preset still has its old name. The handler compares
             // the given name with the current one and records nothing when they match, so storing
             // "Renamed" first would leave no step.
             undo_step_t* step = w.handler().presetNameChanged("Renamed");
             w.presets().setPresetName("Renamed");
             return step;
         },
         {Notify::PresetChanged}},
        {"2 preset load",
         [](UndoApplyWorld& w) {
             return std::string(w.presets().presetName) + "|" + std::to_string(w.parameter(6, 0, 0));
         },
         [](UndoApplyWorld& w) {
             // The step is recorded before the load, while the state to go back to is still the
             // live one. The load may still be pending when loadPresetFile returns, and without
             // the wait the state after could be read from the old preset.
             const std::string path = w.file("Loaded.qrvl");
             undo_step_t* step = w.handler().presetLoaded(path.c_str());
             w.presets().loadPresetFile(path.c_str());
             w.presets().waitForPendingLoad();
             return step;
         },
         {},
         false,
         prepareWholePresetFile},
        {"3 oscillator", [](UndoApplyWorld& w) { return savedModuleState(w.core().getOscillator(0)); },
         [](UndoApplyWorld& w) {
             // The begin call comes before the parameter moves and the end call after it, so the
             // step can hold the oscillator on both sides of the edit. Both calls have to name the
             // same oscillator.
             w.handler().beginOscillatorEdit(0);
             w.setParameter(3, 0, 0, 0.3);
             return w.handler().endOscillatorEdit(0, "OSC1 edit");
         },
         {Notify::OscSampleChanged, Notify::PresetChanged}},
        {"4 pitch preset",
         [](UndoApplyWorld& w) {
             return savedModuleState(w.core().getPitchModule(0)) + "|" + w.core().getPitchPresetName(0);
         },
         [](UndoApplyWorld& w) -> undo_step_t* {
             // A preset saved from pitch module 2, loaded into module 0.
             w.setParameter(2, 2, 1, 0.9);
             // Module 2 serves as the source so that module 0 stays as it was until the load.
             // Saving from module 0 itself would mean changing it first, and the state read before
             // the edit would no longer be the one the step goes back to.
             const std::string path = w.file("Wide.pitchPreset");
             Core::CDataStore file(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
             w.core().getPitchModule(2)->saveState(&file);
             if (!file.save_to_file(path.c_str()))
                 return nullptr;
             // Recorded before the file is loaded into module 0. The preset name is stored
             // separately afterwards, and as the read joins it to the module state, undo and redo
             // have to restore both.
             undo_step_t* step = w.handler().pitchModEnvPresetChanged(9, 0, path.c_str(), "Pitch preset changed");
             loadPitchModEnvPresetFile(&w.core(), w.core().getPitchModule(0), path.c_str());
             w.core().setPitchPresetName(0, "Wide");
             return step;
         },
         {Notify::PresetChanged}},
        {"5 matrix target",
         [](UndoApplyWorld& w) {
             // A slot may have no target. The word "none" then stands in for the name, so an empty
             // slot can be compared like an assigned one.
             const mod_target_t* target = w.engine.matrix().getSlot(0)->target;
             return std::string(target ? target->name : "none");
         },
         [](UndoApplyWorld& w) {
             CModHandler& matrix = w.engine.matrix();
             const mod_target_t* before = matrix.getSlot(0)->target;
             // The old name is copied before the slot changes, because the step is recorded
             // afterwards from the names of both targets. An empty string stands for a slot that
             // had none.
             const std::string oldName = before ? before->name : "";
             // Takes the last entry of the target list: with 10 targets that is index 9. Should
             // slot 0 already have that target, the test stops at its comparison of the states
             // before and after.
             const int32_t chosen = matrix.getNumTargets() - 1;
             matrix.setSlotTarget(0, chosen);
             matrix.rebuildRouteTable();
             return w.handler().modMatrixTargetChanged(&matrix, 0, oldName.c_str(),
                                                       matrix.getTargetEntry(chosen)->record->name);
         },
         {}},
        {"7 arpeggiator pattern", [](UndoApplyWorld& w) { return arpEventsOf(w.arp(0)); },
         [](UndoApplyWorld& w) {
             ArpPatternUndoRecord* record = w.handler().beginArpPatternEdit(0);
             // Enough events for a payload the manager spills by itself: a pattern payload holds
             // exactly its events and cannot be padded.
             for (int32_t i = 0; i < 130; ++i)
                 w.arp(0).getPattern().addEvent(i % 4, 0.25 * i, 0.5, 48 + i % 24, 0.8f);
             return w.handler().endArpPatternEdit(0, record, "Add events");
         },
         {Notify::ARPChanged}},
        {"8 arpeggiator preset",
         [](UndoApplyWorld& w) { return savedModuleState(&w.arp(0)) + "|" + arpEventsOf(w.arp(0)); },
         [](UndoApplyWorld& w) -> undo_step_t* {
             // The preset is made in arpeggiator 1 and loaded into arpeggiator 0, so the target
             // keeps its own events until the load and the state before differs from the file.
             addEditorArpEvent(w.arp(1), 0, 1.0, 2.0, 48, 0.6f);
             const std::string path = w.file("Climb.arpPreset");
             if (!w.presets().saveArpPresetFile(path.c_str(), 1))
                 return nullptr;
             // The step is recorded between saving the file and loading it, when arpeggiator 0
             // still has its old pattern. The name is set by hand after the load and matches the
             // file name without its extension.
             undo_step_t* step = w.handler().modulePresetChanged(0, path.c_str(), "Arp preset changed");
             w.presets().loadArpPreset(path.c_str(), 0);
             w.arp(0).presetName() = "Climb";
             return step;
         },
         {Notify::ARPChanged, Notify::PresetChanged},
         true,
         // Notes off the whole steps, which only the saved state keeps.
         [](UndoApplyWorld& w) { addEditorArpEvent(w.arp(0), 2, 1.5, 0.5, 63, 0.9f); }},
        {"9 arpeggiator settings",
         [](UndoApplyWorld& w) {
             // Joins the stored setting with the start and end note the arpeggiator itself
             // reports. A restore that wrote back the setting without applying it to the
             // arpeggiator would therefore be noticed.
             const ArpKeySetting& s = w.presets().arpKeySettings[0];
             return std::to_string(s.lowestKey) + "," + std::to_string(s.highestKey) + "," +
                    std::to_string(s.playMode) + "," + std::to_string(s.syncTrigger) + "|" +
                    std::to_string(w.arp(0).getStartNote()) + "," + std::to_string(w.arp(0).getEndNote());
         },
         [](UndoApplyWorld& w) {
             ArpKeySetting& s = w.presets().arpKeySettings[0];
             // Both arrays use the order lowest key, highest key, play mode, sync trigger, which
             // is also the order that fills the setting. The sync trigger is the same on both
             // sides, so the step carries an unchanged value beside the changed ones.
             const int32_t before[4] = {s.lowestKey, s.highestKey, s.playMode, s.syncTrigger};
             const int32_t after[4] = {36, 96, 1, s.syncTrigger};
             s = ArpKeySetting{after[0], after[1], after[2], after[3]};
             // The range is applied before the step is recorded and the state after is read, so
             // that the arpeggiator's own notes already belong to the new setting.
             w.core().applyArpKeyRange(0);
             return w.handler().arpSettingsChanged(0, before, after);
         },
         {Notify::ARPChanged, Notify::PresetChanged}},
        {"10 trance-gate steps", [](UndoApplyWorld& w) { return gateStepsOf(w.gate(0)); },
         [](UndoApplyWorld& w) {
             TranceGateUndoRecord* record = w.handler().beginTranceGateEdit(0);
             // Only the left step at index 3 is changed, and the text also covers the right side
             // and the other steps, so a restore that touched too much would show. The pattern is
             // synced after the step is stored and before the edit ends, so the recorded state is
             // the finished one.
             TranceGateStep step;
             step.on = false;
             step.level = 0.25f;
             step.tie = 1;
             storeTranceGateStep(w.gate(0).getEngine().stepsLeft[3], step);
             syncTranceGatePattern(w.gate(0).getEngine());
             return w.handler().endTranceGateEdit(0, record);
         },
         {Notify::TGPatternChanged, Notify::PresetChanged}},
        {"11 trance-gate preset",
         [](UndoApplyWorld& w) {
             return savedModuleState(&w.gate(0)) + "|" + w.presets().tranceGatePresetName[0];
         },
         [](UndoApplyWorld& w) -> undo_step_t* {
             // Gate 1 gets a changed step and a changed parameter, so its preset differs from gate
             // 0 in both. Gate 0 is left alone until the step has been recorded.
             TranceGateStep step;
             step.level = 0.5f;
             storeTranceGateStep(w.gate(1).getEngine().stepsLeft[0], step);
             w.setParameter(12, 1, 4, 0.3);
             const std::string path = w.file("Chop.tgPreset");
             if (!w.gate(1).writeSettingsBlob(path.c_str()))
                 return nullptr;
             // The step exists before the file is read into gate 0. If the read fails, null is
             // returned although a step was recorded, which makes the row fail instead of
             // comparing a half-made edit.
             undo_step_t* recorded = w.handler().tranceGatePresetChanged(0, path.c_str(), "TG. preset changed");
             if (!w.gate(0).readSettingsBlob(path.c_str()))
                 return nullptr;
             w.presets().tranceGatePresetName[0] = "Chop";
             return recorded;
         },
         {Notify::TGPatternChanged, Notify::PresetChanged}},
        {"18 key zones",
         [](UndoApplyWorld& w) {
             return std::to_string(w.core().getKeyZoneLow(1)) + "," + std::to_string(w.core().getDrumKitKeyHigh());
         },
         [](UndoApplyWorld& w) {
             // One record spans two edits, a zone's low key and the drum kit's high key. Both go
             // into the text that is read, so a single undo has to bring back the two together.
             KeyZoneUndoRecord* record = w.handler().beginKeyzoneEdit();
             w.core().setKeyZoneLow(1, 40);
             w.core().setDrumKitKeyHigh(90);
             return w.handler().endKeyzoneEdit(record);
         },
         {Notify::PresetChanged}},
        {"19 route table",
         [](UndoApplyWorld& w) {
             const route_t* table = w.core().getRouteTable(3, 0);
             // The table is compared as raw bytes. The length is given explicitly because the
             // bytes may contain zeros, and a string built without it would stop at the first one.
             return std::string(reinterpret_cast<const char*>(table), CUndoHandler::kRouteTableBytes);
         },
         [](UndoApplyWorld& w) {
             // routeEdited takes no arguments, so it depends on beginRouteEdit having named the
             // table, here 3 and 0, before the level changes.
             w.handler().beginRouteEdit(3, 0);
             w.core().getRouteTable(3, 0)[0].level = 0.3f;
             return w.handler().routeEdited();
         },
         {Notify::OscRouteChanged, Notify::PresetChanged, "rebuildRoutingTable"}},
        {"20 drum sequence", [](UndoApplyWorld& w) { return drumSequenceOf(w.core()); },
         [](UndoApplyWorld& w) {
             // The capture is taken before the event is added and handed back afterwards, so the
             // step can set the earlier sequence against the present one.
             DrumSequenceCapture* capture = w.handler().captureDrumSequence();
             w.core().getDrumKitSequencer()->addEvent(2.0, 3, 0.7f);
             return w.handler().drumSequenceEdited(capture, nullptr);
         },
         {Notify::DrumSequenceChanged, Notify::PresetChanged}},
        {"21 external source", [](UndoApplyWorld& w) { return std::to_string(w.core().getAmpEnvelopeAssignment(0)); },
         [](UndoApplyWorld& w) {
             // The begin call has to come before the new assignment, as the old value is gone once
             // 9 is stored. The end call repeats the same source and index.
             w.handler().beginExternalSourceChange(CUndoHandler::kSourceAmplifier, 0);
             w.core().setAmpEnvelopeAssignment(0, 9);
             return w.handler().endExternalSourceChange(CUndoHandler::kSourceAmplifier, 0);
         },
         {Notify::AmpExternalChanged}},
        {"22 velocity curve", [](UndoApplyWorld& w) { return std::to_string(w.core().getOscillator(0)->velocityCurve); },
         [](UndoApplyWorld& w) {
             // The edit is identified by the address of the value, and the begin and end calls get
             // the same one. The address also goes into the payload, which is what the test with
             // another instance's object relies on.
             float* cell = &w.core().getOscillator(0)->velocityCurve;
             w.handler().beginVelocityCurveChange(cell);
             *cell = 0.7f;
             return w.handler().endVelocityCurveChange(cell);
         },
         {}},
        {"23 shaper split", [](UndoApplyWorld& w) { return std::to_string(w.core().getShaperModule(0)->getSplitState()); },
         [](UndoApplyWorld& w) {
             CShaperModule* shaper = w.core().getShaperModule(0);
             w.handler().beginShaperSplitChange(0);
             // Flips the split whatever it was: 0 becomes 1 and any other value becomes 0. The
             // edit thus does not depend on the state a new engine starts with.
             shaper->setSplitState(shaper->getSplitState() == 0);
             return w.handler().endShaperSplitChange(0);
         },
         {Notify::ShaperSplitOrModeChanged}},
        {"24 shaper model",
         [](UndoApplyWorld& w) {
             // Reads the stored curve name and the module's curve number together. They are set by
             // two separate calls in the edit, so restoring only one of them would fail.
             return std::string(w.presets().shaperModelNames[0]) + "|" +
                    std::to_string(w.core().getShaperModule(0)->getCurveNumber());
         },
         [](UndoApplyWorld& w) {
             w.handler().beginShaperModelChange(0);
             w.presets().setShaperCurveName(0, "IDFUZZ");
             w.core().getShaperModule(0)->setCurveById("IDFUZZ");
             return w.handler().endShaperModelChange(0);
         },
         {Notify::ShaperSplitOrModeChanged}},
        {"25 chorder",
         [](UndoApplyWorld& w) {
             std::string text = w.presets().chorderPresetName[0] + "|";
             for (int32_t i = 0; i < CUndoHandler::kChorderValues; ++i)
                 text += std::to_string(w.parameter(3, 0, CUndoHandler::kFirstChorderParameter + i)) + ",";
             return text;
         },
         [](UndoApplyWorld& w) {
             w.handler().beginChorderChange(0);
             // Sets every third value, at 0, 3, 6 and so on, and leaves those between alone. A
             // restore that put the values back one place off would then give a different text.
             for (int32_t i = 0; i < CUndoHandler::kChorderValues; i += 3)
                 w.setParameter(3, 0, CUndoHandler::kFirstChorderParameter + i, 0.8);
             w.presets().chorderPresetName[0] = "Minor Stack";
             return w.handler().endChorderChange(0, "load chorder preset");
         },
         {Notify::CHORDChanged}},
    };
    return cases;
}

// Each row is undone and redone on its own new world, first with the step as recorded and then
// from a spill file. The shared helper does both rounds, calling read again after each change.
TEST(CUndoHandlerApply, EveryKindUndoesAndRedoesWithItsMessagesAlsoFromASpillFile)
{
    for (const ApplyCase& row : applyCases()) {
        SCOPED_TRACE(row.name);
        UndoApplyWorld world;
        if (row.prepare)
            row.prepare(world);
        const std::string before = row.read(world);
        undo_step_t* step = row.edit(world);
        ASSERT_NE(step, nullptr);
        const std::string after = row.read(world);
        // Without this check a row whose edit had no effect would pass even if undo and redo did
        // nothing.
        ASSERT_NE(before, after) << "the edit changes what the step restores";
        undohandlertest::expectUndoAndRedoAlsoSpilled(world.handler(), world.core(), step,
                                                      [&] { return row.read(world); }, before, after,
                                                      row.checkMessages ? &row.messages : nullptr);
    }
}

// Takes the payload of a real step, drops its last byte and pushes the rest as a new step of the
// same kind. Undoing and redoing that step must leave the state as the edit left it and send none
// of the handler's messages, which shows that the size is checked before anything is applied.
TEST(CUndoHandlerApply, APayloadOneByteShortChangesNothingWhenUndoneOrRedone)
{
    for (const ApplyCase& row : applyCases()) {
        SCOPED_TRACE(row.name);
        UndoApplyWorld world;
        if (row.prepare)
            row.prepare(world);
        undo_step_t* step = row.edit(world);
        ASSERT_NE(step, nullptr);
        const std::string after = row.read(world);
        std::vector<uint8_t> cut = payloadOf(step);
        // Removing the last element of an empty vector is undefined, so an empty payload has to
        // stop the test here.
        ASSERT_FALSE(cut.empty());
        cut.pop_back();
        ASSERT_NE(pushPayload(world.handler(), step->kind, step->name, cut), nullptr);
        CUndoManager& undo = world.engine.undo();
        // Messages from the edit itself are dropped, so the check at the end sees only those sent
        // by the undo and the redo.
        testsupport::coreMessages(world.core()).clear();
        // The good step is still in the history below the cut one. Only the current step is
        // undone, because going back to step 0 would undo the real edit too. With the good step at
        // 0 and the cut one at 1, this undoes 1, the current index falls to 0, and the redo below
        // applies 0 + 1.
        undo.undoToStep(undo.getCurrentIndex());
        // Had the cut step started a preset load after all, the wait lets it finish, so its effect
        // would be seen in the comparison that follows.
        world.presets().waitForPendingLoad();
        EXPECT_EQ(row.read(world), after) << "undone";
        undo.applyStep(undo.getCurrentIndex() + 1);
        world.presets().waitForPendingLoad();
        EXPECT_EQ(row.read(world), after) << "redone";
        expectNoHandlerMessages(world.core());
    }
}

// A step naming a core object applies only to this instance's own: the same object of another
// instance, whose address a spill file may hold, is never written.
TEST(CUndoHandlerApply, AStepNamingAnotherInstancesObjectChangesNeither)
{
    // Both worlds stay alive throughout, so the foreign address points at a real object of the
    // same type. A write through it would land in the other world, where it can be read back.
    UndoApplyWorld world;
    UndoApplyWorld other;
    struct Forged {
        const char* name;
        std::function<undo_step_t*(UndoApplyWorld&)> record;
        std::function<std::string(UndoApplyWorld&)> read;
        // The byte position in the payload where the object's address is kept. The forged address
        // is copied over exactly these bytes and the rest of the payload stays as recorded.
        size_t pointerOffset;
        std::function<const void*(UndoApplyWorld&)> objectOf;
    };
    const std::vector<Forged> rows = {
        {"matrix target",
         [](UndoApplyWorld& w) {
             CModHandler& matrix = w.engine.matrix();
             const int32_t chosen = matrix.getNumTargets() - 1;
             // Only the step is recorded and the slot itself is not changed. A redo that was
             // carried out would move the slot to the last target and show up in the read.
             return w.handler().modMatrixTargetChanged(&matrix, 0, "", matrix.getTargetEntry(chosen)->record->name);
         },
         [](UndoApplyWorld& w) {
             const mod_target_t* target = w.engine.matrix().getSlot(0)->target;
             return std::string(target ? target->name : "none");
         },
         0, [](UndoApplyWorld& w) -> const void* { return &w.engine.matrix(); }},
        {"velocity curve",
         [](UndoApplyWorld& w) {
             float* cell = &w.core().getOscillator(0)->velocityCurve;
             w.handler().beginVelocityCurveChange(cell);
             *cell = 0.9f;
             // Once the step is recorded with 0.9 as its new value, the cell is set to 0.5. A redo
             // that was carried out would then be visible as a change back to 0.9.
             undo_step_t* step = w.handler().endVelocityCurveChange(cell);
             *cell = 0.5f;
             return step;
         },
         [](UndoApplyWorld& w) { return std::to_string(w.core().getOscillator(0)->velocityCurve); }, 0,
         [](UndoApplyWorld& w) -> const void* { return &w.core().getOscillator(0)->velocityCurve; }},
    };
    for (const Forged& row : rows) {
        SCOPED_TRACE(row.name);
        world.engine.undo().clear();
        undo_step_t* step = row.record(world);
        ASSERT_NE(step, nullptr);
        std::vector<uint8_t> forged = payloadOf(step);
        // Kind and name are copied because the history is cleared before the forged step is
        // pushed, and the recorded step must not be read after that.
        const int32_t kind = step->kind;
        const std::string name = step->name;
        const void* foreign = row.objectOf(other);
        // Makes sure the address fits into the payload, so the copy below cannot write past its
        // end. Copying bytes also avoids any demand on alignment.
        ASSERT_GE(forged.size(), row.pointerOffset + sizeof(foreign));
        std::memcpy(forged.data() + row.pointerOffset, &foreign, sizeof(foreign));
        world.engine.undo().clear();
        const std::string ours = row.read(world), theirs = row.read(other);
        ASSERT_NE(pushPayload(world.handler(), kind, name, forged), nullptr);
        // The history was cleared just before the push, so the forged step is the only one and has
        // index 0.
        world.engine.undo().undoToStep(0);
        world.engine.undo().applyStep(0);
        // This world must stay as it was too: a step with a foreign address is ignored, not
        // redirected to the matching object here.
        EXPECT_EQ(row.read(world), ours);
        EXPECT_EQ(row.read(other), theirs);
    }
}

}  // namespace

}  // namespace undoapplytest
