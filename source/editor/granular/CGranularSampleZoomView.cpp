/*
 * Draws one granular oscillator's sample with a loop grid or a time ruler, the grain window and
 * the sounding grains over it, and turns mouse input into position, zoom and scroll changes.
 * setOscillator resolves the parameters and ends in readSample, which sets the lengths in
 * milliseconds that drawing and mouse handling build on. Zoom and scroll are kept per oscillator,
 * and the cached visibleStartMs has to be recomputed when either changes. The timer tick and draw
 * both refresh the grain snapshot under the frame's lock. New samples come in by drop or context
 * menu and are announced with OscSampleChanged, the message on which notify runs readSample.
 */
#include "source/editor/EditorDrawing.h"
#include "source/editor/granular/CGranularSampleZoomView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "CORE/Threads.h"
#include "Controls/Merra_CDragContainer.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_HostRegionDrag.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "lib/Merra_CSkinFile.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ExpansionFile.h"
#include "source/content/browser/BrowserContextMenu.h"
#include "source/content/browser/CFileView.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/ViewParameters.h"
#include "source/editor/presets/CFileNameParts.h"
#include "source/editor/osc/ShapeFolderMenu.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorKinds.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/files/CMultiSample.h"
#include "source/presets/CQuorvelPreset.h"

namespace Merra {

namespace {

// These four numbers are looked up through getModuleParameter for the current oscillator, so they
// have to match the engine's parameter numbering.
constexpr int32_t kPositionIndex = 139;
constexpr int32_t kGrainSizeIndex = 142;
constexpr int32_t kRangeStartIndex = 158;
constexpr int32_t kRangeEndIndex = 159;
constexpr int32_t kEditorOrigin = 4;
using OscillatorKinds::kGranular;
using OscillatorKinds::kLoadGranular;
constexpr int32_t kGranularConversionKind = 8;
// Keeps the low 24 bits of a menu item's tag, which index libraryFolders: a tag of 0x08000002
// gives folder 2.
constexpr uint32_t kTargetIndexMask = 0xFFFFFF;
// Serves twice in drawRuler: as the narrowest step allowed, and as the span over which the odd
// ticks fade in.
constexpr double kRulerMinPixels = 25.0;
constexpr double kLabelHeight = 10.0;
// One wheel step multiplies or divides the visible share of the sample by this, so from 0.5 it
// goes to 0.45 or to about 0.556.
constexpr float kZoomFactor = 0.9f;
constexpr int32_t kCursorDefault = 0;
constexpr int32_t kCursorPan = 2;
constexpr const char* kDropExtensions = "wav|aif|aiff|qvms";
constexpr const char* kUndoText = "Granular Sample dropped";

CColor withAlpha(CColor colour, uint8_t alpha)
{
    colour.alpha = alpha;
    return colour;
}

CColor skinColour(CColor CSkinFile::*member, const CColor& fallback)
{
    CSkinFile* skin = getSkinFile();
    return skin ? skin->*member : fallback;
}

// The rectangle inside the current clip; drawing is limited to it until the returned clip is set
// back.
CRect clipTo(CDrawContext* context, const CRect& area)
{
    const CRect kept = context->getClipRectLocal();
    CRect clip = area;
    clip.bound(kept);
    context->setClipRect(clip);
    return kept;
}

// The ruler's steps in milliseconds: the fixed list, then doubling from 1000.
double rulerCandidate(int32_t i)
{
    static constexpr double kSteps[] = {1, 3, 6, 12, 25, 50, 125, 250, 500};
    constexpr int32_t kFixed = int32_t(sizeof(kSteps) / sizeof(kSteps[0]));
    // Index 9 gives 1000, 10 gives 2000 and 11 gives 4000. A very large index overflows to
    // infinity, which drawRuler tests for.
    return i < kFixed ? kSteps[i] : 1000.0 * std::ldexp(1.0, i - kFixed);
}

// Whether the file reads as a sample with at least one frame at key 60.
bool holdsAudio(const std::string& path)
{
    Core::CResult result;
    const std::unique_ptr<CMultiSample> sample(CMultiSample::createFromFile(path.c_str(), &result));
    // This is the zone lookup readSample makes, so a file is judged by the zone the view would
    // show. The zone belongs to the sample, hence the test is made while the sample is still
    // alive.
    const sample_zone_t* zone = sample ? sample->getZone(60, 1.0f, 0.0f) : nullptr;
    return result.code == 0 && zone && zone->numFrames > 0 && zone->left;
}

}  // namespace

// The reader is first made for the default oscIndex and replaced by setOscillator(0) in the body.
// The timer is registered last, when the members a tick uses are in place.
CGranularSampleZoomView::CGranularSampleZoomView(const CRect& size, CFrame* frame, CQuorvel* core)
    : CModResponderViewTemplate(size, frame, nullptr, 0, nullptr),
      core_(core),
      grainReader_(core ? core->getDisplayReadouts().watchGranular(oscIndex) : ReadoutReader())
{
    setFrame(frame);
    zoom.fill(1.0f);
    scroll.fill(0.0f);
    // The margins are 4 left, top and bottom and 5 on the right. draw and setViewSize repeat them,
    // so a change has to be made in all three places.
    innerRect = CRect(size.left + 4, size.top + 4, size.right - 5, size.bottom - 4);
    sampleRenderer = std::make_unique<CSampleRenderer>();
    // Both vectors are reserved because refreshGrains swaps them. showGrains adds at most
    // kMaxGrains entries, so filling them on a tick needs no allocation.
    tickGrains.reserve(kMaxGrains);
    shownGrains.reserve(kMaxGrains);
    tickValues = std::make_unique<GranularDisplayValues>();
    CGranularRangeView::core = core;
    tooltipView = this;
    setOscillator(0);
    registerTimer(this, kRefreshMs, false);
    timerRegistered = true;
}

// The renderer and the value buffer are held by unique_ptr, so the copy gets its own of each. The
// grain lists, the scrollbar and the context menu are not taken over, and no timer is registered
// here.
CGranularSampleZoomView::CGranularSampleZoomView(const CGranularSampleZoomView& other)
    : CModResponderViewTemplate(other),
      CTimerObject(),
      CControlListener(),
      CGranularRangeView(other),
      scopeColor(other.scopeColor),
      grainColor(other.grainColor),
      core_(other.core_),
      oscIndex(other.oscIndex),
      grainReader_(other.grainReader_),
      previousOscIndex(other.previousOscIndex),
      positionParameter(other.positionParameter),
      grainSizeParameter(other.grainSizeParameter),
      grainSizeMs(other.grainSizeMs),
      sampleFrames(other.sampleFrames),
      sampleLengthMs(other.sampleLengthMs),
      displayLengthMs(other.displayLengthMs),
      zoom(other.zoom),
      scroll(other.scroll),
      visibleStartMs(other.visibleStartMs),
      innerRect(other.innerRect),
      sampleRenderer(std::make_unique<CSampleRenderer>(*other.sampleRenderer)),
      tickValues(std::make_unique<GranularDisplayValues>()),
      voiceWindowPosition(other.voiceWindowPosition),
      samplePath(other.samplePath),
      libraryFolders(other.libraryFolders)
{
    tooltipView = this;
    // A handle drag in progress belongs to the view that received the mouse press and does not
    // carry over.
    dragHandle = kNoHandle;
    listenTo(true);
}

CGranularSampleZoomView::~CGranularSampleZoomView()
{
    // The flag is cleared wherever the timer is stopped early, in notify and in removed, so it is
    // unregistered once.
    if (timerRegistered)
        unregisterTimer(this);
    releaseContextMenu(contextMenu);
    // Detaches from the parameters, which live on in the engine after this view is gone.
    listenTo(false);
}

// ---- parameters and sample ----------------------------------------------------------------------

void CGranularSampleZoomView::listenTo(bool on)
{
    // The four pointers are read at the time of the call. Whoever replaces them has to call this
    // with false first and with true afterwards, or the view stays attached to the previous
    // oscillator's parameters.
    followParameters(*this, {positionParameter, grainSizeParameter, startParameter, endParameter}, on);
}

void CGranularSampleZoomView::setParameter(Ostra::IPluginParameter* parameter)
{
    CControl::setParameter(parameter);
    listenTo(true);
}

void CGranularSampleZoomView::setOscillator(int32_t index)
{
    // The grain tick reads the index and the oscillator under the frame's lock.
    CFrameLock lock(getFrame());
    // Has to come before the pointers below change, since it detaches from the parameters they
    // still name.
    listenTo(false);
    previousOscIndex = oscIndex;
    // An index out of range is clamped: -1 selects the first oscillator, kOscillators the last.
    oscIndex = std::clamp(index, 0, kOscillators - 1);
    grainReader_ = core_ ? core_->getDisplayReadouts().watchGranular(oscIndex) : ReadoutReader();
    const auto parameterOf = [this](int32_t number) {
        return core_ ? core_->getModuleParameter(kParamKindOscillator, oscIndex, number) : nullptr;
    };
    positionParameter = parameterOf(kPositionIndex);
    grainSizeParameter = parameterOf(kGrainSizeIndex);
    startParameter = parameterOf(kRangeStartIndex);
    endParameter = parameterOf(kRangeEndIndex);
    oscillator = core_ ? core_->getOscillator(oscIndex) : nullptr;
    // The qualified call bypasses this class's own setParameter, which would start listening by
    // itself; the call below does that once for the new set.
    if (getParameter())
        CControl::setParameter(nullptr);
    listenTo(true);
    // The grain size is cached in whole milliseconds, with the fraction cut off.
    // updateFromParameter refreshes it in the same way.
    if (grainSizeParameter)
        grainSizeMs = int32_t(grainSizeParameter->fromNormalized(grainSizeParameter->getNormalized()));
    // start and end are fractions of the whole sample, so 0.25 and 0.75 mark its middle half. They
    // keep their former values when the parameter is missing.
    if (startParameter)
        start = startParameter->getNormalized();
    if (endParameter)
        end = endParameter->getNormalized();
    // Takes the frame's lock again inside the one held here, so the code counts on a lock that the
    // same thread can nest.
    readSample();
}

void CGranularSampleZoomView::readSample()
{
    CFrameLock lock(getFrame());
    CMultiSample* multisample = oscillator ? oscillator->stackSlots[0] : nullptr;
    const sample_zone_t* zone = multisample ? multisample->getZone(60, 1.0f, 0.0f) : nullptr;
    // Without an oscillator, a sample, a zone or left channel data the frame count is 0. Both
    // lengths then become 0 and draw shows the drop hint in place of the sample.
    sampleFrames = zone && zone->left ? int32_t(zone->numFrames) : 0;
    sampleLengthMs = displayLengthMs = float(sampleFrames) / kFramesPerMs;
    sampleRenderer->setWaveData(zone ? zone->left : nullptr, sampleFrames, 0);
    setModHandler(core_ ? core_->getModHandler() : nullptr);
    const size_t o = size_t(currentOsc());
    // The scroll value is the share of the hidden time that lies left of the view. With 4000 ms,
    // zoom 0.25 and scroll 0.5 the view shows 1000 ms and starts at (4000 - 1000) * 0.5 = 1500 ms.
    visibleStartMs = (sampleLengthMs - displayLengthMs * zoom[o]) * scroll[o];
    if (scrollbar) {
        const CRect& bar = scrollbar->getViewSize();
        // The scrolled content is as wide as the bar divided by the zoom: a 200 px bar at zoom
        // 0.25 stands for 800 px. The size is set before the value, as in zoomAt.
        scrollbar->setScrollSize(CRect(0, 0, bar.getWidth() / zoom[o], bar.getHeight()));
        scrollbar->setValue(scroll[o]);
    }
    setDirty(true);
}

void CGranularSampleZoomView::setScrollbar(CScrollViewScrollbar* bar)
{
    scrollbar = bar;
    // Makes the bar report to valueChanged. Its size and value are not set here; they follow with
    // the next readSample or zoomAt.
    if (bar)
        bar->setListener(this);
}

void CGranularSampleZoomView::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    // The cached grain size is renewed even while the view is hidden, so it is right when the view
    // is shown again; just the repaint depends on visibility.
    if (parameter && parameter == grainSizeParameter)
        grainSizeMs = int32_t(parameter->fromNormalized(parameter->getNormalized()));
    if (isVisibleInHierarchy())
        setDirty(true);
    CGranularRangeView::updateFromParameter(parameter);
}

CMessageResult CGranularSampleZoomView::notify(CBaseObject* sender, const char* message)
{
    // The renderer is put on hold and gives up its sample pack while a preset is being set. The
    // hold is lifted by EndSetPreset, so the two messages have to arrive as a pair.
    if (message == Notify::BeginSetPreset) {
        CFrameLock lock(getFrame());
        sampleRenderer->setHold(true);
        sampleRenderer->setSamplePack(nullptr);
    } else if (message == Notify::EndSetPreset) {
        CFrameLock lock(getFrame());
        sampleRenderer->setHold(false);
    } else if (message == Notify::HostTempoChanged) {
        if (isVisibleInHierarchy())
            setDirty(true);
    } else if (message == Notify::OscSampleChanged || message == Notify::PresetChanged) {
        readSample();
    } else if (message == Notify::EditorWillBeClosed && timerRegistered) {
        // The ticks stop before the teardown takes the frame away.
        unregisterTimer(this);
        timerRegistered = false;
    }
    return CControl::notify(sender, message);
}

// ---- geometry ------------------------------------------------------------------------------------

double CGranularSampleZoomView::visibleLength() const
{
    // Milliseconds shown across the inner width. Zoom is the visible share, so 1 shows the whole
    // sample and smaller values go closer: 4000 ms at 0.25 shows 1000 ms.
    return double(displayLengthMs) * double(zoom[size_t(currentOsc())]);
}

double CGranularSampleZoomView::scrollPixels() const
{
    const double length = visibleLength();
    if (displayLengthMs <= 0.0f || length <= 0.0)
        return 0.0;
    // Pixels of the sample hidden left of the view. At 400 px for 1000 ms, with 4000 ms in all and
    // scroll 0.5, 1500 ms are hidden, which is 600 px.
    return innerRect.getWidth() * ((sampleLengthMs - length) * scroll[size_t(currentOsc())] / length);
}

// Gives the rectangle the entire sample would fill at the current zoom, reaching beyond the view
// on either side. With 400 px, zoom 0.25 and 600 px scrolled it is 1600 px wide and starts 600 px
// left of innerRect.
void CGranularSampleZoomView::getSampleRect(CRect& rect) const
{
    const double w = innerRect.getWidth();
    rect.top = innerRect.top;
    rect.bottom = innerRect.bottom;
    rect.left = innerRect.left - scrollPixels();
    rect.right = rect.left + w / double(zoom[size_t(currentOsc())]);
}

double CGranularSampleZoomView::xOfTime(double ms) const
{
    const double length = visibleLength();
    // Inverse of timeAtX. With the view starting at 1500 ms and 1000 ms across 400 px, 2000 ms
    // lies 200 px from the left edge. A zero length yields the left edge, which avoids the
    // division.
    return length > 0 ? innerRect.left + innerRect.getWidth() * (ms - visibleStartMs) / length : innerRect.left;
}

double CGranularSampleZoomView::timeAtX(double x) const
{
    const double w = innerRect.getWidth();
    return w > 0 ? visibleStartMs + (x - innerRect.left) / w * visibleLength() : visibleStartMs;
}

// ---- drawing -------------------------------------------------------------------------------------

void CGranularSampleZoomView::draw(CDrawContext* context)
{
    const CRect& size = getViewSize();
    innerRect = CRect(size.left + 4, size.top + 4, size.right - 5, size.bottom - 4);
    // Less than one millisecond counts as no sample. Returning here also keeps the zero lengths
    // out of the drawing below.
    if (sampleLengthMs < 1.0f) {
        drawDropSampleHint(context, size, skinColour(&CSkinFile::kDisplayColor4, CColor(255, 255, 255, 255)));
        setDirty(false);
        return;
    }
    const size_t o = size_t(currentOsc());
    const double length = visibleLength();
    sampleRenderer->setFrameColor(scopeColor);
    sampleRenderer->setFillColor(scopeColor);
    sampleRenderer->setLineWidth(0.5f);
    sampleRenderer->draw(context, innerRect, float((sampleLengthMs - length) * scroll[o]), float(length), 0.0f);

    if (isLoopOn())
        drawLoopGrid(context);
    else
        drawRuler(context);

    {
        // The snapshot is renewed before it is painted. refreshGrains may mark the view dirty
        // while grains sound, but the setDirty(false) further down clears that, so the next
        // repaint is asked for by the timer tick.
        CFrameLock lock(getFrame());
        refreshGrains();
    }
    // The window at the parameter's position wraps round just when the loop is on, while the
    // fainter one reported by the engine wraps in any case.
    if (positionParameter)
        drawGrainWindow(context, float(positionParameter->getNormalized()), CColor(255, 255, 255, 20), true);
    // A negative position, such as the -1 refreshGrains starts from, means there is no such
    // window.
    if (voiceWindowPosition >= 0.0f)
        drawGrainWindow(context, voiceWindowPosition, CColor(255, 255, 255, 10), false);
    drawGrains(context);

    setDirty(false);
    // The range view paints after the grains, so its marks lie over them, and the modulation drop
    // highlight comes on top of both.
    CGranularRangeView::draw(context);
    drawModDropHighlight(context, *this);
}

void CGranularSampleZoomView::drawLoopGrid(CDrawContext* context)
{
    const int32_t n = getGridSize();
    if (n <= 0)
        return;
    // Every major-th line is drawn thicker: 2nd of 8, 4th of 16, 8th of 32. For other sizes the
    // value is 1, which makes all lines thick.
    const int32_t major = n == 8 ? 2 : n == 16 ? 4 : n == 32 ? 8 : 1;
    CRect s;
    getSampleRect(s);
    const double fullW = s.getWidth();
    context->setFrameColor(skinColour(&CSkinFile::kDisplayColor3, CColor(255, 255, 255, 255)));
    context->setFont(&standardFont, 12.0, 0);
    context->setFontColor(skinColour(&CSkinFile::kDisplayTextColor, CColor(255, 255, 255, 255)));
    context->setFillColor(CColor(0, 0, 0, 128));
    char label[16];
    for (int32_t j = 0; j < n; ++j) {
        context->setLineWidth(j % major == 0 ? 1.0 : 0.5);
        // Lines divide the whole sample and not the visible part, so they move with scroll and
        // zoom. Cutting to a whole pixel and adding 0.5 puts the line on a pixel's centre, so a
        // one pixel line does not smear over two columns.
        const double x = std::trunc(s.left + j * fullW / n) + 0.5;
        context->drawLine(x, innerRect.top, x, innerRect.bottom - kLabelHeight);
        // Larger grids keep their lines but get no numbers beyond 32.
        if (j < 32) {
            const CRect box(x - 7, innerRect.bottom - kLabelHeight, x + 7, innerRect.bottom);
            context->drawRoundRect(box, 2.0f, kDrawFilled);
            std::snprintf(label, sizeof(label), "%i", j + 1);
            context->drawString(label, box, true, kCenterText);
        }
    }
}

void CGranularSampleZoomView::drawRuler(CDrawContext* context)
{
    // Cleared first, so that the early returns below leave 0 and not the step of an earlier
    // drawing.
    rulerStep = 0;
    const double w = innerRect.getWidth();
    const double length = visibleLength();
    if (w <= 0 || length <= 0)
        return;
    // The first step that is 25 px wide; none when even a step longer than the visible time is
    // narrower (an area under 25 px).
    double step = 0.0, pixels = 0.0;
    for (int32_t i = 0;; ++i) {
        const double candidate = rulerCandidate(i);
        // For a NaN or infinite length the comparison is never true; the loop then ends when the
        // doubling itself reaches infinity.
        if (candidate > length || !std::isfinite(candidate))
            return;
        // With 500 px for 4000 ms, 125 ms takes 15 px and is passed over; 250 ms takes 31 px and
        // becomes the step.
        pixels = std::trunc(w * candidate / length);
        if (pixels >= kRulerMinPixels) {
            step = candidate;
            break;
        }
    }
    rulerStep = int32_t(step);
    // Odd ticks are invisible at 25 px and full at 50 px, so they emerge gradually while zooming
    // in. A step of 31 px gives (31 - 25) / 25 = 0.24.
    const double fade = std::min(1.0, (pixels - kRulerMinPixels) / kRulerMinPixels);
    const double scrollPx = scrollPixels();
    const CColor line = skinColour(&CSkinFile::kDisplayColor3, CColor(255, 255, 255, 255));
    const CColor text = skinColour(&CSkinFile::kDisplayTextColorDARK, CColor(255, 255, 255, 255));
    context->setLineWidth(1.0);
    context->setFont(&standardFont, 12.0, 0);
    CRect textArea = innerRect;
    textArea.right -= 5;
    // Ticks left of the view are skipped, however far it is scrolled.
    const double stepPixels = w * step / length;
    // Starts with the last tick at or before the left edge, because the right part of its label
    // can still be visible. Scrolled by 600 px with 31.25 px a step it begins at tick 19. The
    // minimum of 1 leaves time 0 unlabelled.
    const auto first = int64_t(std::max(1.0, std::floor(scrollPx / stepPixels)));
    char label[24];
    for (int64_t k = first;; ++k) {
        const double offset = std::trunc(stepPixels * double(k) - scrollPx);
        const double x = std::floor(innerRect.left + offset) + 0.5;
        const double a = (k % 2 != 0) ? fade : 1.0;
        context->setFrameColor(withAlpha(line, uint8_t(line.alpha * a)));
        context->setFontColor(withAlpha(text, uint8_t(text.alpha * a)));
        // The line is left out when it falls outside the view, but the label is drawn all the same
        // and cut by the clip.
        if (x > innerRect.left && x < innerRect.right)
            context->drawLine(x, innerRect.top + 1, x, innerRect.bottom - 1);
        std::snprintf(label, sizeof(label), "%i", int32_t(double(k) * step));
        const double h = double((int32_t(context->getStringWidth(label)) >> 1) + 2);
        const CRect box(x - h, innerRect.bottom - kLabelHeight, x + h, innerRect.bottom);
        const CRect kept = clipTo(context, textArea);
        context->setFillColor(CColor(0, 0, 0, uint8_t(a * 128.0)));
        context->drawRoundRect(box, 2.0f, kDrawFilled);
        context->drawString(label, box, true, kCenterText);
        context->setClipRect(kept);
        // Checked after drawing, so the first tick past the right edge still shows the left part
        // of its label.
        if (offset >= w)
            break;
    }
}

void CGranularSampleZoomView::drawGrainWindow(CDrawContext* context, float position, const CColor& colour,
                                              bool followLoop)
{
    const bool wrap = !followLoop || isLoopOn();
    double p = position;
    // Positions above 1 re-enter from the start of the range, so 1.25 becomes 0.25, while exactly
    // 1 is left as it is.
    if (wrap && p > 1.0)
        p = std::fmod(p, 1.0);
    double length = sampleLengthMs;
    // Without wrapping the grain's length is taken off, so that at position 1 the window ends with
    // the sample. With the full range, 4000 ms and a 200 ms grain, position 0.5 puts it at 1900 to
    // 2100 ms.
    if (!wrap)
        length -= grainSizeMs;
    const double w = innerRect.getWidth();
    const double visible = visibleLength();
    if (displayLengthMs <= 0.0f || visible <= 0.0)
        return;
    const double left = innerRect.left - w * visibleStartMs / visible +
                        w * std::trunc(length) * (start + p * (end - start)) / visible;
    const double width = w * grainSizeMs / visible;
    CRect window(left, innerRect.top, left + width, innerRect.bottom);
    CRect s;
    getSampleRect(s);
    const CRect range(s.left + s.getWidth() * start, innerRect.top, s.left + s.getWidth() * end, innerRect.bottom);
    context->setFillColor(colour);
    const CRect kept = clipTo(context, range);
    // The part beyond the end of the range is drawn again from its start. With the full range,
    // 4000 ms and a 200 ms grain, position 0.975 covers 3900 to 4100 ms, so the last 100 ms appear
    // at the left. The clip cuts the overhang off the window itself.
    if (wrap && window.right > range.right)
        context->drawRect(CRect(range.left, window.top, range.left + (window.right - range.right), window.bottom),
                          kDrawFilled);
    context->drawRect(window, kDrawFilled);
    context->setClipRect(kept);
}

void CGranularSampleZoomView::drawGrains(CDrawContext* context)
{
    const double w = innerRect.getWidth();
    const double visible = visibleLength();
    if (visible <= 0.0)
        return;
    const double middle = innerRect.top + innerRect.getHeight() / 2.0;
    const double half = innerRect.getHeight() / 2.0;
    for (const GrainDot& grain : shownGrains) {
        // A grain that has reached its length has finished, though the snapshot may still list it.
        if (grain.age >= grain.length)
            continue;
        const double x = innerRect.left - w * visibleStartMs / visible + w * (grain.position / kFramesPerMs) / visible;
        const double q = std::fabs(grain.pitch / 12.0);
        // A curve that is steep near zero and reaches the edge at 12: pitch 1 gives about 0.54 of
        // the half height, 6 about 0.93 and 12 exactly 1. Larger values creep towards 13/12, just
        // past the edge.
        const double s = std::copysign(13.0 * q / (12.0 * q + 1.0), double(grain.pitch));
        const double y = middle + half * s;
        context->setFillColor(withAlpha(grainColor, uint8_t(std::clamp(grain.shape, 0.0f, 1.0f) * 255.0f)));
        context->drawEllipse(CRect(x - 2, y - 2, x + 2, y + 2), kDrawFilled);
    }
}

// ---- the grain snapshot --------------------------------------------------------------------------

namespace {

GrainDot grainDotOf(const GranularDisplayValues::Grain& grain)
{
    GrainDot dot;
    dot.position = grain.position;
    dot.length = grain.length;
    dot.age = grain.age;
    dot.pitch = grain.pitch;
    dot.shape = grain.shape;
    return dot;
}

}  // namespace

void CGranularSampleZoomView::showGrains(const GranularDisplayValues& values, std::vector<GrainDot>& out,
                                         float& window)
{
    out.clear();
    window = values.windowPosition;
    // The second bound protects the fixed array and keeps the list within its reserved capacity if
    // the count is higher.
    for (int32_t i = 0; i < values.grainCount && i < kMaxGrains; ++i)
        out.push_back(grainDotOf(values.grains[i]));
}

void CGranularSampleZoomView::onTimer(int32_t /*elapsedMs*/)
{
    // Asked before the frame is touched, so a view already known to be hidden costs no lock.
    if (hidden_.knownHidden())
        return;
    CFrame* frame = getFrame();
    // The lock is just tried, so a tick never waits for a thread that holds the frame; it is
    // dropped and the next one catches up. There must be no return between here and unlock.
    if (!frame || !frame->tryLock())
        return;
    if (hidden_.checkOrRest(*this))
        refreshGrains();
    frame->unlock();
}

// While the host renders: the grains its last block left, without the engine's lock, which it
// wants for every block. Else the oscillator's own, under locks only tried.
bool CGranularSampleZoomView::readGrains(GranularDisplayValues& values)
{
    if (core_->isHostRendering()) {
        // With no readout the values are reset and the call still succeeds, so that grains shown
        // before disappear instead of standing still.
        if (!core_->getDisplayReadouts().readGranular(oscIndex, values))
            values = GranularDisplayValues();
        return true;
    }
    // Needs core_ and the oscillator to be set, which refreshGrains checks. Neither lock is waited
    // for, so this order cannot deadlock against code that takes them the other way round; if the
    // second is busy, the first has to be given back.
    if (!Core::Threads::try_lock(oscillator->lock))
        return false;
    Core::Threads::Lock* engine = core_->getProcessingLock();
    if (!Core::Threads::try_lock(*engine)) {
        Core::Threads::unlock(oscillator->lock);
        return false;
    }
    readGranularDisplayValues(*oscillator, values);
    Core::Threads::unlock(*engine);
    Core::Threads::unlock(oscillator->lock);
    return true;
}

// Runs under the frame's lock (the tick takes it, the draw holds it); a busy engine or a busy
// oscillator leaves the snapshot for the next tick.
void CGranularSampleZoomView::refreshGrains()
{
    if (!isVisibleInHierarchy() || !oscillator || !core_ || !tickValues)
        return;
    if (!readGrains(*tickValues))
        return;
    float window = -1.0f;
    showGrains(*tickValues, tickGrains, window);
    // The swap hands the new list to drawGrains and keeps the old vector with its capacity for the
    // next refresh.
    shownGrains.swap(tickGrains);
    voiceWindowPosition = window;
    // Repaints are asked for just while something sounds, so an idle view causes no drawing on
    // each tick.
    if (tickValues->sounding)
        setDirty(true);
}

// ---- mouse ---------------------------------------------------------------------------------------

CMouseEventResult CGranularSampleZoomView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    positionDragging = false;
    // The range handles come before the position drag, so a press on a handle does not move the
    // grain window as well. The beginEdit made here is matched by the endEdit in onMouseUp.
    if (!(buttons & kRButton) && CGranularRangeView::onMouseDown(where, buttons) == kMouseEventHandled) {
        if (Ostra::IPluginParameter* dragged = dragHandle == kStartHandle ? startParameter : endParameter)
            if (CFrame* frame = getFrame())
                frame->beginEdit(dragged);
        return kMouseEventHandled;
    }
    if (buttons & kRButton) {
        handle_context(where);
        return kMouseEventHandled;
    }
    if ((buttons & kLButton) && (buttons & kShift)) {
        zoomDragArmed = true;
        // Both anchors start at the press, so the move below has a distance of zero and the view
        // does not jump.
        zoomDragLast = zoomAnchor = panAnchor = where;
        return onMouseMoved(where, buttons);
    }
    const bool inside = where.x >= innerRect.left && where.x <= innerRect.right && where.y >= innerRect.top &&
                        where.y <= innerRect.bottom;
    if ((buttons & kLButton) && positionParameter && inside) {
        zoomAnchor = where;
        positionDragging = true;
        if (CFrame* frame = getFrame())
            frame->beginEdit(positionParameter);
        // Handled as a move at once, so a plain click already brings the position to the mouse.
        return onMouseMoved(where, buttons);
    }
    return kMouseEventHandled;
}

CMouseEventResult CGranularSampleZoomView::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    CGranularRangeView::onMouseMoved(where, buttons);
    const CButtonState held = buttons & (kAnyButton | kAnyModifier);
    // The base class has just moved the handle, so panning and positioning must not act on the
    // same movement.
    if (dragHandle != kNoHandle && (held & kAnyButton))
        return kMouseEventHandled;
    CFrame* frame = getFrame();
    const size_t o = size_t(currentOsc());
    const double w = innerRect.getWidth();
    const double length = visibleLength();
    if (positionDragging && positionParameter) {
        // The time under the mouse: the start of the view plus the mouse's share of the visible
        // length.
        const double m = (sampleLengthMs - length) * scroll[o] + (w > 0 ? (where.x - innerRect.left) / w : 0.0) * length;
        // The room the window can move in is the range less one grain. For a range of 0.25 to 0.75
        // in 4000 ms and a 200 ms grain it is 1800 ms, so a mouse at 1900 ms gives (1900 - 1000) /
        // 1800 = 0.5.
        const double divisor = (end - start) * sampleLengthMs - grainSizeMs;
        // A range within a frame of a grain's length leaves no room to move the window in.
        double v = std::fabs(divisor) < 1.0 / kFramesPerMs ? 0.0 : (m - sampleLengthMs * start) / divisor;
        if (!std::isfinite(v) || v <= 0.0)
            v = 0.0;
        else if (v > 1.0)
            v = 1.0;
        positionParameter->setNormalized(v, kEditorOrigin);
        setDirty(true);
        return kMouseEventHandled;
    }
    // An exact comparison, so a further button or modifier held at the same time stops the
    // panning.
    if (held == kRButton || held == (kLButton | kShift)) {
        // The sample follows the mouse: at 1000 ms across 400 px, a move of 40 px to the left
        // starts the view 100 ms later.
        const double newStart = (sampleLengthMs - length) * scroll[o] + (w > 0 ? (panAnchor.x - where.x) / w : 0.0) * length;
        const double room = displayLengthMs - length;
        // At zoom 1 nothing is hidden, so there is no room to scroll and the value is 0.
        const float value = room > 0 ? float(newStart / room) : 0.0f;
        if (scrollbar) {
            scrollbar->setValue(value);
            scrollbar->setDirty(true);
            // Called directly so that scroll and visibleStartMs take the bar's new value before
            // the next movement is computed from them.
            valueChanged(scrollbar);
        } else {
            setScrollPosition(nullptr, std::clamp(value, 0.0f, 1.0f));
        }
        // Each movement is measured from the previous one, because the start it is added to has
        // already moved.
        panAnchor = where;
        if (frame)
            frame->setCursor(kCursorPan);
    } else if (frame) {
        frame->setCursor(kCursorDefault);
    }
    if (!(held & kAnyButton) && frame)
        frame->setHintText("");
    return kMouseEventHandled;
}

CMouseEventResult CGranularSampleZoomView::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    CFrame* frame = getFrame();
    if (frame) {
        // The edits are closed before the base class handles the release, while dragHandle still
        // tells which parameter onMouseDown opened.
        if (dragHandle != kNoHandle)
            if (Ostra::IPluginParameter* dragged = dragHandle == kStartHandle ? startParameter : endParameter)
                frame->endEdit(dragged);
        if (positionDragging && positionParameter)
            frame->endEdit(positionParameter);
    }
    CGranularRangeView::onMouseUp(where, buttons);
    if (frame)
        frame->setCursor(kCursorDefault);
    positionDragging = false;
    zoomDragArmed = false;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CGranularSampleZoomView::onMouseExited(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    hoverHandle = kNoHandle;
    setDirty(true);
    return kMouseEventNotHandled;
}

bool CGranularSampleZoomView::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    // With shift held the wheel scrolls through the scrollbar, otherwise it zooms around the
    // mouse. Both report the event as handled, even when there is no scrollbar.
    if (buttons & kShift) {
        if (scrollbar)
            scrollbar->onWheelAxis(where, 1, distance, buttons);
        return true;
    }
    zoomAt(distance, where);
    return true;
}

void CGranularSampleZoomView::zoomAt(float step, const CPoint& where)
{
    const size_t o = size_t(currentOsc());
    const double w = innerRect.getWidth();
    if (w <= 0)
        return;
    const double oldZoom = zoom[o];
    const double oldScroll = scroll[o];
    // Time from the start of the view to the mouse; h below is the same distance in pixels.
    const double g = (where.x - innerRect.left) / w * oldZoom * displayLengthMs;
    const double h = displayLengthMs * oldZoom > 0 ? g / (displayLengthMs * oldZoom) * w : 0.0;
    double next = oldZoom;
    if (step < 0.0f)
        next = oldZoom / kZoomFactor;
    else if (step > 0.0f)
        next = oldZoom * kZoomFactor;
    zoom[o] = float(std::clamp(next, double(kMinZoom), 1.0));
    const double v = displayLengthMs * double(zoom[o]);
    double newScroll = 0.0;
    // Picks the scroll that keeps the time under the mouse in place. With 4000 ms, zoom and scroll
    // 0.5, and the mouse at 100 of 400 px, that time is 1500 ms. Zooming in to 0.45 shows 1800 ms,
    // so the view has to start at 1500 - 450 = 1050 ms and the scroll is 1050 / 2200, about 0.477.
    // At full view the divisor would be 0, so the scroll stays 0.
    if (displayLengthMs - v > 0)
        newScroll = ((sampleLengthMs - displayLengthMs * oldZoom) * oldScroll + g - h / w * v) / (displayLengthMs - v);
    if (scrollbar) {
        const CRect& bar = scrollbar->getViewSize();
        scrollbar->setScrollSize(CRect(0, 0, bar.getWidth() / zoom[o], bar.getHeight()));
        scrollbar->setValue(float(oldScroll));
        scrollbar->setValue(float(newScroll));
        valueChanged(scrollbar);
    } else {
        setScrollPosition(nullptr, float(std::clamp(newScroll, 0.0, 1.0)));
    }
    setDirty(true);
}

void CGranularSampleZoomView::setScrollPosition(CControl* control, float value)
{
    const size_t o = size_t(currentOsc());
    // The value is stored as given, so callers without a scrollbar clamp it to 0..1 beforehand.
    scroll[o] = value;
    visibleStartMs = (sampleLengthMs - displayLengthMs * zoom[o]) * scroll[o];
    setDirty(true);
    // A control with this tag returns to the full view. The zero step leaves the zoom at 1 but
    // brings scroll and scrollbar into line. zoomAt comes back here with the scrollbar, so that
    // one must not carry this tag itself.
    if (control && control->getTag() == kZoomTag) {
        zoom[o] = 1.0f;
        zoomAt(0.0f, CPoint(0, 0));
    }
}

void CGranularSampleZoomView::valueChanged(CControl* control)
{
    if (control)
        setScrollPosition(control, control->getValue());
}

// ---- drops ---------------------------------------------------------------------------------------

bool CGranularSampleZoomView::onDrop(CDragContainer* drag, const CPoint& where)
{
    if (drag && CDragContainer::matchFileExtension(drag, kDropExtensions, false, false)) {
        std::string path = drag->getItemText(0);
        std::string regionFile;
        // A text drag may describe a region in the host instead of naming a file; the region's
        // file then takes the place of the text. The first item alone is used.
        if (drag->getType() == kDragText && parseHostRegionDrag(path.c_str(), regionFile, nullptr, nullptr))
            path = regionFile;
        if (!core_ || !oscillator)
            return true;
        CUndoHandler* undo = core_->getUndoHandler();
        CFrame* frame = getFrame();
        // The readers make an empty sample of a file they cannot read; such a drop must not
        // replace the oscillator's sample with silence.
        if (!holdsAudio(path)) {
            // The check comes before the undo step is opened, so a rejected file leaves no trace
            // in the undo history.
            const std::string text = "cannot load sample " + path;
            if (frame)
                frame->setHintText(text.c_str());
            return true;
        }
        if (undo)
            undo->beginOscillatorEdit(oscIndex);
        const Core::CResult result =
            core_->getPresetHolder()->loadOscillatorSample(oscIndex, path.c_str(), 0, -1, -1, kLoadGranular);
        if (result.code != 0) {
            // A sample that did not load leaves the oscillator as it was, and says why.
            if (frame)
                frame->setHintText(result.message.c_str());
            return true;
        }
        // Switched after the load has succeeded, so a failed load does not change the generator
        // mode.
        oscillator->setGeneratorMode(kGranular);
        if (undo)
            undo->endOscillatorEdit(oscIndex, kUndoText);
        {
            // The engine may be processing this oscillator, so its tables are invalidated under
            // the processing lock. The inner scope releases the lock before the frame is notified.
            Core::Threads::ScopedLock engine(core_->getProcessingLock());
            oscillator->invalidateTables();
        }
        setDirty(true);
        notifyFrame(this, Notify::OscSampleChanged);
        return true;
    }
    // Drops that are not sample files go on to the base class, unless the mouse is disabled for
    // this view.
    if (getMouseEnabled())
        return CModResponderViewTemplate::onDrop(drag, where);
    return true;
}

// ---- context menu and conversion -----------------------------------------------------------------

void CGranularSampleZoomView::handle_context(const CPoint& /*where*/)
{
    CFrame* frame = getFrame();
    freshContextMenu(contextMenu, frame);
    contextMenu->setFrame(frame);
    samplePath.clear();
    CQuorvelPreset* preset = core_ ? core_->getPresetHolder() : nullptr;
    // Selects the overload of is_regular_file that does not throw; a path that cannot be examined
    // counts as no file and leads to the disabled entry.
    std::error_code error;
    if (preset && preset->hasCustomSample(oscIndex, 0) &&
        std::filesystem::is_regular_file(preset->customSampleSource[oscIndex][0], error)) {
        // Kept for onContextMenu, which runs when an entry is picked and takes the source from
        // here.
        samplePath = preset->customSampleSource[oscIndex][0];
        buildSampleConversionMenu(kGranularConversionKind, contextMenu, libraryFolders);
    } else {
        if (CMenuItem* item = contextMenu->addEntry("Import to Library", -1, CMenuItem::kDisabled))
            item->setTag(kImportToLibraryTag);
    }
    // The callback holds a bare pointer to this view, so the menu must not outlive it: removed
    // closes the popup and the destructor releases the menu.
    contextMenu->setSelectCallback([this](CMenuItem* item) { onContextMenu(item); });
    popUpAtMouse(contextMenu, frame);
}

void CGranularSampleZoomView::onContextMenu(CMenuItem* item)
{
    // A successful conversion points samplePath to the new file, and a failed one clears it so
    // that nothing is assigned below. Entries of another kind leave it at the original sample,
    // which is then assigned itself.
    if (item && getViewTagKind(item) == kGranularConversionKind && !samplePath.empty()) {
        const size_t index = size_t(uint32_t(item->getTag()) & kTargetIndexMask);
        if (index < libraryFolders.size() && !convertToGranularFile(samplePath, libraryFolders[index]))
            samplePath.clear();
    }
    CFrame* frame = getFrame();
    CFrameLock lock(frame);
    CExpansionManager& expansions = CExpansionManager::getInstance();
    // Runs after the conversion, so that a file just written is in the content lists before a
    // reference to it is made and resolved.
    expansions.refreshContentLists();
    notifyFrame(this, Notify::ExpansionsChanged);
    if (samplePath.empty() || !core_)
        return;
    const std::string reference = expansions.makeContentReference(samplePath.c_str());
    // If the reference does not resolve, the oscillator keeps its sample. The resolved file is
    // owned here and just lent to the assignment.
    const std::unique_ptr<ExpansionFile> file(expansions.resolveContentReference(reference.c_str(), false));
    if (file) {
        const Core::CResult result =
            core_->getPresetHolder()->assignOscillatorSample(oscIndex, file.get(), 0, kLoadGranular);
        if (result.code == 0)
            notifyFrame(this, Notify::OscSampleChanged);
        else if (frame)
            frame->setHintText(result.message.c_str());
    }
}

bool CGranularSampleZoomView::convertToGranularFile(const std::string& source, const std::string& folder)
{
    std::string reason;
    if (!CFileView::convert_to_granular(source, folder, &reason)) {
        if (CFrame* frame = getFrame(); frame && !reason.empty())
            frame->setHintText(reason.c_str());
        return false;
    }
    // The path has to name the file the conversion wrote, since onContextMenu looks it up by this
    // string: a source titled Pad becomes Pad.grnlr. source may refer to samplePath itself, which
    // works because the right side is complete before the assignment.
    samplePath = CFileNameParts(folder.c_str()).folder + CFileNameParts(source.c_str()).title + ".grnlr";
    return true;
}

void CGranularSampleZoomView::setViewSize(const CRect& rect, bool invalidate)
{
    CControl::setViewSize(rect, invalidate);
    // Updated along with the size, so mouse positions are converted correctly even before the next
    // draw.
    innerRect = CRect(rect.left + 4, rect.top + 4, rect.right - 5, rect.bottom - 4);
}

bool CGranularSampleZoomView::removed(CView* parent)
{
    // The ticks need the frame this view is leaving. Clearing the flag keeps the destructor from
    // unregistering a second time.
    if (timerRegistered) {
        unregisterTimer(this);
        timerRegistered = false;
    }
    if (contextMenu)
        contextMenu->closePopup();
    return CControl::removed(parent);
}

bool CGranularSampleZoomView::isTypeOf(const char* className) const
{
    // A null name skips the comparison and is passed on to the base class.
    return (className && std::strcmp(className, "CGranularSampleZoomView") == 0) ||
           CModResponderViewTemplate::isTypeOf(className);
}

}  // namespace Merra
