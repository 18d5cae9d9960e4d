/*
 * Tests the blob format of Core: a 16-byte header with a tag, the header length, the expanded size
 * and the content length, followed by the content. compress_blob works inside the caller's buffer
 * and updates its length, and expand_blob reverses it into a second buffer. BlobReader delivers
 * the same bytes in pieces and gives its verdict in finish. The helpers build headers by hand and
 * produce data of a known compressibility, so that tests can reach exact limits.
 */
#include "CORE/CompressedBlob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>
#include <zlib.h>

namespace {

// Puts the value together byte by byte, so the check demands little-endian storage whatever the
// host uses. Each byte is widened before the shift, since shifting a promoted int by 24 could
// reach its sign bit.
uint32_t u32At(const std::vector<uint8_t>& bytes, size_t offset)
{
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

// Makes the header only; a caller that wants content appends it.
std::vector<uint8_t> header(const char* magic, uint32_t headerLength, uint32_t size, uint32_t contentLength)
{
    std::vector<uint8_t> bytes(16);
    std::memcpy(bytes.data(), magic, 4);
    for (int i = 0; i < 4; ++i) {
        bytes[4 + i] = static_cast<uint8_t>(headerLength >> (8 * i));
        bytes[8 + i] = static_cast<uint8_t>(size >> (8 * i));
        bytes[12 + i] = static_cast<uint8_t>(contentLength >> (8 * i));
    }
    return bytes;
}

// Seeded noise (which zlib cannot shrink) followed by zeros (which it can).
std::vector<uint8_t> noiseThenZeros(uint32_t seed, size_t noise, size_t zeros)
{
    // The same seed gives the same bytes on each call, which lets a test rebuild its input after
    // compress_blob has overwritten it.
    std::mt19937 generator(seed);
    std::vector<uint8_t> data(noise + zeros, 0);
    for (size_t i = 0; i < noise; ++i)
        data[i] = static_cast<uint8_t>(generator());
    return data;
}

}  // namespace

TEST(CompressedBlob, CompressesInPlaceAndExpands)
{
    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i % 10);
    const std::vector<uint8_t> original = data;
    uint32_t length = static_cast<uint32_t>(data.size());
    // The returned pointer is the input itself: the blob replaces the data in the same buffer.
    EXPECT_EQ(Core::compress_blob(data.data(), length), data.data());
    ASSERT_LT(length, 1000u);
    EXPECT_EQ(std::memcmp(data.data(), "ZROC", 4), 0);
    EXPECT_EQ(u32At(data, 4), 16u);
    EXPECT_EQ(u32At(data, 8), 1000u);
    EXPECT_EQ(u32At(data, 12), length - 16);
    EXPECT_EQ(Core::blob_uncompressed_size(data.data()), 1000u);

    std::vector<uint8_t> expanded(1000);
    uint32_t expandedLength = 1000;
    // The second argument counts the content without the 16-byte header.
    EXPECT_EQ(Core::expand_blob(data.data(), length - 16, expanded.data(), expandedLength), 0);
    EXPECT_EQ(expandedLength, 1000u);
    EXPECT_EQ(expanded, original);
}

TEST(CompressedBlob, ReplacesOnlyWhenNotLonger)
{
    // Twelve bytes are fewer than the header alone, so no blob can be short enough to replace
    // them.
    uint8_t small[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    uint32_t length = sizeof small;
    Core::compress_blob(small, length);
    EXPECT_EQ(length, 12u);
    EXPECT_EQ(small[0], 1);

    std::vector<uint8_t> noise = noiseThenZeros(3, 400, 0);
    const std::vector<uint8_t> kept = noise;
    length = 400;
    Core::compress_blob(noise.data(), length);
    EXPECT_EQ(length, 400u);
    EXPECT_EQ(noise, kept);

    // Find an input whose blob is exactly as long as the input: it is replaced.
    bool found = false;
    // Each further zero makes the input one byte longer while the packed form hardly grows, so at
    // some count the input catches up with the blob's length.
    for (size_t zeros = 0; zeros < 200 && !found; ++zeros) {
        std::vector<uint8_t> data = noiseThenZeros(7, 200, zeros);
        uLongf packed = compressBound(static_cast<uLong>(data.size()));
        std::vector<uint8_t> probe(packed);
        // The probe predicts the blob's length and therefore has to pack the way compress_blob
        // does; with another level the chosen input might not be the exact tie.
        compress2(probe.data(), &packed, data.data(), static_cast<uLong>(data.size()), 9);
        if (16 + packed != data.size())
            continue;
        found = true;
        uint32_t exact = static_cast<uint32_t>(data.size());
        Core::compress_blob(data.data(), exact);
        EXPECT_EQ(exact, data.size());
        // The length is the same with or without replacement, so only the tag proves that the data
        // was replaced.
        EXPECT_EQ(std::memcmp(data.data(), "ZROC", 4), 0);
    }
    EXPECT_TRUE(found) << "no input of exactly the blob's length among the candidates";
}

TEST(CompressedBlob, HeaderRecognition)
{
    // "ZROC" marks zlib content and "zroc" stored content; any other tag, or a header length other
    // than 16, gives size 0.
    EXPECT_EQ(Core::blob_uncompressed_size(header("ZROC", 16, 77, 5).data()), 77u);
    EXPECT_EQ(Core::blob_uncompressed_size(header("zroc", 16, 10, 10).data()), 10u);
    EXPECT_EQ(Core::blob_uncompressed_size(header("ZROC", 20, 77, 5).data()), 0u);
    EXPECT_EQ(Core::blob_uncompressed_size(header("core", 16, 77, 5).data()), 0u);

    uint8_t destination[8] = {};
    uint32_t length = sizeof destination;
    // The temporary header lives until the whole statement ends, so its data pointer is valid
    // during the call.
    EXPECT_EQ(Core::expand_blob(header("ZROc", 16, 4, 4).data(), 0, destination, length), Z_DATA_ERROR);
    EXPECT_EQ(Core::expand_blob(header("ZROC", 12, 4, 4).data(), 0, destination, length), Z_DATA_ERROR);
}

TEST(CompressedBlob, StoredContent)
{
    std::vector<uint8_t> blob = header("zroc", 16, 10, 10);
    for (uint8_t i = 0; i < 10; ++i)
        blob.push_back(static_cast<uint8_t>('0' + i));
    std::vector<uint8_t> destination(64, 0xEE);
    uint32_t length = 64;
    EXPECT_EQ(Core::expand_blob(blob.data(), 10, destination.data(), length), 0);
    // Stored content leaves the length at the buffer's 64 and does not lower it to the 10 bytes
    // copied; zlib content does report the bytes produced.
    EXPECT_EQ(length, 64u);
    EXPECT_EQ(std::memcmp(destination.data(), "0123456789", 10), 0);
    EXPECT_EQ(destination[10], 0xEE);

    // Stored bytes beyond what the caller holds are never read.
    length = 64;
    // The header states 10 bytes, but the caller says that only 6 are there.
    EXPECT_EQ(Core::expand_blob(blob.data(), 6, destination.data(), length), Z_DATA_ERROR);
}

TEST(CompressedBlob, DamagedOrTooSmall)
{
    std::vector<uint8_t> data(500, 'q');
    uint32_t length = 500;
    Core::compress_blob(data.data(), length);
    ASSERT_LT(length, 500u);

    // One byte less than the 500 the header states, so the call must refuse before it expands
    // anything.
    std::vector<uint8_t> destination(499, 0xEE);
    uint32_t destinationLength = 499;
    EXPECT_EQ(Core::expand_blob(data.data(), length - 16, destination.data(), destinationLength), Z_BUF_ERROR);
    EXPECT_EQ(destination, std::vector<uint8_t>(499, 0xEE)) << "nothing is written";

    // A cut stream and a damaged one fail without reading or writing outside their buffers.
    std::vector<uint8_t> cut(data.begin(), data.begin() + length - 4);
    std::vector<uint8_t> out(500);
    destinationLength = 500;
    EXPECT_LT(Core::expand_blob(cut.data(), static_cast<uint32_t>(cut.size() - 16), out.data(), destinationLength), 0);
    std::vector<uint8_t> damaged(data.begin(), data.begin() + length);
    // Offset 18 is the first byte after the 16-byte blob header and the 2-byte zlib header, so the
    // compressed data itself is hit.
    damaged[18] ^= 0xFF;
    destinationLength = 500;
    EXPECT_LT(Core::expand_blob(damaged.data(), length - 16, out.data(), destinationLength), 0);
}

// The reader in pieces agrees with expand_blob into a buffer of the header's size: the same
// bytes, the same verdict, and never more than the header states.
TEST(CompressedBlob, ReaderInPiecesAgreesWithTheWholeExpansion)
{
    std::vector<uint8_t> data = noiseThenZeros(7, 3000, 20000);
    uint32_t length = static_cast<uint32_t>(data.size());
    Core::compress_blob(data.data(), length);
    ASSERT_EQ(std::memcmp(data.data(), "ZROC", 4), 0);
    const std::vector<uint8_t> blob(data.begin(), data.begin() + length);
    const std::vector<uint8_t> original = noiseThenZeros(7, 3000, 20000);

    struct Case {
        const char* name;
        // Written over the size field of an intact blob whose stream really expands to 3000 +
        // 20000 = 23000 bytes. A larger value is accepted; a smaller one, even by one byte, is an
        // error.
        uint32_t statedSize;
        bool cut;  // the stream's last 4 bytes (its check sum) missing
        bool sound;
    };
    const Case cases[] = {
        {"intact", 23000, false, true},
        {"stated_size_larger", 30000, false, true},
        {"stated_size_smaller", 22999, false, false},
        {"stream_cut", 23000, true, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> input = blob;
        // The size field starts at offset 8, lowest byte first.
        for (int i = 0; i < 4; ++i)
            input[8 + i] = static_cast<uint8_t>(row.statedSize >> (8 * i));
        if (row.cut)
            input.resize(input.size() - 4);
        const uint32_t compressed = static_cast<uint32_t>(input.size()) - 16;

        std::vector<uint8_t> whole(row.statedSize);
        uint32_t produced = row.statedSize;
        const bool wholeSound = Core::expand_blob(input.data(), compressed, whole.data(), produced) == 0;
        EXPECT_EQ(wholeSound, row.sound);

        Core::BlobReader reader;
        ASSERT_TRUE(reader.open(input.data(), compressed));
        std::vector<uint8_t> pieces;
        // The piece sizes run 1, 4, 13, 40 and so on, so the borders between reads fall at uneven
        // places in the stream.
        for (uint32_t step = 1;; step = step * 3 + 1) {
            std::vector<uint8_t> piece(step);
            const uint32_t got = reader.read(piece.data(), step);
            pieces.insert(pieces.end(), piece.begin(), piece.begin() + got);
            // A short read is the end signal, for a finished stream as well as for a broken one;
            // only finish tells the two apart.
            if (got < step)
                break;
        }
        EXPECT_LE(pieces.size(), row.statedSize);
        EXPECT_EQ(reader.finish(), row.sound);
        if (row.sound) {
            EXPECT_EQ(pieces, original);
            // With a stated size of 30000 this shows that the length is lowered to the 23000 bytes
            // produced.
            EXPECT_EQ(produced, original.size());
        } else {
            // What came out before the failure must be a true beginning of the original. Both
            // unsound rows state at most 23000 bytes, so the comparison stays within the original.
            EXPECT_TRUE(std::equal(pieces.begin(), pieces.end(), original.begin()));
        }
    }

    Core::BlobReader stored;
    EXPECT_FALSE(stored.open(header("zroc", 16, 4, 4).data(), 4)) << "only zlib content is read in pieces";
}
