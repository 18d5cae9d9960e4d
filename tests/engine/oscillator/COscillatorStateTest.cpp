/*
 * Saves an oscillator's state into a `Core::CDataStore`, loads it into the same or another
 * oscillator, and checks fields, stored bytes or rendered audio. The fixture owns one rig with a
 * shared engine. `osc` (oscillator 0) is usually the writer and `other` (oscillator 1) the reader,
 * so states lie under "osc/OSC0" even when oscillator 1 loads them. Some tests build a store by
 * hand instead, to stand for older, incomplete or damaged states. Values that a load should
 * replace are often set to something else first, so that a skipped key shows up. Tempo, route
 * tables, the sample pool and the init preset are reached through the same engine or the
 * configuration, so their set-up has to come before the load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "CoreProcessTestSupport.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/routing/RouteTable.h"
#include "source/engine/voices/voice_t.h"
#include "source/engine/wavetable/BasicWaveforms.h"
#include "source/engine/wavetable/CGrainEngine.h"
#include "source/engine/wavetable/CSamplePool.h"
#include "source/files/CMultiSample.h"
#include "source/presets/CConfigStore.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/NPointEnvelopeBlock.h"
#include "source/presets/StoredValue.h"
#include "support/TestSupport.h"
#include "support/engine/OscillatorVoiceRig.h"
#include "support/engine/SampleZones.h"

namespace {

using enginetest::kParamSubOscVolume;
using enginetest::OscillatorVoiceRig;

// Sizes the HostBlocks and is also the length passed to process, so the two stay equal.
constexpr int32_t kStateBlock = 64;
// An index into the 161 normalised values of one oscillator, as returned by `rig.params`.
constexpr int32_t kParamSubOscEnabled = 70;
constexpr int32_t kParamGranularSync = 150;

// Copies the serialised store into a vector, so two stores can be compared byte by byte. Equality
// then covers folders, keys and sizes as well as the values.
std::vector<uint8_t> bytesOf(Core::CDataStore& store)
{
    void* data = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&data, &size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// Changes the store's current folder as a side effect: a set_data or putStored call after this one
// writes into the folder looked up here, unless set_folder is called again. The name goes through
// "%s" because set_folder takes a format string.
const Core::CDataStore::Entry* entry(Core::CDataStore& store, const std::string& folder, const char* key)
{
    store.set_folder("%s", folder.c_str());
    return store.find_entry_in(folder.c_str(), key, -1);
}

// A missing entry and one that is not four bytes long both give the lowest int32_t, a value no
// test expects, so the comparison fails instead of reading past a short entry.
int32_t storedOscillatorInt(Core::CDataStore& store, const std::string& folder, const char* key)
{
    const Core::CDataStore::Entry* e = entry(store, folder, key);
    return e && e->size == 4 ? static_cast<int32_t>(Core::read_le32(e->data())) : std::numeric_limits<int32_t>::min();
}

// The "DefaultPreset" setting pointed at a file of a scratch folder for one test.
class DefaultPresetFile {
public:
    // The setting is copied before `use` can change it, and the destructor puts it back. Until
    // `use` is called the setting keeps its old value.
    DefaultPresetFile() : folder_(testsupport::makeTemporaryFolder("qv-osc-state")), saved_(CConfigStore::getValue("DefaultPreset")) {}
    ~DefaultPresetFile()
    {
        // The setting is restored before the cache is dropped, so the next read of the init preset
        // starts from the old path. The error_code overload of remove_all reports a failed removal
        // without throwing out of the destructor.
        CConfigStore::getValue("DefaultPreset") = saved_;
        CQuorvelPreset::releaseInitPresetCache();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // Writes the bytes and makes the file the init preset.
    void use(const std::vector<uint8_t>& bytes)
    {
        const std::filesystem::path file = folder_ / "init.qrvl";
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before the setting points to it. An empty vector leaves an empty file, which
        // the reset test uses to get a preset without data.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        CConfigStore::getValue("DefaultPreset") = file.string();
        // Without this, init data cached from an earlier path could still be used in place of the
        // file just written.
        CQuorvelPreset::releaseInitPresetCache();
    }

private:
    std::filesystem::path folder_;
    std::string saved_;
};

// strnlen stops at the entry's size, so text stored without a terminator is not read past its end,
// and text with one ends there. "<missing>" tells an absent entry from an empty one.
std::string textAt(Core::CDataStore& store, const std::string& folder, const char* key)
{
    const Core::CDataStore::Entry* e = entry(store, folder, key);
    return e ? std::string(reinterpret_cast<const char*>(e->data()), strnlen(reinterpret_cast<const char*>(e->data()), e->size))
             : std::string("<missing>");
}

class OscillatorState : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Dropped before and after each test, so init data cached by one test cannot reach the
        // next. Oscillators 0 and 1 are prepared here; a test that uses another one prepares it
        // itself.
        CQuorvelPreset::releaseInitPresetCache();
        rig.prepare(0);
        rig.prepare(1);
    }
    void TearDown() override { CQuorvelPreset::releaseInitPresetCache(); }

    CQuorvel& core() { return rig.engine().core(); }
    CQuorvelPreset& holder() { return rig.engine().presets(); }
    CModuleDispatcher& dispatcher() { return rig.engine().dispatcher(); }
    // Points at the engine's own table: tests write rows here before a save and read the loaded
    // rows back from here.
    route_t* routes(int32_t osc) { return core().getRouteTable(3, osc); }

    // The tempo reaches the core through a host block.
    void setTempo(float bpm)
    {
        // Runs one block of 64 frames at the given tempo, so the engine also advances by that
        // block.
        enginetest::HostBlocks blocks(kStateBlock);
        blocks.process(core(), kStateBlock, bpm);
    }

    // Three point times of a tempo-synced granular envelope, saved at the current tempo.
    void saveSyncedEnvelope(Core::CDataStore& store, COscillator& osc)
    {
        // Sync goes on before the save, so the state is written by an oscillator whose granular
        // times follow the tempo.
        rig.params(0)[kParamGranularSync] = 1.0f;
        libFX::CNPointEnvelope& envelope = osc.granularEnvelope->envelope;
        envelope.clearPoints();
        for (int32_t i = 0; i < 3; ++i) {
            libFX::NPoint point;
            // Gives 100, 200 and 300 ms. The tempo tests multiply these by the expected factor.
            point.timeMs = 100.0 * (i + 1);
            point.level = 0.5f;
            envelope.insertPoint(i, point);
        }
        osc.saveState(&store);
    }

    std::vector<double> pointTimes(COscillator& osc)
    {
        std::vector<double> times;
        libFX::CNPointEnvelope& envelope = osc.granularEnvelope->envelope;
        // getPoint gives null past the last point, which ends the loop; no separate count is
        // needed.
        for (int32_t i = 0; envelope.getPoint(i); ++i)
            times.push_back(envelope.getPoint(i)->timeMs);
        return times;
    }

    // Must stay declared before the two references, which are bound from it: members are
    // initialised in the order of their declaration.
    OscillatorVoiceRig rig;
    COscillator& osc = rig.oscillator(0);
    COscillator& other = rig.oscillator(1);
};

// Two checks per row: oscillator 1 takes over the values, and oscillator 0, loaded from its own
// state and saved again, writes identical bytes. The second catches values that change a little on
// every round trip.
TEST_F(OscillatorState, SaveLoadSaveGivesTheSameTreeInEveryModeAndSource)
{
    struct Row {
        const char* name;
        int32_t mode;
        int32_t source;
        // The expected text for the source number: 0 is stored as "off", and 1 to 3 under their
        // own names.
        const char* freeformMode;
    };
    const Row rows[] = {
        {"table, basic shape", 0, 0, "off"},       {"table, freeform", 0, 1, "freeform"},
        {"table, resample", 0, 2, "resample"},     {"table, wavetable", 0, 3, "wavetable"},
        {"sample player", 1, 0, "off"},            {"granular", 2, 0, "off"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared so that a file name left by the row before does not carry over into this one.
        holder().oscFileName[0][0].clear();
        osc.setWaveSourceKind(row.source);
        osc.setGeneratorMode(row.mode);
        // 0 here and 1 for the next field are the opposites of what a state without these keys
        // loads, as the test of older states shows. A key lost in saving or loading would
        // therefore be noticed.
        osc.playerMode = 0;
        osc.perVoiceNoise = 1;
        osc.manipulatorMode = 3;
        osc.velocityCurve = 0.25f;
        rig.setParameter(0, 20, 0.3f);

        Core::CDataStore first(0);
        osc.saveState(&first);
        // The second argument picks the source folder: oscillator 1 reads OSC0 with 0. Oscillator
        // 0 passes -1 further down and reads the same folder, its own.
        other.loadState(&first, 0, 0);
        EXPECT_EQ(other.generatorMode, row.mode);
        EXPECT_EQ(other.sourceKind, row.source);
        EXPECT_EQ(other.playerMode, 0);
        EXPECT_EQ(other.perVoiceNoise, 1);
        EXPECT_EQ(other.manipulatorMode, 3);
        EXPECT_FLOAT_EQ(other.velocityCurve, 0.25f);

        // Loaded back into itself and saved again: the same keys with the same bytes.
        osc.loadState(&first, -1, 0);
        Core::CDataStore second(0);
        osc.saveState(&second);
        EXPECT_EQ(bytesOf(first), bytesOf(second));

        const std::string base = "osc/OSC0";
        const Core::CDataStore::Entry* quick = entry(first, base + "/Parameters", "quick_load");
        ASSERT_NE(quick, nullptr);
        // 161 parameters of four bytes each make 644.
        EXPECT_EQ(quick->size, 644u);
        EXPECT_EQ(storedOscillatorInt(first, base + "/Parameters", "new_sub"), 1);
        const Core::CDataStore::Entry* mapping = entry(first, base + "/midi mapping", "mapping");
        ASSERT_NE(mapping, nullptr);
        ASSERT_EQ(mapping->size, 32u);
        // Eight little-endian 32-bit values fill the 32 bytes. The test leaves the zones alone, so
        // these are the values a fresh oscillator saves.
        const int32_t zones[8] = {0, 0, 127, 127, 0, 0, 127, 127};
        for (int32_t i = 0; i < 8; ++i)
            EXPECT_EQ(int32_t(Core::read_le32(mapping->data() + 4 * i)), zones[i]) << i;
        EXPECT_EQ(storedOscillatorInt(first, base + "/wavetable", "osc_type"), 0);
        EXPECT_EQ(storedOscillatorInt(first, base + "/wavetable", "spectral_size"), 2048);
        const Core::CDataStore::Entry* spectrum = entry(first, base + "/wavetable", "spectral_data");
        ASSERT_NE(spectrum, nullptr);
        // 2048 values of four bytes make 8192.
        EXPECT_EQ(spectrum->size, 8192u);
        const Core::CDataStore::Entry* fileId = entry(first, base + "/wavetable", "file_id");
        ASSERT_NE(fileId, nullptr);
        const std::string& reference = holder().oscFileName[0][0];
        // An empty reference is stored as a single zero byte. Any other must match over the whole
        // entry, so it has to be stored without a terminator.
        if (reference.empty()) {
            ASSERT_EQ(fileId->size, 1u);
            EXPECT_EQ(fileId->data()[0], 0);
        } else {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(fileId->data()), fileId->size), reference);
        }
        EXPECT_EQ(textAt(first, base + "/freeform", "freeform_mode"), row.freeformMode);
        // Mode 0 writes neither the sample mode nor a second file id. The absence of these keys is
        // checked as strictly as their presence.
        const bool layered = row.mode != 0;
        EXPECT_EQ(entry(first, base + "/wavetable", "generator_mode_sample") != nullptr, layered);
        EXPECT_EQ(entry(first, base + "/wavetable", "file_id2") != nullptr, layered);
        if (layered) {
            EXPECT_EQ(storedOscillatorInt(first, base + "/wavetable", "generator_mode_sample"), row.mode);
        }
    }
}

// Loads a store that holds little more than the packed parameters, then adds `new_sub` and loads
// it again. What differs between the two loads is thus due to that one key.
TEST_F(OscillatorState, OlderStatesLoadWithTheirDefaults)
{
    Core::CDataStore saved(0);
    osc.saveState(&saved);

    // A tree with only the folders a test names: what an older writer left.
    Core::CDataStore old(0);
    old.set_folder("osc/OSC0/Parameters");
    std::vector<float> values(rig.params(0), rig.params(0) + 161);
    // Switch off but volume at 0.8: without `new_sub` the load turns this into volume 0, and with
    // it the 0.8 is kept.
    values[kParamSubOscEnabled] = 0.0f;
    values[kParamSubOscVolume] = 0.8f;
    uint8_t quick[644];
    std::memcpy(quick, values.data(), sizeof quick);
    old.set_data("quick_load", quick, sizeof quick);

    // These two fields and the route below start out different from the expected defaults, so the
    // checks prove that the load wrote them.
    other.playerMode = 0;
    other.perVoiceNoise = 1;
    routes(1)[0] = route_t{kRouteOutput, 0, {1}, 1.0f, nullptr, 0};
    other.loadState(&old, 0, 0);
    EXPECT_EQ(other.playerMode, 1) << "no fm_phase_lock loads on";
    EXPECT_EQ(other.perVoiceNoise, 0) << "no noise_phase_lock loads off";
    EXPECT_EQ(routes(1)[0].kind, kRouteEnd) << "no Route 0 gives an empty table";
    EXPECT_EQ(rig.params(1)[kParamSubOscVolume], 0.0f) << "without new_sub a silent switch silences the volume";

    old.set_folder("osc/OSC0/Parameters");
    putStoredInt(&old, "new_sub", 1);
    // The first load left the volume at 0, so 0.8 can only come from this one.
    other.loadState(&old, 0, 0);
    EXPECT_FLOAT_EQ(rig.params(1)[kParamSubOscVolume], 0.8f);
}

TEST_F(OscillatorState, SyncedGranularTimesFollowTheTempo)
{
    struct Row {
        float loadTempo;
        double factor;
    };
    // The factor is the stored tempo over the current one: saved at 120 and loaded at 60, 100 ms
    // becomes 200 ms. In the last row 90.7 counts as 90, so the factor is 120 / 90 and 100 ms
    // becomes 133.33 ms. Rounding to 91 would give about 131.87 ms and fail the 1e-3 tolerance.
    const Row rows[] = {{120.0f, 1.0}, {60.0f, 2.0}, {90.7f, 120.0 / 90.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.loadTempo);
        // Each row saves at 120, whatever tempo the row before loaded at.
        setTempo(120.0f);
        Core::CDataStore store(0);
        saveSyncedEnvelope(store, osc);
        store.set_folder("osc/OSC0/granular");
        float stored = 0.0f;
        ASSERT_TRUE(getStoredFloat(&store, "stored_tempo", &stored));
        EXPECT_FLOAT_EQ(stored, 120.0f);
        setTempo(row.loadTempo);
        osc.loadState(&store, -1, 0);
        const std::vector<double> times = pointTimes(osc);
        ASSERT_EQ(times.size(), 3u);
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], 100.0 * double(i + 1) * row.factor, 1e-3) << i;
    }
    setTempo(120.0f);
}

// Works through the sources of the tempo in order: the stored value, then "env.bpm" of the first
// mod envelope, then 120. Zero and NaN are treated like a missing value. Loading a 60 BPM state at
// 120 halves the times, so 100 ms becomes 50 ms.
TEST_F(OscillatorState, StoredTempoFallsBackToTheFirstModEnvelopeThen120)
{
    struct Row {
        const char* name;
        bool storedTempo;
        float storedValue;
        bool envBpm;
        double factor;  // of the times saved, loaded at 120 BPM
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Row rows[] = {
        {"stored tempo", true, 60.0f, true, 0.5},
        {"env.bpm", false, 0.0f, true, 0.5},  // env.bpm 60
        {"neither: 120", false, 0.0f, false, 1.0},
        {"stored 0 counts as missing", true, 0.0f, false, 1.0},
        {"stored NaN counts as missing", true, nan, false, 1.0},
    };
    setTempo(120.0f);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Core::CDataStore saved(0);
        // Called to put the three points into osc's envelope. The store it fills is not read; the
        // envelope is written again into the hand-built one below.
        saveSyncedEnvelope(saved, osc);
        // The same tree without the stored tempo, or with the row's.
        Core::CDataStore store(0);
        store.set_folder("osc/OSC0/granular");
        putStoredInt(&store, "granular_root_note", 48);
        if (row.storedTempo)
            putStoredFloat(&store, "stored_tempo", row.storedValue);
        if (row.envBpm) {
            store.set_folder("mod.envelope0/envelope");
            putStoredFloat(&store, "env.bpm", 60.0f);
        }
        store.set_folder("osc/OSC0/granular/envelope");
        saveNPointEnvelope(&osc.granularEnvelope->envelope, &store, true);
        other.loadState(&store, 0, 0);
        EXPECT_EQ(other.granularRootNote, 48);
        // The hand-built store has no sync switch, so it is set here after the full load, and the
        // granular part alone is loaded again. The times come fresh from the store, so the factor
        // applies once: 50 ms is expected, not 25.
        rig.params(1)[kParamGranularSync] = 1.0f;
        other.loadGranularState(&store, 0);
        const std::vector<double> times = pointTimes(other);
        ASSERT_EQ(times.size(), 3u);
        EXPECT_NEAR(times[0], 100.0 * row.factor, 1e-3);
    }
}

TEST_F(OscillatorState, GranularSectionDefaults)
{
    setTempo(120.0f);
    struct Row {
        const char* name;
        bool speedKey;
        int32_t speedMode;
        bool expectedSpeedMode;
    };
    // A missing key means on, 0 means off, and any other number, such as 5, means on.
    const Row rows[] = {{"speed mode missing: on", false, 0, true}, {"speed mode 0", true, 0, false}, {"speed mode 5", true, 5, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Core::CDataStore store(0);
        store.set_folder("osc/OSC0/granular");
        // Gives the store a granular folder, so that missing keys take the section's own defaults.
        // Without the folder the values would come from the init preset, as the next test shows.
        putStoredInt(&store, "granular_loop", 1);
        if (row.speedKey)
            putStoredInt(&store, "envelope_speed_mode", row.speedMode);
        // Starts at the opposite of the expected result, so a load that leaves the mode alone
        // fails.
        other.setEnvelopeSpeedMode(!row.expectedSpeedMode);
        other.loadState(&store, 0, 0);
        EXPECT_EQ(other.getEnvelopeSpeedMode(), row.expectedSpeedMode);
        EXPECT_EQ(other.granularRootNote, 60);
        EXPECT_EQ(holder().granularGridSize[1], 16);
        // No envelope block: the default rise to 1 over four beats.
        const std::vector<double> times = pointTimes(other);
        ASSERT_EQ(times.size(), 1u);
        // At 120 BPM a beat lasts 500 ms, so four beats are 2000 ms.
        EXPECT_NEAR(times[0], 2000.0, 1e-6);
        EXPECT_FLOAT_EQ(other.granularEnvelope->envelope.getPoint(0)->level, 1.0f);
    }
}

// The state has an oscillator folder but no granular one, so the granular values come from the
// init preset. They are read from its OSC0 even though oscillator 1 is loading.
TEST_F(OscillatorState, NoGranularFolderTakesTheInitPresetsFirstOscillator)
{
    DefaultPresetFile init;
    Core::CDataStore initial(0);
    initial.set_scramble(true);
    initial.set_compress(true);
    initial.set_folder("osc/OSC0/granular");
    putStoredInt(&initial, "granular_root_note", 41);
    putStoredInt(&initial, "granular_gridsize", 7);
    init.use(bytesOf(initial));

    Core::CDataStore old(0);
    old.set_folder("osc/OSC0");
    putStoredInt(&old, "fm_phase_lock", 1);
    other.granularRootNote = 60;
    other.loadState(&old, 0, 0);
    EXPECT_EQ(other.granularRootNote, 41);
    EXPECT_EQ(holder().granularGridSize[1], 7);
    // Must be back at zero once the load has returned, also when it went through the init preset.
    EXPECT_EQ(other.granularStateGuard, 0);
}

// Saves from an oscillator in granular mode and checks that the reader gets the settings and also
// working voice engines.
TEST_F(OscillatorState, GranularOscillatorReloadsGranular)
{
    osc.setGeneratorMode(2);
    osc.setGranularLoop(1);
    osc.setGranularCut(1);
    osc.granularRootNote = 52;
    holder().granularEnvelopePresetName[0] = "Swell";
    Core::CDataStore store(0);
    osc.saveState(&store);
    // The test sets neither limit, so 5 and 100 are the values an untouched oscillator saves.
    EXPECT_EQ(storedOscillatorInt(store, "osc/OSC0/granular", "granular_gps_min"), 5);
    EXPECT_EQ(storedOscillatorInt(store, "osc/OSC0/granular", "granular_gps_max"), 100);
    EXPECT_EQ(storedOscillatorInt(store, "osc/OSC0/granular", "granular_loop"), 1);
    EXPECT_EQ(storedOscillatorInt(store, "osc/OSC0/granular", "granular_cut"), 1);
    other.loadState(&store, 0, 0);
    EXPECT_EQ(other.generatorMode, 2);
    EXPECT_EQ(other.getGranularLoop(), 1);
    EXPECT_EQ(other.getGranularCut(), 1);
    // An assertion rather than an expectation, because the next line dereferences the engine.
    ASSERT_NE(other.getVoiceGrainEngine(0), nullptr);
    EXPECT_EQ(other.getVoiceGrainEngine(0)->transient, 1) << "the engines' third switch is on";
    EXPECT_EQ(other.granularPlayersReady, 1);
    EXPECT_EQ(other.granularRootNote, 52);
    // The holder keeps these names by oscillator index, so the load has to move "Swell" from entry
    // 0 to entry 1.
    EXPECT_EQ(holder().granularEnvelopePresetName[1], "Swell");
}

// What the resampler and granular pages set comes back with the state, and a state without
// it gives the page's defaults.
TEST_F(OscillatorState, PageSettingsComeBackAfterSaveAndLoad)
{
    struct Row {
        const char* name;
        int32_t source;
        bool spectralView;
        int32_t rootNote;
        float velocityCurve;
    };
    const Row rows[] = {
        {"resample, spectral view on", 2, true, 48, -0.6f},
        {"wavetable, spectral view on", 3, true, 72, 0.35f},
        {"resample, spectral view off", 2, false, 60, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        osc.setWaveSourceKind(row.source);
        osc.tableProcessor->setSpectralView(row.spectralView);
        osc.granularRootNote = row.rootNote;
        osc.granularEnvelopeVelocityCurve = row.velocityCurve;
        Core::CDataStore store(0);
        osc.saveState(&store);
        // Set away from each row's values before loading: the view is inverted, and neither a root
        // note of 0 nor a curve of 0.9 occurs in the table.
        other.tableProcessor->setSpectralView(!row.spectralView);
        other.granularRootNote = 0;
        other.granularEnvelopeVelocityCurve = 0.9f;
        other.loadState(&store, 0, 0);
        EXPECT_EQ(other.tableProcessor->spectralView != 0, row.spectralView);
        EXPECT_EQ(other.granularRootNote, row.rootNote);
        EXPECT_FLOAT_EQ(other.granularEnvelopeVelocityCurve, row.velocityCurve);
    }
    // Names a resampled source without a spectral view setting. Its granular folder has a single
    // key, so the velocity curve falls back to 0 rather than coming from the init preset.
    Core::CDataStore older(0);
    older.set_folder("osc/OSC0/freeform");
    putStoredString(&older, "freeform_mode", "resample");
    older.set_folder("osc/OSC0/granular");
    putStoredInt(&older, "granular_loop", 0);
    other.tableProcessor->setSpectralView(true);
    other.granularEnvelopeVelocityCurve = 0.9f;
    other.loadState(&older, 0, 0);
    EXPECT_EQ(other.tableProcessor->spectralView, 0);
    EXPECT_EQ(other.granularEnvelopeVelocityCurve, 0.0f);
    osc.setWaveSourceKind(0);
    other.setWaveSourceKind(0);
}

TEST_F(OscillatorState, DefaultStateReadsTheFirstOscillatorWithoutSendAndShaperRoutes)
{
    // SetUp prepares oscillators 0 and 1, so this one needs its own call before it is used.
    rig.prepare(4);
    COscillator& fifth = rig.oscillator(4);
    route_t* table = routes(0);
    // Zeroed first, so that no row of the existing layout remains behind the six written below.
    std::memset(table, 0, sizeof(route_t) * kRouteTableCapacity);
    // A send occurs twice, so the test fails if the load removes just the first one it meets. The
    // filter, amp and output rows have to survive.
    const int32_t kinds[] = {kRouteFilter, kRouteSend, kRouteAmp, kRouteShaper, kRouteSend, kRouteOutput};
    for (int32_t i = 0; i < int32_t(std::size(kinds)); ++i)
        table[i] = route_t{kinds[i], i, {1}, 1.0f, nullptr, 0};
    osc.playerMode = 0;
    Core::CDataStore store(0);
    osc.saveState(&store);

    fifth.loadModulePreset(&store);
    // 0 serves as a marker: had the load looked for folders of oscillator 4, the key would be
    // missing and the mode would load as 1.
    EXPECT_EQ(fifth.playerMode, 0) << "the first oscillator's folders were read";
    std::vector<int32_t> loaded;
    for (int32_t i = 0; routes(4)[i].kind != kRouteEnd && i < kRouteTableUsed; ++i)
        loaded.push_back(routes(4)[i].kind);
    // The rebuild brings the table into its canonical layout around what is left.
    for (int32_t kind : {kRouteSend, kRouteShaper})
        EXPECT_EQ(std::count(loaded.begin(), loaded.end(), kind), 0) << kind;
    for (int32_t kind : {kRouteFilter, kRouteAmp, kRouteOutput})
        EXPECT_EQ(std::count(loaded.begin(), loaded.end(), kind), 1) << kind;
}

// Covers the three cases of a gain id. 105 lies within 100..119 and keeps its slot; 300 lies
// outside, so it is kept but gets no target; a route without an id is given a free slot.
TEST_F(OscillatorState, SendRoutesGetTheirStoredOrAFreshSendSlot)
{
    route_t* table = routes(0);
    std::memset(table, 0, sizeof(route_t) * kRouteTableCapacity);
    table[0] = route_t{kRouteGain, 0, {1}, 1.0f, nullptr, 105};
    table[1] = route_t{kRouteGain, 1, {1}, 1.0f, nullptr, 300};  // outside 100..119
    Core::CDataStore store(0);
    osc.saveState(&store);
    EXPECT_EQ(storedOscillatorInt(store, "osc/OSC0/Route", "Route 0 Gain ID"), 105);
    // A route written without its id takes the first free slot.
    store.set_folder("osc/OSC0/Route");
    const route_t third{kRouteGain, 2, {1}, 1.0f, nullptr, 0};
    // The 16 bytes of the record do not carry the id, which has a key of its own, such as "Route 0
    // Gain ID". Leaving that key out makes the load choose a slot.
    store.set_data("Route 2", &third, 16);

    other.loadState(&store, 0, 0);
    EXPECT_EQ(routes(1)[0].gainId, 105);
    EXPECT_NE(routes(1)[0].target, nullptr);
    EXPECT_EQ(routes(1)[1].gainId, 300);
    EXPECT_EQ(routes(1)[1].target, nullptr);
    // 105 is already taken by the first route, and the search starts at the low end of the range,
    // so the free slot is 100.
    EXPECT_EQ(routes(1)[2].gainId, 100);
    EXPECT_NE(routes(1)[2].target, nullptr);
    EXPECT_EQ(routes(1)[3].kind, kRouteEnd);
}

// Both oscillators must point at the same pool sample after the copy, with the pool counting the
// second user. The key and velocity zones live in the dispatcher, so the copy has to carry them
// from index 0 to index 1 as well.
TEST_F(OscillatorState, CopySharesThePoolSamplesUnderTheCopyOwner)
{
    const auto zone = enginetest::makeSampleZone(enginetest::ZoneSpec(std::vector<float>(512, 0.25f)));
    CSamplePool* pool = core().getSamplePool();
    SamplePoolEntry* poolEntry = pool->loadSampleRecord(*zone->zones.front(), "shared.wav", "CDispatcher", false);
    ASSERT_NE(poolEntry, nullptr);
    osc.setGeneratorMode(1);
    osc.setStackSample(0, poolEntry->sample);
    dispatcher().setKeyZoneLow(0, 24);
    dispatcher().setVelocityZoneHigh(0, 90);

    other.copyFrom(&osc);
    EXPECT_EQ(other.stackSlots[0], poolEntry->sample);
    EXPECT_EQ(osc.stackSlots[0], poolEntry->sample);
    EXPECT_EQ(other.generatorMode, 1);
    EXPECT_NE(std::find(poolEntry->owners.begin(), poolEntry->owners.end(), "copy_osc"), poolEntry->owners.end());
    // The pool entry was loaded for "CDispatcher", and the copy adds "copy_osc", which makes two.
    EXPECT_EQ(poolEntry->refCount, 2);
    EXPECT_EQ(dispatcher().getKeyZoneLow(1), 24);
    EXPECT_EQ(dispatcher().getVelocityZoneHigh(1), 90);
    other.setStackSample(0, nullptr);
    osc.setStackSample(0, nullptr);
}

TEST_F(OscillatorState, ResetWithoutInitDataGivesTheInitialValues)
{
    DefaultPresetFile init;
    rig.prepare(4);
    COscillator& fifth = rig.oscillator(4);
    fifth.setBasicShape(3);
    // An arbitrary value in every parameter, so one that the reset passes over stands out against
    // its expected default.
    for (int32_t j = 0; j < 161; ++j)
        rig.params(4)[j] = 0.77f;
    holder().setOscName(4, "Lead");
    ASSERT_TRUE(fifth.setModulatorSource(&other));

    // An empty "DefaultPreset" file: there is no init data.
    init.use({});
    uint64_t size = 0;
    uint8_t* data = CQuorvelPreset::buildInitPresetData(&size, false);
    // Checks the precondition: with init data present, the reset could take its values from there
    // instead of the parameter table.
    ASSERT_EQ(data, nullptr);
    fifth.resetToDefaults();
    for (int32_t j = 0; j < 161; ++j) {
        const param_descriptor_t& d = OscillatorParameterTable[j];
        // The table holds real units, while the stored values run from 0 to 1. With a range of -10
        // to 10, for example, an initial value of 0 gives 0.5.
        const float expected = std::clamp((d.initialValue - d.minValue) / (d.maxValue - d.minValue), 0.0f, 1.0f);
        EXPECT_FLOAT_EQ(rig.params(4)[j], expected) << j;
    }
    EXPECT_EQ(fifth.basicShape, 0);
    EXPECT_EQ(fifth.generatorMode, 0);
    // The default name counts from 1, so index 4 is called "OSC 5".
    EXPECT_EQ(holder().oscName[4], "OSC 5");
    EXPECT_EQ(fifth.modSource, nullptr);
}

// Names files that cannot be loaded and checks that the reference text survives loading and
// saving, so a state does not lose its link just because the content is absent. The flags, by
// oscillator and layer, tell which layers failed.
TEST_F(OscillatorState, ContentThatCannotLoadKeepsItsReferenceAndIsMarked)
{
    const std::string missing = "#ID#7/pads/warm.wav";
    for (int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        osc.setGeneratorMode(mode);
        holder().oscFileName[0][0] = missing;
        // Layer 1 between the two stays empty, which separates "no sample chosen" from "sample not
        // found".
        holder().oscFileName[0][2] = "#ID#7/pads/cold.wav";
        Core::CDataStore first(0);
        osc.saveState(&first);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry(first, "osc/OSC0/wavetable", "file_id")->data()),
                              missing.size()),
                  missing);

        other.loadState(&first, 0, 0);
        EXPECT_EQ(holder().oscFileName[1][0], missing);
        EXPECT_EQ(holder().oscFileName[1][2], "#ID#7/pads/cold.wav");
        EXPECT_TRUE(holder().getOscFlag(1, 0));
        EXPECT_FALSE(holder().getOscFlag(1, 1)) << "an empty layer is not missing";
        EXPECT_TRUE(holder().getOscFlag(1, 2));
        EXPECT_EQ(other.generatorMode, mode);

        osc.loadState(&first, -1, 0);
        Core::CDataStore second(0);
        osc.saveState(&second);
        // Equal bytes show that the failed load altered neither the references nor anything else
        // that is saved.
        EXPECT_EQ(bytesOf(first), bytesOf(second));
    }
    // A basic shape that loads is not marked.
    osc.setGeneratorMode(0);
    holder().oscFileName[0][0] = "#WT_PRESET:IDTRI";
    Core::CDataStore store(0);
    osc.saveState(&store);
    other.loadState(&store, 0, 0);
    EXPECT_FALSE(holder().getOscFlag(1, 0));
    EXPECT_EQ(holder().oscFileName[1][0], "#WT_PRESET:IDTRI");
}

TEST_F(OscillatorState, UserSampleTravelsInsideTheState)
{
    std::vector<float> data(300);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = float(std::sin(0.05 * double(i))) * 0.5f;
    auto sample = enginetest::makeSampleZone(enginetest::ZoneSpec(data).root(57).looping(10, 200, 3, 0.05f, 0.5f));
    sample_zone_t record = *sample->zones.front();
    // Copying the record copies its channel pointers too. The new buffers below keep the original
    // samples apart from those handed to the holder, so they can serve as the reference at the
    // end.
    sample_zone_t copy = record;
    copy.left = allocPaddedFloatBuffer(record.numFrames);
    copy.right = allocPaddedFloatBuffer(record.numFrames);
    std::memcpy(copy.left, record.left, sizeof(float) * record.numFrames);
    std::memcpy(copy.right, record.right, sizeof(float) * record.numFrames);
    ASSERT_TRUE(holder().assignUserSample(0, 1, &copy, "/home/user/voice.wav", true, 2).equals(Core::CResult::ok_result));
    osc.setGeneratorMode(1);
    Core::CDataStore store(0);
    osc.saveState(&store);
    // The number in the key is the layer. The sample's own data lies in a sibling folder with the
    // same number, "wavetable_custom_sample_1".
    EXPECT_EQ(storedOscillatorInt(store, "osc/OSC0/wavetable", "custom_sample_1"), 1);
    EXPECT_EQ(storedOscillatorInt(store, "osc/OSC0/wavetable_custom_sample_1", "root_note"), 57);

    // The test does not create the file at the path given above, so the sample data cannot be read
    // from disk.
    other.loadState(&store, 0, 0);
    CMultiSample* loaded = other.stackSlots[1];
    ASSERT_NE(loaded, nullptr);
    const sample_zone_t* zone = loaded->getZone(57, 1.0f, 0.0f);
    ASSERT_NE(zone, nullptr);
    ASSERT_EQ(zone->numFrames, record.numFrames);
    EXPECT_EQ(zone->rootKey, 57);
    EXPECT_EQ(zone->loopMode, 3);
    EXPECT_NEAR(zone->loopCrossfade, 0.05f, 1e-6f);
    // For example, 0.5 is stored as 16384 and read back as 16384 / 32767, about 0.500015. The
    // tolerance of one 16-bit step leaves room for rounding.
    for (uint32_t i = 0; i < record.numFrames; ++i)
        // 16-bit, saved at 32768 and read at 1/32767.
        ASSERT_NEAR(zone->left[i], record.left[i] * 32768.0f / 32767.0f, 1.0f / 32767.0f) << i;
    EXPECT_TRUE(holder().hasCustomSample(1, 1));
    EXPECT_FALSE(holder().getOscFlag(1, 1));
}

// Plays the same key on the original and on the loaded copy and compares the output sample by
// sample, which also covers state that no field check looks at.
TEST_F(OscillatorState, LoadedCopyRendersTheOriginalsBlock)
{
    // The shape as the browser picks it: the holder records it as layer 0's name.
    const std::string shape = std::string("#WT_PRESET:") + getBasicShapeInfo(2)->id;
    ASSERT_TRUE(holder().assignOscillatorSampleByPath(0, shape.c_str(), 0, -1).equals(Core::CResult::ok_result));
    rig.setParameter(0, 3, 7.0f);  // transpose
    rig.setParameter(0, 20, 0.4f);
    Core::CDataStore store(0);
    osc.saveState(&store);
    other.loadState(&store, 0, 0);
    // The loaded values are applied row by row before a voice starts. The original received its
    // changed ones through setParameter.
    for (int32_t row = 0; row < COscillator::kNumParameters; ++row)
        other.applyParameter(row, nullptr, 0);
    ASSERT_EQ(other.basicShape, 2);

    voice_t* a = rig.startVoice(0, 60);
    voice_t* b = rig.startVoice(1, 60);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::vector<float> left[2];
    for (int32_t blockIndex = 0; blockIndex < 4; ++blockIndex) {
        rig.renderBlock();
        for (int32_t n = 0; n < 2; ++n) {
            // Both voices sound in the same rendered block, so each one's output is picked by its
            // position in the voice pool.
            const std::vector<float>& out = rig.left((n == 0 ? a : b)->poolPosition);
            left[n].insert(left[n].end(), out.begin(), out.end());
        }
    }
    ASSERT_TRUE(testsupport::allFinite(left[0]));
    double peak = 0.0;
    for (float x : left[0])
        peak = std::max(peak, double(std::fabs(x)));
    // Guards the comparison below, which two silent voices would pass as well.
    EXPECT_GT(peak, 0.01) << "the note sounds";
    for (size_t i = 0; i < left[0].size(); ++i)
        ASSERT_NEAR(left[1][i], left[0][i], 1e-6) << i;
}

// Each row fills a store with values out of range or entries of the wrong size, loads it into
// oscillator 1 and plays a note. The load must leave the oscillator playable with finite output;
// some rows also check the value that replaces the bad one.
TEST_F(OscillatorState, HostileStatesLoadAndRenderFiniteOutput)
{
    struct Row {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; each gets its
        // store as an argument.
        void (*fill)(Core::CDataStore&);
    };
    const Row rows[] = {
        {"spectral size 100000 over 16 bytes",
         [](Core::CDataStore& s) {
             s.set_folder("osc/OSC0/wavetable");
             putStoredInt(&s, "osc_type", 0);
             putStoredInt(&s, "spectral_size", 100000);
             // 100000 floats would take 400000 bytes, but the entry holds 16, so the stored size
             // cannot be used as a read length.
             const float four[4] = {1.0f, 2.0f, 3.0f, 4.0f};
             s.set_data("spectral_data", four, sizeof four);
         }},
        {"mapping 1000 and -5",
         [](Core::CDataStore& s) {
             s.set_folder("osc/OSC0/midi mapping");
             int32_t values[8] = {1000, -5, 1000, -5, 1000, -5, 1000, -5};
             s.set_data("mapping", values, sizeof values);
         }},
        {"stored tempo 0",
         [](Core::CDataStore& s) {
             s.set_folder("osc/OSC0/granular");
             putStoredFloat(&s, "stored_tempo", 0.0f);
         }},
        {"stored tempo NaN",
         [](Core::CDataStore& s) {
             s.set_folder("osc/OSC0/granular");
             putStoredFloat(&s, "stored_tempo", std::numeric_limits<float>::quiet_NaN());
         }},
        {"generator mode 7",
         [](Core::CDataStore& s) {
             s.set_folder("osc/OSC0/wavetable");
             putStoredInt(&s, "osc_type", 0);
             putStoredInt(&s, "generator_mode_sample", 7);
         }},
        {"unknown freeform mode",
         [](Core::CDataStore& s) {
             s.set_folder("osc/OSC0/freeform");
             putStoredString(&s, "freeform_mode", "spline");
         }},
        {"truncated and missized entries",
         [](Core::CDataStore& s) {
             // Seven bytes fit neither a 32-bit value nor a whole number of floats, so every entry
             // cut from this array has the wrong size for its key.
             const uint8_t bytes[7] = {1, 2, 3, 4, 5, 6, 7};
             s.set_folder("osc/OSC0");
             s.set_data("fm_phase_lock", bytes, 3);
             s.set_data("custom_label", bytes, 7);
             s.set_folder("osc/OSC0/midi mapping");
             s.set_data("mapping", bytes, 7);
             s.set_folder("osc/OSC0/Parameters");
             s.set_data("quick_load", bytes, 7);
             s.set_data("param_data", bytes, 7);
             putStoredInt(&s, "num_params", 1000);
             s.set_folder("osc/OSC0/Route");
             s.set_data("Route 0", bytes, 7);
             s.set_folder("osc/OSC0/wavetable");
             putStoredInt(&s, "osc_type", 0);
             s.set_data("file_id", bytes, 7);
             putStoredInt(&s, "generator_mode_sample", 1);
             putStoredInt(&s, "custom_sample_0", 1);
             s.set_folder("osc/OSC0/wavetable_custom_sample_0");
             putStoredInt(&s, "custom_sample_pcm/version", 1);
             // Claims two billion frames with seven bytes behind them: the length has to be
             // checked against the data before it is used for an allocation or a copy.
             putStoredInt(&s, "custom_sample_pcm/length", 2000000000);
             s.set_data("custom_sample_pcm/data_left", bytes, 7);
             s.set_folder("osc/OSC0/freeform");
             putStoredString(&s, "freeform_mode", "freeform");
             s.set_data("freeform_chunk", bytes, 7);
             s.set_folder("osc/OSC0/granular");
             putStoredInt(&s, "granular_root_note", 60);
             s.set_folder("osc/OSC0/granular/envelope");
             // The folder holds a count but no points, so the load cannot rely on the count alone.
             putStoredInt(&s, "num_points", 100000);
             putStoredFloat(&s, "start_level", 0.0f);
         }},
    };
    setTempo(120.0f);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Core::CDataStore store(0);
        row.fill(store);
        // With sync on, the stored tempo takes part in scaling the envelope times, which is where
        // 0 or NaN could spread.
        rig.params(1)[kParamGranularSync] = 1.0f;
        other.loadState(&store, 0, 0);
        for (int32_t r = 0; r < COscillator::kNumParameters; ++r)
            other.applyParameter(r, nullptr, 0);
        if (std::string(row.name) == "generator mode 7") {
            EXPECT_EQ(other.generatorMode, 0);
        }
        if (std::string(row.name) == "unknown freeform mode") {
            EXPECT_EQ(other.sourceKind, 0);
        }
        if (std::string(row.name) == "mapping 1000 and -5") {
            // 1000 is limited to 127, the top of the range, and -5 to 0.
            EXPECT_EQ(dispatcher().getKeyZoneLow(1), 127);
            EXPECT_EQ(dispatcher().getKeyZoneFadeLow(1), 0);
            EXPECT_EQ(dispatcher().getVelocityZoneFadeHigh(1), 0);
        }
        for (int32_t i = 0; const libFX::NPoint* p = other.granularEnvelope->envelope.getPoint(i); ++i)
            EXPECT_TRUE(std::isfinite(p->timeMs)) << i;
        voice_t* voice = rig.startVoice(1, 60);
        ASSERT_NE(voice, nullptr);
        const std::vector<float> out = rig.renderLeft(voice, 4);
        EXPECT_TRUE(testsupport::allFinite(out));
        // The released voice gets 100 blocks to fade before the samples are cleared and the mode
        // is reset for the next row.
        rig.releaseVoice(voice);
        for (int32_t i = 0; i < 100; ++i)
            rig.renderBlock();
        other.clearStackSamples();
        other.setGeneratorMode(0);
    }
    // The mapping row had set this to 127. The rows after it carry no mapping or one of seven
    // bytes, so their loads must have brought it back to 0.
    EXPECT_EQ(dispatcher().getKeyZoneLow(1), 0);
}

TEST_F(OscillatorState, DamagedRoutesLoadAndTheEngineRendersFinite)
{
    Core::CDataStore store(0);
    store.set_folder("osc/OSC0/Route");
    // The indices 1000, -3 and 400 and the kind 99 stand for damaged records. The gain row is well
    // formed and gets its id from the separate key below.
    const route_t records[] = {
        {kRouteFilter, 1000, {1}, 1.0f, nullptr, 0},  {kRouteAmp, -3, {1}, 1.0f, nullptr, 0},
        {99, 7, {1}, 1.0f, nullptr, 0},               {kRouteSend, 50, {1}, 0.5f, nullptr, 0},
        {kRouteGain, 0, {1}, 1.0f, nullptr, 0},       {kRouteOutput, 400, {1}, 1.0f, nullptr, 0},
    };
    char key[32];
    for (int32_t k = 0; k < int32_t(std::size(records)); ++k) {
        std::snprintf(key, sizeof key, "Route %i", k);
        store.set_data(key, &records[k], 16);
    }
    putStoredInt(&store, "Route 4 Gain ID", 119);
    other.loadState(&store, 0, 0);
    // Read before the rebuild, which may move rows, so the route is still at the index it was
    // stored under. 119 is the last id of the 100..119 range.
    EXPECT_EQ(routes(1)[4].gainId, 119);
    dispatcher().rebuildRoutingTable();

    enginetest::HostBlocks blocks(kStateBlock);
    voice_t* voice = rig.startVoice(1, 60);
    ASSERT_NE(voice, nullptr);
    for (int32_t i = 0; i < 4; ++i) {
        // Runs the whole core instead of a single voice, so the output of both channels has passed
        // through the rebuilt routing.
        blocks.process(core(), kStateBlock);
        for (int32_t c = 0; c < 2; ++c)
            EXPECT_TRUE(testsupport::allFinite(blocks.channel(c)));
    }
}

}  // namespace
