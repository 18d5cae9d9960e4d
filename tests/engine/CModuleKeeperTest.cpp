/*
 * Drives a module keeper through registration, activation, removal, undo and redo, and the saving
 * and loading of active flags, and compares what it did with expected flags, settings and
 * announcements. The fixture's tests mostly use a keeper of their own that shares the harness's
 * undo manager, with a recording listener attached. Calls that end in WithUndo only record a step,
 * so a test records first and then makes the change itself. The last test runs the harness's own
 * keeper against the real preset tree, wrapped in a module set that can make the tree large enough
 * to be spilled to a file.
 */
#include "source/engine/modules/CModuleKeeper.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "ModuleTestSupport.h"
#include "source/engine/modules/ModuleType.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/TestModule.h"
#include "support/TestSupport.h"

using enginetest::EngineTestHarness;
using enginetest::RecordingListener;
using enginetest::TestModule;

namespace {

using Strings = std::vector<std::string>;

// Four shapers with settings 10, 20, 30, 40 registered with a keeper of the harness's core
// (beside the module set's own keeper, whose rows are full), and a listener that records what
// it hears from then on.
class CModuleKeeperTest : public ::testing::Test {
protected:
    CModuleKeeperTest()
    {
        // Positions count from 0 but the names from 1: i = 2 gives SHAPER 3 with setting 30.
        for (int32_t i = 0; i < 4; ++i) {
            shapers[i] = std::make_unique<TestModule>("SHAPER %i", kModuleShaper, i, 10 * (i + 1));
            keeper().addModule(shapers[i].get());
        }
        listener = std::make_unique<RecordingListener>(&keeper());
    }
    // The history holds steps of the own keeper; they go while it exists.
    ~CModuleKeeperTest() override { engine.undo().clear(); }

    // Differs from engine.keeper(), which is the module set's keeper and holds the real
    // oscillators and shapers.
    CModuleKeeper& keeper() { return ownKeeper; }

    // Sets the flags one by one without any packing, so gaps such as {true, false, true, false}
    // are possible. The keeper announces even an unchanged flag, so the log is cleared at the end
    // and a test sees just what follows.
    void setActiveFlags(std::array<bool, 4> flags)
    {
        for (int32_t i = 0; i < 4; ++i)
            keeper().setModuleActive(shapers[i].get(), flags[i]);
        listener->heard.clear();
    }

    std::array<bool, 4> activeFlags()
    {
        std::array<bool, 4> flags{};
        for (int32_t i = 0; i < 4; ++i)
            flags[i] = shapers[i]->isActive();
        return flags;
    }

    std::array<int32_t, 4> settings()
    {
        std::array<int32_t, 4> values{};
        for (int32_t i = 0; i < 4; ++i)
            values[i] = shapers[i]->setting;
        return values;
    }

    // The order of these members matters. The engine is built first because the keeper takes the
    // address of its undo manager, and members are destroyed in reverse, so the listener goes
    // before the keeper it was created with and the engine goes last.
    EngineTestHarness engine;
    CModuleKeeper ownKeeper{&engine.undo()};
    // The keeper is given raw pointers and hands the same ones back; ownership stays here.
    std::unique_ptr<TestModule> shapers[4];
    std::unique_ptr<RecordingListener> listener;
};

// Returns -1 when no four-byte entry is found, which cannot be mistaken for a stored 0 or 1.
// Position 2 is looked up under the key ModuleState_2.
int32_t storedFlag(Core::CDataStore& store, const char* folder, int32_t position)
{
    const std::string key = "ModuleState_" + std::to_string(position);
    store.set_folder("%s", folder);
    Core::CDataStore::Entry* entry = store.find_entry_in(folder, key.c_str(), 4);
    return entry ? static_cast<int32_t>(Core::read_le32(entry->data())) : -1;
}

// A size of 8 writes the same value followed by four zero bytes, which gives an entry of the wrong
// length. The size must not exceed the eight bytes of the buffer.
void storeFlag(Core::CDataStore& store, const char* folder, int32_t position, int32_t value, uint32_t size = 4)
{
    const std::string key = "ModuleState_" + std::to_string(position);
    uint8_t bytes[8] = {};
    Core::write_le32(bytes, static_cast<uint32_t>(value));
    store.set_data_in(folder, key.c_str(), bytes, size);
}

// A new module is active on its own, so it is the registration that switches off the later ones of
// a type. Positions outside the row give a null pointer, and types without modules give counts of
// 0.
TEST_F(CModuleKeeperTest, OnlyTheFirstModuleOfATypeStartsActive)
{
    EXPECT_EQ(keeper().getModuleCount(kModuleShaper), 4);
    EXPECT_EQ(keeper().countActiveModules(kModuleShaper), 1);
    EXPECT_EQ(keeper().countInactiveModules(kModuleShaper), 3);
    EXPECT_EQ(activeFlags(), (std::array<bool, 4>{true, false, false, false}));
    EXPECT_EQ(keeper().getModule(kModuleShaper, 2), shapers[2].get());
    EXPECT_EQ(keeper().getModule(kModuleShaper, 4), nullptr);
    EXPECT_EQ(keeper().getModule(kModuleShaper, -1), nullptr);
    EXPECT_EQ(keeper().getModuleCount(kModuleFX), 0);
    EXPECT_EQ(keeper().countInactiveModules(kModuleFX), 0);
    EXPECT_EQ(keeper().getModuleCount(19), 0) << "outside the rows";
    EXPECT_TRUE(listener->heard.empty()) << "registration is not announced";

    // A null module is ignored: the row still lists four entries afterwards.
    keeper().addModule(nullptr);
    std::vector<CBasicModule*> all;
    keeper().getModules(kModuleShaper, all);
    EXPECT_EQ(all.size(), 4u);
    std::vector<CBasicModule*> active;
    keeper().getActiveModules(kModuleShaper, active);
    EXPECT_EQ(active, (std::vector<CBasicModule*>{shapers[0].get()}));
}

// Modules never change their place in the row. Removal copies the settings of each active
// successor one position down and then deactivates the last active module, so the active ones stay
// together at the front.
TEST_F(CModuleKeeperTest, RemovalPacksTheActiveModulesAndAnnouncesInOrder)
{
    struct Row {
        const char* name;
        std::array<bool, 4> before;
        int32_t position;
        Strings heard;
        std::array<bool, 4> after;
        std::array<int32_t, 4> settings;
    };
    // In the first row, 10, 20, 30 are active and position 0 goes: 20 is copied to position 0, 30
    // to position 1, and SHAPER 3 is switched off. It keeps its 30, and the inactive 40 is not
    // moved, which leaves 20, 30, 30, 40. Removing an inactive module copies nothing but is still
    // announced.
    const Row rows[] = {
        {"first of three",
         {true, true, true, false},
         0,
         {"removed SHAPER 1 NULL", "replaced SHAPER 2 into SHAPER 1 NULL", "replaced SHAPER 3 into SHAPER 2 NULL",
          "deactivated SHAPER 3 NULL"},
         {true, true, false, false},
         {20, 30, 30, 40}},
        {"last active, no active successor",
         {true, true, true, false},
         2,
         {"removed SHAPER 3 NULL", "deactivated SHAPER 3 NULL"},
         {true, true, false, false},
         {10, 20, 30, 40}},
        {"middle of a full row",
         {true, true, true, true},
         1,
         {"removed SHAPER 2 NULL", "replaced SHAPER 3 into SHAPER 2 NULL", "replaced SHAPER 4 into SHAPER 3 NULL",
          "deactivated SHAPER 4 NULL"},
         {true, true, true, false},
         {10, 30, 40, 40}},
        {"an inactive module",
         {true, false, false, false},
         3,
         {"removed SHAPER 4 NULL", "deactivated SHAPER 4 NULL"},
         {true, false, false, false},
         {10, 20, 30, 40}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share the fixture's shapers, and an earlier removal has copied settings between
        // them, so they are put back to 10, 20, 30, 40 first.
        for (int32_t i = 0; i < 4; ++i)
            shapers[i]->setting = 10 * (i + 1);
        setActiveFlags(row.before);
        keeper().deactivateModule(kModuleShaper, row.position);
        EXPECT_EQ(listener->heard, row.heard);
        EXPECT_EQ(activeFlags(), row.after);
        EXPECT_EQ(settings(), row.settings);
    }
}

// A module that refuses removal stops the whole operation before anything is announced, copied or
// deactivated, also when the request comes from a redo.
TEST_F(CModuleKeeperTest, UnremovableModuleStaysAsItWasUnannounced)
{
    setActiveFlags({true, true, true, false});
    shapers[0]->removable = false;
    keeper().deactivateModule(kModuleShaper, 0);
    EXPECT_TRUE(listener->heard.empty());
    EXPECT_EQ(activeFlags(), (std::array<bool, 4>{true, true, true, false}));
    EXPECT_EQ(settings(), (std::array<int32_t, 4>{10, 20, 30, 40}));

    // Replaying a recorded removal of it leaves it alone as well.
    keeper().removeModuleWithUndo(kModuleShaper, 0);
    // The current index is that of the step just recorded. It is undone first so that applying
    // step 0 below is a redo, and the log is cleared in between to leave only what the redo says.
    engine.undo().undoToStep(engine.undo().getCurrentIndex());
    listener->heard.clear();
    engine.undo().applyStep(0);
    EXPECT_TRUE(listener->heard.empty());
    EXPECT_EQ(activeFlags(), (std::array<bool, 4>{true, true, true, false}));
}

// With four entries the valid positions are 0 to 3, so 4 is the first one past the end.
TEST_F(CModuleKeeperTest, PositionOutsideTheRowDoesNothing)
{
    setActiveFlags({true, true, false, false});
    for (int32_t position : {-1, 4, 100}) {
        SCOPED_TRACE(position);
        keeper().deactivateModule(kModuleShaper, position);
        EXPECT_TRUE(listener->heard.empty());
        EXPECT_EQ(activeFlags(), (std::array<bool, 4>{true, true, false, false}));
    }
    keeper().deactivateModule(kModuleFX, 0);  // an empty row
    keeper().deactivateModule(25, 0);         // no such row
    EXPECT_TRUE(listener->heard.empty());
}

// The module found is reset before use, so it starts from its defaults and not from what an
// earlier use left in it. With no inactive module in the row, or no module at all, the result is
// null and nothing is announced.
TEST_F(CModuleKeeperTest, ActivatingTheFirstInactiveResetsAndAnnouncesIt)
{
    CBasicModule* activated = keeper().activateFirstInactive(kModuleShaper);
    EXPECT_EQ(activated, shapers[1].get());
    EXPECT_EQ(shapers[1]->resets, 1);
    EXPECT_EQ(listener->heard, (Strings{"activated SHAPER 2 Added"}));

    setActiveFlags({true, true, true, true});
    EXPECT_EQ(keeper().activateFirstInactive(kModuleShaper), nullptr);
    EXPECT_TRUE(listener->heard.empty());
    EXPECT_EQ(keeper().activateFirstInactive(kModuleFX), nullptr);
}

// The link runs from filter to envelope, and the envelope takes over the filter's new state. The
// filter is announced first; on removal the envelope is only reported as deactivated, not as
// removed.
TEST_F(CModuleKeeperTest, LinkedModuleFollowsActivationAndRemoval)
{
    TestModule filters[2] = {{"FILTER %i", kModuleFilter, 0}, {"FILTER %i", kModuleFilter, 1}};
    TestModule envelopes[2] = {{"ENVELOPE %i", kModuleAnalogEnvelope, 0}, {"ENVELOPE %i", kModuleAnalogEnvelope, 1}};
    // Both rows start with position 0 active and position 1 inactive, so the first inactive filter
    // below is FILTER 2 and its partner ENVELOPE 2.
    for (int32_t i = 0; i < 2; ++i) {
        filters[i].setLinkedModule(&envelopes[i]);
        keeper().addModule(&envelopes[i]);
        keeper().addModule(&filters[i]);
    }
    keeper().activateFirstInactive(kModuleFilter);
    EXPECT_EQ(listener->heard, (Strings{"activated FILTER 2 Added", "activated ENVELOPE 2 Added"}));
    EXPECT_TRUE(envelopes[1].isActive());
    EXPECT_EQ(envelopes[1].resets, 1);

    listener->heard.clear();
    keeper().deactivateModule(kModuleFilter, 1);
    EXPECT_EQ(listener->heard,
              (Strings{"removed FILTER 2 NULL", "deactivated FILTER 2 NULL", "deactivated ENVELOPE 2 NULL"}));
    EXPECT_FALSE(envelopes[1].isActive());

    listener->heard.clear();
    keeper().setModuleActive(&filters[0], true);  // unchanged, still announced
    EXPECT_EQ(listener->heard, (Strings{"activated FILTER 1 Added", "activated ENVELOPE 1 Added"}));
}

// The module is active from its construction and stays so, which shows that the keeper changes
// just the modules in its rows.
TEST_F(CModuleKeeperTest, UnregisteredModuleIsNotTouched)
{
    TestModule stranger("LFO %i", kModuleLFO, 2);
    keeper().setModuleActive(&stranger, false);
    EXPECT_TRUE(stranger.isActive());
    EXPECT_TRUE(listener->heard.empty());
}

TEST_F(CModuleKeeperTest, UndoAndRedoOfAnAddition)
{
    // The step has to be recorded before the activation, because its label names the module that
    // is the first inactive one at that moment. In the reverse order it would name SHAPER 3.
    keeper().addModuleWithUndo(kModuleShaper);
    keeper().activateFirstInactive(kModuleShaper);
    const char* name = nullptr;
    engine.undo().getStepName(0, &name);
    EXPECT_STREQ(name, "Add SHAPER 2");
    listener->heard.clear();

    // Undoing to step 0 takes back step 0 itself, and the keeper does it as an ordinary removal
    // with the same announcements.
    engine.undo().undoToStep(0);
    EXPECT_EQ(activeFlags(), (std::array<bool, 4>{true, false, false, false}));
    EXPECT_EQ(listener->heard, (Strings{"removed SHAPER 2 NULL", "deactivated SHAPER 2 NULL"}));

    listener->heard.clear();
    // The activation above has already counted one reset, so the counter goes back to 0 to show
    // the one made by the redo.
    shapers[1]->resets = 0;
    engine.undo().applyStep(0);
    EXPECT_EQ(activeFlags(), (std::array<bool, 4>{true, true, false, false}));
    EXPECT_EQ(shapers[1]->resets, 1) << "redo resets the module to its defaults";
    EXPECT_EQ(listener->heard, (Strings{"activated SHAPER 2 Added"}));
}

// An addition is labelled with the first inactive module, a removal with the module at the given
// position. Without such a module the label falls back to the plain word Module.
TEST_F(CModuleKeeperTest, StepLabelsNameTheModuleWhereThereIsOne)
{
    struct Row {
        const char* name;
        int32_t type;
        bool removal;
        // Read for removals only.
        int32_t position;
        const char* label;
    };
    const Row rows[] = {
        {"addition", kModuleShaper, false, 0, "Add SHAPER 2"},
        {"addition to an empty row", kModuleFX, false, 0, "Add Module"},
        {"removal", kModuleShaper, true, 2, "Remove SHAPER 3"},
        {"removal outside the row", kModuleShaper, true, 7, "Remove Module"},
    };
    // Recording leaves the flags alone, so SHAPER 1 stays the one active shaper in all of these
    // rows.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.removal)
            keeper().removeModuleWithUndo(row.type, row.position);
        else
            keeper().addModuleWithUndo(row.type);
        const char* label = nullptr;
        engine.undo().getStepName(engine.undo().getCurrentIndex(), &label);
        EXPECT_STREQ(label, row.label);
    }
    setActiveFlags({true, true, true, true});
    keeper().addModuleWithUndo(kModuleShaper);  // no inactive entry: position 0
    const char* label = nullptr;
    engine.undo().getStepName(engine.undo().getCurrentIndex(), &label);
    EXPECT_STREQ(label, "Add SHAPER 1");
}

// The preset name serves as a marker for the moment the step's preset was written: it is changed
// after the recording, so the undo must bring back the earlier name.
TEST_F(CModuleKeeperTest, UndoingARemovalReloadsThePresetWrittenBeforeIt)
{
    setActiveFlags({true, true, false, false});
    engine.presets().setPresetName("Before removal");
    keeper().removeModuleWithUndo(kModuleShaper, 0);
    engine.presets().setPresetName("Later");
    keeper().deactivateModule(kModuleShaper, 0);
    listener->heard.clear();

    engine.undo().undoToStep(0);
    EXPECT_STREQ(engine.presets().presetName, "Before removal") << "the blob of the step, not a fresh one";
    EXPECT_EQ(engine.presets().loadSteps.load(), 32) << "loaded at once";
    EXPECT_TRUE(listener->heard.empty()) << "the reload itself restores the modules";

    // The reload went to the engine's module set and not to this fixture's keeper, where SHAPER 2
    // is still inactive from the removal above. The redo therefore has no successor to copy and no
    // replacement is announced.
    engine.undo().applyStep(0);
    EXPECT_EQ(listener->heard, (Strings{"removed SHAPER 1 NULL", "deactivated SHAPER 1 NULL"}));
}

// Steps built by hand with a wrong blob length, too little data or an unknown kind must change
// neither the preset nor the modules.
TEST_F(CModuleKeeperTest, DamagedStepDataIsIgnored)
{
    setActiveFlags({true, true, false, false});
    undo_step_t step{};
    step.owner = &keeper();
    step.kind = CModuleKeeper::kActionRemoveModule;
    uint8_t data[16] = {};
    // The step starts with the module type, and the blob length is at offset 8. The whole step has
    // 16 bytes, so a blob of 5000 cannot be in it.
    Core::write_le32(data, kModuleShaper);
    Core::write_le32(data + 8, 5000);  // claims more blob than the step holds
    step.data = data;
    step.size = sizeof(data);
    engine.presets().setPresetName("Untouched");
    keeper().applyUndoAction(&step, false);
    EXPECT_STREQ(engine.presets().presetName, "Untouched");
    step.size = 4;  // too short for any step
    step.kind = CModuleKeeper::kActionAddModule;
    keeper().applyUndoAction(&step, true);
    // The full size is restored so that the unknown kind is the one thing wrong with this step.
    step.kind = 77;
    step.size = sizeof(data);
    keeper().applyUndoAction(&step, true);
    EXPECT_TRUE(listener->heard.empty());
    EXPECT_EQ(activeFlags(), (std::array<bool, 4>{true, true, false, false}));
}

// Uses the engine's keeper because the oscillators and their voices belong to its module set.
// Removal has to clear both ends of a modulation link: the source kept by the removed oscillator
// and the target kept by its modulator.
TEST_F(CModuleKeeperTest, RemovingAnOscillatorUnlinksItAndStopsItsVoices)
{
    COscillator& osc = engine.oscillator(1);
    COscillator& source = engine.oscillator(2);
    COscillator& first = engine.oscillator(0);
    engine.keeper().setModuleActive(&osc, true);
    // Oscillator 2 modulates 1; oscillator 0 keeps a link of its own.
    osc.modSource = &source;
    osc.modSourceLink = 2;
    source.modTarget = 1;
    osc.modBuffer[5] = 0.5f;
    osc.modLinkCounters[0] = 3;
    // Neither number refers to oscillator 1, so both must survive its removal.
    first.modSourceLink = 3;
    first.modTarget = 4;
    voice_t* own = engine.startNote(1, 60, 32);
    voice_t* other = engine.startNote(0, 62, 32);
    engine.keeper().deactivateModule(kModuleOscillator, 1);
    EXPECT_EQ(osc.modSource, nullptr);
    EXPECT_EQ(osc.modSourceLink, -1);
    EXPECT_EQ(osc.modTarget, -1);
    EXPECT_EQ(source.modTarget, -1) << "the modulator no longer feeds the removed oscillator";
    EXPECT_EQ(osc.modBuffer[5], 0.0f);
    EXPECT_EQ(osc.modLinkCounters[0], 0);
    EXPECT_EQ(first.modSourceLink, 3) << "another oscillator's link stays";
    EXPECT_EQ(first.modTarget, 4);
    EXPECT_EQ(own->finished, 1);
    EXPECT_EQ(other->finished, 0);
    EXPECT_FALSE(osc.isActive());
    EXPECT_TRUE(Core::Threads::try_lock(*engine.core().getProcessingLock())) << "the lock is released again";
    // A successful try_lock leaves the lock held here, so it has to be given back before the
    // harness is torn down.
    Core::Threads::unlock(*engine.core().getProcessingLock());
}

TEST_F(CModuleKeeperTest, StoredFlagsAreFourByteOnesAndZerosThatReadBack)
{
    setActiveFlags({true, false, true, false});
    Core::CDataStore store;
    keeper().saveModuleStates(&store);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(storedFlag(store, "keeper/Shaper", i), i % 2 == 0 ? 1 : 0) << i;
    Core::CDataStore moduleSetStore;
    engine.keeper().saveModuleStates(&moduleSetStore);
    EXPECT_EQ(storedFlag(moduleSetStore, "keeper/OscModule", 0), 1);
    EXPECT_EQ(storedFlag(moduleSetStore, "keeper/OscModule", 7), 0);

    // All four are switched on first, so the inactive ones at positions 1 and 3 can only come from
    // the store.
    setActiveFlags({true, true, true, true});
    keeper().loadModuleStates(&store);
    EXPECT_EQ(activeFlags(), (std::array<bool, 4>{true, false, true, false}));
    EXPECT_TRUE(listener->heard.empty()) << "a load tells no listener";
}

// Position 0 becomes active even when a 0 is stored for it. At the other positions a missing or
// wrongly sized entry means inactive and any non-zero value means active, so 0, 7, -3, 0 loads as
// active, active, active, inactive.
TEST_F(CModuleKeeperTest, LoadingMakesTheFirstModuleActiveWhateverIsStored)
{
    struct Row {
        const char* name;
        std::array<int32_t, 4> stored;  // -1: key missing; 99: a wrongly sized value of 1
        std::array<bool, 4> after;
    };
    const Row rows[] = {
        {"no folder", {-1, -1, -1, -1}, {true, false, false, false}},
        {"0 at position 0", {0, 1, 0, 1}, {true, true, false, true}},
        {"wrong size counts as missing", {1, 99, 1, -1}, {true, false, true, false}},
        {"any non-zero is active", {0, 7, -3, 0}, {true, true, true, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new store for each row keeps keys of an earlier row from standing in for missing ones.
        Core::CDataStore store;
        for (int32_t i = 0; i < 4; ++i) {
            if (row.stored[i] == 99)
                storeFlag(store, "keeper/Shaper", i, 1, 8);
            else if (row.stored[i] != -1)
                storeFlag(store, "keeper/Shaper", i, row.stored[i]);
        }
        // The opposite of what an empty store gives, so a load that left a flag alone would show
        // in the first row.
        setActiveFlags({false, true, true, true});
        keeper().loadModuleStates(&store);
        EXPECT_EQ(activeFlags(), row.after);

        // 9 is a filler that no flag can have. Five flags are asked for but four shapers exist:
        // the fifth is written as 0 and the sixth keeps its 9. Stored values come out as 0 or 1,
        // so a stored 7 reads as 1.
        uint8_t flags[6] = {9, 9, 9, 9, 9, 9};
        keeper().readStoredModuleState(&store, kModuleShaper, flags, 5);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(flags[i], row.after[i] ? 1 : 0) << i;
        EXPECT_EQ(flags[4], 0) << "beyond the stored keys";
        EXPECT_EQ(flags[5], 9) << "beyond the count asked for";
    }
}

// A type without a stored name makes saving and loading throw as soon as a module of it is
// registered. Reading a single row checks the type itself, so it throws even where no such module
// was added.
TEST_F(CModuleKeeperTest, RowsWithoutStoredNameRefuseToBeStored)
{
    TestModule masterFilter("Master Filter", kModuleMasterFilter, 0);
    keeper().addModule(&masterFilter);
    Core::CDataStore store;
    // Written out because EXPECT_THROW checks the type of an exception but not its text. FAIL ends
    // the test if nothing is thrown.
    try {
        keeper().saveModuleStates(&store);
        FAIL() << "no logic error";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Invalid Module Type");
    }
    EXPECT_THROW(keeper().loadModuleStates(&store), std::logic_error);
    uint8_t flags[2];
    EXPECT_THROW(keeper().readStoredModuleState(&store, kModuleDrumSequencer, flags, 2), std::logic_error);
    EXPECT_THROW(keeper().readStoredModuleState(&store, 19, flags, 2), std::logic_error);

    // A failed load does not leave the keeper muted.
    keeper().setModuleActive(shapers[2].get(), true);
    // Loads are silent, so a throw in the middle of one must still end the silence. The log holds
    // this one line, which also shows that the failed load announced nothing.
    EXPECT_EQ(listener->heard, (Strings{"activated SHAPER 3 Added"}));
}

// The engine's own module set, with a block of arpeggiator patterns in the first arpeggiator's
// state: a tree of the size a full instance writes, which the modules built so far do not reach.
class ModulesWithPatterns : public IPresetModules {
public:
    static constexpr int32_t kPatternBytes = 217128;

    // The wrapped module set is borrowed and must outlive this object.
    explicit ModulesWithPatterns(IPresetModules* inner) : inner_(inner), patterns_(kPatternBytes)
    {
        // Noise: the tree is stored compressed.
        uint32_t state = 0x9E3779B9u;
        for (uint8_t& byte : patterns_) {
            // A fixed seed gives the same bytes on each run. The unsigned arithmetic wraps at 32
            // bits, and the top byte is taken because the low bits of such a generator repeat
            // after short periods.
            state = state * 1664525u + 1013904223u;
            byte = static_cast<uint8_t>(state >> 24);
        }
    }

    // The wrapped set writes first, since set_folder then moves the store to the folder of the
    // patterns. Only arpeggiator 0 adds the block, so a tree contains it once.
    void saveModule(PresetModule module, int32_t index, Core::CDataStore* store) override
    {
        inner_->saveModule(module, index, store);
        if (module == PresetModule::kArpeggiator && index == 0) {
            store->set_folder("arp test patterns");
            store->set_data("patterns", patterns_.data(), static_cast<uint32_t>(patterns_.size()));
        }
    }
    // Mirrors the save. A missing entry empties the result, so data from an earlier load cannot
    // pass for a successful one.
    void loadModule(PresetModule module, int32_t index, Core::CDataStore* store) override
    {
        inner_->loadModule(module, index, store);
        if (module == PresetModule::kArpeggiator && index == 0) {
            store->set_folder("arp test patterns");
            Core::CDataStore::Entry* entry = store->find_entry_in("arp test patterns", "patterns", kPatternBytes);
            loaded = entry ? std::vector<uint8_t>(entry->data(), entry->data() + kPatternBytes) : std::vector<uint8_t>();
        }
    }
    // The calls from here to getDrumSyncTrigger pass straight through, so the engine behaves as it
    // does with its own set.
    void saveModuleStates(Core::CDataStore* store) override { inner_->saveModuleStates(store); }
    void loadModuleStates(Core::CDataStore* store) override { inner_->loadModuleStates(store); }
    bool isOscillatorActive(int32_t osc) override { return inner_->isOscillatorActive(osc); }
    void oscillatorActivityChanged(int32_t osc, bool active) override { inner_->oscillatorActivityChanged(osc, active); }
    void unlinkModulator(int32_t osc) override { inner_->unlinkModulator(osc); }
    void releaseStackSlots(int32_t osc) override { inner_->releaseStackSlots(osc); }
    void loadOscillatorParameters(int32_t osc, Core::CDataStore* store) override
    {
        inner_->loadOscillatorParameters(osc, store);
    }
    void setArpQuantize(int32_t arp, int32_t quantize) override { inner_->setArpQuantize(arp, quantize); }
    void activateDrumKit() override { inner_->activateDrumKit(); }
    int32_t getDrumSyncTrigger() override { return inner_->getDrumSyncTrigger(); }

    const std::vector<uint8_t>& patterns() const { return patterns_; }
    // A copy of the bytes found by the latest load of arpeggiator 0, to be compared with
    // patterns().
    std::vector<uint8_t> loaded;

private:
    IPresetModules* inner_;
    std::vector<uint8_t> patterns_;
};

// The order of a directory listing is unspecified, so callers may rely on the count or on a single
// name but not on positions.
Strings filesIn(const std::string& folder)
{
    Strings names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// The real engine: a removal records the whole preset tree, which is spilled when it is large,
// and undoing it brings the module back with its settings.
TEST(CModuleKeeperEngine, RemovalUndoesAndRedoesThroughTheStoredTree)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("keeper-undo");
    testsupport::EnvironmentOverride environment;
    // Set before the harness is built, so that its undo manager can already find the temporary
    // folder of this test.
    environment.set("TMPDIR", folder.c_str());
    // The small tree stays in memory and leaves no file, while the one with patterns goes to a
    // file. Undo and redo must give the same result both ways.
    for (bool large : {false, true}) {
        SCOPED_TRACE(large ? "tree with patterns" : "tree of the modules built so far");
        EngineTestHarness engine;
        CModuleKeeper& keeper = engine.keeper();
        CUndoManager& undo = engine.undo();
        ASSERT_FALSE(undo.getTempFolder().empty());
        ModulesWithPatterns modules(engine.presets().getModuleSet());
        if (large)
            engine.presets().setModuleSet(&modules);
        for (int32_t i = 0; i < 3; ++i)
            keeper.setModuleActive(keeper.getModule(kModuleShaper, i), true);
        // A reference to the live parameters, so the checks below see each change without fetching
        // them again. The first index is the shaper.
        float(&shaper)[4][8] = engine.presets().shaperParams;
        shaper[1][0] = 0.75f;
        shaper[2][0] = 0.25f;

        // The tree has to be written while three shapers are active; recorded after the removal,
        // it would hold two and the undo could not bring the third back.
        keeper.removeModuleWithUndo(kModuleShaper, 1);
        keeper.deactivateModule(kModuleShaper, 1);
        ASSERT_EQ(undo.getStepCount(), 1);
        EXPECT_EQ(keeper.countActiveModules(kModuleShaper), 2);
        // Shaper 1 had 0.75 and shaper 2 had 0.25; removing position 1 copies the 0.25 down.
        EXPECT_FLOAT_EQ(shaper[1][0], 0.25f) << "the third shaper moved down";
        const Strings files = filesIn(undo.getTempFolder());
        ASSERT_EQ(files.size(), large ? 1u : 0u);
        if (large) {
            EXPECT_EQ(files[0].size(), 32u);
        }

        undo.undoToStep(0);
        EXPECT_EQ(keeper.countActiveModules(kModuleShaper), 3);
        EXPECT_FLOAT_EQ(shaper[1][0], 0.75f);
        EXPECT_FLOAT_EQ(shaper[2][0], 0.25f);
        if (large) {
            EXPECT_EQ(modules.loaded, modules.patterns()) << "the tree came back whole from its file";
        }

        // The redo does not load a tree but removes position 1 again, so the 0.25 moves down once
        // more.
        undo.applyStep(0);
        EXPECT_EQ(keeper.countActiveModules(kModuleShaper), 2);
        EXPECT_FLOAT_EQ(shaper[1][0], 0.25f);

        // Clearing drops the step and with it the file that holds its tree.
        undo.clear();
        EXPECT_TRUE(filesIn(undo.getTempFolder()).empty()) << "no spill file is left";
        // The wrapper is declared after the engine and so is destroyed before it; the presets must
        // let go of its address first.
        engine.presets().setModuleSet(nullptr);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
