#pragma once

// The panel of one LFO on its tab of the modulation-matrix page: the shape page with its preview
// and the three custom-shape editors, dials for rate, phase, offset, delay and fade-in, the
// tempo-sync bar, the free or synced delay and fade-in, the fade-in curve, the trigger-mode menu
// and the synced-modulation switch. The layout is coded except the five dials, which a skin may
// move. GUI thread.

#include <cstdint>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CViewContainer.h"
#include "source/skin/SkinViewFactories.h"

class CDynamicTabView;
class CQuorvel;

namespace Merra {

class CCustomOptionMenu;
class CLFOShapeSelector;
class CLFOSyncButtonBar;
class CPopupCurveControl;
class CTriggerModeContext;
class Merra_ActionButton;

// The panel's layout, one record for every editor of the process, refilled at every skin load.
struct lfo_layout_t {
    lfo_layout_t();

    CRect panel;
    CSkinFile::tabs_item_t tabs;
    CSkinFile::dialinfo_item_t rate, phase, offset, delay, fadein;
    CSkinFile::textbox_item_t fadeinMenu, delayMenu, triggerMenu;
};

lfo_layout_t& lfoLayout();
// The coded layout, then each dial record the skin holds.
void readLFOSkinLayout(CSkinFile& skin);

class CLFOContainer : public CViewContainer, public CControlListener {
public:
    static constexpr int32_t kWidth = 467;
    static constexpr int32_t kHeight = 232;
    static constexpr int32_t kSyncTag = 0x73796E63;           // 'sync'
    static constexpr int32_t kDelayModeTag = 0x64657379;      // 'desy'
    static constexpr int32_t kFadeModeTag = 0x66617379;       // 'fasy'
    static constexpr int32_t kSyncedSteps = 12;
    static constexpr int32_t kDivisionSteps = 13;
    static constexpr float kFreeDragRange = 200.0f;
    static constexpr float kSteppedDragRange = 300.0f;
    static constexpr float kOffsetSnapWidth = 0.05f;
    static constexpr float kDisabledAlpha = 0.25f;

    enum Parameter : int32_t {
        kShape = 0,
        kPhase = 1,
        kOffset = 2,
        kMode = 3,
        kSync = 4,
        kRate = 5,
        kFadeSyncEnabled = 6,
        kFadein = 7,
        kFadeinSync = 8,
        kFadeinCurve = 9,
        kDelaySyncEnabled = 10,
        kDelay = 11,
        kDelaySync = 12,
        kOneShot = 13,
        kSyncedModulation = 14,
    };

    CLFOContainer(CFrame* frame, CQuorvel* core, int32_t index);
    CLFOContainer(const CLFOContainer& other) = delete;
    CLFOContainer& operator=(const CLFOContainer&) = delete;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void valueChanged(CControl* control) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CLFOContainer"; }

    int32_t getIndex() const { return lfoIndex; }
    CQuorvel* getCore() const { return core; }
    Ostra::IPluginParameter* parameter(int32_t number) const;

    // The parts as built.
    CDynamicTabView* getTabs() const { return tabs; }
    CLFOShapeSelector* getShapeSelector() const { return shapeSelector; }
    const modable_knob_result_t& getRateDial() const { return rateDial; }
    const modable_knob_result_t& getPhaseDial() const { return phaseDial; }
    const modable_knob_result_t& getOffsetDial() const { return offsetDial; }
    const modable_knob_result_t& getDelayDial() const { return delayDial; }
    const modable_knob_result_t& getDelaySyncDial() const { return delaySyncDial; }
    const modable_knob_result_t& getFadeinDial() const { return fadeinDial; }
    const modable_knob_result_t& getFadeinSyncDial() const { return fadeinSyncDial; }
    CLFOSyncButtonBar* getSyncBar() const { return syncBar; }
    CCustomOptionMenu* getDelayMenu() const { return delayMenu; }
    CCustomOptionMenu* getFadeinMenu() const { return fadeinMenu; }
    CPopupCurveControl* getFadeinCurve() const { return fadeinCurve; }
    CTriggerModeContext* getTriggerMenu() const { return triggerMenu; }
    Merra_ActionButton* getSyncedModulationButton() const { return syncedModulation; }

private:
    CCustomOptionMenu* addModeMenu(const CSkinFile::textbox_item_t& item, int32_t number, const char* freeText,
                                   const char* syncText, int32_t tag);
    static void showPair(const modable_knob_result_t& free, const modable_knob_result_t& synced, bool syncOn);

    CQuorvel* core;
    int32_t lfoIndex;
    CDynamicTabView* tabs = nullptr;
    CLFOShapeSelector* shapeSelector = nullptr;
    modable_knob_result_t rateDial, phaseDial, offsetDial, delayDial, delaySyncDial, fadeinDial, fadeinSyncDial;
    CLFOSyncButtonBar* syncBar = nullptr;
    CCustomOptionMenu* delayMenu = nullptr;
    CCustomOptionMenu* fadeinMenu = nullptr;
    CPopupCurveControl* fadeinCurve = nullptr;
    CTriggerModeContext* triggerMenu = nullptr;
    Merra_ActionButton* syncedModulation = nullptr;
};

}  // namespace Merra
