#pragma once

#include <string>

#include "lib/Merra_CView.h"

namespace Merra {
class CDragContainer;
}

// The floating label of a drag over the editor: the dragged file's title, or the modulation
// source's name or the MIDI controller with a line back to where the drag started. It covers the
// whole frame, follows the mouse with an easing and takes no input, so every event falls through
// to the views below. It keeps the plain view's identity. GUI thread, under the frame lock.
class CDragView : public Merra::CView {
public:
    explicit CDragView(const Merra::CRect& size);

    // In frame coordinates; the payload is not owned.
    void setDragInfo(const Merra::CPoint& point, Merra::CDragContainer* payload);
    void draw(Merra::CDrawContext* context) override;

    bool hitTest(const Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseUp(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseMoved(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    bool onWheel(const Merra::CPoint& where, float distance, const Merra::CButtonState& buttons) override;
    bool onDrop(Merra::CDragContainer* drag, const Merra::CPoint& where) override;
    void onDragEnter(Merra::CDragContainer* drag, const Merra::CPoint& where) override;
    void onDragLeave(Merra::CDragContainer* drag, const Merra::CPoint& where) override;
    void onDragMove(Merra::CDragContainer* drag, const Merra::CPoint& where) override;

    // Where the label is drawn at the next paint, before its step towards the mouse.
    const Merra::CPoint& getShownPoint() const { return shownPoint_; }
    const Merra::CPoint& getCurrentPoint() const { return currentPoint_; }
    const std::string& getLabel() const { return label_; }
    bool isLineMode() const { return lineMode_; }
    const Merra::CPoint& getLineOrigin() const { return lineOrigin_; }

    // Of the way still left, per paint.
    static constexpr double kEasing = 0.3;
    static constexpr double kLabelOffset = 16.0;

private:
    Merra::CDragContainer* payload_ = nullptr;  // not owned
    std::string label_;
    Merra::CPoint currentPoint_;
    Merra::CPoint shownPoint_{-1.0, -1.0};
    bool lineMode_ = false;
    Merra::CPoint lineOrigin_;
};
