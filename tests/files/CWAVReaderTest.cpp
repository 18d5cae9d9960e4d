/*
 * Builds WAV files byte by byte, runs them through CWAVReader and checks the channels, rate, info
 * texts and error texts that come out. The bytes reach the reader either as a file in a temporary
 * folder through load, or as a memory stream through parse. Samples are then taken with
 * readSamples, which fills the channel pointers and frame count of an ImpulseChannels. A null
 * first pointer is the sign that no samples were handed out.
 */
#include "source/files/CWAVReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CORE/CMemoryDataStream.h"
#include "FilesTestSupport.h"

namespace {

using filestest::Bytes;
using filestest::ImpulseChannels;
using filestest::wavFile;

// The caller owns the reader, because the stream is only reachable inside the callback while the
// samples are fetched after it has returned.
void parseWavBytes(CWAVReader& reader, const Bytes& bytes)
{
    filestest::readExactCopy(bytes, [&](Core::CMemoryDataStream& stream) { reader.parse(stream); });
}

// The expected frame count is not stored: the test takes it from left.size(), so left and right
// need one value per frame.
struct WavDecodeCase {
    const char* name;
    Bytes fmt;
    Bytes data;
    std::vector<float> left;
    std::vector<float> right;
};

// Takes ints so that a sample can be written as a bit pattern (0x8000) or as a signed number. The
// cast keeps the low 16 bits, so -16384 becomes 0xFFFFC000 and its sample is 0xC000.
Bytes pcm16(std::initializer_list<int> samples)
{
    Bytes out;
    for (int s : samples)
        filestest::le16(out, uint32_t(s));
    return out;
}
// Unsigned, because 0x80000000 and 0xFFC00000 do not fit an int and a braced list refuses the
// narrowing.
Bytes pcm32(std::initializer_list<uint32_t> samples)
{
    Bytes out;
    for (uint32_t s : samples)
        filestest::le32(out, s);
    return out;
}
Bytes floats(std::initializer_list<float> samples)
{
    Bytes out;
    for (float s : samples)
        filestest::f32le(out, s);
    return out;
}

std::vector<WavDecodeCase> wavDecodeCases()
{
    using filestest::fmtPayload;
    // Two interleaved frames, so the left channel gets the first and third value: 0x7FFFFF gives
    // 8388607/8388608 and 0x400000 gives 0.5. Bit 23 is the sign, which makes 0x800000 -1.0 and
    // 0xC00000 -0.5 on the right.
    Bytes pcm24;
    for (uint32_t s : {0x7FFFFFu, 0x800000u, 0x400000u, 0xC00000u})
        filestest::le24(pcm24, s);
    // fmtPayload takes the format tag, channels, rate, block align and bits. The expected values
    // show the scale per size: 16-bit divides by 32767, so 0x8000 lands just below -1; 24-bit
    // divides by 2^23 and 32-bit integers by 2^31; 8-bit is unsigned around 128, so 0x40 gives (64
    // - 128) / 128 = -0.5.
    return {
        {"16-bit stereo", fmtPayload(1, 2, 48000, 4, 16), pcm16({0x7FFF, 0x8000, 0, 16384}), {1.0f, 0.0f},
         {-32768.0f / 32767.0f, 16384.0f / 32767.0f}},
        {"16-bit mono copies left", fmtPayload(1, 1, 48000, 2, 16), pcm16({0x7FFF, -16384}), {1.0f, -16384.0f / 32767.0f},
         {1.0f, -16384.0f / 32767.0f}},
        {"24-bit in three bytes", fmtPayload(1, 2, 48000, 6, 24), pcm24, {8388607.0f / 8388608.0f, 0.5f}, {-1.0f, -0.5f}},
        // 24-bit values in 4-byte containers are integers, as in the sample-file reader.
        {"24-bit in four bytes", fmtPayload(1, 2, 48000, 8, 24), pcm32({0x00400000, 0xFFC00000}), {0.5f}, {-0.5f}},
        {"24-bit in four bytes tagged float", fmtPayload(3, 2, 48000, 8, 24), floats({0.25f, -0.75f}), {0.25f}, {-0.75f}},
        // 32-bit integer PCM is integer, not bit patterns read as floats.
        {"32-bit integer", fmtPayload(1, 2, 48000, 8, 32), pcm32({0x40000000, 0x80000000}), {0.5f}, {-1.0f}},
        {"32-bit float", fmtPayload(3, 2, 48000, 8, 32), floats({0.125f, -2.0f}), {0.125f}, {-2.0f}},
        {"extensible 32-bit integer", filestest::extensibleFmtPayload(2, 48000, 8, 32, 1), pcm32({0xC0000000, 0x20000000}),
         {-0.5f},
         {0.25f}},
        {"8-bit unsigned", fmtPayload(1, 2, 48000, 2, 8), Bytes{0xFF, 0x00, 0x80, 0x40}, {127.0f / 128.0f, 0.0f},
         {-1.0f, -0.5f}},
        {"three channels take the first two", fmtPayload(1, 3, 48000, 6, 16), pcm16({100, 200, 300}), {100.0f / 32767.0f},
         {200.0f / 32767.0f}},
    };
}

TEST(CWAVReader, DecodesEveryLayoutByItsTag)
{
    const filestest::TemporaryFolder folder;
    for (const WavDecodeCase& row : wavDecodeCases()) {
        SCOPED_TRACE(row.name);
        const std::string path = folder.write("impulse.wav", wavFile(row.fmt, row.data));
        // A new reader per row keeps the samples and rate of one layout from hiding a failure in
        // the next.
        CWAVReader reader;
        ASSERT_TRUE(reader.load(path.c_str()));
        EXPECT_EQ(reader.getSampleRate(), 48000.0f);
        ImpulseChannels out;
        reader.readSamples(out.channels, &out.frames);
        ASSERT_EQ(out.frames, row.left.size());
        // Vector equality has no tolerance, so the reader must produce the very float that the
        // table's division gives.
        EXPECT_EQ(out.left(), row.left);
        EXPECT_EQ(out.right(), row.right);
    }
}

TEST(CWAVReader, UnusableFilesFailWithTheirTexts)
{
    const filestest::TemporaryFolder folder;
    const std::string missing = folder.path("missing.wav");
    // One reader serves all the loads below, so a load must also replace the code and text left by
    // the one before it.
    CWAVReader reader;
    EXPECT_FALSE(reader.load(missing.c_str()));
    EXPECT_EQ(reader.getErrorCode(), CWAVReader::kErrorFileMissing);
    EXPECT_EQ(reader.getErrorText(), "File not found: " + missing);

    // A folder exists but cannot be opened as a file.
    const std::string folderPath = folder.path("");
    EXPECT_FALSE(reader.load(folderPath.c_str()));
    EXPECT_EQ(reader.getErrorCode(), CWAVReader::kErrorCannotOpen);
    EXPECT_EQ(reader.getErrorText(), "Could not open File: " + folderPath);

    // WAVE sits at its proper offset 8; only the fourth letter of the first tag differs from RIFF.
    const std::string text = folder.writeText("text.wav", "RIFX....WAVEnothing");
    EXPECT_FALSE(reader.load(text.c_str()));
    EXPECT_EQ(reader.getErrorText(), "Format is not supported");

    const std::string noData =
        folder.write("nodata.wav", filestest::riffFile({filestest::riffChunk("fmt ", filestest::fmtPayload(1, 2, 44100, 4, 16))}));
    EXPECT_FALSE(reader.load(noData.c_str()));
    EXPECT_EQ(reader.getErrorText(), "No Audio Data Chunk");

    // Data without a format: no text, no rate, nothing handed out.
    const std::string noFormat = folder.write("nofmt.wav", filestest::riffFile({filestest::riffChunk("data", pcm16({1, 2}))}));
    EXPECT_FALSE(reader.load(noFormat.c_str()));
    EXPECT_EQ(reader.getErrorText(), "");
    EXPECT_EQ(reader.getSampleRate(), -1.0f);
    ImpulseChannels out;
    // After this call the count is 0xFFFFFFFF and not zero, so a caller has to test the channel
    // pointer before looping over frames.
    reader.readSamples(out.channels, &out.frames);
    EXPECT_EQ(out.channels[0], nullptr);
    EXPECT_EQ(out.frames, 0xFFFFFFFFu);
}

TEST(CWAVReader, BlockAlignsThatCannotHoldTheSamplesFailCleanly)
{
    const filestest::TemporaryFolder folder;
    // Two 16-bit channels need 4 bytes per frame. All three values are smaller, and 0 could not
    // even divide the data size into frames.
    for (uint16_t blockAlign : {0, 2, 3}) {
        SCOPED_TRACE(blockAlign);
        const std::string path =
            folder.write("align.wav", wavFile(filestest::fmtPayload(1, 2, 44100, blockAlign, 16), pcm16({1, 2, 3, 4})));
        CWAVReader reader;
        EXPECT_FALSE(reader.load(path.c_str()));
        EXPECT_EQ(reader.getErrorText(), "Format is not supported");
        ImpulseChannels out;
        reader.readSamples(out.channels, &out.frames);
        EXPECT_EQ(out.channels[0], nullptr);
    }
}

TEST(CWAVReader, OddChunksAndInfoTextsAreWalkedWithTheirPads)
{
    // A LIST payload starts with its type, INFO, followed by nested chunks that have their own
    // headers and pads.
    Bytes info;
    filestest::appendText(info, "INFO");
    Bytes name;
    filestest::appendText(name, "Hall");  // with its zero: 5 bytes, padded to 6
    name.push_back(0);
    filestest::appendBytes(info, filestest::riffChunk("INAM", name));
    // Three letters and the zero make 4 bytes, so this text has no pad. Its header is found only
    // if the pad after the 5-byte name was skipped.
    Bytes artist;
    filestest::appendText(artist, "KDR");
    artist.push_back(0);
    filestest::appendBytes(info, filestest::riffChunk("IART", artist));
    const Bytes odd{1, 2, 3};
    const Bytes file = filestest::riffFile({filestest::riffChunk("fmt ", filestest::fmtPayload(1, 1, 96000, 2, 16)),
                                            filestest::riffChunk("junk", odd), filestest::riffChunk("LIST", info),
                                            filestest::riffChunk("data", pcm16({0x4000, 0x2000}))});
    const filestest::TemporaryFolder folder;
    const std::string path = folder.write("info.wav", file);
    CWAVReader reader;
    ASSERT_TRUE(reader.load(path.c_str()));
    EXPECT_EQ(reader.getSampleRate(), 96000.0f);
    ASSERT_EQ(reader.getInfoList().size(), 2u);
    // The length is given because a four-letter chunk id need not end in a zero.
    EXPECT_EQ(std::string(reader.getInfoList()[0].id, 4), "INAM");
    EXPECT_EQ(reader.getInfoList()[0].text, "Hall");
    EXPECT_EQ(std::string(reader.getInfoList()[1].id, 4), "IART");
    EXPECT_EQ(reader.getInfoList()[1].text, "KDR");
    ImpulseChannels out;
    reader.readSamples(out.channels, &out.frames);
    EXPECT_EQ(out.left(), (std::vector<float>{16384.0f / 32767.0f, 8192.0f / 32767.0f}));
}

TEST(CWAVReader, FramesComeFromTheBytesTheDataChunkHolds)
{
    // The data chunk claims 4000 bytes but the file ends after 6.
    Bytes data;
    // Written by hand because the size field has to disagree with the payload.
    filestest::appendText(data, "data");
    filestest::le32(data, 4000);
    filestest::appendBytes(data, pcm16({1, 2, 3}));
    const Bytes file = filestest::riffFile({filestest::riffChunk("fmt ", filestest::fmtPayload(1, 2, 44100, 4, 16)), data});
    CWAVReader reader;
    parseWavBytes(reader, file);
    ImpulseChannels out;
    reader.readSamples(out.channels, &out.frames);
    // Three 16-bit samples are 6 bytes, which is one whole 4-byte frame and half of another. The
    // claimed size would have given 1000 frames.
    EXPECT_EQ(out.frames, 1u);
}

TEST(CWAVReader, DamagedFilesParseSafely)
{
    // The text is 7 bytes long and has no closing zero, so its end is known only from the size
    // field.
    Bytes info;
    filestest::appendText(info, "INFOINAM");
    filestest::le32(info, 7);
    filestest::appendText(info, "Plate 1");
    const Bytes fixture = filestest::riffFile({filestest::riffChunk("fmt ", filestest::fmtPayload(1, 2, 44100, 4, 16)),
                                               filestest::riffChunk("LIST", info),
                                               filestest::riffChunk("data", pcm16({1, 2, 3, 4, 5, 6, 7, 8}))});
    // Counts the copies that still gave samples, so the test cannot pass merely because every copy
    // was refused.
    int parsed = 0;
    filestest::forEachDamagedCopy(fixture, 1, 300, 2112, [&](const Bytes& damaged) {
        CWAVReader reader;
        parseWavBytes(reader, damaged);
        ImpulseChannels out;
        reader.readSamples(out.channels, &out.frames);
        if (out.channels[0]) {
            ++parsed;
            // Never more frames than the bytes could hold; every one is readable (the sanitizer
            // checks the reads).
            EXPECT_LE(out.frames, damaged.size());
            // Volatile keeps the compiler from dropping the reads, since the sum is not used
            // afterwards.
            volatile float sum = 0;
            for (uint32_t i = 0; i < out.frames; ++i)
                sum = sum + out.channels[0][i] + out.channels[1][i];
        }
    });
    EXPECT_GT(parsed, 0);
}

}  // namespace
