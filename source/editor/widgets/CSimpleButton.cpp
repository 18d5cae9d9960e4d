#include "source/editor/widgets/CSimpleButton.h"

#include "framework/IPluginParameter.h"
#include "lib/Merra_CBitmap.h"

CSimpleButton::CSimpleButton(const Merra::CRect& size, Merra::CFrame* frame, CControlListener* listener, int32_t tag,
                             Merra::CBitmap* bitmap, int32_t heightOfOneState, bool fadeOn, float fadeSpeed)
    : Merra_ActionButton(size, frame, listener, tag, bitmap, heightOfOneState, fadeOn, fadeSpeed)
{
    fadeTimer_.duration = kFadeMs;
    fadeTimer_.finish();
}

void CSimpleButton::setParameter(Ostra::IPluginParameter* parameter)
{
    Merra_ActionButton::setParameter(parameter);
    // The binding's own read of the value goes through setValue and would start a fade: the
    // state is taken again here, with nothing left to fade.
    if (parameter) {
        Merra_ActionButton::setValue(float(parameter->getNormalized()));
        lastDrawnState_ = isOn();
        fadeTimer_.finish();
    }
}

void CSimpleButton::setValue(float value)
{
    // The next paint fades in from the opposite state; a value that keeps the state fades not.
    if (value != getValue())
        lastDrawnState_ = value == 0.0f;
    Merra_ActionButton::setValue(value);
}

void CSimpleButton::draw(Merra::CDrawContext* context)
{
    if (isOn() != lastDrawnState_)
        fadeTimer_.start();
    const float progress = fadeTimer_.getProgress();
    const float level = isOn() ? 255.0f * progress : 255.0f - 255.0f * progress;
    if (Merra::CBitmap* bitmap = getBackground(); bitmap && context) {
        const int32_t on = int32_t(level);
        bitmap->drawAlphaBlend(context, getViewSize(), Merra::CPoint(0, 0), uint8_t(255 - on));
        bitmap->drawAlphaBlend(context, getViewSize(), Merra::CPoint(0, getHeightOfOneState()), uint8_t(on));
    }
    setDirty(!fadeTimer_.isFinished());
    lastDrawnState_ = isOn();
}
