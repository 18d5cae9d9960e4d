/*
 * Builds AIFF images in memory and checks what CAIFFReader makes of them: decoded channels, sample
 * rate and error codes. Some images go to disk and through load, others straight to parse by way
 * of parseBytes. Samples are fetched afterwards with readSamples, so a test first loads or parses,
 * then reads the frame count and channels from ImpulseChannels. Expected samples are compared
 * exactly, so they are written with the same divisors the decoder must use.
 */
#include "source/files/CAIFFReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CORE/CMemoryDataStream.h"
#include "FilesTestSupport.h"

namespace {

using filestest::aiff;
using filestest::Bytes;
using filestest::ImpulseChannels;

// Returns what parse returned. The reader belongs to the caller, so its error code, rate and
// samples can still be queried after the stream is gone.
bool parseBytes(CAIFFReader& reader, const Bytes& bytes)
{
    return filestest::readExactCopy(bytes, [&](Core::CMemoryDataStream& stream) { return reader.parse(stream); });
}

// Takes ints so that a row can give a sample as a bit pattern or as a signed number: 0x8000
// decodes as -32768, and -2 is stored as 0xFFFE.
Bytes be16s(std::initializer_list<int> samples)
{
    Bytes out;
    for (int s : samples)
        filestest::be16(out, uint32_t(s));
    return out;
}

// The length of left is also the frame count the reader must report.
struct DecodeCase {
    const char* name;
    Bytes file;
    std::vector<float> left;
    std::vector<float> right;
};

std::vector<DecodeCase> decodeCases()
{
    // As signed 24-bit values over 2^23 these are 0.5, -0.5 and 0.25. The third belongs to a third
    // channel and must not show up in the result.
    Bytes pcm24;
    for (uint32_t s : {0x400000u, 0xC00000u, 0x200000u})
        filestest::be24(pcm24, s);
    Bytes pcm32;
    for (uint32_t s : {0x40000000u, 0xC0000000u})
        filestest::be32(pcm32, s);
    // -1.5 lies beyond full scale, so this row also shows that float samples are not clipped.
    Bytes fl32;
    for (float s : {0.3f, -1.5f})
        filestest::f32be(fl32, s);
    // Samples are interleaved: in the first row, frame 0 is 0x7FFF and 0x8000, frame 1 is 0 and
    // 100. 16-bit values are divided by 32767, so 0x8000 ends slightly below -1. The integer rows
    // of 8, 24 and 32 bits divide by a power of two, so 0x80 is exactly -1.
    return {
        {"16-bit stereo", aiff(2, 2, 16, be16s({0x7FFF, 0x8000, 0, 100})), {1.0f, 0.0f}, {-32768.0f / 32767.0f, 100.0f / 32767.0f}},
        {"16-bit mono copies left", aiff(1, 2, 16, be16s({0x4000, -2})), {16384.0f / 32767.0f, -2.0f / 32767.0f},
         {16384.0f / 32767.0f, -2.0f / 32767.0f}},
        {"8-bit signed", aiff(2, 1, 8, Bytes{0x40, 0x80}), {0.5f}, {-1.0f}},
        // 24-bit files take the second channel from two channels on; other sizes only from two.
        {"24-bit three channels", aiff(3, 1, 24, pcm24), {0.5f}, {-0.5f}},
        {"16-bit three channels", aiff(3, 1, 16, be16s({10, 20, 30})), {10.0f / 32767.0f}, {10.0f / 32767.0f}},
        // Plain AIFF 32-bit samples are integers.
        {"32-bit integer", aiff(2, 1, 32, pcm32), {0.5f}, {-0.5f}},
        {"fl32 floats unchanged", aiff(2, 1, 32, fl32, "fl32"), {0.3f}, {-1.5f}},
        {"unsupported size stays silent", aiff(1, 2, 12, Bytes{1, 2, 3, 4}), {0.0f, 0.0f}, {0.0f, 0.0f}},
    };
}

TEST(CAIFFReader, DecodesEverySampleSize)
{
    const filestest::TemporaryFolder folder;
    for (const DecodeCase& row : decodeCases()) {
        SCOPED_TRACE(row.name);
        const std::string path = folder.write("impulse.aif", row.file);
        CAIFFReader reader;
        ASSERT_TRUE(reader.load(path.c_str()));
        EXPECT_EQ(reader.getSampleRate(), 44100.0f);
        ImpulseChannels out;
        reader.readSamples(out.channels, &out.frames);
        // Stops here on a wrong count, before the channels are compared.
        ASSERT_EQ(out.frames, row.left.size());
        EXPECT_EQ(out.left(), row.left);
        EXPECT_EQ(out.right(), row.right);
    }
}

TEST(CAIFFReader, ExtendedRatesUseTheExplicitIntegerBit)
{
    // 44,100 is stored with the exponent 16398.
    const uint8_t rate44100[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    // The exponent 16398 less the bias 16383 is 15. The mantissa is 0xAC44 shifted up by 48 bits,
    // and scaling it by 2^(15 - 63) leaves 0xAC44, which is 44100.
    EXPECT_EQ(CAIFFReader::decodeExtended(rate44100), 44100.0);
    const uint8_t negative[10] = {0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(CAIFFReader::decodeExtended(negative), -44100.0);
    // A mantissa without its integer bit is taken as it stands (an unnormalised number).
    const uint8_t noIntegerBit[10] = {0x40, 0x0F, 0x2C, 0x44, 0, 0, 0, 0, 0, 0};
    // 0x2C44 is 11332 and the scale leaves a factor of 2, so the result is 22664. Had the top bit
    // been implied, as in a double, it would be 88200.
    EXPECT_EQ(CAIFFReader::decodeExtended(noIntegerBit), double(0x2C44000000000000ull) * std::ldexp(1.0, 16399 - 16383 - 63));
    const uint8_t zeroExponent[10] = {0x00, 0x00, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    // A zero exponent gives 0 whatever the mantissa holds, and the all-ones exponent below gives 0
    // too, not infinity.
    EXPECT_EQ(CAIFFReader::decodeExtended(zeroExponent), 0.0);
    const uint8_t infinite[10] = {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(CAIFFReader::decodeExtended(infinite), 0.0);
    for (double rate : {22050.0, 48000.0, 96000.0}) {
        const Bytes bytes = filestest::extended80(rate);
        EXPECT_EQ(CAIFFReader::decodeExtended(bytes.data()), rate);
    }
}

TEST(CAIFFReader, OnlyFl32CompressionIsAccepted)
{
    // The match is case-sensitive: "FL32" is refused here although "fl32" decodes. Even "NONE",
    // which stands for plain integer samples, is refused.
    for (const char* compression : {"sowt", "NONE", "FL32"}) {
        SCOPED_TRACE(compression);
        const Bytes file = aiff(2, 1, 16, be16s({1, 2}), compression);
        CAIFFReader reader;
        EXPECT_FALSE(parseBytes(reader, file));
        EXPECT_EQ(reader.getErrorCode(), CAIFFReader::kErrorUnsupported);
        // After a refused parse the rate reads -1, and readSamples may still be called: it leaves
        // the first channel pointer null.
        EXPECT_EQ(reader.getSampleRate(), -1.0f);
        ImpulseChannels out;
        reader.readSamples(out.channels, &out.frames);
        EXPECT_EQ(out.channels[0], nullptr);
    }
}

TEST(CAIFFReader, UnusableFilesAreRejected)
{
    const filestest::TemporaryFolder folder;
    CAIFFReader reader;
    EXPECT_FALSE(reader.load(folder.path("missing.aif").c_str()));
    EXPECT_EQ(reader.getErrorCode(), CAIFFReader::kErrorFileMissing);
    // The path made from an empty name gives a different code from the missing file. The same
    // reader is used again, so the newer code must replace the older one.
    EXPECT_FALSE(reader.load(folder.path("").c_str()));
    EXPECT_EQ(reader.getErrorCode(), CAIFFReader::kErrorCannotOpen);

    const Bytes comm = filestest::aiffChunk("COMM", filestest::commPayload(1, 1, 16, 44100));
    const Bytes ssnd = filestest::aiffChunk("SSND", filestest::ssndPayload(be16s({1})));
    // One reader takes three refused images and then a good one. The good one must parse in spite
    // of the earlier failures and bring the error code back to 0.
    CAIFFReader fresh;
    EXPECT_FALSE(parseBytes(fresh, filestest::aiffFile("AIFF", {comm})));
    EXPECT_FALSE(parseBytes(fresh, filestest::aiffFile("AIFF", {ssnd})));
    EXPECT_FALSE(parseBytes(fresh, filestest::aiffFile("WAVE", {comm, ssnd})));
    EXPECT_TRUE(parseBytes(fresh, filestest::aiffFile("AIFF", {comm, ssnd})));
    EXPECT_EQ(fresh.getErrorCode(), 0);
}

TEST(CAIFFReader, OddChunksAndShortSoundData)
{
    // An odd chunk before SSND, and a COMM that promises more frames than SSND holds.
    const Bytes file = filestest::aiffFile(
        "AIFF", {filestest::aiffChunk("COMM", filestest::commPayload(2, 1000, 16, 44100)),
                 filestest::aiffChunk("NAME", Bytes{'a', 'b', 'c'}),
                 filestest::aiffChunk("SSND", filestest::ssndPayload(be16s({1, 2, 3, 4, 5})))});
    CAIFFReader reader;
    // The three-byte NAME chunk is followed by a pad byte, which has to be stepped over to find
    // SSND. The ten sound bytes make two whole stereo frames of four bytes, so the fifth sample is
    // dropped and the 1000 from COMM is not used.
    ASSERT_TRUE(parseBytes(reader, file));
    ImpulseChannels out;
    reader.readSamples(out.channels, &out.frames);
    ASSERT_EQ(out.frames, 2u);
    EXPECT_EQ(out.left(), (std::vector<float>{1.0f / 32767.0f, 3.0f / 32767.0f}));
    EXPECT_EQ(out.right(), (std::vector<float>{2.0f / 32767.0f, 4.0f / 32767.0f}));
}

TEST(CAIFFReader, DamagedFilesParseSafely)
{
    // 24 sound bytes are exactly 4 frames of 2 channels at 3 bytes, so the undamaged image is
    // consistent.
    const Bytes fixture = filestest::aiffFile(
        "AIFF", {filestest::aiffChunk("COMM", filestest::commPayload(2, 4, 24, 44100)),
                 filestest::aiffChunk("NAME", Bytes{'x'}),
                 filestest::aiffChunk("SSND", filestest::ssndPayload(Bytes(24, 0x33)))});
    int parsed = 0;
    filestest::forEachDamagedCopy(fixture, 1, 300, 1321, [&](const Bytes& damaged) {
        CAIFFReader reader;
        // A refused copy is a valid outcome. The return leaves only this callback, so the run goes
        // on with the next copy.
        if (!parseBytes(reader, damaged))
            return;
        ++parsed;
        ImpulseChannels out;
        reader.readSamples(out.channels, &out.frames);
        ASSERT_NE(out.channels[0], nullptr);
        // Ties the frame count to the bytes really present, since damage may put a huge number
        // into COMM.
        EXPECT_LE(out.frames, damaged.size());
        // The volatile sum keeps the compiler from dropping the reads, so both channels really are
        // touched up to the last reported frame.
        volatile float sum = 0;
        for (uint32_t i = 0; i < out.frames; ++i)
            sum = sum + out.channels[0][i] + out.channels[1][i];
    });
    // Without this the test would also pass if no damaged copy ever got as far as the sample
    // checks.
    EXPECT_GT(parsed, 0);
}

}  // namespace
