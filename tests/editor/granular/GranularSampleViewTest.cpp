// The granular sample view: the hint, the ruler's steps and fades and the grain window's clip
// on CPU pixels; zoom, scroll, drops and the grain-position drag through the fake window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "Controls/Merra_CDragContainer.h"
#include "GranularFixtures.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "lib/Merra_CSkinFile.h"
#include "platform/gui/dnd/DragData.h"
#include "source/editor/CFadingReadout.h"
#include "source/editor/CFrameHack.h"
#include "source/editor/granular/CGranularSampleZoomView.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/presets/CUndoManager.h"
#include "support/DisplayCanvas.h"

namespace granularviewtest {

using granulartest::GranularOverlayTest;
using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;

const CColor kViewBackground(0, 0, 0, 255);

// Alpha is left out, so only the visible colour of a pixel decides.
bool sameColour(const CColor& a, const CColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// How strongly the pixel departs from the background, against a reference pixel.
double relativeInk(const CColor& pixel, const CColor& reference, const CColor& background)
{
    // Sums the distances of the three channels. On black, a pixel of 20, 20, 20 against a
    // reference of 100, 100, 100 gives 60 / 300 = 0.2.
    const double d = std::abs(double(pixel.red) - background.red) + std::abs(double(pixel.green) - background.green) +
                     std::abs(double(pixel.blue) - background.blue);
    const double r = std::abs(double(reference.red) - background.red) +
                     std::abs(double(reference.green) - background.green) +
                     std::abs(double(reference.blue) - background.blue);
    // A reference equal to the background would divide by zero. The -1 lies outside the tolerance
    // of every expected ratio, so a missing reference tick fails the check.
    return r > 0 ? d / r : -1.0;
}

// Adds drawing into a canvas and resizing to the shared fixture, so that pixels can be checked at
// computed places. Each drawView() paints a fresh canvas, and finish() comes before any pixel is
// read.
class GranularSampleViewTest : public GranularOverlayTest {
protected:
    // The view alone on a black canvas, in the overlay's coordinates.
    std::unique_ptr<displaytest::AggCanvas> drawView()
    {
        auto canvas = std::make_unique<displaytest::AggCanvas>(440, 170);
        canvas->paint(kViewBackground);
        view->draw(canvas->context());
        canvas->finish();
        return canvas;
    }
    void resizeView(double width)
    {
        // The mouseable area is set along with the size, so that presses land in the resized view.
        // The drawing area comes out 9 px narrower: a width of 409 gives 400.
        const CRect r(0, 0, width, 60);
        view->setViewSize(r);
        view->setMouseableArea(r);
    }
    int32_t undoSteps() { return core().getUndoManager()->getStepCount(); }
    CPoint viewCentre() const
    {
        const CRect& inner = view->getInnerRect();
        return CPoint((inner.left + inner.right) / 2.0, (inner.top + inner.bottom) / 2.0);
    }
};

TEST_F(GranularSampleViewTest, ASampleUnderAMillisecondShowsTheHintAndADroppedWavReplacesIt)
{
    // 44 frames last 44 / 44.1 = 0.998 ms, just short of the millisecond.
    showSample(0, 44);
    const CColor hint = Merra::getSkinFile()->kDisplayColor4;
    const auto countHint = [&](const displaytest::AggCanvas& canvas) {
        int n = 0;
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x)
                n += sameColour(canvas.at(x, y), hint);
        return n;
    };
    std::unique_ptr<displaytest::AggCanvas> empty = drawView();
    EXPECT_GT(countHint(*empty), 100) << "\"drop sample here\" in the hint colour";
    // The whole hint shows: it keeps clear of the view's left and right edges.
    int leftmost = empty->width, rightmost = -1;
    // The bounds start inverted, so the first hint pixel sets both. With no such pixel they would
    // stay at the canvas width and -1, a case the count above already reports.
    for (int y = 0; y < empty->height; ++y)
        for (int x = 0; x < empty->width; ++x)
            if (sameColour(empty->at(x, y), hint)) {
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
    const CRect& size = view->getViewSize();
    EXPECT_GT(leftmost, int(size.left) + 2);
    EXPECT_LT(rightmost, int(size.right) - 2);

    COscillator* osc = core().getOscillator(0);
    // Starts in another mode than 2, so that the switch made by the drop can be seen.
    osc->setGeneratorMode(0);
    const int32_t steps = undoSteps();
    const std::string wav = granulartest::writeGranularTestWav(folder, "Dropped.wav", 22050);
    gui::MemoryDragData data;
    data.addFile(wav.c_str());
    Merra::CDragContainer drag(&data);
    const CPoint at = inFrame(viewCentre().x, viewCentre().y);
    EXPECT_TRUE(frame()->onDrop(&drag, at));
    EXPECT_EQ(osc->generatorMode, 2) << "the oscillator plays the drop granular";
    // An assertion, because the name is then read from the last step, at index count - 1.
    ASSERT_EQ(undoSteps(), steps + 1);
    const char* name = nullptr;
    core().getUndoManager()->getStepName(undoSteps() - 1, &name);
    EXPECT_STREQ(name, "Granular Sample dropped");
    EXPECT_NEAR(view->getSampleLengthMs(), 500.0f, 0.01f);
    EXPECT_EQ(countHint(*drawView()), 0) << "the waveform replaces the hint";
}

TEST_F(GranularSampleViewTest, AFailedDropChangesNothingAndSaysWhy)
{
    showSample(0, 22050);
    COscillator* osc = core().getOscillator(0);
    osc->setGeneratorMode(0);
    const std::string broken = (folder / "broken.wav").string();
    testsupport::writeFileBytes(broken, {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'});
    auto* hack = dynamic_cast<CFrameHack*>(frame());
    ASSERT_NE(hack, nullptr);
    ASSERT_NE(hack->getReadout(), nullptr);
    // Covers a missing multisample, a missing wav and a wav that exists but holds plain text. In
    // each case onDrop still returns true: the view takes the drop even when loading fails, and
    // the oscillator keeps its state.
    for (const std::string& path : {(folder / "missing.qvms").string(), (folder / "missing.wav").string(), broken}) {
        SCOPED_TRACE(path);
        CMultiSample* before = osc->stackSlots[0];
        const int32_t steps = undoSteps();
        const float length = view->getSampleLengthMs();
        gui::MemoryDragData data;
        data.addFile(path.c_str());
        Merra::CDragContainer drag(&data);
        EXPECT_TRUE(frame()->onDrop(&drag, inFrame(viewCentre().x, viewCentre().y)));
        EXPECT_EQ(osc->generatorMode, 0) << "no mode switch";
        EXPECT_EQ(undoSteps(), steps) << "no undo step";
        EXPECT_EQ(osc->stackSlots[0], before) << "the sample stays";
        EXPECT_EQ(view->getSampleLengthMs(), length);
        EXPECT_NE(std::string(hack->getReadout()->getText()).find("cannot load sample"), std::string::npos)
            << "the hint line says why";
    }
}

TEST_F(GranularSampleViewTest, TheRulerPicksItsStepAndFadesTheOddTicks)
{
    core().getOscillator(0)->setGranularLoop(0);
    struct RulerCase {
        const char* name;
        double width;     // of the view; the drawing area is 9 px narrower
        int32_t frames;
        int32_t step;     // ms
        double oddInk;    // an odd tick against an even one
    };
    // Case one spreads 10 ms over 100 px, so 3 ms are 30 px. Case two has 100 ms on 100 px, so 25
    // ms are 25 px. Case three has about 74 ms on 150 px, so 25 ms are some 50.7 px. The expected
    // ink fits a linear fade from 25 to 50 px: (30 - 25) / 25 = 0.2.
    const RulerCase cases[] = {
        {"10 px per ms: 3 ms steps of 30 px, odd ticks at a fifth", 109, 441, 3, 0.2},
        {"25 px per step: odd ticks gone", 109, 4410, 25, 0.0},
        {"50 px per step: all at full strength", 159, 3264, 25, 1.0},
    };
    for (const RulerCase& c : cases) {
        SCOPED_TRACE(c.name);
        showSample(0, c.frames, 0.0f);
        resizeView(c.width);
        auto canvas = drawView();
        ASSERT_EQ(view->getRulerStepMs(), c.step);
        const CRect& inner = view->getInnerRect();
        const double w = inner.getWidth();
        // Truncates the offset before adding the left edge, to land on the tick's own pixel
        // column. In the third case tick 1 lies at 50.67 and is looked up at 50; being one column
        // off would read background.
        const auto tickX = [&](int k) {
            return int(std::floor(inner.left + std::trunc(w * k * c.step / view->getSampleLengthMs())));
        };
        const int y = int(inner.top) + 24;
        const int odd = tickX(1);
        const int even = tickX(2);
        ASSERT_LT(even, int(inner.right) - 1);
        // The background is sampled 5 px beside the odd tick, in the same row, so the ratio
        // measures the tick against what the view painted there and not against the canvas colour.
        const CColor free = canvas->at(odd + 5, y);
        EXPECT_NEAR(relativeInk(canvas->at(odd, y), canvas->at(even, y), free), c.oddInk, 0.03)
            << odd << " " << even;
        if (c.oddInk == 0.0) {
            EXPECT_TRUE(sameColour(canvas->at(odd, int(inner.bottom) - 5), canvas->at(odd + 5, int(inner.bottom) - 5)))
                << "nor is its label";
        }
    }
}

TEST_F(GranularSampleViewTest, AreasTooNarrowForAStepDrawNoRuler)
{
    showSample(0, 44100, 0.0f);
    // Less the 9 px, these widths leave -4 and 21 px for the drawing area. A step of 0 stands for
    // no ruler; the wide view afterwards shows that the step recovers.
    for (double width : {5.0, 30.0}) {
        SCOPED_TRACE(width);
        resizeView(width);
        drawView();
        EXPECT_EQ(view->getRulerStepMs(), 0);
    }
    resizeView(416);
    drawView();
    EXPECT_GT(view->getRulerStepMs(), 0);
}

TEST_F(GranularSampleViewTest, TheGrainWindowZoomedAndScrolledIsClippedAtTheHandles)
{
    showSample(0, 44100, 0.0f);
    core().getOscillator(0)->setGranularLoop(1);
    core().getPresetHolder()->granularGridSize[0] = 8;
    // A transparent range fill leaves the grain window as the thing to look for between the
    // handles; otherwise the fill would colour those pixels too.
    view->rangeFillColor = CColor(0, 0, 0, 0);
    Ostra::IPluginParameter* size = granulartest::oscParameter(core(), 0, granulartest::kGrainSizeParameter);
    size->setNormalized(1.0, 4);
    granulartest::oscParameter(core(), 0, granulartest::kRangeStartParameter)->setNormalized(0.3, 4);
    granulartest::oscParameter(core(), 0, granulartest::kRangeEndParameter)->setNormalized(0.6, 4);
    granulartest::oscParameter(core(), 0, granulartest::kPositionParameter)->setNormalized(0.5, 4);
    // The range from 0.3 to 0.6 of 1000 ms is 300 ms long. A grain of at least that length reaches
    // every pixel of it, wherever the position puts the grain.
    ASSERT_GE(size->fromNormalized(1.0), 300.0) << "a grain longer than the range covers all of it";
    for (int i = 0; i < 7; ++i)
        view->zoomAt(1.0f, viewCentre());
    overlay->getScrollbar()->setValue(0.5f);
    view->valueChanged(overlay->getScrollbar());
    auto canvas = drawView();
    CRect s;
    view->getSampleRect(s);
    // The handles are placed from the sample's rectangle, which zoom and scroll change, and not
    // from the drawing area. The samples below stay 2 or 3 px away from these columns, to keep off
    // the handle lines.
    const int xs = int(std::trunc(s.left + s.getWidth() * 0.3));
    const int xe = int(std::trunc(s.left + s.getWidth() * 0.6));
    const CRect& inner = view->getInnerRect();
    ASSERT_GT(xs - 3, inner.left) << "both handles on screen";
    ASSERT_LT(xe + 3, inner.right);
    const int y = int(inner.top) + 30;
    EXPECT_TRUE(sameColour(canvas->at(xs - 2, y), kViewBackground));
    EXPECT_FALSE(sameColour(canvas->at(xs + 3, y), kViewBackground)) << "the overflow starts at the start handle";
    EXPECT_FALSE(sameColour(canvas->at(xe - 3, y), kViewBackground));
    EXPECT_TRUE(sameColour(canvas->at(xe + 2, y), kViewBackground)) << "nothing beyond the end handle";
}

TEST_F(GranularSampleViewTest, TheWheelZoomsAroundThePointerAndWithShiftScrolls)
{
    showSample(0, 44100);
    const CPoint middle = viewCentre();
    const double timeUnder = view->timeAtX(middle.x);
    wheel(middle.x, middle.y, true);
    EXPECT_NEAR(view->getZoom(), 0.9f, 1e-6f);
    EXPECT_NEAR(view->xOfTime(timeUnder), middle.x, 1.0) << "the time under the pointer stays";
    for (int i = 0; i < 5; ++i)
        wheel(middle.x, middle.y, true);
    // Measured anew after more zooming, so the pointer rule is also tested from a view that is
    // already zoomed in.
    const double later = view->timeAtX(middle.x);
    wheel(middle.x, middle.y, true);
    EXPECT_NEAR(view->xOfTime(later), middle.x, 1.0);

    const float zoom = view->getZoom();
    const float scroll = view->getScroll();
    wheel(middle.x, middle.y, false, gui::kXShiftMask);
    EXPECT_EQ(view->getZoom(), zoom) << "shift and the wheel do not zoom";
    EXPECT_NE(view->getScroll(), scroll) << "they scroll";

    // Far more notches than the range needs, in both directions: the zoom must stop at its lower
    // limit and at 1.
    for (int i = 0; i < 120; ++i)
        wheel(middle.x, middle.y, true);
    EXPECT_FLOAT_EQ(view->getZoom(), Merra::CGranularSampleZoomView::kMinZoom);
    for (int i = 0; i < 120; ++i)
        wheel(middle.x, middle.y, false);
    EXPECT_FLOAT_EQ(view->getZoom(), 1.0f);
}

TEST_F(GranularSampleViewTest, APositionDragOverARangeAsLongAsAGrainWritesZero)
{
    showSample(0, 44100);
    ASSERT_NEAR(view->getSampleLengthMs(), 1000.0f, 0.001f);
    resizeView(409);
    ASSERT_EQ(view->getInnerRect().getWidth(), 400.0);
    Ostra::IPluginParameter* size = granulartest::oscParameter(core(), 0, granulartest::kGrainSizeParameter);
    // The extra half millisecond keeps the whole-number length at 250 even if the trip through the
    // normalized value loses a little.
    size->setNormalized(size->toNormalized(250.5), 4);
    ASSERT_EQ(int(size->fromNormalized(size->getNormalized())), 250);
    Ostra::IPluginParameter* position = granulartest::oscParameter(core(), 0, granulartest::kPositionParameter);
    granulartest::oscParameter(core(), 0, granulartest::kRangeStartParameter)->setNormalized(0.25, 4);
    const double left = view->getInnerRect().left;
    const double y = viewCentre().y;
    struct DragCase {
        const char* name;
        double end;
        double pressAt;  // pixels into the drawing area
        double dragTo;
        double expected;
    };
    // At 0.4 px per ms the range starts at 100 px and a grain is 100 px long. In the first case
    // 150 px is 375 ms, so (375 - 250) / (500 - 250) = 0.5. In the others the range equals the
    // grain and the room is 0: 100 px would give 0 / 0 and 120 px 50 / 0, yet 0 has to be written.
    const DragCase cases[] = {
        {"a range of 500 ms: the middle of the room", 0.75, 150, 150, 0.5},
        {"a range of one grain, dragged to its start", 0.5, 150, 100, 0.0},
        {"a range of one grain, inside it", 0.5, 150, 120, 0.0},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        granulartest::oscParameter(core(), 0, granulartest::kRangeEndParameter)->setNormalized(c.end, 4);
        // 0.7 is none of the expected results, so a drag that writes nothing fails.
        position->setNormalized(0.7, 4);
        press(left + c.pressAt, y);
        dragTo(left + c.dragTo, y);
        release(left + c.dragTo, y);
        const double written = position->getNormalized();
        EXPECT_TRUE(std::isfinite(written));
        EXPECT_NEAR(written, c.expected, 1e-6);
    }
}

}  // namespace granularviewtest
