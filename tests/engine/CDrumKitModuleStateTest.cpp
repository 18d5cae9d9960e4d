/*
 * Checks how a drum kit travels between kit files, preset sections and running cores, by reading
 * the stored keys and by measuring the rendered output. Fixtures are stores whose slots hold plain
 * sines; a core with its oscillators off loads one, plays a slot, and the peak is divided by that
 * of a full-scale slot, so a ratio reads as amplitude times volume times envelope level. State
 * tests save from one core and load into a second, so a value can reach the second core only
 * through the store or a file it names. A kit's name, lock mask, parameters and routes live in the
 * preset object, its samples and envelopes in the module, and a test has to set up both before it
 * saves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/VectorOps.h"
#include "libFX/SampleSlotEnvelope.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/routing/RouteTable.h"
#include "source/files/WavWriter.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/StoredValue.h"
#include "support/ContentLocation.h"
#include "support/TestSupport.h"
#include "support/engine/DrumKitSamples.h"
#include "support/engine/EngineTestHarness.h"
#include "CoreProcessTestSupport.h"

namespace {

constexpr int32_t kSlots = CDrumKitModule::kNumSlots;
constexpr int32_t kParams = CDrumKitModule::kNumSlotParams;
// Positions within a slot's ten parameters. They index drumKitParams and the "quick_load" array
// alike, so the two must keep the same order.
constexpr int32_t kVolume = 1;
constexpr int32_t kPan = 2;
constexpr int32_t kFrames = 2048;

// Sines of whole 40-frame cycles, so the output's DC stage leaves the level alone.
using enginetest::drumSineFrames;

// Tests that must tell their own sample from a kit file's pass another length, such as 1500 or
// 700, because getSlotLength then shows which of the two a slot holds.
DrumKitSlot sineSlot(float amplitude, int32_t frames = kFrames) { return enginetest::sineDrumSample(amplitude, frames); }

// The descriptor gives its default in the parameter's own units, while "quick_load" and
// drumKitParams hold normalised values, so it is converted before it is stored or compared.
float defaultValue(int32_t param)
{
    const param_descriptor_t& d = CDrumKitModule::descriptorTable()[param];
    return d.toNormalized(d.defaultValue);
}

// One slot of a kit file fixture: a sine of the amplitude, and what its sections set.
struct KitSlot {
    // The tests fill this struct by position, so the field order matters: {0, 0.4f, 0, 0.5f, 0.0f}
    // is slot 0 at amplitude 0.4, voice mode 0, half volume, with an envelope falling to 0, while
    // {1, 0.3f} takes the defaults for the rest.
    int32_t slot;
    float amplitude;
    int32_t voiceMode = 1;
    float volume = 1.0f;       // normalised, stored in "quick_load"
    float envelopeEnd = -1.0f; // level of a two-point envelope's end; below 0: no envelope folder
};

// Writes a kit file as the editor's kit saver would: a compressed, scrambled store whose
// "drumkit0" sections carry every slot's data.
void writeKitFile(const std::filesystem::path& path, const std::vector<KitSlot>& slots)
{
    Core::CDataStore kit(0);
    kit.set_compress(true);
    kit.set_scramble(true);
    // set_folder selects where the keys that follow are written. Each section has to be selected
    // before its values, or they land in the previous one.
    kit.set_folder("drumkit0");
    putStoredInt(&kit, "version", 100);
    putStoredInt(&kit, "num_slot", 12);
    putStoredInt(&kit, "num_param_per_slot", 10);
    for (const KitSlot& s : slots) {
        const std::vector<float> wave = drumSineFrames(s.amplitude, kFrames);
        kit.set_folder("drumkit0/slot%i", s.slot);
        putStoredInt(&kit, "has_sample_data", 1);
        putStoredInt(&kit, "sample_length", kFrames);
        putStoredFloat(&kit, "sample_rate", 44100.0f);
        // The size is in bytes: 2048 frames of 4 bytes make 8192. It has to match "sample_length"
        // exactly, since a channel of another size is refused on load.
        kit.set_data("channel_left", wave.data(), kFrames * 4);
        kit.set_data("channel_right", wave.data(), kFrames * 4);
        putStoredInt(&kit, "voice_mode", s.voiceMode);
        float values[kParams];
        for (int32_t p = 0; p < kParams; ++p)
            values[p] = defaultValue(p);
        // The other nine parameters stay at their defaults, so a slot's level depends on its
        // amplitude, this volume and the envelope.
        values[kVolume] = s.volume;
        kit.set_folder("drumkit0/slot%i/parameters", s.slot);
        putStoredFloats(&kit, "quick_load", values, kParams);
        // An end level of 0 is a real envelope that falls to silence, so only a negative value
        // leaves the folder out.
        if (s.envelopeEnd >= 0.0f) {
            kit.set_folder("drumkit0/slot%i/envelope", s.slot);
            putStoredInt(&kit, "num_points", 2);
            putStoredFloat(&kit, "start_level", 0.0f);
            putStoredFloat(&kit, "point_0_time", 0.0f);
            putStoredFloat(&kit, "point_0_level", 1.0f);
            putStoredFloat(&kit, "point_1_time", 1.0f);
            putStoredFloat(&kit, "point_1_level", s.envelopeEnd);
        }
    }
    // A fatal assertion needs a function that returns void, and it leaves just this helper: the
    // calling test carries on after the failure is recorded.
    ASSERT_TRUE(kit.save_to_file(path.string().c_str()));
}

// Bytes of a saved store, for comparing two sections.
std::vector<uint8_t> formOf(Core::CDataStore& store)
{
    // The bytes are copied into a vector, so the result outlives the store. DrumCore::section()
    // depends on that, because its store is a local.
    void* data = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&data, &size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// Leaves the store in the given folder, so a caller that reads further keys must select its own
// folder again. The value starts at INT_MIN, which no test expects, so a key that is missing
// cannot pass for a stored 0.
int32_t storedInt(Core::CDataStore& store, const char* folder, const char* key, int32_t fallback = INT_MIN)
{
    store.set_folder("%s", folder);
    int32_t value = fallback;
    getStoredInt(&store, key, &value);
    return value;
}

// A core whose oscillators are off, so that notes sound only through the kit.
class DrumCore {
public:
    // Four blocks of 512 frames span one 2048-frame sample. The timing in slotLevel and the
    // envelope figures in the tests rest on this ratio.
    static constexpr int32_t kBlock = 512;

    DrumCore()
    {
        for (int32_t g = 0; g < 8; ++g)
            engine.oscillator(g).setActive(false);
        // One block is rendered before a test acts, so each test begins with a core that has
        // already processed with its oscillators off.
        blocks.process(engine.core(), kBlock);
    }

    CDrumKitModule& kit() { return *engine.core().getDrumKitModule(); }
    CQuorvelPreset& presets() { return engine.presets(); }

    // Peak of the main left channel in the second block of a voice of the slot; the sample has
    // played out when it returns.
    float slotLevel(int32_t slot)
    {
        // Slot 0 is started with 60 and the others follow upwards, so slot 7 is 67.
        engine.dispatcher().startDrumVoice(60 + slot, 1.0f, 0, 0.0f, 0.0f, 1.0f, 0, -1);
        // The first block is rendered and not measured; the second overwrites it and covers frames
        // 512 to 1023. That is more than twelve whole 40-frame cycles, so the peak found is the
        // sine's crest and not a chance point on its slope.
        blocks.process(engine.core(), kBlock);
        blocks.process(engine.core(), kBlock);
        float peak = 0.0f;
        Core::vec_max_abs(blocks.channel(0).data(), kBlock, &peak);
        // With the two blocks above this makes eight, or 4096 frames, twice the default sample
        // length. The next call therefore starts without a remainder of this voice, which would
        // add to its peak.
        for (int32_t b = 0; b < 6; ++b)
            blocks.process(engine.core(), kBlock);
        return peak;
    }

    // The output peak of a full-scale sine slot: what the mixer and output stages make of 1.
    static float unitLevel()
    {
        // Worked out on the first call, with a core of its own, and kept for the rest of the
        // process. Slot 0 plays at default parameters, so dividing by this level cancels whatever
        // gain the mixer and output stages apply.
        static const float level = [] {
            DrumCore drums;
            drums.kit().setSlotSample(0, sineSlot(1.0f));
            return drums.slotLevel(0);
        }();
        return level;
    }

    // The kit's section alone, in a store of its own.
    std::vector<uint8_t> section()
    {
        Core::CDataStore store(0);
        kit().saveState(&store);
        return formOf(store);
    }

    enginetest::EngineTestHarness engine;
    enginetest::HostBlocks blocks{kBlock};
};

class DrumKitStateTest : public ::testing::Test {
protected:
    void SetUp() override { folder = testsupport::makeTemporaryFolder("drum-kit-state"); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Returns a new string, so path(...).c_str() is valid only until the end of the expression it
    // appears in. That is enough for a load or save call, but the pointer must not be kept.
    std::string path(const char* name) const { return (folder / name).string(); }

    std::filesystem::path folder;
};

// ---- Kit files ----------------------------------------------------------------------------

TEST_F(DrumKitStateTest, BrowserLoadFillsUnlockedSlotsAndLeavesLockedOnesAlone)
{
    // The file also brings a slot 2 at amplitude 0.2. It must not show up anywhere, because the
    // core's own slot 2 is locked before the load.
    writeKitFile(path("a.qvdk"), {{0, 0.4f, 0, 0.5f, 0.0f}, {1, 0.3f}, {2, 0.2f}});
    DrumCore drums;
    CDrumKitModule& kit = drums.kit();
    // Slot 2 is locked with its own sample, voice mode, volume and envelope.
    kit.setSlotSample(2, sineSlot(0.1f));
    kit.setSlotVoiceMode(2, 0);
    drums.presets().drumKitParams[2][kVolume] = 0.25f;
    libFX::SampleSlotEnvelope* lockedEnvelope = kit.getSlotEnvelope(2);
    // Existing points are cleared so that just the two inserted below remain. Both have level 0.5,
    // which makes the envelope a constant half, and slot 2 is expected at 0.1 * 0.25 * 0.5 =
    // 0.0125 of the unit level.
    lockedEnvelope->clearPoints();
    for (const double time : {0.0, 1.0}) {
        libFX::NPoint point;
        point.timeMs = time;
        point.level = 0.5f;
        lockedEnvelope->insertPoint(-1, point);
    }
    lockedEnvelope->updateAllPoints();
    // Bit n of the mask locks slot n, so 1 << 2 locks slot 2. It has to be set before loadKitFile,
    // which goes by it when it decides which slots to replace.
    drums.presets().setDrumKitState(1 << 2);
    // An unlocked slot that the kit leaves empty is emptied.
    kit.setSlotSample(5, sineSlot(0.5f));

    kit.loadKitFile(path("a.qvdk").c_str(), 8);

    EXPECT_EQ(kit.getSlotLength(0), kFrames);
    EXPECT_EQ(kit.getSlotLength(1), kFrames);
    EXPECT_FALSE(kit.slotHasSample(5));
    EXPECT_EQ(kit.getSlotVoiceMode(0), 0);
    EXPECT_EQ(kit.getSlotVoiceMode(1), 1);
    EXPECT_FLOAT_EQ(drums.presets().drumKitParams[0][kVolume], 0.5f);
    EXPECT_FLOAT_EQ(drums.presets().drumKitParams[1][kVolume], 1.0f);
    EXPECT_EQ(kit.getSlotEnvelope(0)->numPoints, 2);
    // A sample that came from a kit file is not a user sample and has no location of its own. This
    // is what lets a preset store the kit's reference in place of the sample data.
    EXPECT_FALSE(kit.getSlot(0).userSample);
    EXPECT_EQ(kit.getSlot(0).location, "");

    // The locked slot kept everything of its own.
    EXPECT_EQ(kit.getSlotVoiceMode(2), 0);
    EXPECT_FLOAT_EQ(drums.presets().drumKitParams[2][kVolume], 0.25f);
    ASSERT_EQ(kit.getSlotEnvelope(2)->numPoints, 2);
    EXPECT_FLOAT_EQ(kit.getSlotEnvelope(2)->getPoint(1)->level, 0.5f);

    // Measured on the output: slot 1 plays its 0.3 sine. The locked slot plays its own 0.1 at a
    // quarter volume and half envelope level. Slot 0's 0.4 at half volume falls with its envelope
    // from 1 to 0 over the sample: the measured block (frames 512..1023 of 2048) lies at 3/4..1/2.
    const float unit = DrumCore::unitLevel();
    // A silent or nearly silent core would make every ratio below meaningless, so the test stops
    // here if the reference level is too small.
    ASSERT_GT(unit, 0.05f);
    EXPECT_NEAR(drums.slotLevel(1) / unit, 0.3f, 0.01f);
    EXPECT_NEAR(drums.slotLevel(2) / unit, 0.1f * 0.25f * 0.5f, 0.002f);
    // The peak lies near the start of the block, where the envelope is still at about 0.75: 0.4 *
    // 0.5 * 0.75 = 0.15, between the bounds 0.1 and 0.152. Without the envelope the ratio would be
    // 0.2 and fail the upper bound.
    const float zero = drums.slotLevel(0) / unit;
    EXPECT_GT(zero, 0.4f * 0.5f * 0.5f);
    EXPECT_LT(zero, 0.4f * 0.5f * 0.76f);
}

TEST_F(DrumKitStateTest, ASavedKitFileLoadsBackIntoAnotherInstanceAndSoundsTheSame)
{
    DrumCore source;
    CDrumKitModule& kit = source.kit();
    kit.setSlotSample(1, sineSlot(0.5f));
    kit.setSlotSample(4, sineSlot(0.25f));
    kit.setSlotVoiceMode(4, 0);
    source.presets().drumKitParams[1][kVolume] = 0.5f;
    // The volume was written straight into the preset's array. It is applied to the module here
    // because slotLevel below measures this core's sound and not just the stored numbers.
    kit.applyAllParameters();
    // Slot 4 is a dropped sample and no slot is locked: the file still carries both samples.
    const std::string saved = path("mine.qvdk");
    ASSERT_TRUE(source.presets().saveDrumKitFile(saved.c_str()));
    EXPECT_EQ(source.presets().getDrumKitName(), saved);
    const float unit = DrumCore::unitLevel();
    ASSERT_GT(unit, 0.05f);
    const float before = source.slotLevel(1);

    DrumCore target;
    // Slot 7 is filled so that the load has something to remove: the saved file has no sample
    // there.
    target.kit().setSlotSample(7, sineSlot(1.0f));
    target.kit().loadKitFile(saved.c_str(), 8);
    EXPECT_EQ(target.kit().getSlotLength(1), kFrames);
    EXPECT_EQ(target.kit().getSlotLength(4), kFrames);
    EXPECT_FALSE(target.kit().slotHasSample(7)) << "the whole kit was replaced";
    EXPECT_EQ(target.kit().getSlotVoiceMode(4), 0);
    EXPECT_FLOAT_EQ(target.presets().drumKitParams[1][kVolume], 0.5f);
    // Both cores play the same data along the same path, so the tolerance is far tighter than for
    // the ratios below. The ratio for slot 1 is amplitude times volume, 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(target.slotLevel(1), before, 1e-4f);
    EXPECT_NEAR(target.slotLevel(1) / unit, 0.5f * 0.5f, 0.01f);
    EXPECT_NEAR(target.slotLevel(4) / unit, 0.25f, 0.01f);

    // A file that cannot be written names nothing.
    for (const std::string& bad : {(folder / "missing" / "x.qvdk").string(), folder.string(), std::string()}) {
        // The three targets fail for different reasons: a parent folder that does not exist, a
        // path that is itself a folder, and an empty path. After each one the kit name must still
        // be that of the last successful save.
        SCOPED_TRACE(bad);
        EXPECT_FALSE(source.presets().saveDrumKitFile(bad.c_str()));
        EXPECT_EQ(source.presets().getDrumKitName(), saved);
    }
}

TEST_F(DrumKitStateTest, AKitThatDoesNotResolveStillEmptiesTheUnlockedSlots)
{
    DrumCore drums;
    for (const std::string& reference : {path("missing.qvdk"), std::string("#ID#77/Kits/none.qvdk"), std::string()}) {
        SCOPED_TRACE(reference);
        // Each pass fills both slots again, because the load of the previous pass has emptied slot
        // 0. Slot 1 is locked and serves as the counterpart that must survive.
        drums.kit().setSlotSample(0, sineSlot(0.5f));
        drums.kit().setSlotSample(1, sineSlot(0.5f));
        drums.presets().setDrumKitState(1 << 1);
        drums.kit().loadKitFile(reference.c_str(), 8);
        EXPECT_FALSE(drums.kit().slotHasSample(0));
        EXPECT_TRUE(drums.kit().slotHasSample(1));
    }
}

TEST_F(DrumKitStateTest, KitInsideAContainerExpansionOpensByItsReference)
{
    writeKitFile(path("packed.qvdk"), {{4, 0.25f}});
    FILE* f = std::fopen(path("packed.qvdk").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string bytes;
    char buffer[4096];
    size_t n;
    // Kit files are binary and may contain zero bytes, so the data is appended by count and not as
    // a C string.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, n);
    std::fclose(f);
    // The loose file is removed once its bytes are read. From here on the container holds the only
    // copy, so a successful load proves that the reference was resolved into it.
    std::filesystem::remove(path("packed.qvdk"));
    testsupport::ContentLocation location;
    ASSERT_FALSE(location
                     .containerExpansion("Packed.qvxp", testsupport::ContentLocation::expansionInfo(-12, "Packed"),
                                         {{"Kits/packed.qvdk", bytes}})
                     .empty());
    // The scan has to come after the container is written, since a reference by id is looked up
    // among the expansions that were found.
    location.scan();

    DrumCore drums;
    // The reference is "#ID#", the expansion's id and the path inside it. The negative id also
    // checks that the sign is read as part of the number.
    drums.kit().loadKitFile("#ID#-12/Kits/packed.qvdk", 8);
    EXPECT_EQ(drums.kit().getSlotLength(4), kFrames);
    EXPECT_NEAR(drums.slotLevel(4) / DrumCore::unitLevel(), 0.25f, 0.01f);
}

TEST_F(DrumKitStateTest, KitFileCountsAreCappedAndAKitWithoutCountsReadsTwelveSlots)
{
    struct Case {
        const char* name;
        int32_t numSlot;      // INT_MIN: key left out
        int32_t version;
        int32_t paramCount;   // INT_MIN: key left out
        bool slot11Loads;
        int32_t valuesTaken;  // of the ten "quick_load" values
    };
    // Counts above the kit's size are cut to what exists: 20 slots still load slot 11, and 15
    // parameters still take ten values. Without a parameter count the version takes its place, so
    // version 3 yields three values. Negative counts yield nothing at all.
    const Case cases[] = {
        {"counts beyond the kit", 20, 100, 15, true, 10},
        {"no slot count", INT_MIN, 100, 10, true, 10},
        {"version stands in for the parameter count", 12, 3, INT_MIN, true, 3},
        {"fewer slots", 4, 100, 10, false, 10},
        {"negative counts", -5, 100, -1, false, 0},
    };
    // One core runs through all the cases, so each load must also undo the one before. The third
    // case fills slot 11, and the fourth, whose count of 4 stops short of it, must leave it empty.
    DrumCore drums;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Core::CDataStore kit(0);
        kit.set_compress(true);
        kit.set_scramble(true);
        kit.set_folder("drumkit0");
        putStoredInt(&kit, "version", c.version);
        if (c.numSlot != INT_MIN)
            putStoredInt(&kit, "num_slot", c.numSlot);
        if (c.paramCount != INT_MIN)
            putStoredInt(&kit, "num_param_per_slot", c.paramCount);
        // Nothing is played in this test, so 64 frames are enough; each channel is then 256 bytes.
        const std::vector<float> wave = drumSineFrames(0.5f, 64);
        // The ten values all differ, so a value read into the wrong position would show.
        const float quick[kParams] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.95f};
        // The first and the last slot are written, so that a count which stops too early is seen
        // at slot 11.
        for (const int32_t slot : {0, 11}) {
            kit.set_folder("drumkit0/slot%i", slot);
            putStoredInt(&kit, "has_sample_data", 1);
            putStoredInt(&kit, "sample_length", 64);
            kit.set_data("channel_left", wave.data(), 64 * 4);
            kit.set_data("channel_right", wave.data(), 64 * 4);
            kit.set_folder("drumkit0/slot%i/parameters", slot);
            putStoredFloats(&kit, "quick_load", quick, kParams);
        }
        ASSERT_TRUE(kit.save_to_file(path("counts.qvdk").c_str()));

        drums.kit().loadKitFile(path("counts.qvdk").c_str(), 8);
        const bool firstSlot = c.numSlot == INT_MIN || c.numSlot > 0;
        EXPECT_EQ(drums.kit().slotHasSample(0), firstSlot);
        EXPECT_EQ(drums.kit().slotHasSample(11), c.slot11Loads);
        const float* values = drums.presets().drumKitParams[0];
        // Values past the count fall back to the parameter's default. In the version case
        // positions 0 to 2 read 0.1, 0.2 and 0.3, and positions 3 to 9 hold defaults. The loop is
        // skipped when the file's count leaves out slot 0 too.
        for (int32_t p = 0; p < kParams && firstSlot; ++p)
            EXPECT_FLOAT_EQ(values[p], p < c.valuesTaken ? quick[p] : defaultValue(p)) << p;
    }
}

// A kit in a scanned content location, as a folder expansion and as a container.
TEST_F(DrumKitStateTest, AKitOfAScannedExpansionLoadsInBothForms)
{
    writeKitFile(path("K.qvdk"), {{2, 0.5f}, {7, 0.25f}});
    const std::vector<uint8_t> bytes = testsupport::readFileBytes(path("K.qvdk"));
    const testsupport::ContentLocation::Entries files = {{"drumkits/K.qvdk", std::string(bytes.begin(), bytes.end())}};
    const std::string info = "Name=Kits\r\nUID=4242\r\nDrumKits=/drumkits\r\n";
    for (const bool container : {false, true}) {
        SCOPED_TRACE(container ? "container" : "folder");
        testsupport::ContentLocation location;
        if (container)
            location.containerExpansion("Kits.qvxp", info, files);
        else
            location.folderExpansion("Kits.qvxp", info, files);
        location.scan();
        const CExpansion* expansion = CExpansionManager::getInstance().findExpansionById(4242);
        ASSERT_NE(expansion, nullptr);
        // An exact comparison: the information text names a drum kit folder and no other content,
        // so no second flag may be set.
        EXPECT_EQ(expansion->contentFlags, 0x8u);
        // The manager is one instance for the whole process. A count of exactly one in the second
        // pass also shows that the folder expansion of the first pass is no longer listed.
        ASSERT_EQ(CExpansionManager::getInstance().drumKitsList.entries.size(), 1u);
        EXPECT_STREQ(CExpansionManager::getInstance().drumKitsList.entries[0].reference, "#ID#4242/drumkits/K.qvdk");

        DrumCore drums;
        drums.kit().loadKitFile("#ID#4242/drumkits/K.qvdk", 8);
        EXPECT_EQ(drums.kit().getSlotLength(2), kFrames);
        EXPECT_EQ(drums.kit().getSlotLength(7), kFrames);
        EXPECT_FALSE(drums.kit().slotHasSample(0));
        EXPECT_NEAR(drums.slotLevel(7) / DrumCore::unitLevel(), 0.25f, 0.01f);
    }
}

// ---- Preset state -------------------------------------------------------------------------

TEST_F(DrumKitStateTest, PresetSavedAfterOpeningAKitNamesItAndReopensIt)
{
    testsupport::ContentLocation location;
    const std::string pack =
        location.folderExpansion("Beat Pack.qvxp", testsupport::ContentLocation::expansionInfo(41, "Beat Pack"));
    std::filesystem::create_directories(pack + "/Kits");
    writeKitFile(pack + "/Kits/808.qvdk", {{0, 0.4f}, {1, 0.3f}, {3, 0.2f}});
    // Runs after the kit has been written into the pack, so that the scan sees the finished
    // expansion.
    location.scan();
    const std::string reference = "#ID#41/Kits/808.qvdk";

    DrumCore source;
    source.kit().loadKitFile(reference.c_str(), 8);
    // saveState stores this name as "preset_file_id", and loadState opens the kit again from it.
    // Unlocked kit slots have no other source.
    source.presets().setDrumKitName(reference.c_str());
    Core::CDataStore store(0);
    source.kit().saveState(&store);

    std::string id;
    readDrumKitPresetFileId(&store, &id);
    EXPECT_EQ(id, reference);
    // One bit for each filled slot: slots 0, 1 and 3 give 1 + 2 + 8 = 11.
    EXPECT_EQ(storedInt(store, "drumkit0", "has_sample"), 0b1011);
    EXPECT_EQ(storedInt(store, "drumkit0", "lock_state"), 0);
    // Parameter records carry the slot's note name: the second record of slot 1 is its volume.
    store.set_folder("drumkit0/slot1/parameters");
    void* records = nullptr;
    uint32_t recordBytes = 0;
    store.get_data("param_data", &records, &recordBytes);
    ASSERT_EQ(recordBytes, 10u * 76u);
    // Each record is 76 bytes, so the second begins at byte 76, and its name lies 12 bytes further
    // on, at byte 88.
    EXPECT_STREQ(static_cast<const char*>(records) + 76 + 12, "DRUM_C#_volume");
    // No slot is locked or user-supplied here, so the preset must carry the reference alone:
    // neither sample data in the slot folders nor a user sample folder.
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        store.set_folder("drumkit0/slot%i", slot);
        EXPECT_FALSE(store.has_key("has_sample_data")) << slot;
        EXPECT_FALSE(store.has_key("channel_left")) << slot;
        store.set_folder("drumkit/user_sample %i", slot);
        EXPECT_EQ(store.folder_entry_count(), 0) << slot;
    }

    // A fresh core reopens the kit and plays it.
    DrumCore target;
    target.kit().loadState(&store, -1, 0);
    EXPECT_STREQ(target.presets().getDrumKitName(), reference.c_str());
    EXPECT_NEAR(target.slotLevel(0) / DrumCore::unitLevel(), 0.4f, 0.01f);
    EXPECT_NEAR(target.slotLevel(3) / DrumCore::unitLevel(), 0.2f, 0.01f);
    EXPECT_LT(target.slotLevel(2), 1e-4f);
}

TEST_F(DrumKitStateTest, SlotClearedAfterOpeningStaysEmpty)
{
    writeKitFile(path("k.qvdk"), {{0, 0.4f}, {3, 0.3f}});
    DrumCore source;
    source.kit().loadKitFile(path("k.qvdk").c_str(), 8);
    source.presets().setDrumKitName(path("k.qvdk").c_str());
    // The kit file still has a sample in slot 3, so reopening it would bring the slot back. The
    // cleared bit in "has_sample" is what keeps it empty after the load.
    source.kit().clearSlot(3);
    Core::CDataStore store(0);
    source.kit().saveState(&store);
    EXPECT_EQ(storedInt(store, "drumkit0", "has_sample"), 0b1);

    DrumCore target;
    target.kit().loadState(&store, -1, 0);
    EXPECT_TRUE(target.kit().slotHasSample(0));
    EXPECT_FALSE(target.kit().slotHasSample(3));
    EXPECT_LT(target.slotLevel(3), 1e-4f);
}

TEST_F(DrumKitStateTest, LockedSlotIsStoredAndRestoredOverTheKitFilesSlot)
{
    writeKitFile(path("first.qvdk"), {{0, 0.1f}});
    writeKitFile(path("second.qvdk"), {{0, 0.1f}, {1, 0.1f}});
    DrumCore source;
    source.kit().loadKitFile(path("first.qvdk").c_str(), 8);
    // The length of 1500 tells this sample from the kit files' 2048 frames at once. It also still
    // covers frames 512 to 1023, so slotLevel measures it as usual.
    source.kit().setSlotSample(0, sineSlot(0.45f, 1500));
    source.presets().setDrumKitState(1 << 0);
    source.kit().loadKitFile(path("second.qvdk").c_str(), 8);
    source.presets().setDrumKitName(path("second.qvdk").c_str());
    ASSERT_EQ(source.kit().getSlotLength(0), 1500);
    Core::CDataStore store(0);
    source.kit().saveState(&store);

    // A locked slot may differ from the kit that the preset names, so its data goes into the
    // store. On load it takes the place of the sample that second.qvdk has for slot 0.
    EXPECT_EQ(storedInt(store, "drumkit0/slot0", "has_sample_data"), 1);
    EXPECT_EQ(storedInt(store, "drumkit0/slot0", "sample_length"), 1500);
    EXPECT_EQ(storedInt(store, "drumkit0", "lock_state"), 1);
    store.set_folder("drumkit0/slot1");
    EXPECT_FALSE(store.has_key("has_sample_data")) << "an unlocked slot comes from its kit file";

    DrumCore target;
    target.kit().loadState(&store, -1, 0);
    EXPECT_EQ(target.kit().getSlotLength(0), 1500);
    EXPECT_TRUE(target.kit().getSlot(0).userSample);
    EXPECT_EQ(target.kit().getSlotLength(1), kFrames);
    EXPECT_EQ(target.presets().drumSlotLockMask, 1);
    EXPECT_NEAR(target.slotLevel(0) / DrumCore::unitLevel(), 0.45f, 0.01f);
}

TEST_F(DrumKitStateTest, DroppedFileComesBackFromTheStoredDataWithoutTheFile)
{
    const std::string wav = path("snare.wav");
    std::vector<float> left = drumSineFrames(0.5f, 3000);
    // Both channels point at the same buffer, so the file is stereo with equal sides.
    float* channels[2] = {left.data(), left.data()};
    Core::writeWavStereo16(wav.c_str(), channels, 3000, 44100.0f, nullptr, 0);

    DrumCore source;
    source.kit().loadDroppedFile(5, wav.c_str());
    ASSERT_TRUE(source.kit().getSlot(5).pooled);
    Core::CDataStore store(0);
    source.kit().saveState(&store);
    store.set_folder("drumkit/user_sample 5");
    EXPECT_EQ(getStoredText(&store, "location"), wav);
    EXPECT_EQ(storedInt(store, "drumkit/user_sample 5", "sample_length"), 3000);
    // With the file gone, the stored frames are the only source left for the sample.
    std::filesystem::remove(wav);

    DrumCore target;
    target.kit().loadState(&store, -1, 0);
    const DrumKitSlot& slot = target.kit().getSlot(5);
    EXPECT_EQ(slot.length, 3000);
    EXPECT_EQ(slot.location, wav);
    EXPECT_TRUE(slot.userSample);
    // The slot was filled from the store and not from a file, so it is not pooled, although it
    // keeps its location and still counts as a user sample.
    EXPECT_FALSE(slot.pooled);
    // 16-bit file data: the level within a few steps of 1/32768.
    EXPECT_NEAR(target.slotLevel(5) / DrumCore::unitLevel(), 0.5f, 0.01f);
}

TEST_F(DrumKitStateTest, MissingKitFileKeepsParametersEnvelopesLockedDataAndUserSamples)
{
    writeKitFile(path("gone.qvdk"), {{0, 0.3f}, {1, 0.3f}, {2, 0.3f}});
    DrumCore source;
    CDrumKitModule& kit = source.kit();
    kit.loadKitFile(path("gone.qvdk").c_str(), 8);
    source.presets().setDrumKitName(path("gone.qvdk").c_str());
    kit.copySlot(0, 4);  // a user sample
    source.presets().drumKitParams[1][kPan] = 0.75f;
    source.presets().drumKitParams[4][kVolume] = 0.5f;
    kit.getSlotEnvelope(1)->clearPoints();
    source.presets().setDrumKitState(1 << 2);  // slot 2 locked: stored with its data
    Core::CDataStore store(0);
    kit.saveState(&store);
    // Removed after saving and before loading. Slots 0 and 1 had no source but this file and come
    // back empty; slot 2 was locked and slot 4 is a user sample, so both carry their data in the
    // store.
    std::filesystem::remove(path("gone.qvdk"));

    DrumCore target;
    // Filled in advance to check that a load whose kit is missing still removes what the target
    // held before.
    target.kit().setSlotSample(7, sineSlot(0.5f));
    target.kit().loadState(&store, -1, 0);
    EXPECT_FALSE(target.kit().slotHasSample(0));
    EXPECT_FALSE(target.kit().slotHasSample(1));
    EXPECT_FALSE(target.kit().slotHasSample(7));
    EXPECT_EQ(target.kit().getSlotLength(2), kFrames);
    EXPECT_EQ(target.kit().getSlotLength(4), kFrames);
    EXPECT_TRUE(target.kit().getSlot(4).userSample);
    EXPECT_FLOAT_EQ(target.presets().drumKitParams[1][kPan], 0.75f);
    EXPECT_FLOAT_EQ(target.presets().drumKitParams[4][kVolume], 0.5f);
    // An envelope stored without points comes back as the flat default.
    EXPECT_EQ(target.kit().getSlotEnvelope(1)->numPoints, 2);
    // Slot 4 is a copy of slot 0 at half volume: 0.3 * 0.5 = 0.15.
    EXPECT_NEAR(target.slotLevel(4) / DrumCore::unitLevel(), 0.15f, 0.01f);
    EXPECT_NEAR(target.slotLevel(2) / DrumCore::unitLevel(), 0.3f, 0.01f);
}

TEST_F(DrumKitStateTest, SavedLoadedAndSavedAgainGivesTheSameSection)
{
    writeKitFile(path("rt.qvdk"), {{0, 0.4f, 0, 0.5f, 0.25f}, {6, 0.2f}});
    DrumCore source;
    CDrumKitModule& kit = source.kit();
    kit.loadKitFile(path("rt.qvdk").c_str(), 8);
    source.presets().setDrumKitName(path("rt.qvdk").c_str());
    // A locked user sample: stored in its slot folder and as a user sample.
    DrumKitSlot own = sineSlot(0.3f, 700);
    own.userSample = true;
    own.location = "/samples/own.wav";
    kit.setSlotSample(3, own);
    source.presets().setDrumKitState(1 << 3);
    // Slot 9 becomes a user sample that is not locked, the counterpart to slot 3, which is both.
    kit.copySlot(6, 9);
    kit.setSlotVoiceMode(9, 0);
    source.presets().drumKitParams[9][kPan] = 0.25f;
    source.presets().drumKitParams[6][0] = 0.75f;
    route_t& send = source.presets().drumRouteTable[6][13];
    send.kind = kRouteGain;
    send.flag.gain = 0.5f;
    send.gainId = 104;
    const std::vector<uint8_t> first = source.section();

    DrumCore target;
    Core::CDataStore store(0);
    store.load_from_memory(first.data(), uint32_t(first.size()));
    target.kit().loadState(&store, -1, 0);
    const std::vector<uint8_t> second = target.section();
    // Comparing the whole section catches a key that is lost, added or changed on the way, without
    // naming each one. The kit file has to stay in place for this, because slots 0 and 6 are
    // restored from it.
    EXPECT_EQ(first, second);
    EXPECT_EQ(target.presets().drumRouteTable[6][13].gainId, 104);
    EXPECT_EQ(target.kit().getSlot(3).location, "/samples/own.wav");
    EXPECT_EQ(target.kit().getSlotVoiceMode(9), 0);
}

// Through the whole preset tree: the host's state chunk moves the kit to another instance.
TEST_F(DrumKitStateTest, HostStateCarriesTheKitToAnotherInstance)
{
    writeKitFile(path("host.qvdk"), {{0, 0.4f}, {2, 0.2f}});
    DrumCore source;
    source.kit().loadKitFile(path("host.qvdk").c_str(), 8);
    source.presets().setDrumKitName(path("host.qvdk").c_str());
    source.presets().drumKitParams[2][kVolume] = 0.5f;
    void* data = nullptr;
    int32_t size = 0;
    source.presets().writePresetData(&data, &size);
    // The chunk is copied, so the target reads from memory that belongs to the test and not from
    // the pointer the source handed out.
    const std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);

    DrumCore target;
    ASSERT_TRUE(target.presets().setDataChunk(chunk.data(), int32_t(chunk.size()), false));
    EXPECT_NEAR(target.slotLevel(0) / DrumCore::unitLevel(), 0.4f, 0.01f);
    // Slot 2 has amplitude 0.2 in the file and volume 0.5 in the preset, so 0.1 shows that the
    // stored parameter overrides the one the kit file brings.
    EXPECT_NEAR(target.slotLevel(2) / DrumCore::unitLevel(), 0.1f, 0.005f);
    EXPECT_LT(target.slotLevel(1), 1e-4f);
}

// ---- Routes -------------------------------------------------------------------------------

class DrumKitRoutesTest : public DrumKitStateTest {
protected:
    // Fills in a send with the given id but does not set its target, so the targets checked after
    // a load are those loadState has found. An id of 0 stands for a send without one.
    static route_t& sendRoute(CQuorvelPreset& presets, int32_t slot, int32_t k, int64_t id)
    {
        route_t& r = presets.drumRouteTable[slot][k];
        r.kind = kRouteGain;
        r.index = 0;
        r.flag.gain = 0.8f;
        r.gainId = id;
        return r;
    }
};

TEST_F(DrumKitRoutesTest, EachSlotKeepsItsOwnSendIdAndOlderStoresShareTheLastOne)
{
    DrumCore source;
    sendRoute(source.presets(), 2, 0, 100);
    sendRoute(source.presets(), 5, 0, 101);
    Core::CDataStore store(0);
    source.kit().saveState(&store);
    EXPECT_EQ(storedInt(store, "drumkit0", "Route 0 Gain ID"), 101) << "the later slot's id";
    // The slashes belong to the key's name: it is read inside "drumkit0" and is not a folder path.
    // The shared key above has no slot in its name, so slot 5 overwrites what slot 2 wrote.
    EXPECT_EQ(storedInt(store, "drumkit0", "drumkit/slot 2/Route 0 Gain ID"), 100);
    EXPECT_EQ(storedInt(store, "drumkit0", "drumkit/slot 5/Route 0 Gain ID"), 101);

    DrumCore current;
    current.kit().loadState(&store, -1, 0);
    EXPECT_EQ(current.presets().drumRouteTable[2][0].gainId, 100);
    EXPECT_EQ(current.presets().drumRouteTable[5][0].gainId, 101);
    EXPECT_NE(current.presets().drumRouteTable[2][0].target, nullptr);
    EXPECT_FLOAT_EQ(current.presets().drumRouteTable[2][0].flag.gain, 0.8f);

    // The older form: only the shared key, as stores written before the per-slot keys hold it.
    Core::CDataStore older(0);
    older.set_folder("drumkit0");
    // Without this key the stored route tables are ignored, so even the older form needs it.
    putStoredInt(&older, "drumkit/max_route_items", 100);
    putStoredInt(&older, "Route 0 Gain ID", 101);
    for (const int32_t slot : {2, 5}) {
        store.set_folder("drumkit0");
        void* table = nullptr;
        uint32_t size = 0;
        const std::string key = "drumkit/slot " + std::to_string(slot) + "/route";
        store.get_data(key.c_str(), &table, &size);
        // A table is 100 entries of 16 bytes. The gain ids are not taken along with it, since they
        // are stored under keys of their own.
        ASSERT_EQ(size, 1600u);
        older.set_data(key.c_str(), table, size);
    }
    DrumCore old;
    old.kit().loadState(&older, -1, 0);
    // Slot 2 was saved with 100 but gets 101, because the shared key is all this store has and it
    // holds the last slot's id.
    EXPECT_EQ(old.presets().drumRouteTable[2][0].gainId, 101);
    EXPECT_EQ(old.presets().drumRouteTable[5][0].gainId, 101);
}

TEST_F(DrumKitRoutesTest, RouteTablesFollowTheStoredEntriesOrKeepTheirState)
{
    DrumCore source;
    // Entry 1 is marked and not entry 0, so that a table cut off in its second record can be told
    // from a complete one.
    route_t& marker = source.presets().drumRouteTable[0][1];
    marker.index = 3;
    marker.level = 0.6f;
    Core::CDataStore store(0);
    source.kit().saveState(&store);
    store.set_folder("drumkit0");
    void* table = nullptr;
    uint32_t size = 0;
    store.get_data("drumkit/slot 0/route", &table, &size);
    ASSERT_EQ(size, 1600u);
    const std::vector<uint8_t> bytes(static_cast<uint8_t*>(table), static_cast<uint8_t*>(table) + size);

    struct Case {
        const char* name;
        const char* folder;    // where "drumkit/max_route_items" lies; null: nowhere
        uint32_t tableBytes;   // of slot 0's stored table
        bool restored;         // the slot's entry 1 is the stored one
        bool untouched;        // the table keeps what it held before the load
    };
    // Records are 16 bytes, and only whole ones count. 40 bytes hold two records and 8 spare
    // bytes, so entry 1 is restored; 31 bytes are one short of two records, so entry 1 becomes the
    // default. Of 3000 bytes the first 1600 are used. The switch is also accepted in the envelope
    // folder of the last slot.
    const Case cases[] = {
        {"the whole table", "drumkit0", 1600, true, false},
        {"in the envelope folder of slot 11", "drumkit0/slot11/envelope", 1600, true, false},
        {"two whole records and a part", "drumkit0", 40, true, false},
        {"one record and a part: entry 1 stays default", "drumkit0", 31, false, false},
        {"oversized", "drumkit0", 3000, true, false},
        {"no route switch", nullptr, 1600, false, true},
    };
    DrumCore target;
    // Copied before the first load, while the table is still in its initial state, because later
    // passes overwrite the entry.
    const route_t defaults = target.presets().drumRouteTable[0][1];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Core::CDataStore routes(0);
        if (c.folder) {
            routes.set_folder("%s", c.folder);
            putStoredInt(&routes, "drumkit/max_route_items", 100);
        }
        std::vector<uint8_t> stored(c.tableBytes, 0);
        std::copy_n(bytes.begin(), std::min<size_t>(bytes.size(), stored.size()), stored.begin());
        routes.set_data("drumkit/slot 0/route", stored.data(), uint32_t(stored.size()));
        target.presets().drumRouteTable[0][1] = defaults;
        // 0.11 is neither the stored level nor, as the cases need, the default. It tells a table
        // that was left alone from one that was reset.
        target.presets().drumRouteTable[0][1].level = 0.11f;
        target.kit().loadState(&routes, -1, 0);
        const route_t& entry = target.presets().drumRouteTable[0][1];
        if (c.untouched) {
            EXPECT_FLOAT_EQ(entry.level, 0.11f);
        } else if (c.restored) {
            EXPECT_EQ(entry.index, 3);
            EXPECT_FLOAT_EQ(entry.level, 0.6f);
        } else {
            EXPECT_EQ(entry.kind, defaults.kind);
            EXPECT_EQ(entry.index, defaults.index);
            EXPECT_FLOAT_EQ(entry.level, defaults.level);
        }
    }
}

TEST_F(DrumKitRoutesTest, GainIdsOutsideTheSendRangeCountAsAbsent)
{
    DrumCore target;
    // Valid ids run from 100 to 119. 99 and 120 lie just outside, and the others check zero, a
    // negative number and one that is far too large.
    for (const int32_t stored : {0, 99, 120, -101, 100000}) {
        SCOPED_TRACE(stored);
        Core::CDataStore store(0);
        store.set_folder("drumkit0");
        putStoredInt(&store, "drumkit/max_route_items", 100);
        uint8_t table[1600] = {};
        for (const int32_t k : {0, 1}) {
            route_t r{};
            r.kind = kRouteGain;
            r.flag.gain = 1.0f;
            // Only the first 16 bytes of route_t make up a stored record, so just these are copied
            // into place; the remaining entries stay zero.
            std::memcpy(table + 16 * k, &r, 16);
        }
        store.set_data("drumkit/slot 4/route", table, sizeof table);
        putStoredInt(&store, "drumkit/slot 4/Route 0 Gain ID", stored);
        putStoredInt(&store, "Route 0 Gain ID", stored);
        // Route 1's own key is damaged; the shared key is the fallback.
        putStoredInt(&store, "drumkit/slot 4/Route 1 Gain ID", stored);
        putStoredInt(&store, "Route 1 Gain ID", 117);

        target.kit().loadState(&store, -1, 0);
        const route_t* routes = target.presets().drumRouteTable[4];
        // Neither the slot's own key nor the shared one is usable for route 0, so it is given some
        // id within the range and a target. Route 1 finds 117 under the shared key and takes that.
        EXPECT_GE(routes[0].gainId, 100);
        EXPECT_LE(routes[0].gainId, 119);
        EXPECT_NE(routes[0].target, nullptr);
        EXPECT_EQ(routes[1].gainId, 117);
    }
}

TEST_F(DrumKitRoutesTest, ARouteWithoutAStoredIdTakesTheFirstFreeSendRoute)
{
    DrumCore source;
    // The ids 100 and 102 leave a gap at 101. Route 1 must land in the gap, which shows that the
    // search takes the lowest free id and not the one after the highest, 103.
    sendRoute(source.presets(), 7, 0, 100);
    sendRoute(source.presets(), 7, 1, 0);  // no id to store
    sendRoute(source.presets(), 7, 2, 102);
    Core::CDataStore store(0);
    source.kit().saveState(&store);

    DrumCore target;
    target.kit().loadState(&store, -1, 0);
    const route_t* routes = target.presets().drumRouteTable[7];
    EXPECT_EQ(routes[0].gainId, 100);
    EXPECT_EQ(routes[1].gainId, 101) << "100 is taken by route 0";
    EXPECT_EQ(routes[2].gainId, 102);
    EXPECT_NE(routes[1].target, nullptr);
    EXPECT_NE(routes[1].target, routes[0].target);
}

// ---- Damaged stores and kit files ---------------------------------------------------------

TEST_F(DrumKitStateTest, SampleDataIsTakenOnlyWhenBothChannelsHoldExactlyTheLength)
{
    struct Case {
        const char* name;
        int32_t length;
        uint32_t leftBytes;
        uint32_t rightBytes;  // UINT32_MAX: key missing
        bool loads;
    };
    // A channel must be exactly length * 4 bytes. The wrapping case is chosen so that 0x40000064 *
    // 4 is 0x100000190, whose low 32 bits are 400: a product computed in 32 bits would match the
    // data and accept a length of over a thousand million frames.
    const Case cases[] = {
        {"exact", 100, 400, 400, true},
        {"short left", 100, 396, 400, false},
        {"oversized right", 100, 400, 404, false},
        {"missing right", 100, 400, UINT32_MAX, false},
        {"huge length", INT32_MAX, 400, 400, false},
        {"length wrapping in 32 bits", 0x40000064, 400, 400, false},
        {"negative length", -100, 400, 400, false},
        {"zero length", 0, 0, 0, false},
    };
    // The first case loads a sample, so each refused case after it must also clear the slot and
    // not just skip the data.
    DrumCore target;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Core::CDataStore store(0);
        store.set_folder("drumkit0");
        // The slot is locked because that is how a preset comes to hold sample data in a slot
        // folder.
        putStoredInt(&store, "lock_state", 1 << 6);
        store.set_folder("drumkit0/slot6");
        putStoredInt(&store, "has_sample_data", 1);
        putStoredInt(&store, "sample_length", c.length);
        putStoredFloat(&store, "sample_rate", 44100.0f);
        // 1024 frames are 4096 bytes, more than the largest size in the cases, 404, so set_data
        // never reads past the end.
        const std::vector<float> frames(1024, 0.25f);
        store.set_data("channel_left", frames.data(), c.leftBytes);
        if (c.rightBytes != UINT32_MAX)
            store.set_data("channel_right", frames.data(), c.rightBytes);
        target.kit().loadState(&store, -1, 0);
        EXPECT_EQ(target.kit().slotHasSample(6), c.loads);
        EXPECT_EQ(target.kit().getSlotLength(6), c.loads ? c.length : 0);
    }
}

TEST_F(DrumKitStateTest, DamagedKitFilesAndStoresLoadSafely)
{
    // Slot 1 has voice mode 0 in the file, unlike the default of 1. The last check of this test
    // relies on that difference.
    writeKitFile(path("good.qvdk"), {{0, 0.4f}, {1, 0.3f, 0}});
    std::vector<uint8_t> good;
    {
        FILE* f = std::fopen(path("good.qvdk").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        uint8_t buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            good.insert(good.end(), buffer, buffer + n);
        std::fclose(f);
    }
    const auto writeBytes = [&](const std::vector<uint8_t>& bytes) {
        FILE* f = std::fopen(path("bad.qvdk").c_str(), "wb");
        // An empty vector may return a null data pointer, so nothing is written then and the file
        // is left with no bytes.
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    std::vector<std::vector<uint8_t>> damaged = {
        {},
        {'c', 'o', 'r', 'Z'},
        std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)),
        std::vector<uint8_t>(3000, 0xff),
    };
    // Flips one byte at a time, at about seven places spread over the file: for 1400 bytes these
    // are 8, 208 and so on up to 1208. XOR with a nonzero value changes the byte whatever it was.
    for (size_t at = 8; at < good.size(); at += good.size() / 7) {
        std::vector<uint8_t> flipped = good;
        flipped[at] ^= 0x5a;
        damaged.push_back(flipped);
    }
    DrumCore drums;
    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        writeBytes(damaged[i]);
        drums.kit().loadKitFile(path("bad.qvdk").c_str(), 8);
        for (int32_t slot = 0; slot < kSlots; ++slot) {
            const int32_t length = drums.kit().getSlotLength(slot);
            // Damage may or may not stop a slot from loading, so both outcomes are allowed. What
            // must not appear is a length in between, which would mean a sample taken in part.
            EXPECT_TRUE(length == 0 || length == kFrames) << slot;
        }
        // The same bytes as a preset's drum kit section.
        Core::CDataStore store(0);
        store.load_from_memory(damaged[i].data(), uint32_t(damaged[i].size()));
        drums.kit().loadState(&store, -1, 0);
        // The level is not checked, because it depends on what survived the damage. The call makes
        // the core play whatever the load has left behind.
        drums.slotLevel(0);
    }

    // Keys of the wrong size read as missing: voice mode 1, every slot kept, no lock.
    Core::CDataStore store(0);
    store.set_folder("drumkit0");
    const uint8_t three[3] = {1, 2, 3};
    store.set_data("has_sample", three, 3);
    store.set_data("lock_state", three, 3);
    // Stored with size() bytes and so without the terminating zero; the reference has to open the
    // kit all the same.
    store.set_data("preset_file_id", path("good.qvdk").c_str(), uint32_t(path("good.qvdk").size()));
    store.set_folder("drumkit0/slot1");
    store.set_data("voice_mode", three, 3);
    drums.kit().loadState(&store, -1, 0);
    EXPECT_TRUE(drums.kit().slotHasSample(0));
    EXPECT_TRUE(drums.kit().slotHasSample(1));
    // The kit file says 0 for this slot, so 1 shows that the damaged key was read as missing and
    // its default was used in place of the file's value.
    EXPECT_EQ(drums.kit().getSlotVoiceMode(1), 1);
    EXPECT_EQ(drums.presets().drumSlotLockMask, 0);
}

TEST(DrumKitPresetFileId, EmptyWithoutTheKeyAndTheStoredReferenceWithIt)
{
    Core::CDataStore store(0);
    // Starts with text in it, so the first check proves that the function clears the string when
    // the key is missing and does not merely leave it alone.
    std::string id = "stale";
    readDrumKitPresetFileId(&store, &id);
    EXPECT_EQ(id, "");
    store.set_folder("drumkit0");
    putStoredString(&store, "preset_file_id", "#ID#9/Kits/Dusty.qvdk");
    readDrumKitPresetFileId(&store, &id);
    EXPECT_EQ(id, "#ID#9/Kits/Dusty.qvdk");
}

}  // namespace
