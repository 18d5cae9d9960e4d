// The native message box on the fake window system: the layout of caption, lines and buttons
// by style, answers by Return, Escape and clicks, the pixels put into the window, and the os
// responder before the loop runs, on the GUI thread and after its system has gone.
#include "platform/gui/dialogs/NativeMessageBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/window/FakeWindowSystem.h"

using gui::MessageBoxLayout;
using gui::RawInput;

namespace {

// X11 keysym values; key() passes them on unchanged, so the box under test has to recognise these
// numbers itself.
constexpr uint32_t kReturn = 0xFF0D;
constexpr uint32_t kEscape = 0xFF1B;

// Ten pixels per character.
float measure(const std::string& text) { return float(text.size()) * 10.0f; }

// Text comes before caption here, though a box shows the caption on top. The defaults are string
// literals, which live as long as the program, so a request built from them can be passed on
// freely.
os::MessageBoxRequest request(uint32_t style, const char16_t* text = u"Text", const char16_t* caption = u"Caption")
{
    return os::MessageBoxRequest{nullptr, text, caption, style};
}

RawInput key(uint32_t keysym)
{
    RawInput input;
    input.type = RawInput::kKeyPress;
    input.keysym = keysym;
    return input;
}

// As in X11, the state mask tells which buttons were down before the event: a press of button 1
// carries no mask, while its release still carries the bit of button 1.
RawInput button(bool press, int x, int y)
{
    RawInput input;
    input.type = press ? RawInput::kButtonPress : RawInput::kButtonRelease;
    input.button = 1;
    input.x = x, input.y = y;
    input.state = press ? 0 : gui::kXButton1Mask;
    return input;
}

// A point well inside the box, so a test that clicks here does not depend on whether the edges
// count as part of the button.
int centreX(const gui::MessageBoxButtonBox& b) { return (b.left + b.right) / 2; }
int centreY(const gui::MessageBoxButtonBox& b) { return (b.top + b.bottom) / 2; }

// Shows a box on a fake system; what the script adds once the window is open is played during
// the box's loop.
class NativeBox : public testing::Test {
protected:
    // The observer outlives the fixture unless it is cleared, and the one set by show() points
    // into the fixture. Clearing it here also covers the responder test, which sets an observer on
    // its own locals.
    void TearDown() override { gui::WindowMessageBox::setObserver(nullptr); }

    // Blocks until the box is answered and returns that answer, so the script has to queue input
    // that ends the loop. The observer holds the script by reference and is therefore good only
    // while present() runs; the next show() or TearDown replaces it.
    int32_t show(const os::MessageBoxRequest& r, const std::function<void(uintptr_t, const MessageBoxLayout&)>& script)
    {
        gui::WindowMessageBox::setObserver([&](const gui::WindowMessageBox::Shown& shown) {
            // The observer is told of the box twice, when it opens and when it closes. The closing
            // call just records the handle, so that a test can check that the window that opened
            // is the one that closed.
            if (!shown.open) {
                closedHandle = shown.handle;
                return;
            }
            // Stored before the script runs, because a script may read the fixture's copy, as the
            // pixel test does for the height.
            layout = shown.layout;
            script(shown.handle, shown.layout);
        });
        return gui::WindowMessageBox(fake).present(r);
    }

    gui::FakeWindowSystem fake;
    MessageBoxLayout layout;
    uintptr_t closedHandle = 0;
};

// Checks the layout as a pure computation, without a window: the same three-line text is laid out
// for each style, and the results are compared with the metrics rather than with fixed pixel
// numbers.
TEST(MessageBoxLayout, ButtonsByStyleRightAlignedWithTheDefaultFirst)
{
    struct Row {
        const char* name;
        uint32_t style;
        std::vector<std::string> texts;
        std::vector<int32_t> answers;
        int32_t escape;
    };
    const Row rows[] = {
        {"ok", os::kMessageBoxOk | os::kMessageBoxIconError, {"OK"}, {os::kAnswerOk}, os::kAnswerOk},
        {"ok cancel", os::kMessageBoxOkCancel, {"OK", "Cancel"}, {os::kAnswerOk, os::kAnswerCancel}, os::kAnswerCancel},
        {"yes no", os::kMessageBoxYesNo | os::kMessageBoxIconQuestion, {"Yes", "No"}, {os::kAnswerYes, os::kAnswerNo},
         os::kAnswerNo},
    };
    const gui::MessageBoxMetrics m;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The text mixes both line endings on purpose: the CR of a CRLF must not stay at the end
        // of "one".
        const MessageBoxLayout l = gui::layoutMessageBox("Caption", "one\r\ntwo\nthree", row.style, &measure);
        EXPECT_EQ(l.lines, (std::vector<std::string>{"one", "two", "three"}));
        EXPECT_EQ(l.escapeAnswer, row.escape);
        ASSERT_EQ(l.buttons.size(), row.texts.size());
        // From top to bottom: caption, margin, three text lines, margin, buttons, margin. A change
        // to the vertical arrangement has to be carried over into this sum.
        EXPECT_EQ(l.height, m.captionHeight + m.margin + 3 * m.lineHeight + m.margin + m.buttonHeight + m.margin);
        EXPECT_EQ(l.buttons.back().right, l.width - m.margin);
        for (size_t i = 0; i < l.buttons.size(); ++i) {
            EXPECT_EQ(l.buttons[i].text, row.texts[i]);
            EXPECT_EQ(l.buttons[i].answer, row.answers[i]);
            EXPECT_EQ(l.buttons[i].bottom, l.height - m.margin);
            EXPECT_EQ(l.buttons[i].right - l.buttons[i].left, m.buttonWidth);
            // Hit testing has to agree with the layout: the centre of button i gives back index i.
            EXPECT_EQ(gui::messageBoxButtonAt(l, centreX(l.buttons[i]), centreY(l.buttons[i])), int(i));
        }
    }
    // The widest line sets the width, within the limits.
    EXPECT_EQ(gui::layoutMessageBox("", std::string(40, 'x'), 0, &measure).width, 400 + 2 * m.margin);
    // One letter measures 10 pixels and is raised to the minimum width; the 500 letters below
    // measure 5000 and are cut to the maximum.
    EXPECT_EQ(gui::layoutMessageBox("", "x", 0, &measure).width, m.minWidth);
    EXPECT_EQ(gui::layoutMessageBox("", std::string(500, 'x'), 0, &measure).width, m.maxWidth);
    // 2000 line breaks ask for far more than the maximum height. The button is placed from the
    // limited height, so it stays inside the window instead of following the text down.
    const MessageBoxLayout tall = gui::layoutMessageBox("", std::string(2000, '\n'), 0, &measure);
    EXPECT_EQ(tall.height, m.maxHeight);
    EXPECT_EQ(tall.buttons[0].bottom, m.maxHeight - m.margin);
}

TEST_F(NativeBox, ReturnAnswersTheFirstButtonAndEscapeCancelOrNo)
{
    struct Row {
        uint32_t style;
        uint32_t keysym;
        int32_t answer;
    };
    // The last row covers a box without Cancel or No: Escape still closes it and gives the answer
    // of its single button.
    const Row rows[] = {
        {os::kMessageBoxOkCancel, kReturn, os::kAnswerOk},  {os::kMessageBoxOkCancel, kEscape, os::kAnswerCancel},
        {os::kMessageBoxYesNo, kReturn, os::kAnswerYes},    {os::kMessageBoxYesNo, kEscape, os::kAnswerNo},
        {os::kMessageBoxOk, kEscape, os::kAnswerOk},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.style) + " " + std::to_string(row.keysym));
        uintptr_t opened = 0;
        // The rows share one fake system, so the handle is taken afresh from each opening and the
        // key is sent to that window.
        const int32_t answer = show(request(row.style), [&](uintptr_t handle, const MessageBoxLayout&) {
            opened = handle;
            fake.script(handle, key(row.keysym));
        });
        EXPECT_EQ(answer, row.answer);
        EXPECT_EQ(closedHandle, opened);
        EXPECT_EQ(fake.window(opened), nullptr) << "the window is gone";
    }
    // The titles of all the boxes shown pile up in the fake; the last one is the caption from
    // request().
    EXPECT_EQ(fake.dialogTitles().back(), "Caption");
}

TEST_F(NativeBox, AClickAnswersOnlyWhenPressAndReleaseMeetOnOneButton)
{
    // If the press alone decided, the first event would already answer Yes.
    const int32_t answer = show(request(os::kMessageBoxYesNo), [&](uintptr_t handle, const MessageBoxLayout& l) {
        const gui::MessageBoxButtonBox& yes = l.buttons[0];
        const gui::MessageBoxButtonBox& no = l.buttons[1];
        // Pressed on Yes, released on No: nothing; then a click on No.
        fake.script(handle, button(true, centreX(yes), centreY(yes)));
        fake.script(handle, button(false, centreX(no), centreY(no)));
        fake.script(handle, button(true, centreX(no), centreY(no)));
        // Released at the corner rather than at the centre: the two points need only lie on the
        // same button, and its left and top edges belong to it.
        fake.script(handle, button(false, no.left, no.top));
    });
    EXPECT_EQ(answer, os::kAnswerNo);
}

TEST_F(NativeBox, TheWindowShowsTheButtonsAtTheirPlaces)
{
    // Copied out while the box is open, since its window is gone by the time show() returns.
    std::vector<uint8_t> pixels;
    int width = 0;
    show(request(os::kMessageBoxOkCancel, u"first\nsecond"), [&](uintptr_t handle, const MessageBoxLayout&) {
        gui::FakeWindow* window = fake.window(handle);
        ASSERT_NE(window, nullptr);
        ASSERT_FALSE(window->images().empty());
        pixels = window->images().back().rgba;
        width = window->images().back().width;
        EXPECT_EQ(window->images().back().height, layout.height);
        // Ends the loop; the answer does not matter in this test.
        fake.script(handle, key(kEscape));
    });
    // A failed ASSERT in the script leaves just the lambda. The width would then still be 0, and
    // this check stops the test before the empty pixels are indexed.
    ASSERT_EQ(width, layout.width);
    // Rows follow each other without padding, four bytes per pixel in the order red, green, blue,
    // alpha. In an image 300 wide, point (2, 2) starts at byte (2 * 300 + 2) * 4 = 2408.
    const auto at = [&](int x, int y) { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; };
    const gui::MessageBoxButtonBox& ok = layout.buttons[0];
    const gui::MessageBoxButtonBox& cancel = layout.buttons[1];
    // The default button's blue frame, the other's grey one, the faces inside, the window around.
    EXPECT_EQ(at(ok.left, centreY(ok))[2], 215);
    EXPECT_EQ(at(cancel.left, centreY(cancel))[0], 120);
    // Four pixels in from the corner is past the frame and on the face, and three pixels left of
    // the button, below, is already the window's background.
    EXPECT_EQ(at(cancel.left + 4, cancel.top + 4)[0], 225);
    EXPECT_EQ(at(cancel.left - 3, centreY(cancel))[0], 240);
    EXPECT_EQ(at(2, 2)[0], 210) << "the caption band";
}

TEST_F(NativeBox, TheResponderAnswersHeadlessUntilTheLoopRunsAndAfterItsSystemIsGone)
{
    // Held by pointer so that the test can destroy the system halfway through while the responder
    // has been installed for it.
    auto system = std::make_unique<gui::FakeWindowSystem>();
    gui::installNativeMessageBoxes(*system);
    int shows = 0;
    gui::WindowMessageBox::setObserver([&](const gui::WindowMessageBox::Shown& shown) {
        if (shown.open) {
            ++shows;
            system->script(shown.handle, key(kReturn));
        }
    });
    // No thread has pumped: nothing is shown.
    EXPECT_EQ(os::showMessageBox(request(os::kMessageBoxYesNo)), os::kAnswerNo);
    EXPECT_EQ(shows, 0);
    // Once this thread has pumped, the same request that was just answered No opens a real box,
    // and the Return queued by the observer answers Yes.
    system->pump();
    EXPECT_EQ(os::showMessageBox(request(os::kMessageBoxYesNo)), os::kAnswerYes);
    EXPECT_EQ(shows, 1);
    // From here on a request must not reach the destroyed system: it gets the Cancel answer
    // without a box, and the count of shows stays at 1.
    system.reset();
    EXPECT_EQ(os::showMessageBox(request(os::kMessageBoxOkCancel)), os::kAnswerCancel);
    EXPECT_EQ(shows, 1);

    // As a display opens: a responder that a test installed before stays.
    os::installMessageBoxResponder([](const os::MessageBoxRequest&) { return int32_t(os::kAnswerYes); });
    // Pumped before the install, so that an unpumped system cannot be the reason why no box
    // appears.
    gui::FakeWindowSystem later;
    later.pump();
    gui::installNativeMessageBoxes(later, false);
    // Yes is no button of an OK/Cancel box, so this answer can come only from the test's own
    // responder.
    EXPECT_EQ(os::showMessageBox(request(os::kMessageBoxOkCancel)), os::kAnswerYes);
    EXPECT_EQ(shows, 1);
    // The responder is shared by the whole process; left in place, it would answer requests made
    // by later tests.
    os::installMessageBoxResponder(nullptr);
}

}  // namespace
