/*
 * Keeps a three-way choice in step between mouse, parameter and picture. Clicks and parameter
 * updates both pass through setValue(), which derives selection_, the index that draw() turns into
 * an offset in the strip. A click writes the normalized value to the parameter between beginEdit()
 * and endEdit().
 */
#include "source/editor/widgets/CMultiButtonBar.h"

#include <cstring>

#include "framework/IPluginParameter.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/engine/parameters/CQuorvelParam.h"

CMultiButtonBar::CMultiButtonBar(const char* skinKey, Merra::CFrame* frame, CControlListener* listener, int32_t tag)
    : Template(Merra::getSkinFile()->getRect(skinKey, ".pos"), frame, listener, tag,
               Merra::getSkinFile()->getBitmap(skinKey, ".bitmap_path")),
      imageHeight_(Merra::getSkinFile()->getInt(skinKey, ".height_of_one"))
{
    Merra::CSkinFile* skin = Merra::getSkinFile();
    static const char* const kButtonKeys[kButtons] = {".btn1.pos", ".btn2.pos", ".btn3.pos"};
    for (int32_t i = 0; i < kButtons; ++i)
        buttons_[i] = skin->getRect(skinKey, kButtonKeys[i]);
}

bool CMultiButtonBar::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CMultiButtonBar") == 0 || Template::isTypeOf(className));
}

void CMultiButtonBar::setValue(float value)
{
    Template::setValue(value);
    // The cast cuts off the fraction, so the small addition absorbs rounding: 0.99 becomes 1.01
    // and selects 1 instead of 0.
    selection_ = int32_t(value + 0.02f);
}

void CMultiButtonBar::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (!parameter || parameter != getParameter())
        return;
    setValue(float(parameter->fromNormalized(parameter->getNormalized())));
    // A hidden bar still takes the value and skips just the repaint.
    if (isVisibleInHierarchy())
        setDirty(true);
}

void CMultiButtonBar::setParameter(Ostra::IPluginParameter* parameter)
{
    Template::setParameter(parameter);
    // For a parameter of another type the cast gives null, and the modulation side is then set up
    // without one.
    auto* hostParameter = dynamic_cast<CQuorvelParam*>(parameter);
    setModTargetFromParameter(hostParameter, getViewSize());
    IModControl::setParameter(hostParameter);
}

Merra::CMouseEventResult CMultiButtonBar::onMouseDown(Merra::CPoint& where, const Merra::CButtonState& /*buttons*/)
{
    for (int32_t i = 0; i < kButtons; ++i) {
        const Merra::CRect& r = buttons_[i];
        if (where.x < r.left || where.x > r.right || where.y < r.top || where.y > r.bottom)
            continue;
        beginEdit();
        setValue(float(i));
        // Called after setValue(), so the listener reads the new selection.
        if (CControlListener* listener = getListener())
            listener->valueChanged(this);
        if (Ostra::IPluginParameter* parameter = getParameter()) {
            parameter->setNormalized(parameter->toNormalized(double(i)), kEditorOrigin);
            notifyParameterChanged(parameter);
        }
        performEdit();
        endEdit();
        setDirty(true);
        // The first match wins: if two buttons share the edge x = 40, a click there selects the
        // earlier one.
        break;
    }
    return Merra::kMouseEventHandled;
}

void CMultiButtonBar::drawSelection(Merra::CDrawContext* context, int32_t index)
{
    Merra::CBitmap* bitmap = getBackground();
    // Image 2 of a strip with 20-pixel images starts at y = 40.
    const Merra::CPoint offset(0, double(imageHeight_) * index);
    bitmap->draw(context, getViewSize(), offset);
    context->setBlendMode(kCoverLayer);
    bitmap->drawAlphaBlend(context, getViewSize(), offset, kCoverAlpha);
}

void CMultiButtonBar::draw(Merra::CDrawContext* context)
{
    if (!context || !getBackground()) {
        setDirty(false);
        return;
    }
    drawSelection(context, selection_);
    calcModulatedValue(0);
    if (hasModulationChanged()) {
        // drawSelection() leaves the cover layer set, so the second pass has to return to mode 0
        // first.
        context->setBlendMode(0);
        const float alpha = context->getGlobalAlpha();
        context->setGlobalAlpha(kModulatedAlpha);
        // Scales to the three images: 0.5 gives 1.02 and image 1, 0.4 gives 0.82 and image 0.
        drawSelection(context, int32_t(2.0f * getModulatedValue() + 0.02f));
        context->setGlobalAlpha(alpha);
    }
    drawHighlight(context);
    context->setBlendMode(0);
    setDirty(false);
}
