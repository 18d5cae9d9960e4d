// Oscillator content names: the basic shapes, library samples and wavetables by reference, the
// results for missing content, dropped files and user samples, and what the oscillator plays.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "files/SampleFolderSupport.h"
#include "source/content/CExpansionManager.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/BasicWaveforms.h"
#include "source/files/CMultiSample.h"
#include "source/files/WavetableFile.h"
#include "source/files/sample_tune_t.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/ContentLocation.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/SampleZones.h"

namespace fs = std::filesystem;

namespace {

// Zero-based index of the oscillator under test. The pitch test uses oscillator 0 instead.
constexpr int32_t kOsc = 2;
// Column of oscParams that a successful sample load has to put back to 0. The tests plant values
// such as 0.3 or 0.7 there first, so a load that leaves the old start position behind shows up.
constexpr int32_t kSampleStart = 75;

// Builds the stored form of a basic shape's name: IDTRI becomes #WT_PRESET:IDTRI. The id is not
// looked up here, so a name without a table row, such as IDNONE, can be built too.
std::string shapeName(const char* id) { return std::string("#WT_PRESET:") + id; }

// Fixture that lays out two expansions and one plain folder on disk before the tests use the
// engine. A reference such as #ID#7/pads/bright.wav resolves through the id in the .info text, so
// the ids written here and those in the tests have to agree.
class CQuorvelPresetOscContentTest : public ::testing::Test {
protected:
    CQuorvelPresetOscContentTest()
    {
        fs::create_directories(folder / "Alpha.qvxp" / "pads");
        fs::create_directories(folder / "Factory.qvxp");
        fs::create_directories(folder / "loose");
        // At 44100 Hz a 441 Hz tone takes 100 frames a cycle, so the 4000 frames hold 40 whole
        // cycles.
        testsupport::writeFileBytes(folder / "Alpha.qvxp" / "pads" / "bright.wav",
                                    filestest::pcm16Wav({testsupport::sine(441.0, 44100.0, 4000, 0.5f)}, 44100));
        // This file exists but does not start with RIFF. It separates the error for unreadable
        // content from the one for a missing file, which pads/warm.wav provokes because it is not
        // written at all.
        testsupport::writeFileBytes(folder / "Alpha.qvxp" / "pads" / "broken.wav", {'n', 'o', ' ', 'R', 'I', 'F', 'F'});
        testsupport::writeFileBytes(folder / "loose" / "kick.wav",
                                    filestest::pcm16Wav({testsupport::sine(441.0, 44100.0, 4000, 0.5f)}, 44100));
        sample_tune_t glass;
        // One sine cycle over 2048 frames with peak 0.8. The table test recognises the file's wave
        // in the oscillator by that peak, so a change here needs the same change there.
        const std::vector<float> wave = testsupport::sine(1.0, 2048.0, 2048, 0.8f);
        glass.assign(wave.data(), 2048);
        writeWavetableFile(glass, (folder / "Factory.qvxp" / "Glass.wt").string().c_str());
        using testsupport::ContentLocation;
        location.writeFile("Alpha.qvxp/.info", ContentLocation::expansionInfo(7, "Alpha"));
        location.writeFile("Factory.qvxp/.info",
                           ContentLocation::expansionInfo(CExpansionManager::kFactoryExpansionId, "Factory"));
        // The scan comes last, once the folders and both .info files exist, because the tests rely
        // on ids 7 and the factory's being known.
        location.scan();
    }
    CQuorvelPreset& presets() { return engine.presets(); }
    COscillator& osc() { return engine.oscillator(kOsc); }
    CModuleDispatcher& dispatcher() { return engine.dispatcher(); }
    // An oscillator that plays samples and has a stacked sample in slot 1, to see a fallback
    // undo both.
    void playSamples()
    {
        // The file goes to stack slot 1, and the trailing 2 is the kind that makes the oscillator
        // play samples, as the checks below confirm. A fallback to a basic shape then has to bring
        // generatorMode from 1 to 0 and empty slot 1.
        ASSERT_EQ(dispatcher().loadSample(kOsc, (folder / "loose" / "kick.wav").string().c_str(), 1, false, -1, -1, 2).code, 0);
        ASSERT_EQ(osc().generatorMode, 1);
        ASSERT_NE(osc().stackSlots[1], nullptr);
        presets().oscParams[kOsc][kSampleStart] = 0.4f;
    }

    // The order of these members matters: folder is initialised from location, and engine,
    // declared last, is destroyed first, while the owner of the content folders still exists.
    testsupport::ContentLocation location;
    // The expansions folder; its "loose" folder is no expansion.
    fs::path folder = location.expansions();
    enginetest::EngineTestHarness engine;
};

TEST_F(CQuorvelPresetOscContentTest, NamesSelectShapesWavetablesAndSamplesOrFallBack)
{
    const int32_t tri = findBasicShapeIndex("IDTRI");
    const std::string saw = shapeName(getBasicShapeInfo(0)->id);
    // For layer 0 the columns fileName0 and fileNameLayer describe the same cell and have to be
    // equal. For a higher layer they can differ: the unknown shape on layer 1 leaves row 0's name
    // in layer 0 and the requested name in layer 1.
    const struct {
        const char* name;
        std::string content;
        int32_t layer;
        int32_t code;
        const char* message;
        std::string fileName0;  // oscFileName of layer 0 afterwards
        std::string fileNameLayer;
        std::string sampleName;
        int32_t generatorMode;
        int32_t shape;  // -1: not checked
        // True where a failure touches just a stacked layer, so the kick sample that playSamples
        // put in slot 1 is still there.
        bool stackKept;
    } kRows[] = {
        {"triangle", shapeName("IDTRI"), 0, 0, "", shapeName("IDTRI"), shapeName("IDTRI"),
         getBasicShapeInfo(tri)->displayName, 0, tri, false},
        {"unknown shape id gives row 0", shapeName("IDNONE"), 1, 0, "", saw, shapeName("IDNONE"),
         getBasicShapeInfo(0)->displayName, 0, 0, false},
        {"empty name", "", 1, 1, "Unknown error", saw, "", getBasicShapeInfo(0)->displayName, 0, 0, false},
        {"a sample by plain path", (folder / "loose" / "kick.wav").string(), 3, 1, "Unknown error", "",
         (folder / "loose" / "kick.wav").string(), "", 1, -1, true},
        {"unknown extension", "#ID#7/pads/notes.txt", 3, 1, "Unknown error", "", "#ID#7/pads/notes.txt", "", 1, -1,
         true},
        // A stacked layer that fails stays empty; the other layers and the sample player stay.
        {"stacked sample missing from an installed expansion", "#ID#7/pads/warm.wav", 3, 1, "missing file warm.wav",
         "", "#ID#7/pads/warm.wav", "", 1, -1, true},
        {"stacked sample of an expansion not installed", "#ID#9/pads/warm.wav", 3, 1, "missing or unknown expansion",
         "", "#ID#9/pads/warm.wav", "", 1, -1, true},
        {"stacked sample that does not read", "#ID#7/pads/broken.wav", 2, 1, "cannot read sample file broken.wav", "",
         "#ID#7/pads/broken.wav", "broken", 1, -1, true},
        // The first layer falls back to the basic shape, which plays no stack.
        {"first sample missing from an installed expansion", "#ID#7/pads/warm.wav", 0, 1, "missing file warm.wav", saw,
         saw, getBasicShapeInfo(0)->displayName, 0, 0, false},
        {"first sample that does not read", "#ID#7/pads/broken.wav", 0, 1, "cannot read sample file broken.wav", saw,
         saw, getBasicShapeInfo(0)->displayName, 0, 0, false},
        {"wavetable found through the factory's old id 100 under its title", "#ID#55/tables/Glass.wt", 0, 0, "",
         "#ID#55/tables/Glass.wt", "#ID#55/tables/Glass.wt", "Glass", 0, -1, false},
        {"wavetable nowhere", "#ID#7/tables/Gone.wt", 0, 1, "missing file Gone.wt", saw, saw,
         getBasicShapeInfo(0)->displayName, 0, 0, false},
    };
    for (const auto& r : kRows) {
        SCOPED_TRACE(r.name);
        // Each row starts from sample playback. The names are cleared after this call, so what the
        // checks read below was written by the assignment and not by the setup.
        playSamples();
        for (int32_t layer = 0; layer < 4; ++layer)
            presets().oscFileName[kOsc][layer].clear();
        presets().oscSampleName[kOsc].clear();
        const Core::CResult result = presets().assignOscillatorSampleByPath(kOsc, r.content.c_str(), r.layer, 0);
        EXPECT_EQ(result.code, r.code);
        EXPECT_EQ(result.message, r.message);
        EXPECT_EQ(presets().oscFileName[kOsc][0], r.fileName0);
        // A stacked layer that fails still keeps the requested name, although the result code is 1
        // and the layer holds no sample. A failed first layer takes the fallback shape's name
        // instead.
        EXPECT_EQ(presets().oscFileName[kOsc][r.layer], r.fileNameLayer);
        EXPECT_EQ(presets().oscSampleName[kOsc], r.sampleName);
        EXPECT_EQ(osc().generatorMode, r.generatorMode);
        if (r.shape >= 0) {
            EXPECT_EQ(osc().basicShape, r.shape);
        }
        EXPECT_EQ(osc().stackSlots[1] != nullptr, r.stackKept);
        // For the rows on layer 1 this is the slot playSamples filled, so null shows that the old
        // sample was let go.
        EXPECT_EQ(dispatcher().getStackSample(kOsc, r.layer), nullptr) << "the layer's sample was released";
        // The length is asserted before the peak is taken, so an empty wave stops the test here. A
        // peak near 0.8 ties the wave to Glass.wt.
        if (r.sampleName == "Glass") {
            ASSERT_GT(osc().presetWave.length, 0);
            EXPECT_NEAR(testsupport::peak(osc().presetWave.buffer, size_t(osc().presetWave.length)), 0.8f, 1e-3)
                << "the oscillator's wave is the file's";
        }
    }
}

TEST_F(CQuorvelPresetOscContentTest, ALibrarySampleLoadsByReferenceAndStartsAtTheBeginning)
{
    // Marks left by an earlier custom sample on the same layer. A library sample has to clear both
    // the flag and the source path, or the layer would still count as custom.
    presets().customSample[kOsc][1] = true;
    presets().customSampleSource[kOsc][1] = "/old/source.wav";
    presets().oscParams[kOsc][kSampleStart] = 0.7f;
    const Core::CResult result = presets().assignOscillatorSampleByPath(kOsc, "#ID#7/pads/bright.wav", 1, 2);
    EXPECT_EQ(result.code, 0) << result.message;
    EXPECT_EQ(presets().oscFileName[kOsc][1], "#ID#7/pads/bright.wav");
    EXPECT_EQ(presets().oscSampleName[kOsc], "bright");
    EXPECT_FALSE(presets().customSample[kOsc][1]);
    EXPECT_TRUE(presets().customSampleSource[kOsc][1].empty());
    EXPECT_EQ(presets().oscParams[kOsc][kSampleStart], 0.0f);
    EXPECT_NE(dispatcher().getStackSample(kOsc, 1), nullptr);
    EXPECT_EQ(osc().generatorMode, 1) << "kind 2 plays samples";
}

TEST_F(CQuorvelPresetOscContentTest, ADroppedFileOutsideTheExpansionsBecomesACustomSample)
{
    // The same call decides by location. A file outside the expansions is remembered by its source
    // path with an empty file name; one inside keeps its full path as given, not rewritten to the
    // #ID#7 form.
    const struct {
        const char* name;
        std::string path;
        bool custom;
        std::string fileName;
    } kRows[] = {
        {"outside", (folder / "loose" / "kick.wav").string(), true, ""},
        {"inside expansion 7", (folder / "Alpha.qvxp" / "pads" / "bright.wav").string(), false,
         (folder / "Alpha.qvxp" / "pads" / "bright.wav").string()},
    };
    // Both rows load layer 0 of the same oscillator, so the second also shows that the custom flag
    // and source set by the first are taken back.
    for (const auto& r : kRows) {
        SCOPED_TRACE(r.name);
        presets().oscParams[kOsc][kSampleStart] = 0.3f;
        const Core::CResult result = presets().loadOscillatorSample(kOsc, r.path.c_str(), 0, -1, -1, 2);
        EXPECT_EQ(result.code, 0) << result.message;
        EXPECT_EQ(presets().customSample[kOsc][0], r.custom);
        EXPECT_EQ(presets().customSampleSource[kOsc][0], r.custom ? r.path : "");
        EXPECT_EQ(presets().oscFileName[kOsc][0], r.fileName);
        EXPECT_EQ(presets().oscSampleName[kOsc], fs::path(r.path).stem().string());
        EXPECT_EQ(presets().oscParams[kOsc][kSampleStart], 0.0f);
        EXPECT_NE(dispatcher().getStackSample(kOsc, 0), nullptr);
    }
}

TEST_F(CQuorvelPresetOscContentTest, AnAssignedUserSampleSoundsAtItsPitch)
{
    enginetest::ZoneSpec spec(testsupport::sine(441.0, 44100.0, 44100, 0.5f));
    // Root 60 with note 72 is 12 semitones up, a factor of 2, so the 441 Hz tone should sound at
    // 882 Hz. The loop covers frames 0 to 44099, the whole second of audio, which is 441 full
    // cycles.
    spec.root(60).looping(0, 44099);
    auto source = enginetest::makeSampleZone(spec);
    presets().oscParams[0][kSampleStart] = 0.5f;
    const Core::CResult result =
        presets().assignUserSample(0, 0, source->zones.front(), "/home/me/tone.wav", false, 2);
    ASSERT_EQ(result.code, 0) << result.message;
    EXPECT_TRUE(presets().customSample[0][0]);
    EXPECT_EQ(presets().customSampleSource[0][0], "/home/me/tone.wav");
    EXPECT_EQ(presets().oscFileName[0][0], "/home/me/tone.wav");
    EXPECT_EQ(presets().oscSampleName[0], "tone");
    EXPECT_EQ(presets().oscParams[0][kSampleStart], 0.0f);

    float storage[CModuleDispatcher::kNumChannels][64] = {};
    float* destinations[CModuleDispatcher::kNumChannels];
    for (int32_t c = 0; c < CModuleDispatcher::kNumChannels; ++c)
        destinations[c] = storage[c];
    std::vector<float> out;
    dispatcher().noteOn(72, 1.0f, 0, 0);
    for (int32_t b = 0; b < 96; ++b) {
        // The test drives the dispatcher directly, so it advances the core's sub-block counter
        // itself before each block of 64 frames.
        ++*engine.core().getSubBlockCounter();
        dispatcher().renderBlock(destinations, 64);
        out.insert(out.end(), storage[0], storage[0] + 64);
    }
    dispatcher().noteOff(72, 0, 0);
    // The 96 blocks give 6144 frames; dropping 2048 leaves 4096 for the measurement.
    out.erase(out.begin(), out.begin() + 2048);  // past the attack
    const double octaveUp = testsupport::toneAmplitude(out, 882.0, 44100.0);
    // The absolute limit rules out silence, and the ratio below rules out a sample played at its
    // root pitch, where 441 Hz would dominate.
    EXPECT_GT(octaveUp, 0.01) << "an octave above the root plays the sample twice as fast";
    EXPECT_GT(octaveUp, 10.0 * testsupport::toneAmplitude(out, 441.0, 44100.0));
}

TEST_F(CQuorvelPresetOscContentTest, AUserSampleWithoutAudioIsRefusedAndLeavesTheLayerEmpty)
{
    // A good sample is loaded first, so the null slot further down shows that a refused assignment
    // also releases what the layer held before.
    ASSERT_EQ(dispatcher().loadSample(kOsc, (folder / "loose" / "kick.wav").string().c_str(), 0, false, -1, -1, 2).code, 0);
    sample_zone_t empty{};
    const Core::CResult result = presets().assignUserSample(kOsc, 0, &empty, "/home/me/broken.wav", true, 2);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.message, "cannot load user sample");
    EXPECT_EQ(dispatcher().getStackSample(kOsc, 0), nullptr);

    // Eight frames are announced but just the left buffer is set. The zone is refused as well, and
    // since it is passed with true, its buffer has to be freed on this error path.
    sample_zone_t oneChannel{};
    oneChannel.numFrames = 8;
    oneChannel.left = allocPaddedFloatBuffer(8);
    EXPECT_EQ(presets().assignUserSample(kOsc, 0, &oneChannel, "/home/me/mono.wav", true, 2).code, 1)
        << "and its handed-over buffer is freed (leak check)";
}

TEST_F(CQuorvelPresetOscContentTest, PickedFilesAndShapeIndexes)
{
    // A null path is accepted with code 0 and leaves the layer's name empty.
    EXPECT_EQ(presets().assignOscillatorSample(kOsc, nullptr, 2, 0).code, 0);
    EXPECT_TRUE(presets().oscFileName[kOsc][2].empty());

    const int32_t sine = findBasicShapeIndex("IDSINE");
    presets().assignWavetablePreset(kOsc, sine);
    EXPECT_EQ(osc().basicShape, sine);
    EXPECT_EQ(presets().oscFileName[kOsc][0], shapeName("IDSINE"));
    // The two indexes just outside the table: one past the last row and one before the first. The
    // sine set above has to survive both calls.
    presets().assignWavetablePreset(kOsc, getNumBasicShapes());
    presets().assignWavetablePreset(kOsc, -1);
    EXPECT_EQ(osc().basicShape, sine) << "an index without a row changes nothing";
    EXPECT_EQ(presets().oscFileName[kOsc][0], shapeName("IDSINE"));

    EXPECT_TRUE(isWavetablePresetName("#WT_PRESET:IDSAW"));
    // The colon belongs to the prefix, so the text without it is no shape name; a null name is
    // answered with false.
    EXPECT_FALSE(isWavetablePresetName("#WT_PRESET"));
    EXPECT_FALSE(isWavetablePresetName(nullptr));
}

}  // namespace
