// The drum sequencer's saved section: preset and undo round trips inside a core (key range, sync
// mode, global shuffle), sections written by hand, sequence files from the drum-kit browser, and
// damaged sections and files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "framework/IPluginParameter.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/presets/StoredValue.h"
#include "support/ContentLocation.h"
#include "support/engine/EngineTestHarness.h"
#include "support/editor/RecordingEditorLayer.h"

namespace {

using Seq = CDrumKitSequencer;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A copy of an event's values, so that a pattern can be compared after a load has thrown the
// original events away. Equality is exact for every member, without a tolerance, and a NaN in any
// of them would make two views unequal.
struct EventView {
    double position, positionNormal, positionTriplet;
    int32_t slot, flam;
    float velocity, pan, pitch, gate;

    bool operator==(const EventView&) const = default;
};

std::vector<EventView> eventsOf(const Seq& s)
{
    // The events keep the sequencer's own order, so comparing two results checks the order as well
    // as the values.
    std::vector<EventView> out;
    for (int32_t i = 0; i < s.getNumEvents(); ++i) {
        const DrumSeqEvent& e = *s.getEvent(i);
        out.push_back({e.position, e.positionNormal, e.positionTriplet, e.slot, e.flam, e.velocity, e.pan, e.pitch,
                       e.gate});
    }
    return out;
}

std::vector<uint8_t> bytesOf(Core::CDataStore& store)
{
    // The bytes are copied into a vector, so the caller can compare them, cut them short or write
    // them to a file after the store is gone.
    void* data = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&data, &size);
    return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

void putDouble(Core::CDataStore& store, const char* key, double value)
{
    // The value goes in as eight raw bytes. The width is part of the format: the loader treats a
    // value of another size as missing, which the damaged-section case uses by storing a double
    // where an int belongs.
    uint8_t bytes[8];
    std::memcpy(bytes, &value, 8);
    store.set_data(key, bytes, 8);
}

// A hand-written section: the head and the parameters' "quick_load".
void writeHead(Core::CDataStore& store, int32_t events, const std::vector<float>& quickLoad)
{
    // The event count is written as given and need not match the event folders that follow, and
    // quickLoad may hold fewer than four values. Its order is Enabled, Length, Speed, Velocity.
    // The store is left in "sequencer/parameters", so a caller has to select a folder before
    // adding anything else.
    store.set_folder("sequencer");
    putStoredInt(&store, "version", 100);
    putStoredInt(&store, "num_params", 4);
    putStoredInt(&store, "num_events", events);
    store.set_folder("sequencer/parameters");
    putStoredFloats(&store, "quick_load", quickLoad.data(), int32_t(quickLoad.size()));
}

void writeEvent(Core::CDataStore& store, int32_t i, double ppq, int32_t slot, float velocity)
{
    // Only three values are stored. Grid positions, pan, pitch, gate and flam stay absent, so a
    // test that needs one of them selects the event's folder and adds it.
    store.set_folder("sequencer/event%i", i);
    putDouble(store, "ppq", ppq);
    putStoredInt(&store, "slot", slot);
    putStoredFloat(&store, "velo", velocity);
}

// The slots a sequencer plays, under a clock the test moves.
class StepCounter : public IDrumKitSequencerCallback {
public:
    void onDrumStep(int32_t slot, float, float, float, float, int32_t, bool, int32_t, float) override
    {
        // Only the slot is kept, in the order of the calls. A flam or roll therefore shows up as
        // the same slot several times in a row.
        slots.push_back(slot);
    }
    // The sequencer takes its position from here, so a test has to move beat before each block it
    // processes.
    double getGlobalBeatPosition() const override { return beat; }

    double beat = 0.0;
    std::vector<int32_t> slots;
};

class CDrumKitSequencerStateTest : public ::testing::Test {
protected:

    CQuorvel& core() { return engine.core(); }
    Seq& sequencer() { return *core().getDrumKitSequencer(); }
    // The shuffle belongs to a host parameter of the core, which passes its value on to the
    // sequencer. Tests set it here and then check both ends.
    Ostra::IPluginParameter& globalShuffle() { return *core().getModuleParameter(14, 0, 0); }
    // The count runs over the life of the engine, so tests take it before an action and compare
    // the difference.
    int32_t notifications() { return testsupport::coreMessages(engine.core()).count("Notify:DrumSequenceChanged"); }

    // Slots 0 and 3 at 0 and 1.5 on the "1/16" grid, with every per-hit value set, Enabled on,
    // a length of 8, Velocity 0.6, trigger keys 24..47, the sequencer's own sync and shuffle 0.25.
    void buildPattern()
    {
        // The speed is set before the events are added, because a later change of speed moves
        // events between their straight and triplet positions.
        Seq& s = sequencer();
        s.setParameterValue(Seq::kSpeed, 0.0f);
        s.setParameterValue(Seq::kEnabled, 1.0f);
        // The normalized length spans 1 to 16, so 7/15 means 1 + 7 = 8.
        s.setParameterValue(Seq::kLength, 7.0f / 15.0f);
        s.setParameterValue(Seq::kVelocity, 0.6f);
        // The returned pointer leads to the stored event, so writing through it changes the
        // pattern itself. The fields of a are complete before the second addEvent, and the code
        // does not depend on the pointer outliving that call.
        DrumSeqEvent* a = s.addEvent(0.0, 0, 0.8f);
        a->pan = -0.5f;
        a->pitch = 3.0f;
        a->gate = 0.7f;
        a->flam = 5;
        DrumSeqEvent* b = s.addEvent(1.5, 3, 0.4f);
        b->pan = 0.25f;
        b->pitch = -12.0f;
        b->gate = 0.5f;
        b->flam = Seq::kFlamReverse;
        core().setDrumKitKeyLow(24);
        core().setDrumKitKeyHigh(47);
        s.setSyncMode(Seq::kSyncOwnRange);
        globalShuffle().setNormalized(0.25, 1);
    }

    // Everything the section holds set to something else.
    void scramble()
    {
        // Each value differs from the one buildPattern sets, so a load that skips one of them is
        // noticed: length 16 against 8, velocity 0.1 against 0.6, keys 0..127 against 24..47.
        Seq& s = sequencer();
        s.resetToDefaults();
        s.addEvent(2.0, 7, 1.0f);
        s.setParameterValue(Seq::kEnabled, 0.0f);
        s.setParameterValue(Seq::kLength, 1.0f);
        s.setParameterValue(Seq::kVelocity, 0.1f);
        s.setParameterValue(Seq::kSpeed, 2.0f / 7.0f);
        core().setDrumKitKeyLow(0);
        core().setDrumKitKeyHigh(127);
        s.setSyncMode(Seq::kSyncGlobal);
        globalShuffle().setNormalized(0.0, 1);
    }

    // A ".qvsq" file as the store keeps it, inside a container expansion; its reference.
    std::string installSequenceFile(Core::CDataStore& section, const std::string& name = "Groove.qvsq")
    {
        const std::vector<uint8_t> bytes = bytesOf(section);
        return installFile(std::string(bytes.begin(), bytes.end()), name);
    }
    // The container expansion "Beats" holding only this file, scanned in place of one before.
    std::string installFile(const std::string& bytes, const std::string& name)
    {
        // The old container is removed first, since both would have the same file name and id 31.
        // On the first call there is nothing to remove, and fs::remove then just returns false.
        std::filesystem::remove(location.expansions() / "Beats.qvxp");
        EXPECT_FALSE(location
                         .containerExpansion("Beats.qvxp", testsupport::ContentLocation::expansionInfo(31, "Beats"),
                                             {{"Sequences/" + name, bytes}})
                         .empty());
        // The reference names the expansion by its id, which can be resolved only after the scan
        // has found the container.
        location.scan();
        return "#ID#31/Sequences/" + name;
    }

    // Members are built in the order of declaration and destroyed in reverse, so the content
    // location exists before the engine and outlives it.
    testsupport::ContentLocation location;
    enginetest::EngineTestHarness engine;
};

TEST_F(CDrumKitSequencerStateTest, ASavedPatternLoadsBackWithParametersKeysSyncAndShuffle)
{
    buildPattern();
    const std::vector<EventView> saved = eventsOf(sequencer());
    ASSERT_EQ(saved.size(), 2u);
    Core::CDataStore store(0);
    sequencer().saveState(&store);

    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "shuffle locked" : "shuffle free");
        // Runs while the shuffle is unlocked, so the host parameter really goes to 0. The locked
        // pass then expects 0.0, the value from before the load, and the free pass expects the
        // stored 0.25.
        scramble();
        core().setShuffleLocked(locked);
        // Taken after scramble, because editing the pattern may send the same message. The load as
        // a whole must add exactly one, not one per event or parameter.
        const int32_t before = notifications();
        sequencer().loadState(&store, 0, 0);
        // The lock is lifted again so that the next pass can change the shuffle while it prepares
        // its state.
        core().setShuffleLocked(false);

        EXPECT_EQ(eventsOf(sequencer()), saved);
        EXPECT_TRUE(sequencer().isEnabled());
        EXPECT_EQ(sequencer().getPatternLength(), 8);
        EXPECT_EQ(sequencer().getStepLength(), 0);
        EXPECT_FLOAT_EQ(sequencer().getVelocityAmount(), 0.6f);
        EXPECT_EQ(core().getDrumKitKeyLow(), 24);
        EXPECT_EQ(core().getDrumKitKeyHigh(), 47);
        EXPECT_EQ(sequencer().getKeyLow(), 24);
        EXPECT_EQ(sequencer().getKeyHigh(), 47);
        EXPECT_EQ(sequencer().getSyncMode(), Seq::kSyncOwnRange);
        const float shuffle = locked ? 0.0f : 0.25f;
        EXPECT_FLOAT_EQ(float(globalShuffle().getNormalized()), shuffle);
        EXPECT_FLOAT_EQ(sequencer().getShuffle(), shuffle) << "the host parameter passes it on";
        EXPECT_EQ(notifications(), before + 1);
    }
}

TEST_F(CDrumKitSequencerStateTest, SaveLoadSaveWritesTheSameStore)
{
    buildPattern();
    sequencer().addEvent(3.25, 11, 0.9f);
    Core::CDataStore first(0);
    sequencer().saveState(&first);
    scramble();
    sequencer().loadState(&first, 0, 0);
    // Both stores use the plain form. Equal bytes show that the load lost nothing and also that
    // the events are written in the same order.
    Core::CDataStore second(0);
    sequencer().saveState(&second);
    EXPECT_EQ(bytesOf(first), bytesOf(second));
}

TEST_F(CDrumKitSequencerStateTest, TheStoredGridPositionsSurviveATripletStepLength)
{
    // Saved on "1/16T": the event sits on its triplet position; both grid positions come back
    // as stored, so switching to a straight grid after the load finds the straight one.
    Seq& s = sequencer();
    // 2/7 selects step length 2, the triplet grid. The event is then added at 1.6667, which lies
    // on that grid.
    s.setParameterValue(Seq::kSpeed, 2.0f / 7.0f);
    DrumSeqEvent* e = s.addEvent(1.0 + 2.0 / 3.0, 2, 1.0f);
    // Copied now, because scramble empties the pattern and e must not be used after that.
    const double normal = e->positionNormal;
    Core::CDataStore store(0);
    s.saveState(&store);
    scramble();
    s.loadState(&store, 0, 0);
    ASSERT_EQ(s.getNumEvents(), 1);
    EXPECT_EQ(s.getStepLength(), 2);
    EXPECT_DOUBLE_EQ(s.getEvent(0)->position, 1.0 + 2.0 / 3.0);
    s.setParameterValue(Seq::kSpeed, 0.0f);
    EXPECT_DOUBLE_EQ(s.getEvent(0)->position, normal) << "the loading mark is cleared after the load";
}

TEST_F(CDrumKitSequencerStateTest, ZeroEventsEmptiesThePatternAndStillReadsTheParameters)
{
    // Starting from a filled and enabled pattern makes the zeros below meaningful: the events have
    // to be removed and Enabled has to be read as 0.
    buildPattern();
    Core::CDataStore store(0);
    // In quick_load order this is Enabled off, length 1 + 3 = 4, step length 1 and velocity 0.2.
    writeHead(store, 0, {0.0f, 3.0f / 15.0f, 1.0f / 7.0f, 0.2f});
    sequencer().loadState(&store, 0, 0);
    EXPECT_EQ(sequencer().getNumEvents(), 0);
    EXPECT_FALSE(sequencer().isEnabled());
    EXPECT_EQ(sequencer().getPatternLength(), 4);
    EXPECT_EQ(sequencer().getStepLength(), 1);
    EXPECT_FLOAT_EQ(sequencer().getVelocityAmount(), 0.2f);
    // No "midi map" folder: the defaults.
    EXPECT_EQ(sequencer().getKeyLow(), 0);
    EXPECT_EQ(sequencer().getKeyHigh(), 127);
    EXPECT_EQ(sequencer().getSyncMode(), Seq::kSyncGlobal);
    EXPECT_FLOAT_EQ(sequencer().getShuffle(), 0.0f) << "a missing shuffle is 0";
}

TEST_F(CDrumKitSequencerStateTest, AStoreWithoutTheSectionChangesNothing)
{
    buildPattern();
    const std::vector<EventView> before = eventsOf(sequencer());
    const int32_t notified = notifications();
    Core::CDataStore store(0);
    // The store has content, just no "sequencer" folder. It stands for a preset saved without a
    // drum pattern, which must leave the present one as it is and send no message.
    store.set_folder("arp");
    putStoredInt(&store, "num_params_per_arp", 14);
    sequencer().loadState(&store, 0, 0);
    EXPECT_EQ(eventsOf(sequencer()), before);
    EXPECT_EQ(sequencer().getPatternLength(), 8);
    EXPECT_EQ(sequencer().getKeyLow(), 24);
    EXPECT_FLOAT_EQ(sequencer().getShuffle(), 0.25f);
    EXPECT_EQ(notifications(), notified);
    // Changing the speed normally moves events to the grid that fits it. If the load left its mark
    // set when it returned early, event 1 would keep its straight position.
    sequencer().setParameterValue(Seq::kSpeed, 2.0f / 7.0f);
    EXPECT_DOUBLE_EQ(sequencer().getEvent(1)->position, sequencer().getEvent(1)->positionTriplet)
        << "the loading mark is cleared on the early way out";
}

TEST_F(CDrumKitSequencerStateTest, MissingGridPositionsTakeThePositionAndRepeatsKeepTheFirst)
{
    Core::CDataStore store(0);
    writeHead(store, 4, {1.0f, 1.0f, 0.0f, 1.0f});
    writeEvent(store, 0, 1.75, 4, 0.3f);  // no "ppq_triplet", no "ppq_normal"
    writeEvent(store, 1, 1.75, 4, 0.9f);  // same slot and position: dropped
    // The flam goes to the repeat that will be dropped. Finding 0 on the surviving event shows
    // that the loader does not write a repeat's values onto the first event.
    store.set_folder("sequencer/event1");
    putStoredInt(&store, "flam", 7);
    writeEvent(store, 2, 1.75, 5, 0.5f);  // another slot at the same position stays
    writeEvent(store, 3, 0.5, 4, 0.6f);
    sequencer().loadState(&store, 0, 0);

    ASSERT_EQ(sequencer().getNumEvents(), 3);
    // The event is looked up by slot and position, since the loaded order need not be the order in
    // which the folders were written.
    const DrumSeqEvent* first = nullptr;
    for (int32_t i = 0; i < 3; ++i)
        if (sequencer().getEvent(i)->slot == 4 && sequencer().getEvent(i)->position == 1.75)
            first = sequencer().getEvent(i);
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(first->positionNormal, 1.75);
    EXPECT_DOUBLE_EQ(first->positionTriplet, 1.75);
    EXPECT_FLOAT_EQ(first->velocity, 0.3f);
    EXPECT_EQ(first->flam, 0) << "the dropped repeat's values go nowhere";
    EXPECT_FLOAT_EQ(first->gate, 0.0f) << "a missing gate is 0";
}

TEST_F(CDrumKitSequencerStateTest, DamagedSectionsLoadWhatIsSound)
{
    Core::CDataStore store(0);
    // The count is the largest int32_t although just five event folders have any content. The load
    // has to finish all the same, and the NaN in fourth place may not reach the velocity amount.
    writeHead(store, std::numeric_limits<int32_t>::max(), {1.0f, 1.0f, 0.0f, kNaN});
    store.set_folder("sequencer/midi map");
    putStoredInt(&store, "map", 60);  // 4 bytes instead of 8: the default range
    // The slots run from 0 to 11, so 12 and -1 lie just outside either end and both events are
    // dropped.
    writeEvent(store, 0, 1.0, 12, 1.0f);
    writeEvent(store, 1, 1.25, -1, 1.0f);
    // A position that is not a number counts as 0, so this event survives as slot 2 at 0.0. Its
    // velocity, pan and grid position must come out finite.
    writeEvent(store, 2, std::numeric_limits<double>::quiet_NaN(), 2, kNaN);
    store.set_folder("sequencer/event2");
    putStoredFloat(&store, "pan", std::numeric_limits<float>::infinity());
    putDouble(store, "ppq_normal", std::numeric_limits<double>::infinity());
    store.set_folder("sequencer/event3");
    putStoredFloat(&store, "ppq", 2.5f);                        // 4 bytes: missing, so 0
    putDouble(store, "slot", 6.0);                              // 8 bytes: missing, so slot 0
    writeEvent(store, 4, 3.0, 9, 0.5f);
    store.set_folder("sequencer/event4");
    putStoredInt(&store, "flam", 1 << 30);
    // Events 5 .. are missing folders: slot 0 at 0 again, dropped as repeats.

    StepCounter steps;
    // This sequencer stands alone, without a core, and reports its steps to the counter.
    Seq s(&steps);
    s.loadState(&store, 0, 0);
    std::vector<std::pair<int32_t, double>> found;
    for (int32_t i = 0; i < s.getNumEvents(); ++i) {
        const DrumSeqEvent& e = *s.getEvent(i);
        found.push_back({e.slot, e.position});
        EXPECT_TRUE(std::isfinite(e.velocity) && std::isfinite(e.pan) && std::isfinite(e.positionNormal));
    }
    // The result is ordered by slot, not by folder number. Slot 0 at 0.0 comes from event 3, whose
    // two values have the wrong size and so fall back to zero.
    const std::vector<std::pair<int32_t, double>> expected = {{0, 0.0}, {2, 0.0}, {9, 3.0}};
    EXPECT_EQ(found, expected);
    EXPECT_EQ(s.getKeyLow(), 0);
    EXPECT_EQ(s.getKeyHigh(), 127);
    EXPECT_FLOAT_EQ(s.getVelocityAmount(), 1.0f) << "a stored NaN keeps the default";

    // The damaged pattern plays: the huge flam is read as the table's last row, a roll.
    ASSERT_TRUE(s.onKeyDown(36, 1.0f));
    // One block is about 0.0029 beats, so the loop below runs 1379 blocks. The pattern is 16 beats
    // long, which means it does not wrap within these 4 beats and each event is reached once.
    const double beatsPerBlock = 64.0 * 2.0 / 44100.0;  // 120 BPM
    for (int32_t b = 0; b * beatsPerBlock < 4.0; ++b) {
        steps.beat = double(b) * beatsPerBlock;
        s.process(64);
    }
    // The two events at 0.0 come out in slot order. Slot 9 at 3.0 follows with as many hits as the
    // last flam row holds.
    std::vector<int32_t> played = {0, 2};
    played.insert(played.end(), size_t(Seq::getFlamRecord(Seq::kNumFlams - 1).hits), 9);
    EXPECT_EQ(steps.slots, played);
}

TEST_F(CDrumKitSequencerStateTest, TheBrowserLoadsASequenceFileKeepingVelocityKeysAndSync)
{
    // The file: written by a sequencer of its own (default keys and sync), as the store's
    // compressed and scrambled form.
    Seq writer;
    writer.setParameterValue(Seq::kLength, 11.0f / 15.0f);
    writer.setParameterValue(Seq::kVelocity, 0.9f);
    writer.addEvent(0.5, 1, 0.7f)->pitch = 2.0f;
    writer.addEvent(2.0, 6, 1.0f);
    // A sequencer without a core has no host parameter to pass a shuffle on, so it is set
    // directly. After the load the value has to arrive in the core's global shuffle.
    writer.setShuffle(0.4f);
    Core::CDataStore file(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    writer.saveState(&file);
    const std::string reference = installSequenceFile(file);
    const std::vector<EventView> expected = eventsOf(writer);

    struct Row {
        const char* name;
        // Value 3 keeps the present velocity of 0.6, while 0 takes 0.9 from the file. The events,
        // length and shuffle come from the file in both rows, and the key range and sync mode stay
        // as they were in both.
        int32_t options;
        float velocity;
    };
    for (const Row& row : {Row{"browser", 3, 0.6f}, Row{"plain", 0, 0.9f}}) {
        SCOPED_TRACE(row.name);
        buildPattern();
        // Counted after buildPattern, whose own edits may also notify.
        const int32_t notified = notifications();
        EXPECT_EQ(sequencer().loadSequenceFile(reference.c_str(), row.options).code, 0);
        EXPECT_EQ(eventsOf(sequencer()), expected);
        EXPECT_EQ(sequencer().getPatternLength(), 12);
        EXPECT_FLOAT_EQ(sequencer().getVelocityAmount(), row.velocity);
        EXPECT_FLOAT_EQ(sequencer().getParameterValue(Seq::kVelocity), row.velocity);
        EXPECT_EQ(sequencer().getKeyLow(), 24) << "the file's key range is not read";
        EXPECT_EQ(sequencer().getKeyHigh(), 47);
        EXPECT_EQ(sequencer().getSyncMode(), Seq::kSyncOwnRange);
        EXPECT_FLOAT_EQ(float(globalShuffle().getNormalized()), 0.4f);
        EXPECT_EQ(notifications(), notified + 1);
        // buildPattern adds events without clearing first, so the loaded ones have to go before
        // the next row.
        sequencer().resetToDefaults();
    }
}

TEST_F(CDrumKitSequencerStateTest, SequenceFilesThatCannotBeLoadedLeaveThePattern)
{
    // Sequence files are accepted only in the compressed and scrambled form. This store is valid
    // in that form and serves as the source of the truncated row.
    Core::CDataStore good(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    Seq writer;
    writer.addEvent(1.0, 2, 1.0f);
    writer.saveState(&good);
    const std::vector<uint8_t> form = bytesOf(good);
    Core::CDataStore plain(0);  // the right section, but neither compressed nor scrambled
    writer.saveState(&plain);
    const std::vector<uint8_t> plainForm = bytesOf(plain);
    Core::CDataStore other(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    other.set_folder("arp");
    putStoredInt(&other, "num_params_per_arp", 14);
    const std::vector<uint8_t> otherForm = bytesOf(other);

    struct Row {
        const char* name;
        // An empty reference says that the bytes should be installed as a file and the reference
        // taken from there. The empty-file row leaves both strings empty on purpose and so
        // installs a file of zero bytes.
        std::string reference;  // empty: install the bytes
        std::string bytes;
    };
    const std::vector<Row> rows = {
        {"a plain path", "/tmp/Groove.qvsq", ""},
        {"an expansion that is not installed", "#ID#999/Sequences/Groove.qvsq", ""},
        {"an empty file", "", ""},
        {"random bytes", "", std::string("corZ\x01\x02\x03\xff\xfe", 9)},
        {"the first half of a file", "", std::string(form.begin(), form.begin() + long(form.size() / 2))},
        {"the store's plain form", "", std::string(plainForm.begin(), plainForm.end())},
        {"a store without the section", "", std::string(otherForm.begin(), otherForm.end())},
    };
    // Built once for all rows. If one refused file changed the pattern, the rows after it would
    // fail too, so look at the first failing row.
    buildPattern();
    const std::vector<EventView> before = eventsOf(sequencer());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string reference = row.reference.empty() ? installFile(row.bytes, "Bad.qvsq") : row.reference;
        // Loading has to detect the failure before it touches the pattern. Clearing first and
        // failing afterwards would lose the user's events.
        EXPECT_NE(sequencer().loadSequenceFile(reference.c_str(), 3).code, 0);
        EXPECT_EQ(eventsOf(sequencer()), before);
        EXPECT_EQ(sequencer().getPatternLength(), 8);
    }
    EXPECT_NE(sequencer().loadSequenceFile(nullptr, 3).code, 0);
}

TEST_F(CDrumKitSequencerStateTest, ADamagedSequenceFileLoadsSafely)
{
    Core::CDataStore file(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    // The container form is right and the section exists, so this file is loaded rather than
    // refused. The loader has to cope with a count of over a billion and with three missing
    // parameters.
    writeHead(file, 1 << 30, {1.0f});  // "quick_load" shorter than four values
    writeEvent(file, 0, -4.0, 3, 2.0f);
    // A negative position and one as large as 1e300 do not cost the event its place in the
    // pattern: slots 3 and 11 are both expected below.
    writeEvent(file, 1, 1e300, 11, 0.5f);
    writeEvent(file, 2, 0.25, 100, 0.5f);
    const std::string reference = installSequenceFile(file, "Broken.qvsq");
    ASSERT_EQ(sequencer().loadSequenceFile(reference.c_str(), 0).code, 0);
    std::vector<int32_t> slots;
    for (int32_t i = 0; i < sequencer().getNumEvents(); ++i)
        slots.push_back(sequencer().getEvent(i)->slot);
    EXPECT_EQ(slots, (std::vector<int32_t>{0, 3, 11})) << "slot 100 is dropped; missing folders add one at 0";
    // The single stored quick_load value is still applied, although the list is too short for the
    // others.
    EXPECT_TRUE(sequencer().isEnabled());
}

TEST_F(CDrumKitSequencerStateTest, ThePresetTreeCarriesThePattern)
{
    buildPattern();
    const std::vector<EventView> saved = eventsOf(sequencer());
    void* data = nullptr;
    int32_t size = 0;
    engine.presets().writePresetData(&data, &size);
    // The preset data is copied before the pattern is scrambled, so the blob keeps the state as it
    // was saved.
    const std::vector<uint8_t> blob(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    scramble();
    ASSERT_TRUE(engine.presets().setDataChunk(blob.data(), int32_t(blob.size()), false));
    EXPECT_EQ(eventsOf(sequencer()), saved);
    EXPECT_EQ(sequencer().getPatternLength(), 8);
    EXPECT_EQ(sequencer().getKeyLow(), 24);
}

}  // namespace

namespace {

// A sequence file in a scanned content location, as a folder expansion and as a container.
TEST(CDrumKitSequencerScannedContent, ASequenceFileOfAScannedExpansionLoadsInBothForms)
{
    // The writer has no core and exists just to produce the file. It also supplies the expected
    // events at the end, so it must not change inside the loop.
    Seq writer;
    writer.setParameterValue(Seq::kLength, 5.0f / 15.0f);
    writer.addEvent(1.0, 2, 0.5f);
    writer.addEvent(3.0, 9, 0.25f);
    Core::CDataStore file(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    writer.saveState(&file);
    const std::vector<uint8_t> bytes = bytesOf(file);
    const testsupport::ContentLocation::Entries files = {{"drumsq/Groove.qvsq", std::string(bytes.begin(), bytes.end())}};
    // The UID gives the number used in "#ID#77", and the Sequences line names the folder in which
    // the scan looks for sequence files.
    const std::string info = "Name=Beats\r\nUID=77\r\nSequences=/drumsq\r\n";
    for (const bool container : {false, true}) {
        SCOPED_TRACE(container ? "container" : "folder");
        // A new location for each pass, so that the folder form and the container form, which
        // share a name and an id, never exist side by side.
        testsupport::ContentLocation location;
        if (container)
            location.containerExpansion("Beats.qvxp", info, files);
        else
            location.folderExpansion("Beats.qvxp", info, files);
        location.scan();
        const CExpansion* expansion = CExpansionManager::getInstance().findExpansionById(77);
        ASSERT_NE(expansion, nullptr);
        EXPECT_EQ(expansion->contentFlags, 0x10u);
        // The expansion manager is a single instance shared by the whole process. Exactly one
        // entry means that the scan replaced the list left by the previous pass or by another
        // test. The ASSERT also protects the access to entries[0] that follows.
        ASSERT_EQ(CExpansionManager::getInstance().sequencesList.entries.size(), 1u);
        EXPECT_STREQ(CExpansionManager::getInstance().sequencesList.entries[0].reference, "#ID#77/drumsq/Groove.qvsq");

        // The engine is created after the scan, so the expansion is already known when the
        // reference is resolved.
        enginetest::EngineTestHarness engine;
        Seq& sequencer = *engine.core().getDrumKitSequencer();
        ASSERT_EQ(sequencer.loadSequenceFile("#ID#77/drumsq/Groove.qvsq", 0).code, 0);
        EXPECT_EQ(eventsOf(sequencer), eventsOf(writer));
        EXPECT_EQ(sequencer.getPatternLength(), 6);
    }
}

}  // namespace
