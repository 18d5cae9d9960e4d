#pragma once

#include <cstdint>
#include <string>

#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CViewContainer.h"

namespace Merra {

class CLookAndFeel;

// A dialog inside the editor's frame: a container over the whole frame with a smaller window
// rectangle, decorated by a look and feel, whose content lives in a client container. It adds
// itself to the frame when built and leaves through a deferred removal when closed. It and
// everything in it draw on render layer 10000, above the rest of the editor. GUI thread only.
class CBasicWindow : public CViewContainer {
public:
    // Window flags.
    static constexpr int32_t kDrawBackground = 1;
    static constexpr int32_t kDrawTitle = 2;
    // The render layer of the window and its content.
    static constexpr int32_t kWindowLayer = 10000;

    // A width x height window centred in the frame; the client container covers the window
    // rectangle. The frame takes over the new window's reference.
    CBasicWindow(int32_t width, int32_t height, CFrame* frame);
    // A window at the rectangle, with a transparent client container over it.
    CBasicWindow(const CRect& windowRect, CFrame* frame);
    CBasicWindow(const CBasicWindow& other);
    ~CBasicWindow() override = default;

    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void drawBackgroundRect(CDrawContext* context, const CRect& rect) override;
    // Showing brings the window to the front; the open animation restarts either way. The
    // children keep their own visibility.
    void setVisible(bool visible) override;
    // Inside the window rectangle the children get the click and the answer is 1; outside it
    // flashes and the click falls through to the views below (2).
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    // Anywhere in the frame.
    bool hitTest(const CPoint& where, const CButtonState& buttons) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CBasicWindow(*this); }
    const char* getClassName() const override { return "CBasicWindow"; }
    // Content goes into the client container; the client container itself into the window.
    bool addView(CView* view) override;
    bool removeView(CView* view, bool withForget = true) override;

    virtual void setWindowFlags(int32_t flags) { windowFlags_ = flags; }
    // Not counted: the look and feel outlives the window.
    virtual void setLookAndFeel(CLookAndFeel* lookAndFeel) { lookAndFeel_ = lookAndFeel; }
    // Queues the window's removal at the end of the frame's next drawing pass; from now on it
    // draws nothing.
    virtual void close();
    virtual void setTitle(const char* title) { title_ = title ? title : ""; }
    virtual void reserved1() {}
    virtual void reserved2() {}
    // For mouse-downs outside the window rectangle; nothing here.
    virtual void flash(const CPoint& /*where*/, const CButtonState& /*buttons*/) {}
    // Between the decoration and the children; nothing here.
    virtual void drawContent(CDrawContext* /*context*/, const CRect& /*windowRect*/) {}
    virtual void getWindowRect(CRect& rect) const { rect = windowRect_; }
    virtual bool isAnimating();

    int32_t getWindowFlags() const { return windowFlags_; }
    CLookAndFeel* getLookAndFeel() const { return lookAndFeel_; }
    const std::string& getTitle() const { return title_; }
    CViewContainer* getClientContainer() const { return client_; }
    bool isClosed() const { return closed_; }

protected:
    // The centred width x height rectangle in the window view.
    CRect centredRect(int32_t width, int32_t height) const;
    bool insideWindow(const CPoint& where) const;

    int32_t windowFlags_ = kDrawBackground | kDrawTitle;
    CAnimationTimer openAnimation_;
    CLookAndFeel* lookAndFeel_;
    std::string title_;
    CRect windowRect_;
    CViewContainer* client_ = nullptr;  // a child of the window
    bool closed_ = false;

private:
    void construct(CFrame* frame, bool transparentClient);
};

// A window that takes every mouse-down in the frame, dims the editor behind it and flashes the
// backdrop when the user clicks outside it. It is an ordinary child of the frame, on top.
class CBasicModalWindow : public CBasicWindow {
public:
    // The client container covers the whole frame, so content is placed in frame coordinates.
    CBasicModalWindow(int32_t width, int32_t height, CFrame* frame);
    // The client container covers the window rectangle.
    CBasicModalWindow(const CRect& windowRect, CFrame* frame);
    CBasicModalWindow(const CBasicModalWindow& other) = default;

    // Inside the window rectangle the children get the click; outside the backdrop flashes.
    // Always 1, so no click reaches the views behind.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool hitTest(const CPoint& where, const CButtonState& buttons) override;
    // The backdrop (g, g, g, 160) over the whole frame, g from 255 down to 0 over the attention
    // animation, then the decoration.
    void drawBackgroundRect(CDrawContext* context, const CRect& rect) override;
    void flash(const CPoint& where, const CButtonState& buttons) override;
    bool isAnimating() override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CBasicModalWindow(*this); }
    const char* getClassName() const override { return "CBasicModalWindow"; }

protected:
    CAnimationTimer attentionAnimation_;

private:
    void startAnimations();
};

}  // namespace Merra
