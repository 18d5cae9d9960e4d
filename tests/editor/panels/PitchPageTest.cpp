// The pitch page as the editor builds it: a tab page per pitch module with its envelope editor,
// the split key that follows the portamento mode and writes into the module, the preset line of
// the selected tab only, its preset menu and loads, a knob's host gesture, and the main-tab state
// stored when the page is shown.
#include "source/editor/panels/CPitchContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CenterAreaFixtures.h"
#include "editor/browsers/PresetBrowserFixtures.h"
#include "editor/presets/ModuleKindFixtures.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorStates.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/panels/CPitchEnvelopeDisplay.h"
#include "Controls/Merra_TextEdit.h"
#include "source/editor/views/CMidiKeySelector.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/pitch/CPitchModule.h"

namespace pitchpagetest {

// Works on the pitch page inside the editor's centre area, where each pitch module has its own
// container and preset line. Tests change a module or a control and then pass the change on
// through valueChanged or notify, the two ways in which the container learns of it. Tests that
// need the mouse or a visible view first call showPage or showModuleTab. Those helpers and setMode
// contain fatal checks that end only the helper itself, so a test that must not go on asks
// HasFatalFailure afterwards.
class PitchPage : public centerareatest::CenterAreaTest {
public:
    Merra::CGUIPitchModule* page() { return dynamic_cast<Merra::CGUIPitchModule*>(editor()->pages.pitchPage); }
    void setMode(int32_t tab, int32_t mode)
    {
        CQuorvelParam* p = core().getModuleParam(kParamKindPitch, tab, CPitchModule::kPortaMode);
        // The mode is set on the parameter and confirmed in the module first. The container is
        // then told that its mode menu changed, which is the moment it brings the split key into
        // line.
        p->setNormalized(p->toNormalized(double(mode)), 1);
        ASSERT_EQ(core().getPitchModule(tab)->getPortaMode(), mode);
        Merra::CPitchContainer* container = page()->getTabPage(tab);
        container->valueChanged(container->getModeMenu());
    }
    // The first view under the container, at any depth, that the test accepts.
    static Merra::CView* findView(Merra::CViewContainer* container, const std::function<bool(Merra::CView*)>& wanted)
    {
        // Depth first, with a view tested before its children. The container must not be null;
        // null comes back only when nothing matches.
        for (int32_t i = 0; i < container->getNbViews(); ++i) {
            Merra::CView* view = container->getView(i);
            if (wanted(view))
                return view;
            if (auto* inner = dynamic_cast<Merra::CViewContainer*>(view))
                if (Merra::CView* found = findView(inner, wanted))
                    return found;
        }
        return nullptr;
    }
    void showPage()
    {
        CDynamicTabView* centre = editor()->pages.centerTabs;
        // The page's place among the centre tabs is not assumed: tabs are selected in turn until
        // the page can be seen. If it is visible already, no tab is changed.
        for (int32_t t = 0; t < centre->getTabCount() && !page()->isVisibleInHierarchy(); ++t)
            centre->selectTab(t);
        ASSERT_TRUE(page()->isVisibleInHierarchy());
    }
    // Pitch modules 0 to n in use, and module n's tab selected.
    void showModuleTab(int32_t n)
    {
        showPage();
        CModuleKeeper* keeper = core().getModuleKeeper();
        std::vector<CBasicModule*> modules;
        keeper->getModules(kModulePitch, modules);
        ASSERT_GT(int32_t(modules.size()), n);
        for (int32_t i = 0; i <= n; ++i)
            keeper->setModuleActive(modules[size_t(i)], true);
        CDynamicTabView* tabs = page()->getTabView();
        // A tab's position need not equal the module's number, so each position is tried until the
        // container of module n is visible.
        for (int32_t p = 0; p < int32_t(tabs->getOrder().size()); ++p) {
            tabs->selectTab(p);
            if (page()->getTabPage(n)->isVisibleInHierarchy())
                return;
        }
        // Reached only when no position showed the module. FAIL returns from the helper, and the
        // caller has to notice.
        FAIL() << "no tab shows pitch module " << n;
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
        // The addresses are compared: the display has to edit the module's own envelope and not a
        // copy.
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
    showPage();
    page()->getTabView()->selectTab(0);
    ASSERT_TRUE(split->isVisibleInHierarchy());
    // The order switches between disabled and enabled at each step, so every case after the first
    // also proves a change of state.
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
        // The selector's rectangle counts from the container's corner, while the container takes
        // mouse points in its parent's coordinates. A centre of (50, 20) in a container at (10,
        // 30) becomes (60, 50).
        at = Merra::CPoint(at.x + container->getViewSize().left, at.y + container->getViewSize().top);
        const Merra::CButtonState left(Merra::kLButton);
        const Merra::CMouseEventResult result = container->onMouseDown(at, left);
        EXPECT_EQ(result == Merra::kMouseEventHandled, c.enabled) << c.mode;
        // The release is sent only after a press that was taken, so the disabled cases see no
        // stray mouse up.
        if (result == Merra::kMouseEventHandled)
            container->onMouseUp(at, left);
        // A click may have opened the key pop-up. It is closed here so that the next mode starts
        // without it.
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
    // The note is set in code, so the container is told explicitly, and it then writes the note
    // into module 1.
    container->valueChanged(split);
    EXPECT_EQ(module->getSplitKey(), 67);
    EXPECT_EQ(core().getPitchModule(0)->getSplitKey(), 0) << "another module keeps its key";

    // Now the other direction: the module changes without the selector knowing, and the notice has
    // to bring the selector from 67 to 40.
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
    // Counts the visible direct children of the page apart from the tab view itself. With tab 3
    // selected only one may remain, its preset line.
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
    // -1 is put into the state as a marker that no tab uses, so any write by the page can be
    // recognised.
    int32_t stored = -1;
    Merra::storeEditorState(editor(), &stored, "ACTIVE_MAIN_TAB");
    page()->setVisible(false);
    // Reads the state back into the same variable. It must still be the marker after hiding and
    // become 3 after showing.
    Merra::restoreEditorState(editor(), &stored, "ACTIVE_MAIN_TAB");
    EXPECT_EQ(stored, -1) << "hiding stores nothing";
    page()->setVisible(true);
    Merra::restoreEditorState(editor(), &stored, "ACTIVE_MAIN_TAB");
    EXPECT_EQ(stored, 3);
    EXPECT_TRUE(page()->isVisible());
}

TEST_F(PitchPage, AKnobDragChangesItsPitchParameterAsOneHostGesture)
{
    showModuleTab(2);
    ASSERT_FALSE(HasFatalFailure());
    centerareatest::writeFramePngIfAsked(frame(), "pitch-page", 1.0);
    centerareatest::writeFramePngIfAsked(frame(), "pitch-page-half", 0.5);
    // The knob is found by the parameter it is bound to, so the test does not depend on where the
    // skin puts it.
    CQuorvelParam* range = core().getModuleParam(kParamKindPitch, 2, CPitchModule::kRange);
    Merra::CView* knob = findView(page()->getTabPage(2), [range](Merra::CView* view) {
        auto* control = dynamic_cast<Merra::CControl*>(view);
        return control && control->getParameter() == range;
    });
    ASSERT_NE(knob, nullptr);
    ASSERT_TRUE(knob->isVisibleInHierarchy());
    const Merra::CRect dial = centerareatest::rectInFrame(knob);
    const double before = range->getNormalized();
    // Calls made while the page was being set up are dropped, so that the list holds this drag
    // alone.
    world->host.calls.clear();
    world->drag(int((dial.left + dial.right) / 2), int((dial.top + dial.bottom) / 2), -40);
    EXPECT_GT(range->getNormalized(), before);
    std::vector<std::string> kinds;
    // Runs of the same call are folded into one: beginEdit, automate, automate, endEdit becomes
    // three kinds. A drag split into two gestures would repeat beginEdit and fail the comparison.
    for (const auto& call : world->host.calls)
        if (kinds.empty() || kinds.back() != call.kind)
            kinds.push_back(call.kind);
    const std::vector<std::string> gesture = {"beginEdit", "automate", "endEdit"};
    EXPECT_EQ(kinds, gesture);
}

TEST_F(PitchPage, TheThirdTabsPresetMenuListsThePitchPresetsAndALoadShowsItsTitle)
{
    presetbrowsertest::ChoosingPopup::Shared popups;
    // The presenter stands in for the system's pop-up menus: it picks the entry named in wanted
    // and records each menu in shown. It works on the local popups object, so it has to be removed
    // before the test ends.
    gui::installPopupPresenter(std::make_unique<presetbrowsertest::ChoosingPopup>(&popups));
    showModuleTab(3);
    ASSERT_FALSE(HasFatalFailure());
    CPitchModEnvBrowserInterface& kind = page()->getTabPage(3)->getPresetInterface();
    EXPECT_NE(std::string(kind.getPresetFolder()).find("settings/Pitch"), std::string::npos) << kind.getPresetFolder();

    // Two presets saved from another module's shapes.
    CQuorvelParam* steps = core().getModuleParam(kParamKindPitch, 3, CPitchModule::kSteps);
    // A second interface of the same preset kind, but for module 5. Its steps value of 0.75 goes
    // into both presets, so finding it in module 3 later shows that the load went to the right
    // module.
    CPitchModEnvBrowserInterface other(Merra::CPitchContainer::kPresetKind, 5, &core());
    core().getModuleParam(kParamKindPitch, 5, CPitchModule::kSteps)->setNormalized(0.75, 1);
    ASSERT_TRUE(other.savePreset("Dive", true));
    ASSERT_TRUE(other.savePreset("Rise", true));
    // The presets were saved through the other interface, so this one has to read its list again
    // before the menu can offer them.
    kind.rescanPresets();

    // The strip is recognised by the address of its preset interface, which tells module 3's strip
    // from those of the other modules.
    auto* browser = dynamic_cast<CPresetBrowser*>(findView(page(), [&kind](Merra::CView* view) {
        auto* strip = dynamic_cast<CPresetBrowser*>(view);
        return strip && strip->getPresetInterface() == &kind;
    }));
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isVisibleInHierarchy());

    // Emptied so that the count of one further down covers the load alone.
    core().getUndoManager()->clear();
    // The choice has to be queued before the menu is shown, because it is made during that call.
    // Menu titles carry a running number, so the entry is "1 - Dive" while the preset itself is
    // named "Dive".
    popups.wanted.push_back("1 - Dive");
    browser->showPresetMenu(false);
    ASSERT_EQ(popups.shown.size(), 1u);
    std::vector<std::string> presets;
    // Separators and entries that open a submenu are not presets and are left out of the list.
    for (const gui::PopupItem& item : popups.shown[0].items)
        if (!item.separator && !item.hasSubMenu)
            presets.push_back(presetkindtest::narrow(item.text));
    EXPECT_NE(std::find(presets.begin(), presets.end(), "1 - Dive"), presets.end());
    EXPECT_NE(std::find(presets.begin(), presets.end(), "2 - Rise"), presets.end());

    EXPECT_NEAR(steps->getNormalized(), 0.75, 1e-5) << "module 3 took the loaded preset";
    EXPECT_STREQ(core().getPitchPresetName(3), "Dive");
    ASSERT_NE(browser->getNameField(), nullptr);
    EXPECT_EQ(std::string(browser->getNameField()->getText()), "Dive");
    const char* step = nullptr;
    // A load may change many parameters, yet it has to be undone as a single step.
    ASSERT_EQ(core().getUndoManager()->getStepCount(), 1);
    core().getUndoManager()->getStepName(0, &step);
    EXPECT_STREQ(step, "Pitch preset changed");
    gui::installPopupPresenter(nullptr);
}

}  // namespace pitchpagetest
