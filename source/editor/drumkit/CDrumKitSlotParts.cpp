// The slot view's own children: the waveform with its play cursor, the key field and the
// pitch knob.

#include <algorithm>
#include <cmath>
#include <string_view>

#include "CORE/Lock.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CWaveRenderer.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/drumkit/CDrumKitSlotView.h"
#include "source/editor/drumkit/DrumKitNotifications.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/IDrumKitSequencerCallback.h"

namespace Merra {

// Defined beside the slot view. The key field below and the slot view both take the setting from
// it, so they cannot read it differently.
bool drumPreviewOnSelect();

// ---- Sample view ---------------------------------------------------------------------------

CDrumKitSampleView::CDrumKitSampleView(const CRect& size, CQuorvel* core, int32_t slot)
    : CView(size),
      core_(core),
      slot_(slot),
      cursorReader_(core ? core->getDisplayReadouts().watchDrumKit() : ReadoutReader())
{
    CSkinFile* skin = getSkinFile();
    // The width is raised to at least 1, so a zero-width rectangle from the skin still gives the
    // renderer a positive size.
    renderer_ = std::make_unique<CWaveRenderer>(int32_t(std::max(1.0, size.getWidth())),
                                                skin ? skin->getInt("drumkit.slot.display.line_mode") : 0);
    if (skin)
        renderer_->colour = skin->getColor("drumkit.slot.display.line_color");
    setTransparency(true);
    // Shows a sample that is already loaded; later changes arrive through notify().
    readSample();
}

bool CDrumKitSampleView::attached(CView* parent)
{
    const bool result = CView::attached(parent);
    // Registered once the frame is set: the tick reads it from the timer thread.
    registered_ = CTimerObject::registerTimer(this, kTickMs, false);
    return result;
}

CDrumKitSampleView::~CDrumKitSampleView() { CTimerObject::unregisterTimer(this); }

bool CDrumKitSampleView::removed(CView* parent)
{
    // The reverse order of attached(): the timer goes before the base class detaches the view. The
    // destructor unregisters too, which covers a view that was never removed.
    CTimerObject::unregisterTimer(this);
    registered_ = false;
    return CView::removed(parent);
}

bool CDrumKitSampleView::isTypeOf(const char* className) const
{
    return std::string_view(className) == "CDrumKitSampleView" || CView::isTypeOf(className);
}

// Points the renderer at the slot's first sample buffer and returns its length in frames, or 0
// when there is no kit, no buffer or no length. The renderer reads the kit's own memory, so it has
// to let go before the kit frees the sample; CDrumKitSampleView::notify() does that when a preset
// load begins.
int32_t readDrumSlotSample(CQuorvel* core, int32_t slot, CWaveRenderer& renderer, CFrame* frame)
{
    CDrumKitModule* kit = core ? core->getDrumKitModule() : nullptr;
    float* const* pair = nullptr;
    int32_t length = 0, rate = 0;
    if (kit)
        kit->getSlotSampleInfo(slot, &pair, &length, &rate);
    // The renderer changes only under the frame lock here, the same lock that onTimer() tries for.
    CFrameLock lock(frame);
    if (pair && pair[0] && length > 0) {
        renderer.setSampleData(pair[0], length);
        renderer.markContentChanged();
    } else {
        renderer.clear();
        length = 0;
    }
    renderer.buildPeaks();
    return length;
}

// The length is stored once the renderer has its data. onTimer() divides play positions by it and
// takes 0 as an empty slot.
void CDrumKitSampleView::readSample() { length_.store(readDrumSlotSample(core_, slot_, *renderer_, getFrame())); }

// Between BeginSetPreset and EndSetPreset, loading_ keeps the sample and preset messages from
// handing the renderer a buffer in the middle of the load; EndSetPreset then reads the sample
// again. Whatever the branch, the message goes on to CView.
CMessageResult CDrumKitSampleView::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::BeginSetPreset) {
        // The load frees the samples the renderer reads: it lets go of them until the load ends.
        loading_ = true;
        {
            CFrameLock lock(getFrame());
            renderer_->clear();
            renderer_->buildPeaks();
        }
        length_.store(0);
        // -1 stands for no cursor. Both positions are reset, otherwise the faint trail of the old
        // sample would still be drawn.
        position_.store(-1.0f);
        previous_.store(-1.0f);
    } else if (message == Notify::EndSetPreset) {
        loading_ = false;
        readSample();
        if (isVisible())
            setDirty(true);
    } else if ((message == Notify::DrumSamplesChanged || message == Notify::PresetChanged) && !loading_) {
        readSample();
        if (isVisible())
            setDirty(true);
    } else if (message == Notify::SoloMuteChanged) {
        int32_t mute = 0, solo = 0;
        if (core_)
            core_->getSoloMute(4, slot_, &mute, &solo);
        muted_.store(mute != 0);
    }
    return CView::notify(sender, message);
}

// Moves the play cursor. It works out the new position as a fraction of the sample length, keeps
// the one before it as a trail, and asks for a repaint only when one of the two changes.
void CDrumKitSampleView::onTimer(int32_t /*elapsedMs*/)
{
    if (hidden_.knownHidden())
        return;
    // Never waits: a busy frame or engine leaves the cursor to the next tick.
    CFrame* frame = getFrame();
    if (!frame || !frame->tryLock())
        return;
    // From here down to unlock() there must be no early return, or the frame would stay locked.
    if (hidden_.checkOrRest(*this)) {
        float position = position_.load();
        if (muted_.load()) {
            position = -1.0f;
        } else if (core_ && length_.load() >= 1) {
            // An empty slot keeps its position: the engine is not read for it.
            int32_t frames = -1;
            // A failed read keeps the old position instead of hiding the cursor. 11025 frames into
            // a sample of 44100 gives 0.25.
            if (readPlayFrames(frames))
                position = frames < 0 ? -1.0f : float(frames) / float(length_.load());
        }
        const float stored = position_.load();
        // Repaints until both positions have settled. When a sample ends with the cursor at 0.9,
        // the first tick stores -1 and keeps 0.9 as the trail, the second moves -1 into the trail
        // so that it disappears, and the third finds nothing to do.
        if (!(position == stored && stored == previous_.load())) {
            previous_.store(stored);
            position_.store(position);
            setDirty(true);
        }
    }
    frame->unlock();
}

// Returns false, with frames untouched, when no position can be had at this moment. True with a
// negative count is a real answer, which onTimer() turns into no cursor. core_ must not be null;
// the caller tests it.
bool CDrumKitSampleView::readPlayFrames(int32_t& frames) const
{
    // While the host renders: where its last block left the slot, without the engine's lock,
    // which it wants for every block.
    if (core_->isHostRendering()) {
        DrumKitDisplayValues published;
        if (!core_->getDisplayReadouts().readDrumKit(published) || slot_ < 0 ||
            slot_ >= DrumKitDisplayValues::kSlots)
            return false;
        frames = published.slotPlayPositions[slot_];
        return true;
    }
    // Else the kit itself, only while the engine renders no block.
    CDrumKitModule* kit = core_->getDrumKitModule();
    Core::Threads::Lock* engine = core_->getProcessingLock();
    // The kit is tested first, so a missing kit returns before the lock is taken and cannot leave
    // it held. Without an engine lock the kit is read directly.
    if (!kit || (engine && !Core::Threads::try_lock(*engine)))
        return false;
    frames = kit->getSlotPlayPosition(slot_);
    if (engine)
        Core::Threads::unlock(*engine);
    return true;
}

void CDrumKitSampleView::draw(CDrawContext* context)
{
    renderer_->draw(context, getViewSize());
    const float position = position_.load();
    const float previous = previous_.load();
    // A position of exactly 0 draws no line, just like the negative values.
    if (position > 0.0f || previous > 0.0f) {
        if (position > 0.0f)
            renderer_->drawPosition(context, getViewSize(), position, 0);
        if (previous > 0.0f) {
            // The trail is the same line at a quarter of the opacity. The alpha goes back to 1 so
            // that the text below is drawn in full.
            context->setGlobalAlpha(0.25f);
            renderer_->drawPosition(context, getViewSize(), previous, 0);
            context->setGlobalAlpha(1.0f);
        }
    }
    if (hover_) {
        CSkinFile* skin = getSkinFile();
        context->setFont(&kFontRoboto, 14, 1);
        context->setFontColor(skin ? skin->getColor("kDisplayTextColor") : CColor(220, 224, 235, 255));
        context->drawString("EDIT", getViewSize(), true, kCenterText);
    }
    setDirty(false);
}

CMouseEventResult CDrumKitSampleView::onMouseDown(CPoint& /*where*/, const CButtonState& buttons)
{
    // An exact comparison: the left button together with a modifier does not open the editor. The
    // click still counts as handled, so the slot view treats it as taken by a child and adds no
    // menu or preview.
    if (buttons == kLButton)
        notifyFrame(this, Notify::ShowDrumKitSampleEditor);
    return kMouseEventHandled;
}

CMouseEventResult CDrumKitSampleView::onMouseEntered(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    hover_ = true;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CDrumKitSampleView::onMouseExited(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    hover_ = false;
    setDirty(true);
    return kMouseEventHandled;
}

// ---- Key view ------------------------------------------------------------------------------

CMidiKeyView::CMidiKeyView(const CRect& size, CFrame* frame, int32_t slot, CQuorvel* core)
    : CView(size), slot_(slot), core_(core), keyName_(drumSlotKeyName(slot))
{
    (void)frame;
    CSkinFile* skin = getSkinFile();
    const CColor white = skin ? skin->getColor("drumkit.slot.key.color_white") : CColor(230, 230, 230, 255);
    const CColor dark = skin ? skin->getColor("drumkit.slot.key.color_dark") : CColor(30, 30, 30, 255);
    // Key and text swap the same two colours, so the name stands out on either kind of key.
    keyColor_ = isBlackDrumKey(slot) ? dark : white;
    textColor_ = isBlackDrumKey(slot) ? white : dark;
}

bool CMidiKeyView::isTypeOf(const char* className) const
{
    return std::string_view(className) == "CMidiKeyView" || CView::isTypeOf(className);
}

CMessageResult CMidiKeyView::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::DrumSamplesChanged || message == Notify::PresetChanged) {
        CDrumKitModule* kit = core_ ? core_->getDrumKitModule() : nullptr;
        hasSample_ = kit && kit->hasSample(slot_);
        if (isVisible())
            setDirty(true);
    } else if (message == Notify::SET_SEQUENCER_MIDI_VIEW) {
        // A sender without this interface leaves triggerView_ null, which onMouseDown() allows
        // for.
        triggerView_ = dynamic_cast<IDrumKitSequencerTriggerCallback*>(sender);
    } else if (message == Notify::ConfigChanged) {
        previewOnSelect_ = drumPreviewOnSelect();
    }
    return CView::notify(sender, message);
}

void CMidiKeyView::draw(CDrawContext* context)
{
    // Each paint moves the fade by 0.05, so a full change takes about 20 paints. At 0 the key
    // colour is mixed with grey at weight 0.5, at 1 the weight is 0. The clamp puts the fade on
    // exactly 0 or 1, which ends the repainting requested at the bottom.
    fade_ = std::clamp(fade_ + (hasSample_ ? 0.05f : -0.05f), 0.0f, 1.0f);
    CColor fill;
    CColor::interpolate(fill, keyColor_, CColor(128, 128, 128, 255), (1.0f - fade_) * 0.5f);
    context->setFillColor(fill);
    context->setFrameColor(CColor(0, 0, 0, 255));
    context->setLineWidth(0.5);
    context->drawRoundRect(getViewSize(), 2, kDrawFilledAndStroked);
    CRect text = getViewSize();
    text.left += 2;
    text.right -= 2;
    context->setFont(&kFontOswald, 14, 1);
    context->setFontColor(textColor_);
    context->drawString(keyName_.c_str(), text, true, kLeftText);
    // Still fading: the next paint moves it on.
    setDirty(fade_ > 0.0f && fade_ < 1.0f);
}

CMouseEventResult CMidiKeyView::onMouseDown(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // The key plays its own preview because it reports the click as handled, and the slot view
    // previews only clicks that no child took.
    if (previewOnSelect_) {
        if (triggerView_)
            triggerView_->slotTriggered(slot_);
        if (core_)
            core_->previewDrumSlot(slot_);
    }
    return kMouseEventHandled;
}

// ---- Pitch dial ----------------------------------------------------------------------------

CDrumKitPitchDial::CDrumKitPitchDial(const CRect& size, CFrame* frame, CQuorvel* core, Ostra::IPluginParameter* pitch,
                                     CBitmap* bitmap, int32_t numBitmaps, int32_t heightOfOne)
    : CBitmapShadowDial(size, frame, pitch, bitmap, numBitmaps, heightOfOne), core_(core)
{
}

// Falling through to the base matters: the slot view looks for "Merra_AnimKnob" by name to start a
// linked edit, and this class does not answer to that name itself.
bool CDrumKitPitchDial::isTypeOf(const char* className) const
{
    return std::string_view(className) == "CDrumKitPitchDial" || CBitmapShadowDial::isTypeOf(className);
}

// Counts the whole plain units of the range with both ends included: -24 to 24 gives 49. Without a
// parameter it is 0, which turns stepping off in onMouseMoved().
int32_t CDrumKitPitchDial::getPitchSteps() const
{
    Ostra::IPluginParameter* parameter = getParameter();
    if (!parameter)
        return 0;
    return int32_t(std::lround(parameter->fromNormalized(1.0) - parameter->fromNormalized(0.0))) + 1;
}

// Computes the value from the whole distance since the press, not from the last move, so rounding
// to steps does not build up over the drag.
CMouseEventResult CDrumKitPitchDial::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & (kLButton | kRButton)) || !dragging_)
        return Merra_AnimKnob::onMouseMoved(where, buttons);
    if (where.x == lastPoint_.x && where.y == lastPoint_.y)
        return kMouseEventHandled;
    setOldValue(getValue());
    lastPoint_ = where;
    const auto d = float(valueFromPoint(firstPoint_, where));
    fine_ = (buttons & kRButton) || (buttons & kShift);
    // A change of buttons switches between normal and fine travel without a jump, by moving the
    // entry value to make up for the new slope. With entry 0.3, d 20 and the slope going from 0.01
    // to 0.001, the entry becomes 0.48, and 0.48 + 0.02 is still 0.5.
    if (buttons != lastButtons_) {
        currentRange_ = dragRange_ * (fine_ ? 10.0f : 1.0f);
        const float c2 = (getMax() - getMin()) / currentRange_;
        entryValue_ += (coefficient_ - c2) * d;
        coefficient_ = c2;
        lastButtons_ = buttons;
    }
    float v = entryValue_ + d * coefficient_;
    // The detent first, then the steps, so that a stepped value stays a whole semitone.
    if (std::fabs(v - 0.5f) <= kDetentWidth)
        v = 0.5f;
    else
        v += v < 0.5f ? kDetentWidth : -kDetentWidth;
    v = std::clamp(v, 0.0f, 1.0f);
    const bool unsnapped = (buttons & kRButton) || buttons == (kLButton | kShift);
    const int32_t steps = getPitchSteps();
    // With 49 steps, 0.51 becomes 24.48, rounds to 24 and gives 24/48 = 0.5. Fewer than two steps
    // would divide by zero or less, so they leave the value as it is.
    if (!unsnapped && steps >= 2)
        v = std::round(v * float(steps - 1)) / float(steps - 1);
    return applyDraggedValue(v);
}

}  // namespace Merra
