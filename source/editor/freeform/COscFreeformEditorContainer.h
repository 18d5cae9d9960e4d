#pragma once

// The page that edits how one oscillator builds its wave table from a drawing, a resampled sample
// or a loaded wavetable. One page serves the three sources and shows the control set of the
// oscillator's source kind; it holds the freeform and resampler presets in one browser, the
// switch to the spectral page, the handle of the wavetable envelope's modulation source, and
// takes dropped files. GUI thread.

#include <cstdint>
#include <vector>

#include "lib/Merra_CControl.h"
#include "source/editor/CEditorOverlay.h"
#include "source/editor/COscParameterSwitch.h"
#include "source/editor/presets/CFreeformPresetInterface.h"

class CDynamicTabView;
class CPresetBrowser;
class COscillator;
class CQuorvel;
class CQuorvelEditor;
class CWaveTableProcessor;
struct mod_source_t;

namespace Merra {

class CCustomOptionMenu;
class CFilterSectionController;
class CFreeWaveEditor;
class CFreeformWaveDisplay;
class CInvisibleButton;
class CLFOSyncButtonBar;
class CModableKnob;
class CModulationSourceDropper;
class CPopupCurveControl;
class CSpecialTextEdit;
class CWavetableEnvelopeContainer;
class CWavetableSampleOverlay;

class COscFreeformEditorContainer : public CEditorOverlay, public CControlListener, public COscParameterSwitch {
public:
    // Which control sets show an element.
    static constexpr int32_t kMaskFreeform = 1;
    static constexpr int32_t kMaskResample = 4;
    static constexpr int32_t kMaskWavetable = 8;
    static constexpr int32_t kMaskTables = kMaskResample | kMaskWavetable;

    // Listener tags.
    static constexpr int32_t kIncrementModeTag = 1003;
    static constexpr int32_t kIncrementTag = 1004;
    static constexpr int32_t kNormalizeTag = 1006;
    static constexpr int32_t kIndexModeTag = 1007;
    static constexpr int32_t kIndexDialTag = 1000;
    static constexpr int32_t kPageTag = 0x70616765;  // 'page'
    static constexpr int32_t kSyncTag = 0x73796e63;  // 'sync'

    // The custom increment's window, in samples.
    static constexpr int32_t kMinWindow = 128;
    static constexpr int32_t kMaxWindow = 4096;
    // The increment menu's tag of the custom window.
    static constexpr int32_t kCustomIncrementKey = -1;

    // The oscillator parameters the page updates itself.
    static constexpr int32_t kParamEdgeFade = 118, kParamEdgeMode = 119, kParamEnvStrength = 121,
                             kParamEnvVelocity = 122, kParamEnvPhase = 124, kParamEnvSmooth = 125,
                             kParamEnvFlip = 126, kParamSpeed = 127, kParamSpeedSync = 128, kParamSeqMode = 129,
                             kParamSeqSteps = 130, kParamIndex = 131, kParamIndexMode = 132, kParamNumWaves = 133,
                             kParamSmoothA = 136, kParamSmoothB = 137, kParamSplit = 138;

    static constexpr int32_t kFreeformContentKind = 9;   // "settings/Freeform"
    static constexpr int32_t kResamplerContentKind = 10;  // "settings/Resampler"

    // One control whose visibility follows the page's control set.
    struct Element {
        CControl* control = nullptr;
        CModableKnob* modControl = nullptr;
        CView* view = nullptr;
        int32_t mask = 0;
    };

    // Built without header and close button over the skin's page rectangle; the views follow
    // from the builder (buildViews). Core may be null (nothing is built then).
    COscFreeformEditorContainer(CFrame* frame, CQuorvel* core);
    // A member-wise copy: both preset interfaces and the element list come along.
    COscFreeformEditorContainer(const COscFreeformEditorContainer& other);
    ~COscFreeformEditorContainer() override;

    // Steps 2 to 10 of building: preset interfaces and folders, background, the switches and the
    // dropper, the freeform and resampler views, the preset browser, the first oscillator.
    void buildViews();

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void setVisible(bool visible) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    void onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    bool removed(CView* parent) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new COscFreeformEditorContainer(*this); }
    const char* getClassName() const override { return "COscFreeformEditorContainer"; }

    void valueChanged(CControl* control) override;

    void switchParameters(int32_t oscillator);
    using COscParameterSwitch::switchParameters;
    Ostra::IPluginParameter* getOscParameter(int32_t index) override;
    Ostra::IPluginParameter* getSwitchParameter(int32_t index) { return getOscParameter(index); }

    // Installs the show-this-source callback of the current oscillator's wavetable envelope.
    void assignShowModElements();
    // Shows the control set of the current oscillator's wave source kind.
    void updatePageMode();
    // The custom window's number, and whether the text box or the menu's text shows.
    void updateIncrementDisplay();

    // The spectral page, which the "FFT" half of the switches shows; not owned.
    void setSpectralPage(CView* page) { spectralPage_ = page; }
    CView* getSpectralPage() const { return spectralPage_; }
    // Shown with the resample and wavetable sets, hidden otherwise; not owned.
    void setWavetableSampleOverlay(CWavetableSampleOverlay* overlay) { sampleOverlay_ = overlay; }
    CWavetableSampleOverlay* getWavetableSampleOverlay() const { return sampleOverlay_; }
    // The centre tab view and the oscillator tab bar, which the show-source callback selects.
    void setEditorTabs(CDynamicTabView* centreTabs, CDynamicTabView* oscillatorTabs);

    int32_t getOscillator() const { return oscillator_; }
    const std::vector<Element>& getElements() const { return elements_; }
    // The mask bit of the control set on screen.
    int32_t getShownSet() const { return shownSet_; }
    CFreeformPresetInterface& getFreeformPresets() { return freeformPresets_; }
    CFreeformPresetInterface& getResamplerPresets() { return resamplerPresets_; }
    CPresetBrowser* getPresetBrowser() const { return browser_; }
    CFreeWaveEditor* getWaveEditor() const { return waveEditor_; }
    CFilterSectionController* getSplitController() const { return splitController_; }
    CFreeformWaveDisplay* getWaveDisplay() const { return waveDisplay_; }
    CWavetableEnvelopeContainer* getEnvelopeContainer() const { return envelope_; }
    CControl* getEnvStrengthDial() const { return envStrengthDial_; }
    CControl* getIndexDial() const { return indexDial_; }
    CControl* getNumWavesDial() const { return numWavesDial_; }
    CControl* getSpeedDial() const { return speedDial_; }
    CLFOSyncButtonBar* getSyncButtons() const { return syncButtons_; }
    CCustomOptionMenu* getSequencerModeMenu() const { return seqModeMenu_; }
    CCustomOptionMenu* getIndexModeMenu() const { return indexModeMenu_; }
    CCustomOptionMenu* getIncrementModeMenu() const { return incrementModeMenu_; }
    CCustomOptionMenu* getIncrementMenu() const { return incrementMenu_; }
    CSpecialTextEdit* getIncrementTextBox() const { return incrementText_; }
    CPopupCurveControl* getVelocityCurve() const { return velocityCurve_; }
    CInvisibleButton* getWavetableSwitch() const { return wavetableSwitch_; }
    CInvisibleButton* getFreeformSwitch() const { return freeformSwitch_; }
    CModulationSourceDropper* getDropper() const { return dropper_; }
    mod_source_t* getShownSource() const { return shownSource_; }

    // The increment menu's choice of that tag, as a pick from the pop-up makes it.
    void chooseIncrement(int32_t tag);
    // A custom window typed or dragged into the text box; clamped, stored and written back.
    void enterCustomIncrement(const char* text);

private:
    COscillator* oscillator() const;
    CWaveTableProcessor* processor() const;
    void addElement(CControl* control, CModableKnob* modControl, CView* view, int32_t mask);
    // A dial of the skin item for the oscillator parameter, registered with the switch.
    CControl* addDial(const char* key, int32_t parameterIndex, int32_t mask);
    CCustomOptionMenu* addParameterMenu(const char* key, int32_t parameterIndex, const char* const* entries,
                                        int32_t count, int32_t mask);
    void buildFreeformViews();
    void buildResamplerViews();
    void buildIncrementControls();
    // Steps 12 to 15 of switching the oscillator.
    void refreshProcessorControls();
    // The elements of the set last chosen, the switches and the dropper, shown while the page is.
    void showControlSet();
    void setSpeedDialStepping(int32_t sync);
    void invalidateLocked();
    void clearShowCallback();
    static void showEnvelopeSource(mod_source_t* source, void* page);

    CQuorvel* core_ = nullptr;
    int32_t oscillator_ = 0;
    std::vector<Element> elements_;
    int32_t shownSet_ = kMaskFreeform;
    CFreeformPresetInterface freeformPresets_{CFreeformPresetInterface::kFreeform};
    CFreeformPresetInterface resamplerPresets_{CFreeformPresetInterface::kResampler};
    CPresetBrowser* browser_ = nullptr;
    CFreeWaveEditor* waveEditor_ = nullptr;
    CFilterSectionController* splitController_ = nullptr;
    CFreeformWaveDisplay* waveDisplay_ = nullptr;
    CWavetableEnvelopeContainer* envelope_ = nullptr;
    CControl* envStrengthDial_ = nullptr;
    CControl* indexDial_ = nullptr;
    CControl* numWavesDial_ = nullptr;
    CControl* speedDial_ = nullptr;
    CLFOSyncButtonBar* syncButtons_ = nullptr;
    CCustomOptionMenu* seqModeMenu_ = nullptr;
    CCustomOptionMenu* indexModeMenu_ = nullptr;
    CCustomOptionMenu* incrementModeMenu_ = nullptr;
    CCustomOptionMenu* incrementMenu_ = nullptr;
    CSpecialTextEdit* incrementText_ = nullptr;
    CPopupCurveControl* velocityCurve_ = nullptr;
    CInvisibleButton* wavetableSwitch_ = nullptr;
    CInvisibleButton* freeformSwitch_ = nullptr;
    CModulationSourceDropper* dropper_ = nullptr;
    CView* spectralPage_ = nullptr;
    CWavetableSampleOverlay* sampleOverlay_ = nullptr;
    CDynamicTabView* centreTabs_ = nullptr;
    CDynamicTabView* oscillatorTabs_ = nullptr;
    // The source whose show callback this page installed, and where it highlights.
    mod_source_t* shownSource_ = nullptr;
    CRect shownRect_;
    // The wave editor's registrations, for the old oscillator's unregistering.
    std::vector<Ostra::IPluginParameter*> editorParameters_;
};

}  // namespace Merra
