#pragma once

#include <cstdint>

#include "source/editor/CEditorOverlay.h"
#include "source/editor/COscParameterSwitch.h"
#include "source/editor/presets/CPresetInterface.h"

class CPresetBrowser;
class CQuorvel;

namespace Merra {

class CCustomOptionMenuModable;
class CInvisibleButton;
class CScrollSpectralBinEditor;
class CSpectralHarmonicEditor;
class CWaveTable_SpectralEditor;
class Merra_ActionButton;

// The spectral editor page: the spectral filter of one oscillator drawn in one of three views
// (free curve, 25 harmonic columns, 257 bins), the oscillator's spectral dials and sweep mode,
// random and reset, the switch to the wavetable or freeform page and the ".qvsp" presets of the
// filter with those parameters. Built once per editor window; GUI thread.
class CSpectralEditor : public CEditorOverlay, public CPresetInterface, public COscParameterSwitch {
public:
    // The oscillator's drawing modes ("FREE", "HARMONIC", "BINS" in files).
    enum FilterKind : int32_t { kFree = 0, kHarmonic = 1, kBins = 2 };
    // The oscillator's parameters the page shows.
    static constexpr int32_t kParamLPF = 23, kParamHPF = 24, kParamSlope = 25, kParamSweep = 26, kParamFlip = 27,
                             kParamSweepMode = 28, kParamVariationSpeed = 29, kParamVariationStrength = 30;
    static constexpr int32_t kContentKind = 8;  // "settings/Spectral"

    CSpectralEditor(CFrame* frame, CQuorvel* core);
    ~CSpectralEditor() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    // Shows the overlay with only the chosen kind's view and the switches that apply.
    void setVisible(bool visible) override;
    void valueChanged(CControl* control) override;

    // Shows that oscillator.
    void switchParameters(int32_t oscillator);
    using COscParameterSwitch::switchParameters;
    Ostra::IPluginParameter* getOscParameter(int32_t index) override;

    const Merra::CFileSelector::file_type_t* getFileType() override;
    // The filter, its kind and the eight parameters of the shown oscillator; true when the whole
    // file was written.
    bool savePresetFile(const char* path) override;
    bool loadPresetFile(const char* path) override;

    void updateTitle();
    // The freeform and resampler page, which the wavetable switch shows; not owned.
    void setCompanion(CView* page) { companion_ = page; }
    CView* getCompanion() const { return companion_; }

    int32_t getOscillator() const { return oscillator_; }
    bool areAdditionalEditorsEnabled() const { return additionalEditors_; }
    CWaveTable_SpectralEditor* getFreeView() const { return freeView_; }
    CSpectralHarmonicEditor* getHarmonicView() const { return harmonicView_; }
    CScrollSpectralBinEditor* getBinView() const { return binView_; }
    Merra_ActionButton* getKindButton(int32_t kind) const { return kindButtons_[kind]; }
    Merra_ActionButton* getRandomButton() const { return randomButton_; }
    Merra_ActionButton* getResetButton() const { return resetButton_; }
    CInvisibleButton* getWavetableSwitch() const { return wavetableSwitch_; }
    CInvisibleButton* getFreeformSwitch() const { return freeformSwitch_; }
    CCustomOptionMenuModable* getSweepModeMenu() const { return sweepMenu_; }
    CPresetBrowser* getPresetBrowser() const { return browser_; }

private:
    int32_t oscillatorKind() const;
    void setOscillatorKind(int32_t kind);
    // Kind buttons and view visibility from the oscillator's kind.
    void showKind();
    void updateSwitchVisibility();
    void resetFilter();

    CQuorvel* core_;
    int32_t oscillator_ = 0;
    bool additionalEditors_ = false;
    CWaveTable_SpectralEditor* freeView_ = nullptr;
    CSpectralHarmonicEditor* harmonicView_ = nullptr;
    CScrollSpectralBinEditor* binView_ = nullptr;
    Merra_ActionButton* kindButtons_[3] = {};
    Merra_ActionButton* randomButton_ = nullptr;
    Merra_ActionButton* resetButton_ = nullptr;
    CInvisibleButton* wavetableSwitch_ = nullptr;
    CInvisibleButton* freeformSwitch_ = nullptr;
    CCustomOptionMenuModable* sweepMenu_ = nullptr;
    CPresetBrowser* browser_ = nullptr;
    CView* companion_ = nullptr;
};

}  // namespace Merra

// Builds the page over the frame; null when memory runs out.
Merra::CSpectralEditor* CreateSpectralEditor(CQuorvel* core, Merra::CViewContainer* container);
