#include "source/files/SampleToMultisample.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CORE/LittleEndian.h"
#include "SampleFolderSupport.h"
#include "source/files/CMultiSample.h"

namespace {

using filestest::Bytes;

struct KeyCase {
    const char* text;
    int key;
};

TEST(NoteNameToKey, ReadsNoteNamesAtTheStart)
{
    const KeyCase cases[] = {
        {"C1", 48},  {"C2", 60},  {"A2", 69},  {"C#3", 73}, {"Db3", 73}, {"Bb1", 58},  {"H2", 71},
        {"C-1", 24}, {"c1", 48},  {"Hb1", 58}, {"Eb0", 39}, {"Gb2", 66}, {"Ab2", 68},  {"B#1", 60},
        {"C", 36},   {" C1", 48}, {"A#10", 58},  // only the first three characters count
        {"xyz", -1}, {"123", -1}, {"", -1},    {"Synth C1", -1},
    };
    for (const KeyCase& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(noteNameToKey(row.text), row.key);
    }
    EXPECT_EQ(noteNameToKey(nullptr), -1);
}

TEST(NoteNameToKey, FileTitlesGiveTheirKeys)
{
    const KeyCase cases[] = {
        {"Synth C1.wav", 48},
        {"Piano_C#3.wav", 73},
        {"Bass Bb1.wav", 58},
        // The last three characters win even when they hold a letter only: A, octave 0.
        {"C3 Piano.wav", 45},
        {"C1.wav", 48},
        {"Strings.wav", -1},
        // No note at the end: the start of the name, limited to the top key.
        {"C8 top.wav", 127},
        {"drum.WAV", 38},
    };
    for (const KeyCase& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(keyFromSampleFileName(row.text), row.key);
    }
}

std::vector<float> sineAt(double frequency, uint32_t rate, size_t frames)
{
    return testsupport::sine(frequency, double(rate), frames, 0.5f);
}

TEST(ConvertSampleToMultisample, EveryRatePlaysAtItsPitch)
{
    // One tenth of a second of 441 Hz at each file's own rate; as 44,100 Hz material each must
    // still be 441 Hz and 4,410 frames long.
    const filestest::TemporaryFolder folder;
    const uint32_t rates[] = {22050, 44100, 48000};
    const char* names[] = {"Sine C1.wav", "Sine C2.wav", "Sine C3.wav"};
    for (int i = 0; i < 3; ++i) {
        const std::vector<float> tone = sineAt(441.0, rates[i], rates[i] / 10);
        folder.write("in/" + std::string(names[i]), filestest::pcm16Wav({tone, tone}, rates[i]));
    }
    const std::string output = folder.path("Sines.qvms");
    ASSERT_EQ(convertSampleToMultisample(folder.path("in").c_str(), output.c_str()), 0);

    CMultiSample multisample;
    ASSERT_EQ(multisample.load(output.c_str(), false), 1);
    ASSERT_EQ(multisample.zones.size(), 3u);
    double levels[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rates[i]);
        const sample_zone_t& zone = *multisample.zones[size_t(i)];
        EXPECT_EQ(zone.rootKey, 48 + 12 * i);
        EXPECT_NEAR(double(zone.numFrames), 4410.0, 1.0);
        // The interpolator's edges are trimmed: the measure wants whole periods of a clean tone.
        std::vector<float> frames = filestest::zoneFrames(zone);
        frames = std::vector<float>(frames.begin() + 100, frames.end() - 100);
        EXPECT_NEAR(testsupport::zeroCrossingFrequency(frames, 44100.0), 441.0, 0.2);
        levels[i] = testsupport::rms(frames);
    }
    // Conversion keeps the level within the 16-bit rounding and the filter's ripple.
    EXPECT_NEAR(levels[0] / levels[1], 1.0, 0.01);
    EXPECT_NEAR(levels[2] / levels[1], 1.0, 0.01);
    EXPECT_EQ(multisample.getZone(60, 1.0f, 0.0f), multisample.zones[1]);
}

TEST(ConvertSampleToMultisample, WritesTheFileAndItsTuneText)
{
    const filestest::TemporaryFolder folder;
    const std::vector<float> ramp = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    // Written in reverse key order; the file lists C1 first.
    folder.write("in/C2.wav", filestest::pcm16Wav({ramp, ramp}, 44100));
    folder.write("in/C1.wav", filestest::pcm16Wav({ramp}, 44100, 1, 4));
    const std::string output = folder.path("Out.qvms");
    ASSERT_EQ(convertSampleToMultisample(folder.path("in").c_str(), output.c_str()), 0);

    const Bytes file = filestest::readFile(output);
    ASSERT_GE(file.size(), 24u + 40u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "QVMS");
    // The size word counts from 8 for the info chunk, as files written by save do.
    EXPECT_EQ(Core::read_le32(file.data() + 4), file.size() - 16);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "info");
    EXPECT_EQ(Core::read_le32(file.data() + 16), 1u);  // version
    EXPECT_EQ(Core::read_le32(file.data() + 20), 2u);  // zones
    const uint8_t* chunk = file.data() + 24;
    EXPECT_EQ(std::string(chunk, chunk + 4), "smpl");
    EXPECT_EQ(Core::read_le32(chunk + 4), 32u);
    const uint32_t expected[] = {48, 6, 1, 1, 4, 0, 127};  // root, frames, loop on, 1..4, 0, 127
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Core::read_le32(chunk + 8 + 4 * i), expected[i]) << "payload word " << i;

    const Bytes tune = filestest::readFile(output + ".tune");
    EXPECT_EQ(std::string(tune.begin(), tune.end()), "TRANSPOSE=0.00\r\nGAIN=6.00\r\n");

    CMultiSample multisample;
    ASSERT_EQ(multisample.load(output.c_str(), false), 1);
    EXPECT_NEAR(multisample.gain, 1.99526, 1e-4);
    ASSERT_EQ(multisample.zones.size(), 2u);
    EXPECT_EQ(multisample.zones[0]->rootKey, 48);
    EXPECT_EQ(multisample.zones[1]->rootKey, 60);
    // The mono file fills both channels; the loudest sample is scaled to 1 on loading.
    EXPECT_EQ(filestest::zoneFrames(*multisample.zones[0]), filestest::zoneFrames(*multisample.zones[0], true));
}

TEST(ConvertSampleToMultisample, LoopPointsFollowTheRate)
{
    const filestest::TemporaryFolder folder;
    const std::vector<float> tone = sineAt(441.0, 48000, 4800);
    folder.write("in/Loop A2.wav", filestest::pcm16Wav({tone, tone}, 48000, 480, 959));
    const std::string output = folder.path("Loop.qvms");
    ASSERT_EQ(convertSampleToMultisample(folder.path("in").c_str(), output.c_str()), 0);
    CMultiSample multisample;
    ASSERT_EQ(multisample.load(output.c_str(), false), 1);
    ASSERT_EQ(multisample.zones.size(), 1u);
    const sample_zone_t& zone = *multisample.zones[0];
    const double ratio = 48000.0 / 44100.0;
    EXPECT_EQ(zone.rootKey, 69);
    EXPECT_EQ(zone.loopEnabled, 1);
    EXPECT_EQ(zone.loopStart, uint32_t(480 / ratio));
    EXPECT_EQ(zone.loopEnd, uint32_t(959 / ratio));
    EXPECT_EQ(zone.numFrames, uint32_t(4800 / ratio));
}

TEST(ConvertSampleToMultisample, FilesWithoutNotesOrDataAreSkipped)
{
    const filestest::TemporaryFolder folder;
    const std::vector<float> tone = sineAt(441.0, 44100, 441);
    folder.write("in/Strings.wav", filestest::pcm16Wav({tone}, 44100));
    folder.writeText("in/D1.wav", "not a wave file");
    folder.write("in/C1.txt", filestest::pcm16Wav({tone}, 44100));
    std::filesystem::create_directories(folder.path("in/C2.wav"));
    // A rate no audio has cannot be brought to 44,100 Hz.
    folder.write("in/E2.wav", filestest::pcm16Wav({tone}, 500));
    const std::string output = folder.path("None.qvms");
    EXPECT_EQ(convertSampleToMultisample(folder.path("in").c_str(), output.c_str()), 1);
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_FALSE(std::filesystem::exists(output + ".tune"));

    // One usable file among them is enough; the folder path may end in a separator.
    folder.write("in/Keys E1.wav", filestest::pcm16Wav({tone}, 44100));
    ASSERT_EQ(convertSampleToMultisample((folder.path("in") + "/").c_str(), output.c_str()), 0);
    CMultiSample multisample;
    ASSERT_EQ(multisample.load(output.c_str(), false), 1);
    ASSERT_EQ(multisample.zones.size(), 1u);
    EXPECT_EQ(multisample.zones[0]->rootKey, 52);
    EXPECT_EQ(convertSampleToMultisample(folder.path("nowhere").c_str(), output.c_str()), 1);
}

}  // namespace
