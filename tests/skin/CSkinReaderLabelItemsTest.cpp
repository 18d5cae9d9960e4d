// Skin items: label lists and mixer slots.
#include <gtest/gtest.h>

#include <string>

#include "SkinItemTestSupport.h"
#include "source/skin/CSkinReader.h"

namespace skinlabelitemstest {

using namespace skintest;
using Merra::CColor;
using Merra::CRect;
using Merra::CSkinReader;

TEST(CSkinReader, LabelLines)
{
    struct Case {
        const char* line;
        LabelEntry expected;
    };
    const Case cases[] = {
        {"(10,20,\"PAN\")", LabelEntry{true, 10, 20, "PAN", 31}},
        {"(86,284,\"MIX\",1)", LabelEntry{true, 86, 284, "MIX", 1}},
        {"(10,20,\"PAN\",4)", LabelEntry{true, 10, 20, "PAN", 4}},
        // A comma in the text ends the third field early: the mask is read inside the text.
        {"(10,20,\"A, B\")", LabelEntry{true, 10, 20, "A, B", 0}},
        {"(10,20,\"A,7 B\")", LabelEntry{true, 10, 20, "A,7 B", 7}},
        {"( -5, +6 ,\"x\")", LabelEntry{true, -5, 6, "x", 31}},
        {"(12px,3,\"x\")", LabelEntry{true, 12, 3, "x", 31}},
        {"(99999999999,-99999999999,\"x\")", LabelEntry{true, 2147483647, -2147483647 - 1, "x", 31}},
        {"x=(1,2,\"x\")", LabelEntry{true, 1, 2, "x", 31}},
        {"\"NO PARENTHESIS\"", LabelEntry{true, 0, 0, "NO PARENTHESIS", 31}},
        {"(1,2,\"open", LabelEntry{true, 1, 2, "open", 31}},
        {"(1,2,\"\")", LabelEntry{true, 1, 2, "", 31}},
        {"(1,2,x\"", LabelEntry{false, 1, 2, "", 0}},
        {"(1,2,3)", LabelEntry{false, 1, 2, "", 0}},
        {"@other", LabelEntry{false, 0, 0, "", 0}},
        {"", LabelEntry{false, 0, 0, "", 0}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(itemText(CSkinReader::parseLabelEntry(row.line)), itemText(row.expected));
    }
}

std::string labelsOf(const std::string& skin, const char* key, bool* found = nullptr)
{
    CSkinReader reader = readerOf(skin);
    Labels labels;
    labels.color = CColor(1, 1, 1, 1);  // the model's label colour
    const bool result = reader.readLabelItem(key, labels);
    if (found)
        *found = result;
    return itemText(labels);
}

TEST(CSkinReader, LabelLists)
{
    struct Case {
        const char* name;
        std::string skin;
        bool found;
        std::string expected;
    };
    const std::string white = colourText(kWhite);
    const Case cases[] = {
        {"LinesInOrderInTheReadersLabelColour", "kLabelColor=(5,5,5,255)\nL.a=(1,2,\"A\")\nL.b=(3,4,\"B\",2)\n", true,
         colourText(CColor(5, 5, 5, 255)) + " count 2 {valid 1,2 [A] mask 31} {valid 3,4 [B] mask 2}"},
        {"ListOrderNotKeyOrder", "L.b=(3,4,\"B\")\nL.a=(1,2,\"A\")\nL=(5,6,\"L\")\n", true,
         colourText(kWhite) + " count 3 {valid 3,4 [B] mask 31} {valid 1,2 [A] mask 31} {valid 5,6 [L] mask 31}"},
        {"WhiteWithoutALabelColour", "L.a=(1,2,\"A\")\n", true, white + " count 1 {valid 1,2 [A] mask 31}"},
        {"TheLastColourLineInAnyCaseWins", "L.a=(1,2,\"A\")\nL.COLOR=(2,2,2,2)\nL.b.color=(3,3,3,3)\n", true,
         colourText(CColor(3, 3, 3, 3)) + " count 1 {valid 1,2 [A] mask 31}"},
        {"AColourLineMayReferToAColourKey", "accent=(4,4,4,4)\nL.color=@accent\n", true, colourText(CColor(4, 4, 4, 4)) + " count 0"},
        {"AReferenceLineIsNoReferenceAndIsDropped", "J.a=(1,2,\"J\")\nL=@J\nL.a=(3,4,\"L\")\n", true,
         white + " count 1 {valid 3,4 [L] mask 31}"},
        {"LinesWithoutTextAreDropped", "L.a=(1,2,\"\")\nL.b=none\nL.c=(5,6,\"C\")\n", true, white + " count 1 {valid 5,6 [C] mask 31}"},
        {"RepeatedLinesAreAllTaken", "L.a=(1,2,\"A\")\nL.a=(1,2,\"A\")\n", true,
         white + " count 2 {valid 1,2 [A] mask 31} {valid 1,2 [A] mask 31}"},
        {"ALongerKeyCounts", "L2.a=(1,2,\"A\")\n", true, white + " count 1 {valid 1,2 [A] mask 31}"},
        {"AbsentLeavesTheRecord", "M.a=(1,2,\"A\")\n", false, colourText(CColor(1, 1, 1, 1)) + " count 0"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        bool found = false;
        EXPECT_EQ(labelsOf(row.skin, "L", &found), row.expected);
        EXPECT_EQ(found, row.found);
    }
}

TEST(CSkinReader, ALabelListTakesNinetyNineLabelsAndThenNothingMore)
{
    std::string skin;
    for (int i = 0; i < 120; ++i)
        skin += "L.l" + std::to_string(i) + "=(" + std::to_string(i) + ",0,\"T" + std::to_string(i) + "\")\n";
    skin += "L.color=(9,9,9,9)\n";
    CSkinReader reader = readerOf(skin);
    Labels labels;
    ASSERT_TRUE(reader.readLabelItem("L", labels));
    EXPECT_EQ(labels.count, 99);
    EXPECT_EQ(labels.labels[98].text, "T98");
    EXPECT_EQ(itemText(labels.labels[99]), itemText(LabelEntry{}));
    EXPECT_EQ(colourText(labels.color), colourText(kWhite)) << "the colour line came after the 99th label";
}

TEST(CSkinReader, ASecondLabelReadGetsTheFirstResultWhole)
{
    CSkinReader reader = readerOf("L.a=(1,2,\"A\")\n");
    Labels first;
    ASSERT_TRUE(reader.readLabelItem("L", first));
    Labels second;
    second.count = 5;
    second.labels[3].text = "stale";
    ASSERT_TRUE(reader.readLabelItem("L", second));
    EXPECT_EQ(itemText(second), itemText(first));
    EXPECT_EQ(second.labels[3].text, "");
}

// ---------------------------------------------------------------------------------------------
// Mixer slots

// A slot with every part, and one that refers to it.
const std::string kSlots =
    "m.pos=(10,20),(60,400)\n"
    "m.bitmap_path=editor/knob.png;\n"
    "m.offset=64\n"
    "m.labels.a=(1,2,\"PAN\")\n"
    "m.dial1.bitmap_path=d1.png\n"
    "m.dial1.inner.size=6\n"
    "m.dial1.line_width=2\n"
    "m.dial2.bitmap_path=d2.png\n"
    "m.textbox.pos=(5,5),(40,10)\n"
    "m.textbox.font.size=9\n"
    "m.route_box.font.color=(1,2,3,4)\n"
    "m.mute_solo.mute.pos=(1,1),(10,10)\n"
    "m.mute_solo.solo.pos=(12,1),(10,10)\n"
    "m.vu.bitmap_path=\"vu.png\"\n"
    "m.vu.pos_left=(2,2),(3,100)\n"
    "m.vu.pos_right=(6,2),(3,100)\n"
    "m.slider.pos=(20,30),(10,200)\n"
    "m.slider.bitmap_path=s.png\n"
    "m.slider.zero_offset=-3\n"
    "n=@m\n"
    "n.offset=70\n";

MixerSlot fullSlot()
{
    MixerSlot slot;
    slot.pos = CRect(10, 20, 70, 420);
    slot.bitmap_path = "editor/knob.png;";
    slot.offset = 64;
    slot.labels.color = kWhite;
    slot.labels.count = 1;
    slot.labels.labels[0] = LabelEntry{true, 1, 2, "PAN", 31};
    slot.dial1.bitmap_path = "d1.png";
    slot.dial1.inner_size = 6.0f;
    slot.dial1.line_width = 2;
    slot.dial2.bitmap_path = "d2.png";
    slot.dial2.inner_size = 6.0f;  // the scratch dial keeps what the first read left
    slot.textbox = TextBox{CRect(5, 5, 45, 15), Font{kWhite, 9.0f, 0}};
    slot.route_box = TextBox{CRect(5, 5, 45, 15), Font{CColor(1, 2, 3, 4), 10.0f, 0}};
    slot.mute_pos = CRect(1, 1, 11, 11);
    slot.solo_pos = CRect(12, 1, 22, 11);
    slot.vu_bitmap_path = "vu.png";
    slot.vu_pos_left = CRect(2, 2, 5, 102);
    slot.vu_pos_right = CRect(6, 2, 9, 102);
    slot.slider_pos = CRect(20, 30, 30, 230);
    slot.slider_bitmap_path = "s.png";
    slot.slider_zero_offset = -3;
    return slot;
}

TEST(CSkinReader, MixerSlots)
{
    struct Case {
        const char* name;
        std::string skin;
        const char* key;
        bool found;
        MixerSlot expected;  // read into a zero record
    };
    MixerSlot referring = fullSlot();
    referring.offset = 70;
    referring.labels = Labels();
    referring.labels.color = kWhite;  // emptying leaves the colour
    const Case cases[] = {
        {"EveryPartAndPathsUnchanged", kSlots, "m", true, fullSlot()},
        {"AReferenceGivesAllButTheLabels", kSlots, "n", true, referring},
        {"AnAbsentSlotLeavesTheRecord", kSlots, "x", false, MixerSlot()},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        CSkinReader reader = readerOf(row.skin);
        MixerSlot slot;
        EXPECT_EQ(reader.readMixerSlot(row.key, slot), row.found);
        EXPECT_EQ(itemText(slot), itemText(row.expected));
    }
}

TEST(CSkinReader, AMixerSlotIsNeverCachedAndItsNestedItemsAre)
{
    CSkinReader reader = readerOf(kSlots);
    MixerSlot slot;
    ASSERT_TRUE(reader.readMixerSlot("m", slot));
    MixerSlot cachedSlot;
    EXPECT_FALSE(reader.getCache().lookupRecord("m", "mixerslot", cachedSlot));
    Dial dial;
    EXPECT_TRUE(reader.getCache().lookupRecord("m.dial1", "dialinfo", dial));
    Labels labels;
    EXPECT_TRUE(reader.getCache().lookupRecord("m.labels", "labelitem", labels));
    TextBox box;
    EXPECT_TRUE(reader.getCache().lookupRecord("m.route_box", "textbox", box));

    // A second read parses again into whatever record it gets.
    MixerSlot second;
    second.mute_pos = CRect(7, 7, 7, 7);
    second.offset = 3;
    ASSERT_TRUE(reader.readMixerSlot("m", second));
    EXPECT_EQ(itemText(second), itemText(fullSlot()));
}

TEST(CSkinReader, MixerSlotFieldsItDoesNotGiveKeepTheCallersValues)
{
    CSkinReader reader = readerOf("m.offset=5\n");
    MixerSlot slot;
    slot.labels.count = 1;
    slot.labels.labels[0] = LabelEntry{true, 1, 1, "OLD", 31};
    slot.dial1.bitmap_path = "mine.png";
    slot.textbox.pos = CRect(1, 2, 3, 4);
    slot.slider_zero_offset = 9;
    ASSERT_TRUE(reader.readMixerSlot("m", slot));
    MixerSlot expected;
    expected.offset = 5;
    expected.dial1.bitmap_path = "mine.png";
    expected.textbox.pos = CRect(1, 2, 3, 4);
    expected.slider_zero_offset = 9;
    EXPECT_EQ(itemText(slot), itemText(expected)) << "only the label list is emptied";
    EXPECT_EQ(slot.labels.labels[0].text, "");
}

TEST(CSkinReader, ARouteBoxWithoutPosTakesTheTextBoxRectangle)
{
    CSkinReader reader = readerOf("m.textbox.pos=(5,5),(40,10)\nm.route_box.font.size=8\n");
    MixerSlot slot;
    ASSERT_TRUE(reader.readMixerSlot("m", slot));
    EXPECT_EQ(itemText(slot.route_box), itemText(TextBox{CRect(5, 5, 45, 15), Font{kWhite, 8.0f, 0}}));
    EXPECT_EQ(itemText(slot.textbox), itemText(TextBox{CRect(5, 5, 45, 15), Font{kWhite, 12.0f, 0}}))
        << "the scratch box starts at size 12";
}

TEST(CSkinReader, MixerSlotCyclesEnd)
{
    struct Case {
        const char* name;
        std::string skin;
        std::string expected;  // slot m's offset and rectangle
    };
    const Case cases[] = {
        {"Length1", "m=@m\nm.offset=4\n", "4 " + rectText(CRect())},
        {"Length3", "m=@a\nm.offset=4\na=@b\na.pos=(1,1),(1,1)\nb=@m\nb.pos=(2,2),(2,2)\nb.offset=2\n", "4 " + rectText(CRect(1, 1, 2, 2))},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        CSkinReader reader = readerOf(row.skin);
        MixerSlot slot;
        EXPECT_TRUE(reader.readMixerSlot("m", slot));
        EXPECT_EQ(std::to_string(slot.offset) + " " + rectText(slot.pos), row.expected);
    }
}

// Slots are never cached, so slots that each name the next twice would double the reads with
// every level; the reference budget ends the read.
TEST(CSkinReader, MixerSlotsThatNameTheNextTwiceEnd)
{
    std::string skin;
    for (int i = 0; i < 40; ++i) {
        const std::string next = "s" + std::to_string(i + 1);
        skin += "s" + std::to_string(i) + "=@" + next + "\ns" + std::to_string(i) + "=@" + next + "\n";
    }
    skin += "s0.offset=1\n";
    CSkinReader reader = readerOf(skin);
    MixerSlot slot;
    ASSERT_TRUE(reader.readMixerSlot("s0", slot));
    EXPECT_EQ(slot.offset, 1);
}

TEST(CSkinReader, ALongMixerSlotKeyIsReadWhole)
{
    const std::string key(300, 'k');
    CSkinReader reader = readerOf(key + ".route_box.pos=(1,2),(3,4)\n" + key + ".bitmap_path=" + std::string(400, 'p') + "\n");
    MixerSlot slot;
    ASSERT_TRUE(reader.readMixerSlot(key.c_str(), slot));
    EXPECT_EQ(rectText(slot.route_box.pos), rectText(CRect(1, 2, 4, 6)));
    EXPECT_EQ(slot.bitmap_path, std::string(400, 'p'));
    // A key cut to 245 characters would still begin the entries, but is not the slot.
    MixerSlot cut;
    ASSERT_TRUE(reader.readMixerSlot(key.substr(0, 245).c_str(), cut));
    EXPECT_EQ(rectText(cut.route_box.pos), rectText(CRect()));
}

}  // namespace skinlabelitemstest
