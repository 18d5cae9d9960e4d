/*
 * Draws and edits the point envelope that moves an oscillator's wavetable position, on top of the
 * custom LFO shape editor it derives from. bindOscillator looks up the oscillator's parameters and
 * flip target, and updateFromParameter turns them into the cached strength, offset, wave count and
 * sync division that the scale, grid and readout work from. The flip is the exception: draw
 * fetches it anew before painting, from the render's readout or under the engine's lock. Binding
 * does not touch the envelope itself, so a change of oscillator also needs setEnvelope.
 */
#include "source/editor/wtenv/CWTEnvelopeShapeEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "CORE/Lock.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "libFX/CNPointEnvelope.h"
#include "source/editor/EditorFonts.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorDisplayValues.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/wavetable/CEnvelopeSequencer.h"
#include "source/modmatrix/CCustomLFOShape.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"

namespace Merra {

namespace {

constexpr int32_t kStrength = 121;
constexpr int32_t kOffset = 131;
constexpr int32_t kSpeedSync = 128;
constexpr int32_t kSpeed = 127;
constexpr int32_t kNumWaves = 133;
constexpr int32_t kFlip = 126;
constexpr double kScaleFontSize = 10.0;
// Least distance in pixels between two lines of the wave scale; drawScaleLabels widens its step
// until the gap reaches it.
constexpr double kLabelSpacing = 15.0;
// Past this step drawScaleLabels gives up and draws no scale: a step of 100 still under 15 pixels
// means more than about 6.7 waves to the pixel.
constexpr int32_t kMaxLabelStep = 100;
constexpr double kGridLabelHeight = 8.0;
constexpr float kDisabledAlpha = 0.75f;

// Per sync division the labels of the quarter lines; the third is three times the first.
constexpr const char* kSyncLabels[][3] = {
    {"8", "16", "24"},       {"6", "12", "18"},       {"4", "8", "12"},      {"2", "4", "6"},
    {"1", "2", "3"},         {"1/2", "1", "3/2"},     {"1/4", "1/2", "3/4"}, {"1/8", "1/4", "3/8"},
    {"1/16", "1/8", "3/16"}, {"1/32", "1/16", "3/32"}, {"1/64", "1/32", "3/64"},
};

float plainOf(CQuorvelParam* parameter)
{
    return parameter ? float(parameter->fromNormalized(parameter->getNormalized())) : 0.0f;
}

}  // namespace

CWTEnvelopeShapeEditor::CWTEnvelopeShapeEditor(const CRect& rect, CFrame* frame, CQuorvel* core_,
                                               libFX::CNPointEnvelope* envelope_)
    : CCustomLFOShapeEditor(rect, frame, core_, envelope_, -1)
{
    notifyEnabled = false;
    snapLevel = kCentreOff;
    bindOscillator(0);
}

bool CWTEnvelopeShapeEditor::isTypeOf(const char* className) const
{
    return className &&
           (std::strcmp(className, "CWTEnvelopeShapeEditor") == 0 || CCustomLFOShapeEditor::isTypeOf(className));
}

void CWTEnvelopeShapeEditor::setEnvelope(libFX::CNPointEnvelope* newEnvelope)
{
    shapeEnvelope = newEnvelope;
    Merra_NPointEnvelopeDisplay::setEnvelope(newEnvelope);
    syncFromEnvelope();
    setDirty(true);
}

void CWTEnvelopeShapeEditor::unbindParameters()
{
    // registered is set only by a bind that found an editor, so a bind without one leaves nothing
    // to take back here.
    if (!registered)
        return;
    for (CQuorvelParam* p :
         {strengthParameter, offsetParameter, speedSyncParameter, speedParameter, numWavesParameter, flipParameter})
        if (p)
            unregisterForParameter(p);
    registered = false;
}

void CWTEnvelopeShapeEditor::bindOscillator(int32_t oscillatorIndex)
{
    // Must come first: the lookups below overwrite the pointers, and the old parameters could no
    // longer be unregistered.
    unbindParameters();
    oscIndex = std::clamp(oscillatorIndex, 0, 7);
    flipReader = core ? core->getDisplayReadouts().watchOscillator(oscIndex) : ReadoutReader();
    auto find = [this](int32_t index) {
        return core ? core->getModuleParam(kParamKindOscillator, oscIndex, index) : nullptr;
    };
    strengthParameter = find(kStrength);
    offsetParameter = find(kOffset);
    speedSyncParameter = find(kSpeedSync);
    speedParameter = find(kSpeed);
    numWavesParameter = find(kNumWaves);
    flipParameter = find(kFlip);
    if (getEditor()) {
        for (CQuorvelParam* p :
             {strengthParameter, offsetParameter, speedSyncParameter, speedParameter, numWavesParameter, flipParameter})
            if (p)
                registerForParameter(p);
        registered = true;
    }
    CModHandler* matrix = core ? core->getModHandler() : nullptr;
    flipTarget = matrix ? matrix->findTarget(kParamKindOscillator, oscIndex, kFlip) : nullptr;
    updateFromParameter(nullptr);
    COscillator* oscillator = core ? core->getOscillator(oscIndex) : nullptr;
    // An oscillator or sequencer that does not exist counts as enabled, so the editor is not
    // dimmed for want of one.
    setEnvelopeEnabled(!oscillator || !oscillator->envSequencer || oscillator->envSequencer->enabled);
}

bool CWTEnvelopeShapeEditor::removed(CView* parent)
{
    unbindParameters();
    return CCustomLFOShapeEditor::removed(parent);
}

CMessageResult CWTEnvelopeShapeEditor::notify(CBaseObject* sender, const char* message)
{
    // A preset change can leave the flag, values and modulation target out of date, so the same
    // oscillator is bound again. The envelope pointer is not touched here; the page replaces it in
    // its own setOscillator.
    if (message == Notify::PresetChanged)
        bindOscillator(oscIndex);
    return CCustomLFOShapeEditor::notify(sender, message);
}

void CWTEnvelopeShapeEditor::updateFromParameter(Ostra::IPluginParameter* /*parameter*/)
{
    if (!speedParameter || !speedSyncParameter)
        return;
    // The small addition keeps truncation from dropping a mode: a plain value of 0.99 becomes 1.01
    // and gives 1, not 0.
    speedSyncMode = int32_t(plainOf(speedSyncParameter) + 0.02f);
    const int32_t rates = getNumEnvSequencerSyncRates();
    // The whole 0..1 range is spread over the divisions: with 11 rates, 0.5 gives int(0.5 * 10) =
    // 5, the label row 1/2, 1, 3/2.
    syncDivision = std::clamp(int32_t(float(speedParameter->getNormalized()) * float(rates - 1)), 0, rates - 1);
    COscillator* oscillator = core ? core->getOscillator(oscIndex) : nullptr;
    // The count comes from the table in use, not from numWavesParameter, which is bound only so
    // that a change of it leads here.
    if (oscillator && oscillator->tableProcessor)
        numWaves = oscillator->tableProcessor->getUsedWaves();
    strength = plainOf(strengthParameter);
    // The offset is taken normalized, as the fraction of the table firstWave needs, while the
    // strength above is taken in plain units.
    wtOffset = offsetParameter ? float(offsetParameter->getNormalized()) : 0.0f;
    setDirty(true);
}

void CWTEnvelopeShapeEditor::setCentreSnap(bool on)
{
    centreSnap = on;
    snapLevel = on ? kCentreOn : kCentreOff;
    updateFromParameter(nullptr);
    setDirty(true);
}

void CWTEnvelopeShapeEditor::setEnvelopeEnabled(bool on)
{
    enabledFlag = on;
    setEnabled(on);
    setDirty(true);
}

void CWTEnvelopeShapeEditor::setPositionMarker(int32_t segment, float fraction)
{
    clearPlayPositions();
    if (segment >= 0)
        addPlayPosition(segment, fraction);
}

// Waves count from 1: with 256 waves and an offset of 0.5 the scale starts at 255 * 0.5 + 1 =
// 128.5.
double CWTEnvelopeShapeEditor::firstWave() const { return double(numWaves - 1) * double(wtOffset) + 1.0; }

double CWTEnvelopeShapeEditor::lastWave() const
{
    // The strength covers a share of the waves left above the offset. Starting at 128.5 of 256, a
    // strength of 0.5 ends at 127.5 * 0.5 + 128.5 = 192.25, and a strength of 0 leaves start and
    // end equal.
    const double s = firstWave();
    return (double(numWaves) - s) * double(strength) + s;
}

double CWTEnvelopeShapeEditor::waveOfLevel(double level) const
{
    const double s = firstWave();
    return s + (lastWave() - s) * level;
}

const char* CWTEnvelopeShapeEditor::syncLabel(int32_t division, int32_t quarter)
{
    if (division < 0 || division >= int32_t(std::size(kSyncLabels)) || quarter < 1 || quarter > 3)
        return "";
    return kSyncLabels[division][quarter - 1];
}

namespace {

// The flip parameter moved by a relative and an additive modulation amount, within 0..1.
float modulatedFlip(float flip, float relative, float additive)
{
    // A positive amount goes a share of the way up to 1, any other a share of the way down to 0:
    // from 0.4, +0.5 gives 0.7 and -0.5 gives 0.2.
    flip = relative > 0.0f ? flip + (1.0f - flip) * relative : flip + relative * flip;
    flip += additive;
    // Written so that a NaN also fails the comparison and ends as 0.
    return flip > 0.0f ? std::min(flip, 1.0f) : 0.0f;
}

// Where the oscillator's readout keeps the flip's modulation.
constexpr int32_t flipReadoutSlot()
{
    for (int32_t i = 0; i < OscillatorDisplayValues::kShownParameters; ++i)
        if (OscillatorDisplayValues::kShownParameterIndices[i] == kFlip)
            return i;
    return -1;
}
// publishedFlip indexes the readout arrays with this slot unchecked, so a flip missing from the
// shown parameters has to stop the build.
static_assert(flipReadoutSlot() >= 0);

}  // namespace

float CWTEnvelopeShapeEditor::currentFlip() const
{
    const float flip = flipParameter ? float(flipParameter->getNormalized()) : 0.0f;
    if (!flipTarget || !flipTarget->values)
        return flip;
    int32_t voice = 0;
    if (flipTarget->perVoice)
        if (COscillator* oscillator = core ? core->getOscillator(oscIndex) : nullptr)
            voice = std::clamp(oscillator->getNewestVoiceOrNone(), 0, COscillator::kNumVoices - 1);
    // Read while the engine may write them: a torn value lasts one frame.
    return modulatedFlip(flip, flipTarget->values[voice], flipTarget->offsets ? flipTarget->offsets[voice] : 0.0f);
}

bool CWTEnvelopeShapeEditor::publishedFlip(float& flip) const
{
    OscillatorDisplayValues published;
    if (!core || !core->getDisplayReadouts().readOscillator(oscIndex, published))
        return false;
    flip = flipParameter ? float(flipParameter->getNormalized()) : 0.0f;
    if (flipTarget && flipTarget->values)
        flip = modulatedFlip(flip, published.modulationAmounts[flipReadoutSlot()],
                             flipTarget->offsets ? published.modulationOffsets[flipReadoutSlot()] : 0.0f);
    return true;
}

void CWTEnvelopeShapeEditor::readShownFlip()
{
    // While the host renders, the newest voice's modulation comes from what the render left at
    // its last block's end; else it is read off the engine while that is free. A read that
    // finds neither keeps the last flip for this paint.
    if (core && core->isHostRendering()) {
        // The result can be ignored, since a failed read leaves shownFlip as it was.
        publishedFlip(shownFlip);
        return;
    }
    Core::Threads::Lock* engine = core ? core->getProcessingLock() : nullptr;
    if (!engine || Core::Threads::try_lock(*engine)) {
        shownFlip = currentFlip();
        if (engine)
            Core::Threads::unlock(*engine);
    }
}

// ---- drawing ----------------------------------------------------------------------------------

void CWTEnvelopeShapeEditor::draw(CDrawContext* context)
{
    // Kept for the end, so that views drawn after this one do not inherit the dimming.
    const float alpha = context->getGlobalAlpha();
    if (!enabledFlag)
        context->setGlobalAlpha(alpha * kDisabledAlpha);
    if (flipParameter) {
        // Has to precede the base draw, which shows the curve with the flip set here.
        readShownFlip();
        setFlipAmount(shownFlip);
    }
    CCustomLFOShapeEditor::draw(context);
    if (!enabledFlag) {
        context->setFillColor(CColor(0, 0, 0, 90));
        context->drawRect(getViewSize(), kDrawFilled);
    }
    context->setGlobalAlpha(alpha);
}

void CWTEnvelopeShapeEditor::drawScaleLabels(CDrawContext* context, const CRect& rect)
{
    CSkinFile* skin = getSkinFile();
    if (centreSnap) {
        context->setLineWidth(1.0);
        context->setFrameColor(CColor(255, 0, 0, 255));
        const double y = std::floor(rect.top + rect.getHeight() / 2.0) + 0.5;
        context->drawLine(rect.left, y, rect.right, y);
    }
    context->setLineWidth(1.0);
    context->setFrameColor(skin->kDisplayColor3);
    context->setFont(&kFontOswald, kScaleFontSize, 0);
    context->setFontColor(skin->kDisplayTextColor);

    const double s = firstWave();
    const double e = lastWave();
    const double span = e - s;
    const double h = rect.getHeight();
    // One wave, or no height: no scale to divide.
    if (!(span > 0.0) || !(h > 0.0))
        return;
    // A first guess of the step, then raised until the lines are far enough apart. For a span of
    // 255 on 200 pixels, 255 * 15 / 200 = 19.1 is clamped to 15, whose gap is 11.8 pixels; the
    // loop stops at 20 with a gap of 15.7.
    int32_t step = std::clamp(int32_t(std::trunc(std::trunc(span) * kLabelSpacing / h)), 1, 15);
    while (double(step) * h / span < kLabelSpacing) {
        if (++step > kMaxLabelStep)
            return;
    }
    const double gap = double(step) * h / span;
    char text[16];
    // A fractional start is rounded down, so the first line can fall below the rect; the test
    // before drawLine skips it.
    for (int32_t c = int32_t(s); double(c) < e; c += step) {
        const double y = std::floor(rect.bottom - (double(c) - s) / span * h) + 0.5;
        // The label sits half a gap above its line, between it and the next one, and is dropped
        // where moving it inside the rect would put it on the line.
        CRect label(rect.left + 2.0, y - gap / 2.0 - 5.0, rect.left + 20.0, y - gap / 2.0 + 5.0);
        label.moveInside(rect);
        if (label.top >= rect.top && label.bottom <= rect.bottom && label.bottom < y) {
            std::snprintf(text, sizeof text, "%d", int(c));
            context->drawString(text, label, true, kCenterText);
        }
        if (y > rect.top && y < rect.bottom)
            context->drawLine(rect.left + 2.0, y, rect.right - 2.0, y);
    }
}

void CWTEnvelopeShapeEditor::drawGrid(CDrawContext* context, const CRect& rect)
{
    if (speedSyncMode == 0) {
        CCustomLFOShapeEditor::drawGrid(context, rect);
        return;
    }
    CSkinFile* skin = getSkinFile();
    context->setFont(&kFontOswald, kScaleFontSize, 0);
    context->setFontColor(skin->kDisplayTextColor);
    const CRect& view = getViewSize();
    for (int32_t q = 1; q <= 3; ++q) {
        const double x = rect.left + 0.5 + std::floor(rect.getWidth() * 0.25 * double(q));
        context->setLineWidth(1.0);
        context->setFrameColor(skin->kDisplayColor2);
        context->drawLine(x, rect.top + kGridLabelHeight, x, rect.bottom - kGridLabelHeight);
        CRect top(x - 10.0, rect.top, x + 10.0, rect.top + kGridLabelHeight);
        top.bound(view);
        const char* label = syncLabel(syncDivision, q);
        context->drawString(label, top, true, kCenterText);
        CRect bottom = top;
        bottom.offset(CPoint(0.0, rect.bottom - kGridLabelHeight - rect.top));
        bottom.bound(view);
        context->drawString(label, bottom, true, kCenterText);
    }
}

void CWTEnvelopeShapeEditor::updateReadout()
{
    CFrame* frame = getFrame();
    if (!frame)
        return;
    // Cleared on each call, so the hint and the cursor fall back when the mouse leaves the
    // handles.
    readoutText[0] = '\0';
    int32_t cursor = 0;
    EnvelopePointView* hovered = handleAt(hoverHandle);
    if (hovered && hoverKind != 0 && envelope) {
        char text[libFX::CNPointEnvelope::kFormatTextCapacity] = {};
        if (editMode == 1 && hovered->point) {
            envelope->formatCurve(hovered->point, text);
            std::snprintf(readoutText, sizeof readoutText, "curve: %s", text);
            cursor = 3;
        } else if (hovered->point) {
            envelope->formatTime(hovered->point, float(hovered->startTime), text);
            std::snprintf(readoutText, sizeof readoutText, "phase: %s / wt index: %.2f", text,
                          waveOfLevel(double(hovered->point->level)));
        } else if (hovered->flags & EnvelopePointView::kStartLevelFlag) {
            std::snprintf(readoutText, sizeof readoutText, "wt index: %.2f", waveOfLevel(double(envelope->startLevel)));
        }
    }
    frame->setCursor(cursor);
    frame->setHintText(readoutText);
}

// ---- edits ------------------------------------------------------------------------------------

void CWTEnvelopeShapeEditor::pointsChanged(Merra_NPointEnvelopeDisplay* /*editor*/)
{
    // setEnvelope accepts any point envelope; the cast picks out the kind that has a shape table,
    // and is null for others and for no envelope.
    if (auto* shape = dynamic_cast<CCustomLFOShape::envelope_t*>(shapeEnvelope))
        shape->updateShapeTable();
}

}  // namespace Merra
