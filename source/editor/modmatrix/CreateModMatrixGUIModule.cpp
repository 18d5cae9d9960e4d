/*
 * Builds the modulation-matrix page step by step: tab view, row model, list over that model, menu
 * bar working on that list, then the tabs that show them. Objects made early are constructor
 * arguments of later ones, so the steps cannot be reordered freely. Positions come from the shared
 * layout record and from skin keys, so the skin has to be read before this runs or the layout's
 * rectangles are still empty. Without a frame nothing is built; without a core no LFO tabs are
 * added.
 */
#include "source/editor/modmatrix/CreateModMatrixGUIModule.h"

#include <vector>

#include "Controls/Merra_ActionButton.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/skin/CBitmapCache.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/modmatrix/CLFOContainer.h"
#include "source/editor/modmatrix/CMMXMenu.h"
#include "source/editor/modmatrix/CModMatrixDB.h"
#include "source/editor/modmatrix/CModPageListView.h"
#include "source/editor/modmatrix/ModMatrixSkinLayout.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/modmatrix/CModHandler.h"

namespace {

// One button of the menu bar. The key finds its bitmap, frame height and position in the skin; the
// tag is handed to the button together with the menu.
struct MenuButton {
    const char* key;
    int32_t tag;
    int32_t mode;
    const char* hint;
};

// The buttons are added to the menu in this order. The on/off entry is the one toggle and the one
// whose start value is taken from the engine.
constexpr MenuButton kMenuButtons[] = {
    {"modmatrix.menu.button.onoff", ModMatrix::CMMXMenu::kOnOffTag, Merra::Merra_ActionButton::kToggle, "GLOBAL ON/OFF"},
    {"modmatrix.menu.button.add", ModMatrix::CMMXMenu::kAddTag, Merra::Merra_ActionButton::kMomentary, "ADD NEW SOURCE"},
    {"modmatrix.menu.button.init", ModMatrix::CMMXMenu::kInitTag, Merra::Merra_ActionButton::kMomentary,
     "INITIALIZE MATRIX"},
    {"modmatrix.menu.button.collapse", ModMatrix::CMMXMenu::kCollapseTag, Merra::Merra_ActionButton::kMomentary,
     "TOGGLE COLLPASE ROWS"},
};

constexpr int32_t kMatrixTabWidth = 110;
// Upper limit for the LFO tabs; fewer appear when the engine reports fewer LFO modules.
constexpr int32_t kNumLFOs = 4;

}  // namespace

CDynamicTabView* CreateModMatrixGUIModule(Merra::CFrame* frame, CQuorvel* core)
{
    if (!frame)
        return nullptr;
    Merra::CSkinFile* skin = Merra::getSkinFile();
    const mmx_layout_t& layout = getModMatrixLayout();
    // 1. The tab view.
    const Merra::CSkinFile::tabs_item_t& item = layout.container;
    auto* tabs = new CDynamicTabView(item.pos, item.tabs_pos, frame, core, kModuleLFO, 0);
    tabs->setTabsItem(item);
    tabs->setDefaultTabWidth(item.default_tab_width);
    frame->addView(tabs);

    // 2. The model, filled quietly before the list exists.
    auto* model = new ModMatrix::CModMatrixDB(core);
    model->updateRows(true);

    // 3. The list.
    auto* list = new ModMatrix::CModPageListView(layout.pos, frame, model, core);
    // Gives up the reference held since new, which is why it comes after the list has been
    // constructed with the model. The model is not used in this function again.
    model->forget();

    // 4. The menu bar and its buttons.
    auto* menu = new ModMatrix::CMMXMenu(skin->getRect("modmatrix.menu", ".pos"), frame, list, core);
    for (const MenuButton& b : kMenuButtons) {
        const Merra::CSkinFile::bitmap_item_t bitmapItem = skin->getBitmapItem(b.key);
        auto* button = new Merra::Merra_ActionButton(bitmapItem.pos, frame, menu, b.tag,
                                                     Merra::getCachedBitmap(bitmapItem.bitmap_path.c_str()),
                                                     bitmapItem.height_of_one, false, 1.0f);
        button->setMode(b.mode);
        button->setAlpha(1.0f);
        button->setHintText(b.hint);
        // The button shows "matrix on", the inverse of the handler's bypass: bypass set gives 0.0,
        // bypass clear gives 1.0. With no handler the button also starts at 1.0.
        if (b.tag == ModMatrix::CMMXMenu::kOnOffTag) {
            CModHandler* handler = core ? core->getModHandler() : nullptr;
            button->setValue(handler && handler->getBypass() ? 0.0f : 1.0f);
            menu->setOnOffButton(button);
        }
        menu->addView(button);
    }

    // 5. The matrix tab.
    const int32_t matrixTab = tabs->addTab("MOD MATRIX", 0);
    tabs->addViewToTab(matrixTab, list);
    tabs->addViewToTab(matrixTab, menu);
    tabs->setTabOption(matrixTab, kMatrixTabWidth);
    tabs->setTabBitmap(matrixTab, skin->getBitmap("modmatrix.container.bitmap_path"), Merra::CPoint(0, -1));

    // 6. The LFO tabs, each standing for its LFO's modulation source.
    std::vector<CBasicModule*> lfos;
    if (CModuleKeeper* keeper = core ? core->getModuleKeeper() : nullptr)
        keeper->getModules(kModuleLFO, lfos);
    CModHandler* handler = core ? core->getModHandler() : nullptr;
    // Both bounds matter: with two modules found the loop stops after i = 1, and with no core the
    // vector stays empty and the loop does not run.
    for (int32_t i = 0; i < kNumLFOs && i < int32_t(lfos.size()); ++i) {
        const int32_t tab = tabs->addModuleTab(lfos[i], 0);
        tabs->addViewToTab(tab, new Merra::CLFOContainer(frame, core, i));
        // Source names count from 1 while the loop counts from 0, so the tab for i = 0 is tied to
        // "MMX_LFO_1" and the one for i = 3 to "MMX_LFO_4".
        if (handler)
            tabs->setTabObject(tab, handler->findSourceByFormat("MMX_LFO_%i", i + 1));
    }

    // 7. The bar, and the tab kept in the editor's state.
    tabs->updateTabBar();
    // Set last, when the matrix tab and the LFO tabs have all been added and the bar has been
    // updated.
    tabs->setStateName("MMX_TAB_STATE");
    return tabs;
}
