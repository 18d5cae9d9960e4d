// The zoom menu and the resize handle in the open editor on the fake window system, the built
// factory skin active: the menu's percentages, a choice that zooms the window, drags of the
// handle (clamped, stored, shown, the menu's entry untouched), moves without a press, the
// shown percentage of odd factors, and the menu's brackets and magnifier on the software canvas.
#include "source/editor/ZoomControls.h"

#include <gtest/gtest.h>

#include <string>

#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_MenuView.h"
#include "EditorResponseFixtures.h"
#include "TopBarFixtures.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "support/EditorFixtures.h"
#include "support/InEditorWindowFixtures.h"
#include "support/ScratchConfig.h"

namespace zoomcontrolstest {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;

class ZoomControlsTest : public editorresponsetest::EditorResponseTest {
protected:
    // The scale is stored before the controls are created, since the new menu picks its current
    // entry from it: 100 makes "100%" current in each case.
    void SetUp() override
    {
        EditorResponseTest::SetUp();
        topbartest::loadBuiltFactorySkin(skin);
        CQuorvel::writeRegistryInt("EditorScale", 100);
        editor()->createZoomControls(frame(), nullptr);
        menu = dynamic_cast<ZoomContext*>(editor()->pages.zoomMenu);
        ASSERT_NE(menu, nullptr);
    }
    // A case may leave another scale stored, such as 110 after the menu choice, so 100 is put back
    // before the base fixture is taken down.
    void TearDown() override
    {
        CQuorvel::writeRegistryInt("EditorScale", 100);
        EditorResponseTest::TearDown();
    }
    // Window pixels; the press and release use the left button.
    void press(int x, int y) { world->send(gui::RawInput::kButtonPress, x, y, 0); fake->pump(); }
    // held is the button state the motion reports: the left button's mask for a drag, 0 for a
    // plain hover. The last 0 says that no button changes.
    void move(int x, int y, uint32_t held) { world->send(gui::RawInput::kMotion, x, y, held, 0); fake->pump(); }
    void release(int x, int y) { world->send(gui::RawInput::kButtonRelease, x, y, gui::kXButton1Mask); fake->pump(); }
    // A drag of the handle from its middle by (dx, dy) window pixels.
    void dragHandle(int dx, int dy)
    {
        // The handle is ten units wide in the editor's corner, so its middle is five in from each
        // edge. That point is scaled to window pixels with the zoom before the drag: at 2.0 and a
        // width of 1743, x is 1738 * 2 = 3476.
        const double zoom = editor()->getZoomFactor();
        const int x = int((CQuorvelEditor::kEditorWidth - 5) * zoom), y = int((CQuorvelEditor::kEditorHeight - 5) * zoom);
        press(x, y);
        move(x + dx, y + dy, gui::kXButton1Mask);
        release(x + dx, y + dy);
    }
    // Read as text, so a missing value shows as "" and cannot pass for a percentage.
    std::string stored() { return CQuorvel::readRegistryString("EditorScale", ""); }
    // The middle of an entry in the open menu, whose first view is the menu view. The position
    // counts within the first column and must lie in it; with no menu open the result is a default
    // point.
    CPoint entryCentre(int32_t position)
    {
        Merra::CMenuContainer* container = menu->getOpenContainer();
        auto* view = container ? static_cast<Merra::MenuView*>(container->getView(0)) : nullptr;
        if (!view)
            return CPoint();
        const CRect& r = view->getColumns()[0].items[size_t(position)]->rect;
        return CPoint(int((r.left + r.right) / 2), int((r.top + r.bottom) / 2));
    }

    windowtest::FixedTick tick;
    ZoomContext* menu = nullptr;
};

TEST_F(ZoomControlsTest, TheMenuListsFiftyToAHundredInFivesThenToTwoHundredInTens)
{
    ASSERT_EQ(menu->getNbEntries(), ZoomContext::kEntries);
    std::string titles;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
        Merra::CMenuItem* entry = menu->getEntry(i);
        // Entries 0 to 10 go up in fives and the rest in tens: entry 3 is 65, entry 10 is 100,
        // entry 11 is 110 and entry 20 is 200.
        const int32_t percent = i <= 10 ? 50 + 5 * i : 100 + 10 * (i - 10);
        EXPECT_EQ(entry->getTag(), percent);
        titles += std::string(entry->getTitle()) + " ";
    }
    // The space at the end belongs there, as the loop adds one after each title.
    EXPECT_EQ(titles, "50% 55% 60% 65% 70% 75% 80% 85% 90% 95% 100% 110% 120% 130% 140% 150% 160% 170% 180% 190% 200% ");
    EXPECT_EQ(menu->getTag(), ZoomContext::kTag);
    EXPECT_FALSE(menu->getWheelEnabled());
    EXPECT_STREQ(menu->getCurrent()->getTitle(), "100%") << "the stored scale's entry";
    EXPECT_STREQ(menu->getDisplayText(), "100%");
}

TEST_F(ZoomControlsTest, ChoosingAnEntryZoomsTheWindowAndStoresThePercentage)
{
    const CRect& r = menu->getViewSize();
    press(int(r.left + 20), int(r.top + 10));
    ASSERT_NE(menu->getOpenContainer(), nullptr);
    tick.advance(1000);  // past the opening click's release guard
    // Entry 11 is the first step above 100%, so 110%. The zoom is still 1.0 here, so the entry's
    // coordinates serve as window pixels.
    const CPoint at = entryCentre(11);
    press(int(at.x), int(at.y));
    release(int(at.x), int(at.y));
    EXPECT_EQ(menu->getOpenContainer(), nullptr);
    EXPECT_DOUBLE_EQ(editor()->getZoomFactor(), 1.1);
    EXPECT_EQ(stored(), "110");
    EXPECT_STREQ(menu->getDisplayText(), "110%");
    // Sizes are cut to whole pixels: 1743 * 1.1 = 1917.3 gives 1917.
    EXPECT_EQ(world->native()->width(), 1917);
    EXPECT_EQ(world->native()->height(), 1229);
}

TEST_F(ZoomControlsTest, TheHandleScalesWithinHalfAndTwiceAndLeavesTheMenusEntry)
{
    // Far past the limit: 1743 + 3000 pixels would be a factor of about 2.7, which is held at 2.0.
    dragHandle(3000, 3000);
    EXPECT_DOUBLE_EQ(editor()->getZoomFactor(), 2.0);
    EXPECT_EQ(stored(), "200");
    EXPECT_EQ(world->native()->width(), 3486);
    // Starts from the doubled window: 3486 - 3400 leaves 86 pixels, a factor of about 0.05, which
    // is held at 0.5.
    dragHandle(-3400, -2200);
    EXPECT_DOUBLE_EQ(editor()->getZoomFactor(), 0.5);
    EXPECT_EQ(stored(), "50");
    EXPECT_STREQ(menu->getDisplayText(), "50%");

    // Back to the unscaled size, so that the next drag's distance can be worked out from 1743.
    editor()->setZoomFactor(1.0);
    const int32_t entryBefore = menu->getCurrentIndex(true);
    // 645 pixels out: the unscaled editor grows from 1743 to 2388 pixels wide.
    dragHandle(645, 645);
    EXPECT_NEAR(editor()->getZoomFactor(), 2388.0 / 1743.0, 1e-6);
    EXPECT_EQ(stored(), "137");
    EXPECT_STREQ(menu->getDisplayText(), "137%");
    // 137 is not in the list, so only the shown text follows the handle while the current entry
    // stays where it was.
    EXPECT_EQ(menu->getCurrentIndex(true), entryBefore);
    // Worked out from the factor the editor reports and cut the same way, so a factor a hair under
    // 2388 / 1743 does not fail the check.
    EXPECT_EQ(world->native()->width(), int(1743 * editor()->getZoomFactor()));
}

TEST_F(ZoomControlsTest, MovesWithoutAPressChangeNothing)
{
    const int x = CQuorvelEditor::kEditorWidth - 5, y = CQuorvelEditor::kEditorHeight - 5;
    // The first move puts the pointer on the handle; the next two would scale the editor up and
    // down if a drag had started without a press.
    move(x, y, 0);
    move(x + 300, y + 300, 0);
    move(x - 300, y - 300, 0);
    EXPECT_DOUBLE_EQ(editor()->getZoomFactor(), 1.0);
    EXPECT_EQ(stored(), "100");
}

TEST_F(ZoomControlsTest, OddFactorsShowTheirWholePercent)
{
    struct Row {
        double zoom;
        const char* shown;
        // 0.995 is the telling row: 99.5 percent must show as 99, so rounding to the nearest would
        // fail. The others must not lose a percent to floating point.
        int32_t stored;
    } const rows[] = {{0.995, "99%", 99}, {0.55, "55%", 55}, {1.3, "130%", 130}, {1.0, "100%", 100}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown);
        editor()->setZoomFactor(row.zoom);
        // The message is handed straight to the editor, without a sender, and the menu's text is
        // read after it.
        EXPECT_EQ(editor()->onNotify(nullptr, Notify::ZoomChanged), 1);
        EXPECT_STREQ(menu->getDisplayText(), row.shown);
        EXPECT_EQ(zoomPercent(row.zoom), row.stored);
    }
}

TEST_F(ZoomControlsTest, BracketsInTheDisplayColourAndTheMagnifierLeftOfThePercentage)
{
    // A context without a frame clips at 1000 pixels until told the whole size.
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, CQuorvelEditor::kEditorWidth,
                                          CQuorvelEditor::kEditorHeight);
    canvas->context()->setClipRect(CRect(0, 0, CQuorvelEditor::kEditorWidth, CQuorvelEditor::kEditorHeight));
    frame()->setDirty(true);
    frame()->draw(canvas->context());
    // Five in from both edges is the middle of the handle, the same spot dragHandle presses.
    EXPECT_EQ(canvas->at(CQuorvelEditor::kEditorWidth - 5, CQuorvelEditor::kEditorHeight - 5).red, 128)
        << "the handle's grey";
    const CRect& r = menu->getViewSize();
    const CColor bracket = Merra::getSkinFile()->kDisplayColor4;
    // One sample on the menu's top edge near the left and one on its right edge near the bottom,
    // so brackets at two opposite corners are covered. Each channel may differ by 8.
    EXPECT_TRUE(topbartest::nearColour(canvas->at(int(r.left) + 2, int(r.top)), bracket, 8));
    EXPECT_TRUE(topbartest::nearColour(canvas->at(int(r.right) - 1, int(r.bottom) - 3), bracket, 8));
    // Ink (the light text colour) between the brackets' rows, left and right of the glyph's end.
    const auto ink = [&](int x) {
        // Five rows are left out at the top and bottom, so that the brackets' horizontal strokes
        // do not count as ink.
        for (int y = int(r.top) + 5; y < int(r.bottom) - 5; ++y)
            if (canvas->at(x, y).red > 110)
                return true;
        return false;
    };
    const int end = menu->getGlyphEnd();
    int lastGlyph = -1, firstText = -1;
    // The outermost columns are skipped because the brackets' upright strokes run there.
    for (int x = int(r.left) + 1; x < int(r.right) - 1; ++x) {
        if (!ink(x))
            continue;
        // Left of the glyph's end each inked column overwrites the last, leaving the rightmost;
        // from the end on only the first is kept.
        if (x < end)
            lastGlyph = x;
        else if (firstText < 0)
            firstText = x;
    }
    EXPECT_GE(lastGlyph, int(r.left)) << "the magnifier has ink";
    // Also fails when no text was found, as firstText is then still -1.
    EXPECT_GT(firstText, lastGlyph) << "the percentage starts right of the magnifier";
}

TEST(ZoomControlsStored, AStoredPercentageThatIsNoEntryLeavesTheMenuAndShowsItself)
{
    // Set up before the first write, and the scale is stored before the editor is made, because
    // the editor takes its zoom from it on construction.
    testsupport::ScratchConfig config;
    CQuorvel::writeRegistryInt("EditorScale", 137);
    {
        CQuorvelEditor editor(nullptr);
        EXPECT_NEAR(editor.getZoomFactor(), 1.37, 1e-6);
        editortest::RecordingEditor owner(nullptr, CQuorvelEditor::kEditorWidth, CQuorvelEditor::kEditorHeight);
        Merra::CFrame frame(CRect(0, 0, CQuorvelEditor::kEditorWidth, CQuorvelEditor::kEditorHeight), nullptr, &owner);
        // A menu nobody has touched, made only to learn which index a new one starts with. It
        // never joins the frame, so its own reference is given up with forget.
        auto* untouched = new ZoomContext(CRect(0, 0, 60, 20), &editor);
        const int32_t fresh = untouched->getCurrentIndex(true);
        untouched->forget();
        editor.createZoomControls(&frame, nullptr);
        ASSERT_NE(editor.pages.zoomMenu, nullptr);
        // The menu must stay on a new menu's index instead of moving to a neighbour such as 130%
        // or 140%, while the text still tells the real zoom.
        EXPECT_EQ(editor.pages.zoomMenu->getCurrentIndex(true), fresh) << "no entry is 137";
        EXPECT_STREQ(editor.pages.zoomMenu->getDisplayText(), "137%");
        // The handle sits in the corner of the editor's size when no background is given.
        auto* handle = dynamic_cast<CZoomControl*>(frame.getView(frame.getNbViews() - 1));
        // The handle is looked up as the frame's last view, so it has to be added after the menu.
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->getViewSize().left, CQuorvelEditor::kEditorWidth - 10);
        EXPECT_EQ(handle->getViewSize().bottom, CQuorvelEditor::kEditorHeight);
        // The frame is declared after the editor and goes first, taking its views with it.
        // Clearing the page pointers keeps the editor from being destroyed while it still points
        // at them.
        editor.pages = CQuorvelEditor::PageViews{};
    }
    CQuorvel::writeRegistryInt("EditorScale", 100);
}

}  // namespace zoomcontrolstest
