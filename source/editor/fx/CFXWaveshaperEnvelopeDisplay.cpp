/*
 * Draws and edits the waveshaper's transfer curve, with input level along the x axis and output
 * level along the y axis. The inner editor reuses a time envelope whose time axis stands for
 * input, so it pins the zoom and keeps later points in place when one is dragged. The outer
 * container owns the styling, follows the smoothing and floor parameters, and has the effect
 * rebuild its transfer table when points change. Parameter changes from other threads only set a
 * flag, which applyPendingParameters() answers on the GUI thread.
 */
#include "source/editor/fx/CFXWaveshaperEnvelopeDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "CORE/Lock.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CGraphicsPath.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_DrawingHelpers.h"
#include "libFX/CNPointEnvelope.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/fx/CFXGenericEditor.h"
#include "source/fx/effects/CFXWaveshaper.h"

namespace Merra {

namespace {

constexpr double kPlotInset = 4.0;
constexpr int32_t kTransferSamples = 200;

// Keeps a margin around the plot, so handles at the extreme levels are not cut off by the view's
// edge.
CRect insetPlot(const CRect& r)
{
    return CRect(r.left + kPlotInset, r.top + kPlotInset, r.right - kPlotInset, r.bottom - kPlotInset);
}

// Maps a stored level to the 0..1 height used for drawing; without an envelope the level passes
// unchanged.
float levelOfPoint(libFX::CNPointEnvelope* envelope, float level)
{
    return envelope ? envelope->levelToNormalized(level) : level;
}

}  // namespace

// ---- The curve editor ---------------------------------------------------------------------------

CFXWaveshaperEnvelope::CFXWaveshaperEnvelope(const CRect& size, libFX::CNPointEnvelope* curve)
    : Merra_NPointEnvelopeDisplay(size, nullptr, curve, nullptr, false)
{
    timeZoom = kPinnedZoom;
    // The handles are laid out inside area, so it has to be set before rebuildHandles(). The mouse
    // area stays the full view, which lets handles on the border be grabbed from outside the plot.
    area = insetPlot(size);
    setMouseableArea(size);
    rebuildHandles(0);
}

// transfer_ is not carried over: drawCurve() clears and refills it before each use.
CFXWaveshaperEnvelope::CFXWaveshaperEnvelope(const CFXWaveshaperEnvelope& other)
    : Merra_NPointEnvelopeDisplay(other),
      floor(other.floor),
      smoothing(other.smoothing),
      gridFontColour(other.gridFontColour),
      gridFontSize(other.gridFontSize),
      gridFontFace(other.gridFontFace)
{
}

void CFXWaveshaperEnvelope::setViewSize(const CRect& rect, bool invalidate)
{
    Merra_NPointEnvelopeDisplay::setViewSize(rect, invalidate);
    setMouseableArea(rect);
    // The base class knows nothing of the inset, so the plot is worked out again after its resize
    // and the handles are rebuilt last.
    area = insetPlot(rect);
    rebuildHandles(0);
}

void CFXWaveshaperEnvelope::setTimeZoom(float /*zoom*/)
{
    // The input axis always spans the whole 0..1000.
    timeZoom = kPinnedZoom;
}

void CFXWaveshaperEnvelope::drawBackground(CDrawContext* context, const CRect& rect)
{
    const CSkinFile* skin = getSkinFile();
    const double left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    const double width = rect.getWidth(), height = rect.getHeight();
    context->setLineWidth(1.0);
    context->setFrameColor(skin->kDisplayColor3);
    context->drawRect(
        CRect(std::floor(left) + 0.5, std::floor(top) + 0.5, std::floor(right) - 0.5, std::floor(bottom) - 0.5),
        kDrawStroked);

    context->setFrameColor(skin->kDisplayColor2);
    // The diagonal marks where output equals input.
    context->drawLine(left, bottom, right, top);
    for (int32_t i = 1; i <= 9; ++i) {
        const double y = std::floor(top + double(i) * height / 10.0) + 0.5;
        const double x = std::floor(left + double(i) * width / 10.0) + 0.5;
        context->drawLine(left, y, right, y);
        context->drawLine(x, top, x, bottom);
    }

    context->setFont(&kFontOswald, double(gridFontSize), gridFontFace);
    context->setFontColor(gridFontColour);
    const double f = double(floor);
    // The labels below divide by the floor, so a floor of 0 dB gets the grid alone.
    if (f == 0.0)
        return;
    char text[32];
    // Roughly one label per 25 pixels, held between 6 and 12. A plot 300 wide with a floor of -60
    // gives 12 divisions and a step of 5 dB, so labels run from -5 to -55; the floor itself is
    // left out by the strict comparison.
    const int32_t n = std::clamp(int32_t(width / 25.0), 6, 12);
    const double inputStep = std::ceil(std::fabs(f / double(n)));
    for (double e = -inputStep; inputStep > 0.0 && e > f; e -= inputStep) {
        std::snprintf(text, sizeof text, "%.0f", e);
        // 0 dB lies at the right edge and the floor at the left: -15 of -60 sits a quarter of the
        // width in from the right.
        const double cx = right - width * (e / f);
        context->drawString(text, CRect(cx - 12.5, bottom - 9.0, cx + 12.5, bottom + 1.0), true, kCenterText);
    }
    // Six divisions at most down the side: a floor of -60 gives steps of 10 dB, labelled -10 to
    // -50. Rounding the step up keeps the labels on whole decibels.
    const double outputStep = std::ceil(std::fabs(f / 6.0));
    const double x = double(int32_t(left + 1.0));
    for (double g = -outputStep; outputStep > 0.0 && g > f; g -= outputStep) {
        std::snprintf(text, sizeof text, "%.0f", g);
        const double y = top + height * (g / f) - 5.0;
        context->drawString(text, CRect(x, y, x + 20.0, y + 10.0), true, kLeftText);
    }
}

void CFXWaveshaperEnvelope::drawCurve(CDrawContext* context, const CRect& rect)
{
    if (!envelope)
        return;
    const CSkinFile* skin = getSkinFile();
    const double left = rect.left, top = rect.top, width = rect.getWidth(), height = rect.getHeight();
    // Turns 0..1 coordinates into pixels and flips y, since levels grow upwards and pixels
    // downwards.
    auto screen = [&](double x, double y) { return CPoint(left + x * width, top + height - y * height); };

    // The fade is stored before the points: the derived polygon follows the next point added.
    transfer_.clear();
    transfer_.set_fade(smoothing);
    const float start = levelOfPoint(envelope, envelope->startLevel);
    transfer_.add_point(0.0f, start);
    {
        // The plain polyline through the points goes down first, so the smoothed curve is painted
        // over it. The same loop feeds transfer_.
        CGraphicsPath raw(context, true);
        raw.setLineWidth(0.5f);
        raw.setColor(skin->kDisplayColor3);
        raw.moveToPoint(screen(0.0, double(start)));
        double time = 0.0;
        for (int32_t i = 0; i < envelope->numPoints; ++i) {
            const libFX::NPoint* point = envelope->getPoint(i);
            if (!point)
                break;
            // A point stores the length of its segment, not its position, so the lengths are
            // summed. On the 0..1000 axis, lengths of 250 and 500 put the points at 0.25 and 0.75.
            time += point->timeMs;
            const double x = time / kAxisLength;
            const float level = levelOfPoint(envelope, point->level);
            raw.lineToPoint(screen(x, double(level)));
            transfer_.add_point(float(x), level);
        }
        raw.drawPath(0, false, false);
    }

    CGraphicsPath shaped(context, true);
    shaped.setLineWidth(lineWidth);
    shaped.setColor(lineColour);
    for (int32_t i = 0; i < kTransferSamples; ++i) {
        Core::Math::CurvePoint p;
        // Dividing by one less than the count makes the last sample land exactly on 1, so the
        // curve reaches the right edge.
        transfer_.evaluate(float(i) / float(kTransferSamples - 1), p);
        if (i == 0)
            shaped.moveToPoint(screen(p.x, p.y));
        else
            shaped.lineToPoint(screen(p.x, p.y));
    }
    shaped.drawPath(0, false, false);
}

void CFXWaveshaperEnvelope::drawReadoutBox(CDrawContext* context, EnvelopePointView* handle)
{
    if (!handle || hoverKind == 0)
        return;
    context->setLineWidth(0.3);
    context->setFrameColor(frameColour);
    const double left = area.left, top = area.top, right = area.right, bottom = area.bottom;
    // A handle with a point gets a crosshair. The start level has no input position to mark, so it
    // gets a horizontal line only.
    if (handle->point) {
        const double x = std::floor(left + handle->x) + 0.5;
        const double y = std::floor(top + handle->y) + 0.5;
        context->drawLine(x, top, x, bottom - 1.0);
        context->drawLine(left + 1.0, y, right, y);
    } else if ((handle->flags & EnvelopePointView::kStartLevelFlag) && envelope) {
        const double level = double(levelOfPoint(envelope, envelope->startLevel));
        const double y = std::floor(bottom - area.getHeight() * level) + 0.5;
        context->drawLine(left, y, right, y);
    }
}

bool CFXWaveshaperEnvelope::readoutFor(int32_t index, char* text, size_t capacity)
{
    EnvelopePointView* handle = handleAt(index);
    if (!handle || !envelope || capacity == 0)
        return false;
    const double f = double(floor);
    double input = f, output = f;
    if (!handle->point) {
        const double a = std::pow(10.0, 0.05 * f);
        const double level = double(levelOfPoint(envelope, envelope->startLevel));
        output = 20.0 * std::log10(a + (1.0 - a) * level);
    } else {
        // Both axes are linear in decibels from the floor up to 0. With a floor of -60, a point at
        // 250 of 1000 reads -45 dB in, and a level of 0.5 reads -30 dB out.
        const double t = handle->startTime + handle->segmentTime;
        input = f - t * f * 0.001;
        output = f - double(levelOfPoint(envelope, handle->point->level)) * f;
    }
    std::snprintf(text, capacity, "%.2fdB -> %.2fdB", input, output);
    return true;
}

void CFXWaveshaperEnvelope::updateReadout()
{
    CFrame* frame = getFrame();
    if (!frame)
        return;
    // Emptied first, so leaving a handle also clears the frame's hint text and resets the cursor.
    readoutText[0] = '\0';
    int32_t cursor = 0;
    if (hoverKind == 2 && readoutFor(hoverHandle, readoutText, sizeof readoutText))
        cursor = kMoveCursor;
    frame->setCursor(cursor);
    frame->setHintText(readoutText);
}

// Sets kind to 2 on a handle, 1 on the curve and 0 elsewhere. The result is the handle hit or the
// one whose segment lies under the pointer, so a valid index can come with kind 0. The fixed start
// gives -1 although kind is 2.
int32_t CFXWaveshaperEnvelope::hitTestCurve(const CPoint& where, int32_t& kind)
{
    kind = 0;
    for (size_t i = 0; i < handles.size(); ++i) {
        const EnvelopePointView& handle = handles[i];
        const CRect& r = handle.handleRect;
        // Right and bottom edges are excluded, so handles that touch never both claim a pixel.
        if (where.x >= r.left && where.x < r.right && where.y >= r.top && where.y < r.bottom) {
            kind = 2;
            return handle.kind == EnvelopePointView::kFixedStart ? -1 : int32_t(i);
        }
        CPoint c1;
        r.getCenter(c1);
        const EnvelopePointView* previous = handleAt(handle.previous);
        if (handle.point && previous && previous != &handle) {
            CPoint c0;
            previous->handleRect.getCenter(c0);
            const float t = float(where.x - c0.x) / float(c1.x - c0.x);
            // Handles at the same x divide by zero above; the negated test turns away NaN and
            // infinity along with positions outside the segment.
            if (!(t >= 0.0f && t <= 1.0f))
                continue;
            CPoint q;
            interpolateBentPoint(q, c0, c1, double(handle.point->curve), t);
            // The pointer counts as on the curve within 10 pixels of the bent segment at this x.
            kind = std::fabs(q.x - where.x) < 10.0 && std::fabs(q.y - where.y) < 10.0 ? 1 : 0;
            return int32_t(i);
        }
        if (c1.x >= where.x)
            return int32_t(i);
    }
    return -1;
}

CMouseEventResult CFXWaveshaperEnvelope::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!editable)
        return kMouseEventNotHandled;
    int32_t kind = 0;
    const int32_t hit = hitTestCurve(where, kind);
    // A single left click on the line is swallowed here and does not reach the base class, while a
    // double click goes on to it.
    if ((buttons & kLButton) && !(buttons & kDoubleClick) && kind == 1)
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (buttons & kRButton) {
        const EnvelopePointView* handle = handleAt(hit);
        // Right clicks are also held back from the base class when two or fewer handles are left,
        // or on a handle that has only a level.
        if (handles.size() <= 2 || (handle && handle->kind == EnvelopePointView::kLevelOnly))
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return Merra_NPointEnvelopeDisplay::onMouseDown(where, buttons);
}

void CFXWaveshaperEnvelope::insertPointAt(CPoint& where)
{
    if (!envelope || handles.empty())
        return;
    int32_t kind = 0;
    const int32_t hit = hitTestCurve(where, kind);
    const EnvelopePointView* handle = handleAt(hit);
    int32_t index = -1;  // appended
    double from = 0.0;
    if (handle) {
        // Inside an existing segment a point is accepted only when the click is on the curve
        // itself.
        if (kind != 1 || !handle->point)
            return;
        index = handle->point->index;
        from = handle->startTime;
    } else {
        const EnvelopePointView& last = handles.back();
        // Past the last handle the new segment starts where the last one ends.
        from = last.startTime + last.segmentTime;
    }
    double time = 0.0;
    float level = 0.0f;
    pointInfo(nullptr, CPoint(where.x - area.left, where.y - area.top), time, level);
    // Points store segment lengths, so the click is measured from the segment's start: a click at
    // 350 in a segment starting at 200 gives 150.
    const double duration = time - from;
    // Written as negated ranges so that NaN fails too. A click at or before the segment's start is
    // refused.
    if (!(time > 0.0 && time < kAxisLength) || !(duration > 0.0 && duration < kAxisLength))
        return;
    libFX::NPoint point;
    point.timeMs = duration;
    point.level = level;
    point.curve = 0.0f;
    envelope->insertPoint(index >= 0 ? index : envelope->numPoints, point);
    // Handles are brought in line with the envelope before the listener hears of the new point.
    syncFromEnvelope();
    rebuildHandles(0);
    if (changeListener)
        changeListener->pointAdded(nullptr);
    setDirty(true);
}

// Limits a dragged point's segment length and lets the next segment absorb the change, so later
// points stay put. With lengths 300 and 200, dragging the first to 350 leaves 150 for the next and
// the sum at 500. The adjusted length goes back through time; only the neighbour's is stored here.
void CFXWaveshaperEnvelope::constrainTime(EnvelopePointView* handle, double& time)
{
    Core::Threads::ScopedLock display(&displayLock);
    time = std::max(time, kMinimumDuration);
    if (!handle || !handle->point)
        return;
    EnvelopePointView* next = handle->next > 0 ? handleAt(handle->next) : nullptr;
    if (!next || !next->point)
        return;
    // The following point keeps its place: its segment takes up the change.
    double following = next->point->timeMs - (time - handle->point->timeMs);
    if (following < kMinimumDuration) {
        // What the next segment lacks to the minimum is taken back from the dragged one, which
        // keeps their sum unchanged.
        time -= kMinimumDuration - following;
        following = kMinimumDuration;
    }
    next->point->timeMs = following;
}

bool CFXWaveshaperEnvelope::deleteOnDragOut(EnvelopePointView* handle)
{
    // A handle with only a level has to stay, because the curve needs its start.
    return handle && handle->kind != EnvelopePointView::kLevelOnly;
}

// ---- The display ----------------------------------------------------------------------------------

CFXWaveshaperEnvelopeDisplay::CFXWaveshaperEnvelopeDisplay(const char* prefix, CFXWaveshaper* effect,
                                                           libFX::CNPointEnvelope* curve)
    : CViewContainer(getSkinFile()->getRect(prefix, ".pos")), effect_(effect), curve_(curve)
{
    setTransparency(true);
    CSkinFile* skin = getSkinFile();
    const CRect size = getViewSize();
    // Placed at the origin, since a child's coordinates are relative to this container.
    editor_ = new CFXWaveshaperEnvelope(CRect(0.0, 0.0, size.getWidth(), size.getHeight()), curve);
    const CColor line = skin->getColor(prefix, ".line_color");
    editor_->lineColour = line;
    editor_->handleColour = line;
    editor_->lineWidth = float(skin->getInt(prefix, ".line_width"));
    editor_->frameColour = skin->getColor(prefix, ".frame_color");
    const CSkinFile::font_item_t font = skin->getFont(prefix, ".grid_font");
    editor_->gridFontColour = font.color;
    editor_->gridFontSize = font.size;
    editor_->gridFontFace = font.face;
    editor_->setChangeListener(this);
    editor_->smoothing = 0.0f;
    // A starting value that holds until attached() reads the real floor from the effect.
    editor_->floor = -60.0f;
    addView(editor_);
    CView::setViewSize(size, false);
}

bool CFXWaveshaperEnvelopeDisplay::attached(CView* parent)
{
    if (!CViewContainer::attached(parent))
        return false;
    if (effect_) {
        // Stored before registering, because updateFromParameter() recognises its parameters by
        // comparing against these pointers.
        smoothingParameter_ = effect_->getProperty(CFXWaveshaper::kSmoothPositive);
        floorParameter_ = effect_->getProperty(CFXWaveshaper::kNoisePositive);
        registerForParameter(smoothingParameter_);
        registerForParameter(floorParameter_);
        // Registering is followed by a direct read, so the current values show without waiting for
        // a change.
        applyParameter(smoothingParameter_);
        applyParameter(floorParameter_);
    }
    return true;
}

bool CFXWaveshaperEnvelopeDisplay::removed(CView* parent)
{
    if (getFrame()) {
        unregisterForParameter(smoothingParameter_);
        unregisterForParameter(floorParameter_);
        // Cleared only after they have served to unregister. A pending update that is answered
        // later then finds null and does nothing.
        smoothingParameter_ = floorParameter_ = nullptr;
    }
    return CViewContainer::removed(parent);
}

void CFXWaveshaperEnvelopeDisplay::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (!parameter || (parameter != smoothingParameter_ && parameter != floorParameter_))
        return;
    // Other threads (automation, a loader) must not write what the painter reads.
    if (CFXGenericEditor::isOffGuiThread()) {
        // The flag does not say which parameter changed or to what; the GUI thread reads both
        // again and so gets the latest values.
        pending_.store(true, std::memory_order_release);
        return;
    }
    applyParameter(static_cast<Ostra::ParameterProperty*>(parameter));
}

void CFXWaveshaperEnvelopeDisplay::applyPendingParameters()
{
    // Cleared before the values are read, so a change that arrives meanwhile raises it again and
    // is not lost.
    if (!pending_.exchange(false, std::memory_order_acq_rel))
        return;
    applyParameter(smoothingParameter_);
    applyParameter(floorParameter_);
}

void CFXWaveshaperEnvelopeDisplay::applyParameter(Ostra::ParameterProperty* parameter)
{
    if (!parameter)
        return;
    const float plain = float(parameter->fromNormalized(parameter->getNormalized()));
    if (parameter == smoothingParameter_) {
        smoothing_ = plain;
        if (editor_) {
            editor_->smoothing = plain;
            editor_->setDirty(true);
        }
    } else if (parameter == floorParameter_) {
        // A whole number of decibels.
        floor_ = float(std::floor(20.0 * std::log10(double(plain)) + 0.5));
        if (editor_) {
            editor_->floor = floor_;
            editor_->setDirty(true);
        }
        setDirty(true);
    }
}

void CFXWaveshaperEnvelopeDisplay::refresh()
{
    if (!editor_)
        return;
    editor_->syncFromEnvelope();
    editor_->setDirty(true);
}

void CFXWaveshaperEnvelopeDisplay::placeAt(const CPoint& point)
{
    const CRect r = getViewSize();
    // Calls CView's version by name, so no container override runs and the curve editor inside
    // keeps its size.
    CView::setViewSize(CRect(point.x, point.y, point.x + r.getWidth(), point.y + r.getHeight()), true);
    setMouseableArea(getViewSize());
}

void CFXWaveshaperEnvelopeDisplay::setWidth(double width)
{
    CRect r = getViewSize();
    r.right = r.left + width;
    CView::setViewSize(r, true);
    setMouseableArea(r);
}

void CFXWaveshaperEnvelopeDisplay::rebuildEffectTables()
{
    // The effect works from a table derived from the points, so an edit takes effect there only
    // after this call.
    if (effect_)
        effect_->rebuildTransferTable();
}

// The three callbacks leave their argument unused, and must, since insertPointAt() passes null.
void CFXWaveshaperEnvelopeDisplay::pointsChanged(Merra_NPointEnvelopeDisplay* /*editor*/) { rebuildEffectTables(); }

void CFXWaveshaperEnvelopeDisplay::pointRemoved(Merra_NPointEnvelopeDisplay* /*editor*/) { rebuildEffectTables(); }

void CFXWaveshaperEnvelopeDisplay::pointAdded(Merra_NPointEnvelopeDisplay* /*editor*/) { rebuildEffectTables(); }

}  // namespace Merra
