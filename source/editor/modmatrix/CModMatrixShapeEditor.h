#pragma once

// The response-shape editor of the modulation-matrix page's expanded slot row. Until the shape
// editor is built it only keeps what the page gives it and counts the page's calls, so the
// page's wiring can be followed; it draws nothing. GUI thread.

#include <cstdint>

#include "lib/Merra_CRect.h"
#include "lib/Merra_CView.h"

class CQuorvel;
struct mod_slot_t;

namespace Merra {

class CDataBrowser;
class CDrawContext;
class CFrame;

class CModMatrixShapeEditor {
public:
    struct Calls {
        int32_t attach = 0, setSlot = 0, setViewSize = 0, draw = 0, invalidateTitle = 0;
        int32_t mouseDown = 0, mouseMoved = 0, mouseUp = 0;
    };

    explicit CModMatrixShapeEditor(CQuorvel* core) : core_(core) {}

    void attach(CDataBrowser* list, CFrame* frame);
    void setSlot(mod_slot_t* slot);
    void setViewSize(const CRect& rect);
    void draw(CDrawContext* context);
    void invalidateTitle();
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);

    CQuorvel* getCore() const { return core_; }
    CDataBrowser* getList() const { return list_; }
    CFrame* getFrame() const { return frame_; }
    mod_slot_t* getSlot() const { return slot_; }
    const CRect& getViewSize() const { return size_; }
    const Calls& getCalls() const { return calls_; }

private:
    CQuorvel* core_;
    CDataBrowser* list_ = nullptr;
    CFrame* frame_ = nullptr;
    mod_slot_t* slot_ = nullptr;
    CRect size_;
    Calls calls_;
};

}  // namespace Merra
