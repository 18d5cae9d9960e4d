// The drum sequencer's grid on pixels over generated events: the ruler's quarter numbers by the
// pattern length, straight and triplet step lines, event widths, the mute shade at the row line,
// the play line; the divider drag through the fake window; the length parameter from the host;
// and an empty skin drawn without a fault.
#include <gtest/gtest.h>

#include <vector>

#include "CORE/Lock.h"
#include "source/presets/CConfigStore.h"
#include "DrumSeqFixtures.h"
#include "lib/Merra_CSkinFile.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/drumseq/DrumSeqNotifications.h"
#include "support/engine/EngineTestHarness.h"

namespace {

using drumseqtest::DrumSequencerViews;
using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;

// Drives a drum grid view with generated events and parameter values, then checks its geometry
// getters against colours read back from painted canvases. Most tests share one fixture and call
// buildViews before touching the grid; the last builds its own engine, frame and views. Length and
// speed are written to their parameters and handed to the grid by the helpers, while the host test
// leaves that step to the editor's idle pass. Pixel checks compare two paints or two places with a
// margin, so they rest on contrast rather than on exact skin colours.
class SequencerGrid : public DrumSequencerViews {
protected:
    // Pixels in the ruler's number box around x that carry the ruler's text colour.
    static int rulerInk(displaytest::Canvas& canvas, double x)
    {
        // The box is 13 columns by 13 rows, x - 6 to x + 6 and y 2 to 14, so a number may sit a
        // few pixels off its quarter and still be counted.
        int n = 0;
        for (int px = int(x) - 6; px <= int(x) + 6; ++px)
            for (int y = 2; y < 15; ++y)
                n += brightness(canvas.at(px, y)) > 300 ? 1 : 0;
        return n;
    }
    void setLength(double quarters)
    {
        // The parameter alone does not reach the grid here because no idle pass runs, so the grid
        // is told directly.
        setPlain(lengthParameter(), quarters);
        grid->updateFromParameter(lengthParameter());
    }
    void setSpeed(double index)
    {
        // The value is an index into the speed choices, not a step count: index 2 gives 3 steps
        // per quarter and index 0 gives 4.
        setPlain(speedParameter(), index);
        grid->updateFromParameter(speedParameter());
    }
};

TEST_F(SequencerGrid, TheRulerNumbersTheQuartersInsideThePattern)
{
    buildViews();
    struct Row {
        int length;
        std::vector<int> shown;
    };
    for (const Row& row : {Row{4, {1, 2, 3}}, Row{16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}}) {
        SCOPED_TRACE(row.length);
        setLength(row.length);
        ASSERT_EQ(grid->getPatternLength(), row.length);
        auto canvas = paint(grid);
        const double ppq = double(kWidth) / row.length;
        // Quarter i sits at i pattern quarters from the left, so length 4 has numbers at 1, 2 and
        // 3. The pattern's start and end are left unchecked.
        for (int i = 1; i < row.length; ++i)
            EXPECT_GT(rulerInk(*canvas, std::trunc(i * ppq)), 4) << i;
        // Between the numbers of length 4 the ruler stays empty.
        if (row.length == 4) {
            // At length 4 a sixteenth is kWidth / 16 wide, so 4 would be quarter 1, which has a
            // number, and is left out. These are also places where length 16 puts its numbers, so
            // a ruler that kept them would fail here.
            for (const int sixteenth : {1, 2, 3, 5, 7})
                EXPECT_EQ(rulerInk(*canvas, std::trunc(sixteenth * kWidth / 16.0)), 0) << sixteenth;
        }
    }
}

TEST_F(SequencerGrid, TripletStepsDrawEveryThirdLineStrongAndThirdWideEvents)
{
    sequencer().addEvent(0.0, 4, 1.0f);
    buildViews();
    setLength(4);
    // A step line's brightness between rows, below the ruler.
    const auto lineLevel = [&](displaytest::Canvas& canvas, int i) {
        const double x = std::trunc(i * grid->getStepWidth()) + 0.5;
        // Sampling 10 pixels below the top of the notes stays inside a 20-pixel row, so a
        // horizontal row line cannot pass for a step line.
        return brightness(canvas.at(int(x), int(grid->getNotesArea().top) + 10));
    };
    struct Row {
        double speed;
        int perQuarter;
    };
    for (const Row& row : {Row{2, 3}, Row{0, 4}, Row{1, 4}, Row{4, 4}}) {
        SCOPED_TRACE(row.speed);
        setSpeed(row.speed);
        EXPECT_EQ(grid->stepsPerQuarter(), row.perQuarter);
        EXPECT_FLOAT_EQ(grid->getStepWidth(), grid->getPixelsPerQuarter() / float(row.perQuarter));
        auto canvas = paint(grid);
        for (int i = 1; i < 2 * row.perQuarter; ++i) {
            if (i % row.perQuarter == 0)
                EXPECT_GT(lineLevel(*canvas, i), lineLevel(*canvas, i - 1) + 10) << i;
            else
                EXPECT_LT(lineLevel(*canvas, i), lineLevel(*canvas, row.perQuarter) - 10) << i;
        }
        // The event is one step wide (less its 1-pixel margins).
        const CRect& cell = grid->getCells().at(0).rect;
        // The tolerance of just over one pixel leaves room for the cell's edges being rounded to
        // whole pixels.
        EXPECT_NEAR(cell.getWidth(), grid->getStepWidth() - 2.0, 1.01);
    }
}

TEST_F(SequencerGrid, AMutedRowAboveAnUnmutedOneStopsItsShadeAbovetheLine)
{
    buildViews();
    // Over a light background, so that the shade darkens what it covers.
    const CColor grey(160, 160, 160, 255);
    const auto lineRowPixel = [&](int32_t slot) {
        // The line is the last pixel row of the slot, one above the truncated start of the next
        // row. The lambda paints anew on each call, so it sees the mute state of that moment.
        const double y = std::trunc(grid->rowTop(slot) + grid->getRowHeight());
        return paint(grid, grey)->at(300, int(y) - 1);
    };
    // Both reference colours have to be taken before slot 5 is muted.
    const CColor plainLine = lineRowPixel(5);
    const CColor plainRow = paint(grid, grey)->at(300, int(grid->rowTop(5)) + 8);
    setMuted(5, true);
    EXPECT_LT(brightness(paint(grid, grey)->at(300, int(grid->rowTop(5)) + 8)), brightness(plainRow) - 100)
        << "shaded";
    EXPECT_TRUE(near(lineRowPixel(5), plainLine, 2)) << "the line below stays clear";
    // Slot 4 lies directly below slot 5, since higher slots are drawn further up. With both muted
    // there is no clear row left for the line to belong to.
    setMuted(4, true);
    EXPECT_FALSE(near(lineRowPixel(5), plainLine, 2)) << "over a muted neighbour the shade reaches the line";
}

TEST_F(SequencerGrid, APlayingSequencerDrawsTheLineAtItsPosition)
{
    buildViews();
    setLength(4);
    const CColor textColour = Merra::getSkinFile()->kDisplayTextColor;
    const auto lineAt = [&](displaytest::Canvas& canvas, double position) {
        const double x = float(grid->getPixelsPerQuarter() * float(position));
        // The probe is 9 pixels into row 6, away from the row lines, and the pattern has no
        // events, so no cell can brighten this column.
        return canvas.at(int(x), int(grid->rowTop(6)) + 9);
    };
    {
        auto idle = paint(grid);
        EXPECT_FALSE(grid->isPlaying());
    }
    ASSERT_TRUE(sequencer().onKeyDown(60, 1.0f));
    {
        // The guard is held while the test processes audio itself and is released at the end of
        // this block, before the grid is painted.
        Core::Threads::ScopedLock guard(core().getProcessingLock());
        sequencer().process(30000);
    }
    // The position is kept because the same column is read again after the key is released.
    // Nothing is processed between here and the paint, so the grid must report this very value.
    const double position = sequencer().getPlayPosition();
    ASSERT_GT(position, 0.5);
    auto canvas = paint(grid);
    EXPECT_TRUE(grid->isPlaying());
    EXPECT_FLOAT_EQ(grid->getPlayPosition(), float(position));
    EXPECT_GT(brightness(lineAt(*canvas, position)), brightness(textColour) / 2);
    // Being dirty straight after a paint means that drawing a playing grid requests the next
    // redraw itself.
    EXPECT_TRUE(grid->isDirty()) << "the line keeps moving";
    sequencer().onKeyUp(60);
    auto stopped = paint(grid);
    EXPECT_LT(brightness(lineAt(*stopped, position)), brightness(textColour) / 3);
}

TEST_F(SequencerGrid, TheDividerDraggedUpStopsAt96AndTheRowsShrink)
{
    buildViews();
    // Stored by value, since the drag moves the area's top.
    const double divider = grid->getVelocityArea().top;
    ASSERT_DOUBLE_EQ(divider, 256.0);
    // The press lands one pixel below the divider to grab it. The last point is 120 pixels above
    // the press, beyond the limit of 96, so the height has to be cut off there.
    drag({CPoint(300, divider + 1), CPoint(300, divider - 60), CPoint(300, divider - 119)});
    EXPECT_FLOAT_EQ(grid->getExtraVelocityHeight(), 96.0f);
    EXPECT_DOUBLE_EQ(grid->getVelocityArea().top, 256.0 - 96.0);
    // The rows give up what the velocity area gains: 240 / 12 = 20 pixels become 144 / 12 = 12.
    EXPECT_FLOAT_EQ(grid->getRowHeight(), (240.0f - 96.0f) / 12.0f);
    EXPECT_EQ(grid->getGestureMode(), Merra::CDrumKitSequencerView::kIdle);
    // Down past its start it stops at 0.
    drag({CPoint(300, grid->getVelocityArea().top + 1), CPoint(300, 300)});
    // The second drag starts at 161, as the divider now stands at 160, and travels 139 pixels
    // down, more than the 96 there are to give back.
    EXPECT_FLOAT_EQ(grid->getExtraVelocityHeight(), 0.0f);
}

TEST_F(SequencerGrid, AHostChangeOfTheLengthRelaysTheGrid)
{
    sequencer().addEvent(2.0, 3, 0.7f);
    buildViews();
    paint(grid);
    ASSERT_EQ(grid->getPatternLength(), 16);
    // As a host automates it: the editor's idle pass hands it to the views bound to it.
    lengthParameter()->setNormalized(lengthParameter()->toNormalized(8.0), 0);
    // The setLength helper is not used here because it updates the grid itself and would hide a
    // broken binding.
    world->editor()->idle();
    EXPECT_EQ(grid->getPatternLength(), 8);
    EXPECT_FLOAT_EQ(grid->getPixelsPerQuarter(), float(kWidth) / 8.0f);
    paint(grid);
    // Adding 0.6 before the floor rounds up from a fraction of 0.4 on, and the final 1 is the
    // cell's left margin.
    EXPECT_NEAR(grid->getCells().at(0).rect.left, std::floor(2.0 * kWidth / 8.0 + 0.6) + 1.0, 1e-9);
}

TEST_F(SequencerGrid, NotificationsRebuildTheCellsAndRereadMutesAndTheSetting)
{
    buildViews();
    EXPECT_TRUE(grid->getCells().empty());
    sequencer().addEvent(1.0, 2, 1.0f);
    sequencer().addEvent(1.5, 9, 1.0f);
    // The events went straight into the sequencer, so the grid learns of them through this
    // message.
    frame()->notify(nullptr, Notify::DrumSequenceChanged);
    ASSERT_EQ(grid->getCells().size(), 2u);
    EXPECT_FALSE(grid->getCells()[0].selected);
    core().setSoloMute(4, 9, 1, -1);
    frame()->notify(nullptr, Notify::PresetChanged);
    EXPECT_TRUE(grid->isMuted(9));
    // Just the exact text "true" turns the preview on; another case or a trailing blank counts as
    // off. Ending on "false" leaves the setting off.
    for (const char* value : {"true", "True", "true ", "false"}) {
        CConfigStore::getValue("PreviewDrumkitSlot") = value;
        frame()->notify(nullptr, Notify::ConfigChanged);
        EXPECT_EQ(grid->isPreviewOn(), std::string(value) == "true") << value;
    }
}

TEST(SequencerGridEmptySkin, LaysOutAndDrawsEmptyAreasWithoutAFault)
{
    enginetest::EngineTestHarness engine;
    skinmodeltest::InstalledModel skin{""};
    CQuorvel& core = engine.core();
    core.getDrumKitSequencer()->addEvent(1.0, 3, 0.5f);
    // A negative flam selects a reversed sample, so the drawing also meets an event that is not a
    // plain hit.
    core.getDrumKitSequencer()->addEvent(2.0, 0, 1.0f)->flam = -1;
    for (const CRect size : {CRect(0, 0, 400, 200), CRect(0, 0, 0, 0)}) {
        Merra::CFrame frame(CRect(0, 0, 420, 220), nullptr, nullptr);
        auto* grid = new Merra::CDrumKitSequencerView(size, &frame, &core);
        frame.addView(grid);
        auto* keys = new Merra::CDrumKitSeqeuncerMidiView(CRect(0, 0, 0, 0), &core);
        frame.addView(keys);
        // Both view sizes must give a row height of 0, so turning a mouse position into a row by
        // plain division would divide by zero in the gestures below.
        EXPECT_EQ(grid->getRowHeight(), 0.0f);
        EXPECT_EQ(grid->getNotesArea().getHeight(), 0.0);
        displaytest::AggCanvas canvas(420, 220);
        grid->draw(canvas.context());
        keys->draw(canvas.context());
        CPoint p(10, 0);
        grid->onMouseDown(p, Merra::kLButton);
        grid->onMouseMoved(p, Merra::kLButton);
        grid->onMouseUp(p, Merra::kLButton);
        keys->onMouseDown(p, Merra::kLButton);
        EXPECT_EQ(keys->getPressedRow(), -1);
        // Cells follow the events and not the visible space, so both exist even with no room to
        // draw them.
        EXPECT_EQ(grid->getCells().size(), 2u);
    }
}

}  // namespace
