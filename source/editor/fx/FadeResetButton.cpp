/*
 * Draws a fading light over an effect button. startFlash sets the timer, idleFlash moves it on and
 * asks for paints, and draw lays the fill over the normal button.
 */
#include "source/editor/fx/FadeResetButton.h"

#include <cstring>

#include "lib/Merra_CDrawContext.h"

namespace Merra {

namespace {

constexpr double kFlashInset = 2.0;
constexpr float kFlashRadius = 1.0f;

}  // namespace

FadeResetButton::FadeResetButton(const char* key, Ostra::IPluginParameter* parameter) : CCommonFXButton(key, parameter)
{
    flash_.delay = 0;
    flash_.duration = 100;
    flash_.loop = false;
    // A new button starts with its timer finished, so it does not flash before the first
    // startFlash.
    flash_.finish();
}

bool FadeResetButton::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "FadeResetButton") == 0) || CCommonFXButton::isTypeOf(className);
}

void FadeResetButton::startFlash(uint32_t startTick)
{
    // Progress counts from the given tick, not from this call: a note reported 30 ms late starts
    // its flash 30% faded.
    flash_.start_ = startTick;
    flash_.current = startTick;
    setDirty(true);
}

void FadeResetButton::idleFlash()
{
    if (flash_.isFinished())
        return;
    // Brings the finished state up to date even while nothing draws the button.
    flash_.getProgress();
    // Also reached on the pass where getProgress has just ended the flash; that last paint removes
    // the light.
    setDirty(true);
}

void FadeResetButton::draw(CDrawContext* context)
{
    CCommonFXButton::draw(context);
    if (!context || flash_.isFinished())
        return;
    const float progress = flash_.getProgress();
    CColor fill = getColor();
    // The fill fades linearly: an alpha of 200 at progress 0.25 becomes 150.
    fill.alpha = uint8_t(int32_t(float(fill.alpha) * (1.0f - progress)));
    if (fill.alpha == 0)
        return;
    const CRect& r = getViewSize();
    context->setFillColor(fill);
    context->drawRoundRect(CRect(r.left + kFlashInset, r.top + kFlashInset, r.right - kFlashInset, r.bottom - kFlashInset),
                           kFlashRadius, kDrawFilled);
}

}  // namespace Merra
