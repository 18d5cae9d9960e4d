/*
 * Lets the user draw a single wave cycle with the mouse and passes it to the engine. The left
 * button draws freehand while moving; the right button stretches a straight line that is written
 * on release. Both go through drawSegment into samples_, which writeToProcessor then hands over
 * whole. The press opens an undo step and the release closes it, so a whole stroke is one step. A
 * processor must be set before the mouse does anything.
 */
#include "source/editor/freeform/CFreeWaveEditor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "CORE/VectorOps.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CGraphicsPath.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/freeform/CFilterSectionController.h"
#include "source/editor/freeform/FreeformEngineWrites.h"
#include "source/editor/freeform/FreeformWavePath.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"

namespace Merra {

namespace {

const CColor kFreeGridColourA(126, 139, 173, 128);
const CColor kFreeGridColourB(126, 139, 173, 40);
const CColor kFreeSplitLineColour(255, 255, 255, 255);

}  // namespace

CFreeWaveEditor::CFreeWaveEditor(const CRect& size, CFrame* frame, CQuorvel* core)
    : CView(size, frame), core_(core),
      inner_(size.left + 1, size.top + 1, size.right - 1, size.bottom - 1),
      samples_(new float[kLength]())
{
    if (CSkinFile* skin = getSkinFile()) {
        lineColour_ = skin->getColor("editor.freeform.wave.line_color");
        fillColour_ = skin->getColor("editor.freeform.wave.fill_color");
        lineWidth_ = skin->getInt("editor.freeform.wave.line_width");
    }
}

CFreeWaveEditor::~CFreeWaveEditor() = default;

CMessageResult CFreeWaveEditor::notify(CBaseObject* sender, const char* message)
{
    return CView::notify(sender, message);
}

void CFreeWaveEditor::setProcessor(CWaveTableProcessor* processor)
{
    processor_ = processor;
    // Source and target have the same length. With a null processor the last wave stays on view,
    // but the mouse handlers turn events away.
    if (processor_)
        Core::vec_resample_linear(processor_->workWave, kLength, samples_.get(), kLength);
    setDirty(true);
}

// Maps an x position to a sample, so the middle of the inner area gives about kLength / 2.
// Positions beyond the sides are held at the first or last sample, which lets a drag leave the
// view.
int32_t CFreeWaveEditor::indexAt(double x) const
{
    const double width = inner_.right - inner_.left;
    if (!(width > 0.0))
        return 0;
    const auto i = static_cast<int32_t>((x - inner_.left) * static_cast<float>(kLength / width));
    return std::clamp(i, 0, kLength - 1);
}

// Maps a y position to -1..1 with the top at 1. For an inner area from y 1 to 201, h is 100: y 51
// gives (51 - 101) / -100 = 0.5 and y 201 gives -1.
float CFreeWaveEditor::valueAt(double y) const
{
    const auto h = static_cast<float>((inner_.bottom - inner_.top) * 0.5);
    if (!(h > 0.0f))
        return 0.0f;
    const double centre = static_cast<int32_t>(inner_.top + h) + 0.5;
    auto row = static_cast<int32_t>(y);
    // Rows close to the middle are pulled onto the centre row, which makes silence easy to hit; in
    // the example above that is row 101, value 0.
    if (std::fabs(centre - row) < kCentreSnapPixels)
        row = static_cast<int32_t>(centre);
    const double v = (row - h - inner_.top) / -h;
    return static_cast<float>(std::clamp(v, -1.0, 1.0));
}

void CFreeWaveEditor::drawSegment(const CPoint& p, const CPoint& q)
{
    int32_t hiIndex = indexAt(p.x), loIndex = indexAt(q.x);
    float hiValue = valueAt(p.y), loValue = valueAt(q.y);
    // The points come in either direction; after the swap the low index is on the left.
    if (loIndex > hiIndex) {
        std::swap(loIndex, hiIndex);
        std::swap(loValue, hiValue);
    }
    float* s = samples_.get();
    const int32_t d = hiIndex - loIndex;
    // Both points fall on one sample: the first argument's value wins, and the division by d below
    // is avoided.
    if (d < 1) {
        s[hiIndex] = hiValue;
        return;
    }
    // Both ends are written, so consecutive segments join without gaps. From index 10 at 0 to
    // index 14 at 1 the samples become 0, 0.25, 0.5, 0.75 and 1.
    for (int32_t k = 0; k <= d; ++k)
        s[loIndex + k] = loValue + static_cast<float>(k) * (hiValue - loValue) / static_cast<float>(d);
}

void CFreeWaveEditor::writeToProcessor()
{
    writeFreeformLocked(core_, oscIndex_, samples_.get(), kLength);
    setDirty(true);
}

CMouseEventResult CFreeWaveEditor::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!processor_)
        return kMouseEventNotHandled;
    if (CUndoHandler* undo = core_ ? core_->getUndoHandler() : nullptr) {
        // Opened before the first sample changes. editOpen_ remembers it, so the release closes
        // only a step that was begun.
        undo->beginOscillatorEdit(oscIndex_);
        editOpen_ = true;
    }
    drawing_ = (buttons & kLButton) != 0;
    lineMode_ = (buttons & kRButton) != 0;
    // Both points start at the press, so the call below sets a single sample for a plain left
    // click.
    pressPoint_ = lastPoint_ = where;
    onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CFreeWaveEditor::onMouseMoved(CPoint& where, const CButtonState& /*buttons*/)
{
    if (!processor_)
        return kMouseEventNotHandled;
    if (drawing_) {
        // A stroke is built from the last point to this one, which fills the samples that a fast
        // mouse jumps over.
        drawSegment(where, lastPoint_);
        lastPoint_ = where;
        writeToProcessor();
        notifyFrame(this, Notify::OscFreeformChanged);
    } else if (lineMode_) {
        // Only the preview line moves; the samples stay unchanged until the release.
        lastPoint_ = where;
        setDirty(true);
    }
    return kMouseEventHandled;
}

CMouseEventResult CFreeWaveEditor::onMouseUp(CPoint& where, const CButtonState& /*buttons*/)
{
    if (processor_ && lineMode_) {
        lineMode_ = false;
        // The line is written before the undo step is closed, so it belongs to that step.
        drawSegment(where, pressPoint_);
        writeToProcessor();
    }
    // Also cleared when the processor was taken away during the press; the line is then dropped,
    // yet the undo step below is still closed.
    lineMode_ = false;
    if (editOpen_) {
        editOpen_ = false;
        if (CUndoHandler* undo = core_ ? core_->getUndoHandler() : nullptr)
            undo->endOscillatorEdit(oscIndex_, kUndoText);
    }
    drawing_ = false;
    return kMouseEventHandled;
}

void CFreeWaveEditor::updateFromParameter(Ostra::IPluginParameter* /*parameter*/)
{
    // A hidden editor neither renders the row nor sends the message.
    if (!processor_ || !isVisibleInHierarchy())
        return;
    renderFreeformRowLocked(core_, oscIndex_);
    notifyFrame(this, Notify::OscFreeformChanged);
}

void CFreeWaveEditor::draw(CDrawContext* context)
{
    const double l = viewSize_.left, t = viewSize_.top, r = viewSize_.right, b = viewSize_.bottom;
    const double w = r - l, ht = b - t;
    const double L = inner_.left, T = inner_.top, R = inner_.right, B = inner_.bottom;
    const auto yc = static_cast<int32_t>((B - T) * 0.5 + T);

    context->setLineWidth(1);
    context->setFrameColor(kFreeGridColourA);
    context->drawLine(L, yc, R, yc);
    for (const double f : {0.25, 0.5, 0.75}) {
        context->setFrameColor(kFreeGridColourA);
        context->drawLine(l + w * f, t, l + w * f, b);
        context->setFrameColor(kFreeGridColourB);
        context->drawLine(l, t + ht * f, r, t + ht * f);
    }
    context->setFrameColor(kFreeGridColourB);
    for (const double f : {0.125, 0.375, 0.625, 0.875})
        context->drawLine(l + w * f, t, l + w * f, b);
    // Faint guides for common shapes: the two diagonals are a falling and a rising ramp, and the
    // next three lines form a triangle that peaks at a quarter and bottoms out at three quarters
    // of the width.
    context->drawLine(l, t, r, b);
    context->drawLine(l, b, r, t);
    context->drawLine(l, yc, l + 0.25 * w, t);
    context->drawLine(l + 0.25 * w, t, l + 0.75 * w, b);
    context->drawLine(l + 0.75 * w, b, r, yc);
    {
        const double amplitude = (B - T) * 0.5;
        const auto base = static_cast<int32_t>(amplitude + T);
        CGraphicsPath sine(context, true);
        sine.setLineWidth(1);
        sine.setColor(kFreeGridColourB);
        sine.moveTo(static_cast<float>(l), static_cast<float>(base));
        // One full sine cycle with a point per pixel column. Screen y grows downward, so the sine
        // is subtracted: at a quarter of the width the curve is at its highest.
        for (int32_t k = 0; k < w; ++k)
            sine.lineTo(static_cast<float>(l + k),
                        static_cast<float>(base - std::sin(2.0 * std::numbers::pi * k / w) * amplitude));
        sine.drawPath(0, false, false);
    }

    const double h = (B - T) * 0.5;
    // The same centre and half height as in valueAt, so a drawn point appears where the mouse put
    // it.
    const double c = static_cast<int32_t>(h + T) + 0.5;
    const auto n = static_cast<int32_t>(R - L);
    if (n > 0) {
        context->setLineWidth(lineWidth_);
        context->setFrameColor(lineColour_);
        context->setFillColor(fillColour_);
        CGraphicsPath wave(context, true);
        wave.setLineWidth(static_cast<float>(lineWidth_));
        wave.setColor(lineColour_);
        addFreeformWavePath(wave, samples_.get(), kLength, L, R - L, c, h);
        wave.drawPath(0, false, false);
    }

    // The straight line being stretched, from the press to the latest pointer position.
    if (lineMode_) {
        CSkinFile* skin = getSkinFile();
        context->setLineWidth(1);
        context->setFrameColor(skin ? skin->kDisplayTextColor : kFreeSplitLineColour);
        context->drawLine(pressPoint_.x, pressPoint_.y, lastPoint_.x, lastPoint_.y);
    }
    if (splitController_) {
        // The strip's handle is a pixel offset from its own left edge, so this line meets the
        // handle when both views start at the same x.
        const double x = l + splitController_->getHandle() + 0.5;
        context->setLineWidth(0.5);
        context->setFrameColor(kFreeSplitLineColour);
        context->drawLine(x, t, x, b);
    }
    setDirty(false);
}

}  // namespace Merra
