// The filter-type menu: the groups and their order from the filter-type table, the +0.02
// reading of the type, wheel steps by type index, and one host edit per choice.
#include "source/editor/panels/CFilterTypeSelector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "PanelFixtures.h"
#include "source/engine/parameters/CQuorvelParam.h"

namespace filtertypeselectortest {

// A null menu gives an empty list, so a group that is missing fails the comparison of titles
// instead of crashing the test.
std::vector<std::string> titlesOf(Merra::COptionMenu* menu)
{
    std::vector<std::string> titles;
    for (int32_t i = 0; menu && i < menu->getNbEntries(); ++i)
        titles.emplace_back(menu->getEntry(i)->getTitle());
    return titles;
}

// Returns the submenu of the first top-level entry with exactly this title, or null when no title
// matches. Callers that use the pointer directly depend on the group being there.
Merra::COptionMenu* groupOf(CFilterTypeSelector& menu, const char* name)
{
    for (int32_t i = 0; i < menu.getNbEntries(); ++i)
        if (std::string(menu.getEntry(i)->getTitle()) == name)
            return menu.getEntry(i)->getSubmenu();
    return nullptr;
}

// Walks every group to its end and keeps the last checked entry it meets. Null means that no entry
// in any submenu is checked, which the test of an unknown type relies on.
Merra::CMenuItem* checkedLeaf(CFilterTypeSelector& menu)
{
    Merra::CMenuItem* found = nullptr;
    for (int32_t i = 0; i < menu.getNbEntries(); ++i)
        if (Merra::COptionMenu* sub = menu.getEntry(i)->getSubmenu())
            for (int32_t j = 0; j < sub->getNbEntries(); ++j)
                if (sub->getEntry(j)->isChecked())
                    found = sub->getEntry(j);
    return found;
}

TEST(CFilterTypeSelector, GroupsFollowTheOrderKeysWithCombKeyBetweenCombAndTrashRate)
{
    // The parameter lives on the stack and the menu is given its address, so the menu is released
    // with forget before the function ends.
    paneltest::TypeRangeParameter type;
    auto* menu = new CFilterTypeSelector(Merra::CRect(0, 0, 96, 20), nullptr, &type);
    EXPECT_EQ(titlesOf(menu), (std::vector<std::string>{"LowPass", "HighPass", "BandPass", "BandStop", "Special"}));
    EXPECT_EQ(titlesOf(groupOf(*menu, "Special")),
              (std::vector<std::string>{"ANA PEAK", "ANA Peak-Phase", "COMB", "COMB KEY", "TRASH RATE", "TRASH FM",
                                        "TRASH RING", "Talk BP6", "Talk BS6", "KDR TALKBOX"}));
    struct Group {
        const char* name;
        size_t count;
        int32_t firstTag;
        int32_t lastTag;
    };
    // The first four groups cover tags 0 to 37 without a gap. Special spans 38 to 46, which is
    // nine numbers, yet has ten entries: the extra one is tag 47, placed inside the group and so
    // not seen as its first or last tag.
    for (const Group& g : {Group{"LowPass", 12, 0, 11}, Group{"HighPass", 10, 12, 21}, Group{"BandPass", 8, 22, 29},
                           Group{"BandStop", 8, 30, 37}, Group{"Special", 10, 38, 46}}) {
        SCOPED_TRACE(g.name);
        Merra::COptionMenu* sub = groupOf(*menu, g.name);
        ASSERT_NE(sub, nullptr);
        ASSERT_EQ(size_t(sub->getNbEntries()), g.count);
        EXPECT_EQ(sub->getEntry(0)->getTag(), g.firstTag);
        EXPECT_EQ(sub->getEntry(sub->getNbEntries() - 1)->getTag(), g.lastTag);
    }
    // Row and tag differ here: row 3 carries tag 47, while the group's last row carries 46. Code
    // that needs the type must therefore read the tag and not count rows.
    EXPECT_EQ(groupOf(*menu, "Special")->getEntry(3)->getTag(), 47);
    EXPECT_STREQ(menu->getText(), "OnePole LP6") << "the type at construction";
    menu->forget();
}

TEST(CFilterTypeSelector, TheTypeIsReadWithTwoHundredthsOfRoundingAndAnUnknownOneChangesNothing)
{
    paneltest::TypeRangeParameter type;
    auto* menu = new CFilterTypeSelector(Merra::CRect(0, 0, 96, 20), nullptr, &type);
    struct Row {
        double plain;
        const char* text;
        int32_t checkedTag;
    };
    // The values sit on both sides of the rounding limit. 46.99 + 0.02 = 47.01 reads as 47, 46.97
    // + 0.02 = 46.99 still reads as 46, and 0.98 + 0.02 reaches 1. COMB comes last because the
    // check after the loop expects its text to remain.
    for (const Row& row : {Row{46.99, "COMB KEY", 47}, Row{46.97, "KDR TALKBOX", 46}, Row{0.98, "NEX LP12", 1},
                           Row{40.0, "COMB", 40}}) {
        SCOPED_TRACE(row.plain);
        type.setPlain(row.plain);
        menu->updateFromParameter(&type);
        EXPECT_STREQ(menu->getText(), row.text);
        Merra::CMenuItem* checked = checkedLeaf(*menu);
        ASSERT_NE(checked, nullptr);
        EXPECT_EQ(checked->getTag(), row.checkedTag);
    }
    // A type without an entry keeps the previous text but clears the check mark, so text and mark
    // are checked separately.
    type.setPlain(60.0);
    menu->updateFromParameter(&type);
    EXPECT_STREQ(menu->getText(), "COMB") << "no entry carries 60";
    EXPECT_EQ(checkedLeaf(*menu), nullptr);
    menu->forget();
}

TEST(CFilterTypeSelector, TheWheelStepsByTypeIndexAndStopsAtBothEnds)
{
    paneltest::TypeRangeParameter type;
    auto* menu = new CFilterTypeSelector(Merra::CRect(0, 0, 96, 20), nullptr, &type);
    struct Row {
        double from;
        float distance;
        double to;
    };
    // A positive distance lowers the type and a negative one raises it, by as many steps as the
    // distance: 5 with 3.0 gives 2. Steps follow the type number and not the menu order, so 46,
    // the last row of Special, goes up to 47, which is its fourth row. At 0 and 47 the value stays
    // put.
    for (const Row& row : {Row{0, 1.0f, 0}, Row{46, -1.0f, 47}, Row{47, -1.0f, 47}, Row{47, 1.0f, 46}, Row{5, 3.0f, 2}}) {
        SCOPED_TRACE(std::to_string(row.from) + " by " + std::to_string(row.distance));
        type.setPlain(row.from);
        // The wheel event counts as handled even at an end of the range, where the type does not
        // move.
        EXPECT_TRUE(menu->onWheel(Merra::CPoint(4, 4), row.distance, Merra::CButtonState()));
        EXPECT_NEAR(paneltest::plainOf(&type), row.to, 1e-9);
        EXPECT_EQ(type.lastOrigin, 4);
    }
    type.setPlain(47);
    // No updateFromParameter call follows this step, so the new text can only come from the menu's
    // own handling of the wheel.
    menu->onWheel(Merra::CPoint(4, 4), 1.0f, Merra::CButtonState());
    EXPECT_STREQ(menu->getText(), "KDR TALKBOX") << "the menu follows its own wheel step";
    menu->forget();
}

TEST(CFilterTypeSelector, AChoiceIsOneBeginAutomateEndAtTheHostAndOtherListenersOnlyWait)
{
    mixertest::MixerWindow world;
    // The voice filters' types are not automatable; the filter effect binds the menu to one that
    // is, which the host sees.
    paneltest::TypeRangeParameter type;
    // Gives the parameter a host number. The gestures are looked up under the same 7 further down.
    type.hostIndex = 7;
    auto* menu = new CFilterTypeSelector(Merra::CRect(10, 10, 106, 30), world.frame(), &type);
    world.frame()->addView(menu);
    paneltest::TypeRangeParameter unused;
    auto* other = new CFilterTypeSelector(Merra::CRect(0, 0, 10, 10), nullptr, &unused);
    // The menu stays its own listener, and the one passed in is kept as the forward listener. That
    // is why choose is handed menu->getListener() below: the choice has to pass through the menu
    // first.
    menu->setListener(other);
    EXPECT_EQ(menu->getListener(), static_cast<CControlListener*>(menu));
    EXPECT_EQ(menu->getForwardListener(), static_cast<CControlListener*>(other));

    world.host.calls.clear();
    auto* special = dynamic_cast<Merra::CCustomOptionMenu*>(groupOf(*menu, "Special"));
    ASSERT_NE(special, nullptr);
    // Row 3 of Special is COMB KEY, so the parameter must end at its tag, 47, and not at the row
    // number.
    special->choose(3, menu->getListener());
    EXPECT_EQ(world.hostGestures(7), (std::vector<std::string>{"beginEdit", "automate", "endEdit"}));
    EXPECT_NEAR(paneltest::plainOf(&type), 47.0, 1e-9);
    // The write count would show a second write even if it carried the same value, which the check
    // of the plain value cannot.
    EXPECT_EQ(type.writes, 1);
    EXPECT_EQ(type.lastOrigin, 4);
    EXPECT_STREQ(menu->getText(), "COMB KEY");
    // The menu has to leave the frame first. It still refers to other as its forward listener and
    // to type, and type is a local that is destroyed before world and its frame.
    world.frame()->removeView(menu);
    other->forget();
}

}  // namespace filtertypeselectortest
