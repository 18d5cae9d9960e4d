#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "CORE/Lock.h"
#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CTimerObject.h"
#include "lib/Merra_CView.h"
#include "source/editor/GuiLoopPost.h"

class CControlListener;

namespace Merra {

class CFrame;
class CCustomOptionMenu;
class CMenuContainer;
class CMenuItem;
class IMenuItemHandler;

// Messages of a pop-up chain, known by address.
extern const char* const kMsgSetCloseView;  // "@setCloseView"
extern const char* const kMsgForceClose;    // "forceclose"

// The pop-up list of a custom option menu: its entries in columns, measured and drawn by the
// menu's item handler, cut to the frame and scrolled when taller, with hover, sub-menus beside
// the hovered entry (at once, or after a delay from the timer thread), a choice on release and a
// close chain. Lives in the menu's container; the container's release releases it. Lock order:
// the frame lock, then the view's own lock. GUI thread except onTimer, which only posts.
class MenuView : public CView, public CTimerObject {
public:
    struct ItemRecord {
        CRect rect;  // frame coordinates
        CMenuItem* item = nullptr;
        int32_t state = 0;  // the handler's bits without hover and opens-left
        int32_t index = 0;  // position among all entries
        float height = 0.0f;
    };
    struct Column {
        std::vector<ItemRecord*> items;
        CRect rect;
    };

    MenuView(CMenuContainer* container, CCustomOptionMenu* owner, IMenuItemHandler* handler,
             CControlListener* listener, MenuView* parentView, const CPoint& where);
    MenuView(const MenuView& other);
    ~MenuView() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint&, const CButtonState&) override { return kMouseEventHandled; }
    // Everywhere, unless probing or a sub-view is open: then only inside.
    bool hitTest(const CPoint& where, const CButtonState& buttons) override;
    // Scrolls; answers false in every case.
    bool onWheelAxis(const CPoint& where, int32_t axis, float distance, const CButtonState& buttons) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new MenuView(*this); }
    const char* getClassName() const override { return "MenuView"; }
    // Timer thread: once the delay has passed, posts the opening of the hovered entry's sub-menu
    // to the GUI loop.
    void onTimer(int32_t elapsedMs) override;

    // Places the entries with the first column's top-left at the point.
    void layout(const CPoint& where);
    // Closes this view and, when it is closing, its parents.
    void close();

    void setSubMenuDelay(int32_t ms) { subMenuDelay_ = ms; }
    int32_t getSubMenuDelay() const { return subMenuDelay_; }
    const std::vector<Column>& getColumns() const { return columns_; }
    bool opensLeft() const { return opensLeft_; }
    bool isClosing() const { return closing_; }
    MenuView* getOpenSubView() const { return openSubView_; }
    MenuView* getParentMenuView() const { return parentView_; }
    MenuView* getCloseView() const { return closeView_; }
    CCustomOptionMenu* getOwnerMenu() const { return owner_; }
    float getScrollTarget() const { return scrollTarget_; }
    float getScrollPosition() const { return scrollPosition_; }
    float getContentHeight() const { return contentHeight_; }
    const CColor& getHoverColour() const { return hoverColour_; }
    ItemRecord* getHoveredRecord() const { return hovered_; }
    // The cached sub-view of a record; null before its first hover.
    MenuView* getCachedSubView(const ItemRecord* record);
    uint64_t getOpenTick() const { return openTick_; }

private:
    float scrollOffset() const;
    ItemRecord* recordAt(const CPoint& where);
    bool insideView(const CPoint& where) const;
    // Under the frame lock and this view's lock.
    void openSubView(ItemRecord* record);
    // GUI thread: the timer's sub-menu, while the same entry is still hovered since the same tick.
    void openDelayedSubView(const ItemRecord* record, uint64_t hoverTick);
    // Steps 3 to 9 of a close; true when it released the container.
    bool closeSteps(bool wasClosing);
    void clearColumns();

    CColor hoverColour_{0, 255, 255, 255};
    CMenuContainer* container_;
    CCustomOptionMenu* owner_;
    CPoint mousePoint_;
    int32_t entryCount_ = 0;
    IMenuItemHandler* handler_;
    std::vector<Column> columns_;
    uint64_t openTick_;
    uint64_t hoverTick_;
    ItemRecord* hovered_ = nullptr;
    MenuView* openSubView_ = nullptr;
    MenuView* parentView_;
    CControlListener* listener_;
    bool closing_ = false;
    Core::Threads::Lock lock_;
    bool probing_ = false;
    int32_t subMenuDelay_ = 0;
    float scrollPosition_ = 0.0f;
    float scrollTarget_ = 0.0f;
    float contentHeight_ = 0.0f;
    std::map<const ItemRecord*, MenuView*> cache_;
    bool opensLeft_ = false;
    MenuView* closeView_ = nullptr;
    CAnimationTimer animation_;
    std::atomic<CFrame*> timerFrame_{nullptr};  // the frame when the timer was registered
    GuiLoopPost subMenuOpening_;
};

}  // namespace Merra
