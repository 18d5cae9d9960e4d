/*
 * Builds one strip of a mixer page and keeps it in step with the core. A page creates the strip
 * and calls one of the build recipes, which sets the core, kind, index and meter channel before it
 * adds the children. The kind then decides what refreshFromCore() reads and whether a new name is
 * written back. Meter messages go from notify() straight to the fader. An inactive strip is
 * covered with a colour and takes no mouse events.
 */
#include "source/editor/GUI_Mixer/CSingleMixerContainer.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CDrawContext.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/GUI_Mixer/CDrumSlotRoutingSelector.h"
#include "source/editor/GUI_Mixer/CMuteSoloControl.h"
#include "source/editor/GUI_Mixer/CVUSliderCombi.h"
#include "source/editor/GUI_Mixer/MixerMessages.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/amp/CAmpModule.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/skin/SkinViewFactories.h"

namespace Merra {

namespace {

constexpr int32_t kMixerKind = 11;

// Null without a core. addKnob() then adds nothing, while addFader() still builds the fader,
// because the meter is part of it.
Ostra::IPluginParameter* moduleParameter(CQuorvel* core, int32_t kind, int32_t instance, int32_t index)
{
    return core ? core->getModuleParameter(kind, instance, index) : nullptr;
}

CSkinFile::mixer_layout_t& mixerLayout() { return getSkinFile()->mixerLayout; }

}  // namespace

// Decibel marks from the top down. The list has to be as long as kNumScaleMarks: missing entries
// would count as further 0 dB marks.
const int32_t CSingleMixerContainer::kScaleMarks[kNumScaleMarks] = {6, 0, -6, -12, -18, -24, -36, -96};
// The position is the slot number, so slot 2 shows "SN1".
const char* const CSingleMixerContainer::kDrumSlotNames[12] = {"BD", "RS", "SN1", "CP", "SN2", "PC1",
                                                                 "CH1", "PC2", "CH2", "RD", "OH", "CS"};

CSingleMixerContainer::CSingleMixerContainer(const CRect& size, CFrame* frame) : CViewContainer(size, frame) {}

// Strips stand side by side, each moved by the item's offset from the one before: with an offset
// of 40, index 3 lies 120 to the right of index 0. Size and height above the page's edge stay the
// same.
CRect CSingleMixerContainer::stripRect(const CSkinFile::mixerslot_item_t& item, int32_t index)
{
    CRect rect = item.pos;
    rect.offset(CPoint(double(index) * item.offset, 0));
    return rect;
}

// ---- children ------------------------------------------------------------------------------------

void CSingleMixerContainer::addLabels(const CSkinFile::mixerslot_item_t& item)
{
    // In the strip's own coordinates and as large as the strip, so the recipes add it before the
    // controls that lie on it.
    addView(createLabelLayer(item.labels, CRect(0, 0, getViewSize().getWidth(), getViewSize().getHeight())));
}

void CSingleMixerContainer::addKnob(const CSkinFile::dialinfo_item_t& dial, Ostra::IPluginParameter* parameter)
{
    // No addView() follows, since the factory is handed the strip itself.
    if (parameter)
        createModableKnob(this, dial, core_, parameter, nullptr, nullptr);
}

void CSingleMixerContainer::addNameField(const CSkinFile::mixerslot_item_t& item, const char* text, bool editable)
{
    nameField_ = createTextEdit(item.textbox, nullptr, nullptr, text);
    // Fixed names get no listener, so an amplifier's or drum slot's field never reaches
    // valueChanged().
    nameField_->setReadoutVisible(editable);
    if (editable)
        nameField_->setListener(this);
    addView(nameField_);
}

void CSingleMixerContainer::addFader(const CSkinFile::mixerslot_item_t& item, Ostra::IPluginParameter* parameter)
{
    // Kept in fader_ because notify() feeds it levels and the drum page binds it to other
    // parameters later.
    fader_ = createVUSliderCombi(item, 2, parameter, kScaleMarks, kNumScaleMarks, kFaderZeroSpan, kFaderBottomDb,
                                 kFaderTopDb);
    fader_->setScaleColor(item.labels.color);
    addView(fader_);
}

// ---- recipes -------------------------------------------------------------------------------------

void CSingleMixerContainer::buildOscillatorStrip(CQuorvel* core, int32_t oscillator)
{
    const CSkinFile::mixerslot_item_t& item = mixerLayout().osc_channel;
    // These members have to be set before addKnob() and refreshFromCore(), which read them.
    core_ = core;
    kind_ = kOscillatorKind;
    index_ = oscillator;
    // Oscillators hold the first meter channels, 0 to 7, in their own order.
    meterChannel_ = oscillator;
    addLabels(item);
    addKnob(item.dial1, moduleParameter(core, kOscillatorKind, oscillator, 2));
    char name[16];
    // Numbers count from 1 for the user: oscillator 0 reads "OSC1". A name from the preset
    // replaces this text in refreshFromCore().
    std::snprintf(name, sizeof(name), "OSC%i", oscillator + 1);
    addNameField(item, name, true);
    addView(createMuteSoloControl(item.mute_pos, item.solo_pos, core, kOscillatorKind, oscillator));
    addFader(item, moduleParameter(core, kOscillatorKind, oscillator, 0));
    // Comes after the children, because it fills the name field and setActive() enables or
    // disables only children that exist.
    refreshFromCore();
    setBackground(getSkinFile()->getBitmapByPath(item.bitmap_path.c_str()));
}

void CSingleMixerContainer::buildAmpStrip(CQuorvel* core, int32_t amp)
{
    const CSkinFile::mixerslot_item_t& item = mixerLayout().amps_channel;
    core_ = core;
    kind_ = kAmpKind;
    index_ = amp;
    // Amplifiers follow the eight oscillators: amplifier 0 meters on channel 8, amplifier 3 on
    // channel 11.
    meterChannel_ = 8 + amp;
    addLabels(item);
    addKnob(item.dial1, moduleParameter(core, kAmpKind, amp, 2));
    addKnob(item.dial2, moduleParameter(core, kAmpKind, amp, 4));
    char name[16];
    std::snprintf(name, sizeof(name), "AMP%i", amp + 1);
    addNameField(item, name, false);
    addFader(item, moduleParameter(core, kAmpKind, amp, 0));
}

void CSingleMixerContainer::buildDrumSlotStrip(CQuorvel* core, int32_t slot, Ostra::IPluginParameter* pan,
                                               Ostra::IPluginParameter* gain, Ostra::IPluginParameter* volume,
                                               int32_t meterChannel)
{
    const CSkinFile::mixerslot_item_t& item = mixerLayout().drums_channel;
    core_ = core;
    kind_ = kDrumSlotKind;
    index_ = slot;
    meterChannel_ = meterChannel;
    addLabels(item);
    addKnob(item.dial1, pan);
    addKnob(item.dial2, gain);
    // A slot outside 0 to 11 gets an empty name, so the table is never read past its end.
    addNameField(item, slot >= 0 && slot < 12 ? kDrumSlotNames[slot] : "", false);
    addFader(item, volume);
    auto* route = new CDrumSlotRoutingSelector(item.route_box.pos, getFrame(), uint8_t(slot), core);
    route->setFont(&kFontOswald, int32_t(item.route_box.font.size));
    route->setFontColor(item.route_box.font.color);
    route->setTextFace(item.route_box.font.face);
    addView(route);
}

void CSingleMixerContainer::buildSumStrip(CQuorvel* core, const CSkinFile::mixerslot_item_t& parts, int32_t meterChannel,
                                          int32_t masterParameter, int32_t muteKind, bool withLabels)
{
    core_ = core;
    kind_ = kSumKind;
    // A sum stands for no single channel. The mute control below gets -1 as well and so acts on
    // all channels of its kind.
    index_ = -1;
    meterChannel_ = meterChannel;
    if (withLabels)
        addLabels(parts);
    // Any other kind, such as the master's 0, leaves the strip without buttons.
    if (muteKind == kOscillatorKind || muteKind == kDrumSlotKind)
        addView(createMuteSoloControl(parts.mute_pos, parts.solo_pos, core, muteKind, -1));
    addFader(parts, moduleParameter(core, kMixerKind, 0, masterParameter));
}

// ---- state ---------------------------------------------------------------------------------------

void CSingleMixerContainer::setActive(bool active)
{
    // The flag rules the cover in drawRect() and the mouse methods, while the loop disables the
    // children themselves. A child added later is not reached, so the recipes finish first.
    active_ = active;
    setDirty(true);
    for (int32_t i = 0; i < getNbViews(); ++i)
        getView(i)->setEnabled(active);
}

void CSingleMixerContainer::refreshFromCore()
{
    if (!core_)
        return;
    // Drum and sum strips match neither branch and keep the state they have.
    if (kind_ == kOscillatorKind) {
        if (nameField_) {
            // The index is held within 0 to 7, the range of the eight oscillator names.
            const std::string& name = core_->getPresetHolder()->oscName[size_t(std::clamp(index_, 0, 7))];
            // An oscillator without a name of its own keeps its number.
            if (!name.empty())
                nameField_->setText(name.c_str());
        }
        // If the core has no such oscillator, the active state stays as it was.
        if (COscillator* oscillator = core_->getOscillator(index_))
            setActive(oscillator->isActive());
    } else if (kind_ == kAmpKind) {
        if (CAmpModule* amp = core_->getAmpModule(index_))
            setActive(amp->isActive());
    }
}

CMessageResult CSingleMixerContainer::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::UpdateVU) {
        // Start at zero, so a strip without a core or a meter channel shows silence instead of its
        // last level.
        float left = 0.0f;
        float right = 0.0f;
        // Read without a lock while the audio thread writes: a torn value shows for one tick.
        if (core_ && meterChannel_ >= 0)
            core_->getMeterLevels(meterChannel_, &left, &right);
        if (fader_)
            fader_->setLevels(left, right);
        // Ends here: the fader already has its levels, and passing each tick on to the children
        // would be wasted work.
        return kMessageNotified;
    }
    // The strip that sent the new name already shows it, so it skips the reread; other strips take
    // the name from the core.
    if (message == Notify::PresetChanged || (message == Notify::OSCNameChanged && sender != this))
        refreshFromCore();
    return CViewContainer::notify(sender, message);
}

void CSingleMixerContainer::valueChanged(CControl* control)
{
    // Only the name field of an oscillator strip writes back.
    if (!nameField_ || control != nameField_ || kind_ != kOscillatorKind || !core_)
        return;
    CQuorvelPreset* presets = core_->getPresetHolder();
    // The name and its label are stored before the message goes out, because the receivers read
    // them from the preset holder.
    presets->setOscName(index_, nameField_->getText());
    presets->formatOscLabel(index_);
    notifyFrame(this, Notify::OSCNameChanged);
}

// ---- drawing and the mouse -------------------------------------------------------------------------

void CSingleMixerContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // The children are drawn first, so that the cover lies over them.
    CViewContainer::drawRect(context, updateRect);
    if (active_ || !context)
        return;
    CRect cover = updateRect;
    // The update area may reach beyond this strip; without the cut the cover would darken its
    // neighbours.
    cover.bound(getViewSize());
    context->setFillColor(mixerLayout().blackout_color);
    context->drawRect(cover, kDrawFilled);
}

CMouseEventResult CSingleMixerContainer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // An inactive strip reports the event as not handled, so no child sees it and the parent may
    // go on with it. onMouseUp() and onMouseMoved() follow the same rule.
    return active_ ? CViewContainer::onMouseDown(where, buttons) : kMouseEventNotHandled;
}

CMouseEventResult CSingleMixerContainer::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    return active_ ? CViewContainer::onMouseUp(where, buttons) : kMouseEventNotHandled;
}

CMouseEventResult CSingleMixerContainer::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    return active_ ? CViewContainer::onMouseMoved(where, buttons) : kMouseEventNotHandled;
}

}  // namespace Merra
