/*
 * Draws and edits one custom LFO shape and carries the edits over to the sound. The editor is its
 * own change listener: the base display reports drags, insertions and removals to it, pointsMoved
 * then renders the shape's table and announces the step, and sendShapeChanged announces the
 * finished edit. Editors that receive this second message, other than its sender, rebuild their
 * handles from the envelope they share. The free function at the end creates the editors, one tab
 * for each shape.
 */
#include "source/editor/modmatrix/CCustomLFOShapeEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "CORE/Lock.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_DrawingHelpers.h"
#include "libFX/CNPointEnvelope.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/EditorFonts.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"

namespace Merra {

namespace {

constexpr float kHighlightScale = 1.5f;
constexpr float kLineWidth = 3.0f;
constexpr double kLabelHeight = 8.0;

}  // namespace

CCustomLFOShapeEditor::CCustomLFOShapeEditor(const CRect& rect, CFrame* frame, CQuorvel* core_,
                                             libFX::CNPointEnvelope* envelope_, int32_t index)
    : CNPointEnvelopeDisplay(rect, frame, envelope_, nullptr, false),
      core(core_),
      shapeEnvelope(envelope_),
      shapeIndex(index)
{
    CSkinFile* skin = getSkinFile();
    // Custom shapes are part of the sound like a wavetable: no undo owner.
    undoContext = nullptr;
    lineColour = handleColour = CColor(255, 255, 255, 255);
    // As its own listener the editor gets the base's edit reports in beginChange, pointsChanged
    // and the other callbacks below. resetEnvelope compares against this listener to decide who is
    // told of a reset.
    setChangeListener(this);
    handleCurveFactor = 1.0f;
    levelDisplayMode = -1;
    Merra_NPointEnvelopeDisplay::setTimeZoom(1.0f);
    syncFromEnvelope();
    lineColour = handleColour = skin->kDisplayTextColor;
    labelColour = skin->kDisplayTextColorDARK;
    gridColour = skin->kDisplayColor3;
    lineWidth = kLineWidth;
    highlightColour = skin->kDisplayTextColor.scaled(kHighlightScale);
    labelFont = &kFontOswald;
}

bool CCustomLFOShapeEditor::isTypeOf(const char* className) const
{
    // The null test protects strcmp, so a null name matches nothing, not even a base class.
    return className &&
           (std::strcmp(className, "CCustomLFOShapeEditor") == 0 || CNPointEnvelopeDisplay::isTypeOf(className));
}

CMessageResult CCustomLFOShapeEditor::notify(CBaseObject* sender, const char* message)
{
    // A preset replaces the shapes' points: every editor of a shape drops its handles on the old
    // ones, not only the first to draw.
    if ((message == Notify::CustomLFOShapeChanged && sender != this) || message == Notify::PresetChanged) {
        // The sender of a shape change skips its own message, as its handles already show the
        // edit. A preset change makes no such exception.
        syncFromEnvelope();
        setDirty(true);
    }
    return CNPointEnvelopeDisplay::notify(sender, message);
}

void CCustomLFOShapeEditor::setTimeZoom(float /*zoom*/)
{
    // The qualified call reaches the base's version. An unqualified one would call this override
    // again without end.
    Merra_NPointEnvelopeDisplay::setTimeZoom(1.0f);
}

void CCustomLFOShapeEditor::constrainPoint(EnvelopePointView* /*handle*/, float& level, double& /*time*/)
{
    // With the default snap level of 0.5 and width of 0.025, a level of 0.52 becomes 0.5, the line
    // labelled "0", while 0.53 stays as it is. The time is never changed here.
    if (std::fabs(level - snapLevel) <= kSnapWidth)
        level = snapLevel;
}

void CCustomLFOShapeEditor::onHandleLaidOut(EnvelopePointView* handle) { keepHandleInArea(handle); }

// ---- Drawing ----------------------------------------------------------------------------------

void CCustomLFOShapeEditor::drawLevelGrid(CDrawContext* context, const CRect& rect)
{
    // Levels run from 0 to 1 but the labels are bipolar: label = 2 * level - 1, so level 0.75
    // reads "0.5" and level 0.25 reads "-0.5". The last number is the line width, which makes the
    // zero line twice as thick as the others.
    static constexpr struct {
        double level;
        const char* label;
        double width;
    } kLines[] = {{0.75, "0.5", 0.5}, {0.5, "0", 1.0}, {0.25, "-0.5", 0.5}};
    context->setFont(&kFontOswald, double(labelFontSize), 0);
    context->setFontColor(labelColour);
    context->setFrameColor(gridColour);
    const double height = rect.getHeight();
    for (const auto& line : kLines) {
        context->setLineWidth(line.width);
        // Level 1 is at the top, so the distance is measured downwards: in a rect 100 high, level
        // 0.75 lies 25 below the top. The floor and the added 0.5 below put the line on a pixel
        // centre.
        const double d = (1.0 - line.level) * height;
        if (d > 0.0 && d < height) {
            const double y = std::floor(rect.top + d) + 0.5;
            context->drawLine(std::floor(rect.left + 5.0) + 0.5, y, std::floor(rect.right - 1.0) + 0.5, y);
        }
        CRect box(rect.left + 3.0, rect.top + d - kLabelHeight, rect.left + 43.0, rect.top + d);
        // The label sits above its line. In a rect less than 32 high the 0.75 line is closer to
        // the top than the label's height of 8, so the box is moved down to start at the rect's
        // top.
        if (box.top < rect.top)
            box.offset(CPoint(0.0, rect.top - box.top));
        context->drawString(line.label, box, true, kLeftText);
    }
}

void CCustomLFOShapeEditor::drawGrid(CDrawContext* context, const CRect& rect)
{
    static constexpr const char* kLabels[] = {".25", ".5", ".75", "1"};
    context->setFont(&kFontOswald, double(labelFontSize), 0);
    context->setFontColor(labelColour);
    const CRect& view = getViewSize();
    for (int32_t i = 1; i <= 4; ++i) {
        // For a rect that starts at 0 and is 291 wide, the first line is at floor(72.75) + 0.5 =
        // 72.5. The line stops one label height short of the top and the bottom, which leaves room
        // for the two labels.
        const double x = rect.left + 0.5 + std::floor(rect.getWidth() * 0.25 * i);
        context->setLineWidth(0.5);
        context->setFrameColor(getSkinFile()->kDisplayColor2);
        context->drawLine(x, rect.top + kLabelHeight, x, rect.bottom - kLabelHeight);
        CRect top(x - 10.0, rect.top, x + 10.0, rect.top + kLabelHeight);
        // The box reaches 10 to either side of its line, so the one for "1" would stick out at the
        // right. It is cut to the view, and its text is then centred in what remains.
        top.bound(view);
        context->drawString(kLabels[i - 1], top, true, kCenterText);
        CRect bottom(x - 10.0, rect.bottom - kLabelHeight, x + 10.0, rect.bottom);
        bottom.bound(view);
        context->drawString(kLabels[i - 1], bottom, true, kCenterText);
    }
}

void CCustomLFOShapeEditor::drawHandles(CDrawContext* context, const CRect& rect)
{
    CNPointEnvelopeDisplay::drawHandles(context, rect);
    // The guides need both a current drag handle and edit mode 2; in other modes only the base's
    // handles are drawn.
    EnvelopePointView* handle = handleAt(dragHandle);
    if (!handle || editMode != 2)
        return;
    context->setLineWidth(0.3);
    context->setFrameColor(highlightColour);
    if (handle->point) {
        const double x = std::floor(area.left + handle->x) + 0.5;
        const double y = std::floor(area.top + handle->y) + 0.5;
        context->drawLine(x, area.top, x, area.bottom - 1.0);
        context->drawLine(area.left + 1.0, y, area.right, y);
    } else if ((handle->flags & EnvelopePointView::kStartLevelFlag) && envelope) {
        // The start level's handle has no point and gets no vertical guide. Its height comes
        // straight from the envelope: with startLevel 0.25 and an area 100 high, the line is 25
        // above the bottom.
        const double y = std::round(area.bottom - area.getHeight() * double(envelope->startLevel)) + 0.5;
        context->drawLine(area.left, y, area.right, y);
    }
}

int32_t CCustomLFOShapeEditor::writeHoverReadout(EnvelopePointView* handle)
{
    // The handle is read without a test, so the caller must pass an existing one. The result is 3
    // for the curve readout and 0 otherwise; a handle with neither a point nor the start level
    // flag leaves readoutText unchanged.
    char time[libFX::CNPointEnvelope::kFormatTextCapacity] = {};
    char value[libFX::CNPointEnvelope::kFormatTextCapacity] = {};
    if (editMode == 1 && handle->point) {
        envelope->formatCurve(handle->point, value);
        std::snprintf(readoutText, sizeof readoutText, "curve: %s", value);
        return 3;
    } else if (handle->point) {
        envelope->formatTime(handle->point, float(handle->startTime), time);
        envelope->formatPointLevel(handle->point, value);
        std::snprintf(readoutText, sizeof readoutText, "phase: %s / value: %s", time, value);
    } else if (handle->flags & EnvelopePointView::kStartLevelFlag) {
        // The start level belongs to no point, so null is passed in place of one.
        envelope->formatPointLevel(nullptr, value);
        std::snprintf(readoutText, sizeof readoutText, "value: %s", value);
    }
    return 0;
}

// ---- Edits ------------------------------------------------------------------------------------

void CCustomLFOShapeEditor::resetEnvelope()
{
    if (!envelope)
        return;
    resetToRamp(0.0f, 1.0f);
    syncFromEnvelope();
    setDirty(true);
    // When the editor listens to itself, the reset is rendered and announced at once as a finished
    // edit. Another listener gets only endChange and must do the rest itself; the table is not
    // rendered here in that case.
    if (changeListener == this) {
        pointsMoved();
        sendShapeChanged();
    } else if (changeListener) {
        changeListener->endChange(this);
    }
}

void CCustomLFOShapeEditor::pointsMoved()
{
    // The cast fails for a null envelope or one of another type, and then there is no table to
    // render. Rendering comes before the oscillators' refresh and the message, so that both follow
    // the new points.
    auto* shape = dynamic_cast<CCustomLFOShape::envelope_t*>(shapeEnvelope);
    if (shape)
        shape->updateShapeTable();
    if (shapeIndex >= 0 && core)
        for (int32_t i = 0; i < kOscillators; ++i)
            if (COscillator* oscillator = core->getOscillator(i))
                oscillator->refreshCustomModShapes();
    // notifyEnabled silences only the messages; the table and the oscillators are updated
    // regardless.
    if (notifyEnabled)
        notifyFrame(this, Notify::CustomLFOPerformEdit);
}

void CCustomLFOShapeEditor::sendShapeChanged()
{
    if (notifyEnabled)
        notifyFrame(this, Notify::CustomLFOShapeChanged);
}

// Nothing needs preparing, because the work is done as points move and when the edit ends.
void CCustomLFOShapeEditor::beginChange(Merra_NPointEnvelopeDisplay* /*editor*/) {}

void CCustomLFOShapeEditor::pointsChanged(Merra_NPointEnvelopeDisplay* /*editor*/)
{
    // A drag step does only this much. The other editors rebuild their handles once, when
    // endChange announces the result, and not at every step.
    pointsMoved();
    // Flip, reverse and middle clicks report their change outside a drag: the edit is done.
    if (dragHandle < 0)
        sendShapeChanged();
}

void CCustomLFOShapeEditor::endChange(Merra_NPointEnvelopeDisplay* /*editor*/)
{
    sendShapeChanged();
}

void CCustomLFOShapeEditor::pointCountChanged()
{
    // The points were just inserted or removed: the envelope's nodes follow before the render.
    if (envelope)
        envelope->updateAllPoints();
    // An insertion or removal counts as a finished edit by itself, so it is announced without
    // waiting for endChange.
    pointsMoved();
    sendShapeChanged();
}

void CCustomLFOShapeEditor::pointRemoved(Merra_NPointEnvelopeDisplay* /*editor*/)
{
    pointCountChanged();
}

void CCustomLFOShapeEditor::pointAdded(Merra_NPointEnvelopeDisplay* /*editor*/)
{
    pointCountChanged();
}

}  // namespace Merra

void addCustomLFOShapeTabs(const Merra::CRect& pageRect, Merra::CFrame* frame, CQuorvel* core, CDynamicTabView* tabs)
{
    if (!tabs)
        return;
    Merra::CSkinFile* skin = Merra::getSkinFile();
    char name[24];
    for (int32_t i = 0; i < Merra::CCustomLFOShapeEditor::kCustomShapes; ++i) {
        std::snprintf(name, sizeof name, "C-LFO %d", int(i + 1));
        const int32_t tab = tabs->addTab(name, 0);
        // Without a core the tabs are still created, but their editors get a null envelope. The
        // index that picks the shape is also the editor's shape index, and being 0 or more it
        // makes edits refresh the oscillators.
        CCustomLFOShape::envelope_t* shape = core ? core->getCustomLFOShape(i) : nullptr;
        auto* editor = new Merra::CCustomLFOShapeEditor(pageRect, frame, core, shape, i);
        editor->lineColour = editor->handleColour = skin->kDisplayTextColor;
        tabs->addViewToTab(tab, editor);
    }
}
