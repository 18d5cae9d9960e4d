/*
 * Builds and runs the page of one oscillator. The constructor makes the controls from skin keys,
 * binds them to host parameters found by name, and sorts the mode-dependent ones into one list per
 * generator mode. Sample and mode messages reach notify, which compares the oscillator's mode with
 * the one shown and lets switchMode swap lists, background and label style. Changes in the rate
 * and FM mode menus arrive through valueChanged and reshape the rate dial or the two shape menus.
 * The sync-envelope source holds a raw pointer to the page, so that link has to be cut before the
 * page goes.
 */
#include "source/editor/osc/COscContainer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "CORE/CResult.h"
#include "CORE/PathUtils.h"
#include "Controls/Merra_AnimKnob.h"
#include "Controls/Merra_CDragContainer.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_HostRegionDrag.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CFrameHack.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/osc/CAMFMShapeHandler.h"
#include "source/editor/osc/OscMenus.h"
#include "source/content/soundbrowser/CSoundBrowserContainer.h"
#include "source/editor/osc/COscDisplayContainer.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/editor/widgets/CMiniSlider.h"
#include "source/editor/widgets/CPopupCurveControl.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorKinds.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/skin/SkinViewFactories.h"

namespace Merra {

namespace {

// The module kind handed to getModuleParameter together with the oscillator's number and the
// parameter's number.
constexpr int32_t kOscillatorKind = 3;
// Negative list numbers put a control in no mode list. With this value it stays out for good, so
// switchMode never hides it; the constructor passes -2 for controls it sorts into the lists by
// hand further down.
constexpr int32_t kAllModes = -1;
using OscillatorKinds::kGranular;
using OscillatorKinds::kLoadGranular;
using OscillatorKinds::kLoadSample;
using OscillatorKinds::kSamplePlayer;
using OscillatorKinds::kTableGenerator;
constexpr int32_t kDisplayStyle = 1024;
constexpr int32_t kShapeMenuOption = 6;
constexpr int32_t kLoadGuitar = 4;
constexpr float kCentre = 0.5f;

const char* const kXCiteModes[] = {"XCITE SIDE\nX-SIDE", "XCITE MID\nX-MID"};
const char* const kFormantModes[] = {"FORMANT-FADE\nFORMANT F", "FORMANT-CUT\nFORMANT C", "FORMANT-X FADE\nFORMANT X",
                                     "FORMANT-X FADE2\nFORMANT X2"};
const char* const kCrusherModes[] = {"BITS", "RATE", "BOTH"};
const char* const kSyncModes[] = {"WINDOWED SYNC PURE\nWSYNC-PURE", "WINDOWED SYNC ADD\nWSYNC-ADD",
                                  "SYNC PURE\nSYNC-PURE", "SYNC ADD\nSYNC-ADD"};
// The order matters: entries 1 and 2, the two table cut modes, are switched on and off by position
// in the constructor and in updateFMControls, and fillShapeMenu tests for the same two numbers.
const char* const kFMModes[] = {"FM continous(alias)\nFM", "FM table cut(alias-free)\nFMTBL",
                                "FM table cut windowed\nFMTBLW", "FM Oversampled (!high CPU)\nFM-OVER"};
// A name's position becomes its menu tag. The twelve names take tags 0 to 11, and
// kFirstOscillatorShape (12) starts the oscillator entries right after them, so a name added here
// must move that constant too.
const char* const kShapeNames[] = {"Sine",    "Tri",        "Ramp Up", "Ramp Down", "Sqr",  "Noise Step",
                                   "Noise Smth", "AbsDblSine", "Trapeze", "Cus1",      "Cus2", "Cus3"};
// These two must match the positions of "Noise Step" and "Noise Smth" in kShapeNames, because
// fillShapeMenu compares them with the loop index.
constexpr int32_t kNoiseStepTag = 5;
constexpr int32_t kNoiseSmoothTag = 6;

// Takes the array by reference, so the count follows the table and a plain pointer does not
// compile.
template <size_t N>
constexpr int32_t countOf(const char* const (&)[N])
{
    return int32_t(N);
}

// What switchMode needs for one generator mode: the skin key of the page background, the message
// for the frame and the text style of the label layer.
struct ModeRecord {
    const char* background;
    const char* message;
    int32_t labelStyle;
};
// Indexed directly by the generator mode, so the rows must keep the order of the mode numbers and
// match kNumGeneratorModes. Sample and granular send the same message; a receiver that must tell
// them apart has to ask the oscillator for its mode.
const ModeRecord kModeRecords[3] = {
    {"osc.bitmap_path_osc", Notify::OSCModeChangedToWT, 1},
    {"osc.bitmap_path_sample", Notify::OSCModeChangedToSample, 2},
    {"osc.bitmap_path_granular", Notify::OSCModeChangedToSample, 8},
};

// Searches the parameter table for the unformatted id, with the placeholder still in it: "Volume"
// is looked up as "OSC_%2i_Volume". One lookup therefore serves all oscillators, and the
// oscillator's number comes in only later, in parameter(). Returns -1 when no row matches; rows
// without an id are skipped.
int32_t oscillatorParameterNumber(const char* suffix)
{
    const std::string id = std::string("OSC_%2i_") + suffix;
    for (int32_t i = 0; i < kNumOscillatorParameters; ++i)
        if (OscillatorParameterTable[i].idFormat && id == OscillatorParameterTable[i].idFormat)
            return i;
    return -1;
}

// Copies the skin's text settings to a menu. With displayStyle false the menu keeps the style it
// was made with, as the two shape menus do.
void styleMenu(CCustomOptionMenu* menu, const CSkinFile::textbox_item_t& item, bool displayStyle)
{
    menu->setTransparency(true);
    menu->setFont(&standardFont, int32_t(item.font.size));
    menu->setFontColor(item.font.color);
    menu->setTextFace(item.font.face);
    if (displayStyle)
        menu->setStyle(kDisplayStyle);
}

// A tab view (the voicing switch) only as a whole: its pages keep the visibility its selection
// gave them.
void showModeView(CView* view, bool visible)
{
    if (auto* tabs = dynamic_cast<CDynamicTabView*>(view))
        tabs->setVisibleRecursive(visible, false);
    else
        view->setVisible(visible);
}

}  // namespace

// Order counts in here. The shape menus start empty and are filled at the very end, when both
// exist and have their item handler; the rate steps are also set there, because the rate dial is
// made after the rate mode menu. Without a skin the menus are not made and their members stay
// null, which the later steps check for.
COscContainer::COscContainer(const CRect& rect, CFrame* frame, int32_t oscillator, CQuorvel* core)
    : CViewContainer(rect, frame), core_(core), oscillator_(oscillator)
{
    CSkinFile* skin = getSkinFile();
    if (skin)
        setBackground(skin->getBitmap("osc.bitmap_path_osc"));
    labels_ = createLabelLayerFromSkin("osc.lables", this);

    display_ = new COscDisplayContainer(skin ? skin->getRect("osc.display.pos") : CRect(), frame, core, oscillator);
    addView(display_);
    rows_.push_back(display_);

    // The cast gives null when no dial was made or it is of another type; the extra settings are
    // then left out and the page is still built.
    if (auto* level = dynamic_cast<Merra_AnimKnob*>(addDial("osc.dials.level", "Volume", "Pan", kAllModes).dial)) {
        level->setSnapValue(kCentre);
        level->setSnapEnabled(true);
    }
    if (auto* transpose = dynamic_cast<Merra_AnimKnob*>(addDial("osc.dials.transpose", "Transpose", nullptr, kAllModes).dial)) {
        transpose->setSnapValue(kCentre);
        transpose->setSnapEnabled(true);
        transpose->setStepped(true);
        // 97 stops leave 96 intervals, so the fine wheel increment of 1/96 moves exactly one stop
        // and the normal one of 0.125 moves 12. The snap value 0.5 falls on stop 48, the middle
        // one.
        transpose->setStepCount(97);
        transpose->setDragRange(300);
        transpose->setWheelInc(0.125f);
        transpose->setFineWheelInc(1.0f / 96.0f);
    }
    if (auto* fine = dynamic_cast<Merra_AnimKnob*>(addDial("osc.dials.fine", "FineTune", "RandomPitch", kAllModes).dial)) {
        fine->setSnapValue(kCentre);
        fine->setSnapEnabled(true);
        fine->setFineFactor(100);
    }
    addDial("osc.dials.noisemix", "Noise", "NoiseColor", kAllModes);

    if (skin) {
        const CSkinFile::textbox_item_t item = skin->getTextBox("osc.pldn.noisemode");
        auto* noise = new CNoiseContext(item.pos, frame);
        styleMenu(noise, item, true);
        noise->setOscillator(core, oscillator);
        noise->setParameter(parameter("NoiseType"));
        noise->prepare();
        noise->updateFromParameter(parameter("NoiseType"));
        addView(noise);
        rows_.push_back(noise);
    }
    auto* noiseRate = new CMiniSlider("osc.slider.noiserate", frame, nullptr, CMiniSlider::kFromLeft,
                                      parameter("NoiseRate"));
    addView(noiseRate);
    rows_.push_back(noiseRate);

    // From here on -2 keeps the controls out of the lists for now; the loops near the end of the
    // constructor add them in the order the modes need.
    CCustomOptionMenu* xcite = addMenu("osc.pldn.xcitemode", "XCiteMode", kXCiteModes, countOf(kXCiteModes), true, -2);
    const modable_knob_result_t xciteDial = addDial("osc.dials.xcite", "XCite", nullptr, -2);
    if (auto* k = dynamic_cast<Merra_AnimKnob*>(xciteDial.dial)) {
        k->setSnapValue(kCentre);
        k->setSnapEnabled(true);
    }
    CCustomOptionMenu* formant =
        addMenu("osc.pldn.formantmode", "FormantMode", kFormantModes, countOf(kFormantModes), true, -2);
    const modable_knob_result_t formantDial = addDial("osc.dials.formant", "Formant", nullptr, -2);
    if (auto* k = dynamic_cast<Merra_AnimKnob*>(formantDial.dial)) {
        k->setSnapValue(kCentre);
        k->setSnapEnabled(true);
    }
    CCustomOptionMenu* crusher =
        addMenu("osc.pldn.crushermode", "CrusheRMode", kCrusherModes, countOf(kCrusherModes), true, -2);
    const modable_knob_result_t crusherDial = addDial("osc.dials.crusher", "Crusher", nullptr, -2);
    CCustomOptionMenu* sync = addMenu("osc.pldn.syncmode", "SyncBase", kSyncModes, countOf(kSyncModes), true, -2);
    auto* syncLength = new CMiniSlider("osc.slider.syncenvamount", frame, nullptr, CMiniSlider::kFromLeft,
                                       parameter("SyncEnvLength"));
    addView(syncLength);
    rows_.push_back(syncLength);
    auto* syncCurve = new CPopupCurveControl("osc.curve.syncenvcurve", frame);
    syncCurve->setTitle("CURVE");
    syncCurve->setParameter(parameter("SyncEnvCurve"));
    addView(syncCurve);
    rows_.push_back(syncCurve);
    const modable_knob_result_t syncDial = addDial("osc.dials.sync", "Sync", "SyncEnvAmount", -2);

    const modable_knob_result_t sampleStart = addDial("osc.dials.samplestart", "SampleStart", nullptr, -2);
    const modable_knob_result_t sampleRandom = addDial("osc.dials.samplerandom", "SampleRandomOffset", nullptr, -2);
    const modable_knob_result_t sampleDelay = addDial("osc.dials.sampledelay", "SampleDelay", nullptr, -2);
    CCustomOptionMenu* sampleCrusher =
        addMenu("osc.pldn.samplecrushermode", "SampleCrusheRMode", kCrusherModes, countOf(kCrusherModes), true, -2);
    const modable_knob_result_t sampleCrusherDial = addDial("osc.dials.samplecrusher", "Crusher", nullptr, -2);

    const modable_knob_result_t grainSize = addDial("osc.dials.grain_size", "GrainSize", nullptr, -2);
    const modable_knob_result_t grainDensity = addDial("osc.dials.grain_density", "GrainDensity", nullptr, -2);
    const modable_knob_result_t grainSome = addDial("osc.dials.grain_some", "GrainRndPos", nullptr, -2);
    // A second menu and dial with the same skin keys and parameters as the sample ones. Each pair
    // belongs to one mode's list, so switchMode leaves only one of them showing.
    CCustomOptionMenu* granularCrusher =
        addMenu("osc.pldn.samplecrushermode", "SampleCrusheRMode", kCrusherModes, countOf(kCrusherModes), true, -2);
    const modable_knob_result_t granularCrusherDial = addDial("osc.dials.samplecrusher", "Crusher", nullptr, -2);

    // Two FM mode menus share one skin key, one parameter and one tag, but differ in their
    // entries: the table menu's entries 1 and 2 follow the chosen FM shape, while the sample menu
    // has them disabled for good. Granular mode has neither in its list.
    tableFMModeMenu_ = addMenu("osc.pldn.fmammode", "FMMode", kFMModes, countOf(kFMModes), false, -2);
    if (tableFMModeMenu_) {
        tableFMModeMenu_->setListener(this);
        tableFMModeMenu_->setTag(kFMModeTag);
    }
    sampleFMModeMenu_ = addMenu("osc.pldn.fmammode", "FMMode", kFMModes, countOf(kFMModes), false, -2);
    if (sampleFMModeMenu_) {
        sampleFMModeMenu_->setListener(this);
        sampleFMModeMenu_->setTag(kFMModeTag);
        for (int32_t i : {1, 2})
            if (CMenuItem* entry = sampleFMModeMenu_->getEntry(i))
                entry->setEnabled(false);
    }

    if (skin) {
        const CSkinFile::textbox_item_t item = skin->getTextBox("osc.pldn.fmshape");
        // Made without entries, since the list depends on the FM mode and on the other
        // oscillators; fillShapeMenu supplies it and refills it later.
        auto* fmShape = new CCustomOptionMenuModable_using_tag(item.pos, frame, parameter("FMShape"), nullptr, 0);
        styleMenu(fmShape, item, false);
        fmShape->setOptionInt(kShapeMenuOption);
        addView(fmShape);
        rows_.push_back(fmShape);
        fmShapeMenu_ = fmShape;
    }
    addDial("osc.dials.fmamount", "FMAmnt", nullptr, kAllModes);
    if (skin) {
        const CSkinFile::textbox_item_t item = skin->getTextBox("osc.pldn.fmamratemode");
        rateModeMenu_ = new CRateModeContext(item.pos, frame);
        styleMenu(rateModeMenu_, item, true);
        rateModeMenu_->setOscillator(core, oscillator);
        rateModeMenu_->setParameter(parameter("FMAMRateMode"));
        rateModeMenu_->prepare();
        rateModeMenu_->updateFromParameter(parameter("FMAMRateMode"));
        rateModeMenu_->setListener(this);
        rateModeMenu_->setTag(kRateTag);
        addView(rateModeMenu_);
        rows_.push_back(rateModeMenu_);
    }
    rateDial_ = addDial("osc.dials.fmamrate", "FMAMRate", nullptr, kAllModes).dial;
    if (skin) {
        const CSkinFile::textbox_item_t item = skin->getTextBox("osc.pldn.amshape");
        auto* amShape = new CCustomOptionMenuModable(item.pos, frame, parameter("AMShape"), nullptr, 0);
        styleMenu(amShape, item, false);
        amShape->setOptionInt(kShapeMenuOption);
        addView(amShape);
        rows_.push_back(amShape);
        amShapeMenu_ = amShape;
    }
    addDial("osc.dials.amamount", "AMAmnt", nullptr, kAllModes);

    // The menus get only a raw pointer to the handler; the page owns it and must keep it alive
    // while a pop-up can still draw.
    shapeHandler_ = std::make_unique<CAMFMShapeHandler>(core);
    for (CCustomOptionMenu* menu : {fmShapeMenu_, amShapeMenu_})
        if (menu)
            menu->setItemHandler(shapeHandler_.get());

    // The lists in the order the modes show them.
    for (CView* v : {static_cast<CView*>(xcite), static_cast<CView*>(formant), formantDial.view,
                     crusherDial.view, static_cast<CView*>(crusher), syncDial.view,
                     static_cast<CView*>(sync), static_cast<CView*>(syncLength), static_cast<CView*>(syncCurve),
                     xciteDial.view, static_cast<CView*>(tableFMModeMenu_)})
        addToList(kTableGenerator, v);
    for (CView* v : {sampleStart.view, sampleRandom.view,
                     sampleDelay.view, sampleCrusherDial.view,
                     static_cast<CView*>(sampleCrusher), static_cast<CView*>(sampleFMModeMenu_)})
        addToList(kSamplePlayer, v);
    for (CView* v : {grainSize.view, grainDensity.view, grainSome.view,
                     granularCrusherDial.view, static_cast<CView*>(granularCrusher)})
        addToList(kGranular, v);

    // The first look is set by hand here, as the rate dial and both shape menus now exist. Without
    // a rate mode menu the dial counts as mode 0, which has no steps.
    setRateSteps(rateModeMenu_ ? rateModeMenu_->getCurrentValue() : 0);
    const int32_t fmMode = listParameterIndex(parameter("FMMode"));
    fillShapeMenu(fmShapeMenu_, fmMode, true);
    fillShapeMenu(amShapeMenu_, fmMode, false);
}

// The source outlives this page's pointer unless the callback is taken back first.
COscContainer::~COscContainer()
{
    clearShowCallback();
    // An open shape pop-up draws through the handler, which goes before the menus do.
    for (CCustomOptionMenu* menu : {fmShapeMenu_, amShapeMenu_})
        if (menu)
            menu->closePopup();
}

// Returns null when there is no core or the name is not in the table, so a misspelt suffix shows
// up as a control without a parameter, not as an error.
Ostra::IPluginParameter* COscContainer::parameter(const char* suffix) const
{
    const int32_t number = oscillatorParameterNumber(suffix);
    if (!core_ || number < 0)
        return nullptr;
    return core_->getModuleParameter(kOscillatorKind, oscillator_, number);
}

// Makes a dial for one parameter or, with a second suffix, for two, as with "Volume" and "Pan". A
// dial without a view is not entered in rows_, and addToList ignores it as well, so callers may
// pass the result on unchecked.
modable_knob_result_t COscContainer::addDial(const char* key, const char* first, const char* second, int32_t list)
{
    Ostra::IPluginParameter* p = parameter(first);
    Ostra::IPluginParameter* q = second ? parameter(second) : nullptr;
    const modable_knob_result_t made = createModableKnobFromSkin(this, key, core_, p, q, nullptr);
    if (made.view)
        rows_.push_back(made.view);
    if (list >= 0)
        addToList(list, made.view);
    return made;
}

// Returns null without a skin. The entries and their count go to the menu as they are, so the
// count must match the array; callers use countOf for that.
CCustomOptionMenu* COscContainer::addMenu(const char* key, const char* suffix, const char* const* entries,
                                          int32_t count, bool displayStyle, int32_t list)
{
    CSkinFile* skin = getSkinFile();
    if (!skin)
        return nullptr;
    const CSkinFile::textbox_item_t item = skin->getTextBox(key);
    auto* menu = new CCustomOptionMenuModable(item.pos, getFrame(), parameter(suffix), entries, count);
    styleMenu(menu, item, displayStyle);
    addView(menu);
    rows_.push_back(menu);
    if (list >= 0)
        addToList(list, menu);
    return menu;
}

// Drops null views and list numbers out of range, so controls that were not made simply do not
// appear in a mode.
void COscContainer::addToList(int32_t list, CView* view)
{
    if (view && list >= 0 && list < kNumGeneratorModes)
        lists_[list].push_back(view);
}

// Enters the view in all the lists, so whichever mode comes next shows it. It bypasses addToList
// and its null check, so the view must not be null: showModeView calls straight through it. A
// second call would leave the earlier view in the lists.
void COscContainer::setVoicingSwitch(CView* view)
{
    voicing_ = view;
    for (std::vector<CView*>& list : lists_)
        list.push_back(view);
}

// Fits the rate dial to the rate mode. Mode 0 gives 0 steps and a continuous dial; modes 1, 2 and
// 3 give 17, 49 and 5 stops, and other values give 8. The step count is left alone in the
// continuous case.
void COscContainer::setRateSteps(int32_t rateMode)
{
    auto* knob = dynamic_cast<Merra_AnimKnob*>(rateDial_);
    if (!knob)
        return;
    int32_t steps = 8;
    switch (rateMode) {
    case 0:
        steps = 0;
        break;
    case 1:
        steps = 17;
        break;
    case 2:
        steps = 49;
        break;
    case 3:
        steps = 5;
        break;
    default:
        break;
    }
    knob->setStepped(steps > 0);
    if (steps > 0)
        knob->setStepCount(steps);
}

// Brings the FM mode menu and both shape menus in line with the current parameters. A shape below
// 12 is a waveform; above that it is another oscillator, for which the table cut modes are
// disabled and the mode counts as 0. With shape 13 and FM mode 2, for example, entries 1 and 2 go
// grey and the noise shapes stay selectable.
void COscContainer::updateFMControls()
{
    int32_t mode = listParameterIndex(parameter("FMMode"));
    const int32_t shape = listParameterIndex(parameter("FMShape"));
    const bool waveform = shape < kFirstOscillatorShape;
    if (!waveform)
        mode = 0;
    if (tableFMModeMenu_)
        for (int32_t i : {1, 2})
            if (CMenuItem* entry = tableFMModeMenu_->getEntry(i))
                entry->setEnabled(waveform);
    fillShapeMenu(fmShapeMenu_, mode, true);
    fillShapeMenu(amShapeMenu_, mode, false);
}

// Rebuilds a shape menu from scratch: the twelve waveforms and, for FM only, the oscillators that
// can modulate this one. Callers run it again when the FM mode, the generator mode or the set of
// modulators changes, as the entries are not updated in place.
void COscContainer::fillShapeMenu(CCustomOptionMenu* menu, int32_t fmMode, bool fm)
{
    if (!menu)
        return;
    COscillator* self = core_ ? core_->getOscillator(oscillator_) : nullptr;
    // The sample player counts as FM mode 0 whatever the parameter says, so its noise shapes are
    // not disabled.
    if (self && self->generatorMode == kSamplePlayer)
        fmMode = 0;
    const bool noiseOff = fmMode == 1 || fmMode == 2;
    menu->removeAllEntries();
    for (int32_t tag = 0; tag < countOf(kShapeNames); ++tag) {
        CMenuItem* item = menu->addEntry(kShapeNames[tag]);
        item->setTag(tag);
        if (noiseOff && (tag == kNoiseStepTag || tag == kNoiseSmoothTag))
            item->setEnabled(false);
    }
    CModuleKeeper* keeper = core_ ? core_->getModuleKeeper() : nullptr;
    if (fm && self && keeper) {
        std::vector<CBasicModule*> active;
        keeper->getActiveModules(kModuleOscillator, active);
        for (CBasicModule* module : active) {
            // The cast is unchecked and relies on the keeper returning nothing but oscillators for
            // this module type.
            auto* candidate = static_cast<COscillator*>(module);
            // linkModulatorFromGui decides whether the candidate may modulate this oscillator;
            // refused ones are left out entirely, not shown disabled.
            if (!candidate || !self->linkModulatorFromGui(candidate))
                continue;
            char title[32];
            std::snprintf(title, sizeof(title), "FM Osc %d", candidate->getIndex() + 1);
            CMenuItem* item = menu->addEntry(title);
            // The title counts from 1 and the tag from 12: the oscillator with index 2 appears as
            // "FM Osc 3" with tag 14. updateFMControls relies on this offset to tell oscillators
            // from waveforms.
            item->setTag(candidate->getIndex() + kFirstOscillatorShape);
            if (noiseOff)
                item->setEnabled(false);
        }
    }
    // Removing the entries lost the menu's link to the current value, so it is read from the
    // parameter again once the new list is complete.
    menu->updateFromParameter(menu->getParameter());
}

// Tells the menus apart by tag, not by pointer, so both FM mode menus take the same path. Controls
// with other tags are ignored.
void COscContainer::valueChanged(CControl* control)
{
    if (!control)
        return;
    if (control->getTag() == kRateTag)
        setRateSteps(listParameterIndex(control->getParameter()));
    else if (control->getTag() == kFMModeTag)
        updateFMControls();
}

// Switches even if the mode is already the shown one, unlike notify. A missing oscillator or a
// mode out of range falls back to mode 0.
void COscContainer::showGeneratorMode()
{
    COscillator* osc = core_ ? core_->getOscillator(oscillator_) : nullptr;
    const int32_t mode = osc && osc->generatorMode >= 0 && osc->generatorMode < kNumGeneratorModes ? osc->generatorMode : 0;
    switchMode(mode, false);
}

// The mode must lie between 0 and kNumGeneratorModes - 1, as it indexes the lists and the records
// unchecked; both callers see to that.
void COscContainer::switchMode(int32_t mode, bool tell)
{
    // Set before the frame is told: should the message come back to this page, notify finds the
    // mode already shown and does not switch a second time.
    shownMode_ = mode;
    // Hiding runs first, so a view in several lists (the voicing switch) ends visible.
    for (int32_t m = 0; m < kNumGeneratorModes; ++m)
        if (m != mode)
            for (CView* view : lists_[m])
                showModeView(view, false);
    for (CView* view : lists_[mode])
        showModeView(view, true);
    if (CSkinFile* skin = getSkinFile())
        setBackground(skin->getBitmap(kModeRecords[mode].background));
    if (labels_)
        labels_->setTextStyle(kModeRecords[mode].labelStyle);
    setDirty(true);
    // Sent only after the controls, background and labels have changed, so receivers find the page
    // in its new mode; the display gets the mode last.
    if (CFrame* frame = getFrame(); frame && tell)
        frame->notify(this, kModeRecords[mode].message);
    if (display_)
        display_->setGeneratorMode(mode);
}

CMessageResult COscContainer::notify(CBaseObject* sender, const char* message)
{
    // Messages are compared by address, not by text, so senders must pass the Notify constants
    // themselves; an equal string from elsewhere would not match.
    if (message == Notify::OscSampleChanged || message == Notify::PresetChanged ||
        message == Notify::OSCModeChangedToSample || message == Notify::OSCModeChangedToWT) {
        COscillator* osc = core_ ? core_->getOscillator(oscillator_) : nullptr;
        int32_t mode = osc ? osc->generatorMode : 0;
        if (mode < 0 || mode >= kNumGeneratorModes)
            mode = 0;
        // Only a real change of mode rebuilds the page and tells the frame. The FM controls are
        // refreshed either way, since a new preset can change the FM shape or mode while the
        // generator mode stays the same.
        if (mode != shownMode_)
            switchMode(mode, true);
        updateFMControls();
    } else if (message == Notify::OSCExternalFMChanged) {
        updateFMControls();
    } else if (message == Notify::EditorWillBeClosed) {
        clearShowCallback();
    }
    return CViewContainer::notify(sender, message);
}

// The attached view is hidden together with the page but not shown again with it; whoever attached
// it has to do that.
void COscContainer::setVisible(bool visible)
{
    setVisibleRecursive(visible, true);
    if (!visible && attached_)
        attached_->setVisible(false);
}

// Loads the first dropped item if its extension is one the oscillator takes; anything else goes on
// to the container. The item may be a plain path or a host region, which names a file plus a start
// and an end.
bool COscContainer::onDrop(CDragContainer* drag, const CPoint& where)
{
    if (!drag)
        return false;
    std::string path = drag->getItemText(0);
    int32_t start = -1, end = -1;
    std::string regionFile;
    if (parseHostRegionDrag(path.c_str(), regionFile, &start, &end)) {
        path = regionFile;
    } else {
        // The parser may have written to these before giving up, so they go back to -1 for a plain
        // file, which has no region.
        start = -1;
        end = -1;
    }
    if (!path.empty() && Core::has_extension(path.c_str(), "wav|aiff|aif|qvms|gtr")) {
        // The page shows only while its tab is selected: its oscillator is the active one.
        COscillator* osc = core_ ? core_->getOscillator(oscillator_) : nullptr;
        // The extension decides before the mode: a gtr file loads as kLoadGuitar even in granular
        // mode. Other files load as granular only if the oscillator is already granular; in table
        // mode a dropped wav therefore uses kLoadSample.
        int32_t kind = kLoadSample;
        if (Core::has_extension(path.c_str(), "gtr"))
            kind = kLoadGuitar;
        else if (osc && osc->generatorMode == kGranular)
            kind = kLoadGranular;
        if (core_) {
            const int32_t layer = core_->getEditorOscTabState(oscillator_);
            CQuorvelPreset* preset = core_->getPresetHolder();
            const Core::CResult result = preset->loadOscillatorSample(oscillator_, path.c_str(), layer, start, end, kind);
            if (result.code != 0) {
                // A failed load is told, not passed off: the text on the hint line, the name red.
                if (CFrame* frame = getFrame())
                    frame->setHintText(result.message.c_str());
                preset->setOscFlag(1, oscillator_, layer);
            }
        }
        // Sent after a failed load too, and the drop still counts as handled, so the container
        // does not try the same file again.
        if (CFrame* frame = getFrame())
            frame->notify(this, Notify::OscSampleChanged);
        return true;
    }
    return CViewContainer::onDrop(drag, where);
}

// Looks the source up by the zero-based number, so the first oscillator's is "OSC_SYNC_ENV_0". If
// it is not found, nothing changes; otherwise an earlier registration is withdrawn before the new
// one is stored.
void COscContainer::assignShowModElement(CDynamicTabView* oscillatorTabs)
{
    CModHandler* handler = core_ ? core_->getModHandler() : nullptr;
    if (!handler)
        return;
    char name[32];
    std::snprintf(name, sizeof(name), "OSC_SYNC_ENV_%d", oscillator_);
    mod_source_t* source = handler->findSourceByName(name);
    if (!source)
        return;
    clearShowCallback();
    oscillatorTabs_ = oscillatorTabs;
    if (CSkinFile* skin = getSkinFile())
        syncRect_ = skin->getRect("osc.dials.sync.pos");
    syncSource_ = source;
    source->locateCallback = &COscContainer::showSyncEnvelope;
    source->locateArgument = this;
}

// Static because the source stores a plain function pointer; the page comes back through the
// argument. The call is ignored unless the page still holds this source. Selecting the tab by
// oscillator number requires the tabs to be in oscillator order.
void COscContainer::showSyncEnvelope(mod_source_t* source, void* argument)
{
    auto* page = static_cast<COscContainer*>(argument);
    if (!page || page->syncSource_ != source)
        return;
    if (page->oscillatorTabs_)
        page->oscillatorTabs_->selectTab(page->oscillator_);
    if (auto* frame = dynamic_cast<CFrameHack*>(page->getFrame()))
        frame->addHighlight(page->syncRect_, page);
}

// Clears the callback only while it still points to this page, so a registration another page has
// made on the same source since then survives. syncSource_ is null afterwards, which makes
// repeated calls harmless: closing the editor, removal and destruction may all come here.
void COscContainer::clearShowCallback()
{
    if (syncSource_ && syncSource_->locateCallback == &COscContainer::showSyncEnvelope &&
        syncSource_->locateArgument == this) {
        syncSource_->locateCallback = nullptr;
        syncSource_->locateArgument = nullptr;
    }
    syncSource_ = nullptr;
}

// Once out of its parent the page can no longer be shown by the source. Adding it back does not
// restore the link; assignShowModElement has to be called again.
bool COscContainer::removed(CView* parent)
{
    clearShowCallback();
    return CViewContainer::removed(parent);
}

}  // namespace Merra
