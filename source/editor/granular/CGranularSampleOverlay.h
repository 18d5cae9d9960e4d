#pragma once

#include <cstdint>

#include "source/editor/CEditorOverlay.h"

class CQuorvel;
class CQuorvelModTargetButton;

namespace Merra {

class CCustomOptionMenu;
class CGranularSampleZoomView;
class CScrollViewScrollbar;
class CSimpleButtonBar;
class Merra_ActionButton;

// The overlay that shows a granular oscillator's sample: the sample view with its scrollbar and
// the loop-grid menu, plus a controller row of its own in the frame (loop, cloud and transient
// buttons with their captions) that follows the overlay's visibility, and the two-state display
// switch through which the main editor shows or hides it. Shows one oscillator at a time; the
// grid size and the buttons' states are the oscillator's own. GUI thread.
class CGranularSampleOverlay : public CEditorOverlay {
public:
    static constexpr int32_t kDisplaySwitchTag = 0x6772666D;  // 'grfm'
    static constexpr float kRendererDisplayScale = 1.1220185f;

    CGranularSampleOverlay(CFrame* frame, CQuorvel* core);
    CGranularSampleOverlay(const CGranularSampleOverlay&) = delete;
    CGranularSampleOverlay& operator=(const CGranularSampleOverlay&) = delete;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void setVisible(bool visible) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CGranularSampleOverlay"; }

    // The controller row, added to the frame.
    CViewContainer* create_controller(CFrame* frame);
    void setOscillator(int32_t index);

    int32_t getOscillator() const { return oscIndex; }
    CGranularSampleZoomView* getSampleView() const { return sampleView; }
    CScrollViewScrollbar* getScrollbar() const { return scrollbar; }
    CCustomOptionMenu* getGridMenu() const { return gridMenu; }
    CViewContainer* getController() const { return controller; }
    Merra_ActionButton* getLoopButton() const { return loopButton; }
    Merra_ActionButton* getCloudButton() const { return cloudButton; }
    CQuorvelModTargetButton* getTransientButton() const { return transientButton; }
    CSimpleButtonBar* getDisplaySwitch() const { return displaySwitch; }

private:
    void onLoopChanged(float value);
    void onCloudChanged(float value);
    void showGridState(bool loop);

    CQuorvel* core_ = nullptr;
    int32_t oscIndex = 0;
    Merra_ActionButton* loopButton = nullptr;
    Merra_ActionButton* cloudButton = nullptr;
    CQuorvelModTargetButton* transientButton = nullptr;
    CViewContainer* controller = nullptr;
    CCustomOptionMenu* gridMenu = nullptr;
    CGranularSampleZoomView* sampleView = nullptr;
    CScrollViewScrollbar* scrollbar = nullptr;
    CSimpleButtonBar* displaySwitch = nullptr;
    CColor gridColour_{255, 255, 255, 255};
};

}  // namespace Merra
