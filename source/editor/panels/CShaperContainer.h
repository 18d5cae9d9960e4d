#pragma once

// The shaper panel: one tab per waveshaper, each page with the drive knob, its velocity amount
// and curve, the curve menu, the split switch and the two EQ bands. The curve menu and the
// split switch are module state, not host parameters: the page writes them into the shaper and
// records an undo step for each change. Moving over a page keeps the shaper pop-up shown;
// leaving it lets the pop-up fade. GUI thread.

#include <cstdint>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CViewContainer.h"

class CDynamicTabView;
class CQuorvel;
class CShaperModule;
class CSimpleButton;

namespace Merra {
class CCustomOptionMenu;
class CFrame;
class CPopupCurveControl;
}  // namespace Merra

// The four characters of a control tag, the first in the most significant byte.
constexpr int32_t shaperControlTag(const char (&text)[5])
{
    return int32_t(uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
                   uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3])));
}

class CShaperContainer : public Merra::CViewContainer, public CControlListener {
public:
    static constexpr int32_t kCurveMenuTag = shaperControlTag("MODL");
    static constexpr int32_t kSplitTag = shaperControlTag("SPLT");

    CShaperContainer(const Merra::CRect& size, Merra::CFrame* frame, CQuorvel* core, int32_t index);

    // Adds the page's controls in drawing order.
    void buildControls();

    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override;
    Merra::CMouseEventResult onMouseMoved(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseExited(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    void valueChanged(Merra::CControl* control) override;

    // The menu and the switch from the shaper and the preset model.
    void refresh();

    Merra::CCustomOptionMenu* getCurveMenu() const { return curveMenu_; }
    CSimpleButton* getSplitSwitch() const { return splitSwitch_; }
    Merra::CPopupCurveControl* getVelocityCurveControl() const { return velocityCurve_; }
    int32_t getShaperIndex() const { return index_; }

private:
    CShaperModule* shaper() const;

    Merra::CCustomOptionMenu* curveMenu_ = nullptr;
    CSimpleButton* splitSwitch_ = nullptr;
    CQuorvel* core_;
    int32_t index_;
    Merra::CPopupCurveControl* velocityCurve_ = nullptr;
};

// Builds the panel and adds it to the frame; the tab view keeps its tab as "SHAPER_TAB_STATE".
// Returns the tab view (the caller need not keep it).
CDynamicTabView* CreateShaperGUIModule(CQuorvel* core, Merra::CFrame* frame);
