#include "source/editor/fx/CCommonFXButton.h"

#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorDrawing.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"

namespace Merra {

namespace {

constexpr int kButtonBracket = 5;
constexpr double kLampInset = 2.0;
constexpr float kLampRadius = 1.0f;

}  // namespace

CCommonFXButton::CCommonFXButton(const char* key, Ostra::IPluginParameter* parameter)
    : Merra_ActionButtonModResponder(getSkinFile()->getBitmapItem(key).pos, nullptr,
                                     static_cast<CControlListener*>(nullptr), 0, nullptr, 0, false, 1.0f)
{
    setAlpha(1.0f);
    setMode(kToggle);
    if (parameter)
        Merra_ActionButtonModResponder::Template::setParameter(parameter);
    CSkinFile* skin = getSkinFile();
    if (skin->hasKey(key, ".color"))
        colour_ = skin->getColor(key, ".color");
    // An effect parameter without a modulation target gets no drop zone.
    bindModulationOfParameter(*this, *this, parameter, getViewSize());
    setIdleMode(0);
}

CCommonFXButton::CCommonFXButton(const CCommonFXButton& other)
    : Merra_ActionButtonModResponder(other), colour_(other.colour_)
{
}

bool CCommonFXButton::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CCommonFXButton") == 0) ||
           Merra_ActionButtonModResponder::isTypeOf(className);
}

CColor CCommonFXButton::currentLamp()
{
    calcModulatedValue(0);
    float base = baseValue;
    float modulated = modulatedValue;
    if (modControl_) {
        modControl_->calcModulatedValue(0);
        base = modControl_->getBaseValue();
        modulated = modControl_->getModulatedValue();
    }
    CColor lamp;
    float alpha = 0.0f;
    if (int32_t(base * 1000.0f) == int32_t(modulated * 1000.0f)) {
        lamp = colour_;
        alpha = isOn() ? float(lamp.alpha) : 0.0f;
    } else {
        lamp = getSkinFile()->kDialModulationColor;
        alpha = float(lamp.alpha);
        if (modulated < 0.5f)
            alpha = float(int32_t(alpha * kBelowHalfDimming));
    }
    lamp.alpha = uint8_t(alpha);
    return lamp;
}

void CCommonFXButton::draw(CDrawContext* context)
{
    const CRect& r = getViewSize();
    context->setLineWidth(1.0);
    context->setFrameColor(getSkinFile()->kDisplayColor4);
    drawCornerBrackets(context, r, kButtonBracket, kButtonBracket);

    const CColor lamp = currentLamp();
    if (lamp.alpha > 0) {
        context->setFillColor(lamp);
        context->drawRoundRect(CRect(r.left + kLampInset, r.top + kLampInset, r.right - kLampInset, r.bottom - kLampInset),
                               kLampRadius, kDrawFilled);
    }
    drawnLamp_ = lamp;
    setDirty(false);
    drawHighlight(context);
}

CMessageResult CCommonFXButton::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::kOnEditorIdle && currentLamp().differs(drawnLamp_))
        setDirty(true);
    return Merra_ActionButtonModResponder::notify(sender, message);
}

}  // namespace Merra
