/*
 * Builds the page of the modulation envelopes: one tab per envelope, each with an option bar and a
 * point editor in a zoom view, plus a preset browser in a container of its own beside the page.
 * CreateModEnvGUIModule makes the outer container and the tabs, and the CModEnvelopeContainer
 * constructor fills one page, binding its controls to the parameters of the envelope with its
 * index. The parts are not kept as members; the getters find them again by walking the child
 * views. The browser's container has to exist before the page, whose constructor puts the browser
 * into it.
 */
#include "source/editor/modmatrix/CModEnvelopeContainer.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CTextLabel.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/modmatrix/CModEnvelopeDisplay.h"
#include "source/editor/modmatrix/CTriggerModeContext.h"
#include "source/editor/views/BrowserScrollBarDrawer.h"
#include "source/editor/widgets/CFittedTextLabel.h"
#include "source/editor/widgets/CZoomScrollView.h"
#include "source/editor/widgets/Merra_TextEditModable.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CModEnvelope.h"
#include "source/modmatrix/CModHandler.h"
#include "source/skin/SkinViewFactories.h"

namespace Merra {

namespace {

constexpr const char* kOptionBarKey = "center.modenv.display.optionbar";
constexpr const char* kDisplayKey = "center.modenv.display";
constexpr int32_t kBarTextSize = 13;
constexpr int32_t kTriggerMenuStyle = 1024;
constexpr float kOffsetSnapWidth = 0.03f;

// Returns the first direct child of the wanted type; grandchildren are not searched. A null
// container gives null, so the getters can pass on the result of another getter unchecked.
template <class View>
View* findChild(const CViewContainer* container)
{
    for (int32_t i = 0; container && i < container->getNbViews(); ++i)
        if (auto* view = dynamic_cast<View*>(container->getView(i)))
            return view;
    return nullptr;
}

// Keeps the size and drops the position, for a view whose parent already sits at that place: (40,
// 100, 640, 300) becomes (0, 0, 600, 200).
CRect atOrigin(CRect rect)
{
    return CRect(0, 0, rect.getWidth(), rect.getHeight());
}

void styleBarText(CParamDisplay* view, const CColor& colour)
{
    view->setFont(&kFontOswald, kBarTextSize);
    view->setFontColor(colour);
    view->setTransparency(true);
}

}  // namespace

bool CModEnvelopeOptionBar::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CModEnvelopeOptionBar") == 0) || CEnvelopeOptionBar::isTypeOf(className);
}

CModEnvelopeContainer::CModEnvelopeContainer(const CRect& size, CFrame* frame, CQuorvel* core_, int32_t index_,
                                             CViewContainer* browserContainer)
    : CViewContainer(size, frame, nullptr),
      index(index_),
      core(core_),
      presetInterface(kModuleKind, index_, core_)
{
    setTransparency(true);
    CSkinFile* skin = getSkinFile();
    CModEnvelope* module = core ? core->getModEnvelope(index) : nullptr;
    // Looks up a parameter of this page's envelope. Without a core it yields null, which is why
    // the offset's modulation target is set only after a check.
    const auto parameter = [this](int32_t number) {
        return core ? core->getModuleParam(kParamKindModEnvelope, index, number) : nullptr;
    };

    // The option bar: enable, loop mode, speed and sync.
    auto* bar = new CModEnvelopeOptionBar(kOptionBarKey, frame, frame ? frame->getEditor() : nullptr,
                                          module ? &module->getEnvelope() : nullptr, parameter(CModEnvelope::kEnabled));
    bar->createSpeedControl(parameter(CModEnvelope::kSpeed));
    if (CCustomOptionMenu* sync = bar->createSyncControl(nullptr))
        sync->setParameter(parameter(CModEnvelope::kSync));
    // Cuts the bar's height to whole pixels; the 0.02 saves a height just below a whole number, so
    // 21.99 becomes 22 and not 21.
    const double h = double(int32_t(bar->getViewSize().getHeight() + 0.02));

    // The trigger section.
    bar->addView(new CEnvelopeOptionBar::BGView(CRect(536, 0, 536 + 80, h)));
    auto* triggerLabel = new CFittedTextLabel(CRect(486, 2, 486 + 47, 2 + h), "TRIGGER:", nullptr, 0);
    styleBarText(triggerLabel, bar->getLabelTextColor());
    bar->addView(triggerLabel);
    // The menu lies one pixel inside its background on each side: 537 to 615 within 536 to 616,
    // and from 1 to h - 1 vertically.
    auto* trigger = new CTriggerModeContext(CRect(537, 1, 537 + 78, 1 + h - 2), frame, parameter(CModEnvelope::kMode),
                                            module);
    trigger->setStyle(kTriggerMenuStyle);
    styleBarText(trigger, bar->getValueTextColor());
    bar->addView(trigger);
    trigger->setFrame(frame);

    // The offset section.
    bar->addView(new CEnvelopeOptionBar::BGView(CRect(691, 0, 691 + 61, h)));
    auto* offsetLabel = new CFittedTextLabel(CRect(645, 2, 645 + 45, 2 + 14), "OFFSET:", nullptr, 0);
    styleBarText(offsetLabel, bar->getLabelTextColor());
    bar->addView(offsetLabel);
    CQuorvelParam* offsetParameter = parameter(CModEnvelope::kOffset);
    const CRect offsetRect(693, 1, 693 + 59, 1 + h - 2);
    auto* offset = new Merra_TextEditModable(offsetRect, kOffsetTag, "100%", nullptr, 0, offsetParameter);
    offset->setFrame(frame);
    offset->setReadoutVisible(true);
    // getOffsetEdit recognises the field by this tag, so it must stay unique among the bar's text
    // edits.
    offset->setTag(kOffsetTag);
    if (offsetParameter)
        offset->setModTargetFromParameter(offsetParameter, offsetRect);
    offset->setShowModulatedText(Merra_TextEditModable::kShowModulatedText);
    offset->setDragEnabled(true);
    // Offset 0 lies in the middle of the range and is easy to find again.
    offset->setSnapEnabled(true);
    offset->setSnapValue(0.5f);
    offset->setSnapWidth(kOffsetSnapWidth);
    styleBarText(offset, bar->getValueTextColor());
    bar->addView(offset);
    addView(bar);

    // The point editor in its zoom view.
    const CRect displayRect = skin->getRect(kDisplayKey, ".pos");
    const int32_t scroller = skin->getInt(kDisplayKey, ".scroller_height");
    // The content starts as large as the zoom view itself, in coordinates relative to it.
    const CRect content = atOrigin(displayRect);
    auto* zoom = new CZoomScrollView(displayRect, content, frame, CScrollView::kHorizontalScrollbar, scroller);
    if (CScrollViewScrollbar* scrollbar = zoom->getHorizontalScrollbar())
        scrollbar->setDrawer(getBrowserScrollBarDrawer());
    zoom->setTransparency(true);
    // The point editor ends above the scroll bar: with content 200 high and a scroller of 12 it
    // gets 188, so the lowest points are not covered.
    auto* display = new CModEnvelopeDisplay(CRect(content.left, content.top, content.right, content.bottom - scroller),
                                            frame, core, index);
    display->lineWidth = float(skin->getInt(kDisplayKey, ".line_width"));
    display->lineColour = skin->getColor(kDisplayKey, ".line_color");
    display->handleColour = skin->getColor(kDisplayKey, ".handle_color");
    zoom->addView(display);

    // The preset line.
    CSkinFile::browserinfo_item_t item = skin->getBrowserInfo("center.modenv.browser");
    // The skin's position is dropped because the browser's container is already placed by its own
    // skin rectangle.
    item.pos = atOrigin(item.pos);
    // The browser works through this page's presetInterface although it becomes a child of another
    // container. Adding it hands over the reference; without a container nobody would take it, so
    // it is released here.
    if (CPresetBrowser* browser = createPresetBrowser(item, frame, &presetInterface, kPresetBrowserFlags)) {
        if (browserContainer)
            browserContainer->addView(browser);
        else
            browser->forget();
    }

    addView(zoom);
}

// Child views are left to the base class. No pointers to them need fixing afterwards, since the
// getters search the copy's own children.
CModEnvelopeContainer::CModEnvelopeContainer(const CModEnvelopeContainer& other)
    : CViewContainer(other), index(other.index), core(other.core), presetInterface(other.presetInterface)
{
}

bool CModEnvelopeContainer::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CModEnvelopeContainer") == 0) || CViewContainer::isTypeOf(className);
}

CModEnvelopeOptionBar* CModEnvelopeContainer::getOptionBar() const
{
    return findChild<CModEnvelopeOptionBar>(this);
}

CTriggerModeContext* CModEnvelopeContainer::getTriggerMenu() const
{
    return findChild<CTriggerModeContext>(getOptionBar());
}

// The type alone does not settle which edit field is meant, so the tag is compared as well. Null
// means there is no bar or no field with that tag.
Merra_TextEditModable* CModEnvelopeContainer::getOffsetEdit() const
{
    CModEnvelopeOptionBar* bar = getOptionBar();
    for (int32_t i = 0; bar && i < bar->getNbViews(); ++i)
        if (auto* edit = dynamic_cast<Merra_TextEditModable*>(bar->getView(i)))
            if (edit->getTag() == kOffsetTag)
                return edit;
    return nullptr;
}

CZoomScrollView* CModEnvelopeContainer::getZoomView() const
{
    return findChild<CZoomScrollView>(this);
}

// The display is a child of the zoom view's content container, not of the zoom view itself, so the
// search takes two steps.
CModEnvelopeDisplay* CModEnvelopeContainer::getDisplay() const
{
    CZoomScrollView* zoom = getZoomView();
    return zoom ? findChild<CModEnvelopeDisplay>(zoom->getContentContainer()) : nullptr;
}

}  // namespace Merra

// The given container only supplies the frame. The finished view is returned without being added
// to it, which is left to the caller.
Merra::CViewContainer* CreateModEnvGUIModule(Merra::CViewContainer* container, CQuorvel* core)
{
    using namespace Merra;
    CFrame* frame = container ? container->getFrame() : nullptr;
    CSkinFile* skin = getSkinFile();
    // 1. The outer container.
    auto* outer = new CViewContainer(skin->getRect("center.modenv.container.pos"), frame, nullptr);
    outer->setTransparency(true);

    // 2. The tab view over the whole of it.
    CSkinFile::tabs_item_t item = skin->getTabsItem("center.modenv.container");
    // The tab view starts at 0, 0 because the outer container already carries the position on the
    // page.
    const CRect tabRect = atOrigin(item.pos);
    // Without a core or keeper the list stays empty, and the result is a tab view with no envelope
    // tabs.
    std::vector<CBasicModule*> envelopes;
    if (CModuleKeeper* keeper = core ? core->getModuleKeeper() : nullptr)
        keeper->getModules(kModuleModEnvelope, envelopes);
    auto* tabs = new CDynamicTabView(tabRect, item.tabs_pos, frame, core, kModuleModEnvelope, 0);
    tabs->setTabsItem(item);
    tabs->setDefaultTabWidth(item.default_tab_width);
    const double barHeight = item.tabs_pos.bottom - item.tabs_pos.top;
    // A page gets what the tab bar leaves: a view 300 high with a bar from 0 to 24 gives pages 276
    // high.
    const CRect pageRect(0, 0, tabRect.getWidth(), tabRect.getHeight() - barHeight);
    tabs->setBackground(skin->getBitmap("center.modenv.bitmap_path"));
    outer->addView(tabs);

    // 3. A tab per envelope; dragging the tab carries the envelope's modulation source.
    CModHandler* handler = core ? core->getModHandler() : nullptr;
    // Long enough for any int: the prefix has 8 characters, the number at most 11, and the
    // terminator makes 20.
    char sourceName[32];
    // The loop index serves as position in the keeper's list, as number in the source name
    // (MOD_ENV_0 for the first) and as envelope index of the page. The keeper's order therefore
    // has to match the core's numbering, or a tab would edit one envelope and drag the source of
    // another.
    for (size_t i = 0; i < envelopes.size(); ++i) {
        const int32_t tab = tabs->addModuleTab(envelopes[i], 0);
        auto* browserContainer = new CViewContainer(skin->getRect("center.modenv.browser.pos"), frame, nullptr);
        browserContainer->setTransparency(true);
        std::snprintf(sourceName, sizeof sourceName, "MOD_ENV_%d", int(i));
        mod_source_t* source = handler ? handler->findSourceByName(sourceName) : nullptr;
        tabs->addViewToTab(tab, new CModEnvelopeContainer(pageRect, frame, core, int32_t(i), browserContainer));
        tabs->setTabObject(tab, source);
        tabs->setTransparency(true);
        // The browser's container is a child of the outer container, not of the page, so the tab
        // has to be told separately that it belongs to it.
        outer->addView(browserContainer);
        tabs->addTabPageView(tab, browserContainer);
    }
    // The bar is updated once, after the loop, when all tabs are in place.
    tabs->updateTabBar();
    tabs->setStateName("ACTIVE_MOD_ENV");
    return outer;
}
