/*
 * Shows an oscillator's sample or layer stack as a zoomable waveform and lets the mouse edit its
 * start, loop and root key. Choosing an oscillator or layer leads to reload(), which binds
 * parameters, retains samples from the pool, copies the loop data into members and recomputes the
 * view. Times are milliseconds and loop points are fractions of the last frame; xOfTime() and
 * timeAtX() link times to pixels. Loop edits change the members and then go to the zone through
 * writeZone(), while the sample start goes through its parameter. The oscillator's lock is taken
 * before the frame's.
 */
#include "source/editor/sample/CLoopDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CORE/Lock.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_DrawingHelpers.h"
#include "source/editor/EditorDrawing.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/views/CMidiKeySelector.h"
#include "source/editor/widgets/IModControl.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CSamplePool.h"
#include "source/engine/wavetable/CStackLayerPlayer.h"
#include "source/files/CMultiSample.h"

namespace Merra {

namespace {

constexpr int32_t kOscillatorModule = 3;
constexpr int32_t kChangeOrigin = 4;
constexpr int32_t kCursorDefault = 0;
constexpr int32_t kCursorHorizontal = 2;
constexpr int32_t kCursorVertical = 3;
constexpr double kLoopRowHeight = 20.0;
constexpr double kPreDelayRangeMs = 200.0;
constexpr float kMarkerFontSize = 13.0f;
// The pool gets this name on retain and on release, so both calls have to use the same one.
constexpr const char* kPoolOwner = "CLoopDisplay";
// Indexed by the loop mode from 0 to 3. The menu below offers fewer, so a zone can show a mode
// that cannot be picked here.
constexpr const char* kModeNames[] = {"FORWARD", "REVERSE", "PINGPONG", "XFADE"};
const char* const kModeMenuEntries[] = {"FORWARD", "XFADE"};

// Compares addresses, not characters, so a message has to be the Notify constant itself. A null
// message matches nothing.
bool isMessage(const char* message, const char* name)
{
    return message && message == name;
}

CColor withAlpha(CColor colour, uint8_t alpha)
{
    colour.alpha = alpha;
    return colour;
}

}  // namespace

CLoopDisplay::CLoopDisplay(const CRect& size, CFrame* frame, CQuorvel* core, int32_t /*unused*/,
                           CScrollViewScrollbar* scrollbar)
    : CView(size, frame), scrollbar_(scrollbar), core_(core)
{
    setFrame(frame);
    // Zoom 1 shows the whole length. Zoom and scroll are kept per oscillator, so switching back
    // finds the earlier view again.
    zoom_.fill(1.0f);
    scroll_.fill(0.0f);
    makeOwnedParts();
    if (scrollbar_)
        scrollbar_->setListener(this);
}

// A copy takes the binding, zoom and scroll but no scrollbar, parameters or held samples, and
// makes its own renderer, menu and selector. Each display thus releases just what it retained
// itself, and the copy needs setOscillator() or reload() before it has samples to show.
CLoopDisplay::CLoopDisplay(const CLoopDisplay& other)
    : CView(other),
      CControlListener(),
      scrollbar_(nullptr),
      core_(other.core_),
      delay_(other.delay_),
      startEnabled_(other.startEnabled_),
      delayEnabled_(other.delayEnabled_),
      oscillator_(other.oscillator_),
      layer_(other.layer_),
      zoom_(other.zoom_),
      scroll_(other.scroll_)
{
    makeOwnedParts();
}

// Both constructors come through here. The modulation helpers are plain objects deleted in the
// destructor, while the menu and the root selector are counted references given up with forget().
void CLoopDisplay::makeOwnedParts()
{
    renderer_ = std::make_unique<CSampleRenderer>();
    renderer_->setNormalize(true);
    startMod_ = new IModControl();
    randomMod_ = new IModControl();
    CSkinFile* skin = getSkinFile();
    modeMenu_ = new CCustomOptionMenu(CRect(), getFrame(), nullptr, nullptr, 0);
    modeMenu_->addEntry(kModeMenuEntries[0])->setTag(kForward);
    modeMenu_->addEntry(kModeMenuEntries[1])->setTag(kXFade);
    // The entry's tag is the loop mode itself, so the choice needs no lookup.
    modeMenu_->setSelectCallback([this](CMenuItem* item) {
        if (item)
            chooseLoopMode(item->getTag());
    });
    rootSelector_ = new CMidiKeySelector(skin->sampleLayout.loop_rootnote_pos);
    rootSelector_->setFont(&kFontOswald, skin->displayLabelSize > 0 ? skin->displayLabelSize : 13);
    rootSelector_->setFontColor(skin->kDisplayTextColor);
    rootSelector_->setTransparency(true);
    rootSelector_->setNoteCallback([this](CMidiKeySelector*, int32_t note) {
        rootKey_ = std::clamp(note, 0, 127);
        writeZone();
        setDirty(true);
    });
}

CLoopDisplay::~CLoopDisplay()
{
    delete startMod_;
    delete randomMod_;
    {
        // The renderer lets go of the samples before they are released, because it works from the
        // same pointers; both steps happen under the frame lock.
        CFrameLock lock(getFrame());
        renderer_->setSamplePacks(nullptr);
        releaseHeld();
    }
    if (modeMenu_) {
        // Closed first, since an open menu could still call back into this display through the
        // captured pointer.
        modeMenu_->closePopup();
        modeMenu_->forget();
    }
    if (rootSelector_) {
        rootSelector_->closeKeyPopup();
        rootSelector_->forget();
    }
}

bool CLoopDisplay::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CLoopDisplay") == 0 || CView::isTypeOf(className));
}

// ---- binding and samples ------------------------------------------------------------------------

float CLoopDisplay::preDelayMs() const
{
    // A delay value of 0.5 gives 100 ms. With the layer's delay switch off the value is kept but
    // counts as 0.
    return delayEnabled_ ? float(kPreDelayRangeMs) * delay_ : 0.0f;
}

int32_t CLoopDisplay::getHeldCount() const
{
    int32_t n = 0;
    for (CMultiSample* sample : held_)
        n += sample ? 1 : 0;
    return n;
}

void CLoopDisplay::listen(bool on)
{
    for (Ostra::IPluginParameter* parameter : parameters_) {
        if (!parameter)
            continue;
        if (on)
            registerForParameter(parameter);
        else
            unregisterForParameter(parameter);
    }
}

// Slots 0 to 2 hold start, delay and random of the whole oscillator, slots 3 to 5 the random,
// start and delay switches of one layer. For layer -1 the switches stay null, which
// updateFromParameter() reads as on.
void CLoopDisplay::bindParameters()
{
    // The old parameters are unregistered while their pointers are still here; once overwritten
    // they could no longer be reached.
    listen(false);
    const auto parameterOf = [this](int32_t index) -> Ostra::IPluginParameter* {
        return core_ ? core_->getModuleParameter(kOscillatorModule, osc(), index) : nullptr;
    };
    parameters_[0] = parameterOf(kStartIndex);
    parameters_[1] = parameterOf(kDelayIndex);
    parameters_[2] = parameterOf(kRandomIndex);
    const bool layerDisplay = layer_ >= 0 && layer_ < kLayers;
    parameters_[3] = layerDisplay ? parameterOf(kLayerRandomSwitch + layer_) : nullptr;
    parameters_[4] = layerDisplay ? parameterOf(kLayerStartSwitch + layer_) : nullptr;
    parameters_[5] = layerDisplay ? parameterOf(kLayerDelaySwitch + layer_) : nullptr;
    listen(true);
    // The cast gives null for a missing parameter or one of another type, so a helper can be
    // handed null here.
    startMod_->setParameter(dynamic_cast<CQuorvelParam*>(parameters_[0]));
    randomMod_->setParameter(dynamic_cast<CQuorvelParam*>(parameters_[2]));
}

// Also clears the zone pointer, which came from a held sample and must not be used after its
// release. The pointers are emptied even when there is no pool.
void CLoopDisplay::releaseHeld()
{
    CSamplePool* pool = core_ ? core_->getSamplePool() : nullptr;
    for (CMultiSample*& sample : held_) {
        if (sample && pool)
            pool->releaseSample(sample, kPoolOwner);
        sample = nullptr;
    }
    zone_ = nullptr;
}

// Layer -1 stands for the whole stack, 0 and up for a single layer; values outside the range are
// pulled to its nearest end.
void CLoopDisplay::setOscillator(int32_t oscillator, int32_t layer)
{
    oscillator_ = std::clamp(oscillator, 0, kOscillators - 1);
    layer_ = std::clamp(layer, -1, kLayers - 1);
    reload();
}

// The steps build on each other: parameters, samples, loop data, then the values derived from
// them. updateFromParameter() multiplies by sampleLength_, so it has to follow the sample step,
// and the scrollbar comes last because it shows the result.
void CLoopDisplay::reload()
{
    bindParameters();
    COscillator* oscillator = core_ ? core_->getOscillator(osc()) : nullptr;
    CSamplePool* pool = core_ ? core_->getSamplePool() : nullptr;
    {
        // The oscillator's lock covers the step from reading a stack slot to retaining its sample.
        Core::Threads::ScopedLock guard(oscillator ? &oscillator->lock : nullptr);
        // The renderer must drop the old samples before releaseHeld() hands them back to the pool.
        renderer_->setSamplePacks(nullptr);
        {
            CFrameLock lock(getFrame());
            releaseHeld();
        }
        sampleRate_ = 44100.0f;
        if (layer_ < 0) {
            sampleLength_ = 0.0f;
            // The stack ends at its first empty slot; samples behind a gap are not shown.
            for (int32_t n = 0; oscillator && n < kLayers && oscillator->stackSlots[n]; ++n) {
                held_[n] = oscillator->stackSlots[n];
                if (pool)
                    pool->retainSample(held_[n], kPoolOwner);
                if (const sample_zone_t* zone = held_[n]->getZone(60, 1.0f, 0.0f)) {
                    if (zone->sampleRate > 0.0f)
                        sampleRate_ = zone->sampleRate;
                    // Frames divided by frames per millisecond: 96000 frames at 48000 Hz are 96000
                    // / 48 = 2000 ms. The longest layer sets the length. A zone without a rate
                    // uses the one found last, at first 44100.
                    sampleLength_ = std::max(sampleLength_, float(zone->numFrames) / (sampleRate_ * 0.001f));
                }
            }
            renderer_->setSamplePacks(held_);
            zone_ = held_[0] ? held_[0]->getZone(60, 1.0f, 0.0f) : nullptr;
        } else {
            held_[0] = oscillator ? oscillator->stackSlots[layer_] : nullptr;
            if (held_[0] && pool)
                pool->retainSample(held_[0], kPoolOwner);
            zone_ = held_[0] ? held_[0]->getZone(60, 1.0f, 0.0f) : nullptr;
            if (zone_) {
                sampleRate_ = zone_->sampleRate > 0.0f ? zone_->sampleRate : 44100.0f;
                sampleLength_ = float(zone_->numFrames) / (sampleRate_ * 0.001f);
            } else {
                // An empty layer still gets a length of 1 ms, so the time axis has a span to work
                // with.
                sampleLength_ = 1.0f;
            }
            renderer_->setSamplePack(held_[0]);
        }
    }
    readLoopData();
    displayedLength_ = sampleLength_;
    updateFromParameter(nullptr);
    updateScrollbar();
    setDirty(true);
}

// Puts back defaults that span the whole sample. The empty texts matter: setLoopFraction() takes
// an empty text as a sign to print even when the index is still 0.
void CLoopDisplay::clearLoopData()
{
    loopSettings_ = false;
    loopOn_ = false;
    loopStart_ = 0.0;
    loopEnd_ = 1.0;
    loopMode_ = 0;
    crossfadeCurve_ = 0.5f;
    crossfadeLength_ = 0.0f;
    loopStartIndex_ = loopEndIndex_ = 0;
    loopStartText_[0] = loopEndText_[0] = 0;
    loopStartMs_ = loopEndMs_ = 0.0f;
    zoneFrames_ = 0;
}

void CLoopDisplay::readLoopData()
{
    clearLoopData();
    // Loop data belongs to one zone, so it is shown for a single layer or a stack holding one
    // sample, and not for a multisample. Leaving early keeps loopSettings_ false, which hides the
    // loop row and stops writeZone().
    const bool single = layer_ >= 0 || getHeldCount() == 1;
    if (!single || !held_[0] || held_[0]->isMultisample || !zone_)
        return;
    const sample_zone_t& zone = *zone_;
    loopSettings_ = true;
    loopOn_ = zone.loopEnabled != 0;
    loopMode_ = std::clamp(zone.loopMode, 0, 3);
    zoneFrames_ = int32_t(zone.numFrames);
    zoneRate_ = zone.sampleRate > 0.0f ? zone.sampleRate : 44100.0f;
    // Fractions run from 0 at the first frame to 1 at the last: with 44101 frames, a loop start at
    // frame 22050 becomes 0.5. A zone of one frame or none divides by 1 instead of 0.
    const double last = zoneFrames_ > 1 ? double(zoneFrames_ - 1) : 1.0;
    loopStart_ = std::clamp(double(zone.loopStart) / last, 0.0, 1.0);
    // The end is held at or after the start, a rule the drags keep as well.
    loopEnd_ = std::clamp(double(zone.loopEnd) / last, loopStart_, 1.0);
    crossfadeCurve_ = mapPlusMinus10ToUnit(zone.loopCrossfadeCurve);
    crossfadeLength_ = std::clamp(zone.loopCrossfade, 0.0f, 1.0f);
    rootKey_ = std::clamp(zone.rootKey, 0, 127);
    rootSelector_->setNote(rootKey_);
    // The fractions are already stored; these calls derive the index, text and milliseconds from
    // them.
    setLoopFraction(false, loopStart_);
    setLoopFraction(true, loopEnd_);
}

// Keeps the forms of a loop point in step: fraction, frame index, text and milliseconds. With
// 44101 frames at 44100 Hz, 0.5 gives index 22050 and 500 ms. Limits are up to the caller, which
// has to keep the start at or below the end.
void CLoopDisplay::setLoopFraction(bool end, double fraction)
{
    const double last = zoneFrames_ > 1 ? double(zoneFrames_ - 1) : 0.0;
    const auto index = int32_t(last * fraction);
    int32_t& stored = end ? loopEndIndex_ : loopStartIndex_;
    char* text = end ? loopEndText_ : loopStartText_;
    (end ? loopEnd_ : loopStart_) = fraction;
    // The text changes only with the number.
    if (index != stored || text[0] == 0)
        std::snprintf(text, 64, "%i", index);
    stored = index;
    (end ? loopEndMs_ : loopStartMs_) = float(double(index) / double(zoneRate_) * 1000.0);
}

// Writes all loop fields and the root key together, then passes the zone to the oscillator. It
// does nothing without loop settings, so the defaults from clearLoopData() never reach a zone.
void CLoopDisplay::writeZone()
{
    if (!zone_ || !loopSettings_)
        return;
    const double last = zoneFrames_ > 1 ? double(zoneFrames_ - 1) : 0.0;
    zone_->loopStart = uint32_t(long(loopStart_ * last));
    zone_->loopEnd = uint32_t(long(loopEnd_ * last));
    zone_->loopMode = std::clamp(loopMode_, 0, 3);
    zone_->loopEnabled = loopOn_ ? 1 : 0;
    zone_->loopCrossfade = crossfadeLength_;
    zone_->loopCrossfadeCurve = mapUnitToPlusMinus10(crossfadeCurve_);
    zone_->rootKey = rootKey_;
    // With layer -1, loop settings exist only for a stack of one sample, and reload() took that
    // from slot 0, so -1 becomes 0.
    if (COscillator* oscillator = core_ ? core_->getOscillator(osc()) : nullptr)
        oscillator->updateStackSlotSettings(std::max(layer_, 0), zone_);
}

void CLoopDisplay::chooseLoopMode(int32_t mode)
{
    loopMode_ = std::clamp(mode, 0, 3);
    writeZone();
    setDirty(true);
}

void CLoopDisplay::updateFromParameter(Ostra::IPluginParameter* /*parameter*/)
{
    // Each value depends only on its own parameter and switch, so all three are read again.
    const auto switchOn = [this](int32_t slot) { return !parameters_[slot] || parameters_[slot]->getNormalized() > 0.5; };
    // A switch without a parameter counts as on, which covers the stack display where slots 3 to 5
    // are null.
    startEnabled_ = switchOn(4);
    // The start is a share of the length: 0.25 of 2000 ms is 500 ms. Switched off it falls to 0,
    // so the random range then begins at the start of the sample.
    sampleStart_ = startEnabled_ && parameters_[0] ? float(parameters_[0]->getNormalized()) * sampleLength_ : 0.0f;
    delayEnabled_ = switchOn(5);
    delay_ = parameters_[1] ? float(parameters_[1]->getNormalized()) : 0.0f;
    // A delay of 0.5 lengthens a 2000 ms sample to 2100 ms on display.
    displayedLength_ = sampleLength_ + (delayEnabled_ ? delay_ * float(kPreDelayRangeMs) : 0.0f);
    random_ = switchOn(3) && parameters_[2] ? float(parameters_[2]->getNormalized()) : 0.0f;
    // Recomputed here too, because the delay changes the displayed length. Without delay, 2000 ms
    // at zoom 0.5 and scroll 1 give (2000 - 1000) * 1 = 1000 ms.
    viewOffset_ = (sampleLength_ - displayedLength_ * getZoom()) * getScrollPosition();
    if (isVisibleInHierarchy())
        setDirty(true);
}

// ---- time axis and scrolling --------------------------------------------------------------------

CRect CLoopDisplay::getWaveformRect() const
{
    // The loop row takes 20 pixels off the bottom, but just while there are loop settings to show;
    // without them the waveform uses that space.
    CRect r = getViewSize();
    r.right -= 1;
    if (loopSettings_)
        r.bottom -= kLoopRowHeight;
    return r;
}

// Skin rectangles count from this view's top left corner; the result is in the coordinates that
// mouse points and drawing use.
CRect CLoopDisplay::boxRect(const CRect& skinRect) const
{
    CRect r = skinRect;
    r.offset(CPoint(getViewSize().left, getViewSize().top));
    return r;
}

// Pre-delay shifts the sample to the right. With 400 pixels for a 2000 ms window, offset 0 and 100
// ms of delay, time 500 lands (500 + 100) / 2000 * 400 = 120 pixels from the left edge. An empty
// window puts every time at the left edge.
double CLoopDisplay::xOfTime(double ms) const
{
    const CRect wave = getWaveformRect();
    const double window = span();
    if (window <= 0.0)
        return wave.left;
    return wave.left + (ms - viewOffset_ + preDelayMs()) / window * wave.getWidth();
}

// The inverse of xOfTime(): 120 pixels in the same setup give 0.3 * 2000 - 100 = 500 ms. The
// result may lie outside the sample, so the caller has to clamp it.
double CLoopDisplay::timeAtX(double x) const
{
    const CRect wave = getWaveformRect();
    const double width = wave.getWidth();
    return (width > 0 ? (x - wave.left) / width : 0.0) * span() + viewOffset_ - preDelayMs();
}

// Scrollbar, zoom and panning all end here, so the view offset is updated together with the stored
// position. Values outside 0 to 1 are clamped.
void CLoopDisplay::setScrollPosition(float value)
{
    scroll_[size_t(osc())] = std::clamp(value, 0.0f, 1.0f);
    viewOffset_ = (sampleLength_ - displayedLength_ * getZoom()) * getScrollPosition();
    setDirty(true);
}

void CLoopDisplay::updateScrollbar()
{
    if (!scrollbar_)
        return;
    const CRect& bar = scrollbar_->getViewSize();
    // The scroll size grows as the zoom value falls: a bar 200 pixels wide at zoom 0.5 gets a
    // content width of 400.
    scrollbar_->setScrollSize(CRect(0, 0, bar.getWidth() / getZoom(), bar.getHeight()));
    scrollbar_->setValue(getScrollPosition());
    scrollbar_->setDirty(true);
}

void CLoopDisplay::valueChanged(CControl* control)
{
    if (control && control == scrollbar_)
        setScrollPosition(control->getValue());
}

// Changes the zoom while the time under the pointer stays put. Without delay and at offset 0,
// narrowing the window from 2000 to 1000 ms at fraction 0.25 gives a scroll position of (0 + 500 -
// 250) / 1000 = 0.25. That is an offset of 250 ms, and the pointer is still on 500.
void CLoopDisplay::zoomStep(float distance, const CPoint& where)
{
    const size_t o = size_t(osc());
    const CRect wave = getWaveformRect();
    const double width = wave.getWidth();
    const double fraction = width > 0 ? (where.x - wave.left) / width : 0.0;
    const double oldSpan = span();
    const double m = fraction * oldSpan;
    float z = distance > 0 ? zoom_[o] * kZoomStep : zoom_[o] / kZoomStep;
    zoom_[o] = std::clamp(z, kMinZoom, 1.0f);
    const double newSpan = span();
    double position = 0.0;
    // When the window covers the whole length there is nothing to scroll and the divisor would be
    // zero, so the position stays 0.
    if (newSpan < displayedLength_)
        position = (viewOffset_ + m - fraction * newSpan) / (displayedLength_ - newSpan);
    position = std::clamp(position, 0.0, 1.0);
    if (scrollbar_) {
        const CRect& bar = scrollbar_->getViewSize();
        scrollbar_->setScrollSize(CRect(0, 0, bar.getWidth() / zoom_[o], bar.getHeight()));
        scrollbar_->setValue(float(position));
        scrollbar_->setDirty(true);
    }
    setScrollPosition(float(position));
}

bool CLoopDisplay::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    // With shift held the wheel scrolls, and the modifier is stripped before the scrollbar sees
    // it. Without shift it zooms around the pointer.
    if (buttons & kShift) {
        if (scrollbar_)
            return scrollbar_->onWheel(where, distance, buttons & ~kShift);
        return true;
    }
    zoomStep(distance, where);
    return true;
}

// ---- mouse --------------------------------------------------------------------------------------

bool CLoopDisplay::hitsMarker(const CPoint& where, double x) const
{
    const CRect wave = getWaveformRect();
    // The head is wider to grab than the line: 7 pixels to each side within 10 of the top edge,
    // against 3 along the full height.
    const bool head = where.x >= x - 7 && where.x <= x + 7 && where.y >= wave.top - 10 && where.y <= wave.top + 10;
    const bool line = where.x >= x - 3 && where.x <= x + 3 && where.y >= wave.top && where.y <= wave.bottom;
    return head || line;
}

int32_t CLoopDisplay::markerAt(const CPoint& where) const
{
    // Later checks overwrite earlier ones, so on overlap the loop end wins over the loop start,
    // and that over the sample start. draw() paints them in the same order, so the topmost marker
    // is the one grabbed.
    int32_t hit = kNoMarker;
    if (startEnabled_ && hitsMarker(where, std::floor(xOfTime(sampleStart_)) + 0.5))
        hit = kSampleStart;
    if (loopSettings_) {
        if (hitsMarker(where, std::floor(xOfTime(loopStartMs_)) + 0.5))
            hit = kLoopStart;
        if (hitsMarker(where, std::floor(xOfTime(loopEndMs_)) + 0.5))
            hit = kLoopEnd;
    }
    return hit;
}

// Tries the gestures in order: shift zoom, the value boxes, the markers and finally panning. The
// match sets the state that onMouseMoved() acts on and onMouseUp() clears.
CMouseEventResult CLoopDisplay::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    target_ = kNoMarker;
    lastPoint_ = where;
    if ((buttons & kLButton) && (buttons & kShift)) {
        // pressPoint_ stays the zoom anchor for the whole gesture, while lastPoint_ moves on with
        // each step.
        pressPoint_ = lastPoint_ = where;
        shiftZoom_ = true;
        onMouseMoved(where, buttons);
        return kMouseEventHandled;
    }
    if (!(buttons & (kLButton | kMButton)))
        return kMouseEventNotHandled;
    // Set up again for each press, because the curve box turns the snap on and the next drag must
    // start without it.
    dragger_.init(CValueDragger::kVertical);
    dragger_.setRangePixels(200);
    dragger_.setSnap(false, 0.5f, 0.02f);
    CFrame* frame = getFrame();
    const bool left = (buttons & kLButton) != 0;
    const bool middle = (buttons & kMButton) != 0;
    const CSkinFile::sample_layout_t& layout = getSkinFile()->sampleLayout;

    if (loopSettings_) {
        const auto startValueDrag = [&](int32_t mode, float value) {
            if (frame)
                frame->setCursor(kCursorVertical);
            dragger_.beginDrag(value, where, int32_t(buttons));
            dragMode_ = mode;
        };
        if (left && boxRect(layout.loop_enable_pos).pointInside(where)) {
            loopOn_ = !loopOn_;
            writeZone();
            setDirty(true);
            return kMouseEventHandled;
        }
        if (left && boxRect(layout.loop_mode_pos).pointInside(where)) {
            CRect box = boxRect(layout.loop_mode_pos);
            convertRectToAncestor(nullptr, getParentView(), box);
            modeMenu_->setFrame(frame);
            modeMenu_->setViewSize(box, false);
            modeMenu_->popupAt(CPoint(box.left, box.top));
            return kMouseEventHandled;
        }
        if (left && boxRect(layout.loop_start_pos).pointInside(where)) {
            startValueDrag(kDragLoopStart, float(loopStart_));
            return kMouseEventHandled;
        }
        if (left && boxRect(layout.loop_end_pos).pointInside(where)) {
            startValueDrag(kDragLoopEnd, float(loopEnd_));
            return kMouseEventHandled;
        }
        // Unlike the boxes above, this one and the crossfade boxes do not ask for the left button,
        // so a middle click works on them too.
        if (boxRect(layout.loop_rootnote_pos).pointInside(where)) {
            rootSelector_->openKeyPopup();
            return kMouseEventHandled;
        }
        if (loopMode_ == kXFade) {
            if (boxRect(layout.loop_xfadelength_pos).pointInside(where)) {
                // A middle click resets the length to 20 percent; otherwise a drag starts from the
                // current value.
                if (middle) {
                    crossfadeLength_ = 0.2f;
                    writeZone();
                    setDirty(true);
                } else {
                    startValueDrag(kDragLength, crossfadeLength_);
                }
                return kMouseEventHandled;
            }
            if (boxRect(layout.loop_xfadecurve_pos).pointInside(where)) {
                if (middle) {
                    crossfadeCurve_ = 0.5f;
                    writeZone();
                    setDirty(true);
                } else {
                    dragger_.setSnap(true, 0.5f, 0.02f);
                    startValueDrag(kDragCurve, crossfadeCurve_);
                }
                return kMouseEventHandled;
            }
        }
    }

    const int32_t hit = markerAt(where);
    if (hit == kSampleStart) {
        if (frame) {
            frame->setCursor(kCursorHorizontal);
            // Opens an edit of the start parameter. The moves report their values within it and
            // onMouseUp() closes it.
            frame->beginEdit(parameters_[0]);
        }
        target_ = kSampleStart;
    } else if (hit != kNoMarker) {
        if (frame)
            frame->setCursor(kCursorHorizontal);
        target_ = hit;
    }
    // A press that hit neither a box nor a marker arms panning; the move handler then asks for the
    // left button alone.
    if (target_ == kNoMarker) {
        pressPoint_ = where;
        pan_ = true;
    }
    return kMouseEventHandled;
}

CMouseEventResult CLoopDisplay::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    CFrame* frame = getFrame();
    // A value drag comes before zooming, markers and panning and returns early, which also leaves
    // the vertical cursor in place.
    if (dragMode_ != kNoDrag) {
        dragger_.drag(where, int32_t(buttons));
        const double value = double(dragger_.getValue());
        switch (dragMode_) {
        case kDragLoopStart:
            // Start and end limit each other: with the end at 0.6, a start dragged to 0.8 stops at
            // 0.6.
            setLoopFraction(false, std::clamp(value, 0.0, loopEnd_));
            break;
        case kDragLoopEnd:
            setLoopFraction(true, std::clamp(value, loopStart_, 1.0));
            break;
        case kDragCurve:
            crossfadeCurve_ = std::clamp(float(value), 0.0f, 1.0f);
            break;
        case kDragLength:
            crossfadeLength_ = std::clamp(float(value), 0.0f, 1.0f);
            break;
        default:
            break;
        }
        writeZone();
        setDirty(true);
        return kMouseEventHandled;
    }
    int32_t cursor = kCursorDefault;
    if (shiftZoom_ && (buttons & kLButton) && (buttons & kShift)) {
        // More than 10 pixels of vertical travel make one zoom step, and resetting lastPoint_
        // begins the next count. Moving up passes 1 and moving down -1, both around the point of
        // the press.
        if (std::fabs(where.y - lastPoint_.y) > 10.0) {
            zoomStep(lastPoint_.y - where.y > 0 ? 1.0f : -1.0f, pressPoint_);
            lastPoint_ = where;
        }
    } else if (target_ == kNoMarker) {
        if (!pan_) {
            const int32_t hovered = markerAt(where);
            if (hovered != hover_) {
                hover_ = hovered;
                setDirty(true);
            }
            cursor = hover_ != kNoMarker ? kCursorHorizontal : kCursorDefault;
        } else if ((buttons & (kLButton | kMButton | kRButton | kShift)) == kLButton) {
            const CRect wave = getWaveformRect();
            const double width = wave.getWidth();
            const double window = span();
            // Dragging left moves forward in time: 40 of 400 pixels in a 1000 ms window are +100
            // ms. For a 2000 ms sample without delay at scroll 0.25, the new position is (1000 *
            // 0.25 + 100) / 1000 = 0.35.
            const double d = width > 0 ? (pressPoint_.x - where.x) / width * window : 0.0;
            const double room = displayedLength_ - window;
            const double position =
                room > 0 ? ((sampleLength_ - window) * getScrollPosition() + d) / room : 0.0;
            if (scrollbar_) {
                scrollbar_->setValue(float(position));
                scrollbar_->setDirty(true);
                // Going through the scrollbar keeps its thumb and the view in step; valueChanged()
                // reads the value back and hands it to setScrollPosition().
                valueChanged(scrollbar_);
            } else {
                setScrollPosition(float(position));
            }
            // The next distance is measured from here, as the scroll position already contains the
            // travel so far.
            pressPoint_ = where;
            cursor = kCursorHorizontal;
        }
    } else {
        cursor = kCursorHorizontal;
        // A move event at an unchanged position is ignored, so no edit is reported for it.
        if (where.x != lastPoint_.x || where.y != lastPoint_.y) {
            lastPoint_ = where;
            const double t = timeAtX(where.x);
            const double length = sampleLength_ > 0 ? sampleLength_ : 1.0;
            const double fraction = t / length;
            if (target_ == kSampleStart && parameters_[0]) {
                // Set, reported, then read back: updateFromParameter() takes the start from the
                // parameter, so it has to run after the change.
                parameters_[0]->setNormalized(std::clamp(fraction, 0.0, 1.0), kChangeOrigin);
                if (frame)
                    frame->performEdit(parameters_[0]);
                updateFromParameter(parameters_[0]);
            } else if (target_ == kLoopStart) {
                setLoopFraction(false, std::clamp(fraction, 0.0, loopEnd_));
                writeZone();
            } else if (target_ == kLoopEnd) {
                setLoopFraction(true, std::clamp(fraction, loopStart_, 1.0));
                writeZone();
            }
            setDirty(true);
        }
    }
    if (frame)
        frame->setCursor(cursor);
    return kMouseEventHandled;
}

CMouseEventResult CLoopDisplay::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    CFrame* frame = getFrame();
    if (frame) {
        frame->setCursor(kCursorDefault);
        // target_ still has to name the marker here, so the edit is closed before the gesture
        // state is cleared below.
        if (target_ == kSampleStart)
            frame->endEdit(parameters_[0]);
    }
    shiftZoom_ = false;
    target_ = kNoMarker;
    pan_ = false;
    dragMode_ = kNoDrag;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CLoopDisplay::onMouseExited(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    hover_ = kNoMarker;
    setDirty(true);
    return kMouseEventHandled;
}

// ---- messages and tree --------------------------------------------------------------------------

CMessageResult CLoopDisplay::notify(CBaseObject* sender, const char* message)
{
    // While a preset loads, the samples are let go and the renderer is put on hold. The end of
    // loading lifts the hold but fetches nothing; the sample-changed message is what brings new
    // samples in.
    if (isMessage(message, Notify::BeginSetPreset)) {
        {
            CFrameLock lock(getFrame());
            renderer_->setSamplePacks(nullptr);
            releaseHeld();
        }
        renderer_->setHold(true);
        renderer_->setSamplePacks(nullptr);
    } else if (isMessage(message, Notify::EndSetPreset)) {
        renderer_->setHold(false);
    } else if (isMessage(message, Notify::HostTempoChanged)) {
        setDirty(true);
    } else if (isMessage(message, Notify::OscSampleChanged)) {
        // The oscillator's lock before the frame's, in the order the reload and the scope take them.
        COscillator* oscillator = core_ ? core_->getOscillator(osc()) : nullptr;
        Core::Threads::ScopedLock guard(oscillator ? &oscillator->lock : nullptr);
        CFrameLock lock(getFrame());
        // reload() takes both locks again on this thread, so they have to allow nested locking.
        reload();
    } else if (isMessage(message, Notify::kOnEditorIdle) && isVisibleInHierarchy()) {
        COscillator* oscillator = core_ ? core_->getOscillator(osc()) : nullptr;
        if (oscillator && oscillator->generatorMode == 1) {
            const int32_t voice = core_->getGeneratorPlayIndex(osc());
            // The played fraction becomes milliseconds, and -1 stands for no voice. Comparing with
            // the stored position avoids a redraw on idle ticks where nothing moved.
            const float position =
                voice >= 0 ? sampleLength_ * oscillator->getSamplePlayPosition(voice, layer_) : -1.0f;
            if (position != playPosition_) {
                playPosition_ = position;
                setDirty(true);
            }
        }
    }
    // The helpers see every message, including those handled above.
    startMod_->handleNotify(message);
    randomMod_->handleNotify(message);
    return CView::notify(sender, message);
}

bool CLoopDisplay::attached(CView* parent)
{
    // The root selector is attached to the parent, not to this view, so removed() has to take it
    // out by hand. The check prevents a second attach.
    if (rootSelector_ && parent && !rootSelector_->isAttached()) {
        CRect r = boxRect(getSkinFile()->sampleLayout.loop_rootnote_pos);
        rootSelector_->setViewSize(r, false);
        rootSelector_->setMouseableArea(r);
        rootSelector_->setFrame(parent->getFrame());
        rootSelector_->attached(parent);
    }
    const bool result = CView::attached(parent);
    if (modeMenu_)
        modeMenu_->setFrame(getFrame());
    listen(true);
    return result;
}

bool CLoopDisplay::removed(CView* parent)
{
    // Parameter callbacks stop before the view leaves the tree; attached() registers again.
    listen(false);
    if (rootSelector_ && rootSelector_->isAttached())
        rootSelector_->removed(parent);
    return CView::removed(parent);
}

// ---- drawing ------------------------------------------------------------------------------------

const char* CLoopDisplay::getLoopModeText() const
{
    return kModeNames[std::clamp(loopMode_, 0, 3)];
}

std::string CLoopDisplay::getCrossfadeCurveText() const
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(mapUnitToPlusMinus10(crossfadeCurve_)));
    return text;
}

std::string CLoopDisplay::getCrossfadeLengthText() const
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", double(crossfadeLength_) * 100.0);
    return text;
}

double CLoopDisplay::randomFadeEnd(double start, double random) const
{
    const double c = std::clamp(random * 10.0, 0.0, 1.0);
    const double band = random * (double(sampleLength_) - start);
    return xOfTime(start + band * (1.1 + 0.2 * c)) + 40.0 * c;
}

// The solid band covers the random share of what is left after the start: start 200 of 1000 ms
// with 0.5 ends at 600. Parts no wider than a pixel are left out, and the alpha goes back to 1 for
// later drawing.
void CLoopDisplay::drawRandomRange(CDrawContext* context, double start, double random, float alpha)
{
    const CRect wave = getWaveformRect();
    const CColor colour = getSkinFile()->kDisplayColor2;
    const double x0 = xOfTime(start);
    const double x1 = xOfTime(start + random * (double(sampleLength_) - start));
    const double x2 = randomFadeEnd(start, random);
    context->setGlobalAlpha(alpha);
    if (x1 - x0 > 1.0) {
        context->setFillColor(colour);
        context->drawRect(CRect(x0, wave.top, x1, wave.bottom), kDrawFilled);
    }
    if (x2 - x1 > 1.0) {
        // A horizontal paint from the band's end, then the fill over the same span.
        context->fillRectLinearGradient(CRect(x1, wave.top, x2, wave.top), colour, withAlpha(colour, 0), 1.0);
        context->drawRect(CRect(x1, wave.top, x2, wave.bottom), kDrawFilled);
        context->setFillColor(colour);
    }
    context->setGlobalAlpha(1.0f);
}

void CLoopDisplay::drawMarker(CDrawContext* context, double ms, int32_t kind)
{
    CSkinFile* skin = getSkinFile();
    const CRect wave = getWaveformRect();
    // The half pixel puts a one-pixel line on a pixel centre. markerAt() rounds the same way, so
    // what is grabbed matches what is drawn.
    const double x = std::floor(xOfTime(ms)) + 0.5;
    context->setLineWidth(1.0);
    context->setFont(&kFontOswald, kMarkerFontSize, 0);
    context->setFontColor(skin->kDisplayTextColorDARK);
    context->setFrameColor(kColorWhite);
    CRect label(x + 9, wave.top, x + 89, wave.top + 12);
    if (kind == kSampleStart) {
        context->drawLine(x, wave.top - 10, x, wave.bottom);
        const CPoint head[3] = {CPoint(x - 7, wave.top), CPoint(x + 7, wave.top), CPoint(x, wave.top + 10)};
        context->setFillColor(CColor(0, 255, 0, 255));
        context->drawPolygon(head, 3, kDrawFilled, true, false);
        label.right = label.left + context->getStringWidth("SampleStart") + 5;
        const CRect clipped(std::max(label.left, getViewSize().left), label.top,
                            std::min(label.right, getViewSize().right), label.bottom);
        const bool leftHalf = label.left < wave.left + wave.getWidth() / 2.0;
        context->drawString("Sample Start", clipped, true, leftHalf ? kRightText : kLeftText);
        return;
    }
    context->drawLine(x, wave.top + 10, x, wave.bottom);
    context->setFillColor(CColor(255, 0, 0, 255));
    if (kind == kLoopStart) {
        const CPoint head[3] = {CPoint(x, wave.top + 10), CPoint(x + 7, wave.top + 10), CPoint(x, wave.top + 20)};
        context->drawPolygon(head, 3, kDrawFilled, true, false);
        const double width = context->getStringWidth("LoopStart");
        label.offset(CPoint(0, 10));
        double leftEdge = std::max(label.left, width / 2.0);
        leftEdge = std::min(leftEdge, wave.left + wave.getWidth() - width);
        context->drawString("Loop Start", CRect(leftEdge, label.top, leftEdge + 80, label.bottom), true, kLeftText);
    } else {
        const CPoint head[3] = {CPoint(x, wave.bottom), CPoint(x - 7, wave.bottom), CPoint(x, wave.bottom - 10)};
        context->drawPolygon(head, 3, kDrawFilled, true, false);
        const double width = context->getStringWidth("LoopEnd");
        double leftEdge = x - 9 - width;
        leftEdge = std::max(leftEdge, width / 2.0);
        // The right limit is applied last, so it wins over the left one where the two conflict.
        leftEdge = std::min(leftEdge, wave.left + wave.getWidth() - width);
        context->drawString("Loop End", CRect(leftEdge, wave.bottom - 12, leftEdge + width + 5, wave.bottom), true,
                            kLeftText);
    }
}

void CLoopDisplay::drawHoverLabel(CDrawContext* context)
{
    if (hover_ == kNoMarker)
        return;
    CSkinFile* skin = getSkinFile();
    const CRect wave = getWaveformRect();
    char text[64];
    double x = 0.0;
    if (hover_ == kSampleStart) {
        std::snprintf(text, sizeof text, "%.2fms", double(std::max(0.0f, sampleStart_)));
        x = xOfTime(sampleStart_);
    } else {
        std::snprintf(text, sizeof text, "%i", hover_ == kLoopStart ? loopStartIndex_ : loopEndIndex_);
        x = xOfTime(hover_ == kLoopStart ? loopStartMs_ : loopEndMs_);
    }
    context->setFont(&kFontOswald, kMarkerFontSize, 0);
    const double width = context->getStringWidth(text) + 5.0;
    const double top = wave.top + std::floor(wave.getHeight() / 2.0);
    double left = std::floor(x);
    // Keeps the box inside the waveform; if it is wider than the waveform, the left edge wins.
    left = std::max(wave.left, std::min(left, wave.right - width));
    const CRect box(left, top, left + width, top + 12);
    context->setFillColor(CColor(0, 0, 0, 200));
    context->drawRect(box, kDrawFilled);
    context->setFrameColor(skin->kDisplayTextColor);
    context->setLineWidth(0.5);
    context->drawRoundRect(box, 2.0f, kDrawStroked);
    context->setFontColor(skin->kDisplayTextColor);
    context->drawString(text, box, true, kCenterText);
}

// The fade length is a share of the loop: a loop from 1000 to 3000 ms with 0.2 gives 400 ms. The
// curves then cross between 2600 and 3000, and the matching stretch before the loop start runs
// from 600 to 1000.
void CLoopDisplay::drawCrossfade(CDrawContext* context)
{
    const CRect wave = getWaveformRect();
    const double s = loopStartMs_;
    const double e = loopEndMs_;
    const double f = (e - s) * double(crossfadeLength_);
    const double k = double(mapUnitToPlusMinus10(crossfadeCurve_));
    const double x0 = xOfTime(e - f);
    const double x1 = xOfTime(e);
    const double top = wave.top + 10;
    const double bottom = wave.bottom;
    CSkinFile* skin = getSkinFile();
    context->setFrameColor(skin->kDisplayColor3);
    context->setLineWidth(0.5);
    context->drawLine(x0, top, x0, bottom);
    const auto fillCurve = [&](const CPoint& from, const CPoint& to, double bend, const CColor& fill) {
        // One step per started pixel, and at least one so the division below is defined. A span of
        // 40.5 pixels gives 41 steps and 42 points; two bottom corners close the shape, hence the
        // reserve of steps + 3.
        const int32_t steps = std::max(1, int32_t(std::ceil(to.x - from.x)));
        std::vector<CPoint> outline;
        outline.reserve(size_t(steps) + 3);
        for (int32_t i = 0; i <= steps; ++i) {
            CPoint p;
            interpolateBentPoint(p, from, to, bend, float(i) / float(steps));
            outline.push_back(p);
        }
        outline.emplace_back(to.x, bottom);
        outline.emplace_back(from.x, bottom);
        context->setFillColor(fill);
        const auto count = int32_t(outline.size());
        context->drawPolygon(outline.data(), count, kDrawFilled, true, false);
        context->setFrameColor(CColor(190, 190, 0, 128));
        context->setLineWidth(2.0);
        drawBentCurve(context, from, to, bend);
    };
    if (x1 > x0) {
        fillCurve(CPoint(x0, top), CPoint(x1, bottom), k, CColor(190, 190, 0, 64));
        // The second curve rises over the span where the first falls, with the opposite bend.
        fillCurve(CPoint(x0, bottom), CPoint(x1, top), -k, CColor(0, 190, 190, 64));
    }
    const double b0 = xOfTime(s - f);
    const double b1 = xOfTime(s);
    // Red when the fade is longer than the time before the loop start: a start at 300 ms with a
    // 400 ms fade would reach back past the beginning of the sample.
    context->setFillColor(f > s ? CColor(255, 0, 0, 64) : CColor(164, 164, 0, 64));
    if (b1 > b0)
        context->drawRect(CRect(b0, top, b1, bottom), kDrawFilled);
}

void CLoopDisplay::drawLoopBox(CDrawContext* context)
{
    CSkinFile* skin = getSkinFile();
    const CSkinFile::sample_layout_t& layout = skin->sampleLayout;
    const CColor text = skin->kDisplayTextColor;
    context->setFont(&kFontOswald, double(skin->displayLabelSize > 0 ? skin->displayLabelSize : 13), 0);
    context->setFontColor(text);
    const auto valueBox = [&](const CRect& skinRect, const char* caption, const char* value) {
        const CRect box = boxRect(skinRect);
        context->setFrameColor(skin->kDisplayColor4);
        context->setLineWidth(1.0);
        drawCornerBrackets(context, box, 7, 4);
        if (value)
            context->drawString(value, box, true, kCenterText);
        // Right-aligned to the box moved 63 pixels left; room on its left for longer captions.
        const CRect captionBox(box.left - 63 - 60, box.top, box.right - 63, box.bottom);
        context->drawString(caption, captionBox, true, kRightText);
    };
    // The loop switch: its caption in a box of its own left of the value box.
    const CRect enable = boxRect(layout.loop_enable_pos);
    context->setFrameColor(skin->kDisplayColor4);
    context->setLineWidth(1.0);
    drawCornerBrackets(context, enable, 7, 4);
    if (loopOn_) {
        const CRect inner(enable.left + 2, enable.top + 2, enable.right - 2, enable.bottom - 2);
        context->setFillColor(text);
        context->drawRect(inner, kDrawFilled);
    }
    context->drawString("LOOP ON:", CRect(enable.left - 75, enable.top, enable.left - 5, enable.bottom), true,
                        kRightText);
    valueBox(layout.loop_mode_pos, "LOOP-MODE:", getLoopModeText());
    valueBox(layout.loop_start_pos, "LOOP-START:", loopStartText_);
    valueBox(layout.loop_end_pos, "LOOP-END:", loopEndText_);
    if (loopMode_ == kXFade) {
        valueBox(layout.loop_xfadecurve_pos, "X-CURVE:", getCrossfadeCurveText().c_str());
        valueBox(layout.loop_xfadelength_pos, "X-LEN:", getCrossfadeLengthText().c_str());
    }
    valueBox(layout.loop_rootnote_pos, "ROOT:", nullptr);
    // The selector is placed and drawn from here on each pass, which is why its box above gets no
    // value text. The font and colour set at creation apply to it, not those of this row.
    rootSelector_->setViewSize(boxRect(layout.loop_rootnote_pos), false);
    rootSelector_->draw(context);
}

void CLoopDisplay::draw(CDrawContext* context)
{
    if (!context) {
        setDirty(false);
        return;
    }
    CSkinFile* skin = getSkinFile();
    // The waveform is painted first, so the markers, ranges and labels that follow lie on top of
    // it.
    waveform_ = getWaveformRect();
    renderer_->draw(context, waveform_, viewOffset_, span(), preDelayMs());

    if (startEnabled_) {
        drawMarker(context, sampleStart_, kSampleStart);
        // A second marker at half opacity shows where modulation puts the start, beside the one
        // for the set value.
        if (startMod_->calcModulatedValue(0) && startMod_->hasModulationChanged()) {
            context->setGlobalAlpha(0.5f);
            drawMarker(context, double(startMod_->getModulatedValue()) * sampleLength_, kSampleStart);
            context->setGlobalAlpha(1.0f);
        }
    }
    drawRandomRange(context, sampleStart_, random_, 1.0f);
    if (randomMod_->calcModulatedValue(0) && randomMod_->hasModulationChanged()) {
        // The modulated band begins at the modulated start when there is one, otherwise at the set
        // start.
        const double start = startMod_->hasModulationChanged()
                                 ? double(startMod_->getModulatedValue()) * sampleLength_
                                 : double(sampleStart_);
        drawRandomRange(context, start, randomMod_->getModulatedValue(), 0.5f);
    }
    // Neither position 0 nor the -1 for no voice draws a line.
    if (playPosition_ > 0.0f) {
        const double x = xOfTime(playPosition_);
        context->setFrameColor(skin->kDisplayTextColor);
        context->setLineWidth(2.0);
        context->drawLine(x, waveform_.top, x, waveform_.bottom);
    }
    drawHoverLabel(context);
    if (loopSettings_) {
        drawLoopBox(context);
        if (loopMode_ == kXFade)
            drawCrossfade(context);
        drawMarker(context, loopStartMs_, kLoopStart);
        drawMarker(context, loopEndMs_, kLoopEnd);
    }
    setDirty(false);
}

}  // namespace Merra
