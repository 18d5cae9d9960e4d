/*
 * Builds the tabbed pitch page and keeps the controls of a tab in step with its pitch module.
 * createPitchPage takes the modules from the module keeper and gives each a tab, a CPitchContainer
 * and a separate container for its preset browser. Knobs, bend fields and menu bind to parameters
 * from the core. The split key has no parameter, so valueChanged writes it to the module and
 * notify reads it back after a preset change. applySplitState runs from the constructor, notify
 * and valueChanged to match the split key to the portamento mode.
 */
#include "source/editor/panels/CPitchContainer.h"

#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>

#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorStates.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/panels/CPitchEnvelopeDisplay.h"
#include "source/editor/views/BrowserScrollBarDrawer.h"
#include "source/editor/views/CMidiKeySelector.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"
#include "source/editor/widgets/CEnvelopeOptionBar.h"
#include "source/editor/widgets/CZoomScrollView.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/modmatrix/CModHandler.h"
#include "source/skin/SkinViewFactories.h"

namespace Merra {

namespace {

constexpr const char* kPitchDisplayKey = "center.pitch.display";
constexpr int32_t kModeMenuStyle = 1024;
// The array order is the order of the menu entries. The count passed to the menu comes from
// std::size, so it follows when a name is added.
const char* const kPortaModeNames[] = {"OFF", "LEGATO", "POLY", "POLY LEGATO\nP-LEGATO"};

// Keeps the size and drops the position, for views that sit inside another container: (10, 20,
// 110, 70) becomes (0, 0, 100, 50).
CRect pitchPageAtOrigin(const CRect& rect)
{
    return CRect(0, 0, rect.getWidth(), rect.getHeight());
}

}  // namespace

CPitchContainer::CPitchContainer(const CRect& size, CFrame* frame, CQuorvel* core_, int32_t index_,
                                 CViewContainer* browserContainer)
    : CViewContainer(size, frame, nullptr),
      index(index_),
      core(core_),
      presetInterface(kPresetKind, index_, core_)
{
    setTransparency(true);
    CSkinFile* skin = getSkinFile();
    // Without a core the module, the envelope and the parameters below are all null; the controls
    // are created all the same, only unbound.
    CPitchModule* module = core ? core->getPitchModule(index) : nullptr;
    libFX::CNPointEnvelope* envelope = module ? &module->getEnvelope() : nullptr;
    const auto parameter = [this](int32_t number) {
        return core ? core->getModuleParam(kParamKindPitch, index, number) : nullptr;
    };

    createLabelLayerFromSkin("center.pitch.labels", this);

    auto* bar = new CEnvelopeOptionBar("center.pitch.display.optionbar", frame, frame ? frame->getEditor() : nullptr,
                                       envelope, parameter(CPitchModule::kEnvEnabled));
    bar->createSpeedControl(parameter(CPitchModule::kEnvSpeed));
    if (CCustomOptionMenu* sync = bar->createSyncControl(nullptr))
        sync->setParameter(parameter(CPitchModule::kEnvSync));
    addView(bar);

    // The point editor in its zoom view; the scroller height is the envelope pages' own.
    const CRect displayRect = skin->getRect(kPitchDisplayKey, ".pos");
    const int32_t scroller = skin->getInt("center.modenv.display.scroller_height");
    const CRect content = pitchPageAtOrigin(displayRect);
    auto* zoom = new CZoomScrollView(displayRect, content, frame, CScrollView::kHorizontalScrollbar, scroller);
    if (CScrollViewScrollbar* scrollbar = zoom->getHorizontalScrollbar())
        scrollbar->setDrawer(getBrowserScrollBarDrawer());
    zoom->setTransparency(true);
    // The display gives up the scroller's height at the bottom so that the scrollbar does not
    // cover it: content 200 high with a scroller of 12 leaves 188.
    display = new CPitchEnvelopeDisplay(CRect(content.left, content.top, content.right, content.bottom - scroller),
                                        frame, core, index);
    display->lineWidth = float(skin->getInt(kPitchDisplayKey, ".line_width"));
    display->lineColour = skin->getColor(kPitchDisplayKey, ".line_color");
    display->handleColour = skin->getColor(kPitchDisplayKey, ".handle_color");
    zoom->addView(display);
    addView(zoom);

    const struct {
        int32_t number;
        const char* key;
    } knobs[] = {
        {CPitchModule::kRange, "center.pitch.dial_range"},
        {CPitchModule::kSteps, "center.pitch.dial_steps"},
        {CPitchModule::kFlip, "center.pitch.dial_flip"},
        {CPitchModule::kKeytrack, "center.pitch.dial_keytrack"},
        {CPitchModule::kBendInertia, "center.pitch.dial_pblag"},
        {CPitchModule::kPortaTime, "center.pitch.dial_portatime"},
        {CPitchModule::kPortaCurve, "center.pitch.dial_portacurve"},
    };
    for (const auto& knob : knobs)
        createModableKnobFromSkin(this, knob.key, core, parameter(knob.number), nullptr, nullptr);

    // The bend ranges change by a vertical drag too; a missing parameter leaves the field unbound.
    for (const auto& [number, key] : {std::pair{int32_t(CPitchModule::kBendUp), "center.pitch.pitchbend_up"},
                                      std::pair{int32_t(CPitchModule::kBendDown), "center.pitch.pitchbend_down"}}) {
        // The key selects the field's place and font in the skin, the number the parameter it
        // edits; both come from the same pair, so they cannot drift apart.
        Merra_TextEdit* edit = createTextEdit(skin->getTextBox(key), nullptr, parameter(number), "2");
        edit->setDragEnabled(true);
        addView(edit);
    }

    const CSkinFile::textbox_item_t modeItem = skin->getTextBox("center.pitch.portamento");
    modeMenu = new CCustomOptionMenuModable(modeItem.pos, frame, parameter(CPitchModule::kPortaMode), kPortaModeNames,
                                            int32_t(std::size(kPortaModeNames)));
    modeMenu->setFont(&kFontOswald, int32_t(modeItem.font.size));
    modeMenu->setFontColor(modeItem.font.color);
    modeMenu->setTextFace(modeItem.font.face);
    modeMenu->setTransparency(true);
    modeMenu->setStyle(kModeMenuStyle);
    modeMenu->setListener(this);
    // valueChanged recognises the menu by this tag, but the split key by its pointer.
    modeMenu->setTag(kModeTag);
    addView(modeMenu);

    splitKey = new CMidiKeySelector(skin->getTextBox("center.pitch.porta_split"));
    splitKey->setTag(kSplitTag);
    // The selector is not bound to a parameter, so its first note has to be copied from the module
    // by hand; without a module it starts at 0.
    splitKey->setNote(module ? module->getSplitKey() : 0);
    splitKey->setListener(this);
    splitKey->setTransparency(true);
    addView(splitKey);
    // Has to come after splitKey is set, as the function returns at once while that pointer is
    // null.
    applySplitState();

    CSkinFile::browserinfo_item_t item = skin->getBrowserInfo("center.pitch.browser");
    // The browser goes into a container that already stands at the browser's skin position;
    // keeping the offset here would shift it twice.
    item.pos = pitchPageAtOrigin(item.pos);
    if (CPresetBrowser* browser = createPresetBrowser(item, frame, &presetInterface, kPresetBrowserFlags)) {
        // Adding hands the browser to the container. With no container nobody takes it over, so
        // the reference from its creation is given up here.
        if (browserContainer)
            browserContainer->addView(browser);
        else
            browser->forget();
    }
}

void CPitchContainer::applySplitState()
{
    CPitchModule* module = core ? core->getPitchModule(index) : nullptr;
    if (!splitKey)
        return;
    const int32_t mode = module ? module->getPortaMode() : 0;
    const bool poly = mode == CPitchModule::kPortaPoly || mode == CPitchModule::kPortaPolyLegato;
    splitKey->setEnabled(poly);
    // The colour is read afresh from the skin on each call, so the reduced alpha is never carried
    // over: switching back to a polyphonic mode restores the skin's own value.
    CColor colour = getSkinFile()->getFont("center.pitch.porta_split.font").color;
    if (!poly)
        colour.alpha = kDisabledAlpha;
    splitKey->setFontColor(colour);
    splitKey->setDirty(true);
}

CMessageResult CPitchContainer::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::PresetChanged) {
        if (display) {
            // The handles are synchronised even while the page is hidden, so they are current when
            // its tab opens; only the redraw request depends on visibility.
            display->syncFromEnvelope();
            if (display->isVisibleInHierarchy())
                display->setDirty(true);
        }
        applySplitState();
        CPitchModule* module = core ? core->getPitchModule(index) : nullptr;
        // The preset may have brought another split key, and nothing else copies it from the
        // module to the selector after construction.
        if (splitKey && module)
            splitKey->setNote(module->getSplitKey());
    }
    return CViewContainer::notify(sender, message);
}

void CPitchContainer::valueChanged(CControl* control)
{
    if (!control)
        return;
    if (control == splitKey) {
        if (CPitchModule* module = core ? core->getPitchModule(index) : nullptr)
            module->setSplitKey(splitKey->getNote());
    }
    // A new mode can enable or disable the split key. Going from LEGATO to POLY, for example,
    // enables it and gives its text full strength again.
    if (control->getTag() == kModeTag)
        applySplitState();
}

CGUIPitchModule::CGUIPitchModule(const CRect& size, CFrame* frame, CQuorvel* core_)
    : CViewContainer(size, frame, nullptr), core(core_)
{
    setTransparency(true);
}

void CGUIPitchModule::setVisible(bool visible)
{
    setVisibleRecursive(visible, false);
    // Hiding leaves the stored state alone; otherwise closing this page could overwrite the tab
    // that another page has just stored.
    if (!visible)
        return;
    CFrame* frame = getFrame();
    const int32_t tab = kMainTab;
    // The cast yields null when the frame's editor is of another type, and a missing frame gives
    // null as well; either is passed on as it is.
    storeEditorState(frame ? dynamic_cast<CQuorvelEditor*>(frame->getEditor()) : nullptr, &tab, "ACTIVE_MAIN_TAB");
}

CViewContainer* createPitchPage(CViewContainer* container, CQuorvel* core)
{
    CFrame* frame = container ? container->getFrame() : nullptr;
    CSkinFile* skin = getSkinFile();
    auto* page = new CGUIPitchModule(skin->getRect("center.pitch.container.pos"), frame, core);

    CSkinFile::tabs_item_t item = skin->getTabsItem("center.pitch.container");
    const CRect tabRect = pitchPageAtOrigin(item.pos);
    auto* tabs = new CDynamicTabView(tabRect, item.tabs_pos, frame, core, kModulePitch, 32);
    tabs->setTabsItem(item);
    tabs->setDefaultTabWidth(item.default_tab_width);
    const double barHeight = item.tabs_pos.bottom - item.tabs_pos.top;
    // Pages cover the tab view less its bar: an area 400 high with a bar of 24 gives pages 376
    // high.
    const CRect pageRect(0, 0, tabRect.getWidth(), tabRect.getHeight() - barHeight);
    tabs->setBackground(skin->getBitmap("center.pitch.bitmap_path"));
    tabs->setTransparency(true);
    page->addView(tabs);
    page->tabView = tabs;

    std::vector<CBasicModule*> modules;
    if (CModuleKeeper* keeper = core ? core->getModuleKeeper() : nullptr)
        keeper->getModules(kModulePitch, modules);
    CModHandler* handler = core ? core->getModHandler() : nullptr;
    char sourceName[32];
    // The limit of 8 matches the pages array. The index is both the position in the keeper's list
    // and the module number the page asks the core for, so the two orders have to agree.
    for (size_t i = 0; i < modules.size() && i < 8; ++i) {
        auto* browserContainer = new CViewContainer(skin->getRect("center.pitch.browser.pos"), frame, nullptr);
        browserContainer->setTransparency(true);
        // The browser container is a child of the page, outside the tab view, and is then
        // registered with the tab below so that it is shown together with it.
        page->addView(browserContainer);
        const int32_t tab = tabs->addModuleTab(modules[i], 0);
        auto* tabPage = new CPitchContainer(pageRect, frame, core, int32_t(i), browserContainer);
        page->pages[i] = tabPage;
        tabs->addViewToTab(tab, tabPage);
        tabs->addTabPageView(tab, browserContainer);
        // The name must match the modulation source's exactly, counted from 0: the first tab looks
        // for "MMX_PITCH_ENV_0_pv". With at most one digit it takes 18 characters, well within the
        // buffer.
        std::snprintf(sourceName, sizeof sourceName, "MMX_PITCH_ENV_%d_pv", int(i));
        tabs->setTabObject(tab, handler ? handler->findSourceByName(sourceName) : nullptr);
    }
    // Once after the loop, when all the tabs exist.
    tabs->updateTabBar();
    tabs->setStateName("ACTIVE_PITCH");
    return page;
}

}  // namespace Merra

Merra::CViewContainer* CreatePitchGUIModule(Merra::CViewContainer* container, CQuorvel* core)
{
    return Merra::createPitchPage(container, core);
}
