// Skin items: bitmaps, dials and text boxes.
#include <gtest/gtest.h>

#include <string>

#include "SkinItemTestSupport.h"
#include "source/skin/CSkinReader.h"

namespace skinbitmapitemstest {

using namespace skintest;
using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using Merra::CSkinReader;

// A dial record with every field set, so that a read shows which ones it resets.
Dial everyFieldSet()
{
    Dial dial;
    dial.bitmap_path = "old.png";
    dial.pos = CRect(1, 1, 1, 1);
    dial.mouse_inset = CPoint(1, 1);
    dial.height_of_one = 1;
    dial.num_bitmaps = 1;
    dial.controller_offset = CPoint(-2, -2);
    dial.gauge_inset = 1.0f;
    dial.gauge_transparent = true;
    dial.use_macro_dial = 1;
    dial.macrodial_inset = 5.0f;
    dial.line_width = 1;
    dial.composite_radius = 1.0f;
    dial.corona_color = dial.composite_color = dial.composite_zero_color = dial.corona_bg = CColor(1, 1, 1, 1);
    dial.composite_zero_width = 1.0f;
    dial.style = 1;
    dial.disable_shadow = true;
    dial.inner_color = CColor(7, 7, 7, 7);
    dial.inner_size = 3.0f;
    return dial;
}

// What a dial read leaves of everyFieldSet before the skin gives anything.
Dial everyFieldSetAfterTheReset()
{
    Dial dial;
    dial.controller_offset = CPoint(-2, -2);
    dial.gauge_transparent = true;
    dial.macrodial_inset = 5.0f;
    dial.disable_shadow = true;
    dial.inner_color = CColor(7, 7, 7, 7);
    dial.inner_size = 3.0f;
    return dial;
}

TEST(CSkinReader, BitmapItemsResetFirstAndCleanTheirPath)
{
    struct Case {
        const char* name;
        std::string skin;
        bool found;
        BitmapItem expected;
    };
    const Case cases[] = {
        {"EveryField", "b.bitmap_path=\"editor/knob.png\"\nb.pos=(1,2),(3,4)\nb.mouse_inset=(2,-3)\nb.height_of_one=40\nb.num_bitmaps=61\n",
         true, BitmapItem{"editor/knob.png", CRect(1, 2, 4, 6), CPoint(2, -3), 40, 61}},
        {"ASemicolonGoes", "b.bitmap_path=editor/knob.png;\n", true, BitmapItem{"editor/knob.png", CRect(), CPoint(), 0, 0}},
        {"QuotesInsideThePathGo", "b.bitmap_path=a;b\"\n", true, BitmapItem{"ab", CRect(), CPoint(), 0, 0}},
        {"AnAbsentItemIsStillReset", "other=1\n", false, BitmapItem{}},
        {"AReferenceGivesTheOthersFields", "j.bitmap_path=j.png\nj.num_bitmaps=3\nb=@j\nb.num_bitmaps=4\n", true,
         BitmapItem{"j.png", CRect(), CPoint(), 0, 4}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        CSkinReader reader = readerOf(row.skin);
        BitmapItem item{"old.png", CRect(1, 1, 1, 1), CPoint(1, 1), 1, 1};
        EXPECT_EQ(reader.readBitmapItem("b", item), row.found);
        EXPECT_EQ(itemText(item), itemText(row.expected));
    }
}

TEST(CSkinReader, ADialWithOnlyABitmapAndARectangle)
{
    CSkinReader reader = readerOf("d.bitmap_path=\"editor/knob.png\"\nd.pos=(10,20),(30,30)\n");
    Dial dial;  // as the getter starts it
    ASSERT_TRUE(reader.readDialInfo("d", dial));
    Dial expected;
    expected.bitmap_path = "editor/knob.png";
    expected.pos = CRect(10, 20, 40, 50);
    EXPECT_EQ(itemText(dial), itemText(expected));
    EXPECT_EQ(num(dial.macrodial_inset), "8");
    for (const CColor& colour : {dial.corona_color, dial.composite_color, dial.composite_zero_color, dial.corona_bg})
        EXPECT_EQ(colourText(colour), colourText(CColor(0, 0, 0, 0)));

    BitmapItem bitmap;
    ASSERT_TRUE(reader.getCache().lookupRecord("d", "bitmapitem", bitmap));
    EXPECT_EQ(itemText(bitmap), itemText(static_cast<const BitmapItem&>(expected)));
}

TEST(CSkinReader, ADialReadResetsAllButSixFields)
{
    struct Case {
        const char* name;
        std::string skin;
        bool found;
    };
    // Present or absent, the read resets the same fields first.
    for (const Case& row : {Case{"Present", "d.style=0\n", true}, Case{"Absent", "other=1\n", false}}) {
        SCOPED_TRACE(row.name);
        CSkinReader reader = readerOf(row.skin);
        Dial dial = everyFieldSet();
        EXPECT_EQ(reader.readDialInfo("d", dial), row.found);
        EXPECT_EQ(itemText(dial), itemText(everyFieldSetAfterTheReset()));
    }
}

TEST(CSkinReader, EveryDialSubKey)
{
    CSkinReader reader = readerOf(
        "d.bitmap_path=k.png\nd.controller_offset=(3,4)\nd.gauge_inset=2.5\nd.gauge_transparent=1\nd.use_macro_dial=2\n"
        "d.macrodial_inset=6\nd.line_width=3\nd.composite_radius=20\nd.corona_color=(1,2,3,4)\nd.composite_color=(5,6,7,8)\n"
        "d.composite_zero_color=(9,10,11,12)\nd.composite_zero_width=1.5\nd.corona_bg=(13,14,15,16)\nd.style=1\n"
        "d.disable_shadow=5\nd.inner.color=(17,18,19,20)\nd.inner.size=2.5\n");
    Dial dial;
    ASSERT_TRUE(reader.readDialInfo("d", dial));
    Dial expected;
    expected.bitmap_path = "k.png";
    expected.controller_offset = CPoint(3, 4);
    expected.gauge_inset = 2.0f;  // an integer held as float
    expected.gauge_transparent = true;
    expected.use_macro_dial = 2;
    expected.macrodial_inset = 6.0f;
    expected.line_width = 3;
    expected.composite_radius = 20.0f;
    expected.corona_color = CColor(1, 2, 3, 4);
    expected.composite_color = CColor(5, 6, 7, 8);
    expected.composite_zero_color = CColor(9, 10, 11, 12);
    expected.composite_zero_width = 1.5f;  // a decimal number
    expected.corona_bg = CColor(13, 14, 15, 16);
    expected.style = 1;
    expected.disable_shadow = true;
    expected.inner_color = CColor(17, 18, 19, 20);
    expected.inner_size = 2.5f;
    EXPECT_EQ(itemText(dial), itemText(expected));
}

TEST(CSkinReader, TheMacroInsetIsTheCallersUnlessTheSkinGivesIt)
{
    struct Case {
        const char* name;
        std::string skin;
        bool freshRecord;  // else a record with the inset 5
        const char* expected;
    };
    const Case cases[] = {
        {"KeptFromTheCaller", "d.pos=(1,1),(2,2)\n", false, "5"},
        {"AFreshRecordGivesEight", "d.pos=(1,1),(2,2)\n", true, "8"},
        {"GivenByTheSkin", "d.macrodial_inset=3\n", false, "3"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        CSkinReader reader = readerOf(row.skin);
        Dial dial;
        if (!row.freshRecord)
            dial.macrodial_inset = 5.0f;
        ASSERT_TRUE(reader.readDialInfo("d", dial));
        EXPECT_EQ(num(dial.macrodial_inset), row.expected);
    }
}

TEST(CSkinReader, DialSwitchesAreTrueForAnyNumberButZero)
{
    struct Case {
        const char* value;
        bool expected;
    };
    const Case cases[] = {{"-1", true}, {"1", true}, {"0x10", true}, {"0", false}, {"yes", false}, {"", false}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.value);
        CSkinReader reader = readerOf(std::string("d.gauge_transparent=") + row.value + "\nd.disable_shadow=" + row.value + "\n");
        Dial dial = everyFieldSet();
        dial.gauge_transparent = dial.disable_shadow = !row.expected;
        ASSERT_TRUE(reader.readDialInfo("d", dial));
        EXPECT_EQ(dial.gauge_transparent, row.expected);
        EXPECT_EQ(dial.disable_shadow, row.expected);
    }
}

TEST(CSkinReader, ADialThatRefersToAnotherTakesItsBitmapAndSettings)
{
    CSkinReader reader = readerOf(
        "j.bitmap_path=j.png\nj.pos=(1,2),(3,4)\nj.num_bitmaps=61\nj.line_width=2\nj.corona_color=(1,1,1,1)\n"
        "d=@j\nd.num_bitmaps=31\nd.corona_color=(2,2,2,2)\n");
    Dial dial;
    ASSERT_TRUE(reader.readDialInfo("d", dial));
    Dial expected;
    expected.bitmap_path = "j.png";
    expected.pos = CRect(1, 2, 4, 6);
    expected.num_bitmaps = 31;
    expected.line_width = 2;
    expected.corona_color = CColor(2, 2, 2, 2);
    EXPECT_EQ(itemText(dial), itemText(expected));
}

TEST(CSkinReader, DialReferenceCyclesEnd)
{
    struct Case {
        const char* name;
        std::string skin;
        std::string expected;
    };
    const Case cases[] = {
        {"Length1", "d=@d\nd.line_width=4\n", "line 4 style 0"},
        {"Length3", "d=@a\nd.line_width=4\na=@b\na.style=1\nb=@d\nb.style=2\nb.line_width=2\n", "line 4 style 1"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        CSkinReader reader = readerOf(row.skin);
        Dial dial;
        EXPECT_TRUE(reader.readDialInfo("d", dial));
        EXPECT_EQ("line " + std::to_string(dial.line_width) + " style " + std::to_string(dial.style), row.expected);
    }
}

// A chain of dials, each referring to the next: reads within the reference budget reach the
// end of the chain; a longer chain ends without reaching it.
TEST(CSkinReader, DialChainsAreFollowedUpToTheReferenceBudget)
{
    struct Case {
        int length;
        bool reachesTheEnd;
    };
    for (const Case& row : {Case{CSkinReader::kMaxItemReferences, true}, Case{CSkinReader::kMaxItemReferences + 40, false}}) {
        SCOPED_TRACE(row.length);
        std::string skin;
        for (int i = 0; i < row.length; ++i)
            skin += "d" + std::to_string(i) + "=@d" + std::to_string(i + 1) + "\n";
        skin += "d" + std::to_string(row.length) + ".inner.size=6\n";
        CSkinReader reader = readerOf(skin);
        Dial dial;
        ASSERT_TRUE(reader.readDialInfo("d0", dial));
        EXPECT_EQ(dial.inner_size == 6.0f, row.reachesTheEnd);
    }
}

TEST(CSkinReader, TextBoxes)
{
    struct Case {
        const char* name;
        std::string skin;
        bool found;
        TextBox expected;  // read into a box at (1, 1, 2, 2) with the getter's font
    };
    const Case cases[] = {
        {"NoFontKeyKeepsTheFont", "t.pos=(5,5),(10,10)\n", true, TextBox{CRect(5, 5, 15, 15), getterFont()}},
        {"AFontSizeAloneReadsTheFont", "t.font.size=14\n", true, TextBox{CRect(1, 1, 2, 2), Font{kWhite, 14.0f, 0}}},
        {"APosPresentOnlyThroughALongerKeyGivesZero", "t.pos2=(5,5),(10,10)\n", true, TextBox{CRect(), getterFont()}},
        {"AReferenceAndItsFont", "j.pos=(3,3),(1,1)\nj.font.color=(1,2,3,4)\nt=@j\n", true,
         TextBox{CRect(3, 3, 4, 4), Font{CColor(1, 2, 3, 4), 10.0f, 0}}},
        {"AbsentLeavesTheBox", "other=1\n", false, TextBox{CRect(1, 1, 2, 2), getterFont()}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        CSkinReader reader = readerOf(row.skin);
        TextBox box{CRect(1, 1, 2, 2), getterFont()};
        EXPECT_EQ(reader.readTextBox("t", box), row.found);
        EXPECT_EQ(itemText(box), itemText(row.expected));
    }
}

TEST(CSkinReader, ATextBoxFontKeepsTheCallersSizeWhenTheSkinGivesNoFont)
{
    CSkinReader reader = readerOf("t.pos=(5,5),(10,10)\n");
    TextBox fromGetter = getterTextBox();
    ASSERT_TRUE(reader.readTextBox("t", fromGetter));
    EXPECT_EQ(num(fromGetter.font.size), "10");
    CSkinReader other = readerOf("t.pos=(5,5),(10,10)\n");
    TextBox fresh{CRect(), Font{kWhite, 12.0f, 0}};
    ASSERT_TRUE(other.readTextBox("t", fresh));
    EXPECT_EQ(num(fresh.font.size), "12");
}

}  // namespace skinbitmapitemstest
