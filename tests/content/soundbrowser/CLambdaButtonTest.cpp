// The callback button: push and toggle states through mouse events, callbacks' answers, the
// hint line, and a message callback that lets the view's own handling answer. The bitmap
// button's pixels: which half of its skin bitmap it shows by state and frame count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "skin/BuiltFactorySkin.h"
#include "source/content/soundbrowser/CLambdaButton.h"
#include "support/DisplayCanvas.h"

namespace {

using Merra::CPoint;
using Merra::CRect;

TEST(LambdaButton, PushButtonsAreOnWhilePressedAndTogglesFlipAtEachPress)
{
    // The expected states are read after press, release, press, release. Mode 0 follows the mouse,
    // giving true, false, true, false. Mode 1 changes only on a press, so it reads true, true,
    // false, false.
    struct Row {
        int32_t mode;
        std::vector<bool> afterDownUpDownUp;
    };
    for (const Row& row : {Row{0, {true, false, true, false}}, Row{1, {true, true, false, false}}}) {
        SCOPED_TRACE(row.mode);
        CLambdaButton button(CRect(0, 0, 20, 10), nullptr);
        button.mode = row.mode;
        CPoint p(5, 5);
        std::vector<bool> states;
        // One click would not tell a toggle from a button that simply stays on, so a second click
        // has to bring mode 1 back to false.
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
    // The answer differs from the kMouseEventHandled that a button without a callback gives, so
    // getting it back shows that the callback's value was passed on.
    button.mouseDownCallback = [&](CPoint&, Merra::CButtonState buttons) {
        seen = buttons;
        return Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    };
    int drawn = 0;
    // Counts a call only when the button hands over itself, so a total of 1 proves both a single
    // call and the right argument.
    button.drawCallback = [&](Merra::CDrawContext*, CLambdaButton* self) { drawn += self == &button ? 1 : 0; };
    CPoint p(3, 3);
    EXPECT_EQ(button.onMouseDown(p, Merra::kRButton | Merra::kShift), Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(seen, Merra::kRButton | Merra::kShift);
    // The callback ignores its context argument, which is why a null one will do.
    button.draw(nullptr);
    EXPECT_EQ(drawn, 1);

    // 0 from the message callback lets the view answer; anything else is the answer.
    int asked = 0;
    button.messageCallback = [&](Merra::CBaseObject*, const char* message) {
        ++asked;
        return std::string(message) == "mine" ? Merra::CMessageResult(1) : Merra::CMessageResult(0);
    };
    EXPECT_EQ(button.notify(nullptr, "mine"), 1);
    // The qualified call skips the button's own notify and so the callback too. It supplies the
    // expected answer without raising asked, which therefore ends at 2.
    EXPECT_EQ(button.notify(nullptr, "other"), button.CView::notify(nullptr, "other"));
    EXPECT_EQ(asked, 2);
}

// Keeps what the frame was told to show on the hint line.
struct HintLineFrame : Merra::CFrame {
    using CFrame::CFrame;
    // Null is recorded as its own text, because a std::string must not be built from a null
    // pointer and because a null hint must not look like an empty one.
    void setHintText(const char* text) override { hint = text ? text : "(null)"; }
    // The starting text tells a frame that was never called from one that was told to show an
    // empty line.
    std::string hint = "(untold)";
};

TEST(LambdaButton, TheHintShowsOnEnteringAndTheLineClearsOnLeaving)
{
    HintLineFrame frame(CRect(0, 0, 100, 100), nullptr, nullptr);
    auto* button = new CLambdaButton(CRect(0, 0, 20, 10), &frame);
    frame.addView(button);
    const std::string longText(300, 'h');
    button->setHintText(longText.c_str());
    // 300 characters go in and 255 come back: a longer hint is cut, not refused.
    EXPECT_EQ(std::string(button->getHintText()).size(), size_t(255));
    CPoint p(2, 2);
    // The empty text replaces the long hint, so entering now must leave the frame's starting text
    // untouched.
    button->setHintText("");
    button->onMouseEntered(p, 0);
    EXPECT_EQ(frame.hint, "(untold)") << "no hint, no line";
    button->setHintText("clear the pattern");
    EXPECT_EQ(button->onMouseEntered(p, 0), Merra::kMouseEventHandled);
    EXPECT_EQ(frame.hint, "clear the pattern");
    EXPECT_EQ(button->onMouseExited(p, 0), Merra::kMouseEventHandled);
    // Leaving passes an empty string; a null pointer would have been recorded as "(null)".
    EXPECT_EQ(frame.hint, "");
    EXPECT_TRUE(button->isTypeOf("CLambdaButton"));
    EXPECT_TRUE(button->isTypeOf("CView"));
}

// A two-image bitmap of the factory skin: off above, on below.
const char* const kBitmapButtonKey = "editor.granular.button.record";

// How many pixels of the button's area match the bitmap's image starting at row imageTop.
int pixelsMatchingImage(const displaytest::Canvas& canvas, Merra::CBitmap& bitmap, int width, int height,
                        int imageTop)
{
    // A full match returns width * height. Each colour channel may be off by 2, which leaves room
    // for rounding on the canvas; alpha is not compared.
    int matching = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Premultiplied pixels over black come out as they are stored.
            const Merra::CColor want = bitmap.getPixel(x, imageTop + y);
            // The canvas is read from its origin, so the button has to sit at (0, 0) when it is
            // drawn.
            const Merra::CColor got = canvas.at(x, y);
            if (std::abs(got.red - want.red) <= 2 && std::abs(got.green - want.green) <= 2 &&
                std::abs(got.blue - want.blue) <= 2)
                ++matching;
        }
    return matching;
}

TEST(LambdaButtonBitmap, ShowsTheOnImageOnlyWhenOnWithTwoStackedImages)
{
    // The model has to exist before the button, which gets only a key and looks up its position
    // and bitmap by it.
    builtskin::FactorySkinModel skin;
    CLambdaButton_Bitmap button(kBitmapButtonKey);
    const CRect skinRect = skin.model.getRect(kBitmapButtonKey, ".pos");
    EXPECT_FALSE(skinRect.isEmpty());
    const CRect& viewRect = button.getViewSize();
    EXPECT_EQ(viewRect.left, skinRect.left);
    EXPECT_EQ(viewRect.top, skinRect.top);
    EXPECT_EQ(viewRect.right, skinRect.right);
    EXPECT_EQ(viewRect.bottom, skinRect.bottom);
    ASSERT_NE(button.bitmap, nullptr);
    EXPECT_EQ(button.frameCount, -1);
    EXPECT_EQ(button.imageHeight, 0);
    const int width = int(button.getViewSize().getWidth());
    const int height = int(button.getViewSize().getHeight());
    ASSERT_EQ(int(button.bitmap->getHeight()), 2 * height) << "the fixture holds two images";
    // Moves the button to the canvas origin at the same size. This waits until its skin position
    // has been checked above.
    button.setViewSize(CRect(0, 0, width, height));
    Merra::CBitmap& picture = *button.bitmap;
    const int area = width * height;
    struct Case {
        const char* name;
        bool on;
        int32_t frameCount;
        int imageTop;
    };
    // With a frame count of -1 the on state starts at row height, the lower image. With a count of
    // 0 the top image is shown whether the button is on or off.
    const Case cases[] = {{"off, two images", false, -1, 0},
                          {"on, two images", true, -1, height},
                          {"on, one image", true, 0, 0},
                          {"off, one image", false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        button.on = c.on;
        button.frameCount = c.frameCount;
        int drawnCallbacks = 0;
        button.drawCallback = [&](Merra::CDrawContext*, CLambdaButton*) { ++drawnCallbacks; };
        displaytest::AggCanvas canvas(width, height);
        canvas.paint(Merra::CColor(0, 0, 0, 255));
        button.draw(canvas.context());
        canvas.finish();
        EXPECT_EQ(drawnCallbacks, 0) << "the bitmap button draws itself";
        EXPECT_EQ(pixelsMatchingImage(canvas, picture, width, height, c.imageTop), area);
        // height - imageTop names the other image: 0 gives height, and height gives 0. Without
        // this check, a bitmap with two equal halves would pass every case.
        EXPECT_LT(pixelsMatchingImage(canvas, picture, width, height, height - c.imageTop), area)
            << "the other image differs";
    }
}

TEST(LambdaButtonBitmap, WithoutABitmapDrawsNothingButStillAnswersTheMouse)
{
    builtskin::FactorySkinModel skin;
    CLambdaButton_Bitmap button("no.such.button");
    EXPECT_EQ(button.bitmap, nullptr);
    button.setViewSize(CRect(0, 0, 20, 10));
    button.mode = 1;
    // Starting from on, a single press in mode 1 has to give off, so the flip shows even though
    // there is nothing to draw.
    button.on = true;
    displaytest::AggCanvas canvas(20, 10);
    canvas.paint(Merra::CColor(0, 0, 0, 255));
    button.draw(canvas.context());
    canvas.finish();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const Merra::CColor c = canvas.at(x, y);
            // Channels are not negative, so a sum of 0 means that all three are 0. ASSERT stops at
            // the first wrong pixel instead of reporting up to 200.
            ASSERT_EQ(c.red + c.green + c.blue, 0) << x << "," << y;
        }
    CPoint p(2, 2);
    EXPECT_EQ(button.onMouseDown(p, Merra::kLButton), Merra::kMouseEventHandled);
    EXPECT_FALSE(button.on) << "the toggle flipped";
}

}  // namespace
