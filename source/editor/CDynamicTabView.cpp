/*
 * Shows one page at a time out of a table of tabs and keeps the tab bar in step with the engine's
 * active modules. Tabs are set up by index into tabs_, whereas selection, flashing and the bar
 * work with positions in order_, the currently listed tabs, which updateTabBar rebuilds. selectTab
 * switches the pages, stores the position and tells the listener. Module callbacks can come from
 * another thread and meet the bar's drawing at the order lock, which may be taken inside the frame
 * lock but never the other way round.
 */
#include "source/editor/CDynamicTabView.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/Merra_CFrame.h"
#include "source/editor/CDependentModuleCaller.h"
#include "source/editor/CDynamicTabViewTabBar.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CTabContainer.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/EditorStates.h"
#include "source/editor/ITabMessageResponder.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/routing/RouteTable.h"

namespace {

constexpr int32_t kFlashMs = 750;
// Oscillator route tables in the core.
constexpr int32_t kOscillatorRouteTables = 3;

// Order locks this thread holds: the frame lock must never be taken inside one.
thread_local int32_t heldOrderLocks = 0;

void stopOnBadIndex(const char* operation, int32_t index)
{
    std::fprintf(stderr, "CDynamicTabView::%s: index %d outside the tabs\n", operation, index);
    std::abort();
}

// One handler serves all tab views. The default ends the program; with a handler that returns, the
// offending call is refused by its check.
CDynamicTabView::IndexCheckHandler indexCheckHandler = stopOnBadIndex;

// The route destination that leads into modules of the type; 0 for types that keep no route
// sources.
int32_t routeDestinationOf(int32_t moduleType)
{
    if (moduleType == kModuleMasterFilter || moduleType == kModuleSendFX)
        return kRouteEnd;
    return routeKindOfModuleType(moduleType);
}

bool contains(const std::vector<CBasicModule*>& modules, const CBasicModule* module)
{
    return std::find(modules.begin(), modules.end(), module) != modules.end();
}

}  // namespace

// Order lock -----------------------------------------------------------------------------------

CDynamicTabView::OrderLock::OrderLock(CDynamicTabView* view) : view_(view)
{
    // A null view makes the guard do nothing, in the destructor as well.
    if (!view_)
        return;
    Core::Threads::lock(view_->orderLock_);
    // Counted per thread and over all views, which lets updateTabBar assert that its caller holds
    // no order lock.
    ++heldOrderLocks;
}

CDynamicTabView::OrderLock::~OrderLock()
{
    if (!view_)
        return;
    --heldOrderLocks;
    Core::Threads::unlock(view_->orderLock_);
}

void CDynamicTabView::setIndexCheckHandler(IndexCheckHandler handler)
{
    indexCheckHandler = handler ? handler : stopOnBadIndex;
}

// Construction -------------------------------------------------------------------------------

CDynamicTabView::CDynamicTabView(const Merra::CRect& size, const Merra::CRect& barSize, Merra::CFrame* frame,
                                 CQuorvel* core, int32_t kind, int32_t flags)
    : CViewContainer(size, frame, nullptr),
      CModuleListener(nullptr),
      core_(core),
      kind_(kind),
      keeper_(core ? core->getModuleKeeper() : nullptr),
      flags_(flags)
{
    style_ = Merra::getSkinFile()->getTabsItem("default_tab_style");
    setTransparency(true);
    Core::Threads::create_lock(orderLock_);
    tabBar_ = new CDynamicTabViewTabBar(barSize, this, flags);
    // Pages fill what the bar leaves: a view 600 high with a bar from 0 to 24 gives pages from 24
    // to 600.
    pageRect_ = Merra::CRect(0, barSize.bottom, size.getWidth(),
                             barSize.bottom + std::trunc(size.getHeight() - barSize.getHeight()));
    addView(tabBar_);
    // Last: another thread may call it from here on.
    startListening(keeper_);
}

CDynamicTabView::~CDynamicTabView()
{
    // Listening must end before the lock is destroyed, because a module callback can take that
    // lock in refreshRouteSources.
    stopListening();
    Core::Threads::destroy_lock(orderLock_);
}

void CDynamicTabView::setTabListener(ITabMessageResponder* listener, bool notifyNow)
{
    listener_ = listener;
    // Lets a listener that is attached late learn the current selection without waiting for a
    // change.
    if (notifyNow && listener_)
        listener_->tabSelected(this, selected_);
}

void CDynamicTabView::setTabBar(CDynamicTabViewTabBar* bar)
{
    if (tabBar_)
        removeView(tabBar_, true);
    tabBar_ = bar;
    if (tabBar_)
        addView(tabBar_);
}

void CDynamicTabView::setLabelAbbreviations(const char* list)
{
    std::vector<std::string> sets;
    std::string current;
    // Sets are separated by "|". "A||B" gives three sets with an empty one in the middle, while
    // "A|B|" gives two, as an empty remainder is dropped. A null list clears the abbreviations.
    for (const char* c = list ? list : ""; *c; ++c) {
        if (*c == '|') {
            sets.push_back(current);
            current.clear();
        } else {
            current += *c;
        }
    }
    if (!current.empty())
        sets.push_back(current);
    if (tabBar_)
        tabBar_->setAbbreviations(std::move(sets));
}

// Tabs ---------------------------------------------------------------------------------------

bool CDynamicTabView::checkIndex(const char* operation, int32_t index) const
{
    // Checks an index into tabs_; checkPosition does the same for a place in order_. The two
    // differ as soon as a tab is not listed, so they must not be exchanged.
    if (index >= 0 && index < tabCount_)
        return true;
#ifndef NDEBUG
    indexCheckHandler(operation, index);
#else
    (void)operation;
#endif
    return false;
}

bool CDynamicTabView::checkPosition(const char* operation, int32_t position) const
{
    if (position >= 0 && position < int32_t(order_.size()))
        return true;
#ifndef NDEBUG
    indexCheckHandler(operation, position);
#else
    (void)operation;
#endif
    return false;
}

int32_t CDynamicTabView::barWidth() const { return tabBar_ ? int32_t(tabBar_->getViewSize().getWidth()) : 0; }

void CDynamicTabView::spreadTabWidths(int32_t barWidth, int32_t divisor)
{
    // No tab to share the bar: nothing to spread (the division would not be a number).
    if (divisor <= 0)
        return;
    // The gaps between tabs are taken off before dividing. The fraction is then handed out as
    // whole pixels along the row: w = 100.4 gives the first five tabs 100, 100, 101, 100 and 101,
    // which is 502 = 5 * 100.4. Plain truncation would leave a growing gap at the right end.
    const float w = float(barWidth - kTabGap * (divisor - 1)) / float(divisor);
    const float f = w - std::trunc(w);
    // The bar's drawing reads the widths of the listed tabs under the same lock.
    OrderLock widths(this);
    for (int32_t i = 0; i < tabCount_; ++i) {
        const double remainder = std::fmod(double(float(i) * f), 1.0);
        tabs_[i].width = int32_t(w + float(std::trunc(remainder + 0.5)));
    }
}

int32_t CDynamicTabView::addTab(const char* name, int32_t flags)
{
    // A full table yields -1, which addModuleTabNamed passes on; callers must test for it before
    // using the index.
    if (tabCount_ >= kMaxTabs)
        return -1;
    const int32_t index = tabCount_;
    TabEntry& tab = tabs_[index];
    tab.page = new CTabContainer(pageRect_, getFrame(), getBackground());
    tab.page->setBackgroundOffset(Merra::CPoint(pageRect_.left, pageRect_.top));
    tab.page->setTransparency(getTransparency());
    tab.flags = flags;
    // A new tab starts hidden and is not in order_ yet. It can be listed and selected only after
    // the next updateTabBar.
    tab.page->setVisible(false);
    tab.serial = serialCounter_++;
    tab.object = nullptr;
    tab.visible = true;
    tab.flash.init();
    tab.flash.duration = kFlashMs;
    tab.flash.loop = false;
    // Put straight into the finished state, so the tab does not flash until flashTab or
    // showDependentModule starts it.
    tab.flash.finish();
    addView(tab.page);

    std::memset(tab.name, 0, sizeof(tab.name));
    std::snprintf(tab.name, sizeof(tab.name), "%s", name ? name : "");
    tab.index = index;
    tab.module = nullptr;
    tab.width = defaultTabWidth_;

    // Counted before the spreading, which loops up to tabCount_ and would otherwise miss the new
    // tab.
    ++tabCount_;
    if (stretchTabs_)
        spreadTabWidths(barWidth(), tabCount_);
    return index;
}

int32_t CDynamicTabView::addModuleTab(CBasicModule* module, int32_t flags)
{
    return addModuleTabNamed(module, module ? module->getName() : "NO NAME", flags);
}

int32_t CDynamicTabView::addModuleTabNamed(CBasicModule* module, const char* name, int32_t flags)
{
    const int32_t index = addTab(name, flags);
    if (index < 0)
        return -1;
    // Without a module, moduleType is not set here; setTabId gives such a tab the type by which
    // showDependentModule finds it.
    tabs_[index].module = module;
    if (module)
        tabs_[index].moduleType = module->getModuleType();
    return index;
}

void CDynamicTabView::addViewToTab(int32_t index, Merra::CView* view)
{
    if (checkIndex("addViewToTab", index) && tabs_[index].page)
        tabs_[index].page->addView(view);
}

void CDynamicTabView::removeViewFromTab(int32_t index, Merra::CView* view)
{
    if (checkIndex("removeViewFromTab", index) && tabs_[index].page)
        tabs_[index].page->removeViewDeferred(view, true);
}

void CDynamicTabView::addTabPageView(int32_t index, Merra::CView* view)
{
    if (!checkIndex("addTabPageView", index) || !view)
        return;
    // These views are not added to the page. They are only shown and hidden together with it by
    // showTab, so they start hidden like the page.
    tabs_[index].extraViews.push_back(view);
    view->setVisible(false);
}

void CDynamicTabView::addTabMenuEntry(int32_t index, const char* label, std::function<void(Merra::CMenuItem*)> action)
{
    if (checkIndex("addTabMenuEntry", index))
        tabs_[index].menuEntries.push_back({label ? label : "", std::move(action)});
}

void CDynamicTabView::setTabObject(int32_t index, mod_source_t* object)
{
    if (checkIndex("setTabObject", index))
        tabs_[index].object = object;
}

void CDynamicTabView::setTabOption(int32_t index, int32_t width)
{
    if (checkIndex("setTabOption", index))
        tabs_[index].width = width;
}

void CDynamicTabView::setTabData(int32_t index, CBasicModule* module)
{
    if (checkIndex("setTabData", index))
        tabs_[index].module = module;
}

void CDynamicTabView::setTabId(int32_t index, int32_t moduleType)
{
    if (checkIndex("setTabId", index))
        tabs_[index].moduleType = moduleType;
}

void CDynamicTabView::setTabVisible(int32_t index, bool visible)
{
    if (!checkIndex("setTabVisible", index))
        return;
    tabs_[index].visible = visible;
    // Rebuilds the list at once, which takes the frame lock; this must therefore not be called
    // with an order lock held.
    updateTabBar();
}

void CDynamicTabView::setTabBitmap(int32_t index, Merra::CBitmap* bitmap, const Merra::CPoint& offset)
{
    if (!checkIndex("setTabBitmap", index) || !tabs_[index].page)
        return;
    tabs_[index].page->setBackgroundOffset(offset);
    tabs_[index].page->setBackground(bitmap);
}

CTabContainer* CDynamicTabView::getTabPage(int32_t index) const
{
    // The unsigned cast turns a negative index into a huge one, so a single comparison covers both
    // ends. Unlike the setters, a bad index gives null without calling the handler.
    return uint32_t(index) < uint32_t(tabCount_) ? tabs_[index].page : nullptr;
}

CBasicModule* CDynamicTabView::getTabModule(int32_t position) const
{
    // Takes a position in the bar, not a tab index.
    return position >= 0 && position < int32_t(order_.size()) ? order_[position]->module : nullptr;
}

void CDynamicTabView::flashTab(int32_t position)
{
    if (!checkPosition("flashTab", position))
        return;
    // The bar's drawing reads the flash's progress under the order lock.
    OrderLock flash(this);
    order_[position]->flash.start();
}

// Selection ----------------------------------------------------------------------------------

void CDynamicTabView::showTab(TabEntry& tab, bool visible)
{
    // Timer threads ask under the frame lock whether their view is shown.
    Merra::CFrameLock lock(getFrame());
    // Only the page itself: what its views hid (a nested tab view's other pages, a page's unused
    // rows) stays hidden when the tab shows again.
    if (tab.page)
        tab.page->setVisibleRecursive(visible, false);
    for (Merra::CView* view : tab.extraViews)
        view->setVisible(visible);
}

void CDynamicTabView::storeSelection()
{
    // A view without a state name does not remember its selection.
    if (getFrame() && stateName_)
        Merra::storeEditorState(dynamic_cast<CQuorvelEditor*>(getFrame()->getEditor()), &selected_, "%s", stateName_);
}

void CDynamicTabView::selectTab(int32_t position)
{
    {
        // The lock covers the assignment alone. It must be released before showTab, which takes
        // the frame lock.
        OrderLock selection(this);
        // Anything out of range falls back to the first tab. With an empty list the selection is 0
        // although no tab exists there, so readers of selected_ still check it against order_.
        selected_ = position >= 0 && position < int32_t(order_.size()) ? position : 0;
    }
    for (int32_t i = 0; i < int32_t(order_.size()); ++i)
        if (order_[i]->page)
            showTab(*order_[i], i == selected_);
    // While a selection is being restored it is not written back, or a passing value would replace
    // the stored one.
    if (!restoring_)
        storeSelection();
    if (getFrame())
        getFrame()->setDirty(true);
    // Called after the pages have been switched and with no order lock held here, even if the
    // position did not change.
    if (listener_)
        listener_->tabSelected(this, selected_);
}

void CDynamicTabView::updateTabBar()
{
    // The order lock is only ever taken inside the frame lock.
    assert(heldOrderLocks == 0 && "frame lock taken inside a tab view's order lock");
    Merra::CFrameLock frameLock(getFrame());

    // Built in a local list first, so the keeper is asked without the order lock and drawing is
    // held up only for the swap.
    std::vector<TabEntry*> listed;
    listed.reserve(size_t(tabCount_));
    const bool bound = kind_ >= 0;
    if (!bound) {
        for (int32_t i = 0; i < tabCount_; ++i) {
            TabEntry& tab = tabs_[i];
            // An unbound view hides all its pages here, listed or not; selectTab then shows the
            // chosen one.
            showTab(tab, false);
            if (tab.visible)
                listed.push_back(&tab);
        }
    } else {
        std::vector<CBasicModule*> active;
        if (keeper_)
            keeper_->getActiveModules(kind_, active);
        for (int32_t i = 0; i < tabCount_; ++i) {
            TabEntry& tab = tabs_[i];
            // Tabs without a module and fixed tabs stay listed whatever their own module's state.
            // The next test still drops them all when no module of this kind is active.
            const bool listable = !tab.module || (tab.flags & kTabFixed) || contains(active, tab.module);
            if (!active.empty() && tab.visible && listable)
                listed.push_back(&tab);
        }
    }

    {
        // The bar's drawing reads the list, the flashes and the selection under this lock.
        OrderLock exchange(this);
        for (int32_t i = 0; i < tabCount_; ++i)
            tabs_[i].flash.finish();
        // After the swap, listed holds the previous order, which the hiding below relies on.
        order_.swap(listed);
        // Removing the last of three tabs while it is selected moves the selection from 2 to 1. If
        // more tabs went at once and the position is still too high, selectTab goes to 0.
        if (selected_ >= int32_t(order_.size()))
            --selected_;
    }
    // Hides the pages of the old list. selectTab walks only the new one and would leave the page
    // of a dropped tab on screen.
    if (bound)
        for (TabEntry* tab : listed)
            showTab(*tab, false);

    selectTab(selected_);

    if (bound && tabBar_) {
        const int32_t inactive = keeper_ ? keeper_->countInactiveModules(kind_) : 0;
        const int32_t activeCount = keeper_ ? keeper_->countActiveModules(kind_) : 0;
        if (stretchTabs_) {
            int32_t fixed = 0;
            for (int32_t i = 0; i < tabCount_; ++i)
                if (!tabs_[i].module || (tabs_[i].flags & kTabFixed))
                    ++fixed;
            // The add button needs its room only while a module is left to add, so the tabs get
            // the full bar once none is inactive.
            int32_t width = barWidth();
            if (inactive > 0)
                width -= tabBar_->getAddButtonWidth() + kTabGap;
            spreadTabWidths(width, fixed + activeCount);
        }
        tabBar_->setModuleButtons(inactive > 0, activeCount > 1);
        tabBar_->setDirty(true);
    } else if (kind_ == -1 && tabBar_) {
        tabBar_->setModuleButtons(false, false);
    }
}

// Route sources ------------------------------------------------------------------------------

void CDynamicTabView::refreshRouteSources()
{
    // The bar's drawing reads the route sources under this lock.
    OrderLock sources(this);
    // Cleared before the early return, so old indicators disappear even when no new ones can be
    // worked out.
    for (TabEntry* tab : order_)
        tab->routeSources.clear();
    const int32_t destination = routeDestinationOf(kind_);
    if (destination == kRouteEnd || !keeper_ || !core_)
        return;
    std::vector<CBasicModule*> oscillators;
    keeper_->getActiveModules(kModuleOscillator, oscillators);
    for (CBasicModule* module : oscillators) {
        auto* oscillator = dynamic_cast<COscillator*>(module);
        // An FM or AM source sounds through its carrier, not through routes of its own.
        if (!oscillator || oscillator->modTarget >= 0)
            continue;
        const route_t* routes = core_->getRouteTable(kOscillatorRouteTables, oscillator->getIndex());
        if (!routes)
            continue;
        // The table ends at its first kRouteEnd entry or after kRouteTableUsed entries, whichever
        // comes first.
        for (int32_t r = 0; r < kRouteTableUsed && routes[r].kind != kRouteEnd; ++r) {
            if (routes[r].kind != destination)
                continue;
            TabEntry* match = nullptr;
            // Index and type must both agree, since modules of different types can carry the same
            // index. If several tabs fit, the last one is taken.
            for (TabEntry* tab : order_)
                if (tab->module && tab->module->getIndex() == routes[r].index &&
                    routeDestinationOf(tab->module->getModuleType()) == routes[r].kind)
                    match = tab;
            if (match)
                match->routeSources.push_back(oscillator->getIndex());
        }
    }
}

void CDynamicTabView::moduleActivated(CBasicModule* /*module*/, const char* /*label*/)
{
    // Updates only the indicators; the list of tabs changes in updateTabBar.
    if (flags_ & kViewRouteIndicators)
        refreshRouteSources();
}

void CDynamicTabView::moduleDeactivated(CBasicModule* /*module*/, const char* /*label*/)
{
    if (flags_ & kViewRouteIndicators)
        refreshRouteSources();
}

// Messages -----------------------------------------------------------------------------------

void CDynamicTabView::restoreSelection()
{
    // Needs a frame and a state name, which notify checks before calling. The list must already be
    // rebuilt, because selectTab judges the value against order_.
    int32_t value = 0;
    Merra::restoreEditorState(dynamic_cast<CQuorvelEditor*>(getFrame()->getEditor()), &value, "%s", stateName_);
    selectTab(value);
    refreshRouteSources();
}

// After a preset load the oscillator view must not stay on one of its extra tabs (the drum kit,
// the sample pages) unless that is where the load found it.
void CDynamicTabView::moveOscillatorSelectionOffExtraTabs()
{
    restoring_ = true;
    updateTabBar();
    restoring_ = false;
    // Noted at BeginSetPreset, before the load could change the list or the selection.
    if (selectionWasDrumKit_)
        return;
    const int32_t size = int32_t(order_.size());
    // With an empty list this is -1, which the next test rejects.
    const int32_t c = std::min(selected_, size - 1);
    if (c >= 0 && c < size && order_[c]->moduleType != kModuleOscillator) {
        OrderLock selection(this);
        // Positions 0 and 1 go to 0, and position 3 goes to 2. Only the number changes here; the
        // pages follow when notify calls selectTab for the same message.
        selected_ = c < 2 ? 0 : std::min(c - 1, size - 1);
    }
}

void CDynamicTabView::showDependentModule(int32_t moduleType, int32_t moduleIndex)
{
    for (int32_t i = 0; i < int32_t(order_.size()); ++i) {
        TabEntry& tab = *order_[i];
        // A tab without a module matches by type alone, a module tab by type and index, and a send
        // effects tab for any index. The first match in bar order wins.
        const bool matches = (!tab.module && tab.moduleType == moduleType) ||
                             (tab.module && tab.module->getIndex() == moduleIndex && tab.moduleType == moduleType) ||
                             (tab.moduleType == kModuleSendFX && moduleType == kModuleSendFX);
        if (!matches)
            continue;
        selectTab(i);
        if (tab.module || moduleType == kModuleMasterFilter) {
            // Taken only after selectTab has returned, since that takes the order lock itself and
            // then the frame lock.
            OrderLock flash(this);
            tab.flash.start();
        }
        return;
    }
}

Merra::CMessageResult CDynamicTabView::notify(Merra::CBaseObject* sender, const char* message)
{
    if (message == Notify::PresetChanged) {
        restoring_ = true;
        // The list is rebuilt before the stored position is applied. While a module is being
        // deleted the stored position is left aside, and the selection updateTabBar settled on
        // stays.
        updateTabBar();
        if (getFrame() && stateName_ && !deletingModule_)
            restoreSelection();
        restoring_ = false;
    }
    if (kind_ == kModuleOscillator) {
        if (message == Notify::BeginSetPreset)
            selectionWasDrumKit_ = selected_ >= 0 && selected_ < int32_t(order_.size()) &&
                                   order_[selected_]->moduleType == kModuleDrumKit;
        // Must run before the general EndSetPreset step below, which puts the corrected position
        // on screen.
        if (message == Notify::EndSetPreset)
            moveOscillatorSelectionOffExtraTabs();
    }
    if (message == Notify::EndSetPreset) {
        const int32_t last = int32_t(order_.size()) - 1;
        // Keeps the position within the new list: 5 with four tabs left becomes 3.
        selectTab(selected_ < 1 ? 0 : std::min(selected_, last));
    }
    if (message == Notify::OscRouteChanged || message == Notify::OSCExternalFMChanged) {
        refreshRouteSources();
        setDirty(true);
    }
    if (message == Notify::ShowDependendModule)
        if (auto* caller = dynamic_cast<Merra::CDependentModuleCaller*>(sender))
            showDependentModule(caller->moduleType, caller->moduleIndex);
    if (message == Notify::EditorWillBeClosed)
        storeSelection();
    return CViewContainer::notify(sender, message);
}

void CDynamicTabView::drawRect(Merra::CDrawContext* context, const Merra::CRect& updateRect)
{
    CViewContainer::drawRect(context, updateRect);
}
