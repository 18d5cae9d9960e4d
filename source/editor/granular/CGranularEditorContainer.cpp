/*
 * Builds the granular page from skin entries and keeps its controls on one oscillator slot. The
 * constructor creates the views for slot 0, and switchParameters later points the same views at
 * another slot by changing oscIndex and refreshing each part that depends on it. The handlers look
 * the oscillator up again through oscillator() and cope with null. Preset loads and resets, and
 * the end of a recording, are announced with GranularEnvelopeChanged, on which the envelope editor
 * binds again.
 */
#include "source/editor/granular/CGranularEditorContainer.h"

#include <cstring>
#include <iterator>
#include <string>

#include "CORE/PathUtils.h"
#include "Controls/Merra_AnimKnob.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/content/soundbrowser/CLambdaButton.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/granular/CGranularEnvelopeContainer.h"
#include "source/editor/presets/ModulePresetKind.h"
#include "source/editor/views/CMidiKeySelector.h"
#include "source/editor/widgets/CMiniSlider.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/editor/widgets/CModulationSourceDropper.h"
#include "source/editor/widgets/CPopupCurveControl.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorKinds.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/wavetable/CGrainEngine.h"
#include "source/files/CMultiSample.h"
#include "source/modmatrix/CModHandler.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/GranularEnvelopePreset.h"
#include "source/skin/SkinViewFactories.h"

namespace Merra {

namespace {

constexpr int32_t kRootNoteTextSize = 13;
const CColor kRootNoteTextColour(220, 220, 220, 255);
constexpr int32_t kDropperGlyphSize = 18;
constexpr int32_t kSpeedMenuStyle = 1;
// MIDI middle C. It is the note shown when there is no oscillator, and also the key at which
// onRootNoteChanged looks up the sample's zone.
constexpr int32_t kRootKey = 60;
// The smooth entry's closed text ends in one backslash.
const char* const kSpeedModeEntries[] = {"SPEED SMOOTH\nSPEED /\\", "SPEED STEPS\nSPEED _|"};

// Pairs a skin key with the number of the oscillator parameter its dial edits.
struct GranularDial {
    const char* key;
    int32_t parameterIndex;
};

// The speed dial (151, kParamSpeed) has to stay in this table: the constructor picks up speedDial
// while walking it, and without that configureSpeedDial does nothing.
constexpr GranularDial kGrainDials[] = {
    {"editor.granular.dials.position", 139},    {"editor.granular.dials.density", 141},
    {"editor.granular.dials.grainsize", 142},   {"editor.granular.dials.spreadpan", 147},
    {"editor.granular.dials.randompos", 143},   {"editor.granular.dials.randompitch", 144},
    {"editor.granular.dials.spreadpitch", 146}, {"editor.granular.dials.randomdirection", 145},
    {"editor.granular.dials.env_speed", 151},
};

// Gives each entry its index as tag, so a select callback can tell the choice without comparing
// texts. In the speed menu this makes 0 the smooth entry and 1 the stepped one, the same order as
// kSpeedModeEntries.
void tagEntriesByPosition(CCustomOptionMenu* menu)
{
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        if (CMenuItem* item = menu->getEntry(i))
            item->setTag(i);
}

}  // namespace

// oscIndex is 0 from its member initializer, so the parameters fetched while building are those of
// oscillator 0. With a null core they are null and the views are still made.
CGranularEditorContainer::CGranularEditorContainer(CFrame* frame, CQuorvel* core_)
    : CEditorOverlay(getSkinFile()->getRect("editor.granular.container.pos"), frame, false), core(core_)
{
    CSkinFile* skin = getSkinFile();
    setTransparency(false);
    setBackground(skin->getBitmap("editor.granular.container.background"));
    createLabelLayerFromSkin("editor.granular.labels", this);

    envelopeEditor = new CGranularEnvelopeContainer(skin->getRect("editor.granular.display.pos"), frame, core, 0);
    addView(envelopeEditor);

    // Made without a modulation source; switchParameters looks the source up by the slot's name.
    envelopeSource = new CModulationSourceDropper("editor.granular.mod_source_drop", frame, core, nullptr, true);
    envelopeSource->setShowIcon(true, kDropperGlyphSize);
    envelopeSource->setShowRemapState(false);
    envelopeSource->setText("GRANULAR");
    addView(envelopeSource);

    // The factory may return null, so the page can exist without a preset line. The browser is
    // given the address of presetInterface, whose callables are installed just below.
    presetBrowser = createPresetBrowser(skin->getBrowserInfo("editor.granular.browser"), frame, &presetInterface,
                                        kPresetBrowserKind);
    if (presetBrowser)
        addView(presetBrowser);
    initPresetInterface();

    recordButton = new CLambdaButton_Bitmap("editor.granular.button.record");
    recordButton->mode = 1;
    recordButton->mouseDownCallback = [this](CPoint&, CButtonState) { return onRecordPressed(); };
    recordButton->messageCallback = [this](CBaseObject*, const char* message) { return onRecordMessage(message); };
    addView(recordButton);

    // The factory hands back a modable knob, a plain dial, or neither. A knob is registered as a
    // modulation control, which is what getKnob searches for; a plain dial is registered only as a
    // control.
    for (const GranularDial& dial : kGrainDials) {
        const modable_knob_result_t made =
            createModableKnobFromSkin(this, dial.key, core, getOscParameter(dial.parameterIndex), nullptr, nullptr);
        if (made.knob)
            addModControl(made.knob, dial.parameterIndex);
        else if (made.dial)
            addControl(made.dial, dial.parameterIndex);
        // speedDial is taken from made.dial even when a modable knob came back too, because the
        // detents and steps are set on the Merra_AnimKnob itself. A dial of another type gets no
        // drag range.
        if (dial.parameterIndex == kParamSpeed) {
            speedDial = made.dial;
            if (auto* knob = dynamic_cast<Merra_AnimKnob*>(speedDial))
                knob->setDragRange(kSpeedDragRange);
        }
    }

    speedModeMenu = createCustomOptionMenu(skin->getTextBox("editor.granular.textbox.env_speed_steps"), frame, nullptr,
                                           kSpeedModeEntries, int32_t(std::size(kSpeedModeEntries)));
    tagEntriesByPosition(speedModeMenu);
    speedModeMenu->setStyle(kSpeedMenuStyle);
    // No item counts as tag 0, the smooth mode.
    speedModeMenu->setSelectCallback([this](CMenuItem* item) { onSpeedModeChosen(item ? item->getTag() : 0); });
    // A preset can bring another speed mode, so the entry and the dial are read back from the
    // oscillator here. The mode is only shown, not written, and the result stays kMessageUnknown,
    // so the message is not claimed as handled.
    speedModeMenu->setMessageCallback([this](CBaseObject*, const char* message) {
        if (message == Notify::PresetChanged) {
            COscillator* osc = oscillator();
            const bool stepped = osc && osc->getEnvelopeSpeedMode();
            speedModeMenu->setCurrent(stepped ? 1 : 0);
            configureSpeedDial(stepped);
            speedModeMenu->setDirty(true);
        }
        return kMessageUnknown;
    });
    addView(speedModeMenu);

    int32_t shapeCount = 0;
    // shapeCount is filled in by this call and must be read after it.
    const char* const* shapes = getGrainWindowShapeTexts(shapeCount);
    shapeMenu = createCustomOptionMenu(skin->getTextBox("editor.granular.textbox.envelope_shape"), frame, nullptr,
                                       shapes, shapeCount);
    shapeMenu->setParameter(getOscParameter(kParamShape));
    addControl(shapeMenu, kParamShape);
    addView(shapeMenu);

    rootNote = new CMidiKeySelector(skin->getRect("editor.granular.textbox.root_note", ".pos"));
    rootNote->setFont(&kFontOswald, kRootNoteTextSize);
    rootNote->setFontColor(kRootNoteTextColour);
    rootNote->setTransparency(true);
    rootNote->setNoteCallback([this](CMidiKeySelector*, int32_t note) { onRootNoteChanged(note); });
    addView(rootNote);
    showRootNote();

    const modable_knob_result_t strength = createModableKnobFromSkin(this, "editor.resampler.dial.envstrength", core,
                                                                     getOscParameter(kParamStrength), nullptr, nullptr);
    if (strength.knob)
        addModControl(strength.knob, kParamStrength);
    else if (strength.dial)
        addControl(strength.dial, kParamStrength);

    velocityCurve = new CPopupCurveControl("editor.granular.curve.strength", frame);
    velocityCurve->setTitle("VELOCITY CURVE");
    addView(velocityCurve);

    velocitySlider = new CMiniSlider("editor.granular.slider.envvelo", frame, nullptr, CMiniSlider::kFromBottom,
                                     getOscParameter(kParamVelocity));
    addControl(velocitySlider, kParamVelocity);
    addView(velocitySlider);

    const modable_knob_result_t flip =
        createModableKnobFromSkin(this, "editor.granular.dial.flip", core, getOscParameter(kParamFlip), nullptr, nullptr);
    if (flip.knob)
        addModControl(flip.knob, kParamFlip);
    else if (flip.dial)
        addControl(flip.dial, kParamFlip);

    // Needed although oscIndex is already 0: it gives the velocity curve its value, the dropper
    // its source and the preset line its name, none of which are set above. It comes last because
    // it touches views and callables made earlier in the constructor.
    switchParameters(0);
}

CGranularEditorContainer::~CGranularEditorContainer()
{
    // The interface outlives the views that call into it only until here.
    presetInterface.loadCallback = nullptr;
    presetInterface.saveCallback = nullptr;
    presetInterface.defaultCallback = nullptr;
    presetInterface.updateCallback = nullptr;
}

bool CGranularEditorContainer::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CGranularEditorContainer") == 0) || CEditorOverlay::isTypeOf(className);
}

// Looked up on each call instead of being kept, so the answer follows oscIndex; null without a
// core.
COscillator* CGranularEditorContainer::oscillator() const { return core ? core->getOscillator(oscIndex) : nullptr; }

// Resolves the number against the current oscIndex. A pointer fetched before a switch therefore
// still belongs to the former slot.
Ostra::IPluginParameter* CGranularEditorContainer::getOscParameter(int32_t index)
{
    return core ? core->getModuleParam(kParamKindOscillator, oscIndex, index) : nullptr;
}

// Only entries with a modControl count. A dial the factory made without a modable knob gives null
// here, although its parameter number is registered.
CModableKnob* CGranularEditorContainer::getKnob(int32_t parameterIndex) const
{
    for (const SwitchEntry& entry : getEntries())
        if (entry.modControl && entry.parameterIndex == parameterIndex)
            return entry.modControl;
    return nullptr;
}

// The callables capture the page and read oscIndex when they run, so they follow a slot switch
// without being installed again.
void CGranularEditorContainer::initPresetInterface()
{
    modulepresetkind::setUpFolder(&presetInterface, kGranularContentKind);
    presetInterface.defaultCallback = [this] {
        if (envelopeEditor)
            envelopeEditor->resetEnvelope();
        notifyFrame(this, Notify::GranularEnvelopeChanged);
    };
    // A non-null oscillator implies a non-null core, so core is used unchecked below. What is kept
    // for the slot is the path as given; the index is checked against the eight names the preset
    // holder has.
    presetInterface.loadCallback = [this](const char* path) {
        COscillator* osc = oscillator();
        if (!osc)
            return;
        readGranularEnvelopePreset(osc, path);
        if (oscIndex >= 0 && oscIndex < 8)
            core->getPresetHolder()->granularEnvelopePresetName[oscIndex] = path;
        notifyFrame(this, Notify::GranularEnvelopeChanged);
    };
    presetInterface.saveCallback = [this](const char* path) {
        COscillator* osc = oscillator();
        return osc && writeGranularEnvelopePreset(osc, path);
    };
    // Shows the preset name of the current slot. The stored string may be a whole path, so it is
    // cut down to its file title before it is set as the name and selected.
    presetInterface.updateCallback = [this](CGerneralPresetInterface* kind) {
        if (!kind || !core || oscIndex < 0 || oscIndex >= 8)
            return;
        const std::string title =
            Core::get_file_title_str(core->getPresetHolder()->granularEnvelopePresetName[oscIndex].c_str());
        kind->setCurrentPresetName(title.c_str());
        kind->selectPreset(title.c_str(), true);
    };
}

void CGranularEditorContainer::showRootNote()
{
    if (!rootNote)
        return;
    COscillator* osc = oscillator();
    // Without an oscillator the selector shows 60 and is disabled. It is enabled only in granular
    // mode, though the note is shown in the other modes too.
    rootNote->setNote(osc ? osc->granularRootNote : kRootKey);
    const bool granular = osc && osc->generatorMode == OscillatorKinds::kGranular;
    rootNote->setEnabled(granular);
    // Starts from the full colour on each call, so the alpha goes back from 80 to 255 once the
    // oscillator is granular again.
    CColor colour = kRootNoteTextColour;
    // A disabled selector reads as such.
    if (!granular)
        colour.alpha = 80;
    rootNote->setFontColor(colour);
    rootNote->setDirty(true);
}

void CGranularEditorContainer::switchParameters(int32_t index)
{
    // Must come first: oscillator(), updateCallback, showRootNote and getOscParameter all read
    // oscIndex, and would otherwise refresh the page from the former slot.
    oscIndex = index;
    if (envelopeEditor)
        envelopeEditor->setOscillator(index);
    COscillator* osc = oscillator();
    // The control gets the address of a field inside the oscillator, so it has to be given a new
    // one on each switch, or null when there is no oscillator.
    if (velocityCurve)
        velocityCurve->setCurveValue(osc ? &osc->granularEnvelopeVelocityCurve : nullptr);
    if (presetInterface.updateCallback)
        presetInterface.updateCallback(&presetInterface);
    if (envelopeSource) {
        CModHandler* handler = core ? core->getModHandler() : nullptr;
        // The source is found by its formatted name: for index 2 it is "OSC_GNLR_ENV_2".
        envelopeSource->setModSource(handler ? handler->findSourceByFormat("OSC_GNLR_ENV_%i", int(index)) : nullptr);
    }
    showRootNote();
    if (speedModeMenu) {
        const bool stepped = osc && osc->getEnvelopeSpeedMode();
        speedModeMenu->setCurrent(stepped ? 1 : 0);
        configureSpeedDial(stepped);
    }
    // The base class's version without arguments, for the controls registered through addControl
    // and addModControl. It runs after oscIndex has changed.
    COscParameterSwitch::switchParameters();
    setDirty(true);
}

CMessageResult CGranularEditorContainer::notify(CBaseObject* sender, const char* message)
{
    // Each of these can change the generator mode or the root note, on which the selector's note,
    // enabled state and colour depend. The base class gets the message in every case.
    if (message == Notify::OscSampleChanged || message == Notify::OSCModeChangedToSample ||
        message == Notify::PresetChanged)
        showRootNote();
    return CEditorOverlay::notify(sender, message);
}

// Record ----------------------------------------------------------------------------------------

CMouseEventResult CGranularEditorContainer::onRecordPressed()
{
    // By the time of this callback the button's own state is taken as the wanted one: on starts a
    // recording, off ends it.
    const bool on = recordButton && recordButton->on;
    COscillator* osc = oscillator();
    // Ending a recording also takes the grain position back to 0 (the oscillator does it).
    if (osc)
        osc->setRecording(on, false);
    // Only the end of a recording is announced, so that the envelope editor binds again.
    if (!on)
        notifyFrame(this, Notify::GranularEnvelopeChanged);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMessageResult CGranularEditorContainer::onRecordMessage(const char* message)
{
    if (message != Notify::StopEnvelopeRecorder)
        return kMessageUnknown;
    // Brings the button back to off when the recording is stopped from elsewhere. setRecording is
    // not called from here; only the views are brought up to date.
    if (recordButton && recordButton->on) {
        recordButton->on = false;
        recordButton->setDirty(true);
    }
    notifyFrame(this, Notify::GranularEnvelopeChanged);
    CFrame* frame = getFrame();
    if (frame && (frame->getMouseButtons() & kLButton)) {
        // A drag still held (the position dial's, most likely) ends away from every control.
        CPoint where = frame->getCurrentMouseLocation();
        where.y += 1000.0;
        // The move is sent with the left button still down, then the release with no button. With
        // the pointer at y = 300 both go to y = 1300.
        frame->onMouseMoved(where, kLButton);
        where = frame->getCurrentMouseLocation();
        where.y += 1000.0;
        frame->onMouseUp(where, 0);
    }
    return kMessageUnknown;
}

// Speed mode and root note ----------------------------------------------------------------------

void CGranularEditorContainer::configureSpeedDial(bool stepped)
{
    // The cast gives null both for a missing dial and for one of another type, so either case ends
    // here.
    auto* knob = dynamic_cast<Merra_AnimKnob*>(speedDial);
    if (!knob)
        return;
    // Stepped mode drops the detents and sets 19 steps before stepping is turned on. Smooth mode
    // leaves the step count as it is and only turns stepping off.
    if (stepped) {
        knob->setDetents(false, 0, nullptr, 0);
        knob->setStepCount(kSpeedSteps);
    }
    knob->setStepped(stepped);
}

void CGranularEditorContainer::onSpeedModeChosen(int32_t tag)
{
    // The tag is the entry's position, so anything but 0 means stepped.
    const bool stepped = tag != 0;
    if (COscillator* osc = oscillator())
        osc->setEnvelopeSpeedMode(stepped);
    configureSpeedDial(stepped);
    if (speedModeMenu)
        speedModeMenu->setCurrent(stepped ? 1 : 0);
}

void CGranularEditorContainer::onRootNoteChanged(int32_t note)
{
    COscillator* osc = oscillator();
    // Without a sample in slot 0 the new note is dropped and neither field changes. A non-null
    // sample also proves osc non-null for the lines below.
    CMultiSample* sample = osc ? osc->stackSlots[0] : nullptr;
    if (!sample)
        return;
    osc->granularRootNote = note;
    // The granular players tune by the stack's root key.
    osc->stackRootKey = note;
    // The zone is looked up at key 60 whatever the new note is; the note itself reaches the
    // oscillator through the two fields set above.
    osc->updateStackSlotSettings(0, sample->getZone(kRootKey, 1.0f, 0.0f));
}

}  // namespace Merra
