// The field's pixels on the CPU canvas: back colour, text ink in its colour and alignment, the
// selection's highlight with white ink, the caret, the scroll that keeps the caret in view and
// a password drawn as its mask.
#include "platform/gui/textfield/TextFieldPainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/BuiltinResource.h"

using gui::TextFieldBuffer;
using gui::TextFieldPainter;

namespace {

gui::TextFieldRequest look(gui::TextFieldAlignment alignment = gui::kTextLeft, bool password = false)
{
    static const std::string font = testsupport::builtinResource(Ostra::BuiltinArchive::kFonts, "arialbd.ttf");
    gui::TextFieldRequest request;
    request.alignment = alignment;
    request.password = password;
    request.fontHeight = 17;
    request.textColour = {0, 0, 0};
    request.backColour = {255, 255, 0};
    request.fontData = reinterpret_cast<const uint8_t*>(font.data());
    request.fontBytes = font.size();
    return request;
}

constexpr int kFieldWidth = 120, kFieldHeight = 18;

struct Columns {
    int firstInk = -1, lastInk = -1;    // columns holding dark pixels
    int firstLit = -1, lastLit = -1;    // columns holding the highlight
    int whiteInLit = 0;
};

Columns scan(const TextFieldPainter& painter)
{
    Columns c;
    const gui::TextFieldColour h = TextFieldPainter::kHighlight;
    for (int x = 0; x < kFieldWidth; ++x)
        for (int y = 0; y < kFieldHeight; ++y) {
            const uint8_t* p = painter.pixels() + size_t(y) * size_t(painter.stride()) + size_t(x) * 4;
            if (p[0] < 80 && p[1] < 80 && p[2] < 80) {
                c.lastInk = x;
                if (c.firstInk < 0)
                    c.firstInk = x;
            }
            if (p[0] == h.red && p[1] == h.green && p[2] == h.blue) {
                c.lastLit = x;
                if (c.firstLit < 0)
                    c.firstLit = x;
            }
            if (p[0] > 240 && p[1] > 240 && p[2] > 240)
                ++c.whiteInLit;
        }
    return c;
}

}  // namespace

TEST(TextFieldPainter, DrawsTheTextAlignedWithItsCaret)
{
    struct Row {
        const char* name;
        gui::TextFieldAlignment alignment;
        int minFirst, maxFirst, minLast, maxLast;
    };
    const Row rows[] = {
        {"left", gui::kTextLeft, 0, 2, 20, 60},
        {"centre", gui::kTextCentre, 30, 55, 60, 90},
        {"right", gui::kTextRight, 60, 100, 119, 119},  // the caret sits in the last column
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TextFieldPainter painter(look(row.alignment));
        TextFieldBuffer buffer;
        buffer.setText(u"alpha");
        buffer.end(false);
        ASSERT_TRUE(painter.paint(buffer, kFieldWidth, kFieldHeight, true));
        const Columns c = scan(painter);
        EXPECT_GE(c.firstInk, row.minFirst);
        EXPECT_LE(c.firstInk, row.maxFirst);
        EXPECT_GE(c.lastInk, row.minLast);
        EXPECT_LE(c.lastInk, row.maxLast);
        EXPECT_EQ(c.firstLit, -1);
        // The caret is the last ink column, at the text's end.
        EXPECT_NEAR(painter.caretX(5), c.lastInk, 1.0);
        const uint8_t* corner = painter.pixels();
        EXPECT_EQ(corner[0], 255);
        EXPECT_EQ(corner[1], 255);
        EXPECT_EQ(corner[2], 0);
    }
}

TEST(TextFieldPainter, TheSelectionIsHighlightedWithWhiteInkAndTheCaretHides)
{
    TextFieldPainter painter(look());
    TextFieldBuffer buffer;
    buffer.setText(u"alpha beta");
    buffer.select(6, 10);
    ASSERT_TRUE(painter.paint(buffer, kFieldWidth, kFieldHeight, true));
    const Columns c = scan(painter);
    EXPECT_NEAR(c.firstLit, painter.caretX(6), 1.0);
    EXPECT_NEAR(c.lastLit + 1, painter.caretX(10), 1.0);
    // Dark ink only left of the selection ("alpha "), white ink inside it.
    EXPECT_LT(c.lastInk, c.firstLit);
    EXPECT_GT(c.whiteInLit, 20);
    // A click maps back to the nearest boundary.
    EXPECT_EQ(painter.indexAt(int(painter.caretX(6)) + 1), 6);
    EXPECT_EQ(painter.indexAt(-20), 0);
    EXPECT_EQ(painter.indexAt(500), 10);
}

TEST(TextFieldPainter, ALongTextScrollsToKeepTheCaretInView)
{
    TextFieldPainter painter(look());
    TextFieldBuffer buffer;
    buffer.setText(std::u16string(60, u'w'));
    buffer.end(false);
    ASSERT_TRUE(painter.paint(buffer, kFieldWidth, kFieldHeight, true));
    EXPECT_NEAR(painter.caretX(60), kFieldWidth - 1, 0.5);
    EXPECT_LT(painter.caretX(0), -200.0f);
    buffer.home(false);
    ASSERT_TRUE(painter.paint(buffer, kFieldWidth, kFieldHeight, true));
    EXPECT_FLOAT_EQ(painter.caretX(0), 0.0f);
}

TEST(TextFieldPainter, APasswordDrawsOneMaskPerCharacter)
{
    TextFieldBuffer secret, stars;
    secret.setText(u"s\U0001F600cret");  // six characters, seven units
    stars.setText(u"******");
    TextFieldPainter masked(look(gui::kTextLeft, true)), plain(look());
    ASSERT_TRUE(masked.paint(secret, kFieldWidth, kFieldHeight, false));
    ASSERT_TRUE(plain.paint(stars, kFieldWidth, kFieldHeight, false));
    const size_t bytes = size_t(masked.stride()) * kFieldHeight;
    EXPECT_TRUE(std::equal(masked.pixels(), masked.pixels() + bytes, plain.pixels()));
    // The caret after the pair lands after the second mask.
    EXPECT_FLOAT_EQ(masked.caretX(3), plain.caretX(2));
}

TEST(TextFieldPainter, TheCompositionShowsAtTheCaretUnderlinedAndHidesTheSelection)
{
    TextFieldPainter painter(look());
    TextFieldBuffer plain, composing;
    plain.setText(u"abXYcd");
    plain.moveTo(3, false);  // the caret after "abX"
    composing.setText(u"abcd");
    composing.select(0, 2);  // the selection, replaced on commit, stays hidden meanwhile
    composing.setPreedit(u"XY", 1);
    ASSERT_TRUE(painter.paint(plain, kFieldWidth, kFieldHeight, true));
    const std::vector<uint8_t> expected(painter.pixels(), painter.pixels() + size_t(painter.stride()) * kFieldHeight);
    const float left = painter.caretX(2), right = painter.caretX(4);
    ASSERT_TRUE(painter.paint(composing, kFieldWidth, kFieldHeight, true));
    const Columns c = scan(painter);
    EXPECT_EQ(c.firstLit, -1);
    // The same pixels as the whole text with its caret inside the composition, but for the
    // underline under "XY" in the bottom rows.
    int underlined = 0, otherwise = 0;
    for (int y = 0; y < kFieldHeight; ++y)
        for (int x = 0; x < kFieldWidth; ++x) {
            const size_t at = size_t(y) * size_t(painter.stride()) + size_t(x) * 4;
            if (std::equal(expected.begin() + long(at), expected.begin() + long(at) + 3, painter.pixels() + at))
                continue;
            const bool underline = y == kFieldHeight - 2 && x >= int(left) && x < int(right) + 1;
            (underline ? underlined : otherwise) += 1;
            EXPECT_LT(painter.pixels()[at], 80);  // ink
        }
    EXPECT_GE(underlined, int(right - left) - 3);
    EXPECT_EQ(otherwise, 0);
    // Clicks on it map to the caret of the text; characters map to where they start.
    EXPECT_EQ(painter.indexAt(int(right) + 1), 2);
    EXPECT_EQ(painter.characterAt(int(painter.caretX(2)) + 1), 2);  // over "X": the caret's place
    EXPECT_EQ(painter.characterAt(1), 0);                           // over "a"
    EXPECT_EQ(painter.characterAt(int(right) + 2), 2);              // over "c", after the composition
    ASSERT_TRUE(painter.paint(plain, kFieldWidth, kFieldHeight, true));
    EXPECT_EQ(painter.characterAt(int((painter.caretX(2) + painter.caretX(3)) / 2)), 2);
    EXPECT_EQ(painter.characterAt(-5), 0);
    EXPECT_EQ(painter.characterAt(500), 5);
}
