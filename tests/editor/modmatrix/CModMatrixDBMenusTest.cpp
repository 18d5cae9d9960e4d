// The source and target menus of the modulation-matrix list's cells, popped up through the fake
// pop-up: what they offer, check and refuse, and what a choice does to the matrix and the undo
// history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModMatrixPageFixtures.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/CUndoManager.h"

namespace {

using mmxpagetest::MatrixPage;
using mmxpagetest::popupText;

// Drives popupCellMenu directly, with the chooser of the fake pop-up picking an entry by its path
// of titles. The menus that were shown stay in the chooser, so a test can inspect them after the
// call.
class CModMatrixDBMenusTest : public MatrixPage {
protected:
    // Opens a cell's menu as the list's clicks do, choosing the entry at the titles.
    void pop(int32_t mode, int32_t column, int32_t row, std::vector<std::string> choice,
             mod_source_t* rowSource = nullptr)
    {
        // An empty path chooses nothing, which acts as dismissing the menu.
        popups.chooser->path = std::move(choice);
        model().menuMode = mode;
        model().menuSource = rowSource;
        // Row -1 stands for a menu that belongs to no row. It is passed on as it is, but a cell
        // rectangle needs a real row, so the position is taken from row 0.
        model().popupCellMenu(column, row, list()->getCellBounds(std::max(row, 0), 0), list());
    }
    // The first target of a two-part group ("OSC 1|...") and that group.
    const mod_target_t* oscillatorTarget(std::string& groupName)
    {
        for (int32_t g = 0; g < matrix().getNumTargetGroups(); ++g) {
            const ModGroup* group = matrix().getTargetGroup(g);
            // rfind with position 0 can match at the start alone, so this tests for a prefix. The
            // group also needs a second target, and a null group is passed over.
            if (group && group->name.rfind("OSC 1|", 0) == 0 && matrix().getTargetGroupSize(g) > 1) {
                groupName = group->name;
                return matrix().getGroupTarget(g, 0);
            }
        }
        return nullptr;
    }
    int32_t countDisabled(const std::vector<gui::PopupItem>& items)
    {
        int32_t n = 0;
        // An entry counts once, whether it is disabled, grayed or both, and the recursion adds
        // those in submenus at any depth.
        for (const gui::PopupItem& item : items)
            n += (item.disabled || item.grayed ? 1 : 0) + countDisabled(item.subItems);
        return n;
    }
};

TEST_F(CModMatrixDBMenusTest, ASlotsTargetMenuChecksItsTwoLevelPathAndRefusesForbiddenTargets)
{
    std::string groupName;
    const mod_target_t* target = oscillatorTarget(groupName);
    ASSERT_NE(target, nullptr) << "the core registers oscillator targets under \"OSC %i|%s\"";
    setSlots({{0, "MMX_LFO_1", target->name}});
    build();
    ASSERT_EQ(rows(), "MMX_LFO_1, MMX_LFO_1#0");
    pop(kMMXMenuDefault, 1, 1, {});
    // The group name is cut at the bar: the part before it titles the top-level submenu and the
    // rest titles the submenu inside it. The target's display name is the entry below both.
    const std::string top = groupName.substr(0, groupName.find('|'));
    const std::string second = groupName.substr(groupName.find('|') + 1);
    const gui::PopupItem* topItem = popups.chooser->find({top});
    ASSERT_NE(topItem, nullptr) << top;
    EXPECT_TRUE(topItem->checked);
    const gui::PopupItem* child = popups.chooser->find({top, second});
    ASSERT_NE(child, nullptr) << second;
    EXPECT_TRUE(child->checked);
    const gui::PopupItem* entry = popups.chooser->find({top, second, target->displayName.c_str()});
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->checked);
    // The slot cannot modulate its own strength: that entry is refused.
    const mod_target_t* own = matrix().getSlot(0)->strengthTarget;
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(isModRouteAllowed(matrix().getSlot(0), matrix().getSlot(0)->source, own));
    // The count covers the whole tree, because the refused entry may sit in a submenu. The call
    // above has confirmed that the route to the slot's own strength is not allowed.
    EXPECT_GE(countDisabled(popups.chooser->shown.back().items), 1);
    EXPECT_NE(popups.chooser->find({"---"}), nullptr) << "a slot row offers the empty target";
    EXPECT_EQ(matrix().getSlot(0)->target, target) << "dismissed: nothing changes";
}

TEST_F(CModMatrixDBMenusTest, ChoosingNoTargetRecordsAnUndoStepAndRemovesTheSlotRow)
{
    setSlots({{0, "MMX_LFO_1", "FLT_ 1_Cutoff"}});
    build();
    CUndoManager& undo = *core().getUndoManager();
    undo.clear();
    pop(kMMXMenuDefault, 1, 1, {"---"});
    EXPECT_EQ(matrix().getSlot(0)->target, nullptr);
    // The empty target clears the source too. That is what removes the row, because a slot that
    // has a source but no target would still be listed.
    EXPECT_EQ(matrix().getSlot(0)->source, nullptr);
    EXPECT_EQ(rows(), "") << "the slot left the list";
    ASSERT_EQ(undo.getStepCount(), 1);
    const char* name = nullptr;
    undo.getStepName(undo.getCurrentIndex(), &name);
    EXPECT_STREQ(name, "Mod Matrix target changed");
    undo.undoToStep(undo.getCurrentIndex());
    ASSERT_NE(matrix().getSlot(0)->target, nullptr);
    EXPECT_STREQ(matrix().getSlot(0)->target->name, "FLT_ 1_Cutoff") << "undo restores the target";
}

TEST_F(CModMatrixDBMenusTest, ASourceRowsTargetMenuHasNoEmptyTargetAndReusesItsTargetlessSlot)
{
    setSlots({{0, "MMX_LFO_1", "FLT_ 1_Cutoff"}, {1, "MMX_LFO_1", nullptr}});
    build();
    mod_source_t* lfo = source("MMX_LFO_1");
    std::string groupName;
    // Despite its name, cut2 holds an oscillator target here. It differs from the target of slot
    // 0, so finding it in slot 1 proves that the choice was applied there.
    const mod_target_t* cut2 = oscillatorTarget(groupName);
    ASSERT_NE(cut2, nullptr);
    const std::vector<std::string> path = {groupName.substr(0, groupName.find('|')),
                                           groupName.substr(groupName.find('|') + 1), cut2->displayName.c_str()};
    ASSERT_FALSE(path.empty());
    const int32_t slots = matrix().getNumSlots();
    pop(kMMXMenuAddTarget, 1, 0, path, lfo);
    EXPECT_EQ(popups.chooser->find({"---"}), nullptr);
    // This menu belongs to a source row and not to a slot, so there is no slot whose own strength
    // would have to be refused.
    EXPECT_EQ(countDisabled(popups.chooser->shown.back().items), 0);
    // Slot 1 already has this source and no target, so it takes the choice. The count of slots has
    // to stay the same for that to be a reuse.
    EXPECT_EQ(matrix().getNumSlots(), slots) << "no new slot";
    EXPECT_EQ(matrix().getSlot(1)->target, cut2) << "the slot without a target took it";
    EXPECT_EQ(matrix().getSlot(1)->source, lfo);
}

TEST_F(CModMatrixDBMenusTest, ASourceGroupOfThirtyMembersShowsColumnsOf24And6)
{
    // The sources are registered with the addresses of these values, so the array is static and
    // outlives the test body.
    static float values[30] = {};
    for (int i = 0; i < 30; ++i) {
        const std::string name = "TST_MANY_" + std::to_string(i);
        matrix().registerSource(createModSource(nullptr, name.c_str(), name.c_str(), &values[i], nullptr, 0, i, nullptr),
                                "MANY");
    }
    matrix().refreshActiveFlags();
    build();
    // Column 0 with row -1 opens the source menu without a row, the one for adding a new source.
    pop(kMMXMenuDefault, 0, -1, {});
    const gui::PopupItem* many = popups.chooser->find({"MANY"});
    ASSERT_NE(many, nullptr);
    ASSERT_EQ(many->subItems.size(), 30u);
    std::vector<size_t> breaks;
    for (size_t i = 0; i < many->subItems.size(); ++i)
        if (many->subItems[i].columnBreak)
            breaks.push_back(i);
    // The break flag sits on the entry that starts a new column. Entries 0 to 23 fill the first
    // column, and entry 24 opens the second with the remaining six, 24 to 29.
    EXPECT_EQ(breaks, std::vector<size_t>{24});
    EXPECT_EQ(popups.chooser->find({"---"}), nullptr) << "\"ADD NEW SOURCE\" offers no top-level entries";
}

TEST_F(CModMatrixDBMenusTest, TwoGroupsSharingAFirstPartGiveOneSubmenuWithTwoChildren)
{
    // Static for the same reason: the registered targets keep pointing at these values.
    static float values[2] = {};
    matrix().registerTarget(createModTarget(nullptr, "TST_BUS_A", "Bus A Mix", &values[0], nullptr, -1, 0, nullptr),
                            "TESTBUS|Slot 1-Delay");
    matrix().registerTarget(createModTarget(nullptr, "TST_BUS_B", "Bus B Mix", &values[1], nullptr, -1, 0, nullptr),
                            "TESTBUS|Slot 2-Reverb");
    matrix().refreshActiveFlags();
    setSlots({{0, "MMX_LFO_1", "FLT_ 1_Cutoff"}});
    build();
    pop(kMMXMenuDefault, 1, 1, {"TESTBUS", "Slot 2-Reverb", "Bus B Mix"});
    // The titles are counted and not just looked up, because find would succeed just as well if
    // each group had made a TESTBUS submenu of its own.
    int32_t tops = 0;
    for (const gui::PopupItem& item : popups.chooser->shown.back().items)
        tops += popupText(item) == "TESTBUS" ? 1 : 0;
    EXPECT_EQ(tops, 1);
    const gui::PopupItem* bus = popups.chooser->find({"TESTBUS"});
    ASSERT_NE(bus, nullptr);
    ASSERT_EQ(bus->subItems.size(), 2u);
    EXPECT_EQ(popupText(bus->subItems[0]), "Slot 1-Delay");
    EXPECT_EQ(popupText(bus->subItems[1]), "Slot 2-Reverb");
    ASSERT_NE(matrix().getSlot(0)->target, nullptr);
    // Choosing through the second child checks that an entry in a merged submenu still leads to
    // the target of its own group.
    EXPECT_STREQ(matrix().getSlot(0)->target->name, "TST_BUS_B") << "the child's entry was applied";
}

TEST_F(CModMatrixDBMenusTest, ASourceRowsSourceMenuMovesTheWholeGroupOrClearsIt)
{
    setSlots({{0, "MMX_LFO_1", "FLT_ 1_Cutoff"}, {1, "MMX_LFO_1", "FLT_ 2_Cutoff"}});
    build();
    mod_source_t* lfo = source("MMX_LFO_1");
    // The row is a header, so the choice applies to the source passed along as menuSource, and
    // with it to both slots that use it.
    pop(kMMXMenuChangeSource, 0, 0, {"---"}, lfo);
    ASSERT_NE(popups.chooser->find({"---"}), nullptr) << "the source row's menu ends with the group-0 entries";
    EXPECT_EQ(matrix().getSlot(0)->source, nullptr);
    EXPECT_EQ(matrix().getSlot(1)->source, nullptr);
    EXPECT_EQ(rows(), "") << "the group left the list";
}

}  // namespace
