/*
 * Checks CWavSample on WAV files built in memory, read from a stream by loadFromStream, which
 * returns 1 or 0. The tests compare the converted channels, the frame count and the message.
 * Result and message are separate: a file cut behind its audio returns 1, keeps its frames and
 * still has a message. After a failure the frame count is 0 and the left buffer null.
 */
#include "source/files/CWavSample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CORE/CMemoryDataStream.h"
#include "FilesTestSupport.h"

namespace {

using namespace filestest;

// Passes on the result that the callback gets from loadFromStream, so tests can compare it with 0
// or 1.
int load(CWavSample& sample, const Bytes& bytes) {
    return readExactCopy(bytes, [&](Core::CMemoryDataStream& stream) { return sample.loadFromStream(&stream); });
}

// The cast to uint16_t keeps the bits of a negative sample: -100 is written as 0xFF9C.
Bytes stereo16(const std::vector<int16_t>& interleaved) {
    Bytes out;
    for (int16_t v : interleaved)
        le16(out, uint16_t(v));
    return out;
}

Bytes fmt16Stereo() { return riffChunk("fmt ", fmtPayload(1, 2, 44100, 4, 16)); }

TEST(CWavSample, ConvertsEachSampleSize) {
    struct Case {
        const char* what;
        uint16_t channels, blockAlign, bits;
        Bytes data;
        std::vector<float> left, right;
    };
    // Interleaved: 0 and 128 go left as -1 and 0, 255 and 64 go right as 127/128 and -0.5.
    Bytes u8 = {0, 255, 128, 64};
    Bytes s24;
    le24(s24, 0x400000);
    le24(s24, 0xC00000);
    Bytes s24in32;  // 4-byte samples of a 24-bit file: signed 32-bit integers / 2^23
    le32(s24in32, 0x200000);
    le32(s24in32, uint32_t(-0x400000));
    Bytes f32;
    f32le(f32, 0.25f);
    // The rows have no format tag because the test writes 1 for all of them, even for the float
    // row. So 32-bit data is expected as float whatever the tag says: 0.25f has the bits
    // 0x3E800000, which as an integer over 2^31 would give about 0.488.
    const Case cases[] = {
        {"8-bit stereo", 2, 2, 8, u8, {-1.0f, 0.0f}, {127.0f / 128, -0.5f}},
        {"16-bit stereo", 2, 4, 16, stereo16({32767, -32767}), {1.0f}, {-1.0f}},
        {"24-bit stereo", 2, 6, 24, s24, {0.5f}, {-0.5f}},
        {"24-bit in 4 bytes", 2, 8, 24, s24in32, {0.25f}, {-0.5f}},
        {"32-bit float mono", 1, 4, 32, f32, {0.25f}, {0.25f}},
    };
    for (const Case& c : cases) {
        CWavSample sample;
        const Bytes file = riffFile({riffChunk("fmt ", fmtPayload(1, c.channels, 44100, c.blockAlign, c.bits)),
                                     riffChunk("data", c.data)});
        ASSERT_EQ(load(sample, file), 1) << c.what;
        EXPECT_EQ(sample.getMessage(), nullptr) << c.what;
        // Must hold before the next lines, which copy that many floats from the raw channel
        // pointers.
        ASSERT_EQ(sample.getFrameCount(), c.left.size()) << c.what;
        EXPECT_EQ(std::vector<float>(sample.getLeft(), sample.getLeft() + c.left.size()), c.left) << c.what;
        EXPECT_EQ(std::vector<float>(sample.getRight(), sample.getRight() + c.right.size()), c.right) << c.what;
        EXPECT_EQ(sample.getBitsPerSample(), c.bits);
    }
}

TEST(CWavSample, WalksOddChunksSamplerChunksAndCutEnds) {
    const Bytes data = riffChunk("data", stereo16({100, -100, 200, -200}));
    // Odd unknown and "smpl" chunks are followed by their pad byte.
    CWavSample padded;
    // The audio comes last, so it is found only if the pads after the 3-byte and 5-byte chunks
    // were both skipped. The 5-byte smpl is too short for a loop but raises no message.
    EXPECT_EQ(load(padded, riffFile({riffChunk("junk", Bytes(3, 7)), fmt16Stereo(), riffChunk("smpl", Bytes(5, 1)), data})), 1);
    EXPECT_EQ(padded.getMessage(), nullptr);
    EXPECT_EQ(padded.getFrameCount(), 2u);

    CWavSample looped;
    EXPECT_EQ(load(looped, riffFile({fmt16Stereo(), data, riffChunk("smpl", smplPayload(1, 0, 1))})), 1);
    EXPECT_EQ(looped.getFrameCount(), 2u);

    // Ends inside a chunk header after the data: the converted data stays.
    Bytes cut = riffFile({fmt16Stereo(), data, riffChunk("list", Bytes(8, 0))});
    // The list chunk takes 8 header and 8 payload bytes, so removing 13 leaves 3 bytes of its
    // header.
    cut.resize(cut.size() - 13);
    CWavSample truncated;
    EXPECT_EQ(load(truncated, cut), 1);
    // A message here does not mean failure; the return value decides. CWavFile expects a null text
    // for a similar cut.
    EXPECT_STREQ(truncated.getMessage(), "unexpected end of file");
    EXPECT_EQ(truncated.getFrameCount(), 2u);
    EXPECT_FLOAT_EQ(truncated.getLeft()[1], 200.0f / 32767);
}

TEST(CWavSample, FailsCleanlyOnBadFiles) {
    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    };
    const Bytes data = riffChunk("data", stereo16({1, 2}));
    Bytes cutData = riffFile({fmt16Stereo(), data});
    cutData.resize(cutData.size() - 1);
    // A block align of 0 is refused here, although CWavFile accepts it. The huge data size has no
    // payload behind it and must end with the usual text for a cut file.
    const Case cases[] = {
        {"no RIFF", Bytes{'R', 'I', 'F'}, "Format is not supported"},
        {"not WAVE", [] { Bytes b; appendText(b, "RIFF\4\0\0\0AVIX"); return b; }(), "Format is not supported"},
        {"data before fmt", riffFile({data, fmt16Stereo()}), "Format chunk missing"},
        {"cut data", cutData, "unexpected end of file"},
        {"cut fmt", [] { Bytes b = riffFile({riffChunk("fmt ", fmtPayload(1, 2, 44100, 4, 16))}); b.resize(b.size() - 4); return b; }(),
         "unexpected end of file"},
        {"block align 0", riffFile({riffChunk("fmt ", fmtPayload(1, 2, 44100, 0, 16)), data}), "Format is not supported"},
        {"block align too small", riffFile({riffChunk("fmt ", fmtPayload(1, 2, 44100, 3, 16)), data}), "Format is not supported"},
        {"huge data size", [] { Bytes b = riffFile({fmt16Stereo()}, 0x7FFFFFFF); appendText(b, "data"); le32(b, 0xFFFFFFF0); return b; }(),
         "unexpected end of file"},
    };
    for (const Case& c : cases) {
        CWavSample sample;
        EXPECT_EQ(load(sample, c.file), 0) << c.what;
        EXPECT_STREQ(sample.getMessage(), c.message) << c.what;
        // No half-converted audio may remain: a caller that looks only at the count or the pointer
        // must see an empty sample.
        EXPECT_EQ(sample.getFrameCount(), 0u) << c.what;
        EXPECT_EQ(sample.getLeft(), nullptr) << c.what;
    }
}

TEST(CWavSample, SurvivesDamagedCopies) {
    // Eight samples make four frames, and the loop end of 3 is the last of them.
    const Bytes fixture = riffFile({fmt16Stereo(), riffChunk("smpl", smplPayload(1, 0, 3)),
                                    riffChunk("data", stereo16({1, 2, 3, 4, 5, 6, 7, 8}))});
    forEachDamagedCopy(fixture, 1, 200, 19, [](const Bytes& damaged) {
        CWavSample sample;
        const int result = load(sample, damaged);
        EXPECT_TRUE(result == 0 || result == 1);
        // Tests the count and not the result, so the buffers are read whenever the sample claims
        // to have frames.
        if (sample.getFrameCount() > 0) {
            // The sanitizer checks that every frame is readable.
            float sum = 0;
            for (uint32_t i = 0; i < sample.getFrameCount(); ++i)
                sum += sample.getLeft()[i] + sample.getRight()[i];
            // Integer sizes are divided into finite values and cannot add up to NaN. 32-bit
            // samples are raw float bits, where damage can produce NaN, so they are exempt.
            EXPECT_FALSE(std::isnan(sum) && sample.getBitsPerSample() != 32);
        }
    });
}

}  // namespace
