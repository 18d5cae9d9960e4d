/*
 * Adds loop and release markers, time and level grids, a value readout, play positions and
 * whole-envelope edits to the base display. The markers are kept as positions among the real
 * handles, one higher than the envelope's point index; updateLoopMarkers() copies them in, and
 * marker drags write them back. Edits of the points run between beginEdit(), which captures the
 * old points, and endEdit(), which hands the capture to the undo handler. The flip, reverse and
 * reset actions change the points while holding the envelope's lock.
 */
#include "source/editor/widgets/CNPointEnvelopeDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_INPointChangeListener.h"
#include "framework/IPluginParameter.h"
#include "CORE/Lock.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_DrawingHelpers.h"
#include "libFX/CNPointEnvelope.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorNotifications.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"

namespace Merra {

namespace {

constexpr float kDefaultTimeZoom = 2000.0f;
constexpr float kReadoutFontSize = 9.0f;
constexpr int32_t kHitMargin = -3;
constexpr double kMarkerBoxWidth = 50.0, kMarkerBoxHeight = 10.0;
constexpr double kReadoutBoxFontSize = 12.0, kReadoutLineHeight = 16.0;
// Measured on the normalized level: 0.48 to 0.52 counts as the centre, give or take float
// rounding.
constexpr float kCentreSnapWidth = 0.02f;
// A distance on the screen, turned into time at the current zoom, so snapping feels the same
// however far the view is zoomed.
constexpr double kSnapPixels = 8.0;

// An alpha of 200 scaled by 0.25 gives 50. The clamp comes before the cast because converting a
// float outside 0 to 255 to a byte is undefined.
CColor scaledAlpha(CColor colour, float factor)
{
    colour.alpha = uint8_t(std::clamp(float(colour.alpha) * factor, 0.0f, 255.0f));
    return colour;
}

// The right and bottom edges are outside: a box from 100 to 150 takes x = 100 but not x = 150.
bool insideBox(const CPoint& p, double left, double top, double right, double bottom)
{
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
}

// std::clamp requires the lower bound not to exceed the upper one. The max() keeps that true for a
// rectangle with reversed edges, where the result is its left or top edge.
CPoint clampedInto(const CPoint& p, const CRect& rect)
{
    return CPoint(std::clamp(p.x, rect.left, std::max(rect.left, rect.right)),
                  std::clamp(p.y, rect.top, std::max(rect.top, rect.bottom)));
}

}  // namespace

CNPointEnvelopeDisplay::CNPointEnvelopeDisplay(const CRect& size, CFrame* frame, libFX::CNPointEnvelope* envelope_,
                                               CBitmap* handleBitmap_, bool threeFrames)
    : Merra_NPointEnvelopeDisplay(size, frame, envelope_, handleBitmap_, threeFrames)
{
    const CSkinFile* skin = getSkinFile();
    labelFont = &standardFont;
    readoutFontSize = kReadoutFontSize;
    readoutTextColour = skin->kDisplayTextColor;
    // The display's own colour: the frame its background step draws around the area.
    frameColour = skin->kDisplayColor5;
    fillCurve = true;
    hitInset = kHitMargin;
    // Inside the constructor this calls this class's own setTimeZoom(), so the default passes
    // through the same range check as a later zoom.
    setTimeZoom(kDefaultTimeZoom);
    rebuildHandles(3);
    if (envelope)
        updateLoopMarkers();
}

// pendingUndo is not copied: two displays holding one capture would both discard it. A marker drag
// in progress is left out as well, so the copy starts idle.
CNPointEnvelopeDisplay::CNPointEnvelopeDisplay(const CNPointEnvelopeDisplay& other)
    : Merra_NPointEnvelopeDisplay(other),
      undoContext(other.undoContext),
      undoKind(other.undoKind),
      undoIndex(other.undoIndex),
      levelDisplayMode(other.levelDisplayMode),
      syncMode(other.syncMode),
      readoutBias(other.readoutBias),
      loopStartPosition(other.loopStartPosition),
      loopEndPosition(other.loopEndPosition),
      playMode(other.playMode),
      playPositionCapacity(other.playPositionCapacity),
      playPositionCount(other.playPositionCount),
      flipAmount(other.flipAmount)
{
    std::copy(std::begin(other.playPositions), std::end(other.playPositions), std::begin(playPositions));
}

CNPointEnvelopeDisplay::~CNPointEnvelopeDisplay()
{
    // Covers an edit that was begun and never ended.
    CUndoHandler::discardEnvelopeCapture(pendingUndo);
}

bool CNPointEnvelopeDisplay::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CNPointEnvelopeDisplay") == 0 ||
                         Merra_NPointEnvelopeDisplay::isTypeOf(className));
}

CMessageResult CNPointEnvelopeDisplay::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::LoopModeChanged || message == Notify::PresetChanged) {
        // The positions and the mode are copies of the envelope's fields, so they have to be read
        // again when either message says that those may have changed.
        updateLoopMarkers();
        setDirty(true);
        // A preset change reaches every envelope display: the selectors that listen need
        // to hear of it once, not once per display.
        if (CFrame* frame = getFrame())
            frame->notifyAfterDelivery(this, Notify::ModEnvModeChanged);
    }
    return Merra_NPointEnvelopeDisplay::notify(sender, message);
}

void CNPointEnvelopeDisplay::valueChanged(CControl* control)
{
    Merra_NPointEnvelopeDisplay::valueChanged(control);
    // Read after the base class has handled the control, so that changes it makes to the envelope
    // are picked up.
    updateLoopMarkers();
}

// Undo ----------------------------------------------------------------------------------------

void CNPointEnvelopeDisplay::beginEdit()
{
    // Without a context the edits still work but leave no undo step.
    if (!undoContext)
        return;
    // A second beginEdit() without an endEdit() drops the older capture, and the undo step then
    // starts from the present points.
    CUndoHandler::discardEnvelopeCapture(pendingUndo);
    pendingUndo = nullptr;
    // Takes the points as they are now, so beginEdit() has to run before the first write to the
    // envelope.
    if (CUndoHandler* handler = undoContext->getUndoHandler())
        pendingUndo = handler->captureEnvelopePoints(undoKind, undoIndex, envelope);
}

void CNPointEnvelopeDisplay::endEdit()
{
    if (!pendingUndo)
        return;
    // The member is cleared before the capture is handed on. Ownership passes to the handler, or
    // the capture is discarded here when there is none; either way the destructor must not see it
    // again.
    EnvelopePointsCapture* capture = pendingUndo;
    pendingUndo = nullptr;
    CUndoHandler* handler = undoContext ? undoContext->getUndoHandler() : nullptr;
    if (handler)
        handler->envelopePointsEdited(capture);
    else
        CUndoHandler::discardEnvelopeCapture(capture);
}

// Markers -------------------------------------------------------------------------------------

int32_t CNPointEnvelopeDisplay::countedHandles() const
{
    // Placeholders stand for no point, so marker positions skip them.
    return int32_t(std::count_if(handles.begin(), handles.end(), [](const EnvelopePointView& handle) {
        return handle.kind != EnvelopePointView::kPlaceholder;
    }));
}

// Turns a marker position into an index of the handle list. With a real handle, a placeholder and
// another real handle, position 1 is index 2. A position past the last real handle gives -1.
int32_t CNPointEnvelopeDisplay::handleIndexAtMarkerPosition(int32_t position) const
{
    int32_t counted = -1;
    for (size_t i = 0; i < handles.size(); ++i) {
        if (handles[i].kind == EnvelopePointView::kPlaceholder)
            continue;
        if (++counted == position)
            return int32_t(i);
    }
    return -1;
}

// The kinds differ in how they treat positions out of range. A loop start below 0 is drawn at the
// first handle, while an end or release marker outside the list is drawn at the last one. With no
// matching handle the result is 0.
double CNPointEnvelopeDisplay::markerX(int32_t kind, int32_t position) const
{
    const int32_t last = countedHandles() - 1;
    if (kind == kLoopStartMarker)
        position = std::max(position, 0);
    else if (position < 0 || position > last)
        position = last;
    const int32_t index = handleIndexAtMarkerPosition(position);
    if (index < 0)
        return 0.0;
    CPoint centre;
    handles[size_t(index)].handleRect.getCenter(centre);
    return centre.x;
}

int32_t CNPointEnvelopeDisplay::nearestMarkerPosition(double x) const
{
    int32_t best = 0, position = -1;
    int64_t bestDistance = -1;
    for (const EnvelopePointView& handle : handles) {
        if (handle.kind == EnvelopePointView::kPlaceholder)
            continue;
        ++position;
        CPoint centre;
        handle.handleRect.getCenter(centre);
        // Distances are compared in whole pixels. For handles at 100 and 120, x = 110 is a tie and
        // stays with the first; x = 110.5 compares 10 with 9 and takes the second.
        const auto distance = int64_t(std::fabs(centre.x - x));
        // A tie keeps the earlier handle.
        if (bestDistance < 0 || distance < bestDistance) {
            best = position;
            bestDistance = distance;
        }
    }
    // An empty list also gives 0, so the caller has to check for handles before using the result.
    return best;
}

void CNPointEnvelopeDisplay::updateLoopMarkers()
{
    if (!envelope)
        return;
    // Position 0 is the start of the envelope, and point i sits at position i + 1: a loopStart of
    // 2 becomes 3. A stored -1 is kept, and markerX() shows it at position 0.
    loopStartPosition = envelope->loopStart >= 0 ? envelope->loopStart + 1 : envelope->loopStart;
    // -1 names the last point; the handles may not have caught up with the envelope yet.
    loopEndPosition = envelope->loopEnd >= 0 ? envelope->loopEnd + 1 : envelope->numPoints;
    playMode = envelope->mode;
}

void CNPointEnvelopeDisplay::drawMarker(CDrawContext* context, const CRect& rect, double x, int32_t kind, bool faded)
{
    const CSkinFile* skin = getSkinFile();
    // Whole pixels keep the line and the triangle's upright edge in the same column.
    x = std::trunc(x);
    const double top = rect.top, bottom = rect.bottom;
    context->setFont(&kFontOswald, 12.0, 0);
    context->setFontColor(skin->kDisplayTextColorDARK);
    context->setLineWidth(0.5);
    context->setFrameColor(scaledAlpha(skin->kDisplayTextColor, faded ? 0.25f : 1.0f));
    context->drawLine(x, top, x, bottom - 1.0);

    const CColor colour = kind == kReleaseMarker ? CColor(0, 255, 255, 255) : CColor(255, 0, 0, 255);
    context->setFillColor(scaledAlpha(colour, faded ? 0.5f : 1.0f));
    context->setFrameColor(scaledAlpha(colour, faded ? 0.5f : 1.0f));
    // The loop end points left at the bottom, the other two point right at the top, so start and
    // end can both be seen on one handle. onMouseDown() places its hit boxes on the same sides; a
    // change here needs one there.
    const bool atBottom = kind == kLoopEndMarker;
    CPoint triangle[3];
    if (atBottom) {
        triangle[0] = CPoint(x, bottom - 1.0);
        triangle[1] = CPoint(x - 7.0, bottom - 1.0);
        triangle[2] = CPoint(x, bottom - 10.0);
    } else {
        triangle[0] = CPoint(x, top);
        triangle[1] = CPoint(x + 7.0, top);
        triangle[2] = CPoint(x, top + 10.0);
    }
    context->drawPolygon(triangle, 3, kDrawFilledAndStroked, true, false);
    // The faded marker is the one that follows the pointer during a drag; it gets no label.
    if (faded)
        return;

    // Beside the line, on the triangle's side, turned over to the other side at the edges.
    const double w = double(context->getStringWidth(atBottom ? "LoopEnd" : "LoopStart"));
    const double before = x - 9.0 - w, after = x + 9.0;
    double left = atBottom ? before : after;
    // For a loop end at x = 20 with a 40-pixel label and the area starting at 0, the left side
    // would begin at -29, so the label moves to 29.
    if (left - rect.left < w / 2.0)
        left = after;
    // For a loop start at x = 280 in an area of 300, the label would end at 329, so it moves to
    // 231.
    if (left + w - rect.left > rect.getWidth())
        left = before;
    const CRect box = atBottom ? CRect(left, bottom - 12.0, left + w, bottom - 1.0) : CRect(left, top, left + w, top + 12.0);
    const char* label = kind == kLoopEndMarker ? "Loop End" : kind == kLoopStartMarker ? "Loop Start" : "Release";
    context->drawString(label, box, true, kCenterText);
}

void CNPointEnvelopeDisplay::drawMarkers(CDrawContext* context, const CRect& rect)
{
    // The release marker and the loop end share loopEndPosition; a mode that both tests accept
    // draws them at the same handle.
    if (libFX::CNPointEnvelope::isTimedReleaseMode(playMode))
        drawMarker(context, rect, markerX(kReleaseMarker, loopEndPosition), kReleaseMarker, false);
    if (libFX::CNPointEnvelope::isLoopingMode(playMode)) {
        drawMarker(context, rect, markerX(kLoopStartMarker, loopStartPosition), kLoopStartMarker, false);
        drawMarker(context, rect, markerX(kLoopEndMarker, loopEndPosition), kLoopEndMarker, false);
    }
    // Drawn at the pointer, while the solid marker jumps from handle to handle as onMouseMoved()
    // accepts positions.
    if (markerDragActive)
        drawMarker(context, rect, dragPoint.x, draggedMarkerKind, true);
}

// Drawing -------------------------------------------------------------------------------------

void CNPointEnvelopeDisplay::draw(CDrawContext* context)
{
    Merra_NPointEnvelopeDisplay::draw(context);
    // Drawing doesn't wait for the lock. If it is taken, the markers are missing from this pass
    // and come back with a later one.
    if (Core::Threads::try_lock(displayLock)) {
        drawMarkers(context, area);
        Core::Threads::unlock(displayLock);
    }
    // The play positions move: drawn again at every refresh.
    setDirty(true);
}

void CNPointEnvelopeDisplay::drawCurve(CDrawContext* context, const CRect& rect)
{
    // Drawn first, so the curve lies over the handles, and before any mirroring, so they use the
    // stored levels.
    drawHandles(context, rect);
    if (!(flipAmount > 0.0f)) {
        Merra_NPointEnvelopeDisplay::drawCurve(context, rect);
        return;
    }
    // Only the drawn curve mirrors: the handles keep the stored levels.
    std::vector<double> stored;
    stored.reserve(handles.size());
    const double height = rect.getHeight();
    for (EnvelopePointView& handle : handles) {
        stored.push_back(handle.y);
        // y is measured from the top of the area. At height 100, y = 20 becomes 80 for a flip of 1
        // and 50 for a flip of 0.5, where the curve is flat.
        handle.y += (height - 2.0 * handle.y) * double(flipAmount);
    }
    Merra_NPointEnvelopeDisplay::drawCurve(context, rect);
    // Has to be undone after each draw, or the next one would mirror values that are mirrored
    // already.
    for (size_t i = 0; i < handles.size() && i < stored.size(); ++i)
        handles[i].y = stored[i];
}

void CNPointEnvelopeDisplay::setFlipAmount(float amount)
{
    // A value that is not a number fails both comparisons and ends as 0.
    flipAmount = amount > 1.0f ? 1.0f : (amount > 0.0f ? amount : 0.0f);
}

// One unit is the finest grid distance in time, and lines are drawn every step units. The step is
// 1 when a unit is wide enough on the screen, otherwise a power of two.
void CNPointEnvelopeDisplay::drawTempoGrid(CDrawContext* context, const CRect& rect, double unit,
                                           double firstThreshold, int32_t group, bool triplet)
{
    const CSkinFile* skin = getSkinFile();
    double step = 1.0, threshold = firstThreshold;
    // If a unit spans 4 pixels, the step goes from 2 (8 pixels) to 4 (16 pixels) and stops there,
    // having passed 15.
    if (timeToXSpan(nullptr, unit) < firstThreshold) {
        threshold = 15.0;
        step = 2.0;
        // Doubling stops where a step could no longer be told from the next.
        while (timeToXSpan(nullptr, step * unit) < threshold && step < 1.0e12)
            step *= 2.0;
    }
    const double stepPixels = timeToXSpan(nullptr, step * unit);
    // The negated comparison also catches a width that is not a number. With a width of zero the
    // loop below would never reach the right edge.
    if (!(stepPixels >= threshold) || !std::isfinite(stepPixels))
        return;
    // Odd lines fade in between one and two thresholds: at 20 pixels and a threshold of 15 they
    // have a third of their opacity. They are invisible at the point where the step doubles, so
    // the grid doesn't jump while zooming.
    const float fade = float(std::min(1.0, (stepPixels - threshold) / threshold));
    const double scroll = timeToXSpan(nullptr, double(scrollTime));
    const CColor line = skin->kDisplayColor3, text = skin->kDisplayTextColorDARK;
    context->setFont(labelFont, double(readoutFontSize), 0);
    const auto s = int64_t(step);
    char label[32];
    // Lines left of the area are skipped whole; the count stays odd or even as it was.
    int64_t k = std::max<int64_t>(1, int64_t(std::floor((scroll - 100.0) / stepPixels)));
    if (k % 2 == 0)
        --k;
    k = std::max<int64_t>(k, 1);
    for (;; ++k) {
        // Counts in units rather than steps, so labels and thick lines keep their musical place
        // when the step changes.
        const int64_t d = k * s;
        const double offset = timeToXSpan(nullptr, double(d) * unit) - scroll;
        if (offset > rect.getWidth())
            break;
        const double x = std::floor(rect.left + offset) + 0.5;
        const float alpha = k % 2 == 1 ? fade : 1.0f;
        context->setLineWidth(d % (s * group) == 0 ? 1.5 : 0.5);
        context->setFrameColor(scaledAlpha(line, alpha));
        context->setFontColor(scaledAlpha(text, alpha));
        if (offset >= -100.0)
            context->drawLine(x, rect.top + 1.0, x, rect.bottom - 1.0);
        // A beat holds eight straight units or six triplet ones: at 120 BPM, 8 x 62.5 ms and 6 x
        // 83.3 ms are both 500 ms.
        const int64_t beat = triplet ? 6 : 8;
        if (d % beat != 0) {
            // Straight examples: step 1 and d = 13 give 5/32, step 2 and d = 10 give 1/16. Step 2
            // and d = 12 would give 2/16, which is written as 1/8. From step 8 on, d is always a
            // whole number of beats and this branch isn't taken.
            const int64_t r = (d % beat) / s, q = 32 / s;
            if (!triplet && r == 2 && q == 16)
                std::snprintf(label, sizeof label, "1/8");
            else
                std::snprintf(label, sizeof label, triplet ? "%lld/%lldT" : "%lld/%lld", static_cast<long long>(r),
                              static_cast<long long>(q));
        } else {
            std::snprintf(label, sizeof label, triplet ? "%lldT" : "%lld", static_cast<long long>(d / beat));
        }
        const double width = double(context->getStringWidth(label)) + 10.0;
        // The label lies in the 12 pixels below the area that drawGrid() adds to the clip.
        context->drawString(label, CRect(x - width / 2.0, rect.bottom, x + width / 2.0, rect.bottom + 12.0), true,
                            kCenterText);
    }
}

void CNPointEnvelopeDisplay::drawMillisecondGrid(CDrawContext* context, const CRect& rect)
{
    static constexpr double kSteps[] = {1, 3, 6, 12, 25, 50, 125, 250, 500};
    const CSkinFile* skin = getSkinFile();
    double step = 1.0;
    // Takes the first step at least 25 pixels wide; past 500 ms it doubles. At 0.3 pixels per ms,
    // 50 ms spans 15 pixels and is too narrow, 125 ms spans 37.5 and is used with odd lines at
    // half opacity.
    for (size_t i = 0; timeToXSpan(nullptr, step) < 25.0 && step < 1.0e12; ++i)
        step = i < std::size(kSteps) ? kSteps[i] : step * 2.0;
    const double stepPixels = timeToXSpan(nullptr, step);
    // Same guard as in the tempo grid: without a finite, positive width the loop would not end.
    if (!(stepPixels >= 25.0) || !std::isfinite(stepPixels))
        return;
    const float fade = float(std::min(1.0, (stepPixels - 25.0) / 25.0));
    const double scroll = timeToXSpan(nullptr, double(scrollTime));
    context->setLineWidth(0.5);
    context->setFont(labelFont, double(readoutFontSize), 0);
    const CRect labelBounds(rect.left, rect.top, rect.right - 5.0, rect.bottom + 12.0);
    char label[32];
    int64_t m = std::max<int64_t>(1, int64_t(std::floor((scroll - 100.0) / stepPixels)));
    if (m % 2 == 0)
        --m;
    m = std::max<int64_t>(m, 1);
    for (;; ++m) {
        const double offset = timeToXSpan(nullptr, double(m) * step) - scroll;
        if (offset > rect.getWidth())
            break;
        const double x = std::floor(rect.left + offset) + 0.5;
        const float alpha = m % 2 == 1 ? fade : 1.0f;
        context->setFrameColor(scaledAlpha(skin->kDisplayColor3, alpha));
        context->setFontColor(scaledAlpha(skin->kDisplayTextColorDARK, alpha));
        // The label is still drawn when the line falls on or outside an edge; moveInside() brings
        // it back under the area.
        if (x > rect.left && x < rect.right)
            context->drawLine(x, rect.top + 1.0, x, rect.bottom - 1.0);
        std::snprintf(label, sizeof label, "%lld", static_cast<long long>(double(m) * step));
        const double width = double(context->getStringWidth(label));
        // Moved in whole rather than cut at the edges.
        CRect box(x - width / 2.0, rect.bottom, x + width / 2.0, rect.bottom + 12.0);
        box.moveInside(labelBounds);
        context->drawString(label, box, true, kCenterText);
    }
}

void CNPointEnvelopeDisplay::drawGrid(CDrawContext* context, const CRect& rect)
{
    const CRect kept = context->getClipRectLocal();
    CRect clip(rect.left, rect.top, rect.right, rect.bottom + 12.0);
    // Cut down to the clip that was already set, so the grid cannot paint where the caller had not
    // allowed it. The old clip is put back at the end.
    clip.bound(kept);
    context->setClipRect(clip);
    context->setLineWidth(1.0);
    if (syncMode == 1 || syncMode == 2) {
        // An eighth of a beat in milliseconds: 62.5 at 120 BPM. constrainTime() computes the same
        // grid, and the two have to agree or points would snap beside the lines.
        const double unit = 60000.0 / double(tempo) * 0.125;
        if (syncMode == 2)
            drawTempoGrid(context, rect, unit * 1.3333334, 50.0, 3, true);
        else
            drawTempoGrid(context, rect, unit, 50.0, 4, false);
    } else if (tempoSync) {
        drawTempoGrid(context, rect, kSyncUnit, 60.0, 4, false);
    } else {
        drawMillisecondGrid(context, rect);
    }
    context->setClipRect(kept);
}

void CNPointEnvelopeDisplay::drawLevelGrid(CDrawContext* context, const CRect& rect)
{
    if (levelDisplayMode == kBipolar) {
        drawBipolarScale(context, rect);
        return;
    }
    // Any mode other than the two handled here draws no level grid.
    if (levelDisplayMode != kUnipolar)
        return;
    const CSkinFile* skin = getSkinFile();
    const CRect kept = context->getClipRectLocal();
    CRect clip = rect;
    clip.bound(kept);
    context->setClipRect(clip);
    context->setFont(labelFont, double(readoutFontSize), 0);
    context->setFontColor(skin->kDisplayTextColorDARK);
    context->setLineWidth(0.5);
    context->setFrameColor(skin->kDisplayColor1);
    const double height = rect.getHeight();
    static constexpr struct {
        double level;
        const char* label;
    } kRows[] = {{0.0, "0"}, {0.75, "75%"}, {0.5, "50%"}, {0.25, "25%"}};
    for (const auto& row : kRows) {
        const double y = (1.0 - row.level) * height;
        // The 0 row lies on the bottom edge and gets a label without a line.
        if (y > 0.0 && y < height) {
            const double at = std::floor(rect.top + y) + 0.5;
            context->drawLine(std::floor(rect.left + 1.0) + 0.5, at, std::floor(rect.right - 1.0) + 0.5, at);
        }
        // The label stands above its line. In an area 20 pixels high, the 75% row has y = 5 and
        // its box would start at -3, so it is moved down to the top edge.
        CRect box(rect.left + 3.0, rect.top + y - 8.0, rect.left + 43.0, rect.top + y);
        if (box.top < rect.top)
            box.offset(CPoint(0.0, rect.top - box.top));
        context->drawString(row.label, box, true, kCenterText);
    }
    context->setClipRect(kept);
}

void CNPointEnvelopeDisplay::drawBipolarScale(CDrawContext* context, const CRect& rect)
{
    const CSkinFile* skin = getSkinFile();
    context->setFont(labelFont, double(readoutFontSize), 0);
    context->setFontColor(skin->kDisplayTextColorDARK);
    const double height = rect.getHeight();
    char label[16];
    for (int32_t v = -100; v <= 100; v += 25) {
        // The line is placed at o from the top, the label at o from the bottom. That works because
        // the rows are symmetric about the centre: at height 200 the label 50 sits at about y =
        // 50, where the line computed for -50 runs.
        const double o = double(100 + v) / 200.0 * height;
        if (o > 0.0 && o < height) {
            context->setLineWidth(v == 0 ? 1.0 : 0.5);
            context->setFrameColor(v == 0 ? skin->kDisplayColor3 : skin->kDisplayColor2);
            const double at = std::floor(rect.top + o) + 0.5;
            context->drawLine(rect.left + 1.0, at, rect.right - 1.0, at);
        }
        std::snprintf(label, sizeof label, "%3i", v);
        CRect box(rect.left, rect.bottom - 4.0 - o, rect.left + 40.0, rect.bottom - 4.0 - o + 8.0);
        // The labels for 100 and -100 would stick out at the ends, so they are moved back into the
        // area.
        if (box.top < rect.top)
            box.offset(CPoint(0.0, rect.top - box.top));
        if (box.bottom > rect.bottom)
            box.offset(CPoint(0.0, rect.bottom - box.bottom));
        context->drawString(label, box, true, kCenterText);
    }
}

// The text buffer must hold kFormatTextCapacity characters. Without an envelope the level is taken
// as already normalized.
void CNPointEnvelopeDisplay::formatBiasedLevel(float level, char* text) const
{
    const double l = envelope ? double(envelope->levelToNormalized(level)) : double(level);
    const double b = double(readoutBias);
    // The bias shifts and narrows the shown range. With bias 0, a level of 0.75 reads 50% on a
    // scale from -100 to 100; with bias 1 it reads 75% on a scale from 0 to 100.
    const double shown = (b / 2.0 + (2.0 * l - 1.0) * (1.0 - std::fabs(b / 2.0))) * 100.0;
    std::snprintf(text, libFX::CNPointEnvelope::kFormatTextCapacity, "%.2f%%", shown);
}

void CNPointEnvelopeDisplay::drawReadoutBox(CDrawContext* context, EnvelopePointView* handle)
{
    if (!handle || !envelope)
        return;
    char lines[2][libFX::CNPointEnvelope::kFormatTextCapacity] = {};
    int32_t count = 0;
    CPoint anchor(handle->handleRect.right, handle->handleRect.top);
    // Kind 1 is the curve handle, kind 2 the point itself. The start level has a handle but no
    // point, hence the tests of the pointer and the separate branch further down.
    if (hoverKind == 1 && handle->point) {
        envelope->formatCurve(handle->point, lines[0]);
        anchor = CPoint(handle->curveHandleRect.right, handle->curveHandleRect.top);
        count = 1;
    } else if (hoverKind == 2 && handle->point) {
        context->setLineWidth(0.3);
        context->setFrameColor(guideColour);
        const double x = std::floor(area.left + handle->x) + 0.5;
        context->drawLine(x, area.top, x, area.bottom - 1.0);
        // The time is shown from the envelope's start or from the previous point, depending on the
        // offset passed in.
        envelope->formatTime(handle->point, absoluteTimeReadout ? float(handle->startTime) : 0.0f, lines[0]);
        context->setLineWidth(0.3);
        const double y = std::floor(area.top + handle->y) + 0.5;
        context->drawLine(area.left + 1.0, y, area.right, y);
        formatBiasedLevel(handle->point->level, lines[1]);
        count = 2;
    } else if (hoverKind == 2 && (handle->flags & EnvelopePointView::kStartLevelFlag)) {
        context->setLineWidth(0.3);
        context->setFrameColor(guideColour);
        const double level = double(envelope->levelToNormalized(envelope->startLevel));
        const double y = std::floor(area.bottom - (area.bottom - area.top) * level) + 0.5;
        context->drawLine(area.left, y, area.right, y);
        formatBiasedLevel(envelope->startLevel, lines[0]);
        count = 1;
    }
    // Reached with nothing to show, for example when no part of the handle is hovered.
    if (count == 0)
        return;

    context->setFont(&standardFont, kReadoutBoxFontSize, 0);
    double widest = 0.0;
    for (int32_t i = 0; i < count; ++i)
        widest = std::max(widest, double(int32_t(context->getStringWidth(lines[i]))));
    CRect box(anchor.x, anchor.y, anchor.x + widest + 4.0, anchor.y + kReadoutLineHeight * count);
    // Moved rather than clipped, so a readout beside a handle at the right or top edge stays
    // readable.
    box.moveInside(getViewSize());
    const CSkinFile* skin = getSkinFile();
    context->setFrameColor(skin->kDisplayTextColor);
    context->setFillColor(CColor(0, 0, 0, 200));
    context->setLineWidth(0.5);
    context->drawRoundRect(box, 2.0f, kDrawFilledAndStroked);
    context->setFontColor(readoutTextColour);
    for (int32_t i = 0; i < count; ++i) {
        const double top = box.top + kReadoutLineHeight * i;
        context->drawString(lines[i], CRect(box.left + 2.0, top, box.left + 2.0 + widest, top + kReadoutLineHeight),
                            true, kCenterText);
    }
}

// Play positions ------------------------------------------------------------------------------

void CNPointEnvelopeDisplay::addPlayPosition(int32_t pointIndex, float phase)
{
    // The first limit can be set per display, the second is the fixed maximum and bounds the write
    // even if the first is larger. Further positions are dropped.
    if (playPositionCount >= playPositionCapacity || playPositionCount >= kPlayPositionCapacity)
        return;
    playPositions[playPositionCount++] = {pointIndex, phase};
}

int32_t CNPointEnvelopeDisplay::getPlayMarkerCount()
{
    return int32_t(playPositionCount);
}

void CNPointEnvelopeDisplay::getPlayMarker(int32_t marker, int32_t& index, float& fraction)
{
    // An index of -1 tells the caller that there is no such marker, for instance when the count
    // has fallen.
    if (marker < 0 || marker >= playPositionCount) {
        index = -1;
        fraction = 0.0f;
        return;
    }
    index = playPositions[marker].pointIndex;
    fraction = playPositions[marker].phase;
}

void CNPointEnvelopeDisplay::drawPlayMarker(CDrawContext* context, const CPoint& point)
{
    // Contexts without gradients fill the glow evenly and faintly.
    context->setFillColor(CColor(255, 255, 255, 30));
    context->fillRadialGradient(point, 13.0f, CColor(255, 255, 255, 60), CColor(255, 255, 255, 0));
    context->drawEllipse(CRect(point.x - 13.0, point.y - 13.0, point.x + 13.0, point.y + 13.0), kDrawFilled);
    context->setFillColor(CColor(255, 255, 255, 255));
    context->drawEllipse(CRect(point.x - 3.0, point.y - 3.0, point.x + 3.0, point.y + 3.0), kDrawFilled);
    context->setDrawMode(kNormalDrawMode);
}

// Editing -------------------------------------------------------------------------------------

void CNPointEnvelopeDisplay::setTimeZoom(float zoom)
{
    // Written so that a value that is not a number counts as below the range.
    Merra_NPointEnvelopeDisplay::setTimeZoom(zoom > kMaxTimeZoom ? kMaxTimeZoom
                                                                 : (zoom > kMinTimeZoom ? zoom : kMinTimeZoom));
}

// Asks the frame for the key state, because the two constrain methods get no button state of their
// own. Without a frame the answer is no, and snapping stays on.
bool CNPointEnvelopeDisplay::shiftHeld()
{
    CFrame* frame = getFrame();
    return frame && (frame->getMouseButtons() & kShift);
}

void CNPointEnvelopeDisplay::constrainTime(EnvelopePointView* handle, double& time)
{
    // A level-only point keeps its time: snapping it would move its successor.
    if ((syncMode == 1 || syncMode == 2) && handle && handle->point &&
        handle->kind != EnvelopePointView::kLevelOnly && tempo > 0.0f && !shiftHeld()) {
        double grid = 60.0 / double(tempo) * 125.0;
        if (syncMode == 2)
            grid *= 1.33333333;
        const double t = time + handle->startTime;
        const double n = std::ceil(t / grid - 0.5);  // halves go to the earlier line
        if (n > 0.0 && std::fabs(n * grid - t) < xSpanToTime(handle, kSnapPixels))
            time = n * grid - handle->startTime;
    }
    // Runs last, so the base class applies its own limits to the snapped time.
    Merra_NPointEnvelopeDisplay::constrainTime(handle, time);
}

void CNPointEnvelopeDisplay::constrainPoint(EnvelopePointView* /*handle*/, float& level, double& /*time*/)
{
    // Snapping to the centre makes sense only where the scale has its zero there. Holding shift
    // turns it off, as it does for time.
    if (levelDisplayMode != kBipolar || !envelope || shiftHeld())
        return;
    if (std::fabs(envelope->levelToNormalized(level) - 0.5f) <= kCentreSnapWidth)
        level = envelope->normalizedToLevel(0.5f);
}

float CNPointEnvelopeDisplay::getFollowMargin()
{
    return float(getViewSize().getWidth() / 2.0);
}

void CNPointEnvelopeDisplay::onPointMiddleClick(EnvelopePointView* handle)
{
    if (levelDisplayMode != kBipolar || !handle || !handle->point || !envelope)
        return;
    {
        // The lock covers the write and the update of the points, and is released before the
        // handles are rebuilt.
        Core::Threads::ScopedLock guard(envelope->lock);
        handle->point->level = envelope->normalizedToLevel(0.5f);
        envelope->updateAllPoints();
    }
    rebuildHandles(3);
}

CMouseEventResult CNPointEnvelopeDisplay::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // The base class goes first, so a handle wins over a marker that covers the same spot.
    const CMouseEventResult result = Merra_NPointEnvelopeDisplay::onMouseDown(where, buttons);
    if (result == kMouseEventHandled || result == kMouseDownEventHandledButDontNeedMovedOrUpEvents) {
        // The base class may have added or removed a point, which moves an end marker that follows
        // the last point.
        updateLoopMarkers();
        setDirty(true);
        return result;
    }

    const double top = area.top, bottom = area.bottom;
    int32_t hitKind = -1;
    // The loop markers are tested before the release marker, so in a mode with both, the loop
    // start keeps the press where the two boxes overlap.
    if (libFX::CNPointEnvelope::isLoopingMode(playMode)) {
        const double start = markerX(kLoopStartMarker, loopStartPosition);
        const double end = markerX(kLoopEndMarker, loopEndPosition);
        // The box reaches to the right of the line and hangs from the top edge, over the triangle
        // and most of the label. The loop end's box is its mirror image at the bottom left.
        if (insideBox(where, start, top, start + kMarkerBoxWidth, top + kMarkerBoxHeight))
            hitKind = kLoopStartMarker;
        else if (insideBox(where, end - kMarkerBoxWidth, bottom - kMarkerBoxHeight, end, bottom))
            hitKind = kLoopEndMarker;
    }
    if (hitKind < 0 && libFX::CNPointEnvelope::isTimedReleaseMode(playMode)) {
        const double release = markerX(kReleaseMarker, loopEndPosition);
        if (insideBox(where, release, top, release + kMarkerBoxWidth, top + kMarkerBoxHeight))
            hitKind = kReleaseMarker;
    }
    if (hitKind >= 0) {
        markerDragActive = true;
        draggedMarkerKind = hitKind;
        draggedMarkerPosition = hitKind == kLoopStartMarker ? loopStartPosition : loopEndPosition;
        dragPoint = clampedInto(where, area);
        // The press is treated as a first move, so the nearest handle to the pointer is applied at
        // once and not just after the mouse has moved.
        return onMouseMoved(where, buttons);
    }

    if ((buttons & kMButton) && levelDisplayMode == kBipolar && envelope) {
        // Point editing is off: the centre reset still works, as one undo step.
        beginEdit();
        if (changeListener)
            changeListener->beginChange(this);
        int32_t kind = 0;
        // Kind 1 means the curve handle, which is made straight; kind 2 means the point, which
        // goes to the centre level.
        EnvelopePointView* handle = handleAt(handleAtPoint(where, kind));
        if (handle && handle->point) {
            Core::Threads::ScopedLock guard(envelope->lock);
            if (kind == 1)
                handle->point->curve = 0.0f;
            else if (kind == 2)
                handle->point->level = envelope->normalizedToLevel(0.5f);
        }
        envelope->updateAllPoints();
        if (changeListener) {
            changeListener->endChange(this);
            changeListener->pointsChanged(this);
        }
        rebuildHandles(3);
        updateReadout();
        endEdit();
        setDirty(true);
        // Forgets the hovered handle, because its index may no longer fit after the rebuild.
        hoverHandle = -1;
    }
    return result;
}

CMouseEventResult CNPointEnvelopeDisplay::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!markerDragActive)
        return Merra_NPointEnvelopeDisplay::onMouseMoved(where, buttons);
    const int32_t d = nearestMarkerPosition(where.x);
    dragPoint = clampedInto(where, area);
    if (envelope && !handles.empty()) {
        const bool looping = libFX::CNPointEnvelope::isLoopingMode(playMode);
        // While looping, the release marker moves the loop end and so has to stay behind the loop
        // start. Without a loop there is no start to respect, and the last branch checks just the
        // lower limit.
        const bool likeLoopEnd = draggedMarkerKind == kLoopEndMarker || (draggedMarkerKind == kReleaseMarker && looping);
        if (draggedMarkerKind == kLoopStartMarker) {
            // The start has to stay before the end. With the start at 1 and the end at 3,
            // positions 0 and 2 are accepted and 3 is refused.
            if (d != loopStartPosition && d < loopEndPosition) {
                // Back from a position to a point index: position 0 becomes -1, the start of the
                // envelope.
                envelope->setLoopStartPoint(d - 1);
                loopStartPosition = d;
            }
        } else if (likeLoopEnd) {
            if (d > loopStartPosition && d != loopEndPosition && d >= 1) {
                envelope->setLoopEndPoint(d - 1);
                loopEndPosition = d;
            }
        } else if (d != loopEndPosition && d >= 1) {
            // The first handle would read as the last point: refused, as for the loop end.
            envelope->setLoopEndPoint(d - 1);
            loopEndPosition = d;
        }
    }
    // Needed even when a position is refused, because the faded marker still follows the pointer.
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CNPointEnvelopeDisplay::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (markerDragActive) {
        markerDragActive = false;
        setDirty(true);
    }
    // The base class saw the press as well, so it gets the release even after a marker drag.
    return Merra_NPointEnvelopeDisplay::onMouseUp(where, buttons);
}

// Menu actions --------------------------------------------------------------------------------

void CNPointEnvelopeDisplay::prepareContextMenu(const CPoint& where, CCustomOptionMenu* menu)
{
    // The base class fills in its own entries first. The tags set below are what onMenuResult()
    // uses to tell these three from them.
    Merra_NPointEnvelopeDisplay::prepareContextMenu(where, menu);
    menu->addSeparator();
    static constexpr struct {
        const char* title;
        int32_t tag;
    } kEntries[] = {{"Flip Envelope", kFlipTag}, {"Reverse", kReverseTag}, {"Reset Envelope", kResetTag}};
    for (const auto& entry : kEntries)
        if (CMenuItem* item = menu->addEntry(entry.title))
            item->setTag(entry.tag);
}

void CNPointEnvelopeDisplay::onMenuResult(CMenuItem* item)
{
    const int32_t tag = item ? item->getTag() : 0;
    // A dismissed menu or an entry of the base class goes on unchanged, without telling the
    // listener of an edit.
    if (tag != kFlipTag && tag != kResetTag && tag != kReverseTag) {
        Merra_NPointEnvelopeDisplay::onMenuResult(item);
        return;
    }
    // The listener hears the edit as it hears a drag: an owner that keeps its own undo steps
    // (the mini chain) records it too.
    if (changeListener)
        changeListener->beginChange(this);
    if (tag == kFlipTag)
        flipEnvelope();
    else if (tag == kResetTag)
        resetEnvelope();
    else
        reverseEnvelope();
    if (changeListener)
        changeListener->endChange(this);
}

void CNPointEnvelopeDisplay::tellPointsChanged()
{
    if (changeListener)
        changeListener->pointsChanged(this);
}

void CNPointEnvelopeDisplay::flipEnvelope()
{
    if (!envelope)
        return;
    beginEdit();
    {
        Core::Threads::ScopedLock guard(envelope->lock);
        // Mirrors a level within its range: from 0 to 1 the sum is 1 and 0.3 becomes 0.7; from -1
        // to 1 the sum is 0 and the sign turns.
        const float sum = envelope->minLevel + envelope->maxLevel;
        envelope->startLevel = sum - envelope->startLevel;
        // getPoint() ends the loop by returning null past the last point.
        for (int32_t i = 0; libFX::NPoint* point = envelope->getPoint(i); ++i)
            point->level = sum - point->level;
        envelope->updateAllPoints();
    }
    endEdit();
    // Done after the lock is released and before the listener hears of it, so the display already
    // shows the new points.
    syncFromEnvelope();
    tellPointsChanged();
}

void CNPointEnvelopeDisplay::reverseEnvelope()
{
    if (!envelope)
        return;
    beginEdit();
    {
        // The audio thread sees the old shape or the reversed one, never the empty list between.
        Core::Threads::ScopedLock guard(envelope->lock);
        const float startLevel = envelope->startLevel;
        std::vector<libFX::NPoint> points;
        // Copied by value, because clearPoints() empties the list they would otherwise be read
        // from.
        for (int32_t i = 0; const libFX::NPoint* point = envelope->getPoint(i); ++i)
            points.push_back(*point);
        envelope->clearPoints();
        const auto append = [this](double time, float level, float curve, int32_t flag) {
            libFX::NPoint point;
            point.timeMs = time;
            point.level = level;
            point.curve = curve;
            point.flag = flag;
            envelope->insertPoint(-1, point);
        };
        if (points.empty()) {
            // Nothing to turn round: the start level stays and becomes a point as well.
            envelope->updateAllPoints();
            append(0.0, startLevel, 0.0f, 0);
        } else {
            // The old end becomes the new start. From level 0, 100 ms to 1.0 and then 300 ms to
            // 0.2 turns into a start at 0.2, 300 ms to 1.0 and then 100 ms to 0.
            envelope->startLevel = points.back().level;
            envelope->updateAllPoints();
            // Walks from the last point but one down to the first; the test comes before the
            // decrement, so the unsigned index is never used below 0. Time and curve come from the
            // segment after the point, and the curve changes sign because that segment is now run
            // backwards.
            for (size_t k = points.size() - 1; k-- > 0;)
                append(points[k + 1].timeMs, points[k].level, -points[k + 1].curve, points[k].flag);
            // The last segment leads back to the old start level, which had no flag of its own, so
            // 0 is stored.
            append(points.front().timeMs, startLevel, -points.front().curve, 0);
        }
        envelope->updateAllPoints();
    }
    endEdit();
    syncFromEnvelope();
    tellPointsChanged();
}

void CNPointEnvelopeDisplay::resetEnvelope()
{
    if (!envelope)
        return;
    resetToRamp(1.0f, 0.0f);
    tellPointsChanged();
}

// Needs an envelope, which resetEnvelope() checks first. The listener isn't told here; that is
// left to the caller.
void CNPointEnvelopeDisplay::resetToRamp(float startLevel, float endLevel)
{
    beginEdit();
    {
        Core::Threads::ScopedLock guard(envelope->lock);
        envelope->startLevel = startLevel;
        envelope->updateAllPoints();
        envelope->clearPoints();
        libFX::NPoint point;
        // The ramp lasts 250 ms, or less when the envelope is limited to a shorter time: a maxTime
        // of 200 gives 200.
        point.timeMs = std::min(250.0, double(envelope->maxTime));
        point.level = endLevel;
        point.curve = 0.0f;
        envelope->insertPoint(-1, point);
        envelope->updateAllPoints();
    }
    endEdit();
}

// Tests the centre, so a handle at the edge may still stick out by half its size. With the right
// edge at 300 and the centre at 304, everything moves by -4.
void CNPointEnvelopeDisplay::keepHandleInArea(EnvelopePointView* handle)
{
    if (!handle)
        return;
    CPoint centre;
    handle->handleRect.getCenter(centre);
    CPoint clamped = centre;
    clampPointToRect(clamped, area);
    const CPoint shift(clamped.x - centre.x, clamped.y - centre.y);
    if (shift.x == 0.0 && shift.y == 0.0)
        return;
    handle->handleRect.offset(shift);
    // The curve is drawn from x and y and the handle from its rectangle; both take the same shift
    // so that they stay together.
    handle->x += shift.x;
    handle->y += shift.y;
}

void CNPointEnvelopeDisplay::fitToParentWidth()
{
    CView* parent = getParentView();
    if (!parent)
        return;
    CFrameLock frameLock(this);
    CRect size = getViewSize();
    size.right = size.left + parent->getViewSize().getWidth();
    setViewSize(size, true);
    // Five pixels wider than the view on both sides, so handles at the very start or end can be
    // caught from outside. Set after the resize, from the new size.
    setMouseableArea(CRect(size.left - 5.0, size.top, size.right + 5.0, size.bottom));
}

void CNPointEnvelopeDisplay::takeSyncMode(Ostra::IPluginParameter* sync)
{
    // Without a parameter the old mode stays. The 0.02 keeps a value such as 1.99 from being cut
    // down to 1.
    if (sync)
        syncMode = int32_t(sync->fromNormalized(sync->getNormalized()) + 0.02);
}

}  // namespace Merra
