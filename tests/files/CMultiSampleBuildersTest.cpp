/*
 * Checks how a CMultiSample is built from one sample file, a multisample file, a chord pack or a
 * record in memory, and how a single sample is trimmed. Most tests write a small file into a
 * temporary folder, pass its path to createFromFile, which picks a builder by extension, and then
 * inspect the zones of the returned object. The caller owns that object, so it goes straight into
 * a unique_ptr. Expected sample values are those that survive 16-bit storage, and peak and
 * peakGain must follow from them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CORE/CResult.h"
#include "GuitarSampleSetFixtures.h"
#include "SampleFolderSupport.h"
#include "source/files/CGranularFile.h"
#include "source/files/CMultiSample.h"
#include "source/files/CMultisample_ChordPack.h"
#include "source/files/SampleToMultisample.h"
#include "source/files/SampleZoneBuilding.h"

namespace {

using filestest::Bytes;

// Gives a sawtooth that repeats after 200 frames, from -scale up to 0.99 * scale. The loudest
// value is therefore the negative one at frames 0, 200, 400 and so on, which makes a peak search
// that ignores the sign give a wrong result.
std::vector<float> ramp(size_t frames, float scale)
{
    std::vector<float> out(frames);
    // The remainder becomes an int before 100 is subtracted; in size_t the first half of each
    // period would wrap to huge positive numbers instead of going negative.
    for (size_t i = 0; i < frames; ++i)
        out[i] = scale * float(int(i % 200) - 100) / 100.0f;
    return out;
}

// The value a 16-bit WAV gives back for x.
float stored16(float x) { return float(std::lround(x * 32767.0f)) / 32767.0f; }

// Runs one table over the extensions and compares the returned pointer, the result record and the
// zones. A null pointer does not imply an error code: the mp3 row gives null with code 0 and no
// message, so callers have to test the pointer as well.
TEST(CMultiSampleCreateFromFile, ChoosesTheBuilderByExtension)
{
    const filestest::TemporaryFolder folder;
    const std::vector<float> tone = ramp(1000, 0.5f);
    const std::string wav = folder.write("Tone.WAV", filestest::pcm16Wav({tone, tone}, 44100));
    folder.write("in/Tone C2.wav", filestest::pcm16Wav({tone}, 44100));
    const std::string qvms = folder.path("Tone.qvms");
    // The multisample file is made from a folder holding one WAV, which is why its row expects a
    // single zone. A return of 0 means the conversion worked.
    ASSERT_EQ(convertSampleToMultisample(folder.path("in").c_str(), qvms.c_str()), 0);
    // The region names no sample. The object is still created, but with no zones and isMultisample
    // false.
    const std::string sfz = folder.writeText("Broken.sfz", "<region> lokey=1\n");

    // A FORM container of size 4 holds only its type, AIFF, with no COMM or SSND chunk behind it.
    const std::string damaged = folder.write("Damaged.aiff", Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'A', 'I', 'F', 'F'});
    const std::string text = folder.writeText("Notes.wav", "no RIFF here");

    // One row per file: made says whether an object comes back, and multisample and zones are
    // checked only when it does.
    struct Case {
        const char* name;
        std::string path;
        bool made;
        bool multisample;
        size_t zones;
        const char* message;  // a failure's; empty for success
    };
    const Case cases[] = {
        {"upper-case WAV", wav, true, false, 1, ""},
        {"multisample file", qvms, true, true, 1, ""},
        {"broken SFZ", sfz, true, false, 0, ""},
        {"mp3", folder.path("song.mp3"), false, false, 0, ""},
        // A single sample that does not read is reported, never handed out as a silent layer.
        {"missing WAV", folder.path("missing.wav"), false, false, 0, "cannot read sample file missing.wav"},
        {"WAV holding text", text, false, false, 0, "cannot read sample file Notes.wav"},
        {"AIFF without sound data", damaged, false, false, 0, "cannot read sample file Damaged.aiff"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The result starts with code 1, sub code 5 and a text, so a success that leaves it
        // untouched fails the checks below. The message of a failure holds just the file name, not
        // the folder.
        Core::CResult result(1, 5, "%s", "stale");
        std::unique_ptr<CMultiSample> made(CMultiSample::createFromFile(row.path.c_str(), &result));
        // The expected code is derived from the message: rows with a text expect 1, rows with an
        // empty one expect 0.
        EXPECT_EQ(result.code, *row.message ? 1 : 0);
        EXPECT_EQ(result.sub_code, 0);
        EXPECT_EQ(result.message, row.message);
        ASSERT_EQ(made != nullptr, row.made);
        if (!made)
            continue;
        EXPECT_EQ(made->isMultisample, row.multisample);
        EXPECT_EQ(made->zones.size(), row.zones);
        EXPECT_EQ(made->path, row.path);
    }
}

TEST(CMultiSampleLoadSampleFile, AMissingSampleGivesAnEmptyZoneAndFalse)
{
    // The result pointer may be null when the caller does not want the reason.
    EXPECT_EQ(CMultiSample::createFromFile("/no/such/folder/Kick.aif", nullptr), nullptr);
    auto made = std::make_unique<CMultiSample>();
    // Called directly, loadSampleFile returns false but still leaves one zone with 0 frames and no
    // buffers. Code that ignores the return value must therefore not take a zone as proof of a
    // sample.
    EXPECT_FALSE(made->loadSampleFile("/no/such/folder/Kick.aif"));
    ASSERT_EQ(made->zones.size(), 1u);
    const sample_zone_t& zone = *made->zones[0];
    EXPECT_EQ(zone.numFrames, 0u);
    EXPECT_EQ(zone.left, nullptr);
    EXPECT_EQ(zone.rootKey, 0);
    EXPECT_EQ(zone.velocityHigh, 1.0f);
    EXPECT_EQ(zone.keyHigh, 0);
}

// Covers the failing and the working path. A missing pack sets code 1 with a message, and a good
// one resets a result that held 9.
TEST(CMultiSampleCreateFromFile, ChordPacksLoadThroughTheirOwnClass)
{
    Core::CResult missing;
    EXPECT_EQ(CMultiSample::createFromFile("/no/such/set.gtr", &missing), nullptr);
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.message.find("File not found?"), std::string::npos);

    const filestest::TemporaryFolder folder;
    const std::string path = folder.write(
        "Pack.gtr", filestest::guitarSetBytes({filestest::countingSample("Strum Cmaj.wav", 4410, 100),
                                               filestest::countingSample("Strum Amin.wav", 4410, 200)}));
    // The chord map has to lie beside the pack under the same name with .map added; it links each
    // chord name to a sample in the pack.
    folder.writeText("Pack.gtr.map",
                     filestest::chordMapText({{"cmaj", "Strum Cmaj.wav", ""}, {"amin", "Strum Amin.wav", ""}},
                                             "<info bpm=\"120\" chords=\"C Am\" type=\"strum\" />"));
    Core::CResult result(9, 9, "unset");
    std::unique_ptr<CMultiSample> made(CMultiSample::createFromFile(path.c_str(), &result));
    ASSERT_TRUE(made);
    EXPECT_EQ(result.code, 0);
    EXPECT_TRUE(made->isChordPack());
    EXPECT_EQ(made->path, path);
    ASSERT_EQ(made->zones.size(), 2u);
    // The map says amin and the lookup asks for Amin, so chord names are compared without case
    // while the stored spelling is kept.
    ASSERT_NE(made->asChordPack()->findChord("Amin"), nullptr);
    EXPECT_STREQ(made->asChordPack()->findChord("Amin")->chordName, "amin");
}

// A single sample becomes one zone over all 128 keys and the full velocity range, with root key 60
// and the loop taken from the WAV.
TEST(CMultiSampleLoadSampleFile, OneZoneAtTheFilesOwnRate)
{
    const filestest::TemporaryFolder folder;
    const std::vector<float> left = ramp(2000, 0.5f);
    const std::vector<float> right = ramp(2000, -0.25f);
    const std::string looped = folder.write("Looped.wav", filestest::pcm16Wav({left, right}, 48000, 100, 900));
    std::unique_ptr<CMultiSample> made(CMultiSample::createFromFile(looped.c_str(), nullptr));
    ASSERT_TRUE(made);
    ASSERT_EQ(made->zones.size(), 1u);
    const sample_zone_t& zone = *made->zones[0];
    EXPECT_EQ(zone.owner, made.get());
    EXPECT_EQ(zone.rootKey, 60);
    EXPECT_EQ(zone.velocityLow, 0.0f);
    EXPECT_EQ(zone.velocityHigh, 1.0f);
    EXPECT_EQ(zone.keyLow, 0);
    EXPECT_EQ(zone.keyHigh, 127);
    EXPECT_EQ(zone.loopEnabled, 1);
    EXPECT_EQ(zone.loopStart, 100u);
    EXPECT_EQ(zone.loopEnd, 900u);
    EXPECT_EQ(zone.loopMode, 0);
    EXPECT_FLOAT_EQ(zone.loopCrossfade, 0.2f);
    // Presets keep trim ranges in frames of the original, so the rate stays.
    EXPECT_EQ(zone.sampleRate, 48000.0f);
    EXPECT_EQ(zone.numFrames, 2000u);
    // Frame 1 is -0.495 on the left. Times 32767 that is -16219.665, stored as -16220, so the
    // comparison can be exact once the expected value has gone through stored16.
    EXPECT_EQ(filestest::zoneFrames(zone)[1], stored16(left[1]));
    EXPECT_EQ(filestest::zoneFrames(zone, true)[1], stored16(right[1]));
    filestest::expectPaddedZone(zone);
    // The peak is the largest magnitude over both channels: 0.5 on the left beats 0.25 on the
    // right. Stored as 16384 / 32767 it gives a gain just under 2.
    EXPECT_FLOAT_EQ(zone.peak, stored16(0.5f));
    EXPECT_FLOAT_EQ(zone.peakGain, 1.0f / stored16(0.5f));
    EXPECT_EQ(made->gain, 1.0f);
    EXPECT_EQ(made->transpose, 0.0f);
    for (int key : {0, 60, 127})
        EXPECT_EQ(made->getZone(key, 0.5f, 0.0f), &zone) << key;

    // Without a loop in the file the loop is off but still spans the sample, 0 to 299 for 300
    // frames. A peak of 0 gives a gain of 1, not a division by zero.
    const std::string plain = folder.write("Silent.wav", filestest::pcm16Wav({std::vector<float>(300, 0.0f)}, 44100));
    std::unique_ptr<CMultiSample> silent(CMultiSample::createFromFile(plain.c_str(), nullptr));
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->zones[0]->loopEnabled, 0);
    EXPECT_EQ(silent->zones[0]->loopStart, 0u);
    EXPECT_EQ(silent->zones[0]->loopEnd, 299u);
    EXPECT_EQ(silent->zones[0]->peak, 0.0f);
    EXPECT_EQ(silent->zones[0]->peakGain, 1.0f);
}

TEST(CMultiSampleLoadSampleFile, ReadsAiffFiles)
{
    const filestest::TemporaryFolder folder;
    Bytes sound;
    // Samples alternate left and right in big-endian order, so the left channel is 0x4000, 0x2000
    // and the right one -0x4000, 0.
    for (int s : {0x4000, -0x4000, 0x2000, 0})
        filestest::be16(sound, uint32_t(s));
    const std::string path = folder.write(
        "Two.aiff", filestest::aiffFile("AIFF", {filestest::aiffChunk("COMM", filestest::commPayload(2, 2, 16, 22050)),
                                                 filestest::aiffChunk("SSND", filestest::ssndPayload(sound))}));
    CMultiSample multisample;
    multisample.loadSampleFile(path.c_str());
    ASSERT_EQ(multisample.zones.size(), 1u);
    EXPECT_EQ(filestest::zoneFrames(*multisample.zones[0]), (std::vector<float>{16384.0f / 32767.0f, 8192.0f / 32767.0f}));
    EXPECT_EQ(filestest::zoneFrames(*multisample.zones[0], true), (std::vector<float>{-16384.0f / 32767.0f, 0.0f}));
    EXPECT_EQ(multisample.zones[0]->sampleRate, 22050.0f);
}

// Takes the tone through a WAV, a granular file and then createFromFile. It is stored in 16 bits
// twice on the way, hence the tolerance of 1e-4 instead of an exact match.
TEST(CMultiSampleLoadSampleFile, ReadsGranularFiles)
{
    const filestest::TemporaryFolder folder;
    const std::vector<float> tone = ramp(600, 0.25f);
    const std::string wav = folder.write("Grain.wav", filestest::pcm16Wav({tone, tone}, 32000));
    CGranularFile granular(1);
    granular.importAudioFile(wav.c_str());
    const std::string path = folder.path("Grain.grnlr");
    granular.saveToFile(path.c_str());
    std::unique_ptr<CMultiSample> made(CMultiSample::createFromFile(path.c_str(), nullptr));
    ASSERT_TRUE(made);
    ASSERT_EQ(made->zones.size(), 1u);
    const sample_zone_t& zone = *made->zones[0];
    EXPECT_EQ(zone.numFrames, 600u);
    EXPECT_EQ(zone.sampleRate, 32000.0f);
    EXPECT_NEAR(zone.left[0], tone[0], 1e-4f);
    EXPECT_NEAR(zone.peak, 0.25f, 1e-4f);
}

// A single sample of 8000 frames counting 0, 1, 2, ...
std::unique_ptr<CMultiSample> countingSample(const filestest::TemporaryFolder& folder)
{
    // Frame i holds i / 32767, which 16 bits store exactly, so multiplying a frame by 32767 tells
    // where it stood in the source.
    std::vector<float> frames(8000);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = float(i) / 32767.0f;
    const std::string path = folder.write("Count.wav", filestest::pcm16Wav({frames}, 44100, 10, 7000));
    return std::unique_ptr<CMultiSample>(CMultiSample::createFromFile(path.c_str(), nullptr));
}

// The end is exclusive: 1000 to 5000 keeps 4000 frames, the last of them 4999. The loop of 10 to
// 7000 reaches past both cuts and comes out as 0 to 4000, the whole kept range, still enabled.
TEST(CMultiSampleTrimSample, CutsTheSingleZoneToTheRange)
{
    const filestest::TemporaryFolder folder;
    std::unique_ptr<CMultiSample> sample = countingSample(folder);
    ASSERT_TRUE(sample);
    sample->trimSample(1000, 5000);
    const sample_zone_t& zone = *sample->zones[0];
    EXPECT_EQ(zone.numFrames, 4000u);
    EXPECT_EQ(zone.loopStart, 0u);
    EXPECT_EQ(zone.loopEnd, 4000u);
    EXPECT_EQ(zone.loopEnabled, 1);
    const std::vector<float> frames = filestest::zoneFrames(zone);
    EXPECT_EQ(frames.front() * 32767.0f, 1000.0f);
    EXPECT_EQ(frames.back() * 32767.0f, 4999.0f);
    filestest::expectPaddedZone(zone);
}

// A range that is reversed, empty, outside the sample or equal to all of it leaves the zone as it
// was. None of them is clamped to fit: 7000 to 9000 does not become 7000 to 8000.
TEST(CMultiSampleTrimSample, RangesThatDoNotFitChangeNothing)
{
    struct Case {
        const char* name;
        int start;
        int end;
    };
    const Case cases[] = {{"whole sample", 0, 8000}, {"reversed", 5000, 1000}, {"empty", 300, 300},
                          {"negative start", -1, 100}, {"end past the last frame", 7000, 9000}};
    const filestest::TemporaryFolder folder;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<CMultiSample> sample = countingSample(folder);
        ASSERT_TRUE(sample);
        // Comparing the pointer as well as the length shows that the buffer was not replaced by an
        // equal copy.
        const float* before = sample->zones[0]->left;
        sample->trimSample(row.start, row.end);
        EXPECT_EQ(sample->zones[0]->left, before);
        EXPECT_EQ(sample->zones[0]->numFrames, 8000u);
        EXPECT_EQ(sample->zones[0]->loopEnd, 7000u);
    }
    // The range 1000 to 5000 fits this sample; only the isMultisample flag stops the trim.
    std::unique_ptr<CMultiSample> multisample = countingSample(folder);
    multisample->isMultisample = true;
    multisample->trimSample(1000, 5000);
    EXPECT_EQ(multisample->zones[0]->numFrames, 8000u);
    CMultiSample empty;
    // The flag is cleared so that it cannot be what ends the call; trimming then meets an empty
    // zone list.
    empty.isMultisample = false;
    empty.trimSample(0, 10);
    EXPECT_TRUE(empty.zones.empty());
}

// Both rounds must give the same zone with buffers of its own. Handing over means that the
// record's buffers are freed after the copy, not that the zone adopts them.
TEST(CMultiSampleInitFromSample, CopiesTheRecordAndFreesItWhenHandedOver)
{
    for (bool takeOwnership : {true, false}) {
        SCOPED_TRACE(takeOwnership);
        sample_zone_t record{};
        record.rootKey = 65;
        record.numFrames = 3;
        record.sampleRate = 32000.0f;
        record.loopEnabled = 1;
        record.loopStart = 1;
        record.loopEnd = 2;
        record.loopMode = 2;
        record.loopCrossfade = 0.4f;
        record.loopCrossfadeCurve = 0.7f;
        record.velocityHigh = 0.5f;  // not taken: a handed-over sample spans no velocities
        // Frames left unset below are expected back as 0, so the allocation has to return cleared
        // memory.
        record.left = allocPaddedFloatBuffer(3);
        record.right = allocPaddedFloatBuffer(3);
        record.left[0] = 0.1f;
        record.left[1] = -0.8f;
        record.right[2] = 0.4f;

        CMultiSample sample;
        sample.initFromSample(record, "user/sample", takeOwnership);
        ASSERT_EQ(sample.zones.size(), 1u);
        const sample_zone_t& zone = *sample.zones[0];
        EXPECT_EQ(sample.path, "user/sample");
        EXPECT_FALSE(sample.isMultisample);
        EXPECT_EQ(zone.rootKey, 65);
        EXPECT_EQ(zone.sampleRate, 32000.0f);
        EXPECT_EQ(zone.loopEnd, 2u);
        EXPECT_EQ(zone.loopMode, 2);
        EXPECT_FLOAT_EQ(zone.loopCrossfadeCurve, 0.7f);
        EXPECT_EQ(zone.velocityHigh, 0.0f);
        EXPECT_NE(zone.left, record.left);
        EXPECT_EQ(filestest::zoneFrames(zone), (std::vector<float>{0.1f, -0.8f, 0.0f}));
        EXPECT_EQ(filestest::zoneFrames(zone, true), (std::vector<float>{0.0f, 0.0f, 0.4f}));
        // The largest magnitude is the -0.8 on the left, and 1 / 0.8 gives the gain 1.25.
        EXPECT_FLOAT_EQ(zone.peak, 0.8f);
        EXPECT_FLOAT_EQ(zone.peakGain, 1.25f);
        // The zone's velocityHigh is 0, yet a note at velocity 1.0 still finds it.
        EXPECT_EQ(sample.getZone(10, 1.0f, 0.0f), &zone);
        // Without the hand-over the caller still frees its buffers (the leak checker watches).
        if (!takeOwnership)
            freeZoneChannels(record);
    }
}

}  // namespace
