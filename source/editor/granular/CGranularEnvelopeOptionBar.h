#pragma once

#include "source/editor/widgets/CEnvelopeOptionBar.h"

class CQuorvel;

namespace Merra {

class CTriggerModeContext;

// The strip under the granular envelope: enable, loop mode, speed and sync of the bar, and a
// trigger section of its own with the voice variant of the trigger-mode menu, built at the first
// binding and only retargeted afterwards. GUI thread.
class CGranularEnvelopeOptionBar : public CEnvelopeOptionBar {
public:
    static constexpr int32_t kParamEnabled = 149;
    static constexpr int32_t kParamSpeedSync = 150;
    static constexpr int32_t kParamSpeed = 151;
    static constexpr int32_t kParamTrigger = 153;

    using CEnvelopeOptionBar::CEnvelopeOptionBar;
    // The copy's trigger menu is its own copied child.
    CGranularEnvelopeOptionBar(const CGranularEnvelopeOptionBar& other);

    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CGranularEnvelopeOptionBar"; }
    CView* newCopy() const override { return new CGranularEnvelopeOptionBar(*this); }

    // Every control bound to the oscillator's parameters and envelope.
    void bindToOscillator(CQuorvel* core, int32_t oscIndex);
    CTriggerModeContext* getTriggerMenu() const { return triggerMenu; }

private:
    CTriggerModeContext* triggerMenu = nullptr;  // a child once built
};

}  // namespace Merra
