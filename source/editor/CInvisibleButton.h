#pragma once

#include <cstdint>

#include "Controls/Merra_ActionButton.h"

namespace Merra {

// A two-label switch without a bitmap, for example "FFT" beside "WAVETABLE": the first label
// names the view shown (bright), the second the view a click on it switches to (dim), each in
// corner brackets. Only the second label's area takes the mouse; a click sends the click
// message, when set, to the frame. The labels are the owner's texts, not copied. GUI thread.
class CInvisibleButton : public Merra_ActionButton {
public:
    // 0 no icon, 1 the grip in front of the second label, 2 in front of the first.
    static constexpr int32_t kNoIcon = 0;
    static constexpr int32_t kIconBeforeB = 1;
    static constexpr int32_t kIconBeforeA = 2;
    static constexpr int32_t kDefaultIconSize = 19;

    // The rectangles are in the parent's coordinates, like the button's own.
    CInvisibleButton(const CRect& size, CFrame* frame, int32_t tag, CControlListener* listener, const CRect& rectA,
                     const CRect& rectB, const char* textA, const char* textB, int32_t iconMode);
    CInvisibleButton(const CInvisibleButton& other) = default;

    void setIconSize(int32_t size) { iconSize = size; }
    // Edges of the second label's area included.
    bool hitTest(const CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    void draw(CDrawContext* context) override;
    CView* newCopy() const override { return new CInvisibleButton(*this); }

    const char* textA;
    const char* textB;
    const char* clickMessage = nullptr;  // set by the owner; none sends nothing
    CRect rectA;
    CRect rectB;
    int32_t iconSize = kDefaultIconSize;
    int32_t iconMode;
};

}  // namespace Merra
