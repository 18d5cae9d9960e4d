#pragma once

// The arpeggiator page: a tab per arpeggiator, each with the arpeggiator's panel (on/off, the
// pattern strip and display, the shift and transpose buttons, strum edit, octave shift, the
// mode, speed, octaves, fixed-note and velocity menus, the lock button, the key range and six
// dials) and a preset line for arpeggiator presets shown with its tab. GUI thread.

#include <cstdint>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/presets/CArpBrowserInterface.h"

class CDynamicTabView;
class CPatternArpeggiator;
class CQuorvel;
class CQuorvelModTargetButton;

namespace Merra {

class CArpPatternControl;
class CArpSimplebutton;
class CArpSimplebuttonHoverText;
class CArpSimpleOptionMenu;
class CCustomOptionMenu;
class CMidiKeySelector;
class CPatternArpDisplay;
class CTextLabel2;
class Merra_ActionButton;

// The panel of one arpeggiator.
class CArpContainer : public CViewContainer, public CControlListener {
public:
    static constexpr int32_t kModeTag = 0x616D6F64;   // "amod"
    static constexpr int32_t kStartTag = 0x73747274;  // "strt"
    static constexpr int32_t kEndTag = 0x61656E64;    // "aend"
    static constexpr int32_t kPresetBrowserStyle = 7;
    static constexpr int32_t kPolyMode = 6;
    static constexpr int32_t kChordsMode = 7;

    // The preset line goes into the browser container, which the tab view shows with the tab.
    CArpContainer(const CRect& size, CFrame* frame, CQuorvel* core, int32_t index, CViewContainer* browserContainer);
    ~CArpContainer() override = default;

    // "Notify:ARPChanged" and "Notify:PresetChanged": keys, mode, fixed note and the mode rules
    // anew; every message then goes on to the children.
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    // The mode menu and the two key selectors: one "Arp. settings" step each.
    void valueChanged(CControl* control) override;

    int32_t getIndex() const { return index; }
    CArpBrowserInterface& getPresetInterface() { return presetInterface; }
    CPatternArpDisplay* getDisplay() const { return display; }
    CArpPatternControl* getPatternControl() const { return patternControl; }
    CCustomOptionMenu* getModeMenu() const { return modeMenu; }
    CCustomOptionMenu* getFixedNoteMenu() const { return fixedNoteMenu; }
    CMidiKeySelector* getStartKeySelector() const { return startKey; }
    CMidiKeySelector* getEndKeySelector() const { return endKey; }
    CTextLabel2* getOctaveShiftLabel() const { return octaveShiftLabel; }
    CArpSimpleOptionMenu* getOctaveShiftMenu() const { return octaveShiftMenu; }
    CArpSimplebuttonHoverText* getStrumButton() const { return strumButton; }
    CControl* getStrumDial() const { return strumDial; }
    Merra_ActionButton* getLockButton() const { return lockButton; }
    CQuorvelModTargetButton* getOnOffButton() const { return onOffButton; }

private:
    CPatternArpeggiator* arpeggiator() const;
    // Octave shift only for chords; strum only for poly and chords.
    void applyModeRules();
    Ostra::IPluginParameter* parameter(int32_t number) const;

    CQuorvel* core;
    int32_t index;
    CArpBrowserInterface presetInterface;
    CCustomOptionMenu* modeMenu = nullptr;
    CMidiKeySelector* startKey = nullptr;
    CMidiKeySelector* endKey = nullptr;
    CPatternArpDisplay* display = nullptr;
    CCustomOptionMenu* fixedNoteMenu = nullptr;
    CTextLabel2* octaveShiftLabel = nullptr;
    CArpSimpleOptionMenu* octaveShiftMenu = nullptr;
    CArpSimplebutton* octaveUp = nullptr;
    CArpSimplebutton* octaveDown = nullptr;
    CArpSimplebuttonHoverText* strumButton = nullptr;
    CControl* strumDial = nullptr;
    CArpPatternControl* patternControl = nullptr;
    Merra_ActionButton* lockButton = nullptr;
    CQuorvelModTargetButton* onOffButton = nullptr;
};

// The page itself; showing it makes it the editor's open centre tab.
class CARPContainer : public CViewContainer {
public:
    static constexpr int32_t kMainTab = 0;

    CARPContainer(const CRect& size, CFrame* frame, CQuorvel* core);
    void setVisible(bool visible) override;
    // From the editor's idle pass: the shown panel's playing step and pattern strip.
    void refreshActiveArpDisplay();

    CArpContainer* getPanel(int32_t i) const { return i >= 0 && i < 8 ? panels[i] : nullptr; }
    CDynamicTabView* getTabView() const { return tabView; }

private:
    friend CViewContainer* createArpPage(CFrame* frame, CQuorvel* core);
    CQuorvel* core;
    CDynamicTabView* tabView = nullptr;
    CArpContainer* panels[8] = {};
};

}  // namespace Merra

// The page, to be added by the caller under the centre tab "ARP".
Merra::CViewContainer* CreateArpGUIModule(Merra::CViewContainer* container, CQuorvel* core);
