/*
 * Shows a spectral filter as editable bars and keeps them in step with the engine. Mouse gestures
 * and randomize set bar heights, then writeBars has the derived class expand them into gains,
 * stores these for the oscillator and notifies the frame. In the other direction, refreshLevels
 * and the idle notification read the filter and voice spectra back into bars. busy_ is raised
 * around each write so that a refresh meanwhile doesn't replace the bars being painted. edited_ is
 * non-negative exactly while a mouse gesture, and with it an undo step, is open.
 */
#include "source/editor/spectral/CSpectralBarEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CORE/Ticks.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/spectral/SpectralRandom.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"

namespace Merra {

using namespace spectral;

// barCount must be at least 1: layoutDisplay divides by it and barOf clamps to the last index.
// Each bar starts out covering harmonic 1 alone, and no levels are read here.
CSpectralBarEditor::CSpectralBarEditor(const CRect& size, CFrame* frame, CQuorvel* core, int32_t barCount,
                                       double labelStrip, double barGap)
    : CView(size, frame),
      CSpectrumUndo(core),
      core_(core),
      labelStrip_(labelStrip),
      barGap_(barGap),
      filter_(size_t(barCount)),
      voice_(size_t(barCount))
{
    voiceReader_ = core_ ? core_->getDisplayReadouts().watchOscillator(oscillator_) : ReadoutReader();
    layoutDisplay();
}

void CSpectralBarEditor::layoutDisplay()
{
    const CRect& size = getViewSize();
    display_ = CRect(size.left + labelStrip_, size.top, size.right, size.bottom - 10.0);
    // The pitch of a bar including its gap. The last bar needs no gap, so one is added to the
    // width first: 100 bars with a gap of 1 in 299 px give 3 px each. The lower limit keeps barOf
    // from dividing by zero in a very narrow view.
    barWidth_ = std::max((display_.getWidth() + barGap_) / double(filter_.size()), 1e-3);
}

int32_t CSpectralBarEditor::barOf(double x) const
{
    // With the display starting at 20 and a pitch of 3, x = 27 gives bar 2. Positions to either
    // side clamp to the end bars, so a drag may leave the view.
    const double bar = std::floor((x - display_.left) / barWidth_);
    return int32_t(std::clamp(bar, 0.0, double(filter_.size() - 1)));
}

double CSpectralBarEditor::heightOfY(double y) const
{
    return std::clamp(snappedHeight(y, display_.top, display_.getHeight(), true), 0.0, 1.0);
}

// Height and level must change together: the height is what gets drawn, the level is the matching
// gain.
void CSpectralBarEditor::setBarHeight(bar_t& bar, double height) const
{
    bar.height = float(height);
    bar.level = float(gainOfHeight(height, display_.getHeight()));
}

// A bar over harmonics 4 to 6 with gains 0.2, 0.9 and 0.5 shows 0.9. The maximum starts at 0, so
// an empty range shows 0.
void CSpectralBarEditor::fillBars(std::vector<bar_t>& bars, const float* values) const
{
    for (bar_t& bar : bars) {
        float level = 0.0f;
        for (int32_t n = bar.first; n <= bar.last && n < kFilterSize; ++n)
            level = std::max(level, values[n]);
        bar.level = level;
        bar.height = float(heightOfGain(level, display_.getHeight()));
    }
}

// True only if a bar's height changed, which lets the idle pass skip needless repaints. A failed
// read keeps the previous bars.
bool CSpectralBarEditor::readVoiceBars()
{
    float voice[kFilterSize];
    if (!readVoiceSpectrum(core_, oscillator_, voiceRow_, voice))
        return false;
    std::vector<bar_t> before = voice_;
    fillBars(voice_, voice);
    for (size_t i = 0; i < voice_.size(); ++i)
        if (voice_[i].height != before[i].height)
            return true;
    return false;
}

void CSpectralBarEditor::refreshLevels()
{
    // Read once, so both decisions below rest on the same state.
    const bool busy = busy_.load(std::memory_order_acquire);
    if (!busy) {
        float gains[kFilterSize];
        readFilter(core_, oscillator_, gains);
        fillBars(filter_, gains);
    }
    if (!busy || readsVoiceWhileBusy())
        readVoiceBars();
}

void CSpectralBarEditor::setOscillator(int32_t oscillator)
{
    oscillator_ = std::clamp(oscillator, 0, 7);
    // The reader watches one oscillator, so it is replaced together with oscillator_, before the
    // levels are read.
    voiceReader_ = core_ ? core_->getDisplayReadouts().watchOscillator(oscillator_) : ReadoutReader();
    refreshLevels();
    setDirty(true);
}

void CSpectralBarEditor::writeBars()
{
    float gains[kFilterSize];
    buildFilter(gains);
    // Bars count harmonics from 1, so entry 0 belongs to no bar and takes the gain of harmonic 1.
    gains[0] = gains[1];
    if (writeFilter(core_, oscillator_, gains))
        notifyFrame(this, Notify::OSCSpectrumChanged);
}

void CSpectralBarEditor::randomize()
{
    uint64_t ticks = 0;
    randomize(uint32_t(Core::read_tick_count(ticks)));
}

void CSpectralBarEditor::randomize(uint32_t seed)
{
    // Stays raised until writeBars has returned, which includes its notification: a refresh
    // triggered from there keeps these bars.
    busy_.store(true, std::memory_order_release);
    SpectralRandom random(seed);
    for (bar_t& bar : filter_)
        setBarHeight(bar, random.next());
    writeBars();
    busy_.store(false, std::memory_order_release);
    setDirty(true);
}

void CSpectralBarEditor::showHint(int32_t bar)
{
    CFrame* frame = getFrame();
    if (!frame || bar < 0)
        return;
    char text[128];
    formatHint(bar, text, sizeof text);
    frame->setHintText(text);
}

CMouseEventResult CSpectralBarEditor::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & (kLButton | kRButton)))
        return kMouseEventNotHandled;
    // Must come before onMouseMoved below, which already writes the first change of a painting
    // gesture.
    beginUndo(oscillator_);
    edited_ = barOf(where.x);
    lineMode_ = (buttons & kLButton) && (buttons & kAlt);
    if (lineMode_) {
        lineStart_ = lineEnd_ = edited_;
        lineStartPoint_ = linePoint_ = where;
    }
    // Applies the press as a move, so a click without dragging sets a bar too. In line mode this
    // only records the end point.
    onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CSpectralBarEditor::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    const int32_t under = barOf(where.x);
    bool redraw = under != hovered_;
    hovered_ = under;
    if (edited_ >= 0 && lineMode_) {
        lineEnd_ = under;
        linePoint_ = where;
        redraw = true;
    } else if (edited_ >= 0) {
        busy_.store(true, std::memory_order_release);
        const double height = heightOfY(where.y);
        // A step of more than one bar between two mouse events would leave gaps. Going from bar 4
        // at 0.2 to bar 8 at 0.6 sets bars 5, 6 and 7 to 0.3, 0.4 and 0.5; bar 8 gets its height
        // below.
        if ((buttons & kLButton) && std::abs(under - edited_) > 1) {
            // The bars between the last one edited and the one under the mouse, on a line.
            const int32_t left = std::min(under, edited_), right = std::max(under, edited_);
            const double from = under < edited_ ? height : filter_[size_t(edited_)].height;
            const double to = under < edited_ ? filter_[size_t(edited_)].height : height;
            for (int32_t k = left + 1; k < right; ++k)
                setBarHeight(filter_[size_t(k)], from + (to - from) * double(k - left) / double(right - left));
            // Moved only after the loop, since the line starts from the height of the bar edited
            // before.
            edited_ = under;
        } else if (buttons & kLButton) {
            edited_ = under;
        }
        // With the right button edited_ hasn't moved, so the starting bar follows the mouse height
        // wherever the pointer is.
        setBarHeight(filter_[size_t(edited_)], height);
        writeBars();
        busy_.store(false, std::memory_order_release);
        redraw = true;
    }
    showHint(edited_ >= 0 && !lineMode_ ? edited_ : hovered_);
    if (redraw)
        setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CSpectralBarEditor::onMouseUp(CPoint& where, const CButtonState& /*buttons*/)
{
    // A release without an accepted press must not reach endUndo, as no undo step was opened.
    if (edited_ < 0)
        return kMouseEventHandled;
    if (lineMode_) {
        linePoint_ = where;
        lineEnd_ = barOf(where.x);
        const double h = display_.getHeight();
        // Taken from the raw mouse points, without the snapping of heightOfY, so the bars follow
        // the line as drawn.
        double startHeight = std::clamp(1.0 - (lineStartPoint_.y - display_.top) / h, 0.0, 1.0);
        double endHeight = std::clamp(1.0 - (linePoint_.y - display_.top) / h, 0.0, 1.0);
        int32_t left = lineStart_, right = lineEnd_;
        // A line drawn from right to left swaps its heights along with its bars, which keeps the
        // slope.
        if (left > right) {
            std::swap(left, right);
            std::swap(startHeight, endHeight);
        }
        busy_.store(true, std::memory_order_release);
        const int32_t n = right - left;
        // From bar 2 at 1.0 to bar 6 at 0.2, bars 2 to 5 get 1.0, 0.8, 0.6 and 0.4. If both ends
        // are the same bar, n is 0, the loop and its division are skipped, and the bar takes
        // endHeight.
        for (int32_t k = 0; k < n; ++k)
            setBarHeight(filter_[size_t(left + k)], startHeight + double(k) * (endHeight - startHeight) / double(n));
        setBarHeight(filter_[size_t(right)], endHeight);
        writeBars();
        busy_.store(false, std::memory_order_release);
    }
    // Closed after the line has been written, so that the change belongs to this undo step.
    endUndo();
    lineMode_ = false;
    edited_ = -1;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CSpectralBarEditor::onMouseEntered(CPoint& where, const CButtonState& /*buttons*/)
{
    hovered_ = barOf(where.x);
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CSpectralBarEditor::onMouseExited(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // Only the hover ends; edited_ is kept, so a drag continues outside the view.
    hovered_ = -1;
    if (clearsHintOnExit())
        if (CFrame* frame = getFrame())
            frame->setHintText("");
    setDirty(true);
    return kMouseEventHandled;
}

CMessageResult CSpectralBarEditor::notify(CBaseObject* sender, const char* message)
{
    // The voice read comes last in the condition, so a hidden or busy editor does no reading. The
    // message goes on to CView in every case.
    if (message == Notify::kOnEditorIdle && isVisibleInHierarchy() && !busy_.load(std::memory_order_acquire) &&
        readVoiceBars())
        setDirty(true);
    return CView::notify(sender, message);
}

void CSpectralBarEditor::drawEditGuides(CDrawContext* context)
{
    CSkinFile* skin = getSkinFile();
    if (edited_ >= 0 && !lineMode_) {
        // Uses the stored height rather than the mouse position, so the guide shows any snapping.
        const double y = display_.bottom - display_.getHeight() * filter_[size_t(edited_)].height;
        context->setLineWidth(0.5);
        context->setFrameColor(skin->kDisplayColor3);
        context->drawLine(display_.left, y, display_.right, y);
    }
    if (edited_ >= 0 && lineMode_) {
        context->setLineWidth(2.0);
        context->setFrameColor(skin->kDisplayTextColor);
        context->drawLine(lineStartPoint_.x, lineStartPoint_.y, linePoint_.x, linePoint_.y);
    }
}

}  // namespace Merra
