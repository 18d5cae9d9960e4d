/*
 * Checks that a granular envelope written to a preset file reads back into the oscillator with its
 * point times fitted to the current tempo. The fixture runs a block to give the engine a tempo,
 * shapes three points, writes them, changes tempo or state, and reads the file again. The tempo is
 * stored at writing and compared at reading, so it has to be set before each of the two calls, and
 * the sync parameter before the read. Other cases look inside the file, feed it damaged tempos and
 * unreadable paths, and read while voices are playing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "source/engine/oscillator/CGranularEnvelope.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/presets/GranularEnvelopePreset.h"
#include "source/presets/NPointEnvelopeBlock.h"
#include "engine/CoreProcessTestSupport.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"

using enginetest::EngineTestHarness;

namespace {

// Index into the oscillator's parameter cells. The envelope counts as synced when the cell is
// above 0.25.
constexpr int32_t kSyncParameter = 150;

class GranularEnvelopePresetTest : public ::testing::Test {
protected:
    GranularEnvelopePresetTest() : folder(testsupport::makeTemporaryFolder("qv-granular-env")), blocks(64) {}
    ~GranularEnvelopePresetTest() override { std::filesystem::remove_all(folder); }

    COscillator& oscillator() { return engine.oscillator(0); }
    libFX::CNPointEnvelope& envelope() { return oscillator().granularEnvelope->envelope; }
    // The tempo reaches the engine with a processed block, so one block of 64 frames is run for
    // each change.
    void setTempo(float bpm) { blocks.process(engine.core(), 64, bpm); }
    void setSync(float value) { engine.presets().oscParams[0][kSyncParameter] = value; }

    // Three points of 100, 250 and 1000 ms.
    void shape()
    {
        // Points are added to the list, so a shape left from an earlier pass has to go first.
        envelope().clearPoints();
        envelope().startLevel = 0.2f;
        const double times[] = {100.0, 250.0, 1000.0};
        for (double time : times) {
            libFX::NPoint point;
            point.timeMs = time;
            point.level = 0.75f;
            point.curve = 1.5f;
            // Index -1 appends, which keeps the points in the order of the times array.
            envelope().insertPoint(-1, point);
        }
        envelope().updateAllPoints();
    }
    std::vector<double> times()
    {
        std::vector<double> out;
        for (int32_t i = 0; i < envelope().numPoints; ++i)
            out.push_back(envelope().getPoint(i)->timeMs);
        return out;
    }
    std::string path(const char* name) const { return (folder / name).string(); }

    std::filesystem::path folder;
    EngineTestHarness engine;
    enginetest::HostBlocks blocks;
};

// A synced envelope is stretched by stored tempo over current tempo, with the current one cut to
// whole BPM. Written at 120 and read at 60, 100 ms becomes 200 ms; read at 90.7 the divisor is 90
// and it becomes 133.3 ms. Without sync, or below 1 BPM, the factor is 1.
TEST_F(GranularEnvelopePresetTest, ASyncedEnvelopeFollowsTheTempoAndAnUnsyncedOneKeepsItsTimes)
{
    struct Row {
        const char* name;
        float writtenAt;
        float readAt;
        float sync;  // the sync parameter's normalised value
        double factor;
    } const rows[] = {
        {"synced, 120 to 60", 120.0f, 60.0f, 0.5f, 2.0},
        {"synced, 120 to 240", 120.0f, 240.0f, 1.0f, 0.5},
        {"synced, current tempo cut to whole BPM", 120.0f, 90.7f, 0.5f, 120.0 / 90.0},
        {"synced, a current tempo under 1 BPM rescales nothing", 120.0f, 0.5f, 0.5f, 1.0},
        {"unsynced, 120 to 60", 120.0f, 60.0f, 0.0f, 1.0},
        {"sync parameter exactly a quarter", 120.0f, 60.0f, 0.25f, 1.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setTempo(row.writtenAt);
        shape();
        ASSERT_TRUE(writeGranularEnvelopePreset(&oscillator(), path("shape.granularEnv").c_str()));
        // Emptied so that the points compared below can only come from the file.
        envelope().clearPoints();
        setTempo(row.readAt);
        setSync(row.sync);
        // The comparison is strict: a cell of exactly 0.25 is still unsynced.
        EXPECT_EQ(oscillator().granularEnvelope->isTempoSynced(), row.sync > 0.25f);
        readGranularEnvelopePreset(&oscillator(), path("shape.granularEnv").c_str());
        const std::vector<double> read = times();
        ASSERT_EQ(read.size(), 3u);
        const double written[] = {100.0, 250.0, 1000.0};
        // The tolerance grows with the time: 0.1 ms at 100 ms and 1 ms at 1000 ms.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(read[i], written[i] * row.factor, 1e-3 * written[i]) << i;
        EXPECT_FLOAT_EQ(envelope().startLevel, 0.2f);
        EXPECT_FLOAT_EQ(envelope().getPoint(1)->level, 0.75f);
        EXPECT_FLOAT_EQ(envelope().getPoint(2)->curve, 1.5f);
    }
}

TEST_F(GranularEnvelopePresetTest, TheFileIsACompressedScrambledStoreWithTheEnvelopeAndTheTempo)
{
    setTempo(97.0f);
    shape();
    ASSERT_TRUE(writeGranularEnvelopePreset(&oscillator(), path("a.granularEnv").c_str()));
    // The reading store is switched to compression and scrambling before the load, matching how
    // the preset was written.
    Core::CDataStore store(0);
    store.set_compress(true);
    store.set_scramble(true);
    store.load_from_file(path("a.granularEnv").c_str());
    store.set_folder("%s", "granularenvelopepreset");
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data("stored_tempo", &data, &size);
    ASSERT_EQ(size, 4u);
    float tempo = 0.0f;
    std::memcpy(&tempo, data, 4);
    EXPECT_EQ(tempo, 97.0f);
    EXPECT_TRUE(store.has_key("env_mode")) << "with the mode keys";
    EXPECT_TRUE(store.has_key("point_2_time"));

    Core::CDataStore plain(0);
    plain.load_from_file(path("a.granularEnv").c_str());
    plain.set_folder("%s", "granularenvelopepreset");
    EXPECT_FALSE(plain.has_key("stored_tempo")) << "not readable without the scrambling";

    // The writer does not create missing folders; it reports the failure through its result.
    EXPECT_FALSE(writeGranularEnvelopePreset(&oscillator(), path("missing/folder/a.granularEnv").c_str()));
}

// With 120 in place of the bad value and a current tempo of 60, the factor is 2, so 100 ms reads
// as 200 and 1000 ms as 2000.
TEST_F(GranularEnvelopePresetTest, AStoredTempoThatIsNotAPositiveNumberCountsAs120)
{
    const float bad[] = {0.0f, -120.0f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity()};
    setSync(0.5f);
    for (float tempo : bad) {
        SCOPED_TRACE(tempo);
        // Shaped again in each pass, because the read at the end of the last one left the times
        // doubled.
        shape();
        Core::CDataStore store(0);
        store.set_compress(true);
        store.set_scramble(true);
        // The file is put together by hand, as the preset writer would store the engine's own
        // tempo. Folder and key have to be the ones the reader looks up.
        store.set_folder("%s", "granularenvelopepreset");
        saveNPointEnvelope(&envelope(), &store, true);
        store.set_data("stored_tempo", &tempo, sizeof tempo);
        ASSERT_TRUE(store.save_to_file(path("bad.granularEnv").c_str()));
        setTempo(60.0f);
        readGranularEnvelopePreset(&oscillator(), path("bad.granularEnv").c_str());
        const std::vector<double> read = times();
        ASSERT_EQ(read.size(), 3u);
        EXPECT_NEAR(read[0], 200.0, 1e-3);
        EXPECT_NEAR(read[2], 2000.0, 1e-2);
    }
}

// Reading replaces the shape even when it fails: the old points are gone and none take their
// place.
TEST_F(GranularEnvelopePresetTest, AnUnreadableFileLeavesNoPoints)
{
    // A path that does not exist, a folder, and an empty name that is passed on as a null pointer.
    for (const std::string& name : {path("absent.granularEnv"), folder.string(), std::string()}) {
        SCOPED_TRACE(name);
        shape();
        readGranularEnvelopePreset(&oscillator(), name.empty() ? nullptr : name.c_str());
        EXPECT_EQ(envelope().numPoints, 0);
    }
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the read.
    std::ofstream(path("noise.granularEnv"), std::ios::binary) << "not a store at all";
    shape();
    readGranularEnvelopePreset(&oscillator(), path("noise.granularEnv").c_str());
    EXPECT_EQ(envelope().numPoints, 0);
}

// Reading a preset rebuilds the points under voices that are sounding. Each active voice is
// restarted at the sample position it had, while voices that are not active stay stopped.
TEST_F(GranularEnvelopePresetTest, PlayingVoicesKeepTheirPositions)
{
    setTempo(120.0f);
    shape();
    // Seeking places play states in the looping modes.
    envelope().setMode(libFX::CNPointEnvelope::kModeLoop);
    envelope().setLoopStartPoint(0);
    envelope().setLoopEndPoint(2);
    envelope().updateAllPoints();
    ASSERT_TRUE(writeGranularEnvelopePreset(&oscillator(), path("b.granularEnv").c_str()));
    const int32_t voices[] = {3, 17};
    const double positions[] = {1000.0, 2500.0};
    for (int32_t k = 0; k < 2; ++k) {
        // Only voices registered as active are restarted by the read; the base class is named to
        // call its own version directly.
        oscillator().CBasicModule::addActiveVoice(voices[k]);
        libFX::NPointVoiceState* state = envelope().getVoiceState(voices[k]);
        ASSERT_NE(state, nullptr);
        envelope().triggerVoice(state, positions[k]);
        state->released = true;  // a pending release is taken back by the restart
    }
    readGranularEnvelopePreset(&oscillator(), path("b.granularEnv").c_str());
    for (int32_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(voices[k]);
        const libFX::NPointVoiceState* state = envelope().getVoiceState(voices[k]);
        EXPECT_EQ(state->samplePosition, static_cast<int32_t>(positions[k]));
        EXPECT_TRUE(state->active);
        EXPECT_FALSE(state->released);
    }
    EXPECT_EQ(envelope().mode, libFX::CNPointEnvelope::kModeLoop) << "the file's mode";
    const libFX::NPointVoiceState* idle = envelope().getVoiceState(5);
    EXPECT_FALSE(idle->active) << "a voice not playing is not started";
    // Takes back the registrations made above before the fixture tears the engine down.
    for (int32_t voice : voices)
        oscillator().CBasicModule::removeActiveVoice(voice);
}

}  // namespace
