/*
 * Checks the sample files by round trips: sample data goes into a data store or a file, is read
 * back, and is compared within the loss of 16-bit storage. Two tests work on store entries
 * directly; the others import a WAV, save it in the class's own format and load that file or
 * damaged copies of it. Damaged content takes the same loading path, which must still report
 * success and leave a loop end within the frame count. Buffers from readSampleChunk, and from an
 * object that does not own its channels, are freed by the test.
 */
#include "source/files/CGranularFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/VectorOps.h"
#include "FilesTestSupport.h"
#include "source/files/CResamplerFile.h"

namespace {

using namespace filestest;

// Two bytes per frame, one channel, 44100 Hz. The loop goes into a smpl chunk, where the WAV
// format gives the last frame played as the end, not the frame after it.
Bytes monoWavWithLoop(const std::vector<int16_t>& samples, uint32_t loopStart, uint32_t loopLast) {
    Bytes data;
    for (int16_t v : samples)
        le16(data, uint16_t(v));
    return riffFile({riffChunk("fmt ", fmtPayload(1, 1, 44100, 2, 16)), riffChunk("data", data),
                     riffChunk("smpl", smplPayload(1, loopStart, loopLast))});
}

TEST(CSampleFileBase, SampleChunkRoundTripsThroughSixteenBits) {
    std::vector<float> left = {0.0f, 0.5f, -0.5f, 0.999f, -1.0f};
    std::vector<float> right = {0.25f, -0.25f, 0.125f, 0.0f, 0.75f};
    float* channels[2] = {left.data(), right.data()};
    Core::CDataStore store;
    store.set_folder("granular");
    // The end passed here is exclusive: 4 means the loop covers frames 1 to 3, so the store gets 3
    // and reading adds the one back.
    CSampleFileBase::writeSampleChunk(store, "sample0", channels, 5, 48000.0f, true, 1, 4, 0x7);

    // The pointers start null because readSampleChunk allocates both channels; the caller then has
    // to free them with vec_free.
    float* read[2] = {nullptr, nullptr};
    uint32_t length = 0, start = 0, end = 0;
    float rate = 0;
    bool loop = false;
    uint8_t type = 0;
    ASSERT_TRUE(CSampleFileBase::readSampleChunk(store, "sample0", read, length, rate, loop, start, end, type));
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(rate, 48000.0f);
    EXPECT_TRUE(loop);
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 4u);  // the interface's exclusive end survives the last-frame form
    EXPECT_EQ(type, 7);
    // As an example, 0.5 is stored as 16384 and comes back as 16384 / 32767, about 0.500015.
    for (int i = 0; i < 5; ++i) {
        // x 32768 truncated, then / 32767: within two steps of 16 bits.
        EXPECT_NEAR(read[0][i], left[i], 2.0 / 32767) << i;
        EXPECT_NEAR(read[1][i], right[i], 2.0 / 32767) << i;
    }
    // Reading ten frames past the length works only because the buffers are allocated longer than
    // the sample.
    for (int i = 5; i < 15; ++i)
        EXPECT_EQ(read[0][i], 0.0f);  // the zero tail behind the frames
    // The stored loop end is the last frame of the loop.
    void* stored = nullptr;
    uint32_t size = 0;
    store.get_data("sample0/loop_end", &stored, &size);
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(*static_cast<uint32_t*>(stored), 3u);
    Core::vec_free(read[0]);
    Core::vec_free(read[1]);

    // Nothing was written under this name, so the read reports failure instead of an empty sample.
    EXPECT_FALSE(CSampleFileBase::readSampleChunk(store, "sample1", read, length, rate, loop, start, end, type));
}

// The entries are written by hand to show how odd values are taken. A loop value of 2 counts as
// on, and loop type 0x103 keeps only its low byte, 3.
TEST(CSampleFileBase, ChunkValuesComeOnlyFromFourByteEntriesAndLengthsAreHeldToTheData) {
    Core::CDataStore store;
    const uint32_t one = 1, two = 2, loopType = 0x103, hugeLength = 0xFFFFFFF0, last = 0xFFFFFFFF;
    const int16_t samples[3] = {32767, 0, -32767};
    store.set_data("s/version", &one, 4);
    store.set_data("s/loop", &two, 4);
    store.set_data("s/loop_type", &loopType, 4);
    store.set_data("s/length", &hugeLength, 4);  // hostile: far more than the data holds
    store.set_data("s/loop_end", &last, 4);
    store.set_data("s/samplerate", &one, 2);  // wrong size: ignored
    store.set_data("s/data_left", samples, 6);
    // Left holds 6 bytes, which is 3 frames, and right 4 bytes, which is 2. The shorter channel
    // sets the length, so the claimed 0xFFFFFFF0 frames become 2.
    store.set_data("s/data_right", samples, 4);
    float* read[2] = {nullptr, nullptr};
    // No loop_start entry exists, so the 9 must be replaced by 0. The rate behaves differently:
    // without a usable entry it keeps the caller's 44100.
    uint32_t length = 0, start = 9, end = 0;
    float rate = 44100.0f;
    bool loop = false;
    uint8_t type = 0;
    ASSERT_TRUE(CSampleFileBase::readSampleChunk(store, "s", read, length, rate, loop, start, end, type));
    EXPECT_TRUE(loop);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(rate, 44100.0f);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(length, 2u);
    // Adding one to the stored last frame 0xFFFFFFFF would wrap to 0 in 32 bits; the end has to
    // come out as the frame count instead.
    EXPECT_EQ(end, 2u);
    EXPECT_FLOAT_EQ(read[0][0], 1.0f);
    EXPECT_FLOAT_EQ(read[1][1], 0.0f);
    Core::vec_free(read[0]);
    Core::vec_free(read[1]);
}

// The imported object keeps the loop of the WAV, but saving drops it: the file reads back with the
// loop off and the end at the frame count, 6.
TEST(CGranularFile, ImportedWavSavesWithTheLoopOff) {
    TemporaryFolder folder;
    const std::string wav = folder.write("voice.wav", monoWavWithLoop({1000, -2000, 3000, -4000, 5000, 0}, 1, 3));
    CGranularFile imported(1);
    imported.importAudioFile(wav.c_str());
    ASSERT_EQ(imported.getNumFrames(), 6u);
    EXPECT_TRUE(imported.hasLoop());
    EXPECT_EQ(channelValues(imported, 0), channelValues(imported, 1));  // one channel gives two equal ones
    imported.saveToFile(folder.path("voice.grnlr").c_str());

    CGranularFile read(1);
    ASSERT_TRUE(read.loadFile(folder.path("voice.grnlr").c_str()));
    ASSERT_EQ(read.getNumFrames(), 6u);
    EXPECT_FALSE(read.hasLoop());
    EXPECT_EQ(read.getLoopEnd(), 6u);
    EXPECT_EQ(read.getSampleRate(), 44100.0f);
    EXPECT_NEAR(read.getSampleBuffers()[0][2], 3000.0f / 32767, 1e-4);
    expectConsistentSample(read, true);

    // A file that does not exist makes loadFile return false, whereas damaged content still counts
    // as a successful load.
    CGranularFile missing(1);
    EXPECT_FALSE(missing.loadFile(folder.path("none.grnlr").c_str()));
    CGranularFile unknown(1);
    unknown.importAudioFile(folder.writeText("voice.mp3", "ID3").c_str());
    EXPECT_EQ(unknown.getNumFrames(), 0u);
}

TEST(CResamplerFile, KeepsWaveSettingsAndDefaults) {
    TemporaryFolder folder;
    // The wave settings of a WAV come from its information text.
    Bytes info;
    // The text -5.7 is cut toward zero and gives -5, where rounding would give -6.
    appendText(info, "NumWaves=64\nwavesize=1024\ntranspose=-5.7\n");
    Bytes data;
    for (int i = 0; i < 8; ++i)
        le16(data, uint16_t(i * 1000));
    const std::string wav = folder.write("table.wav", riffFile({riffChunk("fmt ", fmtPayload(1, 1, 44100, 2, 16)),
                                                                riffChunk("bext", info), riffChunk("data", data)}));
    CResamplerFile imported(1);
    imported.importAudioFile(wav.c_str());
    EXPECT_EQ(imported.numWaves, 64);
    EXPECT_EQ(imported.waveSize, 1024);
    EXPECT_EQ(imported.transpose, -5);
    imported.saveToFile(folder.path("table.rsmpl").c_str());

    // Built with 0, this object does not own its channel data, so the buffers taken from it below
    // must be released through freeChannels.
    CResamplerFile read(0);
    ASSERT_TRUE(read.loadFile(folder.path("table.rsmpl").c_str()));
    EXPECT_EQ(read.numWaves, 64);
    EXPECT_EQ(read.waveSize, 1024);
    EXPECT_EQ(read.transpose, -5);
    ASSERT_EQ(read.getNumFrames(), 8u);
    EXPECT_FALSE(read.ownsChannelData());
    float** taken = read.getSampleBuffers();
    EXPECT_NEAR(taken[0][7], 7000.0f / 32767, 1e-4);
    read.freeChannels(taken);  // the caller's to free when the object does not own them

    // Not a data store: success, 0 frames and the defaults.
    CResamplerFile garbage(1);
    EXPECT_TRUE(loadFromBytes(garbage, Bytes{'n', 'o', 'p', 'e'}));
    EXPECT_EQ(garbage.getNumFrames(), 0u);
    EXPECT_EQ(garbage.numWaves, 256);
    EXPECT_EQ(garbage.waveSize, 2048);
    EXPECT_EQ(garbage.transpose, -12);

    Core::CDataStore store(Core::CDataStore::kFlagScramble);
    store.set_folder("resampler");
    // The entry is 2 bytes long, so it is ignored and the default -12 stays instead of 5.
    const int16_t shortTranspose = 5;
    store.set_data("transpose", &shortTranspose, 2);
    CResamplerFile shortEntry(1);
    EXPECT_TRUE(loadFromBytes(shortEntry, storeBytes(store)));
    EXPECT_EQ(shortEntry.transpose, -12);
}

TEST(CGranularFile, DamagedFilesLoadSafely) {
    TemporaryFolder folder;
    CGranularFile source(1);
    source.importAudioFile(folder.write("a.wav", monoWavWithLoop({1, 2, 3, 4, 5, 6, 7, 8}, 0, 7)).c_str());
    source.saveToFile(folder.path("a.grnlr").c_str());
    const Bytes fixture = readFile(folder.path("a.grnlr"));
    // With an empty fixture the damaged copies below would prove nothing.
    ASSERT_FALSE(fixture.empty());
    forEachDamagedCopy(fixture, 3, 100, 103, [](const Bytes& damaged) {
        CGranularFile granular(1);
        EXPECT_TRUE(loadFromBytes(granular, damaged));
        if (granular.getNumFrames() > 0)
            expectConsistentSample(granular, true);
        // This also covers a load that gives 0 frames, where the loop end must be 0.
        EXPECT_LE(granular.getLoopEnd(), granular.getNumFrames());
    });
}

}  // namespace
