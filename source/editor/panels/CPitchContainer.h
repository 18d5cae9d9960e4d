#pragma once

// The pitch page: a tab per pitch module, each with the pitch envelope editor in a zoom view and
// its option bar, the pitch knobs, the pitch-bend ranges, the portamento section (mode, split
// key, time and curve) and a preset line for pitch presets shown with its tab. GUI thread.

#include <cstdint>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/presets/CPitchModEnvBrowserInterface.h"

class CDynamicTabView;
class CQuorvel;

namespace Merra {

class CCustomOptionMenuModable;
class CMidiKeySelector;
class CPitchEnvelopeDisplay;
class CZoomScrollView;

// The page of one pitch module.
class CPitchContainer : public CViewContainer, public CControlListener {
public:
    static constexpr int32_t kPresetKind = 9;
    static constexpr int32_t kModeTag = 0x6D6F6465;   // "mode"
    static constexpr int32_t kSplitTag = 0x73706C74;  // "splt"
    static constexpr int32_t kPresetBrowserFlags = 7;
    static constexpr uint8_t kDisabledAlpha = 50;

    // The preset line goes into the browser container, which the tab view shows with the tab.
    CPitchContainer(const CRect& size, CFrame* frame, CQuorvel* core, int32_t index,
                    CViewContainer* browserContainer);
    ~CPitchContainer() override = default;

    // On "Notify:PresetChanged": the envelope's handles, the split key and its state anew.
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void valueChanged(CControl* control) override;

    int32_t getIndex() const { return index; }
    CPitchModEnvBrowserInterface& getPresetInterface() { return presetInterface; }
    CPitchEnvelopeDisplay* getDisplay() const { return display; }
    CMidiKeySelector* getSplitKeySelector() const { return splitKey; }
    CCustomOptionMenuModable* getModeMenu() const { return modeMenu; }

private:
    // The split key is only used by the polyphonic portamento modes.
    void applySplitState();

    int32_t index;
    CQuorvel* core;
    CPitchEnvelopeDisplay* display = nullptr;
    CMidiKeySelector* splitKey = nullptr;
    CCustomOptionMenuModable* modeMenu = nullptr;
    CPitchModEnvBrowserInterface presetInterface;
};

// The page itself; showing it makes the pitch page the editor's open centre tab.
class CGUIPitchModule : public CViewContainer {
public:
    static constexpr int32_t kMainTab = 3;

    CGUIPitchModule(const CRect& size, CFrame* frame, CQuorvel* core);
    void setVisible(bool visible) override;

    CPitchContainer* getTabPage(int32_t i) const { return i >= 0 && i < 8 ? pages[i] : nullptr; }
    CDynamicTabView* getTabView() const { return tabView; }

private:
    friend CViewContainer* createPitchPage(CViewContainer* container, CQuorvel* core);
    CQuorvel* core;
    CPitchContainer* pages[8] = {};
    CDynamicTabView* tabView = nullptr;
};

}  // namespace Merra

// The page, to be added by the caller under the centre tab "PITCH".
Merra::CViewContainer* CreatePitchGUIModule(Merra::CViewContainer* container, CQuorvel* core);
