#pragma once

#include <cstdint>
#include <functional>

#include "Controls/Merra_COptionMenu.h"
#include "lib/Merra_CViewContainer.h"

namespace Merra {

class CCustomOptionMenu;
class CLookAndFeel;

// Measures and draws the entries of a framework-drawn pop-up menu. Not counted: a handler must
// outlive the pop-ups of the menus that use it.
class IMenuItemHandler {
public:
    // Item state bits handed to drawItem.
    static constexpr int32_t kDisabled = 1;
    static constexpr int32_t kChecked = 2;
    static constexpr int32_t kHovered = 4;
    static constexpr int32_t kHasSubMenu = 8;
    static constexpr int32_t kSeparator = 16;
    static constexpr int32_t kOpensLeft = 32;
    static constexpr int32_t kColumnBreak = 64;
    static constexpr int32_t kTitle = 128;

    virtual ~IMenuItemHandler() = default;
    // Separators and section titles: rows that choose nothing.
    static bool isInactiveItem(const CMenuItem* item) { return item && (item->isSeparator() || item->isTitle()); }
    // True: the click closes the pop-up at once (separators and titles).
    virtual bool onItemMouseDown(CMenuItem* item, const CRect& rect, const CPoint& where, const CButtonState& buttons);
    virtual void drawBackground(CDrawContext* context, const CRect& rect, CCustomOptionMenu* menu) = 0;
    virtual void drawItem(CDrawContext* context, const CRect& rect, CMenuItem* item, int32_t state,
                          CCustomOptionMenu* menu) = 0;
    // True when the item is a column break.
    virtual bool measureItem(CMenuItem* item, int32_t* width, int32_t* height, CCustomOptionMenu* menu) = 0;
};

// The handler every custom menu starts with: the default look and feel, fetched on first use.
class CDefaultCustomHandler : public IMenuItemHandler {
public:
    void drawBackground(CDrawContext* context, const CRect& rect, CCustomOptionMenu* menu) override;
    // Hover and opens-left become the look and feel's states 2 and 16; no other bit is passed.
    void drawItem(CDrawContext* context, const CRect& rect, CMenuItem* item, int32_t state,
                  CCustomOptionMenu* menu) override;
    // Column breaks measure 0 high.
    bool measureItem(CMenuItem* item, int32_t* width, int32_t* height, CCustomOptionMenu* menu) override;
    // An entry drawn by a look and feel, with the hover and opens-left states as drawItem passes them.
    static void drawLookAndFeelItem(CLookAndFeel* lookAndFeel, CDrawContext* context, const CRect& rect,
                                    CMenuItem* item, int32_t state);

private:
    CLookAndFeel* lookAndFeel();

    CLookAndFeel* lookAndFeel_ = nullptr;  // not counted
};

// The process-wide default handler.
IMenuItemHandler* getDefaultMenuItemHandler();

// Covers the frame while a custom menu is open and holds all of its pop-up views; the frame's
// modal view then. A view that took a press keeps its moves and its release.
class CMenuContainer : public CViewContainer {
public:
    CMenuContainer(const CRect& size, CFrame* frame);
    ~CMenuContainer() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    // Escape closes the whole pop-up chain and chooses nothing; other keys pass on.
    int32_t onKeyDown(CKeyCode& key) override;
    bool removed(CView* parent) override;
};

// An option menu whose pop-up is drawn by the framework: a MenuView in a CMenuContainer that is
// the frame's modal view while open. Items are measured and drawn by an item handler; sub-menus
// are custom menus too and open as further pop-ups in the same container. Answers to the class
// name and type chain of COptionMenu. GUI thread, except where the frame lock is named.
class CCustomOptionMenu : public COptionMenu {
public:
    using MessageCallback = std::function<CMessageResult(CBaseObject* sender, const char* message)>;
    using SelectCallback = std::function<void(CMenuItem* item)>;

    CCustomOptionMenu(const CRect& size, CFrame* frame, CControlListener* listener, const char* const* entries,
                      int32_t count);
    // The copy keeps the handler, callbacks and hit rule; an open pop-up stays the original's.
    CCustomOptionMenu(const CCustomOptionMenu& other);
    // An open pop-up is not closed here.
    ~CCustomOptionMenu() override;

    // A custom menu again (a plain copy would lose the handler and the callbacks); the class
    // name and type chain stay those of the option menu.
    CView* newCopy() const override { return new CCustomOptionMenu(*this); }

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    // Reaches the open container first.
    void setDirty(bool dirty = true) override;
    // Any button pops the menu up; answers 3.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool hitTest(const CPoint& where, const CButtonState& buttons) override;
    // Leaving the view tree closes an open pop-up: its views would outlive the frame.
    bool removed(CView* parent) override;
    // Steps the innermost menu of the current path; answers true.
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    // Opens below the control (nothing opens without entries); always true.
    bool popup() override;
    // A custom menu with this menu's handler, tag and select callback.
    COptionMenu* createSubMenu(CFrame* frame) override;

    virtual void setItemHandler(IMenuItemHandler* handler) { itemHandler_ = handler; }
    virtual IMenuItemHandler* getItemHandler() const { return itemHandler_; }
    // Opens the pop-up with its top-left at the point plus the pop-up offset, under the frame lock.
    virtual void popupAt(const CPoint& where);

    // Hides the open pop-ups and closes all of them, under the frame lock.
    void closePopup();
    // A copy of the callable; an empty one clears it.
    void setSelectCallback(const SelectCallback& callback) { selectCallback_ = callback; }
    const SelectCallback& getSelectCallback() const { return selectCallback_; }
    void setMessageCallback(const MessageCallback& callback) { messageCallback_ = callback; }
    void setAlwaysHit(bool on) { alwaysHit_ = on; }
    CMenuContainer* getOpenContainer() const { return openContainer_; }
    void setOpenContainer(CMenuContainer* container) { openContainer_ = container; }
    // What a pop-up view runs when an entry of this menu was chosen: the edit sequence around
    // the new current entry, the select callback, then the top menu's listener.
    void choose(int32_t position, CControlListener* topListener);

private:
    MessageCallback messageCallback_;
    IMenuItemHandler* itemHandler_;
    bool alwaysHit_ = false;
    CMenuContainer* openContainer_ = nullptr;
    SelectCallback selectCallback_;
};

}  // namespace Merra
