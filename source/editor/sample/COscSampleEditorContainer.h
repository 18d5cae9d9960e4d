#pragma once

// The oscillator sample editor: the overlay page over the centre area while an oscillator plays
// samples. A main page (sample start, delay, random offset, key tracking, root shift, crusher and
// the oscillator's filters) and one page per stack layer (transpose, fine tune, volume, pan, root
// shift and four switches), each with its loop display; a two-button selector switches between
// the main page and the selected layer's. A right click saves the tune file of a multisample or
// converts a custom sample into one; samples can be dropped on the page. GUI thread.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CView.h"
#include "source/editor/CEditorOverlay.h"
#include "source/editor/COscParameterSwitch.h"
#include "source/editor/widgets/CModableKnob.h"

class CMultiSample;
class CQuorvel;

namespace Merra {

class CCustomOptionMenu;
class CLoopDisplay;
class CMenuItem;
class COscSampleEditorContainer;
class CScrollViewScrollbar;

// The "Global" button and the selected layer's button at the top of the page.
class CEditorPageSelector : public CView {
public:
    static constexpr double kGlobalWidth = 60.0;

    CEditorPageSelector(const CRect& size, CFrame* frame, CQuorvel* core, COscSampleEditorContainer* page);

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CView* newCopy() const override { return new CEditorPageSelector(*this); }
    const char* getClassName() const override { return "CEditorPageSelector"; }

    // The names of the four layers and the count of pages (1 plus the filled further layers).
    void rebuildPages();
    void setOscillator(int32_t oscillator) { oscillator_ = oscillator; }
    void setSelectedLayer(int32_t layer) { selectedLayer_ = layer; }
    // 0 the main page, 1 the layer's, -1 neither (until the next click).
    int32_t getActiveButton() const { return activeButton_; }
    void setActiveButton(int32_t button) { activeButton_ = button; }
    int32_t getPageCount() const { return pageCount_; }
    const std::string& getPageName(int32_t layer) const { return names_[size_t(layer & 3)]; }
    const CRect& getGlobalButton() const { return globalButton_; }
    const CRect& getLayerButton() const { return layerButton_; }

private:
    CQuorvel* core_;
    COscSampleEditorContainer* page_;  // the owner, not owned
    int32_t oscillator_ = 0;
    int32_t pageCount_ = 1;
    int32_t activeButton_ = 0;
    int32_t selectedLayer_ = 0;
    CRect globalButton_;
    CRect layerButton_;
    std::array<std::string, 4> names_;
    int32_t fontSize_ = 0;
};

// A modable knob that shows and applies the root shift of one sample layer: the hint names the
// shift index under the dial and changes restart held notes at most once per 20 ms.
class CRootShiftDial : public CModableKnob, public CControlListener {
public:
    static constexpr uint32_t kMinIntervalMs = 20;

    CRootShiftDial(const CSkinFile::dialinfo_item_t& item, CFrame* frame, CQuorvel* core, CQuorvelParam* parameter,
                   int32_t layer);
    ~CRootShiftDial() override;

    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    void valueChanged(CControl* control) override;
    void controlBeginEdit(CControl* control) override;
    CView* newCopy() const override { return new CRootShiftDial(*this); }
    const char* getClassName() const override { return "CRootShiftDial"; }

    // The shift index of a normalised value on the layer's multisample; 0 without one.
    int32_t shiftIndexOf(double normalized) const;
    bool layerHoldsSample() const;
    int32_t getLastShiftIndex() const { return lastShiftIndex_; }
    int32_t getLayer() const { return layer_; }
    int32_t getAppliedChanges() const { return appliedChanges_; }

private:
    CMultiSample* layerSample() const;
    int32_t oscillatorOfParameter() const;

    CQuorvel* core_;
    int32_t lastShiftIndex_ = 0;
    int32_t layer_;
    uint32_t lastApplied_ = 0;
    int32_t appliedChanges_ = 0;
};

class COscSampleEditorContainer : public CEditorOverlay, public CControlListener, public COscParameterSwitch {
public:
    static constexpr int32_t kOscillators = 8;
    static constexpr int32_t kLayers = 4;
    static constexpr int32_t kTuneMenuTag = 1;
    static constexpr int32_t kConvertDisabledTag = 0x6C696269;  // 'libi'
    static constexpr int32_t kConversionKind = 1;
    // The oscillator's parameters on the pages.
    static constexpr int32_t kGain = 1, kTranspose = 3, kFineTune = 4, kCrusher = 14, kLPF = 23, kHPF = 24,
                             kSampleStart = 75, kSampleDelay = 76, kRandomOffset = 77, kKeytrack = 78,
                             kRootShift = 79, kCrusherMode = 80, kLayerVolume = 81, kLayerTranspose = 85,
                             kLayerPan = 89, kLayerRootShift = 93, kLayerKeytrack = 97, kLayerRandom = 101,
                             kLayerStartOffset = 105, kLayerDelay = 109, kLayerFine = 113;

    COscSampleEditorContainer(CFrame* frame, CQuorvel* core);
    ~COscSampleEditorContainer() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    // The page visibility rule is applied again when the page shows.
    void setVisible(bool visible) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "COscSampleEditorContainer"; }
    void valueChanged(CControl* /*control*/) override {}

    // Shows that oscillator on every page.
    void switchParameters(int32_t oscillator);
    using COscParameterSwitch::switchParameters;
    Ostra::IPluginParameter* getOscParameter(int32_t index) override;
    // The layer the sample stacker picked.
    void selectStackerSample(int32_t layer);
    // Announces the page's closing ("Notify:HideOverlay").
    void onHideRequest();
    // Main page or the selected layer's, by the page mode, the layer and the oscillator's stack.
    void applyPageVisibility();
    bool isStacked() const;

    void setPageMode(int32_t mode) { pageMode_ = mode; }
    int32_t getPageMode() const { return pageMode_; }
    int32_t getOscillator() const { return oscillator_; }
    int32_t getSelectedLayer(int32_t oscillator) const { return selectedLayer_[size_t(oscillator & 7)]; }
    void setSelectedLayer(int32_t layer) { selectedLayer_[size_t(oscillator_ & 7)] = layer; }
    CEditorPageSelector* getPageSelector() const { return selector_; }
    CViewContainer* getMainPage() const { return mainPage_; }
    CViewContainer* getLayerPage(int32_t layer) const { return layerPages_[size_t(layer & 3)]; }
    CLoopDisplay* getMainDisplay() const { return mainDisplay_; }
    CLoopDisplay* getLayerDisplay(int32_t layer) const { return layerDisplays_[size_t(layer & 3)]; }
    CRootShiftDial* getRootShiftDial(int32_t layer) const { return layer < 0 ? mainShift_ : layerShifts_[size_t(layer & 3)]; }
    CCustomOptionMenu* getTuneMenu() const { return tuneMenu_; }
    CCustomOptionMenu* getImportMenu() const { return importMenu_; }
    const std::string& getSourcePath() const { return sourcePath_; }
    const std::vector<std::string>& getConversionTargets() const { return conversionTargets_; }

    // The tune menu's work: asks first, then writes the first layer's ".tune" file.
    void save_tuning_file();
    // Opens the conversion menu at the point (frame coordinates).
    void open_import_context(const CPoint& where);
    void onImportChosen(CMenuItem* item);
    enum class ConversionResult { kWritten, kFailed, kAsking };
    // "<source title>.qvms" into the folder: written, failed (nothing written, the hint says
    // why) or waiting for the answer about the existing file.
    ConversionResult convertToMultisample(const std::string& folder);

private:
    // The source path becomes the new file's on success; false (the hint says why) otherwise.
    bool writeMultisample(const std::string& path);
    // Refreshes the library and assigns the source path (converted or not) to the layer.
    void finishImport();
    CViewContainer* buildPage(bool main, int32_t layer);
    void addKnob(CViewContainer* page, const CSkinFile::dialinfo_item_t& item, int32_t index, bool centreSnap,
                 int32_t steps);
    CMultiSample* firstLayerSample() const;

    CQuorvel* core_;
    int32_t pageMode_ = 0;
    std::array<int32_t, kOscillators> selectedLayer_{};
    int32_t oscillator_ = 0;
    CLoopDisplay* mainDisplay_ = nullptr;
    std::array<CLoopDisplay*, kLayers> layerDisplays_{};
    CViewContainer* mainPage_ = nullptr;
    std::array<CViewContainer*, kLayers> layerPages_{};
    CEditorPageSelector* selector_ = nullptr;
    CRootShiftDial* mainShift_ = nullptr;
    std::array<CRootShiftDial*, kLayers> layerShifts_{};
    CCustomOptionMenu* tuneMenu_ = nullptr;
    std::vector<std::string> conversionTargets_;
    std::string sourcePath_;
    CCustomOptionMenu* importMenu_ = nullptr;  // owned, made on first use
};

}  // namespace Merra

// Builds the page over the frame (the caller adds it); hidden unless visible, showing that
// oscillator.
Merra::COscSampleEditorContainer* CreateOscSampleEditor(CQuorvel* core, Merra::CViewContainer* container, bool visible,
                                                        int32_t oscillator);
