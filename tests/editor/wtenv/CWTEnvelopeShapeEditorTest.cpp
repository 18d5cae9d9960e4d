// The wavetable envelope's point editor on the page: the wave scale (none for one wave), centre
// snap and its red line, the tempo labels of a synced sequencer, the flip preview moved by
// modulation, and every point edit rendering the shape table the sequencer plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "WavetableEnvelopeFixtures.h"
#include "source/modmatrix/ModRecords.h"

namespace {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using wtenvtest::WavetableEnvelopePage;

// Compares the colour channels one by one and leaves alpha out. A difference equal to the
// tolerance still counts as a match.
bool closeColour(const CColor& a, const CColor& b, int tolerance)
{
    return std::abs(int(a.red) - int(b.red)) <= tolerance && std::abs(int(a.green) - int(b.green)) <= tolerance &&
           std::abs(int(a.blue) - int(b.blue)) <= tolerance;
}

class WTEnvelopeShapeEditor : public WavetableEnvelopePage {
public:
    // Takes a point in the same coordinates as getArea() and the view size. The picture starts at
    // the view's own corner, so the view's left and top are subtracted before the pixel is read.
    CColor editorPixel(const mmxpagetest::Picture& picture, double x, double y)
    {
        const CRect& size = shape()->getViewSize();
        return mmxpagetest::pixelOf(picture, std::floor(x) - size.left, std::floor(y) - size.top);
    }
    // Rows of the area with a run of the colour over at least a quarter of its width (the curve's
    // fill covers part of a line).
    int lineRows(const mmxpagetest::Picture& picture, const CColor& colour, int tolerance = 6)
    {
        const CRect& area = shape()->getArea();
        int rows = 0;
        // The first and last pixel rows of the area are left out of the scan.
        for (double y = area.top + 1; y < area.bottom - 1; ++y) {
            int run = 0;
            // Matches are summed over the whole row and need not touch, so a line partly hidden by
            // the curve still adds up. In an area 400 pixels wide a row needs at least 101
            // matching pixels to count.
            for (double x = area.left; x < area.right; ++x)
                if (closeColour(editorPixel(picture, x, y), colour, tolerance))
                    ++run;
            if (run > area.getWidth() / 4)
                ++rows;
        }
        return rows;
    }
    CPoint lastHandleInWindow()
    {
        // Handle positions are offsets from the area's top left, so the area's corner is added
        // before converting to the window. The result is rounded to a whole pixel, which can miss
        // the exact handle by up to half a pixel.
        const Merra::EnvelopePointView& h = shape()->handles.back();
        return inWindow(shape(), CPoint(std::round(shape()->getArea().left + h.x),
                                        std::round(shape()->getArea().top + h.y)));
    }
    // Drags the last point so that it would land on the level, and returns where it landed.
    float dragLastPointTo(double level)
    {
        const CPoint from = lastHandleInWindow();
        const CRect& a = shape()->getArea();
        // The press lands on a rounded pixel, so its distance to the exact handle is kept and
        // added to the target as well. With the handle at 40.3 the press goes to 40 and grab is
        // -0.3; without it that offset would shift the landed level.
        const double grab = from.y - inWindow(shape(), CPoint(0, a.top + shape()->handles.back().y)).y;
        // Level 1 is the top of the area and level 0 its bottom. In an area 200 pixels high, level
        // 0.52 lies 96 pixels below the top.
        const double row = inWindow(shape(), CPoint(0, a.top + (1.0 - level) * a.getHeight())).y + grab;
        const CPoint to(from.x - 20, std::round(row));
        press(from);
        moveHeld(to);
        release(to);
        // The drag takes hold of the last handle, yet the level is read from point 0: the helper
        // relies on both being the same point of the envelope.
        return shape()->getEnvelope()->getPoint(0)->level;
    }
};

TEST_F(WTEnvelopeShapeEditor, TheWaveScaleDividesTheWavesAndOneWaveDrawsNone)
{
    setPlain(parameter(121), 1.0);
    shape()->updateFromParameter(nullptr);
    const CColor line = Merra::getSkinFile()->kDisplayColor3;
    // The count is written straight into the view after its update from the parameters, so the
    // scale is drawn for the test's own number of waves.
    shape()->numWaves = 64;
    EXPECT_DOUBLE_EQ(shape()->firstWave(), 1.0);
    EXPECT_DOUBLE_EQ(shape()->lastWave(), 64.0);
    // This counts pixel rows, not lines, so a line that colours two rows adds two. With 63 steps
    // between the first and last wave, the upper limit of 20 shows that not each wave gets a line.
    const int many = lineRows(drawView(shape()), line);
    EXPECT_GE(many, 5) << "lines every few waves between 1 and 64";
    EXPECT_LE(many, 20) << "at least 15 pixels apart";

    shape()->numWaves = 1;
    EXPECT_EQ(lineRows(drawView(shape()), line), 0);
}

TEST_F(WTEnvelopeShapeEditor, CentreSnapPullsPointsToTheMiddleAndDrawsTheRedLine)
{
    const CColor red(255, 0, 0, 255);
    // Together the rows bracket the reach of the snap: a drag to 0.52 is pulled to the centre,
    // while one to 0.56, further off, stays where it was dropped.
    const struct {
        bool snap;
        double target;
        float landed;
    } rows[] = {{true, 0.52, 0.5f}, {false, 0.52, 0.52f}, {true, 0.56, 0.56f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.snap) + " " + std::to_string(row.target));
        // Each row starts from the default shape, so the point moved by the row before doesn't
        // carry over. The snap is set after setOscillator() because that call takes the snap from
        // the oscillator's preset byte and would replace the row's setting.
        seq()->shape.initDefaultShape();
        page->setOscillator(kOsc);
        shape()->setCentreSnap(row.snap);
        // With the snap off the centre value is -1, which lies outside the 0 to 1 range of the
        // levels.
        EXPECT_EQ(shape()->getCentreValue(), row.snap ? 0.5f : -1.0f);
        settle();
        const float level = dragLastPointTo(row.target);
        // A snapped point must take the centre value exactly. A free one is allowed 0.012, since
        // the drag ends on a whole pixel and can miss the wanted level by half a pixel.
        if (row.landed == 0.5f)
            EXPECT_EQ(level, 0.5f);
        else
            EXPECT_NEAR(level, row.landed, 0.012);
        // The thin guide through a point just dragged onto the line tints it a little.
        EXPECT_EQ(lineRows(drawView(shape()), red, 24) > 0, row.snap);
    }
}

TEST_F(WTEnvelopeShapeEditor, TheCentreSnapSwitchIsKeptInThePresetAndReadBack)
{
    Merra::CWTEnvelopeOnOffControl* snap = page->getCentreSnapSwitch();
    click(inWindow(snap, centreOf(snap->getViewSize())));
    // One click has to reach both places: the byte stored for this oscillator in the preset and
    // the snap state of the editor.
    EXPECT_EQ(core().getPresetHolder()->getGeneratorByte(kOsc), 1);
    EXPECT_TRUE(shape()->getCentreSnap());
    // Another oscillator has its own byte.
    page->setOscillator(0);
    EXPECT_FALSE(shape()->getCentreSnap());
    page->setOscillator(kOsc);
    // The state comes back from the stored byte, as the editor had dropped it for oscillator 0.
    // The switch itself must follow too, or it would show a state the editor doesn't have.
    EXPECT_TRUE(shape()->getCentreSnap());
    EXPECT_EQ(snap->getValue(), 1.0f);
}

TEST_F(WTEnvelopeShapeEditor, ASyncedSpeedShowsQuarterLinesWithTheDivisionsLabels)
{
    // The second argument picks the quarter line, so the label is that share of the division: 3/64
    // is three quarters of 1/16. The last call expects an empty label for index 11.
    EXPECT_STREQ(Merra::CWTEnvelopeShapeEditor::syncLabel(6, 3), "3/4");
    EXPECT_STREQ(Merra::CWTEnvelopeShapeEditor::syncLabel(0, 2), "16");
    EXPECT_STREQ(Merra::CWTEnvelopeShapeEditor::syncLabel(10, 3), "3/64");
    EXPECT_STREQ(Merra::CWTEnvelopeShapeEditor::syncLabel(11, 1), "");

    setPlain(parameter(128), 1.0);
    parameter(127)->setNormalized(0.65, 2);
    shape()->updateFromParameter(nullptr);
    EXPECT_EQ(shape()->getSpeedSyncMode(), 1);
    EXPECT_EQ(shape()->getSyncDivision(), 6);

    const CColor background(30, 33, 38, 255);
    const CRect& area = shape()->getArea();
    // The brightest of the columns around each quarter, near the top above the rising ramp.
    const auto quarterLift = [&](const mmxpagetest::Picture& picture, int q) {
        // The line may fall beside the floored column, so one column on either side is read too
        // and the largest value wins.
        const double x = area.left + std::floor(area.getWidth() * 0.25 * q);
        int lift = 0;
        // The lift is the sum of the three channels above the background's sum. A pixel of 36, 39,
        // 44 over 30, 33, 38 gives 18; darker pixels count as 0 because lift starts there.
        for (double dx = -1; dx <= 1; ++dx) {
            const CColor c = editorPixel(picture, x + dx, area.top + 12);
            lift = std::max(lift, int(c.red) + int(c.green) + int(c.blue) - int(background.red) -
                                      int(background.green) - int(background.blue));
        }
        return lift;
    };
    const mmxpagetest::Picture synced = drawView(shape());

    setPlain(parameter(128), 0.0);
    shape()->updateFromParameter(nullptr);
    EXPECT_EQ(shape()->getSpeedSyncMode(), 0);
    // Both pictures are sampled at the same places, so the comparison in the loop shows the effect
    // of the sync setting alone.
    const mmxpagetest::Picture free = drawView(shape());
    for (int q = 1; q <= 3; ++q) {
        SCOPED_TRACE(q);
        EXPECT_GT(quarterLift(synced, q), 12) << "a quarter line";
        EXPECT_GT(quarterLift(synced, q), quarterLift(free, q)) << "the free grid's lines are thinner";
    }
}

TEST_F(WTEnvelopeShapeEditor, TheFlipPreviewFollowsTheParameterAndItsModulation)
{
    mod_target_t* target = shape()->getFlipTarget();
    ASSERT_NE(target, nullptr);
    ASSERT_NE(target->values, nullptr);
    // With the parameter at 0, any flip seen in the first half of the test comes from the
    // modulation value.
    parameter(126)->setNormalized(0.0, 2);
    target->values[0] = 0.0f;
    const mmxpagetest::Picture plain = drawView(shape());
    EXPECT_EQ(shape()->getFlipAmount(), 0.0f) << "no mirror curve";

    target->values[0] = 0.5f;
    const mmxpagetest::Picture modulated = drawView(shape());
    EXPECT_FLOAT_EQ(shape()->getFlipAmount(), 0.5f) << "relative modulation moves it toward 1";
    EXPECT_NE(plain.pixels, modulated.pixels) << "the mirror curve is drawn";

    parameter(126)->setNormalized(0.6, 2);
    // Negative modulation scales the distance down to 0: 0.6 * (1 - 0.5) = 0.3. The positive case
    // above uses the distance up to 1 instead: 0 + 0.5 * (1 - 0) = 0.5.
    target->values[0] = -0.5f;
    EXPECT_NEAR(shape()->currentFlip(), 0.3f, 1e-5) << "negative modulation moves it toward 0";
    // A full relative value already takes 0.6 up to 1.0, so the extra offset must not push the
    // result beyond it. The offsets pointer may be null and is checked before each write.
    target->values[0] = 1.0f;
    if (target->offsets)
        target->offsets[0] = 0.5f;
    EXPECT_EQ(shape()->currentFlip(), 1.0f) << "clamped";
    // The target is reached through a pointer and isn't a local copy, so its values are put back
    // to zero at the end.
    target->values[0] = 0.0f;
    if (target->offsets)
        target->offsets[0] = 0.0f;
}

TEST_F(WTEnvelopeShapeEditor, EveryPointEditRendersTheShapeTable)
{
    // The pointer is fetched once and read again after each edit, so the test relies on the table
    // being rendered in place. The vectors are copies, as the next edit overwrites the values.
    const float* table = seq()->shape.getShapeTable();
    const std::vector<float> before(table, table + CCustomLFOShape::envelope_t::kTableSize);
    const CPoint from = lastHandleInWindow();
    press(from);
    moveHeld(CPoint(from.x - 150, from.y + 60));
    const std::vector<float> during(table, table + CCustomLFOShape::envelope_t::kTableSize);
    EXPECT_NE(during, before) << "a drag step already renders";
    // The second move goes much further down than the first, and the loop below checks that the
    // table still stays within -1 to 1.
    moveHeld(CPoint(from.x - 150, from.y + 400));
    release(CPoint(from.x - 150, from.y + 400));
    const std::vector<float> after(table, table + CCustomLFOShape::envelope_t::kTableSize);
    EXPECT_NE(after, during);
    for (float v : after) {
        EXPECT_GE(v, -1.0f);
        EXPECT_LE(v, 1.0f);
    }
    // The rendered end is the dragged point's level, mapped to -1..1.
    const float level = seq()->shape.getPoint(0)->level;
    // Level 0 maps to -1, 0.5 to 0 and 1 to 1. The sample compared is the last but one entry of
    // the table.
    EXPECT_NEAR(after[CCustomLFOShape::envelope_t::kTableSize - 2], 2.0f * level - 1.0f, 0.05f);
    EXPECT_TRUE(seq()->shape.getPoint(0) != nullptr);
}

TEST_F(WTEnvelopeShapeEditor, TheReadoutNamesTheWaveOfAHoveredPoint)
{
    setPlain(parameter(121), 1.0);
    shape()->updateFromParameter(nullptr);
    shape()->numWaves = 11;
    settle();
    CPoint at;
    shape()->handles.back().handleRect.getCenter(at);
    // Older hints are dropped so that the last entry can only come from this hover. If none
    // arrives, the empty string below makes the searches fail instead of calling back() on an
    // empty vector.
    editor.hints.clear();
    shape()->onMouseMoved(at, Merra::CButtonState(0));
    const std::string hint = editor.hints.empty() ? "" : editor.hints.back();
    // The ramp's end point at level 1 is the last wave.
    EXPECT_NE(hint.find("phase: "), std::string::npos) << hint;
    // The scale runs from wave 1 to numWaves, so with 11 waves the top level reads 11.00.
    EXPECT_NE(hint.find(" / wt index: 11.00"), std::string::npos) << hint;
}

}  // namespace
