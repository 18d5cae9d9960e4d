/*
 * Builds the delay's controls from skin keys, binds them to the effect's parameters and keeps one
 * of three delay-time controls visible. A change of type or sync, a skin change, an attach and a
 * show all lead to applyTimeVisibility, which reads both parameters anew. A note leaves just a
 * tick and a flag in atomics; the next idle pass or paint takes them and starts the button's
 * flash. The control pointers refer to child views, so removeAll drops them before the base class
 * removes the children.
 */
#include "source/editor/fx/CFXDelayEditor.h"

#include <cstring>
#include <iterator>
#include <string>

#include "CORE/TickCount.h"
#include "Controls/Merra_AnimKnob.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/CCommenFXSlider.h"
#include "source/editor/fx/CCommonFXButton.h"
#include "source/editor/fx/FXEditorRows.h"
#include "source/editor/fx/FadeResetButton.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/engine/CoreNotifications.h"
#include "source/fx/effects/CFXDelay.h"

namespace Merra {

namespace {

// Six plain lengths, then the same six with D, then with T, so an entry's index is the length's
// index plus 0, 6 or 12: 1/8 is 2, 1/8D is 8 and 1/8T is 14.
const char* const kSyncedTimeNames[] = {
    "1/32",  "1/16",  "1/8",   "1/4",   "1/2",   "1/1",   "1/32D", "1/16D", "1/8D",
    "1/4D",  "1/2D",  "1/1D",  "1/32T", "1/16T", "1/8T",  "1/4T",  "1/2T",  "1/1T",
};
// getPatternNames returns a bare pointer without a length, so its array must hold at least this
// many names.
constexpr int32_t kPatternCount = 12;

// The integer value of kType that selects the pattern menu; it has to follow the numbering of the
// delay types.
constexpr int32_t kPatternType = 7;

}  // namespace

CFXDelayEditor::CFXDelayEditor(CFXDelay* effect) : CFXGenericEditor(effect), delay_(effect)
{
    build();
}

CFXDelayEditor::CFXDelayEditor(const CFXDelayEditor& other)
    : CFXGenericEditor(other),
      delay_(other.delay_),
      syncedTime_(other.syncedTime_),
      pattern_(other.pattern_),
      freeTime_(other.freeTime_),
      frequency_(other.frequency_),
      mix_(other.mix_),
      feedbackReset_(other.feedbackReset_),
      sideChain_(other.sideChain_)
{
}

CFXDelayEditor::~CFXDelayEditor()
{
    // Only an editor that ran listen() takes itself off; a copy keeps listening_ false and skips
    // this. The effect is still used here, so it must outlive a listening editor.
    if (listening_ && delay_)
        for (int32_t id : {int32_t(CFXDelay::kType), int32_t(CFXDelay::kSync)})
            if (Ostra::ParameterProperty* property = delay_->getProperty(id))
                property->removeListener(this);
}

void CFXDelayEditor::build()
{
    auto property = [this](int32_t id) { return delay_ ? delay_->getProperty(id) : nullptr; };
    static constexpr const char* kPrefix = "fx.insertfx.delay.";
    auto key = [](const char* name) { return std::string(kPrefix) + name; };
    modable_knob_result_t out;

    if (CLabelLayer* labels = addLabelLayer(key("labels").c_str()))
        labels->setTextStyle(kFXInsertLabelGroup);
    addDial(&out, key("dial_width").c_str(), property(CFXDelay::kStereoWidth));
    addDial(&out, key("dial_crusher").c_str(), property(CFXDelay::kLoFi));
    // out is filled again by the next dial, so snapping is set right here; a dial of another class
    // gives null and is left as it is.
    if (auto* knob = dynamic_cast<Merra_AnimKnob*>(out.dial))
        knob->setSnapEnabled(true);
    addTextBox(key("textbox.crusher").c_str(), property(CFXDelay::kLoFi));
    addDialWithTextBox(&out, key("dial_feedback").c_str(), key("textbox.feedback").c_str(),
                       property(CFXDelay::kFeedback));
    addDial(&out, key("dial_shift").c_str(), property(CFXDelay::kShift));
    if (auto* knob = dynamic_cast<Merra_AnimKnob*>(out.dial))
        knob->setSnapEnabled(true);
    addDialWithTextBox(&out, key("dial_modulate").c_str(), key("textbox.modulate").c_str(),
                       property(CFXDelay::kModDepth));
    addDialWithTextBox(&out, key("dial_ghostq").c_str(), key("textbox.ghostq").c_str(), property(CFXDelay::kQ));
    mix_.build(*this, key("dial_mix").c_str(), key("textbox.mix").c_str(), property(CFXDelay::kMix));

    if (CCustomOptionMenu* type = addOptionMenu(key("textbox.type").c_str(), property(CFXDelay::kType),
                                                CFXDelay::getDelayTypeNames(), CFXDelay::getDelayTypeCount()))
        type->setOptionInt(4);
    // Three controls share this key and so the same place in the skin, which is why just one may
    // show at a time. The synced menu and the pattern menu also share kTimeSynced: one number is
    // read as a note length or as a pattern.
    const std::string timeKey = key("textbox.time");
    syncedTime_ = addOptionMenu(timeKey.c_str(), property(CFXDelay::kTimeSynced), kSyncedTimeNames,
                                int32_t(std::size(kSyncedTimeNames)));
    if (syncedTime_)
        syncedTime_->setOptionInt(6);
    addView(new CCommonFXButton(key("button.sync").c_str(), property(CFXDelay::kSync)));
    // Without an effect the pattern menu is still made, but with null names and a count of 0.
    const char* const* patterns = delay_ ? delay_->getPatternNames() : nullptr;
    pattern_ = addOptionMenu(timeKey.c_str(), property(CFXDelay::kTimeSynced), patterns, patterns ? kPatternCount : 0);
    if (pattern_) {
        pattern_->setOptionInt(6);
        pattern_->setVisible(false);
    }
    freeTime_ = addTextBox(timeKey.c_str(), property(CFXDelay::kTime));
    if (freeTime_) {
        freeTime_->setDragEnabled(true);
        freeTime_->setVisible(false);
    }

    frequency_ = addFrequencyRange(*this, key("slider.freq").c_str(), property(CFXDelay::kLPF), property(CFXDelay::kHPF));

    feedbackReset_ = new FadeResetButton(key("button.killfb").c_str(), property(CFXDelay::kFeedbackKill));
    feedbackReset_->setMode(Merra_ActionButton::kMomentary);
    addView(feedbackReset_);
    addView(new CCommonFXButton(key("button.midi").c_str(), property(CFXDelay::kResetOnMidiId)));
    addPresetBrowser(kFXPresetBarRect);
    // Comes after the controls are made, because registering reports type and sync at once and the
    // time controls have to exist to react.
    listen();
    // A build off the GUI thread leaves the change pending; the controls are in no tree yet.
    applyTimeVisibility();
}

void CFXDelayEditor::listen()
{
    if (!delay_)
        return;
    // Registered once (a parameter holds a listener once); told at once, so the time controls
    // take their visibility now.
    for (int32_t id : {int32_t(CFXDelay::kType), int32_t(CFXDelay::kSync)})
        if (Ostra::ParameterProperty* property = delay_->getProperty(id))
            property->addListener(this, true);
    listening_ = true;
}

// The pattern type wins over sync: type 7 shows the pattern menu whether sync is on or off. For
// another type, sync on shows the note lengths and sync off the free time. A missing parameter
// counts as not pattern or not synced, so without an effect the free time shows.
void CFXDelayEditor::applyTimeVisibility()
{
    Ostra::ParameterProperty* type = delay_ ? delay_->getProperty(CFXDelay::kType) : nullptr;
    Ostra::ParameterProperty* sync = delay_ ? delay_->getProperty(CFXDelay::kSync) : nullptr;
    const bool pattern = type && type->getIntValue() == kPatternType;
    const bool synced = sync && sync->getBoolValue();
    if (freeTime_)
        freeTime_->setVisible(!pattern && !synced);
    if (syncedTime_)
        syncedTime_->setVisible(!pattern && synced);
    if (pattern_)
        pattern_->setVisible(pattern);
    setDirty(true);
}

void CFXDelayEditor::updateControlsOf(Ostra::ParameterProperty* property)
{
    CFXGenericEditor::updateControlsOf(property);
    if (property && delay_ &&
        (property == delay_->getProperty(CFXDelay::kType) || property == delay_->getProperty(CFXDelay::kSync)))
        applyTimeVisibility();
}

void CFXDelayEditor::applySkinLayout()
{
    CFXGenericEditor::applySkinLayout();
    // build() assigns the other control pointers anew but not the side chain's, so these are
    // dropped here.
    sideChain_.clear();
    build();
}

void CFXDelayEditor::setSendMode(bool sendMode)
{
    tellListener(sendMode ? "setSendMode:1" : "setSendMode:0");
    applyMixPairSendMode(*this, mix_);
    sideChain_.build(*this, "fx.insertfx.delay.", delay_ ? delay_->getSideChain() : nullptr);
}

bool CFXDelayEditor::removeAll(bool withForget)
{
    syncedTime_ = nullptr;
    pattern_ = nullptr;
    freeTime_ = nullptr;
    frequency_ = nullptr;
    feedbackReset_ = nullptr;
    mix_.clear();
    sideChain_.clear();
    return CFXGenericEditor::removeAll(withForget);
}

void CFXDelayEditor::setVisible(bool visible)
{
    tellListener(visible ? "setVisible:1" : "setVisible:0");
    setVisibleRecursive(visible, false);
    // Follows the visibility change because updateShown reads isVisible().
    updateShown();
    applyTimeVisibility();
}

bool CFXDelayEditor::attached(CView* parent)
{
    const bool done = CFXGenericEditor::attached(parent);
    // Detaching took the editor off every parameter, type and sync too.
    applyTimeVisibility();
    updateShown();
    return done;
}

bool CFXDelayEditor::removed(CView* parent)
{
    // Cleared before the base class detaches the view, so notes stop asking for flashes first.
    // updateShown() would not do here, since isAttached() still holds at this point.
    shown_.store(false, std::memory_order_release);
    return CFXGenericEditor::removed(parent);
}

void CFXDelayEditor::updateShown() { shown_.store(isAttached() && isVisible(), std::memory_order_release); }

void CFXDelayEditor::blinkIndicator()
{
    // The tick goes first and the flag's release store publishes it, so a thread that sees the
    // flag also sees the tick. Several notes before the next GUI pass merge into one flash with a
    // recent tick.
    flashTick_.store(getTickCount(), std::memory_order_relaxed);
    flashPending_.store(true, std::memory_order_release);
}

void CFXDelayEditor::startPendingFlash()
{
    // The plain load spares idle passes an atomic write when nothing waits; the exchange then
    // claims the request once. A note that arrives after it sets the flag again and gets its own
    // flash. Without a button the request is used up silently.
    if (!flashPending_.load(std::memory_order_acquire) || !flashPending_.exchange(false, std::memory_order_acq_rel))
        return;
    if (feedbackReset_)
        feedbackReset_->startFlash(flashTick_.load(std::memory_order_relaxed));
}

CMessageResult CFXDelayEditor::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::kOnEditorIdle) {
        // A waiting flash starts before idleFlash, so it is already under way in this same pass.
        startPendingFlash();
        if (feedbackReset_)
            feedbackReset_->idleFlash();
    } else if (message == Notify::PresetChanged) {
        sideChain_.showMode(delay_ ? delay_->getSideChain() : nullptr);
    }
    return CFXGenericEditor::notify(sender, message);
}

void CFXDelayEditor::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // A paint that comes before the next idle pass already shows the flash.
    startPendingFlash();
    CFXGenericEditor::drawRect(context, updateRect);
}

void CFXDelayEditor::valueChanged(CControl* control)
{
    // The side-chain controls get the first look; the generic handling runs only for a control
    // they do not claim.
    if (!sideChain_.valueChanged(control, delay_ ? delay_->getSideChain() : nullptr))
        CFXGenericEditor::valueChanged(control);
}

bool CFXDelayEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXDelayEditor") == 0) || CFXGenericEditor::isTypeOf(className);
}

}  // namespace Merra
