// The stored form of the effect buses and slots: keys, loads, the preset tree, bus copies, and
// what a loaded effect sounds like through its bus.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "FXStateTestSupport.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/fx/CFXClipperEditor.h"
#include "source/editor/fx/CFXGenericEditor.h"
#include "source/engine/CoreNotifications.h"
#include "source/fx/CFXBusModule.h"
#include "support/FXEditorOf.h"
#include "support/editor/RecordingEditorLayer.h"

namespace {

using namespace fxstate;
using fxtest::LatencyEffect;
using fxtest::ProbeEffect;

// Most tests fill a store by hand or by saving, load it through the manager and compare slots,
// buses and effects. clipper makes an occupied slot through the normal assignment, while
// storeClipper describes one in a store, so the same effect can be approached from the saving and
// the loading side.
class CFXManagerStateTest : public FXStateFixture {
protected:
    // A clipper put into the slot through the assignment, its threshold set.
    CInsertFX* clipper(int32_t b, int32_t s, float thresholdDb = 0.0f)
    {
        fx().assignEffect(b, s, kClipper);
        CInsertFX* effect = fx().getEffect(b, s);
        // Null is passed on when the assignment made no effect, so that the caller can assert on
        // it.
        if (effect)
            setClipThreshold(effect, thresholdDb);
        return effect;
    }
    void storeClipper(Core::CDataStore& store, int32_t s)
    {
        // The id text is the one key written. The number, gain, bypass and state stay out, so a
        // load has to fall back to defaults for them unless a test adds them.
        store.set_text(("FX_SLOT_" + std::to_string(s) + "_FX_ID_STRING").c_str(), "ID_FX_CLIPPER");
    }
};

TEST_F(CFXManagerStateTest, AnEmptyBusWritesExactlyItsFourKeysAsLittleEndianWords)
{
    struct Row {
        int32_t bus;
        bool bypass;
        bool sendMode;
        int32_t route;
        int32_t editor;
    };
    // The rows give both flags both values and put -1 into route and editor, which has to be
    // written as four 0xff bytes.
    const Row rows[] = {{0, false, false, -1, -1}, {3, true, true, 20, -1}, {6, false, true, 2, 5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bus);
        // These fields are written straight into the record, which permits an editor slot of 5 on
        // a bus that holds no effect. The route goes through its setter.
        bus(row.bus).bypass = row.bypass;
        bus(row.bus).sendMode = row.sendMode;
        bus(row.bus).currentEditorSlot = row.editor;
        fx().setBusRoute(row.bus, row.route);
        Core::CDataStore store;
        store.set_folder("FX_BUS_SETTINGS_%i", row.bus);
        fx().saveBusState(row.bus, &store);
        // The count proves that empty slots leave no keys at all, which the four byte comparisons
        // alone would not show.
        EXPECT_EQ(store.folder_entry_count(), 4);
        EXPECT_EQ(bytesOf(store, "currenteditor"), littleEndian(row.editor));
        EXPECT_EQ(bytesOf(store, "masterbypass"), littleEndian(row.bypass ? 1 : 0));
        EXPECT_EQ(bytesOf(store, "sendmode"), littleEndian(row.sendMode ? 1 : 0));
        EXPECT_EQ(bytesOf(store, "route"), littleEndian(row.route));
    }
}

TEST_F(CFXManagerStateTest, AnOccupiedSlotWritesItsSixKeys)
{
    CInsertFX* effect = clipper(1, 2, -12.0f);
    ASSERT_NE(effect, nullptr);
    fx().setSlotGain(1, 2, 0.75f);
    fx().setSlotBypass(1, 2, true);
    effect->setPresetName("Crunch");
    Core::CDataStore store;
    fx().saveBusState(1, &store);
    // Four keys belong to the bus and six to slot 2; the empty slots add nothing.
    EXPECT_EQ(store.folder_entry_count(), 4 + 6);
    EXPECT_EQ(bytesOf(store, "FX_SLOT_2_FX_ID"), littleEndian(kClipper));
    const std::vector<uint8_t> text = bytesOf(store, "FX_SLOT_2_FX_ID_STRING");
    EXPECT_EQ(std::string(text.begin(), text.end()), "ID_FX_CLIPPER");
    EXPECT_EQ(bytesOf(store, "FX_SLOT_2_BYPASS"), littleEndian(1));
    // Gain is stored as a four byte float in decibels, not as the 0 to 1 value that setSlotGain
    // takes, so the bytes are turned back into a float before comparing.
    const std::vector<uint8_t> gain = bytesOf(store, "FX_SLOT_2_GAIN_DB");
    ASSERT_EQ(gain.size(), 4u);
    float db = 0.0f;
    std::memcpy(&db, gain.data(), 4);
    EXPECT_EQ(db, 6.0f) << "24 x 0.75 - 12";
    const std::vector<uint8_t> name = bytesOf(store, "FX_SLOT_2_PRESETNAME");
    EXPECT_EQ(std::string(name.begin(), name.end()), "Crunch") << "no terminating zero";
    void* chunk = nullptr;
    int32_t size = 0;
    // The state entry must be the effect's own chunk byte for byte, with no header or padding,
    // which is why size and content are both compared.
    effect->getChunk(&chunk, &size);
    const std::vector<uint8_t> state = bytesOf(store, "FX_SLOT_2_STATE");
    ASSERT_EQ(int32_t(state.size()), size);
    EXPECT_EQ(std::memcmp(state.data(), chunk, size_t(size)), 0);
}

TEST_F(CFXManagerStateTest, AStoredGainLoadsClampedAndAnUnusableOneAsZeroDecibels)
{
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        float gain;
    };
    // Copies the bit pattern, so NaN and infinity reach the store unchanged.
    auto word = [](float value) {
        std::vector<uint8_t> out(4);
        std::memcpy(out.data(), &value, 4);
        return out;
    };
    // The loaded gain is (dB + 12) / 24, held within 0 to 1: +6 dB gives 18 / 24 = 0.75, +30 dB
    // gives 1.75 and is cut to 1, and -20 dB falls below 0 and becomes 0. The unusable values end
    // at 0.5, which is 0 dB.
    const Row rows[] = {
        {"+30 dB", word(30.0f), 1.0f},
        {"-20 dB", word(-20.0f), 0.0f},
        {"-12 dB", word(-12.0f), 0.0f},
        {"+6 dB", word(6.0f), 0.75f},
        {"NaN", word(std::numeric_limits<float>::quiet_NaN()), 0.5f},
        {"infinity", word(std::numeric_limits<float>::infinity()), 0.5f},
        {"eight bytes", std::vector<uint8_t>(8, 0x41), 0.5f},
        {"missing", {}, 0.5f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Core::CDataStore store;
        storeClipper(store, 0);
        // The "missing" row leaves the key out altogether instead of storing an entry of length
        // zero.
        if (!row.bytes.empty())
            store.set_data("FX_SLOT_0_GAIN_DB", row.bytes.data(), uint32_t(row.bytes.size()));
        // The slot still holds the effect and gain of the row before. The NaN row follows one that
        // left 0.75, so its 0.5 shows that an unusable gain resets the slot and does not keep the
        // old value.
        fx().loadSlotState(1, 0, &store);
        ASSERT_NE(fx().getEffect(1, 0), nullptr);
        EXPECT_EQ(fx().getSlotGain(1, 0), row.gain);
    }
}

TEST_F(CFXManagerStateTest, FullLoadAloneReadsBypassAndRouteAndBusFiveIsNeverRead)
{
    struct Row {
        const char* name;
        int32_t bus;
        bool fullLoad;
        bool withKeys;
        bool bypass;
        int32_t route;
    };
    // Before each row the bus is bypassed and routed to AUX 2.
    const Row rows[] = {
        {"keys ignored without full load", 2, false, true, true, 20},
        {"keys read with full load", 2, true, true, true, 3},
        {"missing keys, other bus", 2, true, false, false, 0},
        {"missing keys, bus 0", 0, true, false, false, -1},
        {"bus 5", 5, true, true, false, -1},
    };
    // Without a full load the bus keeps route 20 although the store says 3. With a full load the
    // stored keys win, and missing ones turn the bypass off and give route 0, or -1 on bus 0.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fx().setBusRoute(row.bus, 20);
        // Bus 5 starts without bypass, so the false expected afterwards shows that the stored
        // masterbypass of 1 was not taken.
        bus(row.bus).bypass = row.bus != 5;
        Core::CDataStore store;
        if (row.withKeys) {
            putInt(store, "masterbypass", 1);
            putInt(store, "route", 3);
            storeClipper(store, 0);
        }
        fx().loadBusState(row.bus, &store, row.fullLoad);
        EXPECT_EQ(fx().isBusBypassed(row.bus), row.bypass);
        EXPECT_EQ(fx().getBusRoute(row.bus), row.route);
        // Slots are loaded in both modes; fullLoad makes no difference to them. Bus 5 stays empty
        // even though a clipper is stored for it.
        EXPECT_EQ(fx().getEffect(row.bus, 0) != nullptr, row.withKeys && row.bus != 5);
    }
}

TEST_F(CFXManagerStateTest, FourByteKeysOfAnotherSizeCountAsMissing)
{
    // Send mode and route start away from their defaults, so a value that was reset can be told
    // from one that was left alone.
    bus(2).sendMode = true;
    fx().setBusRoute(2, 20);
    Core::CDataStore store;
    // Both arrays begin with a 1, so a reader that ignored the entry's size would switch the flags
    // on and fail the checks below.
    const uint8_t two[2] = {1, 0};
    const uint8_t eight[8] = {1, 0, 0, 0, 1, 0, 0, 0};
    store.set_data("sendmode", two, 2);
    store.set_data("masterbypass", eight, 8);
    // Three bytes are stored here, one short of an integer, so this entry tests a length just
    // below the right one.
    store.set_data("route", eight, 3);
    store.set_data("FX_SLOT_0_FX_ID", eight, 8);
    fx().loadBusState(2, &store, true);
    EXPECT_FALSE(fx().isBusInSendMode(2));
    EXPECT_FALSE(fx().isBusBypassed(2));
    EXPECT_EQ(fx().getBusRoute(2), 0) << "the default of a bus other than 0";
    EXPECT_FALSE(fx().isSlotUsed(2, 0)) << "an id of eight bytes names no effect";
}

TEST_F(CFXManagerStateTest, TheIdTextIsTheStableKeyAndAnIdWithoutAnEffectLeavesTheSlotEmpty)
{
    // Number 19 gets a constructor for this test, so that the row expecting 19 has an effect to
    // make.
    ScopedEffectConstructor equaliser(fx(), 19, [] { return new ProbeEffect(); });
    struct Row {
        const char* name;
        int32_t id;  // stored "FX_SLOT_3_FX_ID"; 0x7fffffff stores none
        const char* text;
        int32_t loaded;
    };
    // The text outranks the number in both directions: 17 with the clipper's text loads the
    // clipper, while the clipper's valid number beside an unknown text loads nothing. The number
    // 16000 is accepted too, but ends up as 19 in the slot.
    const Row rows[] = {
        {"id 17 with the clipper's text", 17, "ID_FX_CLIPPER", kClipper},
        {"a text no row has", kClipper, "ID_FX_CLIPPERS", -1},
        {"text case counts", kClipper, "id_fx_clipper", -1},
        {"the empty slot's text", kClipper, "ID_FX_NONE", -1},
        {"the id alone", kClipper, "", kClipper},
        {"the equaliser's second number alone", 16000, "", 19},
        {"an id without an effect", 50, "", -1},
        {"a negative id", -7, "", -1},
        {"nothing stored", 0x7fffffff, "", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starting from an occupied slot makes an empty result the work of the load and not a
        // leftover from the row before.
        clipper(2, 3);  // the load empties the slot first
        Core::CDataStore store;
        store.set_folder("FX_BUS_SETTINGS_2");
        if (row.id != 0x7fffffff)
            putInt(store, "FX_SLOT_3_FX_ID", row.id);
        store.set_text("FX_SLOT_3_FX_ID_STRING", row.text);
        fx().loadBusState(2, &store, true);
        // An empty slot shows in four places that have to agree: the used state, an effectId of
        // -1, a null effect and the preset name "---".
        EXPECT_EQ(fx().isSlotUsed(2, 3), row.loaded != -1);
        EXPECT_EQ(slot(2, 3).effectId, row.loaded);
        EXPECT_EQ(fx().getEffect(2, 3) != nullptr, row.loaded != -1);
        if (row.loaded == kClipper) {
            EXPECT_STREQ(fx().getEffect(2, 3)->getName(), "Clipper");
            EXPECT_STREQ(fx().getSlotPresetName(2, 3), "CLIPPER");
        } else if (row.loaded == -1) {
            EXPECT_STREQ(fx().getSlotPresetName(2, 3), "---");
        }
    }
}

TEST_F(CFXManagerStateTest, TheEqualisersSecondNumberStoresItsFirstNumberAndText)
{
    ScopedEffectConstructor equaliser(fx(), 19, [] { return new ProbeEffect(); });
    fx().assignEffect(1, 0, 16000);
    ASSERT_NE(fx().getEffect(1, 0), nullptr);
    // The number is already translated when the effect is assigned, so 16000 reaches neither the
    // slot record nor the store, and saving needs no translation of its own.
    EXPECT_EQ(slot(1, 0).effectId, 19);
    EXPECT_STREQ(fx().getSlotPresetName(1, 0), "EQUALIZER");
    Core::CDataStore store;
    fx().saveBusState(1, &store);
    EXPECT_EQ(bytesOf(store, "FX_SLOT_0_FX_ID"), littleEndian(19));
    const std::vector<uint8_t> text = bytesOf(store, "FX_SLOT_0_FX_ID_STRING");
    EXPECT_EQ(std::string(text.begin(), text.end()), "ID_FX_EQUALIZER");
}

TEST_F(CFXManagerStateTest, RouteAndEditorSlotOutsideTheirValuesLoadSafely)
{
    struct Row {
        int32_t bus;
        int32_t route;
        int32_t editor;
        int32_t loadedRoute;
        int32_t loadedEditor;
    };
    // On bus 2 the routes 11 and -5 are refused and become the default 0, while 40 is kept. Route
    // 2 on bus 2 would point the bus at itself and becomes -1, as does route 10 on bus 0. Editor
    // slots 12 and -2 lie outside the bus and become -1.
    const Row rows[] = {
        {2, 11, 12, 0, -1}, {2, -5, -2, 0, -1}, {2, 40, 1, 40, 1}, {2, 2, 1, -1, 1}, {0, 10, 1, -1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "route " << row.route << ", editor " << row.editor);
        Core::CDataStore store;
        putInt(store, "route", row.route);
        putInt(store, "currenteditor", row.editor);
        // Slot 1 is filled so that the rows selecting editor 1 have an effect whose editor can be
        // shown.
        storeClipper(store, 1);
        fx().loadBusState(row.bus, &store, true);
        EXPECT_EQ(fx().getBusRoute(row.bus), row.loadedRoute);
        EXPECT_EQ(fx().getCurrentEditorSlot(row.bus), row.loadedEditor);
        EXPECT_EQ(fx().getVisibleEditorSlot(row.bus), row.loadedEditor);
    }
}

TEST_F(CFXManagerStateTest, TheStoredEditorSlotIsSelectedAndShownInTheListView)
{
    Merra::CFrame frame(Merra::CRect(0, 0, 400, 300));
    auto* view = new Merra::CViewContainer(Merra::CRect(0, 0, 300, 200));
    frame.addView(view);
    // The list view is registered before the loads, because the test expects loadBusState itself
    // to put the selected editor into it.
    fx().setListView(1, view);
    // Going from 3 to none to 1 makes each load replace the previous selection. The last value
    // matters as well: the calls after the loop rely on slot 1 being the one shown.
    for (int32_t editor : {3, -1, 1}) {
        SCOPED_TRACE(editor);
        Core::CDataStore store;
        putInt(store, "currenteditor", editor);
        storeClipper(store, 1);
        storeClipper(store, 3);
        // No full load is asked for, so this also shows that the editor slot is read in that mode,
        // unlike bypass and route.
        fx().loadBusState(1, &store, false);
        EXPECT_EQ(fx().getCurrentEditorSlot(1), editor);
        for (int32_t s = 0; s < CFXManager::kNumSlots; ++s)
            EXPECT_EQ(slot(1, s).editorVisible, s == editor) << s;
        for (int32_t s : {1, 3}) {
            CFXGenericEditor* shown = testsupport::fxEditorOf(fx().getEffect(1, s));
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(view->isChild(shown), s == editor) << s;
        }
    }
    // Choosing the shown slot again keeps its editor in the view.
    fx().selectEditorSlot(1, 1);
    fx().selectEditorSlotWithView(1, 1, view);
    EXPECT_TRUE(view->isChild(testsupport::fxEditorOf(fx().getEffect(1, 1))));
    // The fixture's manager outlives the local frame, so the view is taken back before the frame
    // is destroyed.
    fx().setListView(1, nullptr);
}

TEST_F(CFXManagerStateTest, AStoredBypassReachesTheSlotOnlyAndItsLatencyStillCounts)
{
    // The limiter's number makes an effect with a fixed latency of 100, which lets the bus latency
    // tell whether the slot is being counted.
    ScopedEffectConstructor limiter(fx(), 16, [] { return new LatencyEffect(100); });
    Core::CDataStore store;
    store.set_text("FX_SLOT_0_FX_ID_STRING", "ID_FX_LIMITER");
    putInt(store, "FX_SLOT_0_BYPASS", 1);
    fx().loadBusState(1, &store, true);
    CInsertFX* effect = fx().getEffect(1, 0);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(fx().isSlotBypassed(1, 0));
    EXPECT_FALSE(effect->getBypass()) << "the effect itself stays on";
    EXPECT_EQ(bus(1).latency, 100);
    // The slot is bypassed already, so this call changes no flag. It must still work out the bus
    // latency again, which drops from 100 to 0.
    fx().setSlotBypass(1, 0, true);
    EXPECT_EQ(bus(1).latency, 0) << "the next bypass change catches up";
}

// Every bus's latency figures and delay lengths, and the main output's latency.
std::vector<int32_t> delayPicture(CFXManager& host)
{
    // Everything goes into one flat vector so that a single comparison covers it: the output
    // latency first, then six numbers per bus. A difference at index i > 0 belongs to bus (i - 1)
    // / 6, so index 7 is the latency of bus 1.
    std::vector<int32_t> out{host.getOutputLatency()};
    for (int32_t b = 0; b < CFXManager::kNumBuses; ++b) {
        const FXBusRecord& record = *host.getBusRecord(b);
        out.insert(out.end(), {record.latency, record.alignment, record.arrive, record.inputDelay.wrapLimit,
                               record.alignDelay.wrapLimit, record.directDelay.wrapLimit});
    }
    return out;
}

TEST_F(CFXManagerStateTest, ABusLoadLeavesTheDelaysAFreshHostsLoadOfTheSameBusGives)
{
    struct Row {
        const char* name;
        std::vector<int32_t> latencySlots;
        int32_t bypassedSlot;
        int32_t expectedLatency;
    };
    // The last row expects 200, not 100: a bypass that comes from the store does not take the
    // slot's latency out of the sum during the load.
    const Row rows[] = {{"no effects", {}, -1, 0},
                        {"first slot", {0}, -1, 100},
                        {"last slot", {CFXManager::kNumSlots - 1}, -1, 100},
                        {"two slots, one stored bypassed", {2, 5}, 5, 200}};
    // The second core serves as the reference. Its bus 2 is empty before each load, so its delays
    // come from the stored bus and not from earlier contents.
    CQuorvel freshCore(nullptr);
    CFXManager& fresh = *freshCore.getDispatcher()->getFXManager();
    ScopedEffectConstructor limiter(fx(), 16, [] { return new LatencyEffect(100); });
    ScopedEffectConstructor freshLimiter(fresh, 16, [] { return new LatencyEffect(100); });
    // Both hosts get the same active buses and the same route from bus 3 to 2. Any difference
    // between their delays then comes from what bus 2 held before the load.
    for (CFXManager* host : {&fx(), &fresh}) {
        for (int32_t b : {2, 3, 4})
            host->setBusActive(b, true);
        host->setBusRoute(3, 2);
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // What the bus held before the load must leave no trace in the delays.
        fx().assignEffect(2, 1, 16);
        // None of the rows stores anything in slots 1 and 6, so an effect that survived the load
        // would add its 100 to the bus latency and be noticed.
        fx().assignEffect(2, 6, 16);
        fx().assignEffect(4, 0, 16);
        // Bus 4 carries the same latency on both hosts, which gives the alignment of the other
        // buses something to be measured against.
        fresh.assignEffect(4, 0, 16);
        Core::CDataStore store;
        for (int32_t s : row.latencySlots) {
            store.set_text(("FX_SLOT_" + std::to_string(s) + "_FX_ID_STRING").c_str(), "ID_FX_LIMITER");
            if (s == row.bypassedSlot)
                putInt(store, ("FX_SLOT_" + std::to_string(s) + "_BYPASS").c_str(), 1);
        }
        putInt(store, "route", 0);
        fx().loadBusState(2, &store, true);
        fresh.loadBusState(2, &store, true);
        EXPECT_EQ(bus(2).latency, row.expectedLatency);
        EXPECT_EQ(delayPicture(fx()), delayPicture(fresh));
        // The reference alone is emptied between rows. The host under test keeps the loaded
        // effects, so each of its loads has to clear a used bus.
        for (int32_t s = 0; s < CFXManager::kNumSlots; ++s)
            fresh.removeEffect(2, s);
    }
}

TEST_F(CFXManagerStateTest, AStoredPresetNameOfAnyLengthLoadsSafely)
{
    const std::string name(100000, 'n');
    Core::CDataStore store;
    storeClipper(store, 0);
    // The name is stored by length without a terminating zero. The loaded copy is cut to
    // kPresetNameBytes - 1 characters, which leaves room for the terminator.
    store.set_data("FX_SLOT_0_PRESETNAME", name.data(), uint32_t(name.size()));
    store.set_text("FX_SLOT_1_FX_ID_STRING", name.c_str());
    const uint8_t garbage[3] = {0xff, 0x00, 0x7f};
    storeClipper(store, 2);
    store.set_data("FX_SLOT_2_STATE", garbage, 3);
    fx().loadBusState(1, &store, true);
    ASSERT_NE(fx().getEffect(1, 0), nullptr);
    EXPECT_EQ(std::string(fx().getEffect(1, 0)->getPresetName()), name.substr(0, CInsertFX::kPresetNameBytes - 1));
    // The slot's preset name is separate from the one kept in the effect: the long text reaches
    // the effect, while the slot shows the clipper's name.
    EXPECT_STREQ(fx().getSlotPresetName(1, 0), "CLIPPER");
    EXPECT_FALSE(fx().isSlotUsed(1, 1)) << "an id text that long names no row";
    ASSERT_NE(fx().getEffect(1, 2), nullptr) << "a chunk the effect cannot use is its own matter";
}

TEST_F(CFXManagerStateTest, ADamagedStoredBusLoadsWhatIsSoundAndNothingElse)
{
    clipper(1, 0, -6.0f);
    clipper(1, 4, -9.0f);
    fx().setSlotGain(1, 4, 0.25f);
    Core::CDataStore store;
    store.set_compress(true);
    fx().saveBusState(1, &store);
    const std::vector<uint8_t> whole = serialised(store);
    const size_t steps = 24;
    for (size_t i = 0; i <= steps; ++i) {
        // Multiplying before dividing makes the last cut equal the full size. With 100 bytes, 100
        // * 24 / 24 is 100, whereas 100 / 24 * 24 would stop at 96. The first cut has no bytes at
        // all.
        const size_t cut = whole.size() * i / steps;
        SCOPED_TRACE(cut);
        Core::CDataStore damaged;
        damaged.load_from_memory(whole.data(), uint32_t(cut));
        fx().loadBusState(1, &damaged, true);
        // How much survives a given cut is left open. What must hold is that a slot counts as used
        // exactly when it has an effect.
        for (int32_t s = 0; s < CFXManager::kNumSlots; ++s)
            EXPECT_EQ(fx().isSlotUsed(1, s), fx().getEffect(1, s) != nullptr) << s;
    }
    // The intact bytes are loaded last, into a bus that went through all the damaged loads, to
    // show that none of them left something behind that spoils a good one.
    Core::CDataStore sound;
    sound.load_from_memory(whole.data(), uint32_t(whole.size()));
    fx().loadBusState(1, &sound, true);
    ASSERT_NE(fx().getEffect(1, 4), nullptr);
    EXPECT_NEAR(clipThreshold(fx().getEffect(1, 4)), -9.0f, 1e-4f);
    // The gain can be compared exactly because 0.25 is stored as -6 dB and comes back as 6 / 24;
    // the threshold gets a small tolerance instead.
    EXPECT_EQ(fx().getSlotGain(1, 4), 0.25f);
}

TEST_F(CFXManagerStateTest, SavingLoadingAndSavingTheTreeGivesTheSameBytes)
{
    // The settings are spread on purpose: effects on bus 1 and the send bus 7, a gain, a slot
    // bypass, a preset name, a route with bus bypass on an empty bus, a send mode and a selected
    // editor. A kind of key lost in the round trip then changes the bytes.
    clipper(1, 0, -12.0f);
    clipper(1, 5, -3.0f);
    fx().setSlotGain(1, 5, 0.625f);
    fx().setSlotBypass(1, 5, true);
    fx().getEffect(1, 5)->setPresetName("Soft");
    clipper(7, 2, -8.0f);
    fx().setBusRoute(3, 20);
    fx().setBusBypass(3, true);
    bus(4).sendMode = true;
    fx().selectEditorSlotWithView(1, 5, nullptr);
    Core::CDataStore first;
    fx().writePresetTree(&first);
    const std::vector<uint8_t> written = serialised(first);

    CQuorvel other(nullptr);
    CFXManager& copy = *other.getDispatcher()->getFXManager();
    Core::CDataStore read;
    read.load_from_memory(written.data(), uint32_t(written.size()));
    copy.readPresetTree(&read);
    Core::CDataStore second;
    copy.writePresetTree(&second);
    // Equal bytes cover every key the tree writes, including those not looked at by name below.
    EXPECT_EQ(serialised(second), written);
    ASSERT_NE(copy.getEffect(1, 0), nullptr);
    // The copy must own an effect of its own; the same pointer would mean that two cores share
    // one.
    EXPECT_NE(copy.getEffect(1, 0), fx().getEffect(1, 0));
    EXPECT_NEAR(clipThreshold(copy.getEffect(1, 0)), -12.0f, 1e-4f);
    EXPECT_EQ(copy.getCurrentEditorSlot(1), 5);
    EXPECT_EQ(copy.getBusRoute(3), 20);
}

TEST_F(CFXManagerStateTest, TheHostsStateCarriesTheEffectsAndTheyAreHeardAsStored)
{
    // Default settings: a 0.9 sine passes the clipper's 0 dB threshold unchanged.
    clipper(1, 0, 0.0f);
    EXPECT_NEAR(renderedPeak(fx(), 1, 0.9f), 0.9f, 2e-3f);
    setClipThreshold(fx().getEffect(1, 0), -12.0f);
    fx().setSlotGain(1, 0, 0.25f);  // -6 dB
    void* data = nullptr;
    const int32_t size = core.getChunk(&data);
    // The state is copied into a vector, so the blob stays as it was whatever the first core does
    // with its own buffer.
    const std::vector<uint8_t> blob(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);

    CQuorvel restored(nullptr);
    // The restore goes through the whole bracket of beginSetChunk, setChunk and endSetChunk, and
    // the effects are looked at after the last call.
    restored.beginSetChunk();
    restored.setChunk(blob.data(), int32_t(blob.size()));
    restored.endSetChunk();
    CFXManager& host = *restored.getDispatcher()->getFXManager();
    ASSERT_NE(host.getEffect(1, 0), nullptr);
    EXPECT_EQ(host.getSlotGain(1, 0), 0.25f);
    // The clip level of -12 dB, then -6 dB of slot gain; the gain ramp has ended after the
    // first blocks left out of the measure.
    const float expected = std::pow(10.0f, -12.0f / 20.0f) * std::pow(10.0f, -6.0f / 20.0f);
    // The two factors are about 0.251 and 0.501, so the peak should be near 0.126, or -18 dB. The
    // input of 0.9 lies well above the clip level, so the threshold and the gain must both have
    // been restored to reach it.
    EXPECT_NEAR(renderedPeak(host, 1, 0.9f, 12, 4), expected, 2e-3f);
}

// ---- Bus modules' copies ----------------------------------------------------------------------

TEST_F(CFXManagerStateTest, ABusCopyKeepsOrDropsTheRouteAsTheBusesAsk)
{
    clipper(0, 1, -7.0f);
    fx().setBusRoute(3, 20);
    // The count is taken first because earlier steps may have sent the same message; the copy is
    // expected to add exactly one.
    const int32_t before = testsupport::coreMessages(core).count(Notify::PresetChanged);
    fx().getBusModule(3)->copyFrom(fx().getBusModule(0));
    EXPECT_EQ(fx().getBusRoute(3), 20) << "a copy of the master bus keeps the bus's own route";
    ASSERT_NE(fx().getEffect(3, 1), nullptr);
    EXPECT_NE(fx().getEffect(3, 1), fx().getEffect(0, 1));
    EXPECT_NEAR(clipThreshold(fx().getEffect(3, 1)), -7.0f, 1e-4f);
    EXPECT_EQ(testsupport::coreMessages(core).count(Notify::PresetChanged), before + 1);

    clipper(3, 6, -2.0f);
    // Bus 3 has route 20 at this point, yet bus 0 must stay at -1: the master bus takes the
    // effects of another bus but not its route.
    fx().getBusModule(0)->copyFrom(fx().getBusModule(3));
    EXPECT_EQ(fx().getBusRoute(0), -1);
    ASSERT_NE(fx().getEffect(0, 6), nullptr);
    EXPECT_NEAR(clipThreshold(fx().getEffect(0, 6)), -2.0f, 1e-4f);

    fx().setBusRoute(2, 20);
    fx().getBusModule(2)->copyFrom(fx().getBusModule(3));
    EXPECT_EQ(fx().getBusRoute(2), 20) << "another bus's copy brings its route";

    auto* probe = new ProbeEffect();
    fxtest::placeEffect(fx(), 5, 0, probe, kClipper);
    // The route is set directly to 0 so that the -1 expected afterwards has to come from the copy.
    bus(5).route = 0;
    fx().getBusModule(5)->copyFrom(fx().getBusModule(3));
    EXPECT_EQ(fx().getBusRoute(5), -1);
    // Comparing pointers shows that the probe was neither replaced nor rebuilt. Slot 1 is checked
    // as well because the source bus has an effect there that must not arrive.
    EXPECT_EQ(fx().getEffect(5, 0), probe) << "bus 5 takes nothing but the main output";
    EXPECT_EQ(fx().getEffect(5, 1), nullptr);
}

TEST_F(CFXManagerStateTest, ASendCopyMakesTheSourcesKindWithItsChunkUnderTheNewName)
{
    clipper(7, 1, -9.0f);
    // Sends are the slots of bus 7, so copying send 1 to send 4 fills slot 4 there. The displayed
    // name counts from 1, hence "SFX5".
    fx().getSendModule(4)->copyFrom(fx().getSendModule(1));
    CInsertFX* copied = fx().getEffect(7, 4);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, fx().getEffect(7, 1));
    EXPECT_STREQ(fx().getSendModule(4)->getName(), "SFX5: Clipper");
    EXPECT_NEAR(clipThreshold(copied), -9.0f, 1e-4f);
    EXPECT_TRUE(copied->isSendMode());
    // The clipper's editor has its send layout: no mix pair.
    auto* editor = dynamic_cast<Merra::CFXClipperEditor*>(copied->getEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getMixDial(), nullptr);
    // The copy must carry the place it was put into, not the source's slot 1.
    EXPECT_EQ(copied->getSlotIndex(), 4);
    EXPECT_EQ(copied->getBusIndex(), 7);

    // The pointer is kept so that the next two copies can be shown to leave the very same effect
    // in place, not an equal one made anew.
    CInsertFX* source = fx().getEffect(7, 1);
    fx().getSendModule(1)->copyFrom(fx().getSendModule(1));
    EXPECT_EQ(fx().getEffect(7, 1), source) << "a send copied onto itself stays";
    fx().getSendModule(1)->copyFrom(fx().getSendModule(6));
    EXPECT_EQ(fx().getEffect(7, 1), source) << "an empty source changes nothing";
}

TEST_F(CFXManagerStateTest, AnEffectCopiedOntoItsOwnSlotKeepsItsSettings)
{
    clipper(2, 3, -11.0f);
    // Source and target are the same slot, so the settings have to outlive any replacement of the
    // effect. The pointer is not compared, which leaves the effect free to be a new one.
    fx().copyEffectToSlot(2, 3, 2, 3);
    ASSERT_NE(fx().getEffect(2, 3), nullptr);
    EXPECT_NEAR(clipThreshold(fx().getEffect(2, 3)), -11.0f, 1e-4f);
    // The source gain is moved away from 0.5, so the 0.5 found in the target slot is clearly the
    // default and not a copied value.
    fx().setSlotGain(2, 3, 0.9f);
    fx().copyEffectToSlot(2, 3, 4, 0);
    EXPECT_NEAR(clipThreshold(fx().getEffect(4, 0)), -11.0f, 1e-4f);
    EXPECT_EQ(fx().getSlotGain(4, 0), 0.5f) << "gain is not copied";
}

}  // namespace
