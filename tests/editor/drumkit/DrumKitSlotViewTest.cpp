// The drum-kit slot views on the oscillator area's "DRUMS" page: drops, selection clicks, linked
// knob drags, the pitch knob's steps, the lock button and the slot menu.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrumKitFixtures.h"
#include "Controls/Merra_ActionButton.h"
#include "Controls/Merra_CDragContainer.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_COptionMenu.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "platform/gui/dnd/DragData.h"
#include "source/editor/drumkit/DrumKitNotifications.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/DisplayCanvas.h"

namespace drumkittest {

namespace {

// One flag for each slot lets a test compare the whole kit at once, and so catch a sample that
// landed in a wrong slot too.
std::vector<bool> slotsWithSamples(CDrumKitModule& kit)
{
    std::vector<bool> out;
    for (int32_t s = 0; s < CDrumKitModule::kNumSlots; ++s)
        out.push_back(kit.hasSample(s));
    return out;
}

// Looks only at the menu's own entries and wants the exact title. An entry with that title but no
// sub-menu is passed over, and the result is null when nothing fits.
Merra::COptionMenu* subMenuTitled(Merra::COptionMenu* menu, const char* title)
{
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        if (Merra::CMenuItem* item = menu->getEntry(i))
            if (item->getSubmenu() && std::string(item->getTitle()) == title)
                return item->getSubmenu();
    return nullptr;
}

// Chooses the entry of the tag in the menu or one of its sub-menus, as a click on it would.
bool chooseSlotMenuTag(Merra::COptionMenu* menu, int32_t tag)
{
    // Searches depth first and stops at the first match. Separators are skipped, and an entry with
    // a sub-menu is only a way into it: its own tag is never compared.
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
        Merra::CMenuItem* item = menu->getEntry(i);
        if (!item || item->isSeparator())
            continue;
        if (Merra::COptionMenu* sub = item->getSubmenu()) {
            if (chooseSlotMenuTag(sub, tag))
                return true;
        } else if (item->getTag() == tag) {
            // The index i counts within the menu that holds the entry, so the choice is made on
            // that menu and not on the outermost one. The cast relies on the slot menu and its
            // sub-menus being CCustomOptionMenu objects.
            static_cast<Merra::CCustomOptionMenu*>(menu)->choose(i, nullptr);
            return true;
        }
    }
    return false;
}

// Checks the top level only, so a title inside a sub-menu does not count.
bool menuHasTitle(Merra::COptionMenu* menu, const char* title)
{
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        if (menu->getEntry(i) && std::string(menu->getEntry(i)->getTitle()) == title)
            return true;
    return false;
}

}  // namespace

TEST_F(DrumKitPageTest, DroppedSamplesLoadFromTheSlotOnwardsAndKitsAreLeftToTheEditor)
{
    // Four files dropped on slot 10 fill upwards: kick goes to 10 and snare to 11, while hat and
    // clap find no slot left and do not wrap round to slot 0.
    gui::MemoryDragData data;
    for (const char* name : {"kick.wav", "snare.wav", "hat.wav", "clap.wav"})
        data.addFile(writeWav(name));
    Merra::CDragContainer drag(&data);
    const int before = log->count(Notify::DrumSamplesChanged);
    ASSERT_TRUE(slot(10)->onDrop(&drag, CPoint(5, 5)));
    std::vector<bool> expected(12, false);
    expected[10] = expected[11] = true;
    EXPECT_EQ(slotsWithSamples(kit()), expected) << "only slots 10 and 11 take files";
    // Two slots were loaded, yet the drop reports the change once.
    EXPECT_EQ(log->count(Notify::DrumSamplesChanged), before + 1);
    EXPECT_EQ(slot(10)->getLabel()->getFontColor().alpha, 255) << "a loaded slot's name is opaque";
    EXPECT_EQ(slot(9)->getLabel()->getFontColor().alpha, 110) << "an empty slot's name is dimmed";

    // The kit file is only a path in the drag data and is never written to the folder. The slot
    // has to decline the drop, keep its state and send no notification.
    gui::MemoryDragData kitData;
    kitData.addFile((folder / "Rock.qvdk").string());
    Merra::CDragContainer kitDrag(&kitData);
    EXPECT_FALSE(slot(3)->onDrop(&kitDrag, CPoint(5, 5))) << "the editor loads kit files";
    EXPECT_FALSE(kit().hasSample(3));
    EXPECT_EQ(log->count(Notify::DrumSamplesChanged), before + 1);
}

TEST_F(DrumKitPageTest, ClicksSelectPlainRangesAndToggles)
{
    // The steps below build on one another, each click starting from the selection the last one
    // left.
    EXPECT_EQ(selection(), std::vector<int32_t>({0})) << "the shown slot starts as the selection";
    EXPECT_TRUE(slot(0)->isSelected());
    click(slotPoint(5));
    EXPECT_EQ(selection(), std::vector<int32_t>({5}));
    clickWith(slotPoint(2), gui::kXShiftMask);
    EXPECT_EQ(selection(), std::vector<int32_t>({2, 3, 4, 5}));
    // The range runs from slot 2, clicked last, and not from slot 5, where the first range began.
    // From 5 it would have been 5 to 8.
    clickWith(slotPoint(8), gui::kXShiftMask);
    EXPECT_EQ(selection(), std::vector<int32_t>({2, 3, 4, 5, 6, 7, 8})) << "2 stays the anchor";
    // A control click on a selected slot takes it out and leaves a gap, so the selection need not
    // be one run.
    clickWith(slotPoint(4), gui::kXControlMask);
    EXPECT_EQ(selection(), std::vector<int32_t>({2, 3, 5, 6, 7, 8}));
    clickWith(slotPoint(11), gui::kXControlMask);
    EXPECT_EQ(selection().back(), 11);
    // Each view's own flag must agree with the panel's list, which is now 2, 3, 5, 6, 7, 8 and 11.
    for (int32_t s = 0; s < 12; ++s)
        EXPECT_EQ(slot(s)->isSelected(), s != 0 && s != 1 && s != 4 && s != 9 && s != 10) << s;
    EXPECT_TRUE(slot(11)->isPrimary());
    EXPECT_FALSE(slot(8)->isPrimary());
    EXPECT_EQ(panel->getRouteView()->getSlot(), 11) << "the routing shows the slot clicked last";
    // Five clicks were made, each changing the shown slot. Further notifications are allowed.
    EXPECT_GE(log->count(Notify::DrumKitSlotChanged), 5);
}

TEST_F(DrumKitPageTest, AVolumeDragOnASelectedSlotMovesEverySelectedSlotFromItsOwnStart)
{
    // Slot 0 is selected from the start. The others are added first and slot 0 is toggled off
    // last, so the selection is never empty on the way.
    clickWith(slotPoint(2), gui::kXControlMask);
    clickWith(slotPoint(5), gui::kXControlMask);
    clickWith(slotPoint(8), gui::kXControlMask);
    clickWith(slotPoint(0), gui::kXControlMask);
    ASSERT_EQ(selection(), std::vector<int32_t>({2, 5, 8}));
    // Parameter 1 of a slot is its volume. The three starts differ so that moving by the same
    // amount can be told from copying the dragged slot's value.
    slotParameter(2, 1)->setNormalized(0.3, 4);
    slotParameter(5, 1)->setNormalized(0.5, 4);
    slotParameter(8, 1)->setNormalized(0.95, 4);
    slotParameter(3, 1)->setNormalized(0.2, 4);
    // The parameters were set behind the views' backs, and this notification has them take up the
    // new values before the drag.
    panel->getFrame()->notify(nullptr, Notify::PresetChanged);
    Merra::CControl* dial = slot(5)->getVolumeDial();
    ASSERT_NE(dial, nullptr);
    dial->setValue(0.5f);
    // Drops the host calls made during the set-up, so that the list holds only those of the drag.
    world->host.calls.clear();
    // 200 GUI units move a knob over its whole range.
    dragBy(centreOf(dial), -20);
    // 20 units up are 20 / 200 = 0.1 of the range: slot 5 goes from 0.5 to 0.6 and slot 2 from 0.3
    // to 0.4. Slot 8 would reach 1.05 and stops at 1.0.
    EXPECT_NEAR(slotParameter(5, 1)->getNormalized(), 0.6, 0.011);
    EXPECT_NEAR(slotParameter(2, 1)->getNormalized(), 0.4, 0.011);
    EXPECT_DOUBLE_EQ(slotParameter(8, 1)->getNormalized(), 1.0) << "held at the top of the range";
    EXPECT_NEAR(slotParameter(3, 1)->getNormalized(), 0.2, 1e-6) << "an unselected slot keeps its value";
    EXPECT_EQ(selection(), std::vector<int32_t>({2, 5, 8})) << "a knob drag leaves the selection";
    std::vector<std::string> kinds;
    // Runs of the same kind are folded into one entry, since the number of calls depends on the
    // selected slots and the motion steps. What remains is the order: edits open, values follow,
    // edits close.
    for (const auto& call : world->host.calls)
        if (kinds.empty() || kinds.back() != call.kind)
            kinds.push_back(call.kind);
    ASSERT_GE(kinds.size(), 3u);
    EXPECT_EQ(kinds.front(), "beginEdit");
    EXPECT_EQ(kinds[1], "automate");
    EXPECT_EQ(kinds.back(), "endEdit");

    // After the release the other slots no longer follow.
    slotParameter(2, 1)->setNormalized(0.3, 4);
    // The dial is moved by code with no mouse button down, and the slot is told of it as after a
    // real change. Slot 2 was put back to 0.3 and must stay there.
    dial->setValue(0.2f);
    dial->valueChanged();
    slot(5)->valueChanged(dial);
    EXPECT_NEAR(slotParameter(2, 1)->getNormalized(), 0.3, 1e-6);
}

TEST_F(DrumKitPageTest, ThePitchKnobStepsBySemitonesAroundACentreDetent)
{
    Merra::CDrumKitPitchDial* pitch = slot(4)->getPitchDial();
    ASSERT_NE(pitch, nullptr);
    // 25 steps span 24 semitones, so one semitone is 1 / 24 of the range and the centre, 0.5, is
    // step 12.
    EXPECT_EQ(pitch->getPitchSteps(), 25);
    struct PitchCase {
        const char* name;
        int dy;
        uint32_t modifiers;
        bool whole;  // lands on a whole semitone
        float expected;  // negative: only "whole" is checked
    };
    // 4 units are 0.02, less than the detent's 0.03, so the knob stays at 0.5. 20 units up give
    // 0.6 - 0.03 = 0.57, times 24 is 13.68, rounded to 14. Downwards 0.4 + 0.03 = 0.43 gives
    // 10.32, rounded to 10. With shift the result 0.52 is 12.48 semitones, so no rounding took
    // place.
    const PitchCase cases[] = {
        {"a small move stays in the detent", -4, 0, true, 0.5f},
        {"20 units up: the detent's 0.03 taken off, then the nearest semitone", -20, 0, true, 14.0f / 24.0f},
        {"20 units down", 20, 0, true, 10.0f / 24.0f},
        {"a fine drag with shift reaches between the steps", -100, gui::kXShiftMask, false, 0.52f},
    };
    for (const PitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Parameter and dial both go back to the centre for each case, as the drag starts from
        // wherever the last one ended.
        slotParameter(4, 0)->setNormalized(0.5, 4);
        pitch->setValue(0.5f);
        dragBy(centreOf(pitch), c.dy, c.modifiers);
        const float v = pitch->getValue();
        EXPECT_NEAR(v, c.expected, 0.002f);
        const float semitones = v * 24.0f;
        // Being close to the expected value is not enough: a stepped drag must sit on a semitone
        // within 0.0001, and the fine drag must not.
        EXPECT_EQ(std::fabs(semitones - std::round(semitones)) < 1e-4f, c.whole) << v;
        EXPECT_NEAR(slotParameter(4, 0)->getNormalized(), v, 1e-5) << "the parameter follows";
    }
}

TEST_F(DrumKitPageTest, LockButtonsAndMenuEntriesSetTheMaskAndEveryButtonFollows)
{
    CQuorvelPreset* preset = core().getPresetHolder();
    preset->setDrumKitState(0);
    // A click with button 3 on the lock leaves this slot unlocked and locks all the others.
    click(centreOf(slot(3)->getLockButton()), 3);
    // Each slot has one bit in the mask, and all twelve together make 4095. Without bit 3, worth
    // 8, that is 4087.
    EXPECT_EQ(preset->drumSlotLockMask, 4087);
    auto locked = [&](int32_t s) { return slot(s)->getLockButton()->getValue() != 0.0f; };
    EXPECT_FALSE(locked(3));
    for (int32_t s : {0, 2, 4, 11})
        EXPECT_TRUE(locked(s)) << s;

    // The lock strips as drawn: an unlocked button differs from a locked one, all alike after "Lock All".
    auto drawnLock = [&](int32_t s) {
        // The button is drawn alone on a canvas of its own and read back from its own rectangle,
        // so the pictures of two slots can be compared although they lie at different places.
        Merra::Merra_ActionButton* button = slot(s)->getLockButton();
        const CRect r = button->getViewSize();
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, int(r.right) + 1, int(r.bottom) + 1);
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        button->draw(canvas->context());
        canvas->finish();
        std::vector<uint32_t> pixels;
        for (int y = int(r.top); y < int(r.bottom); ++y)
            for (int x = int(r.left); x < int(r.right); ++x) {
                const Merra::CColor c = canvas->at(x, y);
                // Packs the three colours into one number and leaves alpha out, so two buttons
                // count as alike when they show the same colours row by row.
                pixels.push_back(uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue);
            }
        return pixels;
    };
    EXPECT_NE(drawnLock(3), drawnLock(4));
    slot(3)->rebuildMenu();
    ASSERT_TRUE(chooseSlotMenuTag(slot(3)->getMenu(), Merra::CDrumKitSlotView::kLockAllTag));
    EXPECT_EQ(preset->drumSlotLockMask, 4095);
    EXPECT_TRUE(locked(3));
    EXPECT_EQ(drawnLock(3), drawnLock(4));
    // Chosen from another slot's menu, as the command reaches all twelve slots wherever it is
    // picked.
    ASSERT_TRUE(chooseSlotMenuTag(slot(7)->getMenu(), Merra::CDrumKitSlotView::kUnlockAllTag));
    EXPECT_EQ(preset->drumSlotLockMask, 0);
    for (int32_t s = 0; s < 12; ++s)
        EXPECT_FALSE(locked(s)) << s;
}

TEST_F(DrumKitPageTest, TheSlotMenuCopiesSwapsAndRemovesSamples)
{
    gui::MemoryDragData data;
    // The length of 4000 frames differs from the helper's default, which lets the copy be
    // recognised further down by its length.
    data.addFile(writeWav("kick.wav", 0.8f, 4000));
    Merra::CDragContainer drag(&data);
    ASSERT_TRUE(slot(3)->onDrop(&drag, CPoint(5, 5)));
    ASSERT_TRUE(kit().hasSample(3));

    Merra::CDrumKitSlotView* view = slot(3);
    view->rebuildMenu();
    Merra::CCustomOptionMenu* menu = view->getMenu();
    for (const char* title : {"Copy sample to", "Swap sample with"}) {
        SCOPED_TRACE(title);
        Merra::COptionMenu* sub = subMenuTitled(menu, title);
        ASSERT_NE(sub, nullptr);
        ASSERT_EQ(sub->getNbEntries(), 12);
        // The list runs from the highest slot down: entry i stands for slot 11 - i, so entry 0 is
        // slot 11 and entry 11 is slot 0.
        EXPECT_STREQ(sub->getEntry(0)->getTitle(), "Slot B (Crash)");
        EXPECT_STREQ(sub->getEntry(11)->getTitle(), "Slot C (Bassdrum)");
        // Slot 3 is entry 11 - 3 = 8, the only one disabled, as a slot cannot copy to or swap with
        // itself.
        for (int32_t i = 0; i < 12; ++i)
            EXPECT_EQ(sub->getEntry(i)->isEnabled(), i != 11 - 3) << sub->getEntry(i)->getTitle();
    }
    EXPECT_FALSE(menuHasTitle(menu, "swap slot samples")) << "one slot selected";

    const int before = log->count(Notify::DrumSamplesChanged);
    // The target slot is added to the base tag, so this picks slot 7 from the copy sub-menu.
    ASSERT_TRUE(chooseSlotMenuTag(menu, Merra::CDrumKitSlotView::kCopyTagBase + 7));
    EXPECT_TRUE(kit().hasSample(7));
    EXPECT_EQ(kit().getSlotLength(7), 4000);
    // Slot 9 is empty, so the swap amounts to a move: slot 9 gets the sample and slot 3 is left
    // with none.
    ASSERT_TRUE(chooseSlotMenuTag(menu, Merra::CDrumKitSlotView::kSwapTagBase + 9));
    EXPECT_FALSE(kit().hasSample(3));
    EXPECT_TRUE(kit().hasSample(9));
    // The copy and the swap report one change each, although the swap touches two slots.
    EXPECT_EQ(log->count(Notify::DrumSamplesChanged), before + 2);

    click(slotPoint(9));
    clickWith(slotPoint(1), gui::kXControlMask);
    // Whether the swap entry is there depends on the selection, so the menu is built again after
    // the clicks.
    slot(9)->rebuildMenu();
    EXPECT_TRUE(menuHasTitle(slot(9)->getMenu(), "swap slot samples"));
    // Takes the two selected slots as the pair, with no target to pick: the sample moves from slot
    // 9 to the empty slot 1.
    ASSERT_TRUE(chooseSlotMenuTag(slot(9)->getMenu(), Merra::CDrumKitSlotView::kSwapSelectedTag));
    EXPECT_TRUE(kit().hasSample(1));
    EXPECT_FALSE(kit().hasSample(9));

    slot(1)->rebuildMenu();
    ASSERT_TRUE(chooseSlotMenuTag(slot(1)->getMenu(), Merra::CDrumKitSlotView::kRemoveSampleTag));
    EXPECT_FALSE(kit().hasSample(1));
    // After the removal the name is dimmed again to the alpha of an empty slot, so the label
    // follows the kit in both directions.
    EXPECT_EQ(slot(1)->getLabel()->getFontColor().alpha, 110);
}

}  // namespace drumkittest
