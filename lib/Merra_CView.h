#pragma once

#include <atomic>

#include <cstdint>
#include <vector>

#include "CORE/CBaseObject.h"
#include "lib/Merra_CPoint.h"
#include "lib/Merra_CRect.h"

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

class CBitmap;
class CDragContainer;
class CDrawContext;
class CFrame;
class CMerrabelEditor;
class CViewContainer;
class CCustomOptionMenu;
struct CKeyCode;

// Mouse buttons and modifiers as passed with every mouse and wheel event.
using CButtonState = int32_t;
constexpr CButtonState kLButton = 0x2;
constexpr CButtonState kMButton = 0x4;
constexpr CButtonState kRButton = 0x8;
constexpr CButtonState kShift = 0x10;
constexpr CButtonState kControl = 0x20;
constexpr CButtonState kAlt = 0x40;
constexpr CButtonState kButton4 = 0x100;
constexpr CButtonState kButton5 = 0x200;
constexpr CButtonState kDoubleClick = 0x400;
constexpr CButtonState kAnyButton = 0xE;
constexpr CButtonState kAnyModifier = 0xF0;

// What a mouse handler did with the event.
using CMouseEventResult = int32_t;
constexpr CMouseEventResult kMouseEventNotImplemented = 0;
constexpr CMouseEventResult kMouseEventHandled = 1;
constexpr CMouseEventResult kMouseEventNotHandled = 2;
constexpr CMouseEventResult kMouseDownEventHandledButDontNeedMovedOrUpEvents = 3;
constexpr CMouseEventResult kMouseMoveEventHandledButDontNeedMoreEvents = 4;

// The base of every visible element: a rectangle in its parent's coordinates, a separate
// rectangle for hit tests, flags, links to its parent and frame, and hooks for every event.
class CView : public CBaseObject {
public:
    explicit CView(const CRect& size = CRect(), CFrame* frame = nullptr);
    CView(const CView& other);
    ~CView() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;

    virtual void setTag(int32_t tag) { tag_ = tag; }
    virtual int32_t getTag() const { return tag_; }

    virtual void draw(CDrawContext* context);
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);
    // True when the rect overlaps or touches the view size.
    virtual bool checkUpdate(const CRect& rect) const;
    virtual bool isDirty() const { return dirty_; }
    virtual void setDirty(bool dirty = true);
    virtual void invalidRect(CRect rect);
    virtual void setVisible(bool visible);
    virtual void setEnabled(bool enabled);

    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons);
    // All four edges of the mouseable area count as inside.
    virtual bool hitTest(const CPoint& where, const CButtonState& buttons);
    // Axis 0 is the second wheel, whose direction is opposite to the ordinary one.
    virtual bool onWheelAxis(const CPoint& where, int32_t axis, float distance, const CButtonState& buttons);
    virtual bool onWheel(const CPoint& where, float distance, const CButtonState& buttons);
    virtual void setWheelEnabled(bool enabled) { wheelEnabled_ = enabled; }
    virtual bool getWheelEnabled() const { return wheelEnabled_; }
    virtual void setMouseEnabled(bool enabled) { mouseEnabled_ = enabled; }
    virtual bool getMouseEnabled() const { return mouseEnabled_; }
    virtual void setMouseableArea(const CRect& rect) { mouseableArea_ = rect; }
    virtual const CRect& getMouseableArea() const { return mouseableArea_; }
    virtual void getMouseableAreaOut(CRect& rect) const { rect = mouseableArea_; }
    virtual bool isMouseInside(const CRect& rect);
    virtual bool isMouseOver() { return isMouseInside(viewSize_); }
    virtual CButtonState getMouseButtons();
    virtual bool isMouseButtonDown() { return (getMouseButtons() & kAnyButton) != 0; }

    virtual bool onDrop(CDragContainer* drag, const CPoint& where);
    virtual void onDragEnter(CDragContainer* drag, const CPoint& where);
    virtual void onDragLeave(CDragContainer* drag, const CPoint& where);
    virtual void onDragMove(CDragContainer* drag, const CPoint& where);
    // -1 when the key was not handled.
    virtual int32_t onKeyDown(CKeyCode& key);
    virtual int32_t onKeyUp(CKeyCode& key);

    // Leaves the mouseable area where it was: movers set it themselves.
    virtual void setViewSize(const CRect& rect, bool invalidate = true);
    virtual const CRect& getViewSize() const { return viewSize_; }
    virtual void getViewSizeOut(CRect& rect) const { rect = viewSize_; }
    // The part of the view size that its ancestors show, in the parent's coordinates.
    virtual CRect& getVisibleSize(CRect& rect) const;
    virtual void onSizeChanged() {}
    virtual CPoint& frameToLocal(CPoint& point) const;
    virtual CPoint& localToFrame(CPoint& point) const;

    virtual void looseFocus() {}
    virtual void takeFocus() {}
    virtual bool getWantsFocus() const { return wantsFocus_; }
    virtual void setWantsFocus(bool wants) { wantsFocus_ = wants; }

    virtual void setBackground(CBitmap* background);
    virtual CBitmap* getBackground() const { return background_; }
    virtual void setTransparency(bool transparent) { transparency_ = transparent; }
    virtual bool getTransparency() const { return transparency_; }

    // False when the view is not attached.
    virtual bool removed(CView* parent);
    // False when the view is attached already.
    virtual bool attached(CView* parent);
    virtual void setParentView(CView* parent) { parent_ = parent; }
    virtual void setFrame(CFrame* frame);
    virtual CMerrabelEditor* getEditor() const;

    virtual bool isTypeOf(const char* className) const;
    virtual CView* newCopy() const { return new CView(*this); }
    virtual const char* getClassName() const { return "CView"; }
    virtual CMessageResult notifyFrame(CBaseObject* sender, const char* message);

    virtual void updateFromParameter(Ostra::IPluginParameter* /*parameter*/) {}
    virtual void registerForParameter(Ostra::IPluginParameter* parameter);
    virtual void unregisterForParameter(Ostra::IPluginParameter* parameter);

    // The view and every ancestor are visible, and none lies entirely outside its parent.
    bool isVisibleInHierarchy() const;
    // The tempo the editor's host reports, in beats per minute; 100 without an editor or a
    // host callback.
    float getHostTempo() const;
    // Shows the pop-up menu at a point of the view's own rectangle (a container's local point);
    // the point ends in frame coordinates.
    void popupContextMenu(CPoint& where);
    // Takes over the caller's reference; the view releases the menu with itself.
    void setContextMenu(CCustomOptionMenu* menu);
    CCustomOptionMenu* getContextMenu() const { return contextMenu_; }

    bool setAttribute(uint32_t id, int32_t size, const void* data);
    bool getAttribute(uint32_t id, int32_t bufferSize, void* buffer, int32_t& size) const;

    bool isVisible() const { return visible_; }
    bool getEnabled() const { return enabled_; }
    bool isAttached() const { return attached_; }
    CFrame* getFrame() const { return frame_; }
    CView* getParentView() const { return parent_; }

protected:
    // Steps 2 to 4 of a redraw: the visible area, in frame coordinates, to the frame's queue;
    // nothing while the view does not show.
    void queueVisibleArea();

    CRect viewSize_;
    CRect mouseableArea_;
    // Set from the timer thread too, while the GUI thread paints and clears it.
    std::atomic<bool> dirty_{false};
    bool mouseEnabled_ = true;
    bool transparency_ = false;
    bool wantsFocus_ = false;
    bool attached_ = false;
    bool visible_ = true;
    bool enabled_ = true;
    bool wheelEnabled_ = true;

private:
    struct Attribute {
        uint32_t id;
        int32_t size;
        std::vector<uint8_t> bytes;
    };

    CBitmap* background_ = nullptr;
    std::vector<Attribute> attributes_;
    int32_t tag_ = 0;
    CCustomOptionMenu* contextMenu_ = nullptr;
    CFrame* frame_ = nullptr;
    CView* parent_ = nullptr;
};

// Adds to rect the top-left corner of every ancestor of view, from its parent up to but not
// including ancestor; the walk ends at the root when ancestor is not on the way.
void convertRectToAncestor(const CView* ancestor, const CView* view, CRect& rect);

}  // namespace Merra
