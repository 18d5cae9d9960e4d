// The button bar: the selected index from values and parameters, clicks with what reaches the
// listener and the parameter, and the state picture with its highlight copy on both contexts.
#include "Controls/Merra_CSimpleButtonBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lib/Merra_CBitmap.h"
#include "support/DisplayCanvas.h"
#include "support/FilmStripPng.h"
#include "support/ViewTreeFixtures.h"

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using Merra::CSimpleButtonBar;
using testsupport::colourText;

namespace {

// A list parameter of three entries: its plain values are the entry indices.
class ListParameter : public viewtree::FakeParameter {
public:
    // Entries 0, 1 and 2 become 0.0, 0.5 and 1.0, so a click's written value tells which index was
    // converted.
    double toNormalized(double plain) override { return plain / 2.0; }
};

}  // namespace

TEST(CSimpleButtonBar, ValuesAndParametersSelectTheButton)
{
    // The last argument is the number of buttons, two here, yet 1.98 below selects index 2: a
    // selection set by value is not limited to the existing buttons.
    CSimpleButtonBar bar(CRect(0, 0, 100, 20), nullptr, nullptr, 3, 2);
    EXPECT_EQ(bar.getSelected(), 0);
    // The value is cut down to an index after a small tolerance. 0.99 gives 1 and 1.98 gives 2,
    // but 0.97 stays at 0, which puts the tolerance between 0.02 and 0.03. It is not rounding, as
    // 1.5 gives 1.
    const struct {
        float value;
        int32_t selected;
    } values[] = {{0.99f, 1}, {0.97f, 0}, {1.0f, 1}, {0.0f, 0}, {1.5f, 1}, {1.98f, 2}};
    for (const auto& v : values) {
        bar.setValue(v.value);
        EXPECT_EQ(bar.getSelected(), v.selected) << v.value;
        // The tolerance touches only the index; the stored value stays as it was set, 1.5 and not
        // 1.
        EXPECT_FLOAT_EQ(bar.getValue(), v.value);
    }

    viewtree::FakeParameter parameter;
    bar.setParameter(&parameter);
    // The last row must leave button 1 selected, because the check with the unbound parameter
    // below starts from it.
    const struct {
        double normalized;
        int32_t selected;
    } parameters[] = {{1.0, 1}, {0.4, 0}, {0.49, 0}, {0.99, 1}};
    for (const auto& p : parameters) {
        parameter.value = p.normalized;
        bar.updateFromParameter(&parameter);
        EXPECT_EQ(bar.getSelected(), p.selected) << p.normalized;
    }
    // Only the bound parameter counts.
    viewtree::FakeParameter other;
    // Taken over, 0.0 would select button 0, so the unchanged 1 shows that the call was ignored.
    other.value = 0.0;
    bar.updateFromParameter(&other);
    bar.updateFromParameter(nullptr);
    EXPECT_EQ(bar.getSelected(), 1);
    // The parameter is declared after the bar and so destroyed before it; unbinding keeps the bar
    // from holding a pointer to a dead object.
    bar.setParameter(nullptr);
    EXPECT_TRUE(bar.isTypeOf("CSimpleButtonBar"));
    EXPECT_TRUE(bar.isTypeOf("CControl"));
    EXPECT_STREQ(bar.getClassName(), "CSimpleButtonBar");
}

TEST(CSimpleButtonBar, ClicksSelectTellTheListenerAndWriteTheParameterWithoutAGesture)
{
    viewtree::Log log;
    viewtree::RecordingListener listener(&log);
    ListParameter parameter;
    CSimpleButtonBar bar(CRect(10, 0, 110, 20), nullptr, &listener, 3, 3);
    bar.setParameter(&parameter);
    // The index is the distance from the left edge divided by the button width: 45 gives 35 / 33 =
    // 1 and 108 gives 98 / 33 = 2. At 110 the result, 100 / 33 = 3, is past the last index and
    // button 2 is taken.
    const struct {
        double x;
        int32_t selected;
        double written;
    } clicks[] = {
        {45, 1, 0.5},   // 35 into the area: button width 33
        {45, 1, 0.5},   // the selected button again: still told and written
        {10, 0, 0.0},   // the left edge
        {108, 2, 1.0},  // the leftover pixels right of 3 x 33 belong to the last button
        {110, 2, 1.0},  // the right edge
    };
    int writes = 0;
    for (const auto& c : clicks) {
        CPoint p(c.x, 10);
        EXPECT_EQ(bar.onMouseDown(p, Merra::kLButton), Merra::kMouseEventHandled) << c.x;
        EXPECT_EQ(bar.getSelected(), c.selected) << c.x;
        // Counting up inside the check demands exactly one write for each click, the repeated one
        // included.
        EXPECT_EQ(parameter.writes, ++writes) << c.x;
        EXPECT_DOUBLE_EQ(parameter.value, c.written) << c.x;
        EXPECT_EQ(parameter.lastOrigin, 4);
    }
    // Any button of the mouse; only the listener's change, never a begin or end.
    CPoint right(80, 10);
    // 80 lies 70 into the area, on button 2, which the previous click had already selected; the
    // sixth log entry is what proves that this click was handled.
    bar.onMouseDown(right, Merra::kRButton);
    EXPECT_EQ(bar.getSelected(), 2);
    EXPECT_EQ(log, viewtree::Log(6, "valueChanged"));
    bar.setParameter(nullptr);
}

TEST(CSimpleButtonBar, NoButtonsOrNoWidthIgnoresClicks)
{
    viewtree::Log log;
    viewtree::RecordingListener listener(&log);
    viewtree::FakeParameter parameter;
    // No buttons, more buttons than pixels (3 / 4 leaves a width of 0) and a negative count: none
    // of them gives a usable width to divide by.
    for (auto [count, width] : {std::pair{0, 100}, {4, 3}, {-2, 100}}) {
        CSimpleButtonBar bar(CRect(0, 0, width, 20), nullptr, &listener, 3, count);
        bar.setParameter(&parameter);
        CPoint p(1, 10);
        EXPECT_EQ(bar.onMouseDown(p, Merra::kLButton), Merra::kMouseEventNotHandled) << count;
        EXPECT_EQ(bar.getSelected(), 0);
        bar.setParameter(nullptr);
    }
    // One log and one parameter serve all three bars, so a single check after the loop covers
    // every case.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(parameter.writes, 0);
}

class CSimpleButtonBarPixels : public testing::TestWithParam<displaytest::Backend> {};

TEST_P(CSimpleButtonBarPixels, SelectedStateWithItsHighlightCopyOnTheLayerAbove)
{
    // Three states of 30 x 10, half transparent.
    const std::vector<CColor> states = {CColor(250, 20, 20, 128), CColor(20, 250, 20, 128), CColor(20, 20, 250, 128)};
    Merra::CBitmap* strip = testsupport::filmStripBitmap(30, 10, states);
    const CColor under(200, 200, 200, 255);
    // With height 10, value 7 is past the three states and shows the last one. With height 0 the
    // first state is shown even though the value is 2.
    const struct {
        int32_t stateHeight;
        float value;
        int state;
    } cases[] = {{10, 1.0f, 1}, {10, 2.0f, 2}, {10, 0.0f, 0}, {0, 2.0f, 0}, {10, 7.0f, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.stateHeight << " value " << c.value);
        CSimpleButtonBar bar(CRect(10, 5, 40, 15), nullptr, nullptr, 3, 3);
        bar.setBackground(strip);
        // Despite its name, this call takes the height of one state in the strip, not an index;
        // the value set next picks the state.
        bar.setSelected(c.stateHeight);
        bar.setValue(c.value);
        auto canvas = displaytest::makeCanvas(GetParam());
        canvas->paint(under);
        // Starting from a layer other than 0 makes the check after the draw meaningful: the setter
        // returns the previous layer, so 0 there can only come from the draw itself.
        canvas->context()->setBlendMode(6);
        bar.draw(canvas->context());
        EXPECT_EQ(canvas->context()->setBlendMode(0), 0) << "the layer is back at 0";
        canvas->finish();
        EXPECT_FALSE(bar.isDirty());

        // The picture over the canvas, then the same at alpha 140 over that (premultiplied).
        const CColor s = testsupport::storedPixel(*strip, 0, c.state * 10);
        const auto over = [](double source, double sourceAlpha, double below) { return source + below * (1.0 - sourceAlpha); };
        const double a = s.alpha / 255.0, k = 140.0 / 255.0;
        // Premultiplied colours need both the colour and its alpha scaled by k for the second
        // pass. Red of state 0: 250 at alpha 128 is stored as about 125, the first pass over 200
        // gives about 225, the second about 232.
        const auto channel = [&](uint8_t sc, uint8_t bc) {
            const double first = over(sc, a, bc);
            return uint8_t(std::lround(over(sc * k, a * k, first)));
        };
        const CColor expected(channel(s.red, under.red), channel(s.green, under.green), channel(s.blue, under.blue), 255);
        // Two opposite corner pixels and one inside: the right and bottom edges, 40 and 15, are
        // outside the picture. The tolerance of 2 absorbs 8-bit rounding.
        for (auto [x, y] : {std::pair{10, 5}, {39, 14}, {25, 10}})
            EXPECT_TRUE(testsupport::colourNear(canvas->at(x, y), expected, 2))
                << x << ", " << y << ": " << colourText(canvas->at(x, y)) << " against " << colourText(expected);
        EXPECT_EQ(colourText(canvas->at(9, 10)), colourText(under));
        // The row just below the bar would show the strip's next state if the draw were not cut to
        // one state's height.
        EXPECT_EQ(colourText(canvas->at(25, 15)), colourText(under));
    }
    // Gives up the test's own reference, only after the last bar using the strip is gone.
    strip->forget();

    // Without a picture nothing is drawn.
    CSimpleButtonBar bare(CRect(10, 5, 40, 15), nullptr, nullptr, 3, 3);
    auto canvas = displaytest::makeCanvas(GetParam());
    canvas->paint(under);
    bare.draw(canvas->context());
    canvas->finish();
    EXPECT_EQ(colourText(canvas->at(25, 10)), colourText(under));
}

INSTANTIATE_TEST_SUITE_P(Backends, CSimpleButtonBarPixels,
                         testing::Values(displaytest::Backend::kSoftware, displaytest::Backend::kOpenGL),
                         [](const testing::TestParamInfo<displaytest::Backend>& info) {
                             // Test names must be unique within the suite; a third backend would
                             // also be called OpenGL here and needs its own name.
                             return info.param == displaytest::Backend::kSoftware ? "Software" : "OpenGL";
                         });
