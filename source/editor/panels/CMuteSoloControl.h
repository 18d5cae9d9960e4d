#pragma once

#include <cstdint>

#include "lib/Merra_CView.h"

class CQuorvel;

namespace Merra {

// The mute and solo buttons of one mixer strip: two rectangles in one view that covers both.
// Which slot it switches is its kind code and slot index; the switching itself comes with the
// module panels' work.
class CMuteSoloControl : public CView {
public:
    CMuteSoloControl(const CRect& size, CFrame* frame, CQuorvel* core, int32_t kindCode, int32_t slotIndex,
                     const CRect& muteRect, const CRect& soloRect);

    void draw(CDrawContext* context) override;
    const char* getClassName() const override { return "CMuteSoloControl"; }
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CMuteSoloControl(*this); }

    CQuorvel* getCore() const { return core_; }
    int32_t getKindCode() const { return kindCode_; }
    int32_t getSlotIndex() const { return slotIndex_; }
    const CRect& getMuteRect() const { return muteRect_; }
    const CRect& getSoloRect() const { return soloRect_; }

private:
    CQuorvel* core_;
    int32_t kindCode_;
    int32_t slotIndex_;
    CRect muteRect_;
    CRect soloRect_;
};

}  // namespace Merra
