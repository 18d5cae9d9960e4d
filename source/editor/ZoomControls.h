#pragma once

// The editor's two ways to scale its window: the zoom menu with fixed percentages and the
// resize handle in the bottom-right corner, which scales continuously while dragged. Both store
// the factor as a percentage in "EditorScale". GUI thread.

#include <cstdint>

#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CView.h"

class CQuorvelEditor;

// The zoom percentages; each entry's tag is its percentage. Shows the current factor as text
// beside a magnifier between corner brackets.
class ZoomContext : public Merra::CCustomOptionMenu {
public:
    static constexpr int32_t kTag = 0x7A6F6F6D;  // 'zoom'
    static constexpr int32_t kEntries = 21;
    static constexpr uint32_t kMagnifierGlyph = 0x1F50D;

    ZoomContext(const Merra::CRect& size, CQuorvelEditor* editor);

    void draw(Merra::CDrawContext* context) override;
    Merra::CView* newCopy() const override { return new ZoomContext(*this); }
    const char* getClassName() const override { return "ZoomContext"; }
    // The x where the magnifier's text space ends, from the last paint.
    int32_t getGlyphEnd() const { return glyphEnd_; }

private:
    int32_t glyphEnd_ = 0;
};

// The resize handle: a drag by d pixels (the mean of the horizontal and vertical offsets)
// grows the unscaled editor by d, applied as a zoom factor from 0.5 to 2.0.
class CZoomControl : public Merra::CView {
public:
    static constexpr double kSize = 10.0;
    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 2.0;

    CZoomControl(const Merra::CRect& size, CQuorvelEditor* editor);

    void draw(Merra::CDrawContext* context) override;
    Merra::CMouseEventResult onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseMoved(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseUp(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CView* newCopy() const override { return new CZoomControl(*this); }
    const char* getClassName() const override { return "CZoomControl"; }
    bool isDragging() const { return dragging_; }

private:
    CQuorvelEditor* editor_;
    bool dragging_ = false;
    double pressX_ = 0.0, pressY_ = 0.0;
};

// What "EditorScale" keeps for a zoom factor: 1.3 is stored as 130, not 129.
int32_t zoomPercent(double zoom);
