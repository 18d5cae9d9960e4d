// Data browser: row and column geometry with lines, the layout and its header, the selection,
// the row view's and the header's mouse routing, column resizing with its cursors, in-place
// editing over scripted text fields, and the drawn cells, lines and header cells on both draw
// contexts.
#include "lib/Merra_CDataBrowser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "support/FakeTextField.h"
#include "support/DataBrowserFixtures.h"
#include "support/DisplayCanvas.h"

using Merra::CDataBrowser;
using Merra::CPoint;
using Merra::CRect;
using databrowsertest::Log;
using databrowsertest::str;

namespace {

constexpr int32_t kVertical = Merra::CScrollView::kVerticalScrollbar;

// A browser of 200 x 150 at (10, 10) of a 300 x 200 frame, with an 8 pixel vertical bar.
class CDataBrowserTest : public testing::Test {
protected:
    void SetUp() override
    {
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 300, 200), &parent);
    }
    void TearDown() override { frame.reset(); }

    CDataBrowser* make(int32_t style, const CRect& rect = CRect(10, 10, 210, 160))
    {
        browser = new CDataBrowser(rect, frame.get(), &source, style, 8);
        frame->addView(browser);
        return browser;
    }
    Merra::CHeadlessFrame* window() const { return dynamic_cast<Merra::CHeadlessFrame*>(frame->getPlatformFrame()); }
    void down(double x, double y, Merra::CButtonState buttons = Merra::kLButton)
    {
        CPoint p(x, y);
        frame->onMouseDown(p, buttons);
    }
    void moved(double x, double y, Merra::CButtonState buttons = Merra::kLButton)
    {
        CPoint p(x, y);
        frame->onMouseMoved(p, buttons);
    }
    void up(double x, double y)
    {
        CPoint p(x, y);
        frame->onMouseUp(p, 0);
    }

    int parent = 0;
    databrowsertest::TableSource source;
    std::unique_ptr<Merra::CFrame> frame;
    CDataBrowser* browser = nullptr;
};

TEST_F(CDataBrowserTest, RowsWithLinesStackByTheirUnitsAndHitTestsFollowThem)
{
    make(CDataBrowser::kDrawRowLines | kVertical);
    EXPECT_EQ(browser->getLineWidth(), 1.0);
    const double tops[] = {0, 21, 52};
    const double heights[] = {20, 30, 40};
    for (int r = 0; r < 3; ++r) {
        const CRect cell = browser->getCellBounds(r, 1);
        EXPECT_EQ(cell.top, tops[r]) << r;
        EXPECT_EQ(cell.getHeight(), heights[r]) << r;  // the bounds leave the line out
        EXPECT_EQ(cell.left, 50);
        EXPECT_EQ(cell.right, 110);
    }
    // Content 20 + 30 + 40 + 3 lines = 93; the container ends a pixel above.
    EXPECT_EQ(browser->getContainerSize().bottom, 92);
    EXPECT_EQ(browser->getContainerSize().right, 110);
    EXPECT_EQ(browser->getRowView()->getViewSize().bottom, 92);

    struct Hit {
        double x, y;
        bool found;
        int32_t row, column;
    };
    const Hit hits[] = {
        {5, 0, true, 0, 0},      {5, 20.5, true, 0, 0}, {5, 21, true, 1, 0},  {5, 51, true, 1, 0},
        {5, 52, true, 2, 0},     {49.9, 92.9, true, 2, 0}, {50, 60, true, 2, 1}, {500, 10, true, 0, 0},
        {5, 93, false, -1, 0},
    };
    for (const Hit& h : hits) {
        SCOPED_TRACE(testing::Message() << h.x << ", " << h.y);
        int32_t row = 7, column = 7;
        EXPECT_EQ(browser->getCell(CPoint(h.x, h.y), row, column), h.found);
        EXPECT_EQ(row, h.row);
        EXPECT_EQ(column, h.column);
    }
}

TEST_F(CDataBrowserTest, ColumnLinesWidenEveryColumnAndANegativeWidthBecomes100)
{
    make(CDataBrowser::kDrawColumnLines | kVertical);
    source.lineWidth = 2;
    browser->recalculateLayout(false);
    EXPECT_EQ(browser->getContainerSize().right, 50 + 60 + 2 * 2);
    EXPECT_EQ(browser->getCellBounds(0, 1).left, 52);
    int32_t row = 0, column = 0;
    EXPECT_TRUE(browser->getCell(CPoint(51.5, 5), row, column));
    EXPECT_EQ(column, 0);  // the line belongs to the column on its left

    source.widths = {-30};
    browser->recalculateLayout(false);
    EXPECT_EQ(browser->getContainerSize().right, 100);
}

TEST_F(CDataBrowserTest, SelectionClampsToTheLastRowAndNotifiesOnlyOnChange)
{
    source.heights = {20, 20, 20, 20};
    make(kVertical);
    browser->setSelectedRow(10);
    EXPECT_EQ(browser->getSelectedRow(), 3);
    EXPECT_EQ(source.selectionChanges, 1);
    browser->setSelectedRow(3);
    EXPECT_EQ(source.selectionChanges, 1);
    browser->setSelectedRow(-4);
    EXPECT_EQ(browser->getSelectedRow(), -1);

    // A layout that remembers the selection keeps it while the row still exists.
    browser->setSelectedRow(2);
    browser->recalculateLayout(true);
    EXPECT_EQ(browser->getSelectedRow(), 2);
    source.heights = {20, 20};
    const int changes = source.selectionChanges;
    browser->recalculateLayout(true);
    EXPECT_EQ(browser->getSelectedRow(), -1);
    EXPECT_EQ(source.selectionChanges, changes);  // cleared without telling the source
    browser->setSelectedRow(1);
    browser->recalculateLayout(false);
    EXPECT_EQ(browser->getSelectedRow(), -1);

    // No rows: a container of height -1 and nothing to select.
    source.heights.clear();
    browser->recalculateLayout(true);
    EXPECT_EQ(browser->getContainerSize().bottom, -1);
    browser->setSelectedRow(0);
    EXPECT_EQ(browser->getSelectedRow(), -1);
}

TEST_F(CDataBrowserTest, WithoutASourceNothingIsLaidOutOrSelected)
{
    browser = new CDataBrowser(CRect(10, 10, 210, 160), frame.get(), nullptr, kVertical, 8);
    frame->addView(browser);
    browser->setSelectedRow(1);
    EXPECT_EQ(browser->getSelectedRow(), -1);
    EXPECT_EQ(browser->getRowView()->getViewSize().getHeight(), 0);
    browser->setDataBrowser(&source);
    EXPECT_EQ(browser->getContainerSize().bottom, 89);
    browser->setSelectedRow(1);
    EXPECT_EQ(browser->getSelectedRow(), 1);
    // A new source clears the selection and lays out again.
    databrowsertest::TableSource other;
    other.heights = {10};
    browser->setDataBrowser(&other);
    EXPECT_EQ(browser->getSelectedRow(), -1);
    EXPECT_EQ(browser->getContainerSize().bottom, 9);
    browser->setDataBrowser(&source);
}

TEST_F(CDataBrowserTest, APressSelectsAndGoesToItsCellAndFurtherEventsFollowThePointer)
{
    make(CDataBrowser::kDrawRowLines | kVertical);
    // The browser stands at (10, 10) of the frame and its scroll container, framed, at (1, 1).
    down(16, 36);
    EXPECT_EQ(browser->getSelectedRow(), 1);
    EXPECT_EQ(source.log, (Log{"selection 1 0", "down 1 0 (5, 25)"}));
    EXPECT_EQ(str(browser->getLastMousePoint()), str(CPoint(16, 36)));
    EXPECT_EQ(browser->getRowView()->getPressedRow(), 1);
    source.log.clear();
    moved(86, 91);
    up(86, 91);
    EXPECT_EQ(source.log, (Log{"moved 2 1 (75, 80)", "up 2 1 (75, 80)"}));
    EXPECT_EQ(browser->getRowView()->getPressedRow(), -1);

    // A press on the selected row selects nothing new; below the last row goes outside.
    source.log.clear();
    down(16, 36);
    up(16, 36);
    EXPECT_EQ(source.log, (Log{"down 1 0 (5, 25)", "up 1 0 (5, 25)"}));
    // Below the last row but inside the row view (which the container routes only within its
    // rectangle) the press goes outside the cells and selects nothing.
    source.log.clear();
    source.outsideAnswer = Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    CPoint below(5, 120);
    EXPECT_EQ(browser->getRowView()->onMouseDown(below, Merra::kLButton),
              Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(source.log, (Log{"outside -1 -1 (5, 120)"}));
    EXPECT_EQ(browser->getSelectedRow(), 1);
    EXPECT_EQ(browser->getRowView()->getPressedRow(), -1);
}

TEST_F(CDataBrowserTest, WithStyle0x400TheDragStaysWithThePressedCellUntilTheRelease)
{
    make(CDataBrowser::kMouseToPressedCell | CDataBrowser::kDrawRowLines | kVertical);
    down(16, 36);
    source.log.clear();
    moved(86, 91);
    moved(86, 301);
    up(86, 91);
    EXPECT_EQ(source.log, (Log{"moved 1 0 (75, 80)", "moved 1 0 (75, 290)", "up 1 0 (75, 80)"}));
    EXPECT_EQ(browser->getRowView()->getPressedRow(), -1);
    EXPECT_EQ(browser->getRowView()->getPressedColumn(), -1);

    // Released, the moves go to the cell under the pointer again.
    source.log.clear();
    browser->getRowView()->onMouseMoved(*std::make_unique<CPoint>(75, 80), 0);
    EXPECT_EQ(source.log, (Log{"moved 2 1 (75, 80)"}));

    // A press answered 3 leaves no pressed cell.
    source.downAnswer = Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    source.log.clear();
    down(16, 16);
    EXPECT_EQ(browser->getRowView()->getPressedRow(), -1);
    EXPECT_EQ(source.log, (Log{"selection 0 0", "down 0 0 (5, 5)"}));
}

TEST_F(CDataBrowserTest, DropsGoToTheCellUnderThePointAndTheLeaveToCellZero)
{
    make(CDataBrowser::kDrawRowLines | kVertical);
    Merra::CDataBrowserView* view = browser->getRowView();
    EXPECT_TRUE(view->onDrop(nullptr, CPoint(60, 30)));
    EXPECT_FALSE(view->onDrop(nullptr, CPoint(60, 100)));  // below the rows
    view->onDragLeave(nullptr, CPoint(60, 100));
    EXPECT_EQ(source.log, (Log{"drop 1 1 (60, 30)", "dragLeave 0 0 (60, 100)"}));
    EXPECT_TRUE(view->hitTest(CPoint(110, 92), 0));  // edges included
    EXPECT_FALSE(view->hitTest(CPoint(110.5, 92), 0));
    EXPECT_STREQ(view->getClassName(), "CDataBrowserView");
    EXPECT_TRUE(view->isTypeOf("CView"));
    EXPECT_STREQ(browser->getClassName(), "CScrollView");
    EXPECT_TRUE(browser->isTypeOf("CViewContainer"));
}

TEST_F(CDataBrowserTest, TheHeaderSitsAboveTheScrolledPartAndMovesWithTheHorizontalBar)
{
    source.widths = {150, 160};
    make(CDataBrowser::kDrawHeader | CDataBrowser::kDrawRowLines | kVertical | Merra::CScrollView::kHorizontalScrollbar);
    ASSERT_NE(browser->getHeader(), nullptr);
    // Header height 16 plus the line: the framed scroll container moves from 1 to 18, the bar
    // from 0 to 17.
    EXPECT_EQ(str(browser->getHeader()->getViewSize()), str(CRect(0, 0, 310 + 8, 17)));
    EXPECT_EQ(browser->getScrollContainer()->getViewSize().top, 18);
    EXPECT_EQ(browser->getVerticalScrollbar()->getViewSize().top, 17);
    EXPECT_LT(browser->getVerticalScrollbar()->getViewSize().bottom, 150);
    // A second layout moves nothing further.
    browser->recalculateLayout(true);
    EXPECT_EQ(browser->getScrollContainer()->getViewSize().top, 18);

    // A new size lays out again below the header, inside the browser, and clears the selection.
    browser->setSelectedRow(1);
    browser->setViewSize(CRect(10, 10, 230, 190));
    EXPECT_EQ(browser->getSelectedRow(), -1);
    EXPECT_EQ(browser->getScrollContainer()->getViewSize().top, 18);
    EXPECT_LT(browser->getScrollContainer()->getViewSize().bottom, 180);
    EXPECT_LT(browser->getVerticalScrollbar()->getViewSize().bottom, 180);

    Merra::CScrollViewScrollbar* bar = browser->getHorizontalScrollbar();
    bar->setValue(1.0f);
    browser->valueChanged(bar);
    const double x = browser->getScrollContainer()->targetOffset.x;
    EXPECT_LT(x, 0);
    EXPECT_EQ(browser->getHeader()->getViewSize().left, x);
    EXPECT_EQ(browser->getHeader()->getMouseableArea().left, x);
    EXPECT_EQ(browser->getHeader()->getViewSize().getWidth(), 318);
}

TEST_F(CDataBrowserTest, DraggingAResizableColumnStopsAtItsMaximumAndAFixedOneNeverResizes)
{
    source.limits = {{10, 60}, {60, 60}};
    make(CDataBrowser::kDrawHeader | kVertical);
    ASSERT_NE(window(), nullptr);
    // Column 0 spans header x 0..50, column 1 50..110; the header starts at (10, 10).
    down(30, 15);
    EXPECT_EQ(window()->getCursors().back(), 2);
    EXPECT_EQ(browser->getHeader()->getActiveColumn(), 0);
    moved(60, 15);  // 30 to the right, the maximum only 10 above the width
    EXPECT_EQ(source.widths[0], 60);
    EXPECT_EQ(browser->getContainerSize().right, 120);
    up(60, 15);
    EXPECT_EQ(window()->getCursors().back(), 0);
    EXPECT_EQ(browser->getHeader()->getActiveColumn(), -1);

    // Narrower than the minimum stops at the minimum.
    down(30, 15);
    moved(-100, 15);
    up(-100, 15);
    EXPECT_EQ(source.widths[0], 10);

    source.log.clear();
    const size_t cursors = window()->getCursors().size();
    down(40, 15);  // column 1 now spans 10..70
    moved(100, 15);
    up(100, 15);
    EXPECT_EQ(source.widths[1], 60);
    EXPECT_TRUE(source.log.empty());
    EXPECT_EQ(window()->getCursors().size(), cursors);

    // Hovering shows the resize cursor over a resizable column only.
    moved(15, 15, 0);
    EXPECT_EQ(window()->getCursors().back(), 2);
    moved(40, 15, 0);
    EXPECT_EQ(window()->getCursors().back(), 0);
}

TEST_F(CDataBrowserTest, AColumnWithoutADescriptionNeitherResizesNorChangesTheCursor)
{
    source.describe = false;
    make(CDataBrowser::kDrawHeader | kVertical);
    down(30, 15);
    moved(60, 15);
    up(60, 15);
    EXPECT_EQ(source.widths[0], 50);
    for (int32_t kind : window()->getCursors())
        EXPECT_EQ(kind, 0);
}

// Editing over scripted fields --------------------------------------------------------------------

constexpr uint32_t kVkReturn = 0x0D, kVkEscape = 0x1B;

class CDataBrowserEditing : public CDataBrowserTest {
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<gui::FakeTextFields>();
        fields = owned.get();
        gui::installTextFieldMaker(std::move(owned));
        CDataBrowserTest::SetUp();
    }
    void TearDown() override
    {
        CDataBrowserTest::TearDown();
        gui::installTextFieldMaker(nullptr);
    }

    gui::FakeTextFields* fields = nullptr;
};

TEST_F(CDataBrowserEditing, TheFieldOpensOverTheCellWithTheStartTextAndTheSourcesSetup)
{
    make(CDataBrowser::kDrawRowLines | kVertical);
    browser->beginTextEditing(1, 1, "old");
    EXPECT_TRUE(browser->isEditing());
    ASSERT_EQ(fields->liveCount(), 1u);
    EXPECT_EQ(fields->shown().back().text, u"old");
    EXPECT_EQ(frame->getFocusView(), browser);
    EXPECT_EQ(source.log, (Log{"setup 1 1"}));
    // Cell (50, 21, 110, 51) of the scroll container, moved by the browser's origin.
    EXPECT_EQ(str(browser->getTextEditControl()->getViewSize()), str(CRect(60, 31, 120, 61)));
    EXPECT_STREQ(browser->getTextEditControl()->getText(), "old");
    EXPECT_EQ(browser->getTextEditControl()->getTag(), CDataBrowser::kTextEditTag);
    // The wheel is swallowed while editing.
    const CPoint before = browser->getScrollContainer()->targetOffset;
    EXPECT_TRUE(browser->onWheelAxis(CPoint(50, 50), 1, -3.0f, 0));
    EXPECT_EQ(str(browser->getScrollContainer()->targetOffset), str(before));
    fields->press(kVkEscape);
}

TEST_F(CDataBrowserEditing, EscapeAndUnchangedTextReportNothingAndFocusLossOrReturnReportTheCell)
{
    make(kVertical);
    struct Row {
        const char* name;
        const char* typed;
        int how;  // 0 Escape, 1 Return, 2 the field loses the focus
        const char* expected;
    };
    const Row rows[] = {
        {"escape", "new", 0, nullptr},
        {"return, unchanged", "old", 1, nullptr},
        {"return", "new", 1, "text 2 1 new"},
        {"focus lost", "other", 2, "text 2 1 other"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        source.log.clear();
        browser->beginTextEditing(2, 1, "old");
        ASSERT_NE(fields->last(), nullptr);
        fields->last()->type(row.typed);
        if (row.how == 0)
            fields->last()->press(kVkEscape);
        else if (row.how == 1)
            fields->last()->press(kVkReturn);
        else
            fields->last()->loseFocus();
        EXPECT_FALSE(browser->isEditing());
        EXPECT_EQ(browser->getPlatformTextEdit(), nullptr);
        EXPECT_EQ(fields->liveCount(), 0u);
        Log expected{"setup 2 1"};
        if (row.expected)
            expected.push_back(row.expected);
        EXPECT_EQ(source.log, expected);
    }
}

TEST_F(CDataBrowserEditing, ASecondEditReplacesTheFirstFieldAndTheBrowsersFocusLossDiscards)
{
    make(kVertical);
    browser->beginTextEditing(0, 0, "a");
    browser->beginTextEditing(1, 0, "b");
    EXPECT_EQ(fields->shown().size(), 2u);
    EXPECT_EQ(fields->liveCount(), 1u);
    EXPECT_TRUE(browser->isEditing());
    fields->last()->type("changed");
    fields->last()->press(kVkReturn);
    EXPECT_EQ(source.log, (Log{"setup 0 0", "setup 1 0", "text 1 0 changed"}));

    // Another view taking the frame's focus ends the edit as Escape does.
    source.log.clear();
    browser->beginTextEditing(2, 0, "c");
    fields->last()->type("lost");
    auto* other = new Merra::CView(CRect(250, 150, 260, 160));
    frame->addView(other);
    frame->setFocusView(other);
    EXPECT_FALSE(browser->isEditing());
    EXPECT_EQ(fields->liveCount(), 0u);
    EXPECT_EQ(source.log, (Log{"setup 2 0"}));
}

TEST_F(CDataBrowserEditing, WithTheHeaderTheFieldMovesDownByTheFirstRow)
{
    make(CDataBrowser::kDrawHeader | kVertical);
    browser->beginTextEditing(0, 0, "x");
    // Cell (0, 0, 50, 20) of the container, the browser at (10, 10), the first row 20 high.
    EXPECT_EQ(str(browser->getTextEditControl()->getViewSize()), str(CRect(10, 30, 60, 50)));
    fields->last()->press(kVkEscape);
}

// Pixels ------------------------------------------------------------------------------------------

class CDataBrowserPixels : public testing::TestWithParam<displaytest::Backend> {};

TEST_P(CDataBrowserPixels, CellsAndRowLinesAndColumnLinesLandOnTheirPixels)
{
    databrowsertest::TableSource source;  // outlives the frame
    Merra::CFrame frame(CRect(0, 0, 300, 200));
    source.fillCells = true;
    auto* browser = new CDataBrowser(CRect(0, 0, 200, 150), &frame, &source,
                                     CDataBrowser::kDrawRowLines | CDataBrowser::kDrawColumnLines | kVertical, 8);
    frame.addView(browser);
    browser->setSelectedRow(1);
    auto canvas = displaytest::makeCanvas(GetParam(), 130, 110);
    canvas->paint(Merra::CColor(0, 0, 0, 255));
    source.log.clear();
    browser->getRowView()->drawRect(canvas->context(), CRect(0, 0, 130, 110));
    canvas->finish();

    EXPECT_EQ(source.log.size(), 6u);
    EXPECT_EQ(source.log[1], "cell 1 0 flags 2");
    EXPECT_EQ(source.log[4], "cell 1 1 flags 2");
    const Merra::CColor red(255, 0, 0, 255), blue(0, 0, 255, 255), green(0, 255, 0, 255);
    // A line of width 1 centred on y = 21, 52 and 93 covers half of the pixel rows on either
    // side (the anti-aliased share of 255 is 127 or 128) and nothing further out.
    for (int y : {21, 52, 93}) {
        SCOPED_TRACE(y);
        EXPECT_NEAR(canvas->at(20, y - 1).red, 127.5, 1.0);
        EXPECT_NEAR(canvas->at(20, y).red, 127.5, 1.0);
        EXPECT_EQ(canvas->at(20, y - 2).red, 0);
        EXPECT_EQ(canvas->at(20, y + 1).red, 0);
    }
    EXPECT_EQ(str(canvas->at(20, 10)), str(blue));
    EXPECT_EQ(str(canvas->at(20, 30)), str(green));  // the selected row
    EXPECT_EQ(str(canvas->at(20, 60)), str(blue));
    // Column 0 ends at 50; its line sits half a width right of it.
    EXPECT_EQ(str(canvas->at(50, 10)), str(red));
    EXPECT_EQ(str(canvas->at(60, 10)), str(blue));
}

TEST_P(CDataBrowserPixels, HeaderCellsSpanTheirColumnsOrTheWholeHeader)
{
    for (const int32_t full : {0, CDataBrowser::kHeaderFullWidth}) {
        SCOPED_TRACE(full);
        databrowsertest::TableSource source;
        Merra::CFrame frame(CRect(0, 0, 300, 200));
        source.lines = false;
        auto* browser =
            new CDataBrowser(CRect(0, 0, 200, 150), &frame, &source, CDataBrowser::kDrawHeader | full | kVertical, 8);
        frame.addView(browser);
        auto canvas = displaytest::makeCanvas(GetParam(), 220, 40);
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        source.log.clear();
        browser->getHeader()->drawRect(canvas->context(), CRect(0, 0, 220, 40));
        canvas->finish();
        EXPECT_EQ(source.log, (Log{"header 0 0", "header 1 0"}));
        ASSERT_EQ(source.headerCells.size(), 2u);
        EXPECT_EQ(str(source.headerCells[0]), str(CRect(0, 0, full ? 200 : 50, 16)));
        EXPECT_EQ(str(source.headerCells[1]), str(CRect(50, 0, full ? 250 : 110, 16)));
        const Merra::CColor yellow(255, 255, 0, 255), black(0, 0, 0, 255);
        EXPECT_EQ(str(canvas->at(100, 8)), str(yellow));
        EXPECT_EQ(str(canvas->at(100, 20)), str(black));
        EXPECT_EQ(str(canvas->at(180, 8)), str(full ? yellow : black));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CDataBrowserPixels,
                         testing::Values(displaytest::Backend::kSoftware, displaytest::Backend::kOpenGL),
                         [](const testing::TestParamInfo<displaytest::Backend>& info) {
                             return info.param == displaytest::Backend::kSoftware ? "Software" : "OpenGL";
                         });

}  // namespace
