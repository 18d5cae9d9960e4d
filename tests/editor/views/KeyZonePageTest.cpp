// The key-zone page: its layout over the active oscillators, the rows' band and names, rows
// selected together taking one row's key edits, and each drag as one "Keyzone edit" undo step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "KeyZoneFixtures.h"
#include "source/editor/CUndoHandler.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CUndoManager.h"
#include "support/DisplayCanvas.h"

namespace keyzonepagetest {

using keyzonetest::KeyZonePageInWindow;
using Merra::CMidiKeyRangeView;
using Merra::CPoint;
using Merra::CRect;

// With n active oscillators the drum row starts at n * h, the strip at (n + 1) * h, and the
// container is (n + 1) * h + 50 high. The fixture's row(8) is the drum row; 0 to 7 are the
// oscillators.
TEST_F(KeyZonePageInWindow, TheDrumRowAndKeyTrackStripFollowTheActiveOscillatorRows)
{
    build(0);
    const int32_t h = page->rowHeight;
    ASSERT_GT(h, 0);
    EXPECT_EQ(page->getContainerSize().getHeight(), h + 50) << "no oscillator: the drum row and the strip";
    EXPECT_EQ(row(8)->getViewSize().top, 0);
    EXPECT_EQ(page->keytrackView->getViewSize().top, h);
    EXPECT_EQ(page->keytrackView->getViewSize().getHeight(), 50);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_FALSE(row(i)->isVisible()) << i;

    CModuleKeeper& keeper = engine.keeper();
    // The page is not notified by hand here: it has to follow the keeper's changes on its own.
    while (keeper.countActiveModules(4) < 4)
        ASSERT_NE(keeper.activateFirstInactive(4), nullptr);
    EXPECT_TRUE(row(3)->isVisible());
    EXPECT_FALSE(row(4)->isVisible());
    EXPECT_EQ(row(8)->getViewSize().top, 4 * h);

    // Four to five: every row reloads, row 4 shows, the drum row and the strip move down.
    core().setKeyZoneLow(0, 24);
    ASSERT_NE(keeper.activateFirstInactive(4), nullptr);
    EXPECT_TRUE(row(4)->isVisible());
    EXPECT_EQ(row(0)->keyRange->keyLow, 24) << "reloaded";
    EXPECT_EQ(row(8)->getViewSize().top, 5 * h);
    EXPECT_EQ(page->keytrackView->getViewSize().top, 6 * h);
    EXPECT_EQ(page->getContainerSize().getHeight(), 6 * h + 50);

    // Five to four only hides the row.
    core().setKeyZoneLow(0, 48);
    // The second argument is a zero-based index, so this removes the last of the five oscillators.
    keeper.deactivateModule(4, 4);
    EXPECT_FALSE(row(4)->isVisible());
    EXPECT_EQ(row(8)->getViewSize().top, 4 * h);
    EXPECT_EQ(row(0)->keyRange->keyLow, 24) << "not reloaded";
}

// The band's ink in a corner no child covers.
int bandInk(Merra::CGenertorKeyZoneRow* row)
{
    // Only the row's background is drawn, over opaque black, so the red read back is the band's
    // own contribution: 255 * 15 / 255 = 15 with a band and 0 without.
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 40, 40);
    canvas->paint(Merra::CColor(0, 0, 0, 255));
    row->drawBackgroundRect(canvas->context(), CRect(0, 0, 40, 40));
    canvas->finish();
    return canvas->at(20, 20).red;
}

// The band goes by position among the shown rows, not by row index. The drum row sits right behind
// the active oscillators, so with three of them it is at position 3 and banded, and with two at
// position 2 and plain.
TEST_F(KeyZonePageInWindow, OddPositionsGetTheBandAndTheRowsAreNamedAfterTheirOscillators)
{
    build(3);
    // Setting the name in the preset holder does not announce it here; the notification that
    // follows makes the labels read it. Both PresetChanged and OSCNameChanged must have that
    // effect.
    core().getPresetHolder()->setOscName(1, "SUB BASS");
    frame->notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(bandInk(row(0)), 0);
    EXPECT_NEAR(bandInk(row(1)), 15, 2) << "(255, 255, 255, 15) over black";
    EXPECT_EQ(bandInk(row(2)), 0);
    EXPECT_NEAR(bandInk(row(8)), 15, 2) << "the drum row at position 3";
    engine.keeper().deactivateModule(4, 2);
    EXPECT_EQ(bandInk(row(8)), 0) << "and at position 2";

    EXPECT_STREQ(row(8)->label->getText(), "Drums");
    EXPECT_STREQ(row(1)->label->getText(), "SUB BASS");
    core().getPresetHolder()->setOscName(1, "LEAD");
    frame->notify(nullptr, Notify::OSCNameChanged);
    EXPECT_STREQ(row(1)->label->getText(), "LEAD");
    EXPECT_STREQ(row(8)->label->getText(), "Drums") << "the drum label keeps its name";

    // The name reads from bottom to top: its ink is taller than wide.
    Merra::CRotatedLabel* label = row(1)->label;
    const CRect r = label->getViewSize();
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, int(r.right) + 2, int(r.bottom) + 2);
    canvas->paint(Merra::CColor(0, 0, 0, 255));
    label->draw(canvas->context());
    canvas->finish();
    // The box starts inside out, so the first inked pixel sets all four sides. A label without ink
    // leaves right at -1 and left at 1 << 20, which the assertion below catches before the sizes
    // are compared.
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    for (int y = 0; y < canvas->height; ++y)
        for (int x = 0; x < canvas->width; ++x)
            if (canvas->at(x, y).red > 60) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left) << "the label inks";
    EXPECT_GT(bottom - top, 2 * (right - left));
}

// A copy adds exactly one listener to the keeper, and giving up its reference must remove it
// again. Otherwise the keeper would go on calling a destroyed view.
TEST_F(KeyZonePageInWindow, APageCopyListensToTheKeeperOnItsOwnAndAnswersItsClass)
{
    build(1);
    const size_t listeners = engine.keeper().getListeners().size();
    Merra::CView* copy = page->newCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isTypeOf("CKeyZoneView"));
    EXPECT_TRUE(copy->isTypeOf("CScrollView"));
    EXPECT_STREQ(copy->getClassName(), "CKeyZoneView");
    EXPECT_EQ(engine.keeper().getListeners().size(), listeners + 1);
    copy->forget();
    EXPECT_EQ(engine.keeper().getListeners().size(), listeners) << "and leaves the keeper with its life";
    EXPECT_TRUE(row(0)->isTypeOf("CGenertorKeyZoneRow"));
    EXPECT_TRUE(row(0)->keyRange->isTypeOf("CControl"));
    EXPECT_STREQ(row(0)->velocity->getClassName(), "CVelocityZoneView");
}

// Gives each oscillator row its own low key and fade key, 30 and 40 for row 0 up to 33 and 43 for
// row 3, so a copied value can be told from one that was there before.
class KeyZoneSelection : public KeyZonePageInWindow {
protected:
    void SetUp() override
    {
        KeyZonePageInWindow::SetUp();
        // Four rows and the drum row fit the page without scrolling.
        build(4);
        for (int32_t i = 0; i < 4; ++i) {
            core().setKeyZoneLow(i, 30 + i);
            core().setKeyZoneFadeLow(i, 40 + i);
        }
        // The rows must take over the new values before a test drags, because dragLowKey finds the
        // handle from the view's own keyLow.
        frame->notify(nullptr, Notify::PresetChanged);
    }
    // A click on the row's name label, which edits nothing.
    void clickRow(int32_t index, bool shift)
    {
        // A row is a container: the point is in its own coordinates.
        const CPoint at = inWindow(row(index), CPoint(5, 10));
        // Shift is given both as the fake window's pointer state and in the event masks, so the
        // two agree. The pointer is reset afterwards so that shift does not leak into the next
        // click.
        window.fake->setPointer(int(at.x), int(at.y), shift ? gui::kXShiftMask : 0);
        const uint32_t modifiers = shift ? gui::kXShiftMask : 0;
        send(gui::RawInput::kButtonPress, at, modifiers, 1);
        // As in X11, a release carries the state from just before it, so the button's own mask is
        // still set.
        send(gui::RawInput::kButtonRelease, at, modifiers | gui::kXButton1Mask, 1);
        window.fake->setPointer(0, 0, 0);
    }
    // The row's low key dragged by keys; a press without shift selects the row alone.
    void dragLowKey(int32_t index, int32_t by, bool shift = false)
    {
        CMidiKeyRangeView* keys = row(index)->keyRange;
        const uint32_t modifiers = shift ? gui::kXShiftMask : 0;
        window.fake->setPointer(0, 0, modifiers);
        // Both points lie in the lower half of the bar, keyPoint's default, where the key handles
        // are; the upper half would grab a fade handle instead.
        drag(keys, {keyPoint(keys, keys->keyLow), keyPoint(keys, keys->keyLow + by)}, 1, modifiers);
        window.fake->setPointer(0, 0, 0);
    }
};

TEST_F(KeyZoneSelection, AKeyEditInOneSelectedRowIsCopiedToEverySelectedOscillatorRow)
{
    clickRow(0, false);
    clickRow(3, true);
    EXPECT_TRUE(row(0)->selected);
    EXPECT_TRUE(row(3)->selected);
    // Row 3 goes from 33 to 40 and its fade key moves along from 43 to 50. Row 0 receives these
    // same values, not the offset, which would have taken it from 30 to 37. Shift stays held
    // because a plain press would reduce the selection to row 3.
    dragLowKey(3, 7, true);
    EXPECT_EQ(row(3)->keyRange->keyLow, 40);
    EXPECT_EQ(row(3)->keyRange->fadeLow, 50);
    EXPECT_EQ(row(0)->keyRange->keyLow, 40) << "copied";
    EXPECT_EQ(row(0)->keyRange->fadeLow, 50);
    EXPECT_EQ(core().getKeyZoneLow(0), 40) << "both slots reach the engine";
    EXPECT_EQ(core().getKeyZoneFadeLow(0), 50);
    EXPECT_EQ(core().getKeyZoneLow(3), 40);
    EXPECT_EQ(core().getKeyZoneLow(2), 32) << "a row not selected is left alone";

    clickRow(2, false);
    EXPECT_TRUE(row(2)->selected);
    EXPECT_FALSE(row(0)->selected);
    EXPECT_FALSE(row(3)->selected);

    // The drum row edits only the drum kit's keys and takes no copies.
    core().setDrumKitKeyLow(20);
    core().setDrumKitKeyHigh(90);
    frame->notify(nullptr, Notify::PresetChanged);
    // Shift keeps row 2 selected beside the drum row. Without a second selected row, the checks
    // for missing copies would prove nothing.
    clickRow(8, true);
    dragLowKey(8, 5, true);
    EXPECT_EQ(core().getDrumKitKeyLow(), 25);
    EXPECT_EQ(core().getKeyZoneLow(2), 32) << "the drum row's edit copies nothing";
    dragLowKey(2, 2, true);
    EXPECT_EQ(row(8)->keyRange->keyLow, 25) << "and receives nothing";
    EXPECT_EQ(core().getDrumKitKeyLow(), 25);
}

// A drag sends a press, two motions and a release, yet must leave one step. That step covers the
// fade key too: 31 and 41 become 35 and 45, and both return on undo.
TEST_F(KeyZoneSelection, EachDragIsOneKeyzoneEditStepThatUndoesAndRedoesEveryZone)
{
    CUndoManager* undo = core().getUndoManager();
    undo->clear();
    clickRow(1, false);
    EXPECT_EQ(undo->getStepCount(), 0) << "a press and release without change";
    dragLowKey(1, 4);
    ASSERT_EQ(undo->getStepCount(), 1);
    const char* name = nullptr;
    undo->getStepName(0, &name);
    EXPECT_STREQ(name, "Keyzone edit");
    EXPECT_EQ(core().getKeyZoneLow(1), 35);

    // undoToStep also undoes the step it names, so passing the current index takes back just the
    // latest edit.
    undo->undoToStep(undo->getCurrentIndex());
    EXPECT_EQ(core().getKeyZoneLow(1), 31);
    EXPECT_EQ(core().getKeyZoneFadeLow(1), 41);
    frame->notify(nullptr, Notify::PresetChanged);  // the editor passes the step's message on
    EXPECT_EQ(row(1)->keyRange->keyLow, 31);
    undo->applyStep(0);
    EXPECT_EQ(core().getKeyZoneLow(1), 35);
    EXPECT_EQ(core().getKeyZoneFadeLow(1), 45);
}

TEST(KeyZoneUndo, AStepReadBackFromASpillFileAppliesAndACutPayloadChangesNothing)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CUndoHandler* handler = core.getUndoHandler();
    CUndoManager* undo = core.getUndoManager();
    undo->clear();
    // The record's before part is a snapshot of the current zones. The test calls this twice,
    // around the edits, and uses the second snapshot as the after state.
    KeyZoneUndoRecord* before = handler->beginKeyzoneEdit();
    ASSERT_NE(before, nullptr);
    const int32_t oldHigh = core.getKeyZoneHigh(6);
    core.setKeyZoneHigh(6, 70);
    core.setVelocityZoneFadeLow(6, 55);
    core.setDrumKitKeyHigh(77);
    KeyZoneUndoRecord* after = handler->beginKeyzoneEdit();
    // A payload large enough for a spill file, the record at its start.
    const int32_t large = CUndoManager::kSpillThreshold + 1;
    auto* payload = static_cast<uint8_t*>(CUndoManager::allocBuffer(handler, large));
    KeyZoneUndoRecord record = {};
    // Both snapshots are joined into one record and copied into the payload before they are freed.
    // The payload itself is handed to createStep and not freed here.
    record.before = before->before;
    record.after = after->before;
    std::memcpy(payload, &record, sizeof(record));
    CUndoHandler::freeKeyzoneRecord(before);
    CUndoHandler::freeKeyzoneRecord(after);
    undo_step_t* step = CUndoManager::createStep(handler, kUndoKeyzoneEdit, payload, large, "Keyzone edit");
    ASSERT_NE(step, nullptr);
    ASSERT_FALSE(undo->getTempFolder().empty()) << "large steps go to the spill folder";
    EXPECT_TRUE(step->spilled);
    // The core already holds the edited values when the step is created, so the test undoes first
    // and only then redoes; redoing at once would change nothing visible.
    undo->undoToStep(0);
    EXPECT_EQ(core.getKeyZoneHigh(6), oldHigh);
    EXPECT_NE(core.getDrumKitKeyHigh(), 77);
    undo->applyStep(0);
    EXPECT_EQ(core.getKeyZoneHigh(6), 70) << "redone from the payload read back";
    EXPECT_EQ(core.getVelocityZoneFadeLow(6), 55);
    EXPECT_EQ(core.getDrumKitKeyHigh(), 77);

    // A payload shorter than the record is not read.
    auto* cut = static_cast<uint8_t*>(CUndoManager::allocBuffer(handler, 100));
    // The filler differs from the 70 and 77 now in the core, so any zone taken from this payload
    // would show up in the checks below.
    std::memset(cut, 0x7F, 100);
    ASSERT_NE(CUndoManager::createStep(handler, kUndoKeyzoneEdit, cut, 100, "Keyzone edit"), nullptr);
    undo->undoToStep(undo->getCurrentIndex());
    // Undoing moved the current index back by one, so the cut step is now at index + 1. Neither
    // direction may alter the zones.
    undo->applyStep(undo->getCurrentIndex() + 1);
    EXPECT_EQ(core.getKeyZoneHigh(6), 70);
    EXPECT_EQ(core.getDrumKitKeyHigh(), 77);
}

}  // namespace keyzonepagetest
