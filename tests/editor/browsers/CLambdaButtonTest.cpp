// The callback button: push and toggle states through mouse events, callbacks' answers, the
// hint line, and a message callback that lets the view's own handling answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/Merra_CFrame.h"
#include "source/editor/browsers/CLambdaButton.h"

namespace {

using Merra::CPoint;
using Merra::CRect;

TEST(LambdaButton, PushButtonsAreOnWhilePressedAndTogglesFlipAtEachPress)
{
    // The expected values of on after press, release, press and release, in that order.
    struct Row {
        int32_t mode;
        std::vector<bool> afterDownUpDownUp;
    };
    // In mode 0 on follows the button, so each release ends it. In mode 1 a press flips on and a
    // release leaves it: on after the first click, off again after the second press.
    for (const Row& row : {Row{0, {true, false, true, false}}, Row{1, {true, true, false, false}}}) {
        SCOPED_TRACE(row.mode);
        CLambdaButton button(CRect(0, 0, 20, 10), nullptr);
        button.mode = row.mode;
        CPoint p(5, 5);
        std::vector<bool> states;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(button.onMouseDown(p, Merra::kLButton), Merra::kMouseEventHandled) << "no callback";
            states.push_back(button.on);
            EXPECT_EQ(button.onMouseUp(p, Merra::kLButton), Merra::kMouseEventHandled);
            states.push_back(button.on);
        }
        EXPECT_EQ(states, row.afterDownUpDownUp);
    }
}

TEST(LambdaButton, CallbacksAnswerForTheButtonAndSeeItsPointAndButtons)
{
    CLambdaButton button(CRect(0, 0, 20, 10), nullptr);
    Merra::CButtonState seen = 0;
    // The answer differs from the kMouseEventHandled the button gives without a callback, so it
    // can only have come from here.
    button.mouseDownCallback = [&](CPoint&, Merra::CButtonState buttons) {
        seen = buttons;
        return Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    };
    int drawn = 0;
    // Adds nothing if the button passes some other view as self. The context is not touched, which
    // lets the test draw with a null one.
    button.drawCallback = [&](Merra::CDrawContext*, CLambdaButton* self) { drawn += self == &button ? 1 : 0; };
    CPoint p(3, 3);
    EXPECT_EQ(button.onMouseDown(p, Merra::kRButton | Merra::kShift), Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(seen, Merra::kRButton | Merra::kShift);
    button.draw(nullptr);
    EXPECT_EQ(drawn, 1);

    // 0 from the message callback lets the view answer; anything else is the answer.
    int asked = 0;
    button.messageCallback = [&](Merra::CBaseObject*, const char* message) {
        ++asked;
        return std::string(message) == "mine" ? Merra::CMessageResult(1) : Merra::CMessageResult(0);
    };
    EXPECT_EQ(button.notify(nullptr, "mine"), 1);
    // The qualified call gets the base class's own answer without asking the callback, so asked
    // stays at 2: once for each message sent through the button.
    EXPECT_EQ(button.notify(nullptr, "other"), button.CView::notify(nullptr, "other"));
    EXPECT_EQ(asked, 2);
}

// Keeps what the frame was told to show on the hint line.
struct HintLineFrame : Merra::CFrame {
    using CFrame::CFrame;
    // A null text is kept as a word of its own, so that it can be told from an empty hint and from
    // the initial value, which means no call came.
    void setHintText(const char* text) override { hint = text ? text : "(null)"; }
    std::string hint = "(untold)";
};

TEST(LambdaButton, TheHintShowsOnEnteringAndTheLineClearsOnLeaving)
{
    HintLineFrame frame(CRect(0, 0, 100, 100), nullptr, nullptr);
    auto* button = new CLambdaButton(CRect(0, 0, 20, 10), &frame);
    frame.addView(button);
    // Longer than the button keeps: 300 characters go in and the first check finds 255.
    const std::string longText(300, 'h');
    button->setHintText(longText.c_str());
    EXPECT_EQ(std::string(button->getHintText()).size(), size_t(255));
    CPoint p(2, 2);
    // The empty hint has to come before any other entering, while frame.hint still holds its
    // initial value.
    button->setHintText("");
    button->onMouseEntered(p, 0);
    EXPECT_EQ(frame.hint, "(untold)") << "no hint, no line";
    button->setHintText("clear the pattern");
    EXPECT_EQ(button->onMouseEntered(p, 0), Merra::kMouseEventHandled);
    EXPECT_EQ(frame.hint, "clear the pattern");
    EXPECT_EQ(button->onMouseExited(p, 0), Merra::kMouseEventHandled);
    EXPECT_EQ(frame.hint, "");
    EXPECT_TRUE(button->isTypeOf("CLambdaButton"));
    EXPECT_TRUE(button->isTypeOf("CView"));
}

}  // namespace
