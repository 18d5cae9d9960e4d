/*
 * Builds and runs the page that edits one oscillator's spectral filter. Three views lie on the
 * same rectangle, and the oscillator's manipulatorMode decides which one shows. That mode lives in
 * the engine, not in the page, so showKind reads it again after each click, preset change or
 * oscillator switch. Clicks arrive through valueChanged and outside changes through notify; both
 * end in the same few refresh methods. The page itself remembers the oscillator index and whether
 * the additional editors are enabled, and these steer the parameters, title and switches.
 */
#include "source/editor/spectral/CSpectralEditor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/CFastFile.h"
#include "CORE/Lock.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CInvisibleButton.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/presets/ModulePresetKind.h"
#include "source/editor/spectral/CSpectralBinEditor.h"
#include "source/editor/spectral/CSpectralHarmonicEditor.h"
#include "source/editor/spectral/CWaveTable_SpectralEditor.h"
#include "source/editor/spectral/SpectralPresetFile.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CTableManipulator.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/skin/CBitmapCache.h"
#include "source/skin/SkinViewFactories.h"
#include "Controls/Merra_ActionButton.h"

namespace Merra {

using namespace spectral;

namespace {

constexpr int32_t kOscillatorModule = 3;
constexpr int32_t kBrowserOption = 7;
constexpr int32_t kMenuStyle = 0x400;
constexpr const char* kSweepModeEntries[] = {"LPF/HFP sweep disabled\nNSWEEP", "LPF/HPF sweep enabled\nSWEEP"};

// Tags of the page's own controls.
enum : int32_t { kKindTag = 0x73706b30, kRandomTag = 0x73707264, kResetTag = 0x73707273, kSwitchTag = 0x73707377 };

// The button is created without target or frame and wired up here. It is not yet in any view, so
// the caller has to add it.
Merra_ActionButton* makeButton(const CSkinFile::bitmap_item_t& item, CFrame* frame, CControlListener* listener,
                               int32_t tag, int32_t mode)
{
    Merra_ActionButton* button = createActionButton(item, nullptr, nullptr);
    button->setFrame(frame);
    button->setListener(listener);
    button->setTag(tag);
    button->setMode(mode);
    return button;
}

}  // namespace

// core_ and oscillator_ are set before the body runs, which matters because getOscParameter uses
// both while the controls are being built. The first oscillator is the one shown at the start.
CSpectralEditor::CSpectralEditor(CFrame* frame, CQuorvel* core)
    : CEditorOverlay(getSkinFile()->spectralLayout.container_pos, frame, true), core_(core)
{
    CSkinFile* skin = getSkinFile();
    const CSkinFile::spectral_layout_t& layout = skin->spectralLayout;
    const CRect page(0, 0, layout.container_pos.getWidth(), layout.container_pos.getHeight());

    modulepresetkind::setUpFolder(this, kContentKind);

    createLabelLayerFromSkin("editor.spectral.labels", this);
    setBackground(getCachedBitmap(layout.container_bitmap_path.c_str()));

    const CRect& display = layout.display_pos;
    // All three views get the same display rectangle and exist for the page's whole life. Changing
    // the kind only changes which one is visible, so no view is rebuilt.
    freeView_ = new CWaveTable_SpectralEditor(display, frame, core, 0);
    addView(freeView_);
    harmonicView_ = new CSpectralHarmonicEditor(display, frame, core);
    addView(harmonicView_);
    binView_ = new CScrollSpectralBinEditor(display, CRect(0, 0, display.getWidth(), display.getHeight()), frame, core);
    addView(binView_);

    const CSkinFile::bitmap_item_t* kindItems[3] = {&layout.button_free, &layout.button_harmonic, &layout.button_bin};
    for (int32_t k = 0; k < 3; ++k) {
        // The tag carries the kind: valueChanged subtracts kKindTag to get it back, so the order
        // of kindItems must match FilterKind.
        kindButtons_[k] = makeButton(*kindItems[k], frame, this, kKindTag + k, Merra_ActionButton::kToggle);
        addView(kindButtons_[k]);
    }

    const CSkinFile::textbox_item_t& menuItem = layout.textbox_sweep_mode;
    sweepMenu_ = new CCustomOptionMenuModable(menuItem.pos, frame, getOscParameter(kParamSweepMode), kSweepModeEntries,
                                              int32_t(std::size(kSweepModeEntries)));
    sweepMenu_->setTransparency(true);
    sweepMenu_->setFont(&kFontOswald, int32_t(menuItem.font.size));
    sweepMenu_->setFontColor(menuItem.font.color);
    sweepMenu_->setTextFace(menuItem.font.face);
    sweepMenu_->setStyle(kMenuStyle);
    sweepMenu_->setListener(this);
    addView(sweepMenu_);
    // The menu is registered under its parameter index, as the dials below are, so that it can be
    // tied to another oscillator's parameter later.
    addControl(sweepMenu_, kParamSweepMode);

    const std::pair<const char*, int32_t> dials[] = {
        {"editor.spectral.dial.sweep", kParamSweep},          {"editor.spectral.dial.flip", kParamFlip},
        {"editor.spectral.dial.lpf", kParamLPF},              {"editor.spectral.dial.hpf", kParamHPF},
        {"editor.spectral.dial.slope", kParamSlope},          {"editor.spectral.dial.vspeed", kParamVariationSpeed},
        {"editor.spectral.dial.vstrength", kParamVariationStrength}};
    for (const auto& [key, index] : dials) {
        // The skin decides which form comes back: a knob with modulation, a plain dial or neither.
        // The first two are registered by their own calls, and a missing one is skipped.
        const modable_knob_result_t built =
            createModableKnobFromSkin(this, key, core, getOscParameter(index), nullptr, nullptr);
        if (built.knob)
            addModControl(built.knob, index);
        else if (built.dial)
            addControl(built.dial, index);
    }

    randomButton_ = makeButton(layout.button_random, frame, this, kRandomTag, Merra_ActionButton::kMomentary);
    addView(randomButton_);
    resetButton_ = makeButton(layout.button_reset, frame, this, kResetTag, Merra_ActionButton::kMomentary);
    addView(resetButton_);

    const CRect& switches = layout.display_switch_pos;
    // Both halves use the same rounded-down middle, so they meet without gap or overlap. Edges at
    // 10 and 121 give a middle of 65.
    const double middle = std::floor((switches.left + switches.right) / 2.0);
    const CRect left(switches.left, switches.top, middle, switches.bottom);
    const CRect right(middle, switches.top, switches.right, switches.bottom);
    const int32_t iconSize = skin->getInt("editor.spectral.display_switch.icon_size");
    // Both switches cover the same area and differ in their second caption. They can overlap
    // because updateSwitchVisibility never shows more than one of them.
    wavetableSwitch_ = new CInvisibleButton(switches, frame, kSwitchTag, this, left, right, "FFT", "WAVETABLE", 1);
    freeformSwitch_ = new CInvisibleButton(switches, frame, kSwitchTag + 1, this, left, right, "FFT", "FREEFORM", 0);
    for (CInvisibleButton* button : {wavetableSwitch_, freeformSwitch_}) {
        button->setIconSize(iconSize);
        button->clickMessage = Notify::ShowWaveTableEditor;
        addView(button);
    }
    freeformSwitch_->setVisible(false);

    browser_ = createPresetBrowser(layout.browser, frame, this, kBrowserOption);
    if (browser_)
        addView(browser_);

    (void)page;
    // These calls come last because they use the views and switches without null checks, so all of
    // them must exist by now.
    showKind();
    updateSwitchVisibility();
    updateTitle();
}

CSpectralEditor::~CSpectralEditor() = default;

Ostra::IPluginParameter* CSpectralEditor::getOscParameter(int32_t index)
{
    // Null without a core. The result depends on oscillator_, so a control bound earlier keeps the
    // old oscillator's parameter until it is bound again.
    return core_ ? core_->getModuleParameter(kOscillatorModule, oscillator_, index) : nullptr;
}

int32_t CSpectralEditor::oscillatorKind() const
{
    COscillator* osc = core_ ? core_->getOscillator(oscillator_) : nullptr;
    // Clamping makes any stored number a valid kind: -1 reads as kFree and 5 as kBins. Without an
    // oscillator the page falls back to the free view.
    return osc ? std::clamp(osc->manipulatorMode, int32_t(kFree), int32_t(kBins)) : kFree;
}

void CSpectralEditor::setOscillatorKind(int32_t kind)
{
    // The mode is written straight into the oscillator, and without one the choice is dropped.
    // Nothing is redrawn here; the caller follows up with showKind.
    if (COscillator* osc = core_ ? core_->getOscillator(oscillator_) : nullptr)
        osc->manipulatorMode = std::clamp(kind, int32_t(kFree), int32_t(kBins));
}

void CSpectralEditor::showKind()
{
    const int32_t kind = oscillatorKind();
    // Exactly one button is lit: for kind 1 the values become 0, 1, 0. This also undoes a click
    // that toggled the active button off.
    for (int32_t k = 0; k < 3; ++k)
        if (kindButtons_[k])
            kindButtons_[k]->setValue(k == kind ? 1.0f : 0.0f);
    // Only while the page shows: the overlay's own visibility reaches every child.
    const bool shown = isVisible();
    freeView_->setVisible(shown && kind == kFree);
    harmonicView_->setVisible(shown && kind == kHarmonic);
    binView_->setVisible(shown && kind == kBins);
    setDirty(true);
}

void CSpectralEditor::updateSwitchVisibility()
{
    COscillator* osc = core_ ? core_->getOscillator(oscillator_) : nullptr;
    const int32_t source = osc ? osc->sourceKind : 0;
    const bool shown = isVisible();
    // Source 2 always offers the wavetable switch, source 3 only with the additional editors
    // enabled, and source 1 then offers the freeform one. Any other source, or a missing
    // oscillator, shows neither.
    wavetableSwitch_->setVisible(shown && (source == 2 || (source == 3 && additionalEditors_)));
    freeformSwitch_->setVisible(shown && source == 1 && additionalEditors_);
}

void CSpectralEditor::setVisible(bool visible)
{
    // The base call must come first. It makes every child visible, including views of the wrong
    // kind, and showKind then hides those; showKind also asks isVisible, which has to give the new
    // state by then.
    CEditorOverlay::setVisible(visible);
    if (visible) {
        showKind();
        updateSwitchVisibility();
    }
}

void CSpectralEditor::updateTitle()
{
    std::string name;
    // The index is clamped to the eight name slots. An empty name, or no preset holder, leads to a
    // numbered title counted from 1, so oscillator 0 becomes "OSC 1".
    if (core_ && core_->getPresetHolder())
        name = core_->getPresetHolder()->oscName[size_t(std::clamp(oscillator_, 0, 7))];
    if (name.empty())
        name = "OSC " + std::to_string(oscillator_ + 1);
    setTitle(("Spectral Editor: " + name).c_str());
}

void CSpectralEditor::switchParameters(int32_t oscillator)
{
    // The index is set before anything else, since getOscParameter, the title, the kind and the
    // switches are all looked up through it. A number outside 0 to 7 is moved to the nearest end.
    oscillator_ = std::clamp(oscillator, 0, 7);
    freeView_->setOscillator(oscillator_);
    harmonicView_->setOscillator(oscillator_);
    binView_->setOscillator(oscillator_);
    COscParameterSwitch::switchParameters();
    updateTitle();
    showKind();
    updateSwitchVisibility();
}

void CSpectralEditor::resetFilter()
{
    float gains[kFilterSize];
    // A gain of 1 is 0 dB, so every slot lets its harmonic through unchanged. The drawing kind is
    // left alone, and the frame is told only if writeFilter reports success.
    std::fill(std::begin(gains), std::end(gains), 1.0f);
    if (writeFilter(core_, oscillator_, gains))
        notifyFrame(this, Notify::OSCSpectrumChanged);
    setDirty(true);
}

void CSpectralEditor::valueChanged(CControl* control)
{
    const int32_t tag = control ? control->getTag() : 0;
    // Tag and pointer must both match. The range test keeps the array index within 0 to 2, and the
    // pointer test turns away a foreign control that happens to use the same tag.
    if (tag >= kKindTag && tag < kKindTag + 3 && (control == kindButtons_[tag - kKindTag])) {
        setOscillatorKind(tag - kKindTag);
        showKind();
        return;
    }
    if (control == randomButton_) {
        // A momentary button can report more than its press; only the value 1 acts, so one click
        // does not randomize twice.
        if (control->getValue() != 1.0f)
            return;
        // The visibility test picks the view, so random values go only to the kind on screen.
        if (freeView_->isVisibleInHierarchy())
            freeView_->randomize();
        if (harmonicView_->isVisibleInHierarchy())
            harmonicView_->randomize();
        if (binView_->isVisibleInHierarchy())
            binView_->randomize();
        return;
    }
    if (control == resetButton_) {
        if (control->getValue() == 1.0f)
            resetFilter();
        return;
    }
    if (control == wavetableSwitch_ || control == freeformSwitch_) {
        // The companion is shown before this page hides. Without a companion the page stays open,
        // as hiding it would leave nothing in its place.
        if (companion_) {
            companion_->setVisible(true);
            setVisible(false);
        }
    }
    // Switch clicks and all controls not handled above go on to the preset interface; the kind,
    // random and reset buttons have already returned.
    CPresetInterface::valueChanged(control);
}

CMessageResult CSpectralEditor::notify(CBaseObject* sender, const char* message)
{
    // For C strings == compares addresses, so a sender has to pass the Notify constant itself, not
    // a string of equal text.
    if (message == Notify::DisableEditorsAdditionalTAB || message == Notify::EnableEditorsAdditionalTAB) {
        additionalEditors_ = message == Notify::EnableEditorsAdditionalTAB;
        updateSwitchVisibility();
    } else if (message == Notify::OSCNameChanged) {
        updateTitle();
        setDirty(true);
    } else if (message == Notify::PresetChanged || message == Notify::OscSampleChanged) {
        // A new preset or sample may change the kind, the source and the name at once, so all
        // three displays are refreshed.
        showKind();
        updateSwitchVisibility();
        updateTitle();
    } else if (message == Notify::OSCModeChangedToSample) {
        // The page closes itself when the oscillator goes over to sample mode. The message still
        // reaches the base class, like every other one.
        if (isVisibleInHierarchy())
            setVisible(false);
    }
    return CEditorOverlay::notify(sender, message);
}

const Merra::CFileSelector::file_type_t* CSpectralEditor::getFileType()
{
    return modulepresetkind::fileType("Quorvel Spectral Filter", "qvsp");
}

bool CSpectralEditor::savePresetFile(const char* path) { return saveSpectralPreset(core_, oscillator_, path); }

bool CSpectralEditor::loadPresetFile(const char* path)
{
    loadSpectralPreset(core_, oscillator_, path);
    // The frame is told so that other views can pick up the new filter. The preset also holds the
    // drawing kind, hence the showKind after it.
    notifyFrame(this, Notify::OSCSpectrumChanged);
    showKind();
    return true;
}

}  // namespace Merra

Merra::CSpectralEditor* CreateSpectralEditor(CQuorvel* core, Merra::CViewContainer* container)
{
    // The container may be the frame itself or a view inside one; in the second case it is asked
    // for its frame. A null container passes through both steps and gives a null frame.
    Merra::CFrame* frame = dynamic_cast<Merra::CFrame*>(container);
    if (!frame && container)
        frame = container->getFrame();
    return new (std::nothrow) Merra::CSpectralEditor(frame, core);
}
