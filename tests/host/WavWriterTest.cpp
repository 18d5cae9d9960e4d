/*
 * Writes small WAV files through WavWriter, reads them back as raw bytes and checks header fields
 * and samples at their offsets. The bytes are decoded here by hand, so an error in the writer's
 * layout cannot cancel itself out on reading. Each file goes through open, write and close before
 * it is read. Stereo and 34 channels cover the two header forms, and the last test covers refused
 * calls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/TestSupport.h"
#include "tools/quorvel-host/WavWriter.h"

namespace {

using quorvelhost::WavWriter;

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> readAll(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Puts the lowest byte first whatever the machine's byte order: 80 BB 00 00 reads as 48000. The
// caller must make sure that four bytes are there.
uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// Offset of a chunk's payload, found by walking the chunks after "WAVE".
size_t findChunk(const std::vector<uint8_t>& b, const char* id, uint32_t& size)
{
    // The step adds no pad byte, so the walk relies on chunks of even size.
    for (size_t at = 12; at + 8 <= b.size(); at += 8 + le32(b, at + 4)) {
        if (std::memcmp(&b[at], id, 4) == 0) {
            size = le32(b, at + 4);
            return at + 8;
        }
    }
    // 0 can stand for "not found", since the earliest possible payload starts at 20. The size is
    // left as it was.
    return 0;
}

struct WavWriterTest : testing::Test {
    std::filesystem::path folder = testsupport::makeTemporaryFolder("wav");
    void TearDown() override { std::filesystem::remove_all(folder); }
};

TEST_F(WavWriterTest, StereoIsPlainFloatWithInterleavedFramesWrittenInBlocks)
{
    const std::filesystem::path path = folder / "stereo.wav";
    std::vector<float> left = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f};
    std::vector<float> right = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    WavWriter wav;
    ASSERT_TRUE(wav.open(path.string(), 2, 48000)) << wav.getError();
    const float* first[] = {left.data(), right.data()};
    // Starts two frames in, so the second write has to continue where the first one stopped.
    const float* rest[] = {left.data() + 2, right.data() + 2};
    ASSERT_TRUE(wav.write(first, 2));
    ASSERT_TRUE(wav.write(rest, 3));
    ASSERT_TRUE(wav.close()) << wav.getError();

    const std::vector<uint8_t> b = readAll(path);
    ASSERT_GE(b.size(), 12u);
    EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
    EXPECT_EQ(le32(b, 4), b.size() - 8) << "RIFF size covers the whole file";
    EXPECT_EQ(std::memcmp(&b[8], "WAVE", 4), 0);
    uint32_t size = 0;
    const size_t fmt = findChunk(b, "fmt ", size);
    ASSERT_NE(fmt, 0u);
    EXPECT_EQ(le16(b, fmt), 3) << "IEEE float";
    EXPECT_EQ(le16(b, fmt + 2), 2);
    EXPECT_EQ(le32(b, fmt + 4), 48000u);
    // Bytes per second: 48000 frames of 2 channels times 4 bytes.
    EXPECT_EQ(le32(b, fmt + 8), 48000u * 8);
    EXPECT_EQ(le16(b, fmt + 12), 8);
    EXPECT_EQ(le16(b, fmt + 14), 32);
    const size_t fact = findChunk(b, "fact", size);
    ASSERT_NE(fact, 0u);
    EXPECT_EQ(le32(b, fact), 5u) << "frames";
    const size_t data = findChunk(b, "data", size);
    ASSERT_NE(data, 0u);
    ASSERT_EQ(size, 5u * 2 * 4);
    // The data chunk is the last one, with nothing after it.
    ASSERT_EQ(data + size, b.size());
    for (size_t frame = 0; frame < 5; ++frame) {
        float l, r;
        std::memcpy(&l, &b[data + frame * 8], 4);
        std::memcpy(&r, &b[data + frame * 8 + 4], 4);
        // Exact equality is right here, because floats are stored without conversion.
        EXPECT_EQ(l, left[frame]);
        EXPECT_EQ(r, right[frame]);
    }
}

TEST_F(WavWriterTest, ManyChannelsUseTheExtensibleFloatFormat)
{
    const std::filesystem::path path = folder / "pairs.wav";
    constexpr int kChannels = 34;
    std::vector<std::vector<float>> channels(kChannels, std::vector<float>(3));
    std::vector<const float*> pointers;
    for (int c = 0; c < kChannels; ++c) {
        // Each value names its channel and frame, so a swapped sample would show. The quarters are
        // exact in binary.
        channels[size_t(c)] = {float(c), float(c) + 0.25f, float(c) + 0.5f};
        pointers.push_back(channels[size_t(c)].data());
    }
    WavWriter wav;
    ASSERT_TRUE(wav.open(path.string(), kChannels, 44100));
    ASSERT_TRUE(wav.write(pointers.data(), 3));
    ASSERT_TRUE(wav.close());

    const std::vector<uint8_t> b = readAll(path);
    uint32_t size = 0;
    const size_t fmt = findChunk(b, "fmt ", size);
    // 16 bytes of basic format, 2 for the extension size and 22 of extension.
    ASSERT_EQ(size, 40u);
    EXPECT_EQ(le16(b, fmt), 0xFFFE);
    EXPECT_EQ(le16(b, fmt + 2), kChannels);
    EXPECT_EQ(le16(b, fmt + 12), kChannels * 4);
    EXPECT_EQ(le16(b, fmt + 16), 22) << "extension size";
    EXPECT_EQ(le16(b, fmt + 24), 3) << "float sub-format";
    const size_t data = findChunk(b, "data", size);
    ASSERT_EQ(size, 3u * kChannels * 4);
    float sample;
    // Sample 2 * 34 + 33 = 101 is the last of the 102 in the file.
    std::memcpy(&sample, &b[data + (2 * kChannels + 33) * 4], 4);
    EXPECT_EQ(sample, 33.5f) << "frame 2 of the last channel";
}

TEST_F(WavWriterTest, FailuresAreReported)
{
    WavWriter wav;
    // The folder "missing" is never created, so the file cannot be either.
    EXPECT_FALSE(wav.open((folder / "missing" / "x.wav").string(), 2, 44100));
    EXPECT_NE(wav.getError().find("cannot create"), std::string::npos) << wav.getError();
    WavWriter none;
    EXPECT_FALSE(none.open((folder / "zero.wav").string(), 0, 44100));
    const float* nothing[] = {nullptr};
    WavWriter closed;
    // The channel pointer is null, so the writer has to refuse before it touches the samples.
    EXPECT_FALSE(closed.write(nothing, 1));
    EXPECT_NE(closed.getError().find("no WAV file is open"), std::string::npos);
    // 2^28 frames of 136 bytes are about 36.5 GB. In 32 bits the product would wrap to 2^31, so it
    // must be computed in 64.
    EXPECT_GT(WavWriter::dataBytesFor(int64_t(1) << 28, 34), WavWriter::kLargestDataBytes);
}

}  // namespace
