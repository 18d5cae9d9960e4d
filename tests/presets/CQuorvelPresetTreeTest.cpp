/*
 * Checks that a preset's state survives being packed as a tree and read into a core, and how the
 * reader treats older, newer, partial and damaged trees. Blobs come from writeBlob or from
 * hand-made stores, and most enter through load, which sets the load kind that decides what stays
 * untouched. A fake module set logs the order of module calls, while the later tests render notes
 * and compare samples to find state left by an earlier load. The init preset's path and cache are
 * shared by the engines, so a test that changes them puts them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "CORE/ThreadFunctions.h"
#include "framework/IPluginParameter.h"
#include "source/content/CExpansionManager.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/fx/CFXManager.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/CConfigStore.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/StoredValue.h"
#include "engine/CoreProcessTestSupport.h"
#include "framework/MidiRecord.h"
#include "support/ContentLocation.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"
#include "support/editor/RecordingEditorLayer.h"

using enginetest::EngineTestHarness;

namespace {

// The names are indexed by the enum's value, so their order has to follow PresetModule, and a new
// module needs a name here. They appear in the fake's folders and in its log lines.
const char* moduleName(PresetModule module)
{
    static const char* const kNames[] = {"osc",   "amp", "filter", "masterFilter", "env",   "lfo",    "arp",
                                         "pitch", "shaper", "drumKit", "modEnv", "gate", "mixer", "drumSeq"};
    return kNames[static_cast<int32_t>(module)];
}

// Modules that write one marker key each and log every call; a load logs whether its marker
// came back.
class FakeModules : public IPresetModules {
public:
    void saveModule(PresetModule module, int32_t index, Core::CDataStore* store) override
    {
        store->set_folder("fake/%s%i", moduleName(module), index);
        // The marker depends on the index: arp 3 writes 1003. The load below accepts just that
        // value, so reading another instance's folder, or none, is logged as "(no marker)".
        putStoredInt(store, "marker", 1000 + index);
        log("save " + name(module, index));
    }
    void loadModule(PresetModule module, int32_t index, Core::CDataStore* store) override
    {
        store->set_folder("fake/%s%i", moduleName(module), index);
        int32_t marker = 0;
        const bool found = getStoredInt(store, "marker", &marker) && marker == 1000 + index;
        log("load " + name(module, index) + (found ? "" : " (no marker)"));
        // The hook runs after the log line is stored and its lock released, so a hook may block
        // for a while without holding up other users of the log.
        if (onLoad)
            onLoad(module, index);
    }
    void saveModuleStates(Core::CDataStore* /*store*/) override { log("save keeper"); }
    // Stands for the stored activity states: active is overwritten with activeAfterLoad. An
    // oscillator switched on beforehand, such as 3, therefore changes state during the load and
    // has to be reported as deactivated.
    void loadModuleStates(Core::CDataStore* /*store*/) override
    {
        log("load keeper");
        for (int32_t i = 0; i < 8; ++i)
            active[i] = activeAfterLoad[i];
    }
    bool isOscillatorActive(int32_t osc) override { return active[osc]; }
    void oscillatorActivityChanged(int32_t osc, bool on) override
    {
        log(std::string(on ? "activated osc" : "deactivated osc") + std::to_string(osc));
    }
    void unlinkModulator(int32_t /*osc*/) override {}
    void releaseStackSlots(int32_t osc) override { log("releaseStackSlots osc" + std::to_string(osc)); }
    void loadOscillatorParameters(int32_t osc, Core::CDataStore* /*store*/) override
    {
        log("load parameters osc" + std::to_string(osc));
    }
    void setArpQuantize(int32_t arp, int32_t quantize) override { quantizeOf[arp] = quantize; }
    void activateDrumKit() override { log("activate drumKit"); }
    // A fixed code that the order test expects to find in the eighth arpeggiator's key settings
    // after a load.
    int32_t getDrumSyncTrigger() override { return 0x617270; }

    // Hands out the lines logged since the last call and leaves the list empty, so each check sees
    // the calls of its own load or save.
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> guard(mutex);
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }

    bool active[8] = {true, true, false, false, false, false, false, false};
    bool activeAfterLoad[8] = {true, true, false, false, false, false, false, false};
    // The quantize value last sent to each arpeggiator, kept apart from the log so that these
    // calls do not appear in the expected order.
    int32_t quantizeOf[8] = {};
    std::function<void(PresetModule, int32_t)> onLoad;

private:
    static std::string name(PresetModule module, int32_t index) { return moduleName(module) + std::to_string(index); }
    void log(const std::string& line)
    {
        std::lock_guard<std::mutex> guard(mutex);
        calls.push_back(line);
    }

    // Guards calls, since a file load logs from a background thread while the test thread may log
    // or take.
    std::mutex mutex;
    std::vector<std::string> calls;
};

// Returns the holder's blob as a vector of its own, so the results of several writes can be kept
// and compared.
std::vector<uint8_t> writeBlob(CQuorvelPreset& presets)
{
    void* data = nullptr;
    int32_t size = 0;
    presets.writePresetData(&data, &size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// A tree of a few root keys, in the blob form.
std::vector<uint8_t> smallTree(const std::vector<std::pair<std::string, std::string>>& rootTexts,
                               void (*more)(Core::CDataStore*) = nullptr)
{
    // Scrambling and compression are switched on before saving, which gives the form that
    // setDataChunk is fed. The root is chosen by an empty folder name passed through a format. The
    // callback more is a plain function pointer, so a lambda given here cannot capture.
    Core::CDataStore store(0);
    store.set_scramble(true);
    store.set_compress(true);
    store.set_folder("%s", "");
    for (const auto& [key, text] : rootTexts)
        putStoredString(&store, key.c_str(), text);
    if (more)
        more(&store);
    void* data = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&data, &size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// A tag list of the tree: what tells a load that was applied from one that was not.
std::vector<uint8_t> taggedTree(const char* version, const char* tag)
{
    std::vector<std::pair<std::string, std::string>> keys;
    // A null version leaves the key out, while an empty text still writes it; the version test
    // needs both cases.
    if (version)
        keys.emplace_back("version_string", version);
    std::vector<uint8_t> blob = smallTree(keys);
    Core::CDataStore store(0);
    store.set_scramble(true);
    store.set_compress(true);
    store.load_from_memory(blob.data(), static_cast<uint32_t>(blob.size()));
    store.set_folder("%s", "");
    // The tag list is stored as a field of exactly 2048 bytes with zeros after the text. An
    // ordinary short string would not do: the reader counts a list of another size as missing, as
    // the test with hostile trees shows.
    char field[2048] = {};
    std::snprintf(field, sizeof field, "%s", tag);
    store.set_data("tag_list", field, sizeof field);
    void* data = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&data, &size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// Loads a blob on the calling thread, as the false argument asks, so a caller can check the result
// straight away even for kind 0. The kind is set back to 1 afterwards, and a later direct
// setDataChunk starts from there.
bool load(CQuorvelPreset& presets, const std::vector<uint8_t>& blob, int32_t kind = 1)
{
    presets.loadKind = kind;
    const bool result = presets.setDataChunk(blob.data(), static_cast<int32_t>(blob.size()), false);
    presets.loadKind = 1;
    return result;
}

// Makes the file the init preset, starting from an empty cache.
void useInitPreset(const std::filesystem::path& file, const std::vector<uint8_t>& blob)
{
    // The file is written and closed before the setting names it, and the cache is dropped last,
    // so the next use of the init preset reads this file and not an earlier one.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(blob.data()), std::streamsize(blob.size()));
    CConfigStore::getValue("DefaultPreset") = file.string();
    CQuorvelPreset::releaseInitPresetCache();
}

float normalized(CQuorvel& core, int32_t kind, int32_t index)
{
    return static_cast<float>(core.getModuleParameter(kind, 0, index)->getNormalized());
}

class CQuorvelPresetTreeTest : public ::testing::Test {
protected:
    CQuorvelPreset& presets() { return engine.presets(); }
    CQuorvel& core() { return engine.core(); }
    CQuorvelEditor& editor() { return *core().getQuorvelEditor(); }
    // A folder expansion with the id and name, scanned: its root.
    std::string installExpansion(int64_t id, const std::string& name)
    {
        // The returned root lets a test build file paths inside the expansion, and the scan makes
        // the id known before the test goes on.
        const std::string root =
            location.folderExpansion(name + ".qvxp", testsupport::ContentLocation::expansionInfo(id, name));
        location.scan();
        return root;
    }

    testsupport::ContentLocation location;
    EngineTestHarness engine;
};

// Everything the holder and the core keep in the tree, set to values away from the defaults.
void fillState(EngineTestHarness& engine)
{
    CQuorvelPreset& p = engine.presets();
    CQuorvel& core = engine.core();
    p.setPresetName("Glass Pad");
    p.setTagList("pad,bright");
    p.setArtist("KD");
    p.setComment("two\nlines");
    p.voiceLimit = 24;
    p.presetOrigin = "#ID#5/Presets/Glass.qrvl";
    for (int32_t i = 0; i < 5; ++i)
        p.setMacroName(i, ("Knob" + std::to_string(i)).c_str());
    // The macro buttons are radio buttons here: the second stays off.
    for (int32_t g = 0; g < 6; ++g)
        p.globalParams[g] = g == 5 ? 0.0f : float(g + 3) / 64.0f;
    // The trance gates keep the shuffle they were given and store it with their settings.
    core.applyMacroValue(0);
    for (int32_t m = 0; m < 3; ++m)
        p.mixerParams[m] = float(m + 40) / 64.0f;
    // The gain is set as text; the holder stores the text, and the core's linear gain follows from
    // it.
    core.setMasterGain("+2dB");
    core.setDrumKitMidiOffStops(false);
    core.applyMacroButtonSpecial(true);
    core.oscSoloMute[2].solo = true;
    core.oscSoloMute[5].mute = true;
    core.drumSoloMute[11].mute = true;
    core.drumSoloMute[0].solo = true;
    core.setKeytrackCenterNote(60);
    core.setKeytrackLowNote(12);
    core.setKeytrackHighNote(100);
    core.getModSourceController()->setMappedToModWheel(7, true);
    core.getModSourceController()->setMappedToModWheel(CMidiModSourceController::kAftertouchCode, true);
    // Controller 1 is tied to one module parameter. The round trip looks for exactly one target
    // under this controller and compares the parameter itself.
    core.getMidiControllerMap()->assignQuorvelParam(1, core.getModuleParam(3, 0, 12));
    const int32_t mixerTab = 6;
    Merra::storeEditorState(core.getQuorvelEditor(), &mixerTab, "MAIN_TAB_STATE");
    p.setArpQuantize(2);
    p.expansionNames[9] = "Nine";

    CModHandler& matrix = engine.matrix();
    mod_slot_description_t slot{};
    // Source and target are looked up in this engine's matrix, as the slot holds pointers to its
    // entries. The reading core finds its own entries, so the round trip compares the source's
    // name and not its address.
    slot.source = matrix.findSourceByName("MMX_Macro 1");
    slot.target = matrix.findTarget(kModKindMacro, 0, 1);
    slot.strength = 0.5f;
    slot.mode = 1;
    slot.state = 1;
    const int32_t n = matrix.assignSlotFromRecord(slot);
    // A negative index means that no slot was free or fitting, and the lines below would then use
    // a slot that is not there.
    ASSERT_GE(n, 0);
    libFX::NPoint point{};
    point.timeMs = 0.25;
    point.level = 0.75f;
    // The extra point makes the shape differ from a default one. The points are updated after the
    // insertion, and the route table is rebuilt last, from the finished slot.
    matrix.getSlot(n)->shape->insertPoint(-1, point);
    matrix.getSlot(n)->shape->updateAllPoints();
    matrix.rebuildRouteTable();
}

TEST_F(CQuorvelPresetTreeTest, AFullStateReadBackRestoresTheHolderAndTheCoreAndWritesTheSameBytes)
{
    installExpansion(5, "Five");
    fillState(engine);
    const std::vector<uint8_t> first = writeBlob(presets());

    // A separate engine reads the blob, so a value that shows up here came through the tree and
    // not from memory left in the first one.
    EngineTestHarness second;
    CQuorvelPreset& p = second.presets();
    // Only the states the editor has are restored: the centre tabs were built.
    const int32_t firstTab = 0;
    Merra::storeEditorState(second.core().getQuorvelEditor(), &firstTab, "MAIN_TAB_STATE");
    ASSERT_TRUE(load(p, first));
    CQuorvel& core = second.core();
    EXPECT_STREQ(p.presetName, "Glass Pad");
    EXPECT_STREQ(p.tagList, "pad,bright");
    EXPECT_STREQ(p.artist, "KD");
    EXPECT_STREQ(p.comment, "two\nlines");
    EXPECT_EQ(p.voiceLimit, 24);
    EXPECT_EQ(core.getVoiceLimit(), 24);
    EXPECT_EQ(p.presetOrigin, "#ID#5/Presets/Glass.qrvl");
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_STREQ(p.macroNames[i], ("Knob" + std::to_string(i)).c_str());
    for (int32_t g = 0; g < 6; ++g)
        EXPECT_FLOAT_EQ(p.globalParams[g], g == 5 ? 0.0f : float(g + 3) / 64.0f) << g;
    for (int32_t m = 0; m < 3; ++m)
        EXPECT_FLOAT_EQ(p.mixerParams[m], float(m + 40) / 64.0f) << m;
    EXPECT_EQ(p.getMasterGainText(), "+2dB");
    // +2 dB is 10^(2/20), about 1.2589 as a linear factor.
    EXPECT_NEAR(core.getMasterGain(), std::pow(10.0, 2.0 / 20.0), 1e-5);
    EXPECT_FALSE(p.drumKitMidiOffMode);
    EXPECT_TRUE(core.getMacroButtonSpecial());
    EXPECT_TRUE(core.oscSoloMute[2].solo);
    EXPECT_TRUE(core.oscSoloMute[5].mute);
    // A restored mute has to reach the dispatcher and not just the button state. Oscillator 2,
    // which is soloed, must not come out muted.
    EXPECT_TRUE(second.dispatcher().isGeneratorMuted(5));
    EXPECT_FALSE(second.dispatcher().isGeneratorMuted(2));
    EXPECT_TRUE(core.drumSoloMute[11].mute);
    EXPECT_TRUE(second.dispatcher().isDrumSlotMuted(11));
    EXPECT_TRUE(core.drumSoloMute[0].solo);
    EXPECT_EQ(core.getKeytrackCenterNote(), 60);
    EXPECT_EQ(core.getKeytrackLowNote(), 12);
    EXPECT_EQ(core.getKeytrackHighNote(), 100);
    EXPECT_TRUE(core.getModSourceController()->isMappedToModWheel(7));
    EXPECT_FALSE(core.getModSourceController()->isMappedToModWheel(8));
    EXPECT_TRUE(core.getModSourceController()->isMappedToModWheel(CMidiModSourceController::kAftertouchCode));
    ASSERT_EQ(core.getMidiControllerMap()->getTargets(1).size(), 1u);
    EXPECT_EQ(core.getMidiControllerMap()->getTargets(1)[0].hostParameter, core.getModuleParam(3, 0, 12));
    // The -1 cannot be mistaken for the stored tab, so a state that was not restored would show.
    int32_t tab = -1;
    Merra::restoreEditorState(core.getQuorvelEditor(), &tab, "MAIN_TAB_STATE");
    EXPECT_EQ(tab, 6);
    EXPECT_EQ(p.arpQuantize, 2);
    // The one entry is 9, planted by fillState. The origin in expansion 5 adds no entry of its
    // own.
    ASSERT_EQ(p.expansionNames.size(), 1u);
    EXPECT_EQ(p.expansionNames.at(9), "Nine");
    const mod_slot_t* slot = second.matrix().getSlot(0);
    ASSERT_NE(slot->source, nullptr);
    ASSERT_NE(slot->target, nullptr);
    EXPECT_STREQ(slot->source->name, "MMX_Macro 1");
    EXPECT_FLOAT_EQ(slot->strength, 0.5f);
    EXPECT_EQ(slot->mode, 1);
    // The count is compared with the writer's slot, which includes the inserted point.
    EXPECT_EQ(slot->shape->numPoints, engine.matrix().getSlot(0)->shape->numPoints);
    EXPECT_EQ(p.loadSteps.load(), CQuorvelPreset::kLoadSteps);
    EXPECT_FLOAT_EQ(p.getLoadProgress(), 1.0f);
    EXPECT_FALSE(p.loadRunning.load());
    EXPECT_FALSE(core.isLoading());

    // A fresh core's first tree is not yet settled by the modules' own readers (a pitch module
    // names its empty preset "Default", the keeper activates the envelope linked to a filter);
    // from the first load on, save, load, save gives the same bytes.
    const std::vector<uint8_t> settled = writeBlob(p);
    ASSERT_TRUE(load(p, settled));
    EXPECT_EQ(writeBlob(p), settled);

    // The tree written into a store of the caller's own and packed as the holder packs it.
    Core::CDataStore own(0);
    // The same two settings as the holder's own packing; with others the bytes could not match.
    own.set_scramble(true);
    own.set_compress(true);
    p.writePresetTree(&own);
    void* packed = nullptr;
    uint32_t packedSize = 0;
    own.save_to_memory(&packed, &packedSize);
    const auto* packedBytes = static_cast<const uint8_t*>(packed);
    EXPECT_EQ(std::vector<uint8_t>(packedBytes, packedBytes + packedSize), settled);
}

TEST_F(CQuorvelPresetTreeTest, AnOriginOutsideTheExpansionsIsWrittenEmptyAndKeepsTheReadersOrigin)
{
    const std::string five = installExpansion(5, "Five");
    const struct {
        std::string origin;
        const char* afterLoad;  // in a core whose origin was "kept"
    } kRows[] = {
        {five + "/Leads/A.qrvl", "#ID#5/Leads/A.qrvl"},
        {"/elsewhere/A.qrvl", "kept"},
        {five + "/../x.qrvl", "kept"},
        {"#ID#77/B.qrvl", "#ID#77/B.qrvl"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.origin);
        presets().presetOrigin = row.origin;
        const std::vector<uint8_t> blob = writeBlob(presets());
        EngineTestHarness other;
        // The reading core starts with an origin of its own. An empty stored origin leaves it
        // alone, which tells "nothing stored" from "stored and applied".
        other.presets().presetOrigin = "kept";
        ASSERT_TRUE(load(other.presets(), blob));
        EXPECT_EQ(other.presets().presetOrigin, row.afterLoad);
    }
}

TEST_F(CQuorvelPresetTreeTest, ExpansionNamesAreWrittenByAscendingUnsignedIdAndTheFirstEntryOfAnIdWins)
{
    // As an unsigned 64-bit number -2 is 18446744073709551614, so it sorts after 3 although it is
    // smaller as a signed id.
    installExpansion(-2, "Minus two");
    installExpansion(3, "Three");
    presets().oscFileName[0][1] = "#ID#-2/Tables/a.wt";
    presets().drumKitName = "#ID#3/Kits/k.qvdk";
    // Id 44 is referenced but not installed. It gives no entry between 3 and -2, which is why -2
    // is found at position 1.
    presets().oscFileName[1][0] = "#ID#44/not/installed.wt";
    // This name differs from the installed expansion's own "Three", so the check below shows which
    // of the two is written.
    presets().expansionNames[3] = "Three as loaded";
    std::vector<uint8_t> blob = writeBlob(presets());

    Core::CDataStore store(0);
    store.set_scramble(true);
    store.set_compress(true);
    store.load_from_memory(blob.data(), static_cast<uint32_t>(blob.size()));
    store.set_folder("expansion names");
    EXPECT_EQ(getStoredText(&store, "XPNAME_0"), "Three as loaded") << "entries from a load stay";
    EXPECT_EQ(getStoredText(&store, "XPNAME_1"), "Minus two") << "-2 as unsigned comes last";
    EXPECT_EQ(blob, writeBlob(presets())) << "writing twice writes the same entries";

    // Entries 0 and 1 both name id 5.
    const std::vector<uint8_t> twice = smallTree({}, [](Core::CDataStore* s) {
        s->set_folder("expansion names");
        putStoredInt(s, "num", 2);
        // The id is stored as eight bytes with the lowest first, here 5. The same bytes go under
        // ID_0 and ID_1 to make the duplicate.
        const uint8_t id[8] = {5, 0, 0, 0, 0, 0, 0, 0};
        s->set_data("ID_0", id, 8);
        putStoredString(s, "XPNAME_0", "first");
        s->set_data("ID_1", id, 8);
        putStoredString(s, "XPNAME_1", "second");
    });
    ASSERT_TRUE(load(presets(), twice));
    ASSERT_EQ(presets().expansionNames.size(), 1u);
    EXPECT_EQ(presets().expansionNames.at(5), "first");
}

TEST_F(CQuorvelPresetTreeTest, TheVersionRuleLoadsOlderAndEqualMinorsAndRefusesNewerOnesWithTheBox)
{
    // The third number does not matter: 1.4.99 loads, while 1.5.0 and 2.0.0 are refused. Number
    // prefixes count as in C, so 0x1.0x5 and 1.05.0 both read as 1.5, yet the box names the
    // version as it was written. Missing, empty and single-number versions load.
    const struct {
        const char* version;  // null: no key
        bool loads;
        const char* named;  // the version in the box
    } kRows[] = {
        {"1.4.2", true, nullptr},  {"1.4.99", true, nullptr}, {"1.4.0", true, nullptr}, {"1.0.0", true, nullptr},
        {"7", true, nullptr},      {nullptr, true, nullptr},  {"", true, nullptr},      {"1.3.0", true, nullptr},
        {"1.5.0", false, "1.5.0"}, {"2.0.0", false, "2.0.0"}, {"0x1.0x5", false, "0x1.0x5"},
        {"1.05.0", false, "1.05.0"},  // leading zero: octal 5
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.version ? row.version : "(none)");
        // "before" is neither of the two results expected below, so a load that did nothing fails
        // in both kinds of row.
        presets().setTagList("before");
        editor().lastMessageTitle.clear();
        testsupport::editorCalls(editor()).clear();
        // The call succeeds for refused versions too. The refusal shows in the box and in the init
        // preset that replaces the state, not in the return value.
        EXPECT_TRUE(load(presets(), taggedTree(row.version, "from tree")));
        // A refused tree leaves the built-in init preset loaded, which has no tags.
        EXPECT_STREQ(presets().tagList, row.loads ? "from tree" : "");
        EXPECT_FALSE(presets().loadRunning.load());
        EXPECT_FALSE(core().isLoading()) << "the core renders again";
        if (row.loads) {
            EXPECT_EQ(presets().loadSteps.load(), 32);
            EXPECT_EQ(testsupport::editorCalls(editor()).count("showMessageFromPreset"), 0);
        } else {
            // The step count is the same as for an accepted tree, because the init preset goes
            // through a complete load of its own.
            EXPECT_EQ(presets().loadSteps.load(), 32) << "the init preset's load";
            EXPECT_STREQ(presets().presetName, "Init Preset");
            EXPECT_EQ(editor().lastMessageTitle, "Error");
            EXPECT_EQ(editor().lastMessageText,
                      std::string("This preset cannot be loaded with the current version of KDR Quorvel.\nVersion ") +
                          row.named + " or higher is required to load this preset!");
        }
    }
}

TEST_F(CQuorvelPresetTreeTest, ARefusedTreeLeavesTheInitPresetLoadedAndARefusedInitPresetLoadsNothingMore)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("qv-init-preset");
    const std::filesystem::path file = folder / "init.qrvl";
    // The setting is copied before it is changed and written back at the end, as it is shared by
    // the tests of this process.
    const std::string before = CConfigStore::getValue("DefaultPreset");
    useInitPreset(file, taggedTree("1.4.2", "init"));
    presets().setTagList("before");
    presets().setPresetName("before");
    // The tree from 1.5.0 is refused, so the init preset is loaded in its place. Its tag "init"
    // tells it from both "before" and the refused tree's "new".
    EXPECT_TRUE(load(presets(), taggedTree("1.5.0", "new")));
    EXPECT_STREQ(presets().tagList, "init");
    EXPECT_STREQ(presets().presetName, "Init Preset");
    EXPECT_EQ(presets().loadSteps.load(), 32) << "the init preset's load counted";
    EXPECT_EQ(presets().loadKind.load(), 1);
    EXPECT_FALSE(presets().initPresetLoading);
    EXPECT_FALSE(core().isLoading());

    // Now the init preset itself is too new. Its refusal must not call for the init preset again,
    // which would go round without end: the tags stay, the name is already set and no step is
    // counted.
    useInitPreset(file, taggedTree("2.0.0", "newer init"));
    presets().setTagList("before");
    presets().setPresetName("before");
    presets().loadInitPreset();
    EXPECT_STREQ(presets().tagList, "before") << "not loaded again from inside its own load";
    EXPECT_STREQ(presets().presetName, "Init Preset");
    EXPECT_EQ(presets().loadSteps.load(), 0);
    EXPECT_FALSE(core().isLoading());
    CConfigStore::getValue("DefaultPreset") = before;
    // The cache is dropped after the setting is restored, so that later tests do not get the
    // content of the temporary file.
    CQuorvelPreset::releaseInitPresetCache();
    std::filesystem::remove_all(folder);
}

TEST_F(CQuorvelPresetTreeTest, TheLoadKindDecidesWhatAPresetFileLoadLeavesAlone)
{
    fillState(engine);
    // The tree holds 0.8 and 0.9 for the two parameters that can be locked. The reading core gets
    // 0.1 and 0.2 below, so the result tells which side won.
    core().getModuleParameter(14, 0, 0)->setNormalized(0.8, 1);
    core().getModuleParameter(11, 0, 0)->setNormalized(0.9, 1);
    const std::vector<uint8_t> blob = writeBlob(presets());

    const struct {
        int32_t kind;
        bool locked;
    } kRows[] = {{1, false}, {1, true}, {0, false}, {0, true}};
    for (const auto& row : kRows) {
        SCOPED_TRACE(testing::Message() << "kind " << row.kind << (row.locked ? " locked" : ""));
        EngineTestHarness other;
        CQuorvel& core = other.core();
        core.setShuffleLocked(row.locked);
        core.setMasterVolumeLocked(row.locked);
        core.setMasterGain("-5dB");
        // The core's own assignment uses controller 7 and the stored one controller 1. Checking
        // both shows that the map is replaced or kept as a whole and not merged.
        core.getMidiControllerMap()->assignQuorvelParam(7, core.getModuleParam(5, 1, 4));
        const int32_t ownTab = 2;
        Merra::storeEditorState(core.getQuorvelEditor(), &ownTab, "MAIN_TAB_STATE");
        other.presets().setPresetName("Own");
        core.getModuleParameter(14, 0, 0)->setNormalized(0.1, 1);
        core.getModuleParameter(11, 0, 0)->setNormalized(0.2, 1);
        ASSERT_TRUE(load(other.presets(), blob, row.kind));

        const bool full = row.kind == 1;
        EXPECT_STREQ(other.presets().presetName, full ? "Glass Pad" : "Own");
        EXPECT_EQ(other.presets().getMasterGainText(), full ? "+2dB" : "-5dB");
        // A whole load takes the stored map; a partial one keeps the instance's own.
        EXPECT_EQ(core.getMidiControllerMap()->getTargets(1).size(), full ? 1u : 0u);
        EXPECT_EQ(core.getMidiControllerMap()->getTargets(7).size(), full ? 0u : 1u);
        int32_t tab = -1;
        Merra::restoreEditorState(core.getQuorvelEditor(), &tab, "MAIN_TAB_STATE");
        EXPECT_EQ(tab, full ? 6 : 2) << "a host state sets the states, a preset file leaves them";
        EXPECT_EQ(core.getModSourceController()->isMappedToModWheel(7), full);
        // A lock counts just for kind 0. Of the four rows, only the locked partial load keeps 0.1
        // and 0.2; a whole load restores the stored values despite the locks.
        const bool keeps = row.kind == 0 && row.locked;
        EXPECT_NEAR(normalized(core, 14, 0), keeps ? 0.1f : 0.8f, 1e-6);
        EXPECT_NEAR(normalized(core, 11, 0), keeps ? 0.2f : 0.9f, 1e-6);
    }
}

TEST_F(CQuorvelPresetTreeTest, TheHarnessSeesTheReadersOrderAndTheMasterFilterLock)
{
    FakeModules fake;
    presets().setModuleSet(&fake);
    const std::vector<uint8_t> blob = writeBlob(presets());
    // The saves follow another order than the loads below: here filter and master filter come
    // before env, there env comes before filter. A change to one order does not carry over to the
    // other.
    std::vector<std::string> expectedSaves = {"save keeper"};
    auto add = [](std::vector<std::string>& list, const char* verb, const char* name, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            list.push_back(std::string(verb) + " " + name + std::to_string(i));
    };
    add(expectedSaves, "save", "osc", 8);
    add(expectedSaves, "save", "amp", 4);
    add(expectedSaves, "save", "filter", 4);
    add(expectedSaves, "save", "masterFilter", 1);
    add(expectedSaves, "save", "env", 8);
    add(expectedSaves, "save", "lfo", 4);
    add(expectedSaves, "save", "arp", 8);
    add(expectedSaves, "save", "pitch", 8);
    add(expectedSaves, "save", "shaper", 4);
    add(expectedSaves, "save", "drumKit", 1);
    add(expectedSaves, "save", "modEnv", 8);
    add(expectedSaves, "save", "gate", 8);
    add(expectedSaves, "save", "mixer", 1);
    add(expectedSaves, "save", "drumSeq", 1);
    EXPECT_EQ(fake.take(), expectedSaves);

    for (const bool locked : {false, true}) {
        for (const int32_t kind : {1, 0}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << (locked ? " locked" : ""));
            core().setMasterFilterLocked(locked);
            // Set again in each pass, because the fake's state load overwrites it. The change from
            // on to off is what produces the "deactivated osc3" line.
            fake.active[3] = true;  // deactivated by the stored states
            ASSERT_TRUE(load(presets(), blob, kind));
            std::vector<std::string> expected = {"load keeper", "deactivated osc3", "load osc0", "load osc1"};
            // Oscillators 2 to 7 are inactive after the states are read. Their stack slots are
            // released and their parameters read, but loadModule is not called for them.
            for (int32_t osc = 2; osc < 8; ++osc) {
                expected.push_back("releaseStackSlots osc" + std::to_string(osc));
                expected.push_back("load parameters osc" + std::to_string(osc));
            }
            add(expected, "load", "amp", 4);
            add(expected, "load", "env", 8);
            add(expected, "load", "filter", 4);
            // The locked master filter is left out for kind 0 alone. The step count checked below
            // is 32 in that case as well, so progress still reaches its end.
            if (!(locked && kind == 0))
                expected.push_back("load masterFilter0");
            add(expected, "load", "lfo", 4);
            add(expected, "load", "arp", 8);
            add(expected, "load", "pitch", 8);
            add(expected, "load", "shaper", 4);
            add(expected, "load", "drumKit", 1);
            add(expected, "load", "drumSeq", 1);
            add(expected, "load", "modEnv", 8);
            add(expected, "load", "gate", 8);
            add(expected, "load", "mixer", 1);
            // The drum kit is activated after the modules have been loaded, so this has to be the
            // last line.
            expected.push_back("activate drumKit");
            EXPECT_EQ(fake.take(), expected);
            EXPECT_EQ(presets().loadSteps.load(), 32);
            EXPECT_EQ(presets().arpKeySettings[7].syncTrigger, 0x617270) << "the drum sequencer's code";
            EXPECT_EQ(presets().oscName[4], "OSC 5") << "an inactive oscillator's default name";
        }
    }
    // The fake is a local that is destroyed before the fixture's engine, so the holder is detached
    // from it first.
    presets().setModuleSet(nullptr);
}

TEST_F(CQuorvelPresetTreeTest, QuantizeIsStoredAsReadAndClampedForTheArpeggiators)
{
    FakeModules fake;
    presets().setModuleSet(&fake);
    const struct {
        int32_t stored;
        int32_t applied;
    } kRows[] = {{9, 3}, {-2, 0}, {1, 1}};
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.stored);
        // Static because the lambda below has to turn into a plain function pointer and may not
        // capture. It is assigned in each round, as an initialiser would run just once.
        static int32_t value;
        value = row.stored;
        ASSERT_TRUE(load(presets(), smallTree({{"version_string", "1.4.2"}}, [](Core::CDataStore* s) {
                             s->set_folder("arp");
                             putStoredInt(s, "quantize", value);
                         })));
        // The holder keeps the number as it was read, here 9 or -2, and the limits 0..3 apply to
        // what the arpeggiators are given.
        EXPECT_EQ(presets().arpQuantize, row.stored);
        for (int32_t arp = 0; arp < 8; ++arp)
            EXPECT_EQ(fake.quantizeOf[arp], row.applied);
    }
    presets().setModuleSet(nullptr);
}

TEST_F(CQuorvelPresetTreeTest, TheStoredMacroNamesShowOnEachMacrosSourceAndTarget)
{
    // Names 1 and 3 are left out on purpose. They show the default after the prefix, as in "Macro
    // 2: Macro 2".
    ASSERT_TRUE(load(presets(), smallTree({{"version_string", "1.4.2"},
                                           {"macroname0", "Cutoff"},
                                           {"macroname2", "Drive"},
                                           {"macroname4", "Hold"}})));
    const char* const shown[] = {"Macro 1: Cutoff", "Macro 2: Macro 2", "Macro 3: Drive", "MacroBtn 1: MacroBtn 1",
                                 "MacroBtn 2: Hold"};
    CModHandler& matrix = engine.matrix();
    for (int32_t i = 0; i < CQuorvelPreset::kNumMacros; ++i) {
        SCOPED_TRACE(i);
        // The internal names count differently: the target of index 0 is "Macro1", while its
        // source is "MMX_Macro 0". Indexes 3 and 4 are macros 4 and 5 here but show as MacroBtn 1
        // and 2.
        const mod_target_t* target = matrix.findTargetByName(("Macro" + std::to_string(i + 1)).c_str());
        ASSERT_NE(target, nullptr);
        EXPECT_STREQ(target->displayName, shown[i]);
        const mod_source_t* source = matrix.findSourceByName(("MMX_Macro " + std::to_string(i)).c_str());
        ASSERT_NE(source, nullptr);
        EXPECT_STREQ(source->displayName, shown[i]);
    }
}

TEST_F(CQuorvelPresetTreeTest, AnOscillatorNameWithABarGivesTheSameGroupsAtEveryLoad)
{
    FakeModules fake;
    presets().setModuleSet(&fake);
    // The bar separates the levels of a group name, as in "OSC 2-a/b|Send FX". One typed by the
    // user would add a level, so it appears as a slash in the groups.
    presets().setOscName(1, "a|b");
    const std::vector<uint8_t> tree = smallTree({{"version_string", "1.4.2"}});
    // The second pass shows that building the groups again on top of the first result gives the
    // same names.
    for (int32_t time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        ASSERT_TRUE(load(presets(), tree));
        std::vector<std::string> names;
        for (const ModGroup& g : engine.matrix().getAllTargetGroups())
            if (g.name.rfind("OSC 2", 0) == 0)
                names.push_back(g.name);
        EXPECT_NE(std::find(names.begin(), names.end(), "OSC 2-a/b|Send FX"), names.end());
        for (const std::string& name : names) {
            EXPECT_EQ(name.rfind("OSC 2-a/b", 0), 0u) << name;
            // At most one bar may remain, the separator before the section.
            EXPECT_LE(std::count(name.begin(), name.end(), '|'), 1) << name;
        }
    }
    EXPECT_EQ(presets().oscName[1], "a|b") << "the oscillator's own name stays as typed";
    presets().setModuleSet(nullptr);
}

TEST_F(CQuorvelPresetTreeTest, MissingKeysGiveTheDefaults)
{
    // The state is filled first, so a default found afterwards was set by the reader and not left
    // over from construction.
    fillState(engine);
    ASSERT_TRUE(load(presets(), smallTree({{"version_string", "1.4.2"}, {"macroname0", ""}})));
    EXPECT_STREQ(presets().tagList, "");
    EXPECT_EQ(presets().voiceLimit, 64);
    EXPECT_STREQ(presets().artist, "");
    EXPECT_STREQ(presets().presetName, "Glass Pad") << "a missing name leaves the name";
    // Name 0 is stored as an empty text and names 3 and 4 are missing; both cases end at the
    // default name.
    EXPECT_STREQ(presets().macroNames[0], "Macro 1");
    EXPECT_STREQ(presets().macroNames[3], "MacroBtn 1");
    EXPECT_STREQ(presets().macroNames[4], "MacroBtn 2");
    EXPECT_EQ(presets().getMasterGainText(), "-3dB");
    EXPECT_TRUE(presets().drumKitMidiOffMode);
    EXPECT_FALSE(core().getMacroButtonSpecial());
    EXPECT_FALSE(core().oscSoloMute[2].solo);
    EXPECT_EQ(core().getKeytrackCenterNote(), 31);
    EXPECT_EQ(core().getKeytrackLowNote(), 0);
    EXPECT_EQ(core().getKeytrackHighNote(), 127);
    EXPECT_FALSE(core().getModSourceController()->isMappedToModWheel(CMidiModSourceController::kAftertouchCode));
    EXPECT_EQ(presets().arpQuantize, 0);
    EXPECT_TRUE(presets().expansionNames.empty());
    EXPECT_EQ(engine.matrix().getSlot(0)->source, nullptr);
    EXPECT_EQ(core().getCustomLFOShape(0)->numPoints, 1) << "the default shape";
}

TEST_F(CQuorvelPresetTreeTest, TheMiniGameKeyTogglesOnlyOnExactlyStartWithTheEditorOpen)
{
    const struct {
        const char* text;
        bool open;
        // The text has to match in full: a trailing space, lower case or a missing letter does
        // nothing, and neither does the right text with the editor closed.
        int32_t toggles;
    } kRows[] = {{"START", true, 1}, {"START", false, 0}, {"START ", true, 0}, {"start", true, 0}, {"STAR", true, 0}};
    // The game opens only with its data expansion installed.
    testsupport::ContentLocation location;
    ASSERT_FALSE(
        location.containerExpansion("Zapfield.qvxp", "Name=Zapfield\r\nUID=971001241\r\n", {{"zf.dat", "x"}}).empty());
    location.scan();
    // Its address serves as the parent window handle that the editor asks for.
    int parentWindow = 0;
    for (const auto& row : kRows) {
        SCOPED_TRACE(testing::Message() << '"' << row.text << '"' << (row.open ? " open" : " closed"));
        if (row.open)
            editor().open(&parentWindow);
        // Cleared after the editor is opened, so calls made by opening it are not counted as the
        // load's.
        testsupport::editorCalls(editor()).clear();
        ASSERT_TRUE(load(presets(), smallTree({{"version_string", "1.4.2"}, {"ZAP_FIELD", row.text}})));
        EXPECT_EQ(testsupport::editorCalls(editor()).count("Notify:ToggleZF"), row.toggles);
        EXPECT_EQ(CQuorvelEditor::getZapfieldWindow() != nullptr, row.toggles == 1) << "the editor's toggle knows the message";
        // Closed at the end of each row, so that the next one starts without an editor and without
        // the game's window.
        editor().close();
        EXPECT_EQ(CQuorvelEditor::getZapfieldWindow(), nullptr) << "closing takes the game away";
    }
}

TEST_F(CQuorvelPresetTreeTest, ABlobThatGivesNoEntriesIsRefusedAndChangesNothing)
{
    presets().setTagList("kept");
    presets().setPresetName("kept");
    std::vector<uint8_t> noise(300);
    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (uint8_t& byte : noise)
        byte = static_cast<uint8_t>(random());
    testsupport::editorCalls(editor()).clear();
    EXPECT_FALSE(presets().setDataChunk(noise.data(), static_cast<int32_t>(noise.size()), true));
    EXPECT_STREQ(presets().tagList, "kept");
    EXPECT_STREQ(presets().presetName, "kept") << "no init preset";
    EXPECT_EQ(testsupport::editorCalls(editor()).count("showMessageFromPreset"), 0) << "no box";
    EXPECT_FALSE(presets().loadRunning.load());
    EXPECT_FALSE(core().isLoading());
    // The size is looked at before the content: with size 0 both the noise pointer and a null
    // pointer succeed.
    EXPECT_TRUE(presets().setDataChunk(noise.data(), 0, true)) << "size 0 loads nothing and succeeds";
    EXPECT_TRUE(presets().setDataChunk(nullptr, 0, true));
}

TEST_F(CQuorvelPresetTreeTest, TheReaderDecidesOnItsRequestsKindAlsoWhenTheLiveKindChanges)
{
    fillState(engine);
    core().getModuleParameter(11, 0, 0)->setNormalized(0.9, 1);
    const std::vector<uint8_t> blob = writeBlob(presets());
    EngineTestHarness other;
    FakeModules fake;
    other.presets().setModuleSet(&fake);
    other.core().setMasterVolumeLocked(true);
    other.core().getModuleParameter(11, 0, 0)->setNormalized(0.2, 1);
    std::vector<int32_t> seen;
    fake.onLoad = [&](PresetModule module, int32_t) {
        if (module == PresetModule::kAmplifier) {
            // The live kind changes to 1 in the middle of a load that began as kind 0. The
            // effective kind has to stay 0 for all four amplifiers, or the modules of one load
            // would follow two rules.
            other.presets().loadKind = 1;  // what the editor thread does during a file load
            seen.push_back(other.presets().getEffectiveLoadKind());
        }
    };
    other.presets().setPresetName("kept");
    // Set directly and not through load, which would put the kind back to 1 itself. The 1 seen
    // after the load therefore comes from the hook.
    other.presets().loadKind = 0;
    ASSERT_TRUE(other.presets().setDataChunk(blob.data(), static_cast<int32_t>(blob.size()), false));
    EXPECT_EQ(seen, std::vector<int32_t>(4, 0));
    // The tree holds 0.9 and this core 0.2 with the volume locked. Keeping 0.2 is right for kind 0
    // alone, so it shows which kind the reader used after the change.
    EXPECT_NEAR(normalized(other.core(), 11, 0), 0.2f, 1e-6) << "the locked master volume kept";
    EXPECT_STREQ(other.presets().presetName, "kept") << "decided as kind 0";
    EXPECT_EQ(other.presets().getEffectiveLoadKind(), 1) << "between loads: the live value";
    other.presets().setModuleSet(nullptr);
}

TEST_F(CQuorvelPresetTreeTest, ABackgroundLoadFinishesBeforeASecondChunkLoadsAndBeforeTheWaitReturns)
{
    fillState(engine);
    const std::vector<uint8_t> blob = writeBlob(presets());
    FakeModules fake;
    presets().setModuleSet(&fake);
    std::atomic<bool> inFirst{false};
    std::atomic<bool> release{false};
    std::atomic<int32_t> loads{0};
    fake.onLoad = [&](PresetModule module, int32_t index) {
        // The count rises for oscillator 0 alone, once per load, and just the first load stops
        // here. The second passes straight through.
        if (module == PresetModule::kOscillator && index == 0 && loads.fetch_add(1) == 0) {
            inFirst = true;
            // The wait ends after about two seconds even if release is never set, so a failed
            // assertion in the test thread does not leave the reader stuck.
            for (int32_t i = 0; i < 2000 && !release; ++i)
                Core::Threads::sleep_ms(1);
        }
    };
    // Kind 0 together with true starts the load on another thread, so this call returns while the
    // reader is still held in the hook.
    presets().loadKind = 0;
    ASSERT_TRUE(presets().setDataChunk(blob.data(), static_cast<int32_t>(blob.size()), true));
    // Set back while the first load is running, so the second chunk is read as kind 1.
    presets().loadKind = 1;
    for (int32_t i = 0; i < 2000 && !inFirst; ++i)
        Core::Threads::sleep_ms(1);
    ASSERT_TRUE(inFirst.load());
    EXPECT_TRUE(presets().loadRunning.load());

    std::atomic<bool> secondDone{false};
    // The second load runs on a thread of its own, because its call blocks until the first has
    // finished and the test thread is needed to release that one.
    std::thread second([&] {
        presets().setDataChunk(blob.data(), static_cast<int32_t>(blob.size()), true);
        secondDone = true;
    });
    // Gives the second thread time to reach the lock. The flag must still be false, since the
    // first load is held until release is set below.
    Core::Threads::sleep_ms(5);
    EXPECT_FALSE(secondDone.load()) << "waits for the preset lock";
    release = true;
    second.join();
    EXPECT_TRUE(secondDone.load());
    EXPECT_EQ(loads.load(), 2);
    presets().waitForPendingLoad();
    EXPECT_FALSE(presets().loadRunning.load());
    EXPECT_EQ(presets().loadSteps.load(), 32);
    presets().setModuleSet(nullptr);
}

TEST_F(CQuorvelPresetTreeTest, ACoreDestroyedAsAFileLoadStartsWaitsForItsJob)
{
    const std::vector<uint8_t> blob = writeBlob(presets());
    // How far the job has come when the core goes away differs from run to run, so the case is
    // repeated.
    for (int32_t round = 0; round < 3; ++round) {
        auto other = std::make_unique<EngineTestHarness>();
        other->presets().loadKind = 0;
        ASSERT_TRUE(other->presets().setDataChunk(blob.data(), static_cast<int32_t>(blob.size()), true));
        other.reset();  // the destructor waits; ASan reports a job that outlives it
    }
}

TEST_F(CQuorvelPresetTreeTest, TruncatedRandomAndHostileBlobsLoadSafely)
{
    fillState(engine);
    const std::vector<uint8_t> blob = writeBlob(presets());
    // The step is a 97th of the size, which tries about 97 lengths starting with the empty blob.
    // The lower limit of 1 keeps the loop moving for a very small blob.
    for (size_t cut = 0; cut < blob.size(); cut += std::max<size_t>(1, blob.size() / 97)) {
        std::vector<uint8_t> part(blob.begin(), blob.begin() + static_cast<std::ptrdiff_t>(cut));
        presets().setDataChunk(part.data(), static_cast<int32_t>(part.size()), true);
        EXPECT_FALSE(core().isLoading());
    }
    std::mt19937 random(11);
    for (int32_t round = 0; round < 40; ++round) {
        std::vector<uint8_t> flipped = blob;
        // The value 1 + random() % 255 lies in 1..255, so the exclusive or changes the byte at
        // each hit.
        for (int32_t k = 0; k < 8; ++k)
            flipped[random() % flipped.size()] ^= static_cast<uint8_t>(1 + random() % 255);
        presets().setDataChunk(flipped.data(), static_cast<int32_t>(flipped.size()), true);
    }
    // Trees that decode but lie about their counts and sizes.
    ASSERT_TRUE(load(presets(), smallTree({{"version_string", "1.4.2"}, {"tag_list", "short"}, {"voice_limit", "xy"}},
                                          [](Core::CDataStore* s) {
                                              s->set_folder("expansion names");
                                              // The counts claim a billion entries and more where
                                              // none follow. The load has to end all the same and
                                              // count its 32 steps.
                                              putStoredInt(s, "num", 0x7fffffff);
                                              s->set_folder("mod matrix");
                                              putStoredInt(s, "num_slots", 1 << 30);
                                              s->set_folder("global/parameters");
                                              putStoredInt(s, "num_params", 1 << 30);
                                              s->set_folder("%s", "");
                                              // Two ways to treat a bad number: the centre note
                                              // -900 is clamped to 0, while an unusable voice
                                              // limit gives the default 64.
                                              putStoredInt(s, "mmx_keytrack_center_note", -900);
                                              putStoredInt(s, "voice_limit", -3);
                                              s->set_folder("EDITOR_STATES");
                                              s->set_data("controller_to_modwheel", "abc", 3);
                                          })));
    EXPECT_STREQ(presets().tagList, "") << "a tag list of another size counts as missing";
    EXPECT_EQ(presets().voiceLimit, 64);
    EXPECT_EQ(core().getKeytrackCenterNote(), 0);
    EXPECT_EQ(presets().loadSteps.load(), 32);
}

// Plays one held note through the core's normal path: 0x90 is note on, key 57, velocity 100. The
// 24 blocks of 256 give 6144 frames of the first channel, and no note off is sent.
std::vector<float> renderNote(CQuorvel& core)
{
    Ostra::MidiRecord on;
    on.bytes[0] = 0x90;
    on.bytes[1] = 57;
    on.bytes[2] = 100;
    Ostra::MidiList events{on};
    core.processMidi(events);
    enginetest::HostBlocks blocks(256);
    std::vector<float> out;
    for (int32_t b = 0; b < 24; ++b) {
        blocks.process(core, 256);
        out.insert(out.end(), blocks.channel(0).begin(), blocks.channel(0).end());
    }
    return out;
}

TEST_F(CQuorvelPresetTreeTest, ASecondCoreLoadedFromTheTreeRendersTheNoteAsTheFirstAndWritesTheSameTree)
{
    core().setMasterGain("0dB");
    core().getModuleParameter(6, 0, 0)->setNormalized(0.3, 0);  // amplifier volume
    // Four neighbouring filter settings get 0.25, 0.35, 0.45 and 0.55.
    for (int32_t k = 0; k < 4; ++k)
        core().getModuleParameter(5, 0, k)->setNormalized(0.25 + 0.1 * k, 0);  // filter settings
    // The core reads its own tree once before the one to compare is taken, because modules settle
    // some values during a load and the second core's bytes have to match exactly.
    ASSERT_TRUE(load(presets(), writeBlob(presets())));
    const std::vector<uint8_t> tree = writeBlob(presets());

    EngineTestHarness second;
    ASSERT_TRUE(load(second.presets(), tree));
    EXPECT_EQ(writeBlob(second.presets()), tree);
    // A core without the changed settings but with the same master gain. If it sounded like the
    // first, equal sound in the second would prove nothing.
    EngineTestHarness fresh;
    fresh.core().setMasterGain("0dB");

    const std::vector<float> first = renderNote(core());
    const std::vector<float> loaded = renderNote(second.core());
    const std::vector<float> other = renderNote(fresh.core());
    double energy = 0.0;
    double difference = 0.0;
    double fromFresh = 0.0;
    for (size_t i = 0; i < first.size(); ++i) {
        energy += double(first[i]) * first[i];
        difference += std::abs(double(first[i]) - loaded[i]);
        fromFresh += std::abs(double(first[i]) - other[i]);
    }
    EXPECT_GT(energy, 1e-3) << "the note sounds";
    // The limit is an average of 1e-6 per sample, as the sum is compared with the number of
    // samples.
    EXPECT_LT(difference, 1e-6 * double(first.size()));
    EXPECT_GT(fromFresh, 1e-3) << "the settings change the sound";
}

// Both channels of 12 blocks after the keys go down (none when keys is empty).
std::vector<float> renderKeys(CQuorvel& core, const std::vector<uint8_t>& keys)
{
    // With no keys the list stays empty and the blocks show what is still sounding. No note off is
    // sent, so the voices are still held when the next tree is loaded.
    Ostra::MidiList events;
    for (uint8_t key : keys) {
        Ostra::MidiRecord on;
        on.bytes[0] = 0x90;
        on.bytes[1] = key;
        on.bytes[2] = 100;
        events.push_back(on);
    }
    core.processMidi(events);
    enginetest::HostBlocks blocks(256);
    std::vector<float> out;
    for (int32_t b = 0; b < 12; ++b) {
        blocks.process(core, 256);
        // Each block adds 256 samples of the left channel and then 256 of the right, 6144 in all.
        // The result fits comparison and energy sums but is not interleaved audio.
        for (int32_t c = 0; c < 2; ++c)
            out.insert(out.end(), blocks.channel(c).begin(), blocks.channel(c).end());
    }
    return out;
}

double energyOf(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float x : samples)
        sum += double(x) * x;
    return sum;
}

// Two trees that differ in the first oscillator's table (its x-cite and formant) and the
// amplifier: a table that each voice renders for itself. The effect buses are bypassed: their
// tails outlast a load, and only the voices are compared here.
struct TwoPresets {
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
};

TwoPresets twoPresets()
{
    EngineTestHarness maker;
    maker.core().setMasterGain("0dB");
    for (int32_t bus = 0; bus < CFXManager::kNumBuses; ++bus)
        maker.core().getFXManager()->setBusBypass(bus, true);
    // Sets the three values, lets the maker read its own tree to settle it and returns the bytes
    // written after that. Both trees come from one maker, so the second call has to set all three
    // values again.
    auto tree = [&](double xcite, double formant, double volume) {
        maker.core().getModuleParameter(kParamKindOscillator, 0, 12)->setNormalized(xcite, 0);
        maker.core().getModuleParameter(kParamKindOscillator, 0, 16)->setNormalized(formant, 0);
        maker.core().getModuleParameter(6, 0, 0)->setNormalized(volume, 0);
        EXPECT_TRUE(load(maker.presets(), writeBlob(maker.presets())));
        return writeBlob(maker.presets());
    };
    TwoPresets trees;
    trees.first = tree(0.8, 0.3, 0.4);
    trees.second = tree(0.2, 0.7, 0.3);
    return trees;
}

TEST_F(CQuorvelPresetTreeTest, LoadsInARowLeaveTheSoundOfAFreshLoadOfTheLastTree)
{
    const TwoPresets trees = twoPresets();
    ASSERT_NE(trees.first, trees.second);
    const std::vector<uint8_t> chord = {48, 55, 60, 64, 67};

    EngineTestHarness fresh;
    ASSERT_TRUE(load(fresh.presets(), trees.second));
    // Silence is rendered before the chord, and the loop below does it in the same order. The
    // engine's state moves on with each block, so another order could change samples that are
    // compared exactly.
    const std::vector<float> expectedSilence = renderKeys(fresh.core(), {});
    const std::vector<float> expected = renderKeys(fresh.core(), chord);
    ASSERT_GT(energyOf(expected), 1e-3) << "the chord sounds";
    EngineTestHarness other;
    ASSERT_TRUE(load(other.presets(), trees.first));
    // Without this the test could pass with two trees that sound alike, and a leftover from the
    // first would go unnoticed.
    ASSERT_NE(renderKeys(other.core(), chord), expected) << "the trees sound apart";

    // Loaded in turn before the second tree.
    const std::vector<std::vector<uint8_t>> histories[] = {
        {trees.first},
        {trees.second},
        {trees.second, trees.first},
        {trees.first, trees.second, trees.first},
    };
    for (size_t h = 0; h < std::size(histories); ++h) {
        SCOPED_TRACE(h);
        EngineTestHarness engine;
        for (const std::vector<uint8_t>& tree : histories[h])
            ASSERT_TRUE(load(engine.presets(), tree));
        ASSERT_TRUE(load(engine.presets(), trees.second));
        EXPECT_EQ(renderKeys(engine.core(), {}), expectedSilence);
        // Compared without tolerance: a table or a smoothed value left from an earlier tree would
        // change some sample.
        EXPECT_EQ(renderKeys(engine.core(), chord), expected);
    }
}

// Two trees that differ only in the matrix: gliding routes of the first modulation envelope, to
// the first filter's cutoff in one and to the amplifier's pan as well in the other. Each load
// rebuilds the route table in the one the load before left, which held other routes.
TwoPresets twoMatrixPresets()
{
    EngineTestHarness maker;
    maker.core().setMasterGain("0dB");
    for (int32_t bus = 0; bus < CFXManager::kNumBuses; ++bus)
        maker.core().getFXManager()->setBusBypass(bus, true);
    CModHandler& matrix = maker.matrix();
    auto glide = [&](const char* target, float strength, float inertia) {
        // The number of slots before the route is added is the index the new route gets, so
        // strength and inertia go to the right slot.
        const int32_t slot = matrix.getNumSlots();
        matrix.addRoute(matrix.findSourceByName("MOD_ENV_0"), matrix.findTargetByName(target), 0);
        matrix.setSlotStrength(slot, strength);
        matrix.setSlotInertia(slot, inertia);
    };
    auto tree = [&] {
        EXPECT_TRUE(load(maker.presets(), writeBlob(maker.presets())));
        return writeBlob(maker.presets());
    };
    TwoPresets trees;
    glide("FLT_ 1_Cutoff", 0.9f, 0.8f);
    trees.first = tree();
    // Added to the same maker, so the second tree holds both routes and the first just the cutoff
    // route.
    glide("AMP_ 1_Pan", -0.7f, 0.6f);
    trees.second = tree();
    return trees;
}

TEST_F(CQuorvelPresetTreeTest, LoadsInARowThatChangeOnlyTheMatrixLeaveTheSoundOfAFreshLoad)
{
    const TwoPresets trees = twoMatrixPresets();
    ASSERT_NE(trees.first, trees.second);
    const std::vector<uint8_t> chord = {48, 60, 67};
    for (const std::vector<uint8_t>* last : {&trees.first, &trees.second}) {
        EngineTestHarness fresh;
        ASSERT_TRUE(load(fresh.presets(), *last));
        const std::vector<float> expected = renderKeys(fresh.core(), chord);
        ASSERT_GT(energyOf(expected), 1e-3) << "the chord sounds";
        // Two trees in each role give four cases: a route table that grows, one that shrinks, and
        // the two reloads of the same tree.
        for (const std::vector<uint8_t>* before : {&trees.first, &trees.second}) {
            EngineTestHarness engine;
            ASSERT_TRUE(load(engine.presets(), *before));
            ASSERT_TRUE(load(engine.presets(), *last));
            EXPECT_EQ(renderKeys(engine.core(), chord), expected)
                << (before == last ? "the same tree twice" : "after the other tree");
        }
    }
    EngineTestHarness other;
    ASSERT_TRUE(load(other.presets(), trees.first));
    EngineTestHarness second;
    ASSERT_TRUE(load(second.presets(), trees.second));
    EXPECT_NE(renderKeys(other.core(), chord), renderKeys(second.core(), chord)) << "the trees sound apart";
}

// The tree with every oscillator's granular folders left out, as states from before the
// granular section have it.
std::vector<uint8_t> withoutGranularSections(const std::vector<uint8_t>& tree)
{
    Core::CDataStore whole(0);
    whole.set_scramble(true);
    whole.set_compress(true);
    whole.load_from_memory(tree.data(), static_cast<uint32_t>(tree.size()));
    // The flags given here match the two settings of the store above, so the result has the form
    // the reader expects.
    Core::CDataStore kept(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    // Both conditions are needed: the folder has to begin with osc/OSC and contain /granular.
    // Other folders are copied as they are, including the rest of each oscillator's section.
    for (const std::string& folder : whole.folder_names())
        if (!(folder.rfind("osc/OSC", 0) == 0 && folder.find("/granular") != std::string::npos))
            kept.append_folder_from(whole, folder.c_str());
    void* data = nullptr;
    uint32_t size = 0;
    kept.save_to_memory(&data, &size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// Its oscillators read the init preset's granular section, whatever the tree loaded before
// gave them: the state and the sound of the full tree, which holds that section.
TEST_F(CQuorvelPresetTreeTest, ATreeWithoutGranularSectionsLoadsAsTheTreeWithTheInitPresetsSection)
{
    EngineTestHarness maker;
    maker.core().setMasterGain("0dB");
    for (int32_t bus = 0; bus < CFXManager::kNumBuses; ++bus)
        maker.core().getFXManager()->setBusBypass(bus, true);
    ASSERT_TRUE(load(maker.presets(), writeBlob(maker.presets())));
    // Taken before the granular values are changed below, so this tree and the stripped one both
    // describe the init preset's section.
    const std::vector<uint8_t> full = writeBlob(maker.presets());
    const std::vector<uint8_t> stripped = withoutGranularSections(full);
    // A smaller blob shows that folders were really left out and the rest of the test is not
    // comparing equal trees.
    ASSERT_LT(stripped.size(), full.size());
    for (int32_t i = 0; i < 8; ++i) {
        COscillator& osc = maker.oscillator(i);
        // Root notes 72 to 79, a different one for each oscillator, so values left behind in one
        // of them change the written tree.
        osc.granularRootNote = 72 + i;
        osc.setGranularLoop(1);
        osc.granularEnvelopeVelocityCurve = 0.5f;
    }
    const std::vector<uint8_t> altered = writeBlob(maker.presets());

    EngineTestHarness fresh;
    ASSERT_TRUE(load(fresh.presets(), full));
    const std::vector<uint8_t> expectedTree = writeBlob(fresh.presets());
    const std::vector<uint8_t> chord = {48, 60, 67};
    const std::vector<float> expectedSound = renderKeys(fresh.core(), chord);
    ASSERT_GT(energyOf(expectedSound), 1e-3) << "the chord sounds";

    EngineTestHarness engine;
    ASSERT_TRUE(load(engine.presets(), altered));
    // Shows that the altered values had arrived in the engine; otherwise the loads below would
    // have nothing to undo.
    ASSERT_NE(writeBlob(engine.presets()), expectedTree) << "the altered granular sections were read";
    // The first round comes after the altered tree, the second after the stripped tree itself, and
    // both must end in the same bytes.
    for (int32_t round = 0; round < 2; ++round) {
        ASSERT_TRUE(load(engine.presets(), stripped));
        EXPECT_EQ(writeBlob(engine.presets()), expectedTree) << "load " << round;
    }
    EXPECT_EQ(renderKeys(engine.core(), chord), expectedSound);
}

TEST_F(CQuorvelPresetTreeTest, APresetSwitchWhileAChordSoundsEndsItsVoicesAndTheNextChordSounds)
{
    const TwoPresets trees = twoPresets();
    const std::vector<uint8_t> chord = {48, 55, 60, 64, 67};
    // The switch goes once to the other tree and once to the tree already loaded, which has to end
    // the voices as well.
    for (const std::vector<uint8_t>* next : {&trees.second, &trees.first}) {
        EngineTestHarness engine;
        ASSERT_TRUE(load(engine.presets(), trees.first));
        ASSERT_GT(energyOf(renderKeys(engine.core(), chord)), 1e-3);
        ASSERT_TRUE(load(engine.presets(), *next));
        // What is left is the filters' decay far below hearing, no voice.
        EXPECT_LT(energyOf(renderKeys(engine.core(), {})), 1e-20);
        EXPECT_GT(energyOf(renderKeys(engine.core(), chord)), 1e-3);
    }
}

TEST(CQuorvelPresetHolder, SettersCutTheirTextsAndMarkLayers)
{
    // Built without a core, so the setters and the empty chunk have to manage without one.
    auto presets = std::make_unique<CQuorvelPreset>(nullptr);
    EXPECT_EQ(presets->voiceLimit, 64);
    EXPECT_EQ(presets->loadKind.load(), 1);
    EXPECT_EQ(presets->granularEnvelopePresetName[7], "Default");
    EXPECT_EQ(presets->granularGridSize[3], 16);
    // Longer texts are cut so that the closing zero still fits: 3000 characters become 2047, 200
    // become 127 and 300 become 254.
    presets->setTagList(std::string(3000, 't').c_str());
    EXPECT_EQ(std::strlen(presets->tagList), 2047u);
    presets->setArtist(std::string(200, 'a').c_str());
    EXPECT_EQ(std::strlen(presets->artist), 127u);
    presets->setPresetName(std::string(300, 'n').c_str());
    EXPECT_EQ(std::strlen(presets->presetName), 254u);
    // After a call with -1 in the last place, the flag reads as set for 2 on layer 3, while 1
    // stays unmarked.
    presets->setOscFlag(1, 2, -1);
    EXPECT_TRUE(presets->getOscFlag(2, 3));
    EXPECT_FALSE(presets->getOscFlag(1, 3));
    // A null name is taken as an empty one, so the getter still returns a text.
    presets->setDrumKitName(nullptr);
    EXPECT_STREQ(presets->getDrumKitName(), "");
    EXPECT_TRUE(presets->setDataChunk(nullptr, 0, true));
    presets->waitForPendingLoad();  // returns at once
}

TEST_F(CQuorvelPresetTreeTest, TheQuantizeSetterStoresTheChoiceAndClampsItForTheArpeggiators)
{
    FakeModules fake;
    presets().setModuleSet(&fake);
    // 7 stays as the holder's choice while the arpeggiators get the upper limit 3; -1 below
    // reaches them as 0. These are the same limits as for a value read from a tree.
    presets().setArpQuantize(7);
    EXPECT_EQ(presets().arpQuantize, 7);
    EXPECT_EQ(fake.quantizeOf[5], 3);
    presets().setArpQuantize(-1);
    EXPECT_EQ(fake.quantizeOf[0], 0);
    presets().setModuleSet(nullptr);

}

}  // namespace
