// The flam menu: its structure from the roll table, a choice through a sub-menu setting the flam
// of every selected event, the text and check marks it then shows, and the velocity bars of its
// roll items on pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "DrumSeqFixtures.h"

namespace {

using drumseqtest::DrumSequencerViews;
using Merra::CColor;
using Merra::CRect;

// Exercises the flam menu through its own entries and reads the result from the events, the shown
// text, the check marks and pixels. The fixture puts three events into the sequencer before the
// views are built, then connects the menu to the grid, which supplies the selection, and to the
// core. A choice runs from a roll sub-menu or the main menu to the flam of the selected events,
// and back into the text and marks. The drawing test compares the menu's item drawing with the
// default one.
class FlamOptionMenu : public DrumSequencerViews {
protected:
    void SetUp() override
    {
        DrumSequencerViews::SetUp();
        // The times ascend, so the tests can address the first two events as cells 0 and 1 of the
        // grid.
        first = sequencer().addEvent(0.0, 2, 1.0f);
        second = sequencer().addEvent(1.0, 5, 0.5f);
        untouched = sequencer().addEvent(2.0, 7, 0.8f);
        buildViews();
        menu = new Merra::CFlamOptionMenu(CRect(740, 310, 840, 330), frame());
        menu->setGrid(grid);
        menu->setCore(&core());
        frame()->addView(menu);
    }
    // Chooses the entry as its pop-up does: the sub-menu's own choice and select callback.
    void chooseInRoll(int32_t hits, const char* title)
    {
        // The sub-menu is cast to the custom menu type to reach choose, which runs the callback
        // that a real pop-up choice would.
        auto* sub = static_cast<Merra::CCustomOptionMenu*>(menu->getRollMenu(hits));
        ASSERT_NE(sub, nullptr);
        for (int32_t i = 0; i < sub->getNbEntries(); ++i)
            if (std::string(sub->getEntry(i)->getTitle()) == title) {
                sub->choose(i, nullptr);
                return;
            }
        // An unknown title fails the test, so a check that nothing changed cannot pass merely
        // because no entry was chosen.
        ADD_FAILURE() << "no entry " << title;
    }
    std::vector<std::string> checkedTitles(Merra::COptionMenu* m)
    {
        // Titles are collected in entry order, so comparing with a one-element list also proves
        // that no other entry is checked.
        std::vector<std::string> out;
        for (int32_t i = 0; i < m->getNbEntries(); ++i)
            if (m->getEntry(i)->isChecked())
                out.emplace_back(m->getEntry(i)->getTitle());
        return out;
    }

    // These point at the events returned by the sequencer, so a flam set through the menu can be
    // read here directly.
    DrumSeqEvent* first = nullptr;
    DrumSeqEvent* second = nullptr;
    DrumSeqEvent* untouched = nullptr;
    Merra::CFlamOptionMenu* menu = nullptr;
};

TEST_F(FlamOptionMenu, ListsOffTheReversesAndOneRollMenuPerHitCount)
{
    // The pop-up's title, then the closed menu's text.
    std::vector<std::string> titles;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        titles.push_back(std::string(menu->getEntry(i)->getTitleText()) + "|" + menu->getEntry(i)->getTitle());
    // The parentheses around the vector keep the commas inside its braces from splitting the
    // macro's arguments.
    EXPECT_EQ(titles, (std::vector<std::string>{"Off|Off", "Reverse Sample, |Rev.Smpl",
                                                 "Reverse Sample, end sync|Rev.EndS", "ROLL 2|ROLL 2", "ROLL 3|ROLL 3",
                                                 "ROLL 4|ROLL 4", "ROLL 5|ROLL 5", "ROLL 6|ROLL 6", "ROLL 7|ROLL 7",
                                                 "ROLL 8|ROLL 8"}));
    for (const auto& group : Merra::CFlamOptionMenu::kRollGroups) {
        SCOPED_TRACE(group.hits);
        Merra::COptionMenu* sub = menu->getRollMenu(group.hits);
        // The count is asserted, not just expected, because the loop below fetches entries by
        // index.
        ASSERT_EQ(sub->getNbEntries(), group.count);
        for (int32_t i = 0; i < group.count; ++i) {
            const int32_t pattern = group.patterns[size_t(i)];
            // The tag is the pattern number that becomes an event's flam, so it has to match the
            // table whatever the entry's position.
            EXPECT_EQ(sub->getEntry(i)->getTag(), pattern);
            EXPECT_EQ(std::string(sub->getEntry(i)->getTitle()), CDrumKitSequencer::getFlamName(pattern));
            EXPECT_EQ(CDrumKitSequencer::getFlamRecord(pattern).hits, group.hits) << pattern;
        }
    }
    // The trailing blank is part of the name, and a lookup by exact title has to include it.
    EXPECT_EQ(std::string(menu->getRollMenu(3)->getEntry(5)->getTitle()), "3 middle neg ") << "its blank kept";
}

TEST_F(FlamOptionMenu, ChoosingThreeInSetsFlamTwelveOnTheSelectedEventsAndChecksItsRoll)
{
    // Selection lives in the grid's cells, so it is set there and not on the events.
    grid->getCells()[0].selected = true;
    grid->getCells()[1].selected = true;
    chooseInRoll(3, "3 in");
    // The entry "3 in" carries pattern 12, and both selected events take it while the unselected
    // one stays at 0.
    EXPECT_EQ(first->flam, 12);
    EXPECT_EQ(second->flam, 12);
    EXPECT_EQ(untouched->flam, 0);
    EXPECT_EQ(std::string(menu->getDisplayText()), "3 in");
    // A roll is marked on two levels: its group in the main menu and the entry itself in the
    // sub-menu.
    EXPECT_EQ(checkedTitles(menu), std::vector<std::string>{"ROLL 3"});
    EXPECT_EQ(checkedTitles(menu->getRollMenu(3)), std::vector<std::string>{"3 in"});

    // Off from the main menu moves the check mark to itself.
    menu->choose(0, nullptr);
    EXPECT_EQ(first->flam, 0);
    EXPECT_EQ(second->flam, 0);
    EXPECT_EQ(std::string(menu->getDisplayText()), "Off");
    EXPECT_EQ(checkedTitles(menu), std::vector<std::string>{"Off"});
}

TEST_F(FlamOptionMenu, ShowsTheEntryOfEachFlamValue)
{
    struct Row {
        int32_t flam;
        const char* shown;
        const char* checked;
    };
    // For a roll the text names the pattern but the main menu checks its group, so flam 47 shows
    // "8 swell" and checks "ROLL 8". The rows run on one menu, so each step also proves that the
    // previous mark was cleared.
    for (const Row& row : {Row{0, "Off", "Off"}, Row{-1, "Rev.Smpl", "Rev.Smpl"}, Row{-2, "Rev.EndS", "Rev.EndS"},
                           Row{47, "8 swell", "ROLL 8"}, Row{1, "2 default", "ROLL 2"}}) {
        SCOPED_TRACE(row.flam);
        EXPECT_TRUE(menu->setCurrentByTag(row.flam));
        // Selecting by tag comes first, then the text is refreshed from the new current entry.
        menu->updateDisplayText();
        EXPECT_EQ(std::string(menu->getDisplayText()), row.shown);
        EXPECT_EQ(checkedTitles(menu), std::vector<std::string>{row.checked});
    }
    // A value that no entry carries is reported by the return value.
    EXPECT_FALSE(menu->setCurrentByTag(99));
}

TEST_F(FlamOptionMenu, WithoutAGridOrCoreAChoiceChangesNothing)
{
    // The event stays selected throughout, so the missing grid or core is what keeps its flam at
    // 0.
    grid->getCells()[0].selected = true;
    menu->setGrid(nullptr);
    chooseInRoll(4, "4 human");
    EXPECT_EQ(first->flam, 0);
    // The grid is put back first, so that the second half tests the missing core alone.
    menu->setGrid(grid);
    menu->setCore(nullptr);
    chooseInRoll(4, "4 human");
    EXPECT_EQ(first->flam, 0);
}

TEST_F(FlamOptionMenu, RollItemsDrawTheirVelocityShapeAtTheRightEdge)
{
    const CRect item(0, 0, 200, 20);
    // Per 3-pixel column left of the right edge, the pixels the menu's drawing darkens beyond the
    // default item drawing.
    const auto darkPixels = [&](Merra::CMenuItem* entry, bool withBars) {
        displaytest::AggCanvas canvas(220, 24);
        canvas.paint(CColor(255, 255, 255, 255));
        if (withBars)
            menu->drawItem(canvas.context(), item, entry, 0, menu);
        else
            menu->Merra::CDefaultCustomHandler::drawItem(canvas.context(), item, entry, 0, menu);
        // The qualified call above bypasses the menu's own override and gives the plain item as a
        // reference.
        std::vector<int> counts;
        for (int i = 0; i < 8; ++i) {
            // Column i is read at x = 174 + 3 * i, so the eight samples run from 174 to 195,
            // inside the item's right edge at 200.
            int n = 0;
            for (int y = 0; y < 20; ++y)
                n += brightness(canvas.at(200 - 26 + 3 * i, y)) < 3 * 128 ? 1 : 0;
            counts.push_back(n);
        }
        return counts;
    };
    const auto barHeights = [&](Merra::CMenuItem* entry) {
        // Subtracting the plain drawing cancels title text that reaches into these columns: 7 dark
        // pixels with bars and 2 without leave a bar of 5.
        std::vector<int> with = darkPixels(entry, true), without = darkPixels(entry, false);
        for (size_t i = 0; i < with.size(); ++i)
            with[i] -= without[i];
        return with;
    };
    Merra::COptionMenu* roll8 = menu->getRollMenu(8);
    Merra::CMenuItem* swell = roll8->getEntry(8);
    ASSERT_EQ(std::string(swell->getTitle()), "8 swell");
    const std::vector<int> bars = barHeights(swell);
    for (int i = 1; i < 8; ++i)
        EXPECT_GT(bars[size_t(i)], bars[size_t(i - 1)]) << "bar " << i << " rises";
    // Together with the strict rise checked above, a first bar over 0 means that all eight bars
    // are drawn.
    EXPECT_GT(bars[0], 0);
    // Parentheses give eight zeros; braces would make a list of the two values 8 and 0.
    const std::vector<int> none(8, 0);
    EXPECT_EQ(barHeights(menu->getEntry(0)), none) << "Off";
    EXPECT_EQ(barHeights(menu->getEntry(1)), none) << "reverse";
}

}  // namespace
