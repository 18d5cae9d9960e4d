/*
 * Assembles the effect page in one pass: a tab view whose tabs each hold a bus editor. The list of
 * effect modules decides which bus tabs exist, and a module's position in that list serves as its
 * bus number, so the order of the list matters. Buses from 1 up get their tabs first, then the
 * master as bus 0, then the send rack. The filled tab view goes into the page and the page into
 * its host.
 */
#include "source/editor/fx/CFXEditorContainer.h"

#include <algorithm>
#include <vector>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/fx/CFXBusEditorContainer.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/fx/CFXManager.h"

namespace {

constexpr int32_t kTabViewStyle = 32;
constexpr int32_t kBusTabOption = 32;
constexpr int32_t kMasterTabFlags = 1;
constexpr int32_t kMasterTabWidth = 70;
constexpr int32_t kSendRackTabFlags = 21;
constexpr int32_t kSendRackTabWidth = 65;
constexpr int32_t kSendRackTabId = 15;
constexpr int32_t kSendRack = 7;
// The bus the keeper does not hold, which always runs.
constexpr int32_t kAlwaysOnBus = 5;

// Keeps the size but drops the position: the tab view is placed inside the page, which already
// sits at its own place from the skin.
Merra::CRect atOrigin(const Merra::CRect& r) { return Merra::CRect(0, 0, r.getWidth(), r.getHeight()); }

}  // namespace

Merra::CViewContainer* CreateFXGUIModule(CQuorvel* core, Merra::CFrame* parent, Merra::CViewContainer* host)
{
    Merra::CSkinFile* skin = Merra::getSkinFile();
    auto* page = new CFXEditorContainer(skin->getRect("fx.container.pos"), parent, nullptr);
    page->setTransparency(true);
    page->setBackground(skin->getBitmap("fx.container.bitmap_path"));

    const Merra::CSkinFile::tabs_item_t item = skin->getTabsItem("fx.container");
    const Merra::CRect tabRect = atOrigin(item.pos);
    auto* tabs = new CDynamicTabView(tabRect, item.tabs_pos, parent, core, kModuleFX, kTabViewStyle);
    tabs->setTabsItem(item);
    tabs->setDefaultTabWidth(item.default_tab_width);
    tabs->setTransparency(true);
    page->tabView = tabs;
    // The bus editors get what the tab strip leaves. With a tab view 400 high and a strip 20 high,
    // each one is 380 high.
    const Merra::CRect busRect(0, 0, tabRect.getWidth(), tabRect.getHeight() - item.tabs_pos.getHeight());

    std::vector<CBasicModule*> modules;
    if (CModuleKeeper* keeper = core ? core->getModuleKeeper() : nullptr)
        keeper->getModules(kModuleFX, modules);
    CFXManager* effects = core ? core->getFXManager() : nullptr;
    // The always-running bus is no module of the keeper but has its slots all the same.
    CBasicModule* alwaysOn = effects ? effects->getBusModule(kAlwaysOnBus) : nullptr;
    // Appended only when it lands on index 5, its own bus number. With any other module count its
    // position would name a different bus, so it is then left out.
    if (alwaysOn && int32_t(modules.size()) == kAlwaysOnBus &&
        std::find(modules.begin(), modules.end(), alwaysOn) == modules.end())
        modules.push_back(alwaysOn);

    // Starts at 1 because index 0 is the master, whose tab is added after the others.
    for (size_t position = 1; position < modules.size(); ++position) {
        const int32_t bus = int32_t(position);
        // The always-running bus is listed without a module: no module of the keeper stands
        // for it, and it is never switched off.
        const int32_t tab = modules[position] == alwaysOn ? tabs->addTab(alwaysOn->getName(), kBusTabOption)
                                                          : tabs->addModuleTab(modules[position], kBusTabOption);
        tabs->addViewToTab(tab, new CFXBusEditorContainer(busRect, core, parent, bus));
    }
    if (!modules.empty()) {
        const int32_t master = tabs->addModuleTabNamed(modules[0], "MASTER FX", kMasterTabFlags);
        tabs->setTabOption(master, kMasterTabWidth);
        tabs->setTabBitmap(master, skin->getBitmap("fx.container.master_bitmap_path"), Merra::CPoint(0, 0));
        tabs->addViewToTab(master, new CFXBusEditorContainer(busRect, core, parent, 0));
    }
    // Added even when there are no modules or no effect manager, so the page has at least this
    // tab.
    const int32_t send = tabs->addModuleTabNamed(effects ? effects->getBusModule(kSendRack) : nullptr, "SEND RACK",
                                                 kSendRackTabFlags);
    tabs->setTabId(send, kSendRackTabId);
    tabs->setTabBitmap(send, skin->getBitmap("fx.container.bitmap_path"), Merra::CPoint(0, 0));
    tabs->setTabOption(send, kSendRackTabWidth);
    tabs->addViewToTab(send, new CFXBusEditorContainer(busRect, core, parent, kSendRack));

    page->addView(tabs);
    tabs->updateTabBar();
    tabs->setStateName("FX_TAB_STATE");
    // The host takes precedence over the parent. With neither, the page is returned without having
    // been added to a view.
    if (host)
        host->addView(page);
    else if (parent)
        parent->addView(page);
    return page;
}
