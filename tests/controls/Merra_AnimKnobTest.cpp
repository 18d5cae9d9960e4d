// The editor's film-strip knob: the vertical drag with its snap zone, detent table, steps and
// fine mode, the reset, the wheel, the circular hit area, the glide of the displayed value over
// successive paints, and the pixels of the two-frame cross-fade.
#include "Controls/Merra_AnimKnob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CViewContainer.h"
#include "support/DisplayCanvas.h"
#include "support/FilmStripPng.h"
#include "support/ViewTreeFixtures.h"

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using Merra::Merra_AnimKnob;
using testsupport::colourText;

namespace {

// Five frames divide the value range into four steps, so frame k stands alone at value k / 4.
constexpr int kFrames = 5;
constexpr int kSide = 10;

// A knob with its strip and a recording listener. The members are initialised in the order of
// their declaration, which matters here: the strip is built from colours, and the knob from the
// strip and the listener.
struct Knob {
    explicit Knob(const CRect& rect = CRect(0, 0, kSide, kSide))
        : colours(testsupport::distinctColours(kFrames)),
          strip(testsupport::filmStripBitmap(kSide, kSide, colours)),
          knob(rect, nullptr, &listener, 9, kFrames, double(kSide), strip, CPoint(), nullptr)
    {
    }
    // This body runs before the members are destroyed, so the knob still exists when the test's
    // reference to the strip is dropped.
    ~Knob() { strip->forget(); }

    // A press at (5, 100), a move to d pixels above it, the release; the value after the move.
    float drag(float d, Merra::CButtonState buttons = Merra::kLButton)
    {
        // The press lies outside the 10 x 10 knob on purpose of room to move; the handlers are
        // called directly, so no container tests the hit. The drag is relative: it starts from the
        // value the knob has, which is 0 for a new one.
        CPoint press(5, 100);
        knob.onMouseDown(press, buttons);
        CPoint to(5, 100 - double(d));
        knob.onMouseMoved(to, buttons);
        const float value = knob.getValue();
        knob.onMouseUp(to, 0);
        return value;
    }
    // The stored colour of frame k.
    CColor frame(int k) { return testsupport::storedPixel(*strip, 0, k * kSide); }

    viewtree::Log log;
    viewtree::RecordingListener listener{&log};
    std::vector<CColor> colours;
    Merra::CBitmap* strip;
    Merra_AnimKnob knob;
};

// a weighted by 255 - b plus c weighted by b, per channel.
CColor crossFade(const CColor& a, const CColor& c, float b)
{
    // The weights add up to 255, and the sum is rounded once, at the end. With b = 51, channels
    // 100 and 200 give (100 * 204 + 200 * 51) / 255 = 120.
    const auto mix = [b](int x, int y) { return uint8_t(std::lround((x * (255.0f - b) + y * b) / 255.0f)); };
    return CColor(mix(a.red, c.red), mix(a.green, c.green), mix(a.blue, c.blue), mix(a.alpha, c.alpha));
}

}  // namespace

TEST(Merra_AnimKnob, DragUpCoversTheRangeOverTheDragRangeAndFineDividesIt)
{
    // The default range is 200 pixels for the whole travel, so 50 up gives 50 / 200 = 0.25. Shift
    // makes the drag ten times finer, 100 / 200 / 10 = 0.05, and so does the right button. Down
    // from 0 and beyond 1 the value is clamped.
    const struct {
        const char* name;
        Merra::CButtonState buttons;
        float d, expected;
    } cases[] = {{"up 50", Merra::kLButton, 50, 0.25f},   {"down", Merra::kLButton, -30, 0.0f},
                 {"beyond", Merra::kLButton, 300, 1.0f},  {"shift", Merra::kLButton | Merra::kShift, 100, 0.05f},
                 {"right", Merra::kRButton, 200, 0.1f}};
    for (const auto& c : cases) {
        Knob k;
        EXPECT_NEAR(k.drag(c.d, c.buttons), c.expected, 1e-6) << c.name;
        EXPECT_FALSE(k.knob.isDragging());
    }
    // A smaller drag range and a change to fine mid-drag without a jump.
    Knob k;
    // With a range of 100 the first 20 pixels give 0.2. The next 10 still count in full and reach
    // 0.3, and the last 10 are fine: 10 / 100 / 10 = 0.01.
    k.knob.setDragRange(100.0f);
    CPoint press(5, 100);
    k.knob.onMouseDown(press, Merra::kLButton);
    CPoint p(5, 80);
    k.knob.onMouseMoved(p, Merra::kLButton);
    EXPECT_NEAR(k.knob.getValue(), 0.2f, 1e-6);
    p = CPoint(5, 70);
    k.knob.onMouseMoved(p, Merra::kLButton | Merra::kShift);
    EXPECT_NEAR(k.knob.getValue(), 0.3f, 1e-6) << "the step that changes the mode counts at the old rate";
    p = CPoint(5, 60);
    k.knob.onMouseMoved(p, Merra::kLButton | Merra::kShift);
    EXPECT_NEAR(k.knob.getValue(), 0.31f, 1e-6);
    k.knob.onMouseUp(p, 0);
    // The whole drag is one bracket with one change for each of the three moves; neither the press
    // nor the release changes the value.
    EXPECT_EQ(k.log, (viewtree::Log{"beginEdit", "valueChanged", "valueChanged", "valueChanged", "endEdit", "endEdit"}));
}

TEST(Merra_AnimKnob, SnapHoldsTheCentreOverSixHundredthsAndShiftsTheRest)
{
    Knob k;
    k.knob.setSnapEnabled(true);
    // Below the centre the shown value is the raw one plus 0.03, so a knob at 0.44 has to start
    // its drag from raw 0.41.
    k.knob.setValue(0.44f);
    CPoint press(5, 100);
    k.knob.onMouseDown(press, Merra::kLButton);
    // The drag starts where the knob stands: the press keeps 0.44.
    EXPECT_FLOAT_EQ(k.knob.getValue(), 0.44f);
    std::vector<float> shown;
    // One pixel per move is 0.005 of raw value, fine enough to find where the hold begins and
    // ends.
    for (int d = 1; d <= 60; ++d) {
        CPoint p(5, 100 - d);
        k.knob.onMouseMoved(p, Merra::kLButton);
        shown.push_back(k.knob.getValue());
    }
    k.knob.onMouseUp(press, 0);
    int first = -1, last = -1;
    // Comparing with exactly 0.5 is meant: inside the zone the value is held at the centre itself,
    // not merely near it. The entry for d pixels is at index d - 1.
    for (int d = 1; d <= 60; ++d)
        if (shown[size_t(d - 1)] == 0.5f) {
            if (first < 0)
                first = d;
            last = d;
        }
    ASSERT_GT(first, 0);
    // Raw values 0.41 + d / 200: held from 0.47 to 0.53, 12 pixels (one either way for rounding).
    EXPECT_NEAR(double(last - first), 12.0, 1.0);
    // Index 4 is 5 pixels up: raw 0.435, shown 0.465. Index 39 below is 40 pixels up: raw 0.61,
    // shown 0.58.
    EXPECT_NEAR(shown[4], 0.41f + 5 / 200.0f + 0.03f, 1e-5) << "below the zone: shifted up";
    EXPECT_NEAR(shown[39], 0.41f + 40 / 200.0f - 0.03f, 1e-5) << "above the zone: shifted down";
    // Continuous at the zone's edges but for the hold itself.
    for (size_t j = 1; j < shown.size(); ++j)
        EXPECT_LE(std::fabs(shown[j] - shown[j - 1]), 0.0051f) << j;

    // With shift there is no snap (and the drag is fine): 0.49 stays 0.49.
    Knob s;
    s.knob.setSnapEnabled(true);
    s.knob.setValue(0.44f);
    EXPECT_NEAR(s.drag(100.0f, Merra::kLButton | Merra::kShift), 0.49f, 1e-5);
}

TEST(Merra_AnimKnob, DetentTableDwellsOnEachPoint)
{
    Knob k;
    const float centre[] = {0.5f};
    k.knob.setDetents(true, 10, centre, 1);
    const std::vector<float>& table = k.knob.getDetentTable();
    // The table has one entry for each pixel of the 200-pixel drag range. The point 0.5 sits at
    // entry 100, and a dwell of 10 to either side fills entries 90 to 109.
    ASSERT_EQ(table.size(), 200u);
    EXPECT_EQ(table[0], 0.0f);
    for (size_t j = 1; j < 90; ++j)
        ASSERT_GT(table[j], table[j - 1]) << j;
    EXPECT_LT(table[89], 0.5f);
    for (size_t j = 90; j < 110; ++j)
        ASSERT_EQ(table[j], 0.5f) << j;
    for (size_t j = 111; j < 199; ++j)
        ASSERT_GT(table[j], table[j - 1]) << j;
    EXPECT_EQ(table[110], 0.5f) << "the rise after the point starts at its value";
    // The last entry is exactly 1 and the one before it is still below, so the top of the range is
    // reached only at the end of the drag.
    EXPECT_LT(table[198], 1.0f);
    EXPECT_EQ(table[199], 1.0f);
    // The 90 entries before the dwell climb evenly from 0 to 0.5, so entry 45 holds 0.5 * 45 / 90
    // = 0.25.
    EXPECT_NEAR(table[45], 0.25f, 1e-6);

    // The drag reads the table: 95 pixels up is 0.475, in the dwell.
    EXPECT_EQ(k.drag(95.0f), 0.5f);
    // Back to 0, because a drag continues from the current value.
    k.knob.setValue(0.0f);
    // The raw value 0.3 is scaled by 199, the last index, so that raw 1 reads the last entry and
    // not one past it: 0.3 * 199 = 59.7, which is cut to entry 59.
    EXPECT_NEAR(k.drag(60.0f), table[size_t(0.3f * 199.0f)], 1e-6);

    // Two points, one near the end; the last entry is still 1.
    Knob two;
    // With 200 entries and a dwell of 5 the points sit at 50 and 190 and fill 45 to 54 and 185 to
    // 194. That leaves five entries for the final rise to 1.
    const float points[] = {0.25f, 0.95f};
    two.knob.setDetents(true, 5, points, 2);
    const std::vector<float>& t = two.knob.getDetentTable();
    for (size_t j = 45; j < 55; ++j)
        ASSERT_EQ(t[j], 0.25f) << j;
    for (size_t j = 185; j < 195; ++j)
        ASSERT_EQ(t[j], 0.95f) << j;
    EXPECT_EQ(t[199], 1.0f);
    // Switched off, the drag is linear again.
    two.knob.setDetents(false, 5, points, 2);
    EXPECT_NEAR(two.drag(95.0f), 0.475f, 1e-6);
    // No drag range, no table (and nothing written).
    Knob none;
    none.knob.setDragRange(0.0f);
    none.knob.setDetents(true, 10, centre, 1);
    EXPECT_TRUE(none.knob.getDetentTable().empty());
}

TEST(Merra_AnimKnob, SteppedValuesRoundToTheSteps)
{
    Knob k;
    k.knob.setStepped(true);
    // Nineteen steps have 18 intervals between them, so the values are multiples of 1 / 18.
    k.knob.setStepCount(19);
    EXPECT_FLOAT_EQ(k.drag(104.0f), 0.5f);  // 0.52 is nearest 9 / 18
    EXPECT_FLOAT_EQ(k.knob.getDisplayedValue(), 0.5f);
    k.knob.setValue(0.0f);
    // 110 / 200 = 0.55, and 0.55 * 18 = 9.9 rounds up to step 10.
    EXPECT_FLOAT_EQ(k.drag(110.0f), 10.0f / 18.0f);
    // One step would leave no interval to divide by, and fewer make no sense as a count. In these
    // cases the drag is expected to stay unstepped, at 104 / 200 = 0.52.
    for (int count : {1, 0, -3}) {
        Knob few;
        few.knob.setStepped(true);
        few.knob.setStepCount(count);
        const float v = few.drag(104.0f);
        EXPECT_FALSE(std::isnan(v)) << count;
        EXPECT_NEAR(v, 0.52f, 1e-6) << count;
    }
}

TEST(Merra_AnimKnob, ControlClickResetsAtOnceAndNeedsNoMoreEvents)
{
    Knob k;
    k.knob.setDefaultValue(0.7f);
    k.knob.setValue(0.1f);
    CPoint press(5, 5);
    // The return value tells the sender that no move or release is needed, so the edit has to be
    // complete when the press returns. No onMouseUp follows here before the log is checked.
    EXPECT_EQ(k.knob.onMouseDown(press, Merra::kLButton | Merra::kControl),
              Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FLOAT_EQ(k.knob.getValue(), 0.7f);
    EXPECT_FLOAT_EQ(k.knob.getDisplayedValue(), 0.7f) << "no glide";
    EXPECT_FALSE(k.knob.isDragging());
    // The reset's own gesture only.
    EXPECT_EQ(k.log, (viewtree::Log{"beginEdit", "valueChanged", "endEdit", "endEdit"}));
}

TEST(Merra_AnimKnob, WheelStepsAtOnceAndADisabledKnobIgnoresIt)
{
    Knob k;
    k.knob.setValue(0.5f);
    // One wheel unit is 0.1. With shift it is a tenth of that, so -3 units below take 0.6 to 0.57.
    EXPECT_TRUE(k.knob.onWheel(CPoint(5, 5), 1.0f, 0));
    EXPECT_NEAR(k.knob.getValue(), 0.6f, 1e-6);
    EXPECT_TRUE(k.knob.onWheel(CPoint(5, 5), -3.0f, Merra::kShift));
    EXPECT_NEAR(k.knob.getValue(), 0.57f, 1e-6);
    EXPECT_FLOAT_EQ(k.knob.getDisplayedValue(), k.knob.getValue());
    EXPECT_TRUE(k.knob.onWheel(CPoint(5, 5), 10.0f, 0));
    EXPECT_FLOAT_EQ(k.knob.getValue(), 1.0f);
    // Three accepted wheel events with four entries each. The setValue at the start adds none, so
    // setting a value from code opens no edit.
    EXPECT_EQ(k.log.size(), 3u * 4u);  // begin, changed, end, end per step

    // The corner is about 7.07 from the centre (5, 5), while the radius is 5.
    EXPECT_FALSE(k.knob.onWheel(CPoint(0, 0), -1.0f, 0)) << "a corner is outside the circle";
    k.knob.setEnabled(false);
    EXPECT_FALSE(k.knob.onWheel(CPoint(5, 5), -1.0f, 0));
    EXPECT_FLOAT_EQ(k.knob.getValue(), 1.0f);
    // Switched on again so that the next refusal can come only from the disabled mouse.
    k.knob.setEnabled(true);
    k.knob.setMouseEnabled(false);
    EXPECT_FALSE(k.knob.onWheel(CPoint(5, 5), -1.0f, 0));
}

TEST(Merra_AnimKnob, ACornerClickOutsideTheHitCircleIsNotHandled)
{
    auto* container = new Merra::CViewContainer(CRect(0, 0, 100, 100));
    viewtree::Log log;
    viewtree::RecordingListener listener(&log);
    Merra::CBitmap* strip = testsupport::filmStripBitmap(40, 40, testsupport::distinctColours(2));
    auto* knob = new Merra_AnimKnob(CRect(10, 10, 50, 50), nullptr, &listener, 1, 2, 40.0, strip, CPoint(), nullptr);
    container->addView(knob);
    // Inside the knob's rectangle but 18 * 1.414, about 25.5, from its centre, beyond the radius
    // of 20. The press goes through the container because it is the container's answer that is
    // tested.
    CPoint corner(12, 12);
    EXPECT_EQ(container->onMouseDown(corner, Merra::kLButton), Merra::kMouseEventNotHandled);
    EXPECT_TRUE(log.empty());
    CPoint rim(30, 49);  // 19 from the centre (30, 30), inside the radius of 20
    EXPECT_EQ(container->onMouseDown(rim, Merra::kLButton), Merra::kMouseEventHandled);
    container->onMouseUp(rim, 0);
    knob->setCircularHit(false);
    // Set afresh, so that the press repeats the same point whatever the earlier call did to the
    // variable. With the circle switched off the rectangle alone decides.
    corner = CPoint(12, 12);
    EXPECT_EQ(container->onMouseDown(corner, Merra::kLButton), Merra::kMouseEventHandled);
    container->onMouseUp(corner, 0);
    // The container takes the knob with it, so the test does not forget the knob; its own
    // reference to the strip goes last.
    container->forget();
    strip->forget();
}

TEST(Merra_AnimKnob, DisplayedValueGlidesFortyPercentPerPaintUntilWithinAThousandth)
{
    Knob k;
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware);
    // This first paint settles the knob at 0 and clears the dirty flag, so what follows comes from
    // setValue alone.
    k.knob.draw(canvas->context());
    ASSERT_FLOAT_EQ(k.knob.getDisplayedValue(), 0.0f);
    EXPECT_FALSE(k.knob.isDirty());
    k.knob.setValue(1.0f);
    EXPECT_TRUE(k.knob.isDirty());
    EXPECT_FLOAT_EQ(k.knob.getDisplayedValue(), 0.0f);
    std::vector<float> shown;
    // The dirty flag drives the paints, as it would in a window. The limit of 40 ends the loop for
    // a knob that does not settle, and the size check then fails.
    for (int paint = 0; paint < 40 && k.knob.isDirty(); ++paint) {
        k.knob.draw(canvas->context());
        shown.push_back(k.knob.getDisplayedValue());
    }
    ASSERT_GE(shown.size(), 3u);
    // Each paint covers 0.4 of what is left: 0 + 0.4 * 1 = 0.4, then 0.4 + 0.4 * 0.6 = 0.64.
    EXPECT_NEAR(shown[0], 0.4f, 1e-6);
    EXPECT_NEAR(shown[1], 0.64f, 1e-6);
    // After n paints 0.6^n of the way remains. The last paint is left out, since it jumps to the
    // value instead of following the curve.
    for (size_t j = 0; j + 1 < shown.size(); ++j)
        EXPECT_NEAR(shown[j], 1.0 - std::pow(0.6, double(j + 1)), 1e-5) << j;
    // 0.6^14 is the first remainder within 0.001: the paint after it lands on the value.
    EXPECT_EQ(shown.size(), 15u);
    EXPECT_EQ(shown.back(), 1.0f);
    EXPECT_FALSE(k.knob.isDirty());

    // Hidden, the displayed value follows at once.
    k.knob.setVisible(false);
    k.knob.setValue(0.2f);
    EXPECT_FLOAT_EQ(k.knob.getDisplayedValue(), 0.2f);
    k.knob.setVisible(true);
    // Without glide one paint shows the value.
    k.knob.setGlide(false);
    k.knob.setValue(0.9f);
    k.knob.draw(canvas->context());
    EXPECT_FLOAT_EQ(k.knob.getDisplayedValue(), 0.9f);
}

class Merra_AnimKnobPixels : public testing::TestWithParam<displaytest::Backend> {};

TEST_P(Merra_AnimKnobPixels, CrossFadeOfTheTwoFramesAroundTheDisplayedValue)
{
    // The values 0, 0.5 and 1 fall exactly on a frame, the others between two; 1 is also the case
    // in which no next frame exists.
    for (float value : {0.3f, 0.55f, 0.8f, 0.1f, 0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(value);
        // The knob stands away from the origin, so a mix-up of canvas and bitmap coordinates would
        // show in the pixels.
        Knob k(CRect(20, 10, 30, 20));
        k.knob.setGlide(false);
        k.knob.setValue(value);
        auto canvas = displaytest::makeCanvas(GetParam());
        canvas->paint(CColor(0, 0, 0, 255));
        k.knob.draw(canvas->context());
        canvas->finish();
        // For 0.3 the position is 0.3 * 4 = 1.2: frame 1 with b = 0.2 * 255 = 51, so frame 1 has
        // weight 204 and frame 2 weight 51.
        const float p = value * float(kFrames - 1);
        const int f = std::min(int(std::floor(p)), kFrames - 1);
        const float b = (p - float(f)) * 255.0f;
        // At value 1 the index is the last frame and b is 0, so the empty colour that stands in
        // for the next frame has no weight.
        const CColor expected = crossFade(k.frame(f), f + 1 < kFrames ? k.frame(f + 1) : CColor(), b);
        // The composed bitmap is checked apart from the canvas, which tells a wrong blend from a
        // wrong drawing of a right one.
        const CColor composed = testsupport::storedPixel(*k.knob.getCompositionBitmap(), 4, 6);
        // Each alpha is truncated to a byte and each blend rounds: within 2 of the exact sum.
        EXPECT_TRUE(testsupport::colourNear(composed, expected, 2))
            << colourText(composed) << " against " << colourText(expected);
        // The first pixel, the last one and one in the middle; right and bottom edges are
        // exclusive, so the last is (29, 19).
        for (auto [x, y] : {std::pair{20, 10}, {29, 19}, {24, 15}})
            EXPECT_TRUE(testsupport::colourNear(canvas->at(x, y), expected, 2))
                << x << ", " << y << ": " << colourText(canvas->at(x, y)) << " against " << colourText(expected);
        // Just left of the knob and just below it the background must be untouched, hence the
        // exact comparison.
        EXPECT_EQ(colourText(canvas->at(19, 15)), colourText(CColor(0, 0, 0, 255)));
        EXPECT_EQ(colourText(canvas->at(25, 20)), colourText(CColor(0, 0, 0, 255)));
    }
}

TEST_P(Merra_AnimKnobPixels, DisabledKnobDrawsAtAlphaSixty)
{
    // Over black alone a darkened opaque knob would look the same as a translucent one; white
    // underneath tells them apart.
    for (const CColor& under : {CColor(0, 0, 0, 255), CColor(255, 255, 255, 255)}) {
        Knob k(CRect(20, 10, 30, 20));
        k.knob.setGlide(false);
        k.knob.setValue(0.25f);  // frame 1 alone
        k.knob.setEnabled(false);
        auto canvas = displaytest::makeCanvas(GetParam());
        canvas->paint(under);
        k.knob.draw(canvas->context());
        canvas->finish();
        const CColor c = k.frame(1);
        // Alpha 60 leaves 195 of 255 to the background: a channel of 0 over white gives 195, and
        // one of 255 over black gives 60.
        const auto over = [](int top, int bottom) { return uint8_t(std::lround((top * 60.0 + bottom * 195.0) / 255.0)); };
        const CColor expected(over(c.red, under.red), over(c.green, under.green), over(c.blue, under.blue), 255);
        EXPECT_TRUE(testsupport::colourNear(canvas->at(25, 15), expected, 2))
            << colourText(canvas->at(25, 15)) << " against " << colourText(expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, Merra_AnimKnobPixels,
                         testing::Values(displaytest::Backend::kSoftware, displaytest::Backend::kOpenGL),
                         [](const testing::TestParamInfo<displaytest::Backend>& info) {
                             return info.param == displaytest::Backend::kSoftware ? "Software" : "OpenGL";
                         });

TEST(Merra_AnimKnob, CopiesComposeIntoTheirOwnBitmapAndAResizeComposesAgain)
{
    // Held by pointer so that the original can be destroyed while its copy lives on and is drawn.
    auto original = std::make_unique<Knob>(CRect(0, 0, kSide, kSide));
    original->knob.setGlide(false);
    original->knob.setValue(0.5f);
    original->knob.setSnapEnabled(true);
    original->knob.setStepped(true);
    original->knob.setStepCount(5);
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware);
    original->knob.draw(canvas->context());
    auto* copy = static_cast<Merra_AnimKnob*>(original->knob.newCopy());
    EXPECT_STREQ(copy->getClassName(), "Merra_AnimKnob");
    EXPECT_TRUE(copy->isTypeOf("CControl"));
    EXPECT_FALSE(copy->isTypeOf("CKnob"));
    EXPECT_NE(copy->getCompositionBitmap(), original->knob.getCompositionBitmap());
    EXPECT_EQ(copy->getCompositionBitmap()->getWidth(), double(kSide));
    // Value 0.5 is position 2, one frame without any blend. The colour is read now because frame()
    // needs the original, which is gone further down.
    const CColor middle = original->frame(2);
    original->strip->remember();  // the copy holds the strip as its background too
    // The pointer has to outlive the original. Its destructor drops one reference, and the forget
    // at the end drops the one added above.
    Merra::CBitmap* strip = original->strip;
    original.reset();
    // A new canvas, so the pixel can come only from the copy's drawing after the original is gone.
    auto again = displaytest::makeCanvas(displaytest::Backend::kSoftware);
    copy->draw(again->context());
    EXPECT_EQ(colourText(again->at(5, 5)), colourText(middle));

    // A new place of the same size: the blank resized bitmap is composed again.
    copy->setKnobRect(CRect(40, 20, 40 + kSide, 20 + kSide));
    auto moved = displaytest::makeCanvas(displaytest::Backend::kSoftware);
    copy->draw(moved->context());
    EXPECT_EQ(colourText(moved->at(45, 25)), colourText(middle));
    EXPECT_EQ(colourText(testsupport::storedPixel(*copy->getCompositionBitmap(), 3, 3)), colourText(middle));
    copy->forget();
    strip->forget();
}
