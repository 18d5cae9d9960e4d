/*
 * Shows an envelope that spans one cycle, with a marker moving over it as it plays. Each timer
 * tick reads the play state under the display lock, turns it into a point index and a fraction,
 * and leaves both in atomics behind a flag. The GUI thread collects them on idle or just before
 * painting and passes them to the base display, so the tick itself touches no view state.
 * Attaching registers the timer; removal and destruction unregister it. Grid colours and fonts are
 * read from the skin once, at construction.
 */
#include "source/editor/fx/CMiniEnvelopeDisplay.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "CORE/Lock.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "libFX/CNPointEnvelope.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorNotifications.h"
#include "source/fx/effects/CFXMiniChain.h"

namespace Merra {

namespace {

constexpr int32_t kMarkerIntervalMs = 15;
constexpr float kReadoutSize = 11.0f;

// The quarters of a period of 1/8, 1/4 and 1/2 note.
const char* const kMiniGridLabels[3][3] = {
    {"1/32", "1/16", "3/32"},
    {"1/16", "1/8", "3/16"},
    {"1/8", "1/4", "3/8"},
};

// A null key counts as empty text, so the lookup then uses the bare suffix.
std::string keyWith(const char* key, const char* suffix) { return std::string(key ? key : "") + suffix; }

}  // namespace

CMiniEnvelopeDisplay::CMiniEnvelopeDisplay(const CRect& size, libFX::CNPointEnvelope* envelope, CFXMiniChain* effect,
                                           const char* key)
    : CNPointEnvelopeDisplay(size, nullptr, envelope, nullptr, false), effect_(effect)
{
    CSkinFile* skin = getSkinFile();
    gridFrameColour = skin->getColor(keyWith(key, ".frame_color").c_str());
    const CSkinFile::font_item_t font = skin->getFont(keyWith(key, ".grid_font").c_str());
    gridFontColour = font.color;
    gridFontSize = font.size;
    gridFontFace = font.face;
    lineWidth = float(skin->getInt(keyWith(key, ".line_width").c_str()));
    lineColour = handleColour = skin->getColor(keyWith(key, ".line_color").c_str());
    labelFont = &kFontOswald;
    readoutFontSize = kReadoutSize;
    fillCurve = true;
    fillFromCentre = false;
    // The base laid the handles out at its own zoom, before this class's took over.
    setTimeZoom(1.0f);
    rebuildHandles(3);
}

// Registers no timer here; attached does that for the copy. markerMoved_ is not copied and starts
// false, so takeMarker does nothing until a tick of the copy finds its marker moved.
CMiniEnvelopeDisplay::CMiniEnvelopeDisplay(const CMiniEnvelopeDisplay& other)
    : CNPointEnvelopeDisplay(other),
      CTimerObject(other),
      gridFontColour(other.gridFontColour),
      gridFontSize(other.gridFontSize),
      gridFontFace(other.gridFontFace),
      gridFrameColour(other.gridFrameColour),
      effect_(other.effect_),
      markerIndex_(other.markerIndex_.load()),
      markerPosition_(other.markerPosition_.load())
{
}

// Covers a view destroyed without a call to removed: a later tick would reach a dead object.
CMiniEnvelopeDisplay::~CMiniEnvelopeDisplay() { CTimerObject::unregisterTimer(this); }

bool CMiniEnvelopeDisplay::attached(CView* parent)
{
    const bool result = CNPointEnvelopeDisplay::attached(parent);
    if (result)
        CTimerObject::registerTimer(this, kMarkerIntervalMs, true);
    return result;
}

bool CMiniEnvelopeDisplay::removed(CView* parent)
{
    CTimerObject::unregisterTimer(this);
    return CNPointEnvelopeDisplay::removed(parent);
}

bool CMiniEnvelopeDisplay::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CMiniEnvelopeDisplay") == 0) ||
           CNPointEnvelopeDisplay::isTypeOf(className);
}

// Passes on 1.0 whatever the caller asks for. The qualified name bypasses any override in the
// direct base class.
void CMiniEnvelopeDisplay::setTimeZoom(float /*zoom*/) { Merra_NPointEnvelopeDisplay::setTimeZoom(1.0f); }

// Example for a state that is not running: points summing to 0.5, the last one 0.25, leave (1.0 -
// 0.5) / 0.25 = 2 last-point lengths free. A phase of 2.0 lies 1.0 past the point, so the marker
// stands at 1.0 / 2 = 0.5 of the free part. A last time of 0 is replaced by 1.0 to avoid dividing
// by zero.
void CMiniEnvelopeDisplay::markerOf(bool running, int32_t index, float phase, double totalTime, double lastTime,
                                    int32_t& markerIndex, float& markerPosition)
{
    if (running) {
        markerIndex = index;
        markerPosition = phase;
        return;
    }
    markerIndex = index + 1;
    const double last = lastTime == 0.0 ? 1.0 : lastTime;
    const auto free = float((1.0 - totalTime) / last);
    // No free part of the cycle (or no sensible one): the marker rests at the point.
    markerPosition = free != 0.0f && std::isfinite(free) ? (phase - 1.0f) / free : 0.0f;
}

void CMiniEnvelopeDisplay::onTimer(int32_t /*elapsedMs*/)
{
    libFX::CNPointEnvelope* shape = getEnvelope();
    if (!shape)
        return;
    // An edit holds the display lock while it changes the point list: skip this tick.
    if (!Core::Threads::try_lock(getDisplayLock()))
        return;
    libFX::NPointVoiceState* state = shape->getBuiltInState();
    int32_t index = -1;
    float phase = -1.0f;
    shape->getVoicePosition(state, &index, &phase);
    double total = 0.0;
    double last = 1.0;
    // The times add up as parts of a cycle of 1.0, which markerOf relies on. With no points, total
    // stays 0 and last 1, so the whole cycle counts as free.
    for (int32_t i = 0; i < shape->numPoints; ++i)
        if (const libFX::NPoint* point = shape->getPoint(i)) {
            total += point->timeMs;
            last = point->timeMs;
        }
    const bool running = state->active;
    Core::Threads::unlock(getDisplayLock());

    int32_t markerIndex = 0;
    float markerPosition = 0.0f;
    markerOf(running, index, phase, total, last, markerIndex, markerPosition);
    const bool moved = markerIndex != markerIndex_.load(std::memory_order_relaxed) ||
                       markerPosition != markerPosition_.load(std::memory_order_relaxed);
    markerIndex_.store(markerIndex, std::memory_order_relaxed);
    markerPosition_.store(markerPosition, std::memory_order_relaxed);
    // Raised after both stores, with release order, so the thread that takes the flag also sees
    // their values. An unmoved marker triggers no repaint.
    if (moved)
        markerMoved_.store(true, std::memory_order_release);
}

void CMiniEnvelopeDisplay::takeMarker()
{
    // The flag is cleared before the values are read. A tick that stores in between raises it
    // again, so a pair mixed from two ticks is replaced on the next pass.
    if (!markerMoved_.exchange(false, std::memory_order_acq_rel))
        return;
    setPlayPosition(markerIndex_.load(std::memory_order_relaxed), markerPosition_.load(std::memory_order_relaxed));
    setDirty(true);
}

CMessageResult CMiniEnvelopeDisplay::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::kOnEditorIdle)
        takeMarker();
    return CNPointEnvelopeDisplay::notify(sender, message);
}

void CMiniEnvelopeDisplay::draw(CDrawContext* context)
{
    // Must precede the base drawing, or this paint would show the previous marker.
    takeMarker();
    CNPointEnvelopeDisplay::draw(context);
}

int32_t CMiniEnvelopeDisplay::getPlayMarkerCount() { return Merra_NPointEnvelopeDisplay::getPlayMarkerCount(); }

void CMiniEnvelopeDisplay::getPlayMarker(int32_t marker, int32_t& index, float& fraction)
{
    Merra_NPointEnvelopeDisplay::getPlayMarker(marker, index, fraction);
}

void CMiniEnvelopeDisplay::drawGrid(CDrawContext* context, const CRect& rect)
{
    if (!context)
        return;
    // Without an effect the middle row of labels is used; other values are held to the table's
    // three rows.
    const int32_t scale = effect_ ? effect_->getScaleIndex() : 1;
    const int32_t s = scale < 0 ? 0 : (scale > 2 ? 2 : scale);
    const auto quarter = float((rect.right - rect.left) * 0.25);
    for (int32_t k = 1; k <= 3; ++k) {
        context->setLineWidth(0.5);
        context->setFrameColor(gridFrameColour);
        // Truncated to a whole pixel, then moved to its centre: left 10 and width 200 put the
        // first line at 60.5.
        const double x = double(int32_t(float(k) * quarter + float(rect.left))) + 0.5;
        context->drawLine(x, rect.top + 8.0, x, rect.bottom - 8.0);
        context->setFont(&kFontOswald, double(gridFontSize), gridFontFace);
        context->setFontColor(gridFontColour);
        const char* label = kMiniGridLabels[s][k - 1];
        context->drawString(label, CRect(x - 10.0, rect.top, x + 10.0, rect.top + 8.0), true, kCenterText);
        context->drawString(label, CRect(x - 10.0, rect.bottom - 8.0, x + 10.0, rect.bottom), true, kCenterText);
    }
}

void CMiniEnvelopeDisplay::drawLevelGrid(CDrawContext* context, const CRect& rect)
{
    if (!context)
        return;
    context->setFont(&kFontOswald, double(gridFontSize), gridFontFace);
    context->setFontColor(gridFontColour);
    context->setLineWidth(0.5);
    context->setFrameColor(gridFrameColour);
    const auto height = float(rect.bottom - rect.top);
    char text[16];
    for (float level : {0.0f, 0.75f, 0.5f, 0.25f}) {
        const float h = (1.0f - level) * height;
        // Level 0 gives h equal to the height, so it gets a label but no line on the bottom edge.
        if (h > 0.0f && h < height) {
            const double y = std::floor(rect.top + double(h)) + 0.5;
            context->drawLine(std::floor(rect.left + 5.0) + 0.5, y, std::floor(rect.right - 1.0) + 0.5, y);
        }
        // The 8-pixel label sits directly above its line. In a 20-pixel-high view 75% has h = 5,
        // which would start 3 pixels above the view, so it is held at the top edge.
        double top = rect.top + double(h) - 8.0;
        if (top < rect.top)
            top = rect.top;
        std::snprintf(text, sizeof text, "%i%%", int32_t(level * 100.0f));
        context->drawString(text, CRect(rect.left + 3.0, top, rect.left + 43.0, top + 8.0), true, kLeftText);
    }
}

}  // namespace Merra
