/*
 * Checks the fixed-capacity strings of Core and the conversions between UTF-8 and UTF-16. The
 * string tests fill a buffer to its limit and look at the bytes behind the text, since set,
 * append_format and replace_all must cut a result and keep it terminated. The conversion tests
 * either pass a null destination, and then release the returned text with free_converted_text, or
 * pass their own buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CORE/CString.h"

namespace {

TEST(CStringTest, SetKeepsCapacityMinusOneBytesAndZeroFillsTheRest)
{
    Core::CStringBufferd<64> text;
    text.set(std::string(63, 'x').c_str());
    EXPECT_EQ(std::string(text.get()), std::string(63, 'x'));

    text.set(std::string(64, 'y').c_str());
    EXPECT_EQ(std::string(text.get()), std::string(63, 'y')) << "one byte more loses the last byte";

    // The buffer was full before, so any byte left over from the longer text would show up in the
    // loop below.
    text.set("ab");
    EXPECT_STREQ(text.get(), "ab");
    const char* bytes = text.get();
    for (int i = 2; i < 64; ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

TEST(CStringTest, CompareLooksOnlyAtTheHeldSpan)
{
    Core::CStringBufferd<64> text;
    const std::string prefix(63, 'k');
    text.set(prefix.c_str());
    // The text fills all 63 usable bytes, so the extra characters lie past the compared span and
    // the result is still equal.
    EXPECT_EQ(text.compare((prefix + "anything").c_str()), 0);

    Core::CStringBufferd<64> small;
    small.set("abc");
    EXPECT_EQ(small.compare("abc"), 0);
    EXPECT_LT(small.compare("abd"), 0);
    EXPECT_GT(small.compare("ab"), 0);
    // Unsigned bytes: 0xE9 sorts after 'z'.
    EXPECT_LT(small.compare("\xE9"), 0);
}

TEST(CStringTest, CopyToPadsWithZeros)
{
    Core::CStringBufferd<16> text;
    text.set("hi");
    char destination[16];
    // The filler makes sure that the zeros found later come from copy_to.
    std::memset(destination, 'Z', sizeof destination);
    text.copy_to(destination);
    EXPECT_STREQ(destination, "hi");
    for (int i = 2; i < 16; ++i)
        ASSERT_EQ(destination[i], 0);
}

TEST(CStringTest, CaseChangesOnlyAsciiLetters)
{
    Core::CStringBufferd<64> text;
    // The literal is split because a hex escape takes in every hex digit that follows, here the 1.
    // The two bytes 0xC3 0xA9 must pass both case changes untouched.
    text.set("a\xC3\xA9" "1z");
    text.make_upper();
    EXPECT_STREQ(text.get(), "A\xC3\xA9" "1Z");
    text.make_lower();
    EXPECT_STREQ(text.get(), "a\xC3\xA9" "1z");
}

TEST(CStringTest, AppendFormatStaysInsideTheBuffer)
{
    Core::CStringBufferd<16> text;
    text.set("id_");
    text.append_format("%02d_%s", 7, "x");
    EXPECT_STREQ(text.get(), "id_07_x");
    // Seven characters are held and 15 fit, so just the first eight of the sixteen digits are
    // added.
    text.append_format("%s", "0123456789abcdef");
    EXPECT_EQ(std::strlen(text.get()), 15u) << "a result that does not fit is cut";
    EXPECT_STREQ(text.get(), "id_07_x01234567");
}

TEST(CStringTest, StringOverCallerBufferWritesOnlyThere)
{
    char storage[8];
    std::memset(storage, 'Q', sizeof storage);
    // The stated capacity of 6 is smaller than the array, so five characters and the terminator
    // fit and the last two bytes act as guards.
    Core::CString text(storage, 6);
    text.set("abcdefgh");
    EXPECT_STREQ(text.get(), "abcde");
    EXPECT_EQ(storage[6], 'Q');
    EXPECT_EQ(storage[7], 'Q');
}

TEST(CStringTest, ReplaceAllCutsAtCapacity)
{
    char buffer[8] = {};
    Core::CString text(buffer, sizeof buffer);
    text.set("abc");
    // The full result would have 10 characters; 7 fit, so one X more and the final c are lost. A
    // cut still counts as success.
    EXPECT_TRUE(text.replace_all("b", "XXXXXXXX"));
    EXPECT_STREQ(text.get(), "aXXXXXX");
    EXPECT_EQ(buffer[7], 0);
}

TEST(CStringTest, ReplaceAllRepeatsFromTheStart)
{
    Core::CStringBufferd<64> text;
    text.set("Osc %i Level %i");
    EXPECT_TRUE(text.replace_all("%i", ""));
    EXPECT_STREQ(text.get(), "Osc  Level ");
    // Every replacement creates a new match: aaab becomes aab, then ab, then b. A single pass
    // would stop at aab.
    text.set("aaab");
    EXPECT_TRUE(text.replace_all("ab", "b"));
    EXPECT_STREQ(text.get(), "b");
}

TEST(CStringTest, ReplaceAllRefusesEndlessReplacements)
{
    Core::CStringBufferd<16> text;
    text.set("abc");
    char before[16];
    std::memcpy(before, text.get(), sizeof before);
    // An empty search text, or a replacement that contains the search text, would match again
    // forever. Both are refused with the buffer unchanged, while replacing a text by itself is
    // accepted.
    EXPECT_FALSE(text.replace_all("", "x"));
    EXPECT_FALSE(text.replace_all("b", "bb"));
    EXPECT_TRUE(text.replace_all("b", "b"));
    EXPECT_EQ(std::memcmp(text.get(), before, sizeof before), 0);
}

// --- conversions -----------------------------------------------------------------------------

std::u16string wide(const char16_t* text) { return std::u16string(text); }

TEST(CStringConversionTest, EmptyTextAllocatesOneTerminator)
{
    // With a null destination the result is allocated, even for an empty text, so it has to be
    // released.
    char16_t* converted = Core::utf8_to_wide("", nullptr, -1);
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted[0], 0);
    Core::free_converted_text(converted);
}

TEST(CStringConversionTest, DecodesTwoByteSequences)
{
    char16_t* converted = Core::utf8_to_wide("Gr\xC3\xBC\xC3\x9F" "e", nullptr, -1);
    EXPECT_EQ(wide(converted), u"Gr\u00FC\u00DFe");
    EXPECT_EQ(wide(converted).size(), 5u);
    Core::free_converted_text(converted);
}

TEST(CStringConversionTest, SkipsStrayContinuationBytes)
{
    char16_t* converted = Core::utf8_to_wide("\x80\xC3\xA9", nullptr, -1);
    EXPECT_EQ(wide(converted), u"\u00E9");
    Core::free_converted_text(converted);
}

TEST(CStringConversionTest, SequenceCutByTheTerminatorStopsThere)
{
    // Three-byte lead followed by only one continuation byte, then the end.
    char16_t* converted = Core::utf8_to_wide("a\xE2\x82", nullptr, -1);
    // The value of unit 1, which stands for the cut sequence, is deliberately not checked.
    EXPECT_EQ(converted[0], u'a');
    EXPECT_EQ(converted[2], 0) << "one unit for the cut sequence, then the terminator";
    Core::free_converted_text(converted);
}

TEST(CStringConversionTest, AsciiWithCountConvertsExactlyThoseBytes)
{
    // The filler shows exactly which units are written: three converted, the fourth untouched.
    char16_t destination[8];
    for (char16_t& unit : destination)
        unit = u'#';
    Core::utf8_to_wide("abcdef", destination, 3);
    EXPECT_EQ(destination[0], u'a');
    EXPECT_EQ(destination[2], u'c');
    EXPECT_EQ(destination[3], u'#') << "no terminator among the converted bytes";
}

TEST(CStringConversionTest, RoundTripThroughUtf16)
{
    // The samples cover sequences of one, two and three bytes.
    const char* samples[] = {"plain", "Gr\xC3\xBC\xC3\x9F" "e", "\xE2\x82\xAC 20", "C:/Daten/\xC3\xA4.wav"};
    for (const char* sample : samples) {
        SCOPED_TRACE(sample);
        char16_t* converted = Core::utf8_to_wide(sample, nullptr, -1);
        char* back = Core::wide_to_utf8(converted, nullptr);
        EXPECT_STREQ(back, sample);
        Core::free_converted_text(back);
        Core::free_converted_text(converted);
    }
}

TEST(CStringConversionTest, WideToUtf8EncodesSurrogatePairsAndReplacesLoneOnes)
{
    // 0x1F3B9 - 0x10000 = 0xF3B9; its upper ten bits, 0x3C, give 0xD83C and its lower ten, 0x3B9,
    // give 0xDFB9.
    const char16_t pair[] = {0xD83C, 0xDFB9, 0};  // U+1F3B9, musical keyboard
    char* encoded = Core::wide_to_utf8(pair, nullptr);
    EXPECT_STREQ(encoded, "\xF0\x9F\x8E\xB9");
    Core::free_converted_text(encoded);

    // A low surrogate without a high one before it becomes U+FFFD, the bytes EF BF BD. The call
    // returns the caller's buffer, so nothing is released here.
    const char16_t lone[] = {u'a', 0xDC00, u'b', 0};
    char buffer[16];
    EXPECT_EQ(Core::wide_to_utf8(lone, buffer), buffer);
    EXPECT_STREQ(buffer, "a\xEF\xBF\xBD" "b");
}

}  // namespace
