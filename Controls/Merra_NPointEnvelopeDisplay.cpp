/*
 * Draws a multi-point envelope as a curve with draggable handles over a time and level grid, and
 * turns mouse input into edits of that envelope. A sync rebuilds the handle list from the
 * envelope: handle 0 stands for the start level and handle i for point i - 1, linked by index.
 * Layout then runs from left to right and gives pixel positions, from which painting builds the
 * curve segments that the play marker reuses. A drag writes into the points, tells the envelope
 * and the listener, and lays the handles out again. Code that needs both locks takes the display
 * lock before the frame lock.
 */
#include "Controls/Merra_NPointEnvelopeDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_INPointChangeListener.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CGraphicsPath.h"
#include "lib/Merra_DrawingHelpers.h"
#include "libFX/CNPointEnvelope.h"

namespace Merra {

namespace {

// The alpha here is the full strength of a grid line. drawGrid scales it down for every second
// line, while the level lines below use their much fainter colour as it is.
const CColor kGridLineColour(161, 163, 193, 120);
const CColor kLevelLineColour(161, 163, 193, 20);
const CColor kGridLabelColour(125, 100, 30, 225);
const CColor kReadoutFrameColour(214, 145, 70, 255);
const CColor kReadoutFillColour(0, 0, 0, 200);
const CColor kPlayMarkerColour(255, 0, 0, 255);

// Grid steps stop growing here: a view this coarse has no lines to draw.
constexpr double kMaxGridStepPixels = 1.0e9;
// Beyond this scroll offset doubles no longer resolve single pixels.
constexpr double kMaxScrollPixels = 1.0e15;
// Lines further left than this (labels included) cannot reach the area.
constexpr double kGridLeftMargin = 100.0;

// Takes a wide integer so that the clamp comes before the narrowing to a byte: 300 becomes 255
// instead of wrapping to 44.
CColor withAlpha(const CColor& colour, int32_t alpha)
{
    return CColor(colour.red, colour.green, colour.blue, uint8_t(std::clamp(alpha, 0, 255)));
}

// The first line number worth drawing when lines lie stepPixels apart and the view is scrolled
// by scroll pixels; kept even so that the alternating fade stays in phase.
int64_t firstGridLine(double scroll, double stepPixels)
{
    // The negated test also catches a spacing that is not a number, which would pass a plain "<=
    // 0" check and spoil the division.
    if (!(stepPixels > 0.0))
        return 0;
    const double skip = std::floor((scroll - kGridLeftMargin) / stepPixels) - 1.0;
    if (!(skip > 0.0))
        return 0;
    // The cap keeps the double inside the range of int64_t, because converting a larger value is
    // undefined.
    const auto line = int64_t(std::min(skip, 4.0e18));
    return line - line % 2;
}

// All four edges count as inside. A handle dragged to the limit has its centre exactly on the edge
// of the area and must still be drawn.
bool insideInclusive(const CRect& rect, const CPoint& p)
{
    return p.x >= rect.left && p.x <= rect.right && p.y >= rect.top && p.y <= rect.bottom;
}

}  // namespace

// Curve kinds ---------------------------------------------------------------------------------

void Merra_NPointEnvelopeDisplay::powerCurvePoint(CPoint& out, const CPoint& start, const CPoint& end,
                                                  const double& curve, float t)
{
    interpolatePowerPoint(out, start, end, curve, t);
}

float Merra_NPointEnvelopeDisplay::powerCurve(float t, const double& curve)
{
    // The qualifier is needed: an unqualified name would find this member first and the function
    // would call itself.
    return Merra::powerCurve(t, curve);
}

void Merra_NPointEnvelopeDisplay::cubicBlendCurvePoint(CPoint& out, const CPoint& start, const CPoint& end,
                                                       const double& curve, float t)
{
    interpolateCubicPoint(out, start, end, curve, t);
}

float Merra_NPointEnvelopeDisplay::cubicBlendCurve(float t, const double& curve)
{
    return cubicCurve(t, curve);
}

// Construction --------------------------------------------------------------------------------

Merra_NPointEnvelopeDisplay::Merra_NPointEnvelopeDisplay(const CRect& size, CFrame* frame,
                                                         libFX::CNPointEnvelope* envelope_, CBitmap* handleBitmap_,
                                                         bool threeFrames)
    : CControl(size, frame, nullptr, 0, nullptr),
      handleBitmap(handleBitmap_),
      labelFont(&standardFont),
      envelope(envelope_),
      curveFunction(interpolateBentPoint),
      curveValueFunction(bendCurve)
{
    // The lock has to exist before syncFromEnvelope at the end of this constructor takes it.
    Core::Threads::create_lock(displayLock);
    contextMenu = new CCustomOptionMenu(CRect(), frame, this, nullptr, 0);
    if (handleBitmap) {
        handleWidth = handleBitmap->getWidth();
        // The bitmap holds its two or three frames one below the other, so this is the height of
        // one frame: 48 pixels with three frames give 16.
        handleHeight = handleBitmap->getHeight() / (threeFrames ? 3.0 : 2.0);
    }
    // The handles are laid out inside the area, so it must be known before the sync. The handle
    // size comes earlier still, because the margins depend on it.
    computeArea(size);
    // Clears the slot after the counters too, which holds the curve kind. Kind 0 matches the two
    // curve functions set in the initialiser list.
    std::fill(std::begin(passCounters), std::end(passCounters), 0);
    syncFromEnvelope();
}

// The copy shows and edits the same envelope and reports to the same listener. Handles link by
// index, so the copied list needs no repair. Hover, drag and menu state are not taken over, and
// the lock and the context menu are created anew.
Merra_NPointEnvelopeDisplay::Merra_NPointEnvelopeDisplay(const Merra_NPointEnvelopeDisplay& other)
    : CControl(other),
      CControlListener(other),
      handleCurveFactor(other.handleCurveFactor),
      tempoSync(other.tempoSync),
      absoluteTimeReadout(other.absoluteTimeReadout),
      tempo(other.tempo),
      scrollTime(other.scrollTime),
      handleBitmap(other.handleBitmap),
      handleWidth(other.handleWidth),
      handleHeight(other.handleHeight),
      area(other.area),
      lineColour(other.lineColour),
      spareValue1(other.spareValue1),
      spareValue2(other.spareValue2),
      timeZoom(other.timeZoom),
      outlineColour(other.outlineColour),
      outlineWidth(other.outlineWidth),
      drawTail(other.drawTail),
      hitInset(other.hitInset),
      handles(other.handles),
      segments(other.segments),
      labelFont(other.labelFont),
      readoutFontSize(other.readoutFontSize),
      readoutTextColour(other.readoutTextColour),
      frameColour(other.frameColour),
      editable(other.editable),
      playIndex(other.playIndex),
      playFraction(other.playFraction),
      guideColour(other.guideColour),
      handleColour(other.handleColour),
      lineWidth(other.lineWidth),
      timeScale(other.timeScale),
      followMode(other.followMode),
      envelope(other.envelope),
      changeListener(other.changeListener),
      fillCurve(other.fillCurve),
      fillFromCentre(other.fillFromCentre),
      ghostAmount(other.ghostAmount),
      curveFunction(other.curveFunction),
      curveValueFunction(other.curveValueFunction)
{
    // Takes the curve kind along with the counters, in step with the two function pointers copied
    // above.
    std::copy(std::begin(other.passCounters), std::end(other.passCounters), std::begin(passCounters));
    std::copy(std::begin(other.callbacks), std::end(other.callbacks), std::begin(callbacks));
    Core::Threads::create_lock(displayLock);
    // A menu of its own, because the menu reports its choice to the listener given here, which
    // must be the copy.
    contextMenu = new CCustomOptionMenu(CRect(), getFrame(), this, nullptr, 0);
}

Merra_NPointEnvelopeDisplay::~Merra_NPointEnvelopeDisplay()
{
    // Its pop-up views would outlive the menu.
    if (contextMenu->getOpenContainer())
        contextMenu->closePopup();
    contextMenu->setFrame(nullptr);
    contextMenu->forget();
    Core::Threads::destroy_lock(displayLock);
}

void Merra_NPointEnvelopeDisplay::computeArea(const CRect& size)
{
    // The side margin is half a handle plus one pixel, so a handle centred on the left or right
    // edge still fits in the view. A width of 15 gives 7 + 1 = 8.
    const double d = double(int32_t(handleWidth / 2.0) + 1);
    const double top = size.top + d, bottom = size.bottom - 10.0;
    // The half pixels put the edges on pixel centres, where thin lines stay sharp. A view from 0
    // to 200 with a margin of 8 gets an area from 8.5 to 189.5.
    area.top = std::floor(std::min(top, bottom)) + 0.5;
    area.bottom = std::floor(std::max(top, bottom)) - 0.5;
    const double left = size.left + d, right = size.right - d;
    area.left = std::floor(std::min(left, right)) + 0.5;
    area.right = std::floor(std::max(left, right)) - 0.5;
}

// CView and CControl --------------------------------------------------------------------------


void Merra_NPointEnvelopeDisplay::setViewSize(const CRect& rect, bool invalidate)
{
    CControl::setViewSize(rect, invalidate);
    computeArea(rect);
    // Reason 0 moves the handles into the new area but leaves the zoom as it is.
    rebuildHandles(0);
}

bool Merra_NPointEnvelopeDisplay::removed(CView* parent)
{
    // The base class result is passed on unchanged. The menu is closed and taken off the frame
    // whatever that result is.
    const bool result = CControl::removed(parent);
    // An open pop-up lives on the frame being left.
    if (contextMenu->getOpenContainer())
        contextMenu->closePopup();
    contextMenu->setFrame(nullptr);
    return result;
}

bool Merra_NPointEnvelopeDisplay::attached(CView* parent)
{
    const bool result = CControl::attached(parent);
    // The menu follows to the new frame only when the base class accepted the attachment.
    if (result)
        contextMenu->setFrame(parent ? parent->getFrame() : nullptr);
    return result;
}

bool Merra_NPointEnvelopeDisplay::isTypeOf(const char* className) const
{
    return className &&
           (std::strcmp(className, "Merra_NPointEnvelopeDisplay") == 0 || CControl::isTypeOf(className));
}

void Merra_NPointEnvelopeDisplay::valueChanged(CControl* control)
{
    // The display may be registered as listener elsewhere, so a change from any control but its
    // own menu is ignored.
    if (control != contextMenu)
        return;
    // The current entry may be null; onMenuResult then does nothing. The focus is dropped
    // afterwards in either case.
    onMenuResult(contextMenu->getCurrent());
    if (CFrame* frame = getFrame())
        frame->setFocusView(nullptr);
}

int32_t Merra_NPointEnvelopeDisplay::controlModifierClicked(CControl* /*control*/, CButtonState /*buttons*/)
{
    return 0;
}

void Merra_NPointEnvelopeDisplay::controlBeginEdit(CControl* /*control*/) {}

void Merra_NPointEnvelopeDisplay::controlEndEdit(CControl* /*control*/) {}

// Settings ------------------------------------------------------------------------------------

void Merra_NPointEnvelopeDisplay::setChangeListener(INPointChangeListener* listener)
{
    // Null turns the notifications off, as each use of the listener tests it first.
    changeListener = listener;
}

void Merra_NPointEnvelopeDisplay::setArea(const CRect& rect)
{
    // Replaces the area derived from the view size, until the next setViewSize computes it again.
    area = rect;
    rebuildHandles(0);
}

void Merra_NPointEnvelopeDisplay::resetCurve(EnvelopePointView* handle)
{
    if (!handle)
        return;
    // The handle keeps a copy of the point's curve, so both are set. The start handle has no
    // point, and only its copy changes.
    handle->curve = 0.0f;
    if (handle->point)
        handle->point->curve = 0.0f;
    notifyEnvelopeChanged();
}

void Merra_NPointEnvelopeDisplay::onPointMiddleClick(EnvelopePointView* /*handle*/) {}

// Needed after code here has written straight into a point or the start level, so that the
// envelope brings its points up to date.
void Merra_NPointEnvelopeDisplay::notifyEnvelopeChanged()
{
    if (envelope)
        envelope->updateAllPoints();
}

void Merra_NPointEnvelopeDisplay::setEditable(bool on)
{
    editable = on;
    setDirty(true);
}

void Merra_NPointEnvelopeDisplay::setSpareValue1(float value)
{
    spareValue1 = value;
}

void Merra_NPointEnvelopeDisplay::setSpareValue2(float value)
{
    spareValue2 = value;
}

void Merra_NPointEnvelopeDisplay::setTimeZoom(float zoom)
{
    // Written so that a value that is not a number counts as below the limit.
    timeZoom = zoom > 1.0f ? zoom : 1.0f;
    // The stored zoom is in display time, while the argument is in the points' own time. At half
    // of kSyncTempo an argument of 400 is stored as 800. The limit of 1 applies before this
    // scaling.
    if (tempoSync)
        timeZoom *= float(kSyncTempo) / tempo;
}

float Merra_NPointEnvelopeDisplay::getTimeZoom()
{
    return timeZoom;
}

void Merra_NPointEnvelopeDisplay::setScrollTime(float time)
{
    scrollTime = time > 0.0f ? time : 0.0f;
    rebuildHandles(0);
    setDirty(true);
}

void Merra_NPointEnvelopeDisplay::setTempo(float bpm)
{
    // The range of 10 to 1000 keeps the divisions by the tempo finite. A tempo that is not a
    // number fails both comparisons and becomes 10.
    tempo = bpm > 1000.0f ? 1000.0f : (bpm > 10.0f ? bpm : 10.0f);
    // In synchronised mode the tempo changes how long the points look, so the zoom has to be
    // fitted again and not just the positions.
    rebuildHandles(3);
    setDirty(true);
}

float Merra_NPointEnvelopeDisplay::getTempo()
{
    return tempo;
}

void Merra_NPointEnvelopeDisplay::setTimeScale(float scale)
{
    // The scale divides pixel distances, so it must not be zero. Twice the scale shows twice the
    // time in the same width.
    timeScale = scale;
    rebuildHandles(3);
}

void Merra_NPointEnvelopeDisplay::setCurveKind(int32_t kind)
{
    // The kind lives in the slot just after the pass counters. Code that changes a counter must
    // therefore check the index against kNumPassCounters.
    passCounters[kNumPassCounters] = kind;
    // The two pointers form a pair, one for points and one for plain values, and must change
    // together. A number without a case is stored but leaves both pointers alone.
    switch (kind) {
    case 0:
        curveFunction = interpolateBentPoint;
        curveValueFunction = bendCurve;
        break;
    case 1:
        curveFunction = powerCurvePoint;
        curveValueFunction = powerCurve;
        break;
    case 2:
        curveFunction = cubicBlendCurvePoint;
        curveValueFunction = cubicBlendCurve;
        break;
    default:
        break;
    }
}

void Merra_NPointEnvelopeDisplay::setGhostAmount(float amount)
{
    // At 0 no ghost curve is drawn and at 1 it is the curve turned upside down. A value that is
    // not a number ends as 0.
    ghostAmount = amount > 1.0f ? 1.0f : (amount > 0.0f ? amount : 0.0f);
}

// Mapping -------------------------------------------------------------------------------------

double Merra_NPointEnvelopeDisplay::timeToXSpan(EnvelopePointView* /*handle*/, double span)
{
    // Converts a distance, so the caller handles the scroll offset. With an area 500 pixels wide,
    // a zoom of 1000 and a scale of 1, a span of 250 becomes 125 pixels.
    return span / double(timeZoom) * area.getWidth() / double(timeScale);
}

double Merra_NPointEnvelopeDisplay::xSpanToTime(EnvelopePointView* /*handle*/, double pixels)
{
    // An empty area shows no time at all.
    const double width = area.getWidth();
    // Written as a negated comparison so that a width that is not a number is caught as well.
    if (!(width > 0.0))
        return 0.0;
    return pixels / width * double(timeZoom) * double(timeScale);
}

double Merra_NPointEnvelopeDisplay::yToLevel(EnvelopePointView* /*handle*/, double y)
{
    // Expects y measured from the top of the area, not of the view: 0 gives level 1 and the full
    // height gives level 0. levelToY is its inverse.
    return 1.0 - y / area.getHeight();
}

double Merra_NPointEnvelopeDisplay::levelToY(EnvelopePointView* /*handle*/, double level)
{
    const double height = area.getHeight();
    return height - level * height;
}

void Merra_NPointEnvelopeDisplay::pointInfo(EnvelopePointView* handle, const CPoint& where, double& time,
                                            float& level)
{
    // dragPoint calls this with the display lock already held, so the lock must let the same
    // thread in again. The same holds for rebuildHandles when it runs inside a sync.
    Core::Threads::ScopedLock display(&displayLock);
    CFrameLock frameLock(this);
    const auto normalized = float(yToLevel(handle, where.y));
    level = envelope ? envelope->normalizedToLevel(normalized) : normalized;
    // Expects a point relative to the area. The result is in display time, counted from the start
    // of the handle's segment, with neither scroll nor tempo applied; dragPoint adds both.
    time = xSpanToTime(handle, where.x);
    if (handle)
        time -= handle->startTime;
}


// Empty here. dragPoint calls it after constrainTime and before it writes the values, so a change
// to either reference takes effect.
void Merra_NPointEnvelopeDisplay::constrainPoint(EnvelopePointView* /*handle*/, float& /*level*/,
                                                 double& /*time*/)
{
}


float Merra_NPointEnvelopeDisplay::getCurveSnapWidth()
{
    // Half the width of the dead zone, in normalised curve values. Around the centre of 0.5 the
    // values from 0.48 to 0.52 count as the centre.
    return 0.02f;
}

float Merra_NPointEnvelopeDisplay::getCurveSnapCentre()
{
    return 0.5f;
}

bool Merra_NPointEnvelopeDisplay::isCurveSnapEnabled()
{
    return true;
}

float Merra_NPointEnvelopeDisplay::getFollowMargin()
{
    // In pixels from the right edge. In follow mode the view zooms in once the last point lies
    // further left than this.
    return 150.0f;
}

void Merra_NPointEnvelopeDisplay::reservedHook() {}

void Merra_NPointEnvelopeDisplay::onEditBegin() {}

void Merra_NPointEnvelopeDisplay::onEditEnd() {}

void Merra_NPointEnvelopeDisplay::onHandleLaidOut(EnvelopePointView* /*handle*/) {}

bool Merra_NPointEnvelopeDisplay::deleteOnDragOut(EnvelopePointView* /*handle*/)
{
    // False keeps a point however far it is dragged out. True makes dragPoint delete it once the
    // pointer is more than 100 pixels outside the area.
    return false;
}

// Handles -------------------------------------------------------------------------------------

EnvelopePointView* Merra_NPointEnvelopeDisplay::handleAt(int32_t index)
{
    // Negative numbers stand for "no handle" throughout, so they are valid input and give null.
    // The pointer returned below lasts only until the handle list is rebuilt.
    if (index < 0 || size_t(index) >= handles.size())
        return nullptr;
    return &handles[size_t(index)];
}

void Merra_NPointEnvelopeDisplay::setEnvelope(libFX::CNPointEnvelope* newEnvelope)
{
    envelope = newEnvelope;
    syncFromEnvelope();
}

void Merra_NPointEnvelopeDisplay::clearHandles()
{
    Core::Threads::ScopedLock display(&displayLock);
    handles.clear();
    // The hover is an index into the list just emptied, so it has to go with it.
    hoverHandle = -1;
}

void Merra_NPointEnvelopeDisplay::syncFromEnvelope()
{
    if (!envelope)
        return;
    // Both locks are held until the new list is laid out, so no other holder sees it half built.
    // This invalidates every handle pointer; callers must fetch theirs again.
    Core::Threads::lock(displayLock);
    CFrame* frame = getFrame();
    if (frame)
        frame->lock();

    // The same index could stand for another point in the new list.
    hoverHandle = -1;
    handles.clear();
    EnvelopePointView start;
    // A fixed start still anchors the first segment, but drawHandles does not draw it and
    // handleAtPoint reports no handle for it.
    start.kind = (envelope->flags & 0x1) ? EnvelopePointView::kFixedStart : EnvelopePointView::kLevelOnly;
    start.flags = EnvelopePointView::kStartLevelFlag;
    start.level = envelope->startLevel;
    start.previous = 0;
    // Zero means no successor yet, which is how constrainTime reads it. The first point replaces
    // it with 1.
    start.next = 0;
    handles.push_back(start);
    for (int32_t i = 0; i < envelope->numPoints; ++i) {
        libFX::NPoint* point = envelope->getPoint(i);
        // Stopping at the first gap keeps the rule that handle i belongs to point i - 1, on which
        // the links and the segment numbers rest.
        if (!point)
            break;
        EnvelopePointView view;
        // The first bit wins when both are set: such a point keeps its time and can only change
        // its level.
        view.kind = (point->flag & 0x1)   ? EnvelopePointView::kLevelOnly
                    : (point->flag & 0x2) ? EnvelopePointView::kTimeOnly
                                          : EnvelopePointView::kFree;
        view.point = point;
        view.curveFactor = handleCurveFactor;
        // Links are indexes because push_back may move the whole array. For the first point the
        // list has one entry, so its previous is 0, and handle 0 gets next = 1 below.
        view.previous = int32_t(handles.size()) - 1;
        view.next = -1;
        handles.push_back(view);
        handles[size_t(view.previous)].next = int32_t(handles.size()) - 1;
    }
    rebuildHandles(3);

    if (frame)
        frame->unlock();
    Core::Threads::unlock(displayLock);
}

// Lays out every handle again from its point. Bit 2 of the reason also fits the zoom first, since
// the positions depend on it; 0 leaves the zoom alone.
void Merra_NPointEnvelopeDisplay::rebuildHandles(int32_t reason)
{
    Core::Threads::ScopedLock display(&displayLock);
    if (reason & 0x2) {
        // Each point stores the time since the one before it, so the sum is the length of the
        // envelope.
        float total = 0.0f;
        for (const EnvelopePointView& handle : handles)
            if (handle.kind != EnvelopePointView::kPlaceholder && handle.point)
                total += float(handle.point->timeMs);
        if (!(followMode & 0x1)) {
            // Shows the whole envelope plus 50 units of room: a length of 950 gives a zoom of
            // 1000. An empty envelope still gets 50.
            setTimeZoom(std::max(50.0f, total + 50.0f));
        } else {
            // The stored zoom is in display time: compare and store the total in the same units.
            const float toDisplay = tempoSync ? float(kSyncTempo) / tempo : 1.0f;
            const double end = double(total * toDisplay);
            const double z = timeZoom;
            // With an area 500 pixels wide, a zoom of 1000 and a scale of 1, the near edge is 960
            // and the far edge 700. An end at 980 raises the zoom to 1020 and an end at 600 lowers
            // it to 900; between the edges nothing moves.
            const double nearEdge = z - xSpanToTime(nullptr, 20.0);
            const double farEdge = z - xSpanToTime(nullptr, double(getFollowMargin()));
            double zoom = z;
            if (end > nearEdge)
                zoom = end + z - nearEdge;
            else if (end < farEdge)
                zoom = end + z - farEdge;
            if (zoom != z)
                setTimeZoom(float(zoom / double(toDisplay)));
        }
    }
    // The order matters: layoutHandle sets the start time of the next handle and reads the
    // position of the previous one, so each handle relies on the one before being done.
    EnvelopePointView* previous = nullptr;
    for (EnvelopePointView& handle : handles) {
        if (handle.kind == EnvelopePointView::kPlaceholder)
            continue;
        layoutHandle(&handle, previous, handleAt(handle.next));
        previous = &handle;
    }
}

void Merra_NPointEnvelopeDisplay::layoutHandle(EnvelopePointView* handle, EnvelopePointView* previous,
                                               EnvelopePointView* next)
{
    if (!handle)
        return;
    // Stays zero for the start handle, which has no point and so ends where it begins.
    handle->segmentTime = 0.0;
    if (handle->point) {
        float time = float(handle->point->timeMs);
        // Turns the point's time into display time. At twice kSyncTempo a segment of 100 is shown
        // as 50. dragPoint and insertPointAt undo this with the inverse factor.
        if (tempoSync)
            time *= float(kSyncTempo) / tempo;
        handle->segmentTime = time;
        handle->curve = handle->point->curve;
        handle->level = handle->point->level;
    } else if ((handle->flags & EnvelopePointView::kStartLevelFlag) && envelope) {
        handle->level = envelope->levelToNormalized(envelope->startLevel);
    }
    // Null leaves the successor's start time alone, which suits a curve drag, as that changes no
    // times.
    if (next)
        next->startTime = handle->startTime + handle->segmentTime;
    // A handle sits at the end of its segment. This x and the y below are relative to the area,
    // while the rectangles further down are in view coordinates.
    handle->x = timeToXSpan(handle, handle->startTime - double(scrollTime) + handle->segmentTime);
    handle->y = levelToY(handle, double(handle->level));

    const CPoint from = previous ? CPoint(previous->x, previous->y) : CPoint(0.0, 0.0);
    CPoint corner;
    // The readout of a curve is anchored 40 percent of the way along the segment, and the 16 pixel
    // box starts at that point.
    curveFunction(corner, from, CPoint(handle->x, handle->y), double(handle->curve), 0.4f);
    handle->curveHandleRect =
        CRect(corner.x + area.left, corner.y + area.top, corner.x + area.left + 16.0, corner.y + area.top + 16.0);
    // Pixels grow downwards, so 1 means the level falls into this point and -1 that it rises or
    // stays. A curve drag multiplies by this sign to turn the pointer's movement into a change of
    // the curve value.
    handle->direction = handle->y > (previous ? previous->y : 0.0) ? 1.0f : -1.0f;

    const double halfWidth = double(float(handleWidth) * 0.5f), halfHeight = double(float(handleHeight) * 0.5f);
    CRect rect(handle->x - halfWidth, handle->y - halfHeight, handle->x + halfWidth, handle->y + halfHeight);
    if (rect.left > rect.right)
        std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom)
        std::swap(rect.top, rect.bottom);
    handle->handleRect = rect.offset(CPoint(area.left, area.top));
    onHandleLaidOut(handle);
}

// Play position -------------------------------------------------------------------------------

void Merra_NPointEnvelopeDisplay::pollPlayPosition()
{
    if (!envelope)
        return;
    // These values stand if the envelope reports nothing: no marker is drawn for index -1, and
    // setPlayPosition turns the fraction into 0.
    int32_t index = -1;
    float fraction = -1.0f;
    envelope->getVoicePosition(envelope->getBuiltInState(), &index, &fraction);
    // A fraction above 1 belongs to the next segment: index 2 with 1.25 becomes index 3 with 0.25.
    // The index moves by one however large the fraction is.
    if (fraction > 1.0f) {
        fraction -= std::floor(fraction);
        ++index;
    }
    setPlayPosition(index, fraction);
}

void Merra_NPointEnvelopeDisplay::setPlayPosition(int32_t index, float fraction)
{
    // Moving on from a segment marks the point that ends it. drawHandles counts the mark down once
    // per paint, so the highlight lasts three paints. A jump from 1 to 4 marks point 1 alone.
    if (playIndex >= 0 && playIndex < kNumPassCounters && playIndex < index)
        passCounters[playIndex] = 3;
    // Written so that a fraction that is not a number counts as outside.
    if (!(fraction >= 0.0f && fraction <= 1.0f))
        fraction = 0.0f;
    playIndex = index;
    playFraction = fraction;
}

int32_t Merra_NPointEnvelopeDisplay::getPlayMarkerCount()
{
    // drawPlayMarkers asks getPlayMarker once for each number below this count. The version here
    // has one position and ignores the number.
    return 1;
}

void Merra_NPointEnvelopeDisplay::getPlayMarker(int32_t /*marker*/, int32_t& index, float& fraction)
{
    index = playIndex;
    fraction = playFraction;
}

void Merra_NPointEnvelopeDisplay::playMarkerPoint(CPoint& out, int32_t index, float fraction)
{
    // Reads the segments left by the last buildSegments call, so the curve must be drawn before
    // the markers. Without a matching segment the point lands at (-1, -1).
    if (index < 0 || size_t(index) >= segments.size()) {
        out = CPoint(-1.0, -1.0);
        return;
    }
    const EnvelopeSegment& segment = segments[size_t(index)];
    float t = std::clamp(fraction, 0.0f, 1.0f);
    // On a nearly vertical segment the marker stays at the start, because less than one pixel of
    // width leaves nothing to travel along.
    if (std::fabs(segment.end.x - segment.start.x) < 1.0)
        t = 0.0f;
    curveFunction(out, segment.start, segment.end, double(segment.curve), t);
}

// Drawing -------------------------------------------------------------------------------------

void Merra_NPointEnvelopeDisplay::draw(CDrawContext* context)
{
    // The painter never waits for an edit: the next frame draws instead.
    if (!Core::Threads::try_lock(displayLock)) {
        setDirty(true);
        return;
    }
    // Syncing first makes the curve, the handles and the hover index describe the same points in
    // this paint. The sync clears the hover, so no readout box is drawn this time.
    if (envelope && envelope->consumeChanged(true))
        syncFromEnvelope();
    // The order is the stacking order, with the readout box on top. The markers also need the
    // segments that drawCurve builds.
    drawBackground(context, area);
    drawCurve(context, area);
    drawHandles(context, area);
    drawPlayMarkers(context, area);
    if (EnvelopePointView* hovered = handleAt(hoverHandle))
        drawReadoutBox(context, hovered);
    Core::Threads::unlock(displayLock);
    setDirty(false);
}

void Merra_NPointEnvelopeDisplay::drawBackground(CDrawContext* context, const CRect& rect)
{
    context->setLineWidth(0.3);
    context->setFrameColor(frameColour);
    context->drawRect(rect, kDrawStroked);
    drawGrid(context, rect);
    drawLevelGrid(context, rect);
}

void Merra_NPointEnvelopeDisplay::drawGrid(CDrawContext* context, const CRect& rect)
{
    const CRect kept = context->getClipRectLocal();
    // Leaves room for the labels in the 12 pixels under the area, yet stays within the clip that
    // was there before. That clip is put back at the end.
    CRect clip(rect.left, rect.top, rect.right, rect.bottom + 12.0);
    clip.bound(kept);
    context->setClipRect(clip);
    const double scroll = timeToXSpan(nullptr, double(scrollTime));
    const double width = rect.getWidth();
    char label[32];

    if (!(std::fabs(scroll) < kMaxScrollPixels)) {
        // So far out that pixels are no longer resolved: no grid.
    } else if (tempoSync) {
        // Here a is the number of sync units per line, m the smallest spacing and e the actual one
        // in pixels. At 5 pixels per unit, a = 2 gives 10, which is too narrow, and a = 4 gives
        // 20, which is used.
        int64_t a = 1, m = 60;
        int64_t e = int64_t(timeToXSpan(nullptr, kSyncUnit));
        if (e < 60) {
            m = 15;
            a = 2;
            e = int64_t(timeToXSpan(nullptr, double(a) * kSyncUnit));
            // The limit on a ends the search when the view shows so much time that no spacing ever
            // reaches 15 pixels.
            while (e < 15 && double(e) < kMaxGridStepPixels && a < (int64_t(1) << 40)) {
                a *= 2;
                e = int64_t(timeToXSpan(nullptr, double(a) * kSyncUnit));
            }
        }
        if (e >= m && double(e) < kMaxGridStepPixels) {
            // Runs from 0 at the smallest spacing to 1 at twice that. Lines that appear when the
            // step halves thus start invisible and grow in as the view zooms, instead of popping
            // up.
            const float fade = std::min(1.0f, float(e - m) / float(m));
            context->setLineWidth(1.0);
            context->setFrameColor(kGridLineColour);
            context->setFont(labelFont, 9.0, 0);
            context->setFontColor(kGridLabelColour);
            const int64_t first = firstGridLine(scroll, timeToXSpan(nullptr, double(a) * kSyncUnit));
            for (int64_t line = first;; ++line) {
                // Numbering starts one step in, so time zero gets no line.
                const int64_t k = a * (line + 1);
                const double t = timeToXSpan(nullptr, kSyncUnit * double(k));
                const auto o = int64_t(std::floor(t - scroll));
                const double x = rect.left + double(o);
                context->setLineWidth(k % (4 * a) == 0 ? 1.5 : 0.5);
                // Even line numbers are odd multiples of the step, the ones that vanish when the
                // step doubles. Only these are faded.
                const bool faded = line % 2 == 0;
                context->setFrameColor(
                    faded ? withAlpha(kGridLineColour, int32_t(float(kGridLineColour.alpha) * fade)) : kGridLineColour);
                context->setFontColor(faded ? withAlpha(kGridLabelColour, int32_t(float(kGridLabelColour.alpha) * fade))
                                            : kGridLabelColour);
                context->drawLine(x, rect.top + 1.0, x, rect.bottom - 1.0);
                if (k % 8 == 0) {
                    std::snprintf(label, sizeof label, "%i", int32_t(k / 8));
                } else {
                    // With a = 1, unit 11 is 3 past a whole and reads "3/32". With a = 2, unit 4
                    // gives 2 of 16 and is written as "1/8". From a = 8 on every k is a multiple
                    // of 8, so this division is reached only for a = 1, 2 and 4.
                    const int64_t r = (k % 8) / a, s = 32 / a;
                    if (r == 2 && s == 16)
                        std::snprintf(label, sizeof label, "%i/%i", 1, 8);
                    else
                        std::snprintf(label, sizeof label, "%i/%i", int32_t(r), int32_t(s));
                }
                const double u = double(context->getStringWidth(label)) + 10.0;
                context->drawString(label, CRect(x - u / 2.0, rect.bottom, x + u / 2.0, rect.bottom + 12.0), true,
                                    kCenterText);
                context->setGlobalAlpha(1.0f);
                // Tested after drawing, so the first line past the right edge still shows the part
                // of its label that reaches in.
                if (double(o) > width)
                    break;
            }
            context->setGlobalAlpha(1.0f);
        }
    } else {
        double step = 1.0;
        int64_t e = int64_t(timeToXSpan(nullptr, step));
        if (e < 25) {
            static constexpr double kSteps[] = {1, 3, 6, 12, 25, 50, 125, 250, 500};
            for (size_t i = 0;; ++i) {
                // After the table the step goes on doubling from 500. At 0.12 pixels per unit of
                // time, 125 gives 15 pixels and 250 gives 30, so 250 is used.
                step = i < std::size(kSteps) ? kSteps[i] : step * 2.0;
                e = int64_t(timeToXSpan(nullptr, step));
                // The bound on the step ends the loop even when the spacing never grows, as with
                // an area of no width.
                if (e >= 25 || !(step < kMaxGridStepPixels * 1.0e3))
                    break;
            }
        }
        if (e >= 25 && double(e) < kMaxGridStepPixels) {
            const float fade = std::min(1.0f, float(e - 25) / 25.0f);
            context->setLineWidth(0.5);
            context->setFrameColor(kGridLineColour);
            context->setFont(labelFont, 9.0, 0);
            context->setFontColor(kGridLabelColour);
            const CRect labelBounds(rect.left, rect.top, rect.right - 5.0, rect.bottom + 12.0);
            const int64_t first = firstGridLine(scroll, timeToXSpan(nullptr, step));
            for (int64_t count = first;; ++count) {
                const double j = double(count + 1);
                const auto d = int64_t(timeToXSpan(nullptr, j * step) - scroll);
                const auto x = float(std::floor(rect.left + double(d)) + 0.5);
                const bool faded = count % 2 == 0;
                context->setFrameColor(
                    faded ? withAlpha(kGridLineColour, int32_t(float(kGridLineColour.alpha) * fade)) : kGridLineColour);
                context->setFontColor(faded ? withAlpha(kGridLabelColour, int32_t(float(kGridLabelColour.alpha) * fade))
                                            : kGridLabelColour);
                // Strict on both sides, so no line is drawn over the frame at the left and right
                // edges. The label is still considered.
                if (rect.left < double(x) && double(x) < rect.right)
                    context->drawLine(x, rect.top + 1.0, x, rect.bottom - 1.0);
                std::snprintf(label, sizeof label, "%lld", static_cast<long long>(j * step));
                const double s = double(context->getStringWidth(label));
                CRect labelRect(double(x) - s / 2.0, rect.bottom, double(x) + s / 2.0, rect.bottom + 12.0);
                // Cuts the label to the room left of the margin. One that falls wholly outside
                // ends up empty and is skipped.
                labelRect.bound(labelBounds);
                if (!labelRect.isEmpty())
                    context->drawString(label, labelRect, true, kCenterText);
                if (double(d) >= width)
                    break;
            }
            context->setGlobalAlpha(1.0f);
        }
    }
    context->setClipRect(kept);
}

void Merra_NPointEnvelopeDisplay::drawLevelGrid(CDrawContext* context, const CRect& rect)
{
    const CRect kept = context->getClipRectLocal();
    CRect clip = rect;
    clip.bound(kept);
    context->setClipRect(clip);
    context->setFont(labelFont, 9.0, 0);
    context->setFontColor(kGridLabelColour);
    context->setLineWidth(0.5);
    context->setFrameColor(kLevelLineColour);
    const auto height = float(rect.getHeight());
    char label[16];
    for (float level : {0.0f, 0.75f, 0.5f, 0.25f}) {
        const float t = (1.0f - level) * height;
        // Level 0 falls on the bottom edge, where the frame already is, so it gets a label but no
        // line.
        if (t > 0.0f && t < height) {
            const double y = std::floor(rect.top + double(t)) + 0.5;
            context->drawLine(std::floor(rect.left + 1.0) + 0.5, y, std::floor(rect.right - 1.0) + 0.5, y);
        }
        std::snprintf(label, sizeof label, "%i%%", int32_t(level * 100.0f));
        CRect labelRect(rect.left + 3.0, rect.top + double(t) - 8.0, rect.left + 43.0, rect.top + double(t));
        // Moves a label that would stick out at the top back in. With a height of 20 the 75% label
        // would start 3 pixels above the area and is moved down by 3.
        if (labelRect.top < rect.top)
            labelRect.offset(CPoint(0.0, rect.top - labelRect.top));
        context->drawString(label, labelRect, true, kLeftText);
    }
    context->setClipRect(kept);
}

void Merra_NPointEnvelopeDisplay::buildSegments(const CRect& rect, float ghost)
{
    segments.clear();
    const auto height = float(rect.getHeight());
    // Blends each y with its mirror image. In an area 100 high, a y of 20 becomes 80 with a ghost
    // amount of 1, 50 with 0.5 and stays 20 with 0.
    const auto shifted = [&](double y) {
        const auto v = float(y);
        return double(v + ((height - v) - v) * ghost);
    };
    // Segment i runs from handle i to handle i + 1 and so leads to point i, which is why a play
    // index can pick a segment directly. The start handle alone makes no segment.
    for (size_t i = 1; i < handles.size(); ++i) {
        const EnvelopePointView& from = handles[i - 1];
        const EnvelopePointView& to = handles[i];
        EnvelopeSegment segment;
        segment.start = CPoint(rect.left + from.x, rect.top + shifted(from.y));
        segment.end = CPoint(rect.left + to.x, rect.top + shifted(to.y));
        segment.curve = to.curve;
        segments.push_back(segment);
    }
    // The last level is held up to the right edge. This extra segment comes after those of the
    // points, so their numbers do not shift.
    if (!segments.empty() && segments.back().end.x < rect.right) {
        EnvelopeSegment flat;
        flat.start = segments.back().end;
        flat.end = CPoint(rect.right, flat.start.y);
        segments.push_back(flat);
    }
}

bool Merra_NPointEnvelopeDisplay::segmentVisible(const EnvelopeSegment& segment, const CRect& clip) const
{
    // Rejects a segment only when both ends lie on the same side of the clip. One that spans the
    // whole clip has both ends outside and must be kept.
    if (segment.start.x < clip.left && segment.end.x < clip.left)
        return false;
    return !(segment.start.x > clip.right && segment.end.x > clip.right);
}

void Merra_NPointEnvelopeDisplay::strokeVisibleSegments(CDrawContext* context, const CColor& colour, float width)
{
    // strokeSegment takes its width from the context, so it has to be set here first.
    context->setLineWidth(double(width));
    const CRect clip = context->getClipRectLocal();
    for (const EnvelopeSegment& segment : segments)
        if (segmentVisible(segment, clip))
            strokeSegment(context, segment.start, segment.end, segment.curve, colour);
}

void Merra_NPointEnvelopeDisplay::strokeTail(CDrawContext* context, const CRect& rect, const CColor& colour)
{
    if (segments.empty())
        return;
    const CPoint start = segments.back().end;
    const EnvelopeSegment tail{start, CPoint(rect.right, start.y), 0.0f};
    if (segmentVisible(tail, context->getClipRectLocal()))
        strokeSegment(context, tail.start, tail.end, 0.0f, colour);
}

void Merra_NPointEnvelopeDisplay::fillBody(CDrawContext* context, const CRect& rect)
{
    if (segments.empty())
        return;
    // The filled shape runs along this base line, over the curve and down to the base again just
    // right of the area. Filling closes it along the base.
    const double base = fillFromCentre ? (rect.top + rect.bottom) * 0.5 : rect.bottom;
    const CRect clip = context->getClipRectLocal();
    CGraphicsPath path(context, true);
    path.moveTo(float(rect.left - 2.0), float(base));
    path.lineTo(float(rect.left), float(base));
    // The segments are added without a move of their own, since a move would break the shape into
    // separate pieces.
    for (const EnvelopeSegment& segment : segments)
        if (segmentVisible(segment, clip))
            drawSegment(context, segment.end, segment.start, segment.curve, false);
    const CPoint last = segments.back().end;
    path.lineTo(float(fillFromCentre ? last.x + 2.0 : rect.right + 2.0), float(last.y));
    path.lineTo(float(rect.right + 2.0), float(base));
    context->fillRectLinearGradient(CRect(rect.left, rect.top, rect.left, rect.bottom), withAlpha(lineColour, 110),
                                    withAlpha(lineColour, 50), 1.0);
    path.drawPath(kDrawFilled, true, false);
    // Empties the path shared within the context, so later drawing does not add to this shape.
    path.beginPath();
}

void Merra_NPointEnvelopeDisplay::drawCurve(CDrawContext* context, const CRect& rect)
{
    const CRect kept = context->getClipRectLocal();
    // The clip is set to the area only when the current clip covers its full width; for a narrower
    // repaint the existing clip stays. The margin of one line width keeps strokes on the edge from
    // being cut in half.
    if (rect.right <= kept.right && kept.left <= rect.left) {
        const double grow = double(lineWidth);
        CRect clip(rect.left - grow, rect.top - grow, rect.right + grow, rect.bottom + grow);
        clip.bound(kept);
        context->setClipRect(clip);
    }
    context->setLineWidth(double(lineWidth));

    // The ghost goes first so that it lies under the curve. The segments are then built again
    // without it, and this must come last, because the play marker reads them.
    if (ghostAmount > 1e-7f) {
        buildSegments(rect, ghostAmount);
        const CColor half = withAlpha(lineColour, lineColour.alpha / 2);
        strokeVisibleSegments(context, half, lineWidth);
        if (drawTail)
            strokeTail(context, rect, half);
    }

    buildSegments(rect, 0.0f);
    if (outlineWidth > 0.0f && outlineColour.alpha != 0)
        strokeVisibleSegments(context, outlineColour, lineWidth + outlineWidth);
    if (fillCurve) {
        fillBody(context, rect);
        // Uses the width of the latest stroke: the line plus the outline if an outline was drawn
        // above, otherwise the line alone.
        strokeVisibleSegments(context, outlineColour, float(context->getLineWidth()));
    }
    strokeVisibleSegments(context, lineColour, lineWidth);
    if (drawTail)
        strokeTail(context, rect, lineColour);
    context->setClipRect(kept);
}

// Adds one segment to the current path with about one sample per pixel of width. Note that the end
// comes before the start in the parameters. The samples run from left to right even when the two
// are given in reverse.
void Merra_NPointEnvelopeDisplay::drawSegment(CDrawContext* context, const CPoint& end, const CPoint& start,
                                              float curve, bool moveFirst)
{
    // Two pixels beyond the clip, so that the line leaves the visible part before its samples
    // stop.
    CRect sampling = context->getClipRectLocal();
    sampling = CRect(sampling.left - 2.0, sampling.top - 2.0, sampling.right + 2.0, sampling.bottom + 2.0);
    // Joins the context's current path, which every path object of the context shares.
    CGraphicsPath path(context, false);
    CPoint s = start, e = end;
    auto n = int64_t(e.x - s.x);
    if (n < 0) {
        std::swap(s, e);
        n = -n;
    }
    // Less than a pixel wide, the segment is a plain line. This also keeps the division by the
    // span below away from zero.
    if (n < 1) {
        if (moveFirst)
            path.moveToPoint(s);
        path.lineToPoint(e);
        return;
    }
    CPoint p;
    if (moveFirst) {
        curveFunction(p, s, e, double(curve), 0.0f);
        path.moveToPoint(p);
    }
    // Only the samples whose x can fall inside the sampling rectangle are computed.
    const double span = e.x - s.x;
    const double scale = double(n) / span;
    // For a segment from 100 to 1100 and a sampling range of 400 to 500 this gives samples 299 to
    // 401 instead of all 1001. The extra one on each side makes up for rounding.
    const int64_t low = std::max<int64_t>(0, int64_t(std::floor((sampling.left - s.x) * scale)) - 1);
    const int64_t high = std::min<int64_t>(n, int64_t(std::ceil((sampling.right - s.x) * scale)) + 1);
    for (int64_t i = low; i <= high; ++i) {
        curveFunction(p, s, e, double(curve), float(i) / float(n));
        if (insideInclusive(sampling, p))
            path.lineToPoint(p);
    }
}

void Merra_NPointEnvelopeDisplay::strokeSegment(CDrawContext* context, const CPoint& start, const CPoint& end,
                                                float curve, const CColor& colour)
{
    // A new path for each segment, unlike fillBody, which joins them all into one.
    CGraphicsPath path(context, true);
    drawSegment(context, end, start, curve, true);
    context->setFrameColor(colour);
    path.setColor(colour);
    path.setLineWidth(float(context->getLineWidth()));
    path.drawPath(kDrawStroked, false, false);
    path.beginPath();
}

void Merra_NPointEnvelopeDisplay::drawHandles(CDrawContext* context, const CRect& rect)
{
    // Counts the free points only, and that count picks the pass counter. It goes up before the
    // checks below, so the highlight of a handle outside the area runs out too.
    int32_t passed = -1;
    const uint8_t alpha = editable ? 200 : 50;
    for (size_t i = 0; i < handles.size(); ++i) {
        EnvelopePointView& handle = handles[i];
        bool highlight = false;
        if (handle.kind == EnvelopePointView::kFree) {
            ++passed;
            // The counters stop at zero and never reach the curve kind stored after them.
            if (passed < kNumPassCounters && passCounters[passed] > 0) {
                --passCounters[passed];
                highlight = true;
            }
        }
        if (handle.segmentTime == 0.0 && handle.kind == EnvelopePointView::kPlaceholder)
            continue;
        CPoint centre;
        handle.handleRect.getCenter(centre);
        if (!insideInclusive(rect, centre) || handle.kind == EnvelopePointView::kFixedStart ||
            handle.kind == EnvelopePointView::kPlaceholder)
            continue;
        if (handleBitmap) {
            handleBitmap->drawAlphaBlend(context, handle.handleRect, CPoint(0.0, 0.0), alpha);
            // Drawn a second time over the first, which makes the hovered handle stand out, most
            // of all when the display is not editable and the first pass is faint.
            if (int32_t(i) == hoverHandle)
                handleBitmap->drawAlphaBlend(context, handle.handleRect, CPoint(0.0, 0.0), 200);
            // The offset of two frame heights selects the third frame of the bitmap.
            if (highlight)
                handleBitmap->drawAlphaBlend(context, handle.handleRect, CPoint(0.0, 2.0 * handleHeight), alpha);
        } else {
            context->setFillColor(handleColour);
            context->drawEllipse(handle.handleRect, kDrawFilled);
        }
    }
}

void Merra_NPointEnvelopeDisplay::drawPlayMarkers(CDrawContext* context, const CRect& /*rect*/)
{
    const int32_t count = getPlayMarkerCount();
    for (int32_t marker = 0; marker < count; ++marker) {
        int32_t index = -1;
        float fraction = 0.0f;
        getPlayMarker(marker, index, fraction);
        // A negative index means nothing is playing.
        if (index < 0)
            continue;
        CPoint point;
        playMarkerPoint(point, index, fraction);
        drawPlayMarker(context, point);
    }
}

void Merra_NPointEnvelopeDisplay::drawPlayMarker(CDrawContext* context, const CPoint& point)
{
    context->setFillColor(kPlayMarkerColour);
    context->drawEllipse(CRect(point.x - 3.0, point.y - 3.0, point.x + 3.0, point.y + 3.0), kDrawFilled);
}

void Merra_NPointEnvelopeDisplay::drawReadoutBox(CDrawContext* context, EnvelopePointView* handle)
{
    if (!handle || !envelope)
        return;
    CRect box(handle->handleRect.right, handle->handleRect.top, handle->handleRect.right + 100.0,
              handle->handleRect.top + 12.0);
    char first[100] = {}, second[100] = {};
    bool shown = false, twoLines = false;
    // Kind 2 is a handle, which gets guide lines and its time and level. Kind 1 is the curve
    // between two handles, which gets its curve value and no guides.
    if (hoverKind == 2) {
        if (handle->point) {
            context->setLineWidth(0.3);
            context->setFrameColor(guideColour);
            const double x0 = std::floor(area.left + handle->x) + 0.5;
            context->drawLine(x0, area.top, x0, area.bottom - 1.0);
            // The second argument is the time at which the segment starts for the absolute
            // readout, and 0 for the time within the segment.
            envelope->formatTime(handle->point, absoluteTimeReadout ? float(handle->startTime) : 0.0f, first);
            context->setLineWidth(0.3);
            context->setFrameColor(guideColour);
            const double y0 = std::floor(area.top + handle->y) + 0.5;
            context->drawLine(area.left + 1.0, y0, area.right, y0);
            envelope->formatPointLevel(handle->point, second);
            shown = twoLines = true;
        } else if (handle->flags & EnvelopePointView::kStartLevelFlag) {
            context->setLineWidth(0.3);
            context->setFrameColor(guideColour);
            const double y0 =
                std::floor(float(area.bottom - (area.bottom - area.top) * double(envelope->startLevel))) + 0.5;
            context->drawLine(area.left, y0, area.right, y0);
            envelope->formatPointLevel(nullptr, first);
            shown = true;
        }
    } else if (hoverKind == 1 && handle->point) {
        CPoint corner;
        // Places the box beside the curve's anchor instead of beside the handle.
        box.moveTo(handle->curveHandleRect.getTopRight(corner));
        envelope->formatCurve(handle->point, first);
        shown = true;
    }
    if (!shown)
        return;

    // Measured in the font selected now: the grids leave the label font at size 9.
    auto textWidth = double(int32_t(context->getStringWidth(first)));
    if (twoLines) {
        box.bottom = box.top + 24.0;
        textWidth = std::max(textWidth, double(int32_t(context->getStringWidth(second))));
    }
    box.right = box.left + textWidth + 4.0;
    CRect textRect(box.left + 2.0, box.top, box.left + 2.0 + textWidth, box.top + 12.0);
    // The box is pushed back into the view if it sticks out, and the text moves by the same
    // distance so that the two stay together.
    textRect.offset(box.moveInside(getViewSize()));

    context->setFrameColor(kReadoutFrameColour);
    context->setFillColor(kReadoutFillColour);
    context->setLineWidth(0.5);
    context->drawRoundRect(box, 2.0f, kDrawFilledAndStroked);
    context->setFont(labelFont, double(readoutFontSize), 0);
    context->setFontColor(readoutTextColour);
    context->drawString(first, textRect, true, kCenterText);
    textRect.offset(CPoint(0.0, 12.0));
    // Empty for a readout of one line, so nothing appears below the box.
    context->drawString(second, textRect, true, kCenterText);
}


// Editing -------------------------------------------------------------------------------------

namespace {

// Warps a normalised curve value through the bend curve, symmetrically around the centre.
float warpCurveValue(float v, double factor)
{
    // Maps 0..1 to -1..1 and bends both halves alike, so the results for 0.25 and 0.75 always add
    // up to 1. A drag applies the negated factor when it starts and the factor itself when it
    // writes the value.
    const float s = std::clamp(2.0f * v - 1.0f, -1.0f, 1.0f);
    const float bent = s >= 0.0f ? bendCurve(s, factor) : -bendCurve(-s, factor);
    return (1.0f + bent) * 0.5f;
}

bool samePoint(const CPoint& a, const CPoint& b)
{
    return a.x == b.x && a.y == b.y;
}

float curveDragRange(const libFX::CNPointEnvelope* envelope)
{
    // Zero without an envelope. The callers clamp the range to at least 200 before dividing by it.
    return envelope ? envelope->normalizedToCurve(1.0f) - envelope->normalizedToCurve(0.0f) : 0.0f;
}

}  // namespace

// Sets the kind to 2 on a handle, 1 on the curve leading to it and 0 otherwise. With kind 0 the
// result can still be a valid index, so callers must test the kind as well.
int32_t Merra_NPointEnvelopeDisplay::handleAtPoint(const CPoint& where, int32_t& kind)
{
    kind = 0;
    for (size_t i = 0; i < handles.size(); ++i) {
        const EnvelopePointView& handle = handles[i];
        const CRect& r = handle.handleRect;
        const auto inset = double(hitInset);
        if (where.x >= r.left + inset && where.x < r.right - inset && where.y >= r.top + inset &&
            where.y < r.bottom - inset) {
            kind = 2;
            // The start is hit but cannot be used, so the kind says handle while the index says
            // none.
            return handle.kind == EnvelopePointView::kFixedStart ? -1 : int32_t(i);
        }
        CPoint c1;
        r.getCenter(c1);
        const EnvelopePointView* previous = handleAt(handle.previous);
        if (previous && handle.point) {
            CPoint c0;
            previous->handleRect.getCenter(c0);
            const float t = float(where.x - c0.x) / float(c1.x - c0.x);
            // The outer tenths of a segment belong to its handles. Two handles with the same x
            // make t infinite, which is rejected here too.
            if (t < 0.1f || t > 0.9f)
                continue;
            CPoint q;
            curveFunction(q, c0, c1, double(handle.point->curve), t);
            // The curve can be grabbed within 10 pixels, measured against the point of the curve
            // under the pointer.
            if (std::fabs(q.x - where.x) < 10.0 && std::fabs(q.y - where.y) < 10.0) {
                kind = 1;
                return int32_t(i);
            }
        }
        // Handles run from left to right, so nothing further on can be under the pointer once one
        // lies at or past it.
        if (c1.x >= where.x)
            return int32_t(i);
    }
    return -1;
}

CMouseEventResult Merra_NPointEnvelopeDisplay::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!editable)
        return kMouseEventNotHandled;
    mouseIsDown = true;
    // An undo or a load may have replaced the points since the last paint: the click must hit
    // the handles of the points there are now.
    if (envelope && envelope->consumeChanged(true))
        syncFromEnvelope();

    if ((buttons & kLButton) && (buttons & kDoubleClick)) {
        // Only a double click inside the area inserts a point. Elsewhere it is consumed, and no
        // release is expected.
        if (!insideInclusive(area, where))
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        CPoint clamped = where;
        clampPointToRect(clamped, area);
        if (changeListener)
            changeListener->beginChange(this);
        // Paired with the end the insert makes: the new point is one edit of its own.
        onEditBegin();
        insertPointAt(clamped);
        if (changeListener)
            changeListener->endChange(this);
        return kMouseEventHandled;
    }
    if (buttons & kRButton) {
        popUpContextMenu(where, buttons);
        return kMouseEventHandled;
    }

    int32_t kind = 0;
    const int32_t hit = handleAtPoint(where, kind);
    EnvelopePointView* handle = handleAt(hit);
    if (!handle || (kind != 1 && kind != 2)) {
        dragHandle = -1;
        return kMouseEventNotHandled;
    }
    dragHandle = hit;

    // The start handle counts as one, so more than two handles means at least two points, and one
    // is left after the deletion.
    if ((buttons & kLButton) && (buttons & kAlt) && handles.size() > 2 && kind == 2) {
        deletePoint(handle);
        // deletePoint leaves the old list in place, so the sync must follow before any handle is
        // used again. The local pointer is invalid from then on.
        dragHandle = -1;
        syncFromEnvelope();
        rebuildHandles(3);
        setDirty(true);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }

    lastMouse = where;
    virtualMouse = where;

    if (buttons & kMButton) {
        onEditBegin();
        if (changeListener)
            changeListener->beginChange(this);
        if (kind == 1)
            resetCurve(handle);
        else
            onPointMiddleClick(handle);
        if (changeListener) {
            changeListener->pointsChanged(this);
            changeListener->endChange(this);
        }
        onEditEnd();
        setDirty(true);
        // The edit has been ended above. Clearing the drag keeps a release from ending it again.
        dragHandle = -1;
        mouseIsDown = false;
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (!(buttons & kLButton))
        return kMouseEventHandled;

    dragButtons = buttons;
    // Remembers where on the handle the pointer took hold, so the handle does not jump to it. With
    // x = 100, the area at 8.5 and the pointer at 111.5 the offset is 3.
    grabOffset = CPoint(where.x - handle->x - area.left, where.y - handle->y - area.top);
    if (kind == 1) {
        dragStart = where;
        float v = envelope && handle->point ? envelope->curveToNormalized(handle->point->curve) : 0.5f;
        if (handle->curveFactor != 0.0f)
            v = warpCurveValue(v, -double(handle->curveFactor));
        setValue(v);
        curveDirection = handle->direction;
        // The change in value per pixel. The whole range takes between 200 and 600 pixels of
        // movement, depending on the envelope's curve range.
        curveSensitivity = 1.0f / std::clamp(2.0f * curveDragRange(envelope), 200.0f, 600.0f);
        curveBaseValue = v;
        if (isCurveSnapEnabled()) {
            const float m = getCurveSnapCentre(), w = getCurveSnapWidth();
            // snapCurveValue pulls values towards the centre by the snap width, so the base is
            // moved outwards by as much. A curve at 0.7 starts at 0.72 and comes back as 0.7,
            // without a jump.
            if (std::fabs(v - m) >= 1e-5f)
                curveBaseValue = v < m ? v - w : v + w;
        }
    }
    editMode = kind;
    hoverKind = kind;
    onEditBegin();
    if (changeListener)
        changeListener->beginChange(this);
    // The last mouse position equals this one, so the call updates the hover and the readout but
    // edits nothing. A click without movement changes no point.
    return onMouseMoved(where, buttons);
}

CMouseEventResult Merra_NPointEnvelopeDisplay::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    CMouseEventResult result = kMouseEventNotHandled;
    // The hover is looked up only while nothing is dragged. A button pressed somewhere else and
    // held over the display does not change it.
    if (dragHandle < 0 && (!(buttons & kAnyButton) || mouseIsDown)) {
        int32_t kind = 0;
        const int32_t hit = handleAtPoint(where, kind);
        hoverKind = kind;
        hoverHandle = kind == 1 || kind == 2 ? hit : -1;
        setDirty(true);
    }
    if (dragHandle >= 0)
        hoverHandle = dragHandle;
    if (hoverHandle >= 0) {
        result = kMouseEventHandled;
        setDirty(true);
    }
    updateReadout();

    EnvelopePointView* handle = handleAt(dragHandle);
    if (!handle || !(buttons & kLButton) || samePoint(where, lastMouse))
        return result;
    if (editMode != 1)
        return dragPoint(handle, where, buttons);

    Core::Threads::lock(displayLock);
    CFrame* frame = getFrame();
    if (frame)
        frame->lock();
    lastMouse = where;
    const auto dy = float(dragStart.y - where.y);
    if (buttons != dragButtons) {
        // Fine mode switched: move the base so that the value stays where it is.
        const float range = std::clamp(curveDragRange(envelope), 200.0f, 600.0f) * ((buttons & kShift) ? 10.0f : 1.0f);
        const float sensitivity = 1.0f / range;
        // With 100 pixels moved and a sensitivity going from 0.005 to 0.0005, the base gains 0.45.
        // The movement then adds 0.05 instead of 0.5, so the sum is the same.
        curveBaseValue += curveDirection * dy * (curveSensitivity - sensitivity);
        curveSensitivity = sensitivity;
        dragButtons = buttons;
    }
    float v = curveBaseValue + curveDirection * dy * curveSensitivity;
    snapCurveValue(handle, v);
    if (handle->curveFactor != 0.0f)
        v = warpCurveValue(v, double(handle->curveFactor));
    if (handle->point && envelope) {
        handle->point->curve = envelope->normalizedToCurve(v);
        notifyEnvelopeChanged();
    }
    if (changeListener)
        changeListener->pointsChanged(this);
    // Only this handle needs a new layout, as a curve changes no time and no level.
    layoutHandle(handle, handleAt(handle->previous), nullptr);
    Core::Threads::unlock(displayLock);
    updateReadout();
    if (frame)
        frame->unlock();
    return result;
}

void Merra_NPointEnvelopeDisplay::snapCurveValue(EnvelopePointView* /*handle*/, float& value)
{
    const float m = getCurveSnapCentre(), w = getCurveSnapWidth();
    // Values within the snap width become the centre, and the others move towards it by that
    // width, so there is no step at the border: 0.53 becomes 0.51 and 0.52 becomes 0.5.
    if (value >= m - w && value <= m + w)
        value = m;
    else if (value < m)
        value += w;
    else
        value -= w;
}

CMouseEventResult Merra_NPointEnvelopeDisplay::dragPoint(EnvelopePointView* handle, CPoint& where,
                                                         const CButtonState& buttons)
{
    if (samePoint(where, lastMouse))
        return kMouseEventHandled;
    if (!(buttons & kShift)) {
        virtualMouse = where;
    } else {
        // Fine mode starts from the true pointer position; after that the virtual pointer goes its
        // own way.
        if (!(dragButtons & kShift))
            virtualMouse = where;
        dragButtons = buttons;
        // An event moves the virtual pointer by at most a fifth of a pixel: a jump of 30 adds 0.2
        // and a move of 0.5 adds 0.1. It depends on lastMouse, which must be updated only later.
        virtualMouse.x += 0.2 * std::clamp(where.x - lastMouse.x, -1.0, 1.0);
        virtualMouse.y += 0.2 * std::clamp(where.y - lastMouse.y, -1.0, 1.0);
    }

    const double tx = virtualMouse.x - area.left - grabOffset.x;
    const double ty = virtualMouse.y - area.top - grabOffset.y;
    // The inner maximum keeps the upper bound from falling below the lower one in an empty area,
    // which std::clamp does not allow.
    const double cx = std::clamp(tx, 0.0, std::max(0.0, area.getWidth()));
    const double cy = std::clamp(ty, 0.0, std::max(0.0, area.getHeight()));
    if ((std::fabs(tx - cx) > 100.0 || std::fabs(ty - cy) > 100.0) && deleteOnDragOut(handle)) {
        // The deletion reports its own begin and end, so the calls after it close the edit that
        // the mouse press opened.
        deletePoint(handle);
        // The drag ends with its point: the button's release finds no drag to end.
        if (changeListener)
            changeListener->endChange(this);
        onEditEnd();
        dragHandle = -1;
        syncFromEnvelope();
        rebuildHandles(3);
        setDirty(true);
        return kMouseEventHandled;
    }

    Core::Threads::lock(displayLock);
    CFrame* frame = getFrame();
    if (frame)
        frame->lock();
    double time = 0.0;
    float level = 0.0f;
    pointInfo(handle, CPoint(cx, cy), time, level);
    // Undoes the layout in reverse: first the scroll, then the tempo factor. At half of kSyncTempo
    // a display time of 200 is written as 100.
    time += double(scrollTime);
    if (tempoSync)
        time *= double(tempo) / kSyncTempo;
    // A level-only point keeps its time, so its successor must not move either.
    if (handle->kind == EnvelopePointView::kLevelOnly && handle->point)
        time = handle->point->timeMs;
    // Must run before the time is written, because it compares the new time with the one still in
    // the point.
    constrainTime(handle, time);
    constrainPoint(handle, level, time);
    if (handle->kind == EnvelopePointView::kTimeOnly) {
        if (handle->point)
            handle->point->timeMs = time;
    } else {
        if (handle->point)
            handle->point->level = level;
        // The start handle has no point; its level lives in the envelope itself.
        if ((handle->flags & EnvelopePointView::kStartLevelFlag) && envelope)
            envelope->startLevel = level;
        if (handle->kind != EnvelopePointView::kLevelOnly && handle->point)
            handle->point->timeMs = time;
    }
    lastMouse = where;
    // The envelope is brought up to date before the listener is told, so the listener finds
    // finished values.
    notifyEnvelopeChanged();
    if (changeListener)
        changeListener->pointsChanged(this);
    rebuildHandles(3);
    updateReadout();
    setDirty(true);
    if (frame)
        frame->unlock();
    Core::Threads::unlock(displayLock);
    return kMouseEventHandled;
}

void Merra_NPointEnvelopeDisplay::constrainTime(EnvelopePointView* handle, double& time)
{
    // A point cannot lie before its predecessor, because its time is the distance from it.
    time = std::max(time, 0.0);
    if (!handle || !handle->point)
        return;
    EnvelopePointView* next = handle->next > 0 ? handleAt(handle->next) : nullptr;
    if (!next || !next->point)
        return;
    // The successor gives up what this point gains, so the later points stay put. With times 300
    // and 200, a drag to 400 leaves 100. A drag to 600 would leave -100, so the time goes back to
    // 500 and the successor gets 0. The last point has no successor and can move right freely.
    next->point->timeMs -= time - handle->point->timeMs;
    if (next->point->timeMs < 0.0) {
        time += next->point->timeMs;
        next->point->timeMs = 0.0;
    }
}

CMouseEventResult Merra_NPointEnvelopeDisplay::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // Ends only an edit that is still open. Paths that finished or deleted their point have
    // already cleared the drag.
    if (dragHandle >= 0) {
        if (changeListener)
            changeListener->endChange(this);
        onEditEnd();
    }
    mouseIsDown = false;
    dragHandle = -1;
    return kMouseEventHandled;
}

CMouseEventResult Merra_NPointEnvelopeDisplay::onMouseExited(CPoint& /*where*/, const CButtonState& buttons)
{
    // While a button is held the hover stays, so the readout of a dragged point survives leaving
    // the view.
    if (!(buttons & kAnyButton) && !mouseIsDown) {
        hoverHandle = -1;
        hoverKind = 0;
    }
    updateReadout();
    setDirty(true);
    return kMouseEventHandled;
}

void Merra_NPointEnvelopeDisplay::insertPointAt(CPoint& where)
{
    if (!envelope || handles.empty())
        return;
    const double x = where.x - area.left;
    const EnvelopePointView* after = nullptr;
    // Finds the rightmost handle at or left of the click. Of several at the same x the last one
    // wins, so the new point goes after all of them.
    for (const EnvelopePointView& handle : handles)
        if (handle.x <= x && (!after || handle.x >= after->x))
            after = &handle;
    if (!after)
        after = &handles.back();
    // The start handle has no point and counts as -1, so a point placed right after it gets index
    // 0. The index is read now because the sync below replaces the handles.
    const int32_t index = after->point ? after->point->index : -1;

    libFX::NPoint point;
    {
        Core::Threads::ScopedLock display(&displayLock);
        CFrameLock frameLock(this);
        point.level = envelope->normalizedToLevel(float(yToLevel(nullptr, where.y - area.top)));
        // Scrolled and synchronised views convert back as a drag does, so the point lands at the click.
        double time = xSpanToTime(nullptr, x) + double(scrollTime) - after->startTime - after->segmentTime;
        if (tempoSync)
            time *= double(tempo) / kSyncTempo;
        point.timeMs = time;
    }
    envelope->insertPoint(index + 1, point);
    syncFromEnvelope();
    if (changeListener)
        changeListener->pointAdded(nullptr);
    rebuildHandles(0);
    setDirty(true);
    // The matching onEditBegin is the caller's duty, as onMouseDown does before its call.
    onEditEnd();
}

// Removes the handle's point and reports that as an edit of its own. The handle list stays as it
// was, so the caller must sync before using it again.
void Merra_NPointEnvelopeDisplay::deletePoint(EnvelopePointView* handle)
{
    hoverHandle = -1;
    dragHandle = -1;
    if (!handle || !envelope)
        return;
    Core::Threads::lock(displayLock);
    CFrame* frame = getFrame();
    if (frame)
        frame->lock();
    if (changeListener)
        changeListener->beginChange(this);
    onEditBegin();
    if (handle->point) {
        envelope->removePoint(handle->point->index);
    } else if ((handle->flags & EnvelopePointView::kStartLevelFlag) && handle->kind != EnvelopePointView::kFixedStart) {
        // The start itself cannot go away. It takes over the level of the first point and that
        // point is removed instead, so on screen the start seems to be deleted.
        EnvelopePointView* next = handleAt(handle->next);
        if (next && next->point) {
            envelope->startLevel = next->point->level;
            envelope->updateAllPoints();
            envelope->removePoint(next->point->index);
        }
    }
    if (changeListener)
        changeListener->pointRemoved(this);
    hoverHandle = -1;
    Core::Threads::unlock(displayLock);
    onEditEnd();
    if (changeListener)
        changeListener->endChange(this);
    if (frame)
        frame->unlock();
}

void Merra_NPointEnvelopeDisplay::updateReadout()
{
    CFrame* frame = getFrame();
    if (!frame)
        return;
    // Cleared first, so that with nothing hovered the frame gets an empty hint and cursor 0.
    readoutText[0] = '\0';
    int32_t cursor = 0;
    EnvelopePointView* handle = handleAt(hoverHandle);
    if (handle && hoverKind != 0 && envelope)
        cursor = writeHoverReadout(handle);
    frame->setCursor(cursor);
    frame->setHintText(readoutText);
}

// Writes the hint text and returns the number for the frame's cursor: 3 over a curve and 0
// otherwise. The caller must have checked that there is an envelope.
int32_t Merra_NPointEnvelopeDisplay::writeHoverReadout(EnvelopePointView* handle)
{
    char first[libFX::CNPointEnvelope::kFormatTextCapacity] = {};
    char second[libFX::CNPointEnvelope::kFormatTextCapacity] = {};
    if (hoverKind == 1 && handle->point) {
        envelope->formatCurve(handle->point, first);
        std::snprintf(readoutText, sizeof readoutText, "Curve: %s", first);
        return 3;
    } else if (hoverKind == 2 && handle->point) {
        // The hint shows the time within the segment, even when the box in the view is set to
        // absolute time.
        envelope->formatTime(handle->point, 0.0f, first);
        envelope->formatPointLevel(handle->point, second);
        std::snprintf(readoutText, sizeof readoutText, "Time: %s / Level: %s", first, second);
    } else if (hoverKind == 2 && (handle->flags & EnvelopePointView::kStartLevelFlag)) {
        envelope->formatPointLevel(nullptr, first);
        std::snprintf(readoutText, sizeof readoutText, "Level: %s", first);
    }
    return 0;
}

void Merra_NPointEnvelopeDisplay::popUpContextMenu(CPoint& where, const CButtonState& /*buttons*/)
{
    CFrame* frame = getFrame();
    if (!frame)
        return;
    const CPoint at = frame->getCurrentMouseLocation();
    // A rectangle without size at the pointer, so the list opens there. The hit test below uses
    // the click position instead.
    contextMenu->setViewSize(CRect(at.x, at.y, at.x, at.y), true);
    // The menu object is reused, so the entries of the last opening have to go first.
    contextMenu->removeAllEntries();
    contextMenu->setFrame(frame);
    contextMenu->setListener(this);
    prepareContextMenu(where, contextMenu);
    for (int32_t i = 0; i < contextMenu->getNbEntries(); ++i) {
        const CMenuItem* item = contextMenu->getEntry(i);
        // The menu opens only if at least one entry has no flags. With the deletion disabled as
        // the sole entry, nothing pops up.
        if (item && item->getFlags() == 0) {
            contextMenu->popup();
            return;
        }
    }
}

void Merra_NPointEnvelopeDisplay::prepareContextMenu(const CPoint& where, CCustomOptionMenu* menu)
{
    int32_t kind = 0;
    const int32_t hit = handleAtPoint(where, kind);
    const EnvelopePointView* handle = kind != 0 ? handleAt(hit) : nullptr;
    // The choice arrives later through valueChanged, so the handle is remembered by index. -1
    // makes onMenuResult delete nothing.
    menuHandle = handle && handle->kind != EnvelopePointView::kFixedStart ? hit : -1;
    // Same rule as for the Alt click: a handle was hit and at least one point remains.
    const bool deletable = handles.size() > 2 && kind == 2 && menuHandle >= 0;
    if (CMenuItem* item = menu->addEntry("Delete Point", -1, deletable ? 0 : CMenuItem::kDisabled))
        item->setTag(kDeletePointTag);
}

void Merra_NPointEnvelopeDisplay::onMenuResult(CMenuItem* item)
{
    if (!item || item->getTag() != kDeletePointTag)
        return;
    // The index is looked up again here, since the list may have become shorter while the menu was
    // open.
    if (EnvelopePointView* handle = handleAt(menuHandle))
        deletePoint(handle);
    menuHandle = -1;
    // Rebuilds the list after the deletion, because the old handles still point at the removed
    // point.
    syncFromEnvelope();
}

}  // namespace Merra
