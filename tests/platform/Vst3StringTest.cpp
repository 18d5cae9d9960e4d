/*
 * Checks the conversions between UTF-8, UTF-16 and the fixed 128-unit text field, and the reading
 * of a number from UTF-16 text. The recurring concern is the cut: a text that is too long must end
 * on a whole character and keep room for the terminator.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/vst3/Vst3String.h"

namespace {

// Reads up to the terminator, so it also relies on the copy having written one inside the field.
std::u16string field(const vst3::String128 text) { return std::u16string(text); }

TEST(Vst3StringTest, Utf8BecomesAFieldOf128Units)
{
    vst3::String128 text;
    vst3::copyToString128(text, "Stereo In");
    EXPECT_EQ(field(text), u"Stereo In");
    // The literal is split before the "e", since a hex escape takes as many hex digits as follow
    // and would swallow it.
    vst3::copyToString128(text, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
    EXPECT_EQ(field(text), u"Gr\u00FC\u00DFe \u20AC");
    // The cast picks the UTF-8 overload; a bare nullptr would fit the UTF-16 one as well.
    vst3::copyToString128(text, static_cast<const char*>(nullptr));
    EXPECT_EQ(field(text), u"");

    // Longer texts keep their first 127 units, whether they are ASCII or not.
    vst3::copyToString128(text, std::string(300, 'a').c_str());
    EXPECT_EQ(field(text), std::u16string(127, u'a'));
    std::string accents;
    for (int i = 0; i < 200; ++i)
        accents += "\xC3\xA9";
    // The limit counts UTF-16 units and not bytes: 127 accented letters take 254 bytes of the 400
    // given.
    vst3::copyToString128(text, accents.c_str());
    EXPECT_EQ(field(text), std::u16string(127, u'\u00E9'));
}

TEST(Vst3StringTest, Utf16CopiesNeverSplitASurrogatePair)
{
    // Each keyboard takes two units. After 126 letters one unit is left before the terminator, so
    // the pair is dropped; after 125 letters it fills units 126 and 127 exactly.
    std::u16string pairs = std::u16string(126, u'x') + u"\U0001F3B9\U0001F3B9";  // two keyboards
    vst3::String128 text;
    vst3::copyToString128(text, pairs.c_str());
    EXPECT_EQ(field(text), std::u16string(126, u'x')) << "the pair that would be cut goes whole";
    pairs = std::u16string(125, u'x') + u"\U0001F3B9";
    vst3::copyToString128(text, pairs.c_str());
    EXPECT_EQ(field(text), pairs);
}

TEST(Vst3StringTest, Utf16BecomesUtf8CutAtACharacterBoundary)
{
    char buffer[16];
    vst3::copyToUtf8(u"Host \u00E9\u00E9\u00E9\u00E9\u00E9", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Host \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    vst3::copyToUtf8(u"Host \u00E9\u00E9\u00E9\u00E9\u00E9", buffer, 9);
    EXPECT_STREQ(buffer, "Host \xC3\xA9") << "eight bytes hold one accent and half of the next";
    vst3::copyToUtf8(u"\U0001F3B9", buffer, 4);
    EXPECT_STREQ(buffer, "") << "four bytes do not fit in three";

    // A field without a terminator is read for 128 units and no further.
    char16_t unterminated[130];
    for (char16_t& unit : unterminated)
        unit = u'z';
    char wide[512];
    vst3::copyToUtf8(unterminated, wide, sizeof wide);
    // The buffer had room for all 130 units, so it is the field's length that ends the reading.
    EXPECT_EQ(std::string(wide), std::string(128, 'z'));

    buffer[0] = 'q';
    vst3::copyToUtf8(u"x", buffer, 0);
    EXPECT_EQ(buffer[0], 'q') << "no room, nothing written";
    vst3::copyToUtf8(nullptr, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
}

TEST(Vst3StringTest, ScanDoubleReadsTheLeadingNumber)
{
    // Leading blanks and tabs are skipped, but not a no-break space; one sign is allowed, and
    // whatever follows the number is ignored. The decimal mark is the point, so "1,5" reads as 1.
    const struct {
        const char16_t* text;
        bool read;
        double value;
    } cases[] = {
        {u"12.5", true, 12.5},      {u" \t-3", true, -3.0},    {u"+7e2x", true, 700.0},
        {u"1,5", true, 1.0},        {u"0.25\u00B0", true, 0.25}, {u"", false, 0.0},
        {u"x1", false, 0.0},        {u"++1", false, 0.0},      {u"+-1", false, 0.0},
        {u"\u00A01", false, 0.0},   {u".", false, 0.0},
    };
    for (const auto& row : cases) {
        double value = -99.0;
        EXPECT_EQ(vst3::scanDouble(row.text, value), row.read) << row.value;
        // After a refusal the value is left unchecked, so callers should go by the result and not
        // by what the variable holds.
        if (row.read) {
            EXPECT_EQ(value, row.value);
        }
    }
    double value = 0.0;
    EXPECT_FALSE(vst3::scanDouble(nullptr, value));
}

}  // namespace
