/*
 * Keeps one whole shape number, 0 to 3, in step with a parameter whose normalized range is 0 to 1.
 * A press turns its x position into a shape, stores it, tells the listener and writes the
 * parameter; a change of the parameter comes back through updateFromParameter into the same
 * setValue. Drawing picks the picture's state from that number and blends the modulated shape over
 * it.
 */
#include "source/editor/osc/CSubOscShapeSelector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/IPluginParameter.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "source/engine/parameters/CQuorvelParam.h"

namespace Merra {

CSubOscShapeSelector::CSubOscShapeSelector(const CRect& rect, CFrame* frame, CControlListener* listener, int32_t tag)
    : Template(rect, frame, listener, tag, nullptr), mouseArea_(rect)
{
}

bool CSubOscShapeSelector::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CSubOscShapeSelector") == 0 || Template::isTypeOf(className));
}

void CSubOscShapeSelector::setMouseArea(const CRect& area)
{
    mouseArea_ = area;
    setMouseableArea(area);
}

// Takes the plain shape, not a normalized value. The 0.02 keeps a float just under a whole number
// from dropping a shape: 1.99 becomes 2, while 1.9 stays 1.
void CSubOscShapeSelector::setValue(float value)
{
    Template::setValue(value);
    shape_ = std::clamp(int32_t(value + 0.02f), int32_t(0), kShapes - 1);
}

// The modulation side needs a CQuorvelParam; for another kind of parameter the cast gives null,
// and that null is passed on.
void CSubOscShapeSelector::setParameter(Ostra::IPluginParameter* parameter)
{
    Template::setParameter(parameter);
    auto* hostParameter = dynamic_cast<CQuorvelParam*>(parameter);
    setModTargetFromParameter(hostParameter, getViewSize());
    IModControl::setParameter(hostParameter);
}

// Changes of other parameters are ignored. A hidden view still takes the value and only skips the
// repaint request.
void CSubOscShapeSelector::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (!parameter || parameter != getParameter())
        return;
    setValue(float(parameter->getNormalized() * 3.0));
    if (isVisibleInHierarchy())
        setDirty(true);
}

// For an area 103 wide a quarter is 25, so an offset of 60 gives shape 2, and 102 gives 4, clamped
// to 3. Points left of the area give 0, as does an area under four wide.
int32_t CSubOscShapeSelector::shapeAt(double x) const
{
    const int32_t width = int32_t((mouseArea_.right - mouseArea_.left) * 0.25);
    if (width <= 0)
        return 0;
    // The pixels a width not divisible by four leaves over belong to the last shape.
    return std::clamp(int32_t((x - mouseArea_.left) / width), int32_t(0), kShapes - 1);
}

CMouseEventResult CSubOscShapeSelector::onMouseDown(CPoint& where, const CButtonState& /*buttons*/)
{
    const int32_t shape = shapeAt(where.x);
    setValue(float(shape));
    beginEdit();
    if (CControlListener* listener = getListener())
        listener->valueChanged(this);
    if (Ostra::IPluginParameter* parameter = getParameter()) {
        // The shape goes through toNormalized because the parameter stores 0 to 1; the write lies
        // between beginEdit and endEdit, so it belongs to one edit.
        parameter->setNormalized(parameter->toNormalized(double(shape)), kEditorOrigin);
        notifyParameterChanged(parameter);
    }
    performEdit();
    endEdit();
    setDirty(true);
    return kMouseEventHandled;
}

void CSubOscShapeSelector::draw(CDrawContext* context)
{
    CBitmap* bitmap = getBackground();
    if (context && bitmap) {
        // Cut to a whole number so each state starts on a full pixel row: a picture 82 high has
        // states 20 high, and shape 2 starts at 40.
        const double state = std::trunc(bitmap->getHeight() * 0.25);
        bitmap->draw(context, getViewSize(), CPoint(0, state * shape_));
        // Nothing bound: no modulated value to show.
        const bool bound = calcModulatedValue(0);
        // The modulated value is normalized, so it is scaled by 3 and rounded as in setValue: 0.67
        // gives shape 2, 0.5 gives shape 1.
        const int32_t modulated = std::clamp(int32_t(getModulatedValue() * 3.0f + 0.02f), int32_t(0), kShapes - 1);
        if (bound && modulated != shape_)
            bitmap->drawAlphaBlend(context, getViewSize(), CPoint(0, state * modulated), kModulatedAlpha);
    }
    if (context)
        drawHighlight(context);
    setDirty(false);
}

}  // namespace Merra
