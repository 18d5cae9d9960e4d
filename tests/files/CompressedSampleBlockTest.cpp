/*
 * Checks the compressed sample code at two levels: single streams, which are a flag byte followed
 * by packed bit codes, and whole blocks, which put a 12-byte header before a left and a right
 * stream. Integer streams must come back bit for bit, while blocks start from floats and come back
 * as exactly as the 16-bit conversion allows. Other tests pass short buffers, bad arguments and
 * damaged bytes, where the calls must refuse or at least stay within the given sizes.
 */
#include "source/files/CompressedSampleBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CORE/LittleEndian.h"
#include "FilesTestSupport.h"
#include "source/files/SampleConversions.h"

namespace {

using filestest::Bytes;

// The buffer starts at exactly the size maxSampleStreamBytes gives, so a successful encode also
// shows that this bound suffices for the samples. A written length of 0 means failure: the
// expectation records it and the caller gets an empty stream.
Bytes encodeStream16(const std::vector<int16_t>& samples)
{
    Bytes out(Core::maxSampleStreamBytes(uint32_t(samples.size()), 0));
    const size_t written = Core::encodeSampleStream(out.data(), out.size(), samples.data(), uint32_t(samples.size()), 0);
    EXPECT_GT(written, 0u);
    out.resize(written);
    return out;
}

// Decodes from an exact-size copy, so a read past the stream shows under the address sanitizer.
bool decodeStream16(const Bytes& stream, std::vector<int16_t>& samples)
{
    // An empty stream still gets a one-byte allocation, while the length passed to the decoder
    // stays 0.
    const auto copy = std::make_unique<uint8_t[]>(std::max<size_t>(stream.size(), 1));
    if (!stream.empty())
        std::memcpy(copy.get(), stream.data(), stream.size());
    return Core::decodeSampleStream(samples.data(), uint32_t(samples.size()), copy.get(), stream.size());
}

// Covers the full range: a remainder of 0 gives -32768 and 65535 gives 32767. The standard fixes
// the output of mt19937, so a seed gives the same samples on every platform.
std::vector<int16_t> seededNoise16(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<int16_t> out(count);
    for (int16_t& s : out)
        s = int16_t(int32_t(random() % 65536) - 32768);
    return out;
}

}  // namespace

TEST(CompressedSampleBlock, StreamBytesOfKnownSignals)
{
    struct Row {
        const char* name;
        std::vector<int16_t> samples;
        Bytes stream;
    };
    // Bits fill each byte from the lowest up, and one-bits pad the last byte. For 100, the code
    // takes 16 + 1 + 7 = 24 bits. The third byte, 0x48, holds the closing zero-bit, then the low
    // six magnitude bits 36 = 100 - 64, then a top bit of 0 for positive; -100 differs only in
    // that top bit, giving 0xC8.
    const Row rows[] = {
        // Residual 0 with a width state of 0 codes m = -1: two bits 0, 1 per sample.
        {"four zeros fill one byte", {0, 0, 0, 0}, {0x00, 0xAA}},
        {"nine zeros end in one-bits", std::vector<int16_t>(9, 0), {0x00, 0xAA, 0xAA, 0xFE}},
        // m = 0 and one magnitude bit for 1, then residual 0 four times.
        {"ramp 1..5", {1, 2, 3, 4, 5}, {0x00, 0x50, 0xFD}},
        // Width 7 with a width state of 0 is m = 6: 16 one-bits, a zero-bit, then 7 magnitude bits.
        {"positive residual 100", {100}, {0x00, 0xFF, 0xFF, 0x48}},
        {"negative residual -100", {-100}, {0x00, 0xFF, 0xFF, 0xC8}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(encodeStream16(row.samples), row.stream);
        // The filler 12345 occurs in no row, so a sample the decoder fails to write shows up, even
        // in the rows of zeros.
        std::vector<int16_t> decoded(row.samples.size(), 12345);
        // Decodes the hand-written bytes rather than the encoder's output, so matching mistakes in
        // both directions cannot cancel out.
        ASSERT_TRUE(decodeStream16(row.stream, decoded));
        EXPECT_EQ(decoded, row.samples);
    }
}

TEST(CompressedSampleBlock, SixteenBitStreamsRoundTripExactly)
{
    std::vector<int16_t> alternating(4096);
    for (size_t i = 0; i < alternating.size(); ++i)
        alternating[i] = (i & 1) ? -32767 : 32767;
    // Neighbouring samples lie up to 65535 apart here, a step that does not fit in 16 signed bits,
    // so prediction arithmetic must be wider than the samples.
    std::vector<int16_t> extremes = {-32768, 32767, -32768, 32767, 0, -32768, -32768, 32767, 32767, 1, -1};
    std::vector<int16_t> sine(3000);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = int16_t(std::lround(20000.0 * std::sin(0.05 * double(i))));
    // Loud noise followed by silence drives the width state up and then far down (negative deltas).
    std::vector<int16_t> burst = seededNoise16(500, 7);
    burst.resize(2500, 0);

    const std::pair<const char*, std::vector<int16_t>> rows[] = {
        {"silence", std::vector<int16_t>(1000, 0)},
        {"full-scale alternating", alternating},
        {"extremes", extremes},
        {"sine", sine},
        {"noise", seededNoise16(5000, 42)},
        {"burst then silence", burst},
        {"single sample", {-12345}},
    };
    for (const auto& [name, samples] : rows) {
        SCOPED_TRACE(name);
        const Bytes stream = encodeStream16(samples);
        EXPECT_LE(stream.size(), Core::maxSampleStreamBytes(uint32_t(samples.size()), 0));
        std::vector<int16_t> decoded(samples.size());
        ASSERT_TRUE(decodeStream16(stream, decoded));
        EXPECT_EQ(decoded, samples);
    }
}

// Samples are packed as three little-endian bytes each, so -16 is stored as F0 FF FF. The
// comparison is made on those packed bytes.
TEST(CompressedSampleBlock, TwentyFourBitStreamsRoundTripExactly)
{
    std::mt19937 random(99);
    std::vector<int32_t> values = {-8388608, 8388607, -8388608, 8388607, 0, 15, -16, 1};
    for (int i = 0; i < 3000; ++i)
        values.push_back(int32_t(random() % 16777216) - 8388608);
    Bytes samples;
    for (int32_t v : values)
        filestest::le24(samples, uint32_t(v));

    Bytes stream(Core::maxSampleStreamBytes(uint32_t(values.size()), Core::kSampleStream24Bit));
    const size_t written = Core::encodeSampleStream(stream.data(), stream.size(), samples.data(), uint32_t(values.size()),
                                                    Core::kSampleStream24Bit);
    ASSERT_GT(written, 0u);
    stream.resize(written);
    // The decode call below takes no mode argument; this first byte tells it to write three bytes
    // per sample, which is why the output is sized from the packed input.
    EXPECT_EQ(stream[0], Core::kSampleStream24Bit);

    Bytes decoded(samples.size());
    ASSERT_TRUE(Core::decodeSampleStream(decoded.data(), uint32_t(values.size()), stream.data(), stream.size()));
    EXPECT_EQ(decoded, samples);
}

TEST(CompressedSampleBlock, StreamEncoderRefusesTooSmallDestination)
{
    const std::vector<int16_t> samples = seededNoise16(100, 3);
    const size_t needed = encodeStream16(samples).size();
    // One byte short of what the same samples need; a result of 0 is the refusal.
    Bytes out(needed - 1, 0x5A);
    EXPECT_EQ(Core::encodeSampleStream(out.data(), out.size(), samples.data(), 100, 0), 0u);
    EXPECT_EQ(Core::encodeSampleStream(out.data(), 0, samples.data(), 100, 0), 0u);
}

TEST(CompressedSampleBlock, DamagedStreamsNeverReadPastTheirEnd)
{
    const std::vector<int16_t> samples = seededNoise16(300, 11);
    const Bytes stream = encodeStream16(samples);
    std::vector<int16_t> decoded(samples.size());
    // Every shorter length must fail, even one byte less: padding fills less than a byte, so the
    // last byte still holds at least one bit of a code.
    for (size_t length = 0; length < stream.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(decodeStream16(Bytes(stream.begin(), stream.begin() + ptrdiff_t(length)), decoded));
    }
    // Runs of one-bits longer than any code, and codes that ask for impossible widths.
    EXPECT_FALSE(decodeStream16(Bytes(64, 0xFF), decoded));
    // A valid 16-bit flag byte comes first, so the refusal has to come from the codes. Read from
    // the low bit, each 0x7F gives seven one-bits and a zero-bit.
    Bytes wide = {0x00};
    wide.insert(wide.end(), 200, 0x7F);
    EXPECT_FALSE(decodeStream16(wide, decoded));
}

// The header holds three little-endian 32-bit values: the frame count at 0, the left stream's size
// at 4 and the right one's at 8. The left stream starts at 12, and the right one follows it
// directly.
TEST(CompressedSampleBlock, BlockLayoutAndExactRoundTrip)
{
    // An odd count leaves the silent channel's last byte partly used: 4002 bits are 500 bytes and
    // 2 bits.
    std::vector<float> left(2001), right(2001);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = (i & 1) ? -1.0f : 1.0f;
        right[i] = 0.0f;
    }
    const Bytes block = filestest::encodeBlock(left, right);
    const uint32_t leftBytes = Core::read_le32(block.data() + 4);
    const uint32_t rightBytes = Core::read_le32(block.data() + 8);
    EXPECT_EQ(Core::read_le32(block.data()), 2001u);
    EXPECT_EQ(block.size(), 12u + leftBytes + rightBytes);
    EXPECT_EQ(block[12], 0) << "16-bit mode";
    // A silent channel costs two bits per sample: 2001 samples take 501 bytes after the flag.
    EXPECT_EQ(rightBytes, 1u + 501u);

    std::vector<float> decodedLeft(2001, 9.0f), decodedRight(2001, 9.0f);
    float* pair[2] = {decodedLeft.data(), decodedRight.data()};
    ASSERT_EQ(Core::decodeSampleBlock(block.data(), block.size(), pair, 2001), 2001u);
    EXPECT_EQ(decodedLeft, left) << "full scale is 32767 and reads back as exactly 1.0";
    EXPECT_EQ(decodedRight, right);
}

TEST(CompressedSampleBlock, FloatInputLosesOnlyTheSixteenBitConversion)
{
    const std::vector<float> left = testsupport::noise(777, 5, 1.5f);  // beyond full scale too
    const std::vector<float> right = testsupport::sine(440.0, 44100.0, 777, 0.3f);
    const Bytes block = filestest::encodeBlock(left, right);
    std::vector<float> outLeft(777), outRight(777);
    float* pair[2] = {outLeft.data(), outRight.data()};
    ASSERT_EQ(Core::decodeSampleBlock(block.data(), block.size(), pair, 777), 777u);
    for (size_t i = 0; i < left.size(); ++i) {
        // Exact equality ties the decoder to dividing by 32767. An input of 0.5 becomes 16383 and
        // reads back as about 0.49998.
        ASSERT_EQ(outLeft[i], float(Core::floatToSample16(left[i])) / 32767.0f) << i;
        ASSERT_EQ(outRight[i], float(Core::floatToSample16(right[i])) / 32767.0f) << i;
    }
    EXPECT_EQ(Core::floatToSample16(2.0f), 32767);
    // The negative limit is -32767, not -32768, which keeps the scale symmetric.
    EXPECT_EQ(Core::floatToSample16(-2.0f), -32767);
    EXPECT_EQ(Core::floatToSample16(0.5f), 16383) << "16383.5 truncates toward zero";
    EXPECT_EQ(Core::floatToSample16(-0.5f), -16383);
    EXPECT_EQ(Core::floatToSample16(std::nanf("")), 0);
}

// The capacity argument works both ways: room on entry, bytes written on success. A refusal must
// change neither it nor the destination.
TEST(CompressedSampleBlock, EncoderFailuresLeaveDestinationAndCapacity)
{
    const std::vector<float> left = testsupport::noise(300, 1), right = testsupport::noise(300, 2);
    const uint32_t needed = uint32_t(filestest::encodeBlock(left, right).size());
    float* pair[2] = {const_cast<float*>(left.data()), const_cast<float*>(right.data())};

    Bytes destination(needed, 0x5A);
    uint32_t capacity = needed - 1;
    EXPECT_FALSE(Core::encodeSampleBlock(pair, 300, destination.data(), &capacity));
    EXPECT_EQ(capacity, needed - 1);
    EXPECT_EQ(destination, Bytes(needed, 0x5A));

    // With enough room again, the next refusals can come only from the frame count or the null
    // pointers.
    capacity = needed;
    EXPECT_FALSE(Core::encodeSampleBlock(pair, 0, destination.data(), &capacity)) << "no frames";
    EXPECT_FALSE(Core::encodeSampleBlock(pair, 300, nullptr, &capacity));
    EXPECT_FALSE(Core::encodeSampleBlock(pair, 300, destination.data(), nullptr));
    EXPECT_EQ(capacity, needed);
    EXPECT_TRUE(Core::encodeSampleBlock(pair, 300, destination.data(), &capacity)) << "an exact fit";
    EXPECT_EQ(capacity, needed);
}

TEST(CompressedSampleBlock, DecoderRefusesWhatItCannotHold)
{
    const std::vector<float> left = testsupport::noise(64, 8), right = testsupport::noise(64, 9);
    Bytes block = filestest::encodeBlock(left, right);
    std::vector<float> outLeft(64, 7.0f), outRight(64, 7.0f);
    float* pair[2] = {outLeft.data(), outRight.data()};

    EXPECT_EQ(Core::decodeSampleBlock(block.data(), block.size(), pair, 63), 0u) << "capacity below the frame count";
    Bytes wide = block;
    // Byte 12 is the flag byte of the left stream.
    wide[12] |= Core::kSampleStream24Bit;
    EXPECT_EQ(Core::decodeSampleBlock(wide.data(), wide.size(), pair, 64), 0u) << "24-bit streams are not 16-bit data";
    Bytes huge = block;
    // Even at two bits per sample, the cost of silence, this many frames would need 536870912
    // bytes per channel.
    Core::write_le32(huge.data(), 0x7FFFFFFF);
    EXPECT_EQ(Core::getSampleBlockFrames(huge.data(), huge.size()), 0u) << "more frames than the streams can hold";
    // The largest possible capacity rules out the capacity check as the reason for the refusal.
    EXPECT_EQ(Core::decodeSampleBlock(huge.data(), huge.size(), pair, 0xFFFFFFFF), 0u);
    EXPECT_EQ(outLeft, std::vector<float>(64, 7.0f));
    EXPECT_EQ(outRight, std::vector<float>(64, 7.0f));
}

TEST(CompressedSampleBlock, DamagedBlocksDecodeSafely)
{
    const Bytes block = filestest::encodeBlock(testsupport::noise(200, 21), testsupport::sine(300.0, 44100.0, 200));
    std::vector<float> outLeft(200), outRight(200);
    float* pair[2] = {outLeft.data(), outRight.data()};
    filestest::forEachDamagedCopy(block, 1, 400, 77, [&](const Bytes& damaged) {
        const auto copy = std::make_unique<uint8_t[]>(std::max<size_t>(damaged.size(), 1));
        if (!damaged.empty())
            std::memcpy(copy.get(), damaged.data(), damaged.size());
        const uint32_t frames = Core::decodeSampleBlock(copy.get(), damaged.size(), pair, 200);
        EXPECT_LE(frames, 200u);
        // Corrupted copies keep the full size, so a smaller one is a truncation and must give 0
        // frames. A corrupted copy may still decode, as a changed magnitude bit can leave a valid
        // stream.
        if (damaged.size() < block.size()) {
            EXPECT_EQ(frames, 0u) << "a cut block misses codes";
        }
    });
}
