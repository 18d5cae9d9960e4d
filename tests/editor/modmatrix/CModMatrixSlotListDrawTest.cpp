// The slot list's rows on the software context, from the built factory skin: the strength bar
// and text, the brighter name of a slot-strength target, inactive rows and their tree lines, the
// lag strip frames, the flash of a new row, the marquee of a long name and the live modulation bar.
#include <set>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "SlotListFixtures.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/modmatrix/CModMatrixDB.h"
#include "source/editor/modmatrix/CModMatrixShapeEditor.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRelaxed.h"

namespace {

using Merra::CColor;
using Merra::CRect;
using mmxpagetest::colourText;
using mmxslotlisttest::colourDistance;
using mmxslotlisttest::SlotList;

// Three slots in two groups serve all the tests. The rows do not follow the slot numbers: slot 1
// is row 1, slot 0 is row 2 and slot 2 is row 4, so tests look a row up with rowOfSlot. Slot 2
// drives the strength of slot 0, which provides a target of the slot-strength kind.
class CModMatrixSlotListDrawTest : public SlotList {
protected:
    void SetUp() override
    {
        SlotList::SetUp();
        setSlots({{0, "MMX_LFO_1", "FLT_ 1_Cutoff"},
                  {1, "MMX_LFO_1", "FLT_ 1_Resonance"},
                  {2, "MMX_MIDI_VELO", "MMX_SLOT_0_STRENGTH"}});
        // The sort indices are set before build so that the LFO group comes first. Tests that draw
        // rows 0 and 3 directly depend on this order.
        source("MMX_LFO_1")->guiSortIndex = 1;
        source("MMX_MIDI_VELO")->guiSortIndex = 2;
        build();
        ASSERT_EQ(rows(), "MMX_LFO_1, MMX_LFO_1#1, MMX_LFO_1#0, MMX_MIDI_VELO, MMX_MIDI_VELO#2");
    }
    // The inner strength rectangle of a row at the origin and its centre.
    CRect inner(int32_t row)
    {
        // One pixel of frame is taken off each side. A box from 10 to 70 gives 11 to 69, with its
        // centre at 40.
        const CRect s = slotRects(row).strength;
        return CRect(s.left + 1, s.top + 1, s.right - 1, s.bottom - 1);
    }
    bool isBar(const CColor& c) { return colourDistance(c, layout().target_strength_value.fill) < 30; }
};

TEST_F(CModMatrixSlotListDrawTest, StrengthBarRunsFromTheCentreAndTheTextHasTwoDecimals)
{
    struct Case {
        float strength;
        const char* text;
    };
    const int32_t row = rowOfSlot(0);
    for (const Case& c : {Case{0.0f, "0.00"}, Case{-1.0f, "-100.00"}, Case{1.0f, "100.00"}, Case{0.5f, "50.00"}}) {
        SCOPED_TRACE(c.text);
        matrix().setSlotStrength(0, c.strength);
        const auto canvas = drawRow(row);
        const CRect in = inner(row);
        const double centre = (in.left + in.right) / 2, y = in.top + 2;
        ASSERT_NE(canvas->find(c.text), nullptr);
        // The noted rectangle is the box handed to the text call and not the extent of the glyphs,
        // so it starts at the outer edge of the strength box.
        EXPECT_EQ(canvas->find(c.text)->rect.left, slotRects(row).strength.left);
        if (c.strength == 0.0f) {
            // A 2-pixel mark at the centre, filled and framed, nothing beside it.
            // Nearer the bar's colour than the empty box beside it.
            const CColor empty = canvas->at(centre - 4, y);
            // The mark may be blended with the box behind it, so it is judged by which of two
            // colours it is nearer to, and not by the fixed limit in isBar. The parameter c hides
            // the loop's case of the same name.
            const auto marked = [&](const CColor& c) {
                return colourDistance(c, layout().target_strength_value.fill) < colourDistance(c, empty);
            };
            // The centre can fall between two pixels, so the mark counts if it shows on either
            // side.
            EXPECT_TRUE(marked(canvas->at(centre - 1, y)) || marked(canvas->at(centre, y)));
            EXPECT_FALSE(isBar(canvas->at(centre - 4, y)));
            EXPECT_FALSE(isBar(canvas->at(centre + 3, y)));
        } else if (c.strength < 0.0f) {
            // A full negative bar is probed near both of its ends, and the pixel right of the
            // centre must stay empty. A bar drawn from the left edge across the centre would fail
            // there.
            EXPECT_TRUE(isBar(canvas->at(in.left + 3, y)));
            EXPECT_TRUE(isBar(canvas->at(centre - 3, y)));
            EXPECT_FALSE(isBar(canvas->at(centre + 3, y)));
        } else {
            EXPECT_TRUE(isBar(canvas->at(centre + 3, y)));
            EXPECT_FALSE(isBar(canvas->at(centre - 3, y)));
            // With an inner box from 11 to 69 the centre is 40, so strength 0.5 ends at 54.5 and
            // strength 1 at 69. The probe stays 3 pixels inside that end to keep off its blended
            // edge.
            const double end = centre + c.strength * (in.right - centre);
            EXPECT_TRUE(isBar(canvas->at(end - 3, y)));
            // The right end must be filled at full strength and empty at 0.5, which catches a bar
            // that ignores the value.
            EXPECT_EQ(isBar(canvas->at(in.right - 3, y)), c.strength == 1.0f);
        }
    }
}

TEST_F(CModMatrixSlotListDrawTest, ATargetThatIsASlotsStrengthIsOneAndAHalfTimesBrighter)
{
    const auto plain = drawRow(rowOfSlot(0));
    const auto strength = drawRow(rowOfSlot(2));
    const CColor normal = layout().target_select.font.color;
    ASSERT_NE(plain->find("FLT1 Cutoff"), nullptr);
    const std::string strengthName = slot(2)->target->displayName.c_str();
    // This confirms that the second row really has a slot-strength target. Without it a changed
    // setup would make the colour comparison meaningless.
    ASSERT_EQ(slot(2)->target->moduleKind(), kModKindSlotStrength);
    ASSERT_NE(strength->find(strengthName), nullptr);
    EXPECT_EQ(colourText(plain->find("FLT1 Cutoff")->colour), colourText(normal));
    // This checks the colour passed to the text call. The pixels are examined separately below,
    // because a correct colour could still be dimmed while drawing.
    EXPECT_EQ(colourText(strength->find(strengthName)->colour), colourText(normal.scaled(1.5f)));
    // The brightest ink in each name box.
    auto brightest = [&](const mmxslotlisttest::TextNotingRowCanvas& c, int32_t row) {
        // The two names have different letters, so their pixels cannot be compared one by one. The
        // peak of the green channel in each box stands for the brightness of the text.
        int most = 0;
        const CRect box = slotRects(row).target;
        for (int x = int(box.left); x < int(box.right); ++x)
            for (int y = int(box.top); y < int(box.bottom); ++y)
                most = std::max(most, int(c.at(x, y).green));
        return most;
    };
    EXPECT_GT(brightest(*strength, rowOfSlot(2)), brightest(*plain, rowOfSlot(0)) + 20);
}

TEST_F(CModMatrixSlotListDrawTest, AnInactiveSlotIsFadedButItsTreeLineIsNot)
{
    // Over the black canvas a colour at alpha 120 comes out as its premultiplied value, here about
    // 76 for red and 91 for blue.
    const CColor tree = CColor(161, 163, 193, 120).premultiplied();
    const int32_t row = rowOfSlot(1);
    const double treeX = slotRects(row).power.right + 5 - 1;  // the pixel under the line at x - 0.5
    // This spot near the right edge shows only the row's background. The first check on the active
    // row confirms it before the faded value is compared.
    const double y = 3, backgroundX = rowWidth() - 1.5;
    const auto on = drawRow(row);
    // The slot is switched off between the two draws, so the canvases differ only by its state.
    matrix().setSlotState(1, false);
    const auto off = drawRow(row);
    const CColor fill = layout().target_background.fill;
    EXPECT_LT(colourDistance(on->at(backgroundX, y), fill), 4);
    const CColor faded = off->at(backgroundX, y);
    // The fill is drawn at 40 percent over black, so a component of 100 becomes 40. The tolerance
    // takes up rounding.
    EXPECT_NEAR(faded.red, fill.red * 0.4, 2.5);
    EXPECT_NEAR(faded.blue, fill.blue * 0.4, 2.5);
    EXPECT_EQ(colourText(on->at(treeX, y)), colourText(tree));
    EXPECT_EQ(colourText(off->at(treeX, y)), colourText(tree)) << "the tree line is drawn at full opacity";
}

TEST_F(CModMatrixSlotListDrawTest, TheLastSlotsTreeLineEndsAtItsArrow)
{
    const CColor tree = CColor(161, 163, 193, 120).premultiplied();
    struct Case {
        int32_t slot;
        bool reachesTheBottom;
    };
    // Slot 1 has slot 0 below it in the same group, so its line runs on to the next row. Slots 0
    // and 2 close their groups.
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{2, false}}) {
        SCOPED_TRACE(c.slot);
        const int32_t row = rowOfSlot(c.slot);
        const auto canvas = drawRow(row);
        const double x = slotRects(row).power.right + 5 - 1;
        const double h = std::trunc(model().dbGetDefaultRowHeight(list()));
        // A quarter of the way down is above the arrow, so the line must be there in all three
        // cases. Only the pixel near the bottom tells a closing row from the others.
        EXPECT_EQ(colourText(canvas->at(x, h * 0.25)), colourText(tree));
        EXPECT_EQ(colourText(canvas->at(x, h - 2)) == colourText(tree), c.reachesTheBottom);
    }
}

TEST_F(CModMatrixSlotListDrawTest, LagZeroShowsTheSharpFrameAndLagOneTheSmoothest)
{
    const int32_t row = rowOfSlot(0);
    const CRect lag = slotRects(row).lag;
    const double n = std::trunc(layout().target_lag.inset);
    const CColor lit = layout().target_lag.value_color;
    // Frame 0 is a rectangle: full height at the first column, flat after the half; frame 99
    // rises slowly and is still high just after the half.
    const int half = int(std::trunc(lag.getWidth() - 2 * n + 0.02)) / 2;
    // The small amount added before truncation keeps a width such as 39.99 from losing a pixel.
    // With an inner width of 40 starting at 100, the half is 20 and the second probe lies at 122.
    const double firstColumn = lag.left + n, afterHalf = lag.left + n + half + 2;
    struct Case {
        float lag;
        bool firstColumnTop, afterHalfMiddle;
    };
    // The two cases expect opposite answers at both probes, so drawing the same frame for every
    // lag value cannot pass.
    for (const Case& c : {Case{0.0f, true, false}, Case{1.0f, false, true}}) {
        SCOPED_TRACE(c.lag);
        matrix().setSlotInertia(0, c.lag);
        const auto canvas = drawRow(row);
        EXPECT_EQ(colourDistance(canvas->at(firstColumn, lag.top + n + 2), lit) < 40, c.firstColumnTop);
        EXPECT_EQ(colourDistance(canvas->at(afterHalf, lag.top + lag.getHeight() / 2), lit) < 40, c.afterHalfMiddle);
    }
}

TEST_F(CModMatrixSlotListDrawTest, ARowAddedByARebuildPulsesThreeTimesInOnePointTwoSeconds)
{
    setSlots({{3, "MMX_MIDI_VELO", "FLT_ 2_Cutoff"}});
    // The rows have to be rebuilt and laid out before the new slot has a row that can be looked up
    // and drawn.
    model().updateRows(false);
    list()->recalculateLayout(false);
    const int32_t row = rowOfSlot(3);
    ASSERT_EQ(model().highlightRow, row);
    const CColor fill = layout().target_background.fill;
    const double x = rowWidth() - 1.5, y = 3;
    struct Case {
        uint32_t ms;
        bool lit;
    };
    uint32_t at = 0;
    // Each pulse lasts 400 ms: dark at 0 and 400, brightest at 200, 600 and 1000. The last time
    // lies past the end at 1200, where the row must be back to its plain fill.
    for (const Case& c : {Case{0, false}, Case{200, true}, Case{400, false}, Case{600, true}, Case{1000, true},
                          Case{1300, false}}) {
        SCOPED_TRACE(c.ms);
        // The table holds times since the start while advance takes a step, so going from 1000 to
        // 1300 moves the clock by 300. The times are unsigned and must stay in rising order.
        advance(c.ms - at);
        at = c.ms;
        const CColor p = drawRow(row)->at(x, y);
        // Flashed, the fill blends into white at alpha 20 over the black canvas.
        if (c.lit)
            EXPECT_LT(colourDistance(p, CColor(20, 20, 20, 255)), 6) << colourText(p);
        else
            EXPECT_LT(colourDistance(p, fill), 4) << colourText(p);
    }
    // Other rows never flash.
    EXPECT_LT(colourDistance(drawRow(rowOfSlot(0))->at(x, y), fill), 4);
}

TEST_F(CModMatrixSlotListDrawTest, ALongTargetNameGlidesInWholePixelsAndReturnsWithinFiveSeconds)
{
    // The longest display name among the targets, surely wider than the box.
    int32_t longest = -1;
    size_t length = 0;
    // Entry 0 is left out, and the strict comparison keeps the first of several equally long
    // names. Length in bytes only approximates the drawn width, which the offset check further
    // down confirms.
    for (int32_t i = 1; i < matrix().getNumTargets(); ++i)
        if (const char* name = matrix().getTargetEntry(i)->record->displayName; std::strlen(name) > length) {
            length = std::strlen(name);
            longest = i;
        }
    ASSERT_GE(longest, 1);
    // The new target is set by its index, and the route table is rebuilt before the row is drawn.
    matrix().setSlotTarget(0, longest);
    matrix().rebuildRouteTable();
    const std::string name = matrix().getTargetEntry(longest)->record->displayName.c_str();
    const int32_t row = rowOfSlot(0), shortRow = rowOfSlot(1);
    const CRect box = slotRects(row).target;
    auto offsetAt = [&](uint32_t ms) {
        // The clock is set outright instead of advanced, so offsets can be asked for in any order,
        // as the loop does when it goes back to 0.
        mmxslotlisttest::slotListTick.store(100000 + ms);
        const auto canvas = drawRow(row);
        const mmxslotlisttest::DrawnText* t = canvas->find(name);
        // If the name is not drawn at all, the huge value makes the checks on the start and the
        // middle fail.
        return t ? t->rect.left - box.left : 1e9;
    };
    // The marquee timer started when the page was built, at tick 100000.
    const double start = offsetAt(0), middle = offsetAt(2500), end = offsetAt(5000);
    EXPECT_LT(start, -10) << "it starts showing the name's end";
    EXPECT_NEAR(middle, 0.0, 1.0) << "half way it shows the start";
    EXPECT_DOUBLE_EQ(end, start);
    // Offsets that differ by whole pixels share the same fraction: -37.5 and -12.5 both give 0.5.
    // The offset itself need not be whole, since it depends on the width of the text.
    const double frac = start - std::floor(start);
    for (uint32_t ms = 0; ms <= 5000; ms += 370) {
        const double d = offsetAt(ms);
        EXPECT_DOUBLE_EQ(d - std::floor(d), frac) << ms << " ms: whole-pixel steps";
    }
    // A name that fits stays centred in its box.
    for (uint32_t ms : {0u, 1300u, 2500u}) {
        mmxslotlisttest::slotListTick.store(100000 + ms);
        const auto canvas = drawRow(shortRow);
        ASSERT_NE(canvas->find("FLT1 Resonance"), nullptr);
        EXPECT_EQ(canvas->find("FLT1 Resonance")->rect.left, slotRects(shortRow).target.left);
    }
}

TEST_F(CModMatrixSlotListDrawTest, AVoiceModulatingTheStrengthDrawsTheThinModulatedBar)
{
    const int32_t row = rowOfSlot(0);
    const CRect in = inner(row);
    const double centre = (in.left + in.right) / 2, cy = (in.top + in.bottom) / 2;
    // The probe is at 0.4 of the way to the right edge, just inside a bar that ends at 0.5. The
    // later one at 0.6 lies just outside, so together they bracket the end.
    const double x = centre + 0.4 * (in.right - centre);
    const CColor modulated = layout().target_strength_value_modulated.fill;
    auto isModulated = [&](const CColor& c) { return colourDistance(c, modulated) < 40; };
    EXPECT_FALSE(isModulated(drawRow(row)->at(x, cy))) << "no voice moves it";
    storeRelaxed(slot(0)->strengthModulation[7], 0.5f);
    const auto canvas = drawRow(row);
    EXPECT_TRUE(isModulated(canvas->at(x, cy))) << "strength 0 moved half way up by a voice at 0.5";
    EXPECT_FALSE(isModulated(canvas->at(x, cy - 3))) << "2 pixels high";
    EXPECT_FALSE(isModulated(canvas->at(centre + 0.6 * (in.right - centre), cy)));
    // The first modulation is cleared before the offset is set, so the bar left of the centre can
    // only come from the second buffer.
    storeRelaxed(slot(0)->strengthModulation[7], 0.0f);
    storeRelaxed(slot(0)->strengthOffset[3], -0.5f);
    EXPECT_TRUE(isModulated(drawRow(row)->at(centre - 0.4 * (centre - in.left), cy))) << "the additive buffer";
}

TEST_F(CModMatrixSlotListDrawTest, TheShapeBoxShowsTheCurveAndTheOpenEditorsGlyph)
{
    const int32_t row = rowOfSlot(0);
    const CRect shape = slotRects(row).shape;
    const double n = layout().target_lag.inset;
    const CRect area(shape.left + n, shape.top + n, shape.right - n, shape.bottom - n);
    const CColor ink = Merra::getSkinFile()->kDisplayTextColor;
    // The default straight line rises from bottom left to top right.
    const auto line = drawRow(row);
    auto inkNear = [&](const mmxslotlisttest::TextNotingRowCanvas& c, double x, double y) {
        return colourDistance(c.at(x, y), ink) < 120;
    };
    EXPECT_TRUE(inkNear(*line, area.left + area.getWidth() / 2, area.top + area.getHeight() / 2 - 0.5));
    // The rising line never comes near the top left corner. Ink there would mean a filled box or a
    // falling line, which the probe in the middle could not tell apart.
    EXPECT_FALSE(inkNear(*line, area.left + 3, area.top + 2));
    // The row number alone does not change the heights. The layout has to be recalculated before
    // the row is measured or drawn.
    model().shapeEditorRow = row;
    list()->recalculateLayout(false);
    EXPECT_EQ(rowHeight(row), list()->getViewSize().getHeight()) << "the open row fills the list";
    const auto open = drawRow(row);
    int inked = 0;
    for (int x = int(area.left); x < int(area.right); ++x)
        for (int y = int(area.top); y < int(area.bottom); ++y)
            inked += inkNear(*open, x, y);
    // Only the amount of ink is counted, so the glyph may change its form without breaking the
    // test.
    EXPECT_GT(inked, 8) << "the glyph in the display text colour";
    const CRect& editor = model().shapeEditor->getViewSize();
    // The editor begins 2 pixels below the part of the row that keeps the normal height, so the
    // slot's own boxes stay visible above it.
    EXPECT_EQ(editor.top, std::trunc(model().dbGetDefaultRowHeight(list())) + 2);
    EXPECT_EQ(editor.right, rowWidth() - 10);
    std::set<uint32_t> editorColours;
    for (int x = int(editor.left); x < int(editor.right); x += 2)
        for (int y = int(editor.top); y < int(editor.bottom); y += 2) {
            const CColor c = open->at(x, y);
            // The three components are packed into one number so that the set counts distinct
            // colours. A flat background with a frame would give too few to pass.
            editorColours.insert(uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue);
        }
    EXPECT_GT(editorColours.size(), 3u) << "the shape editor draws its grid and curve in the open row";
    model().shapeEditorRow = -1;
    list()->recalculateLayout(false);
}

TEST_F(CModMatrixSlotListDrawTest, ASourceRowShowsHowManySlotsItsGroupHolds)
{
    // The number beside a source counts the routes it feeds; it is no place in the list, so two
    // sources of one route each both read "#1".
    const auto lfo = drawRow(0);
    EXPECT_NE(lfo->find("#2"), nullptr) << "LFO 1 feeds two slots";
    const auto velocity = drawRow(3);
    EXPECT_NE(velocity->find("#1"), nullptr) << "velocity feeds one";
    // The new slot joins the velocity group below its source row, so that source is still row 3
    // after the rebuild.
    setSlots({{4, "MMX_MIDI_VELO", "FLT_ 2_Cutoff"}});
    model().updateRows(true);
    list()->recalculateLayout(false);
    EXPECT_NE(drawRow(3)->find("#2"), nullptr) << "a second route of velocity";
}

}  // namespace
