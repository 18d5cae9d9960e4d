#pragma once

#include <cstdint>
#include <vector>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/presets/CChorderPresetInterface.h"

class CPresetBrowser;
class CQuorvel;

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

class CCustomOptionMenu;
class COscVoiceLimitControl;
class CSubOscShapeSelector;

// The "Voicing" page of an oscillator: four chord voices (on/off, transposition, fine tune, pan,
// volume) with their preset strip, the sub oscillator (volume, shape, phase, octave), the
// endless sub and the oscillator's voice limit. A chord voice switched on or off restarts the
// held notes so they sound with it. GUI thread.
class CChorderModule : public CViewContainer, public CControlListener {
public:
    static constexpr int32_t kChordVoices = 4;
    static constexpr int32_t kControlsPerVoice = 5;
    static constexpr int32_t kPowerTag = ('p' << 24) | ('o' << 16) | ('w' << 8) | 'r';
    static constexpr int32_t kPresetBrowserOptions = 1;

    CChorderModule(const CRect& rect, CFrame* frame, CQuorvel* core, int32_t oscillator);
    ~CChorderModule() override;

    // "Notify:CHORDChanged": the chord voices' controls read their parameters again.
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void valueChanged(CControl* control) override;

    int32_t getOscillator() const { return oscillator_; }
    CChorderPresetInterface& getPresetInterface() { return presetInterface_; }
    // On/off, transpose, tune, pan and volume of voice 1, then of voices 2 to 4.
    const std::vector<CView*>& getVoiceControls() const { return voiceControls_; }
    COscVoiceLimitControl* getVoiceLimit() const { return voiceLimit_; }
    CPresetBrowser* getPresetBrowser() const { return presetBrowser_; }
    CSubOscShapeSelector* getSubShapeSelector() const { return subShape_; }
    CCustomOptionMenu* getSubOctaveMenu() const { return subOctave_; }

private:
    Ostra::IPluginParameter* parameter(int32_t number) const;
    void addVoiceRow(int32_t voice);
    void addPresetStrip();
    void addSubOscillator();

    CQuorvel* core_;
    int32_t oscillator_;
    CChorderPresetInterface presetInterface_;
    std::vector<CView*> voiceControls_;
    COscVoiceLimitControl* voiceLimit_ = nullptr;
    CPresetBrowser* presetBrowser_ = nullptr;
    CSubOscShapeSelector* subShape_ = nullptr;
    CCustomOptionMenu* subOctave_ = nullptr;
};

}  // namespace Merra
