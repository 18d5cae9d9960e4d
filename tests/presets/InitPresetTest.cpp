/*
 * Checks which data the init preset is loaded from, how long that data is cached, and what the
 * different resets restore. One core is under test, while a second one serves as a writer whose
 * state is saved as the file named by the "DefaultPreset" setting. Loads and module resets both
 * fetch their bytes through a static cache, which does not record whether they came from the file
 * or from the built-in tree. Cases that change the source therefore release the cache or move a
 * controlled clock past its five seconds.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/TickCount.h"
#include "source/engine/CMidi2ParameterHandler.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/envelopes/CAnalogEnvelope.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/engine/shaper/CShaperModule.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/modmatrix/CModEnvelope.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRouteTable.h"
#include "source/presets/CConfigStore.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/ScratchConfig.h"
#include "support/engine/DispatcherCalls.h"
#include "support/engine/EngineTestHarness.h"
#include "support/editor/RecordingEditorLayer.h"

using enginetest::EngineTestHarness;

namespace {

// At namespace scope because the tick source is a plain function pointer and cannot carry an
// object. Atomic, so that a read from another thread while a test moves the time is well defined.
std::atomic<uint32_t> g_now{0};
uint32_t testTicks() { return g_now.load(); }

// The millisecond tick under the test's control while it lives.
class TestClock {
public:
    // The time is set before the source is installed, so the first tick read through it is already
    // the start value.
    explicit TestClock(uint32_t start)
    {
        g_now = start;
        Merra::installTickCountSource(&testTicks);
    }
    // Detaches testTicks, so later tests do not run on a clock that stands still.
    ~TestClock() { Merra::installTickCountSource(nullptr); }
    void advance(uint32_t ms) { g_now += ms; }
    void set(uint32_t ms) { g_now = ms; }
};

// Copies the holder's current state in its saved form. The pointer is not released here, unlike
// the array from buildInitPresetData, which its caller deletes.
std::vector<uint8_t> blobOf(CQuorvelPreset& presets)
{
    void* data = nullptr;
    int32_t size = 0;
    presets.writePresetData(&data, &size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// The built-in bytes, whatever the cache holds. The release before keeps cached file data from
// being returned in their place, and the one after keeps the built-in bytes from serving the next
// request for the file.
std::vector<uint8_t> builtInData()
{
    CQuorvelPreset::releaseInitPresetCache();
    uint64_t size = 0;
    uint8_t* data = CQuorvelPreset::buildInitPresetData(&size, true);
    std::vector<uint8_t> bytes(data, data + size);
    delete[] data;
    CQuorvelPreset::releaseInitPresetCache();
    return bytes;
}

// Asks for the data through the cache as it stands, so the answer can be older than the file and
// can come from the other source. Each call also counts as a use and restarts the five seconds.
std::vector<uint8_t> requestData(bool builtInOnly)
{
    uint64_t size = 0;
    uint8_t* data = CQuorvelPreset::buildInitPresetData(&size, builtInOnly);
    std::vector<uint8_t> bytes(data, data + size);
    delete[] data;
    return bytes;
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // Opening for output empties an existing file, so writing the same name again replaces the
    // preset. The temporary stream closes at the end of the statement.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A scratch configuration, a core built in it, and a second core whose trees the cases write
// as "DefaultPreset" files.
class InitPresetTest : public ::testing::Test {
protected:
    // The body runs after the members are built. Building the two cores loads an init preset and
    // fills the static cache, so releasing it here gives each test an empty one.
    InitPresetTest() { CQuorvelPreset::releaseInitPresetCache(); }
    ~InitPresetTest() override { CQuorvelPreset::releaseInitPresetCache(); }

    CQuorvelPreset& presets() { return engine.presets(); }
    std::filesystem::path file(const char* name) const { return config.root() / name; }

    // A tree with the given tag list and first shaper drive, written to the file.
    std::filesystem::path writeTree(const char* name, const char* tags, float gain)
    {
        // Written from the second core, so preparing a file does not touch the state under test.
        CQuorvelPreset& source = writer.presets();
        source.setTagList(tags);
        // Name and origin get values that an init preset never shows after loading, so the tests
        // notice if either is taken over from the file.
        source.setPresetName("Glass Pad");
        source.presetOrigin = "#ID#5/Presets/Glass.qrvl";
        source.shaperParams[0][CShaperModule::kEq1Gain] = gain;
        writeFile(file(name), blobOf(source));
        return file(name);
    }
    // getValue hands out a reference to the stored setting, which is assigned in place.
    void useDefaultPreset(const std::filesystem::path& path) { CConfigStore::getValue("DefaultPreset") = path.string(); }
    float firstShaperGain() { return presets().shaperParams[0][CShaperModule::kEq1Gain]; }

    // Declared before both cores, so the scratch configuration exists while they are built and
    // outlives them.
    testsupport::ScratchConfig config;
    EngineTestHarness engine;
    EngineTestHarness writer;
};

// Two checks in one: the built-in bytes decode as a valid preset with a version, and a new core
// has loaded them with its loading flags cleared again.
TEST_F(InitPresetTest, ANewInstanceStartsFromTheBuiltInTree)
{
    const std::vector<uint8_t> builtIn = builtInData();
    ASSERT_GT(builtIn.size(), 100u) << "the build writes the init preset into the main archive";
    // Scrambling and compression have to be on before the bytes are read.
    Core::CDataStore tree(0);
    tree.set_scramble(true);
    tree.set_compress(true);
    tree.load_from_memory(builtIn.data(), static_cast<uint32_t>(builtIn.size()));
    tree.set_folder("%s", "");
    std::string version;
    EXPECT_TRUE(CQuorvelPreset::checkVersion(&tree, &version));
    EXPECT_EQ(version, "1.4.2");

    EXPECT_STREQ(presets().presetName, "Init Preset");
    EXPECT_EQ(presets().presetOrigin, "");
    EXPECT_EQ(presets().loadKind.load(), 1);
    EXPECT_FALSE(presets().initPresetLoading);
    EXPECT_FALSE(presets().suppressRefresh);
    EXPECT_EQ(presets().loadSteps.load(), CQuorvelPreset::kLoadSteps);
    EXPECT_STREQ(presets().shaperModelNames[0], "IDSOFT") << "the built-in tree gives the shapers their first curve";
}

// The file wins when it exists; an empty setting or a missing file falls back to the built-in
// tree. In each case the name becomes "Init Preset" and the origin is cleared.
TEST_F(InitPresetTest, TheDefaultPresetFileOrElseTheBuiltInTreeLoadsNamedInitPreset)
{
    const std::filesystem::path mine = writeTree("mine.qrvl", "from file", 0.25f);
    struct Row {
        const char* name;
        std::string defaultPreset;
        const char* tags;  // after the load
    } const rows[] = {
        {"empty setting", "", ""},
        {"existing file", mine.string(), "from file"},
        {"missing file", file("missing.qrvl").string(), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this the data of the previous row would still be served, as the rows run well
        // within five seconds.
        CQuorvelPreset::releaseInitPresetCache();
        useDefaultPreset(row.defaultPreset);
        // Marker values, so that each field is seen to be replaced and not just left as it was.
        presets().setTagList("before");
        presets().setPresetName("before");
        presets().presetOrigin = "before";
        // Created after the setup, so it counts only the refreshes of the load itself.
        const testsupport::OperationCounter refreshes(*engine.core().getDispatcher(), "applyPresetState");
        presets().loadInitPreset();
        EXPECT_STREQ(presets().tagList, row.tags);
        EXPECT_STREQ(presets().presetName, "Init Preset");
        EXPECT_EQ(presets().presetOrigin, "") << "the file's origin is not kept";
        EXPECT_EQ(refreshes.count(), 1) << "one refresh, at the end";
        EXPECT_EQ(presets().loadKind.load(), 1);
    }
}

// The fallback depends on whether the path exists, not on whether it can be read. With an existing
// but unreadable one, tags, name and load kind stay as they were, but the origin is still cleared
// and the one refresh still happens.
TEST_F(InitPresetTest, AnExistingFileThatCannotBeReadLoadsNothing)
{
    // A folder exists but reads as no file; the built-in tree does not stand in.
    std::filesystem::create_directories(file("folder.qrvl"));
    useDefaultPreset(file("folder.qrvl"));
    presets().setTagList("kept");
    presets().setPresetName("kept");
    presets().presetOrigin = "#ID#1/x.qrvl";
    // Set to 0 because a finished load sets 1; only then does an unchanged value tell anything.
    presets().loadKind = 0;
    const testsupport::OperationCounter refreshes(*engine.core().getDispatcher(), "applyPresetState");
    presets().loadInitPreset();
    EXPECT_STREQ(presets().tagList, "kept");
    EXPECT_STREQ(presets().presetName, "kept");
    EXPECT_EQ(presets().loadKind.load(), 0) << "unchanged";
    EXPECT_EQ(presets().presetOrigin, "");
    EXPECT_FALSE(presets().initPresetLoading);
    EXPECT_FALSE(presets().suppressRefresh);
    EXPECT_EQ(refreshes.count(), 1);
    // A starting size other than zero shows that the failed call writes 0 itself.
    uint64_t size = 77;
    uint8_t* data = CQuorvelPreset::buildInitPresetData(&size, false);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);

    CShaperModule* shaper = engine.dispatcher().getShaperModule(0);
    presets().shaperParams[0][CShaperModule::kEq1Gain] = 0.625f;
    CBasicModule::resetFromInitPreset(shaper);
    EXPECT_EQ(firstShaperGain(), 0.625f) << "a module reset without data changes nothing";
    // Gives the load kind back the value it has after a normal load.
    presets().loadKind = 1;
}

// With the clock starting at 100000, the file is read at once, served from the cache at 103000 and
// 106000, and read again at 112000. The second use is six seconds after the read but only three
// after the last use, which is the time that counts.
TEST_F(InitPresetTest, TheCacheServesRequestsWithinFiveSecondsOfTheLastOne)
{
    // Installed before the first request, so that every cache time in this test comes from the
    // controlled clock.
    TestClock clock(100000);
    CShaperModule* shaper = engine.dispatcher().getShaperModule(0);
    useDefaultPreset(writeTree("cached.qrvl", "", 0.25f));
    CBasicModule::resetFromInitPreset(shaper);
    EXPECT_NEAR(firstShaperGain(), 0.25f, 1e-4);

    // The new gain on disk makes the source visible: 0.25 can only be the cached data and 0.75
    // only a new read.
    writeTree("cached.qrvl", "", 0.75f);
    clock.advance(3000);
    CBasicModule::resetFromInitPreset(shaper);
    EXPECT_NEAR(firstShaperGain(), 0.25f, 1e-4) << "3 s later: the source is not read again";
    clock.advance(3000);
    CBasicModule::resetFromInitPreset(shaper);
    EXPECT_NEAR(firstShaperGain(), 0.25f, 1e-4) << "each use restarts the 5 s";
    clock.advance(6000);
    CBasicModule::resetFromInitPreset(shaper);
    EXPECT_NEAR(firstShaperGain(), 0.75f, 1e-4) << "6 s later: read again";

    const std::vector<uint8_t> fileBytes = requestData(false);
    // 4999 ms after the last use the cache still answers, even with the file's bytes to a request
    // for the built-in tree. That request is a use as well, so the next step waits another 5001
    // ms.
    clock.advance(4999);
    EXPECT_EQ(requestData(true), fileBytes) << "the cache does not know its source";
    clock.advance(5001);
    const std::vector<uint8_t> builtIn = requestData(true);
    EXPECT_NE(builtIn, fileBytes);
    EXPECT_GT(builtIn.size(), 0u);

    // A tick count that wrapped since the last use counts as expired.
    writeTree("cached.qrvl", "", 0.5f);
    clock.set(0xFFFFF000u);
    requestData(false);
    clock.set(0x10);
    CBasicModule::resetFromInitPreset(shaper);
    EXPECT_NEAR(firstShaperGain(), 0.5f, 1e-4);
}

// The cache has two layers, the raw bytes and the tree decoded from them. Building an instance
// drops the tree but keeps the bytes, and the next module reset decodes them again.
TEST_F(InitPresetTest, ABuiltInstanceKeepsTheCachedDataButNotTheDecodedTree)
{
    TestClock clock(100000);
    useDefaultPreset(writeTree("kept.qrvl", "", 0.25f));
    // Built while the setting names the file, so its constructor already loads the 0.25 and fills
    // the cache.
    EngineTestHarness fresh;
    EXPECT_NEAR(fresh.presets().shaperParams[0][CShaperModule::kEq1Gain], 0.25f, 1e-4);
    EXPECT_FALSE(CQuorvelPreset::holdsInitPresetTree());

    writeTree("kept.qrvl", "", 0.75f);
    clock.advance(1000);
    CShaperModule* shaper = fresh.dispatcher().getShaperModule(0);
    // Neither the cached 0.25 nor the 0.75 on disk, so the result shows which of them the reset
    // used.
    fresh.presets().shaperParams[0][CShaperModule::kEq1Gain] = 0.5f;
    CBasicModule::resetFromInitPreset(shaper);
    EXPECT_NEAR(fresh.presets().shaperParams[0][CShaperModule::kEq1Gain], 0.25f, 1e-4)
        << "decoded again from the data the cache kept, not from the file";
    EXPECT_TRUE(CQuorvelPreset::holdsInitPresetTree());
}

// One preset file carries a marked cell for each kind of module, and each reset has to bring back
// the cell of its own module.
TEST_F(InitPresetTest, EveryModuleThatReadsThePresetResetsToItsPart)
{
    CQuorvelPreset& source = writer.presets();
    CModuleDispatcher& modules = engine.dispatcher();
    // writtenCell lies in the writer core and ends up in the file; cell is the same parameter in
    // the core under test, which the module resets.
    struct Row {
        const char* name;
        float* writtenCell;
        float* cell;
        CBasicModule* module;
    } const rows[] = {
        {"oscillator volume", &source.oscParams[0][0], &presets().oscParams[0][0], modules.getOscillator(0)},
        {"filter cutoff", &source.filterParams[0][CFilterModule::kCutoff],
         &presets().filterParams[0][CFilterModule::kCutoff], modules.getFilterModule(0)},
        {"shaper gain", &source.shaperParams[0][CShaperModule::kEq1Gain],
         &presets().shaperParams[0][CShaperModule::kEq1Gain], modules.getShaperModule(0)},
        {"arpeggiator gate", &source.arpParams[0][2], &presets().arpParams[0][2], modules.getArpeggiatorModule(0)},
        {"trance gate mix", &source.tranceGateParams[0][CTranceGateModule::kMix],
         &presets().tranceGateParams[0][CTranceGateModule::kMix], modules.getTranceGateModule(0)},
    };
    // All cells are set before the single save, so the one file serves every row.
    for (const Row& row : rows)
        *row.writtenCell = 0.25f;
    writeFile(file("parts.qrvl"), blobOf(source));
    useDefaultPreset(file("parts.qrvl"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.module, nullptr);
        EXPECT_TRUE(row.module->readsModulePreset());
        *row.cell = 0.75f;
        CBasicModule::resetFromInitPreset(row.module);
        EXPECT_NEAR(*row.cell, 0.25f, 1e-4);
    }
}

// The file is read at 100 s on the clock, the loop resets modules at 104, 108 and 112 s, and the
// last reset comes at 116 s. No gap is longer than four seconds, so the old 0.25 is still served
// although the file holds 0.75 by then.
TEST_F(InitPresetTest, AResetOfAModuleThatReadsNothingDecodesNoTreeButCountsAsAUse)
{
    TestClock clock(100000);
    CShaperModule* shaper = engine.dispatcher().getShaperModule(0);
    useDefaultPreset(writeTree("used.qrvl", "", 0.25f));
    CBasicModule::resetFromInitPreset(shaper);
    // Drops only the decoded tree and leaves the bytes cached. The tree from the shaper reset
    // would otherwise still be there when the test checks that none was decoded.
    CQuorvelPreset::releaseInitPresetTree();
    writeTree("used.qrvl", "", 0.75f);
    for (int32_t i = 0; i < 3; ++i) {
        clock.advance(4000);
        engine.dispatcher().getPitchModule(i)->resetToDefaults();
        engine.dispatcher().getModEnvelope(i)->resetToDefaults();
    }
    EXPECT_FALSE(CQuorvelPreset::holdsInitPresetTree()) << "neither module reads the preset";
    clock.advance(4000);
    CBasicModule::resetFromInitPreset(shaper);
    EXPECT_NEAR(firstShaperGain(), 0.25f, 1e-4) << "16 s after the file was read: each reset between kept the cache";
}

// Loading an init preset also replaces the controller map. With an empty default, the assignments
// from before are removed and the editor gets exactly one message about it.
TEST_F(InitPresetTest, AnEmptyDefaultMapLeavesNoAssignmentAndTellsTheEditor)
{
    CMidi2ParameterHandler* map = engine.core().getMidiControllerMap();
    // Controller 7 gets a target first, so that the emptied map differs from the one before the
    // load.
    map->assignPluginParam(7, engine.core().getModuleParameter(11, 0, 0));
    ASSERT_EQ(map->getTargets(7).size(), 1u);
    CConfigStore::getValue("DefaultMCA") = "";
    testsupport::CallRecord& log = testsupport::coreMessages(engine.core());
    // Taken after the assignment, so a message sent for that one is not counted.
    const int32_t before = log.count("Notify:MIDI_AssignmentChanged");
    presets().loadInitPreset();
    for (int32_t controller = 0; controller < 128; ++controller)
        EXPECT_TRUE(map->getTargets(controller).empty()) << controller;
    EXPECT_EQ(log.count("Notify:MIDI_AssignmentChanged"), before + 1);
}

// The argument of reset is a set of bits, tried here one at a time: 2 for the holder's fields and
// parameters, 4 for the pitch envelopes, 8 for the modulation matrix.
TEST_F(InitPresetTest, TheHoldersResetPutsItsFieldsTheEnvelopesAndTheMatrixToTheirDefaults)
{
    CQuorvelPreset& p = presets();
    p.setPresetName("Glass");
    p.setTagList("t");
    p.setComment("c");
    p.setArtist("a");
    p.presetOrigin = "#ID#5/x.qrvl";
    // Each value differs from its default, which is i for the amp source and 4 + i for the filter
    // source.
    for (int32_t i = 0; i < 4; ++i) {
        p.ampEnvelopeSource[i] = 7;
        p.filterEnvelopeSource[i] = 0;
    }
    p.arpKeySettings[3].lowestKey = 40;
    p.arpKeySettings[3].highestKey = 50;
    for (float* cells : p.oscParams)
        cells[0] = 0.9f;
    p.analogEnvParams[0][1] = 0.9f;
    p.reset(2);

    // Written in lower case here, whereas loading an init preset gives "Init Preset".
    EXPECT_STREQ(p.presetName, "init preset");
    EXPECT_STREQ(p.tagList, "");
    EXPECT_STREQ(p.comment, "");
    EXPECT_STREQ(p.artist, "");
    EXPECT_EQ(p.presetOrigin, "");
    const param_descriptor_t& volume = OscillatorParameterTable[0];
    EXPECT_FLOAT_EQ(p.oscParams[0][0], volume.toNormalized(volume.initialValue));
    // Of the first four oscillators only the first starts with a volume; the other three are
    // silent. The next four all get the table's initial volume.
    for (int32_t i = 1; i < 4; ++i)
        EXPECT_EQ(p.oscParams[i][0], 0.0f) << "oscillator " << i + 1;
    for (int32_t i = 4; i < 8; ++i)
        EXPECT_FLOAT_EQ(p.oscParams[i][0], volume.toNormalized(volume.initialValue)) << "oscillator " << i + 1;
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(p.ampEnvelopeSource[i], i);
        EXPECT_EQ(p.filterEnvelopeSource[i], 4 + i);
    }
    // The whole range again for every entry, including the one narrowed to 40 to 50 above.
    for (const ArpKeySetting& keys : p.arpKeySettings) {
        EXPECT_EQ(keys.lowestKey, 0);
        EXPECT_EQ(keys.highestKey, 128);
        EXPECT_EQ(keys.playMode, 0);
        EXPECT_EQ(keys.syncTrigger, 0x67626C);
    }

    // Defaults are the initial values through each row's law: a squared-law envelope row and
    // the cubic oscillator row read back as their initial plain values.
    const param_descriptor_t* envelope = CAnalogEnvelope::descriptorTable();
    // Counts the rows tested, so the loop cannot pass by finding no squared-law row.
    int32_t squared = 0;
    for (int32_t k = 0; k < CAnalogEnvelopeBase::kNumParams; ++k) {
        if (!(envelope[k].lawFlags & kParamLawSquare))
            continue;
        ++squared;
        EXPECT_NEAR(envelope[k].toPlain(p.analogEnvParams[0][k]), envelope[k].initialValue,
                    1e-4 * (envelope[k].maxValue - envelope[k].minValue))
            << envelope[k].idFormat;
    }
    EXPECT_GT(squared, 0);
    // The row is picked by index, so its law is asserted first; a reordered table then stops the
    // test here instead of checking some other law.
    const param_descriptor_t& cubic = OscillatorParameterTable[43];
    ASSERT_TRUE(cubic.lawFlags & kParamLawCubic);
    EXPECT_NEAR(cubic.toPlain(p.oscParams[0][43]), cubic.initialValue, 1e-4 * (cubic.maxValue - cubic.minValue));

    // All eight pitch envelopes get two points and a start level of 0, which differs from the
    // default shape in number, time and level.
    for (int32_t i = 0; i < 8; ++i) {
        libFX::CNPointEnvelope& shape = engine.dispatcher().getPitchModule(i)->getEnvelope();
        shape.clearPoints();
        libFX::NPoint point;
        point.timeMs = 20.0;
        point.level = 1.0f;
        shape.insertPoint(-1, point);
        shape.insertPoint(-1, point);
        shape.startLevel = 0.0f;
    }
    // Bit 4 clears the origin as well, although it leaves the preset name alone.
    p.presetOrigin = "again";
    p.reset(4);
    EXPECT_EQ(p.presetOrigin, "");
    for (int32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        libFX::CNPointEnvelope& shape = engine.dispatcher().getPitchModule(i)->getEnvelope();
        // Fatal if the count is wrong, as the checks below read the first point.
        ASSERT_EQ(shape.numPoints, 1);
        EXPECT_FLOAT_EQ(shape.startLevel, 0.5f);
        const libFX::NPoint* point = shape.getPoint(0);
        ASSERT_NE(point, nullptr);
        EXPECT_DOUBLE_EQ(point->timeMs, 500.0);
        EXPECT_FLOAT_EQ(point->level, 0.5f);
        EXPECT_FLOAT_EQ(point->curve, 0.0f);
        EXPECT_EQ(point->flag, 0);
    }
    EXPECT_STREQ(p.presetName, "init preset") << "bit 4 alone leaves the fields";

    CModHandler& matrix = engine.matrix();
    // The matrix needs at least one slot in use before the reset, or the zero expected afterwards
    // would prove nothing.
    ASSERT_GE(matrix.assignSlotFromRecord(mod_slot_description_t{}), 0);
    ASSERT_GT(matrix.getNumSlots(), 0);
    // Bit 8 is tried with a name of its own, to show that clearing the matrix leaves the holder's
    // fields as they are.
    p.setPresetName("kept");
    p.reset(8);
    EXPECT_EQ(matrix.getNumSlots(), 0);
    EXPECT_STREQ(p.presetName, "kept");
}

}  // namespace
