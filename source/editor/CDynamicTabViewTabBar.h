#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CTimerObject.h"
#include "lib/Merra_CView.h"
#include "lib/Merra_GuiHandOver.h"
#include "source/editor/GuiLoopPost.h"
#include "source/editor/CDynamicTabView.h"

class CBasicModule;

namespace Merra {
class CCustomOptionMenu;
class CModDragContainer;
}  // namespace Merra

// The oscillators' colours: route indicators and the oscillator page's tabs.
extern const Merra::CColor kOscColors[9];

// The strip of tabs across the top of a dynamic tab view: draws the listed tabs in the view's
// tab style with their flashes and route indicators, offers the add button and the tab menus,
// starts modulation drags from tabs that carry a source, and switches tabs while something is
// dragged over it.
//
// The slot operations are always called through the virtual table, so a derived bar's drawing,
// layout and hit test take effect in the base's drawing, mouse handling and layout.
//
// Threads: drawing reads the view's list, the widths and the bar's layout under the view's order
// lock; the owner's changes of them take it too. The hover timer's tick only checks the time: the
// hit test and the switch are posted to the GUI thread, where they run under the frame lock.
class CDynamicTabViewTabBar : public Merra::CView, public Merra::CTimerObject {
public:
    static constexpr int32_t kAddButtonWidth = 25;
    static constexpr int32_t kHoverTimerMs = 15;
    // A drag resting longer than this over the bar switches to the tab under it.
    static constexpr uint32_t kHoverSwitchMs = 400;
    // Pixels the pointer moves from a press before a modulation drag starts.
    static constexpr int32_t kDragDistance = 6;
    // The add button's glyph (a heavy plus).
    static constexpr uint32_t kAddGlyph = 0x2795;
    // Tags of the standard tab menu.
    static constexpr int32_t kMenuCopy = 1;
    static constexpr int32_t kMenuPaste = 2;
    static constexpr int32_t kMenuInitialize = 3;
    static constexpr int32_t kMenuDelete = 4;

    CDynamicTabViewTabBar(const Merra::CRect& size, CDynamicTabView* owner, int32_t flags);
    ~CDynamicTabViewTabBar() override;

    // Slots in order; derived bars override them.
    // The position of the first listed tab whose rectangle, moved by the bar's position, holds
    // the point (edges included); -1 for none.
    virtual int32_t tabAtPoint(const Merra::CPoint& where);
    virtual void setModuleButtons(bool canAdd, bool canRemove);
    virtual int32_t getAddButtonWidth() { return kAddButtonWidth; }
    // The default style; the rectangle is in the parent's coordinates, as the context's.
    virtual void drawTab(Merra::CDrawContext* context, int32_t position, const Merra::CRect& rect, const char* label,
                         bool selected);
    // Style 1: no background, corner brackets on the selected tab.
    virtual void drawTabContents(Merra::CDrawContext* context, int32_t position, const Merra::CRect& rect,
                                 const char* label, bool selected);
    // Position -1 is the add button.
    virtual void drawTabBackground(Merra::CDrawContext* context, int32_t position, const Merra::CRect& rect,
                                   const Merra::CColor& colour, bool selected);
    virtual void drawAddButton(Merra::CDrawContext* context, const Merra::CRect& rect);
    virtual void rebuildEntries();

    void draw(Merra::CDrawContext* context) override;
    Merra::CMouseEventResult onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseUp(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseMoved(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseEntered(Merra::CPoint&, const Merra::CButtonState&) override { return 0; }
    Merra::CMouseEventResult onMouseExited(Merra::CPoint&, const Merra::CButtonState&) override { return 0; }
    bool onDrop(Merra::CDragContainer*, const Merra::CPoint&) override { return false; }
    void onDragEnter(Merra::CDragContainer* drag, const Merra::CPoint& where) override;
    void onDragLeave(Merra::CDragContainer* drag, const Merra::CPoint& where) override;
    void onDragMove(Merra::CDragContainer* drag, const Merra::CPoint& where) override;
    bool removed(Merra::CView* parent) override;
    // Timer thread, every 15 ms from the first drag entry on.
    void onTimer(int32_t elapsedMs) override;

    // The view hands its label abbreviation sets over.
    void setAbbreviations(std::vector<std::string> sets);

    CDynamicTabView* getOwner() const { return owner_; }
    int32_t getFlags() const { return flags_; }
    int32_t getGap() const { return gap_; }
    bool getCanAdd() const { return canAdd_; }
    bool getCanRemove() const { return canRemove_; }
    bool getHasAbbreviations() const { return hasAbbreviations_; }
    const std::vector<std::string>& getAbbreviations() const { return abbreviations_; }
    bool getNeedsLayout() const { return needsLayout_; }
    const Merra::CRect& getTabTemplate() const { return tabTemplate_; }
    // In the bar's coordinates.
    const std::vector<Merra::CRect>& getTabRects() const { return tabRects_; }
    const Merra::CRect& getAddButtonRect() const { return addButtonRect_; }
    Merra::CCustomOptionMenu* getMenu() const { return menu_; }
    int32_t getMenuTab() const { return menuTab_; }
    CBasicModule* getCopySource() const { return copySource_; }
    bool isDragArmed() const { return dragArmed_; }
    Merra::CModDragContainer* getDragContainer() const { return dragContainer_; }
    bool isHoverActive() const { return hoverActive_.load(); }

protected:
    // The standard menu (Copy, Paste, Initialize, Delete) and a tab's own entries, for the tab
    // at the position; each installs its select callback and pops the menu up.
    void prepare_context(int32_t position);
    void prepare_custom_context(int32_t position);
    // What the standard menu's entry with the tag does to the module of the tab at menuTab.
    void runMenuChoice(int32_t tag);

    // Lays the tabs out when the owner changed them since the last layout.
    void layoutIfNeeded();
    // What draw paints, all under the owner's order lock, without touching the dirty state.
    void drawTabs(Merra::CDrawContext* context);
    // The shape the tab is drawn with.
    const Merra::CSkinFile::shapeinfo_item_t& shapeOf(bool selected) const;
    // The listed tab at the position; null outside the list.
    CDynamicTabView::TabEntry* listedTab(int32_t position) const;
    // Draws the tab's flash, if one runs, over the rectangle in the colour.
    void drawFlash(Merra::CDrawContext* context, int32_t position, const Merra::CRect& rect,
                   const Merra::CColor& colour);
    // The route sources' segments across the rectangle's width, rows top to bottom.
    void drawRouteIndicators(Merra::CDrawContext* context, int32_t position, const Merra::CRect& rect, double top,
                             double bottom);
    // The grip at the rectangle's left edge in the context's font colour; returns where it ends.
    int32_t drawGrip(Merra::CDrawContext* context, const Merra::CRect& rect);

    int32_t gap_ = 0;
    CDynamicTabView* owner_;
    Merra::CRect tabTemplate_;
    bool canAdd_ = true;
    bool canRemove_ = false;
    Merra::CRect addButtonRect_;
    bool hasAbbreviations_ = false;
    std::vector<std::string> abbreviations_;
    bool needsLayout_ = false;
    std::vector<Merra::CRect> tabRects_;
    int32_t menuTab_ = 0;
    Merra::CCustomOptionMenu* menu_ = nullptr;
    CBasicModule* copySource_ = nullptr;
    int32_t flags_;
    bool dragArmed_ = false;
    Merra::CModDragContainer* dragContainer_ = nullptr;
    Merra::CPoint dragStart_;
    std::atomic<bool> hoverActive_{false};
    std::atomic<uint32_t> hoverTick_{0};
    CDynamicTabView::TabEntry* customMenuTab_ = nullptr;

private:
    void startModulationDrag();
    void createMenu();
    void popupMenuAt(int32_t position);
    // GUI thread, posted by the hover timer.
    void switchToHoveredTab();
    // GUI thread, posted by the add button and the menu's "Paste", "Initialize" and "Delete",
    // outside the frame lock, which each takes only around its view changes and messages.
    // The kind's first inactive module activated with an undo step, its tab selected.
    void addModule();
    // The source's settings copied into the module.
    void pasteModule(CBasicModule* module, CBasicModule* source);
    // The module reset between the preset messages.
    void initializeModule(CBasicModule* module);
    // The tab's module removed with an undo step, the selection moved off it first.
    void deleteModule(CBasicModule* module, int32_t position);

    // A flash ran in the last drawing: the bar is marked dirty once the order lock is let go.
    bool flashDrawn_ = false;
    // Posted switches do nothing once the bar is gone or off its view.
    std::unique_ptr<Merra::GuiHandOver> handOver_ = std::make_unique<Merra::GuiHandOver>();
    // Nor do the posted module steps, which take the engine's locks.
    Merra::GuiLoopPost engineSteps_;
};
