// The caret's blink phases and the count of quick clicks; the composition's text as an input
// method's callbacks change it and hand its characters over.
#include "platform/gui/textfield/PreeditText.h"
#include "platform/gui/textfield/TextFieldTiming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/window/InputTranslator.h"

namespace timingtest {

TEST(CaretBlink, IsOnThenOffForAHalfPeriodEachFromItsRestart)
{
    gui::CaretBlink blink;
    blink.restart(1000);
    const struct {
        int64_t now;
        bool visible;
        int64_t untilChange;
    } rows[] = {
        {1000, true, 530}, {1529, true, 1}, {1530, false, 530}, {2059, false, 1},
        {2060, true, 530}, {2100, true, 490}, {2590, false, 530}, {999, true, 531},  // a clock before the restart
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.now);
        EXPECT_EQ(blink.visible(row.now), row.visible);
        EXPECT_EQ(blink.untilChange(row.now), row.untilChange);
    }
    // A restart while off turns it on at once.
    blink.restart(1600);
    EXPECT_TRUE(blink.visible(1600));
    EXPECT_FALSE(blink.visible(2130));
}

TEST(ClickCounter, CountsQuickClicksAtOneSpotUpToThree)
{
    const uint64_t quick = gui::InputTranslator::kDoubleClickMs;
    const int near = gui::InputTranslator::kDoubleClickDistance;
    const struct {
        const char* what;
        uint64_t time;
        int x, y;
        int count;
    } rows[] = {
        {"first", 1000, 10, 5, 1},
        {"second in time", 1000 + quick, 10 + near, 5, 2},
        {"third", 1000 + quick + 100, 10, 5 - near, 3},
        {"a fourth starts again", 1000 + quick + 200, 10, 5, 1},
        {"too slow", 1000 + 2 * quick + 201, 10, 5, 1},
        {"too far", 1000 + 2 * quick + 250, 10 + near + 1, 5, 1},
        {"a clock that went back", 100, 11 + near, 5, 1},
        {"then quick again", 150, 11 + near, 5, 2},
    };
    gui::ClickCounter counter;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(counter.press(row.time, row.x, row.y), row.count);
    }
}

TEST(PreeditText, TakesTheMethodsChangesInCharactersAndCountsUnits)
{
    gui::PreeditText text;
    const struct {
        const char* what;
        int first, length;
        std::u32string with;
        int caret;
        std::u16string units;
        int unitCaret;
    } rows[] = {
        {"insert", 0, 0, U"ka", 2, u"ka", 2},
        {"replace the run with its kana", 0, 2, U"\u304B", 1, u"\u304B", 1},
        {"append a character beyond the basic plane", 1, 0, U"\U00020B9F", 2, u"\u304B\U00020B9F", 3},
        {"the caret inside, before the pair", 0, 0, U"", 1, u"\u304B\U00020B9F", 1},
        {"a change past the end is clipped", 5, 3, U"x", 9, u"\u304B\U00020B9Fx", 4},
        {"delete the first character only", 0, 1, U"", 0, u"\U00020B9Fx", 0},
        {"a character that is no code point", 2, 0, U"\x110000", 3, u"\U00020B9Fx\uFFFD", 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        text.draw(row.first, row.length, row.with, row.caret);
        EXPECT_EQ(text.units(), row.units);
        EXPECT_EQ(text.unitCaret(), row.unitCaret);
    }
    text.setCaret(-4);
    EXPECT_EQ(text.caret(), 0);
    text.clear();
    EXPECT_EQ(text.units(), u"");
    EXPECT_EQ(text.length(), 0);
}


TEST(PreeditText, ReadsTheInputMethodsWideAndMultiByteCharacters)
{
    const wchar_t wide[] = {L'k', wchar_t(0x304B), wchar_t(0x20B9F)};
    EXPECT_EQ(gui::charactersOfWide(wide, 3), U"k\u304B\U00020B9F");
    EXPECT_EQ(gui::charactersOfWide(wide, 1), U"k");
    EXPECT_EQ(gui::charactersOfWide(nullptr, 3), U"");  // a deletion's draw carries no text
    EXPECT_EQ(gui::charactersOfMultiByte("\xE3\x81\x8B\xF0\xA0\xAE\x9F!"), U"\u304B\U00020B9F!");
    EXPECT_EQ(gui::charactersOfMultiByte("plain"), U"plain");
    EXPECT_EQ(gui::charactersOfMultiByte(nullptr), U"");
}

}  // namespace timingtest
