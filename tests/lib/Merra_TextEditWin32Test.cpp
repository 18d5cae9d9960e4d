// The native edit over the scripted text field, in the frame's window on the fake window
// system: the field's geometry (height fit, zoom, placement of the pop-up and the child),
// alignment, password, colours, limit and selection; changes reported by the pop-up only;
// Return, Escape, Tab and a focus loss ending the edit, with the native edit deleted inside.
#include "lib/Merra_TextEditWin32.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Controls/Merra_TextEdit.h"
#include "framework/CKeyCode.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrameWin32.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "lib/Merra_ITextEditCallback.h"
#include "support/FakeTextField.h"
#include "platform/gui/textfield/TextField.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/os/OsWindow.h"
#include "support/PlainWindow.h"
#include "support/TextEditFixtures.h"

using Merra::CRect;
using Merra::Merra_TextEdit;

namespace {

// Drives the text edit control and its native edit through scripted text fields in a frame on a
// fake window system. A click starts an edit, which makes a field; the tests then read the request
// the field was made from, type, press keys or take the focus away, and look at what reached the
// control's text and callbacks. The fixture installs the window system, frame factory and field
// maker before a frame is opened, and closes the frame before it takes them out. One test puts a
// fixed callback in the control's place to see the native edit alone.
constexpr uint32_t kVkTab = 0x09, kVkReturn = 0x0D, kVkEscape = 0x1B, kVkLeft = 0x25;

// A frame in a host window on the fake window system, its window at (100, 50) on the screen,
// with scripted text fields.
class NativeTextEdit : public testing::Test {
protected:
    void SetUp() override
    {
        auto system = std::make_unique<gui::FakeWindowSystem>();
        gui::installWindowSystem(std::move(system));
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
        auto owned = std::make_unique<gui::FakeTextFields>();
        // The plain pointer is taken before ownership moves to the installed maker; it is valid
        // until TearDown removes the maker.
        fields = owned.get();
        gui::installTextFieldMaker(std::move(owned));
    }
    void TearDown() override
    {
        // The frame goes first, while the window system and the field maker that its window and
        // edits were made with are still installed.
        frame.reset();
        gui::installTextFieldMaker(nullptr);
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        gui::installWindowSystem(nullptr);
    }
    void openFrame(double zoom = 1.0)
    {
        // Set before the frame exists, so that whatever the frame asks the editor while it opens
        // already sees this zoom.
        editor.setZoomFactor(zoom);
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 300, 200), &hostWindow, &editor);
        window = static_cast<gui::FakeWindow*>(os::nativeWindow(frame->getPlatformFrame()->getWindowHandle()));
        // An ASSERT in a helper leaves the helper and not the test that called it.
        ASSERT_NE(window, nullptr);
        // An origin other than (0, 0) makes screen and window positions differ, so that a pop-up
        // placed in the wrong system shows up.
        window->setScreenOrigin(100, 50);
    }
    Merra_TextEdit* addEdit(const CRect& rect, const char* text = "")
    {
        auto* edit = new Merra_TextEdit(rect, 1, text);
        edit->setFont(&Merra::standardFont, 12);
        // Replaces the options as a whole. A test that wants more has to add its bits afterwards,
        // or a single click no longer starts the edit.
        edit->editOptions = Merra_TextEdit::kEditOnSingleClick;
        frame->addView(edit);
        return edit;
    }
    // A single left click in the middle of the view, through the frame.
    void click(Merra_TextEdit* edit)
    {
        // The centre is taken in the view's own unzoomed coordinates, whatever the zoom.
        Merra::CPoint centre;
        edit->getViewSize().getCenter(centre);
        frame->onMouseDown(centre, Merra::kLButton);
    }

    // Its address merely serves as the handle of the parent window.
    int hostWindow = 0;
    texteditfixtures::ChoosingEditor editor{nullptr, 300, 200};
    std::unique_ptr<Merra::CFrame> frame;
    gui::FakeWindow* window = nullptr;
    // Owned by the installed field maker, not by the fixture.
    gui::FakeTextFields* fields = nullptr;
};

TEST_F(NativeTextEdit, TheFieldFitsItsFontIsCentredAndScalesWithTheZoom)
{
    struct Row {
        const char* name;
        double height;
        int32_t editFontSize;
        double zoom;
        // In unzoomed pixels the field wants its font size plus 3, so size 12 gives 15, centred in
        // the 40 px control: 30 + 12.5 = 42.5, plus the origin 50 and cut to 92. A control lower
        // than that, like the 10 px one, keeps its own height. The font height asked for is one
        // less than the field's height: 14 for 15, 29 for 30.
        int x, y, width, fieldHeight, font;
    };
    // The control is at (20, 30) with a width of 100; the pop-up's corner is the frame window's
    // screen corner (100, 50) plus the field's window position.
    const Row rows[] = {
        {"40 px, size 12: 15 px centred", 40, 12, 1.0, 120, 92, 100, 15, 14},  // 42.5 .. 57.5
        {"10 px, size 12: stays 10", 10, 12, 1.0, 120, 80, 100, 10, 9},
        {"zoom 2 doubles position and size", 40, 12, 2.0, 140, 135, 200, 30, 29},  // 85 .. 115
        {"as tall as the font: no centring", 12, 12, 1.0, 120, 80, 100, 12, 11},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The zoom belongs to the row, so a row gets a frame of its own, closed again at the end
        // of the loop.
        openFrame(row.zoom);
        Merra_TextEdit* edit = addEdit(CRect(20, 30, 120, 30 + row.height), "start");
        edit->setEditFontSize(row.editFontSize);
        click(edit);
        ASSERT_TRUE(edit->isEditing());
        const gui::TextFieldRequest& shown = fields->shown().back();
        EXPECT_EQ(shown.placement, gui::TextFieldPlacement::kPopup);
        EXPECT_EQ(shown.parent, window);
        EXPECT_EQ(shown.x, row.x);
        EXPECT_EQ(shown.y, row.y);
        EXPECT_EQ(shown.width, row.width);
        EXPECT_EQ(shown.height, row.fieldHeight);
        EXPECT_EQ(shown.fontHeight, row.font);
        EXPECT_TRUE(shown.bold);
        EXPECT_EQ(shown.fontFace, "Arial");
        EXPECT_EQ(shown.text, u"start");
        // The edit is ended before the frame closes, so that the next row starts without a live
        // field.
        ASSERT_TRUE(fields->press(kVkEscape));
        EXPECT_FALSE(edit->isEditing());
        frame.reset();
    }
    // At zoom 2 the field is 25 px from the control's top and bottom (60 and 140): centred.
    const gui::TextFieldRequest& zoomed = fields->shown()[2];
    EXPECT_EQ(zoomed.y - 50 - 60, 140 - (zoomed.y - 50 + zoomed.height));
}

TEST_F(NativeTextEdit, AlignmentPasswordColoursLimitSelectionAndFocus)
{
    struct Row {
        int32_t alignment;
        gui::TextFieldAlignment expected;
    };
    // 7 is none of the three known alignments and comes out centred.
    const Row rows[] = {{0, gui::kTextLeft}, {1, gui::kTextCentre}, {2, gui::kTextRight}, {7, gui::kTextCentre}};
    openFrame();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.alignment);
        Merra_TextEdit* edit = addEdit(CRect(10, 10, 110, 30), "secret");
        edit->setHoriAlign(row.alignment);
        // The row with alignment 2 is also the password row; the others show their text in clear.
        edit->setPassword(row.alignment == 2);
        edit->setFontColor(Merra::CColor(200, 100, 50, 128));
        edit->setBackColor(Merra::CColor(1, 2, 3, 4));
        click(edit);
        gui::FakeTextField* field = fields->last();
        ASSERT_NE(field, nullptr);
        const gui::TextFieldRequest& shown = field->request();
        EXPECT_EQ(shown.alignment, row.expected);
        EXPECT_EQ(shown.password, row.alignment == 2);
        EXPECT_EQ(field->shownText(), row.alignment == 2 ? u"******" : u"secret");
        // The font colour made opaque; the back colour without its alpha.
        EXPECT_EQ(shown.textColour.red, 100);
        EXPECT_EQ(shown.textColour.green, 50);
        EXPECT_EQ(shown.textColour.blue, 25);
        EXPECT_EQ(shown.backColour.red, 1);
        EXPECT_EQ(shown.backColour.blue, 3);
        EXPECT_EQ(field->limit(), 255u);
        // The whole text starts out selected, all six characters of it, so that the first key
        // typed replaces it.
        EXPECT_EQ(field->selectionStart(), 0);
        EXPECT_EQ(field->selectionEnd(), 6);
        EXPECT_TRUE(field->focused());
        fields->press(kVkEscape);
        // The next row adds its edit in the same place, so this one has to be out of the way of
        // the click.
        frame->removeView(edit);
    }
}

TEST_F(NativeTextEdit, ThePopupReportsEveryChangeAndStopsAt255Characters)
{
    openFrame();
    Merra_TextEdit* edit = addEdit(CRect(10, 10, 110, 30));
    std::vector<std::string> changes;
    // The text is copied into the list, since the pointer is handed over for the call.
    edit->setTextCallback([&](const char* text, Merra_TextEdit* from) {
        EXPECT_EQ(from, edit);
        changes.emplace_back(text);
    });
    click(edit);
    // Typing reports after each character, not once for the whole string.
    fields->type("ab");
    EXPECT_EQ(changes, (std::vector<std::string>{"a", "ab"}));
    changes.clear();
    // Two characters are already there, so 253 of the 300 fit under the limit of 255. The 47
    // refused ones must not be reported as changes.
    fields->type(std::string(300, 'x'));
    EXPECT_EQ(changes.size(), 253u);
    EXPECT_EQ(changes.back(), "ab" + std::string(253, 'x'));
    fields->press(kVkReturn);
    EXPECT_EQ(std::string(edit->getText()), "ab" + std::string(253, 'x'));
}

TEST_F(NativeTextEdit, TheChildVariantLiesInTheFrameWindowAndReportsNoChange)
{
    // Chosen before the frame opens; without it the edit would come up as a pop-up.
    editor.replacement = false;
    openFrame(2.0);
    Merra_TextEdit* edit = addEdit(CRect(20, 30, 120, 70));
    int changes = 0;
    edit->setTextCallback([&](const char*, Merra_TextEdit*) { ++changes; });
    click(edit);
    const gui::TextFieldRequest& shown = fields->shown().back();
    EXPECT_EQ(shown.placement, gui::TextFieldPlacement::kChild);
    EXPECT_EQ(shown.parent, window);
    // A child is placed in window coordinates, so the screen origin is not added: 20 * 2 = 40, and
    // y is the 85 that a pop-up would turn into 135.
    EXPECT_EQ(shown.x, 40);
    EXPECT_EQ(shown.y, 85);
    fields->type("abc");
    // The child stays silent while it is typed into; the text reaches the control when Return
    // commits it.
    EXPECT_EQ(changes, 0);
    fields->press(kVkReturn);
    EXPECT_STREQ(edit->getText(), "abc");
}

TEST_F(NativeTextEdit, ReturnCommitsEscapeCancelsAndAFocusLossEndsWithReasonFour)
{
    struct Row {
        const char* name;
        uint8_t options;
        int how;  // 0 Return, 1 Escape, 2 focus loss, 3 Return through the control's keys
        const char* text;
        // A row ends in exactly one of the two: either the typed text is committed or the old text
        // stays and the edit is cancelled. Escape cancels even where a focus loss would commit.
        int commits, cancels;
    };
    const Row rows[] = {
        {"Return", 0, 0, "typed", 1, 0},
        {"Escape", 0, 1, "old", 0, 1},
        {"focus loss", 0, 2, "old", 0, 1},
        {"focus loss with commit on focus loss", Merra_TextEdit::kCommitOnFocusLoss, 2, "typed", 1, 0},
        {"Escape with commit on focus loss", Merra_TextEdit::kCommitOnFocusLoss, 1, "old", 0, 1},
        {"Return reaching the control", 0, 3, "typed", 1, 0},
    };
    openFrame();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Merra_TextEdit* edit = addEdit(CRect(10, 10, 110, 30), "old");
        // Adds to the options instead of replacing them, so the single click below still opens the
        // edit.
        edit->editOptions |= row.options;
        int commits = 0, cancels = 0;
        edit->setCommitCallback([&](const char* text, Merra_TextEdit*) {
            ++commits;
            EXPECT_STREQ(text, "typed");
        });
        edit->cancelCallback = [&](Merra_TextEdit*) { ++cancels; };
        click(edit);
        fields->type("typed");
        if (row.how == 0) {
            fields->press(kVkReturn);
        } else if (row.how == 1) {
            fields->press(kVkEscape);
        } else if (row.how == 2) {
            fields->loseFocus();
        } else {
            // Here the key comes in through the control and not the field. It must commit in the
            // same way and be reported as handled, which is 1.
            Merra::CKeyCode key;
            key.virtualKey = Merra::CKeyCode::kReturn;
            EXPECT_EQ(edit->onKeyDown(key), 1);
        }
        EXPECT_STREQ(edit->getText(), row.text);
        EXPECT_EQ(commits, row.commits);
        EXPECT_EQ(cancels, row.cancels);
        EXPECT_FALSE(edit->isEditing());
        // The reason is back at 0 once the edit has ended, so it can't leak into the next one.
        EXPECT_EQ(edit->getEndReason(), 0);
        EXPECT_EQ(fields->liveCount(), 0u);
        EXPECT_EQ(frame->getFocusView(), nullptr);
        // The callbacks refer to this round's counters, so the edit has to leave before they go
        // out of scope.
        frame->removeView(edit);
    }
}

TEST_F(NativeTextEdit, TabMovesToTheNextOrPreviousFieldWhichStartsEditing)
{
    openFrame();
    Merra_TextEdit* a = addEdit(CRect(10, 10, 110, 30), "a");
    Merra_TextEdit* b = addEdit(CRect(10, 40, 110, 60), "b");
    Merra_TextEdit* c = addEdit(CRect(10, 70, 110, 90), "c");
    // Starting in the middle leaves a neighbour on both sides, so both directions can be tried.
    click(b);
    fields->type("B");
    fields->press(kVkTab, gui::kModifierShift);
    EXPECT_STREQ(b->getText(), "B");  // Tab commits
    EXPECT_FALSE(b->isEditing());
    EXPECT_TRUE(a->isEditing());
    EXPECT_EQ(frame->getFocusView(), a);
    // The old field must be gone by the time the new one is up, so there is one and not two.
    ASSERT_EQ(fields->liveCount(), 1u);
    EXPECT_EQ(fields->last()->request().text, u"a");
    EXPECT_TRUE(fields->last()->focused());

    fields->press(kVkTab);
    EXPECT_TRUE(b->isEditing());
    fields->press(kVkTab);
    EXPECT_TRUE(c->isEditing());
    // Past the last field the focus goes nowhere and no edit opens.
    fields->press(kVkTab);
    // Tab does not wrap round to the first field, but c is still ended.
    EXPECT_FALSE(c->isEditing());
    EXPECT_EQ(fields->liveCount(), 0u);
    EXPECT_EQ(frame->getFocusView(), nullptr);
}

TEST_F(NativeTextEdit, AFieldRemovedInsideItsCommitIsNotTouchedAfterwards)
{
    openFrame();
    Merra_TextEdit* edit = addEdit(CRect(10, 10, 110, 30));
    int commits = 0;
    // The callback removes the view from inside its own commit. The control still has code to run
    // after the callback returns, so it has to hold a reference to itself until then.
    edit->setCommitCallback([&](const char*, Merra_TextEdit* from) {
        ++commits;
        frame->removeView(from);  // the frame's reference was the last but the edit's own
    });
    click(edit);
    fields->type("x");
    // After this key the edit pointer is no longer valid, so the checks below ask the frame and
    // the fields instead.
    fields->press(kVkReturn);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(frame->getNbViews(), 0);
    EXPECT_EQ(fields->liveCount(), 0u);

    // An edit that is no longer the frame's focus view still ends when its field does: the
    // native edit relies on being deleted inside endEditing.
    Merra_TextEdit* unfocused = addEdit(CRect(10, 10, 110, 30));
    int ended = 0;
    unfocused->cancelCallback = [&](Merra_TextEdit*) { ++ended; };
    click(unfocused);
    frame->onViewRemoved(unfocused);  // forgets the focus without a looseFocus
    // The case depends on this state: no focus view in the frame, yet an edit that is still open.
    ASSERT_EQ(frame->getFocusView(), nullptr);
    ASSERT_TRUE(unfocused->isEditing());
    fields->loseFocus();
    // Counted once: ending the edit deletes the field, and that must not report a second loss of
    // focus.
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(unfocused->isEditing());
    EXPECT_EQ(fields->liveCount(), 0u);
    frame->removeView(unfocused);

    // A field deleted while editing ends its edit on the way out.
    Merra_TextEdit* second = addEdit(CRect(10, 10, 110, 30));
    int cancels = 0;
    second->cancelCallback = [&](Merra_TextEdit*) { ++cancels; };
    click(second);
    // Removed with its field still open; the edit counts as cancelled, and the field must not
    // outlive its control.
    frame->removeView(second);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(fields->liveCount(), 0u);
}

TEST_F(NativeTextEdit, KeysReachTheFieldOnlyForTheEditKeys)
{
    openFrame();
    Merra_TextEdit* edit = addEdit(CRect(10, 10, 110, 30), "abc");
    Merra::CKeyCode letter;
    letter.character = 'q';
    EXPECT_EQ(edit->onKeyDown(letter), -1);  // not editing
    click(edit);
    gui::FakeTextField* field = fields->last();
    ASSERT_NE(field, nullptr);
    // -1 means not handled. The letter is refused during an edit too, and the field's text stays
    // as it was.
    EXPECT_EQ(edit->onKeyDown(letter), -1);
    EXPECT_EQ(edit->onKeyUp(letter), -1);
    EXPECT_EQ(field->text(), u"abc");
    EXPECT_TRUE(field->keyUps().empty());
    Merra::CKeyCode left;
    // The control's key numbers differ from the Windows ones: 11 is translated to kVkLeft before
    // it reaches the field.
    left.virtualKey = 11;
    EXPECT_EQ(edit->onKeyDown(left), 1);
    EXPECT_EQ(edit->onKeyUp(left), 1);
    EXPECT_EQ(field->keyUps(), (std::vector<uint32_t>{kVkLeft}));
    EXPECT_EQ(Merra::Merra_TextEditWin32::toWindowsKey(3), 0x0Cu);
    EXPECT_EQ(Merra::Merra_TextEditWin32::toWindowsKey(16), 0x22u);
    // 0 stands for a key that is not passed on to the field.
    EXPECT_EQ(Merra::Merra_TextEditWin32::toWindowsKey(2), 0u);  // Tab is the field's own
    fields->press(kVkEscape);
}

TEST_F(NativeTextEdit, TextsCrossAsUtf8AndAFieldThatCannotBeMadeLeavesTheControlUsable)
{
    openFrame();
    Merra_TextEdit* edit = addEdit(CRect(10, 10, 110, 30), "\xC3\xA9t\xC3\xA9");
    click(edit);
    // Five bytes of UTF-8 become three UTF-16 units on the way into the field.
    EXPECT_EQ(fields->last()->request().text, u"\u00E9t\u00E9");
    fields->type("\xE2\x82\xAC \xF0\x9F\x8E\xB9");  // euro sign, space, a keyboard (two units)
    fields->press(kVkReturn);
    // The two units of the last character have to be joined into one four-byte sequence again, not
    // encoded one by one.
    EXPECT_STREQ(edit->getText(), "\xE2\x82\xAC \xF0\x9F\x8E\xB9");

    // A refused field must not leave the control half open, neither editing nor holding the focus,
    // so that the next click can try again.
    fields->setRefusing(true);
    click(edit);
    EXPECT_FALSE(edit->isEditing());
    EXPECT_EQ(frame->getFocusView(), nullptr);
    fields->setRefusing(false);
    click(edit);
    EXPECT_TRUE(edit->isEditing());
    fields->press(kVkEscape);
}

// A callback with fixed answers, for the native edit on its own.
class FixedCallback : public Merra::ITextEditCallback {
public:
    Merra::CColor getEditBackColor() const override { return Merra::kColorBlack; }
    Merra::CColor getEditFontColor() const override { return Merra::kColorWhite; }
    // Together with the 12 px rectangle and the inset below, this gives a field lower than its
    // font needs, so the edit has to grow it.
    double getEditFontSize() const override { return 9; }
    int32_t getEditAlignment() const override { return 0; }
    const char* getEditText() const override { return text.c_str(); }
    CRect getEditRect() const override { return CRect(0, 0, 50, 12); }
    CRect getEditVisibleRect() const override { return getEditRect(); }
    Merra::CPoint getEditInset() const override { return Merra::CPoint(2, 1); }
    // Records the reason and leaves the edit alive, so a test can go on using the edit after its
    // end was reported.
    void endEditing(int32_t reason) override { reasons.push_back(reason); }
    bool forwardKeyDown(Merra::CKeyCode&) override { return false; }
    // Leaves the rectangle as it is, so the expected positions carry no zoom or offset.
    void toWindowRect(CRect&) override {}
    Merra::CFrame* getEditFrame() const override { return nullptr; }
    void editTextChanged(const char*) override {}

    // getEditText hands out a pointer into this string, so it must not change while that pointer
    // is in use.
    std::string text;
    std::vector<int32_t> reasons;
};

TEST_F(NativeTextEdit, TheNativeEditOnItsOwnInsetsCutsLongTextsAndWorksWithoutAField)
{
    FixedCallback callback;
    callback.text = std::string(2000, 'y');
    {
        // The edit lives in a block of its own, so that its destructor has run before the reasons
        // are counted again.
        Merra::Merra_TextEditWin32 edit(nullptr, &callback);
        ASSERT_TRUE(edit.hasField());
        EXPECT_TRUE(edit.isPopup());
        const gui::TextFieldRequest& shown = fields->shown().back();
        EXPECT_EQ(shown.parent, nullptr);
        // Inset to (2, 1, 48, 11); 10 px over a font of 9 grow to the font's 9 + 3, centred.
        EXPECT_EQ(shown.x, 2);
        EXPECT_EQ(shown.y, 0);
        EXPECT_EQ(shown.width, 46);
        EXPECT_EQ(shown.height, 12);
        // 2000 characters go in and the text is cut to the limit before the field is made.
        EXPECT_EQ(shown.text.size(), Merra::Merra_TextEditWin32::kMaxTextUnits);
        EXPECT_TRUE(edit.setText("\xC3\xA9"));
        EXPECT_STREQ(edit.getText(), "\xC3\xA9");
        EXPECT_EQ(edit.getStatus(), 0);
        fields->loseFocus();
        EXPECT_EQ(callback.reasons, (std::vector<int32_t>{Merra::ITextEditCallback::kLostFocus}));
        ASSERT_TRUE(fields->last());
        // The field takes the focus back, so that the deletion happens with a focused field; a
        // field without the focus would have none to lose.
        fields->last()->takeFocus();
    }
    // Deleting the focused field reports nothing more.
    EXPECT_EQ(callback.reasons.size(), 1u);

    fields->setRefusing(true);
    Merra::Merra_TextEditWin32 empty(nullptr, &callback);
    EXPECT_FALSE(empty.hasField());
    // Without a field the text is an empty string and not a null pointer, so callers may read it
    // straight away.
    EXPECT_STREQ(empty.getText(), "");
    EXPECT_FALSE(empty.setText("x"));
    Merra::CKeyCode key;
    key.virtualKey = Merra::CKeyCode::kReturn;
    // Return is still taken as handled with no field behind it.
    EXPECT_EQ(empty.onKeyDown(key), 1);
    // The constructor leaves an object without a field, whereas create hands back null in that
    // case.
    EXPECT_EQ(Merra::Merra_TextEditWin32::create(nullptr, &callback), nullptr);
    EXPECT_EQ(Merra::Merra_TextEditWin32::create(nullptr, nullptr), nullptr);
}

}  // namespace
