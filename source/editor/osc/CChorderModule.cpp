/*
 * Builds an oscillator page from skin data in one pass and ties its controls to parameters of the
 * engine module. The constructor adds the voice rows first, then the preset strip, then the sub
 * oscillator, and the helpers it calls rely on its check that a skin exists. Parameter lookups go
 * through one method that uses the module's oscillator number. Afterwards control comes back
 * through two callbacks: a chord-change message makes the voice controls reread their parameters,
 * and a switched voice button retriggers the oscillator's generator.
 */
#include "source/editor/osc/CChorderModule.h"

#include <cmath>
#include <cstdio>

#include "Controls/Merra_ActionButton.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/osc/COscVoiceLimitControl.h"
#include "source/editor/osc/CSubOscShapeSelector.h"
#include "source/editor/widgets/CQuorvelModTargetButton.h"
#include "source/editor/widgets/Merra_TextEditModable.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/skin/SkinViewFactories.h"

namespace Merra {

namespace {

constexpr int32_t kOscillatorKind = 3;
constexpr int32_t kPresetBrowserKind = 110;
constexpr int32_t kEndlessSub = 69;
constexpr int32_t kSubVolume = 71;
constexpr int32_t kSubShape = 72;
constexpr int32_t kSubOctave = 73;
constexpr int32_t kSubPhaseInvert = 74;
// Voice v's parameters are these plus v.
constexpr int32_t kVoiceEnabled = 48;
// Voices count from 1, so each base lies one below the first number it yields: on/off uses 49 to
// 52, transposition 53 to 56, up to volume at 65 to 68. A fifth voice would run into the next
// block.
constexpr int32_t kVoiceOffset = 52;
constexpr int32_t kVoiceTune = 56;
constexpr int32_t kVoicePan = 60;
constexpr int32_t kVoiceVolume = 64;

// The menu is given the length 3 separately, so that count must change together with this list.
const char* const kSubOctaves[] = {"-1 OCTAVE", "+0 OCTAVE", "+1 OCTAVE"};

// The strip sits at the page's top left; its arrows end at its right edge (at 126 for arrows
// 11 pixels wide).
const CRect kPresetStripRect(6, 26, 155, 48);
constexpr double kArrowOffsetY = 3;
constexpr int32_t kContextOffset = 2;

// A template, so that the setters of the concrete view type are called. The font size loses its
// fraction: 11.7 becomes 11.
template <class View>
void styleTextBox(View* view, const CSkinFile::textbox_item_t& item)
{
    view->setTransparency(true);
    view->setFont(&standardFont, int32_t(item.font.size));
    view->setFontColor(item.font.color);
    view->setTextFace(item.font.face);
}

// Voice 2 with "pan" gives "osc.chorder.vco2.pan". Longer results are cut at 63 characters, and a
// cut key would no longer match its skin entry. Callers use c_str() on the temporary, which lives
// until the end of the full call expression.
std::string voiceKey(int32_t voice, const char* control)
{
    char key[64];
    std::snprintf(key, sizeof(key), "osc.chorder.vco%d.%s", voice, control);
    return key;
}

}  // namespace

// Without a skin the page stays empty: the view pointers keep their null defaults and the voice
// list has no entries, so users of the getters must allow for null.
CChorderModule::CChorderModule(const CRect& rect, CFrame* frame, CQuorvel* core, int32_t oscillator)
    : CViewContainer(rect, frame), core_(core), oscillator_(oscillator), presetInterface_(oscillator, core)
{
    CSkinFile* skin = getSkinFile();
    if (!skin)
        return;
    setBackground(skin->getBitmap("osc.chorder.bitmap_path"));
    setTransparency(true);
    createLabelLayerFromSkin("osc.chorder.labels", this);
    // Ascending order matters, because each call appends its controls to voiceControls_ and the
    // list is read voice by voice.
    for (int32_t voice = 1; voice <= kChordVoices; ++voice)
        addVoiceRow(voice);
    addPresetStrip();
    addSubOscillator();
}

// Clearing drops the pointers only; it deletes no view. The base class destructor runs after this.
CChorderModule::~CChorderModule() { voiceControls_.clear(); }

// Gives null when there is no core, so a caller that dereferences the result has to test it first.
Ostra::IPluginParameter* CChorderModule::parameter(int32_t number) const
{
    return core_ ? core_->getModuleParameter(kOscillatorKind, oscillator_, number) : nullptr;
}

void CChorderModule::addVoiceRow(int32_t voice)
{
    CSkinFile* skin = getSkinFile();
    CFrame* frame = getFrame();

    const CSkinFile::bitmap_item_t onOff = skin->getBitmapItem(voiceKey(voice, "onoff").c_str());
    // This button is the one control here that gets the module as listener together with
    // kPowerTag; valueChanged() recognises it by that tag.
    auto* button = new CQuorvelModTargetButton(onOff.pos, frame, this, kPowerTag,
                                               skin->getBitmapByPath(onOff.bitmap_path.c_str()), onOff.height_of_one);
    if (Ostra::IPluginParameter* enabled = parameter(kVoiceEnabled + voice))
        button->setParameter(enabled);
    addView(button);

    const CSkinFile::textbox_item_t transposeItem = skin->getTextBox(voiceKey(voice, "transpose").c_str());
    auto* transpose = new Merra_TextEditModable(transposeItem.pos, 0, "0", nullptr, 0, nullptr);
    if (Ostra::IPluginParameter* offset = parameter(kVoiceOffset + voice))
        transpose->setParameter(offset);
    styleTextBox(transpose, transposeItem);
    transpose->setDragEnabled(true);
    transpose->setShowModulatedText(Merra_TextEditModable::kShowModulatedText);
    addView(transpose);

    const modable_knob_result_t tune =
        createModableKnobFromSkin(this, voiceKey(voice, "tune").c_str(), core_, parameter(kVoiceTune + voice), nullptr, nullptr);
    const modable_knob_result_t pan =
        createModableKnobFromSkin(this, voiceKey(voice, "pan").c_str(), core_, parameter(kVoicePan + voice), nullptr, nullptr);
    const modable_knob_result_t volume = createModableKnobFromSkin(this, voiceKey(voice, "vol").c_str(), core_,
                                                                   parameter(kVoiceVolume + voice), nullptr, nullptr);
    // The casts give the list one common element type. The order within a voice is part of what
    // getVoiceControls() promises.
    for (CView* view : {static_cast<CView*>(button), static_cast<CView*>(transpose), static_cast<CView*>(tune.dial),
                        static_cast<CView*>(pan.dial), static_cast<CView*>(volume.dial)})
        voiceControls_.push_back(view);
}

void CChorderModule::addPresetStrip()
{
    CSkinFile* skin = getSkinFile();
    // The right arrow's offset is counted from the strip's left edge. With arrows 11 pixels wide
    // it is 149 - 12 - 11 = 126. If either bitmap is missing, the default offset of CInfo stays in
    // force.
    CPresetBrowser::CInfo info;
    info.kind = kPresetBrowserKind;
    info.left = kPresetStripRect.left;
    info.top = kPresetStripRect.top;
    info.right = kPresetStripRect.right;
    info.bottom = kPresetStripRect.bottom;
    info.tag = kPresetBrowserOptions;
    info.frame = getFrame();
    info.presetInterface = &presetInterface_;
    // "common_browser_button_left", "common_browser_button_right", "common_browser_button_context".
    info.leftArrow = skin->getElementBitmap(12);
    info.rightArrow = skin->getElementBitmap(13);
    info.contextButton = skin->getElementBitmap(11);
    // The strip places the next arrow one pixel after the previous one's whole width.
    if (info.leftArrow && info.rightArrow)
        info.arrowOffsetX = kPresetStripRect.getWidth() - std::trunc(info.leftArrow->getWidth() + 1) -
                            info.rightArrow->getWidth();
    info.arrowOffsetY = kArrowOffsetY;
    info.contextOffset = kContextOffset;
    info.rightArrowOffset = 0;
    presetBrowser_ = new CPresetBrowser(info);
    addView(presetBrowser_);
}

void CChorderModule::addSubOscillator()
{
    CSkinFile* skin = getSkinFile();
    CFrame* frame = getFrame();
    createModableKnobFromSkin(this, "osc.chorder.subosc.volume", core_, parameter(kSubVolume), nullptr, nullptr);

    subShape_ = new CSubOscShapeSelector(skin->getRect("osc.chorder.subosc.shapeselect", ".pos"), frame, nullptr, 0);
    subShape_->setBackground(skin->getBitmap("osc.chorder.subosc.shapeselect", ".bitmap_path"));
    // The mouse area is the view's rectangle drawn in by the inset on both sides: a 100 by 40
    // selector with an inset of 5 and 3 reacts within 90 by 34.
    const CRect& area = subShape_->getViewSize();
    const CPoint inset = skin->getPoint("osc.chorder.subosc.shapeselect", ".mouse_inset");
    subShape_->setMouseArea(CRect(area.left + inset.x, area.top + inset.y, area.right - inset.x, area.bottom - inset.y));
    subShape_->setParameter(parameter(kSubShape));
    // Reads the current value right after binding, so the selector shows it before any change
    // arrives.
    subShape_->updateFromParameter(parameter(kSubShape));
    addView(subShape_);

    const CSkinFile::bitmap_item_t phase = skin->getBitmapItem("osc.chorder.subosc.phase_inv");
    auto* phaseButton = new Merra_ActionButton(phase.pos, frame, nullptr, 0,
                                               skin->getBitmapByPath(phase.bitmap_path.c_str()), phase.height_of_one,
                                               false, 1.0f);
    phaseButton->setMode(Merra_ActionButton::kToggle);
    if (Ostra::IPluginParameter* invert = parameter(kSubPhaseInvert))
        phaseButton->setParameter(invert);
    addView(phaseButton);

    const CSkinFile::textbox_item_t octaveItem = skin->getTextBox("osc.chorder.subosc.octaves");
    subOctave_ = new CCustomOptionMenu(octaveItem.pos, frame, nullptr, kSubOctaves, 3);
    styleTextBox(subOctave_, octaveItem);
    subOctave_->setParameter(parameter(kSubOctave));
    subOctave_->updateFromParameter(parameter(kSubOctave));
    addView(subOctave_);

    const CSkinFile::textbox_item_t limitItem = skin->getTextBox("osc.chorder.voicelimit");
    // Takes the core and the oscillator number instead of a parameter, unlike its neighbours on
    // this page.
    voiceLimit_ = new COscVoiceLimitControl(limitItem.pos, frame, core_, oscillator_);
    styleTextBox(voiceLimit_, limitItem);
    addView(voiceLimit_);

    const CSkinFile::bitmap_item_t endless = skin->getBitmapItem("osc.chorder.endlesssub");
    // No listener and tag 0: switching the endless sub does not pass through valueChanged(), so
    // this page triggers no restart for it.
    auto* endlessButton = new CQuorvelModTargetButton(endless.pos, frame, nullptr, 0,
                                                      skin->getBitmapByPath(endless.bitmap_path.c_str()),
                                                      endless.height_of_one);
    if (Ostra::IPluginParameter* on = parameter(kEndlessSub))
        endlessButton->setParameter(on);
    addView(endlessButton);
}

// Messages are compared by address, not by text, so a sender has to pass the Notify constant
// itself. The dynamic_cast also skips null entries. The base class receives the message in either
// case.
CMessageResult CChorderModule::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::CHORDChanged)
        for (CView* view : voiceControls_)
            if (auto* control = dynamic_cast<CControl*>(view))
                control->updateFromParameter(control->getParameter());
    return CViewContainer::notify(sender, message);
}

// Reacts to the voice buttons alone, told apart by their tag. The retrigger is given the whole
// oscillator, not the voice that was switched.
void CChorderModule::valueChanged(CControl* control)
{
    if (control && control->getTag() == kPowerTag && core_)
        core_->retriggerGenerator(oscillator_);
}

}  // namespace Merra
