/*
 * Writes a short stereo file with writeWavStereo16, checks its bytes field by field, then reads it
 * back through CWavFile. A second test covers the calls that must leave no file behind.
 */
#include "source/files/WavWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "CORE/LittleEndian.h"
#include "FilesTestSupport.h"
#include "source/files/CWavFile.h"

namespace {

using filestest::Bytes;

// Reads a little-endian 16-bit word without a bounds check, so the file size has to be asserted
// first.
uint16_t u16At(const Bytes& bytes, size_t at) { return uint16_t(bytes[at] | (bytes[at + 1] << 8)); }

}  // namespace

TEST(WavWriter, WritesAStereo16BitFileThatReadsBack)
{
    filestest::TemporaryFolder folder;
    // The %d must end up in the file name as it stands, which shows that the path is not used as a
    // format string.
    const std::string path = folder.path("out %d.wav");
    std::vector<float> left = {0.0f, 0.5f, 1.0f, 2.0f, -2.0f, -0.99999f};
    std::vector<float> right = {-0.5f, 0.25f, -1.0f, 0.0f, 1e-6f, 0.3f};
    float* pair[2] = {left.data(), right.data()};
    // The writer appends these bytes unchanged, so they must already form a whole chunk: four
    // letters, the length 2 in little-endian order, then two bytes.
    const Bytes extra = {'b', 'e', 'x', 't', 2, 0, 0, 0, 'h', 'i'};
    Core::writeWavStereo16(path.c_str(), pair, 6, 48000.7f, extra.data(), uint32_t(extra.size()));

    const Bytes file = filestest::readFile(path);
    ASSERT_EQ(file.size(), 44u + 24u + extra.size());
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), Bytes({'R', 'I', 'F', 'F'}));
    EXPECT_EQ(Core::read_le32(file.data() + 4), 36u + 24u + extra.size()) << "the extra bytes count in the RIFF size";
    EXPECT_EQ(Bytes(file.begin() + 8, file.begin() + 16), Bytes({'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}));
    EXPECT_EQ(Core::read_le32(file.data() + 16), 16u);
    EXPECT_EQ(u16At(file, 20), 1);
    EXPECT_EQ(u16At(file, 22), 2);
    EXPECT_EQ(Core::read_le32(file.data() + 24), 48000u) << "the rate is truncated";
    // 48000.7 + 48000.7 = 96001.4, doubled 192002.8. Four times the truncated rate would give
    // 192000.
    EXPECT_EQ(Core::read_le32(file.data() + 28), 192002u) << "(rate + rate) * 2 in float, truncated";
    EXPECT_EQ(u16At(file, 32), 4);
    EXPECT_EQ(u16At(file, 34), 16);
    EXPECT_EQ(Core::read_le32(file.data() + 40), 24u);
    EXPECT_EQ(Bytes(file.end() - ptrdiff_t(extra.size()), file.end()), extra);

    // Samples are clamped to -1..1, scaled by 32767 and cut toward zero: 0.5 gives 16383.5 and is
    // stored as 16383, 2.0 becomes 32767, and -0.99999 becomes -32766.
    const int16_t expectedLeft[] = {0, 16383, 32767, 32767, -32767, -32766};
    const int16_t expectedRight[] = {-16383, 8191, -32767, 0, 0, 9830};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(int16_t(u16At(file, 44 + 4 * i)), expectedLeft[i]) << i;
        EXPECT_EQ(int16_t(u16At(file, 46 + 4 * i)), expectedRight[i]) << i;
    }

    // The reader takes the extra bytes as a "bext" chunk.
    Core::CWavFile wav(1);
    ASSERT_TRUE(wav.loadFile(path.c_str()));
    EXPECT_EQ(wav.getNumFrames(), 6u);
    EXPECT_EQ(wav.getSampleRate(), 48000.0f);
    EXPECT_EQ(wav.getSampleBuffers()[0][2], 1.0f);
    uint32_t count = 0;
    const uint8_t* bext = wav.getBextChunk(&count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(Bytes(bext, bext + 2), Bytes({'h', 'i'}));
}

TEST(WavWriter, WritesNothingForNoFramesOrNoFile)
{
    filestest::TemporaryFolder folder;
    std::vector<float> samples(4, 0.5f);
    float* pair[2] = {samples.data(), samples.data()};
    const std::string path = folder.path("empty.wav");
    Core::writeWavStereo16(path.c_str(), pair, 0, 44100.0f, nullptr, 0);
    Core::writeWavStereo16(path.c_str(), pair, -3, 44100.0f, nullptr, 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    // Folders that do not exist are not created, and the call simply returns.
    Core::writeWavStereo16(folder.path("missing/folder/x.wav").c_str(), pair, 4, 44100.0f, nullptr, 0);
    EXPECT_FALSE(std::filesystem::exists(folder.path("missing")));
}
