// The round slider: the skin members, the three arcs as polylines and on a CPU canvas, the
// angle a press maps to, the ring hit test the frame routes by, and the mirrored slider.
#include "source/editor/widgets/CRoundSlider.h"

#include <gtest/gtest.h>

#include <memory>

#include "SliderButtonFixtures.h"
#include "source/editor/EditorNotifications.h"
#include "support/FakeWindowInput.h"

namespace croundslidertest {

namespace {

using Merra::CMiniSlider;
using Merra::CPoint;
using Merra::CRect;
using Merra::CRoundSlider;
using sliderbuttontest::distance;
using sliderbuttontest::PolylineRecorder;

// The expected circle of the skin entries used below, held apart from the slider so that its
// geometry is checked against independent numbers. Both the left slider and the mirrored one share
// this centre.
const CPoint kCentre(250, 60);
constexpr double kRadius = 40.0;
constexpr double kDiagonal = kRadius * 0.70710678;

using RoundSliderDrawing = sliderbuttontest::SliderButtonTest;

TEST_F(RoundSliderDrawing, TheSkinGivesCircleArcsAndColours)
{
    CRoundSlider slider("test.round", nullptr, CMiniSlider::kFromBottom, nullptr);
    EXPECT_EQ(modwidgettest::rectText(slider.getViewSize()), "(200, 20, 260, 100)");
    EXPECT_FLOAT_EQ(slider.getRadius(), 40.0f);
    EXPECT_EQ(slider.getCentre().x, 250.0) << "the arc's middle plus the radius";
    EXPECT_EQ(slider.getCentre().y, 60.0);
    // The circle box is wider than the view: it runs to x 290 while the view stops at 260, so only
    // the left part of the circle can be drawn on or hit.
    EXPECT_EQ(modwidgettest::rectText(slider.getCircleBox()), "(210, 20, 290, 100)");
    EXPECT_FLOAT_EQ(slider.getBackgroundLineWidth(), 6.0f) << "no .line_width_bg: the line width";
    EXPECT_TRUE(modwidgettest::sameColour(slider.getBarColor(), sliderbuttontest::kRoundFill, 0));
    EXPECT_LT(distance(slider.getValueArcStart(), CPoint(250 - kDiagonal, 60 + kDiagonal)), 1e-3);
    EXPECT_LT(distance(slider.getBackgroundArcStart(), slider.getValueArcStart()), 1e-3) << "D = 0";
    // The modulation arc runs on a smaller radius, 40 - 0.375 x 6 = 37.75, and starts at the same
    // 45 degree angle as the value arc.
    const double inner = kRadius - 0.375 * 6.0;
    EXPECT_LT(distance(slider.getModulationArcStart(), CPoint(250 - inner * 0.70710678, 60 + inner * 0.70710678)), 1e-3);
    EXPECT_STREQ(slider.getClassName(), "CMiniSlider");
    EXPECT_TRUE(slider.isTypeOf("CMiniSlider"));
    EXPECT_FLOAT_EQ(slider.getWheelInc(), 0.05f);
}

TEST_F(RoundSliderDrawing, ArcsAsPolylines)
{
    struct Row {
        const char* key;
        float value;
        // By the rule below, 0.9 gives truncate(14.4) = 14, then truncate(14 x 0.9) = 12. For 0.5
        // it gives 8, then 4, which the lower limit raises to 10.
        int valuePoints;
    };
    // truncate(truncate(16 v) x v) points, raised to 10 and cut to 16.
    const Row rows[] = {{"test.round", 0.5f, 10}, {"test.round", 1.0f, 16}, {"test.round", 0.9f, 12},
                        {"test.mirror", 0.5f, 10}, {"test.mirror", 1.0f, 16}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " " + std::to_string(row.value));
        CRoundSlider slider(row.key, nullptr, CMiniSlider::kFromBottom, nullptr);
        slider.setValue(row.value);
        PolylineRecorder context;
        slider.draw(&context);
        ASSERT_EQ(context.lines.size(), 2u) << "background and value; no modulation bound";
        const PolylineRecorder::Line& background = context.lines[0];
        const PolylineRecorder::Line& value = context.lines[1];
        EXPECT_EQ(background.points.size(), 16u);
        EXPECT_DOUBLE_EQ(background.width, 7.5) << "the quarter arc 1.5 wider";
        EXPECT_TRUE(modwidgettest::sameColour(background.colour, sliderbuttontest::kRoundBackground, 0));
        // The sign of the radius picks the side: positive draws the left quarter, negative the
        // right one. Y grows downward, so the lower end adds the diagonal to the centre's y and
        // the upper end subtracts it.
        const bool left = slider.getRadius() > 0;
        const CPoint lower(250 + (left ? -kDiagonal : kDiagonal), 60 + kDiagonal);
        const CPoint upper(250 + (left ? -kDiagonal : kDiagonal), 60 - kDiagonal);
        EXPECT_LT(distance(background.points.front(), lower), 1e-3);
        EXPECT_LT(distance(background.points.back(), upper), 1e-3);
        // Sixteen points have none exactly in the middle. Evenly spread over 90 degrees, index 8
        // lies 3 degrees past it, about 2.1 pixels at radius 40, hence the wide tolerance.
        EXPECT_LT(distance(background.points[8], CPoint(left ? 210 : 290, 60)), 3.0) << "through the arc's middle";
        EXPECT_EQ(int(value.points.size()), row.valuePoints);
        EXPECT_DOUBLE_EQ(value.width, 6.0);
        EXPECT_TRUE(modwidgettest::sameColour(value.colour, sliderbuttontest::kRoundFill, 0));
        EXPECT_LT(distance(value.points.front(), lower), 1e-3);
        for (const CPoint& p : value.points)
            EXPECT_NEAR(distance(p, kCentre), kRadius, 1e-3);
        EXPECT_LT(value.points.back().y, value.points.front().y) << "the value rises upward";
        EXPECT_EQ(left, value.points.back().x < 250) << "a negative radius draws the right quarter";
        // The value arc ends at value x 90 degrees from the lower end.
        const double end = (-45.0 + 90.0 * row.value) * 3.14159265358979 / 180.0;
        // Value 0.5 gives 0 degrees and the end (210, 60) on the left side; 0.9 gives 36 degrees
        // and about (217.6, 36.5). The mirrored slider changes only the sign of the x offset.
        const CPoint expectedEnd(250 + (left ? -1 : 1) * kRadius * std::cos(end), 60 - kRadius * std::sin(end));
        EXPECT_LT(distance(value.points.back(), expectedEnd), 1e-2);
    }
}

TEST_F(RoundSliderDrawing, AWiderBackgroundReachesPastBothEnds)
{
    CRoundSlider slider("test.wideround", nullptr, CMiniSlider::kFromBottom, nullptr);
    EXPECT_FLOAT_EQ(slider.getBackgroundLineWidth(), 12.0f);
    slider.setValue(1.0f);
    PolylineRecorder context;
    slider.draw(&context);
    ASSERT_EQ(context.lines.size(), 2u);
    const PolylineRecorder::Line& background = context.lines[0];
    const PolylineRecorder::Line& value = context.lines[1];
    // The extra 1.5 is the same as with the 6 pixel background, so it does not grow with the
    // background width: 12 + 1.5 here, 6 + 1.5 there.
    EXPECT_DOUBLE_EQ(background.width, 13.5);
    EXPECT_GT(background.points.front().y, value.points.front().y) << "below the value arc's lower end";
    EXPECT_LT(background.points.back().y, value.points.back().y) << "above its upper end";
}

TEST_F(RoundSliderDrawing, PixelsOfTheArcsAndTheModulationArc)
{
    viewtree::FakeParameter parameter;
    CRoundSlider slider("test.round", nullptr, CMiniSlider::kFromBottom, &parameter);
    // The target works on these arrays through its pointers: the write to values[0] further down
    // reaches the slider without another setModTarget call. They must therefore live as long as
    // the target is in use.
    float values[80] = {};
    float offsets[80] = {};
    mod_target_t* target = createModTarget(nullptr, "test.round", "Round", values, nullptr, -1, 0, nullptr);
    target->offsets = offsets;
    target->core = core;
    static_cast<Merra::IModControl&>(slider).setModTarget(target, &parameter);
    slider.setIdleMode(0);
    // The arc's middle at (210, 60), its upper end near (222, 32).
    {
        displaytest::AggCanvas canvas(400, 200);
        slider.setValue(0.0f);
        slider.draw(canvas.context());
        EXPECT_TRUE(modwidgettest::sameColour(canvas.at(210, 60), sliderbuttontest::kRoundBackground, 4));
        EXPECT_TRUE(modwidgettest::sameColour(canvas.at(250, 60), sliderbuttontest::kBlack, 0)) << "the centre";
    }
    {
        displaytest::AggCanvas canvas(400, 200);
        slider.setValue(1.0f);
        // Slider and parameter are given the same value before the idle notification, so the two
        // agree when the slider is drawn.
        parameter.value = 1.0;
        slider.notify(nullptr, Notify::kOnEditorIdle);
        slider.draw(canvas.context());
        EXPECT_TRUE(modwidgettest::sameColour(canvas.at(210, 60), sliderbuttontest::kRoundFill, 4));
    }
    PolylineRecorder context;
    slider.setValue(0.25f);
    parameter.value = 0.25;
    // The order matters: the modulation value is written first, the idle notification lets the
    // slider take it up, and only then does the draw show a third arc.
    values[0] = 1.0f;  // 0.25 + 1 x 0.75: modulated to 1
    slider.notify(nullptr, Notify::kOnEditorIdle);
    slider.draw(&context);
    ASSERT_EQ(context.lines.size(), 3u);
    const PolylineRecorder::Line& modulation = context.lines[2];
    EXPECT_EQ(modulation.points.size(), 16u);
    EXPECT_DOUBLE_EQ(modulation.width, 1.5) << "a quarter of the line width";
    EXPECT_EQ(modulation.mode, Merra::kAdditiveDrawMode);
    EXPECT_TRUE(modwidgettest::sameColour(modulation.colour, Merra::CColor(90, 190, 255, 255), 0));
    EXPECT_NEAR(distance(modulation.points.back(), kCentre), kRadius - 2.25, 1e-3) << "on the value arc's inner quarter";
    // The additive mode must not outlast the draw, or whatever is painted next on the same context
    // would be added to the pixels below it.
    EXPECT_EQ(context.getDrawMode(), Merra::kNormalDrawMode);
    safeFree(target);
}

TEST_F(RoundSliderDrawing, TheDropHighlightFramesTheWholeArc)
{
    auto frame = makeHostFrame();
    auto* slider = new CRoundSlider("test.round", frame.get(), CMiniSlider::kFromBottom, macroParameter(1));
    frame->addView(slider);
    sliderbuttontest::HeldModDrag held(source("MMX_MIDI_VELO"));
    // This point is inside the view rectangle, so the rectangle alone does not decide whether a
    // drag is over the slider.
    frame->onDragMove(held.drag, CPoint(250, 60));
    EXPECT_FALSE(slider->hasHighlightedZone()) << "the centre is off the ring";
    frame->onDragMove(held.drag, CPoint(210, 60));
    ASSERT_TRUE(slider->hasHighlightedZone());
    PolylineRecorder context;
    slider->draw(&context);
    // The held drag adds two lines to the usual background and value: a wide one drawn first and a
    // translucent one drawn last. The first is 12 wide under a 7.5 wide background, so 2.25 pixels
    // of it show on either side as the frame.
    ASSERT_EQ(context.lines.size(), 4u);
    EXPECT_DOUBLE_EQ(context.lines.front().width, 6.0 + 4.0 + 2.0);
    EXPECT_TRUE(modwidgettest::sameColour(context.lines.front().colour, Merra::CColor(0, 128, 255, 255), 0));
    EXPECT_EQ(context.lines.back().points.size(), 16u);
    EXPECT_EQ(context.lines.back().colour.alpha, 120);
    const size_t notifications = hostEditor.notified.size();
    EXPECT_TRUE(frame->onDrop(held.drag, CPoint(210, 60)));
    EXPECT_TRUE(routes(source("MMX_MIDI_VELO"), macroTarget(1)));
    EXPECT_EQ(hostEditor.notified.size(), notifications + 1);
}

// ---- presses and the ring ------------------------------------------------------------------------

class RoundSliderInput : public sliderbuttontest::SliderButtonTest {
protected:
    void SetUp() override
    {
        SliderButtonTest::SetUp();
        frame = makeHostFrame(&hostWindow);
        // This view covers the whole circle on both sides and is added before any slider, so it
        // lies beneath them and logs the presses that a slider lets through.
        under = new viewtree::RecordingView(CRect(190, 10, 310, 110), "under", &log);
        frame->addView(under);
        ASSERT_TRUE(input.attach(*frame));
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: the frame goes first with its views, the
        // pump then handles what is still queued, and the base fixture comes last. The pointer
        // under is not valid after the reset.
        frame.reset();
        input.pump();
        SliderButtonTest::TearDown();
    }
    // The frame holds the slider, so callers must not delete it. Every slider made here is bound
    // to the fixture's one parameter, where a test can read what was written.
    CRoundSlider* addSlider(const char* key)
    {
        auto* slider = new CRoundSlider(key, frame.get(), CMiniSlider::kFromBottom, &parameter);
        frame->addView(slider);
        return slider;
    }
    void click(int x, int y)
    {
        input.send(gui::RawInput::kButtonPress, x, y, 1, 0);
        // The state passed is the one just before the event: no button held at the press, the left
        // one held at the release.
        input.send(gui::RawInput::kButtonRelease, x, y, 1, testsupport::FakeWindowInput::kLeftHeld);
    }

    testsupport::FakeWindowInput input;
    int hostWindow = 0;
    std::unique_ptr<CFrameHack> frame;
    viewtree::FakeParameter parameter;
    viewtree::Log log;
    viewtree::RecordingView* under = nullptr;
};

TEST_F(RoundSliderInput, APressTakesTheAngleUnderThePointer)
{
    struct Row {
        const char* key;
        int x, y;
        float value;
    };
    const Row rows[] = {
        {"test.round", 222, 88, 0.0f},   // the lower end
        {"test.round", 210, 60, 0.5f},   // ".center"
        {"test.round", 222, 32, 1.0f},   // the upper end
        {"test.round", 230, 95, 0.0f},   // past the lower end: clamped
        {"test.mirror", 278, 88, 0.0f},  // mirrored: the lower end on the right
        {"test.mirror", 290, 60, 0.5f},
        {"test.mirror", 278, 32, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " " + std::to_string(row.x) + "," + std::to_string(row.y));
        CRoundSlider* slider = addSlider(row.key);
        // No row expects 0.3, so a press that was ignored would fail the checks below.
        slider->setValue(0.3f);
        click(row.x, row.y);
        // In the left half the divisor is negative, which flips the angle's sign; that is why the
        // two sides need different formulas. At (222, 88) it is atan(-28 / -28) = 45 degrees, so
        // (45 - 45) / 90 = 0. At (230, 95) it is about 60.3 degrees, so -0.17 is clamped to 0.
        const double a = std::atan(double(60 - row.y) / double(row.x - 250)) * 180.0 / 3.14159265358979;
        const double expected = std::clamp(slider->getRadius() > 0 ? (45 - a) / 90 : (45 + a) / 90, 0.0, 1.0);
        EXPECT_NEAR(slider->getValue(), expected, 1e-5);
        EXPECT_NEAR(slider->getValue(), row.value, 0.02);
        EXPECT_NEAR(parameter.value, expected, 1e-5);
        // Each row's slider leaves the frame before the next is added, so a later press cannot
        // land on an earlier one. The pointer must not be used after this.
        frame->removeView(slider, true);
    }
    EXPECT_TRUE(log.empty() || log.front().find("down") == std::string::npos);
}

TEST_F(RoundSliderInput, OnlyTheRingTakesPressesAndWheelSteps)
{
    CRoundSlider* slider = addSlider("test.round");
    slider->setValue(0.3f);
    // Earlier entries are dropped so that the front of the log is the first one caused by the
    // click.
    log.clear();
    click(250, 60);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.3f);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "under down (250, 60)") << "the view under the circle's centre gets the press";

    // Distance d from the centre hits when 35 < d <= 48, inside the view rectangle.
    struct Row {
        CPoint p;
        bool hit;
    };
    // The last two misses are on the ring by distance, 41 and about 39.9, but outside the view
    // rectangle: y 19 is above its top at 20 and x 262 is right of its edge at 260.
    const Row rows[] = {{CPoint(214, 60), true},  {CPoint(215, 60), false}, {CPoint(202, 60), true},
                        {CPoint(201, 60), false}, {CPoint(250, 20), true},  {CPoint(250, 19), false},
                        {CPoint(262, 98), false}};
    for (const Row& row : rows)
        EXPECT_EQ(slider->hitTest(row.p, 0), row.hit) << row.p.x << "," << row.p.y;

    // Button 4 is one wheel step up, which arrives as a press. On the ring it adds the wheel
    // increment of 0.05.
    input.send(gui::RawInput::kButtonPress, 250, 60, 4, 0);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.3f) << "no wheel step off the ring";
    input.send(gui::RawInput::kButtonPress, 210, 60, 4, 0);
    EXPECT_NEAR(slider->getValue(), 0.35f, 1e-6);
}

TEST_F(RoundSliderInput, FurtherDraggingIsTheMiniSlidersVerticalDrag)
{
    CRoundSlider* slider = addSlider("test.round");
    input.send(gui::RawInput::kButtonPress, 210, 60, 1, 0);
    EXPECT_NEAR(slider->getValue(), 0.5f, 1e-6);
    input.send(gui::RawInput::kMotion, 210, 52, 0, testsupport::FakeWindowInput::kLeftHeld);
    // The drag adds to the pressed value, 0.5 + 8 / 80, where 80 is the view's height. Reading the
    // angle at (210, 52) instead would give about 0.626.
    EXPECT_NEAR(slider->getValue(), 0.6f, 1e-5) << "8 of 80 pixels up";
    input.send(gui::RawInput::kButtonRelease, 210, 52, 1, testsupport::FakeWindowInput::kLeftHeld);
    Merra::CView* copy = slider->newCopy();
    auto* twin = dynamic_cast<CRoundSlider*>(copy);
    ASSERT_NE(twin, nullptr);
    EXPECT_FLOAT_EQ(twin->getRadius(), 40.0f);
    EXPECT_EQ(twin->getCentre().x, 250.0);
    // The copy was never added to the frame, so the test gives up its reference itself.
    copy->forget();
}

}  // namespace

}  // namespace croundslidertest
