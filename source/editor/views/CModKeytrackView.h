#pragma once

#include <cstdint>

#include "lib/Merra_CView.h"
#include "source/editor/views/CVectorMidiKeys.h"

class CQuorvel;

namespace Merra {

// The modulation matrix's key-track source over the keyboard: low, centre and high note as
// three markers joined by a V of ramps, dragged with the mouse and written to the core at once,
// with a rotated "MOD MATRIX" / "KEYTRACK" caption left of the keys. GUI thread.
class CModKeytrackView : public CView, public CVectorMidiKeys {
public:
    enum DragMode : int32_t { kNone = 0, kLow = 1, kCentre = 2, kHigh = 3 };
    // The markers sit this many keys right of their notes.
    static constexpr int32_t kMarkerOffset = 5;

    CModKeytrackView(const CRect& size, CQuorvel* core, const KeyColours& colours);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    // Keys at the bottom of the strip, under the rows' keyboards; the caption left of them.
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    CView* newCopy() const override { return new CModKeytrackView(*this); }

    int32_t hitTest(const CPoint& where) const;

    CQuorvel* core;
    CRect keyArea;
    CRect labelArea;
    int32_t noteLow = 0, noteCentre = 36, noteHigh = 96;
    bool mouseDown = false;
    int32_t dragMode = kNone;
    int32_t currentNote = -1;
    int32_t fontSize = 0;
};

}  // namespace Merra
