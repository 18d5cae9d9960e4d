#pragma once

#include <cstdint>

#include "lib/Merra_CControl.h"
#include "source/editor/views/CVectorMidiKeys.h"

namespace Merra {

// A generator's key zone over the keyboard: a bar from the low to the high key with the fade-in
// and fade-out ramps and four handles dragged with the mouse; the drum row's bar has no fades.
// Each drag step tells the listener, which writes the values to the engine. Keys light up while
// notes of the generator sound. GUI thread.
class CMidiKeyRangeView : public CControl, public CVectorMidiKeys {
public:
    enum DragMode : int32_t { kNone = 0, kKeyLow = 1, kFadeLow = 2, kKeyHigh = 3, kFadeHigh = 4 };

    // The generator 0..7 (with fades) or 8, the drum kit (without).
    CMidiKeyRangeView(const CRect& size, CControlListener* listener, int32_t generatorIndex, bool hasFades,
                      const KeyColours& colours);
    CMidiKeyRangeView(const CMidiKeyRangeView& other);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;

    const char* getClassName() const override { return "CMidiKeyRangeView"; }
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CMidiKeyRangeView(*this); }

    // The handle at the point (barRect's halves), kNone for none.
    int32_t hitTest(const CPoint& where) const;

    int32_t generatorIndex;
    int32_t keyLow = 0, fadeLow = 0, keyHigh = 128, fadeHigh = 128;
    CRect barRect;
    bool mouseDown = false;
    int32_t dragMode = kNone;
    int32_t hoverMode = kNone;
    int32_t currentNote = -1;
    bool hasFades;
};

}  // namespace Merra
