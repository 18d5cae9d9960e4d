// The dirty-rectangle list: capacity, the one-pass merge, copies and reservations.
#include "lib/Merra_CDirtyRectHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EditorFixtures.h"

using Merra::CDirtyRectHelper;
using Merra::CRect;
using editortest::text;

namespace {

// Writes the list out in index order, so one comparison checks the count and the order together
// with the coordinates, and a failure prints rectangles that can be read. An empty list gives an
// empty vector.
std::vector<std::string> contents(const CDirtyRectHelper& list)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.getCount(); ++i)
        out.push_back(text(list.getRect(i)));
    return out;
}

}  // namespace

TEST(CDirtyRectHelper, HoldsAtMost512AndIgnoresTheRest)
{
    CDirtyRectHelper list;
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(list.getCapacity(), 512);
    // The left edge carries the index, so the loop further down can tell a missing, moved or
    // overwritten entry from the right one.
    for (int i = 0; i < 512; ++i)
        list.add(CRect(i, 0, i + 1, 1));
    EXPECT_EQ(list.getCount(), 512);
    // The 513th rectangle has negative coordinates, unlike the 512 stored ones. If it had replaced
    // an entry instead of being ignored, the loop below would stop at that index.
    list.add(CRect(-5, -5, -1, -1));
    EXPECT_EQ(list.getCount(), 512);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(text(list.getRect(i)), text(CRect(i, 0, i + 1, 1))) << i;
    list.clear();
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(list.getCapacity(), 512);
}

TEST(CDirtyRectHelper, OnePassMergeOfOverlappingAndTouchingRectangles)
{
    // The expected rectangles stand in list order. A union takes the place of the earlier
    // rectangle: (5, 5, 15, 15) grows the first entry to (0, 0, 15, 15), while (50, 0, 60, 10)
    // stays behind it.
    const struct {
        const char* name;
        std::vector<CRect> given;
        std::vector<std::string> merged;
    } cases[] = {
        {"empty", {}, {}},
        {"one", {CRect(1, 2, 3, 4)}, {"(1, 2, 3, 4)"}},
        {"the A, B, C example", {CRect(0, 0, 10, 10), CRect(20, 0, 30, 10), CRect(9, 0, 21, 10)}, {"(0, 0, 30, 10)"}},
        {"sharing an edge", {CRect(0, 0, 10, 10), CRect(10, 0, 20, 10)}, {"(0, 0, 20, 10)"}},
        {"sharing a corner", {CRect(0, 0, 10, 10), CRect(10, 10, 20, 20)}, {"(0, 0, 20, 20)"}},
        {"one unit apart", {CRect(0, 0, 10, 10), CRect(11, 0, 20, 10)}, {"(0, 0, 10, 10)", "(11, 0, 20, 10)"}},
        {"one unit apart vertically", {CRect(0, 0, 10, 10), CRect(0, 11, 10, 20)}, {"(0, 0, 10, 10)", "(0, 11, 10, 20)"}},
        {"contained", {CRect(0, 0, 50, 50), CRect(10, 10, 20, 20)}, {"(0, 0, 50, 50)"}},
        {"a later one joins an earlier one", {CRect(0, 0, 10, 10), CRect(50, 0, 60, 10), CRect(5, 5, 15, 15)},
         {"(0, 0, 15, 15)", "(50, 0, 60, 10)"}},
        // The first grows past the second, which the first's scan had already passed.
        {"a bridge caught on the second's turn",
         {CRect(0, 0, 10, 10), CRect(30, 0, 40, 10), CRect(100, 0, 110, 10), CRect(9, 0, 31, 10)},
         {"(0, 0, 40, 10)", "(100, 0, 110, 10)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDirtyRectHelper list;
        for (const CRect& r : c.given)
            list.add(r);
        list.mergeOverlapping();
        EXPECT_EQ(contents(list), c.merged);
    }
}

TEST(CDirtyRectHelper, PassedRectanglesMayStillOverlapAfterTheOnePass)
{
    // P is scanned first and touches neither; then Q takes R and grows into P, which is never
    // scanned again. Both are painted separately.
    CDirtyRectHelper list;
    list.add(CRect(0, 60, 10, 90));   // P
    list.add(CRect(20, 40, 40, 70));  // Q
    // P and Q are apart in x (10 against 20), P and R in y (60 against 50). Q and R share the edge
    // x = 20, and their union (0, 40, 40, 70) covers part of P, from (0, 60) to (10, 70).
    list.add(CRect(0, 40, 20, 50));   // R, touching Q's left edge
    list.mergeOverlapping();
    EXPECT_EQ(contents(list), (std::vector<std::string>{"(0, 60, 10, 90)", "(0, 40, 40, 70)"}));
    EXPECT_TRUE(CDirtyRectHelper::overlap(list.getRect(0), list.getRect(1)));
}

TEST(CDirtyRectHelper, AssignCopiesAndReserveOnlyGrows)
{
    CDirtyRectHelper source;
    source.add(CRect(1, 1, 2, 2));
    source.add(CRect(3, 3, 4, 4));
    source.add(CRect(5, 5, 6, 6));
    CDirtyRectHelper copy;
    // An entry of its own shows that assign replaces what the target held; if it appended, four
    // rectangles would come out below.
    copy.add(CRect(9, 9, 9, 9));
    copy.assign(source);
    // Emptying the source before the copy is read shows that the copy holds rectangles of its own.
    source.clear();
    EXPECT_EQ(contents(copy), (std::vector<std::string>{"(1, 1, 2, 2)", "(3, 3, 4, 4)", "(5, 5, 6, 6)"}));

    copy.reserve(512);  // not larger: kept
    EXPECT_EQ(copy.getCount(), 3);
    copy.reserve(100);
    EXPECT_EQ(copy.getCapacity(), 512);
    EXPECT_EQ(copy.getCount(), 3);
    copy.reserve(600);  // larger: emptied
    EXPECT_EQ(copy.getCapacity(), 600);
    EXPECT_EQ(copy.getCount(), 0);
    // Goes past the default 512 to show that the limit of add follows the reserved capacity. The
    // rectangles have no width or height, and add still counts them.
    for (int i = 0; i < 600; ++i)
        copy.add(CRect(i, 0, i, 0));
    EXPECT_EQ(copy.getCount(), 600);

    // A larger source makes the copy grow; a smaller one never shrinks it.
    CDirtyRectHelper small;
    small.assign(copy);
    EXPECT_EQ(small.getCapacity(), 600);
    EXPECT_EQ(small.getCount(), 600);
    // The last entry is read because a copy cut off at the default capacity of 512 could not hold
    // index 599.
    EXPECT_EQ(text(small.getRect(599)), "(599, 0, 599, 0)");
    // The source was cleared above, so the count falls to 0 while the capacity of 600 stays.
    small.assign(source);
    EXPECT_EQ(small.getCapacity(), 600);
    EXPECT_EQ(small.getCount(), 0);
}

TEST(CDirtyRectHelper, AddForEachTouchingAppendsOneCopyPerOverlappedRectangle)
{
    CDirtyRectHelper list;
    list.add(CRect(0, 0, 10, 10));
    list.add(CRect(5, 5, 15, 15));
    list.add(CRect(100, 100, 110, 110));
    list.add(CRect(2, 2, 8, 8));
    list.addForEachTouching(CRect(2, 2, 8, 8));  // overlaps the first two, equals the fourth
    // Four entries and two copies make six. The third entry is out of reach and adds nothing, and
    // neither does the fourth, which equals the argument.
    EXPECT_EQ(contents(list), (std::vector<std::string>{"(0, 0, 10, 10)", "(5, 5, 15, 15)", "(100, 100, 110, 110)",
                                                        "(2, 2, 8, 8)", "(2, 2, 8, 8)", "(2, 2, 8, 8)"}));
}
