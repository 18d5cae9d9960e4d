// The resampler's sample overlay and control overlay: the fades on a test clock with the
// control overlay switching at once, the three switches through the fake window and after a
// preset load, the reversed source shown at once, and each oscillator's own zoom and scroll.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "CORE/CDataStore.h"
#include "Controls/Merra_ActionButton.h"
#include "ResamplerFixtures.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/resampler/CControlOverlay.h"
#include "source/editor/resampler/CWavetableSampleOverlay.h"
#include "source/editor/resampler/CWavetableSampleZoomView.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"

namespace resampleroverlaytest {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using resamplertest::ResamplerOverlayTest;
using Overlay = Merra::CWavetableSampleOverlay;

// Colours are read from a canvas painted here, while clicks travel through the frame as raw button
// events, so a switch test covers the whole way from the input to the processor.
class ResamplerSampleOverlayTest : public ResamplerOverlayTest {
protected:
    // The overlay alone over a plain red canvas of the frame's size.
    std::unique_ptr<displaytest::AggCanvas> paintOverlay()
    {
        const CRect& r = overlay->getViewSize();
        // The overlay is drawn at its own frame coordinates, so the canvas must reach its right
        // and bottom edges, not just match its width and height. The 4 pixels are a margin.
        auto canvas = std::make_unique<displaytest::AggCanvas>(int(r.right) + 4, int(r.bottom) + 4);
        // A hidden overlay is not drawn at all, so the backdrop stays as painted and reads as a
        // share of 0.
        canvas->paint(kBackdrop);
        if (overlay->isVisible())
            overlay->drawRect(canvas->context(), r);
        canvas->finish();
        return canvas;
    }
    // A pixel of the overlay's own background, left of the sample view.
    CColor backgroundPixel(const displaytest::AggCanvas& canvas) const
    {
        const CRect& r = overlay->getViewSize();
        return canvas.at(int(r.left) + 1, int(r.top + r.getHeight() / 2));
    }
    CPoint centreInFrame(const Merra::CView* v) const
    {
        CRect r = v->getViewSize();
        // The view's rectangle is relative to its parents. With no ancestor named it is converted
        // all the way up, to the coordinates that clicks use.
        Merra::convertRectToAncestor(nullptr, v, r);
        return CPoint((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
    }
    void clickInFrame(const CPoint& p)
    {
        send(gui::RawInput::kButtonPress, p, 0, 1);
        // As in X11, the state of a release still holds the button that is going up, while the
        // state of the press does not hold it yet.
        send(gui::RawInput::kButtonRelease, p, gui::kXButton1Mask, 1);
    }

    // The fade is measured on the red channel alone, so the backdrop is strong in red.
    const CColor kBackdrop{220, 0, 0, 255};
};

TEST_F(ResamplerSampleOverlayTest, HideAndShowFadeTheOverlayWhileTheControlOverlaySwitchesAtOnce)
{
    showSource(0, 44100);
    // Longer than either fade, so the reference colour is taken at full opacity.
    advance(200);
    const CColor full = backgroundPixel(*paintOverlay());
    // This difference is the divisor in share. Above 60 levels, one level of rounding moves the
    // share by less than 0.017, inside the 0.03 tolerance.
    ASSERT_GT(std::abs(int(full.red) - int(kBackdrop.red)), 60) << "the background differs from the backdrop";
    // With a full red of 20, a pixel of 120 gives (120 - 220) / (20 - 220) = 0.5.
    const auto share = [&](const CColor& c) {
        // How much of the overlay's own colour the pixel shows, 0..1.
        return (double(c.red) - kBackdrop.red) / (double(full.red) - kBackdrop.red);
    };

    overlay->notify(nullptr, Notify::HideWaveTableSampleOverlay);
    EXPECT_FALSE(control->isVisible()) << "the controls go at once";
    EXPECT_TRUE(overlay->isVisible()) << "the overlay fades out first";
    struct FadeStep {
        uint32_t ms;
        double share;
    };
    // The times add up: 50 ms leaves half, and 25 ms more makes 75 of 100 ms, which leaves a
    // quarter.
    for (const FadeStep step : {FadeStep{50, 0.5}, FadeStep{25, 0.25}}) {
        advance(step.ms);
        EXPECT_NEAR(share(backgroundPixel(*paintOverlay())), step.share, 0.03) << "out over 100 ms";
    }
    // 101 ms in all, just past the end of the fade.
    advance(26);
    // The picture is dropped. The call gives the overlay a draw after the fade's end before its
    // visibility is read.
    paintOverlay();
    EXPECT_FALSE(overlay->isVisible()) << "hidden once faded out";
    EXPECT_NEAR(share(backgroundPixel(*paintOverlay())), 0.0, 0.01);

    overlay->notify(nullptr, Notify::ShowWaveTableSampleOverlay);
    EXPECT_TRUE(control->isVisible()) << "the controls come back at once";
    EXPECT_TRUE(overlay->isVisible());
    // Sums of 0, 25 and 51 ms against a 50 ms fade; the first step paints before any time has
    // passed.
    for (const FadeStep step : {FadeStep{0, 0.0}, FadeStep{25, 0.5}, FadeStep{26, 1.0}}) {
        advance(step.ms);
        EXPECT_NEAR(share(backgroundPixel(*paintOverlay())), step.share, 0.03) << "in over 50 ms";
    }
    EXPECT_FLOAT_EQ(overlay->getFadeAlpha(), 1.0f);
}

TEST_F(ResamplerSampleOverlayTest, TheSwitchesSetTheProcessorAndShowItsStateAfterAPresetLoad)
{
    showSource(0, 44100);
    CWaveTableProcessor* p = processor();
    // The member pointer lets one loop compare each button with the processor field it drives.
    struct SwitchCase {
        const char* name;
        Merra::Merra_ActionButton* button;
        uint8_t CWaveTableProcessor::*field;
    };
    const SwitchCase cases[] = {
        {"normalise", control->getNormalizeButton(), &CWaveTableProcessor::normalize},
        {"reverse", control->getReverseButton(), &CWaveTableProcessor::reverse},
        {"resample", control->getResampleButton(), &CWaveTableProcessor::spectralView},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.button, nullptr);
        EXPECT_EQ(p->*c.field, 0);
        clickInFrame(centreInFrame(c.button));
        EXPECT_EQ(p->*c.field, 1) << "one click turns it on";
        EXPECT_EQ(c.button->getValue(), 1.0f);
    }

    // A preset load: the oscillator's stored state (normalise and reverse off) read back.
    Core::CDataStore store(0);
    // Saved as 0 and then set to 1, so the zeros expected below can only come from loadState.
    p->normalize = p->reverse = 0;
    osc()->saveState(&store);
    p->normalize = p->reverse = 1;
    osc()->loadState(&store, -1, 0);
    // Not part of the stored state, so it is cleared by hand; for this switch the loop checks only
    // that the button follows the processor.
    p->spectralView = 0;
    frame()->notify(nullptr, Notify::PresetChanged);
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(p->*c.field, 0) << "the loaded state";
        EXPECT_EQ(c.button->getValue(), 0.0f) << "the button shows it";
    }
}

TEST_F(ResamplerSampleOverlayTest, ReverseShowsTheReversedSourceAtOnce)
{
    showSource(0, 44100);
    CWaveTableProcessor* p = processor();
    const int64_t probe = 1000;
    ASSERT_EQ(p->reverse, 0);
    // If both tables held the same value here, the checks below would pass whichever one was
    // shown.
    ASSERT_NE(p->tableData[probe], p->reversedData[probe]) << "the source is not symmetric";
    EXPECT_FLOAT_EQ(view->getRenderer()->sampleAt(probe), p->tableData[probe]);
    // No time is advanced between the click and the reading, so the change may not depend on a
    // later timer tick.
    clickInFrame(centreInFrame(control->getReverseButton()));
    ASSERT_EQ(p->reverse, 1);
    EXPECT_FLOAT_EQ(view->getRenderer()->sampleAt(probe), p->reversedData[probe]) << "the reversed copy";
    clickInFrame(centreInFrame(control->getReverseButton()));
    EXPECT_FLOAT_EQ(view->getRenderer()->sampleAt(probe), p->tableData[probe]);
}

TEST_F(ResamplerSampleOverlayTest, SwitchingOscillatorsKeepsEachOnesZoomScrollAndSwitches)
{
    // Different lengths tell the sources apart: at 44.1 kHz, 44100 frames last 1000 ms and 22050
    // last 500 ms.
    showSource(1, 44100);
    showSource(2, 22050);
    // Set on oscillator 2 alone and not through the button, so the button's value has to be read
    // from the processor on a switch.
    processor(2)->setReverse(true);
    overlay->setOscillator(1);
    const CPoint middle = displayCentre();
    for (int i = 0; i < 4; ++i)
        wheel(middle.x, middle.y, true);
    wheel(middle.x, middle.y, true, gui::kXShiftMask);
    const float zoom1 = view->getZoom(), scroll1 = view->getScroll();
    // Both values must have left their defaults, or finding them again after the switches would
    // prove nothing.
    ASSERT_LT(zoom1, 1.0f);
    ASSERT_GT(scroll1, 0.0f);

    overlay->setOscillator(2);
    EXPECT_EQ(view->getOscillatorIndex(), 2);
    EXPECT_EQ(control->getOscillator(), 2);
    EXPECT_NEAR(view->getSampleLengthMs(), 500.0f, 0.01f) << "oscillator 2's source";
    EXPECT_EQ(view->getZoom(), 1.0f) << "oscillator 2 was never zoomed";
    EXPECT_EQ(control->getReverseButton()->getValue(), 1.0f);

    overlay->setOscillator(1);
    EXPECT_NEAR(view->getSampleLengthMs(), 1000.0f, 0.01f);
    // Compared exactly: the values have to come back as they were left, not merely close to them.
    EXPECT_EQ(view->getZoom(), zoom1);
    EXPECT_EQ(view->getScroll(), scroll1);
    EXPECT_EQ(control->getReverseButton()->getValue(), 0.0f);
}

}  // namespace resampleroverlaytest
