#pragma once

// The trance-gate page: a tab per trance gate, each with its step display, on/off button, speed,
// mode, delay and fade menus, the length, mix, contour, width, gate, decay and shuffle dials, the
// key range, the release mode and a preset line for trance-gate presets shown with its tab.
// GUI thread.

#include <cstdint>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/presets/CTGBrowserInterface.h"

class CDynamicTabView;
class CQuorvel;
class CTranceGateModule;

namespace Merra {

class CCustomOptionMenu;
class CMidiKeySelector;
class CTranceGateDisplay;

// The page of one trance gate.
class CSingleTGTab : public CViewContainer, public CControlListener {
public:
    static constexpr int32_t kStartKeyTag = 0x73747274;  // "strt"
    static constexpr int32_t kEndKeyTag = 0x74656E64;    // "tend"
    static constexpr int32_t kPresetBrowserStyle = 7;
    static constexpr int32_t kMenuStyle = 1024;
    static constexpr int32_t kLengthSteps = 31;

    // The preset line goes into the browser container, which the tab view shows with the tab.
    CSingleTGTab(const CRect& size, CFrame* frame, CQuorvel* core, int32_t gateIndex, CViewContainer* browserContainer);
    ~CSingleTGTab() override = default;

    // On "Notify:PresetChanged": the key range and the release mode of the gate anew.
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void valueChanged(CControl* control) override;

    int32_t getGateIndex() const { return gateIndex_; }
    CTranceGateDisplay* getDisplay() const { return display_; }
    CMidiKeySelector* getStartKeySelector() const { return startKey_; }
    CMidiKeySelector* getEndKeySelector() const { return endKey_; }
    CCustomOptionMenu* getReleaseMenu() const { return releaseMenu_; }
    CTGBrowserInterface& getPresetInterface() { return presetKind_; }

private:
    void showGateState();

    CQuorvel* core_;
    int32_t gateIndex_;
    CTranceGateModule* gate_ = nullptr;
    CTranceGateDisplay* display_ = nullptr;
    CMidiKeySelector* startKey_ = nullptr;
    CMidiKeySelector* endKey_ = nullptr;
    CCustomOptionMenu* releaseMenu_ = nullptr;
    CTGBrowserInterface presetKind_;
};

// The page itself.
class CTranceGateContainer : public CViewContainer, public CControlListener {
public:
    CTranceGateContainer(const CRect& size, CFrame* frame, CQuorvel* core);
    // Reads the tag and does nothing else.
    void valueChanged(CControl* control) override;

    CSingleTGTab* getTab(int32_t i) const { return i >= 0 && i < 8 ? tabs_[i] : nullptr; }
    CDynamicTabView* getTabView() const { return tabView_; }

private:
    friend CViewContainer* createTranceGatePage(CViewContainer* container, CQuorvel* core);
    CQuorvel* core_;
    CDynamicTabView* tabView_ = nullptr;
    CSingleTGTab* tabs_[8] = {};
};

}  // namespace Merra

// The page, to be added by the caller under the centre tab "STEP SQ".
Merra::CViewContainer* CreateTranceGateGUIModule(Merra::CViewContainer* container, CQuorvel* core);
