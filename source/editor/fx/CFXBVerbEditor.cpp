/*
 * Builds the reverb effect's editor from skin entries under one key prefix and binds its controls
 * to the effect's properties. The pre-delay has two dial and box pairs, plain and synced, and the
 * sync button's value decides which one shows. build() creates the main controls and ends by
 * making that choice; later value, visibility and refresh events run it again through
 * switchPreDelay(). Side-chain controls are not part of build(): setSendMode() adds them. The
 * control pointers kept here are dropped in removeAll() before the base class removes the views.
 */
#include "source/editor/fx/CFXBVerbEditor.h"

#include <cstring>
#include <iterator>
#include <string>

#include "Controls/Merra_AnimKnob.h"
#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/fx/CCommenFXSlider.h"
#include "source/editor/fx/CCommonFXButton.h"
#include "source/editor/fx/FXEditorRows.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/engine/CoreNotifications.h"
#include "source/fx/effects/CFXBVerb.h"

namespace Merra {

namespace {

constexpr const char* kBVerbPrefix = "fx.insertfx.bverb.";

std::string bverbKey(const char* name) { return std::string(kBVerbPrefix) + name; }

}  // namespace

CFXBVerbEditor::CFXBVerbEditor(CFXBVerb* effect) : CFXGenericEditor(effect), reverb_(effect)
{
    build();
}

void CFXBVerbEditor::build()
{
    // Without an effect this gives null, so the controls are still created, but with no property
    // behind them.
    auto property = [this](int32_t id) { return reverb_ ? reverb_->getProperty(id) : nullptr; };
    // One name yields both skin keys: "decay" gives fx.insertfx.bverb.dial_decay for the dial and
    // fx.insertfx.bverb.textbox.decay for its box.
    auto dialRow = [this, &property](const char* name, int32_t id) {
        modable_knob_result_t out;
        addDialWithTextBox(&out, bverbKey((std::string("dial_") + name).c_str()).c_str(),
                           bverbKey((std::string("textbox.") + name).c_str()).c_str(), property(id));
        return out.dial;
    };
    auto button = [this, &property](const char* name, int32_t id) {
        auto* view = new CCommonFXButton(bverbKey(name).c_str(), property(id));
        addView(view);
        return view;
    };

    addLabelLayer(bverbKey("labels").c_str());
    dialRow("decay", CFXBVerb::kDecay);
    dialRow("size", CFXBVerb::kSize);
    dialRow("modulation", CFXBVerb::kModulation);
    button("button.modmode", CFXBVerb::kModType);
    for (auto [name, id] : {std::pair<const char*, int32_t>{"textbox.stereo", CFXBVerb::kStereoLevel},
                            std::pair<const char*, int32_t>{"textbox.mono", CFXBVerb::kMonoLevel}})
        if (Merra_TextEdit* box = addTextBox(bverbKey(name).c_str(), property(id)))
            box->setDragEnabled(true);
    dialRow("tail", CFXBVerb::kEarlyTailMix);

    const std::string preDelayDialKey = bverbKey("dial_predelay");
    const std::string preDelayBoxKey = bverbKey("textbox.predelay");
    // Both pre-delay pairs use the same two skin keys, so they share one layout entry and must not
    // be shown together. The result struct is reused, so each dial has to be copied out before the
    // next addDial() call.
    modable_knob_result_t out;
    addDial(&out, preDelayDialKey.c_str(), property(CFXBVerb::kPreDelay));
    preDelayDial_ = out.dial;
    preDelayBox_ = addTextBox(preDelayBoxKey.c_str(), property(CFXBVerb::kPreDelay));
    addDial(&out, preDelayDialKey.c_str(), property(CFXBVerb::kPreDelaySynced));
    syncedDial_ = out.dial;
    // The synced value picks one of a fixed set of modes, so the knob moves in as many steps as
    // the effect reports.
    if (auto* knob = dynamic_cast<Merra_AnimKnob*>(syncedDial_)) {
        knob->setStepCount(CFXBVerb::getModeCount());
        knob->setStepped(true);
    }
    syncedBox_ = addTextBox(preDelayBoxKey.c_str(), property(CFXBVerb::kPreDelaySynced));
    preDelaySync_ = button("button.predelaysync", CFXBVerb::kPreDelaySync);
    // valueChanged() recognises the sync button by this tag.
    preDelaySync_->setTag(kPreDelaySyncTag);
    preDelaySync_->setListener(this);

    dialRow("diffusion", CFXBVerb::kDiffusion);
    dialRow("damp", CFXBVerb::kDamping);
    mix_.build(*this, bverbKey("dial_mix").c_str(), bverbKey("textbox.mix").c_str(), property(CFXBVerb::kMix));
    mixMode_ = button("button.mixmode", CFXBVerb::kMixMode);
    addFrequencyRange(*this, bverbKey("slider.freq").c_str(), property(CFXBVerb::kHighCut), property(CFXBVerb::kLowCut));
    button("button.filtercut", CFXBVerb::kFilterMode);
    addPresetBrowser(kFXPresetBarRect);
    if (CLabelLayer* labels = getLabelLayer())
        labels->setTextStyle(kFXInsertLabelGroup);
    switchPreDelay();
}

// Reads the button, not the effect's property, so the button must already hold the new value.
// Above 0.5 counts as synced; with no button the plain pair is chosen. Null views are skipped,
// which lets this run after removeAll().
void CFXBVerbEditor::switchPreDelay()
{
    const bool synced = preDelaySync_ && preDelaySync_->getValue() > 0.5f;
    for (CView* view : {static_cast<CView*>(syncedDial_), static_cast<CView*>(syncedBox_)})
        if (view)
            view->setVisible(synced);
    for (CView* view : {static_cast<CView*>(preDelayDial_), static_cast<CView*>(preDelayBox_)})
        if (view)
            view->setVisible(!synced);
    setDirty(true);
}

// The base class goes first because switchPreDelay() depends on the button's value, not on the
// property passed in.
void CFXBVerbEditor::updateControlsOf(Ostra::ParameterProperty* property)
{
    CFXGenericEditor::updateControlsOf(property);
    if (property && reverb_ && property == reverb_->getProperty(CFXBVerb::kPreDelaySync))
        switchPreDelay();
}

void CFXBVerbEditor::applySkinLayout()
{
    CFXGenericEditor::applySkinLayout();
    sideChain_.clear();
    build();
}

void CFXBVerbEditor::setSendMode(bool sendMode)
{
    CFXGenericEditor::setSendMode(sendMode);
    // The button goes for either value of sendMode. Clearing the pointer afterwards makes a second
    // call skip this block, until build() creates a new button.
    if (mix_.dial && mixMode_) {
        mixMode_->setVisible(false);
        if (isChild(mixMode_))
            removeView(mixMode_, true);
        mixMode_ = nullptr;
    }
    applyMixPairSendMode(*this, mix_);
    sideChain_.build(*this, kBVerbPrefix, reverb_ ? reverb_->getSideChain() : nullptr);
}

// Pointers are cleared first so that nothing called during the base class's removal can reach a
// released view through them.
bool CFXBVerbEditor::removeAll(bool withForget)
{
    preDelaySync_ = nullptr;
    preDelayDial_ = nullptr;
    preDelayBox_ = nullptr;
    syncedDial_ = nullptr;
    syncedBox_ = nullptr;
    mixMode_ = nullptr;
    mix_.clear();
    sideChain_.clear();
    return CFXGenericEditor::removeAll(withForget);
}

void CFXBVerbEditor::setVisible(bool visible)
{
    tellListener(visible ? "setVisible:1" : "setVisible:0");
    setVisibleRecursive(visible, false);
    // The recursive call covers both pre-delay pairs alike, so the choice between them is made
    // again afterwards.
    switchPreDelay();
}

void CFXBVerbEditor::refreshDisplay()
{
    CFXGenericEditor::refreshDisplay();
    switchPreDelay();
}

CMessageResult CFXBVerbEditor::notify(CBaseObject* sender, const char* message)
{
    // The side chain's display follows the newly loaded preset; the message still goes on to the
    // base class.
    if (message == Notify::PresetChanged)
        sideChain_.showMode(reverb_ ? reverb_->getSideChain() : nullptr);
    return CFXGenericEditor::notify(sender, message);
}

void CFXBVerbEditor::valueChanged(CControl* control)
{
    if (control && control->getTag() == kPreDelaySyncTag) {
        switchPreDelay();
        CFXGenericEditor::valueChanged(control);
        return;
    }
    // The side chain is offered the control first; the base class handles it only when that
    // returns false.
    if (!sideChain_.valueChanged(control, reverb_ ? reverb_->getSideChain() : nullptr))
        CFXGenericEditor::valueChanged(control);
}

bool CFXBVerbEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXBVerbEditor") == 0) || CFXGenericEditor::isTypeOf(className);
}

}  // namespace Merra
