/*
 * Feeds WAV images built in memory to the loader and checks the decoded channels, the loop, the
 * result code and the error text. The images are put together from riff, chunk and fmtBody; load
 * runs each through a stream that lives on its own stack and hands back the sample with its
 * result. Result and error text are separate: a load can return 1 and still carry an error, or
 * return 1 and have no channels. The last test takes its images from the built-in archives
 * instead.
 */
#include "source/fx/CWavSample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "FxTestSupport.h"
#include "framework/BuiltinArchives.h"
#include "framework/ResourceStore.h"

using Durovirev::CWavSample;
using namespace fxtest;

namespace {

// Holds what a test may look at once the stream is gone. -1 is neither of the two results the
// tests expect, so one that was not stored stands out. The unique_ptr deletes the sample itself,
// so release must not be called on it as well.
struct Loaded {
    std::unique_ptr<CWavSample> sample = std::make_unique<CWavSample>();
    int32_t result = -1;
    int32_t streamReferences = 0;
};

Loaded load(const Bytes& image)
{
    Loaded out;
    MemoryStream stream(image);
    out.result = out.sample->load(&stream);
    // Counted while the stream is still alive. 1 is the stream's own reference; a higher count
    // would mean that the sample holds on to an object that ends with this function.
    out.streamReferences = stream.getReferenceCount();
    return out;
}

// A null error text becomes an empty string, so that the absence of an error can be compared as
// text.
std::string errorOf(const Loaded& l) { return l.sample->getError() ? l.sample->getError() : ""; }

Bytes stereo16(int frames)
{
    std::vector<int16_t> samples;
    for (int i = 0; i < frames; ++i) {
        // The right channel is the left one negated. 100 * i fits 16 bits up to frame 327.
        samples.push_back(int16_t(100 * i));
        samples.push_back(int16_t(-100 * i));
    }
    return riff({chunk("fmt ", fmtBody(1, 2, 44100, 16)), chunk("data", pcm16(samples))});
}

}  // namespace

TEST(DurovirevWavSample, MonoSixteenBitSharesOneChannelScaledBy32767)
{
    // With 32767 as the divisor, -32767 and not -32768 is the input that gives exactly -1.
    const Loaded l = load(riff({chunk("fmt ", fmtBody(1, 1, 22050, 16)), chunk("data", pcm16({32767, -32767, 16384}))}));
    ASSERT_EQ(l.result, 1);
    EXPECT_EQ(errorOf(l), "");
    float** channels = l.sample->getChannels();
    ASSERT_NE(channels, nullptr);
    // Mono has one buffer behind both pointers, so a write through one would change the other.
    EXPECT_EQ(channels[0], channels[1]);
    EXPECT_EQ(l.sample->getFrameCount(), 3);
    EXPECT_EQ(l.sample->getChannelCount(), 1);
    EXPECT_EQ(l.sample->getSampleRate(), 22050.0f);
    EXPECT_EQ(l.sample->getBitsPerSample(), 16);
    EXPECT_FLOAT_EQ(channels[0][0], 1.0f);
    EXPECT_FLOAT_EQ(channels[0][1], -1.0f);
    EXPECT_FLOAT_EQ(channels[0][2], 16384.0f / 32767.0f);
    // Zero padding on both sides for readers that interpolate past the ends.
    EXPECT_EQ(channels[0][-libFX::ISample::kChannelPadding], 0.0f);
    // For 3 frames the last padded index is 3 + kChannelPadding - 1; the first one, tested above,
    // is negative.
    EXPECT_EQ(channels[0][3 + libFX::ISample::kChannelPadding - 1], 0.0f);
    // The load holds the stream only while it runs.
    EXPECT_EQ(l.streamReferences, 1);
}

TEST(DurovirevWavSample, DepthsDecodeToTheirScales)
{
    struct Row {
        const char* name;
        uint16_t tag;
        uint16_t bits;
        uint16_t align;
        Bytes data;
        float left;
        float right;
    };
    Bytes float32(8);
    const float pair[2] = {0.25f, -2.0f};
    // Copies the floats in the byte order of the host, which fits the little-endian file format on
    // a little-endian machine.
    std::memcpy(float32.data(), pair, 8);
    // Each data block is one stereo frame. 8-bit samples are unsigned around 128: (0 - 128) / 128
    // = -1 and (255 - 128) / 128 = 0.9921875. The 24-bit bytes 00 00 40 make 0x400000, which over
    // 0x800000 is 0.5. The 4-byte containers use the same divisor, so 0xFFC00000, or -4194304,
    // gives -0.5. Floats pass without clipping to 1, and a 12-bit file still loads with its frame
    // count.
    const Row rows[] = {
        {"8-bit 0 and 255", 1, 8, 2, {0, 255}, -1.0f, 0.9921875f},
        {"24-bit", 1, 24, 6, {0x00, 0x00, 0x40, 0x00, 0x00, 0x80}, 0.5f, -1.0f},
        // 24 bits in 4-byte containers read as signed 32-bit words, as the other readers do.
        {"24-bit in 4 bytes", 1, 24, 8, {0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0xC0, 0xFF}, 0.5f, -0.5f},
        {"32-bit float", 3, 32, 8, float32, 0.25f, -2.0f},
        {"12-bit gives silence", 1, 12, 4, {0xFF, 0x7F, 0xFF, 0x7F}, 0.0f, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Loaded l = load(riff({chunk("fmt ", fmtBody(row.tag, 2, 44100, row.bits, row.align)), chunk("data", row.data)}));
        ASSERT_EQ(l.result, 1) << errorOf(l);
        ASSERT_EQ(l.sample->getFrameCount(), 1);
        float** channels = l.sample->getChannels();
        // Two channels get separate buffers, unlike mono, where both pointers are the same.
        EXPECT_NE(channels[0], channels[1]);
        EXPECT_FLOAT_EQ(channels[0][0], row.left);
        EXPECT_FLOAT_EQ(channels[1][0], row.right);
    }
}

TEST(DurovirevWavSample, ChunkWalkFailuresAndTheirTexts)
{
    struct Row {
        const char* name;
        Bytes image;
        int32_t result;
        const char* error;
    };
    const Bytes fmt = chunk("fmt ", fmtBody(1, 2, 44100, 16));
    const Bytes data = chunk("data", pcm16({1, 2, 3, 4}));
    Bytes notRiff = stereo16(4);
    notRiff[0] = 'X';
    Bytes notWave = stereo16(4);
    // Byte 8 starts the form type, after the four bytes of the id and the four of the size.
    notWave[8] = 'X';
    // The last argument is the size written into the chunk header: 400 bytes are announced and 4
    // are present.
    Bytes shortData = riff({fmt, chunk("data", pcm16({1, 2}), 400)});
    Bytes shortFmt = riff({chunk("fmt ", fmtBody(1, 2, 44100, 16), 30)});
    const Row rows[] = {
        {"not RIFF", notRiff, 0, CWavSample::kNotSupported},
        {"three bytes", {'R', 'I', 'F'}, 0, CWavSample::kNotSupported},
        {"not WAVE", notWave, 0, CWavSample::kNotSupported},
        {"data before fmt", riff({data, fmt}), 0, CWavSample::kFormatMissing},
        {"data cut short", shortData, 0, CWavSample::kUnexpectedEnd},
        {"fmt cut short", shortFmt, 0, CWavSample::kUnexpectedEnd},
        // Fields read past a short format body would come from the next chunk.
        {"fmt of 12 bytes", riff({chunk("fmt ", Bytes(12, 1)), data}), 0, CWavSample::kNotSupported},
        {"alignment too small for the channels", riff({chunk("fmt ", fmtBody(1, 2, 44100, 16, 2)), data}), 0,
         CWavSample::kNotSupported},
        {"chunk header cut off keeps what was read", [&] {
             // Three bytes of a next chunk id are appended, and the low byte of the RIFF size, at
             // offset 4, grows by 3 so that they count as part of the file. The image is small
             // enough for that byte not to overflow.
             Bytes b = riff({fmt, data});
             b.insert(b.end(), {'L', 'I', 'S'});
             b[4] += 3;
             return b;
         }(), 1, CWavSample::kUnexpectedEnd},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Loaded l = load(row.image);
        // Result and text are checked apart because neither implies the other: the cut-off header
        // returns 1 with an error set.
        EXPECT_EQ(l.result, row.result);
        EXPECT_EQ(errorOf(l), row.error ? row.error : "");
        EXPECT_EQ(l.streamReferences, 1);
    }
    // The cut-off header kept the decoded data.
    const Loaded cut = load(rows[8].image);
    EXPECT_EQ(cut.sample->getFrameCount(), 2);
}

TEST(DurovirevWavSample, ZeroBlockAlignmentIsRefused)
{
    Bytes body = fmtBody(1, 2, 44100, 16);
    // Bytes 12 and 13 hold the block alignment, the size of one frame in bytes. The data size
    // divided by it gives the number of frames, which zero leaves undefined.
    body[12] = body[13] = 0;
    const Loaded l = load(riff({chunk("fmt ", body), chunk("data", pcm16({1, 2}))}));
    EXPECT_EQ(l.result, 0);
    EXPECT_EQ(errorOf(l), CWavSample::kNotSupported);
    EXPECT_EQ(l.sample->getChannels(), nullptr);
}

TEST(DurovirevWavSample, LoopsAndPadBytes)
{
    const Bytes fmt = chunk("fmt ", fmtBody(1, 2, 44100, 16));
    const Bytes data = chunk("data", pcm16(std::vector<int16_t>(2 * 300, 7)));
    struct Row {
        const char* name;
        Bytes image;
        int32_t start;
        int32_t end;
        uint8_t enabled;
    };
    // 8-bit mono with an odd frame count: the data chunk is followed by a pad byte.
    const Bytes oddData = chunk("data", Bytes(301, 128));
    // The file names the last frame of the loop, so 199 becomes 200, one past it. That step comes
    // before the points are put in order: 199 and 100 become 199 and 101, then 101 and 199. The
    // largest 32-bit value stays as it is, since adding 1 would overflow, and the end is not cut
    // to the 300 frames of data. In the 40-byte chunk the loop count is not zero, but the record
    // does not fit.
    const Row rows[] = {
        {"start 100, end 199", riff({fmt, data, chunk("smpl", smplBody(1, 100, 199))}), 100, 200, 1},
        {"reversed points", riff({fmt, data, chunk("smpl", smplBody(1, 199, 100))}), 101, 199, 1},
        {"no loop records", riff({fmt, data, chunk("smpl", smplBody(0, 100, 199))}), 0, 0, 0},
        {"odd chunk of another id skipped with its pad", riff({fmt, chunk("junk", Bytes(3, 9)), data,
                                                               chunk("smpl", smplBody(1, 10, 19))}),
         10, 20, 1},
        {"loop count without its record", riff({fmt, data, chunk("smpl", Bytes(40, 1))}), 0, 0, 0},
        {"end at the largest frame", riff({fmt, data, chunk("smpl", smplBody(1, 0, 2147483647))}), 0, 2147483647, 1},
        {"smpl after an odd data chunk", riff({chunk("fmt ", fmtBody(1, 1, 44100, 8)), oddData,
                                              chunk("smpl", smplBody(1, 5, 9))}),
         5, 10, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Loaded l = load(row.image);
        ASSERT_EQ(l.result, 1) << errorOf(l);
        EXPECT_EQ(errorOf(l), "");
        libFX::SampleLoop loop;
        l.sample->getLoop(loop);
        EXPECT_EQ(loop.start, row.start);
        EXPECT_EQ(loop.end, row.end);
        EXPECT_EQ(loop.enabled, row.enabled);
    }
}

TEST(DurovirevWavSample, MoreThanTwoChannelsKeepTheSecondOnTheRight)
{
    // Four channels of 16 bits: frames (1000, 2000, 3000, 4000).
    const Loaded l = load(riff({chunk("fmt ", fmtBody(1, 4, 44100, 16)), chunk("data", pcm16({1000, 2000, 3000, 4000}))}));
    ASSERT_EQ(l.result, 1);
    float** channels = l.sample->getChannels();
    EXPECT_FLOAT_EQ(channels[0][0], 1000.0f / 32767.0f);
    // Four different values show that the right side takes the second channel, not the last one or
    // a mix.
    EXPECT_FLOAT_EQ(channels[1][0], 2000.0f / 32767.0f);
}

TEST(DurovirevWavSample, PackedDataGivesNoChannels)
{
    // The tag is made of two letters with the first in the low byte: 'w' is 0x77 and 'p' is 0x70,
    // which gives 0x7077.
    const Loaded l = load(riff({chunk("fmt ", fmtBody(uint16_t('w' | ('p' << 8)), 2, 44100, 16)), chunk("data", pcm16({1, 2}))}));
    // The load counts as done although nothing was decoded, so a caller has to check getChannels
    // for null and cannot go by the result.
    EXPECT_EQ(l.result, 1);
    EXPECT_EQ(l.sample->getChannels(), nullptr);
    EXPECT_EQ(l.sample->getFrameCount(), 0);
}

TEST(DurovirevWavSample, EveryTruncationAndALyingSizeReadSafely)
{
    // The junk chunk has 5 bytes, so the cuts also fall on and around a pad byte.
    const Bytes image = riff({chunk("fmt ", fmtBody(1, 2, 44100, 16)), chunk("junk", Bytes(5, 1)),
                              chunk("data", pcm16({1, 2, 3, 4, 5, 6})), chunk("smpl", smplBody(1, 0, 2))});
    for (size_t n = 0; n <= image.size(); ++n) {
        const Loaded l = load(Bytes(image.begin(), image.begin() + long(n)));
        // Either result is fine here, as it depends on how much was read before the cut. What
        // counts is that the load comes back and lets the stream go.
        EXPECT_TRUE(l.result == 0 || l.result == 1);
        EXPECT_EQ(l.streamReferences, 1);
    }
    // A data size of almost 4 GB in a small stream fails without taking that much memory.
    const Loaded lying = load(riff({chunk("fmt ", fmtBody(1, 2, 44100, 16)), chunk("data", pcm16({1, 2}), 0xFFFFFFF0)}));
    EXPECT_EQ(lying.result, 0);
    EXPECT_EQ(errorOf(lying), CWavSample::kUnexpectedEnd);
}

TEST(DurovirevWavSample, ReferenceCountDeletesOnTheLastRelease)
{
    // A plain pointer, because the object deletes itself and an owning pointer would delete it a
    // second time.
    auto* sample = new CWavSample();
    EXPECT_EQ(sample->getReferenceCount(), 1);
    sample->addRef();
    // release tells whether the object was deleted, not how many references remain: 0 here with
    // one left, 1 below for the last.
    EXPECT_EQ(sample->release(), 0);
    EXPECT_EQ(sample->getReferenceCount(), 1);
    // Deletes itself; the address sanitizer reports a leak or a double free otherwise.
    EXPECT_EQ(sample->release(), 1);
}

TEST(DurovirevWavSample, EveryBuiltInNoiseRecordingLoadsAsALoopedStereoSample)
{
    struct Recording {
        Ostra::BuiltinArchive archive;
        const char* name;
    };
    const Recording recordings[] = {
        {Ostra::BuiltinArchive::kNoiseB, "Sounds/Hum 50hz.wav"},       {Ostra::BuiltinArchive::kNoiseB, "Sounds/Hum 60hz.wav"},
        {Ostra::BuiltinArchive::kNoiseB, "Sounds/LowRumble1.wav"},     {Ostra::BuiltinArchive::kNoiseB, "Sounds/LowRumble2.wav"},
        {Ostra::BuiltinArchive::kNoiseB, "Sounds/CracklesNoise4.wav"}, {Ostra::BuiltinArchive::kNoiseA, "Sounds/CracklesNoise2.wav"},
        {Ostra::BuiltinArchive::kNoiseB, "Sounds/CracklesNoise3.wav"}, {Ostra::BuiltinArchive::kNoiseB, "Sounds/CracklesNoise1.wav"},
        {Ostra::BuiltinArchive::kNoiseA, "Sounds/ScratchesNoise1.wav"}, {Ostra::BuiltinArchive::kNoiseA, "Sounds/ScratchesNoise2.wav"},
        {Ostra::BuiltinArchive::kNoiseA, "Sounds/ScratchesNoise3.wav"}, {Ostra::BuiltinArchive::kNoiseA, "Sounds/ScratchesNoise4.wav"},
    };
    for (const Recording& r : recordings) {
        SCOPED_TRACE(r.name);
        const Ostra::BuiltinArchiveData archive = Ostra::getBuiltinArchive(r.archive);
        // closeArchive takes no handle, so each round opens one archive and closes it before the
        // next.
        Ostra::ResourceStore::openArchive(archive.data, archive.size);
        int32_t size = 0;
        void* bytes = Ostra::ResourceStore::getResource(r.name, &size);
        ASSERT_NE(bytes, nullptr);
        const auto* begin = static_cast<const uint8_t*>(bytes);
        // The resource is copied into a buffer of its own and decoded from there, so resource and
        // archive can be given back right after.
        const Loaded l = load(Bytes(begin, begin + size));
        Ostra::ResourceStore::releaseResource(bytes);
        Ostra::ResourceStore::closeArchive();

        ASSERT_EQ(l.result, 1) << errorOf(l);
        EXPECT_EQ(l.sample->getChannelCount(), 2);
        EXPECT_EQ(l.sample->getSampleRate(), 44100.0f);
        libFX::SampleLoop loop;
        l.sample->getLoop(loop);
        EXPECT_EQ(loop.start, 0);
        // The loop end is one past the last frame, so 0 to the frame count covers the whole
        // recording.
        EXPECT_EQ(loop.end, l.sample->getFrameCount());
        float** channels = l.sample->getChannels();
        ASSERT_NE(channels, nullptr);
        EXPECT_NE(channels[0], channels[1]);
        double energy = 0.0;
        for (int32_t i = 0; i < l.sample->getFrameCount(); ++i)
            energy += double(channels[0][i]) * channels[0][i];
        // A root mean square above 0.001, or -60 dB, on the left channel shows that sound was
        // decoded. The result alone would not, since an unsupported depth also loads with 1 but
        // gives zeros.
        EXPECT_GT(std::sqrt(energy / l.sample->getFrameCount()), 1e-3);
    }
}
