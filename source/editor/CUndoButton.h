#pragma once

#include <cstdint>

#include "Controls/Merra_ActionButton.h"
#include "source/presets/IUndoHistoryDisplay.h"

class CUndoManager;

namespace Merra {

class COptionMenu;

// The undo control of the top bar: a left click undoes the newest step of the instance's
// history, a right click lists the steps around the current one and offers one redo, and
// hovering names the step a click would undo in the frame's hint line. The manager redraws it
// when the history changes. GUI thread.
class CUndoButton : public Merra_ActionButton, public IUndoHistoryDisplay {
public:
    static constexpr int32_t kFrameHeight = 42;  // the pressed face lies this far down the strip
    static constexpr int32_t kRedoTag = 0x5245444F;  // 'REDO'
    static constexpr int32_t kListedBefore = 10;     // steps listed before the current one
    static constexpr int32_t kListedFrom = 10;       // the current step and those after it

    CUndoButton(const CRect& size, CUndoManager* manager);
    ~CUndoButton() override;
    CUndoButton(const CUndoButton&) = delete;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool isTypeOf(const char* className) const override;
    // A button of the same size on the same manager, which then redraws the copy.
    CView* newCopy() const override;
    const char* getClassName() const override { return "CUndoButton"; }
    // The undo manager's history changed: the next redraw shows it.
    void undoHistoryChanged() override { setDirty(true); }

    bool isPressed() const { return pressed_; }
    // The history menu as it was last filled.
    COptionMenu* getHistoryMenu() const { return menu_; }

private:
    void showHint();
    void openHistory();

    CUndoManager* manager_;
    COptionMenu* menu_;
    bool pressed_ = false;
    bool undoOnRelease_ = false;  // a left press that could undo
};

}  // namespace Merra
