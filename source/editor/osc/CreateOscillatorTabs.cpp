// The editor's oscillator area: one tab per oscillator and the "DRUMS" tab, under the bar with
// mute and solo buttons.

#include <vector>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorPageBuilders.h"
#include "source/editor/drumkit/CDrumKitContainer.h"
#include "source/editor/osc/CChorderModule.h"
#include "source/editor/osc/COscContainer.h"
#include "source/editor/osc/COscTabBarWithMuteControlls.h"
#include "source/editor/osc/OscMenus.h"
#include "source/editor/osc/CUnisonContainer.h"
#include "source/content/soundbrowser/CSoundBrowserContainer.h"
#include "source/editor/osc/COscDisplayContainer.h"
#include "source/editor/routing/CreateOscRoutingView.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"

namespace {

constexpr int32_t kOscillatorTabStyle = 32;
constexpr int32_t kVoicingTabStyle = 2;
constexpr int32_t kDrumTabFlags = 21;
constexpr int32_t kDrumTabOption = 60;

// Moves a rectangle to the origin and keeps its size: (10, 20, 110, 70) becomes (0, 0, 100, 50).
Merra::CRect sizeOnly(const Merra::CRect& r) { return Merra::CRect(0, 0, r.getWidth(), r.getHeight()); }

}  // namespace

// Builds the tab view first, then one tab per oscillator module, and the drum tab last. It returns
// null, with nothing created, when the editor, the container or the skin is missing. A missing
// core is tolerated: no oscillator tabs appear, but the drum tab does.
CDynamicTabView* createOscillatorTabs(CQuorvelEditor* editor, Merra::CViewContainer* container)
{
    if (!editor || !container)
        return nullptr;
    Merra::CSkinFile* skin = Merra::getSkinFile();
    if (!skin)
        return nullptr;
    CQuorvel* core = editor->getCore();
    Merra::CFrame* frame = container->getFrame();

    const Merra::CSkinFile::tabs_item_t item = skin->getTabsItem("osc.container");
    // The page is what remains of the area below the tab bar, in its own coordinates: an area 300
    // high with a bar of 20 gives pages 280 high. The same sum is used for subPage further down.
    const Merra::CRect page(0, 0, item.pos.getWidth(), item.pos.getHeight() - item.tabs_pos.getHeight());
    auto* view = new CDynamicTabView(item.pos, item.tabs_pos, frame, core, kModuleOscillator, kOscillatorTabStyle);
    view->setTabsItem(item);
    view->setDefaultTabWidth(item.default_tab_width);
    editor->pages.oscillatorTabs = view;

    // The bar needs the view it controls, so the view is made first and receives the bar
    // afterwards. Both get the same style constant.
    auto* bar = new Merra::COscTabBarWithMuteControlls(skin->getRect("osc.container.tabs_pos"), view,
                                                       kOscillatorTabStyle, core);
    bar->loadSkin();
    view->setTabBar(bar);
    bar->setModuleButtons(false, false);
    view->setLabelAbbreviations(" U|SCR|OM");
    container->addView(view);

    std::vector<CBasicModule*> oscillators;
    if (CModuleKeeper* keeper = core ? core->getModuleKeeper() : nullptr)
        keeper->getModules(kModuleOscillator, oscillators);
    const Merra::CRect voicingPos = skin->getRect("osc.bsawchorder.container.pos");
    const Merra::CRect voicingTabs = skin->getRect("osc.bsawchorder.container.tabs_pos");
    const Merra::CRect subPage(0, 0, voicingPos.getWidth(), voicingPos.getHeight() - voicingTabs.getHeight());
    const Merra::CSkinFile::tabs_item_t voicingItem = skin->getTabsItem("osc.bsawchorder.container");
    const Merra::CRect routingPos = skin->getRect("osc.routing.container.pos");

    for (CBasicModule* module : oscillators) {
        // The module's own index, not its place in the list, ties the panel, unison, chorder,
        // routing and sound browser to one oscillator. The tab number is a separate value and is
        // used only for placing views.
        const int32_t index = module->getIndex();
        const int32_t tab = view->addModuleTab(module, 0);
        auto* panel = new Merra::COscContainer(page, frame, index, core);
        panel->assignShowModElement(view);
        view->addViewToTab(tab, panel);

        // A plain view: bound to a module type its bar would offer to add modules of that type.
        auto* voicing = new Merra::CBSawVoicing(voicingItem.pos, voicingItem.tabs_pos, frame, core, -1, kVoicingTabStyle);
        voicing->setTabsItem(voicingItem);
        voicing->setDefaultTabWidth(skin->getInt("osc.bsawchorder.container.default_tab_width"));
        voicing->setTransparency(true);
        view->addViewToTab(tab, voicing);
        const int32_t bsaw = voicing->addTab("B-Saw", 0);
        auto* unison = new Merra::CUnisonContainer(subPage, frame, index, core);
        unison->assignShowModGUIEvent(view, voicing);
        voicing->addViewToTab(bsaw, unison);
        const int32_t chorder = voicing->addTab("Voicing", 0);
        voicing->addViewToTab(chorder, new Merra::CChorderModule(subPage, frame, core, index));
        voicing->updateTabBar();
        // Called once both tabs exist. The first selection made with a frame is announced even if
        // the tab was already selected, so listeners learn the starting state. The qualified name
        // calls exactly this class's version, without virtual dispatch.
        voicing->Merra::CBSawVoicing::selectTab(0);

        if (Merra::CViewContainer* routing = Merra::CreateOscRoutingView(routingPos, frame, core, index))
            view->addViewToTab(tab, routing);

        // One sound browser per oscillator, placed in the container itself and not in the tab. It
        // must start hidden, as a wavetable browser opens it on a click only while it is not
        // visible.
        auto* browser = new Merra::CSoundBrowserContainer(sizeOnly(page), frame, core, index);
        browser->setVisible(false);
        container->addView(browser);
        panel->getDisplay()->setSoundBrowser(browser);
        panel->setVoicingSwitch(voicing);
        // Comes last, when the panel already knows its sound browser and its voicing switch.
        panel->showGeneratorMode();
    }

    const int32_t drums = view->addTab("DRUMS", kDrumTabFlags);
    CreateDrumKitGUIModule(view, drums, frame, core);
    view->setTabOption(drums, kDrumTabOption);
    // The tab carries the drum module as its data, or null without a core.
    view->setTabData(drums, core ? core->getDrumKitModule() : nullptr);
    view->setTabId(drums, kModuleDrumKit);
    // Refreshes the bar after the last tab has been added and given its option, data and id.
    view->updateTabBar();
    view->setStateName("OSC_TAB_STATE");
    return view;
}
