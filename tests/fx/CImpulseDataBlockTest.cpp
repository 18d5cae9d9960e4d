/*
 * Pins down the byte layout of a packed impulse chunk and how its reader treats damaged input. A
 * chunk is a 20-byte header followed by one zlib stream; the raw block inside has a 140-byte head,
 * then the parameter section, then the sample section with its path and interleaved 16-bit frames.
 * Helpers fill and pack a block in the order the writer needs, inflate a chunk to look at the raw
 * bytes, or wrap hand-made raw bytes in a valid header. A failed unpack must leave the block
 * empty, even if it held data before.
 */
#include "source/fx/CImpulseDataBlock.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "support/AllocationWatch.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The effect's 19 rows.
struct Row {
    const char* identifier;
    float minimum, maximum;
};
// The order matters: the index of a row is its entry number in the block, and the layout test
// expects kHighBoost as entry 18.
const Row kRows[19] = {{"kInputGain", 0, 2},        {"kOutputGain", 0, 2},      {"kDryWet", 0, 1},
                       {"kPreDelay", 0, 1000},      {"kStereoWidth", 0, 2},     {"kImpulsePitch", -12, 12},
                       {"kLowPass", 0, 1},          {"kHighPass", 0, 1},        {"kEnvStartLevel", 0, 1},
                       {"kEnvAttackTime", 0, 1},    {"kEnvAttackCurve", -20, 20}, {"kEnvAttackLevel", 0, 1},
                       {"kEnvReleaseTime", 0, 1},   {"kEnvReleaseCurve", -20, 20}, {"kEnvReleaseLevel", 0, 1},
                       {"kImpuseGain", -24, 24},    {"kMonoLevel", 0, 1},       {"kMidBoost", -24, 6},
                       {"kHighBoost", -12, 24}};

// Copies the bytes instead of casting the pointer, since a field inside a byte buffer need not be
// aligned for its type.
uint32_t u32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

int16_t s16(const uint8_t* p)
{
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Overwrites four bytes in place and never grows the buffer, so at + 4 must not exceed its size.
void put32(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

Bytes copyOf(const uint8_t* chunk, int32_t size) { return Bytes(chunk, chunk + size); }

// A block as the loader writes it: the 19 rows, the path and both channels.
Bytes packImpulse(CImpulseDataBlock& block, const std::vector<float>& left, const std::vector<float>& right,
                  const char* path)
{
    // Both counts come before build(), which lays out the sections from them. Entries, texts and
    // samples can only be written afterwards, and pack() comes last. The frame count is taken from
    // the left channel, so the right one must be at least as long.
    block.setParameterCount(19);
    block.setFrameCount(int32_t(left.size()));
    EXPECT_TRUE(block.build());
    // Each entry gets its own value, from 0 to 0.9, so that swapped or shifted entries would be
    // noticed.
    for (int i = 0; i < 19; ++i)
        block.setParameter(i, kRows[i].identifier, 0.05f * float(i), kRows[i].minimum, kRows[i].maximum);
    block.setName("");
    block.setSampleName(path);
    block.writeSamples(left.data(), right.data());
    int32_t size = 0;
    const uint8_t* chunk = block.pack(size);
    EXPECT_NE(chunk, nullptr);
    return chunk ? copyOf(chunk, size) : Bytes{};
}

Bytes inflateRaw(const Bytes& chunk)
{
    // Takes the raw size from offset 12 and the stream length from offset 16 as they stand, so it
    // is meant for chunks that pack() has just made.
    Bytes raw(u32(chunk.data() + 12));
    uLongf length = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &length, chunk.data() + 20, u32(chunk.data() + 16)), Z_OK);
    EXPECT_EQ(length, raw.size());
    return raw;
}

// An outer chunk around any raw bytes, for raw blocks the writer would never make.
Bytes chunkAround(const Bytes& raw)
{
    Bytes compressed(compressBound(raw.size()));
    uLongf length = compressed.size();
    EXPECT_EQ(compress2(compressed.data(), &length, raw.data(), raw.size(), 9), Z_OK);
    // The header starts zeroed, which leaves the reserved word at offset 4 at 0, as the writer
    // does.
    Bytes chunk(20);
    std::memcpy(chunk.data(), "IMP_", 4);
    put32(chunk, 8, uint32_t(20 + length));
    put32(chunk, 12, uint32_t(raw.size()));
    put32(chunk, 16, uint32_t(length));
    chunk.insert(chunk.end(), compressed.begin(), compressed.begin() + long(length));
    return chunk;
}

void expectEmpty(const CImpulseDataBlock& block)
{
    EXPECT_EQ(block.getParameterCount(), 0);
    EXPECT_EQ(block.getFrameCount(), 0);
    EXPECT_EQ(block.getSampleName(), "");
    char identifier[CImpulseDataBlock::kIdentifierSize];
    // Starts from nonzero values, so that a zero afterwards proves the call wrote to them.
    float value = 1, minimum = 1, maximum = 1;
    block.getParameter(0, identifier, value, minimum, maximum);
    EXPECT_STREQ(identifier, "");
    EXPECT_EQ(value, 0.0f);
}

}  // namespace

TEST(CImpulseDataBlock, LayoutOfABlockWithNineteenEntriesAndNoFrames)
{
    CImpulseDataBlock block;
    const Bytes chunk = packImpulse(block, {}, {}, "/impulses/hall.wav");
    ASSERT_GE(chunk.size(), 20u);
    EXPECT_EQ(std::memcmp(chunk.data(), "IMP_", 4), 0);
    EXPECT_EQ(u32(chunk.data() + 4), 0u);
    EXPECT_EQ(u32(chunk.data() + 8), chunk.size());
    // 140 bytes of head, 8 for the tag and count, 19 * 140 for the entries and 1032 for the sample
    // section without frames make 3840.
    EXPECT_EQ(u32(chunk.data() + 12), 3840u);
    EXPECT_EQ(u32(chunk.data() + 16), chunk.size() - 20);

    const Bytes raw = inflateRaw(chunk);
    ASSERT_EQ(raw.size(), 3840u);
    EXPECT_EQ(raw[0], 0) << "the name is written empty";
    EXPECT_EQ(u32(raw.data() + 128), 3840u);
    EXPECT_EQ(u32(raw.data() + 132), 140u);
    EXPECT_EQ(u32(raw.data() + 136), 2808u);
    EXPECT_EQ(std::memcmp(raw.data() + 140, "PARM", 4), 0);
    EXPECT_EQ(u32(raw.data() + 144), 19u);
    // The last entry starts at 148 + 140 * 18 = 2668 and ends at 2808, exactly where the sample
    // section begins.
    EXPECT_STREQ(reinterpret_cast<const char*>(raw.data() + 148 + 140 * 18), "kHighBoost");
    EXPECT_EQ(std::memcmp(raw.data() + 2808, "SMPL", 4), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(raw.data() + 2812), "/impulses/hall.wav");
    EXPECT_EQ(u32(raw.data() + 3836), 0u);

    // Level 9 as one zlib stream: exactly what zlib itself makes of the raw block.
    Bytes again(compressBound(raw.size()));
    uLongf length = again.size();
    ASSERT_EQ(compress2(again.data(), &length, raw.data(), raw.size(), 9), Z_OK);
    EXPECT_EQ(Bytes(chunk.begin() + 20, chunk.end()), Bytes(again.begin(), again.begin() + long(length)));
}

TEST(CImpulseDataBlock, FullScaleSamplesStoreSymmetricallyAndReadBackInHalfSteps)
{
    CImpulseDataBlock block;
    const std::vector<float> left = {1.0f, -1.0f, 2.0f, 0.5f, -0.99999f};
    const std::vector<float> right = {-1.0f, 1.0f, -3.0f, -0.5f, 0.0f};
    const Bytes chunk = packImpulse(block, left, right, "");
    const Bytes raw = inflateRaw(chunk);
    const uint8_t* frames = raw.data() + 2808 + 1032;
    // Each frame takes four bytes, left before right. Samples are scaled by 32768 and limited to
    // 32767 on both sides, so 1 and -1 store with equal size and -32768 does not occur here.
    EXPECT_EQ(s16(frames + 0), 32767);
    EXPECT_EQ(s16(frames + 2), -32767);
    EXPECT_EQ(s16(frames + 4), -32767);
    EXPECT_EQ(s16(frames + 6), 32767);
    EXPECT_EQ(s16(frames + 8), 32767);  // clamped
    EXPECT_EQ(s16(frames + 10), -32767);
    EXPECT_EQ(s16(frames + 16), -32767);  // -32767.67 toward zero

    CImpulseDataBlock reader;
    ASSERT_TRUE(reader.unpack(chunk.data(), chunk.size()));
    ASSERT_EQ(reader.getFrameCount(), 5);
    std::vector<float> l(5), r(5);
    reader.readSamples(l.data(), r.data());
    EXPECT_EQ(l[0], 32767.0f / 32768.0f);
    EXPECT_EQ(r[0], -32767.0f / 32768.0f);
    // 0.5 is stored as 16384, and dividing by 32768 gives it back exactly, while full scale
    // returns one step short.
    EXPECT_EQ(l[3], 0.5f);
    EXPECT_EQ(r[4], 0.0f);
}

TEST(CImpulseDataBlock, TwoSecondsOfNoiseWithAllEntriesRoundTrip)
{
    const std::vector<float> left = testsupport::noise(88200, 3), right = testsupport::noise(88200, 4);
    CImpulseDataBlock block;
    const std::string path(1500, 'p');  // longer than the field: cut to 1023 characters
    const Bytes chunk = packImpulse(block, left, right, path.c_str());
    ASSERT_FALSE(chunk.empty());

    CImpulseDataBlock reader;
    ASSERT_TRUE(reader.unpack(chunk.data(), chunk.size()));
    ASSERT_EQ(reader.getParameterCount(), 19);
    for (int i = 0; i < 19; ++i) {
        char identifier[CImpulseDataBlock::kIdentifierSize];
        float value, minimum, maximum;
        reader.getParameter(i, identifier, value, minimum, maximum);
        EXPECT_STREQ(identifier, kRows[i].identifier);
        // Exact comparison is intended: values and ranges are stored as floats and must not be
        // rounded on the way.
        EXPECT_EQ(value, 0.05f * float(i));
        EXPECT_EQ(minimum, kRows[i].minimum);
        EXPECT_EQ(maximum, kRows[i].maximum);
    }
    EXPECT_EQ(reader.getSampleName(), path.substr(0, 1023));
    ASSERT_EQ(reader.getFrameCount(), 88200);
    std::vector<float> l(88200), r(88200);
    reader.readSamples(l.data(), r.data());
    for (size_t i = 0; i < l.size(); ++i) {
        // Truncation toward zero loses less than one step of 2^-15.
        ASSERT_LT(std::fabs(l[i] - left[i]), 1.0f / 32768.0f) << i;
        ASSERT_LT(std::fabs(r[i] - right[i]), 1.0f / 32768.0f) << i;
        // Cutting toward zero can only make a sample smaller; the small slack covers float
        // rounding.
        ASSERT_LE(std::fabs(l[i]), std::fabs(left[i]) + 1e-7f) << i;
    }

    char identifier[CImpulseDataBlock::kIdentifierSize];
    float value = 1, minimum = 1, maximum = 1;
    // Index 19 is the first one past the end. An index outside the list gives an empty identifier
    // and zeros rather than old contents.
    for (int index : {19, 100, -1}) {
        reader.getParameter(index, identifier, value, minimum, maximum);
        EXPECT_STREQ(identifier, "");
        EXPECT_EQ(value + minimum + maximum, 0.0f);
    }
}

// Without entries and with full names, 2 s of full-scale noise has nothing to compress: zlib's
// stream is more than 100 bytes longer than the raw block and still packs.
TEST(CImpulseDataBlock, IncompressibleBlockStillPacks)
{
    const std::vector<float> left = testsupport::noise(88200, 5), right = testsupport::noise(88200, 6);
    std::string name(127, ' '), path(1023, ' ');
    uint32_t seed = 9;
    for (std::string* text : {&name, &path})
        for (char& c : *text) {
            seed = seed * 1664525u + 1013904223u;
            // Maps the top byte to the characters 33 to 126, so no NUL can end the text early and
            // the fields are filled to their last usable character.
            c = char(33 + (seed >> 24) % 94);
        }
    CImpulseDataBlock block;
    block.setParameterCount(0);
    block.setFrameCount(88200);
    ASSERT_TRUE(block.build());
    block.setName(name.c_str());
    block.setSampleName(path.c_str());
    block.writeSamples(left.data(), right.data());
    int32_t size = 0;
    const uint8_t* chunk = block.pack(size);
    ASSERT_NE(chunk, nullptr);
    // With no entries the fixed part is 140 + 8 + 1032 = 1180 bytes, and each stereo frame adds
    // four, for 353980 in all.
    const int64_t raw = 1180 + 4 * 88200;
    EXPECT_EQ(u32(chunk + 12), uint32_t(raw));
    EXPECT_GT(int64_t(size) - 20, raw + 100);

    CImpulseDataBlock reader;
    ASSERT_TRUE(reader.unpack(chunk, size_t(size)));
    EXPECT_EQ(reader.getSampleName(), path);
    ASSERT_EQ(reader.getFrameCount(), 88200);
    std::vector<float> l(88200), r(88200);
    reader.readSamples(l.data(), r.data());
    // Checking the very last frame shows that the end of the stream survived as well.
    EXPECT_LT(std::fabs(l[88199] - left[88199]), 1.0f / 32768.0f);
    EXPECT_LT(std::fabs(r[4321] - right[4321]), 1.0f / 32768.0f);
}

TEST(CImpulseDataBlock, WriterWithoutABlockMakesNothing)
{
    CImpulseDataBlock block;
    int32_t size = 5;
    EXPECT_EQ(block.pack(size), nullptr);
    EXPECT_EQ(size, 0);
    block.setParameter(0, "kInputGain", 1, 0, 2);  // no section: ignored
    expectEmpty(block);
    // A negative count of either kind is refused. The third pair tests size arithmetic: 3840 + 4 *
    // 0x7FFFFFFF is 8589938428, which would wrap to a harmless-looking 3836 in 32 bits. After a
    // refused build there is nothing to pack.
    for (auto [count, frames] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{19, 0x7FFFFFFF}}) {
        block.setParameterCount(count);
        block.setFrameCount(frames);
        EXPECT_FALSE(block.build());
        EXPECT_EQ(block.pack(size), nullptr);
    }
    block.setParameterCount(2);
    block.setFrameCount(0);
    ASSERT_TRUE(block.build());
    // With two entries only the indices 0 and 1 exist, so this call and the next must be ignored.
    block.setParameter(2, "outside", 1, 0, 2);
    block.setParameter(-1, "outside", 1, 0, 2);
    const std::string identifier(300, 'x');
    block.setParameter(1, identifier.c_str(), 1, 0, 2);
    const uint8_t* chunk = block.pack(size);
    ASSERT_NE(chunk, nullptr);
    CImpulseDataBlock reader;
    ASSERT_TRUE(reader.unpack(chunk, size_t(size)));
    char read[CImpulseDataBlock::kIdentifierSize];
    float value, minimum, maximum;
    reader.getParameter(1, read, value, minimum, maximum);
    EXPECT_EQ(std::string(read), identifier.substr(0, 127));
    reader.getParameter(0, read, value, minimum, maximum);
    // Entry 0 was never set, so it reads as empty, which also shows that the two ignored calls did
    // not land in it.
    EXPECT_STREQ(read, "");
}

TEST(CImpulseDataBlock, ChunkWithAnotherTagEmptiesABlockThatHeldOne)
{
    CImpulseDataBlock block;
    const Bytes chunk = packImpulse(block, {0.5f}, {0.25f}, "a.wav");
    ASSERT_TRUE(block.unpack(chunk.data(), chunk.size()));
    ASSERT_EQ(block.getFrameCount(), 1);
    Bytes other = chunk;
    other[3] = 'X';
    // The block held a valid frame just before, so the failure has to clear it and not merely
    // return false.
    EXPECT_FALSE(block.unpack(other.data(), other.size()));
    expectEmpty(block);
    EXPECT_FALSE(block.unpack(nullptr, 100));
    EXPECT_FALSE(block.unpack(chunk.data(), 3));
}

// Stored texts need not hold their NUL: the reader stops at the field's last character.
TEST(CImpulseDataBlock, UnterminatedTextsAreReadWithinTheirFields)
{
    // One entry and no frames: the parameter section starts at 140, its entry at 148, the sample
    // section at 288, and the frame count sits at 288 + 1028 = 1316. The texts are filled to the
    // brim with no NUL anywhere.
    Bytes raw(1180 + 140, 0);
    std::memset(raw.data(), 'n', 128);
    put32(raw, 128, uint32_t(raw.size()));
    put32(raw, 132, 140);
    put32(raw, 136, 288);
    std::memcpy(raw.data() + 140, "PARM", 4);
    put32(raw, 144, 1);
    std::memset(raw.data() + 148, 'i', 140);  // identifier and, past it, the three numbers
    std::memcpy(raw.data() + 288, "SMPL", 4);
    std::memset(raw.data() + 292, 's', 1024);
    put32(raw, 1316, 0);
    const Bytes chunk = chunkAround(raw);
    CImpulseDataBlock block;
    ASSERT_TRUE(block.unpack(chunk.data(), chunk.size()));
    EXPECT_EQ(block.getSampleName(), std::string(1023, 's'));
    char identifier[CImpulseDataBlock::kIdentifierSize];
    float value, minimum, maximum;
    block.getParameter(0, identifier, value, minimum, maximum);
    EXPECT_EQ(std::string(identifier), std::string(127, 'i'));
}

// Hostile chunks: each is copied into a heap block of exactly its size, so that a read past
// its end trips the address sanitizer, and the heap asked for stays within what the stream
// could fill (1032 bytes per compressed byte) plus zlib's own state.
TEST(CImpulseDataBlock, DamagedChunksReadNothingOutsideAndStayEmpty)
{
    CImpulseDataBlock writer;
    const Bytes good = packImpulse(writer, testsupport::noise(40, 1), testsupport::noise(40, 2), "x.wav");
    const Bytes raw = inflateRaw(good);
    constexpr size_t kZlibState = 64 * 1024;

    auto attempt = [&](const Bytes& bytes, CImpulseDataBlock& block) {
        const auto copy = std::make_unique<uint8_t[]>(bytes.size() + 1);
        if (!bytes.empty())
            std::memcpy(copy.get(), bytes.data(), bytes.size());
        // Created after the input copy, so that only the memory requested by unpack() is measured.
        testsupport::AllocationWatch watch;
        const bool ok = block.unpack(copy.get(), bytes.size());
        if (testsupport::AllocationWatch::available()) {
            // The 12 bytes are the reader's spare room past the declared size. For inputs below 64
            // bytes the zlib state is the larger limit: 20 bytes allow just 20652 by the formula.
            EXPECT_LE(watch.largestBlock(), std::max(kZlibState, 1032 * bytes.size() + 12));
        }
        return ok;
    };

    struct Case {
        const char* name;
        std::function<Bytes()> make;
    };
    // Edits a copy of the raw block and compresses it again, so the stream and its checksum are
    // valid and the refusal has to come from the reader's own checks of offsets and counts.
    auto withRaw = [&](std::function<void(Bytes&)> edit) {
        Bytes r = raw;
        edit(r);
        return chunkAround(r);
    };
    // The good raw block is 3840 + 4 * 40 = 4000 bytes, and several edits miss by the smallest
    // step: 1179 is one below the fixed part, 41 frames need four bytes too many, and a sample
    // section at 2969 would end at 4001. Forty entries would reach 148 + 40 * 140 = 5748. The
    // largest unsigned values stand for -1 when read as signed.
    const Case cases[] = {
        {"raw size 2^31 - 1", [&] { Bytes b = good; put32(b, 12, 0x7FFFFFFF); return b; }},
        {"raw size below the fixed part", [&] { Bytes b = good; put32(b, 12, 1179); return b; }},
        // The reader leaves 12 bytes of room past the declared size; 13 short is too small.
        {"raw size too small for the stream", [&] { Bytes b = good; put32(b, 12, u32(b.data() + 12) - 13); return b; }},
        {"compressed size past the input", [&] { Bytes b = good; put32(b, 16, u32(b.data() + 16) + 1); return b; }},
        {"compressed size 0xFFFFFFFF", [&] { Bytes b = good; put32(b, 16, 0xFFFFFFFF); return b; }},
        {"parameter count -1", [&] { return withRaw([](Bytes& r) { put32(r, 144, 0xFFFFFFFF); }); }},
        {"frame count -1", [&] { return withRaw([](Bytes& r) { put32(r, 2808 + 1028, 0xFFFFFFFF); }); }},
        {"frames past the block", [&] { return withRaw([](Bytes& r) { put32(r, 2808 + 1028, 41); }); }},
        {"entries past the block", [&] { return withRaw([](Bytes& r) { put32(r, 144, 40); }); }},
        {"sample section past the block", [&] { return withRaw([&](Bytes& r) { put32(r, 136, uint32_t(r.size() - 1031)); }); }},
        {"negative parameter offset", [&] { return withRaw([](Bytes& r) { put32(r, 132, 0x80000000); }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImpulseDataBlock block;
        // Loads the good chunk first, so that each refusal is also tested for removing old
        // contents.
        ASSERT_TRUE(block.unpack(good.data(), good.size()));
        EXPECT_FALSE(attempt(c.make(), block));
        expectEmpty(block);
    }

    // Every truncation fails. A flipped bit either fails or changes nothing that is read (the
    // reserved word, the chunk size, a raw size with room to spare, padding bits of the stream):
    // zlib's checksum covers the output, so what passes is the original block.
    for (size_t length = 0; length < good.size(); ++length) {
        CImpulseDataBlock block;
        ASSERT_FALSE(attempt(Bytes(good.begin(), good.begin() + long(length)), block)) << length;
        expectEmpty(block);
    }
    for (size_t bit = 0; bit < good.size() * 8; ++bit) {
        Bytes flipped = good;
        // Walks each byte from its lowest bit up; bit 37, for example, is bit 5 of byte 4, in the
        // reserved word.
        flipped[bit / 8] ^= uint8_t(1u << (bit % 8));
        CImpulseDataBlock block;
        // Both outcomes are allowed, but nothing between them: either the original contents are
        // read or the block is left empty.
        if (attempt(flipped, block)) {
            EXPECT_EQ(block.getSampleName(), "x.wav") << bit;
            EXPECT_EQ(block.getParameterCount(), 19) << bit;
            ASSERT_EQ(block.getFrameCount(), 40) << bit;
        } else {
            expectEmpty(block);
        }
    }
}
