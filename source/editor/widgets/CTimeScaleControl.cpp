#include "source/editor/widgets/CTimeScaleControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/modmatrix/CModEnvelope.h"

namespace Merra {

namespace {

struct SpeedEntry {
    const char* title;
    int32_t thousandths;
};

// Fractions in the first column, multiples in the second.
constexpr SpeedEntry kSpeedEntries[] = {
    {"1/2", 500},   {"1/3", 333},   {"1/4", 250},   {"1/5", 200},   {"1/6", 166},   {"1/7", 143},
    {"1/8", 125},   {"1/9", 111},   {"1/10", 100},  {"X2", 2000},   {"X3", 3000},   {"X4", 4000},
    {"X5", 5000},   {"X6", 6000},   {"X7", 7000},   {"X8", 8000},   {"X9", 9000},   {"X10", 10000},
};

constexpr int32_t kUnity = 1000;
// A modulation smaller than this leaves the plain value on show.
constexpr float kVisibleModulation = 0.001f;

bool within(int32_t value, int32_t point, int32_t distance) { return std::abs(value - point) < distance; }

}  // namespace

CTimeScaleControl::CTimeScaleControl(const CRect& rect, Ostra::IPluginParameter* parameter)
    : Merra_TextEditModable(rect, 0, "", nullptr, 0, parameter)
{
    buildSpeedMenu();
    setShowModulatedText(kShowModulatedText);
}

CTimeScaleControl::CTimeScaleControl(const CTimeScaleControl& other) : Merra_TextEditModable(other)
{
    buildSpeedMenu();
}

CTimeScaleControl::~CTimeScaleControl()
{
    speedMenu_->closePopup();
    speedMenu_->forget();
}

void CTimeScaleControl::buildSpeedMenu()
{
    speedMenu_ = new CCustomOptionMenu(CRect(), nullptr, nullptr, nullptr, 0);
    for (const SpeedEntry& entry : kSpeedEntries)
        if (CMenuItem* item = speedMenu_->addEntry(entry.title))
            item->setTag(entry.thousandths);
    speedMenu_->setOptionInt(kMenuColumnLength);
}

bool CTimeScaleControl::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CTimeScaleControl") == 0) ||
           Merra_TextEditModable::isTypeOf(className);
}

bool CTimeScaleControl::removed(CView* parent)
{
    speedMenu_->closePopup();
    return Merra_TextEditModable::removed(parent);
}

float CTimeScaleControl::normalizedOfSpeed(int32_t thousandths)
{
    double v = 0.0;
    if (thousandths >= kUnity)
        v = (1.0 + (thousandths / 1000.0 - 1.0) / 9.0) * 0.5;
    else if (thousandths > 0)
        v = (1.0 + (1000.0 / thousandths - 1.0) / -9.0) * 0.5;
    return std::clamp(float(v), 0.0f, 1.0f);
}

int32_t CTimeScaleControl::snapDraggedSpeed(int32_t s)
{
    s = std::max(s, int32_t(0));
    s = s < 1001 ? s - s % 5 : s - s % 100;
    if (within(s, 1000, 100))
        return 1000;
    for (int32_t multiple = 2000; multiple <= 10000; multiple += 1000)
        if (within(s, multiple, 100))
            return multiple;
    if (within(s, 500, 10))
        return 500;
    for (int32_t fraction : {333, 250, 200, 166, 143, 125})
        if (within(s, fraction, 5))
            return fraction;
    if (within(s, 111, 3))
        return 111;
    if (within(s, 100, 3))
        return 100;
    return s;
}

bool CTimeScaleControl::calcModulatedValue(int32_t flags)
{
    const bool stored = Merra_TextEditModable::calcModulatedValue(flags);
    if (stored && boundParameter())
        modulatedValue = CModEnvelope::speedFromParameter(baseValue, scaledAmount, additiveAmount);
    return stored;
}

void CTimeScaleControl::draw(CDrawContext* context)
{
    const CRect& size = getViewSize();
    CColor colour = drawFieldBackground(context);

    char modulated[CModEnvelope::kSpeedTextCapacity] = {};
    const char* text = getText();
    if ((getShowModulatedText() & kShowModulatedText) && !isMouseOver() && !isDragging() && calcModulatedValue(0) &&
        std::fabs(additiveAmount + scaledAmount) >= kVisibleModulation) {
        CModEnvelope::formatSpeed(modulatedValue, modulated);
        text = modulated;
        colour = getModulationTextColor();
    }
    context->setFontColor(colour);
    context->drawString(text, size, true, getHoriAlign());
    context->setGlobalAlpha(1.0f);
    setDirty(false);
    drawHighlight(context);
}

CMouseEventResult CTimeScaleControl::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons & kRButton) {
        CRect inFrame = getViewSize();
        convertRectToAncestor(nullptr, this, inFrame);
        speedMenu_->setFrame(getFrame());
        speedMenu_->setViewSize(inFrame, false);
        speedMenu_->setSelectCallback([this](CMenuItem* item) { chooseSpeed(item); });
        speedMenu_->popup();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    Ostra::IPluginParameter* parameter = getParameter();
    dragStartValue_ = parameter ? parameter->getNormalized() : getValue();
    dragStartY_ = lastDragY_ = where.y;
    return Merra_TextEditModable::onMouseDown(where, buttons);
}

CMouseEventResult CTimeScaleControl::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    CFrame* frame = getFrame();
    if ((buttons & (kLButton | kRButton)) && isDragging() && getDragEnabled()) {
        if (frame)
            frame->setCursor(kDragCursorKind);
        if (where.y == lastDragY_)
            return kMouseEventHandled;
        lastDragY_ = where.y;
        const double f = (dragStartValue_ + (dragStartY_ - where.y) * double(kDragStep)) * 2.0 - 1.0;
        const double factor = f >= 0.0 ? 9.0 * f + 1.0 : 1.0 / (1.0 - 9.0 * f);
        const auto thousandths = int32_t(std::min(factor * 1000.0 + 0.02, 1.0e9));
        const float v = std::clamp(normalizedOfSpeed(snapDraggedSpeed(thousandths)), getMin(), getMax());
        if (v != getValue())
            takeValue(v);
        setDirty(true);
        updateHint(nullptr);
        return kMouseEventHandled;
    }
    updateHint(nullptr);
    if (getDragEnabled() && frame)
        frame->setCursor(kDragCursorKind);
    return kMouseEventNotHandled;
}

void CTimeScaleControl::takeValue(float value)
{
    setValue(value);
    bounceValue();
    valueChanged();
    performEditParam(getParameter());
    setValue(getValue());
    if (CControlListener* listener = getListener())
        listener->valueChanged(this);
}

// One gesture around the choice, so that the host records it as one edit.
void CTimeScaleControl::chooseSpeed(CMenuItem* item)
{
    if (!item)
        return;
    const float v = std::clamp(normalizedOfSpeed(item->getTag()), getMin(), getMax());
    // The field keeps only the parameter's text between drags: the parameter holds the value.
    Ostra::IPluginParameter* parameter = getParameter();
    if (v == (parameter ? float(parameter->getNormalized()) : getValue()))
        return;
    beginEdit();
    takeValue(v);
    endEdit();
}

}  // namespace Merra
