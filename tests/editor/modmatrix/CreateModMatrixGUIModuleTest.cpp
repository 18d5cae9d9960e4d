// What the modulation-matrix page's builder puts together: the tab view from the skin's container
// item, the matrix tab with the list and the menu bar, the LFO tabs standing for their sources,
// and the editor state the tab view keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Controls/Merra_ActionButton.h"
#include "ModMatrixPageFixtures.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "source/editor/CTabContainer.h"
#include "source/editor/modmatrix/CMMXMenu.h"
#include "source/editor/modmatrix/CModMatrixShapeEditor.h"
#include "source/editor/modmatrix/ModMatrixSkinLayout.h"
#include "source/editor/views/BrowserScrollBarDrawer.h"

namespace {

using mmxpagetest::MatrixPage;

class CreateModMatrixGUIModuleTest : public MatrixPage {};

TEST_F(CreateModMatrixGUIModuleTest, BuildsTheMatrixTabAndOneTabPerLFOSource)
{
    build();
    const mmx_layout_t& l = getModMatrixLayout();
    EXPECT_EQ(editortest::text(page->getViewSize()), editortest::text(l.container.pos));
    EXPECT_EQ(page->getKind(), 11) << "the LFO modules";
    EXPECT_STREQ(page->getStateName(), "MMX_TAB_STATE");
    ASSERT_GE(page->getTabCount(), 5);
    EXPECT_STREQ(page->getTab(0).name, "MOD MATRIX");
    EXPECT_EQ(page->getTab(0).width, 110);
    for (int32_t i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(page->getTab(i).object, nullptr);
        EXPECT_EQ(std::string(page->getTab(i).object->name), "MMX_LFO_" + std::to_string(i));
    }
    // The list: a vertical bar of 8 pixels in the browsers' look, over the model.
    EXPECT_EQ(list()->getStyle() & 0x404, 0x404) << "a vertical bar; cells take the mouse";
    EXPECT_EQ(list()->getStyle() & (Merra::CDataBrowser::kDrawHeader | Merra::CDataBrowser::kDrawRowLines), 0);
    EXPECT_EQ(list()->getScrollbarWidth(), 8);
    ASSERT_NE(list()->getVerticalScrollbar(), nullptr);
    EXPECT_EQ(list()->getVerticalScrollbar()->getDrawer(), Merra::getBrowserScrollBarDrawer());
    EXPECT_EQ(model().listView, list());
    EXPECT_EQ(model().shapeEditor->getListView(), list()) << "the shape editor is attached to the list";
    EXPECT_EQ(model().marqueeTimer.duration, 5000);
    EXPECT_TRUE(model().marqueeTimer.loop);
    // The menu bar beside the list on the matrix tab, with its four buttons and their hints.
    auto* tabPage = dynamic_cast<Merra::CViewContainer*>(list()->getParentView());
    ASSERT_NE(tabPage, nullptr);
    ModMatrix::CMMXMenu* menu = nullptr;
    for (int32_t i = 0; i < tabPage->getNbViews(); ++i)
        if (auto* m = dynamic_cast<ModMatrix::CMMXMenu*>(tabPage->getView(i)))
            menu = m;
    ASSERT_NE(menu, nullptr);
    const struct {
        int32_t tag;
        int32_t mode;
        const char* hint;
    } buttons[] = {{ModMatrix::CMMXMenu::kOnOffTag, 1, "GLOBAL ON/OFF"},
                   {ModMatrix::CMMXMenu::kAddTag, 0, "ADD NEW SOURCE"},
                   {ModMatrix::CMMXMenu::kInitTag, 0, "INITIALIZE MATRIX"},
                   {ModMatrix::CMMXMenu::kCollapseTag, 0, "TOGGLE COLLPASE ROWS"}};
    ASSERT_EQ(menu->getNbViews(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        auto* b = dynamic_cast<Merra::Merra_ActionButton*>(menu->getView(i));
        ASSERT_NE(b, nullptr);
        SCOPED_TRACE(buttons[i].hint);
        EXPECT_EQ(b->getTag(), buttons[i].tag);
        EXPECT_EQ(b->getMode(), buttons[i].mode);
        EXPECT_STREQ(b->getHintText(), buttons[i].hint);
        EXPECT_NE(b->getBackground(), nullptr) << "its strip from the factory skin";
    }
    EXPECT_EQ(menu->getOnOffButton(), menu->getView(0));
}

TEST_F(CreateModMatrixGUIModuleTest, NoFrameBuildsNothing)
{
    EXPECT_EQ(CreateModMatrixGUIModule(nullptr, &core()), nullptr);
}

}  // namespace
