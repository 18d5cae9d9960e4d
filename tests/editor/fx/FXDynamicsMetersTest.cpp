// The dynamics editors' meters and threshold slider on their pixels and under the fake window
// system's input: the band meters' bar heights, the compressor's reduction bar and input levels
// after a rendered sine, the limiter's meter after an impulse, the threshold's handle, drags
// and edit pairs, the transfer curve, and the auto-gain buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FXDynamicsFixtures.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/fx/CCommonFXButton.h"
#include "source/editor/fx/CFXCompressorEditor.h"
#include "source/editor/fx/CFXLimiterEditor.h"
#include "source/editor/fx/CFXMBLimiterEditor.h"
#include "source/editor/fx/CGainReductionView.h"
#include "source/fx/CFXManager.h"
#include "source/fx/effects/CFXCompressor.h"
#include "source/fx/effects/CFXLimiter.h"
#include "support/DisplayCanvas.h"

namespace {

using fxdynamicstest::FXDynamicsTest;
using fxstereovintagetest::kInsertBus;
using Merra::CColor;
using Merra::CRect;

// ---- Band meter ---------------------------------------------------------------------------------

// A 12 x 150 meter at (10, 10) with a 1-pixel outline, drawn alone; the rows of its centre
// column that show the red bar.
int miniMeterBarRows(const float* gain)
{
    // The meter is drawn straight into a canvas, without an editor or frame. It is given the
    // gain's address, so the caller's float has to live until the drawing is done.
    Merra::CMiniGR meter(CRect(10, 10, 22, 160));
    Merra::CSkinFile::frame_style_t background;
    background.type = 2;
    background.lineWidth = 1.0f;
    background.frameColour = CColor(100, 100, 100, 255);
    background.fillColour = CColor(0, 0, 0, 255);
    Merra::CSkinFile::frame_style_t bar;
    bar.type = 2;
    bar.fillColour = CColor(255, 0, 0, 255);
    meter.setStyles(background, bar);
    meter.setBandGain(gain);
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 40, 180);
    // Blue goes on first as a marker. The meter's black fill and red bar both have no blue, so a
    // blue of 0 inside the meter shows that it painted there, whatever the bar's length.
    canvas->paint(CColor(0, 0, 255, 255));
    canvas->context()->setClipRect(CRect(0, 0, 40, 180));
    meter.draw(canvas->context());
    canvas->finish();
    EXPECT_EQ(canvas->at(16, 100).blue, 0) << "the background is drawn";
    int rows = 0;
    // Column 16 is the middle of 10 to 22. Red above 60 leaves out the black fill and the blue
    // canvas, green below 60 leaves out the grey outline of 100. A row the bar covers partly
    // counts once its red passes 60.
    for (int y = 0; y < 180; ++y)
        rows += canvas->at(16, y).red > 60 && canvas->at(16, y).green < 60;
    return rows;
}

// The bar's length is the reduction in decibels over 48, times the inner height. A gain of 0.5 is
// 6.02 dB and gives 148 * 6.02 / 48, about 18.6 rows. Gains of 1 and above give no bar, and 48 dB
// or more fill the meter, a gain of 0 included, whose logarithm has no finite value.
TEST(FXDynamicsMiniGR, TheBarHangsFromTheTopAndGrowsWithTheReduction)
{
    const double inner = 148.0;  // 150 less the outline above and below
    struct Case {
        const char* what;
        float gain;
        double rows;
    } const cases[] = {
        {"no reduction", 1.0f, 0.0},
        {"a gain above 1", 2.0f, 0.0},
        {"6 dB", 0.5f, inner * 20.0 * std::log10(2.0) / 48.0},
        {"24 dB", float(std::pow(10.0, -1.2)), inner / 2},
        {"48 dB", float(std::pow(10.0, -2.4)), inner},
        {"60 dB", 0.001f, inner},
        {"no signal at all", 0.0f, inner},
        {"a bar of exactly 1 pixel", float(std::pow(10.0, -48.0 / inner / 20.0)), 0.0},
        {"a bar of 1.6 pixels", float(std::pow(10.0, -48.0 * 1.6 / inner / 20.0)), 1.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int rows = miniMeterBarRows(&c.gain);
        // One row of tolerance, since the count is whole and the expected length is not: 18.6 may
        // be counted as 18 or 19.
        EXPECT_NEAR(rows, c.rows, 1.0);
        if (c.rows > 0.0) {
            EXPECT_GE(rows, 1);
        }
    }
    EXPECT_EQ(miniMeterBarRows(nullptr), 0) << "without a gain only the background";
}

TEST_F(FXDynamicsTest, ABandMeterAsksForAPaintOnlyWhenItsGainMoved)
{
    place(kInsertBus, 25);
    auto* editor = dynamic_cast<Merra::CFXMBLimiterEditor*>(editorOf(kInsertBus));
    ASSERT_NE(editor, nullptr);
    Merra::CMiniGR* meter = editor->getMeter(1);
    // The paint clears the dirty flag and leaves the present gain as the one shown, so the idle
    // after it finds no difference.
    paint();
    idle();
    EXPECT_FALSE(meter->isDirty()) << "nothing moved";
    // The meter reads its gain through a pointer. Pointing it at this float changes what it reads
    // without running any audio.
    float moved = 0.25f;
    meter->setBandGain(&moved);
    // Clears whatever setBandGain may have marked, so that a dirty meter after the idle can come
    // from nothing but the idle noticing the new gain.
    meter->setDirty(false);
    idle();
    EXPECT_TRUE(meter->isDirty());
    // This paint shows 0.25. The next idle reads 0.25 again and must not ask for another paint, or
    // the meter would repaint forever at rest.
    paint();
    idle();
    EXPECT_FALSE(meter->isDirty());
}

// ---- Compressor and limiter meters --------------------------------------------------------------

TEST_F(FXDynamicsTest, ASineTwentyDecibelsOverAtRatioFourShowsItsReductionAndItsLevels)
{
    CInsertFX* effect = place(kInsertBus, 17);
    auto* compressor = dynamic_cast<CFXCompressor*>(effect);
    auto* editor = dynamic_cast<Merra::CFXCompressorEditor*>(editorOf(kInsertBus));
    ASSERT_NE(editor, nullptr);
    // A threshold of 0.1 is -20 dB, so a full-scale sine is 20 dB over. At ratio 4 a quarter of
    // that remains, 5 dB, which makes the reduction 15 dB.
    effect->getProperty(CFXCompressor::kThreshold)->setValue(0.1f);
    effect->getProperty(CFXCompressor::kRatio)->setValue(4.0f);
    // One second of signal, enough for the gain to settle near its final value. It runs on this
    // thread, so nothing changes the gain between the reading below and the paint.
    render(effect, 44100, [](int i) { return float(sineAt(i, 1000.0, 1.0)); });
    const float gain = compressor->getCore().getCurrentGain();
    EXPECT_NEAR(20.0 * std::log10(gain), -15.0, 1.0);

    auto canvas = paint();
    Merra::CGainReductionView* meter = editor->getGainView();
    EXPECT_EQ(meter->getShownGain(), gain);
    const CRect m = meter->getViewSize();
    // The bar grows leftwards from the inner right edge, two pixels in. 15 dB of the 48 dB range
    // cover 15 / 48, about 31 % of the inner width.
    const double expectedLeft = (m.right - 2) - (m.getWidth() - 4) * Merra::decibelShare(gain);
    const CColor bar = meter->getLook().barColour;
    // Searching from the left at mid-height, the first column in the bar's colour is the bar's
    // moving end.
    const int left = firstColumnOf(*canvas, int(m.top + m.getHeight() / 2), int(m.left), int(m.right), bar);
    EXPECT_NEAR(left, expectedLeft, 1.0);

    // The levels: the peak at once, then 40 % of the way down at each paint.
    Merra::CTresholdView* threshold = editor->getThresholdView();
    // The paint above has already taken the peak, so this is the level it showed. The loop's fall
    // is reckoned from here, and one more paint before this line would shift the start by a step.
    const float peak = threshold->getInputLevel(0);
    EXPECT_NEAR(peak, 1.0f, 0.01f);
    // render feeds both channels the same signal, so their levels have to be equal to the last
    // bit.
    EXPECT_EQ(threshold->getInputLevel(1), peak);
    const CRect t = threshold->getViewSize();
    const double L = t.left + 2, R = t.right - 2;
    float expected = peak;
    for (int redraw = 0; redraw < 3; ++redraw) {
        SCOPED_TRACE(redraw);
        // From a peak of 1 the three paints show 0.6, 0.36 and 0.216. The fall is on the linear
        // level, while the bar's length below is in decibels.
        expected *= 0.6f;
        canvas = paint();
        EXPECT_NEAR(threshold->getInputLevel(0), expected, 1e-5f);
        // A level of 0.6 is -4.4 dB, about 9 % of the 48 dB range, so the bar ends about 91 % of
        // the way across.
        const double end = L + (R - L) * (1.0 - Merra::decibelShare(expected));
        // The top half's bar ends there: its colour left of the end, none right of it.
        const int y = int(t.top + 4);
        const CColor level = threshold->getLook().barColour;
        // Three probes on one row: the bar's colour at the left edge, none from just past the end,
        // and some just before it. The gaps around the end leave room for a partly covered column.
        EXPECT_EQ(firstColumnOf(*canvas, y, int(L) + 1, int(L) + 3, level), int(L) + 1);
        EXPECT_EQ(firstColumnOf(*canvas, y, int(std::ceil(end)) + 1, int(R), level), -1) << end;
        EXPECT_NE(firstColumnOf(*canvas, y, int(end) - 3, int(end) - 1, level), -1) << end;
    }
    // The new peak of 0.9 is above the fallen 0.216, so a single paint has to show it whole,
    // without a glide up.
    render(effect, 640, [](int i) { return float(sineAt(i, 1000.0, 0.9)); });
    paint();
    EXPECT_NEAR(threshold->getInputLevel(0), 0.9f, 0.01f) << "a new peak shows at once";
}

TEST_F(FXDynamicsTest, ALimiterFedAnImpulseOfTwoShowsSixDecibels)
{
    CInsertFX* effect = place(kInsertBus, 16);
    auto* editor = dynamic_cast<Merra::CFXLimiterEditor*>(editorOf(kInsertBus));
    ASSERT_NE(editor, nullptr);
    paint();
    EXPECT_EQ(editor->getShownGain(), 1.0f);
    // One frame of 2 and then silence, four blocks in all. Bringing 2 down to 1 takes a gain of
    // 0.5, which is -6.02 dB.
    render(effect, 256, [](int i) { return i == 0 ? 2.0f : 0.0f; });
    // Idle comes before the paint so that the editor's timer can take the new gain, and the paint
    // then draws it.
    idle();
    auto canvas = paint();
    EXPECT_NEAR(20.0 * std::log10(editor->getShownGain()), -6.02, 0.05);
    Merra::CGainReductionView_Limiter* meter = editor->getGainView();
    const CRect m = meter->getViewSize();
    // The same layout as the compressor's meter: 6.02 of 48 dB, about 12.5 % of the inner width,
    // measured from the right.
    const double expectedLeft = (m.right - 2) - (m.getWidth() - 4) * (20.0 * std::log10(2.0) / 48.0);
    EXPECT_NEAR(firstColumnOf(*canvas, int(m.top + m.getHeight() / 2), int(m.left), int(m.right),
                              meter->getLook().barColour),
                expectedLeft, 1.0);
    // Hidden, the meter keeps the value it showed.
    editor->setVisible(false);
    // A tenth of a second of silence moves the limiter's gain on while the editor is hidden. The
    // timer is then called by hand, and a value that still reads -6.02 dB shows that the hidden
    // editor took nothing.
    render(effect, 4410, [](int) { return 0.0f; });
    editor->onTimer(0);
    EXPECT_NEAR(20.0 * std::log10(editor->getShownGain()), -6.02, 0.05);
    editor->setVisible(true);
}

// ---- Threshold view -----------------------------------------------------------------------------

class FXThresholdTest : public FXDynamicsTest {
protected:
    // The base class has to set up first, as place and editorOf work on what it builds. If the
    // editor is missing, the ASSERT ends SetUp and GoogleTest skips the test's body, so the null
    // members below are not used.
    void SetUp() override
    {
        FXDynamicsTest::SetUp();
        effect = place(kInsertBus, 17);
        editor = dynamic_cast<Merra::CFXCompressorEditor*>(editorOf(kInsertBus));
        ASSERT_NE(editor, nullptr);
        view = editor->getThresholdView();
        threshold = effect->getProperty(CFXCompressor::kThreshold);
        r = view->getViewSize();
    }
    // Paints until the handle arrived at the parameter's value.
    void settle()
    {
        paint();  // takes the new value
        // Each paint halves the distance left, so 40 are ample: 2 to the power of -40 is about
        // 1e-12. The limit keeps a handle that never arrives from hanging the test.
        for (int i = 0; i < 40 && view->getShownThreshold() != view->getTargetThreshold(); ++i)
            paint();
        // One paint more after the arrival, so that the position last drawn is that of the resting
        // handle.
        paint();
    }
    // The row used for the mouse as well as for the pixel searches, at half the view's height.
    int midY() const { return int(r.top + r.getHeight() / 2); }

    // Filled by SetUp and borrowed: the fixture deletes none of them.
    CInsertFX* effect = nullptr;
    Merra::CFXCompressorEditor* editor = nullptr;
    Merra::CTresholdView* view = nullptr;
    Ostra::ParameterProperty* threshold = nullptr;
    CRect r;
};

TEST_F(FXThresholdTest, TheHandleSitsAtTheRightEdgeAtZeroDecibelsAndAtTheLeftAtMinusFortyEight)
{
    // L and R are the inner edges, two pixels in. The handle is 5 pixels wide, so its left side
    // travels from L at -48 dB to R - 5 at 0 dB. 10 to the power of -1.2 is -24 dB, half of the
    // range, and sits halfway along.
    const double L = r.left + 2, R = r.right - 2;
    struct Case {
        float value;
        double left;
    } const cases[] = {{1.0f, R - 5}, {float(std::pow(10.0, -2.4)), L}, {float(std::pow(10.0, -1.2)), L + (R - 5 - L) / 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        threshold->setValue(c.value);
        settle();
        // The position the view reports is checked closely here. The pixels below are checked to
        // one column, since they show whole columns.
        EXPECT_NEAR(view->getDrawnHandleLeft(), c.left, 1e-3);
        auto canvas = paint();
        const CColor handle = Merra::getSkinFile()->getColor("fx.insertfx.compressor.tresholddisplay", ".handle_color");
        EXPECT_NEAR(firstColumnOf(*canvas, midY(), int(L), int(R), handle), c.left, 1.0);
    }
}

TEST_F(FXThresholdTest, DragsReachExactlyZeroAndMinusFortyEightDecibelsInOneEditEach)
{
    const int y = midY();
    // The press opens the edit. The two moves after it go 30 pixels past either end, so the value
    // has to be clamped, and both limits are compared exactly.
    send(gui::RawInput::kButtonPress, int(r.left + r.getWidth() / 2), y, 1);
    send(gui::RawInput::kMotion, int(r.right) + 30, y, 0, testsupport::FakeWindowInput::kLeftHeld);
    EXPECT_EQ(threshold->getValue(), 1.0f);
    send(gui::RawInput::kMotion, int(r.left) - 30, y, 0, testsupport::FakeWindowInput::kLeftHeld);
    EXPECT_EQ(threshold->getValue(), float(std::pow(10.0, -2.4)));
    EXPECT_TRUE(view->isDragging());
    // The release carries the state in which the left button is still held, as it was just before
    // the event. The other clicks in these tests do the same.
    send(gui::RawInput::kButtonRelease, int(r.left) - 30, y, 1, testsupport::FakeWindowInput::kLeftHeld);
    EXPECT_FALSE(view->isDragging());
    // A press, two moves and a release make one pair, so a host sees one gesture and not one for
    // each move.
    EXPECT_EQ(countEdits("begin"), 1);
    EXPECT_EQ(countEdits("end"), 1);
    ASSERT_FALSE(edits.edits.empty());
    EXPECT_EQ(edits.edits.front().parameter, threshold);
}

TEST_F(FXThresholdTest, ARightPressBeginsNoEditAndItsReleaseEndsNone)
{
    const int x = int(r.left + r.getWidth() / 2), y = midY();
    // Remembered because the right press lands at the middle of the view, where a left press would
    // set a threshold.
    const float before = threshold->getValue();
    send(gui::RawInput::kButtonPress, x, y, 3);
    send(gui::RawInput::kButtonRelease, x, y, 3, testsupport::FakeWindowInput::kRightHeld);
    EXPECT_EQ(countEdits("begin"), 0);
    EXPECT_EQ(countEdits("end"), 0);
    EXPECT_EQ(threshold->getValue(), before) << "the right button sets nothing";

    // A left click after it is one edit again.
    send(gui::RawInput::kButtonPress, x, y, 1);
    send(gui::RawInput::kButtonRelease, x, y, 1, testsupport::FakeWindowInput::kLeftHeld);
    // The counts run over the whole test. One of each means that the left click added its pair and
    // the right click still counts for nothing.
    EXPECT_EQ(countEdits("begin"), 1);
    EXPECT_EQ(countEdits("end"), 1);
}

TEST_F(FXThresholdTest, APressWithoutMovingAfterAReleaseSetsTheValueAgain)
{
    const int x = int(r.left + r.getWidth() * 0.75), y = midY();
    send(gui::RawInput::kButtonPress, x, y, 1);
    send(gui::RawInput::kButtonRelease, x, y, 1, testsupport::FakeWindowInput::kLeftHeld);
    const float set = threshold->getValue();
    // The value follows the pointer over the view's full width, in decibels: three quarters across
    // is -48 * 0.25 = -12 dB, a threshold of about 0.25. The sum uses x itself, since x was cut to
    // a whole pixel.
    EXPECT_NEAR(20.0 * std::log10(set), -48.0 * (1.0 - (x - r.left) / r.getWidth()), 0.01);
    // The value moves away while the pointer stays put. The second press at the same x must set it
    // again, so the view may not skip a press because its position is the old one.
    threshold->setValue(0.01f);
    send(gui::RawInput::kButtonPress, x, y, 1);
    EXPECT_EQ(threshold->getValue(), set);
    send(gui::RawInput::kButtonRelease, x, y, 1, testsupport::FakeWindowInput::kLeftHeld);
}

TEST_F(FXThresholdTest, TheHandleGlidesHalfwayToAHostChangeAtEachPaint)
{
    // Settled at 1 first, so that the glide below starts from a known place.
    threshold->setValue(1.0f);
    settle();
    idle();
    EXPECT_FALSE(view->isDirty()) << "at rest no paint is asked for";
    threshold->setValue(0.01f);
    EXPECT_TRUE(view->isDirty()) << "a host change asks for a paint";
    paint();
    EXPECT_EQ(view->getTargetThreshold(), 0.01f);
    // Halfway on the linear value, not in decibels: (1 + 0.01) / 2 = 0.505, and at the next paint
    // (0.505 + 0.01) / 2 = 0.2575.
    EXPECT_NEAR(view->getShownThreshold(), 0.505f, 1e-5f);
    // The paint has cleared the flag, so it is the idle that has to ask for the next one. Without
    // that the handle would stop halfway.
    idle();
    EXPECT_TRUE(view->isDirty()) << "still gliding";
    paint();
    EXPECT_NEAR(view->getShownThreshold(), 0.2575f, 1e-5f);
}

TEST_F(FXThresholdTest, TheHandleShowsTheModulatedThresholdInTheModulationColourUnlessADragHoldsIt)
{
    ASSERT_NE(threshold->getValueLabel(CFXManager::kTargetLabelKey), nullptr) << "the threshold is a target";
    const double L = r.left + 2, R = r.right - 2;
    threshold->setValue(1.0f);
    settle();
    // Taken at rest, so that the check after the modulated paint can ask for the very same value.
    const float base = view->getShownThreshold();
    // What the matrix adds to the normalised threshold, as the audio thread leaves it.
    effect->getParameter(CFXCompressor::kThreshold)[1] = -0.5f;
    // The offset is added on the normalised scale and then turned back into a threshold. Adding it
    // to the threshold itself would give another position.
    const float modulated = float(threshold->fromNormalized(threshold->getNormalizedValue() - 0.5));
    auto canvas = paint();
    // Places the modulated value on the same travel from L to R - 5 that the plain threshold uses.
    const double expected = L + (R - 5 - L) * (1.0 - Merra::decibelShare(modulated));
    EXPECT_NEAR(view->getDrawnHandleLeft(), expected, 1e-3);
    EXPECT_NEAR(firstColumnOf(*canvas, midY(), int(L), int(R), Merra::getSkinFile()->kDialModulationColor), expected,
                1.0);
    EXPECT_EQ(view->getShownThreshold(), base) << "the value itself stays";

    // Held by a drag, the handle follows the pointer.
    const int x = int(r.left + r.getWidth() * 0.9);
    send(gui::RawInput::kButtonPress, x, midY(), 1);
    paint();
    // The offset of -0.5 is still in place, but the expected position comes from the plain value.
    // There is a single paint after the press, so the held handle also has to jump to the pointer
    // and not glide.
    EXPECT_NEAR(view->getDrawnHandleLeft(), L + (R - 5 - L) * (1.0 - Merra::decibelShare(threshold->getValue())),
                1e-3);
    send(gui::RawInput::kButtonRelease, x, midY(), 1, testsupport::FakeWindowInput::kLeftHeld);
    // Takes the offset away again, so the effect is not left modulated.
    effect->getParameter(CFXCompressor::kThreshold)[1] = 0.0f;
}

// ---- Transfer curve -----------------------------------------------------------------------------

TEST_F(FXThresholdTest, TheCurveIsFlatToTheKneeThenFollowsTheRatio)
{
    Merra::CRatioDisplay* curve = editor->getRatioDisplay();
    ASSERT_NE(curve, nullptr);
    EXPECT_FLOAT_EQ(curve->getVerticalSpan(), 58.0f);
    EXPECT_FLOAT_EQ(curve->getHorizontalSpan(), 58.0f);
    Ostra::ParameterProperty* ratio = effect->getProperty(CFXCompressor::kRatio);
    threshold->setValue(0.1f);
    // The depth is how far the threshold lies below 0 dB: 0.1 gives 20.
    EXPECT_NEAR(curve->getDepth(), 20.0f, 1e-4f);
    struct Case {
        float ratio;
        // Ratios 2 and 4 give a slope of one over the ratio. At 10 the expected slope is 1 / 55
        // and not 1 / 10, which draws the part after the knee almost flat.
        double slope;
    } const cases[] = {{2.0f, 0.5}, {4.0f, 0.25}, {10.0f, 1.0 / 55.0}};
    const CRect c = curve->getViewSize();
    const double L = c.left + 2, T = c.top + 2, R = c.right - 2, B = c.bottom - 2;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ratio);
        ratio->setValue(k.ratio);
        EXPECT_NEAR(curve->getSlope(), k.slope, 1e-6);
        Merra::CPoint p[6];
        // Fills the six corners of the area. The checks use point 1, the knee, and point 2, the
        // end of the line after it.
        curve->polygon(curve->getSlope(), curve->getDepth(), p);
        // The knee 20 dB below the top right on a 58 dB span, then the slope in dB per dB.
        EXPECT_NEAR(p[1].x - L, (R - L) * 38.0 / 58.0, 1e-6);
        // Measured in pixels, so it holds as long as the inner area is square. Both axes span 58
        // dB, but a view wider than high would break the equality.
        EXPECT_NEAR(B - p[1].y, p[1].x - L, 1e-9) << "1:1 up to the knee";
        const double dbPerPixelX = 58.0 / (R - L), dbPerPixelY = 58.0 / (B - T);
        // Pixel rows count downwards, so the rise is the knee's y less the end's. Each axis has
        // its own scale, which makes the quotient decibels per decibel.
        const double riseDb = (p[1].y - p[2].y) * dbPerPixelY, runDb = (p[2].x - p[1].x) * dbPerPixelX;
        EXPECT_NEAR(riseDb / runDb, k.slope, 1e-6);
    }
    // On the pixels: the tinted area under the knee, the plain background above the flat part.
    auto canvas = paint();
    const CColor background = curve->getLook().backgroundColour;
    // The loop leaves ratio 10 and the knee at -20 dB. Ten pixels in from the top left is above
    // the line there, and a point near the bottom right is below it.
    const CColor above = canvas->at(int(L + 10), int(T + 10));
    const CColor under = canvas->at(int(R - 10), int(B - 4));
    EXPECT_LT(std::abs(int(above.blue) - int(background.blue)), 4);
    EXPECT_GT(int(under.blue), int(background.blue) + 20) << "the bar colour at alpha 64";
}

// ---- Auto gain ----------------------------------------------------------------------------------

TEST_F(FXDynamicsTest, TheAutoGainButtonsLatch)
{
    for (int32_t id : {17, 16}) {
        SCOPED_TRACE(id);
        CInsertFX* effect = place(kInsertBus, id);
        // The two indices belong to different enums, so both are cast to int32_t to give the
        // conditional one type.
        Ostra::ParameterProperty* autoGain =
            effect->getProperty(id == 17 ? int32_t(CFXCompressor::kAutoGain) : int32_t(CFXLimiter::kAutoGain));
        Merra::CCommonFXButton* button = nullptr;
        CFXGenericEditor* editor = editorOf(kInsertBus);
        // Takes the first button among the children, so the test relies on auto gain coming before
        // any other button in both editors.
        for (int32_t i = 0; i < editor->getNbViews() && !button; ++i)
            button = dynamic_cast<Merra::CCommonFXButton*>(editor->getView(i));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getMode(), Merra::Merra_ActionButton::kToggle);
        const CRect b = button->getViewSize();
        const int x = int(b.left + b.getWidth() / 2), y = int(b.top + b.getHeight() / 2);
        // Starts from off, so that the first click has to switch on and the second off. A button
        // that acted only while held would be off again after the first release.
        autoGain->setValue(0.0f);
        send(gui::RawInput::kButtonPress, x, y, 1);
        send(gui::RawInput::kButtonRelease, x, y, 1, testsupport::FakeWindowInput::kLeftHeld);
        EXPECT_EQ(autoGain->getNormalizedValue(), 1.0f) << "on after the release";
        send(gui::RawInput::kButtonPress, x, y, 1);
        send(gui::RawInput::kButtonRelease, x, y, 1, testsupport::FakeWindowInput::kLeftHeld);
        EXPECT_EQ(autoGain->getNormalizedValue(), 0.0f) << "off after the second click";
    }
}

}  // namespace
