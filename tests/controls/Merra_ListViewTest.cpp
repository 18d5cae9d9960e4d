// List view: its geometry as its own source, the item operations and selection helpers, clicks
// with and without the owner's callback, the disabled half alpha, the relayout rule of
// removeAllItems, and the drawn rows (selected background, centred white text) on both draw
// contexts; the shape view's kinds on pixels.
#include "Controls/Merra_ListView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Controls/Merra_CShapeView.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "support/DisplayCanvas.h"

using Merra::CPoint;
using Merra::CRect;
using Merra::Merra_ListView;

namespace {

// The bar style of the lists in these tests, apart from the one built with style 0 to get no bar
// at all.
constexpr int32_t kVertical = Merra::CScrollView::kVerticalScrollbar;

// Gives each test a fresh 300 by 200 frame, so selections and positions left by one test do not
// reach the next.
class ListViewFrame : public testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the frame below is constructed, so a frame that asks for its platform
        // side gets the headless one and needs no real window.
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 300, 200), &parent);
    }
    void TearDown() override { frame.reset(); }

    // The list is made with new and handed to the frame, and the tests never delete it. Item i
    // gets key 100 + i, so a key can't be mistaken for a row number or for the default key 0.
    // Tests that depend on row positions call recalculateLayout(true) on the result first.
    Merra_ListView* make(const CRect& rect, int items)
    {
        auto* list = new Merra_ListView(rect, frame.get(), kVertical, 8);
        for (int i = 0; i < items; ++i)
            list->addItem("item " + std::to_string(i))->key = 100 + i;
        frame->addView(list);
        return list;
    }
    // Holds one entry per row in row order, so a single comparison also catches a row that changed
    // when it should not have.
    std::vector<bool> flags(Merra_ListView* list)
    {
        std::vector<bool> out;
        for (int32_t i = 0; i < list->getItemCount(); ++i)
            out.push_back(list->isItemSelected(i));
        return out;
    }

    // Only its address is used, as a non-null parent handle for the frame.
    int parent = 0;
    std::unique_ptr<Merra::CFrame> frame;
};

// Records the global alpha each row is drawn with.
class AlphaProbeList : public Merra_ListView {
public:
    using Merra_ListView::Merra_ListView;
    // The alpha is noted before the base class draws, so it is the value the list had set up for
    // the row.
    void drawItem(Merra::CDrawContext* context, const CRect& cell, int32_t row) override
    {
        alphas.push_back(context->getGlobalAlpha());
        Merra_ListView::drawItem(context, cell, row);
    }
    std::vector<float> alphas;
};

TEST_F(ListViewFrame, ANewListHasOneColumnAsWideAsTheViewLessTheBarAndTwo)
{
    struct Row {
        double width;
        int32_t column;
    };
    // The column is the view less the 8-pixel bar and 2 more: 200 - 8 - 2 = 190. A width of 200.5
    // leaves 190.5, which is cut to the integer 190.
    for (const Row row : {Row{200, 190}, Row{200.5, 190}, Row{100, 90}}) {
        SCOPED_TRACE(row.width);
        // This list lives on the stack and is not added to the frame, so its scope alone ends its
        // life.
        Merra_ListView list(CRect(0, 0, row.width, 100), frame.get(), kVertical, 8);
        EXPECT_EQ(list.columnWidth, row.column);
        EXPECT_EQ(list.dbGetNumColumns(&list), 1);
        EXPECT_EQ(list.dbGetCurrentColumnWidth(0, &list), row.column);
        EXPECT_EQ(list.dbGetNumRows(&list), 0);
        EXPECT_EQ(list.getDataSource(), &list);
        double minimum = 0, maximum = 0;
        EXPECT_FALSE(list.dbGetColumnDescription(0, minimum, maximum, &list));
        // The container's bottom is rows times row height less one: 0 * 12 - 1 = -1 here, and 3 *
        // 12 - 1 = 35 for the three-row list in the removal test.
        EXPECT_EQ(list.getContainerSize().bottom, -1);  // laid out, no rows
    }
    // The constructor's styles.
    Merra_ListView list(CRect(0, 0, 200, 100), frame.get(), kVertical, 8);
    EXPECT_EQ(list.rowHeight, 12);
    EXPECT_EQ(list.rowStyle.type, 0);
    EXPECT_EQ(list.selectedRowStyle.type, 2);
    EXPECT_EQ(list.selectedRowStyle.cornerRadius, 4.0f);
    EXPECT_EQ(list.selectedRowStyle.fillColour.blue, 255);
    EXPECT_EQ(list.textStyle.font, &Merra::standardFont);
    EXPECT_EQ(list.textStyle.colour.alpha, 255);
    // The selected text style starts unset, with no font and a fully transparent colour, unlike
    // textStyle above.
    EXPECT_EQ(list.selectedTextStyle.font, nullptr);
    EXPECT_EQ(list.selectedTextStyle.colour.alpha, 0);
}

TEST_F(ListViewFrame, ItemOperationsIgnoreIndexesOutsideTheList)
{
    Merra_ListView* list = make(CRect(0, 0, 200, 100), 5);
    EXPECT_EQ(list->getItem(-1), nullptr);
    // Index 5 is one past the last of the five items, the nearest invalid index above the range.
    EXPECT_EQ(list->getItem(5), nullptr);
    ASSERT_NE(list->getItem(4), nullptr);
    EXPECT_EQ(list->getItem(4)->text, "item 4");
    // The new item becomes row 5, so the flag vectors below have six entries and the predicate is
    // asked six times.
    EXPECT_EQ(list->addItem("fresh")->key, 0);  // keys start at 0 until the caller sets one
    list->setItemSelected(9, true);
    list->setItemSelected(-1, true);
    EXPECT_FALSE(list->isItemSelected(9));
    // -1 stands for no selection, which also shows that the two calls with bad indexes selected
    // nothing.
    EXPECT_EQ(list->getFirstSelected(), -1);

    list->selectOnly(2);
    EXPECT_EQ(flags(list), (std::vector<bool>{false, false, true, false, false, false}));
    // An index outside the list still clears the old selection, so selectOnly(-1) works as a way
    // to deselect everything.
    list->selectOnly(-1);
    EXPECT_EQ(list->getFirstSelected(), -1);

    // The predicate sees every item and only the first match stays selected.
    list->setItemSelected(4, true);
    int asked = 0;
    // Keys 101 and 103 belong to rows 1 and 3. Both match, row 1 wins, and the earlier selection
    // of row 4 is dropped.
    list->selectFirstMatching([&](const Merra_ListView::item_info_t& item) {
        ++asked;
        return item.key == 101 || item.key == 103;
    });
    EXPECT_EQ(asked, 6);
    EXPECT_EQ(flags(list), (std::vector<bool>{false, true, false, false, false, false}));
    // An empty predicate leaves the selection as it was, so row 1 is still the first selected.
    list->selectFirstMatching(nullptr);
    EXPECT_EQ(list->getFirstSelected(), 1);

    // Row 2 already has key 102, so the key is now there twice and findByKey gives the lower row.
    list->getItem(3)->key = 102;
    EXPECT_EQ(list->findByKey(102), 2);
    EXPECT_EQ(list->findByKey(7), -1);
}

TEST_F(ListViewFrame, AClickTogglesOnlyItsRowOrGoesToTheCallback)
{
    Merra_ListView* list = make(CRect(10, 10, 210, 110), 3);
    list->recalculateLayout(true);
    // Row 2 is selected beforehand to show that a click on row 1 toggles that row and leaves other
    // selections standing.
    list->setItemSelected(2, true);
    // Row 1 spans 12..24 of the scroll container, which stands framed at (11, 11).
    CPoint p(31, 29);
    // The press goes through the frame. 29 - 11 = 18 lies within row 1.
    frame->onMouseDown(p, Merra::kLButton);
    CPoint q(31, 29);
    frame->onMouseUp(q, 0);
    EXPECT_EQ(flags(list), (std::vector<bool>{false, true, true}));
    EXPECT_TRUE(list->isDirty());

    // Keeps copies of the callback's arguments, so they can be checked after the call has
    // returned.
    struct Click {
        Merra_ListView* list;
        int32_t row;
        CRect cell;
        CPoint point;
        long buttons;
    };
    std::vector<Click> clicks;
    // Once a callback is set, it takes the place of the toggle: the click on row 2 below leaves
    // the flags unchanged.
    list->clickCallback = [&](Merra_ListView* from, int32_t row, CRect cell, CPoint point, long buttons) {
        clicks.push_back({from, row, cell, point, buttons});
    };
    CPoint r(31, 41);  // row 2
    frame->onMouseDown(r, Merra::kLButton | Merra::kShift);
    EXPECT_EQ(flags(list), (std::vector<bool>{false, true, true}));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].list, list);
    EXPECT_EQ(clicks[0].row, 2);
    // Cell and point both arrive in container coordinates. Row 2 runs from 2 * 12 = 24 to 36, and
    // the point (31, 41) becomes (31 - 11, 41 - 11) = (20, 30).
    EXPECT_EQ(clicks[0].cell.top, 24);
    EXPECT_EQ(clicks[0].cell.bottom, 36);
    EXPECT_EQ(clicks[0].cell.right, 190);
    EXPECT_EQ(clicks[0].point.x, 20);
    EXPECT_EQ(clicks[0].point.y, 30);
    // The modifier key is passed on with the button, so the owner can tell a shift click from a
    // plain one.
    EXPECT_EQ(clicks[0].buttons, long(Merra::kLButton | Merra::kShift));
}

TEST_F(ListViewFrame, RemoveAllItemsRelaysOutOnlyWhenAsked)
{
    Merra_ListView* list = make(CRect(0, 0, 200, 100), 3);
    list->recalculateLayout(true);
    EXPECT_EQ(list->getContainerSize().bottom, 35);
    // With false the items go but the container keeps its old bottom of 35 until something lays
    // the list out again.
    list->removeAllItems(false);
    EXPECT_EQ(list->getItemCount(), 0);
    EXPECT_EQ(list->getContainerSize().bottom, 35);
    list->addItem("a");
    list->removeAllItems(true);
    EXPECT_EQ(list->getContainerSize().bottom, -1);
}

TEST_F(ListViewFrame, TheScrollbarDrawerGoesToTheVerticalBarOnly)
{
    struct Drawer : Merra::IScrollViewScrollbarDrawer {
        void drawBackground(Merra::CDrawContext*, const CRect&, int32_t, Merra::CScrollViewScrollbar*) override {}
        void drawScroller(Merra::CDrawContext*, const CRect&, int32_t, Merra::CScrollViewScrollbar*) override {}
    } drawer;
    Merra_ListView* list = make(CRect(0, 0, 200, 100), 0);
    list->setScrollbarDrawer(&drawer);
    EXPECT_EQ(list->getVerticalScrollbar()->getDrawer(), &drawer);
    // Style 0 creates no vertical bar, so the getter gives null and the call below has to cope
    // with that.
    Merra_ListView bare(CRect(0, 0, 200, 100), frame.get(), 0, 8);
    bare.setScrollbarDrawer(&drawer);  // no bar: nothing to hand it to
    EXPECT_EQ(bare.getVerticalScrollbar(), nullptr);
}

// Pixels ------------------------------------------------------------------------------------------

class ListViewPixels : public testing::TestWithParam<displaytest::Backend> {
protected:
    // No shared frame is built here; the list tests make their own without a parent, and the shape
    // test needs none.
    void SetUp() override { Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame); }
};

TEST_P(ListViewPixels, SelectedRowsShowTheBlueRoundedBackgroundAndTextIsWhiteAndCentred)
{
    Merra::CFrame frame(CRect(0, 0, 300, 200));
    auto* list = new Merra_ListView(CRect(0, 0, 200, 100), &frame, kVertical, 8);
    // Set before recalculateLayout, so the layout already uses 20-pixel rows.
    list->rowHeight = 20;
    list->addItem("HHH");
    // The empty text leaves row 1 with nothing but its background, so the sample at the row's
    // centre can't hit a letter.
    list->addItem("");
    list->recalculateLayout(true);
    list->setItemSelected(1, true);
    frame.addView(list);
    auto canvas = displaytest::makeCanvas(GetParam(), 200, 100);
    canvas->paint(Merra::CColor(0, 0, 0, 255));
    list->drawRect(canvas->context(), CRect(0, 0, 200, 100));
    canvas->finish();

    // Row 1 spans (1, 21)..(191, 41) on the canvas: blue inside, its corners rounded off.
    const Merra::CColor inside = canvas->at(96, 31);
    EXPECT_EQ(inside.blue, 255);
    EXPECT_EQ(inside.red, 0);
    // These are the first and last pixels of row 1's cell. The limit of 128 leaves room for a
    // partly covered edge pixel.
    EXPECT_LT(canvas->at(1, 21).blue, 128);
    EXPECT_LT(canvas->at(190, 40).blue, 128);
    // Grey, white or black has equal blue and red, so text ink passes here while a blue background
    // would fail.
    EXPECT_EQ(canvas->at(96, 15).blue, canvas->at(96, 15).red);  // row 0 has no background

    // Row 0's text: white ink whose centroid is the cell's centre (96, 11) within a pixel.
    double sx = 0, sy = 0, sw = 0;
    // Sums the ink of row 0's cell. White on black makes the red value a measure of coverage, so
    // it serves as the weight of each pixel.
    for (int y = 1; y < 21; ++y)
        for (int x = 1; x < 191; ++x) {
            const Merra::CColor c = canvas->at(x, y);
            if (c.red != c.green || c.green != c.blue)
                ADD_FAILURE() << "not white ink at " << x << ", " << y;
            sx += x * c.red, sy += y * c.red, sw += c.red;
        }
    // Asks for the ink of at least 20 full white pixels, which also keeps the divisions below from
    // dividing by zero.
    ASSERT_GT(sw, 255.0 * 20);
    // Pixel x covers x to x + 1, so 0.5 moves the mean from pixel indexes to pixel centres.
    EXPECT_NEAR(sx / sw + 0.5, 96.0, 1.0);
    EXPECT_NEAR(sy / sw + 0.5, 11.0, 1.0);
}

TEST_P(ListViewPixels, ADisabledListDrawsAtHalfTheContextsAlphaAndRestoresIt)
{
    Merra::CFrame frame(CRect(0, 0, 300, 200));
    auto* list = new AlphaProbeList(CRect(0, 0, 200, 100), &frame, kVertical, 8);
    list->addItem("a");
    list->recalculateLayout(true);
    list->setItemSelected(0, true);
    frame.addView(list);
    auto canvas = displaytest::makeCanvas(GetParam(), 200, 100);
    canvas->paint(Merra::CColor(0, 0, 0, 255));
    // A starting alpha other than 1 tells halving from setting a fixed 0.5: 0.8 * 0.5 = 0.4.
    canvas->context()->setGlobalAlpha(0.8f);
    list->setEnabled(false);
    list->drawRect(canvas->context(), CRect(0, 0, 200, 100));
    // Checked before the second draw, which would otherwise start from the reduced alpha.
    EXPECT_FLOAT_EQ(canvas->context()->getGlobalAlpha(), 0.8f);
    list->setEnabled(true);
    list->drawRect(canvas->context(), CRect(0, 0, 200, 100));
    canvas->finish();
    // One row drawn twice gives two entries, the disabled draw first.
    ASSERT_EQ(list->alphas.size(), 2u);
    EXPECT_FLOAT_EQ(list->alphas[0], 0.4f);
    EXPECT_FLOAT_EQ(list->alphas[1], 0.8f);
}

TEST_P(ListViewPixels, AShapeViewOfAnUnknownKindDrawsNothingAndTheRoundedOneUsesItsRadius)
{
    // cornerFilled tells whether the pixel at the shape's top left corner is expected to be
    // painted.
    struct Row {
        const char* name;
        int32_t kind;
        float radius;
        bool cornerFilled;
    };
    const Row rows[] = {
        {"rectangle", 0, 10, true},       {"rounded, radius 10", 1, 10, false}, {"rounded, radius 0", 1, 0, true},
        {"ellipse", 2, 0, false},         {"kind 3", 3, 10, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The shape covers 60 by 30 pixels, so (40, 25) is its centre and (10, 10) its corner
        // pixel.
        Merra::CShapeView shape(CRect(10, 10, 70, 40), row.kind, Merra::kDrawFilled);
        shape.radius = row.radius;
        shape.fillColour = Merra::CColor(0, 255, 0, 255);
        auto canvas = displaytest::makeCanvas(GetParam(), 80, 50);
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        shape.draw(canvas->context());
        canvas->finish();
        EXPECT_EQ(canvas->at(40, 25).green, row.kind == 3 ? 0 : 255);
        EXPECT_EQ(canvas->at(10, 10).green > 128, row.cornerFilled);
    }
    Merra::CShapeView shape(CRect(0, 0, 5, 5), 1, Merra::kDrawStroked);
    shape.radius = 7;
    // The copy must bring along radius and kind as well as the base view's state. It is a
    // reference of its own, given back with forget() below.
    auto* copy = static_cast<Merra::CShapeView*>(shape.newCopy());
    EXPECT_EQ(copy->radius, 7.0f);
    EXPECT_EQ(copy->kind, 1);
    EXPECT_STREQ(copy->getClassName(), "CShapeView");
    EXPECT_TRUE(copy->isTypeOf("CView"));
    copy->forget();
}

INSTANTIATE_TEST_SUITE_P(Backends, ListViewPixels,
                         testing::Values(displaytest::Backend::kSoftware, displaytest::Backend::kOpenGL),
                         [](const testing::TestParamInfo<displaytest::Backend>& info) {
                             // googletest builds the test names from this, so each backend needs a
                             // distinct name made of letters, digits or underscores.
                             return info.param == displaytest::Backend::kSoftware ? "Software" : "OpenGL";
                         });

}  // namespace
