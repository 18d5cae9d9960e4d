#pragma once

// The display area of one oscillator page: the scope with its pass-band slider and polarity
// switch, the four small value fields with their labels, the oscillator's wavetable browser and,
// in sample-player mode, the sample stacker over the scope. GUI thread.

#include <cstdint>

#include "lib/Merra_CViewContainer.h"

class CInvertButton;
class COscFilterSlider;
class COscScopeDisplay;
class COscillator;
class CQuorvel;
class CWaveTableBrowser;

namespace Merra {

class CGUIOscSampleStacker;
class CSoundBrowserContainer;
class CTextLabel;
class Merra_TextEditModable;

class COscDisplayContainer : public CViewContainer {
public:
    // Where a phase or key-track drag rests: 0 on the start phase, 100% key track.
    static constexpr float kPhaseSnap = 0.04766444f;
    static constexpr float kPhaseSnapWidth = 0.05f;

    COscDisplayContainer(const CRect& rect, CFrame* frame, CQuorvel* core, int32_t oscillator);

    // 0 table, 1 sample player, 2 granular: the scope's wave follows, the phase controls show
    // only for the table generator, the stacker only for the sample player.
    void setGeneratorMode(int32_t mode);
    int32_t getGeneratorMode() const { return generatorMode_; }
    // Also the wavetable browser's and the stacker's.
    void setSoundBrowser(CSoundBrowserContainer* browser);
    CSoundBrowserContainer* getSoundBrowser() const { return soundBrowser_; }

    COscScopeDisplay* getScope() const { return scope_; }
    COscFilterSlider* getFilterSlider() const { return filterSlider_; }
    CInvertButton* getInvertButton() const { return invertButton_; }
    ::CWaveTableBrowser* getWaveTableBrowser() const { return waveTableBrowser_; }
    CGUIOscSampleStacker* getStacker() const { return stacker_; }
    CTextLabel* getPhaseLabel() const { return phaseLabel_; }
    Merra_TextEditModable* getPhaseField() const { return phaseField_; }
    Merra_TextEditModable* getKeyTrackField() const { return keyTrackField_; }
    Merra_TextEditModable* getGainField() const { return gainField_; }
    Merra_TextEditModable* getMicroFadeField() const { return microFadeField_; }

private:
    CTextLabel* addLabel(const char* key, const char* text, bool leftAligned);
    Merra_TextEditModable* addValueField(const char* key, int32_t parameter, const char* text, bool phaseSnap);

    CQuorvel* core_;
    int32_t oscillator_;
    COscillator* osc_ = nullptr;
    int32_t generatorMode_ = -1;
    CSoundBrowserContainer* soundBrowser_ = nullptr;
    COscScopeDisplay* scope_ = nullptr;
    COscFilterSlider* filterSlider_ = nullptr;
    CInvertButton* invertButton_ = nullptr;
    ::CWaveTableBrowser* waveTableBrowser_ = nullptr;
    CGUIOscSampleStacker* stacker_ = nullptr;
    CTextLabel* phaseLabel_ = nullptr;
    Merra_TextEditModable* phaseField_ = nullptr;
    Merra_TextEditModable* keyTrackField_ = nullptr;
    Merra_TextEditModable* gainField_ = nullptr;
    Merra_TextEditModable* microFadeField_ = nullptr;
};

}  // namespace Merra
