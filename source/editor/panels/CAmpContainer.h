#pragma once

#include <cstdint>

#include "source/editor/panels/CEnvelopePanelPage.h"

class CDynamicTabView;
class CQuorvel;

namespace Merra {
class CFrame;
class CPopupCurveControl;
}  // namespace Merra

// One amplifier's page of the amplifier panel: volume, velocity and its curve, the spike with
// its curve, velocity and velocity curve, pan, pan key tracking and spread, the five dials of
// the amplifier's own analogue envelope, the menu that chooses the envelope driving the
// amplifier, and the envelope light. The page's code writes no module value: every control
// writes its own. GUI thread.
class CAmpContainer : public CEnvelopePanelPage {
public:
    CAmpContainer(const Merra::CRect& size, Merra::CFrame* frame, CQuorvel* core, int32_t amplifier);
    ~CAmpContainer() override;

    // Builds the page's controls in their drawing order (the builder calls it once).
    void createControls(Merra::CFrame* frame);
    // Binds the two curve buttons to the amplifier's curve values.
    void bindCurves() override;

    int32_t getAmplifierIndex() const { return amplifier_; }
    Merra::CPopupCurveControl* getVolumeCurve() const { return volumeCurve_; }
    Merra::CPopupCurveControl* getSpikeCurve() const { return spikeCurve_; }

private:
    int32_t amplifier_;
    Merra::CPopupCurveControl* volumeCurve_ = nullptr;
    Merra::CPopupCurveControl* spikeCurve_ = nullptr;
};

// The amplifier panel: a tab view over the four amplifiers ("AMP 1" .. "AMP 4"), one
// CAmpContainer each, its tab kept in the editor state "AMP_ACTIVE_TAB". Added to the frame;
// the tab view is returned for the caller's reference only.
CDynamicTabView* CreateAmpGUIModules(CQuorvel* core, Merra::CFrame* frame);
