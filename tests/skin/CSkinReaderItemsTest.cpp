// Skin items: the rule every kind follows (presence by prefix, references, sub-keys, the value
// cache) and the slider, browser, font, tab and shape items.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "SkinItemTestSupport.h"
#include "source/skin/CSkinReader.h"

namespace skinitemstest {

using namespace skintest;
using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using Merra::CSkinReader;

// The found flag and the record, as one text.
template <typename Record>
std::string outcome(bool found, const Record& record)
{
    return std::string(found ? "found " : "missing ") + itemText(record);
}

struct ItemCase {
    const char* name;
    std::string skin;
    // Reads from the reader; gives what came out and what should have.
    std::function<std::pair<std::string, std::string>(CSkinReader&)> run;
};

const ItemCase kItemCases[] = {
    {"ALongerKeyThatBeginsWithTheItemKeyMakesItPresentWithItsDefaults", "K2.pos=(1,2),(3,4)\n",
     [](CSkinReader& reader) {
         MiniSlider slider = getterMiniSlider();
         const bool found = reader.readMiniSlider("K", slider);
         MiniSlider cached;
         const bool held = reader.getCache().lookupRecord("K", "minislider", cached);
         return std::pair(outcome(found, slider) + (held ? " cached " + itemText(cached) : " not cached"),
                          outcome(true, getterMiniSlider()) + " cached " + itemText(getterMiniSlider()));
     }},
    {"TheItemKeysOwnLineAloneMakesItPresent", "K=anything\n",
     [](CSkinReader& reader) {
         FxSlider slider = getterFxSlider();
         const bool found = reader.readFxSlider("K", slider);
         return std::pair(outcome(found, slider), outcome(true, getterFxSlider()));
     }},
    {"AMissingItemLeavesTheRecordAndCachesNothing", "other.pos=(1,2),(3,4)\n",
     [](CSkinReader& reader) {
         MiniSlider slider;
         slider.pos = CRect(9, 9, 9, 9);
         const bool found = reader.readMiniSlider("K", slider);
         MiniSlider expected;
         expected.pos = CRect(9, 9, 9, 9);
         return std::pair(outcome(found, slider) + " cache size " + std::to_string(reader.getCache().size()),
                          outcome(false, expected) + " cache size 0");
     }},
    {"AReferenceComesFirstAndTheItemsOwnSubKeysOverride",
     "J.pos=(1,2),(3,4)\nJ.fill=(1,1,1,1)\nJ.frame=(2,2,2,2)\nK=@J\nK.fill=(5,5,5,5)\n",
     [](CSkinReader& reader) {
         Shape shape = getterShape();
         const bool found = reader.readShapeInfo("K", shape);
         Shape expected = getterShape();
         expected.pos = CRect(1, 2, 4, 6);
         expected.frame = CColor(2, 2, 2, 2);
         expected.fill = CColor(5, 5, 5, 5);
         expected.font = getterFont();
         Shape cachedJ;
         Shape cachedK;
         const bool bothCached = reader.getCache().lookupRecord("J", "shapeinfo", cachedJ) &&
                                 reader.getCache().lookupRecord("K", "shapeinfo", cachedK);
         return std::pair(outcome(found, shape) + (bothCached ? " J and K cached, J fill " + colourText(cachedJ.fill) : ""),
                          outcome(true, expected) + " J and K cached, J fill " + colourText(CColor(1, 1, 1, 1)));
     }},
    {"AReferenceToAnAbsentItemAddsNothing", "K=@J\nK.color=(1,2,3,4)\n",
     [](CSkinReader& reader) {
         MiniSlider slider = getterMiniSlider();
         const bool found = reader.readMiniSlider("K", slider);
         MiniSlider expected = getterMiniSlider();
         expected.color = CColor(1, 2, 3, 4);
         return std::pair(outcome(found, slider), outcome(true, expected));
     }},
    {"TwoReferencesApplyInListOrderThenTheOwnSubKeys",
     "J1.pos=(1,1),(1,1)\nJ1.bg_color=(1,1,1,1)\nJ2.bg_color=(2,2,2,2)\nJ2.bar_color=(2,2,2,2)\n"
     "K=@J1\nK.bar_color=(3,3,3,3)\nK=@J2\n",
     [](CSkinReader& reader) {
         FxSlider slider = getterFxSlider();
         const bool found = reader.readFxSlider("K", slider);
         FxSlider expected = getterFxSlider();
         expected.pos = CRect(1, 1, 2, 2);
         expected.bg_color = CColor(2, 2, 2, 2);
         expected.bar_color = CColor(3, 3, 3, 3);
         return std::pair(outcome(found, slider), outcome(true, expected));
     }},
    {"AReferencedItemAlreadyCachedReplacesWhatAnEarlierReferenceSet",
     "J1.bg_color=(1,1,1,1)\nJ1.pos=(1,1),(1,1)\nJ2.bar_color=(2,2,2,2)\nK=@J1\nK=@J2\n",
     [](CSkinReader& reader) {
         FxSlider zero;
         EXPECT_TRUE(reader.readFxSlider("J2", zero));  // cached with zero colours but its bar
         FxSlider slider = getterFxSlider();
         const bool found = reader.readFxSlider("K", slider);
         FxSlider expected;
         expected.bar_color = CColor(2, 2, 2, 2);
         return std::pair(outcome(found, slider), outcome(true, expected));
     }},
    {"OnlyTheItemKeysOwnEntriesRefer", "J.pos=(1,1),(1,1)\nK.x=@J\nK.color=(1,2,3,4)\n",
     [](CSkinReader& reader) {
         MiniSlider slider = getterMiniSlider();
         const bool found = reader.readMiniSlider("K", slider);
         MiniSlider expected = getterMiniSlider();
         expected.color = CColor(1, 2, 3, 4);
         return std::pair(outcome(found, slider), outcome(true, expected));
     }},
    {"TheFirstOfTwoEqualSubKeysWins", "K.pos=(1,1),(1,1)\nK.pos=(2,2),(2,2)\n",
     [](CSkinReader& reader) {
         MiniSlider slider = getterMiniSlider();
         reader.readMiniSlider("K", slider);
         return std::pair(rectText(slider.pos), rectText(CRect(1, 1, 2, 2)));
     }},
    {"ASubKeyAmongKeysThatSortAroundIt", "K.pos!=(9,9),(9,9)\nK.po=(8,8),(8,8)\nK.pos.x=3\nK.pos=(1,1),(1,1)\nK.pos=(7,7),(7,7)\n",
     [](CSkinReader& reader) {
         MiniSlider slider = getterMiniSlider();
         reader.readMiniSlider("K", slider);
         return std::pair(rectText(slider.pos), rectText(CRect(1, 1, 2, 2)));
     }},
    {"ARectangleWithOnePairIsAPointSizedRectangle", "K.pos=(5,6)\n",
     [](CSkinReader& reader) {
         MiniSlider slider = getterMiniSlider();
         reader.readMiniSlider("K", slider);
         return std::pair(rectText(slider.pos), rectText(CRect(5, 6, 5, 6)));
     }},
    {"ARectangleWithoutNumbersReplacesTheStartWithZeros", "K.pos=none\n",
     [](CSkinReader& reader) {
         MiniSlider slider;
         slider.pos = CRect(1, 2, 3, 4);
         reader.readMiniSlider("K", slider);
         return std::pair(rectText(slider.pos), rectText(CRect()));
     }},
    {"ASubKeyPresentOnlyThroughALongerKeyIsReadFromEmptyText", "J.pos=(1,2),(3,4)\nK=@J\nK.pos2=(7,7),(7,7)\n",
     [](CSkinReader& reader) {
         MiniSlider slider = getterMiniSlider();
         slider.pos = CRect(9, 9, 9, 9);
         reader.readMiniSlider("K", slider);
         return std::pair(rectText(slider.pos), rectText(CRect()));
     }},
    {"AGridRectangleLeavesThePosition", "K.grid.pos=(1,2),(3,4)\n",
     [](CSkinReader& reader) {
         FxSlider slider = getterFxSlider();
         slider.pos = CRect(9, 9, 9, 9);
         reader.readFxSlider("K", slider);
         return std::pair(rectText(slider.pos) + rectText(slider.grid_pos), rectText(CRect(9, 9, 9, 9)) + rectText(CRect(1, 2, 4, 6)));
     }},
    {"ColourSubKeysMayNameAnotherColourKey", "accent=(7,8,9,10)\nK.color=@accent\n",
     [](CSkinReader& reader) {
         MiniSlider slider = getterMiniSlider();
         reader.readMiniSlider("K", slider);
         return std::pair(colourText(slider.color), colourText(CColor(7, 8, 9, 10)));
     }},
    {"AFontSizeWithAFractionIsCut", "F.size=12.5\nF.face=2\nF.color=(1,2,3,4)\n",
     [](CSkinReader& reader) {
         Font font;
         const bool found = reader.readFont("F", font);
         return std::pair(outcome(found, font), outcome(true, Font{CColor(1, 2, 3, 4), 12.0f, 2}));
     }},
    {"AFontReadResetsTheRecordEvenWhenTheFontIsMissing", "other=1\n",
     [](CSkinReader& reader) {
         Font font{CColor(1, 1, 1, 1), 30.0f, 5};
         const bool found = reader.readFont("F", font);
         return std::pair(outcome(found, font), outcome(false, getterFont()));
     }},
    {"AFontThatRefersToAnotherStartsFromTheReset", "G.size=20\nG.face=3\nF=@G\nF.face=1\n",
     [](CSkinReader& reader) {
         Font font{CColor(1, 1, 1, 1), 30.0f, 5};
         reader.readFont("F", font);
         return std::pair(itemText(font), itemText(Font{kWhite, 20.0f, 1}));
     }},
    {"ABrowserFontFromItsSizeAlone", "B.pos=(1,2),(3,4)\nB.font.size=14\n",
     [](CSkinReader& reader) {
         Browser browser;
         const bool found = reader.readBrowserInfo("B", browser);
         Browser expected;
         expected.pos = CRect(1, 2, 4, 6);
         expected.font = Font{kWhite, 14.0f, 0};
         return std::pair(outcome(found, browser), outcome(true, expected));
     }},
    {"ABrowserWithoutFontKeysKeepsItsZeroFont", "B.pos=(1,2),(3,4)\nB.left_icon_path=\"editor/l.png\"\n",
     [](CSkinReader& reader) {
         Browser browser;
         reader.readBrowserInfo("B", browser);
         return std::pair(itemText(browser.font) + " " + browser.left_icon_path, itemText(Font{}) + " editor/l.png");
     }},
    {"ABrowsersFieldsAndItsReferencedFont",
     "J.font.size=16\nJ.font.color=(1,2,3,4)\nB=@J\nB.context_icon_path=\"editor/c.png\"\nB.right_icon_path=r.png;\n"
     "B.arrow_offset=(3,-4)\nB.context_offset=7.9\nB.right_arrow_offset=-2\n",
     [](CSkinReader& reader) {
         Browser browser;
         reader.readBrowserInfo("B", browser);
         Browser expected;
         expected.font = Font{CColor(1, 2, 3, 4), 16.0f, 0};
         expected.context_icon_path = "editor/c.png";
         expected.right_icon_path = "r.png;";
         expected.arrow_offset = CPoint(3, -4);
         expected.context_offset = 7.0f;
         expected.right_arrow_offset = -2.0f;
         return std::pair(itemText(browser), itemText(expected));
     }},
    {"ATabWithoutASelectedShapeKeepsTheGettersShape", "T.pos=(1,2),(3,4)\nT.style=2\nT.tab_normal.fill=(1,2,3,4)\n",
     [](CSkinReader& reader) {
         Tabs tabs = getterTabs();
         const bool found = reader.readTabsItem("T", tabs);
         Tabs expected = getterTabs();
         expected.pos = CRect(1, 2, 4, 6);
         expected.style = 2;
         expected.tab_normal.fill = CColor(1, 2, 3, 4);
         expected.tab_normal.font = getterFont();
         return std::pair(outcome(found, tabs), outcome(true, expected));
     }},
    {"TabFieldsAndBothShapes",
     "T.tabs_pos=(1,0),(781,19)\nT.default_tab_width=75\nT.tab_selected.on=(9,9,9,9)\nT.tab_selected.font.size=11\n"
     "T.tab_normal.inset=2\n",
     [](CSkinReader& reader) {
         Tabs tabs = getterTabs();
         reader.readTabsItem("T", tabs);
         Tabs expected = getterTabs();
         expected.tabs_pos = CRect(1, 0, 782, 19);
         expected.default_tab_width = 75;
         expected.tab_selected.on = CColor(9, 9, 9, 9);
         expected.tab_selected.font = Font{kWhite, 11.0f, 0};
         expected.tab_normal.inset = 2.0f;
         expected.tab_normal.font = getterFont();
         return std::pair(itemText(tabs), itemText(expected));
     }},
    {"AShapeThatRefersAndGivesOnlyItsOnFrameGetsAWhiteFrame", "J.frame=(1,1,1,1)\nJ.frame_off=(3,3,3,3)\nS=@J\nS.frame_on=(2,2,2,2)\n",
     [](CSkinReader& reader) {
         Shape shape = getterShape();
         reader.readShapeInfo("S", shape);
         return std::pair(colourText(shape.frame) + colourText(shape.frame_on) + colourText(shape.frame_off),
                          colourText(kWhite) + colourText(CColor(2, 2, 2, 2)) + colourText(CColor(3, 3, 3, 3)));
     }},
    {"AShapeNeverTakesTheFontOfTheShapeItRefersTo", "J.font.size=14\nJ.font.color=(1,1,1,1)\nJ.pos=(1,2),(3,4)\nJ.off=(4,4,4,4)\nS=@J\n",
     [](CSkinReader& reader) {
         Shape shape = getterShape();
         reader.readShapeInfo("S", shape);
         Shape expected = getterShape();
         expected.pos = CRect(1, 2, 4, 6);
         expected.off = CColor(4, 4, 4, 4);
         expected.font = getterFont();
         return std::pair(itemText(shape), itemText(expected));
     }},
    {"ShapeNumbersAreWholeAndTheValueColourIsRead", "S.inset=3.7\nS.width=2\nS.value_color=(5,6,7,8)\nS.font.face=4\n",
     [](CSkinReader& reader) {
         Shape shape = getterShape();
         reader.readShapeInfo("S", shape);
         Shape expected = getterShape();
         expected.inset = 3.0f;
         expected.width = 2.0f;
         expected.value_color = CColor(5, 6, 7, 8);
         expected.font = Font{kWhite, 10.0f, 4};
         return std::pair(itemText(shape), itemText(expected));
     }},
    {"TheFirstCallersStartingValuesAreServedToALaterCaller", "S.pos=(1,2),(3,4)\n",
     [](CSkinReader& reader) {
         Shape zero;
         reader.readShapeInfo("S", zero);
         Shape later = getterShape();
         const bool found = reader.readShapeInfo("S", later);
         Shape expected;
         expected.pos = CRect(1, 2, 4, 6);
         expected.font = getterFont();
         return std::pair(outcome(found, later), outcome(true, expected));
     }},
    {"AnEmptyItemKeyCollectsEveryEntry", "a.b=1\n.pos=(1,2),(3,4)\n",
     [](CSkinReader& reader) {
         MiniSlider slider = getterMiniSlider();
         const bool found = reader.readMiniSlider("", slider);
         MiniSlider expected = getterMiniSlider();
         expected.pos = CRect(1, 2, 4, 6);
         return std::pair(outcome(found, slider), outcome(true, expected));
     }},
};

class SkinItem : public testing::TestWithParam<ItemCase> {};

TEST_P(SkinItem, ReadsAsTheRuleSays)
{
    const ItemCase& row = GetParam();
    CSkinReader reader = readerOf(row.skin);
    const auto [actual, expected] = row.run(reader);
    EXPECT_EQ(actual, expected);
}

INSTANTIATE_TEST_SUITE_P(CSkinReader, SkinItem, testing::ValuesIn(kItemCases),
                         [](const testing::TestParamInfo<ItemCase>& info) { return std::string(info.param.name); });

TEST(CSkinReader, ASecondItemReadComesFromTheCacheWithoutWalkingTheEntries)
{
    CSkinReader reader = readerOf("S.pos=(1,2),(3,4)\nS.fill=@c\nc=(1,2,3,4)\n");
    Shape first = getterShape();
    ASSERT_TRUE(reader.readShapeInfo("S", first));
    const uint64_t walks = reader.getEntryWalkCount();
    const size_t entries = reader.getCache().size();
    Shape second;
    ASSERT_TRUE(reader.readShapeInfo("S", second));
    EXPECT_EQ(itemText(second), itemText(first));
    EXPECT_EQ(reader.getEntryWalkCount(), walks);
    EXPECT_EQ(reader.getCache().size(), entries);
}

// Items that refer to themselves, directly or through others: every read ends, and the item
// that a reference comes back to is skipped there, so the items on the loop keep only what
// they and the items after them give.
struct CycleCase {
    const char* name;
    std::string skin;
    std::string expected;  // the shape S, then B read afterwards
};

const CycleCase kShapeCycles[] = {
    {"Length1", "S=@S\nS.fill=(1,1,1,1)\nS.on=(9,9,9,9)\n", "fill (1, 1, 1, 1) frame (255, 255, 255, 255) on (9, 9, 9, 9)"},
    {"Length3", "S=@A\nS.fill=(1,1,1,1)\nS.on=(9,9,9,9)\nA=@B\nA.frame=(2,2,2,2)\nB=@S\nB.frame=(3,3,3,3)\nB.fill=(3,3,3,3)\n",
     "fill (1, 1, 1, 1) frame (2, 2, 2, 2) on (9, 9, 9, 9) B: fill (3, 3, 3, 3) on (255, 255, 255, 255)"},
};

TEST(CSkinReader, ShapeReferenceCyclesEnd)
{
    for (const CycleCase& row : kShapeCycles) {
        SCOPED_TRACE(row.name);
        CSkinReader reader = readerOf(row.skin);
        Shape shape = getterShape();
        EXPECT_TRUE(reader.readShapeInfo("S", shape));
        std::string text = "fill " + colourText(shape.fill) + " frame " + colourText(shape.frame) + " on " + colourText(shape.on);
        Shape b = getterShape();
        if (reader.readShapeInfo("B", b))
            text += " B: fill " + colourText(b.fill) + " on " + colourText(b.on);
        EXPECT_EQ(text, row.expected);
    }
}

// Each of thirty shapes names the next twice: with the cache every one is read once.
TEST(CSkinReader, ShapesThatNameTheNextTwiceAreEachReadOnce)
{
    std::string skin;
    for (int i = 0; i < 30; ++i) {
        const std::string next = "s" + std::to_string(i + 1);
        skin += "s" + std::to_string(i) + "=@" + next + "\ns" + std::to_string(i) + "=@" + next + "\n";
    }
    skin += "s30.inset=4\n";
    CSkinReader reader = readerOf(skin);
    Shape shape;
    ASSERT_TRUE(reader.readShapeInfo("s0", shape));
    EXPECT_EQ(num(shape.inset), "4");
}

}  // namespace skinitemstest
