/*
 * Draws and drags a knob that edits two parameters from one view. A mouse press picks
 * editedParameter_; setValue and valueChanged route by it until the release or a reset puts it
 * back to the main parameter, so that pointer must be right before either is called. Values come
 * back through updateFromParameter, which fills the knob's own value or compositeValue_ and asks
 * for a repaint. Painting goes from the shadow and knob body to the ring that drawComposite lays
 * on top. With no composite parameter the mouse handlers, valueChanged and updateHint pass
 * straight to CMakroDial.
 */
#include "source/editor/widgets/CCompositeDial.h"

#include <cmath>
#include <cstdio>

#include "CORE/CString.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/widgets/CBitmapShadowDial.h"
#include "source/editor/widgets/DialGeometry.h"
#include "source/editor/widgets/IModControl.h"
#include "source/engine/parameters/CQuorvelParam.h"

namespace Merra {

namespace {

constexpr int32_t kTrackPoints = 30;
constexpr int32_t kArcPoints = 15;
constexpr CButtonState kCompositeDragButtons = kLButton | kRButton;
// Compared with == in onMouseDown, so a right double click with a modifier held is not a reset.
constexpr CButtonState kCompositeReset = kRButton | kDoubleClick;
constexpr int32_t kEditorOrigin = 4;

bool sameDragPoint(const CPoint& a, const CPoint& b) { return a.x == b.x && a.y == b.y; }

// count points: the start rotated about the centre from 0 to sweep radians.
void drawSweep(CDrawContext* context, const CPoint& start, const CPoint& centre, float sweep, int32_t count)
{
    CPoint points[kTrackPoints];
    for (int32_t j = 0; j < count; ++j)
        points[j] = rotateAbout(start, centre, float(j) / float(count - 1) * sweep);
    context->drawPolyline(points, count);
}

// "Name: text" of a parameter at its value.
void appendParameterText(Core::CString& out, Ostra::IPluginParameter* parameter)
{
    char valueBuffer[64] = {};
    Core::CString value(valueBuffer, int32_t(sizeof(valueBuffer)));
    parameter->getDisplayText(parameter->getNormalized(), &value);
    Core::IString* name = parameter->getName();
    out.append_format("%s: %s", name && name->get() ? name->get() : "", value.get());
}

}  // namespace

// A width of 47 with a negative inset gives 4.7, cut to a ring inset of 4. Only a CQuorvelParam
// gets a modulation reader; for another kind, or null, modulationReader_ stays empty and no
// modulation arc is drawn.
CCompositeDial::CCompositeDial(const CRect& size, CFrame* frame, float inset, Ostra::IPluginParameter* mainParameter,
                               Ostra::IPluginParameter* compositeParameter)
    : CMakroDial(size, frame, mainParameter),
      mainParameter_(mainParameter),
      compositeParameter_(compositeParameter),
      editedParameter_(mainParameter)
{
    setRingInset(inset < 0.0f ? float(int32_t(0.1 * size.getWidth())) : inset);
    setPointerLayer(kDrawLayerPointers);
    if (auto* hostParameter = dynamic_cast<CQuorvelParam*>(compositeParameter))
        modulationReader_ = std::make_unique<IModControl>(hostParameter);
}

// Defined here, where IModControl is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
CCompositeDial::~CCompositeDial() = default;

// The flag kept here gates the shadow queued for the film strip in draw; the base call passes the
// same choice to the macro dial.
void CCompositeDial::setShadowDisabled(bool disabled)
{
    shadowDisabled_ = disabled;
    CMakroDial::setShadowDisabled(disabled);
}

void CCompositeDial::setFilmStrip(CBitmap* bitmap, int32_t heightOfOne, int32_t count)
{
    frameHeight_ = heightOfOne;
    frameCount_ = count;
    setBackground(bitmap);
    setDirty(true);
}

void CCompositeDial::draw(CDrawContext* context)
{
    if (!context)
        return;
    if (getBackground()) {
        if (!shadowDisabled_)
            queueDialShadow(*this, context, getShadowBitmap(), 1.0f);
        setDrawLayer(context, kDrawLayerDialBodies);
        // Set to the value before the base draws, so the strip shows the frame of the value itself
        // and does not glide to it.
        displayedValue_ = getValue();
        Merra_AnimKnob::draw(context);
    } else {
        drawMacroDial(context);
    }
    if (compositeParameter_)
        drawComposite(context);
    setDrawLayer(context, kDrawLayerDefault);
    setDirty(false);
}

// Everything is measured from the pointer's place on the ring, not from the top, so track, amount
// arc and modulation arc turn with the main value. The caller must have checked that there is a
// composite parameter.
void CCompositeDial::drawComposite(CDrawContext* context)
{
    setDrawLayer(context, kDrawLayerDialBodies);
    const float v = getValue();
    const CPoint c = centreOf(viewSize_);
    const double r = compositeRadius_;
    const CRect ring(c.x - r, c.y - r, c.x + r, c.y + r);
    const CPoint p = pointOnDial(ring, v);
    // Kept so that the fading of an idle ring to 0.6 ends before the zero mark, which is drawn at
    // the alpha found on entry.
    const float a0 = context->getGlobalAlpha();
    context->setGlobalAlpha(hovered_ || isDragging() ? 1.0f : 0.6f);

    CPoint track[kTrackPoints];
    for (int32_t i = 0; i < kTrackPoints; ++i)
        track[i] = rotateAbout(p, c, float((float(i) / float(kTrackPoints - 1) * 2.0f - 1.0f) * kDialHalfTravel));
    context->setFrameColor(CColor(0, 0, 0, 160));
    context->setLineWidth(4.0);
    const int32_t trackCount = kTrackPoints;
    context->drawPolyline(track, trackCount);

    // Maps 0..1 to -1..1 around the pointer: 0.75 gives 0.5, an arc over half of kDialHalfTravel;
    // 0.25 gives the same length on the other side; 0.5 gives an arc of no length.
    const float s = float(2.0 * compositeValue_ - 1.0);
    context->setFrameColor(compositeColor);
    context->setLineWidth(3.0);
    drawSweep(context, p, c, float(s * kDialHalfTravel), kArcPoints);

    if (modulationReader_) {
        // Runs before the change test and the read below, which use its result. The modulated
        // amount is then swept from the pointer as the set amount is, not from the end of that
        // arc, on a ring 3 units further in.
        modulationReader_->calcModulatedValue(0);
        if (modulationReader_->hasModulationChanged()) {
            const float m = modulationReader_->getModulatedValue();
            context->setFrameColor(getSkinFile()->kDialModulationColor);
            context->setLineWidth(1.5);
            drawSweep(context, pointOnDial(insetRect(ring, 3.0), v), c, float((2.0f * m - 1.0f) * kDialHalfTravel),
                      kArcPoints);
        }
    }
    context->setLineWidth(2.0);
    context->setDrawMode(3);
    context->setGlobalAlpha(a0);

    // The mark crosses the ring at the pointer: with a radius of 10 it runs from 8 to 11.
    const CPoint from = pointOnDial(insetRect(ring, 2.0), v);
    const CPoint to = pointOnDial(insetRect(ring, -1.0), v);
    context->setFrameColor(zeroColor);
    context->setLineWidth(zeroWidth);
    context->drawLine(from.x, from.y, to.x, to.y);
    setDrawLayer(context, kDrawLayerDefault);
}

// Chooses the parameter, handles the two kinds of reset, then prepares the drag state and runs the
// first move itself. Each reset returns with editedParameter_ back on the main parameter and no
// drag open.
CMouseEventResult CCompositeDial::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!compositeParameter_)
        return CMakroDial::onMouseDown(where, buttons);
    oldValue_ = getValue();
    editedParameter_ = mainParameter_;
    snapThisDrag_ = snapEnabled_;
    if (buttons & kRButton) {
        oldValue_ = float(compositeValue_);
        editedParameter_ = compositeParameter_;
        // A composite drag snaps whatever snapEnabled_ says; a main drag follows that setting.
        snapThisDrag_ = true;
    }
    if (buttons == kCompositeReset) {
        // The begin and end calls bracket the change so that it forms one complete edit; no
        // mouse-up follows to close it.
        beginEditParam(compositeParameter_);
        compositeValue_ = compositeParameter_->getDefaultNormalized();
        compositeParameter_->setNormalized(compositeValue_, kEditorOrigin);
        performEditParam(compositeParameter_);
        if (CControlListener* listener = getListener())
            listener->valueChanged(this);
        endEditParam(compositeParameter_);
        dragging_ = false;
        editedParameter_ = mainParameter_;
        updateHint(nullptr);
        setDirty(true);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    dragging_ = true;
    if (checkDefaultValue(buttons)) {
        displayedValue_ = getValue();
        dragging_ = false;
        editedParameter_ = mainParameter_;
        updateHint(nullptr);
        setDirty(true);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    beginEditParam(editedParameter_);
    firstPoint_ = where;
    // A point no ordinary press has, so the move called at the end is not dropped as a repeat of
    // the last point.
    lastPoint_ = CPoint(-1, -1);
    currentRange_ = dragRange_ == 0.0f ? kDefaultDragRange : dragRange_;
    // Value per unit of drag: a span of 0 to 1 over a range of 200 gives 0.005.
    coefficient_ = (getMax() - getMin()) / currentRange_;
    entryValue_ = oldValue_;
    // Shifts the start away from the snap zone by the width that onMouseMoved adds back, so the
    // value does not jump on the press. With a snap at 0.5, width 0.05 and value 0.3, the entry is
    // 0.25, and the first move returns 0.25 + 0.05 = 0.3. A value already on the snap point is
    // left alone.
    if (snapThisDrag_ && !(buttons & kShift) && std::fabs(oldValue_ - snapValue_) >= 1e-5f)
        entryValue_ = oldValue_ < snapValue_ ? oldValue_ - snapWidth_ : oldValue_ + snapWidth_;
    lastButtons_ = buttons;
    if ((buttons & kCompositeDragButtons) && (buttons & kShift)) {
        currentRange_ *= fineFactor_;
        coefficient_ = (getMax() - getMin()) / currentRange_;
    }
    return onMouseMoved(where, buttons);
}

CMouseEventResult CCompositeDial::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!compositeParameter_)
        return CMakroDial::onMouseMoved(where, buttons);
    if (!(buttons & kCompositeDragButtons) || !dragging_) {
        if (!hitTest(where, buttons))
            return kMouseEventNotHandled;
        updateHint(nullptr);
        return kMouseEventHandled;
    }
    if (sameDragPoint(where, lastPoint_))
        return kMouseEventHandled;
    lastPoint_ = where;
    const bool composite = editingComposite();
    // Read again on each move, since it decides below whether there is anything to send.
    oldValue_ = composite ? float(compositeValue_) : getValue();
    const auto d = float(valueFromPoint(firstPoint_, where));
    // Pressing or releasing shift changes the scale, and the entry value is moved so the unsnapped
    // target stays put. With entry 0.4, distance 40 and a coefficient going from 0.005 to 0.0005,
    // the entry becomes 0.58, and 0.58 + 0.02 is still 0.6.
    if ((buttons & kShift) != (lastButtons_ & kShift)) {
        currentRange_ = (dragRange_ == 0.0f ? kDefaultDragRange : dragRange_) * ((buttons & kShift) ? fineFactor_ : 1.0f);
        const float c2 = (getMax() - getMin()) / currentRange_;
        entryValue_ += (coefficient_ - c2) * d;
        coefficient_ = c2;
        lastButtons_ = buttons;
    }
    float target = entryValue_ + d * coefficient_;
    if (snapThisDrag_ && !(buttons & kShift)) {
        // Inside the zone the value holds at the snap point; outside, the width is taken off again
        // so the value leaves it without a step. For 0.5 and 0.05, a raw 0.44 becomes 0.49 and a
        // raw 0.46 becomes 0.5.
        if (snapValue_ - snapWidth_ <= target && target <= snapValue_ + snapWidth_)
            target = snapValue_;
        else if (target < snapValue_)
            target += snapWidth_;
        else
            target -= snapWidth_;
    }
    target = std::clamp(target, 0.0f, 1.0f);
    if (target != oldValue_) {
        // Rounds to the nearest of stepCount_ even positions: with 5 steps, 0.6 * 4 + 0.5 = 2.9
        // drops to 2, giving 0.5. At least two steps are needed, or n would be 0.
        if (stepped_ && stepCount_ >= 2) {
            const int32_t n = stepCount_ - 1;
            target = float(int32_t(std::floor(target * float(n) + 0.5f))) / float(n);
        }
        // displayedValue_ belongs to the knob body, so a composite drag must not move it.
        if (!composite)
            displayedValue_ = target;
        setValue(target);
        valueChanged();
        performEditParam(editedParameter_);
        if (CControlListener* listener = getListener())
            listener->valueChanged(this);
    }
    updateHint(nullptr);
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CCompositeDial::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (!compositeParameter_)
        return CMakroDial::onMouseUp(where, buttons);
    const CRect& size = viewSize_;
    // A release outside the view drops the hover state here; points on the edges count as inside.
    if (where.x < size.left || where.x > size.right || where.y < size.top || where.y > size.bottom)
        onMouseExited(where, buttons);
    // Must come before editedParameter_ is reset, because editingComposite reads it to choose
    // which edit to close.
    if (editingComposite())
        endEditParam(compositeParameter_);
    else
        endEdit();
    dragging_ = false;
    editedParameter_ = mainParameter_;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CCompositeDial::onMouseEntered(CPoint& where, const CButtonState& buttons)
{
    hovered_ = true;
    setDirty(true);
    return CMakroDial::onMouseEntered(where, buttons);
}

CMouseEventResult CCompositeDial::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    hovered_ = false;
    setDirty(true);
    return CMakroDial::onMouseExited(where, buttons);
}

bool CCompositeDial::attached(CView* parent)
{
    const bool result = CMakroDial::attached(parent);
    if (result && compositeParameter_) {
        registerForParameter(compositeParameter_);
        // Fetches the value at once; until then compositeValue_ is 0, which would draw as a full
        // negative arc.
        updateFromParameter(compositeParameter_);
    }
    return result;
}

// Unregisters before the base class handles the removal, and only while there is a frame.
bool CCompositeDial::removed(CView* parent)
{
    if (getFrame() && compositeParameter_)
        unregisterForParameter(compositeParameter_);
    return CMakroDial::removed(parent);
}

void CCompositeDial::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (!parameter)
        return;
    // Both tests must hold, so a main parameter that is no longer the bound one is ignored. The
    // base setValue is named outright because this class's own would write into the composite
    // value during a right drag. With the square law, a normalized 0.25 shows as 0.5.
    if (parameter == mainParameter_ && parameter == getParameter()) {
        const double normalized = parameter->getNormalized();
        // The main value, also while a right drag edits the composite one.
        Merra_AnimKnob::setValue(float(getSquareLaw() ? std::sqrt(normalized) : normalized));
        if (isVisibleInHierarchy())
            setDirty(true);
    } else if (compositeParameter_ && parameter == compositeParameter_) {
        compositeValue_ = parameter->getNormalized();
        if (isVisibleInHierarchy())
            setDirty(true);
    }
}

void CCompositeDial::setValue(float value)
{
    if (editingComposite()) {
        compositeValue_ = value;
        if (isVisibleInHierarchy())
            setDirty(true);
        return;
    }
    CMakroDial::setValue(value);
}

void CCompositeDial::valueChanged()
{
    if (!compositeParameter_) {
        CMakroDial::valueChanged();
        return;
    }
    Ostra::IPluginParameter* parameter = editedParameter_;
    if (!parameter)
        return;
    // The main value is squared where updateFromParameter takes the root, so the two agree: a knob
    // at 0.5 is sent as 0.25 and read back as 0.5.
    const double x = editingComposite() ? compositeValue_ : double(getValue());
    parameter->setNormalized(getSquareLaw() ? x * x : x, kEditorOrigin);
    notifyParameterChanged(parameter);
}

void CCompositeDial::updateHint(const char* text)
{
    if (!compositeParameter_) {
        CMakroDial::updateHint(text);
        return;
    }
    if (!getEnabled())
        return;
    if (getParameter()) {
        char buffer[kHintCapacity] = {};
        Core::CString hint(buffer, kHintCapacity);
        appendParameterText(hint, getParameter());
        hint.append_format(" / ");
        appendParameterText(hint, compositeParameter_);
        setHintText(buffer);
    }
    // A text passed in goes to the frame in place of the combined one, which is still stored as
    // the view's hint.
    if (CFrame* frame = getFrame())
        frame->setHintText(text ? text : getHintText());
}

}  // namespace Merra
