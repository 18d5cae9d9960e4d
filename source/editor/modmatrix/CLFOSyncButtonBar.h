#pragma once

// The tempo-sync bar of an LFO: three buttons for the three sync kinds; pressing the active one
// switches sync off (value 0, free running). Its film strip holds one image of the bar per value,
// free first. It takes dropped modulation sources like the other bars. GUI thread.

#include <cstdint>

#include "source/editor/widgets/CMultiButtonBar.h"

namespace Merra {

class CLFOSyncButtonBar : public CMultiButtonBar {
public:
    static constexpr int32_t kValues = kButtons + 1;

    CLFOSyncButtonBar(const char* skinKey, CFrame* frame);
    CLFOSyncButtonBar(const CLFOSyncButtonBar& other) = default;

    void draw(CDrawContext* context) override;
    // A click outside the buttons changes nothing.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    // Host parameters by their matrix target, effect parameters by the one kept under 'mmxt'.
    void setParameter(Ostra::IPluginParameter* parameter) override;

    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CLFOSyncButtonBar"; }
    CView* newCopy() const override { return new CLFOSyncButtonBar(*this); }
};

}  // namespace Merra
