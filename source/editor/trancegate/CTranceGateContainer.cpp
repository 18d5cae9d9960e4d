/*
 * Builds the trance-gate page and keeps its key range and release mode in step with the gates.
 * createTranceGatePage makes a tab for each of the first eight gate modules and fills it with a
 * CSingleTGTab, whose dials and remaining menus are tied to parameters. Key range and release mode
 * go to the gate module directly: through valueChanged for the two selectors, through a callback
 * for the menu. On a preset change notify pulls them back from the gate. The preset browser lives
 * in a separate container beside the tab page.
 */
#include "source/editor/trancegate/CTranceGateContainer.h"

#include <vector>

#include "CORE/Lock.h"
#include "Controls/Merra_AnimKnob.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/trancegate/CTranceGateDisplay.h"
#include "source/editor/views/CMidiKeySelector.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"
#include "source/editor/widgets/CQuorvelModTargetButton.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/engine/trancegate/TranceGateOptions.h"
#include "source/modmatrix/CModHandler.h"
#include "source/skin/SkinViewFactories.h"

namespace Merra {

namespace {

// The spelling of the first entry is the product's own.
const char* const kReleaseNames[] = {"RLS Continous", "RLS Closed", "RLS Open"};

// Keeps the size and drops the position, for views placed in the corner of a container of their
// own: a skin rectangle 40, 10, 240, 60 becomes 0, 0, 200, 50.
CRect atOrigin(const CRect& rect) { return CRect(0, 0, rect.getWidth(), rect.getHeight()); }

// The text box's rectangle, size, colour and face in the editor's menu font, transparent.
template <typename Menu>
Menu* styledMenu(Menu* menu, const CSkinFile::textbox_item_t& item)
{
    menu->setFont(&kFontOswald, int32_t(item.font.size));
    menu->setFontColor(item.font.color);
    menu->setTextFace(item.font.face);
    menu->setTransparency(true);
    menu->setStyle(CSingleTGTab::kMenuStyle);
    return menu;
}

}  // namespace

// ---- One gate's tab ----------------------------------------------------------------------------

CSingleTGTab::CSingleTGTab(const CRect& size, CFrame* frame, CQuorvel* core, int32_t gateIndex,
                           CViewContainer* browserContainer)
    : CViewContainer(size, frame, nullptr), core_(core), gateIndex_(gateIndex)
{
    setTransparency(true);
    CSkinFile* skin = getSkinFile();
    // Without a core, gate_ and the parameters looked up below are null; the tab is still built,
    // and the handlers that would write to a gate skip it.
    CModuleDispatcher* dispatcher = core ? core->getDispatcher() : nullptr;
    gate_ = dispatcher ? dispatcher->getTranceGateModule(gateIndex) : nullptr;
    const auto parameter = [&](int32_t number) {
        return core ? core->getModuleParameter(kParamKindTranceGate, gateIndex, number) : nullptr;
    };

    createLabelLayerFromSkin("center.stepsq.labels", this);

    display_ = new CTranceGateDisplay(skin->getRect("center.stepsq.display", ".pos"), frame, core, gateIndex);
    addView(display_);

    const CSkinFile::bitmap_item_t onOff = skin->getBitmapItem("center.stepsq.btn.onoff");
    auto* button = new CQuorvelModTargetButton(onOff.pos, frame, nullptr, 0,
                                               skin->getBitmapByPath(onOff.bitmap_path.c_str()), onOff.height_of_one);
    if (Ostra::IPluginParameter* on = parameter(CTranceGateModule::kEnabled))
        button->setParameter(on);
    addView(button);

    const CSkinFile::textbox_item_t speedBox = skin->getTextBox("center.stepsq.pldn.speed");
    addView(styledMenu(new CCustomOptionMenuModable(speedBox.pos, frame, parameter(CTranceGateModule::kSpeed),
                                                    getTGSpeedNames(), getTGSpeedCount()),
                       speedBox));

    const CSkinFile::textbox_item_t modeBox = skin->getTextBox("center.stepsq.pldn.mode");
    auto* mode = styledMenu(new CCustomOptionMenu(modeBox.pos, frame, nullptr, getTGChannelModeNames(),
                                                  getTGChannelModeCount()),
                            modeBox);
    mode->setParameter(parameter(CTranceGateModule::kMode));
    addView(mode);

    const modable_knob_result_t length =
        createModableKnobFromSkin(this, "center.stepsq.dials.length", core, parameter(CTranceGateModule::kLength),
                                  nullptr, nullptr);
    // The cast finds out whether the skin produced a knob that can be stepped; if not, the length
    // dial is left as it was created.
    if (auto* knob = dynamic_cast<Merra_AnimKnob*>(length.dial)) {
        knob->setStepped(true);
        knob->setStepCount(kLengthSteps);
    }
    const struct {
        const char* key;
        int32_t number;
    } dials[] = {
        {"center.stepsq.dials.volmix", CTranceGateModule::kMix},
        {"center.stepsq.dials.contour", CTranceGateModule::kContour},
        {"center.stepsq.dials.stereowidth", CTranceGateModule::kWidth},
        {"center.stepsq.dials.gate", CTranceGateModule::kGate},
        {"center.stepsq.dials.decay", CTranceGateModule::kDecay},
    };
    for (const auto& dial : dials)
        createModableKnobFromSkin(this, dial.key, core, parameter(dial.number), nullptr, nullptr);
    // One shuffle for the whole instrument, shown on every tab.
    createModableKnobFromSkin(this, "center.stepsq.dials.shuffle", core,
                              core ? core->getModuleParameter(kParamKindGlobal, 0, 0) : nullptr, nullptr, nullptr);

    const CSkinFile::textbox_item_t fadeBox = skin->getTextBox("center.stepsq.pldn.fadein");
    addView(styledMenu(new CCustomOptionMenuModable(fadeBox.pos, frame, parameter(CTranceGateModule::kFadeIn),
                                                    getTGFadeNames(), returnSeventeen()),
                       fadeBox));
    const CSkinFile::textbox_item_t delayBox = skin->getTextBox("center.stepsq.pldn.delay");
    addView(styledMenu(new CCustomOptionMenuModable(delayBox.pos, frame, parameter(CTranceGateModule::kDelay),
                                                    getTGLengthNames(), returnNine()),
                       delayBox));

    // Both selectors report to this tab as their listener, and valueChanged tells them from other
    // controls by tag. With no gate they show the full MIDI range, 0 to 127.
    const auto keySelector = [&](const char* key, int32_t tag, int32_t note) {
        auto* selector = new CMidiKeySelector(skin->getTextBox(key), tag, note, this);
        addView(selector);
        return selector;
    };
    startKey_ = keySelector("center.stepsq.pldn.startnote", kStartKeyTag, gate_ ? gate_->getStartNote() : 0);
    endKey_ = keySelector("center.stepsq.pldn.endnote", kEndKeyTag, gate_ ? gate_->getEndNote() : 127);

    const CSkinFile::textbox_item_t releaseBox = skin->getTextBox("center.stepsq.pldn.releasemode");
    // The release mode is not bound to a parameter here, so the menu is created empty and without
    // one. Each entry's tag is its mode number, and that tag alone links the callback and
    // setCurrentByTag to the gate's value.
    releaseMenu_ = styledMenu(new CCustomOptionMenu(releaseBox.pos, frame, nullptr, nullptr, 0), releaseBox);
    for (int32_t i = 0; i < 3; ++i)
        if (CMenuItem* item = releaseMenu_->addEntry(kReleaseNames[i]))
            item->setTag(i);
    // The callback holds a plain pointer to the tab, so it must not run once the tab is destroyed.
    releaseMenu_->setSelectCallback([this](CMenuItem* item) {
        if (item && gate_)
            gate_->setReleaseMode(item->getTag());
    });
    releaseMenu_->setCurrentByTag(gate_ ? gate_->getReleaseMode() : 0);
    addView(releaseMenu_);

    CSkinFile::browserinfo_item_t item = skin->getBrowserInfo("center.stepsq.browser");
    item.pos = atOrigin(item.pos);
    // The browser is given the address of presetKind_, a member, so the tab must stay alive as
    // long as the browser uses it. With no container to take the browser over, its reference is
    // given back at once.
    if (CPresetBrowser* browser = createPresetBrowser(item, frame, &presetKind_, kPresetBrowserStyle)) {
        if (browserContainer)
            browserContainer->addView(browser);
        else
            browser->forget();
    }
    presetKind_.setup(gateIndex, core);
}

void CSingleTGTab::showGateState()
{
    // Copies one way, from the gate to the controls. A tab without a gate keeps what it showed.
    if (!gate_)
        return;
    if (startKey_)
        startKey_->setNote(gate_->getStartNote());
    if (endKey_)
        endKey_->setNote(gate_->getEndNote());
    if (releaseMenu_) {
        releaseMenu_->setCurrentByTag(gate_->getReleaseMode());
        releaseMenu_->setDirty(true);
    }
}

CMessageResult CSingleTGTab::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::PresetChanged)
        showGateState();
    return CViewContainer::notify(sender, message);
}

void CSingleTGTab::valueChanged(CControl* control)
{
    // Serves the two key selectors. A change of either one writes the range as a pair, since the
    // gate takes both ends in one call.
    if (!control || !gate_)
        return;
    const int32_t tag = control->getTag();
    if (tag != kStartKeyTag && tag != kEndKeyTag)
        return;
    // Both ends as the selectors show them: a range posted for the next block is not in the gate
    // yet.
    const int32_t start = startKey_ ? startKey_->getNote() : gate_->getStartNote();
    const int32_t end = endKey_ ? endKey_->getNote() : gate_->getEndNote();
    // While the host renders, the range is posted for the gate to take later, without the
    // processing lock. With start moved to 36 and posted, then end set to 60, the second post is
    // 36 to 60; the gate itself could still answer the old start.
    if (core_ && core_->isHostRendering()) {
        gate_->postKeyRange(start, end);
        return;
    }
    // The audio thread reads the range per note; the lock keeps the pair whole.
    Core::Threads::ScopedLock guard(core_ ? core_->getProcessingLock() : nullptr);
    gate_->setKeyRange(start, end);
}

// ---- The page ----------------------------------------------------------------------------------

CTranceGateContainer::CTranceGateContainer(const CRect& size, CFrame* frame, CQuorvel* core)
    : CViewContainer(size, frame, nullptr), core_(core)
{
    setTransparency(true);
}

void CTranceGateContainer::valueChanged(CControl* control)
{
    if (control)
        (void)control->getTag();
}

CViewContainer* createTranceGatePage(CViewContainer* container, CQuorvel* core)
{
    // Assembles the page from the outside in: container, tab view, then a tab page and a preset
    // container per gate. With no core or keeper the module list stays empty and the result is a
    // page without tabs.
    CFrame* frame = container ? container->getFrame() : nullptr;
    CSkinFile* skin = getSkinFile();
    auto* page = new CTranceGateContainer(skin->getRect("center.stepsq.container.pos"), frame, core);

    std::vector<CBasicModule*> modules;
    if (CModuleKeeper* keeper = core ? core->getModuleKeeper() : nullptr)
        keeper->getModules(kModuleTranceGate, modules);

    const CSkinFile::tabs_item_t item = skin->getTabsItem("center.stepsq.container");
    const CRect tabRect = atOrigin(item.pos);
    auto* tabs = new CDynamicTabView(tabRect, item.tabs_pos, frame, core, kModuleTranceGate, 32);
    tabs->setTabsItem(item);
    tabs->setDefaultTabWidth(item.default_tab_width);
    // The tab strip takes its height from the tab view's rectangle: 300 px with a 20 px strip
    // leaves pages of 280.
    const CRect pageRect(0, 0, tabRect.getWidth(), tabRect.getHeight() - item.tabs_pos.getHeight());
    tabs->setBackground(skin->getBitmap("center.stepsq.bitmap_path"));
    tabs->setTransparency(true);
    page->addView(tabs);

    CModHandler* handler = core ? core->getModHandler() : nullptr;
    char sourceName[32];
    // Eight is the size of tabs_. The loop index is also passed on as the gate index, so the
    // keeper's list has to be in gate order for a tab's module, page and modulation source to
    // belong together.
    for (size_t i = 0; i < modules.size() && i < 8; ++i) {
        const int32_t tab = tabs->addModuleTab(modules[i], 0);
        // A sibling of the tab page rather than its child: it is added to the outer page, and the
        // tab view is told to show it with its tab.
        auto* browserContainer = new CViewContainer(skin->getRect("center.stepsq.browser.pos"), frame, nullptr);
        browserContainer->setTransparency(true);
        auto* tabPage = new CSingleTGTab(pageRect, frame, core, int32_t(i), browserContainer);
        page->tabs_[i] = tabPage;
        tabs->addViewToTab(tab, tabPage);
        tabs->addTabPageView(tab, browserContainer);
        // The gate's modulation source is found by its generated name; without a handler the tab
        // gets a null object.
        CTranceGateModule::makeParamName(int32_t(i), sourceName, int32_t(sizeof sourceName));
        tabs->setTabObject(tab, handler ? handler->findSourceByName(sourceName) : nullptr);
        page->addView(browserContainer);
    }
    tabs->updateTabBar();
    page->tabView_ = tabs;
    tabs->setStateName("ACTIVE_TG");
    return page;
}

}  // namespace Merra

Merra::CViewContainer* CreateTranceGateGUIModule(Merra::CViewContainer* container, CQuorvel* core)
{
    return Merra::createTranceGatePage(container, core);
}
