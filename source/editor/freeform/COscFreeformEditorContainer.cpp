/*
 * Runs the overlay page on which an oscillator's freeform wave, resampled sample or wavetable is
 * edited. All controls are built once, each stored with a mask, and the oscillator's source kind
 * picks the set whose masks are shown. Switching oscillators points the same views at another
 * processor and its parameters instead of rebuilding them. Edits that are not plain parameters are
 * written to the processor, mostly under the engine lock, followed by an invalidation of the
 * rendered tables and a broadcast that makes the wave display reload. The page also lends itself
 * to the envelope's modulation source as a callback target, and must withdraw that before it goes
 * away.
 */
#include "source/editor/freeform/COscFreeformEditorContainer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "CORE/PathUtils.h"
#include "Controls/Merra_ActionButton.h"
#include "Controls/Merra_AnimKnob.h"
#include "Controls/Merra_CDragContainer.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CFrame.h"
#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CFrameHack.h"
#include "source/editor/CInvisibleButton.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/freeform/CFilterSectionController.h"
#include "source/editor/freeform/CFreeWaveEditor.h"
#include "source/editor/freeform/CFreeformWaveDisplay.h"
#include "source/editor/freeform/CSpecialTextEdit.h"
#include "source/editor/freeform/FreeformEngineWrites.h"
#include "source/editor/modmatrix/CLFOSyncButtonBar.h"
#include "source/editor/presets/ModulePresetKind.h"
#include "source/editor/resampler/CWavetableSampleOverlay.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/editor/widgets/CMiniSlider.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/editor/widgets/CModulationSourceDropper.h"
#include "source/editor/widgets/CPopupCurveControl.h"
#include "source/editor/wtenv/CWavetableEnvelopeContainer.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorKinds.h"
#include "source/engine/wavetable/CEnvelopeSequencer.h"
#include "source/engine/wavetable/CTableManipulator.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/LFORateLaw.h"
#include "source/modmatrix/ModRecords.h"
#include "source/skin/CBitmapCache.h"
#include "source/skin/SkinViewFactories.h"

namespace Merra {

namespace {

using OscillatorKinds::kSourceFreeform;
using OscillatorKinds::kSourceResample;
using OscillatorKinds::kSourceShape;
using OscillatorKinds::kSourceWavetable;

constexpr int32_t kOscillatorModule = 3;
constexpr int32_t kParameterOrigin = 4;
constexpr int32_t kBrowserTag = -1;
const CColor kPageColour(40, 40, 44, 255);
const CColor kMenuTextColour(220, 220, 220, 255);
// Fully transparent: the increment menu keeps its place while the custom number is drawn over it.
const CColor kHiddenTextColour(0, 0, 0, 0);
constexpr float kFreeSpeedDragRange = 200.0f;
constexpr float kSyncedSpeedDragRange = 300.0f;
constexpr int32_t kSyncedSpeedSteps = 12;
constexpr int32_t kSeqStepsSteps = 16;
constexpr float kIndexDragRange = 400.0f;
constexpr int32_t kIncrementEntriesPerColumn = 12;
constexpr const char* kDialBitmap = "editor/SmallBlack.png";
constexpr const char* kEnvelopeSourceFormat = "OSC_WT_ENV_%d";
constexpr const char* kResamplerDisplayKey = "editor.resampler.display.pos";

const char* const kEdgeModeTexts[] = {"Adapt", "Zero", "Symmetry"};
const char* const kIndexModeTexts[] = {"INDEX SMOOTH\nINDEX /\\", "INDEX STEPPY\nINDEX _|"};
const char* const kIncrementModeTexts[] = {"Increment", "Incr.x2", "Incr.x3", "Incr.x4", "Sud.div."};
const char* const kNoteNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
// The octaves of the increment menu and the key of each octave's C.
constexpr std::pair<int32_t, int32_t> kIncrementOctaves[] = {{1, 36}, {2, 24}, {3, 12}};
// Stored in the menu as negative tags, which keeps them apart from the note keys 12..47.
constexpr int32_t kIncrementSizes[] = {512, 1024, 2048};

// Gives null for a missing dial as well as for another control class, so callers test only the
// result.
Merra_AnimKnob* animKnob(CControl* dial) { return dynamic_cast<Merra_AnimKnob*>(dial); }

void styleMenuFromItem(CCustomOptionMenu* menu, const CSkinFile::textbox_item_t& item)
{
    menu->setTransparency(true);
    menu->setFont(&kFontOswald, int32_t(item.font.size));
    menu->setFontColor(item.font.color);
    menu->setTextFace(item.font.face);
}

std::string envelopeSourceName(int32_t oscillator)
{
    char name[32];
    std::snprintf(name, sizeof(name), kEnvelopeSourceFormat, int(oscillator));
    return name;
}

// The leading decimal integer of the text (0 when none), held to the custom window's range.
int32_t clampedWindow(const char* text)
{
    // A number too large for long saturates in strtol and then clamps to kMaxWindow. Text without
    // digits ends at kMinWindow.
    const long n = text ? std::strtol(text, nullptr, 10) : 0;
    return int32_t(std::clamp<long>(n, COscFreeformEditorContainer::kMinWindow,
                                    COscFreeformEditorContainer::kMaxWindow));
}

}  // namespace

// Only places the overlay; the views come from buildViews. The skin is dereferenced before the
// base exists, so it must be loaded by then.
COscFreeformEditorContainer::COscFreeformEditorContainer(CFrame* frame, CQuorvel* core)
    : CEditorOverlay(getSkinFile()->freeformLayout.container_pos, frame, false), core_(core)
{
}

// Copies the view pointers, not the views, so both pages refer to the same children. The
// destructor and clearShowCallback therefore check what belongs to this object before they undo
// anything.
COscFreeformEditorContainer::COscFreeformEditorContainer(const COscFreeformEditorContainer& other) = default;

COscFreeformEditorContainer::~COscFreeformEditorContainer()
{
    // First, so that the modulation source no longer holds a pointer to this page while the rest
    // is torn down.
    clearShowCallback();
    // A copy shares the original's views and leaves their registrations alone.
    if (waveEditor_ && isChild(waveEditor_))
        for (Ostra::IPluginParameter* parameter : editorParameters_)
            waveEditor_->unregisterForParameter(parameter);
    editorParameters_.clear();
}

bool COscFreeformEditorContainer::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "COscFreeformEditorContainer") == 0) ||
           CEditorOverlay::isTypeOf(className);
}

COscillator* COscFreeformEditorContainer::oscillator() const
{
    return core_ ? core_->getOscillator(oscillator_) : nullptr;
}

// Looked up on every call and not kept, so the result always belongs to the current oscillator_.
// Null without a core, an oscillator or a table processor.
CWaveTableProcessor* COscFreeformEditorContainer::processor() const
{
    COscillator* osc = oscillator();
    return osc ? osc->tableProcessor.get() : nullptr;
}

// Resolves an index against the current oscillator_, so the same index means another parameter
// after a switch.
Ostra::IPluginParameter* COscFreeformEditorContainer::getOscParameter(int32_t index)
{
    return core_ ? core_->getModuleParameter(kOscillatorModule, oscillator_, index) : nullptr;
}

// The envelope's callback is only assigned by switchParameters once both tab views are known. The
// switch at the end of buildViews skips it if they are not set yet, and the next switch catches
// up.
void COscFreeformEditorContainer::setEditorTabs(CDynamicTabView* centreTabs, CDynamicTabView* oscillatorTabs)
{
    centreTabs_ = centreTabs;
    oscillatorTabs_ = oscillatorTabs;
}

// Building --------------------------------------------------------------------------------------

void COscFreeformEditorContainer::addElement(CControl* control, CModableKnob* modControl, CView* view, int32_t mask)
{
    // Entries without a view are dropped here, which lets showControlSet use element.view without
    // a test.
    if (view)
        elements_.push_back({control, modControl, view, mask});
}

// Builds a knob from the skin, ties it to the oscillator parameter and files it under the mask.
// The returned dial can be null, so callers check it before they configure it.
CControl* COscFreeformEditorContainer::addDial(const char* key, int32_t parameterIndex, int32_t mask)
{
    getCachedBitmap(kDialBitmap);
    Ostra::IPluginParameter* parameter = getOscParameter(parameterIndex);
    const modable_knob_result_t made = createModableKnobFromSkin(this, key, core_, parameter, nullptr, nullptr);
    // The modulatable knob is registered in preference to its inner dial, giving the parameter one
    // entry. Without a parameter the dial is still shown but is not registered for oscillator
    // switches.
    if (parameter) {
        if (made.knob)
            addModControl(made.knob, parameterIndex);
        else if (made.dial)
            addControl(made.dial, parameterIndex);
    }
    addElement(made.dial, made.knob, made.view, mask);
    return made.dial;
}

// The menu is created without a listener. A caller that needs valueChanged for it sets listener
// and tag afterwards, as the index mode menu does.
CCustomOptionMenu* COscFreeformEditorContainer::addParameterMenu(const char* key, int32_t parameterIndex,
                                                                 const char* const* entries, int32_t count,
                                                                 int32_t mask)
{
    CCustomOptionMenu* menu = createCustomOptionMenu(getSkinFile()->getTextBox(key), getFrame(), nullptr, entries, count);
    if (Ostra::IPluginParameter* parameter = getOscParameter(parameterIndex)) {
        menu->setParameter(parameter);
        addControl(menu, parameterIndex);
    }
    addView(menu);
    addElement(menu, nullptr, menu, mask);
    return menu;
}

void COscFreeformEditorContainer::buildViews()
{
    CSkinFile* skin = getSkinFile();
    CFrame* frame = getFrame();

    // Preset kinds: the interfaces are embedded and keep their kinds; their folders.
    modulepresetkind::setUpFolder(&freeformPresets_, kFreeformContentKind);
    modulepresetkind::setUpFolder(&resamplerPresets_, kResamplerContentKind);

    setBackground(skin->getBitmap("editor.freeform.bitmap_path"));
    setBackgroundColor(kPageColour);

    // The switch to the spectral page: only its "FFT" half reacts.
    const CRect area = skin->getRect("editor.freeform.display_switch.pos");
    // Splits the switch into two halves: an area from 100 to 300 has its middle at 200, giving a
    // left half 100..200 and a right half 200..300.
    const double middle = area.left + (area.right - area.left) * 0.5;
    const CRect right(middle, area.top, area.right, area.bottom);
    const CRect left(area.left, area.top, middle, area.bottom);
    // This button and freeformSwitch_ share one area and one tag; showControlSet shows at most one
    // of them at a time.
    wavetableSwitch_ = new CInvisibleButton(area, frame, kPageTag, this, right, left, "WAVETABLE", "FFT",
                                            CInvisibleButton::kIconBeforeA);
    wavetableSwitch_->setIconSize(skin->getInt("editor.freeform.display_switch.icon_size"));
    wavetableSwitch_->clickMessage = Notify::ShowSpectralEditor;
    addView(wavetableSwitch_);
    // Placed over the right half of the switch and shown together with wavetableSwitch_, since the
    // envelope it hands out belongs to the table sets.
    dropper_ = new CModulationSourceDropper(right, frame, core_, nullptr, true);
    addView(dropper_);
    freeformSwitch_ = new CInvisibleButton(area, frame, kPageTag, this, right, left, "FREEFORM", "FFT",
                                           CInvisibleButton::kNoIcon);
    freeformSwitch_->clickMessage = Notify::ShowSpectralEditor;
    addView(freeformSwitch_);

    buildFreeformViews();
    buildResamplerViews();

    browser_ = createPresetBrowser(skin->freeformLayout.browser, frame, &freeformPresets_, kBrowserTag);
    if (browser_)
        addView(browser_);

    freeformPresets_.setOscillator(0, core_);
    resamplerPresets_.setOscillator(0, core_);
    // Comes last because it fills every view built above. A view that did not exist yet would be
    // passed over silently by the null tests.
    switchParameters(0);
}

void COscFreeformEditorContainer::buildFreeformViews()
{
    CSkinFile* skin = getSkinFile();
    CFrame* frame = getFrame();
    addElement(nullptr, nullptr, createLabelLayerFromSkin("editor.freeform.labels", this), kMaskFreeform);

    const CRect display = skin->getRect("editor.freeform.display.pos");
    waveDisplay_ = new CFreeformWaveDisplay(display, frame, core_);
    addView(waveDisplay_);
    addElement(nullptr, nullptr, waveDisplay_, kMaskFreeform);
    // Same rectangle as the wave display and added after it, so the drawn line lies above the
    // filled picture. The split handle follows for the same reason.
    waveEditor_ = new CFreeWaveEditor(display, frame, core_);
    addView(waveEditor_);
    addElement(nullptr, nullptr, waveEditor_, kMaskFreeform);
    splitController_ = new CFilterSectionController(skin->getRect("editor.freeform.display.controller_pos"), frame, core_);
    addView(splitController_);
    addElement(nullptr, nullptr, splitController_, kMaskFreeform);
    waveEditor_->setSplitController(splitController_);

    addDial("editor.freeform.dial.smooth_a", kParamSmoothA, kMaskFreeform);
    addDial("editor.freeform.dial.smooth_b", kParamSmoothB, kMaskFreeform);
    addDial("editor.freeform.dial.split", kParamSplit, kMaskFreeform);
    addParameterMenu("editor.freeform.textbox.edge_mode", kParamEdgeMode, kEdgeModeTexts,
                     int32_t(std::size(kEdgeModeTexts)), kMaskFreeform);
    addDial("editor.freeform.dial.edge", kParamEdgeFade, kMaskFreeform);

    Merra_ActionButton* normalize = createActionButton(skin->freeformLayout.button_normalize, nullptr, nullptr);
    normalize->setFrame(frame);
    // Normalising has no oscillator parameter here: the click reaches valueChanged through the tag
    // and is written straight to the processor.
    normalize->setListener(this);
    normalize->setTag(kNormalizeTag);
    normalize->setMode(Merra_ActionButton::kToggle);
    addView(normalize);
    addElement(normalize, nullptr, normalize, kMaskFreeform);
}

void COscFreeformEditorContainer::buildResamplerViews()
{
    CSkinFile* skin = getSkinFile();
    CFrame* frame = getFrame();
    addElement(nullptr, nullptr, createLabelLayerFromSkin("editor.resampler.labels", this), kMaskTables);

    envelope_ = new CWavetableEnvelopeContainer(skin->getRect(kResamplerDisplayKey), frame, core_, 0);
    addView(envelope_);
    addElement(nullptr, nullptr, envelope_, kMaskTables);

    envStrengthDial_ = addDial("editor.resampler.dial.envstrength", kParamEnvStrength, kMaskTables);

    velocityCurve_ = new CPopupCurveControl("editor.resampler.curve.strength", frame);
    velocityCurve_->setTitle("VELOCITY CURVE");
    addView(velocityCurve_);
    addElement(nullptr, nullptr, velocityCurve_, kMaskTables);

    auto* velocity = new CMiniSlider("editor.resampler.slider.envvelo", frame, nullptr, CMiniSlider::kFromBottom,
                                     getOscParameter(kParamEnvVelocity));
    addControl(velocity, kParamEnvVelocity);
    addView(velocity);
    addElement(velocity, nullptr, velocity, kMaskTables);

    addDial("editor.resampler.dial.smooth", kParamEnvSmooth, kMaskTables);
    if (Merra_AnimKnob* phase = animKnob(addDial("editor.resampler.dial.phase", kParamEnvPhase, kMaskTables))) {
        // Makes the middle of the phase range, 0.5, easy to hit while dragging.
        phase->setSnapEnabled(true);
        phase->setSnapValue(0.5f);
    }
    addDial("editor.resampler.dial.flip", kParamEnvFlip, kMaskTables);
    speedDial_ = addDial("editor.resampler.dial.speed", kParamSpeed, kMaskTables);

    syncButtons_ = new CLFOSyncButtonBar("editor.resampler.syncbuttons", frame);
    // The bar has both a parameter and a listener. The listener is needed because a new sync mode
    // also has to convert the speed value and change the stepping of the speed dial.
    syncButtons_->setListener(this);
    syncButtons_->setTag(kSyncTag);
    syncButtons_->setParameter(getOscParameter(kParamSpeedSync));
    addControl(syncButtons_, kParamSpeedSync);
    addView(syncButtons_);
    addElement(syncButtons_, nullptr, syncButtons_, kMaskTables);

    const char* seqModes[3];
    for (int32_t i = 0; i < 3; ++i)
        seqModes[i] = getEnvSequencerModeText(i);
    seqModeMenu_ = addParameterMenu("editor.resampler.textbox.patternmode", kParamSeqMode, seqModes, 3, kMaskTables);
    CControl* steps = addDial("editor.resampler.dial.steps", kParamSeqSteps, kMaskTables);
    if (Merra_AnimKnob* knob = animKnob(steps)) {
        knob->setStepped(true);
        knob->setStepCount(kSeqStepsSteps);
    }
    // The envelope view works with the pattern mode menu and the steps dial, so both must be built
    // before this call.
    envelope_->setLinkedControls(seqModeMenu_, steps);

    indexModeMenu_ = addParameterMenu("editor.resampler.textbox.indexmode", kParamIndexMode, kIndexModeTexts,
                                      int32_t(std::size(kIndexModeTexts)), kMaskTables);
    // The stepped flag is kept in the processor too, so the choice must reach valueChanged in
    // addition to the parameter.
    indexModeMenu_->setListener(this);
    indexModeMenu_->setTag(kIndexModeTag);
    indexDial_ = addDial("editor.resampler.dial.index", kParamIndex, kMaskTables);
    if (Merra_AnimKnob* knob = animKnob(indexDial_))
        knob->setDragRange(kIndexDragRange);
    if (indexDial_)
        indexDial_->setTag(kIndexDialTag);
    // Its step count depends on the loaded table and is set later by refreshProcessorControls.
    numWavesDial_ = addDial("editor.resampler.dial.numwaves", kParamNumWaves, kMaskTables);

    buildIncrementControls();

    addParameterMenu("editor.resampler.textbox.edgefademode", kParamEdgeMode, kEdgeModeTexts,
                     int32_t(std::size(kEdgeModeTexts)), kMaskTables);
    addDial("editor.resampler.dial.edgefade", kParamEdgeFade, kMaskTables);
}

// Builds the increment mode menu, the increment menu and the number field on top of it. None of
// them is bound to a parameter: they write the processor directly and are read back from it by
// refreshProcessorControls and updateIncrementDisplay.
void COscFreeformEditorContainer::buildIncrementControls()
{
    CSkinFile* skin = getSkinFile();
    CFrame* frame = getFrame();

    const CSkinFile::textbox_item_t& modeItem = skin->getTextBox("editor.resampler.textbox.incrementmode");
    incrementModeMenu_ = new CCustomOptionMenu(modeItem.pos, frame, this, kIncrementModeTexts,
                                               int32_t(std::size(kIncrementModeTexts)));
    styleMenuFromItem(incrementModeMenu_, modeItem);
    incrementModeMenu_->setTag(kIncrementModeTag);
    addView(incrementModeMenu_);
    addElement(incrementModeMenu_, nullptr, incrementModeMenu_, kMaskResample);

    const CSkinFile::textbox_item_t& item = skin->getTextBox("editor.resampler.textbox.increment");
    incrementMenu_ = new CCustomOptionMenu(item.pos, frame, nullptr, nullptr, 0);
    styleMenuFromItem(incrementMenu_, item);
    // Each tag is the key later passed to setBaseKey. Higher octave labels have lower keys: "D#1"
    // is 36 + 3 = 39, "D#2" is 24 + 3 = 27.
    for (const auto& [octave, firstKey] : kIncrementOctaves)
        for (int32_t note = 0; note < 12; ++note) {
            const std::string name = std::string(kNoteNames[note]) + std::to_string(octave);
            if (CMenuItem* entry = incrementMenu_->addEntry(name.c_str()))
                entry->setTag(firstKey + note);
        }
    incrementMenu_->addSeparator();
    // The entry "1024" carries the tag -1024, so one integer holds either a note key or a window
    // size, and the sign tells them apart.
    for (int32_t size : kIncrementSizes)
        if (CMenuItem* entry = incrementMenu_->addEntry(std::to_string(size).c_str()))
            entry->setTag(-size);
    if (CMenuItem* entry = incrementMenu_->addEntry("Custom"))
        entry->setTag(kCustomIncrementKey);
    // Twelve entries to a column put each octave into a column of its own.
    incrementMenu_->setOptionInt(kIncrementEntriesPerColumn);
    incrementMenu_->setTag(kIncrementTag);
    // The lambda holds this page by pointer, so the menu must not outlive it.
    incrementMenu_->setSelectCallback([this](CMenuItem* entry) {
        if (entry)
            chooseIncrement(entry->getTag());
    });
    addView(incrementMenu_);

    // Above the menu: while the custom window is chosen only its number shows.
    incrementText_ = new CSpecialTextEdit(item, frame, "");
    incrementText_->setTransparency(true);
    incrementText_->setReadoutVisible(true);
    incrementText_->setTag(kIncrementTag);
    // Typed text counts once committed; each keystroke also reaches the text callback.
    incrementText_->setCommitCallback([this](const char* text, Merra_TextEdit*) { enterCustomIncrement(text); });
    // Only value drags are taken from here. If keystrokes were, a half-typed number would be
    // clamped and written back into the field before the user had finished.
    incrementText_->setTextCallback([this](const char* text, Merra_TextEdit*) {
        if (incrementText_ && incrementText_->isValueDragging())
            enterCustomIncrement(text);
    });
    addView(incrementText_);
    // The mask alone would show the field for each resampled table; updateIncrementDisplay narrows
    // that to the custom window and has to run after the masks are applied.
    addElement(incrementText_, nullptr, incrementText_, kMaskResample);
    addElement(incrementMenu_, nullptr, incrementMenu_, kMaskResample);
}

// Oscillator switch -----------------------------------------------------------------------------

void COscFreeformEditorContainer::switchParameters(int32_t index)
{
    // Out-of-range indices are pulled to the nearest end: -1 becomes 0 and 9 becomes 7.
    oscillator_ = std::clamp(index, 0, 7);
    CWaveTableProcessor* p = processor();

    if (waveEditor_) {
        // The old oscillator's parameters are released before new ones are added; otherwise the
        // editor would go on reacting to both. The list holds exactly what was registered, so the
        // destructor and removed can undo it.
        for (Ostra::IPluginParameter* parameter : editorParameters_)
            waveEditor_->unregisterForParameter(parameter);
        editorParameters_.clear();
        waveEditor_->setOscillator(oscillator_);
        // Reloads the editor's working copy from the new processor, so the old oscillator's wave
        // cannot be drawn into the new one.
        waveEditor_->setProcessor(p);
        for (int32_t number : CFreeWaveEditor::kRenderParameters)
            if (Ostra::IPluginParameter* parameter = getOscParameter(number)) {
                waveEditor_->registerForParameter(parameter);
                editorParameters_.push_back(parameter);
            }
    }
    if (splitController_) {
        splitController_->setProcessor(p);
        splitController_->setOscillator(oscillator_);
        splitController_->setDirty(true);
    }
    if (waveDisplay_) {
        waveDisplay_->setOscillator(oscillator_);
        waveDisplay_->setProcessor(p);
        waveDisplay_->setDirty(true);
    }
    if (envelope_)
        envelope_->setOscillator(oscillator_);

    COscParameterSwitch::switchParameters();
    freeformPresets_.setOscillator(oscillator_, core_);
    resamplerPresets_.setOscillator(oscillator_, core_);

    COscillator* osc = oscillator();
    // The popup gets the address of the oscillator's own curve, so it must be pointed elsewhere
    // before that oscillator goes away.
    if (velocityCurve_)
        velocityCurve_->setCurveValue(osc ? &osc->velocityCurve : nullptr);
    // Only envelope strength and index have per-voice values in the oscillator for their knobs to
    // show; the other entries are passed over.
    for (const SwitchEntry& entry : getEntries()) {
        if (!entry.modControl || !osc)
            continue;
        if (entry.parameterIndex == kParamEnvStrength)
            entry.modControl->setVoiceValueSource(osc->tableStrengthValues, false);
        else if (entry.parameterIndex == kParamIndex)
            entry.modControl->setVoiceValueSource(osc->tablePositionValues, false);
    }

    CModHandler* handler = core_ ? core_->getModHandler() : nullptr;
    // The source name uses the zero-based index, so oscillator 2 looks for "OSC_WT_ENV_2". The
    // dropper gets null when there is no such source.
    if (dropper_)
        dropper_->setModSource(handler ? handler->findSourceByName(envelopeSourceName(oscillator_).c_str()) : nullptr);
    if (centreTabs_ && oscillatorTabs_)
        assignShowModElements();

    // Settles shownSet_ first, because refreshProcessorControls ends in updateIncrementDisplay,
    // which reads it.
    updatePageMode();
    refreshProcessorControls();
    setDirty(true);
}

// Reads back the values that live in the processor and not in parameters. Needed after an
// oscillator switch and after a sample or preset change, since no parameter update would bring
// them to these controls.
void COscFreeformEditorContainer::refreshProcessorControls()
{
    CWaveTableProcessor* p = processor();
    if (incrementMenu_ && p)
        for (int32_t i = 0; i < incrementMenu_->getNbEntries(); ++i) {
            CMenuItem* entry = incrementMenu_->getEntry(i);
            // Tags and baseKey share one number space, so this test finds notes, fixed sizes and
            // the custom entry alike. With no match the menu keeps its selection.
            if (entry && !entry->isSeparator() && entry->getTag() == p->baseKey) {
                incrementMenu_->setCurrent(i);
                break;
            }
        }
    if (Merra_AnimKnob* knob = animKnob(numWavesDial_)) {
        // Both values scale with the table: 64 waves give 65 steps and a drag range of 192.
        // Without a processor, 2 waves stand in, giving 3 steps and a range of 6.
        const int32_t waves = p ? p->getNumWaves() : 2;
        knob->setStepped(true);
        knob->setStepCount(waves + 1);
        knob->setDragRange(float(3 * waves));
    }
    if (incrementModeMenu_ && p)
        incrementModeMenu_->setCurrent(p->incrementMode);
    updateIncrementDisplay();
}

// Control sets ----------------------------------------------------------------------------------

void COscFreeformEditorContainer::updatePageMode()
{
    COscillator* osc = oscillator();
    // A missing oscillator counts as a shape source and so takes the default branch.
    const int32_t kind = osc ? osc->sourceKind : kSourceShape;
    const char* background = nullptr;
    const char* title = nullptr;
    CFreeformPresetInterface* presets = &resamplerPresets_;
    switch (kind) {
    case kSourceFreeform:
        shownSet_ = kMaskFreeform;
        background = "editor.freeform.bitmap_path";
        title = "FREEFORM";
        presets = &freeformPresets_;
        break;
    case kSourceResample:
        shownSet_ = kMaskResample;
        background = "editor.resampler.resampler_bg";
        title = "RESAMPLE";
        break;
    case kSourceWavetable:
        shownSet_ = kMaskWavetable;
        background = "editor.resampler.wavetable_bg";
        title = "WAVETABLE";
        break;
    default:
        // No set of its own: the previous one stays on screen.
        if (sampleOverlay_)
            sampleOverlay_->setVisible(false);
        // Still needed although the set is unchanged, because the overlay itself may have been
        // shown or hidden.
        showControlSet();
        return;
    }
    if (browser_)
        browser_->setPresetInterface(presets);
    setBackground(getSkinFile()->getBitmap(background));
    setTitle(title);
    if (sampleOverlay_)
        sampleOverlay_->setVisible(shownSet_ != kMaskFreeform);
    showControlSet();
}

void COscFreeformEditorContainer::showControlSet()
{
    // The overlay's own visibility reaches every child: hidden, it shows nothing.
    const bool shown = isVisible();
    // An element appears when its mask shares at least one bit with shownSet_, so a control can
    // belong to more than one set.
    for (const Element& element : elements_)
        element.view->setVisible(shown && (element.mask & shownSet_) != 0);
    const bool freeform = shownSet_ == kMaskFreeform;
    if (freeformSwitch_)
        freeformSwitch_->setVisible(shown && freeform);
    if (wavetableSwitch_)
        wavetableSwitch_->setVisible(shown && !freeform);
    if (dropper_)
        dropper_->setVisible(shown && !freeform);
    // The loop above has just made the number field visible for the resample set; this hides it
    // again unless the custom window is chosen.
    if (shownSet_ == kMaskResample)
        updateIncrementDisplay();
    setDirty(true);
}

// Keeps the number field and the menu beneath it in step with the processor. The text is rewritten
// even while the field is hidden, so the number is current when it appears.
void COscFreeformEditorContainer::updateIncrementDisplay()
{
    if (!incrementText_)
        return;
    CWaveTableProcessor* p = processor();
    char text[16];
    std::snprintf(text, sizeof(text), "%d", p ? p->windowSize : kMinWindow);
    incrementText_->setText(text);
    // The number replaces the menu text only if the custom entry is stored and the table is of
    // kind 1; visibility further requires the resample set on a visible page.
    const bool custom = p && p->baseKey == kCustomIncrementKey && p->tableKind == 1;
    incrementText_->setVisible(custom && shownSet_ == kMaskResample && isVisible());
    if (incrementMenu_) {
        incrementMenu_->setFontColor(custom ? kHiddenTextColour : kMenuTextColour);
        incrementMenu_->setDirty(true);
    }
    incrementText_->setDirty(true);
}

// Applies a menu choice, where the tag is a note key, a negative window size or the custom marker.
// Does nothing without a processor.
void COscFreeformEditorContainer::chooseIncrement(int32_t tag)
{
    CWaveTableProcessor* p = processor();
    COscillator* osc = oscillator();
    if (!p || !osc)
        return;
    // Uses the chosen tag because baseKey still has the old value here; updateIncrementDisplay
    // below repeats the decision from the stored one.
    if (incrementText_)
        incrementText_->setVisible(tag == kCustomIncrementKey && p->tableKind == 1 && shownSet_ == kMaskResample &&
                                   isVisible());
    {
        // The block frees the engine lock before the display update, so no view work is done while
        // holding it. Key and invalidation share one lock, so rows made with the old key are
        // dropped together with the change.
        FreeformEngineLock locked(core_);
        p->setBaseKey(tag);
        osc->manipulator.invalidateAllRows();
    }
    updateIncrementDisplay();
}

// Takes a typed or dragged number, clamps it and writes the result back, so the field shows the
// size really in use: text without a number turns into kMinWindow.
void COscFreeformEditorContainer::enterCustomIncrement(const char* text)
{
    const int32_t n = clampedWindow(text);
    CWaveTableProcessor* p = processor();
    COscillator* osc = oscillator();
    if (p && osc) {
        FreeformEngineLock locked(core_);
        p->setWindowSize(n);
        osc->manipulator.clearCache();
    }
    if (incrementText_) {
        char written[16];
        std::snprintf(written, sizeof(written), "%d", n);
        incrementText_->setText(written);
        incrementText_->setDirty(true);
    }
}

// Controls --------------------------------------------------------------------------------------

void COscFreeformEditorContainer::setSpeedDialStepping(int32_t sync)
{
    Merra_AnimKnob* knob = animKnob(speedDial_);
    if (!knob)
        return;
    knob->setStepped(sync > 0);
    if (sync > 0)
        knob->setStepCount(kSyncedSpeedSteps);
    knob->setDragRange(sync > 0 ? kSyncedSpeedDragRange : kFreeSpeedDragRange);
}

// Takes the engine lock itself. In valueChanged it runs after the switch, when the locks of the
// individual cases have been released.
void COscFreeformEditorContainer::invalidateLocked()
{
    if (COscillator* osc = oscillator()) {
        FreeformEngineLock locked(core_);
        osc->invalidateTables();
    }
}

// Receives the controls that report by tag. Each case does its own work and then leaves the
// switch, so every tag, known or not, reaches the shared end that invalidates the tables,
// broadcasts the change and redraws the editor.
void COscFreeformEditorContainer::valueChanged(CControl* control)
{
    if (!control)
        return;
    CWaveTableProcessor* p = processor();
    COscillator* osc = oscillator();
    switch (control->getTag()) {
    case kIncrementModeTag:
        if (p && osc) {
            FreeformEngineLock locked(core_);
            p->setIncrementMode(incrementModeMenu_->getCurrentIndex(true));
            osc->manipulator.invalidateAllRows();
        }
        break;
    case kNormalizeTag:
        if (p && osc) {
            FreeformEngineLock locked(core_);
            p->setNormalize(control->getValue() > 0.5f);
            // Row 0 is rendered at once because the broadcast below makes the wave display copy
            // that row; otherwise it could pick up the state from before the toggle.
            p->render(0);
            osc->manipulator.invalidateAllRows();
        }
        break;
    case kIndexModeTag:
        // Entry 1 is the stepped mode, entry 0 the smooth one.
        if (p && indexModeMenu_)
            p->setSteppedIndex(indexModeMenu_->getCurrentIndex(true) == 1);
        break;
    case kPageTag:
        // Without a spectral page this page stays open, so the click cannot leave the area empty.
        if (spectralPage_) {
            spectralPage_->setVisible(true);
            setVisible(false);
        }
        break;
    case kSyncTag: {
        // The 0.02 guards against values just under a whole number: 2.99 becomes 3.01 and is cut
        // to 3, not 2.
        const int32_t b =
            control == syncButtons_ ? syncButtons_->getSelection() : int32_t(control->getValue() + 0.02f);
        // Runs before the early exits, so the dial's stepping follows the selection even if the
        // parameter already has that mode.
        setSpeedDialStepping(b);
        Ostra::IPluginParameter* sync = getOscParameter(kParamSpeedSync);
        Ostra::IPluginParameter* speed = getOscParameter(kParamSpeed);
        if (!sync || !speed)
            break;
        const int32_t m = int32_t(sync->fromNormalized(sync->getNormalized()) + 0.02);
        // Equal modes need no conversion, and converting the speed again would change a value that
        // is already right.
        if (m == b)
            break;
        // Old mode and old speed are both read before anything is written, since the conversion
        // needs the pair that belonged together.
        const auto v = float(speed->getNormalized());
        sync->setNormalized(sync->toNormalized(double(b)), kParameterOrigin);
        // The speed is re-expressed for the new mode at the current tempo, with 120 as the tempo
        // when there is no core.
        speed->setNormalized(double(convertLfoRateForMode(m, b, v, core_ ? core_->getTempo() : 120.0f)),
                             kParameterOrigin);
        if (CMerrabelEditor* editor = getFrame() ? getFrame()->getEditor() : nullptr)
            editor->parameterChanged(speed, nullptr);
        break;
    }
    default:
        break;
    }
    invalidateLocked();
    // Sent after the invalidation, so listeners that reload now do not find tables still marked as
    // valid.
    notifyFrame(this, kFreeformChangedMessage);
    if (waveEditor_)
        waveEditor_->setDirty(true);
}

// Messages, visibility, drops -------------------------------------------------------------------

CMessageResult COscFreeformEditorContainer::notify(CBaseObject* sender, const char* message)
{
    // Messages are matched by address, not by text, so a sender has to pass the Notify constant
    // itself.
    if (message == Notify::OscSampleChanged || message == Notify::PresetChanged) {
        refreshProcessorControls();
        updatePageMode();
    } else if (message == Notify::EditorWillBeClosed) {
        // Withdrawn here already, because the modulation source may live on after the editor is
        // closed.
        clearShowCallback();
    }
    return CViewContainer::notify(sender, message);
}

// Showing or hiding the overlay alone is not enough: the control sets depend on isVisible(), so
// they are worked out again once the state has changed.
void COscFreeformEditorContainer::setVisible(bool visible)
{
    if (visible)
        showOverlay();
    else
        hideOverlay();
    updateIncrementDisplay();
    updatePageMode();
}

// Loads the first dropped item into the current oscillator's table. Drops of another type, an
// empty path or a missing processor are passed on to the container.
bool COscFreeformEditorContainer::onDrop(CDragContainer* drag, const CPoint& where)
{
    int32_t size = 0, type = kDragNone;
    if (drag)
        drag->first(size, type);
    if (!drag || (type != kDragFilePath && type != kDragInternalText))
        return CViewContainer::onDrop(drag, where);
    const std::string path = drag->getItemText(0);
    CWaveTableProcessor* p = processor();
    if (path.empty() || !p)
        return CViewContainer::onDrop(drag, where);
    // The extension decides the loader: a "table" file is read as a finished table, everything
    // else goes through the resampler.
    if (Core::has_extension(path.c_str(), "table"))
        p->loadTableFile(path.c_str());
    else
        p->loadResamplerFile(path.c_str());
    // The tables are invalidated before the news goes out. Receivers answer OscSampleChanged by
    // rereading the processor, as notify does here with its controls and page mode.
    invalidateLocked();
    setDirty(true);
    notifyFrame(this, Notify::OscSampleChanged);
    return true;
}

void COscFreeformEditorContainer::onDragEnter(CDragContainer* drag, const CPoint& where)
{
    CViewContainer::onDragEnter(drag, where);
}

void COscFreeformEditorContainer::onDragLeave(CDragContainer* drag, const CPoint& where)
{
    CViewContainer::onDragLeave(drag, where);
}

// Undoes the registrations while the wave editor is still a child. The list is empty afterwards,
// so the destructor finds nothing left to unregister.
bool COscFreeformEditorContainer::removed(CView* parent)
{
    clearShowCallback();
    if (waveEditor_ && isChild(waveEditor_))
        for (Ostra::IPluginParameter* parameter : editorParameters_)
            waveEditor_->unregisterForParameter(parameter);
    editorParameters_.clear();
    return CEditorOverlay::removed(parent);
}

// The envelope's show-source callback -----------------------------------------------------------

void COscFreeformEditorContainer::assignShowModElements()
{
    CModHandler* handler = core_ ? core_->getModHandler() : nullptr;
    mod_source_t* source = handler ? handler->findSourceByName(envelopeSourceName(oscillator_).c_str()) : nullptr;
    if (!source)
        return;
    if (dropper_)
        dropper_->setLocateCallback(nullptr, nullptr);
    // Must come before shownSource_ is overwritten, as that pointer is the only record of which
    // source still refers to this page.
    clearShowCallback();
    shownRect_ = getSkinFile()->getRect(kResamplerDisplayKey);
    shownSource_ = source;
    source->locateCallback = &COscFreeformEditorContainer::showEnvelopeSource;
    source->locateArgument = this;
}

void COscFreeformEditorContainer::clearShowCallback()
{
    // Clears the source only if both function and argument are still this page's, so an assignment
    // made since by another page, or by the original of a copy, survives.
    if (shownSource_ && shownSource_->locateCallback == &COscFreeformEditorContainer::showEnvelopeSource &&
        shownSource_->locateArgument == this) {
        shownSource_->locateCallback = nullptr;
        shownSource_->locateArgument = nullptr;
    }
    shownSource_ = nullptr;
}

// Called by the modulation source with the page as its argument. It brings the envelope into view:
// tabs first, then the page, then a highlight around the display.
void COscFreeformEditorContainer::showEnvelopeSource(mod_source_t* source, void* argument)
{
    auto* page = static_cast<COscFreeformEditorContainer*>(argument);
    // Ignores a call from a source the page no longer claims, such as that of a previously
    // selected oscillator.
    if (!page || page->shownSource_ != source)
        return;
    COscillator* osc = page->oscillator();
    // The envelope is only on screen for resampled and wavetable sources in generator mode 0;
    // otherwise the tabs are left untouched.
    if (!osc || osc->generatorMode != 0 || (osc->sourceKind != kSourceResample && osc->sourceKind != kSourceWavetable))
        return;
    if (page->centreTabs_)
        page->centreTabs_->selectTab(0);
    if (page->oscillatorTabs_)
        page->oscillatorTabs_->selectTab(page->oscillator_);
    if (page->spectralPage_)
        page->spectralPage_->setVisible(false);
    // Goes through the page's own setVisible, which also picks the control set, so the envelope is
    // visible before it is highlighted.
    page->setVisible(true);
    if (auto* frame = dynamic_cast<CFrameHack*>(page->getFrame()))
        frame->addHighlight(page->shownRect_, page);
}

}  // namespace Merra
