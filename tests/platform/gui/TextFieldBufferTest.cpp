// The one-line field's editing: typing over the selection, the input limit, paste of the first
// line cut to fit, backspace and delete, the caret keys with and without shift, and surrogate
// pairs kept whole.
#include "platform/gui/textfield/TextFieldBuffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using gui::TextFieldBuffer;

namespace {

// "ab😀c": the pair sits at units 2 and 3.
const std::u16string kWithPair = u"ab\U0001F600c";

}  // namespace

// Each row sets a text and a selection, runs one edit on a fresh buffer, then checks the returned
// flag, the text and both ends of the selection.
TEST(TextFieldBuffer, EditsAsAOneLineFieldDoes)
{
    struct Row {
        const char* name;
        std::u16string text;
        // Positions in UTF-16 units. The caret is the end that moves and the anchor the one that
        // stays, so an anchor of 3 with a caret of 1 is a selection made backwards; equal values
        // mean no selection.
        int anchor, caret;
        // Returns what the edit reports as "text changed". The caret moves are wrapped to return
        // false, so their rows check positions and an untouched text.
        std::function<bool(TextFieldBuffer&)> edit;
        bool changed;
        std::u16string after;
        int afterAnchor, afterCaret;
    };
    // In the first row units 1 to 3, "ell", give way to "X" and the caret lands behind it at 2.
    // The paste row stops before the CR, so "XY" goes in at 1 and the caret ends at 1 + 2 = 3. A
    // paste whose first line is empty reports no change.
    const Row rows[] = {
        {"typing replaces the selection", u"hello", 1, 4, [](TextFieldBuffer& b) { return b.type(u"X"); }, true, u"hXo", 2, 2},
        {"backspace removes the character before", u"abc", 2, 2, [](TextFieldBuffer& b) { return b.backspace(); }, true, u"ac", 1, 1},
        {"backspace at the start does nothing", u"abc", 0, 0, [](TextFieldBuffer& b) { return b.backspace(); }, false, u"abc", 0, 0},
        {"backspace removes a whole pair", kWithPair, 4, 4, [](TextFieldBuffer& b) { return b.backspace(); }, true, u"abc", 2, 2},
        {"delete removes the character after", u"abc", 1, 1, [](TextFieldBuffer& b) { return b.deleteForward(); }, true, u"ac", 1, 1},
        {"delete at the end does nothing", u"abc", 3, 3, [](TextFieldBuffer& b) { return b.deleteForward(); }, false, u"abc", 3, 3},
        {"delete removes the selection", u"abcd", 3, 1, [](TextFieldBuffer& b) { return b.deleteForward(); }, true, u"ad", 1, 1},
        {"delete removes a whole pair", kWithPair, 2, 2, [](TextFieldBuffer& b) { return b.deleteForward(); }, true, u"abc", 2, 2},
        {"left collapses a selection to its start", u"abcd", 3, 1, [](TextFieldBuffer& b) { b.left(false); return false; }, false, u"abcd", 1, 1},
        {"right collapses a selection to its end", u"abcd", 3, 1, [](TextFieldBuffer& b) { b.right(false); return false; }, false, u"abcd", 3, 3},
        {"shift+left extends", u"abcd", 2, 2, [](TextFieldBuffer& b) { b.left(true); return false; }, false, u"abcd", 2, 1},
        {"right steps over a pair", kWithPair, 2, 2, [](TextFieldBuffer& b) { b.right(false); return false; }, false, kWithPair, 4, 4},
        {"shift+home selects to the start", u"abcd", 2, 2, [](TextFieldBuffer& b) { b.home(true); return false; }, false, u"abcd", 2, 0},
        {"end", u"abcd", 0, 0, [](TextFieldBuffer& b) { b.end(false); return false; }, false, u"abcd", 4, 4},
        {"paste takes the first line", u"ab", 1, 1, [](TextFieldBuffer& b) { return b.paste(u"XY\r\nZ"); }, true, u"aXYb", 3, 3},
        {"paste of nothing over nothing", u"ab", 1, 1, [](TextFieldBuffer& b) { return b.paste(u"\nZ"); }, false, u"ab", 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TextFieldBuffer buffer;
        buffer.setText(row.text);
        // Has to follow setText, which puts the caret back to 0.
        buffer.select(row.anchor, row.caret);
        EXPECT_EQ(row.edit(buffer), row.changed);
        EXPECT_EQ(buffer.text(), row.after);
        EXPECT_EQ(buffer.anchor(), row.afterAnchor);
        EXPECT_EQ(buffer.caret(), row.afterCaret);
    }
}

// The steps build on one buffer, so each expectation depends on the text and selection left by the
// step before.
TEST(TextFieldBuffer, TheLimitRefusesTypingAndCutsPastes)
{
    TextFieldBuffer buffer;
    buffer.setLimit(5);
    buffer.setText(u"abcd");
    // setText leaves the caret at the start; without this the "e" would go in front of "abcd".
    buffer.end(false);
    EXPECT_TRUE(buffer.type(u"e"));
    EXPECT_FALSE(buffer.type(u"f"));
    EXPECT_EQ(buffer.text(), u"abcde");
    // Typing over a selection frees its room first.
    buffer.select(0, 2);
    // Five units less the two selected leave three; with the "Z" that makes four of five, which
    // sets up the single free unit used next.
    EXPECT_TRUE(buffer.type(u"Z"));
    EXPECT_EQ(buffer.text(), u"Zcde");
    // A pair does not fit into one free unit, and a paste never splits one.
    EXPECT_FALSE(buffer.type(u"\U0001F600"));
    EXPECT_FALSE(buffer.paste(u"\U0001F600"));
    EXPECT_EQ(buffer.text(), u"Zcde");
    buffer.selectAll();
    // With everything selected the whole limit is free, so the first five of the seven digits go
    // in. The paste leaves no selection behind.
    EXPECT_TRUE(buffer.paste(u"1234567"));
    EXPECT_EQ(buffer.text(), u"12345");
    EXPECT_EQ(buffer.selectedText(), u"");
    buffer.select(1, 3);
    EXPECT_EQ(buffer.selectedText(), u"23");
    // setText is not limited.
    buffer.setText(u"longer than five");
    EXPECT_EQ(buffer.text(), u"longer than five");
    EXPECT_EQ(buffer.caret(), 0);
}

// The text has five units, with the pair at 2 and 3, so 3 is the one position that would split it.
TEST(TextFieldBuffer, TheCaretNeverRestsInsideAPair)
{
    TextFieldBuffer buffer;
    buffer.setText(kWithPair);
    // A position inside the pair moves back to the pair's start.
    buffer.moveTo(3, false);
    EXPECT_EQ(buffer.caret(), 2);
    // A caret of -1 stands for the end of the text, and a position past the end, such as 99 below,
    // is brought back to it.
    buffer.select(0, -1);
    EXPECT_EQ(buffer.caret(), 5);
    buffer.moveTo(99, false);
    EXPECT_EQ(buffer.caret(), 5);
    // The first step goes from 5 to 4 over "c", the second from 4 to 2 over both halves of the
    // pair.
    buffer.left(false);
    buffer.left(false);
    EXPECT_EQ(buffer.caret(), 2);
}
