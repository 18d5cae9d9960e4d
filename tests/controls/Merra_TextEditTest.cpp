// Text edit controls: storing and cutting texts, the constructors and the info record, texts
// from a bound parameter, the value drag through the host's gesture, and the drawn text
// (password mask, unit line, disabled field) on both draw contexts.
#include "Controls/Merra_TextEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "support/FakeTextField.h"
#include "support/ViewTreeFixtures.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"
#include "support/TextEditFixtures.h"

using Merra::CPoint;
using Merra::CRect;
using Merra::Merra_TextEdit;
using Call = editortest::RecordingHostCallback::Call;

namespace {

// A text filter that writes at most 255 characters and the closing zero, so the destination needs
// 256 bytes. The cast to uint8_t matters because toupper is undefined for negative values, which
// bytes above 127 can be as plain char.
void upperCase(const char* in, char* out)
{
    size_t i = 0;
    for (; in[i] && i < 255; ++i)
        out[i] = char(std::toupper(uint8_t(in[i])));
    out[i] = 0;
}

// A frame of 300 x 200 with an editor and a host that records the gestures.
class TextEditFrame : public testing::Test {
protected:
    void SetUp() override
    {
        // The factory goes in before the frame is built, so that the frame is made on the headless
        // platform and needs no real window.
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 300, 200), &parent, &editor);
    }
    // Ends the frame and the fields in it while the parameter, editor and host they point to still
    // exist.
    void TearDown() override { frame.reset(); }

    // The frame takes over the reference that came with new, so tests do not call forget on the
    // result. The pointer is good until removeView or the end of the frame. The tag 3 differs from
    // the parameter's id 5, which shows in the host's records which of the two is sent.
    Merra_TextEdit* addEdit(const CRect& rect, Ostra::IPluginParameter* parameter = nullptr)
    {
        auto* edit = new Merra_TextEdit(rect, 3, "", nullptr, 0, parameter);
        frame->addView(edit);
        return edit;
    }

    int parent = 0;
    editortest::RecordingHostCallback host;
    texteditfixtures::ChoosingEditor editor{&host, 300, 200};
    texteditfixtures::TimeParameter time;
    // Declared last and therefore destroyed first, which keeps the members above alive for the
    // views even without TearDown.
    std::unique_ptr<Merra::CFrame> frame;
};

TEST(CTextEditText, StoresAtMost255CharactersThroughTheFilter)
{
    Merra_TextEdit edit(CRect(0, 0, 60, 20), 1, std::string(300, 'c').c_str());
    EXPECT_EQ(std::strlen(edit.getText()), 255u);  // the constructor cuts too

    edit.setText(std::string(300, 'x').c_str());
    EXPECT_EQ(std::string(edit.getText()), std::string(255, 'x'));

    // A cut never splits a character: 254 bytes and a two-byte character keep the 254.
    const std::string wide = std::string(254, 'a') + "\xC3\xA9";
    // The text has 256 bytes, one too many. A cut at byte 255 would leave the first half of the
    // two-byte character, so the cut moves back to 254.
    edit.setText(wide.c_str());
    EXPECT_EQ(std::string(edit.getText()), std::string(254, 'a'));

    edit.setDirty(false);
    // A null text is stored as an empty one and still marks the field for redrawing; the mark was
    // cleared just before to prove it.
    edit.setText(nullptr);
    EXPECT_STREQ(edit.getText(), "");
    EXPECT_TRUE(edit.isDirty());

    edit.setTextFilter(&upperCase);
    // The filter acts when a text is set, so getText and getTextCopy both return the changed text.
    edit.setText("abc");
    EXPECT_STREQ(edit.getText(), "ABC");
    char copy[Merra::CTextEdit::kTextCapacity];
    edit.getTextCopy(copy);
    EXPECT_STREQ(copy, "ABC");
    edit.getTextCopy(nullptr);  // nothing for no destination

    EXPECT_EQ(edit.getMaxLength(), 255);
    // The setter's upper limit is 254, one below the initial 255, so the initial value cannot be
    // set again through it.
    edit.setMaxLength(300);
    EXPECT_EQ(edit.getMaxLength(), 254);
    edit.setMaxLength(12);
    EXPECT_EQ(edit.getMaxLength(), 12);
}

TEST(CTextEditText, NamesAndCopies)
{
    Merra_TextEdit edit(CRect(0, 0, 60, 20), 9, "copied");
    // Any value that differs from the default will do; it shows that the copy takes the options
    // along.
    edit.editOptions = 7;
    EXPECT_STREQ(edit.getClassName(), "Merra_TextEdit");
    for (const char* name : {"Merra_TextEdit", "CTextEdit", "CParamDisplay", "CControl", "CView"})
        EXPECT_TRUE(edit.isTypeOf(name)) << name;
    EXPECT_FALSE(edit.isTypeOf("COptionMenu"));
    EXPECT_TRUE(edit.getWantsFocus());
    auto* copy = static_cast<Merra_TextEdit*>(edit.newCopy());
    EXPECT_STREQ(copy->getText(), "copied");
    EXPECT_EQ(copy->getTag(), 9);
    EXPECT_EQ(copy->editOptions, 7);
    // A copy starts without an edit of its own; text, tag and options are carried over.
    EXPECT_FALSE(copy->isEditing());
    copy->forget();

    Merra::CTextEdit plain(CRect(0, 0, 10, 10), nullptr, 0, "p");
    EXPECT_STREQ(plain.getClassName(), "CTextEdit");
    EXPECT_FALSE(plain.isTypeOf("Merra_TextEdit"));
    // On the plain field the size given with the font is also the size used while editing. The
    // info record below sets the two apart, 12 and 14.
    plain.setFont(&Merra::standardFont, 17);
    EXPECT_EQ(plain.editFontSize(), 17);
}

TEST_F(TextEditFrame, TheInfoRecordBuildsAFieldWithItsSettingsAndTheParametersText)
{
    Merra_TextEdit::CInfo info;
    info.left = 10, info.top = 20, info.right = 90, info.bottom = 40;
    info.parameter = &time;
    // Not interactive means two things at once: the mouse is off and the mouseable area becomes
    // (-1, -1, -1, -1), so that no point of the field can be hit.
    info.interactive = false;
    info.fontSize = 12;
    info.editFontSize = 14;
    info.maxLength = 300;
    info.formatMode = false;
    info.alignment = 2;
    info.unitLine = true;
    info.dragEnabled = true;
    // build returns the new field and also leaves it in info.object. The field is not added to a
    // frame, so the test owns the reference and gives it back at the end.
    auto* edit = static_cast<Merra_TextEdit*>(info.build());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(info.object, edit);
    EXPECT_EQ(editortest::text(edit->getViewSize()), "(10, 20, 90, 40)");
    EXPECT_FALSE(edit->getMouseEnabled());
    EXPECT_EQ(editortest::text(edit->getMouseableArea()), "(-1, -1, -1, -1)");
    EXPECT_TRUE(edit->getTransparency());
    EXPECT_EQ(edit->getMaxLength(), 254);
    EXPECT_EQ(edit->getFontSize(), 12);
    EXPECT_EQ(edit->editFontSize(), 14);
    EXPECT_EQ(edit->getHoriAlign(), 2);
    EXPECT_TRUE(edit->getUnitLine());
    EXPECT_TRUE(edit->getDragEnabled());
    EXPECT_EQ(edit->getParameter(), &time);
    // Filled from the parameter right after binding, with the plain format's option.
    EXPECT_STREQ(edit->getText(), "250.0");
    // Changing the format writes the text again at once from the bound parameter: its 0.25 reads
    // "250.0" without the unit and "250.0 ms" with it.
    edit->setFormatMode(true);
    EXPECT_STREQ(edit->getText(), "250.0 ms");

    // Showing the readout undoes both effects of the non-interactive setting and makes the full
    // view rectangle mouseable again.
    edit->setReadoutVisible(true);
    EXPECT_TRUE(edit->getMouseEnabled());
    EXPECT_EQ(editortest::text(edit->getMouseableArea()), "(10, 20, 90, 40)");
    edit->forget();
}

TEST_F(TextEditFrame, TextsFollowTheBoundParameterAndTheValue)
{
    Merra_TextEdit* edit = addEdit(CRect(0, 0, 80, 20), &time);
    EXPECT_STREQ(edit->getText(), "250.0 ms");
    // The parameter is changed behind the field's back, so the field shows the old text until
    // updateFromParameter is called.
    time.value = 0.5;
    edit->updateFromParameter(&time);
    EXPECT_STREQ(edit->getText(), "500.0 ms");
    // setValue shows the parameter's text of the value, without changing the parameter.
    edit->setValue(0.125f);
    EXPECT_STREQ(edit->getText(), "125.0 ms");
    EXPECT_EQ(time.value, 0.5);

    // Unbound: the plain formatter writes the text; another parameter is the control's business.
    Merra_TextEdit* free = addEdit(CRect(0, 30, 80, 50));
    // The formatter has to be in place before setValue, because that call is what produces the
    // text.
    free->setValueToStringFunction([](float v, char* out) { std::snprintf(out, 32, "v=%.2f", v); });
    free->setValue(0.5f);
    EXPECT_STREQ(free->getText(), "v=0.50");
    texteditfixtures::TimeParameter other;
    // The field is not bound to this parameter, so the call must leave the text from the formatter
    // alone.
    free->updateFromParameter(&other);
    EXPECT_STREQ(free->getText(), "v=0.50");
}

TEST_F(TextEditFrame, TheValueDragResetsCoversTheRangeIn200PixelsAndIsFineWithShiftOrRight)
{
    // The buttons are given for each move, so a row can press shift in the middle of a drag.
    struct Step {
        double y;
        Merra::CButtonState buttons;
    };
    // The value follows the height above the press at y 200: 100 pixels / 200 = 0.5, and with
    // shift or the right button 200 / 2000 = 0.1. The distance is taken from the press and not
    // from the last limited value, which is why 100 pixels down and then 100 up from the start
    // still gives 0.5.
    struct Row {
        const char* name;
        Merra::CButtonState press;
        std::vector<Step> moves;
        double expected;
    };
    const Merra::CButtonState left = Merra::kLButton;
    const Row rows[] = {
        {"200 px up covers the range", left, {{0, left}}, 1.0},
        {"100 px up is half", left, {{150, left}, {100, left}}, 0.5},
        {"shift: 2000 px for the range", left | Merra::kShift, {{0, left | Merra::kShift}}, 0.1},
        {"right: 2000 px for the range", Merra::kRButton, {{0, Merra::kRButton}}, 0.1},
        // Fine mode from 101 px on: the coarse 0.505 there, then 99 px at a tenth of the rate.
        {"shift half way", left, {{100, left}, {99, left | Merra::kShift}, {0, left | Merra::kShift}}, 0.5545},
        // The clamp below the minimum is not remembered.
        {"down, then up", left, {{300, left}, {100, left}}, 0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set before the field is built, because the drag starts from the value found at the press
        // and each row counts from 0.
        time.value = 0.0;
        Merra_TextEdit* edit = addEdit(CRect(0, 0, 80, 20), &time);
        edit->setDragEnabled(true);
        host.calls.clear();
        // The handlers are called directly, without the frame's hit test, so the press may lie far
        // below the 20-pixel field and leave 200 pixels of way up.
        CPoint down(10, 200);
        EXPECT_EQ(edit->onMouseDown(down, row.press), Merra::kMouseEventHandled);
        EXPECT_TRUE(edit->isDragging());
        for (const Step& step : row.moves) {
            CPoint where(10, step.y);
            EXPECT_EQ(edit->onMouseMoved(where, step.buttons), Merra::kMouseEventHandled);
        }
        CPoint up(10, row.moves.back().y);
        // The release comes with no buttons, at the height of the last move, so it adds no change
        // of its own.
        edit->onMouseUp(up, 0);
        EXPECT_FALSE(edit->isDragging());
        EXPECT_NEAR(time.value, row.expected, 1e-6);
        EXPECT_EQ(time.lastOrigin, Merra::CControl::kEditorOrigin);
        // At least a begin, one value and an end. The check also keeps the index size() - 2 below
        // within the list, and that entry is the last value sent.
        ASSERT_GE(host.calls.size(), 3u);
        EXPECT_EQ(host.calls.front(), (Call{"beginEdit", 5, 0.0f}));
        EXPECT_EQ(host.calls.back(), (Call{"endEdit", 5, 0.0f}));
        EXPECT_NEAR(host.calls[host.calls.size() - 2].value, row.expected, 1e-6);
        // Removing the view also releases it, so the next row starts with a new field on the same
        // parameter.
        frame->removeView(edit);
    }
}

TEST_F(TextEditFrame, AMiddleClickResetsAndHorizontalMovesChangeNothing)
{
    time.value = 0.8;
    Merra_TextEdit* edit = addEdit(CRect(0, 0, 80, 20), &time);
    edit->setDragEnabled(true);
    CPoint where(5, 5);
    // A middle click is a whole gesture in one press: begin, the default value 0.3, end. The
    // return value tells the frame to send no moves or release, and so no drag is started.
    EXPECT_EQ(edit->onMouseDown(where, Merra::kMButton), Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FALSE(edit->isDragging());
    EXPECT_NEAR(time.value, 0.3, 1e-6);
    EXPECT_STREQ(edit->getText(), "300.0 ms");
    EXPECT_EQ(host.calls, (std::vector<Call>{{"beginEdit", 5, 0.0f}, {"automate", 5, 0.3f}, {"endEdit", 5, 0.0f}}));

    host.calls.clear();
    // Counts the writes instead of comparing values, as writing the same value again would
    // otherwise go unnoticed.
    const int writes = time.writes;
    CPoint start(10, 50);
    edit->onMouseDown(start, Merra::kLButton);
    for (double x : {20.0, 60.0, 200.0}) {
        CPoint sideways(x, 50);
        EXPECT_EQ(edit->onMouseMoved(sideways, Merra::kLButton), Merra::kMouseEventHandled);
    }
    edit->onMouseUp(start, 0);
    EXPECT_EQ(time.writes, writes);
    EXPECT_NEAR(time.value, 0.3, 1e-6);
    // The gesture is opened by the press and closed by the release even when nothing changed, but
    // no value goes to the host in between.
    EXPECT_EQ(host.calls, (std::vector<Call>{{"beginEdit", 5, 0.0f}, {"endEdit", 5, 0.0f}}));

    // Without the drag a press that opens no edit is not taken.
    edit->setDragEnabled(false);
    // Neither the drag nor the option for editing on a single click is on, so the press is left to
    // others.
    EXPECT_EQ(edit->onMouseDown(start, Merra::kLButton), Merra::kMouseEventNotHandled);
}

TEST_F(TextEditFrame, ThePlainFieldTakesALeftPressUnlessFocusedOrWaitingForADoubleClick)
{
    auto* plain = new Merra::CTextEdit(CRect(0, 0, 80, 20), nullptr, 2, "p");
    plain->setParameter(&time);
    frame->addView(plain);
    CPoint where(5, 5);
    EXPECT_EQ(plain->onMouseDown(where, Merra::kRButton), Merra::kMouseEventNotHandled);
    plain->setStyle(Merra::CTextEdit::kDoubleClickEditStyle);
    EXPECT_EQ(plain->onMouseDown(where, Merra::kLButton), Merra::kMouseEventNotHandled);
    // Both refused presses must leave the host alone, since a gesture opened here would have
    // nothing to close it.
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(plain->onMouseDown(where, Merra::kLButton | Merra::kDoubleClick),
              Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    // The gesture is still open at this point: the record holds a begin and no end.
    EXPECT_EQ(host.calls, (std::vector<Call>{{"beginEdit", 5, 0.0f}}));
    // The bound gesture made it the focus view: the next press is not taken.
    EXPECT_EQ(frame->getFocusView(), plain);
    EXPECT_EQ(plain->onMouseDown(where, Merra::kLButton | Merra::kDoubleClick), Merra::kMouseEventNotHandled);
}

// Editing over scripted fields ------------------------------------------------------------------

constexpr uint32_t kVkReturn = 0x0D, kVkEscape = 0x1B;

class TextEditEditing : public TextEditFrame {
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<gui::FakeTextFields>();
        // The raw pointer is kept because ownership moves to the gui side on the next line. The
        // maker has to be installed before the first edit opens a field.
        fields = owned.get();
        gui::installTextFieldMaker(std::move(owned));
        TextEditFrame::SetUp();
    }
    void TearDown() override
    {
        // The reverse order of SetUp: the frame and its edits end while the fake fields still
        // exist, and the maker is taken out afterwards. The fields pointer is not to be used past
        // that.
        TextEditFrame::TearDown();
        gui::installTextFieldMaker(nullptr);
    }
    // Sends the press through the frame at the field's centre, so that the hit test and the focus
    // change run as for a real click, unlike the direct handler calls in the drag tests.
    void press(Merra_TextEdit* edit, Merra::CButtonState buttons)
    {
        Merra::CPoint centre;
        edit->getViewSize().getCenter(centre);
        frame->onMouseDown(centre, buttons);
    }

    gui::FakeTextFields* fields = nullptr;
};

TEST_F(TextEditEditing, WhichPressesStartAnEdit)
{
    // The rule behind the rows: a left double click opens an edit whatever the option and style. A
    // left single click needs option 0x1 and is held back by style 0x2000. The right button opens
    // none, even as a double click with the option set.
    struct Row {
        const char* name;
        uint8_t options;
        uint32_t style;
        Merra::CButtonState buttons;
        bool edits;
    };
    const Merra::CButtonState left = Merra::kLButton, twice = Merra::kLButton | Merra::kDoubleClick;
    const Row rows[] = {
        {"single click without option 0x1", 0, 0, left, false},
        {"double click without option 0x1", 0, 0, twice, true},
        {"single click with option 0x1", Merra_TextEdit::kEditOnSingleClick, 0, left, true},
        {"single click, 0x1, style 0x2000", Merra_TextEdit::kEditOnSingleClick, 0x2000, left, false},
        {"double click, 0x1, style 0x2000", Merra_TextEdit::kEditOnSingleClick, 0x2000, twice, true},
        {"double click, style 0x2000", 0, 0x2000, twice, true},
        {"right double click", Merra_TextEdit::kEditOnSingleClick, 0, Merra::kRButton | Merra::kDoubleClick, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Merra_TextEdit* edit = addEdit(CRect(10, 10, 110, 30));
        edit->editOptions = row.options;
        edit->setStyle(row.style);
        press(edit, row.buttons);
        EXPECT_EQ(edit->isEditing(), row.edits);
        EXPECT_EQ(fields->liveCount(), row.edits ? 1u : 0u);
        if (row.edits) {
            EXPECT_EQ(frame->getFocusView(), edit);
            // The reason is set to lost focus as the edit opens, so an edit that ends without a
            // key press counts as one.
            EXPECT_EQ(edit->getEndReason(), Merra::ITextEditCallback::kLostFocus);  // preset
            // Closes the edit before the view is removed, so the next row's count of live fields
            // starts from zero.
            fields->press(kVkEscape);
        }
        frame->removeView(edit);
    }
}

TEST_F(TextEditEditing, ClearedForTheEditEscapeCancelsWithinTheHostsBracketAndWritesNothing)
{
    Merra_TextEdit* edit = addEdit(CRect(10, 10, 110, 30), &time);
    // With the clearing option the stored text is emptied together with the shown one. Escape
    // therefore leaves "" behind and does not bring "250.0 ms" back.
    edit->editOptions = Merra_TextEdit::kEditOnSingleClick | Merra_TextEdit::kClearOnEdit;
    int cancels = 0, commits = 0;
    edit->cancelCallback = [&](Merra_TextEdit* from) {
        EXPECT_EQ(from, edit);
        ++cancels;
    };
    edit->setCommitCallback([&](const char*, Merra_TextEdit*) { ++commits; });
    host.calls.clear();
    press(edit, Merra::kLButton);
    ASSERT_TRUE(edit->isEditing());
    EXPECT_EQ(fields->shown().back().text, u"");
    EXPECT_STREQ(edit->getText(), "");
    EXPECT_TRUE(host.calls.empty());  // the bracket spans only the end of the edit
    fields->type("900");
    fields->press(kVkEscape);
    EXPECT_STREQ(edit->getText(), "");
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(commits, 0);
    // Neither a write nor a parse: on Escape the typed 900 must not reach the parameter at all.
    EXPECT_EQ(time.writes, 0);
    EXPECT_EQ(time.parses, 0);
    // A cancelled edit still sends the host a matching begin and end, with no value between them.
    EXPECT_EQ(host.calls, (std::vector<Call>{{"beginEdit", 5, 0.0f}, {"endEdit", 5, 0.0f}}));
}

TEST_F(TextEditEditing, AClickElsewhereCommitsWithOption0x2AndCancelsWithout)
{
    for (const bool commitOnLoss : {true, false}) {
        SCOPED_TRACE(commitOnLoss);
        Merra_TextEdit* edit = addEdit(CRect(10, 10, 110, 30));
        edit->setText("old");
        // Without the second option, leaving the field counts as a cancel: the old text stays and
        // the cancel callback runs once. With it the new text is kept and the commit callback gets
        // it.
        edit->editOptions = Merra_TextEdit::kEditOnSingleClick | (commitOnLoss ? Merra_TextEdit::kCommitOnFocusLoss : 0);
        std::string committed;
        int cancels = 0;
        edit->setCommitCallback([&](const char* text, Merra_TextEdit*) { committed = text; });
        edit->cancelCallback = [&](Merra_TextEdit*) { ++cancels; };
        press(edit, Merra::kLButton);
        fields->type("new");  // replaces the selected text
        // Inside the 300 x 200 frame but outside the field, so the press reaches the frame and
        // takes the focus away.
        CPoint elsewhere(250, 150);
        frame->onMouseDown(elsewhere, Merra::kLButton);
        EXPECT_FALSE(edit->isEditing());
        EXPECT_EQ(fields->liveCount(), 0u);
        EXPECT_STREQ(edit->getText(), commitOnLoss ? "new" : "old");
        EXPECT_EQ(committed, commitOnLoss ? "new" : "");
        EXPECT_EQ(cancels, commitOnLoss ? 0 : 1);
        frame->removeView(edit);
    }
}

TEST_F(TextEditEditing, ReturnCommitsThroughTheParameterAndShowsItsDisplayText)
{
    viewtree::Log log;
    viewtree::RecordingListener listener(&log);
    Merra_TextEdit* edit = addEdit(CRect(10, 10, 110, 30), &time);
    edit->setListener(&listener);
    edit->editOptions = Merra_TextEdit::kEditOnSingleClick;
    edit->setCommitCallback([&](const char* text, Merra_TextEdit*) { log.push_back(std::string("commit ") + text); });
    press(edit, Merra::kLButton);
    EXPECT_EQ(fields->shown().back().text, u"250.0 ms");
    // Both records are cleared after the press, so that they hold just what the end of the edit
    // causes.
    host.calls.clear();
    log.clear();
    fields->type("640");
    fields->press(kVkReturn);
    EXPECT_EQ(time.lastParsed, "640");
    EXPECT_NEAR(time.value, 0.64, 1e-9);
    // The field does not keep the typed "640". After the commit it shows the parameter's own text
    // for 0.64.
    EXPECT_STREQ(edit->getText(), "640.0 ms");
    EXPECT_EQ(host.calls,
              (std::vector<Call>{{"beginEdit", 5, 0.0f}, {"automate", 5, 0.64f}, {"endEdit", 5, 0.0f}}));
    // The commit callback runs after the value has been set and gets the text as typed, not the
    // formatted one. The listener is told of the end three times, while the host's record above
    // has a single begin and end; code that counts on matching pairs has to watch the host's side.
    EXPECT_EQ(log, (viewtree::Log{"beginEdit", "valueChanged", "endEdit", "commit 640", "endEdit", "endEdit"}));
}

TEST_F(TextEditEditing, UnboundTheHookMakesTheValue)
{
    Merra_TextEdit* edit = addEdit(CRect(10, 10, 110, 30));
    // Without a parameter this hook takes the place of the parameter's parsing, and the formatter
    // below that of its display text: "42" becomes 0.42 and is shown as "42%".
    edit->setStringToValue([](const char* text) { return float(std::atof(text) / 100.0); });
    edit->setValueToStringFunction([](float v, char* out) { std::snprintf(out, 32, "%.0f%%", v * 100.0f); });
    edit->editOptions = Merra_TextEdit::kEditOnSingleClick;
    press(edit, Merra::kLButton);
    fields->type("42");
    fields->press(kVkReturn);
    EXPECT_NEAR(edit->getValue(), 0.42f, 1e-6f);
    EXPECT_STREQ(edit->getText(), "42%");
}

// Drawing ------------------------------------------------------------------------------------

using displaytest::Backend;

// Each test runs once per drawing backend. The tests compare two canvases of the same backend, so
// differences in text rendering between backends do not matter.
class TextEditPixels : public testing::TestWithParam<Backend> {
protected:
    std::unique_ptr<displaytest::Canvas> canvas() const
    {
        auto c = displaytest::makeCanvas(GetParam(), 80, 40);
        // On black, with white text, the red channel measures how much ink a pixel got; brightest
        // relies on this.
        c->paint(Merra::kColorBlack);
        return c;
    }
    static std::unique_ptr<Merra_TextEdit> field(const char* text, Ostra::IPluginParameter* parameter = nullptr)
    {
        auto edit = std::make_unique<Merra_TextEdit>(CRect(0, 0, 80, 40), 1, text, nullptr, 0, parameter);
        // A transparent field leaves the background alone, so its canvas can match one that holds
        // nothing but text.
        edit->setTransparency(true);
        edit->setFontColor(Merra::kColorWhite);
        edit->setFont(&Merra::standardFont, 12);
        return edit;
    }
    // The text drawn straight through the context, as the field should draw it.
    static void reference(displaytest::Canvas& c, const char* text, const CRect& rect)
    {
        Merra::CDrawContext* context = c.context();
        // Font, size and colour have to match those in field(), or the comparisons for zero
        // differences fail for reasons outside the control.
        context->setFont(&Merra::standardFont, 12.0, 0, -1);
        context->setFontColor(Merra::kColorWhite);
        context->drawString(text, rect, true, Merra::kCenterText);
    }
    // Counts the pixels that differ. The second canvas is read at the first one's coordinates, so
    // it must be at least as large.
    static int differences(const displaytest::Canvas& a, const displaytest::Canvas& b)
    {
        int count = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                count += a.at(x, y).differs(b.at(x, y)) ? 1 : 0;
        return count;
    }
    // Guards the comparisons: two empty canvases would also show no differences, so tests check
    // that something bright was drawn.
    static int brightest(const displaytest::Canvas& c)
    {
        int peak = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                peak = std::max(peak, int(c.at(x, y).red));
        return peak;
    }
};

TEST_P(TextEditPixels, APasswordShowsOneStarPerCharacter)
{
    auto masked = canvas(), stars = canvas(), plain = canvas();
    // Counting bytes would give four stars; the reference has three, one for each character.
    auto password = field("ab\xC3\xA9");  // three characters, four bytes
    password->setPassword(true);
    password->draw(masked->context());
    masked->finish();
    reference(*stars, "***", CRect(0, 0, 80, 40));
    stars->finish();
    reference(*plain, "ab\xC3\xA9", CRect(0, 0, 80, 40));
    plain->finish();
    EXPECT_GT(brightest(*masked), 128);
    EXPECT_EQ(differences(*masked, *stars), 0);
    EXPECT_GT(differences(*masked, *plain), 10);
}

TEST_P(TextEditPixels, TheUnitLineDrawsValueAndUnitHalfAFontSizeAboveAndBelowTheMiddle)
{
    texteditfixtures::TimeParameter time;
    auto drawn = canvas(), expected = canvas(), centred = canvas();
    auto edit = field("", &time);
    edit->setUnitLine(true);
    ASSERT_STREQ(edit->getText(), "250.0 ms");
    edit->draw(drawn->context());
    drawn->finish();
    // Both lines are the full field moved by half the font size, 12 / 2 = 6: up for the value,
    // down for the unit. The upper line keeps the whole text with its unit, and "ms" is drawn
    // again below.
    reference(*expected, "250.0 ms", CRect(0, -6, 80, 34));
    reference(*expected, "ms", CRect(0, 6, 80, 46));
    expected->finish();
    reference(*centred, "250.0 ms", CRect(0, 0, 80, 40));
    centred->finish();
    EXPECT_EQ(differences(*drawn, *expected), 0);
    // Makes sure that the shift can be seen, as the comparison above would mean little if the
    // centred text looked the same.
    EXPECT_GT(differences(*drawn, *centred), 10);
}

TEST_P(TextEditPixels, ADisabledFieldDrawsAtHalfAlphaAndLeavesTheAlphaAtOne)
{
    auto enabledCanvas = canvas(), disabledCanvas = canvas();
    auto enabled = field("888");
    enabled->draw(enabledCanvas->context());
    EXPECT_EQ(enabledCanvas->context()->getGlobalAlpha(), 1.0f);
    enabledCanvas->finish();
    auto disabled = field("888");
    disabled->setEnabled(false);
    disabled->draw(disabledCanvas->context());
    // The context is shared by the views drawn after this one, so an alpha left at a half would
    // dim them too.
    EXPECT_EQ(disabledCanvas->context()->getGlobalAlpha(), 1.0f);
    disabledCanvas->finish();
    const int full = brightest(*enabledCanvas), dim = brightest(*disabledCanvas);
    // The ratio below needs a well covered pixel; thin text that is blurred at its edges could
    // distort it.
    ASSERT_GT(full, 200);
    // Half the context's alpha and half the font colour's: a quarter of the ink, give or take
    // the rounding of each step.
    EXPECT_NEAR(double(dim) / full, 0.25, 0.03);
    // Drawing clears the dirty mark, also for a disabled field.
    EXPECT_FALSE(disabled->isDirty());
}

TEST_P(TextEditPixels, AnOpaqueFieldFillsItsBackColourOnHalfPixels)
{
    auto c = canvas();
    // Built without field(), which would make it transparent. The left edge is a fraction on
    // purpose, and the samples at 5, 30 and 55 stay clear of the edges, so the test does not
    // depend on how edge pixels are blended.
    auto edit = std::make_unique<Merra_TextEdit>(CRect(10.4, 5, 50, 25), 1, "");
    edit->setBackColor(Merra::CColor(0, 0, 255, 255));
    edit->draw(c->context());
    c->finish();
    EXPECT_EQ(c->at(30, 15).blue, 255);
    EXPECT_EQ(c->at(5, 15).blue, 0);
    EXPECT_EQ(c->at(55, 15).blue, 0);
}

TEST_P(TextEditPixels, ThePlainFieldDrawsTheFirstHookThatApplies)
{
    // Static, so that the lambdas without captures can reach it; they have to convert to plain
    // function pointers. Its address is what the hook checks, not its value.
    static int userData = 0;
    struct Row {
        const char* name;
        void (*set)(Merra::CTextEdit&);
        const char* shown;
        // Display hooks and filters change what is drawn and leave the stored "abc". The
        // formatters replace the stored text as well, so getText returns "x0.5" or "p0.5"
        // afterwards.
        const char* stored;  // the text afterwards
    };
    const Row rows[] = {
        {"text to display, with the user data",
         [](Merra::CTextEdit& e) {
             e.setTextToDisplay([](const char* text, char* out, void* data) {
                 std::snprintf(out, 64, "%s%s", text, data == &userData ? "!" : "?");
             },
                                &userData);
         },
         "abc!", "abc"},
        {"the filter", [](Merra::CTextEdit& e) { e.setTextFilter(&upperCase); }, "ABC", "abc"},
        {"the extended formatter, copied into the text",
         [](Merra::CTextEdit& e) {
             e.setValueToStringFunctionEx([](float v, char* out, void*) { std::snprintf(out, 64, "x%.1f", v); }, nullptr);
         },
         "x0.5", "x0.5"},
        {"the plain formatter, copied into the text",
         [](Merra::CTextEdit& e) {
             e.setValueToStringFunction([](float v, char* out) { std::snprintf(out, 64, "p%.1f", v); });
         },
         "p0.5", "p0.5"},
        {"the text itself", [](Merra::CTextEdit&) {}, "abc", "abc"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto drawn = canvas(), expected = canvas();
        Merra::CTextEdit edit(CRect(0, 0, 80, 40), nullptr, 0, "abc");
        // The value is set before the hook is installed, so the new text cannot come from setValue
        // and has to be made while drawing.
        edit.setValue(0.5f);
        row.set(edit);
        edit.draw(drawn->context());
        drawn->finish();
        // The expected picture comes from a field of the same class without hooks, so font,
        // colours and background match by themselves.
        Merra::CTextEdit plain(CRect(0, 0, 80, 40), nullptr, 0, row.shown);
        plain.draw(expected->context());
        expected->finish();
        EXPECT_GT(brightest(*drawn), 128);
        EXPECT_EQ(differences(*drawn, *expected), 0);
        EXPECT_STREQ(edit.getText(), row.stored);
        EXPECT_FALSE(edit.isDirty());
    }
}

// The last argument names the runs after their backend, so a failure reads as Software or OpenGL
// and not as an index.
INSTANTIATE_TEST_SUITE_P(Backends, TextEditPixels, testing::Values(Backend::kSoftware, Backend::kOpenGL),
                         [](const testing::TestParamInfo<Backend>& info) {
                             return info.param == Backend::kSoftware ? "Software" : "OpenGL";
                         });

}  // namespace
