// The action button: the hit rectangle from the half-height strip, presses in the momentary,
// toggle and owner modes with the listener's edit bracket and the callbacks, values, and the
// cross-fade on the pixels of both draw contexts, timed on a fixed GUI tick.
#include "Controls/Merra_ActionButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CBitmap.h"
#include "support/FilmStripPng.h"
#include "support/InEditorWindowFixtures.h"
#include "support/ViewTreeFixtures.h"

using displaytest::Backend;
using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using Merra::Merra_ActionButton;
using testsupport::colourNear;
using testsupport::colourText;
using viewtree::Log;

namespace {

// Pure red and pure blue make the fade level readable from a pixel: the on image at level b over
// the off image gives red 255 - b and blue b.
const CColor kOff(255, 0, 0, 255);
const CColor kOn(0, 0, 255, 255);
// The button's view is 40 tall, the strip 20 x 40: one image is 20 x 20, the hit rectangle
// (10, 10, 30, 30).
const CRect kView(10, 10, 30, 50);

// Holds the test's own reference to the strip and drops it on destruction. As a fixture member it
// outlives the buttons, which are locals of the test bodies.
struct BitmapHolder {
    BitmapHolder() : bitmap(testsupport::filmStripBitmap(20, 20, {kOff, kOn})) {}
    ~BitmapHolder() { bitmap->forget(); }
    Merra::CBitmap* bitmap;
};

class ActionButton : public testing::Test {
protected:
    // Uses the constructor with a listener and a tag, so the presses end up in log.
    std::unique_ptr<Merra_ActionButton> make(bool fade = false, float speed = 1.0f)
    {
        return std::make_unique<Merra_ActionButton>(kView, nullptr, &listener, 3, strip.bitmap, 0, fade, speed);
    }
    // The point is taken by value, so a caller can pass a temporary and whatever the handler does
    // to p stays in here.
    void press(Merra_ActionButton& button, CPoint p, Merra::CButtonState buttons = Merra::kLButton)
    {
        button.onMouseDown(p, buttons);
    }
    void release(Merra_ActionButton& button, CPoint p = CPoint(15, 15)) { button.onMouseUp(p, 0); }

    windowtest::FixedTick tick;
    BitmapHolder strip;
    Log log;
    viewtree::RecordingListener listener{&log};
};

TEST_F(ActionButton, TheHitRectangleIsTheUpperImageAndPressesElsewhereChangeNothing)
{
    auto button = make();
    EXPECT_EQ(button->getHeightOfOneState(), 20);
    const CRect& hit = button->getHitRect();
    EXPECT_EQ(hit.left, 10);
    EXPECT_EQ(hit.top, 10);
    EXPECT_EQ(hit.right, 30);
    EXPECT_EQ(hit.bottom, 30);

    // Below the hit rectangle, on its exclusive right edge, and with the middle button only.
    for (const CPoint p : {CPoint(15, 35), CPoint(30, 15)})
        press(*button, p);
    press(*button, CPoint(15, 15), Merra::kMButton);
    EXPECT_FALSE(button->isOn());
    EXPECT_TRUE(log.empty());

    // Resizing moves it with the view.
    button->setViewSize(CRect(50, 60, 80, 100));
    // The new view is again 40 tall, but the hit rectangle keeps the height of one image: 60 + 20
    // = 80, not 100.
    EXPECT_EQ(button->getHitRect().left, 50);
    EXPECT_EQ(button->getHitRect().bottom, 80);
}

TEST_F(ActionButton, MomentaryIsOnWhilePressedAndToggleFlips)
{
    auto button = make();
    std::vector<int32_t> clicks, releases;
    button->clickCallback = [&](int32_t buttons) { clicks.push_back(buttons); };
    button->releaseCallback = [&](int32_t value) { releases.push_back(value); };

    button->setMode(Merra_ActionButton::kMomentary);
    press(*button, CPoint(15, 15), Merra::kRButton);
    EXPECT_TRUE(button->isOn());
    EXPECT_FLOAT_EQ(button->getValue(), 1.0f);
    // The level is at 128 straight after the press although the tick has not advanced, so it is
    // set by the press and not reached by fading.
    EXPECT_FLOAT_EQ(button->getFadeLevel(), 128.0f);
    // The release lies far outside the hit rectangle and must still switch the button off and
    // reach releaseCallback.
    release(*button, CPoint(100, 100));
    EXPECT_FALSE(button->isOn());
    EXPECT_FLOAT_EQ(button->getValue(), 0.0f);
    EXPECT_EQ(clicks, std::vector<int32_t>{Merra::kRButton});
    EXPECT_EQ(releases, std::vector<int32_t>{0});
    // The bracket from press to release, the changes inside it.
    const Log momentary{"beginEdit", "valueChanged", "valueChanged", "endEdit", "endEdit"};
    // The first valueChanged belongs to the press, the second to the release. The log holds two
    // endEdit entries for the one beginEdit.
    EXPECT_EQ(log, momentary);

    button->setMode(Merra_ActionButton::kToggle);
    releases.clear();
    press(*button, CPoint(15, 15));
    release(*button);
    EXPECT_TRUE(button->isOn());
    // The callback gets 0 although the button is now on. The second click, which turns it off,
    // leaves the list at this one entry.
    EXPECT_EQ(releases, std::vector<int32_t>{0});
    press(*button, CPoint(15, 15));
    release(*button);
    EXPECT_FALSE(button->isOn());
    EXPECT_EQ(releases.size(), 1u);

    // Other modes: the owner decides; the press still reports.
    button->setMode(7);
    press(*button, CPoint(15, 15));
    release(*button);
    EXPECT_FALSE(button->isOn());
    // clicks was not cleared along with releases: one momentary press, two toggle presses and the
    // one in mode 7 make four.
    EXPECT_EQ(clicks.size(), 4u);
}

TEST_F(ActionButton, ValuesAboveOneHalfTurnItOnAndMessagesGoToTheCallbackFirst)
{
    auto button = make();
    button->setValue(0.7f);
    EXPECT_TRUE(button->isOn());
    // Exactly one half counts as off; the comparison is strict.
    button->setValue(0.5f);
    EXPECT_FALSE(button->isOn());

    std::vector<std::string> seen;
    button->messageCallback = [&](Merra::CBaseObject*, const char* message) {
        seen.emplace_back(message);
        return std::string(message) == "mine" ? Merra::kMessageNotified : Merra::kMessageUnknown;
    };
    EXPECT_EQ(button->notify(nullptr, "mine"), Merra::kMessageNotified);
    // Only the arrival of this message is checked, through seen; what notify returns for it is
    // left open.
    button->notify(nullptr, "other");
    EXPECT_EQ(seen, (std::vector<std::string>{"mine", "other"}));

    Merra_ActionButton* copy = static_cast<Merra_ActionButton*>(button->newCopy());
    EXPECT_STREQ(copy->getClassName(), "Merra_ActionButton");
    EXPECT_TRUE(copy->isTypeOf("CControl"));
    // The copy comes with a reference that belongs to the caller, so the test has to drop it.
    copy->forget();
}

class ActionButtonPixels : public testing::TestWithParam<Backend> {
protected:
    // One paint of the button over black; the colour in the middle of its image.
    CColor paint(Merra_ActionButton& button)
    {
        // A fresh black canvas for each paint keeps earlier pixels out of the result. The button
        // covers y 10 to 50 but its image only 10 to 30, so (20, 20) is inside the image and (20,
        // 40) is in the view below it.
        auto canvas = displaytest::makeCanvas(GetParam(), 40, 60);
        canvas->paint(CColor(0, 0, 0, 255));
        button.draw(canvas->context());
        canvas->finish();
        below = canvas->at(20, 40);
        return canvas->at(20, 20);
    }

    windowtest::FixedTick tick;
    BitmapHolder strip;
    CColor below;
};

TEST_P(ActionButtonPixels, TheCrossFadeRunsOver360MsAtSpeedOne)
{
    // The typed null selects the constructor that takes a parameter, with no parameter attached.
    Merra_ActionButton button(kView, nullptr, static_cast<Ostra::IPluginParameter*>(nullptr), strip.bitmap, 0, true,
                              1.0f);
    EXPECT_TRUE(colourNear(paint(button), kOff, 1)) << colourText(paint(button));
    EXPECT_FALSE(button.isDirty());
    // Only the upper image's place is drawn.
    EXPECT_TRUE(colourNear(below, CColor(0, 0, 0, 255), 0)) << colourText(below);

    button.setValue(1.0f);
    // Half of the 360 ms: 255 * 180 / 360 = 127.5, cut to 127 for the on image, which leaves 255 -
    // 127 = 128 of the red.
    tick.advance(180);
    // The on image at 127 over the off image.
    EXPECT_TRUE(colourNear(paint(button), CColor(128, 0, 127, 255), 2)) << colourText(paint(button));
    // The button stays dirty while the fade is under way, which is what asks for the next paint;
    // it is clear only once the level has arrived.
    EXPECT_TRUE(button.isDirty());
    tick.advance(180);
    EXPECT_TRUE(colourNear(paint(button), kOn, 1));
    EXPECT_FALSE(button.isDirty());
}

TEST_P(ActionButtonPixels, AMomentaryPressShowsHalfTheOnImageAtOnce)
{
    Merra_ActionButton button(kView, nullptr, static_cast<Ostra::IPluginParameter*>(nullptr), strip.bitmap, 0, true,
                              1.0f);
    button.setMode(Merra_ActionButton::kMomentary);
    CPoint p(15, 15);
    button.onMouseDown(p, Merra::kLButton);
    // No time passes between press and paint, so the picture is the level 128 set by the press:
    // blue 128 and red 255 - 128 = 127.
    EXPECT_TRUE(colourNear(paint(button), CColor(127, 0, 128, 255), 2)) << colourText(paint(button));
}

TEST_P(ActionButtonPixels, InvertedAlphaAndTheSecondConstructorsFirstPaint)
{
    Merra_ActionButton plain(kView, nullptr, nullptr, 0, strip.bitmap, 0, false, 1.0f);
    EXPECT_TRUE(colourNear(paint(plain), kOff, 1));
    // Inverting swaps the image that is shown and leaves the value alone: 0 now shows the on
    // image, and 1 below shows the off image.
    plain.inverted = true;
    EXPECT_TRUE(colourNear(paint(plain), kOn, 1));
    plain.setValue(1.0f);
    EXPECT_TRUE(colourNear(paint(plain), kOff, 1));
    plain.inverted = false;
    // The value is still 1, so this is the on image at half strength over black: 255 * 0.5 =
    // 127.5, about 128 of blue.
    plain.setAlpha(0.5f);
    EXPECT_TRUE(colourNear(paint(plain), CColor(0, 0, 128, 255), 2)) << colourText(paint(plain));

    // Fade level 255 and last tick 0: the first paint takes a whole step.
    Merra_ActionButton full(kView, nullptr, nullptr, 0, strip.bitmap, 0, true, 1.0f);
    EXPECT_TRUE(colourNear(paint(full), kOff, 1)) << colourText(paint(full));
    EXPECT_FALSE(full.isDirty());
    // The button is off but starts at level 255. At speed 0.5 the first step covers half the
    // range, 255 - 127.5 = 127.5, so the on image still shows at about 127 and the button stays
    // dirty for the rest.
    Merra_ActionButton half(kView, nullptr, nullptr, 0, strip.bitmap, 0, true, 0.5f);
    EXPECT_TRUE(colourNear(paint(half), CColor(128, 0, 127, 255), 2)) << colourText(paint(half));
    EXPECT_TRUE(half.isDirty());
}

// Each pixel test runs once per draw context. The lambda supplies the test name's suffix, which
// gtest requires to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(BothContexts, ActionButtonPixels, testing::Values(Backend::kSoftware, Backend::kOpenGL),
                         [](const testing::TestParamInfo<Backend>& info) {
                             return info.param == Backend::kSoftware ? "Software" : "OpenGL";
                         });

}  // namespace
