// The step view of the wavetable envelope page: labels, a tied step over two slots, the last
// step never tied, the collapsed modulation row and the disabled look on pixels; the multiplier
// drag, the middle handle's double click and "DELETE", the bend reset and the step-mode menu
// through the fake window system, each edit landing in the sequencer's records.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "WavetableEnvelopeFixtures.h"

namespace {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using wtenvtest::WavetableEnvelopePage;
using wtenvtest::pageTicks;

bool nearColour(const CColor& a, const CColor& b, int tolerance)
{
    return std::abs(int(a.red) - int(b.red)) <= tolerance && std::abs(int(a.green) - int(b.green)) <= tolerance &&
           std::abs(int(a.blue) - int(b.blue)) <= tolerance;
}

class EnvelopeSequencerView : public WavetableEnvelopePage {
public:
    // Applies generated steps to the sequencer and lets the view reload them.
    void setSteps(int32_t count, const std::vector<std::pair<int32_t, int32_t>>& multiAndMode)
    {
        setPlain(parameter(130), double(count));
        for (size_t i = 0; i < multiAndMode.size(); ++i) {
            seq()->steps[i].multi = multiAndMode[i].first;
            seq()->steps[i].mode = multiAndMode[i].second;
        }
        steps()->refresh(kOsc);
        settle();
    }
    // The width of one step slot, as the view lays out its step row.
    double slotWidth()
    {
        const int32_t n = steps()->getNumSteps();
        return double(float(steps()->getStepRow().getWidth() - double(n - 1)) / float(n)) + 1.0;
    }
    // The centre of a step's slot in the step row, in the window.
    CPoint stepSlotInWindow(int32_t slot)
    {
        const CRect& row = steps()->getStepRow();
        return inWindow(steps(), CPoint(std::floor(row.left + (slot + 0.5) * slotWidth()), std::floor(row.top + 6)));
    }
    // A point of a modulation cell in the window, at fractions of its width and height.
    CPoint cellPointInWindow(int32_t step, double fx, double fy)
    {
        const CRect cell = steps()->modulationCell(step);
        return inWindow(steps(), CPoint(std::floor(cell.left + fx * cell.getWidth()),
                                        std::floor(cell.top + fy * cell.getHeight())));
    }
    // The view's pixel at a point of its own coordinates.
    CColor viewPixel(const mmxpagetest::Picture& picture, double x, double y)
    {
        const CRect& size = steps()->getViewSize();
        return mmxpagetest::pixelOf(picture, std::floor(x) - size.left, std::floor(y) - size.top);
    }
    int countColour(const mmxpagetest::Picture& picture, const CColor& colour)
    {
        int count = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (nearColour(mmxpagetest::pixelOf(picture, x, y), colour, 1))
                    ++count;
        return count;
    }
};

TEST_F(EnvelopeSequencerView, LabelsFollowTheModeAndMultiplierTable)
{
    const struct {
        int32_t multi, mode;
        const char* label;
    } rows[] = {
        {2, 2, "2PP"}, {0, 0, "0.5x"}, {-1, 3, "1e r"}, {1, 5, "S"},  {16, 0, "16x"},
        {3, 1, "3t"},  {4, 4, "4U"},   {0, 8, "0.5H"},  {-1, 6, "1e L"}, {7, 7, "M"}, {2, 12, "H"},
    };
    for (const auto& row : rows) {
        char text[16];
        Merra::CEnvelopeSequencerView::formatStepLabel(row.multi, row.mode, text, sizeof text);
        EXPECT_EQ(std::string(text), row.label) << row.multi << " " << row.mode;
    }
}

TEST_F(EnvelopeSequencerView, TheLastVisibleStepIsNeverTied)
{
    setSteps(1, {{-1, 0}});
    EXPECT_EQ(steps()->getNumSteps(), 1);
    EXPECT_EQ(steps()->getStepCopy(0).multi, 0) << "a stored -1 on the only step shows as 0";
    // Dragging the last step of four to the bottom stops at 0 as well.
    setSteps(4, {{1, 0}, {1, 0}, {1, 0}, {2, 0}});
    const CPoint at = stepSlotInWindow(3);
    press(at);
    for (int dy = 2; dy <= 120; dy += 2)
        moveHeld(CPoint(at.x, at.y + dy));
    release(CPoint(at.x, at.y + 120));
    EXPECT_EQ(seq()->steps[3].multi, 0);
    EXPECT_EQ(steps()->getStepCopy(3).multi, 0);
}

TEST_F(EnvelopeSequencerView, ATiedStepSpansTwoSlotsAndItsSecondSlotSelectsIt)
{
    Merra::CSkinFile* skin = Merra::getSkinFile();
    const CRect row = steps()->getStepRow();
    const double secondFrame = std::floor(row.left + 2.0 * slotWidth());
    // The envelope starts at its lowest level, so the previews leave a step's top-left free.
    setSteps(4, {{1, 0}, {1, 0}, {1, 0}, {1, 0}});
    mmxpagetest::Picture plain = drawView(steps());
    EXPECT_TRUE(nearColour(viewPixel(plain, secondFrame, row.top + 4), skin->kDisplayColor3, 8))
        << "untied: step 2's frame starts there";

    setSteps(4, {{1, 0}, {-1, 3}, {1, 0}, {1, 0}});
    mmxpagetest::Picture tied = drawView(steps());
    EXPECT_FALSE(nearColour(viewPixel(tied, secondFrame, row.top + 4), skin->kDisplayColor3, 8))
        << "tied: step 1 runs on over the third slot";
    EXPECT_EQ(steps()->stepAt(row, row.left + 2.5 * slotWidth()), 1);
    EXPECT_EQ(steps()->stepAt(row, row.left + 3.5 * slotWidth()), 3);

    // A right click on the second slot opens the step-mode menu for the tied step.
    click(stepSlotInWindow(2), 3);
    Merra::CCustomOptionMenu* menu = steps()->getStepModeMenu();
    ASSERT_NE(menu->getOpenContainer(), nullptr);
    menu->closePopup();
    EXPECT_EQ(steps()->getMenuStep(), 1);
    chooseEntry(menu, "PingPong Half (PP)");
    EXPECT_EQ(seq()->steps[1].mode, 2);
    EXPECT_EQ(seq()->steps[1].multi, -1) << "the mode alone changes";
    EXPECT_EQ(steps()->getStepCopy(1).mode, 2);
}

TEST_F(EnvelopeSequencerView, ACollapsedModulationRowDrawsNothing)
{
    const CColor cellFill = Merra::getSkinFile()->kDisplayColor1;
    EXPECT_GT(countColour(drawView(steps()), cellFill), 100) << "the open row fills its cells";

    // Sliding the row away on the test clock: most of it left at 150 ms, under half a pixel at 196.
    steps()->setModulationRowFlag(false, true);
    pageTicks += 150;
    steps()->slideRows();
    EXPECT_GT(steps()->getModulationRow().getHeight(), 0.5);
    EXPECT_GT(countColour(drawView(steps()), cellFill), 0);
    pageTicks += 46;
    steps()->slideRows();
    ASSERT_LE(steps()->getModulationRow().getHeight(), 0.5);
    EXPECT_EQ(countColour(drawView(steps()), cellFill), 0);
}

TEST_F(EnvelopeSequencerView, ADisabledViewIsDimmedUnderADarkOverlay)
{
    const CColor cellFill = Merra::getSkinFile()->kDisplayColor1;
    const CRect cell = steps()->modulationCell(0);
    // Low in the cell, below its strength line and curve.
    const CPoint probe(cell.left + cell.getWidth() * 0.5, cell.bottom - 4);
    const CColor on = viewPixel(drawView(steps()), probe.x, probe.y);
    EXPECT_TRUE(nearColour(on, cellFill, 2));

    seq()->setParameter(8, 0.0f);
    steps()->refresh(kOsc);
    ASSERT_FALSE(steps()->isSequencerEnabled());
    const CColor off = viewPixel(drawView(steps()), probe.x, probe.y);
    // 0.75 of the fill over the page background, then the black overlay of alpha 90, itself
    // drawn under the view's 0.75.
    const CColor background(30, 33, 38, 255);
    const auto expected = [&](uint8_t fill, uint8_t back) {
        return int(std::lround((0.75 * fill + 0.25 * back) * (1.0 - 0.75 * 90.0 / 255.0)));
    };
    EXPECT_NEAR(off.red, expected(cellFill.red, background.red), 3);
    EXPECT_NEAR(off.green, expected(cellFill.green, background.green), 3);
    EXPECT_NEAR(off.blue, expected(cellFill.blue, background.blue), 3);
}

TEST_F(EnvelopeSequencerView, TheMultiplierDragWalksFromTiedToSixteenWithACatchAtOne)
{
    setSteps(4, {{-1, 0}, {1, 0}, {1, 0}, {1, 0}});
    // Step 0 is tied: its label sits over two slots, the press lands in the first.
    const CPoint at = stepSlotInWindow(0);
    press(at);
    std::vector<int32_t> walked{seq()->steps[0].multi};
    int caught = 0;
    for (int dy = 1; dy <= 320; ++dy) {
        moveHeld(CPoint(at.x, at.y - dy));
        const int32_t multi = seq()->steps[0].multi;
        if (multi != walked.back())
            walked.push_back(multi);
        if (multi == 1)
            ++caught;
    }
    release(CPoint(at.x, at.y - 320));
    std::vector<int32_t> expected;
    for (int32_t m = -1; m <= 16; ++m)
        expected.push_back(m);
    EXPECT_EQ(walked, expected);
    // One step is 200 / 17 pixels; the catch holds multi 1 for 0.4 of the range more.
    EXPECT_GT(caught, 80);
    EXPECT_EQ(steps()->getStepCopy(0).multi, 16);
    EXPECT_EQ(seq()->steps[0].mode, 0);
}

TEST_F(EnvelopeSequencerView, TheMiddleHandleIsAddedByADoubleClickAndRemovedByDelete)
{
    CEnvelopeSequencer::SeqStep& held = seq()->steps[1];
    held.midEnabled = true;
    held.midTime = 0.5f;
    held.strength[1] = 0.8f;
    // A double click away from the handles of a cell that has one changes nothing.
    doubleClick(cellPointInWindow(1, 0.25, 0.9));
    EXPECT_TRUE(held.midEnabled);
    EXPECT_EQ(held.midTime, 0.5f);
    EXPECT_EQ(held.strength[1], 0.8f);

    CEnvelopeSequencer::SeqStep& fresh = seq()->steps[2];
    ASSERT_FALSE(fresh.midEnabled);
    doubleClick(cellPointInWindow(2, 0.3, 0.25));
    EXPECT_TRUE(fresh.midEnabled);
    EXPECT_NEAR(fresh.midTime, 0.3, 0.05);
    EXPECT_NEAR(fresh.strength[1], 0.75, 0.06);

    // A right click on the middle handle offers "DELETE".
    const CRect cell = steps()->modulationCell(2);
    const double h = cell.getHeight();
    // Level 0.75 at strength 0.5 sits halfway between the strength line and the top.
    const CPoint handle = inWindow(steps(), CPoint(std::floor(cell.left + fresh.midTime * cell.getWidth()),
                                                   std::floor(cell.bottom - 0.75 * h)));
    click(handle, 3);
    Merra::CCustomOptionMenu* menu = steps()->getDeleteMenu();
    ASSERT_NE(menu->getOpenContainer(), nullptr);
    menu->closePopup();
    chooseEntry(menu, "DELETE");
    EXPECT_FALSE(fresh.midEnabled);
    EXPECT_TRUE(held.midEnabled) << "only the clicked step's handle";
}

TEST_F(EnvelopeSequencerView, AMiddleClickResetsTheBendOfEveryStepTheSecondIncluded)
{
    for (int32_t i = 0; i < kSteps; ++i)
        seq()->steps[i].curve[0] = 0.6f;
    settle();
    for (int32_t i = 0; i < kSteps; ++i) {
        SCOPED_TRACE(i);
        click(cellPointInWindow(i, 0.5, 0.9), 2);
        EXPECT_EQ(seq()->steps[i].curve[0], 0.0f);
    }
}

TEST_F(EnvelopeSequencerView, DraggingTheStartHandleSetsItsLevel)
{
    CEnvelopeSequencer::SeqStep& step = seq()->steps[0];
    step.strength[0] = 0.5f;
    settle();
    const CRect cell = steps()->modulationCell(0);
    // Level 0.5 sits on the strength line, half the cell's height at strength 0.5.
    const CPoint start = inWindow(steps(), CPoint(cell.left + 1, std::floor(cell.bottom - 0.5 * cell.getHeight())));
    press(start);
    moveHeld(inWindow(steps(), CPoint(cell.left + 1, cell.top)));
    release(inWindow(steps(), CPoint(cell.left + 1, cell.top)));
    EXPECT_NEAR(step.strength[0], 1.0, 0.02) << "the top of the cell is the highest level";
    EXPECT_FALSE(step.midEnabled);
}

}  // namespace
