// The field's editing through the scriptable fake: sequences of keys, clicks, drags and the
// input method's composition, each step checked for the text, the anchor and the caret; word
// boundaries at spaces and punctuation, multi-byte text, an empty field and a password. Then the
// undo history, the PRIMARY selection the fields share, and the clipboard.
#include "support/FakeTextField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/popup/PopupMenu.h"
#include "platform/gui/textfield/TextFieldEditor.h"
#include "platform/gui/window/GuiEvent.h"
#include "platform/os/OsClipboard.h"

using gui::FakeTextField;
using gui::FakeTextFields;

namespace editortest {

constexpr uint32_t kBack = 0x08, kEnd = 0x23, kHome = 0x24, kLeft = 0x25, kRight = 0x27, kDelete = 0x2E;
constexpr uint32_t kKeyA = 0x41, kKeyC = 0x43, kKeyV = 0x56, kKeyX = 0x58, kKeyY = 0x59, kKeyZ = 0x5A;
constexpr uint32_t kShift = gui::kModifierShift, kCtrl = gui::kModifierControl;

using Act = std::function<void(FakeTextField&)>;

Act key(uint32_t virtualKey, uint32_t modifiers = 0)
{
    return [=](FakeTextField& f) { f.press(virtualKey, modifiers); };
}
Act typed(const char* utf8)
{
    return [=](FakeTextField& f) { f.type(utf8); };
}
Act click(int index, int clicks = 1, uint32_t modifiers = 0)
{
    return [=](FakeTextField& f) { f.click(index, clicks, modifiers); };
}
Act drag(int index)
{
    return [=](FakeTextField& f) { f.drag(index); };
}

struct Step {
    const char* what;
    Act act;
    std::u16string text;
    int anchor, caret;
};

struct Sequence {
    const char* name;
    std::u16string start;
    bool password;
    std::vector<Step> steps;
};

class TextFieldEditing : public testing::Test {
protected:
    FakeTextField& open(const std::u16string& text, bool password = false)
    {
        gui::TextFieldRequest request;
        request.text = text;
        request.password = password;
        owned.push_back(fields.make(request));
        auto& field = *static_cast<FakeTextField*>(owned.back().get());
        field.setHandlers({[this] { ++changes; }, nullptr, nullptr});
        field.takeFocus();
        return field;
    }
    void run(const Sequence& sequence)
    {
        SCOPED_TRACE(sequence.name);
        FakeTextField& field = open(sequence.start, sequence.password);
        for (const Step& step : sequence.steps) {
            SCOPED_TRACE(step.what);
            step.act(field);
            EXPECT_EQ(field.text(), step.text);
            EXPECT_EQ(field.selectionStart(), step.anchor);
            EXPECT_EQ(field.selectionEnd(), step.caret);
        }
    }

    FakeTextFields fields;
    std::vector<std::unique_ptr<gui::TextField>> owned;
    int changes = 0;
};


TEST_F(TextFieldEditing, WordMovesAndDeletesStopAtSpacesAndPunctuation)
{
    const std::u16string t = u"alpha, beta  gamma";  // words at 0-5, 7-11, 13-18
    const Sequence sequences[] = {
        {"ctrl+left walks back word by word",
         t,
         false,
         {{"start at the end", key(kEnd), t, 18, 18},
          {"to gamma", key(kLeft, kCtrl), t, 13, 13},
          {"over two spaces to beta", key(kLeft, kCtrl), t, 7, 7},
          {"over the comma to alpha", key(kLeft, kCtrl), t, 0, 0},
          {"stays at the start", key(kLeft, kCtrl), t, 0, 0}}},
        {"ctrl+right walks to each word's end",
         t,
         false,
         {{"home", key(kHome), t, 0, 0},
          {"end of alpha", key(kRight, kCtrl), t, 5, 5},
          {"end of beta", key(kRight, kCtrl), t, 11, 11},
          {"end of gamma", key(kRight, kCtrl), t, 18, 18},
          {"stays at the end", key(kRight, kCtrl), t, 18, 18}}},
        {"shift extends by words and home/end",
         t,
         false,
         {{"into beta", click(9), t, 9, 9},
          {"shift+ctrl+right", key(kRight, kCtrl | kShift), t, 9, 11},
          {"shift+ctrl+right", key(kRight, kCtrl | kShift), t, 9, 18},
          {"shift+ctrl+left back", key(kLeft, kCtrl | kShift), t, 9, 13},
          {"shift+home", key(kHome, kShift), t, 9, 0},
          {"shift+end", key(kEnd, kShift), t, 9, 18},
          {"left collapses to the start", key(kLeft), t, 9, 9},
          {"ctrl+a", key(kKeyA, kCtrl), t, 0, 18}}},
        {"word deletes",
         t,
         false,
         {{"inside beta", click(9), t, 9, 9},
          {"ctrl+backspace to beta's start", key(kBack, kCtrl), u"alpha, ta  gamma", 7, 7},
          {"ctrl+backspace over the comma into alpha", key(kBack, kCtrl), u"ta  gamma", 0, 0},
          {"ctrl+delete to the word's end", key(kDelete, kCtrl), u"  gamma", 0, 0},
          {"ctrl+delete over the spaces and gamma", key(kDelete, kCtrl), u"", 0, 0}}},
        {"a word delete removes a selection instead",
         t,
         false,
         {{"select ', b'", [](FakeTextField& f) { f.select(5, 8); }, t, 5, 8},
          {"ctrl+backspace", key(kBack, kCtrl), u"alphaeta  gamma", 5, 5}}},
        {"multi-byte words: ü and a pair are letters, the em dash is punctuation",
         u"grüße—\U0001F600x yz",  // units: grüße 0-5, dash 5, pair 6-7, x 8, space 9, yz 10-12
         false,
         {{"home", key(kHome), u"grüße—\U0001F600x yz", 0, 0},
          {"end of grüße", key(kRight, kCtrl), u"grüße—\U0001F600x yz", 5, 5},
          {"over the dash to the end of the pair and x", key(kRight, kCtrl), u"grüße—\U0001F600x yz", 9, 9},
          {"back to the pair's start", key(kLeft, kCtrl), u"grüße—\U0001F600x yz", 6, 6},
          {"right steps over the whole pair", key(kRight), u"grüße—\U0001F600x yz", 8, 8},
          {"backspace removes the pair whole", key(kBack), u"grüße—x yz", 6, 6},
          {"double-click on the dash selects it", click(5, 2), u"grüße—x yz", 5, 6},
          {"UTF-8 typed over it", typed("\xC3\xA9t\xC3\xA9 "), u"grüßeété x yz", 9, 9},
          {"ctrl+backspace takes the joined word", key(kBack, kCtrl), u"x yz", 0, 0},
          {"undo brings the word back", key(kKeyZ, kCtrl), u"grüßeété x yz", 9, 9}}},
        {"an empty field takes every move and delete without harm",
         u"",
         false,
         {{"ctrl+left", key(kLeft, kCtrl), u"", 0, 0},
          {"ctrl+right", key(kRight, kCtrl | kShift), u"", 0, 0},
          {"ctrl+backspace", key(kBack, kCtrl), u"", 0, 0},
          {"ctrl+delete", key(kDelete, kCtrl), u"", 0, 0},
          {"double-click", click(0, 2), u"", 0, 0},
          {"triple-click", click(0, 3), u"", 0, 0},
          {"undo of nothing", key(kKeyZ, kCtrl), u"", 0, 0},
          {"typing", typed("a"), u"a", 1, 1}}},
        {"a password is one word: its spaces tell nothing",
         u"my secret pass",
         true,
         {{"home", key(kHome), u"my secret pass", 0, 0},
          {"ctrl+right goes to the end", key(kRight, kCtrl), u"my secret pass", 14, 14},
          {"ctrl+left to the start", key(kLeft, kCtrl), u"my secret pass", 0, 0},
          {"a double-click selects all", click(4, 2), u"my secret pass", 0, 14},
          {"ctrl+x cuts nothing", key(kKeyX, kCtrl), u"my secret pass", 0, 14},
          {"end", key(kEnd), u"my secret pass", 14, 14},
          {"ctrl+backspace deletes all", key(kBack, kCtrl), u"", 0, 0}}},
    };
    for (const Sequence& sequence : sequences)
        run(sequence);
}

TEST_F(TextFieldEditing, DoubleAndTripleClicksSelectWordsAndTheLineAndDragsExtendByThem)
{
    const std::u16string t = u"one two, three four";  // one 0-3, two 4-7, ',' 7, three 9-14, four 15-19
    const Sequence sequences[] = {
        {"clicks",
         t,
         false,
         {{"a click places the caret", click(5), t, 5, 5},
          {"a drag selects characters", drag(10), t, 5, 10},
          {"shift+click extends from the anchor", click(2, 1, kShift), t, 5, 2},
          {"double-click in two", click(5, 2), t, 4, 7},
          {"double-click on the comma", click(7, 2), t, 7, 8},
          {"double-click on a space selects the space", click(8, 2), t, 8, 9},
          {"double-click past the end takes the last word", click(19, 2), t, 15, 19},
          {"triple-click takes the line", click(10, 3), t, 0, 19},
          {"a drag after it keeps the line", drag(2), t, 0, 19}}},
        {"a drag after a double-click grows by words",
         t,
         false,
         {{"double-click in three", click(11, 2), t, 9, 14},
          {"right into four: to its end", drag(16), t, 9, 19},
          {"back inside three: the word again", drag(12), t, 9, 14},
          {"left into one: from three's end to one's start", drag(1), t, 14, 0},
          {"left onto the comma: it is a run of its own", drag(7), t, 14, 7},
          {"let go, then a plain drag moves by characters", [](FakeTextField& f) { f.release(); f.click(3); f.drag(5); }, t, 3, 5}}},
    };
    for (const Sequence& sequence : sequences)
        run(sequence);
}

TEST_F(TextFieldEditing, UndoWalksBackThroughTypingAPasteAndAWordDeleteOneStepEach)
{
    os::setClipboardText("x");
    FakeTextField& field = open(u"");
    field.type("abc def");
    field.press(kKeyV, kCtrl);
    field.press(kBack, kCtrl);
    ASSERT_EQ(field.text(), u"abc ");
    const struct {
        uint32_t key, modifiers;
        std::u16string text;
        int caret;
    } walk[] = {
        {kKeyZ, kCtrl, u"abc defx", 8},  // the word delete undone
        {kKeyZ, kCtrl, u"abc def", 7},   // the paste
        {kKeyZ, kCtrl, u"", 0},          // all the typing at once
        {kKeyZ, kCtrl, u"", 0},          // nothing before it
        {kKeyZ, kCtrl | kShift, u"abc def", 7},
        {kKeyY, kCtrl, u"abc defx", 8},
        {kKeyZ, kCtrl | kShift, u"abc ", 4},
        {kKeyY, kCtrl, u"abc ", 4},  // nothing left to redo
        {kKeyZ, kCtrl, u"abc defx", 8},
    };
    for (const auto& step : walk) {
        SCOPED_TRACE(testing::Message() << "after key " << step.key << " modifiers " << step.modifiers);
        const int before = changes;
        const std::u16string was = field.text();
        field.press(step.key, step.modifiers);
        EXPECT_EQ(field.text(), step.text);
        EXPECT_EQ(field.selectionEnd(), step.caret);
        EXPECT_EQ(changes - before, was != step.text ? 1 : 0);  // the owner hears of each change
    }
    // A new edit drops what could be redone.
    field.type("!");
    field.press(kKeyY, kCtrl);
    EXPECT_EQ(field.text(), u"abc defx!");
}

TEST_F(TextFieldEditing, TypingRunsEndAtMovesAndDeletesAreStepsOfTheirOwn)
{
    FakeTextField& field = open(u"");
    field.type("ab");
    field.press(kLeft);
    field.type("X");  // aXb: after a move, a step of its own
    field.press(kEnd);
    field.press(kBack);
    field.press(kBack);  // one run of backspaces: "a"
    field.press(kKeyX, kCtrl);  // nothing selected: no step
    field.press(kKeyA, kCtrl);
    field.press(kKeyX, kCtrl);  // the cut: ""
    const std::u16string back[] = {u"a", u"aXb", u"ab", u""};
    for (const std::u16string& expected : back) {
        field.press(kKeyZ, kCtrl);
        EXPECT_EQ(field.text(), expected);
    }
    // The owner's new text starts a new history.
    field.setText(u"fresh");
    field.press(kKeyZ, kCtrl);
    EXPECT_EQ(field.text(), u"fresh");
}

TEST_F(TextFieldEditing, TheUsersSelectionBecomesPrimaryAndAMiddleClickPastesItAtThePointer)
{
    FakeTextField& first = open(u"alpha beta");
    FakeTextField& second = open(u"one two");
    EXPECT_EQ(fields.primary(), std::nullopt);  // the owner's select-all at opening is not the user's
    first.select(0, -1);
    EXPECT_EQ(fields.primary(), std::nullopt);

    first.click(7, 2);  // beta
    EXPECT_EQ(fields.primary(), std::optional<std::u16string>(u"beta"));
    second.middleClick(3);
    EXPECT_EQ(second.text(), u"onebeta two");
    EXPECT_EQ(second.selectionEnd(), 7);
    second.press(kKeyZ, kCtrl);
    EXPECT_EQ(second.text(), u"one two");  // one step

    // Keys make selections too; typing over one leaves PRIMARY as it was.
    first.press(kHome);
    first.press(kRight, kCtrl | kShift);
    EXPECT_EQ(fields.primary(), std::optional<std::u16string>(u"alpha"));
    first.type("Z");
    EXPECT_EQ(fields.primary(), std::optional<std::u16string>(u"alpha"));
    EXPECT_EQ(first.text(), u"Z beta");

    // Another program's selection pastes too; an empty one pastes nothing and moves nothing.
    fields.setPrimary(u"\u00FCber");
    second.middleClick(0);
    EXPECT_EQ(second.text(), u"\u00FCberone two");
    fields.setPrimary(std::nullopt);
    second.middleClick(2);
    EXPECT_EQ(second.text(), u"\u00FCberone two");
    EXPECT_EQ(second.selectionEnd(), 4);
}

TEST_F(TextFieldEditing, APasswordNeitherOffersNorTakesPrimaryNorTheClipboard)
{
    os::setClipboardText("kept");
    fields.setPrimary(u"outside");
    FakeTextField& secret = open(u"hunter2", true);
    secret.click(0, 3);
    secret.press(kKeyA, kCtrl);
    secret.press(kLeft, kShift);
    secret.press(kKeyC, kCtrl);
    EXPECT_EQ(fields.primary(), std::optional<std::u16string>(u"outside"));
    EXPECT_EQ(os::clipboardText(), std::optional<std::string>("kept"));
    secret.press(kEnd);
    secret.middleClick(2);
    EXPECT_EQ(secret.text(), u"hunter2");
    EXPECT_EQ(secret.selectionEnd(), 7);
    // The clipboard still pastes into it.
    secret.press(kKeyV, kCtrl);
    EXPECT_EQ(secret.text(), u"hunter2kept");
}

TEST_F(TextFieldEditing, TheCompositionWaitsAtTheCaretUntilItIsCommittedOrCancelled)
{
    FakeTextField& field = open(u"ab");
    field.press(kLeft);
    field.compose("\xE3\x81\x8B", 1);  // か
    EXPECT_EQ(field.preedit(), u"\u304B");
    EXPECT_EQ(field.text(), u"ab");
    EXPECT_EQ(changes, 0);
    // Committed: the method ends the composition and types the result.
    field.compose("", 0);
    field.type("\xE6\xBC\xA2");  // 漢
    EXPECT_EQ(field.preedit(), u"");
    EXPECT_EQ(field.text(), u"a\u6F22b");
    // Cancelled: nothing typed.
    field.compose("x", 1);
    field.compose("", 0);
    EXPECT_EQ(field.text(), u"a\u6F22b");
    EXPECT_EQ(field.preedit(), u"");
}

// The right button's menu through a scripted pop-up: what it offers, and what each choice does
// to the text and the clipboard.
TEST_F(TextFieldEditing, TheContextMenuCutsCopiesPastesAndSelectsAll)
{
    using gui::TextFieldEditor;
    auto owned = std::make_unique<gui::FakePopupChooser>();
    gui::FakePopupChooser* chooser = owned.get();
    gui::installPopupPresenter(std::move(owned));
    struct Row {
        const char* name;
        const char* clipboardBefore;
        int selectStart, selectEnd;
        int32_t choice;
        std::vector<bool> enabled;  // cut, copy, paste, select all
        std::u16string text;
        int anchor, caret;
        const char* clipboardAfter;
    };
    const Row rows[] = {
        {"copy", "", 0, 5, TextFieldEditor::kCommandCopy, {true, true, false, true}, u"alpha beta", 0, 5, "alpha"},
        {"cut", "x", 6, 10, TextFieldEditor::kCommandCut, {true, true, true, true}, u"alpha ", 6, 6, "beta"},
        {"paste over the selection", "ZZ", 0, 5, TextFieldEditor::kCommandPaste, {true, true, true, true},
         u"ZZ beta", 2, 2, "ZZ"},
        {"paste at the caret", "ZZ", 3, 3, TextFieldEditor::kCommandPaste, {false, false, true, true},
         u"alpZZha beta", 5, 5, "ZZ"},
        {"select all", "", 3, 3, TextFieldEditor::kCommandSelectAll, {false, false, false, true}, u"alpha beta", 0, 10,
         ""},
        {"dismissed", "q", 0, 5, gui::kNoChoice, {true, true, true, true}, u"alpha beta", 0, 5, "q"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        os::setClipboardText(row.clipboardBefore);
        FakeTextField& field = open(u"alpha beta");
        field.click(row.selectStart);
        if (row.selectEnd != row.selectStart)
            field.drag(row.selectEnd);
        field.release();
        const size_t shownBefore = chooser->shown().size();
        chooser->queueChoice(row.choice);
        field.rightClick();
        ASSERT_EQ(chooser->shown().size(), shownBefore + 1);
        const gui::PopupMenu& menu = chooser->shown().back().menu;
        std::vector<std::u16string> titles;
        std::vector<bool> enabled;
        for (const gui::PopupItem& item : menu.items)
            if (!item.separator) {
                titles.push_back(item.text);
                enabled.push_back(!item.disabled && !item.grayed);
            }
        EXPECT_EQ(titles, (std::vector<std::u16string>{u"Cut", u"Copy", u"Paste", u"Select All"}));
        EXPECT_EQ(enabled, row.enabled);
        EXPECT_EQ(field.text(), row.text);
        EXPECT_EQ(std::min(field.selectionStart(), field.selectionEnd()), row.anchor);
        EXPECT_EQ(std::max(field.selectionStart(), field.selectionEnd()), row.caret);
        EXPECT_EQ(os::clipboardText(), std::optional<std::string>(row.clipboardAfter));
    }
    // A password offers neither cut nor copy.
    os::setClipboardText("kept");
    FakeTextField& secret = open(u"hunter2", true);
    secret.select(0, -1);
    chooser->queueChoice(TextFieldEditor::kCommandCopy);
    secret.rightClick();
    EXPECT_TRUE(chooser->shown().back().menu.items[1].disabled);
    EXPECT_EQ(os::clipboardText(), std::optional<std::string>("kept"));
    gui::installPopupPresenter(nullptr);
}

// Dragging the selected text: a move to the drop point (control: a copy), one undo step, and a
// release on the selection itself a plain click.
TEST_F(TextFieldEditing, TheSelectedTextIsDraggedToWhereTheButtonIsLetGo)
{
    struct Row {
        const char* name;
        int selectStart, selectEnd, pressAt, dropAt;
        uint32_t modifiers;
        bool password;
        std::u16string text;
        int start, end;
    };
    const Row rows[] = {
        {"moved behind", 0, 5, 2, 10, 0, false, u" betaalpha", 5, 10},
        {"moved before", 6, 10, 7, 0, 0, false, u"betaalpha ", 0, 4},
        {"copied with control", 0, 5, 1, 10, kCtrl, false, u"alpha betaalpha", 10, 15},
        {"let go on itself: a click", 0, 5, 2, 3, 0, false, u"alpha beta", 2, 2},
        {"a password's selection is not dragged", 0, 5, 2, 10, 0, true, u"alpha beta", 2, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeTextField& field = open(u"alpha beta", row.password);
        field.click(row.selectStart);
        field.drag(row.selectEnd);
        field.release();
        const int changesBefore = changes;
        field.click(row.pressAt);
        field.drag(row.dropAt);
        field.release(row.modifiers);
        EXPECT_EQ(field.text(), row.text);
        EXPECT_EQ(std::min(field.selectionStart(), field.selectionEnd()), row.start);
        EXPECT_EQ(std::max(field.selectionStart(), field.selectionEnd()), row.end);
        if (field.text() != u"alpha beta") {
            EXPECT_EQ(changes, changesBefore + 1);
            field.press(kKeyZ, kCtrl);
            EXPECT_EQ(field.text(), u"alpha beta") << "one undo step";
        }
    }
    // The focus going elsewhere mid-drag drops nothing.
    FakeTextField& field = open(u"alpha beta");
    field.select(0, 5);
    field.click(2);
    field.drag(9);
    field.loseFocus();
    field.release();
    EXPECT_EQ(field.text(), u"alpha beta");
}

}  // namespace editortest
