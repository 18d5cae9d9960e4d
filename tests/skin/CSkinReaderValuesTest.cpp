// Typed skin values: the grammars of colours, rectangles, points and numbers, the value cache
// behind the typed reads, and frame styles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkinTestSupport.h"
#include "source/skin/CSkinReader.h"
#include "support/DisplayCanvas.h"

namespace skinvaluestest {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using Merra::CSkinReader;
using Style = Merra::CSkinFile::frame_style_t;

// Colour reads start from this value: text without a colour in it, a missing key and a cycle of
// references are all expected to give it.
const CColor kWhiteColour(255, 255, 255, 255);

using skintest::colourText;
using skintest::readerOf;
using skintest::rectText;

// ---------------------------------------------------------------------------------------------
// Colours

struct ColourCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold nothing
    // but letters, digits and underscores, or GoogleTest rejects the suite.
    const char* name;
    const char* value;
    CColor expected;
};

// Components not reached keep 255, and reading stops at the first character that does not fit. So
// "(1 ,2,3,4)" gives red 1 and leaves the other three at 255. Numbers keep their low eight bits:
// 300 - 256 is 44, and -1 becomes 255. A prefix of 0x means hexadecimal and a leading 0 octal, so
// 010 is 8.
const ColourCase kColourCases[] = {
    {"ThreeNumbersKeepOpaqueAlpha", "(0,255,0)", CColor(0, 255, 0, 255)},
    {"TwoNumbers", "(10,20)", CColor(10, 20, 255, 255)},
    {"LowEightBitsNoClamping", "(300,-1,0,0)", CColor(44, 255, 0, 0)},
    {"HexAndOctal", "(0x10,010,9,9)", CColor(16, 8, 9, 9)},
    {"SpacesAfterCommas", "(1, 2, 3, 4)", CColor(1, 2, 3, 4)},
    {"ASpaceBeforeTheParenthesisGivesWhite", " (1,2,3,4)", kWhiteColour},
    {"ASpaceBeforeACommaStopsTheRead", "(1 ,2,3,4)", CColor(1, 255, 255, 255)},
    {"NoParenthesisGivesWhite", "1,2,3,4", kWhiteColour},
    {"EmptyGivesWhite", "", kWhiteColour},
};

class SkinColour : public testing::TestWithParam<ColourCase> {};

// Sends one text through three routes that must agree: parsed directly, read by key, and read by
// key with a found flag. The last read follows colorValue on the same key, so it also checks what
// that read left in the cache.
TEST_P(SkinColour, ParsesAndReadsByKey)
{
    const ColourCase& row = GetParam();
    // The value follows the equals sign directly, so a leading blank belongs to it. The row that
    // starts with a space expects white by key too, which means the reader must not trim it.
    CSkinReader reader = readerOf(std::string("c=") + row.value + "\n");
    EXPECT_EQ(colourText(reader.parseColor(row.value)), colourText(row.expected));
    EXPECT_EQ(colourText(reader.colorValue("c")), colourText(row.expected));
    CColor found;
    // True means that the key exists, not that its text is a colour: the empty and malformed rows
    // expect true as well.
    EXPECT_TRUE(reader.findColor("c", found));
    EXPECT_EQ(colourText(found), colourText(row.expected));
}

INSTANTIATE_TEST_SUITE_P(CSkinReader, SkinColour, testing::ValuesIn(kColourCases),
                         [](const testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

TEST(CSkinReader, AColourReferenceResolvesAndCachesTheReferencedKey)
{
    CSkinReader reader = readerOf("n=(1,2,3,4)\n");
    // The reference text itself has no key here, so what gets cached is the key it names, n.
    EXPECT_EQ(colourText(reader.parseColor("@n")), colourText(CColor(1, 2, 3, 4)));
    CColor cached;
    EXPECT_TRUE(reader.getCache().lookup("n", nullptr, cached));
    EXPECT_EQ(colourText(cached), colourText(CColor(1, 2, 3, 4)));
    // The walk count rises when the entries are searched. An unchanged count after a read is how
    // these tests tell that the cache answered it.
    const uint64_t walks = reader.getEntryWalkCount();
    EXPECT_EQ(colourText(reader.colorValue("n")), colourText(CColor(1, 2, 3, 4)));
    EXPECT_EQ(reader.getEntryWalkCount(), walks);
}

TEST(CSkinReader, AChainOfTwoReferencesCachesEveryKeyOnIt)
{
    // Reading k goes to m and then to n, where the colour stands. All three keys must then hold
    // the finished colour, not the reference text, so a later read from any point of the chain
    // needs no resolving.
    CSkinReader reader = readerOf("k=@m\nm=@n\nn=(5,6,7,8)\n");
    EXPECT_EQ(colourText(reader.colorValue("k")), colourText(CColor(5, 6, 7, 8)));
    for (const char* key : {"k", "m", "n"}) {
        SCOPED_TRACE(key);
        CColor cached;
        EXPECT_TRUE(reader.getCache().lookup(key, nullptr, cached));
        EXPECT_EQ(colourText(cached), colourText(CColor(5, 6, 7, 8)));
    }
}

TEST(CSkinReader, AReferenceToAMissingKeyGivesWhiteEachTimeAndCachesOnlyTheReader)
{
    CSkinReader reader = readerOf("k=@gone\n");
    // Two passes, because a failed lookup stored by the first one would show up as an unchanged
    // walk count in the second.
    for (int pass = 0; pass < 2; ++pass) {
        const uint64_t walks = reader.getEntryWalkCount();
        EXPECT_EQ(colourText(reader.parseColor("@gone")), colourText(kWhiteColour));
        EXPECT_GT(reader.getEntryWalkCount(), walks) << "looked up again";
    }
    CColor cached;
    EXPECT_FALSE(reader.getCache().lookup("gone", nullptr, cached));
    // Unlike gone, the key k does exist. Its result is therefore cached, even though the white
    // comes from a reference that leads nowhere.
    EXPECT_EQ(colourText(reader.colorValue("k")), colourText(kWhiteColour));
    EXPECT_TRUE(reader.getCache().lookup("k", nullptr, cached)) << "a key read by a typed read keeps what it gave";
}

TEST(CSkinReader, ColourCyclesEndInWhite)
{
    struct Row {
        // The first key is where resolving starts. In the last row that is t, which leads into the
        // loop of a and b without being part of it, so a check that looks just for a return to the
        // starting key would never end.
        const char* name;
        const char* text;
        std::vector<const char*> keys;
    } rows[] = {
        {"OneKey", "c=@c\n", {"c"}},
        {"ThreeKeys", "a=@b\nb=@c\nc=@a\n", {"a", "b", "c"}},
        {"ATailIntoALoop", "t=@a\na=@b\nb=@a\n", {"t", "a", "b"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSkinReader reader = readerOf(row.text);
        // This first read meets the cycle with an empty cache. The loop below repeats the read
        // from each key, and through a reference to it, when earlier results may already be
        // stored; those must be white too.
        EXPECT_EQ(colourText(reader.colorValue(row.keys.front())), colourText(kWhiteColour));
        for (const char* key : row.keys) {
            EXPECT_EQ(colourText(reader.colorValue(key)), colourText(kWhiteColour)) << key;
            EXPECT_EQ(colourText(reader.parseColor((std::string("@") + key).c_str())), colourText(kWhiteColour)) << key;
        }
    }
}

TEST(CSkinReader, AColourReadTwiceIsParsedOnce)
{
    // The second read uses the other method on purpose: findColor must be answered by the entry
    // that colorValue stored.
    CSkinReader reader = readerOf("c=(1,2,3,4)\n");
    EXPECT_EQ(colourText(reader.colorValue("c")), colourText(CColor(1, 2, 3, 4)));
    const uint64_t walks = reader.getEntryWalkCount();
    CColor found;
    EXPECT_TRUE(reader.findColor("c", found));
    EXPECT_EQ(colourText(found), colourText(CColor(1, 2, 3, 4)));
    EXPECT_EQ(reader.getEntryWalkCount(), walks);
}

// ---------------------------------------------------------------------------------------------
// Rectangles, points, numbers

TEST(CSkinReader, RectanglesAreAPositionAndASize)
{
    // The second pair is a size, while CRect takes left, top, right and bottom. So (353, 34),(74,
    // 74) ends at 353 + 74 = 427 and 34 + 74 = 108. Without a second pair the size is zero. A
    // reference is not followed here, unlike for colours, and gives the empty rectangle.
    struct Row {
        const char* value;
        CRect expected;
    } rows[] = {
        {"(353, 34),(74, 74)", CRect(353, 34, 427, 108)},
        {"(1.5,2),(3,4)", CRect(1.5, 2, 4.5, 6)},
        {"(10,20)", CRect(10, 20, 10, 20)},
        {"@other", CRect()},
        {"(4  ,2),( 1 , 1 )", CRect(4, 2, 5, 3)},  // every blank goes, runs included
        {"(-5,-6),(10,12)", CRect(-5, -6, 5, 6)},
        {"", CRect()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        // The key other is really there, so the empty result for "@other" shows that the reference
        // is ignored rather than unresolved.
        CSkinReader reader = readerOf(std::string("r=") + row.value + "\nother=(1,1),(1,1)\n");
        EXPECT_EQ(rectText(CSkinReader::parseRect(row.value)), rectText(row.expected));
        EXPECT_EQ(rectText(reader.rectValue("r")), rectText(row.expected));
    }
}

TEST(CSkinReader, PointsAndIntegersReadAsScanfDoes)
{
    // Blanks are not removed here as they are for rectangles. One before a number is skipped, but
    // in "(4 ,-2)" the blank stands where the comma must be, so the read stops and y stays 0.
    struct PointRow {
        const char* value;
        double x, y;
    } points[] = {{"(4,-2)", 4, -2}, {"( 4,-2)", 4, -2}, {"(4 ,-2)", 4, 0}, {"(0x10,8)", 16, 8}, {"@p", 0, 0}};
    for (const PointRow& row : points) {
        SCOPED_TRACE(row.value);
        CSkinReader reader = readerOf(std::string("p=") + row.value + "\n");
        const CPoint point = reader.pointValue("p");
        EXPECT_EQ(point.x, row.x);
        EXPECT_EQ(point.y, row.y);
    }
    // A number ends at the first character that cannot belong to it, so "12abc" is 12. Text that
    // starts with no number gives 0, and so does a reference, since integers do not follow them.
    struct IntRow {
        const char* value;
        int32_t expected;
    } integers[] = {{"12abc", 12}, {"0x1F", 31}, {"010", 8}, {"abc", 0}, {" -7", -7}, {"@i", 0}};
    for (const IntRow& row : integers) {
        SCOPED_TRACE(row.value);
        CSkinReader reader = readerOf(std::string("i=") + row.value + "\n");
        // Preset to a value no row expects. The rows that give 0 thus prove that the variable was
        // written, not left as it was.
        int32_t found = 99;
        EXPECT_TRUE(reader.findInt("i", found));
        EXPECT_EQ(found, row.expected);
        EXPECT_EQ(reader.intValue("i"), row.expected);
    }
    struct FloatRow {
        const char* value;
        float expected;
    } floats[] = {{"1.5", 1.5f}, {"abc", 0.0f}, {"-2.25e1x", -22.5f}, {" 3", 3.0f}};
    // An exponent counts and the trailing letter is dropped: "-2.25e1x" is -2.25 times 10, or
    // -22.5.
    for (const FloatRow& row : floats) {
        SCOPED_TRACE(row.value);
        CSkinReader reader = readerOf(std::string("f=") + row.value + "\n");
        float found = 99.0f;
        EXPECT_TRUE(reader.findFloat("f", found));
        EXPECT_EQ(found, row.expected);
    }
}

TEST(CSkinReader, WhatEachReadGivesForAMissingKey)
{
    CSkinReader reader = readerOf("present=1\n");
    // The outputs start with values other than the defaults to tell two rules apart. On a missing
    // key, colours and rectangles are reset to white and empty, while integers and floats keep
    // what the caller put in, which lets callers preset a default.
    CColor colour(1, 2, 3, 4);
    EXPECT_FALSE(reader.findColor("missing", colour));
    EXPECT_EQ(colourText(colour), colourText(kWhiteColour));
    CRect rect(1, 2, 3, 4);
    EXPECT_FALSE(reader.findRect("missing", rect));
    EXPECT_EQ(rectText(rect), rectText(CRect()));
    int32_t integer = 77;
    EXPECT_FALSE(reader.findInt("missing", integer));
    EXPECT_EQ(integer, 77);
    float number = 2.5f;
    EXPECT_FALSE(reader.findFloat("missing", number));
    EXPECT_EQ(number, 2.5f);
    EXPECT_EQ(colourText(reader.colorValue("missing")), colourText(kWhiteColour));
    EXPECT_EQ(rectText(reader.rectValue("missing")), rectText(CRect()));
    EXPECT_EQ(reader.pointValue("missing").x, 0.0);
    EXPECT_EQ(reader.pointValue("missing").y, 0.0);
    EXPECT_EQ(reader.intValue("missing"), 0);
    // The string read has no found flag, so a missing key shows as this text, not as an empty
    // string.
    EXPECT_EQ(reader.stringValue("missing"), "err");
    EXPECT_TRUE(reader.getCache().empty()) << "a missing key caches nothing";
    const uint64_t walks = reader.getEntryWalkCount();
    EXPECT_EQ(reader.intValue("missing"), 0);
    EXPECT_GT(reader.getEntryWalkCount(), walks) << "and is looked up again";
}

TEST(CSkinReader, ASecondReadOfEachKindDoesNotWalkTheEntries)
{
    CSkinReader reader = readerOf("c=(1,2,3,4)\nr=(1,2),(3,4)\np=(5,6)\ni=0x20\nf=2.5\n");
    // Joins all five kinds into one string, so one comparison covers them and the walk count can
    // be taken around the whole set.
    auto readAll = [&] {
        return colourText(reader.colorValue("c")) + rectText(reader.rectValue("r")) + std::to_string(reader.pointValue("p").x) +
               std::to_string(reader.pointValue("p").y) + std::to_string(reader.intValue("i")) + [&] {
                   // findFloat gives its value through a parameter, so a lambda called on the spot
                   // turns it into an expression.
                   float f = 0.0f;
                   reader.findFloat("f", f);
                   return std::to_string(f);
               }();
    };
    const std::string first = readAll();
    // There is no separator between the last parts: 5.000000 and 6.000000 are the point, 32 is
    // 0x20, and 2.500000 is the float.
    EXPECT_EQ(first, "(1, 2, 3, 4)(1.000000, 2.000000, 4.000000, 6.000000)5.0000006.000000322.500000");
    const uint64_t walks = reader.getEntryWalkCount();
    EXPECT_EQ(readAll(), first);
    EXPECT_EQ(reader.getEntryWalkCount(), walks);
}

TEST(CSkinReader, AKeyReadAsAColourThenAsARectangleGetsTheRectanglesOwnParse)
{
    // One text that several grammars accept with different results. The colour takes the first
    // pair and leaves blue and alpha at 255, the point takes the same pair, and the rectangle adds
    // the second pair as a size.
    CSkinReader reader = readerOf("k=(1,2),(3,4)\n");
    EXPECT_EQ(colourText(reader.colorValue("k")), colourText(CColor(1, 2, 255, 255)));
    EXPECT_EQ(rectText(reader.rectValue("k")), rectText(CRect(1, 2, 4, 6)));
    EXPECT_EQ(rectText(reader.rectValue("k")), rectText(CRect(1, 2, 4, 6))) << "the colour's entry stays; parsed again";
    CPoint point = reader.pointValue("k");
    EXPECT_EQ(point.x, 1.0);
    EXPECT_EQ(point.y, 2.0);
    // The rectangle and point reads in between must not have replaced or damaged the colour's
    // entry.
    EXPECT_EQ(colourText(reader.colorValue("k")), colourText(CColor(1, 2, 255, 255)));
}

TEST(CSkinReader, AFloatAnIntAndAColourOfOneKeyEachReadAsWrittenFirstAndCached)
{
    // Each order of first reads: the cache holds each kind apart, so none gets another's bits.
    const std::vector<std::string> orders = {"fic", "icf", "cfi"};
    for (const std::string& order : orders) {
        SCOPED_TRACE(order);
        CSkinReader reader = readerOf("k=7\n");
        // The first pass fills the cache in the given order, and the second reads back what it
        // stored.
        for (int pass = 0; pass < 2; ++pass)
            for (char kind : order) {
                if (kind == 'f') {
                    float value = 0.0f;
                    EXPECT_TRUE(reader.findFloat("k", value));
                    EXPECT_EQ(value, 7.0f);
                } else if (kind == 'i') {
                    EXPECT_EQ(reader.intValue("k"), 7);
                } else {
                    EXPECT_EQ(colourText(reader.colorValue("k")), colourText(kWhiteColour)) << "no colour's grammar";
                }
            }
    }
}

// ---------------------------------------------------------------------------------------------
// Frame styles

Style styleOf(int32_t type, CColor frame, float width, CColor fill, float radius)
{
    Style style;
    style.type = type;
    style.frameColour = frame;
    style.lineWidth = width;
    style.fillColour = fill;
    style.cornerRadius = radius;
    return style;
}

// What the skin model's getter might preset: every field differs from what the texts set.
Style presetStyle() { return styleOf(7, CColor(50, 50, 50, 50), 9.0f, CColor(60, 60, 60, 60), 8.0f); }

// Puts all five fields into one string, so a failed comparison prints both records in full.
std::string styleText(const Style& s)
{
    return std::to_string(s.type) + " " + colourText(s.frameColour) + " " + std::to_string(s.lineWidth) + " " +
           colourText(s.fillColour) + " " + std::to_string(s.cornerRadius);
}

TEST(CSkinReader, FrameStyles)
{
    // Colours for the expected records. Those with the preset's values mark fields that the text
    // must leave alone; grey's alpha is the 255 a colour gets when none is written.
    const CColor preFrame(50, 50, 50, 50), preFill(60, 60, 60, 60), grey(9, 9, 9, 255);
    struct Row {
        const char* name;
        // A style's references supply fields first and its own sub-keys then override them. In the
        // two-style loop, a takes type 2 and a fill from b, then puts its own fill (1,1,1,1) on
        // top; b's reference back to a is not followed again.
        std::string text;
        const char* key;
        // Keys match by their beginning. With nothing but sx.type=2 present, s counts as found
        // although no field changes, so the type stays 7. Likewise s.typeface counts as the type,
        // and its text "bold" reads as 0.
        bool found;
        Style expected;
    } rows[] = {
        {"OwnSubKeys", skintest::frameStyleSkin(), "base", true, styleOf(2, grey, 2, CColor(1, 2, 3, 255), 4)},
        {"AReferenceThenItsOwnFill", skintest::frameStyleSkin(), "panel", true, styleOf(2, grey, 2, CColor(10, 20, 30, 255), 4)},
        {"AReferenceThroughAReference", skintest::frameStyleSkin(), "ring", true, styleOf(3, grey, 2, CColor(10, 20, 30, 255), 4)},
        {"ASelfReferenceAddsNothingMore", skintest::frameStyleSkin(), "loop", true, styleOf(1, preFrame, 9, preFill, 8)},
        {"TypeOnlyThroughALongerKey", "s.typeface=bold\n", "s", true, styleOf(0, preFrame, 9, preFill, 8)},
        {"AMissingStyleLeavesTheRecord", "s.type=1\n", "t", false, presetStyle()},
        {"AReferenceToAMissingStyleAddsNothing", "s=@gone\ns.type=3\n", "s", true, styleOf(3, preFrame, 9, preFill, 8)},
        {"ReferencesApplyInTurn", "a.type=1\na.frame_width=3\nb.type=3\ns=@a\ns=@b\n", "s", true, styleOf(3, preFrame, 3, preFill, 8)},
        {"ATwoStyleLoopAppliesEachOnce", "a=@b\na.fill_color=(1,1,1,1)\nb=@a\nb.type=2\nb.fill_color=(2,2,2,2)\n", "a", true,
         styleOf(2, preFrame, 9, CColor(1, 1, 1, 1), 8)},
        {"AnEmptySubKeyTextGivesZeroAndWhite", "s.type=\ns.frame_color=\ns.frame_width=\n", "s", true, styleOf(0, kWhiteColour, 0, preFill, 8)},
        {"NoDotBoundarySoALongerKeyCounts", "sx.type=2\n", "s", true, styleOf(7, preFrame, 9, preFill, 8)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSkinReader reader = readerOf(row.text);
        // Set anew for each row, since readFrameStyle changes just the fields it finds and
        // leftovers would otherwise pass from one row to the next.
        Style style = presetStyle();
        EXPECT_EQ(reader.readFrameStyle(row.key, style), row.found);
        EXPECT_EQ(styleText(style), styleText(row.expected));
    }
}

TEST(CSkinReader, StylesThatNameTheNextTwiceEndAfterABoundedNumberOfReferences)
{
    // Thirty levels of two references each would apply 2^30 styles.
    std::string text = "s0.frame_width=2\ns30.type=3\n";
    // Writes each reference twice: s0=@s1, s0=@s1, then s1=@s2 twice, and so on up to s30.
    // Following both at each level would double the work thirty times.
    for (int i = 0; i < 30; ++i) {
        const std::string line = "s" + std::to_string(i) + "=@s" + std::to_string(i + 1) + "\n";
        text += line + line;
    }
    CSkinReader reader = readerOf(text);
    Style style = presetStyle();
    // That this returns at all in reasonable time is the main check. The comparison after it shows
    // the limit does not cut the chain short: width 2 comes from s0 and type 3 from s30, at its
    // far end.
    EXPECT_TRUE(reader.readFrameStyle("s0", style));
    EXPECT_EQ(styleText(style), styleText(styleOf(3, CColor(50, 50, 50, 50), 2, CColor(60, 60, 60, 60), 8)));
}

TEST(CSkinReader, AFrameStyleFromTheSkinTextDrawsItsFillAndOutline)
{
    // The oval takes the box's red outline and its width through the reference, then sets its own
    // type and fill.
    const std::string text = "box.type=1\nbox.fill_color=(0,0,255,255)\nbox.frame_color=(255,0,0,255)\nbox.frame_width=2\n"
                             "oval=@box\noval.type=3\noval.fill_color=(0,255,0,255)\n";
    CSkinReader reader = readerOf(text);
    Style box, oval;
    ASSERT_TRUE(reader.readFrameStyle("box", box));
    ASSERT_TRUE(reader.readFrameStyle("oval", oval));
    displaytest::AggCanvas canvas(100, 40);
    canvas.paint(CColor(0, 0, 0, 255));
    box.draw(canvas.context(), CRect(10, 10, 40, 30));
    oval.draw(canvas.context(), CRect(50, 5, 90, 35));
    // Drawing must be finished before pixels are read back.
    canvas.finish();
    EXPECT_EQ(colourText(canvas.at(25, 20)), colourText(CColor(0, 0, 255, 255))) << "the fill";
    // Bounds instead of exact values, because an edge pixel may be blended with the fill or the
    // background.
    EXPECT_GT(canvas.at(10, 20).red, 200) << "the outline on the left edge";
    EXPECT_LT(canvas.at(10, 20).blue, 60);
    EXPECT_GT(canvas.at(25, 10).red, 200) << "the outline on the top edge";
    EXPECT_EQ(colourText(canvas.at(5, 20)), colourText(CColor(0, 0, 0, 255))) << "outside";
    EXPECT_EQ(colourText(canvas.at(70, 20)), colourText(CColor(0, 255, 0, 255))) << "the ellipse's own fill";
    EXPECT_GT(canvas.at(50, 20).red, 200) << "the outline it took from the box";
    // The point lies inside the rectangle but outside the ellipse. From the centre (70, 20) with
    // radii 20 and 15, (18/20)² + (13/15)² is about 1.56, more than 1.
    EXPECT_EQ(colourText(canvas.at(52, 7)), colourText(CColor(0, 0, 0, 255))) << "an ellipse leaves its corners";
}

}  // namespace skinvaluestest
