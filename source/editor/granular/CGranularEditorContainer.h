#pragma once

// The granular page: the grain dials, the granular envelope editor with its speed, shape,
// strength, velocity and flip controls, the root note, the envelope's modulation source, a preset
// line for granular envelope presets and a record button that records the grain position into
// the envelope. It edits the oscillator the editor shows. GUI thread.

#include <cstdint>

#include "lib/Merra_CControl.h"
#include "source/editor/CEditorOverlay.h"
#include "source/editor/COscParameterSwitch.h"
#include "source/editor/granular/CGerneralPresetInterface.h"

class CLambdaButton_Bitmap;
class CPresetBrowser;
class COscillator;
class CQuorvel;

namespace Merra {

class CCustomOptionMenu;
class CGranularEnvelopeContainer;
class CMidiKeySelector;
class CMiniSlider;
class CModableKnob;
class CModulationSourceDropper;
class CPopupCurveControl;

class CGranularEditorContainer : public CEditorOverlay, public COscParameterSwitch, public CControlListener {
public:
    static constexpr int32_t kPresetBrowserKind = 7;
    static constexpr int32_t kGranularContentKind = 12;
    static constexpr int32_t kSpeedSteps = 19;
    static constexpr float kSpeedDragRange = 500.0f;
    static constexpr int32_t kParamSpeed = 151;
    static constexpr int32_t kParamShape = 148;
    static constexpr int32_t kParamStrength = 154;
    static constexpr int32_t kParamVelocity = 155;
    static constexpr int32_t kParamFlip = 157;

    CGranularEditorContainer(CFrame* frame, CQuorvel* core);
    ~CGranularEditorContainer() override;

    // The preset folder and the four callables of the preset kind; once, by the constructor.
    void initPresetInterface();
    void switchParameters(int32_t oscIndex);
    using COscParameterSwitch::switchParameters;
    Ostra::IPluginParameter* getOscParameter(int32_t index) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void valueChanged(CControl* /*control*/) override {}
    // Never copied: its controls' callables belong to this page (a container copying its
    // children skips it).
    CView* newCopy() const override { return nullptr; }
    const char* getClassName() const override { return "CGranularEditorContainer"; }
    bool isTypeOf(const char* className) const override;

    int32_t getOscIndex() const { return oscIndex; }
    CGerneralPresetInterface& getPresetInterface() { return presetInterface; }
    CGranularEnvelopeContainer* getEnvelopeEditor() const { return envelopeEditor; }
    CPopupCurveControl* getVelocityCurve() const { return velocityCurve; }
    CPresetBrowser* getPresetBrowser() const { return presetBrowser; }
    CModulationSourceDropper* getEnvelopeSource() const { return envelopeSource; }
    CMidiKeySelector* getRootNote() const { return rootNote; }
    CLambdaButton_Bitmap* getRecordButton() const { return recordButton; }
    CCustomOptionMenu* getSpeedModeMenu() const { return speedModeMenu; }
    CCustomOptionMenu* getShapeMenu() const { return shapeMenu; }
    CMiniSlider* getVelocitySlider() const { return velocitySlider; }
    // The dial bound to a parameter number; null for none.
    CModableKnob* getKnob(int32_t parameterIndex) const;
    CControl* getSpeedDial() const { return speedDial; }

private:
    COscillator* oscillator() const;
    void showRootNote();
    void configureSpeedDial(bool stepped);
    CMouseEventResult onRecordPressed();
    CMessageResult onRecordMessage(const char* message);
    void onSpeedModeChosen(int32_t tag);
    void onRootNoteChanged(int32_t note);

    CQuorvel* core;
    int32_t oscIndex = 0;
    CGerneralPresetInterface presetInterface;
    CGranularEnvelopeContainer* envelopeEditor = nullptr;
    CPopupCurveControl* velocityCurve = nullptr;
    CPresetBrowser* presetBrowser = nullptr;
    CModulationSourceDropper* envelopeSource = nullptr;
    CMidiKeySelector* rootNote = nullptr;
    CLambdaButton_Bitmap* recordButton = nullptr;
    CCustomOptionMenu* speedModeMenu = nullptr;
    CCustomOptionMenu* shapeMenu = nullptr;
    CMiniSlider* velocitySlider = nullptr;
    CControl* speedDial = nullptr;
};

}  // namespace Merra
