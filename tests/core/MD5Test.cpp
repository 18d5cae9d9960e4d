/*
 * Checks the MD5 functions against published digests and against each other. The helpers turn a
 * message or a finished context into hex text, so results compare as strings. Digests taken in one
 * call serve as the reference for contexts fed in pieces, and a context fed from memory serves as
 * the reference for a file on disk. A context has to pass through MD5Init, MD5Update and MD5Final
 * in that order before its digest is read.
 */
#include "CORE/MD5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "support/TestSupport.h"

namespace {

// Hex texts are released with std::free, because unique_ptr's default delete must not be used on
// memory from malloc.
struct FreeText {
    void operator()(char* text) const { std::free(text); }
};
using HexText = std::unique_ptr<char, FreeText>;

// No length is passed on, so the message must not contain a zero byte. A null result becomes an
// empty string, which then fails the comparison instead of crashing.
std::string hexOf(const std::string& message)
{
    HexText text(MD5StringHex(message.c_str()));
    return text ? std::string(text.get()) : std::string();
}

// Reads context.digest, so MD5Final must have run on the context first.
std::string hexOfContext(const MD5Context& context)
{
    HexText text(MD5DigestToHex(context.digest));
    return std::string(text.get());
}

struct Vector {
    const char* name;
    std::string message;
    const char* digest;
};

// The RFC 1321 test suite; the 55- to 65-byte messages put the padding on both sides of a block
// boundary (their digests were computed with an independent MD5 implementation).
const Vector kVectors[] = {
    {"empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"alphabet", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"alphanumeric", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"digits", "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    {"55 bytes", std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
    {"56 bytes", std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
    {"63 bytes", std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
    {"64 bytes", std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
    {"65 bytes", std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
};

TEST(MD5, DigestsMatchTheReferenceSuite)
{
    // Padding needs one marker byte and eight length bytes: 55 + 1 + 8 = 64 still fits one block,
    // while 56 bytes spill into a second.
    for (const Vector& row : kVectors) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(hexOf(row.message), row.digest);
        // The digest takes indices 0 to 31 and the terminator index 32, so index 33 is the first
        // byte that must still hold the fill.
        char out[40];
        std::memset(out, 'x', sizeof(out));
        MD5HexDigest(row.message.c_str(), out);
        EXPECT_EQ(std::string(out), row.digest);
        EXPECT_EQ(out[33], 'x') << "nothing is written after the terminator";
    }
}

TEST(MD5, PiecewiseUpdatesGiveTheDigestOfTheWhole)
{
    std::string message;
    // Yields characters from 'A' to 'u', hence no zero byte that would end the text early in
    // hexOf. The pattern repeats every 53 characters, out of step with the 64-byte blocks.
    for (int i = 0; i < 1000; ++i)
        message += char('A' + (i * 7) % 53);
    const std::string whole = hexOf(message);
    // Piece sizes around the block length, zero included.
    const uint32_t pieces[] = {0, 1, 63, 64, 65, 0, 7, 128, 3, 200};
    MD5Context context;
    MD5Init(&context);
    size_t at = 0;
    // One round of pieces adds up to 531 bytes. In the second round the last piece starts at 862,
    // so std::min cuts its 200 to 138.
    for (size_t p = 0; at < message.size(); ++p) {
        const uint32_t n = uint32_t(std::min<size_t>(pieces[p % std::size(pieces)], message.size() - at));
        MD5Update(&context, message.data() + at, n);
        at += n;
    }
    MD5Final(&context);
    EXPECT_EQ(hexOfContext(context), whole);
}

TEST(MD5, FinalKeepsOnlyTheDigest)
{
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, "abc", 3);
    MD5Final(&context);
    EXPECT_EQ(hexOfContext(context), "900150983cd24fb0d6963f7d28e17f72");
    // Value initialisation zeroes the whole context, which gives the pattern for the cleared
    // fields.
    const MD5Context zero{};
    EXPECT_EQ(std::memcmp(context.state, zero.state, sizeof(zero.state)), 0);
    EXPECT_EQ(std::memcmp(context.count, zero.count, sizeof(zero.count)), 0);
    EXPECT_EQ(std::memcmp(context.buffer, zero.buffer, sizeof(zero.buffer)), 0);

    uint8_t bytes[16];
    MD5String("abc", bytes);
    EXPECT_EQ(std::memcmp(bytes, context.digest, 16), 0);
}

TEST(MD5, FilesAreDigestedWhole)
{
    const auto folder = testsupport::makeTemporaryFolder("quorvel-md5");
    const std::string empty = (folder / "empty.bin").string();
    const std::string big = (folder / "big.bin").string();
    // The temporary stream closes at the end of the statement, so the file exists before it is
    // digested.
    std::ofstream(empty, std::ios::binary).flush();
    // Larger than the 1024-byte reads, with a part read at the end.
    std::string content;
    // 2500 bytes are two full reads and 452 more. The content includes zero bytes, so its
    // reference digest needs MD5Update with a length, not hexOf.
    for (int i = 0; i < 2500; ++i)
        content += char(i * 31);
    std::ofstream(big, std::ios::binary).write(content.data(), std::streamsize(content.size()));

    HexText emptyHex(MD5FileHex(empty.c_str()));
    ASSERT_TRUE(emptyHex);
    EXPECT_STREQ(emptyHex.get(), "d41d8cd98f00b204e9800998ecf8427e");

    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, content.data(), uint32_t(content.size()));
    MD5Final(&context);
    HexText bigHex(MD5FileHex(big.c_str()));
    ASSERT_TRUE(bigHex);
    EXPECT_EQ(std::string(bigHex.get()), hexOfContext(context));

    // A file that cannot be opened gives null, which differs from the digest of an empty file.
    EXPECT_EQ(MD5FileHex((folder / "missing.bin").string().c_str()), nullptr);
    std::filesystem::remove_all(folder);
}

TEST(MD5, WordsAndBytesAreLittleEndian)
{
    // The length argument counts bytes, so 8 covers both words. The second word has its top bit
    // set, which would expose a sign error in the shifts.
    const uint32_t words[2] = {0x04030201, 0xA0B0C0D0};
    uint8_t bytes[8];
    MD5Encode(bytes, words, 8);
    const uint8_t expected[8] = {1, 2, 3, 4, 0xD0, 0xC0, 0xB0, 0xA0};
    EXPECT_EQ(std::memcmp(bytes, expected, 8), 0);
    uint32_t back[2] = {};
    MD5Decode(back, bytes, 8);
    EXPECT_EQ(back[0], words[0]);
    EXPECT_EQ(back[1], words[1]);
}

TEST(MD5DeathTest, LengthsOtherThanWholeWordsStopTheProgram)
{
    uint8_t bytes[8];
    const uint32_t words[2] = {};
    // EXPECT_DEATH runs the call in a child process and matches the pattern against its error
    // output, so rewording the asserted condition breaks this test.
    EXPECT_DEATH(MD5Encode(bytes, words, 6), "nLength % 4 == 0");
}

}  // namespace
