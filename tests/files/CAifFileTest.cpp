/*
 * Feeds AIFF and AIFF-C images to Core::CAifFile and checks the channels, rate, sizes and error
 * texts it reports. Most images are built in memory and go through loadFromBytes; one test loads
 * from a path. The tables pair an image with its expected result, and the chunk tests vary the
 * order, padding and length of the chunks. The last test loads damaged copies and checks that the
 * object stays consistent whether or not the load succeeded.
 */
#include "source/files/CAifFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FilesTestSupport.h"

namespace {

using filestest::aiff;
using filestest::Bytes;

}  // namespace

TEST(CAifFile, SampleFormatsDecodeToTheirValues)
{
    struct Row {
        const char* name;
        Bytes file;
        std::vector<float> left;
        std::vector<float> right;
    };
    // These are 127, -128 and 0 as signed bytes. Three mono frames also make the sound data an odd
    // number of bytes.
    Bytes s8 = {0x7F, 0x80, 0x00};
    // The same values are written in both byte orders, so the "sowt" rows must decode to the same
    // floats as the big-endian ones.
    Bytes s16be, s16le, s24be, s24le, s32be, s32le, f32be;
    for (int v : {32767, -32768, 1000, -1}) {
        filestest::be16(s16be, uint32_t(v));
        filestest::le16(s16le, uint32_t(v));
    }
    for (int v : {8388607, -8388608}) {
        filestest::be24(s24be, uint32_t(v));
        filestest::le24(s24le, uint32_t(v));
    }
    // 64-bit values are used because 2147483648 does not fit a 32-bit int before the minus is
    // applied.
    for (int64_t v : {int64_t(2147483647), int64_t(-2147483648LL)}) {
        filestest::be32(s32be, uint32_t(v));
        filestest::le32(s32le, uint32_t(v));
    }
    for (float v : {0.5f, -0.75f})
        filestest::f32be(f32be, v);
    // 16-bit samples are divided by 32767, so the largest is exactly 1 and the smallest falls just
    // below -1. The wider integers divide by 2^23 and 2^31, so their smallest value is exactly -1.
    // max24 stays below 1, while max32 rounds to 1.0f.
    const float max16 = 1.0f, min16 = float(-32768.0 / 32767.0);
    const float max24 = float(8388607.0 / 8388608.0), max32 = float(2147483647.0 / 2147483648.0);

    // Mono rows expect the left channel again on the right. 20-bit samples take three bytes and
    // are scaled like 24-bit ones. Both spellings "fl32" and "FL32" load here, while CAIFFReader
    // refuses the second.
    const Row rows[] = {
        {"8-bit mono", aiff(1, 3, 8, s8), {127.0f / 128.0f, -1.0f, 0.0f}, {127.0f / 128.0f, -1.0f, 0.0f}},
        {"16-bit mono", aiff(1, 4, 16, s16be), {max16, min16, float(1000 / 32767.0), float(-1 / 32767.0)},
         {max16, min16, float(1000 / 32767.0), float(-1 / 32767.0)}},
        {"16-bit stereo", aiff(2, 2, 16, s16be), {max16, float(1000 / 32767.0)}, {min16, float(-1 / 32767.0)}},
        {"24-bit stereo", aiff(2, 1, 24, s24be), {max24}, {-1.0f}},
        {"20-bit in 3 bytes", aiff(1, 2, 20, s24be), {max24, -1.0f}, {max24, -1.0f}},
        {"32-bit integers", aiff(2, 1, 32, s32be), {max32}, {-1.0f}},
        {"AIFF-C fl32", aiff(2, 1, 32, f32be, "fl32"), {0.5f}, {-0.75f}},
        {"AIFF-C FL32", aiff(2, 1, 32, f32be, "FL32"), {0.5f}, {-0.75f}},
        {"AIFF-C sowt 16-bit", aiff(2, 2, 16, s16le, "sowt"), {max16, float(1000 / 32767.0)}, {min16, float(-1 / 32767.0)}},
        {"AIFF-C sowt 24-bit", aiff(2, 1, 24, s24le, "sowt"), {max24}, {-1.0f}},
        {"AIFF-C sowt 32-bit", aiff(2, 1, 32, s32le, "sowt"), {max32}, {-1.0f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Core::CAifFile aif(true);
        // A failed load ends the whole test, so the rows after it are not run. The trace names the
        // row that failed.
        ASSERT_TRUE(filestest::loadFromBytes(aif, row.file));
        filestest::expectChannels(aif, row.left, row.right);
        EXPECT_EQ(aif.getSampleRate(), 44100.0f);
        EXPECT_FALSE(aif.hasLoop());
    }
}

// The right channel depends on the sample size: with three channels, 16-bit files repeat the first
// channel, 24-bit files take the second.
TEST(CAifFile, ChannelsBeyondTheSecond)
{
    Bytes s16, s24;
    // One frame of three channels. The values differ, so the result shows which channel was taken.
    for (int v : {100, 200, 300}) {
        filestest::be16(s16, uint32_t(v));
        filestest::be24(s24, uint32_t(v));
    }
    Core::CAifFile aif16(true), aif24(true);
    ASSERT_TRUE(filestest::loadFromBytes(aif16, aiff(3, 1, 16, s16)));
    filestest::expectChannels(aif16, {float(100 / 32767.0)}, {float(100 / 32767.0)});
    // The count is the one stated in the file, not the two channels that are delivered.
    EXPECT_EQ(aif16.getChannelCount(), 3);
    ASSERT_TRUE(filestest::loadFromBytes(aif24, aiff(3, 1, 24, s24)));
    filestest::expectChannels(aif24, {float(100 / 8388608.0)}, {float(200 / 8388608.0)});
}

TEST(CAifFile, SampleRatesFromExtendedFloats)
{
    const uint8_t rate44100[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    // The exponent 0x400E is 15 above the bias 16383, so the mantissa's top 16 bits, 0xAC44, are
    // the integer 44100.
    EXPECT_EQ(Core::CAifFile::decodeExtendedRate(rate44100), 44100.0);
    const uint8_t zeroExponent[10] = {0x00, 0x00, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Core::CAifFile::decodeExtendedRate(zeroExponent), 0.0);
    const uint8_t infinite[10] = {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Core::CAifFile::decodeExtendedRate(infinite), 0.0);
    const uint8_t negative[10] = {0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Core::CAifFile::decodeExtendedRate(negative), -44100.0);
    // The exponent 0x3FFE is one below the bias and only the top mantissa bit is set, which gives
    // 2^-1.
    const uint8_t half[10] = {0x3F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Core::CAifFile::decodeExtendedRate(half), 0.5) << "rates under 1 Hz follow the same rule";

    // 11025.5 shows that the fraction of a rate survives. It fits a float exactly, so the
    // comparison can be exact.
    for (double rate : {8000.0, 22050.0, 48000.0, 96000.0, 11025.5}) {
        SCOPED_TRACE(rate);
        Core::CAifFile aif(true);
        ASSERT_TRUE(filestest::loadFromBytes(aif, aiff(1, 1, 16, {0, 1}, nullptr, rate)));
        EXPECT_EQ(aif.getSampleRate(), float(rate));
        EXPECT_EQ(aif.getBitsPerSample(), 16);
    }
}

TEST(CAifFile, ChunkWalk)
{
    Bytes s16;
    for (int v : {1, 2, 3, 4})
        filestest::be16(s16, uint32_t(v));
    const Bytes comm = filestest::aiffChunk("COMM", filestest::commPayload(1, 4, 16, 44100.0));
    // An odd-sized chunk with its pad byte, markers and an instrument chunk before the sound.
    const Bytes withOthers = filestest::aiffFile(
        "AIFF", {filestest::aiffChunk("NAME", {'k', 'i', 'c'}), comm, filestest::aiffChunk("MARK", Bytes(20, 1)),
                 filestest::aiffChunk("INST", Bytes(20, 2)), filestest::aiffChunk("SSND", filestest::ssndPayload(s16))});
    Core::CAifFile aif(true);
    ASSERT_TRUE(filestest::loadFromBytes(aif, withOthers));
    filestest::expectChannels(aif, {1 / 32767.0f, 2 / 32767.0f, 3 / 32767.0f, 4 / 32767.0f},
                   {1 / 32767.0f, 2 / 32767.0f, 3 / 32767.0f, 4 / 32767.0f});
    // The marker and instrument chunks are filled with plain 1s and 2s, and such contents must not
    // produce a loop.
    EXPECT_FALSE(aif.hasLoop());

    // The sound data starts four bytes into the payload. If the offset were ignored, the first
    // value would come from the filler and not be 1/32767.
    Core::CAifFile skipped(true);
    ASSERT_TRUE(filestest::loadFromBytes(
        skipped, filestest::aiffFile("AIFF", {comm, filestest::aiffChunk("SSND", filestest::ssndPayload(s16, 4))})));
    EXPECT_EQ(filestest::channelValues(skipped, 0)[0], 1 / 32767.0f) << "the offset's four bytes are skipped";

    // An SSND chunk that holds fewer frames than COMM states converts what it holds.
    Core::CAifFile shortSound(true);
    // COMM states 100 frames, but the eight bytes in SSND hold four mono 16-bit samples.
    ASSERT_TRUE(filestest::loadFromBytes(
        shortSound, filestest::aiffFile("AIFF", {filestest::aiffChunk("COMM", filestest::commPayload(1, 100, 16, 44100.0)),
                                                 filestest::aiffChunk("SSND", filestest::ssndPayload(s16))})));
    EXPECT_EQ(shortSound.getNumFrames(), 4u);
    filestest::expectConsistentSample(shortSound, true);
    Bytes cut = aiff(2, 4, 16, Bytes(16, 0x11));
    // Of the 16 sound bytes 11 remain: two whole frames of four bytes and three bytes that make no
    // frame. The chunk header still states the full size, so the load must go by what the file
    // holds.
    cut.resize(cut.size() - 5);
    Core::CAifFile truncated(true);
    ASSERT_TRUE(filestest::loadFromBytes(truncated, cut));
    EXPECT_EQ(truncated.getNumFrames(), 2u) << "a cut file keeps its whole frames";
}

// An unsupported sample size is not a load error: the load succeeds and keeps the frame count and
// bit size of COMM. The sound bytes are 0x7F, so silence shows that they were not converted.
TEST(CAifFile, UnsupportedSizesLoadAsSilenceOfTheStatedLength)
{
    Core::CAifFile aif(true);
    ASSERT_TRUE(filestest::loadFromBytes(aif, aiff(1, 6, 12, Bytes(12, 0x7F))));
    EXPECT_EQ(aif.getNumFrames(), 6u);
    EXPECT_TRUE(testsupport::isSilent(filestest::channelValues(aif, 0), 0.0f));
    EXPECT_EQ(aif.getBitsPerSample(), 12);
}

TEST(CAifFile, FailuresAndTheirTexts)
{
    struct Row {
        const char* name;
        Bytes file;
        const char* error;
    };
    Bytes notForm = aiff(1, 1, 16, {0, 1});
    // Byte 0 belongs to the FORM mark and byte 8 to the form type after the size, so these two
    // images fail at different checks with the same text.
    notForm[0] = 'X';
    Bytes wrongType = aiff(1, 1, 16, {0, 1});
    wrongType[8] = 'X';
    const Bytes ssnd = filestest::aiffChunk("SSND", filestest::ssndPayload({0, 1}));
    // A chunk that is absent has its own text, while one that is present but unusable, such as a
    // ten-byte COMM or one with no channels, counts as an unsupported format. Eleven bytes are one
    // short of the FORM header with its type.
    const Row rows[] = {
        {"not FORM", notForm, "Format is not supported"},
        {"neither AIFF nor AIFC", wrongType, "Format is not supported"},
        {"AIFF-C NONE", aiff(1, 1, 16, {0, 1}, "NONE"), "Format is not supported"},
        {"AIFF-C ulaw", aiff(1, 1, 16, {0, 1}, "ulaw"), "Format is not supported"},
        {"no COMM", filestest::aiffFile("AIFF", {ssnd}), "COMM chunk missing"},
        {"no SSND", filestest::aiffFile("AIFF", {filestest::aiffChunk("COMM", filestest::commPayload(1, 1, 16, 44100.0))}),
         "SSND chunk missing"},
        {"COMM too short", filestest::aiffFile("AIFF", {filestest::aiffChunk("COMM", Bytes(10, 0)), ssnd}),
         "Format is not supported"},
        {"no channels", aiff(0, 1, 16, {0, 1}), "Format is not supported"},
        {"eleven bytes", Bytes(11, 'F'), "Format is not supported"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Core::CAifFile aif(true);
        EXPECT_FALSE(filestest::loadFromBytes(aif, row.file));
        EXPECT_STREQ(aif.getErrorText(), row.error);
    }

    // An object that has loaded nothing reports -1, which no valid file would give.
    Core::CAifFile fresh(true);
    EXPECT_EQ(fresh.getSampleRate(), -1.0f);
    EXPECT_EQ(fresh.getBitsPerSample(), -1);
    EXPECT_EQ(fresh.getChannelCount(), -1);
}

TEST(CAifFile, LoadsFromAPath)
{
    filestest::TemporaryFolder folder;
    // The space and the "%s" in the name must reach the file system unchanged, so the path may not
    // be used as a format string.
    const std::string path = folder.write("pad %s.aif", aiff(2, 1, 16, {0x40, 0, 0xC0, 0}));
    Core::CAifFile aif(true);
    // 0x4000 and 0xC000 are 16384 and -16384 in one stereo frame.
    ASSERT_TRUE(aif.loadFile(path.c_str()));
    filestest::expectChannels(aif, {16384 / 32767.0f}, {-16384 / 32767.0f});
    // The same object is used after a good load, and the failure must still set its own text.
    EXPECT_FALSE(aif.loadFile(folder.path("missing.aif").c_str()));
    EXPECT_STREQ(aif.getErrorText(), "file not found");
}

TEST(CAifFile, DamagedFilesLoadSafely)
{
    // The byte counts fit the ten frames stated below: 40 bytes for 16-bit stereo, 60 for 24-bit
    // stereo and ten floats for mono. Damage thus starts from consistent files.
    Bytes s16(40, 0x21), s24(60, 0x43), f32;
    for (int i = 0; i < 10; ++i)
        filestest::f32be(f32, 0.1f * float(i));
    const std::pair<const char*, Bytes> fixtures[] = {
        {"AIFF 16-bit stereo", aiff(2, 10, 16, s16)},
        {"AIFF 24-bit", aiff(2, 10, 24, s24)},
        {"AIFF-C fl32", aiff(1, 10, 32, f32, "fl32")},
        {"AIFF-C sowt", aiff(2, 10, 16, s16, "sowt")},
    };
    for (const auto& [name, fixture] : fixtures) {
        SCOPED_TRACE(name);
        filestest::forEachDamagedCopy(fixture, 1, 300, 6, [](const Bytes& damaged) {
            Core::CAifFile aif(true);
            const bool loaded = filestest::loadFromBytes(aif, damaged);
            // The check runs after failed loads as well, with the result passed along so the
            // helper knows which state to expect.
            filestest::expectConsistentSample(aif, loaded);
            // A failed load must leave a text to show. Which one is left open, since it depends on
            // what was damaged.
            if (!loaded) {
                EXPECT_NE(aif.getErrorText(), nullptr);
            }
        });
    }
}
