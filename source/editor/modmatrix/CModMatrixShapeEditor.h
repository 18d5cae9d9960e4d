#pragma once

// The response-shape editor of the modulation-matrix page's expanded slot row: the slot's shape
// as an editable curve over the display name of the slot's source, drawn large behind it. The
// page owns it, attaches it to its list view, chooses the slot, sizes it and draws it while the
// expanded row is drawn, and forwards the mouse while the pointer is over that row. GUI thread.

#include <cstdint>
#include <memory>
#include <string>

#include "lib/Merra_CRect.h"
#include "lib/Merra_CView.h"
#include "source/modmatrix/CModMatrixShapeEnv.h"

class CQuorvel;

namespace Merra {

class CDrawContext;
class CFrame;
class CStaticEnvelopeDisplay;

class CModMatrixShapeEditor {
public:
    static constexpr int32_t kStartTitleFontSize = 36;
    static constexpr int32_t kFitStartFontSize = 30;
    static constexpr int32_t kMinTitleFontSize = 8;

    explicit CModMatrixShapeEditor(CQuorvel* core);
    virtual ~CModMatrixShapeEditor();
    CModMatrixShapeEditor(const CModMatrixShapeEditor&) = delete;
    CModMatrixShapeEditor& operator=(const CModMatrixShapeEditor&) = delete;

    void attach(CFrame* frame, CView* listView);
    // Below 0 the editor shows the default line, read-only; a slot without a shape likewise.
    void setSlot(int32_t slotIndex);
    void setViewSize(const CRect& rect);
    void draw(CDrawContext* context, const CRect& rect);
    void invalidateTitle() { titleDirty = true; }

    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);

    CQuorvel* getCore() const { return core; }
    CView* getListView() const { return listView; }
    CStaticEnvelopeDisplay* getDisplay() const { return display; }
    int32_t getSlotIndex() const { return slotIndex; }
    const std::string& getTitle() const { return title; }
    int32_t getTitleFontSize() const { return titleFontSize; }
    const CRect& getViewSize() const { return rect; }
    // The shape on show: the slot's own, or the editor's read-only default line.
    libFX::CNPointEnvelope* getShownShape() const;
    bool showsDefaultShape() const { return getShownShape() == &defaultShape; }

private:
    void showDefaultShape();

    CQuorvel* core;
    CRect rect{0.0, 0.0, 250.0, 0.0};
    CView* listView = nullptr;
    CStaticEnvelopeDisplay* display = nullptr;  // owned
    int32_t slotIndex = -1;
    std::string title;
    int32_t titleFontSize = kStartTitleFontSize;
    bool titleDirty = false;
    // Shown with no slot: every editor has its own, so nothing shared ever changes.
    CModMatrixShapeEnv defaultShape;
    float defaultTable[CModMatrixShapeEnv::kTableSize] = {};
};

}  // namespace Merra
