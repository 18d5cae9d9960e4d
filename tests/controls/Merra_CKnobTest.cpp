// The general knob: its arc and the split dead zone, circular and linear drags, wheel and keys
// with what reaches the listener and the host, and the handle's pixels on both draw contexts.
#include "Controls/Merra_CKnob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "framework/CKeyCode.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFrame.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"
#include "support/FilmStripPng.h"
#include "support/ViewTreeFixtures.h"

using Merra::CColor;
using Merra::CKnob;
using Merra::CPoint;
using Merra::CRect;
using testsupport::colourText;

namespace {

// The angle, in degrees within (-180, 180], at which the handle points.
double handleDegrees(const CKnob& knob)
{
    CPoint p;
    knob.valueToPoint(p);
    const double centre = knob.getViewSize().getWidth() * 0.5 + 0.5;
    return std::atan2(centre - p.y, p.x - centre) * 180.0 / std::numbers::pi;
}

// The point relative to the knob's top-left at an angle in degrees, at a distance from the centre.
CPoint atAngle(const CKnob& knob, double degrees, double distance = 15.0)
{
    const double r = knob.getViewSize().getWidth() * 0.5;
    const double a = degrees * std::numbers::pi / 180.0;
    return CPoint(r + std::cos(a) * distance, r - std::sin(a) * distance);
}

struct Fixture {
    Fixture() { frame.addView(knob); knob->setParameter(&parameter); }
    ~Fixture() { knob->setParameter(nullptr); }
    editortest::RecordingHostCallback host;
    editortest::RecordingEditor editor{&host};
    Merra::CFrame frame{CRect(0, 0, 300, 200), nullptr, &editor};
    viewtree::Log log;
    viewtree::RecordingListener listener{&log};
    CKnob* knob = new CKnob(CRect(100, 50, 140, 90), nullptr, &listener, 3, nullptr, nullptr);
    viewtree::FakeParameter parameter;
    // Points of a drag in the parent's coordinates, from points relative to the knob.
    CPoint parentPoint(const CPoint& local) const
    {
        return CPoint(local.x + knob->getViewSize().left, local.y + knob->getViewSize().top);
    }
};

}  // namespace

TEST(CKnob, DefaultArcRunsClockwiseFromLowerLeftToLowerRight)
{
    CKnob knob(CRect(0, 0, 40, 40), nullptr, nullptr, 0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(knob.getStartAngle(), 3.9269907f);
    EXPECT_FLOAT_EQ(knob.getRangeAngle(), -4.712389f);
    EXPECT_EQ(knob.getInsetValue(), 3);
    EXPECT_TRUE(knob.getWantsFocus());
    const struct {
        float value;
        double degrees;
    } cases[] = {{0.0f, -135.0}, {1.0f, -45.0}, {0.5f, 90.0}, {0.25f, 157.5}, {0.75f, 22.5}};
    for (const auto& c : cases) {
        knob.setValue(c.value);
        EXPECT_NEAR(handleDegrees(knob), c.degrees, 1e-3) << c.value;
    }
    // The handle is 3 pixels in from the rim.
    knob.setValue(0.5f);
    CPoint p;
    knob.valueToPoint(p);
    EXPECT_NEAR(p.x, 20.5, 1e-5);
    EXPECT_NEAR(p.y, 20.5 - 17.0, 1e-5);
    // Outside the range the handle stays at the nearest end.
    knob.setValue(1.7f);
    EXPECT_NEAR(handleDegrees(knob), -45.0, 1e-3);
    knob.setValue(-0.4f);
    EXPECT_NEAR(handleDegrees(knob), -135.0, 1e-3);
}

TEST(CKnob, ValueFromPointInvertsTheArcAndSplitsTheDeadZone)
{
    CKnob knob(CRect(0, 0, 40, 40), nullptr, nullptr, 0, nullptr, nullptr);
    for (float v : {0.0f, 0.1f, 0.3f, 0.5f, 0.77f, 0.95f}) {
        knob.setValue(v);
        CPoint p;
        knob.valueToPoint(p);
        // valueToPoint is half a pixel off the centre valueFromPoint uses; aim at the angle instead.
        const double degrees = handleDegrees(knob);
        EXPECT_NEAR(knob.valueFromPoint(atAngle(knob, degrees)), v, 1e-4) << v;
    }
    // The dead zone lies between -45 (maximum) and -135 (minimum) through straight down.
    EXPECT_FLOAT_EQ(knob.valueFromPoint(atAngle(knob, -60.0)), 1.0f);
    EXPECT_FLOAT_EQ(knob.valueFromPoint(atAngle(knob, -89.0)), 1.0f);
    EXPECT_FLOAT_EQ(knob.valueFromPoint(atAngle(knob, -91.0)), 0.0f);
    EXPECT_FLOAT_EQ(knob.valueFromPoint(atAngle(knob, -120.0)), 0.0f);

    // A positive sweep: start at 0 degrees, a quarter turn counter-clockwise.
    knob.setStartAngle(0.0f);
    knob.setRangeAngle(float(std::numbers::pi / 2));
    EXPECT_NEAR(knob.valueFromPoint(atAngle(knob, 45.0)), 0.5f, 1e-4);
    EXPECT_NEAR(knob.valueFromPoint(atAngle(knob, 80.0)), 80.0f / 90.0f, 1e-4);
    // The dead zone of 270 degrees splits at 225: the end above it, the start below.
    EXPECT_FLOAT_EQ(knob.valueFromPoint(atAngle(knob, 200.0)), 1.0f);
    EXPECT_FLOAT_EQ(knob.valueFromPoint(atAngle(knob, 250.0)), 0.0f);
}

TEST(CKnob, CircularDragFollowsTheAngleAndPinsAtTheEndItCameFrom)
{
    Fixture f;
    f.knob->setValue(0.9f);
    f.knob->setDirty(false);
    CPoint press = f.parentPoint(atAngle(*f.knob, -10.0));
    ASSERT_EQ(f.knob->onMouseDown(press, Merra::kLButton), Merra::kMouseEventHandled);
    // The press itself takes the angle under the mouse: 235 degrees clockwise from the start.
    EXPECT_NEAR(f.knob->getValue(), 235.0f / 270.0f, 1e-3);
    for (double degrees : {-30.0, -44.0, -60.0, -100.0, -130.0}) {
        CPoint p = f.parentPoint(atAngle(*f.knob, degrees));
        f.knob->onMouseMoved(p, Merra::kLButton);
    }
    // Past -90 the point means the minimum, a jump of more than half the range: held at 1.
    EXPECT_FLOAT_EQ(f.knob->getValue(), 1.0f);
    // Coming back into the sweep the knob follows again.
    CPoint back = f.parentPoint(atAngle(*f.knob, 0.0));
    f.knob->onMouseMoved(back, Merra::kLButton);
    EXPECT_NEAR(f.knob->getValue(), 225.0f / 270.0f, 1e-3);
    CPoint up = back;
    f.knob->onMouseUp(up, 0);
    EXPECT_NEAR(f.parameter.value, 225.0 / 270.0, 1e-3);

    // From the minimum side the other way round.
    f.knob->setValue(0.05f);
    f.knob->setDirty(false);
    CPoint low = f.parentPoint(atAngle(*f.knob, -140.0));
    f.knob->onMouseDown(low, Merra::kLButton);
    for (double degrees : {-120.0, -80.0, -50.0}) {
        CPoint p = f.parentPoint(atAngle(*f.knob, degrees));
        f.knob->onMouseMoved(p, Merra::kLButton);
    }
    EXPECT_FLOAT_EQ(f.knob->getValue(), 0.0f);
    f.knob->onMouseUp(low, 0);
}

TEST(CKnob, AltDragIsLinearAndShiftChangesTheRangeWithoutAJump)
{
    Fixture f;
    f.parameter.hostIndex = 5;
    f.knob->setValue(0.0f);
    f.knob->setDirty(false);
    CPoint press(120, 70);
    const Merra::CButtonState alt = Merra::kLButton | Merra::kAlt;
    f.knob->onMouseDown(press, alt);
    CPoint p(120, 20);  // 50 up
    f.knob->onMouseMoved(p, alt);
    EXPECT_NEAR(f.knob->getValue(), 0.25f, 1e-6);
    p = CPoint(170, 20);  // and 50 right: 100 in all
    f.knob->onMouseMoved(p, alt);
    EXPECT_NEAR(f.knob->getValue(), 0.5f, 1e-6);
    // Shift mid-drag: the step on which it changes still counts at the old rate, the pixels
    // after it a tenth.
    p = CPoint(170, 19);
    f.knob->onMouseMoved(p, alt | Merra::kShift);
    EXPECT_NEAR(f.knob->getValue(), 101.0f / 200.0f, 1e-5);
    p = CPoint(190, 19);
    f.knob->onMouseMoved(p, alt | Merra::kShift);
    EXPECT_NEAR(f.knob->getValue(), 101.0f / 200.0f + 20.0f / 2000.0f, 1e-5);
    // Releasing shift keeps it continuous too.
    p = CPoint(191, 19);
    f.knob->onMouseMoved(p, alt);
    EXPECT_NEAR(f.knob->getValue(), 101.0f / 200.0f + 21.0f / 2000.0f, 1e-5);
    p = CPoint(193, 19);
    f.knob->onMouseMoved(p, alt);
    EXPECT_NEAR(f.knob->getValue(), 101.0f / 200.0f + 21.0f / 2000.0f + 2.0f / 200.0f, 1e-5);
    p = CPoint(400, 19);
    f.knob->onMouseMoved(p, alt);
    EXPECT_FLOAT_EQ(f.knob->getValue(), 1.0f);
    f.knob->onMouseUp(p, 0);
    ASSERT_GE(f.host.calls.size(), 3u);
    EXPECT_EQ(f.host.calls.front().kind, "beginEdit");
    EXPECT_EQ(f.host.calls.back().kind, "endEdit");
    EXPECT_EQ(f.host.calls[f.host.calls.size() - 2].kind, "automate");
    EXPECT_FLOAT_EQ(f.host.calls[f.host.calls.size() - 2].value, 1.0f);

    // With shift from the press: 2000 pixels for the range.
    f.knob->setValue(0.0f);
    f.knob->setDirty(false);
    press = CPoint(120, 70);
    f.knob->onMouseDown(press, alt | Merra::kShift);
    p = CPoint(120, 70 - 1000);
    f.knob->onMouseMoved(p, alt | Merra::kShift);
    EXPECT_NEAR(f.knob->getValue(), 0.5f, 1e-5);
    f.knob->onMouseUp(p, 0);
}

TEST(CKnob, ControlClickResetsInsideOneGesture)
{
    Fixture f;
    f.parameter.hostIndex = 2;
    f.parameter.defaultValue = 0.3;
    f.knob->setValue(0.8f);
    CPoint press(120, 70);
    EXPECT_EQ(f.knob->onMouseDown(press, Merra::kLButton | Merra::kControl),
              Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FLOAT_EQ(f.knob->getValue(), 0.3f);
    EXPECT_DOUBLE_EQ(f.parameter.value, 0.3f);
    EXPECT_EQ(f.host.calls.front().kind, "beginEdit");
    EXPECT_EQ(f.host.calls.back().kind, "endEdit");
}

TEST(CKnob, WheelAndArrowKeysStepTheValue)
{
    Fixture f;
    f.parameter.hostIndex = 4;
    f.knob->setValue(0.5f);
    f.knob->setDirty(false);
    EXPECT_TRUE(f.knob->onWheel(CPoint(120, 70), 1.0f, 0));
    EXPECT_NEAR(f.knob->getValue(), 0.6f, 1e-6);
    EXPECT_TRUE(f.knob->onWheel(CPoint(120, 70), -2.0f, Merra::kShift));
    EXPECT_NEAR(f.knob->getValue(), 0.58f, 1e-6);
    EXPECT_NEAR(f.parameter.value, 0.58, 1e-6);
    ASSERT_EQ(f.host.calls.size(), 6u);
    EXPECT_EQ(f.host.calls[1].kind, "automate");
    EXPECT_NEAR(f.host.calls[4].value, 0.58f, 1e-6);
    f.knob->setMouseEnabled(false);
    EXPECT_FALSE(f.knob->onWheel(CPoint(120, 70), 1.0f, 0));
    f.knob->setMouseEnabled(true);

    // Keys only while the knob has the focus (the wheel's gesture gave it the focus).
    EXPECT_EQ(f.frame.getFocusView(), f.knob);
    f.frame.setFocusView(nullptr);
    f.log.clear();
    const float before = f.knob->getValue();
    Merra::CKeyCode up;
    up.virtualKey = CKnob::kKeyUp;
    EXPECT_EQ(f.knob->onKeyDown(up), -1);
    EXPECT_FLOAT_EQ(f.knob->getValue(), before);
    EXPECT_TRUE(f.log.empty());
    f.frame.setFocusView(f.knob);
    ASSERT_EQ(f.frame.getFocusView(), f.knob);
    const struct {
        uint8_t key;
        uint8_t modifiers;
        int32_t result;
        float change;
    } keys[] = {{CKnob::kKeyUp, 0, 1, 0.1f},
                {CKnob::kKeyRight, 0, 1, 0.1f},
                {CKnob::kKeyDown, 0, 1, -0.1f},
                {CKnob::kKeyLeft, Merra::CKeyCode::kModShift, 1, -0.01f},
                {Merra::CKeyCode::kReturn, 0, -1, 0.0f}};
    for (const auto& k : keys) {
        Merra::CKeyCode key;
        key.virtualKey = k.key;
        key.modifiers = k.modifiers;
        const float start = f.knob->getValue();
        EXPECT_EQ(f.knob->onKeyDown(key), k.result) << int(k.key);
        EXPECT_NEAR(f.knob->getValue(), start + k.change, 1e-6) << int(k.key);
    }
    EXPECT_EQ(f.knob->onKeyUp(up), -1);
    EXPECT_NEAR(f.parameter.value, f.knob->getValue(), 1e-6);
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), std::string("valueChanged")), 4);
}

TEST(CKnob, HandleBitmapSetsTheInsetAndCopiesHoldTheirOwnReference)
{
    Merra::CBitmap* handle = testsupport::filmStripBitmap(9, 9, {CColor(255, 0, 0, 255)});
    CKnob knob(CRect(0, 0, 40, 40), nullptr, nullptr, 0, nullptr, handle);
    EXPECT_EQ(knob.getInsetValue(), 7);  // 9 x 0.5 + 2.5
    knob.setInsetValue(4);
    knob.setHandleBitmap(nullptr);
    EXPECT_EQ(knob.getInsetValue(), 4);
    knob.setHandleBitmap(handle);
    EXPECT_EQ(knob.getInsetValue(), 7);
    auto* copy = static_cast<CKnob*>(knob.newCopy());
    EXPECT_STREQ(copy->getClassName(), "CKnob");
    EXPECT_TRUE(copy->isTypeOf("CKnob"));
    EXPECT_TRUE(copy->isTypeOf("CControl"));
    EXPECT_EQ(copy->getHandleBitmap(), handle);
    handle->forget();  // the knob and its copy still hold it
    copy->forget();
    EXPECT_EQ(knob.getHandleBitmap()->getWidth(), 9.0);
    // Set again while the knob holds the only reference: still alive.
    knob.setHandleBitmap(knob.getHandleBitmap());
    EXPECT_EQ(knob.getHandleBitmap()->getWidth(), 9.0);
}

class CKnobPixels : public testing::TestWithParam<displaytest::Backend> {};

// Checks that a one-pixel line of a colour over a black canvas runs from a to b: across the line
// at every pixel step along it (but the last pixel and a half at each end), the colour's
// coverage-weighted centre lies on the segment and the coverage adds up to one line width.
void expectLineAlong(const displaytest::Canvas& canvas, CPoint a, CPoint b, int channel)
{
    const auto level = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height)
            return 0.0;
        const CColor c = canvas.at(x, y);
        return (channel == 0 ? c.red : c.blue) / 255.0;
    };
    const bool vertical = std::fabs(b.y - a.y) > std::fabs(b.x - a.x);
    if (vertical ? a.y > b.y : a.x > b.x)
        std::swap(a, b);
    const double major0 = vertical ? a.y : a.x, major1 = vertical ? b.y : b.x;
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    for (int m = int(std::ceil(major0 + 1.5)); m + 0.5 < major1 - 1.5; ++m) {
        const double t = (m + 0.5 - major0) / (major1 - major0);
        const double expected = vertical ? a.x + t * (b.x - a.x) : a.y + t * (b.y - a.y);
        double sum = 0.0, weighted = 0.0;
        for (int n = int(expected) - 4; n <= int(expected) + 4; ++n) {
            const double l = vertical ? level(n, m) : level(m, n);
            sum += l;
            weighted += l * (n + 0.5);
        }
        SCOPED_TRACE(testing::Message() << (vertical ? "row " : "column ") << m);
        ASSERT_GT(sum, 0.0);
        // Antialiasing spreads the line over two pixels; its centre stays within a fifth.
        EXPECT_NEAR(weighted / sum, expected, 0.2);
        EXPECT_NEAR(sum, length / (major1 - major0), 0.2);
    }
}

TEST_P(CKnobPixels, HandleLineRunsToTheCentreAndItsShadowOnePixelLeftAndBelow)
{
    // Knob (20, 0, 60, 40): radius 20, the handle point 17 pixels out from (20.5, 20.5), the
    // centre at (40, 20) on the canvas.
    for (float value : {0.5f, 1.0f / 6.0f, 0.0f, 0.8f}) {
        SCOPED_TRACE(value);
        for (int line = 0; line < 2; ++line) {
            auto canvas = displaytest::makeCanvas(GetParam());
            canvas->paint(CColor(0, 0, 0, 255));
            CKnob knob(CRect(20, 0, 60, 40), nullptr, nullptr, 0, nullptr, nullptr);
            // One line at a time, the other transparent: they overlap where antialiased.
            knob.setHandleColor(line == 0 ? CColor(255, 0, 0, 255) : CColor(0, 0, 0, 0));
            knob.setShadowColor(line == 1 ? CColor(0, 0, 255, 255) : CColor(0, 0, 0, 0));
            knob.setValue(value);
            canvas->context()->setLineWidth(1.0);
            knob.draw(canvas->context());
            canvas->finish();
            EXPECT_FALSE(knob.isDirty());
            CPoint p;
            knob.valueToPoint(p);
            // The handle: from the handle point one pixel up to the centre one pixel up; the
            // shadow one pixel left of and below it.
            const CPoint from(20 + p.x - line, p.y - 1 + line), to(40 - line, 19 + line);
            expectLineAlong(*canvas, from, to, line == 0 ? 0 : 2);
            // Nothing beyond either end.
            const double dx = (to.x - from.x) / std::hypot(to.x - from.x, to.y - from.y);
            const double dy = (to.y - from.y) / std::hypot(to.x - from.x, to.y - from.y);
            for (const CPoint& beyond : {CPoint(from.x - 2.5 * dx, from.y - 2.5 * dy), CPoint(to.x + 2.5 * dx, to.y + 2.5 * dy)}) {
                const CColor c = canvas->at(int(beyond.x), int(beyond.y));
                EXPECT_EQ(c.red + c.blue, 0) << beyond.x << ", " << beyond.y;
            }
        }
    }
}

TEST_P(CKnobPixels, HandleBitmapIsCentredOnTheHandlePoint)
{
    auto canvas = displaytest::makeCanvas(GetParam());
    canvas->paint(CColor(0, 0, 0, 255));
    Merra::CBitmap* dot = testsupport::filmStripBitmap(6, 6, {CColor(0, 255, 0, 255)});
    Merra::CBitmap* face = testsupport::filmStripBitmap(40, 40, {CColor(0, 0, 255, 255)});
    CKnob knob(CRect(20, 0, 60, 40), nullptr, nullptr, 0, face, dot);
    knob.setValue(0.5f);
    knob.draw(canvas->context());
    canvas->finish();
    // Inset 5: the point (20.5, 5.5) of the knob, so the dot covers (37.5, 2.5) to (43.5, 8.5)
    // and all of the pixels 38..42 by 3..7.
    EXPECT_EQ(knob.getInsetValue(), 5);
    const CColor green = testsupport::storedPixel(*dot, 0, 0), blue = testsupport::storedPixel(*face, 0, 0);
    for (auto [x, y] : {std::pair{38, 3}, {42, 7}, {40, 5}, {42, 3}})
        EXPECT_EQ(colourText(canvas->at(x, y)), colourText(green)) << x << ", " << y;
    for (auto [x, y] : {std::pair{36, 5}, {44, 5}, {40, 9}, {40, 1}, {25, 30}})
        EXPECT_EQ(colourText(canvas->at(x, y)), colourText(blue)) << x << ", " << y;
    EXPECT_EQ(colourText(canvas->at(10, 10)), colourText(CColor(0, 0, 0, 255)));
    dot->forget();
    face->forget();
}

INSTANTIATE_TEST_SUITE_P(Backends, CKnobPixels,
                         testing::Values(displaytest::Backend::kSoftware, displaytest::Backend::kOpenGL),
                         [](const testing::TestParamInfo<displaytest::Backend>& info) {
                             return info.param == displaytest::Backend::kSoftware ? "Software" : "OpenGL";
                         });
