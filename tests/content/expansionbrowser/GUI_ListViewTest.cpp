// The list base of the browser's FILES tab: the hover and selection fades on the CPU canvas and
// the redraws they ask for, the arrow keys, the order of the selection and mouse-down hooks,
// the relative row rectangles, and a copy that goes before its original.
#include "source/content/expansionbrowser/GUI_ListView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/CKeyCode.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "support/DisplayCanvas.h"

namespace {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using Merra::GUI_ListView;

// Records the hooks in the order they come.
class RecordingList : public GUI_ListView {
public:
    // Rows are added under the lock and laid out before it is released, because the tests ask for
    // cell bounds straight away. At 20 high, row i spans 20 * i to 20 * i + 20, so five fit in the
    // view. Zero rows is allowed and gives the empty list.
    RecordingList(int32_t rows) : GUI_ListView(CRect(0, 0, 200, 100), nullptr, nullptr)
    {
        lockRows();
        for (int32_t i = 0; i < rows; ++i) {
            Row row;
            row.rowHeight = 20;
            setRowText(row, ("row " + std::to_string(i)).c_str());
            row.textColour = CColor(0, 0, 0, 0);  // invisible: the pixels show the highlights only
            getRows().push_back(row);
        }
        recalculateLayout(true);
        unlockRows();
    }
    void onRowSelected(int32_t row) override { calls.push_back("selected " + std::to_string(row)); }
    // Notes the height of the click as it arrives, which is measured in the view and not from the
    // row's top.
    Merra::CMouseEventResult onRowMouseDown(const CPoint& where, const Merra::CButtonState&, int32_t row, int32_t,
                                            Merra::CDataBrowser*) override
    {
        calls.push_back("down " + std::to_string(row) + " at " + std::to_string(int(where.y)));
        return Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // Both hooks write to this one list, so their order relative to each other can be compared.
    std::vector<std::string> calls;
};

// The list drawn once over black; the red channel at the point is the highlight's alpha.
int drawAndRead(GUI_ListView& list, const CPoint& at, bool& dirtyAfter)
{
    // Each call is one step of a fade, since drawing is what moves the fade on; the tests
    // therefore count calls instead of waiting.
    displaytest::AggCanvas canvas(200, 100);
    canvas.paint(CColor(0, 0, 0, 255));
    // Cleared first, so a dirty list afterwards means that this draw asked for another one.
    list.setDirty(false);
    list.drawRect(canvas.context(), list.getViewSize());
    dirtyAfter = list.isDirty();
    return canvas.at(int(at.x), int(at.y)).red;
}

// Uses the first column; for row 1 the centre lies at a height of 30.
CPoint cellCentre(GUI_ListView& list, int32_t row)
{
    CPoint centre;
    list.getCellBounds(row, 0).getCenter(centre);
    return centre;
}

// Each draw adds 25 to the fade before painting: ten draws give 250 and the eleventh stops at 255.
// The highlight's alpha of 30 is scaled by that, so 25 shows as about 2 and 250 as about 29.
TEST(GUI_ListView, AHoverFadesInOverElevenDrawsAndOutAfterTheMouseLeavesThenStopsRedrawing)
{
    RecordingList list(3);
    // Row 1 spans 20 to 40, so the point at 25 lies on it.
    list.getListSource()->dbOnMouseMoved(CPoint(5, 25), 0, 1, 0, &list);
    const CPoint spot = cellCentre(list, 1);
    const CPoint other = cellCentre(list, 0);
    bool dirty = false;
    std::vector<int> levels;
    for (int draw = 1; draw <= 11; ++draw) {
        levels.push_back(drawAndRead(list, spot, dirty));
        // Draws 1 to 10 ask for a further draw, and the eleventh, which reaches full strength,
        // does not.
        EXPECT_EQ(dirty, draw < 11) << draw;
    }
    EXPECT_NEAR(levels.front(), 2, 1);   // 25 of 255 of 30
    EXPECT_NEAR(levels[9], 29, 1);       // 250
    EXPECT_NEAR(levels.back(), 30, 1);   // 255: full strength
    EXPECT_EQ(drawAndRead(list, other, dirty), 0);
    EXPECT_EQ(list.getRows()[1].hoverFade, 255);

    CPoint away(-1, -1);
    list.onMouseExited(away, 0);
    // The hovered row is forgotten at once, while the row keeps its own fade value and so can
    // still fade out over the next draws.
    EXPECT_EQ(list.getListSource()->hoverRow, -1);
    for (int draw = 1; draw <= 11; ++draw) {
        const int level = drawAndRead(list, spot, dirty);
        EXPECT_EQ(dirty, draw < 11) << draw;
        if (draw == 11) {
            EXPECT_EQ(level, 0);
        }
    }
    drawAndRead(list, spot, dirty);
    EXPECT_FALSE(dirty) << "no redraw once the fades have ended";
}

TEST(GUI_ListView, TheSelectionShowsInCyanAndStaysWithoutRedrawsOnceFull)
{
    RecordingList list(2);
    list.setSelectedRow(0);
    bool dirty = false;
    // Eleven draws bring the selection to full strength, as with the hover.
    for (int draw = 0; draw < 11; ++draw)
        drawAndRead(list, cellCentre(list, 0), dirty);
    // Painted here rather than through the helper, which returns only red, the one channel a cyan
    // highlight leaves at 0.
    displaytest::AggCanvas canvas(200, 100);
    canvas.paint(CColor(0, 0, 0, 255));
    list.drawRect(canvas.context(), list.getViewSize());
    const CPoint at = cellCentre(list, 0);
    const CColor c = canvas.at(int(at.x), int(at.y));
    EXPECT_EQ(c.red, 0);
    EXPECT_NEAR(c.green, 40, 1);
    EXPECT_NEAR(c.blue, 40, 1);
    drawAndRead(list, at, dirty);
    EXPECT_FALSE(dirty);
}

// A key that changes the selection calls the hook twice, and one that leaves it as it was calls it
// once, even with -1 on an empty list. Moves wrap: down from row 2 of 3 gives 0, and up from no
// selection gives 2.
TEST(GUI_ListView, ArrowKeysWrapAndTellTheSelectionTwice)
{
    struct Case {
        const char* label;
        int32_t rows;
        int32_t selected;
        uint8_t key;
        // What onKeyDown returns: 1 for a key the list used, -1 for one it did not.
        int32_t answer;
        int32_t after;
        std::vector<std::string> calls;
    } const cases[] = {
        {"down from the last", 3, 2, 14, 1, 0, {"selected 0", "selected 0"}},
        {"up from the first", 3, 0, 12, 1, 2, {"selected 2", "selected 2"}},
        {"one row stays", 1, 0, 14, 1, 0, {"selected 0"}},
        {"no selection, down", 3, -1, 14, 1, 0, {"selected 0", "selected 0"}},
        {"no selection, up", 3, -1, 12, 1, 2, {"selected 2", "selected 2"}},
        {"empty list", 0, -1, 14, 1, -1, {"selected -1"}},
        {"another key", 3, 1, 13, -1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingList list(c.rows);
        list.setSelectedRow(c.selected);
        // Drops whatever the set-up selection recorded, leaving only the calls the key causes.
        list.calls.clear();
        Merra::CKeyCode key;
        key.virtualKey = c.key;
        EXPECT_EQ(list.onKeyDown(key), c.answer);
        EXPECT_EQ(list.getSelectedRow(), c.after);
        EXPECT_EQ(list.calls, c.calls);
    }
    // The same key that a visible list answers with 1 is refused while the list is hidden.
    RecordingList hidden(3);
    hidden.setVisible(false);
    Merra::CKeyCode down;
    down.virtualKey = 14;
    EXPECT_EQ(hidden.onKeyDown(down), -1);
}

TEST(GUI_ListView, AClickOnAnUnselectedRowSelectsItFirst)
{
    RecordingList list(3);
    CPoint at = cellCentre(list, 1);
    list.getRowView()->onMouseDown(at, Merra::kLButton);
    // Worked out afresh, so the second click does not depend on what the first left in the point.
    at = cellCentre(list, 1);
    list.getRowView()->onMouseDown(at, Merra::kLButton);
    // Only the first click changes the selection, and its selection hook comes before the
    // mouse-down hook. The second click finds the row selected and gives the mouse-down alone.
    EXPECT_EQ(list.calls, (std::vector<std::string>{"selected 1", "down 1 at 30", "down 1 at 30"}));
    const CRect relative = list.getRowRectRelative(2);
    EXPECT_EQ(relative.top, 40);
    EXPECT_EQ(relative.bottom, 60);
    EXPECT_EQ(relative.left, 0);
}

// Both lists are made on the heap and released with forget, not delete, because they are reference
// counted.
TEST(GUI_ListView, ACopyHasItsOwnRowsAndGoesFirstWithoutHarmingTheOriginal)
{
    auto* original = new RecordingList(2);
    EXPECT_STREQ(original->getClassName(), "GUI_ListView");
    EXPECT_TRUE(original->isTypeOf("CScrollView"));
    EXPECT_FALSE(original->isTypeOf("CDataBrowser"));
    // Cast only to the base: the recording class does not override newCopy, so the copy must not
    // be taken for one.
    auto* copy = static_cast<GUI_ListView*>(original->newCopy());
    ASSERT_EQ(copy->getRows().size(), 2u);
    EXPECT_STREQ(copy->getRows()[1].text, "row 1");
    EXPECT_NE(copy->getListSource(), original->getListSource());
    copy->getRows()[0].rowHeight = 50;
    EXPECT_EQ(original->getRows()[0].rowHeight, 20);
    copy->forget();
    bool dirty = false;
    // Hovering and drawing the original after the copy has gone shows that its row source still
    // works. One draw is enough, as the first fade step already gives a level above 0.
    original->getListSource()->dbOnMouseMoved(CPoint(5, 5), 0, 0, 0, original);
    EXPECT_GT(drawAndRead(*original, cellCentre(*original, 0), dirty), 0);
    original->forget();
}

}  // namespace
