// The pitch page as the editor builds it: a tab page per pitch module with its envelope editor,
// the split key that follows the portamento mode and writes into the module, the preset line of
// the selected tab only, and the main-tab state stored when the page is shown.
#include "source/editor/panels/CPitchContainer.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "CenterAreaFixtures.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorStates.h"
#include "source/editor/panels/CPitchEnvelopeDisplay.h"
#include "source/editor/views/CMidiKeySelector.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/pitch/CPitchModule.h"

namespace pitchpagetest {

class PitchPage : public centerareatest::CenterAreaTest {
public:
    Merra::CGUIPitchModule* page() { return dynamic_cast<Merra::CGUIPitchModule*>(editor()->pages.pitchPage); }
    void setMode(int32_t tab, int32_t mode)
    {
        CQuorvelParam* p = core().getModuleParam(kParamKindPitch, tab, CPitchModule::kPortaMode);
        p->setNormalized(p->toNormalized(double(mode)), 1);
        ASSERT_EQ(core().getPitchModule(tab)->getPortaMode(), mode);
        Merra::CPitchContainer* container = page()->getTabPage(tab);
        container->valueChanged(container->getModeMenu());
    }
};

TEST_F(PitchPage, EveryPitchModuleHasATabPageWithItsOwnEditor)
{
    ASSERT_NE(page(), nullptr) << "the pitch page replaces its stand-in";
    for (int32_t i = 0; i < 8; ++i) {
        Merra::CPitchContainer* container = page()->getTabPage(i);
        ASSERT_NE(container, nullptr) << i;
        EXPECT_EQ(container->getIndex(), i);
        ASSERT_NE(container->getDisplay(), nullptr) << i;
        EXPECT_EQ(container->getDisplay()->getEnvelope(), &core().getPitchModule(i)->getEnvelope()) << i;
        EXPECT_EQ(container->getDisplay()->levelDisplayMode, int32_t(Merra::CNPointEnvelopeDisplay::kBipolar));
        ASSERT_NE(container->getSplitKeySelector(), nullptr) << i;
        EXPECT_EQ(container->getModeMenu()->getTag(), Merra::CPitchContainer::kModeTag);
    }
}

TEST_F(PitchPage, TheSplitKeyIsUsedOnlyByThePolyphonicModes)
{
    Merra::CPitchContainer* container = page()->getTabPage(0);
    Merra::CMidiKeySelector* split = container->getSplitKeySelector();
    CDynamicTabView* centre = editor()->pages.centerTabs;
    for (int32_t t = 0; t < centre->getTabCount() && !page()->isVisibleInHierarchy(); ++t)
        centre->selectTab(t);
    ASSERT_TRUE(page()->isVisibleInHierarchy());
    page()->getTabView()->selectTab(0);
    ASSERT_TRUE(split->isVisibleInHierarchy());
    const struct {
        int32_t mode;
        bool enabled;
    } cases[] = {{CPitchModule::kPortaOff, false},
                 {CPitchModule::kPortaPoly, true},
                 {CPitchModule::kPortaLegato, false},
                 {CPitchModule::kPortaPolyLegato, true}};
    for (const auto& c : cases) {
        setMode(0, c.mode);
        EXPECT_EQ(split->getEnabled(), c.enabled) << c.mode;
        EXPECT_EQ(split->getFontColor().alpha, c.enabled ? 255 : Merra::CPitchContainer::kDisabledAlpha) << c.mode;
        // A click on the key reaches it only while it is enabled.
        Merra::CPoint at;
        split->getViewSize().getCenter(at);
        at = Merra::CPoint(at.x + container->getViewSize().left, at.y + container->getViewSize().top);
        const Merra::CButtonState left(Merra::kLButton);
        const Merra::CMouseEventResult result = container->onMouseDown(at, left);
        EXPECT_EQ(result == Merra::kMouseEventHandled, c.enabled) << c.mode;
        if (result == Merra::kMouseEventHandled)
            container->onMouseUp(at, left);
        if (split->getModalContainer())
            split->closeKeyPopup();
    }
}

TEST_F(PitchPage, AChosenSplitKeyReachesTheModuleAndAPresetLoadShowsTheLoadedKey)
{
    Merra::CPitchContainer* container = page()->getTabPage(1);
    Merra::CMidiKeySelector* split = container->getSplitKeySelector();
    CPitchModule* module = core().getPitchModule(1);
    split->setNote(67);
    container->valueChanged(split);
    EXPECT_EQ(module->getSplitKey(), 67);
    EXPECT_EQ(core().getPitchModule(0)->getSplitKey(), 0) << "another module keeps its key";

    module->setSplitKey(40);
    container->notify(&core(), Notify::PresetChanged);
    EXPECT_EQ(split->getNote(), 40);
}

TEST_F(PitchPage, OnlyTheSelectedTabsPresetLineIsShown)
{
    CDynamicTabView* tabs = page()->getTabView();
    ASSERT_NE(tabs, nullptr);
    tabs->selectTab(3);
    int32_t visible = 0;
    for (int32_t i = 0; i < page()->getNbViews(); ++i) {
        Merra::CView* view = page()->getView(i);
        if (view == tabs)
            continue;
        if (view->isVisible())
            ++visible;
    }
    EXPECT_EQ(visible, 1);
    EXPECT_TRUE(page()->getTabPage(3)->isVisible());
}

TEST_F(PitchPage, ShowingThePageStoresItsMainTab)
{
    int32_t stored = -1;
    Merra::storeEditorState(editor(), &stored, "ACTIVE_MAIN_TAB");
    page()->setVisible(false);
    Merra::restoreEditorState(editor(), &stored, "ACTIVE_MAIN_TAB");
    EXPECT_EQ(stored, -1) << "hiding stores nothing";
    page()->setVisible(true);
    Merra::restoreEditorState(editor(), &stored, "ACTIVE_MAIN_TAB");
    EXPECT_EQ(stored, 3);
    EXPECT_TRUE(page()->isVisible());
}

}  // namespace pitchpagetest
