/*
 * Builds the display area of one oscillator and fans later changes out to the views it holds. The
 * constructor reads positions and colours from the skin, looks up engine parameters by number and
 * adds the child views. After that, control arrives through two calls: one passes the sound
 * browser on to the views that load sounds, the other refreshes the scope and switches visibility
 * for a new generator mode. Either the engine core or the skin may be null, in which case lookups
 * fall back to null parameters, empty rectangles and default fonts.
 */
#include "source/editor/osc/COscDisplayContainer.h"

#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CTextLabel.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/osc/CGUIOscSampleStacker.h"
#include "source/editor/osc/COscFilterSlider.h"
#include "source/editor/osc/COscScopeDisplay.h"
#include "source/editor/osc/CWaveTableBrowser.h"
#include "source/editor/widgets/Merra_TextEditModable.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/OscillatorKinds.h"

namespace Merra {

namespace {

// Module kind and parameter numbers as handed to getModuleParameter; they have to agree with the
// engine's own numbering, since nothing here checks them.
constexpr int32_t kOscillatorKind = 3;
constexpr int32_t kParamGain = 1;
constexpr int32_t kParamStartPhase = 5;
constexpr int32_t kParamInvert = 6;
constexpr int32_t kParamLowPass = 23;
constexpr int32_t kParamHighPass = 24;
constexpr int32_t kParamSampleKeytrack = 78;
constexpr int32_t kParamMicrofade = 117;
using OscillatorKinds::kSamplePlayer;
using OscillatorKinds::kTableGenerator;

}  // namespace

COscDisplayContainer::COscDisplayContainer(const CRect& rect, CFrame* frame, CQuorvel* core, int32_t oscillator)
    : CViewContainer(rect, frame), core_(core), oscillator_(oscillator)
{
    setTransparency(true);
    osc_ = core ? core->getOscillator(oscillator) : nullptr;
    CSkinFile* skin = getSkinFile();
    // Yields null without a core, so the views below are still built, only with no parameter
    // behind them.
    auto parameter = [&](int32_t number) { return core ? core->getModuleParameter(kOscillatorKind, oscillator, number) : nullptr; };
    auto rectOf = [skin](const char* key) { return skin ? skin->getRect(key) : CRect(); };

    scope_ = new COscScopeDisplay(rectOf("osc.display.scope.pos"), frame, core, oscillator);
    addView(scope_);
    filterSlider_ =
        new COscFilterSlider(rectOf("osc.display.filter.pos"), frame, parameter(kParamLowPass), parameter(kParamHighPass));

    phaseLabel_ = addLabel("osc.display.label.va_phase", "PHASE:", true);
    phaseField_ = addValueField("osc.display.value.va_phase", kParamStartPhase, "random", true);
    addLabel("osc.display.label.keytrack", "KTRK:", true);
    keyTrackField_ = addValueField("osc.display.value.keytrack", kParamSampleKeytrack, "100%", true);
    addLabel("osc.display.label.gain", "GAIN:", false);
    gainField_ = addValueField("osc.display.value.gain", kParamGain, "0.00dB", false);
    addLabel("osc.display.label.microfade", "mFADE:", false);
    microFadeField_ = addValueField("osc.display.value.microfade", kParamMicrofade, "0.00ms", false);

    invertButton_ = new CInvertButton(rectOf("osc.display.value.invert.pos"), frame, parameter(kParamInvert));
    invertButton_->invertColour = skin && skin->hasKey("osc.display.value.invert.color")
                                      ? skin->getColor("osc.display.value.invert.color")
                                      : CColor(255, 255, 255, 255);
    addView(invertButton_);

    // The stacker shares the scope's rectangle and lies over it.
    stacker_ = new CGUIOscSampleStacker(rectOf("osc.display.scope.pos"), frame, core, oscillator, scope_);
    waveTableBrowser_ = createDisplayWaveTableBrowser(frame, core, oscillator);
    // The factory may return null, which is why this pointer is tested here and again in
    // setSoundBrowser.
    if (waveTableBrowser_)
        addView(waveTableBrowser_);
    // The slider was created early but is added only now, after the scope, the fields and the
    // browser; the stacker follows as the last child. Changing the order of the addView calls
    // changes how the overlapping views stack.
    addView(filterSlider_);
    addView(stacker_);
}

CTextLabel* COscDisplayContainer::addLabel(const char* key, const char* text, bool leftAligned)
{
    CSkinFile* skin = getSkinFile();
    auto* label = new CTextLabel(skin ? skin->getRect(key, ".pos") : CRect(), text, nullptr, 0);
    const CSkinFile::font_item_t font = skin ? skin->getFont(key, ".font") : CSkinFile::font_item_t{};
    // The skin's font size is cut to a whole number, so 11.5 becomes 11.
    label->setFont(&kFontOswald, int32_t(font.size));
    label->setFontColor(font.color);
    label->setTextFace(font.face);
    label->setTransparency(true);
    if (leftAligned)
        label->setHoriAlign(kLeftText);
    addView(label);
    return label;
}

Merra_TextEditModable* COscDisplayContainer::addValueField(const char* key, int32_t number, const char* text,
                                                           bool phaseSnap)
{
    CSkinFile* skin = getSkinFile();
    const CSkinFile::textbox_item_t item = skin ? skin->getTextBox(key) : CSkinFile::textbox_item_t{};
    auto* field = new Merra_TextEditModable(item.pos, 0, text, nullptr, 0, nullptr);
    // Without a core or a matching parameter the field stays unattached and keeps the placeholder
    // text it was built with.
    if (Ostra::IPluginParameter* p = core_ ? core_->getModuleParameter(kOscillatorKind, oscillator_, number) : nullptr)
        field->setParameter(p);
    field->setTransparency(true);
    field->setFont(&kFontOswald, int32_t(item.font.size));
    field->setFontColor(item.font.color);
    field->setTextFace(item.font.face);
    field->setDragEnabled(true);
    field->setShowModulatedText(Merra_TextEditModable::kShowModulatedText);
    field->setSnapEnabled(true);
    // Snapping is on for each field, but only the phase and key-track fields get this resting
    // point; gain and microfade keep the widget's own snap value and width.
    if (phaseSnap) {
        field->setSnapValue(kPhaseSnap);
        field->setSnapWidth(kPhaseSnapWidth);
    }
    addView(field);
    return field;
}

void COscDisplayContainer::setSoundBrowser(CSoundBrowserContainer* browser)
{
    soundBrowser_ = browser;
    if (waveTableBrowser_)
        waveTableBrowser_->setSoundBrowser(browser);
    if (stacker_)
        stacker_->setSoundBrowserContainer(browser);
}

void COscDisplayContainer::setGeneratorMode(int32_t mode)
{
    generatorMode_ = mode;
    if (scope_) {
        // The markers are read again before the wave is rebuilt. The mode itself is not passed to
        // the scope.
        scope_->readMarkers();
        scope_->updateWave();
    }
    // The key-track label and field are left out on purpose of this list, so they stay visible in
    // each mode.
    for (CView* view : {static_cast<CView*>(phaseLabel_), static_cast<CView*>(phaseField_)})
        if (view)
            view->setVisible(mode == kTableGenerator);
    if (stacker_)
        stacker_->setVisible(mode == kSamplePlayer);
    setDirty(true);
}

}  // namespace Merra
