#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CORE/Lock.h"
#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CViewContainer.h"
#include "source/engine/modules/CModuleListener.h"

class CBasicModule;
class CDynamicTabViewTabBar;
class CModuleKeeper;
class CQuorvel;
class CTabContainer;
class ITabMessageResponder;
struct mod_source_t;

namespace Merra {
class CMenuItem;
}

// The container that carries the editor's pages: up to 255 tabs, each with a page of its own
// and a few views elsewhere shown with it, under a tab bar. A plain view lists its visible
// tabs; a view bound to a module type lists the tabs of the active modules of that type and its
// fixed tabs. The selection is kept in the editor's state store under the owner's state name.
//
// Positions (the selection, getTabModule, flashTab, the listener's argument) count in the listed
// tabs; indexes (addTab's result, the per-tab setters) count in the tabs as added. GUI thread;
// the bar's drawing reads the listed tabs under the order lock, which is only ever taken inside
// the frame lock, never around it.
class CDynamicTabView : public Merra::CViewContainer, public CModuleListener {
public:
    static constexpr int32_t kMaxTabs = 255;
    static constexpr int32_t kMaxNameLength = 64;
    static constexpr int32_t kDefaultTabWidth = 50;
    // The gap the bar leaves between neighbouring tabs.
    static constexpr int32_t kTabGap = 2;

    // Tab flags.
    static constexpr int32_t kTabFixed = 0x01;
    static constexpr int32_t kTabNoCopyPaste = 0x04;
    static constexpr int32_t kTabNoDelete = 0x10;
    // View flags.
    static constexpr int32_t kViewTabMenus = 0x02;
    static constexpr int32_t kViewRouteIndicators = 0x20;
    // A plain tab's type until setTabId: outside every module type.
    static constexpr int32_t kNoModuleType = -1000;

    struct TabMenuEntry {
        std::string label;  // "-..." stands for a separator
        std::function<void(Merra::CMenuItem*)> action;
    };

    struct TabEntry {
        int32_t index = 0;
        bool visible = true;
        CBasicModule* module = nullptr;
        int32_t moduleType = kNoModuleType;
        CTabContainer* page = nullptr;
        char name[kMaxNameLength + 1] = {};
        int32_t serial = 0;
        int32_t width = 0;
        int32_t flags = 0;
        mod_source_t* object = nullptr;
        std::vector<Merra::CView*> extraViews;
        std::vector<int32_t> routeSources;
        std::vector<TabMenuEntry> menuEntries;
        Merra::CAnimationTimer flash;
    };

    // Holds the order lock for one scope, for readers of the listed tabs off the GUI thread's
    // rebuild (the bar's drawing). Take it inside the frame lock, never around it. A null view
    // takes none.
    class OrderLock {
    public:
        explicit OrderLock(CDynamicTabView* view);
        ~OrderLock();
        OrderLock(const OrderLock&) = delete;
        OrderLock& operator=(const OrderLock&) = delete;

    private:
        CDynamicTabView* view_;
    };

    // Debug builds report a per-tab call with an index outside the tabs (or a position outside
    // the list); the call then changes nothing. The default report stops the program.
    using IndexCheckHandler = void (*)(const char* operation, int32_t index);
    static void setIndexCheckHandler(IndexCheckHandler handler);

    CDynamicTabView(const Merra::CRect& size, const Merra::CRect& barSize, Merra::CFrame* frame, CQuorvel* core,
                    int32_t kind, int32_t flags);
    ~CDynamicTabView() override;

    // Configuration.
    void setTabsItem(const Merra::CSkinFile::tabs_item_t& item) { style_ = item; }
    void setDefaultTabWidth(int32_t width) { defaultTabWidth_ = width; }
    void setStretchTabs() { stretchTabs_ = true; }
    // The text must outlive the view.
    void setStateName(const char* name) { stateName_ = name; }
    void setTabListener(ITabMessageResponder* listener, bool notifyNow);
    // Releases the current bar; takes over the caller's reference of the new one.
    void setTabBar(CDynamicTabViewTabBar* bar);
    // Sets separated by "|", for the bar to strip from labels that do not fit.
    void setLabelAbbreviations(const char* list);

    // Tabs. -1 when 255 tabs exist.
    int32_t addTab(const char* name, int32_t flags);
    int32_t addModuleTab(CBasicModule* module, int32_t flags);
    int32_t addModuleTabNamed(CBasicModule* module, const char* name, int32_t flags);
    void addViewToTab(int32_t index, Merra::CView* view);
    // Taken out at the page's next round, and released.
    void removeViewFromTab(int32_t index, Merra::CView* view);
    // The view stays its parent's; it is hidden now and shown with the tab.
    void addTabPageView(int32_t index, Merra::CView* view);
    void addTabMenuEntry(int32_t index, const char* label, std::function<void(Merra::CMenuItem*)> action);
    void setTabObject(int32_t index, mod_source_t* object);
    void setTabOption(int32_t index, int32_t width);
    void setTabData(int32_t index, CBasicModule* module);
    void setTabId(int32_t index, int32_t moduleType);
    void setTabVisible(int32_t index, bool visible);
    void setTabBitmap(int32_t index, Merra::CBitmap* bitmap, const Merra::CPoint& offset);
    CTabContainer* getTabPage(int32_t index) const;
    CBasicModule* getTabModule(int32_t position) const;
    void flashTab(int32_t position);

    // Selection and upkeep.
    virtual void selectTab(int32_t position);
    void updateTabBar();
    void refreshRouteSources();

    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override;
    void drawRect(Merra::CDrawContext* context, const Merra::CRect& updateRect) override;
    void moduleActivated(CBasicModule* module, const char* label) override;
    void moduleDeactivated(CBasicModule* module, const char* label) override;

    // What the bar and the owners read.
    const Merra::CSkinFile::tabs_item_t& getStyle() const { return style_; }
    const Merra::CRect& getPageRect() const { return pageRect_; }
    int32_t getTabCount() const { return tabCount_; }
    const TabEntry& getTab(int32_t index) const { return tabs_[index]; }
    // The listed tabs; off the GUI thread only under an OrderLock.
    const std::vector<TabEntry*>& getOrder() const { return order_; }
    int32_t getSelected() const { return selected_; }
    int32_t getKind() const { return kind_; }
    int32_t getFlags() const { return flags_; }
    CQuorvel* getCore() const { return core_; }
    CModuleKeeper* getModuleKeeper() const { return keeper_; }
    CDynamicTabViewTabBar* getTabBar() const { return tabBar_; }
    int32_t getDefaultTabWidth() const { return defaultTabWidth_; }
    bool getStretchTabs() const { return stretchTabs_; }
    const char* getStateName() const { return stateName_; }
    // The bar's tab menu sets it while it deletes a module.
    void setDeletingModule(bool deleting) { deletingModule_ = deleting; }
    bool isDeletingModule() const { return deletingModule_; }

private:
    bool checkIndex(const char* operation, int32_t index) const;
    bool checkPosition(const char* operation, int32_t position) const;
    // Widths of all added tabs spread over the bar width for divisor tabs and their gaps.
    void spreadTabWidths(int32_t barWidth, int32_t divisor);
    int32_t barWidth() const;
    void showTab(TabEntry& tab, bool visible);
    void storeSelection();
    void restoreSelection();
    void moveOscillatorSelectionOffExtraTabs();
    void showDependentModule(int32_t moduleType, int32_t moduleIndex);

    Merra::CSkinFile::tabs_item_t style_;
    Merra::CRect pageRect_;
    TabEntry tabs_[kMaxTabs];
    int32_t tabCount_ = 0;
    int32_t selected_ = 0;
    bool selectionWasDrumKit_ = false;
    bool restoring_ = false;
    const char* stateName_ = nullptr;
    CQuorvel* core_;
    std::vector<TabEntry*> order_;
    int32_t kind_;
    int32_t serialCounter_ = 0;
    CModuleKeeper* keeper_;
    CDynamicTabViewTabBar* tabBar_ = nullptr;
    Core::Threads::Lock orderLock_;
    int32_t defaultTabWidth_ = kDefaultTabWidth;
    bool stretchTabs_ = false;
    bool deletingModule_ = false;
    int32_t flags_;
    ITabMessageResponder* listener_ = nullptr;
};
