// The trance-gate step display edited through the fake window system: what each press and drag
// writes into the gate's step table, the undo step per press, the hints, the layout at a step
// count and in stereo, and the gain curve it draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "TranceGateDisplayFixtures.h"
#include "platform/gui/window/InputTranslator.h"
#include "source/editor/trancegate/CTranceGateDisplay.h"
#include "source/engine/trancegate/CTranceGateModule.h"

namespace tgdisplaytest {

using Step = Merra::TranceGateDisplayStep;

// Gives the tests a fixed start: 16 steps, mono mode and an enabled gate. In mono the right half
// of the step table mirrors the left, so tests that need two separate rows set kMode to 1
// themselves.
class TranceGateDisplay : public TGDisplayInWindow {
public:
    void SetUp() override
    {
        // The base opens the window and creates the display, which setParameter below writes to,
        // so it has to run first.
        TGDisplayInWindow::SetUp();
        setParameter(CTranceGateModule::kLength, 16);
        setParameter(CTranceGateModule::kMode, 0);
        setParameter(CTranceGateModule::kEnabled, 1);
        // Emptied last, so that the counts of undo steps in the tests start from zero whatever the
        // setup recorded.
        engine.undo().clear();
    }
};

TEST_F(TranceGateDisplay, ALeftClickOnAnOffStepSwitchesItOnAtTheClickLevel)
{
    // The step is off but stored with level 1, so the 0.75 expected below has to come from the
    // height of the click.
    setStep(3, false, 1.0f);
    ASSERT_FALSE(display->getStep(3).step.on);
    const Merra::CRect column = display->getStep(3).column;
    click(columnPoint(3, 0.25));
    EXPECT_TRUE(tableStep(3).on);
    // The click lands on a whole pixel of a 170-pixel column.
    EXPECT_NEAR(tableStep(3).level, 0.75f, 1.0 / column.getHeight());
    EXPECT_TRUE(tableStep(kTGMaxSteps + 3).on) << "mono: the right row follows";
    EXPECT_FLOAT_EQ(tableStep(kTGMaxSteps + 3).level, tableStep(3).level);
    ASSERT_EQ(undoSteps(), 1);
    EXPECT_EQ(undoName(0), "Edit TranceGate");
}

TEST_F(TranceGateDisplay, ARightDragSwitchesEveryPassedStepOfThatRowOff)
{
    // Stereo, because in mono the right row would follow the left one and could not differ from
    // it.
    setParameter(CTranceGateModule::kMode, 1);
    const int32_t r = kTGMaxSteps;
    // Events arrive at steps 2, 4 and 6, so steps 3 and 5 have to be filled in by the display
    // between two motions. The state argument is the mask before the event, as in X: empty at the
    // press, with button 3 still set at the release.
    input(gui::RawInput::kButtonPress, columnPoint(r + 2, 0.5), 0, 3);
    input(gui::RawInput::kMotion, columnPoint(r + 4, 0.5), gui::kXButton3Mask, 0);
    input(gui::RawInput::kMotion, columnPoint(r + 6, 0.5), gui::kXButton3Mask, 0);
    input(gui::RawInput::kButtonRelease, columnPoint(r + 6, 0.5), gui::kXButton3Mask, 3);
    for (int32_t i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tableStep(r + i).on, i < 2 || i > 6);
        EXPECT_TRUE(tableStep(i).on) << "the left row is another row";
    }
    EXPECT_EQ(undoSteps(), 1) << "one step for the whole drag";
}

TEST_F(TranceGateDisplay, AnArrowLinksTwoOnStepsIntoOneBarAndSwitchingTheSecondOffUnlinksThem)
{
    // Two different levels, so that the checks on the linked bar show whose level won.
    setStep(4, true, 0.6f);
    setStep(5, true, 0.3f);
    // References rather than copies: the checks below read the same objects after the display has
    // laid them out again, and groupFirst is compared with the address of first.
    const Step& first = display->getStep(4);
    const Step& second = display->getStep(5);
    ASSERT_TRUE(first.hasArrow);
    ASSERT_EQ(first.step.tie, 0);
    // A point inside the arrow's head pointing right, and the same place of the mirrored one.
    const Merra::CRect arrow = first.arrow;
    const CPoint inside(arrow.left + 0.6 * arrow.getWidth(), arrow.top + 0.5 * arrow.getHeight());
    const Picture outlined = draw();
    EXPECT_EQ(pixelAt(outlined, inside.x, inside.y), rgba(kPanel)) << "an open arrow is only outlined";

    hover(centreOf(arrow));
    EXPECT_EQ(lastHint(), "Link: Disabled");
    EXPECT_EQ(display->getHoverMode(), Merra::CTranceGateDisplay::kToggleLink);
    click(centreOf(arrow));
    EXPECT_NE(tableStep(4).tie, 0);
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(second.groupFirst, &first);
    EXPECT_FALSE(second.head);
    EXPECT_GT(first.bar.right, second.column.left) << "one bar over both columns";
    EXPECT_FLOAT_EQ(tableStep(5).tieLevel, 0.6f) << "the linked step sounds at the first level";
    // The bar has the column height less 2 pixels to move in, and level 0.6 leaves 0.4 of that
    // above it: in a 170-pixel column 168 * 0.4 = 67.2 pixels below the top.
    const double barTop = first.column.top + (first.column.getHeight() - 2.0) * (1.0 - 0.6);
    EXPECT_NEAR(first.bar.top, barTop, 1e-4) << "the level is single precision";
    const Picture filled = draw();
    EXPECT_EQ(pixelAt(filled, inside.x, inside.y), rgba(Merra::CColor(190, 194, 204, 255))) << "a linked arrow is filled";
    hover(centreOf(arrow));
    EXPECT_EQ(lastHint(), "Link: Enabled");

    // The second step switched off by a right click in its column.
    click(columnPoint(5, 0.5), 3);
    EXPECT_FALSE(tableStep(5).on);
    EXPECT_EQ(tableStep(4).tie, 0) << "a link into an off step goes at the next layout";
    EXPECT_FALSE(display->getStep(4).hasArrow);
    EXPECT_EQ(undoSteps(), 2);
}

TEST_F(TranceGateDisplay, APressAndReleaseOnALevelHandleRecordsOneStepAndDragsMoveTheLevel)
{
    setStep(2, true, 0.5f);
    const CPoint handle = centreOf(display->getStep(2).handle);
    hover(handle);
    EXPECT_EQ(lastHint(), "Level: 50.00%");
    EXPECT_EQ(display->getHoverMode(), Merra::CTranceGateDisplay::kDragHandle);
    // The handle's centre is rounded down to a whole pixel, so a press that took its level from
    // the position could shift it. The exact comparison below holds that a press without a motion
    // leaves the level alone.
    click(handle);
    EXPECT_FLOAT_EQ(tableStep(2).level, 0.5f);
    ASSERT_EQ(undoSteps(), 1) << "recorded although nothing changed";
    EXPECT_EQ(undoName(0), "Edit TranceGate");

    // Up by a quarter of the row height.
    const double quarter = 0.25 * display->getRowHeight();
    // Window events carry whole pixels, so the move is rounded here and the level may miss 0.75 by
    // up to one pixel of the row.
    const CPoint up(handle.x, handle.y - std::round(quarter));
    input(gui::RawInput::kButtonPress, handle, 0, 1);
    input(gui::RawInput::kMotion, up, gui::kXButton1Mask, 0);
    EXPECT_NEAR(tableStep(2).level, 0.75f, 1.0 / display->getRowHeight());
    EXPECT_EQ(lastHint().rfind("Level: ", 0), 0u);
    input(gui::RawInput::kButtonRelease, up, gui::kXButton1Mask, 1);
    EXPECT_EQ(undoSteps(), 2);

    // Undo and redo through the manager give back the tables; the display reads them again.
    engine.undo().undoToStep(engine.undo().getCurrentIndex());
    display->notify(nullptr, Notify::TGPatternChanged);
    EXPECT_FLOAT_EQ(tableStep(2).level, 0.5f);
    EXPECT_FLOAT_EQ(display->getStep(2).step.level, 0.5f);
    // The undo moved the current index back by one, so the step to redo is the one after it.
    engine.undo().applyStep(engine.undo().getCurrentIndex() + 1);
    display->notify(nullptr, Notify::TGPatternChanged);
    EXPECT_NEAR(display->getStep(2).step.level, 0.75f, 1.0 / display->getRowHeight());
}

TEST_F(TranceGateDisplay, AnAltDragDrawsARampOverThePassedSteps)
{
    // Step 6 starts with a low level and a link to step 7, so the ramp has to overwrite the one
    // and clear the other.
    setStep(6, true, 0.2f, 1);
    const Step& from = display->getStep(1);
    const CPoint start(columnPoint(1, 0.0).x, from.column.top);
    const CPoint end(columnPoint(7, 0.0).x, from.column.bottom);
    input(gui::RawInput::kButtonPress, start, gui::kXMod1Mask, 1);
    // A single motion jumps from step 1 to step 7; the steps between get their values without an
    // event of their own.
    input(gui::RawInput::kMotion, end, gui::kXButton1Mask | gui::kXMod1Mask, 0);
    input(gui::RawInput::kButtonRelease, end, gui::kXButton1Mask | gui::kXMod1Mask, 1);
    // Over six intervals the level falls from 1 at step 1 to 1 - 3/6 = 0.5 at step 4 and 0 at step
    // 7, which is on even at level 0.
    for (int32_t i = 1; i <= 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(tableStep(i).on);
        EXPECT_EQ(tableStep(i).tie, 0);
        // From 1 at the top to 0 at the clamped bottom, one sixth a step.
        EXPECT_NEAR(tableStep(i).level, 1.0f - float(i - 1) / 6.0f, 0.01f);
    }
    EXPECT_FLOAT_EQ(tableStep(0).level, 1.0f);
    EXPECT_EQ(undoSteps(), 1);
}

TEST_F(TranceGateDisplay, StepsFromTheStepCountOnAreNeitherLaidOutDrawnNorHit)
{
    for (int32_t i = 16; i < kTGMaxSteps; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(display->getStep(i).column.isEmpty());
        EXPECT_FALSE(display->getStep(i).head);
        EXPECT_FALSE(display->getStep(i).hasArrow);
    }
    EXPECT_FALSE(display->getStep(15).hasArrow) << "no arrow into a step beyond the count";
    EXPECT_TRUE(display->getStep(14).hasArrow);
    const Picture picture = draw();
    // The arrows' margin below the steps: something drawn in the last arrow's rectangle, nothing
    // where an arrow after the last step would be.
    const auto drawnIn = [&](const Merra::CRect& r) {
        // Counts the pixels that differ from the panel colour draw() uses as background; 0 means
        // the rectangle is empty.
        int32_t count = 0;
        for (double y = r.top; y < r.bottom; ++y)
            for (double x = r.left; x < r.right; ++x)
                count += pixelAt(picture, x, y) != rgba(kPanel) ? 1 : 0;
        return count;
    };
    const Merra::CRect lastArrow = display->getStep(14).arrow;
    EXPECT_GT(drawnIn(lastArrow), 0);
    // The distance from one column to the next, which moves the last arrow to where an arrow of
    // step 15 would be.
    const double shift = display->getStep(15).column.right - display->getStep(14).column.right;
    EXPECT_EQ(drawnIn(Merra::CRect(lastArrow.left + shift, lastArrow.top, lastArrow.right + shift - 1, lastArrow.bottom)),
              0)
        << "no arrow after the last step";

    // Right of the last column nothing is hit, and no step is recorded.
    Merra::TranceGateDisplayStep* target = nullptr;
    const Merra::CRect inner = display->getInnerRect();
    EXPECT_EQ(display->hitTest(CPoint(inner.right + 1, inner.top + 20), Merra::kLButton, target), 0);
    EXPECT_EQ(target, nullptr);
    click(CPoint(inner.right + 2, inner.top + 20));
    EXPECT_EQ(undoSteps(), 0);
    const int32_t steps = display->hitTest(CPoint(inner.right - 1, inner.top + 20), Merra::kLButton, target);
    EXPECT_NE(steps, 0);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->index, 15);
}

TEST_F(TranceGateDisplay, SwitchingToStereoShowsTheRightRowAsACopyOfTheLeft)
{
    // One step is off, one has another level and one has a link, so that the comparison covers the
    // three fields with values that differ from the rest.
    setStep(1, false, 1.0f);
    setStep(3, true, 0.4f);
    setStep(8, true, 0.7f, 1);
    // A right row that differs, as a stereo preset switched to mono would leave it.
    tableStep(kTGMaxSteps + 5).on = false;
    display->notify(nullptr, Notify::TGPatternChanged);
    ASSERT_FALSE(display->getStep(kTGMaxSteps + 5).step.on);
    setParameter(CTranceGateModule::kMode, 1);
    EXPECT_EQ(display->getMode(), 1);
    // Runs over the whole table, past the 16 steps in use, so steps hidden now are copied too.
    for (int32_t i = 0; i < kTGMaxSteps; ++i) {
        SCOPED_TRACE(i);
        const TranceGateStep& left = display->getStep(i).step;
        const TranceGateStep& right = display->getStep(kTGMaxSteps + i).step;
        EXPECT_EQ(right.on, left.on);
        EXPECT_EQ(right.level, left.level);
        EXPECT_EQ(right.tie, left.tie);
        EXPECT_EQ(tableStep(kTGMaxSteps + i).on, tableStep(i).on);
        EXPECT_EQ(tableStep(kTGMaxSteps + i).level, tableStep(i).level);
    }
    // Two rows now, the right one below the left.
    EXPECT_LT(display->getStep(3).column.bottom, display->getStep(kTGMaxSteps + 3).column.top);
    EXPECT_EQ(display->getStep(kTGMaxSteps + 3).bar.top - display->getStep(kTGMaxSteps + 3).column.top,
              display->getStep(3).bar.top - display->getStep(3).column.top);
}

TEST_F(TranceGateDisplay, TheCurveFollowsAStepsLevelAndIsNotDrawnForDecay0WithContour1)
{
    setParameter(CTranceGateModule::kDecay, 0.0);
    setParameter(CTranceGateModule::kContour, 1.0);
    // Drawn without a curve, this picture is also the reference for the pixel comparison further
    // down.
    const Picture bare = draw();
    EXPECT_EQ(display->getCurvePointCount(), 0);

    setParameter(CTranceGateModule::kContour, 0.5);
    const Step& step = display->getStep(2);
    // The curve's height at the middle of step 2 (the gate's gain there).
    const auto heightAtStep2 = [&]() {
        // Takes the curve point nearest to the middle of the column. y grows downwards, so a
        // larger result means a lower gain.
        const double middle = 0.5 * (step.column.left + step.column.right);
        double best = 1e9, y = 0.0;
        for (int32_t i = 0; i < display->getCurvePointCount(); ++i) {
            const double d = std::fabs(display->getLeftCurve()[i].x - middle);
            if (d < best)
                best = d, y = display->getLeftCurve()[i].y;
        }
        return y;
    };
    const Picture open = draw();
    // One pass of 16 steps takes 500 rendered frames.
    EXPECT_NEAR(display->getCurvePointCount(), 500, 2);
    const double openY = heightAtStep2();
    const Merra::CRect inner = display->getInnerRect();
    EXPECT_NEAR(openY, inner.top, 0.1 * inner.getHeight()) << "level 1: near the top";
    EXPECT_NE(pixelAt(open, step.column.left + 0.5 * step.column.getWidth(), openY),
              pixelAt(bare, step.column.left + 0.5 * step.column.getWidth(), openY))
        << "the curve is drawn there";

    setStep(2, true, 0.25f);
    // Drawn again before the points are read, so that the curve belongs to the new level.
    draw();
    const double lowY = heightAtStep2();
    EXPECT_GT(lowY, openY + 0.3 * inner.getHeight()) << "level 0.25: lower";
    EXPECT_LT(lowY, inner.bottom) << "but open";
    setStep(2, true, 1.0f);
    draw();
    EXPECT_NEAR(heightAtStep2(), openY, 1.0) << "and up again";
    keep(open, "trancegate-display-curve.png");
}

}  // namespace tgdisplaytest
