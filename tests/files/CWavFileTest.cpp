/*
 * Feeds WAV files built in memory to Core::CWavFile and checks the decoded channels, loop points,
 * bext bytes and error texts. Most tests load through loadFromBytes and compare with
 * expectChannels or expectConsistentSample; one goes through loadFile with a real path. The
 * constructor argument settles who frees the two sample buffers: with 1 the reader does, with 0
 * the caller must. A successful load is expected to leave the error text null, and a failed one to
 * set it.
 */
#include "source/files/CWavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CORE/LittleEndian.h"
#include "FilesTestSupport.h"
#include "source/files/CompressedSampleBlock.h"
#include "source/files/SampleConversions.h"

namespace {

using filestest::Bytes;
using filestest::wavFile;

// Two frames of a 16-bit stereo file: (1000, -1000), (32767, -32768).
Bytes stereo16Data()
{
    // Left and right alternate, so the left channel is 1000, 32767 and the right one -1000,
    // -32768. The cast turns a negative value into its two's complement bits.
    Bytes data;
    for (int v : {1000, -1000, 32767, -32768})
        filestest::le16(data, uint32_t(v));
    return data;
}

// The extra chunks let a test add metadata while the audio stays the same two frames.
Bytes stereo16File(const std::vector<Bytes>& more = {})
{
    return wavFile(filestest::fmtPayload(1, 2, 44100, 4, 16), stereo16Data(), more);
}

}  // namespace

TEST(CWavFile, SampleFormatsDecodeToTheirValues)
{
    struct Row {
        const char* name;
        Bytes fmt;
        Bytes data;
        std::vector<float> left;
        std::vector<float> right;
    };
    // 8-bit samples are unsigned with silence at 0x80: 0xFF gives (255 - 128) / 128 and 0x00 gives
    // -1.
    Bytes u8 = {0x80, 0xFF, 0x00};
    Bytes s16;
    for (int v : {32767, -32768, 0})
        filestest::le16(s16, uint32_t(v));
    Bytes s24;
    for (int v : {8388607, -8388608, 0x123456, -1})
        filestest::le24(s24, uint32_t(v));
    // The list needs a single type that holds both limits, hence int64_t. The conversion to
    // uint32_t wraps, so -2147483648 is written as 0x80000000.
    Bytes s32;
    for (int64_t v : {int64_t(2147483647), int64_t(-2147483648LL), int64_t(1 << 30), int64_t(0)})
        filestest::le32(s32, uint32_t(v));
    // Shared by stereo and mono rows: as stereo it is two frames with 0.25, 1e-3 on the left, as
    // mono it is four frames in this order.
    Bytes f32;
    for (float v : {0.25f, -1.5f, 1e-3f, 0.0f})
        filestest::f32le(f32, v);
    // 24-bit values low-justified in 4-byte containers.
    Bytes s24in32;
    // The sign fills the top byte: -8388608 is stored as 0xFF800000 and must decode to -1, so the
    // divisor is 2^23 and not 2^31.
    for (int v : {8388607, -8388608})
        filestest::le32(s24in32, uint32_t(v));

    // The bits alone do not choose the decoder. With 24 bits, block align 6 over two channels
    // means 3-byte samples and 8 means 4-byte ones, which the tag then makes integer or float. The
    // last argument of extensibleFmtPayload plays the part of that tag. With a block align of 0
    // the frame size has to come from channels and bits: 2 * 16 bits is 4 bytes, so 8 data bytes
    // are two frames.
    const Row rows[] = {
        {"8-bit mono", filestest::fmtPayload(1, 1, 22050, 1, 8), u8, {0.0f, 127.0f / 128.0f, -1.0f}, {0.0f, 127.0f / 128.0f, -1.0f}},
        {"16-bit mono", filestest::fmtPayload(1, 1, 44100, 2, 16), s16, {1.0f, float(-32768.0 / 32767.0), 0.0f},
         {1.0f, float(-32768.0 / 32767.0), 0.0f}},
        {"16-bit stereo", filestest::fmtPayload(1, 2, 44100, 4, 16), stereo16Data(), {float(1000.0 / 32767.0), 1.0f},
         {float(-1000.0 / 32767.0), float(-32768.0 / 32767.0)}},
        {"24-bit stereo", filestest::fmtPayload(1, 2, 48000, 6, 24), s24,
         {float(8388607.0 / 8388608.0), float(0x123456 / 8388608.0)}, {-1.0f, float(-1.0 / 8388608.0)}},
        {"24-bit in 4-byte containers", filestest::fmtPayload(1, 2, 48000, 8, 24), s24in32,
         {float(8388607.0 / 8388608.0)}, {-1.0f}},
        {"24-bit float tag in 4-byte containers", filestest::fmtPayload(3, 2, 48000, 8, 24), f32, {0.25f, 1e-3f},
         {-1.5f, 0.0f}},
        {"32-bit integer stereo", filestest::fmtPayload(1, 2, 96000, 8, 32), s32,
         {float(2147483647.0 / 2147483648.0), 0.5f}, {-1.0f, 0.0f}},
        {"32-bit float stereo", filestest::fmtPayload(3, 2, 44100, 8, 32), f32, {0.25f, 1e-3f}, {-1.5f, 0.0f}},
        {"32-bit float mono", filestest::fmtPayload(3, 1, 44100, 4, 32), f32, {0.25f, -1.5f, 1e-3f, 0.0f},
         {0.25f, -1.5f, 1e-3f, 0.0f}},
        {"extensible integer", filestest::extensibleFmtPayload(2, 44100, 8, 32, 1), s32,
         {float(2147483647.0 / 2147483648.0), 0.5f}, {-1.0f, 0.0f}},
        {"extensible float", filestest::extensibleFmtPayload(2, 44100, 8, 32, 3), f32, {0.25f, 1e-3f}, {-1.5f, 0.0f}},
        // Without the sub-format the tag alone decides: anything but integer PCM is float.
        {"short extensible", filestest::fmtPayload(0xFFFE, 2, 44100, 8, 32, {0, 0}), f32, {0.25f, 1e-3f}, {-1.5f, 0.0f}},
        {"zero block align", filestest::fmtPayload(1, 2, 44100, 0, 16), stereo16Data(), {float(1000.0 / 32767.0), 1.0f},
         {float(-1000.0 / 32767.0), float(-32768.0 / 32767.0)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Core::CWavFile wav(1);
        // Stops the test on failure, because the checks below read the sample buffers.
        ASSERT_TRUE(filestest::loadFromBytes(wav, wavFile(row.fmt, row.data)));
        EXPECT_EQ(wav.getErrorText(), nullptr);
        filestest::expectChannels(wav, row.left, row.right);
        // The expected rate, bits and channel count are read back from the row's own fmt bytes, at
        // offsets 4, 14 and 2, so the table need not repeat them.
        EXPECT_EQ(wav.getSampleRate(), float(Core::read_le32(row.fmt.data() + 4)));
        EXPECT_EQ(wav.getBitsPerSample(), row.fmt[14] | (row.fmt[15] << 8));
        // The low byte is enough, as the rows have one or two channels.
        EXPECT_EQ(wav.getChannelCount(), row.fmt[2]);
        EXPECT_FALSE(wav.hasLoop());
        // Mono files get two buffers of the same content.
        EXPECT_NE(wav.getSampleBuffers()[0], wav.getSampleBuffers()[1]);
    }
}

TEST(CWavFile, ChannelsBeyondTheSecond)
{
    // Three channels: packed 24-bit gives the first two, every other size the first one twice.
    Bytes s16, s24;
    // One frame of three channels, so block align is 3 * 2 = 6 for the 16-bit file and 3 * 3 = 9
    // for the 24-bit one.
    for (int v : {100, 200, 300})
        filestest::le16(s16, uint32_t(v));
    for (int v : {100, 200, 300})
        filestest::le24(s24, uint32_t(v));
    Core::CWavFile wav16(1), wav24(1);
    ASSERT_TRUE(filestest::loadFromBytes(wav16, wavFile(filestest::fmtPayload(1, 3, 44100, 6, 16), s16)));
    // The right channel repeats 100 here, while CWAVReader is expected to return the second
    // channel for the same 16-bit samples.
    filestest::expectChannels(wav16, {float(100 / 32767.0)}, {float(100 / 32767.0)});
    ASSERT_TRUE(filestest::loadFromBytes(wav24, wavFile(filestest::fmtPayload(1, 3, 44100, 9, 24), s24)));
    filestest::expectChannels(wav24, {float(100 / 8388608.0)}, {float(200 / 8388608.0)});
}

TEST(CWavFile, UnsupportedSizesLoadAsSilenceOfTheRightLength)
{
    // Pairs of bits per sample and block align. Neither size has a decoder, yet the load succeeds,
    // so a caller cannot tell such a file from a silent one by the return value.
    for (const auto& [bits, blockAlign] : {std::pair{12, 2}, std::pair{64, 16}}) {
        SCOPED_TRACE(bits);
        Core::CWavFile wav(1);
        // Five blocks and one spare byte: 11 / 2 and 81 / 16 both give 5. The filler is not zero,
        // so the silence must come from the reader and not from the input.
        ASSERT_TRUE(filestest::loadFromBytes(wav, wavFile(filestest::fmtPayload(3, 2, 44100, uint16_t(blockAlign), uint16_t(bits)),
                                                          Bytes(size_t(blockAlign) * 5 + 1, 0x55))));
        EXPECT_EQ(wav.getNumFrames(), 5u) << "the partial frame at the end is ignored";
        EXPECT_TRUE(testsupport::isSilent(filestest::channelValues(wav, 0), 0.0f));
        EXPECT_TRUE(testsupport::isSilent(filestest::channelValues(wav, 1), 0.0f));
    }
}

TEST(CWavFile, SamplerLoopIsTheFirstLoopWithAnExclusiveEnd)
{
    // A stored loop end names the last frame played, and getLoopEnd returns the frame after it, so
    // a stored 102 is expected as 103.
    struct Row {
        const char* name;
        Bytes smpl;
        bool loop;
        uint32_t start;
        uint32_t end;
    };
    // A smpl payload has 36 header bytes and then 24 bytes per loop. Cutting it to 50 keeps the
    // loop count of 1 but leaves its record incomplete.
    Bytes shortSmpl = filestest::smplPayload(1, 100, 200);
    shortSmpl.resize(50);
    // A loop counts when the stored end minus the start is above 1: 101 - 100 does not, 102 - 100
    // does. The difference is unsigned, so 100 - 500 wraps to 4294966896 and passes. A loop that
    // is too short still reports its start and end, so hasLoop has to be asked first.
    const Row rows[] = {
        {"100..101 is too short to loop", filestest::smplPayload(1, 100, 101), false, 100, 102},
        {"100..102 loops", filestest::smplPayload(1, 100, 102), true, 100, 103},
        {"start beyond the end loops (unsigned difference)", filestest::smplPayload(1, 500, 100), true, 500, 101},
        {"no loop records", filestest::smplPayload(0, 100, 200), false, 0, 0},
        {"payload too short for the announced loop", shortSmpl, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Core::CWavFile wav(1);
        // The audio has only two frames, yet loops around frame 100 are expected unchanged: loop
        // points are not limited to the frame count.
        ASSERT_TRUE(filestest::loadFromBytes(wav, stereo16File({filestest::riffChunk("smpl", row.smpl)})));
        EXPECT_EQ(wav.hasLoop(), row.loop);
        EXPECT_EQ(wav.getLoopStart(), row.start);
        EXPECT_EQ(wav.getLoopEnd(), row.end);
    }
}

TEST(CWavFile, BextBytesAndPadBytes)
{
    const Bytes bext = {'Q', 'V', 'S', 'E', 'T', 'X', 'Y'};  // odd: a pad byte follows
    Core::CWavFile wav(1);
    // Both chunks before smpl have odd sizes, 3 and 7. Missing either pad would put the next
    // header one byte off and lose the loop.
    ASSERT_TRUE(filestest::loadFromBytes(
        wav, stereo16File({filestest::riffChunk("junk", {1, 2, 3}), filestest::riffChunk("bext", bext),
                           filestest::riffChunk("smpl", filestest::smplPayload(1, 0, 1000))})));
    uint32_t count = 0;
    const uint8_t* kept = wav.getBextChunk(&count);
    // The count is the stored size of 7, without the pad byte.
    ASSERT_EQ(count, bext.size());
    EXPECT_EQ(Bytes(kept, kept + count), bext);
    EXPECT_TRUE(wav.hasLoop()) << "the chunk after the padded ones is found";

    Core::CWavFile plain(1);
    ASSERT_TRUE(filestest::loadFromBytes(plain, stereo16File()));
    // count still holds 7 from the first reader, so the zero checked next must have been written
    // by this call.
    EXPECT_EQ(plain.getBextChunk(&count), nullptr);
    EXPECT_EQ(count, 0u);
}

TEST(CWavFile, OddDataChunkHasNoPadByte)
{
    // Three bytes of 8-bit mono data, the next chunk header right behind them.
    const Bytes file = filestest::riffFile({filestest::riffChunk("fmt ", filestest::fmtPayload(1, 1, 8000, 1, 8)),
                                            filestest::riffChunk("data", {0x80, 0x90, 0xA0}, false),
                                            filestest::riffChunk("smpl", filestest::smplPayload(1, 0, 2))});
    // The false above leaves out the pad byte. A reader that skipped one after the data, as it
    // does after junk and bext, would start inside the smpl tag and find no loop.
    Core::CWavFile wav(1);
    ASSERT_TRUE(filestest::loadFromBytes(wav, file));
    EXPECT_EQ(wav.getNumFrames(), 3u);
    EXPECT_TRUE(wav.hasLoop());
    EXPECT_EQ(wav.getLoopEnd(), 3u);
}

TEST(CWavFile, CompressedFormReadsItsBlock)
{
    // The two channels carry different signals, so swapped or doubled channels would show.
    const std::vector<float> left = testsupport::sine(440.0, 44100.0, 1500, 0.9f);
    const std::vector<float> right = testsupport::noise(1500, 4, 0.5f);
    const Bytes block = filestest::encodeBlock(left, right);

    // "wp" as the format tag bytes; block align and bits have no say over the frame count.
    const Bytes fmt = filestest::fmtPayload(0x7077, 2, 44100, 4, 16);
    Core::CWavFile wav(1);
    ASSERT_TRUE(filestest::loadFromBytes(wav, wavFile(fmt, block)));
    // The count comes from the block itself; the block align of 4 would make it the block size
    // divided by 4.
    ASSERT_EQ(wav.getNumFrames(), 1500u);
    for (size_t i = 0; i < 1500; ++i) {
        // The block keeps 16-bit precision, so the source is first rounded with floatToSample16
        // and then scaled back. After that the match must be exact.
        ASSERT_EQ(wav.getSampleBuffers()[0][i], float(Core::floatToSample16(left[i])) / 32767.0f) << i;
        ASSERT_EQ(wav.getSampleBuffers()[1][i], float(Core::floatToSample16(right[i])) / 32767.0f) << i;
    }
    filestest::expectConsistentSample(wav, true);

    // The data chunk's size field matches the shortened bytes, so it is the block that ends early
    // and not the file. No part of it is converted, which gives the same text as a file without
    // data.
    const Bytes damaged(block.begin(), block.end() - 1);
    Core::CWavFile broken(1);
    EXPECT_FALSE(filestest::loadFromBytes(broken, wavFile(fmt, damaged)));
    EXPECT_STREQ(broken.getErrorText(), "No Audio Data Chunk");
}

TEST(CWavFile, FailuresAndTheirTexts)
{
    // A null error stands for no text at all; EXPECT_STREQ accepts null against null but not null
    // against an empty string.
    struct Row {
        const char* name;
        Bytes file;
        bool loaded;
        const char* error;
    };
    Bytes notRiff = stereo16File();
    notRiff[0] = 'X';
    Bytes notWave = stereo16File();
    notWave[8] = 'X';
    // Drops the last sample byte while the size field still says 8.
    Bytes shortData = stereo16File();
    shortData.resize(shortData.size() - 1);
    const Bytes fmtChunk = filestest::riffChunk("fmt ", filestest::fmtPayload(1, 2, 44100, 4, 16));
    const Bytes dataChunk = filestest::riffChunk("data", stereo16Data());
    Bytes promisesMore = stereo16File();
    // Offset 4 holds the RIFF size. Raising it makes the reader expect more chunks after the
    // audio.
    Core::write_le32(promisesMore.data() + 4, 100000);
    // Starts from the copy with the raised RIFF size, so the walk goes on behind the audio and
    // meets three bytes where a header needs eight.
    Bytes cutHeader = promisesMore;
    cutHeader.insert(cutHeader.end(), {'L', 'I', 'S'});

    // The outcome depends on whether the audio was converted before the fault. Data that comes
    // before fmt fails at once, even though a fmt chunk follows. A RIFF size of 4 covers just the
    // WAVE tag, so the chunks behind it are not looked at. Two 16-bit channels need 4 bytes, which
    // a block align of 2 cannot hold.
    const Row rows[] = {
        {"no RIFF tag", notRiff, false, "Format is not supported"},
        {"three bytes", {'R', 'I', 'F'}, false, "Format is not supported"},
        {"no WAVE tag", notWave, false, "Format is not supported"},
        {"data before fmt", filestest::riffFile({dataChunk, fmtChunk}), false, "Format chunk missing"},
        {"short data payload", shortData, false, "unexpected end of file"},
        {"fmt payload under 16 bytes",
         filestest::riffFile({filestest::riffChunk("fmt ", Bytes(14, 1)), dataChunk}), false, "Format is not supported"},
        {"samples wider than the block align",
         filestest::riffFile({filestest::riffChunk("fmt ", filestest::fmtPayload(1, 2, 44100, 2, 16)), dataChunk}), false,
         "Format is not supported"},
        // A load that converts no data chunk fails.
        {"no data chunk", filestest::riffFile({fmtChunk}), false, "No Audio Data Chunk"},
        {"RIFF size of 4", filestest::riffFile({fmtChunk, dataChunk}, 4), false, "No Audio Data Chunk"},
        // Truncated files that still hold their audio keep loading.
        {"RIFF size beyond the file", promisesMore, true, nullptr},
        {"cut chunk header behind the audio", cutHeader, true, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Core::CWavFile wav(1);
        EXPECT_EQ(filestest::loadFromBytes(wav, row.file), row.loaded);
        EXPECT_STREQ(wav.getErrorText(), row.error);
        // Runs for failed loads too, since the reader must be left in a consistent state either
        // way.
        filestest::expectConsistentSample(wav, row.loaded);
    }
}

TEST(CWavFile, LoadsFromAPathTakenLiterally)
{
    filestest::TemporaryFolder folder;
    // The name contains %s, which would be replaced if the path were ever used as a printf format.
    const std::string path = folder.write("100%s take.wav", stereo16File());
    Core::CWavFile wav(1);
    ASSERT_TRUE(wav.loadFile(path.c_str()));
    EXPECT_EQ(wav.getNumFrames(), 2u);

    Core::CWavFile missing(1);
    EXPECT_FALSE(missing.loadFile(folder.path("none.wav").c_str()));
    EXPECT_STREQ(missing.getErrorText(), "cannot open file");
}

TEST(CWavFile, CallerTakesTheBuffersWhenTheReaderDoesNotOwnThem)
{
    float* pair[2] = {nullptr, nullptr};
    {
        // With 0 the destructor leaves the sample buffers alone, so the pointers copied below
        // outlive this scope.
        Core::CWavFile wav(0);
        ASSERT_TRUE(filestest::loadFromBytes(wav, stereo16File()));
        pair[0] = wav.getSampleBuffers()[0];
        pair[1] = wav.getSampleBuffers()[1];
    }
    // Still readable after the reader is gone (the address sanitizer would see a freed buffer).
    EXPECT_FLOAT_EQ(pair[0][1], 1.0f);
    EXPECT_FLOAT_EQ(pair[1][0], float(-1000.0 / 32767.0));
    // The buffers now belong to the test and would leak without this call. It also sets both
    // entries to null, so no stale pointer stays behind.
    freeChannelPair(pair);
    EXPECT_EQ(pair[0], nullptr);
    EXPECT_EQ(pair[1], nullptr);
}

TEST(CWavFile, DamagedFilesLoadSafely)
{
    // Only 64 frames, because the block is loaded again for many damaged copies.
    const std::vector<float> left = testsupport::sine(220.0, 44100.0, 64);
    const Bytes block = filestest::encodeBlock(left, left);
    // Twenty stereo frames of two 3-byte samples.
    Bytes s24(6 * 20, 0x42);

    // The fixtures take different ways through the reader: metadata chunks, packed 24-bit, the
    // extensible header and the compressed block. Four 0x3F bytes read as a float are about 0.75,
    // so the undamaged float samples are ordinary numbers.
    const std::pair<const char*, Bytes> fixtures[] = {
        {"16-bit stereo with smpl and bext",
         stereo16File({filestest::riffChunk("smpl", filestest::smplPayload(1, 0, 1)),
                       filestest::riffChunk("bext", {1, 2, 3})})},
        {"24-bit", wavFile(filestest::fmtPayload(1, 2, 44100, 6, 24), s24)},
        {"extensible float", wavFile(filestest::extensibleFmtPayload(2, 44100, 8, 32, 3), Bytes(64, 0x3F))},
        {"compressed", wavFile(filestest::fmtPayload(0x7077, 2, 44100, 4, 16), block)},
    };
    for (const auto& [name, fixture] : fixtures) {
        SCOPED_TRACE(name);
        // Damage may or may not make a load fail, so the checks hold for both outcomes: the sample
        // must agree with the result, and a failure must come with a text.
        filestest::forEachDamagedCopy(fixture, 1, 300, 5, [](const Bytes& damaged) {
            Core::CWavFile wav(1);
            const bool loaded = filestest::loadFromBytes(wav, damaged);
            filestest::expectConsistentSample(wav, loaded);
            if (!loaded) {
                EXPECT_NE(wav.getErrorText(), nullptr) << "a failed load says why";
            }
        });
    }
}
