#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CTimerObject.h"
#include "lib/Merra_CViewContainer.h"
#include "lib/Merra_GuiHandOver.h"
#include "lib/Merra_HiddenMemo.h"
#include "source/engine/modules/CModuleListener.h"

class CQuorvel;
class CQuorvelEditor;

namespace Merra {

class CCustomOptionMenu;
class CSingleMixerContainer;

// What the three mixer pages share: their strips and a 5 ms meter timer. The timer thread only
// tries the frame lock to ask whether the page shows, and hands a tick to the GUI event loop (at
// most one waiting at a time); on the GUI thread a visible page then feeds its strips' meters,
// which read the engine's meter values without a lock. A hidden page's tick does nothing, and
// its timer entry rests until a view changes.
class CMixerPage : public CViewContainer, public CTimerObject {
public:
    static constexpr int32_t kMeterIntervalMs = 5;

    CMixerPage(const CRect& size, CFrame* frame, CQuorvel* core);
    ~CMixerPage() override;

    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    // Timer thread: while the page is shown, hands a meter update to the GUI thread.
    void onTimer(int32_t elapsedMs) override;

    // GUI thread: "@UpdateVU" to every channel strip visible in the hierarchy, then to the sums
    // and the master; then the page redraws.
    void updateMeters();

    CQuorvel* getCore() const { return core_; }
    const std::vector<CSingleMixerContainer*>& getChannelStrips() const { return channels_; }
    const std::vector<CSingleMixerContainer*>& getFixedStrips() const { return fixed_; }

protected:
    // A channel strip at the rectangle, kept but not added; the recipe is the caller's.
    CSingleMixerContainer* addChannelStrip(const CRect& rect);
    // A sum or master strip at the rectangle with the background, kept but not added.
    CSingleMixerContainer* addFixedStrip(const CRect& rect, const std::string& backgroundPath);
    // The oscillator sum, the drum-kit sum and the master at the places (rectangles and
    // backgrounds) of the three items, from the parts of the oscillator page's items.
    void addSumsAndMaster(const std::array<const CSkinFile::mixerslot_item_t*, 3>& places);
    // Active states from the keeper's active modules of the type.
    void applyActiveModules(int32_t moduleType);
    // The strip of a module of the page's type.
    void moduleActiveChanged(CBasicModule* module, int32_t moduleType, bool active);

    CQuorvel* core_;
    std::vector<CSingleMixerContainer*> channels_;  // children
    std::vector<CSingleMixerContainer*> fixed_;     // children: the sums and the master

private:
    void stopMeters();
    // Timer thread: attached and shown; false when the frame lock is taken, and false without
    // any lock while nothing changed since the page was found hidden.
    bool tryIsShown() const;

    std::unique_ptr<GuiHandOver> handOver_ = std::make_unique<GuiHandOver>();
    std::atomic<bool> tickPending_{false};
    HiddenMemo hidden_;
    // The frame the timer asks while the page is attached.
    std::atomic<CFrame*> polledFrame_{nullptr};
};

// The oscillator page: 8 oscillator strips, the oscillator sum, the drum-kit sum and the master;
// the strips follow their oscillators' activation.
class CGeneratorMixerContainer : public CMixerPage, public CModuleListener {
public:
    CGeneratorMixerContainer(const CRect& size, CFrame* frame, CQuorvel* core);
    ~CGeneratorMixerContainer() override { stopListening(); }
    void moduleActivated(CBasicModule* module, const char* label) override;
    void moduleDeactivated(CBasicModule* module, const char* label) override;
};

// The amplifier page: 4 amplifier strips and again the two sums and the master.
class CAMPMixerContainer : public CMixerPage, public CModuleListener {
public:
    CAMPMixerContainer(const CRect& size, CFrame* frame, CQuorvel* core);
    ~CAMPMixerContainer() override { stopListening(); }
    void moduleActivated(CBasicModule* module, const char* label) override;
    void moduleDeactivated(CBasicModule* module, const char* label) override;
};

// The drum page: 12 drum-slot strips and one master strip whose target the user picks among
// "OSCS", "DRUMS" and "OUTPUT". The choice is kept as the editor state "selected_master_fader".
class CDrumKitMixerContainer : public CMixerPage, public CControlListener {
public:
    // The master menu's view tag: the characters s, l, c, t.
    static constexpr int32_t kMasterMenuTag = 0x736c6374;
    static constexpr char kMasterStateName[] = "selected_master_fader";

    CDrumKitMixerContainer(const CRect& size, CFrame* frame, CQuorvel* core);

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void valueChanged(CControl* control) override;

    CCustomOptionMenu* getMasterMenu() const { return masterMenu_; }
    CSingleMixerContainer* getMasterStrip() const { return master_; }

private:
    // Target 0 the oscillator sum, 1 the drum-kit sum, 2 the master output; false for others.
    bool bindMaster(int32_t target);
    CQuorvelEditor* editor() const;

    CCustomOptionMenu* masterMenu_ = nullptr;  // a child of the master strip
    CSingleMixerContainer* master_ = nullptr;
    CQuorvelEditor* editor_ = nullptr;
};

}  // namespace Merra
