/*
 * Draws one oscillator's sample with its table blocks, markers, volume envelope and play trail,
 * and lets the mouse edit them. refreshFromOscillator gathers the source, parameters and
 * modulation targets; draw then turns times into pixels through the left edge, display rectangle
 * and table area, and stores the handle and label positions that the hit tests read. Mouse edits
 * go to the host parameters or to the table processor. A timer copies the newest voice's position
 * for the next paint. State shared with the timer is changed under the frame lock in
 * selectOscillator and refreshFromOscillator.
 */
#include "source/editor/EditorDrawing.h"
#include "source/editor/resampler/CWavetableSampleZoomView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "CORE/Lock.h"
#include "CORE/PathUtils.h"
#include "Controls/Merra_CDragContainer.h"
#include "Controls/Merra_HostRegionDrag.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CGraphicsPath.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CViewContainer.h"
#include "lib/Merra_DrawingHelpers.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/ViewParameters.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/DisplayReadouts.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRelaxed.h"

namespace Merra {

namespace {

constexpr int32_t kEditorOrigin = 4;
constexpr int32_t kCursorDefault = 0;
constexpr int32_t kCursorTime = 2;
// One wheel step scales the visible fraction of the sample by this, or by its inverse: from 0.5 to
// 0.45 zooming in, or to about 0.556 zooming out.
constexpr float kZoomFactor = 0.9f;
constexpr double kHandleHalf = 4.0;
// Half the side of a handle's modulation drop zone: 12 by 12 pixels, wider than the 8 by 8 square
// that kHandleHalf gives the mouse.
constexpr double kZoneHalf = 6.0;
constexpr const char* kDropExtensions = "wav|aif|aiff|table";
constexpr const char* kUndoText = "Resampler Sample dropped";

constexpr uint32_t fourCC(const char (&code)[5])
{
    // The first character lands in the highest byte, so "VoSl" becomes 0x566F536C. The casts to
    // uint8_t keep a character above 127 from extending its sign into the other bytes.
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// The four handles' targets, in the zone order start level, start time, end time, end level.
constexpr uint32_t kTargetCodes[4] = {fourCC("VoSl"), fourCC("VoSt"), fourCC("VoEt"), fourCC("VoEl")};

CColor withAlpha(CColor colour, int32_t alpha)
{
    colour.alpha = uint8_t(std::clamp(alpha, 0, 255));
    return colour;
}

CColor skinColour(CColor CSkinFile::*member)
{
    CSkinFile* skin = getSkinFile();
    return skin ? skin->*member : CColor(255, 255, 255, 255);
}

// A modulated envelope value: relative amount m scales towards 1 (m > 0) or 0, then the
// additive amount a; 0..1.
float modulate(float v, float m, float a)
{
    // With v = 0.4, m = 0.5 goes half of the way to 1 and gives 0.7, while m = -0.5 gives 0.2. The
    // clamp matters for the additive part, which can push the sum past either end.
    const float scaled = m > 0.0f ? v + (1.0f - v) * m : v + v * m;
    return std::clamp(scaled + a, 0.0f, 1.0f);
}

bool inside(const CPoint& p, double left, double top, double right, double bottom)
{
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
}

bool sameCurve(double a, double b) { return a == b; }

CFrame* frameOf(CViewContainer* parent)
{
    if (auto* frame = dynamic_cast<CFrame*>(parent))
        return frame;
    return parent ? parent->getFrame() : nullptr;
}

}  // namespace

CWavetableSampleZoomView::CWavetableSampleZoomView(const CRect& size, CViewContainer* parent, CQuorvel* core)
    : CModResponderViewTemplate(size, frameOf(parent)), core_(core)
{
    voiceReader_ = core_ ? core_->getDisplayReadouts().watchOscillator(osc()) : ReadoutReader();
    // A zoom of 1 shows the whole sample and smaller values show that fraction of it. Zoom and
    // scroll are kept per oscillator, so switching back finds the earlier section again.
    zoom_.fill(1.0f);
    scroll_.fill(0.0f);
    renderer_ = std::make_unique<CSampleRenderer>();
    curveDragger_.init(CValueDragger::kVertical);
    // Finished timers make drawTrail pass over these entries until they have been written.
    for (TrailEntry& entry : trail_)
        entry.timer.finish();
    if (CSkinFile* skin = getSkinFile()) {
        scopeColor = skin->getColor("editor.resampler.wavetable_overlay.display.scope_color");
        tableGridColor = skin->getColor("editor.resampler.wavetable_overlay.display.table_grid_color");
        envelopeFillColor = skin->getColor("editor.resampler.wavetable_overlay.display.envelope_fill_color");
        envelopeLineColor = skin->getColor("editor.resampler.wavetable_overlay.display.envelope_line_color");
    }
    updateDisplayRect();
    registerTimer(this, kRefreshMs, false);
    // Remembers the registration so that the editor's closing, removed() and the destructor do not
    // unregister the same timer twice.
    timerRegistered_ = true;
}

// The copy gets a renderer of its own, while the core, the parameters and the scrollbar are the
// same objects as the other view's. The source buffer is shared through its shared_ptr and stays
// alive as long as either view holds it.
CWavetableSampleZoomView::CWavetableSampleZoomView(const CWavetableSampleZoomView& other)
    : CModResponderViewTemplate(other),
      CTimerObject(),
      CControlListener(),
      scopeColor(other.scopeColor),
      tableGridColor(other.tableGridColor),
      envelopeFillColor(other.envelopeFillColor),
      envelopeLineColor(other.envelopeLineColor),
      core_(other.core_),
      voiceReader_(other.voiceReader_),
      oscIndex_(other.oscIndex_),
      previousOscIndex_(other.previousOscIndex_),
      renderer_(std::make_unique<CSampleRenderer>(*other.renderer_)),
      shownSource_(other.shownSource_),
      scrollbar_(other.scrollbar_),
      zoom_(other.zoom_),
      scroll_(other.scroll_),
      sourceFrames_(other.sourceFrames_),
      sampleLengthMs_(other.sampleLengthMs_),
      leftEdgeMs_(other.leftEdgeMs_),
      displayRect_(other.displayRect_),
      tableArea_(other.tableArea_),
      positionParameter_(other.positionParameter_),
      numWavesParameter_(other.numWavesParameter_),
      startParameter_(other.startParameter_),
      endParameter_(other.endParameter_),
      tablePosition_(other.tablePosition_),
      numWaves_(other.numWaves_),
      sampleMode_(other.sampleMode_),
      endMarkerShown_(other.endMarkerShown_),
      shownCurve_{other.shownCurve_[0], other.shownCurve_[1]},
      curveDragger_(other.curveDragger_),
      playPosition_(other.playPosition_),
      lastNewestVoice_(other.lastNewestVoice_),
      trail_(other.trail_),
      trailWrite_(other.trailWrite_),
      targets_(other.targets_)
{
    markerTime_[0] = other.markerTime_[0];
    markerTime_[1] = other.markerTime_[1];
    for (int i = 0; i < 4; ++i)
        handle_[i] = other.handle_[i];
    listen(true);
}

CWavetableSampleZoomView::~CWavetableSampleZoomView()
{
    if (timerRegistered_)
        unregisterTimer(this);
    listen(false);
}

// ---- the oscillator -----------------------------------------------------------------------------

COscillator* CWavetableSampleZoomView::oscillator() const { return core_ ? core_->getOscillator(osc()) : nullptr; }

// Null without a core, an oscillator or a processor, so callers have to test it before use. The
// pointer is borrowed from the oscillator.
CWaveTableProcessor* CWavetableSampleZoomView::processor() const
{
    COscillator* o = oscillator();
    return o ? o->tableProcessor.get() : nullptr;
}

bool CWavetableSampleZoomView::hasSourceData() const
{
    return shownSource_ != nullptr && sourceFrames_ > 0;
}

void CWavetableSampleZoomView::listen(bool on)
{
    // Works on the pointers as they stand at the call. They must therefore be unfollowed before
    // they are replaced, or the view would stay registered with the old oscillator's parameters.
    followParameters(*this, {listenedPosition_, listenedNumWaves_, startParameter_, endParameter_}, on);
}

void CWavetableSampleZoomView::selectOscillator(int32_t index)
{
    // The tick reads the index under the frame lock.
    CFrameLock lock(getFrame());
    // This is the first half of a switch; refreshFromOscillator has to follow to fetch the source.
    // positionParameter_ moves on at once, but listenedPosition_ keeps the old oscillator's
    // parameter, because the refresh still needs that pointer to stop listening to it.
    previousOscIndex_ = oscIndex_;
    oscIndex_ = std::clamp(index, 0, kOscillators - 1);
    voiceReader_ = core_ ? core_->getDisplayReadouts().watchOscillator(oscIndex_) : ReadoutReader();
    positionParameter_ = core_ ? core_->getModuleParameter(kParamKindOscillator, oscIndex_, kPositionIndex) : nullptr;
}

void CWavetableSampleZoomView::refreshFromOscillator()
{
    CFrameLock lock(getFrame());
    // Stops following the old parameters before the pointers below are overwritten.
    listen(false);
    const auto parameterOf = [this](int32_t number) {
        return core_ ? core_->getModuleParameter(kParamKindOscillator, oscIndex_, number) : nullptr;
    };
    startParameter_ = parameterOf(kStartIndex);
    endParameter_ = parameterOf(kEndIndex);
    numWavesParameter_ = parameterOf(kNumWavesIndex);
    listenedPosition_ = parameterOf(kPositionIndex);
    listenedNumWaves_ = numWavesParameter_;
    listen(true);

    CWaveTableProcessor* p = processor();
    std::shared_ptr<float[]> source;
    int32_t frames = 0;
    if (p) {
        // Buffer and frame count are read under the processor's lock so that they belong together.
        // The shared_ptr copy keeps the buffer alive once the lock is gone, even if the processor
        // replaces its own.
        Core::Threads::ScopedLock guard(&p->lock);
        source = p->reverse ? p->reversedData : p->tableData;
        frames = source ? std::max(p->sampleCount, 0) : 0;
    }
    shownSource_ = source;
    sourceFrames_ = frames;
    sampleLengthMs_ = float(frames) / kFramesPerMs;
    // The renderer is handed a bare pointer, so shownSource_ has to hold the buffer for as long as
    // the renderer may draw from it.
    renderer_->setWaveData(source.get(), frames, 0);
    sampleMode_ = p && p->getTableKind() == 1;
    // The end parameter takes part in the block layout in the subdivide mode alone, so its marker
    // is shown in that mode and no other.
    endMarkerShown_ = sampleMode_ && p->incrementMode == CWaveTableProcessor::kSubdivide;
    // Runs after the length and the sample mode are set, because the marker times are computed
    // from both. The parameters' current values are pulled in here instead of waiting for their
    // next change.
    for (Ostra::IPluginParameter* parameter : {startParameter_, endParameter_, numWavesParameter_})
        if (parameter)
            updateFromParameter(parameter);
    if (positionParameter_)
        tablePosition_ = float(positionParameter_->getNormalized());

    CModHandler* handler = core_ ? core_->getModHandler() : nullptr;
    // Fills the targets in zone order, the order in which computeHandles returns its points, so
    // that placeZones can pair the two by index. A target that is not found stays null and is
    // skipped there.
    for (size_t i = 0; i < targets_.size(); ++i)
        targets_[i] = handler ? handler->findTarget(kParamKindOscillator, oscIndex_, int32_t(kTargetCodes[i])) : nullptr;
    setModHandler(handler);
    // The targets start with the whole view as their rectangle; placeZones narrows them to the
    // handles once there is a processor to read the envelope from.
    setModTarget(targets_[0], getViewSize());
    for (size_t i = 1; i < targets_.size(); ++i)
        addModTarget(targets_[i], getViewSize());
    updateDisplayRect();
    // The table area is built from the display rectangle and the handles from the table area, so
    // these steps keep this order.
    computeTableArea();
    if (p) {
        CPoint points[4];
        double startCurve = 0.0, endCurve = 0.0;
        computeHandles(p->env, points, startCurve, endCurve);
        placeZones(points);
    }
    updateLeftEdge();
    if (scrollbar_) {
        // The bar scrolls a virtual width that grows as the view zooms in: a bar 400 wide at a
        // zoom of 0.25 gets a scroll size of 1600, of which a quarter is visible.
        const double w = scrollbar_->getViewSize().getWidth();
        const double z = zoom_[size_t(osc())];
        scrollbar_->setScrollSize(CRect(0, 0, w / z, w / z));
        scrollbar_->setValue(scroll_[size_t(osc())]);
    }
    setDirty(true);
}

void CWavetableSampleZoomView::setScrollbar(CScrollViewScrollbar* bar)
{
    scrollbar_ = bar;
    if (bar)
        bar->setListener(this);
}

void CWavetableSampleZoomView::setNumWaves(int32_t n) { numWaves_ = std::clamp(n, 0, kMaxWaves); }

void CWavetableSampleZoomView::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (!parameter)
        return;
    const auto value = float(parameter->getNormalized());
    if (parameter == startParameter_) {
        // The normalised start is scaled to milliseconds of the source: 0.25 of a 200 ms sample
        // puts the marker at 50 ms. Outside the sample mode the time is held at 0 and no marker is
        // drawn.
        markerTime_[0] = sampleMode_ ? value * sampleLengthMs_ : 0.0f;
    } else if (parameter == endParameter_) {
        markerTime_[1] = sampleMode_ ? std::clamp(value, 0.0f, 1.0f) * sampleLengthMs_ : 0.0f;
    } else if (parameter == listenedPosition_ || parameter == positionParameter_) {
        tablePosition_ = value;
    } else if (parameter == numWavesParameter_) {
        CWaveTableProcessor* p = processor();
        // The processor translates the normalised value into a number of tables; without one the
        // count is 0, which leaves the block layout empty.
        setNumWaves(p ? p->positionToTableIndex(value) : 0);
    }
    if (isVisibleInHierarchy())
        setDirty(true);
}

CMessageResult CWavetableSampleZoomView::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::BeginSetPreset) {
        // The renderer is put on hold for the length of a preset change and its sample pack is
        // taken away. The frame lock keeps a tick from running in between.
        CFrameLock lock(getFrame());
        renderer_->setSamplePack(nullptr);
        renderer_->setHold(true);
    } else if (message == Notify::EndSetPreset) {
        CFrameLock lock(getFrame());
        renderer_->setHold(false);
    } else if (message == Notify::HostTempoChanged) {
        if (isVisibleInHierarchy())
            setDirty(true);
    } else if (message == Notify::OscSampleChanged || message == Notify::PresetChanged) {
        // A new sample or preset can change the buffer, the kind, the length and the mode
        // together, so the whole state is fetched again instead of being patched.
        refreshFromOscillator();
        if (isVisibleInHierarchy())
            setDirty(true);
        if (numWavesParameter_)
            updateFromParameter(numWavesParameter_);
    } else if (message == Notify::EditorWillBeClosed && timerRegistered_) {
        // The ticks stop before the teardown takes the frame away.
        unregisterTimer(this);
        timerRegistered_ = false;
    }
    return CView::notify(sender, message);
}

// ---- geometry ------------------------------------------------------------------------------------

void CWavetableSampleZoomView::updateDisplayRect()
{
    const CRect& r = getViewSize();
    displayRect_ = CRect(r.left + 4, r.top + 4, r.right - 5, r.bottom - 4);
}

void CWavetableSampleZoomView::updateLeftEdge()
{
    // Scroll 0..1 runs over the hidden part of the sample: with 250 of 1000 ms visible, a scroll
    // of 0.5 gives a left edge of 375 ms. When everything is visible the edge is 0 whatever the
    // scroll.
    leftEdgeMs_ = (sampleLengthMs_ - visibleLength()) * scroll_[size_t(osc())];
}

double CWavetableSampleZoomView::xOfTime(double ms) const
{
    const double visible = visibleLength();
    if (sampleLengthMs_ <= 0.0f || visible <= 0.0)
        return displayRect_.left;
    // With the left edge at 375 ms, 250 ms visible and a display 400 wide, 500 ms lies 200 pixels
    // from the left. Times outside the visible part give positions outside the display, so callers
    // have to clip or skip them.
    return displayRect_.left + displayRect_.getWidth() * (ms - leftEdgeMs_) / visible;
}

double CWavetableSampleZoomView::timeAtX(double x) const
{
    const double w = displayRect_.getWidth();
    // The inverse of xOfTime; a display without width gives the left edge instead of dividing by
    // zero.
    return w > 0 ? leftEdgeMs_ + (x - displayRect_.left) / w * visibleLength() : leftEdgeMs_;
}

CWavetableSampleZoomView::BlockLayout CWavetableSampleZoomView::blockLayout() const
{
    BlockLayout layout;
    CWaveTableProcessor* p = processor();
    // Returns the layout as constructed when there is nothing to lay out; blockSpan and drawBlocks
    // rely on its n to refuse work in that case.
    if (!p || sourceFrames_ < 1 || numWaves_ <= 0)
        return layout;
    const int32_t n = std::min(numWaves_, kMaxWaves);
    const double frames = sourceFrames_;
    const double start = startParameter_ ? startParameter_->getNormalized() : 0.0;
    const double end = endParameter_ ? endParameter_->getNormalized() : 1.0;
    layout.n = n;
    // Positions are whole source frames in 64 bits, so multiplying an index by the step does not
    // overflow 32 bits on a long source.
    layout.s0 = int64_t(std::floor(start * frames));
    const auto s1 = int64_t(std::floor(end * frames));
    layout.window = int64_t(std::floor(double(p->getWaveSize()) * double(p->step)));
    if (p->incrementMode == CWaveTableProcessor::kSubdivide) {
        // Spreads the blocks so that the last one ends at the end marker. Start 1000, end 9000, a
        // window of 2000 and 4 blocks leave room for 6000, a step of 2000, and a last block from
        // 7000 to 9000. The division drops the remainder, so that block may end a few frames
        // early. A single block has no gap to divide by.
        const int64_t room = s1 - layout.window - layout.s0;
        layout.step = n >= 2 ? room / (n - 1) : room;
    } else {
        // An increment of m moves on by m + 1 windows, which leaves m windows unread between
        // neighbouring blocks. The end parameter has no influence here.
        layout.step = int64_t(p->incrementMode + 1) * layout.window;
    }
    return layout;
}

bool CWavetableSampleZoomView::blockSpan(int32_t i, double& left, double& right) const
{
    const BlockLayout layout = blockLayout();
    // On false, left and right are left untouched. The layout is computed anew on each call from
    // the parameters' present values, so a block's span follows a marker being dragged.
    if (i < 0 || i >= layout.n)
        return false;
    const double first = double(layout.s0 + int64_t(i) * layout.step);
    left = xOfTime(first / kFramesPerMs);
    right = xOfTime((first + double(layout.window)) / kFramesPerMs);
    return true;
}

void CWavetableSampleZoomView::computeTableArea()
{
    double l0 = 0, r0 = 0, l1 = 0, r1 = 0;
    // The area reaches from the first block's left edge to the last block's right edge and may
    // extend beyond the display when zoomed in. An empty rectangle stands for no tables; the
    // drawing and mouse code test its width before using it.
    if (numWaves_ <= 0 || !blockSpan(0, l0, r0) || !blockSpan(numWaves_ - 1, l1, r1)) {
        tableArea_ = CRect();
        return;
    }
    tableArea_ = CRect(l0, displayRect_.top + 1, r1, displayRect_.bottom);
}

void CWavetableSampleZoomView::computeHandles(const float* v, CPoint* p, double& startCurve, double& endCurve) const
{
    using P = CWaveTableProcessor;
    const CRect& a = tableArea_;
    const double w = a.getWidth();
    // Two pixels are held back, so a level of 1 lies 2 below the area's top and a level of 0 lies
    // on its bottom.
    const double h = a.getHeight() - 2.0;
    p[0] = CPoint(a.left, a.bottom - v[P::kEnvStartLevel] * h);
    p[1] = CPoint(a.left + v[P::kEnvStartTime] * w, a.top);
    p[2] = CPoint(a.left + v[P::kEnvEndTime] * w, a.top);
    p[3] = CPoint(a.right, a.bottom - v[P::kEnvEndLevel] * h);
    // The start curve changes sign on its way to the display: a stored 5 is returned as -5, while
    // the end curve keeps its sign. shownCurve_ holds these display values, not the processor's.
    startCurve = -double(v[P::kEnvStartCurve]);
    endCurve = double(v[P::kEnvEndCurve]);
}

void CWavetableSampleZoomView::placeZones(const CPoint* points)
{
    // Zone order: start level P0, start time P1, end time P2, end level P3.
    for (size_t i = 0; i < targets_.size(); ++i)
        if (targets_[i])
            setModTargetRect(targets_[i], CRect(points[i].x - kZoneHalf, points[i].y - kZoneHalf,
                                                points[i].x + kZoneHalf, points[i].y + kZoneHalf));
}

// ---- drawing -------------------------------------------------------------------------------------

void CWavetableSampleZoomView::draw(CDrawContext* context)
{
    // The rectangle and the left edge are brought up to date before anything is placed, since the
    // view may have been resized or zoomed since the last paint.
    updateDisplayRect();
    const CRect& size = getViewSize();
    // A source shorter than one millisecond is treated like none: the drop hint replaces the
    // display, and the trail count and dot position are reset.
    if (sampleLengthMs_ < 1.0f) {
        drawDropSampleHint(context, size, skinColour(&CSkinFile::kDisplayColor4));
        trailDrawn_ = 0;
        playDotX_ = -1.0;
        // Nothing to modulate without a source.
        setEnabled(hasSourceData());
        setDirty(false);
        return;
    }
    updateLeftEdge();
    // The envelope's outline runs past the display to hide its closing edges.
    const CRect keptClip = context->getClipRectLocal();
    // Intersecting with the caller's clip keeps the drawing inside both the view and the region
    // being updated. The old clip is put back before the drop highlight is drawn.
    CRect clip = size;
    clip.bound(keptClip);
    context->setClipRect(clip);
    renderer_->setFrameColor(scopeColor);
    renderer_->setFillColor(scopeColor);
    renderer_->setLineWidth(0.5f);
    renderer_->draw(context, displayRect_, leftEdgeMs_, visibleLength(), 0.0f);

    if (sampleMode_) {
        drawMarker(context, markerTime_[0] - leftEdgeMs_, kStartMarker);
        if (endMarkerShown_)
            drawMarker(context, markerTime_[1] - leftEdgeMs_, kEndMarker);
    }
    // Recomputed on every paint with a source, because zoom, scroll and parameters move the
    // blocks; the envelope, the position line and the mouse code work in this area.
    computeTableArea();
    trailDrawn_ = 0;
    playDotX_ = -1.0;
    if (sourceFrames_ >= 1)
        drawBlocks(context);
    if (hasSourceData()) {
        setEnabled(true);
        drawEnvelope(context);
    } else {
        setEnabled(false);
    }
    drawHoveredLabel(context);
    // The position line appears during a position drag only and spans the table area, not the
    // display: 0 is its left edge and 1 its right.
    if (positionDrag_ && positionParameter_ && tableArea_.getWidth() > 0) {
        const double x = tableArea_.left + positionParameter_->getNormalized() * tableArea_.getWidth();
        context->setLineWidth(5.0);
        context->setFrameColor(envelopeLineColor);
        context->drawLine(x, tableArea_.top, x, tableArea_.bottom);
    }
    context->setClipRect(keptClip);
    setDirty(false);
    drawModDropHighlight(context, *this);
}

void CWavetableSampleZoomView::drawMarker(CDrawContext* context, float offsetMs, int32_t marker)
{
    const double visible = visibleLength();
    const double w = displayRect_.getWidth();
    // Rounding down and adding a half puts the one pixel line on a pixel's centre, which keeps it
    // sharp.
    const double x = std::floor(displayRect_.left + (visible > 0 ? w * offsetMs / visible : 0.0)) + 0.5;
    context->setLineWidth(1.0);
    context->setFrameColor(CColor(255, 255, 255, 255));
    context->drawLine(x, displayRect_.top - 10, x, displayRect_.bottom);

    const CColor colour = marker == kStartMarker ? CColor(0, 255, 0, 255) : CColor(0, 255, 255, 255);
    context->setFillColor(colour);
    context->setFrameColor(colour);
    const double middle = displayRect_.top + displayRect_.getHeight() / 2.0;
    CPoint triangle[3];
    if (marker == kStartMarker) {
        triangle[0] = CPoint(x, middle - 4);
        triangle[1] = CPoint(x, middle + 4);
        triangle[2] = CPoint(x + 8, middle);
    } else {
        triangle[0] = CPoint(x, middle - 4);
        triangle[1] = CPoint(x, middle + 4);
        triangle[2] = CPoint(x - 8, middle);
    }
    context->drawPolygon(triangle, 3, kDrawFilled, true, false);

    const char* text = marker == kStartMarker ? "START" : "END";
    context->setFont(&standardFont, 9.0, 0);
    const double textWidth = context->getStringWidth(text);
    const double left = marker == kStartMarker ? x + 9 : x - 29;
    CRect box(left, displayRect_.top, left + textWidth + 5, displayRect_.top + 12);
    const CRect& view = getViewSize();
    // A marker scrolled out of the display gets both sides clamped to the same edge. Its label box
    // then has no width, and hitMarker refuses a box without width, so an unseen label cannot be
    // grabbed.
    box.left = std::clamp(box.left, displayRect_.left, displayRect_.right);
    box.right = std::clamp(box.right, displayRect_.left, displayRect_.right);
    box.top = std::clamp(box.top, view.top, view.bottom);
    box.bottom = std::clamp(box.bottom, view.top, view.bottom);
    // Kept for hitMarker: entry 0 is the start label and 1 the end label, as in markerTime_.
    labelRect_[marker == kEndMarker ? 1 : 0] = box;
    const CRect snapped(std::floor(box.left) + 0.5, std::floor(box.top) + 0.5, std::floor(box.right) + 0.5,
                        std::floor(box.bottom) + 0.5);
    context->setFontColor(skinColour(&CSkinFile::kDisplayTextColorDARK));
    context->drawString(text, snapped, true, kCenterText);
}

void CWavetableSampleZoomView::drawBlocks(CDrawContext* context)
{
    const BlockLayout layout = blockLayout();
    const int32_t n = layout.n;
    if (n <= 0)
        return;
    // The position falls between two tables, and f is the share of the upper one. With 4 tables,
    // 0.5 gives p = 1.5, so k = 1 and f = 0.5. At position 1 k is the last table and f is 0, so no
    // block past the end is needed.
    const double p = double(tablePosition_) * double(n - 1);
    const auto k = int32_t(std::floor(p));
    const double f = p - k;
    const CRect& view = getViewSize();
    context->setLineWidth(0.5);
    for (int32_t i = 0; i < n; ++i) {
        double left = 0, right = 0;
        blockSpan(i, left, right);
        // Blocks outside the display are skipped, with a pixel of margin for their outlines.
        if (right < displayRect_.left - 1 || left > displayRect_.right + 1)
            continue;
        // The weight brightens the two tables being mixed. In the example above both get 0.25 and
        // a fill alpha of 33, against 15 for the others; a table hit exactly gets 0.5 and 52.
        const double c = i == k ? (1.0 - f) / 2.0 : i == k + 1 ? f / 2.0 : 0.0;
        context->setFrameColor(withAlpha(tableGridColor, int32_t(std::floor((70.0 * c + 30.0) / 2.0))));
        context->setFillColor(withAlpha(tableGridColor, int32_t(std::floor((150.0 * c + 30.0) / 2.0))));
        context->drawRect(CRect(left, view.top + 2, right, view.bottom - 1), kDrawFilledAndStroked);
    }
    // A negative play position means that no voice sounds, and then there is no dot.
    if (playPosition_ >= 0.0f) {
        const double q = double(n - 1) * double(playPosition_);
        const auto j = int32_t(std::floor(q));
        double left = 0, right = 0;
        if (blockSpan(std::min(j, n - 1), left, right)) {
            // A whole table position sits in the middle of its block. With q = 1.5 the dot reaches
            // the right edge of block 1, and towards q = 2 it runs on to the middle of block 2
            // when the blocks touch.
            const double x = left + (right - left) * ((q - j) + 0.5);
            const double y = view.top + view.getHeight() / 2.0;
            context->setFillColor(CColor(255, 0, 0, 255));
            context->drawEllipse(CRect(x - 3, y - 3, x + 3, y + 3), kDrawFilled);
            playDotX_ = x;
        }
    }
    drawTrail(context, layout);
}

void CWavetableSampleZoomView::drawTrail(CDrawContext* context, const BlockLayout& layout)
{
    // The trail is a ring: the write index moves on by one and overwrites the oldest entry.
    // Entries are added per paint, not per timer tick, so their number depends on how often the
    // view is drawn.
    trailWrite_ = (trailWrite_ + 1) % kTrailLength;
    TrailEntry& newest = trail_[size_t(trailWrite_)];
    newest.position = playPosition_;
    newest.live = true;
    newest.timer.duration = kTrailMs;
    newest.timer.start();
    context->setLineWidth(4.0);
    // After a new voice or a position reset the old points belong to another movement. Marking
    // them dead, the one just written included, keeps a line from being drawn between the two.
    if (trailReset_) {
        for (TrailEntry& entry : trail_) {
            entry.timer.finish();
            entry.live = false;
            entry.position = playPosition_;
        }
        trailReset_ = false;
        return;
    }
    const int32_t n = layout.n;
    const double y = getViewSize().top + getViewSize().getHeight() / 2.0;
    bool havePrevious = false;
    CPoint previous;
    for (int32_t step = 1; step <= kTrailLength; ++step) {
        // Starting one past the write index walks from the oldest entry to the newest, which joins
        // the points in the order they were played.
        TrailEntry& entry = trail_[size_t((trailWrite_ + step) % kTrailLength)];
        const float progress = entry.timer.getProgress();
        // Skipped entries leave the previous point in place, so the line bridges them.
        if (!entry.live || entry.timer.isFinished() || entry.position < 0.0f)
            continue;
        const double q = double(n - 1) * double(entry.position);
        const auto j = int32_t(std::floor(q));
        double left = 0, right = 0;
        if (j < 0 || !blockSpan(std::min(j, n - 1), left, right))
            continue;
        const CPoint point(left + (right - left) * ((q - j) + 0.5), y);
        ++trailDrawn_;
        if (havePrevious) {
            // The line fades with the age of its newer point: alpha 76 when fresh, 38 halfway
            // through the timer.
            const auto alpha = int32_t(std::floor((255.0 - 255.0 * progress) * 0.3));
            context->setFrameColor(CColor(255, 0, 0, uint8_t(std::clamp(alpha, 0, 255))));
            context->drawLine(previous.x, previous.y, point.x, point.y);
        }
        previous = point;
        havePrevious = true;
    }
}

void CWavetableSampleZoomView::drawEnvelopePath(CDrawContext* context, const CPoint* p, double startCurve,
                                                double endCurve, bool main)
{
    const CRect& view = getViewSize();
    CGraphicsPath path(context, true);
    path.moveToPoint(p[0]);
    path.curveTo(p[1], float(startCurve), 3);
    path.lineToPoint(p[2]);
    path.curveTo(p[3], float(endCurve), 3);
    if (main) {
        // These corners lie 10 pixels outside the display rectangle and so outside the view, where
        // draw's clip cuts them off. The fill needs a closed shape, but its side and bottom edges
        // are not to be seen.
        path.lineTo(float(displayRect_.right + 10), float(p[3].y));
        path.lineTo(float(displayRect_.right + 10), float(displayRect_.bottom + 10));
        path.lineTo(float(displayRect_.left - 10), float(displayRect_.bottom + 10));
        path.lineTo(float(displayRect_.left - 10), float(p[0].y));
        path.fillGradientRect(CPoint(view.left, view.top), CPoint(view.left, view.bottom),
                              withAlpha(envelopeFillColor, 80), withAlpha(envelopeFillColor, 10), 1.0f);
        path.setLineWidth(2.0f);
        path.setColor(envelopeLineColor);
        path.drawPath(2, true, false);
    } else {
        // The modulated outline is left open and unfilled, a thin line that does not cover the
        // envelope drawn after it.
        path.setLineWidth(0.5f);
        path.setColor(envelopeLineColor);
        path.drawPath(0, false, false);
    }
}

void CWavetableSampleZoomView::drawEnvelope(CDrawContext* context)
{
    CWaveTableProcessor* p = processor();
    if (!p || tableArea_.getWidth() <= 0)
        return;
    using P = CWaveTableProcessor;
    float values[P::kNumEnvValues];
    // Works on one copy of the values, so that the thin outline, the main outline and the handles
    // in this paint come from the same numbers.
    std::copy(std::begin(p->env), std::end(p->env), values);

    // The modulated outline, from the processor's relative and additive amounts.
    float largestRelative = 0.0f, largestAdditive = 0.0f;
    float modulated[P::kNumEnvValues];
    for (int32_t i = 0; i < P::kNumEnvValues; ++i) {
        const float m = p->envModA[i], a = p->envModB[i];
        largestRelative = std::max(largestRelative, std::fabs(m));
        largestAdditive = std::max(largestAdditive, std::fabs(a));
        const bool curve = i == P::kEnvStartCurve || i == P::kEnvEndCurve;
        // Curves run from -20 to 20 and are brought to 0..1 for modulate, then back again. A curve
        // of 10 becomes 0.75; a relative amount of 0.5 raises that to 0.875, which is a curve of
        // 15.
        const float unit = curve ? (values[i] + 20.0f) / 40.0f : values[i];
        const float out = modulate(unit, m, a);
        modulated[i] = curve ? 40.0f * out - 20.0f : out;
    }
    // Amounts this small count as no modulation, and the second outline is left out because it
    // would lie on the main one.
    drewModulated_ = largestRelative > 0.00001f || largestAdditive > 0.00001f;
    if (drewModulated_) {
        // Modulation can move the start time past the end time; the end is pushed along so that
        // the outline does not run backwards.
        modulated[P::kEnvEndTime] = std::max(modulated[P::kEnvStartTime], modulated[P::kEnvEndTime]);
        CPoint points[4];
        double startCurve = 0.0, endCurve = 0.0;
        computeHandles(modulated, points, startCurve, endCurve);
        drawEnvelopePath(context, points, startCurve, endCurve, false);
    }

    CPoint points[4];
    double startCurve = 0.0, endCurve = 0.0;
    computeHandles(values, points, startCurve, endCurve);
    drawEnvelopePath(context, points, startCurve, endCurve, true);
    // The drop zones are set again only when a handle or curve has moved since the last paint, or
    // when this paint is the first to place them.
    bool changed = !zonesPlaced_ || !sameCurve(startCurve, shownCurve_[0]) || !sameCurve(endCurve, shownCurve_[1]);
    for (int i = 0; i < 4; ++i)
        changed = changed || points[i].x != handle_[i].x || points[i].y != handle_[i].y;
    for (int i = 0; i < 4; ++i)
        handle_[i] = points[i];
    shownCurve_[0] = startCurve;
    shownCurve_[1] = endCurve;
    if (changed) {
        placeZones(points);
        zonesPlaced_ = true;
    }

    // A handle being dragged stays highlighted even when the pointer has moved over another one.
    const int32_t active = dragMode_ != kNoHandle ? dragMode_ : hoveredHandle_;
    const CColor bright = envelopeLineColor.scaled(1.5f);
    if (active == kStartCurve || active == kEndCurve) {
        context->setLineWidth(2.5);
        context->setFrameColor(bright);
        if (active == kStartCurve)
            drawBentCurve(context, points[0], points[1], startCurve);
        else
            drawBentCurve(context, points[2], points[3], endCurve);
    }
    // The four handle numbers run from 1 to 4 in the order of the points, hence the index h - 1. A
    // new handle constant must not break that run.
    for (int32_t h = kStartLevel; h <= kEndLevel; ++h) {
        const CPoint& c = points[h - 1];
        context->setFillColor(h == active ? bright : withAlpha(envelopeLineColor, 255));
        context->drawEllipse(CRect(c.x - 4, c.y - 4, c.x + 4, c.y + 4), kDrawFilled);
    }
}

void CWavetableSampleZoomView::drawHoveredLabel(CDrawContext* context)
{
    if (hoveredMarker_ == kNoMarker || !sampleMode_)
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%.2fms", double(std::max(markerTime_[hoveredMarker_ == kEndMarker ? 1 : 0], 0.0f)));
    context->setFont(&standardFont, 9.0, 0);
    const double width = std::floor(context->getStringWidth(text) + 5.0);
    const double visible = visibleLength();
    const double offset = markerTime_[hoveredMarker_ == kEndMarker ? 1 : 0] - leftEdgeMs_;
    const double line =
        std::floor(displayRect_.left + (visible > 0 ? displayRect_.getWidth() * offset / visible : 0.0)) + 0.5;
    // Right of the line; left of it where the box would leave the display.
    double left = line + 4.0;
    // With the display ending at 400, a line at 380.5 and a box 40 wide, the right side would
    // reach 426.5, so the label moves to 336.5. The step after this keeps it from leaving the
    // display on the left.
    if (left + width + 2.0 > displayRect_.right)
        left = line - 4.0 - width;
    left = std::max(left, displayRect_.left + 2.0);
    const double top = displayRect_.top + displayRect_.getHeight() / 2.0;
    const CRect box(std::floor(left - 2.0) + 0.5, std::floor(top) + 0.5, std::floor(left + width + 2.0) + 0.5,
                    std::floor(top + 12.0) + 0.5);
    context->setFillColor(CColor(0, 0, 0, 200));
    context->setLineWidth(0.5);
    context->setFrameColor(envelopeLineColor);
    context->drawRoundRect(box, 2.0f, kDrawFilledAndStroked);
    context->setFontColor(envelopeLineColor);
    context->drawString(text, box, true, kCenterText);
}

// ---- hit tests -----------------------------------------------------------------------------------

bool CWavetableSampleZoomView::hitHandle(const CPoint& where, int32_t handle) const
{
    // Handles 1 to 4 map to entries 0 to 3; the mask keeps the index within the array for other
    // numbers too.
    const CPoint& c = handle_[size_t(handle - 1) & 3];
    return inside(where, c.x - kHandleHalf, c.y - kHandleHalf, c.x + kHandleHalf, c.y + kHandleHalf);
}

bool CWavetableSampleZoomView::hitCurve(const CPoint& where, int32_t curve) const
{
    const CPoint& a = curve == kStartCurve ? handle_[0] : handle_[2];
    const CPoint& b = curve == kStartCurve ? handle_[1] : handle_[3];
    // A cheap test against the box between the two handles comes first; the bend is worked out for
    // points inside it.
    if (!inside(where, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)))
        return false;
    const double span = b.x - a.x;
    if (span == 0.0)
        return false;
    const double t = (where.x - a.x) / span;
    // The outer tenths at both ends are left out, so a press near a handle is not taken for the
    // curve. On a span of 100 pixels the curve can be caught from 10 to 90.
    if (t < 0.1 || t > 0.9)
        return false;
    CPoint on;
    interpolateBentPoint(on, a, b, shownCurve_[curve == kStartCurve ? 0 : 1], float(t));
    return std::fabs(on.x - where.x) < 10.0 && std::fabs(on.y - where.y) < 10.0;
}

bool CWavetableSampleZoomView::hitMarker(const CPoint& where, int32_t marker, bool withLabel) const
{
    const CRect& view = getViewSize();
    const CPoint rel(where.x - view.left, where.y - view.top);
    const double visible = visibleLength();
    const double time = markerTime_[marker == kEndMarker ? 1 : 0];
    const double d = sampleLengthMs_ > 0.0f && visible > 0 ? displayRect_.getWidth() * (time - leftEdgeMs_) / visible : 0.0;
    const double h = view.getHeight();
    const bool flag = marker == kStartMarker ? inside(rel, d - 7, -10, d + 7, 10) : inside(rel, d - 7, h - 20, d + 7, h - 10);
    const bool line = inside(rel, d - 5, 0, d + 5, displayRect_.getHeight());
    const CRect& label = labelRect_[marker == kEndMarker ? 1 : 0];
    // A press accepts the label as well as the line, while hovering passes false, so resting on
    // the text does not bring up the time label.
    const bool onLabel = withLabel && label.getWidth() > 0 && inside(where, label.left, label.top, label.right, label.bottom);
    return flag || line || onLabel;
}

// ---- mouse ---------------------------------------------------------------------------------------

void CWavetableSampleZoomView::startCurveDrag(int32_t curve, const CPoint& where, const CButtonState& buttons)
{
    // The caller must have checked that there is a processor; it is used here without a test.
    CWaveTableProcessor* p = processor();
    const float value = curve == kStartCurve ? p->getEnvStartCurve() : p->getEnvEndCurve();
    // The dragger works in 0..1, so a curve of -20..20 is shifted and scaled: 0, the straight
    // line, becomes 0.5, the value given to the snap below. onMouseMoved applies the inverse.
    curveDragger_.beginDrag((value + 20.0f) / 40.0f, where, int32_t(buttons));
    curveDragger_.setSnap(true, 0.5f, 0.02f);
    dragMode_ = curve;
}

// Targets are tried from the smallest to the largest: envelope handles, curves, markers, the table
// area, and panning for the right button or shift with the left. The first one hit owns the
// gesture until the button is released.
CMouseEventResult CWavetableSampleZoomView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    positionDrag_ = false;
    dragMode_ = kNoHandle;
    CWaveTableProcessor* p = processor();
    if (p && hasSourceData() && tableArea_.getWidth() > 0) {
        // Times come before levels: with a start time of 0 and a start level of 1 the two handles
        // lie nearly on top of each other, and the press then takes the time.
        for (int32_t handle : {kStartTime, kStartLevel, kEndTime, kEndLevel})
            if (hitHandle(where, handle)) {
                dragMode_ = handle;
                return kMouseEventHandled;
            }
        for (int32_t curve : {kStartCurve, kEndCurve}) {
            if (!hitCurve(where, curve))
                continue;
            // After the break a middle click matches none of the button cases below, so it falls
            // through to the end as handled.
            if (buttons == kMButton) {
                // A middle click straightens the curve and starts no drag.
                if (curve == kStartCurve)
                    p->setEnvStartCurve(0.0f);
                else
                    p->setEnvEndCurve(0.0f);
                shownCurve_[curve == kStartCurve ? 0 : 1] = 0.0;
                setDirty(true);
                break;
            }
            startCurveDrag(curve, where, buttons);
            return kMouseEventHandled;
        }
    }
    CFrame* frame = getFrame();
    const bool left = (buttons & kLButton) != 0;
    const bool shift = (buttons & kShift) != 0;
    const bool right = (buttons & kRButton) != 0;
    if (left && !shift && !right) {
        int32_t hit = kNoMarker;
        if (sampleMode_) {
            if (hitMarker(where, kStartMarker, true))
                hit = kStartMarker;
            else if (endMarkerShown_ && hitMarker(where, kEndMarker, true))
                hit = kEndMarker;
        }
        if (hit != kNoMarker) {
            // A point that does not match a real pointer position, so that the first move is not
            // taken for a repeat and dropped.
            lastMarkerPoint_ = CPoint(-1, -1);
            if (frame)
                frame->setCursor(kCursorTime);
            draggedMarker_ = hit;
            if (Ostra::IPluginParameter* dragged = hit == kStartMarker ? startParameter_ : endParameter_)
                if (frame)
                    frame->beginEdit(dragged);
        } else if (positionParameter_ && numWaves_ > 0 && tableArea_.getWidth() > 0 &&
                   inside(where, tableArea_.left, tableArea_.top, tableArea_.right, tableArea_.bottom)) {
            positionDrag_ = true;
            // The host sees the position drag as one gesture.
            if (frame)
                frame->beginEdit(positionParameter_);
            onMouseMoved(where, buttons);
        }
    } else if (right || (left && shift)) {
        panning_ = true;
        panAnchor_ = where;
        onMouseMoved(where, buttons);
    }
    return kMouseEventHandled;
}

CMouseEventResult CWavetableSampleZoomView::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    CFrame* frame = getFrame();
    if (frame) {
        frame->setCursor(kCursorDefault);
        // The edits opened on the press are closed here. This has to come before the drag state is
        // cleared, because that state tells which parameter was being edited.
        if (draggedMarker_ != kNoMarker)
            if (Ostra::IPluginParameter* dragged = draggedMarker_ == kStartMarker ? startParameter_ : endParameter_)
                frame->endEdit(dragged);
        if (positionDrag_ && positionParameter_)
            frame->endEdit(positionParameter_);
    }
    positionDrag_ = false;
    dragMode_ = kNoHandle;
    panning_ = false;
    draggedMarker_ = kNoMarker;
    setDirty(true);
    return kMouseEventHandled;
}

void CWavetableSampleZoomView::panTo(const CPoint& where)
{
    const double w = displayRect_.getWidth();
    const double a = panAnchor_.x - displayRect_.left;
    const double m = where.x - displayRect_.left;
    const double visible = visibleLength();
    const double room = sampleLengthMs_ - visible;
    // The pointer's movement since the last call is turned into time and added to the left edge.
    // With 250 of 1000 ms visible on 400 pixels, an edge at 375 and a move of 40 to the left, the
    // edge becomes 400 ms and the scroll 400 / 750, about 0.533. A fully visible sample has no
    // room and stays at 0.
    const float value = room > 0 && w > 0 ? float((leftEdgeMs_ + (a - m) / w * visible) / room) : 0.0f;
    applyScroll(value);
    // The anchor follows the pointer, so the next call adds just the new movement.
    panAnchor_ = where;
}

void CWavetableSampleZoomView::applyScroll(float value)
{
    if (scrollbar_) {
        scrollbar_->setValue(value);
        scrollbar_->setDirty(true);
        // Called directly so that the view takes over the value the bar holds after being set;
        // without a bar the value is clamped here instead.
        valueChanged(scrollbar_);
    } else {
        setScrollPosition(std::clamp(value, 0.0f, 1.0f));
    }
}

CMouseEventResult CWavetableSampleZoomView::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    CWaveTableProcessor* p = processor();
    // A position drag returns before the hover tests, so handles it passes over do not light up.
    if (positionDrag_ && positionParameter_) {
        const double w = tableArea_.getWidth();
        const double v = w > 0 ? std::clamp((where.x - tableArea_.left) / w, 0.0, 1.0) : 0.0;
        positionParameter_->setNormalized(v, kEditorOrigin);
        tablePosition_ = float(v);
        setDirty(true);
        return kMouseEventHandled;
    }
    // Hovering shows the start level before the start time, where pressing takes the time.
    int32_t hovered = kNoHandle;
    if (p && hasSourceData() && tableArea_.getWidth() > 0) {
        for (int32_t handle : {kStartLevel, kStartTime, kEndTime, kEndLevel})
            if (hitHandle(where, handle)) {
                hovered = handle;
                break;
            }
        if (hovered == kNoHandle)
            for (int32_t curve : {kStartCurve, kEndCurve})
                if (hitCurve(where, curve)) {
                    hovered = curve;
                    break;
                }
    }
    if (hovered != hoveredHandle_) {
        hoveredHandle_ = hovered;
        setDirty(true);
    }
    if (dragMode_ != kNoHandle && p) {
        const CRect& a = tableArea_;
        const double w = a.getWidth(), h = a.getHeight();
        const auto timeAt = [&] { return float(w > 0 ? std::clamp((where.x - a.left) / w, 0.0, 1.0) : 0.0); };
        // Screen y grows downwards, so the level is inverted: a quarter of the way down the area
        // gives 0.75. Positions beyond the area are clamped, which lets a drag go on outside it.
        const auto levelAt = [&] { return float(1.0 - (h > 0 ? std::clamp((where.y - a.top) / h, 0.0, 1.0) : 0.0)); };
        switch (dragMode_) {
        case kStartLevel: p->setEnvStartLevel(levelAt()); break;
        case kEndLevel: p->setEnvEndLevel(levelAt()); break;
        case kStartTime: p->setEnvStartTime(timeAt()); break;
        case kEndTime: p->setEnvEndTime(timeAt()); break;
        case kStartCurve:
        case kEndCurve: {
            curveDragger_.drag(where, int32_t(buttons));
            const float curve = 40.0f * curveDragger_.getValue() - 20.0f;
            if (dragMode_ == kStartCurve)
                p->setEnvStartCurve(curve);
            else
                p->setEnvEndCurve(curve);
            break;
        }
        default: break;
        }
        return kMouseEventHandled;
    }
    CFrame* frame = getFrame();
    if (draggedMarker_ != kNoMarker) {
        // A repeated event at the same point does not send the parameter to the host again.
        if (where.x != lastMarkerPoint_.x || where.y != lastMarkerPoint_.y) {
            const double w = displayRect_.getWidth();
            const double time = (w > 0 ? (where.x - getViewSize().left) / w : 0.0) * visibleLength() + leftEdgeMs_;
            double value = sampleLengthMs_ > 0 ? std::clamp(time / sampleLengthMs_, 0.0, 1.0) : 0.0;
            Ostra::IPluginParameter* dragged = draggedMarker_ == kStartMarker ? startParameter_ : endParameter_;
            // The start may not pass the end, even while the end marker is hidden. An end of 0 is
            // exempt, since it would pin the start to 0.
            if (draggedMarker_ == kStartMarker && endParameter_ && endParameter_->getNormalized() > 0.0)
                value = std::min(value, endParameter_->getNormalized());
            if (draggedMarker_ == kEndMarker && startParameter_)
                value = std::max(value, startParameter_->getNormalized());
            if (dragged) {
                dragged->setNormalized(value, kEditorOrigin);
                // Updates the marker's time at once, so the next paint does not depend on the
                // parameter's own notice arriving first.
                updateFromParameter(dragged);
            }
            lastMarkerPoint_ = where;
        }
        if (frame)
            frame->setCursor(kCursorTime);
    } else if (panning_) {
        panTo(where);
        if (frame)
            frame->setCursor(kCursorTime);
    } else {
        int32_t marker = kNoMarker;
        if (sampleMode_) {
            if (hitMarker(where, kStartMarker, false))
                marker = kStartMarker;
            else if (endMarkerShown_ && hitMarker(where, kEndMarker, false))
                marker = kEndMarker;
        }
        if (marker != hoveredMarker_) {
            hoveredMarker_ = marker;
            setDirty(true);
        }
        if (frame)
            frame->setCursor(marker != kNoMarker ? kCursorTime : kCursorDefault);
    }
    // The hint text follows the pointer only while no button is down, so it does not change during
    // a drag.
    if (!(buttons & (kLButton | kMButton | kRButton)))
        updateHint(where);
    return kMouseEventHandled;
}

CMouseEventResult CWavetableSampleZoomView::onMouseEntered(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    return kMouseEventNotHandled;
}

CMouseEventResult CWavetableSampleZoomView::onMouseExited(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    hoveredMarker_ = kNoMarker;
    setDirty(true);
    return kMouseEventHandled;
}

void CWavetableSampleZoomView::updateHint(const CPoint& where)
{
    CFrame* frame = getFrame();
    if (!frame)
        return;
    const CRect& view = getViewSize();
    if (sourceFrames_ >= 1 && numWaves_ >= 1 && where.y > view.top + 1 && where.y < view.bottom - 1) {
        for (int32_t i = 0; i < numWaves_; ++i) {
            double left = 0, right = 0;
            // Blocks can overlap, and the first one containing the pointer wins. The number shown
            // counts from 1.
            if (blockSpan(i, left, right) && where.x >= left && where.x <= right) {
                const std::string text = "wavetable " + std::to_string(i + 1);
                frame->setHintText(text.c_str());
                return;
            }
        }
    }
    frame->setHintText("");
}

bool CWavetableSampleZoomView::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    if (buttons & kShift) {
        if (scrollbar_)
            scrollbar_->onWheelAxis(where, 1, distance, buttons);
        return true;
    }
    const size_t o = size_t(osc());
    const double w = displayRect_.getWidth();
    if (w <= 0)
        return true;
    const double oldZoom = zoom_[o];
    const double oldScroll = scroll_[o];
    // The distance in milliseconds from the left edge to the pointer: halfway across a view of 500
    // ms it is 250.
    const double g = (where.x - displayRect_.left) / w * oldZoom * sampleLengthMs_;
    double next = oldZoom;
    if (distance < 0.0f)
        next = oldZoom / kZoomFactor;
    else if (distance > 0.0f)
        next = oldZoom * kZoomFactor;
    const double newZoom = std::clamp(next, double(kMinZoom), 1.0);
    zoom_[o] = float(newZoom);
    const double denominator = sampleLengthMs_ - newZoom * sampleLengthMs_;
    // Moves the left edge so that the time under the pointer stays put. With 1000 ms, an edge at
    // 200 and zoom going from 0.5 to 0.45, g = 250 gives an edge of 225, and 450 ms is under the
    // pointer before and after. Dividing by the hidden 550 ms turns the edge into a scroll of
    // about 0.409. At full view nothing is hidden and the scroll is 0.
    const double newScroll = denominator > 0 ? (leftEdgeMs_ + g * (1.0 - newZoom / oldZoom)) / denominator : 0.0;
    if (scrollbar_) {
        const double bar = scrollbar_->getViewSize().getWidth();
        scrollbar_->setScrollSize(CRect(0, 0, bar / newZoom, bar / newZoom));
        scrollbar_->setValue(float(oldScroll));
        scrollbar_->setValue(float(newScroll));
        valueChanged(scrollbar_);
    } else {
        setScrollPosition(float(std::clamp(newScroll, 0.0, 1.0)));
    }
    updateLeftEdge();
    setDirty(true);
    return true;
}

void CWavetableSampleZoomView::setScrollPosition(float value)
{
    const size_t o = size_t(osc());
    if (value != scroll_[o])
        scroll_[o] = value;
    // The left edge depends on the scroll just stored, so it is recomputed here for mouse code
    // that may run before the next paint.
    updateLeftEdge();
    setDirty(true);
}

void CWavetableSampleZoomView::valueChanged(CControl* control)
{
    if (control && control == scrollbar_)
        setScrollPosition(control->getValue());
}

// ---- drops ---------------------------------------------------------------------------------------

bool CWavetableSampleZoomView::onDrop(CDragContainer* drag, const CPoint& where)
{
    // Anything that is not a loadable file goes to the base class as a possible modulation drop,
    // provided the view is enabled; draw disables it while there is no source.
    if (!drag || !CDragContainer::matchFileExtension(drag, kDropExtensions, false, false)) {
        if (getEnabled())
            return CModResponderViewTemplate::onDrop(drag, where);
        return true;
    }
    std::string path = drag->getItemText(0);
    std::string regionFile;
    // A region dragged from the host arrives as text with the file name inside it; the name
    // replaces the whole text as the path to load.
    if (drag->getType() == kDragText && parseHostRegionDrag(path.c_str(), regionFile, nullptr, nullptr))
        path = regionFile;
    COscillator* o = oscillator();
    CWaveTableProcessor* p = processor();
    if (!core_ || !o || !p || path.empty())
        return true;
    CUndoHandler* undo = core_->getUndoHandler();
    // From here on there is no early return, so the edit is closed below even when loading fails.
    if (undo)
        undo->beginOscillatorEdit(oscIndex_);
    const bool table = Core::has_extension(path.c_str(), "table");
    const bool loaded = table ? p->loadTableFile(path.c_str()) : p->loadResamplerFile(path.c_str());
    CFrame* frame = getFrame();
    if (!loaded && frame) {
        // The source stays as it was; the hint line says why.
        const std::string text = "cannot load sample " + path;
        frame->setHintText(text.c_str());
    }
    notifyFrame(this, Notify::OscSampleChanged);
    if (undo)
        undo->endOscillatorEdit(oscIndex_, kUndoText);
    {
        // The processing lock, then the table worker's, as for every table invalidation.
        Core::Threads::ScopedLock engine(core_->getProcessingLock());
        CModuleDispatcher* dispatcher = core_->getDispatcher();
        Core::Threads::ScopedLock worker(dispatcher ? dispatcher->getWorkerLock() : nullptr);
        o->invalidateTables();
    }
    setDirty(true);
    // Sent again after the tables are invalidated and both locks are released, so that listeners
    // refresh against the final state.
    notifyFrame(this, Notify::OscSampleChanged);
    return true;
}

// ---- timer ---------------------------------------------------------------------------------------

void CWavetableSampleZoomView::onTimer(int32_t /*elapsedMs*/)
{
    if (hidden_.knownHidden())
        return;
    CFrame* frame = getFrame();
    // A tick does not wait for the frame: if the lock is taken it is skipped and the next one
    // catches up. Past this point each way out has to unlock.
    if (!frame || !core_ || !frame->tryLock())
        return;
    COscillator* o = oscillator();
    if (!o || !hidden_.checkOrRest(*this)) {
        frame->unlock();
        return;
    }
    // The newest voice as the render published it at its last block's end, without the engine's
    // lock; its position as it stands (a relaxed atomic word that the render and a table rebuild
    // write), so a rebuild between blocks shows at once.
    OscillatorDisplayValues published;
    if (!core_->getDisplayReadouts().readOscillator(osc(), published)) {
        frame->unlock();
        return;
    }
    const int32_t voice = published.newestVoice;
    // The clamp keeps the array index valid when there is no voice: -1 becomes 0, but the position
    // is then set to -1 without reading that voice.
    const int32_t shown = std::clamp(voice, int32_t(0), int32_t(COscillator::kNumVoices - 1));
    const float position = voice >= 0 ? loadRelaxed(o->voices[shown].tablePosition) : -1.0f;
    // The published value is compared with the one last seen, so a reset that happened between two
    // ticks is noticed even when the voice stayed the same.
    const bool reset = published.positionResets != shownPositionResets_;
    shownPositionResets_ = published.positionResets;
    if (voice != lastNewestVoice_) {
        trailReset_ = true;
        lastNewestVoice_ = voice;
    }
    if (reset)
        trailReset_ = true;
    playPosition_ = voice < 0 ? -1.0f : position;
    // Asks for a paint on each tick that gets this far, because the trail has to go on fading when
    // the position stands still.
    setDirty(true);
    frame->unlock();
}

bool CWavetableSampleZoomView::removed(CView* parent)
{
    // The timer is stopped while the view still exists and the flag cleared, so the destructor
    // does not unregister it again.
    if (timerRegistered_) {
        unregisterTimer(this);
        timerRegistered_ = false;
    }
    listen(false);
    return CView::removed(parent);
}

bool CWavetableSampleZoomView::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CWavetableSampleZoomView") == 0) ||
           CModResponderViewTemplate::isTypeOf(className);
}

}  // namespace Merra
