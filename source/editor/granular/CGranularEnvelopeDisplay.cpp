/*
 * Draws and edits the granular envelope, adding voice markers, the curve being recorded, a level
 * grid and snapping to the generic point display. bindToOscillator moves the view to a slot: it
 * exchanges the parameters it listens to, the envelope it edits and the slot its undo steps belong
 * to. Drawing and editing look the oscillator up afresh. The grid and the snapping take their size
 * from the same gridSizeOf, so points snap to the lines that are drawn.
 */
#include "source/editor/granular/CGranularEnvelopeDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CORE/Lock.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CGraphicsPath.h"
#include "lib/Merra_CSkinFile.h"
#include "libFX/CNPointEnvelope.h"
#include "libFX/CValueRecorder.h"
#include "source/editor/EditorFonts.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/presets/CQuorvelPreset.h"

namespace Merra {

namespace {

const CColor kRecordingRed(255, 60, 60, 255);

// The result points into the oscillator's own envelope module, so it must be fetched again when
// that module is exchanged. Null when there is no core, oscillator or module.
libFX::CNPointEnvelope* granularEnvelopeOf(CQuorvel* core, int32_t index)
{
    COscillator* oscillator = core ? core->getOscillator(index) : nullptr;
    return oscillator && oscillator->granularEnvelope ? &oscillator->granularEnvelope->envelope : nullptr;
}

// 0 stands for no grid, which both drawLevelGrid and constrainPoint take as nothing to draw or
// snap to. The index is checked because the preset holder keeps eight sizes.
int32_t gridSizeOf(CQuorvel* core, int32_t index)
{
    if (!core || index < 0 || index >= 8)
        return 0;
    return core->getPresetHolder()->granularGridSize[index];
}

// Every fourth, eighth or second line of the usual grids is numbered; other sizes every line.
int32_t gridLabelStep(int32_t n)
{
    switch (n) {
    case 8:
        return 2;
    case 16:
        return 4;
    case 32:
        return 8;
    default:
        return 1;
    }
}

}  // namespace

// Starts with no envelope and no parameters; both come with bindToOscillator.
CGranularEnvelopeDisplay::CGranularEnvelopeDisplay(const CRect& size, CFrame* frame, CQuorvel* core_,
                                                   int32_t oscIndex_)
    : CNPointEnvelopeDisplay(size, frame, nullptr, nullptr, false), oscIndex(oscIndex_), core(core_)
{
    handleCurveFactor = kHandleCurveFactor;
    undoContext = core;
    undoKind = kUndoKind;
    undoIndex = oscIndex;
    levelDisplayMode = kScaleMode;
    if (core)
        setTempo(core->getTempo());
    syncFromEnvelope();
}

// The parameter pointers are copied, but registered is left out of the list: the registrations
// made by the other view are not this one's.
CGranularEnvelopeDisplay::CGranularEnvelopeDisplay(const CGranularEnvelopeDisplay& other)
    : CNPointEnvelopeDisplay(other),
      oscIndex(other.oscIndex),
      core(other.core),
      speedSyncParameter(other.speedSyncParameter),
      speedParameter(other.speedParameter),
      strengthParameter(other.strengthParameter),
      positionParameter(other.positionParameter),
      bandFraction(other.bandFraction)
{
}

CGranularEnvelopeDisplay::~CGranularEnvelopeDisplay() = default;

bool CGranularEnvelopeDisplay::isTypeOf(const char* className) const
{
    return className &&
           (std::strcmp(className, "CGranularEnvelopeDisplay") == 0 || CNPointEnvelopeDisplay::isTypeOf(className));
}

COscillator* CGranularEnvelopeDisplay::oscillator() const { return core ? core->getOscillator(oscIndex) : nullptr; }

bool CGranularEnvelopeDisplay::isRecording() const
{
    COscillator* osc = oscillator();
    return osc && osc->recording != 0;
}

void CGranularEnvelopeDisplay::registerParameters()
{
    // Without an editor nothing is registered and the flag stays false, so the next
    // bindToOscillator tries again. The flag also keeps a parameter from being registered twice.
    if (registered || !getEditor())
        return;
    for (CQuorvelParam* parameter : {speedSyncParameter, speedParameter, strengthParameter, positionParameter})
        if (parameter)
            registerForParameter(parameter);
    registered = true;
}

void CGranularEnvelopeDisplay::unregisterParameters()
{
    if (!registered)
        return;
    // Relies on the four pointers still being the ones that were registered, so it must run before
    // they are reassigned.
    for (CQuorvelParam* parameter : {speedSyncParameter, speedParameter, strengthParameter, positionParameter})
        if (parameter)
            unregisterForParameter(parameter);
    registered = false;
}

void CGranularEnvelopeDisplay::bindToOscillator(int32_t index)
{
    // First of all, while the members still hold the former slot's parameters; after the
    // assignments below those could no longer be unregistered.
    unregisterParameters();
    const auto parameter = [this, index](int32_t number) {
        return core ? core->getModuleParam(kParamKindOscillator, index, number) : nullptr;
    };
    speedSyncParameter = parameter(kParamSpeedSync);
    speedParameter = parameter(kParamSpeed);
    strengthParameter = parameter(kParamStrength);
    positionParameter = parameter(kParamPosition);
    registerParameters();
    oscIndex = index;
    // Takes the current values once, so the sync mode and the band fit the new slot before any
    // parameter moves. It has to follow the assignments, since updateFromParameter tells the
    // parameters apart by comparing with these members.
    for (CQuorvelParam* p : {speedSyncParameter, speedParameter, strengthParameter, positionParameter})
        updateFromParameter(p);
    // The envelope is exchanged before the two refreshes below, which work on the bound one.
    setEnvelope(granularEnvelopeOf(core, index));
    syncFromEnvelope();
    updateLoopMarkers();
    undoKind = kUndoKind;
    // Later edits are then recorded for undo under the new slot.
    undoIndex = index;
    setDirty(true);
}

CMessageResult CGranularEnvelopeDisplay::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::HostTempoChanged && core)
        setTempo(core->getTempo());
    return CNPointEnvelopeDisplay::notify(sender, message);
}

void CGranularEnvelopeDisplay::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    // Also keeps a null argument from matching a member that is itself null.
    if (!parameter)
        return;
    if (parameter == speedSyncParameter) {
        takeSyncMode(speedSyncParameter);
        setDirty(true);
    } else if (parameter == positionParameter || parameter == strengthParameter) {
        if (!strengthParameter)
            return;
        const double strength = strengthParameter->fromNormalized(strengthParameter->getNormalized());
        const double position =
            positionParameter ? strengthParameter->fromNormalized(positionParameter->getNormalized()) : 0.0;
        // The share by which strength and position together run past 1: values of 0.75 and 0.5
        // give 0.25, and a sum of 1 or less gives 0. A missing position counts as 0. drawLevelGrid
        // shades this share of the height from the top down.
        bandFraction = float(std::clamp(strength + position - 1.0, 0.0, 1.0));
        setDirty(true);
    }
}

void CGranularEnvelopeDisplay::onSizeChanged() { fitToParentWidth(); }

bool CGranularEnvelopeDisplay::removed(CView* parent)
{
    // Done before the base class detaches the view. bindToOscillator registers the parameters
    // again.
    unregisterParameters();
    return CNPointEnvelopeDisplay::removed(parent);
}

// Drawing -------------------------------------------------------------------------------------

void CGranularEnvelopeDisplay::addVoicePositions()
{
    COscillator* osc = oscillator();
    CGranularEnvelope* module = osc ? osc->granularEnvelope.get() : nullptr;
    if (!module)
        return;
    // The callback fills in point and phase and accepts each voice it is asked about.
    addActiveVoicePositions(*module, -1.0f, [module](int32_t voice, int32_t* point, float* phase) {
        module->getVoicePosition(voice, point, phase);
        return true;
    });
}

void CGranularEnvelopeDisplay::drawRecordedCurve(CDrawContext* context)
{
    COscillator* osc = oscillator();
    if (!osc || !osc->valueRecorder)
        return;
    // Works on a copy, so the list stays the same while the path is built even if the recording
    // goes on.
    const std::vector<libFX::TimedValue> entries = osc->valueRecorder->copyEntries();
    if (entries.empty())
        return;
    const CSkinFile* skin = getSkinFile();
    context->setLineWidth(1.0);
    context->setFrameColor(skin->kDisplayColor3);
    CGraphicsPath path(context, true);
    path.setLineWidth(1.0f);
    path.setColor(skin->kDisplayColor3);
    path.fillGradientRect(CPoint(area.left, area.top), CPoint(area.left, area.bottom), skin->kDisplayColor3,
                          skin->kDisplayColor1, 1.0f);
    double firstY = 0.0, lastX = area.left;
    // Remembers the height of the first point and the x of the last one; both are needed to close
    // the outline after the loop.
    for (size_t i = 0; i < entries.size(); ++i) {
        const double x = area.left + timeToXSpan(nullptr, entries[i].timeMs);
        const double y = area.top + levelToY(nullptr, double(entries[i].value));
        if (i == 0) {
            path.moveTo(float(x), float(y));
            firstY = y;
        } else {
            path.lineTo(float(x), float(y));
        }
        lastX = x;
    }
    // Closes the curve into an area that can be filled: down from the last point, along the bottom
    // to the left edge, then up to the height of the first point.
    path.lineTo(float(lastX), float(area.bottom));
    path.lineTo(float(area.left), float(area.bottom));
    path.lineTo(float(area.left), float(firstY));
    path.drawPath(2, true, false);
}

void CGranularEnvelopeDisplay::draw(CDrawContext* context)
{
    // The positions are gathered anew for each drawing, so a voice that has ended leaves no marker
    // behind.
    clearPlayPositions();
    addVoicePositions();
    // Drawn before the base class, so whatever that paints lies over the recorded curve.
    if (isRecording())
        drawRecordedCurve(context);
    CNPointEnvelopeDisplay::draw(context);
}

void CGranularEnvelopeDisplay::drawLevelGrid(CDrawContext* context, const CRect& rect)
{
    const CSkinFile* skin = getSkinFile();
    context->setFont(&standardFont, 9.0, 0);
    context->setFontColor(skin->kDisplayTextColorDARK);
    context->setFrameColor(skin->kDisplayColor3);
    const double height = rect.bottom - rect.top;
    COscillator* osc = oscillator();
    char label[16];

    // Without the granular loop the levels get a scale in steps of 20; with it, the slot's grid
    // lines.
    if (!osc || osc->getGranularLoop() == 0) {
        if (bandFraction > 0.0f) {
            context->setFillColor(CColor(255, 255, 255, 20));
            context->drawRect(CRect(rect.left, rect.top, rect.right, rect.top + double(bandFraction) * height),
                              kDrawFilled);
        }
        for (int32_t v = -80; v <= 80; v += 20) {
            // Rounding down and adding a half puts the line on the middle of a pixel row, which
            // keeps thin lines sharp. With the bottom at 200 and a height of 200, v = 20 gives
            // 160.5.
            const double y = std::floor(rect.bottom - height * double(v) / 100.0) + 0.5;
            // Keeps only lines strictly inside the rectangle: in the same example v = -20 gives
            // 240.5 and is skipped.
            if (!(y > rect.top && y < rect.bottom))
                continue;
            context->setLineWidth(v == 0 ? 1.0 : 0.5);
            context->drawLine(rect.left + 15.0, y, rect.right - 1.0, y);
            std::snprintf(label, sizeof label, "%d", int(v));
            context->drawString(label, CRect(rect.left + 1.0, y - 5.0, rect.left + 15.0, y + 5.0), true, kRightText);
        }
        return;
    }

    const int32_t n = gridSizeOf(core, oscIndex);
    // A loop without a grid size draws no lines, and this also keeps the division below away from
    // 0.
    if (n <= 0)
        return;
    const int32_t step = gridLabelStep(n);
    const double slice = height / double(n);
    for (int32_t i = 0; i < n; ++i) {
        const double y = std::floor(rect.bottom - double(i) * slice) + 0.5;
        const bool major = i % step == 0;
        double width = 1.0;
        if (!major)
            width = step == 8 && i % 2 == 1 ? 0.38 : 0.57;
        context->setLineWidth(width);
        context->drawLine(rect.left + 12.0, y, rect.right, y);
        // Numbers stop at 31, which matters only for larger grids whose lines are all major.
        if (major && i < 31) {
            std::snprintf(label, sizeof label, "%d", int(i + 1));
            context->drawString(label, CRect(rect.left, y - 5.0, rect.left + 10.0, y + 5.0), true, kLeftText);
        }
    }
}

void CGranularEnvelopeDisplay::drawPlayMarker(CDrawContext* context, const CPoint& point)
{
    CColor outer(255, 255, 255, 60), inner(255, 255, 255, 255);
    // While recording, the marker turns red and a line over the full height shows the current
    // time.
    if (isRecording()) {
        outer = CColor(255, 60, 60, 60);
        inner = kRecordingRed;
        context->setLineWidth(1.0);
        context->setFrameColor(kRecordingRed);
        context->drawLine(point.x, area.top, point.x, area.bottom);
    }
    // Keeps the red, green and blue of the outer colour, so the glow fades in opacity alone and
    // does not shift towards another colour.
    CColor transparent = outer;
    transparent.alpha = 0;
    // Contexts without gradients fill the glow evenly and faintly.
    context->setFillColor(CColor(outer.red, outer.green, outer.blue, 30));
    context->fillRadialGradient(point, 13.0f, outer, transparent);
    context->drawEllipse(CRect(point.x - 13.0, point.y - 13.0, point.x + 13.0, point.y + 13.0), kDrawFilled);
    context->setFillColor(inner);
    context->drawEllipse(CRect(point.x - 3.0, point.y - 3.0, point.x + 3.0, point.y + 3.0), kDrawFilled);
    context->setDrawMode(kNormalDrawMode);
}

// Editing -------------------------------------------------------------------------------------

void CGranularEnvelopeDisplay::constrainPoint(EnvelopePointView* /*handle*/, float& level, double& /*time*/)
{
    COscillator* osc = oscillator();
    const int32_t n = gridSizeOf(core, oscIndex);
    // Levels are free without the loop, without a grid, or while shift is held.
    if (!osc || osc->getGranularLoop() == 0 || n <= 0 || shiftHeld())
        return;
    // Distances to the grid lines below and above are compared in pixels, so the pull is equally
    // wide at any height. With n = 8, a height of 200 and a level of 0.37, step is 0.125, k is 2
    // and r is 0.12: the line above is 1 pixel away and the one below 24. If that 1 pixel is under
    // kSnapPixels, the level becomes 3 * 0.125 = 0.375.
    const double step = 1.0 / double(n);
    const double v = double(level);
    const double r = std::fmod(v, step);
    const double k = std::trunc(v / step);
    const double h = area.getHeight();
    // The line above is tested first, so it wins when a fine grid puts both within reach.
    if ((step - r) * h < kSnapPixels)
        level = float((k + 1.0) * step);
    else if (r * h < kSnapPixels)
        level = float(k * step);
}

void CGranularEnvelopeDisplay::resetEnvelope()
{
    COscillator* osc = oscillator();
    // Needs both the oscillator's module, which holds the default shape, and a bound envelope,
    // whose lock is taken below.
    if (!osc || !osc->granularEnvelope || !envelope)
        return;
    // Opened before the points change, so that the undo step holds the former shape; endEdit
    // closes it after the change.
    beginUndo();
    {
        // The lock is held only while the points are replaced. The undo step is closed and the
        // views are refreshed after it has been released.
        Core::Threads::ScopedLock guard(envelope->lock);
        osc->granularEnvelope->initDefaultEnvelope();
    }
    endEdit();
    syncFromEnvelope();
    updateLoopMarkers();
    // Listeners are told after the handles and loop markers have been brought in line with the new
    // points.
    tellPointsChanged();
    setDirty(true);
}

}  // namespace Merra
