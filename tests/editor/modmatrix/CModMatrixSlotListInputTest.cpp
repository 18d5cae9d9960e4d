// The slot list's mouse through the fake window system: the strength press (quick click applied
// after 180 ms, held click at the release, double click to the text edit, dead zone, drags,
// shift, middle click), typing, the lag drag's hint, menus on release, dragging a source out by
// its handle and dropping it onto a slot's strength, and many clicks in a row.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "SlotListFixtures.h"
#include "support/FakeTextField.h"
#include "platform/gui/textfield/TextField.h"
#include "source/editor/modmatrix/CModMatrixDB.h"
#include "source/editor/modmatrix/CModMatrixShapeEditor.h"
#include "source/engine/CoreNotifications.h"
#include "source/editor/EditorNotifications.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRelaxed.h"

namespace {

using Merra::CPoint;
using Merra::CRect;
using mmxslotlisttest::SlotList;

constexpr uint32_t kReturn = 0x0D;
constexpr uint32_t kShiftMask = 0x1;  // X state: shift held

class CModMatrixSlotListInputTest : public SlotList {
protected:
    void SetUp() override
    {
        SlotList::SetUp();
        setSlots({{0, "MMX_LFO_1", "FLT_ 1_Cutoff"}, {1, "MMX_MIDI_VELO", "FLT_ 1_Resonance"}});
        source("MMX_LFO_1")->guiSortIndex = 1;
        source("MMX_MIDI_VELO")->guiSortIndex = 2;
        matrix().setSlotStrength(0, 0.25f);
        build();
        editortest::paintOnce(*frame);
        row = rowOfSlot(0);
        ASSERT_EQ(row, 1);
    }
    // A point in the strength box at the fraction of its width.
    CPoint inStrength(double fraction)
    {
        const CRect s = slotRects(row).strength;
        return windowPoint(row, s.left + fraction * s.getWidth(), (s.top + s.bottom) / 2);
    }
    CPoint centreOf(int32_t r, const CRect& box) { return windowPoint(r, (box.left + box.right) / 2, (box.top + box.bottom) / 2); }

    int32_t row = -1;
};

TEST_F(CModMatrixSlotListInputTest, AQuickClickLandsAfter180MsAndAHeldOneAtTheRelease)
{
    const double width = slotRects(row).strength.getWidth();
    // Quick: pressed and released within 50 ms.
    press(inStrength(0.75));
    advance(50);
    release(inStrength(0.75));
    EXPECT_FLOAT_EQ(strength(0), 0.25f) << "not at the release";
    advance(130);
    settleDeferred();
    EXPECT_NEAR(strength(0), 0.5f, 2.0 / width);
    // The job's value is announced on the GUI thread at the next idle pass.
    const int before = strengthMessages();
    frame->notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_EQ(strengthMessages(), before + 1);

    // Held 300 ms: at once at the release.
    press(inStrength(0.25));
    advance(300);
    release(inStrength(0.25));
    EXPECT_NEAR(strength(0), -0.5f, 2.0 / width);
    EXPECT_EQ(strengthMessages(), before + 2);
}

TEST_F(CModMatrixSlotListInputTest, ADoubleClickKeepsTheValueAndOpensTheEditWithThePercentText)
{
    auto fields = std::make_unique<gui::FakeTextFields>();
    gui::FakeTextFields* typed = fields.get();
    gui::installTextFieldMaker(std::move(fields));
    press(inStrength(0.9));
    advance(40);
    release(inStrength(0.9), 1, 0, 40);
    advance(40);
    press(inStrength(0.9), 1, 0, 60);
    release(inStrength(0.9), 1, 0, 40);
    advance(400);
    settleDeferred();
    EXPECT_FLOAT_EQ(strength(0), 0.25f) << "the first click's value is cancelled";
    ASSERT_NE(typed->last(), nullptr);
    EXPECT_EQ(typed->last()->text(), u"25.00");
    typed->loseFocus();
    gui::installTextFieldMaker(nullptr);
}

TEST_F(CModMatrixSlotListInputTest, DragsHaveADeadZoneSweepTwoPerWidthAndShiftIsTenTimesFinerWithoutAJump)
{
    const double width = slotRects(row).strength.getWidth();
    // 2 pixels change nothing.
    const int messages = strengthMessages();
    press(inStrength(0.625));
    move(CPoint(inStrength(0.625).x + 2, inStrength(0.625).y));
    EXPECT_FLOAT_EQ(strength(0), 0.25f);
    EXPECT_EQ(strengthMessages(), messages);
    release(CPoint(inStrength(0.625).x + 2, inStrength(0.625).y));
    advance(400);
    settleDeferred();

    // A whole width from -1.
    matrix().setSlotStrength(0, -1.0f);
    const CPoint start = inStrength(0.1);
    press(start);
    move(CPoint(start.x + 10, start.y));
    move(CPoint(start.x + width, start.y));
    EXPECT_NEAR(strength(0), 1.0f, 1e-4) << "the whole width sweeps the whole range";
    release(CPoint(start.x + width, start.y));

    // Shift in mid-drag: no jump, then a tenth of the speed.
    matrix().setSlotStrength(0, 0.0f);
    press(start);
    move(CPoint(start.x + 20, start.y));
    const float before = strength(0);
    EXPECT_NEAR(before, 2.0 * 20 / width, 1e-4);
    move(CPoint(start.x + 21, start.y), gui::kXButton1Mask | kShiftMask);
    EXPECT_NEAR(strength(0), before + 2.0 / width, 1e-4) << "continues from where it was";
    move(CPoint(start.x + 31, start.y), gui::kXButton1Mask | kShiftMask);
    EXPECT_NEAR(strength(0), before + 2.0 / width + 2.0 * 10 / (10 * width), 1e-4);
    release(CPoint(start.x + 31, start.y), 1, kShiftMask);
    EXPECT_GT(strengthMessages(), messages + 3);

    // The middle button resets.
    press(inStrength(0.3), 2);
    release(inStrength(0.3), 2);
    EXPECT_FLOAT_EQ(strength(0), 0.0f);
}

TEST_F(CModMatrixSlotListInputTest, TypedStrengthsArePercentLimitedAndTextWithoutANumberChangesNothing)
{
    auto fields = std::make_unique<gui::FakeTextFields>();
    gui::FakeTextFields* typed = fields.get();
    gui::installTextFieldMaker(std::move(fields));
    struct Case {
        const char* text;
        float expected;
    };
    for (const Case& c : {Case{"50", 0.5f}, Case{"50,0", 0.5f}, Case{"250", 1.0f}, Case{"-300", -1.0f},
                          Case{"abc", 0.25f}}) {
        SCOPED_TRACE(c.text);
        matrix().setSlotStrength(0, 0.25f);
        list()->beginTextEditing(row, 0, "25.00");
        ASSERT_NE(typed->last(), nullptr);
        typed->last()->select(0, 5);
        ASSERT_TRUE(typed->type(c.text));
        const int messages = strengthMessages();
        ASSERT_TRUE(typed->press(kReturn));
        EXPECT_FLOAT_EQ(strength(0), c.expected);
        EXPECT_EQ(strengthMessages(), messages + (c.expected != 0.25f ? 1 : 0));
    }
    // The edit stands over the strength box, 3 pixels taller on each side.
    const CPoint topLeft = windowPoint(row, slotRects(row).strength.left, slotRects(row).strength.top);
    Merra::Merra_TextEdit* control = list()->getTextEditControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->getViewSize().left, topLeft.x);
    EXPECT_EQ(control->getViewSize().top, topLeft.y - 3);
    EXPECT_EQ(control->getViewSize().getHeight(), slotRects(row).strength.getHeight() + 6);
    gui::installTextFieldMaker(nullptr);
}

TEST_F(CModMatrixSlotListInputTest, MenusOpenOnlyAtTheReleaseOverTheTargetBoxAndTheLagDragShowsItsHint)
{
    const CPoint target = centreOf(row, slotRects(row).target);
    press(target);
    EXPECT_TRUE(popups.chooser->shown.empty()) << "nothing at the press";
    release(target);
    EXPECT_EQ(popups.chooser->shown.size(), 1u);
    // Let go elsewhere: no menu, and the power button under the release is not switched.
    press(target);
    release(centreOf(row, slotRects(row).power));
    EXPECT_EQ(popups.chooser->shown.size(), 1u);
    EXPECT_NE(slot(0)->state, 0);

    const CPoint lag = centreOf(row, slotRects(row).lag);
    press(lag);
    move(CPoint(lag.x, lag.y - 100));
    char expected[32];
    std::snprintf(expected, sizeof(expected), "LAG: %i", int(slot(0)->inertia * 100.0f));
    EXPECT_GT(slot(0)->inertia, 0.2f);
    ASSERT_FALSE(editor.hints.empty());
    EXPECT_EQ(editor.hints.back(), expected);
    release(CPoint(lag.x, lag.y - 100));
}

TEST_F(CModMatrixSlotListInputTest, AHandlePressWithoutMovementArmsNothingAndADragDropsOntoASlotsStrength)
{
    const int32_t sourceRow = 2;  // MMX_MIDI_VELO
    ASSERT_EQ(model().rowModel.rows[sourceRow].kind, kMMXSourceRow);
    ASSERT_GT(model().sourceHandleRects.size(), size_t(sourceRow));
    const CRect handle = model().sourceHandleRects[sourceRow];
    const CPoint grip = windowPoint(sourceRow, handle.left + 5, (handle.top + handle.bottom) / 2);
    const int32_t slots = matrix().getNumSlots();
    auto routesToSlotStrength = [&] {
        int n = 0;
        for (int32_t i = 0; i < matrix().getNumSlots(); ++i)
            if (slot(i)->source == source("MMX_MIDI_VELO") && slot(i)->target == slot(0)->strengthTarget)
                ++n;
        return n;
    };
    // Pressed and let go in place, then moved about and a click elsewhere: no drag, no route.
    press(grip);
    release(grip);
    EXPECT_FALSE(model().sourceDragArmed);
    const CPoint elsewhere = windowPoint(row, rowWidth() - 2, 3);
    move(centreOf(row, slotRects(row).strength), 0);
    move(elsewhere, 0);
    press(elsewhere);
    move(centreOf(row, slotRects(row).strength));
    release(centreOf(row, slotRects(row).strength));
    EXPECT_EQ(model().sourceDrag, nullptr);
    EXPECT_EQ(routesToSlotStrength(), 0);
    EXPECT_EQ(matrix().getNumSlots(), slots);

    // A real drag: over the slot row its strength box is marked, the drop routes the source there.
    press(grip);
    move(CPoint(grip.x + 10, grip.y + 3));
    ASSERT_NE(model().sourceDrag, nullptr);
    const CPoint over = centreOf(row, slotRects(row).strength);
    move(over);
    EXPECT_EQ(model().dropRow, row);
    {
        const auto canvas = drawRow(row);
        const CRect s = slotRects(row).strength;
        const Merra::CColor p = canvas->at(s.left + 3, s.top + 2);
        EXPECT_GT(p.red, 95) << "white at alpha 100 over the box";
    }
    release(over);
    EXPECT_EQ(model().sourceDrag, nullptr);
    EXPECT_EQ(model().dropRow, -1);
    EXPECT_EQ(routesToSlotStrength(), 1);
    int32_t added = -1;
    for (int32_t i = 0; i < matrix().getNumSlots(); ++i)
        if (slot(i)->target == slot(0)->strengthTarget)
            added = i;
    ASSERT_GE(added, 0);
    EXPECT_EQ(model().highlightRow, rowOfSlot(added)) << "the new row flashes";
}

TEST_F(CModMatrixSlotListInputTest, ClicksSwitchSlotsModesAndSourcesAndOpenTheShapeRow)
{
    // Slot row: power and mode toggle, each with its hint.
    const int mode = slot(0)->mode;
    press(centreOf(row, slotRects(row).mode));
    release(centreOf(row, slotRects(row).mode));
    EXPECT_EQ(slot(0)->mode, mode ? 0 : 1);
    EXPECT_EQ(editor.hints.back(), slot(0)->mode ? "MODE: ADDITIVE" : "MODE: PERCENT");
    press(centreOf(row, slotRects(row).power));
    release(centreOf(row, slotRects(row).power));
    EXPECT_EQ(slot(0)->state, 0);
    EXPECT_EQ(editor.hints.back(), "ENABLE SLOT");

    // The shape box opens the slot's editor in a row as tall as the list, and closes it again.
    press(centreOf(row, slotRects(row).shape));
    release(centreOf(row, slotRects(row).shape));
    EXPECT_EQ(model().shapeEditorRow, row);
    EXPECT_EQ(model().shapeEditor->getShownShape(), slot(0)->shape) << "the editor shows the slot's own shape";
    EXPECT_EQ(rowHeight(row), list()->getViewSize().getHeight());
    press(centreOf(row, slotRects(row).shape));
    release(centreOf(row, slotRects(row).shape));
    EXPECT_EQ(model().shapeEditorRow, -1);
    EXPECT_TRUE(model().shapeEditor->showsDefaultShape());
    EXPECT_EQ(rowHeight(row), model().dbGetDefaultRowHeight(list()));

    // Source row: its power switches the group, its triangle folds it.
    const int32_t velocityRow = 2;
    mod_source_t* velocity = source("MMX_MIDI_VELO");
    press(centreOf(velocityRow, sourceRects(velocityRow).power));
    release(centreOf(velocityRow, sourceRects(velocityRow).power));
    EXPECT_FALSE(matrix().isSourceEnabled(velocity));
    const size_t rowsBefore = model().rowModel.rows.size();
    press(centreOf(velocityRow, sourceRects(velocityRow).triangle));
    release(centreOf(velocityRow, sourceRects(velocityRow).triangle));
    EXPECT_EQ(model().rowModel.rows.size(), rowsBefore - 1) << "its slot row folded away";
}

TEST_F(CModMatrixSlotListInputTest, TheIdlePassRepaintsTheListOnlyWhenWhatItShowsChanged)
{
    editortest::paintOnce(*frame);
    frame->notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_FALSE(list()->isDirty()) << "nothing changed since the last paint";
    matrix().setSlotStrength(0, -0.75f);  // as a deferred click or the host would
    frame->notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_TRUE(list()->isDirty());
    editortest::paintOnce(*frame);
    storeRelaxed(slot(0)->strengthModulation[1], 0.3f);
    frame->notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_TRUE(list()->isDirty());
    editortest::paintOnce(*frame);
    frame->notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_FALSE(list()->isDirty()) << "the modulation stands still";
    storeRelaxed(slot(0)->strengthModulation[1], 0.35f);
    frame->notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_TRUE(list()->isDirty()) << "the modulation moved";
}

TEST_F(CModMatrixSlotListInputTest, TwoHundredQuickAndDoubleClicksThenClosingWithAClickPending)
{
    for (int i = 0; i < 100; ++i) {
        press(inStrength(0.2 + 0.005 * i), 1, 0, 700);
        advance(10);
        release(inStrength(0.2 + 0.005 * i), 1, 0, 10);
        press(inStrength(0.2 + 0.005 * i), 1, 0, 30);
        release(inStrength(0.2 + 0.005 * i), 1, 0, 10);
        advance(5);
        if (i % 10 == 0)
            frame->notify(nullptr, Notify::kOnEditorIdle);
    }
    if (list()->isEditing())
        list()->looseFocus();
    EXPECT_FLOAT_EQ(strength(0), 0.25f) << "every first click was cancelled by its double click";
    // A quick click still pending while the page goes.
    press(inStrength(0.9));
    release(inStrength(0.9), 1, 0, 10);
    ASSERT_TRUE(model().deferredStrengthPending.load());
    frame->removeView(page, true);
    page = nullptr;
    model_list = nullptr;
    EXPECT_NEAR(strength(0), 0.8f, 0.03f) << "the pending click lands as the page closes";
}

}  // namespace
