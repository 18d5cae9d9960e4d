// Icon glyphs: the UTF-8 forms of code points up to the six-byte form, the six-dot grip at its
// centres and where it ends, and a pictogram of the icon font centred in its rectangle with the
// caller's font and size selected again.
#include "source/editor/IconGlyph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/Merra_CFontDesc.h"
#include "source/editor/EditorFonts.h"
#include "support/DisplayCanvas.h"
#include "support/FilmStripPng.h"

namespace iconglyphtest {

namespace {

using Merra::CColor;
using Merra::CRect;

const CColor kBlack(0, 0, 0, 255);
const CColor kInk(0, 255, 0, 255);

bool isInk(const CColor& c) { return c.green > 40; }

std::string hexBytes(uint32_t codePoint)
{
    char text[Merra::kMaxGlyphBytes + 1];
    const int32_t count = Merra::encodeGlyphUtf8(codePoint, text);
    std::string hex;
    for (int32_t i = 0; i < count; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", unsigned(uint8_t(text[i])));
        hex += byte;
    }
    EXPECT_EQ(text[count], '\0');
    return hex;
}

TEST(IconGlyph, CodePointsEncodeAsUtf8UpToTheSixByteForm)
{
    struct Row {
        uint32_t codePoint;
        const char* bytes;
    };
    const Row rows[] = {
        {0x41, "41"},
        {0x7F, "7F"},
        {0x80, "C2 80"},
        {0x7FF, "DF BF"},
        {0x2795, "E2 9E 95"},
        {0xE73E, "EE 9C BE"},
        {0x1F50D, "F0 9F 94 8D"},
        {0x1FFFFF, "F7 BF BF BF"},
        {0x200000, "F8 88 80 80 80"},
        {0x4000000, "FC 84 80 80 80 80"},
        {0x7FFFFFFF, "FD BF BF BF BF BF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.codePoint);
        EXPECT_EQ(hexBytes(row.codePoint), row.bytes);
    }
}

TEST(IconGlyph, TheGripIsSixDotsInTheFontColourAndEndsAtFourFifthsOfTheSize)
{
    displaytest::AggCanvas canvas(80, 40);
    canvas.paint(kBlack);
    Merra::CDrawContext* context = canvas.context();
    context->setFontColor(kInk);
    // Size 40 in a rectangle 20 high: the grip's square starts 10 above the rectangle, its width
    // is 32 and the dots are 4 across.
    const CRect rect(10, 10, 60, 30);
    EXPECT_EQ(Merra::drawIconGlyph(context, rect, 40.0f, Merra::kGripGlyph, true), 42);

    const double columns[] = {10 + 0.33 * 32, 10 + 0.66 * 32};
    const double rows[] = {10, 20, 30};
    for (const double y : rows) {
        for (const double x : columns) {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            EXPECT_TRUE(testsupport::colourNear(canvas.at(int(x), int(y)), kInk, 40)) << testsupport::colourText(canvas.at(int(x), int(y)));
        }
    }
    // Between the dots and outside the grip nothing is drawn.
    for (const auto& [x, y] : {std::pair<int, int>{26, 15}, {26, 25}, {20, 15}, {15, 20}, {45, 20}, {20, 36}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        EXPECT_EQ(testsupport::colourText(canvas.at(x, y)), testsupport::colourText(kBlack));
    }
    int inked = 0;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            inked += isInk(canvas.at(x, y)) ? 1 : 0;
    // Six dots of diameter 4: about 6 x 12.6 pixels of coverage.
    EXPECT_GT(inked, 6 * 6);
    EXPECT_LT(inked, 6 * 25);
}

TEST(IconGlyph, APictogramComesCentredFromTheIconFontAndTheCallersFontReturns)
{
    const CRect rect(0, 0, 80, 40);
    displaytest::AggCanvas drawn(80, 40);
    drawn.paint(kBlack);
    Merra::CDrawContext* context = drawn.context();
    context->setFontColor(kInk);
    context->setFont(&Merra::kFontRoboto, 17.0, 0);
    const int32_t end = Merra::drawIconGlyph(context, rect, 24.0f, 0x2795, true);
    EXPECT_EQ(context->getFont(), &Merra::kFontRoboto);
    EXPECT_DOUBLE_EQ(context->getFontSize(), 17.0);
    char text[Merra::kMaxGlyphBytes + 1];
    Merra::encodeGlyphUtf8(0x2795, text);
    EXPECT_EQ(end, int32_t(context->getStringWidth(text))) << "the width in the restored font";

    // The same text in the icon font drawn directly gives the same pixels.
    displaytest::AggCanvas direct(80, 40);
    direct.paint(kBlack);
    direct.context()->setFontColor(kInk);
    direct.context()->setFont(&Merra::getIconFont(), 24.0, 0);
    direct.context()->drawString(text, rect, true, Merra::kCenterText);
    int left = 80, right = -1, top = 40, bottom = -1, differing = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 80; ++x) {
            differing += testsupport::colourText(drawn.at(x, y)) != testsupport::colourText(direct.at(x, y)) ? 1 : 0;
            if (isInk(drawn.at(x, y)))
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    EXPECT_EQ(differing, 0);
    ASSERT_GE(right, left) << "the plus left ink";
    // Centred within the rounding of the glyph's own metrics.
    EXPECT_NEAR((left + right) / 2.0, 40.0, 3.0);
    EXPECT_NEAR((top + bottom) / 2.0, 20.0, 4.0);
    // The font's heavy plus is cut out of a disc: empty at the crossing, ink between the arms.
    const int cx = (left + right) / 2, cy = (top + bottom) / 2;
    EXPECT_FALSE(isInk(drawn.at(cx, cy)));
    EXPECT_TRUE(isInk(drawn.at(cx - 5, cy - 5)));
    EXPECT_TRUE(isInk(drawn.at(cx + 5, cy + 5)));
    EXPECT_FALSE(isInk(drawn.at(left + 1, top + 1))) << "a round outline leaves its corners empty";
}

}  // namespace

}  // namespace iconglyphtest
