// The effect editors' range slider: which handle a press takes, where each handle stops, the
// square-root scale, fine dragging, the edit gestures and hints on its frame, the crossed bar.
#include "source/editor/fx/CCommenFXSlider.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/IPluginParameter.h"
#include "framework/ParameterProperty.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "skin/SkinTestSupport.h"
#include "source/skin/SkinOpening.h"
#include "support/DisplayCanvas.h"

namespace {

// Counts the edit gestures and keeps the hints the slider gives its frame.
class FXSliderRecordingFrame : public Merra::CFrame {
public:
    FXSliderRecordingFrame() : CFrame(Merra::CRect(0, 0, 240, 40)) {}
    // The overrides do not call the base class, so a gesture from the slider ends here and is only
    // counted.
    void beginEdit(Ostra::IPluginParameter* /*parameter*/) override { ++begins; }
    void endEdit(Ostra::IPluginParameter* /*parameter*/) override { ++ends; }
    // A null text is stored as an empty string, since a std::string must not be built from null. A
    // hint cleared with null and one cleared with an empty text therefore look the same to the
    // tests.
    void setHintText(const char* text) override { hints.push_back(text ? text : ""); }
    int begins = 0;
    int ends = 0;
    std::vector<std::string> hints;
};

// The skin places the slider at x 0 to 200 and both parameters run from 0 to 20000, so on the
// linear scale one pixel is worth 100 units. The expected values in the tests follow from that.
class CommenFXSlider : public testing::Test {
protected:
    void SetUp() override
    {
        auto* skin = new skintest::MemorySkinContainer(skintest::Files{
            {"editor/skin.txt", "fx.insertfx.test.slider.pos=(0,0),(200,20)\n"
                                "fx.insertfx.test.slider.bg_color=(0,0,0,255)\n"
                                "fx.insertfx.test.slider.bar_color=(0,0,255,255)\n"
                                "fx.insertfx.test.slider.handle_color=(0,100,0,255)\n"
                                "fx.insertfx.test.slider.frame_color=(0,0,0,255)\n"}});
        Merra::getSkinFile()->loadSkin(skin);
        skin->release();
        low.setup({"LowCut", "Low Cut", "Low", 0.0f, 20000.0f, 0.0f, 0.0f, true, 0.0f, 1, 0});
        // The high parameter starts at the top of its range. The fine dragging test sets only low
        // and relies on this.
        high.setup({"HighCut", "High Cut", "High", 0.0f, 20000.0f, 20000.0f, 20000.0f, true, 0.0f, 1, 1});
        frame = std::make_unique<FXSliderRecordingFrame>();
    }
    void TearDown() override
    {
        // The frame goes first, while the test skin is still loaded and the parameters its sliders
        // point at still exist.
        frame.reset();
        Merra::ISkinFileContainer* factory = Merra::openResourceSkin(Merra::kFactorySkinEntry, true, true);
        ASSERT_NE(factory, nullptr);
        // The skin file is shared beyond this fixture, so the factory skin is put back for
        // whatever test runs next.
        Merra::getSkinFile()->loadSkin(factory);
        factory->release();
    }
    Merra::CCommenFXSlider* makeSlider(bool squareRoot = false)
    {
        // The high parameter is passed before the low one. Both have the same type, so the
        // compiler would not notice a swap.
        auto* slider = new Merra::CCommenFXSlider("fx.insertfx.test.slider", &high, &low, 0.0f, 20000.0f, squareRoot);
        frame->addView(slider);
        return slider;
    }
    // The mouse helpers call the slider's handlers directly instead of going through the frame, so
    // a test may pass an x outside the bar, such as 400. The y of 10 is the middle of the 20 pixel
    // high slider.
    void press(Merra::CCommenFXSlider* slider, double x, Merra::CButtonState buttons = Merra::kLButton)
    {
        Merra::CPoint p(x, 10);
        slider->onMouseDown(p, buttons);
    }
    // With the default button this continues a drag; with buttons of 0 it is a plain hover.
    void move(Merra::CCommenFXSlider* slider, double x, Merra::CButtonState buttons = Merra::kLButton)
    {
        Merra::CPoint p(x, 10);
        slider->onMouseMoved(p, buttons);
    }
    void release(Merra::CCommenFXSlider* slider, double x)
    {
        Merra::CPoint p(x, 10);
        slider->onMouseUp(p, Merra::kLButton);
    }

    Ostra::ParameterProperty low;
    Ostra::ParameterProperty high;
    std::unique_ptr<FXSliderRecordingFrame> frame;
};

TEST_F(CommenFXSlider, PressesTakeTheNearerHandleWhichStopsFourPixelsShortOfTheOther)
{
    // In the first case high stands at pixel 100, so low stops at pixel 96, which is 9600. In the
    // second low stands at pixel 50 and high stops at 54, which is 5400. On the square-root scale
    // the middle of the bar is 0.5 squared times 20000, which is 5000.
    struct Case {
        const char* what;
        float low, high;
        bool squareRoot;
        double pressX, dragX;
        const char* dragged;  // "low" or "high"
        float lowAfter, highAfter;
    } const cases[] = {
        {"low against high", 0.0f, 10000.0f, false, 0.0, 150.0, "low", 9600.0f, 10000.0f},
        {"high against low", 5000.0f, 10000.0f, false, 100.0, 0.0, "high", 5000.0f, 5400.0f},
        {"midway takes high", 5000.0f, 15000.0f, false, 100.0, 100.0, "high", 5000.0f, 10000.0f},
        {"square-root middle", 0.0f, 20000.0f, true, 100.0, 100.0, "high", 0.0f, 5000.0f},
        {"outside the bar clamps", 0.0f, 10000.0f, false, 120.0, 400.0, "high", 0.0f, 20000.0f},
    };
    for (const Case& c : cases) {
        low.setValue(c.low);
        high.setValue(c.high);
        Merra::CCommenFXSlider* slider = makeSlider(c.squareRoot);
        press(slider, c.pressX);
        // The name is wrapped in a std::string to compare its text and not its address. A wrong
        // handle ends the test here, because the values checked afterwards would mean nothing.
        ASSERT_EQ(slider->getDraggedParameter(), std::string(c.dragged) == "low" ? &low : &high) << c.what;
        move(slider, c.dragX);
        release(slider, c.dragX);
        EXPECT_NEAR(low.getValue(), c.lowAfter, 0.5f) << c.what;
        EXPECT_NEAR(high.getValue(), c.highAfter, 0.5f) << c.what;
        EXPECT_EQ(slider->getDraggedParameter(), nullptr) << c.what;
        frame->removeView(slider);
    }
    // One gesture per case: a press begins an edit for the handle it takes and not for the other.
    EXPECT_EQ(frame->begins, 5);
    EXPECT_EQ(frame->ends, 5);
}

TEST_F(CommenFXSlider, FineDraggingMovesAtMostAFifthOfAPixelPerEvent)
{
    low.setValue(0.0f);
    Merra::CCommenFXSlider* slider = makeSlider();
    press(slider, 150.0);
    ASSERT_EQ(slider->getDraggedParameter(), &high);
    // The press alone already brings the handle to the mouse, before any move: pixel 150 is 15000.
    ASSERT_NEAR(high.getValue(), 15000.0f, 0.5f);
    move(slider, 150.0, Merra::kLButton | Merra::kShift);  // fine mode starts at the mouse
    const float start = high.getValue();
    const double perPixel = 20000.0 / 200.0;
    // Shift with the left button and the right button alone must both drag finely. Jumps of 10 and
    // 30 pixels each give 0.2 of one pixel, or 20 units, where a normal drag would give 1000 and
    // 3000.
    for (const Merra::CButtonState fine : {Merra::kLButton | Merra::kShift, Merra::kRButton}) {
        const float before = high.getValue();
        move(slider, 150.0 + (fine == Merra::kRButton ? 30.0 : 10.0), fine);  // big jumps count as one pixel
        EXPECT_NEAR(high.getValue() - before, 0.2 * perPixel, 0.5) << fine;
        move(slider, 150.0, fine);
        move(slider, 150.0, fine);
    }
    // After going out and back twice the value may differ from the start by two fine steps at
    // most, 40 units plus rounding.
    EXPECT_LT(std::abs(high.getValue() - start), 0.2 * perPixel * 2 + 0.5);
    release(slider, 150.0);
    // Changing between normal, shift and right-button dragging stays within a single edit gesture.
    EXPECT_EQ(frame->begins, 1);
    EXPECT_EQ(frame->ends, 1);
}

TEST_F(CommenFXSlider, HoveringHintsTheNearerHandlesValueAndLeavingClearsIt)
{
    low.setValue(2000.0f);
    high.setValue(18000.0f);
    Merra::CCommenFXSlider* slider = makeSlider();
    // The handles stand at pixels 20 and 180, so 30 is nearer to low and 170 is nearer to high.
    move(slider, 30.0, 0);
    ASSERT_FALSE(frame->hints.empty());
    EXPECT_NE(frame->hints.back().find("Low"), std::string::npos) << frame->hints.back();
    move(slider, 170.0, 0);
    EXPECT_NE(frame->hints.back().find("High"), std::string::npos) << frame->hints.back();
    Merra::CPoint outside(250, 10);
    slider->onMouseExited(outside, 0);
    EXPECT_EQ(frame->hints.back(), "");
    EXPECT_EQ(frame->begins, 0);
}

TEST_F(CommenFXSlider, TheBarIsDrawnBetweenTheHandlesAndOrangeWhenCrossed)
{
    // The slider keeps its gliding state between calls, so each call draws it repeatedly on a new
    // canvas until the bar has settled, and only then reads a pixel from row 10.
    auto colourAt = [&](Merra::CCommenFXSlider* slider, int x) {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 220, 20);
        for (int i = 0; i < 30; ++i)  // the shown bar glides to its target
            slider->draw(canvas->context());
        canvas->finish();
        return canvas->at(x, 10);
    };
    auto near = [](const Merra::CColor& a, int r, int g, int b) {
        return std::abs(a.red - r) <= 16 && std::abs(a.green - g) <= 16 && std::abs(a.blue - b) <= 16;
    };
    low.setValue(5000.0f);
    high.setValue(15000.0f);
    Merra::CCommenFXSlider* slider = makeSlider();
    EXPECT_TRUE(near(colourAt(slider, 100), 0, 0, 255));
    EXPECT_TRUE(near(colourAt(slider, 20), 0, 0, 0));
    EXPECT_TRUE(near(colourAt(slider, 53), 0, 100, 0));  // the low handle, 4 pixels wide
    // Dragging keeps the handles apart, so the crossed state is reached by setting the parameters
    // directly.
    low.setValue(15000.0f);
    high.setValue(5000.0f);
    EXPECT_TRUE(near(colourAt(slider, 100), 255, 100, 0));
}

}  // namespace
