#include "source/editor/panels/PopUpFade.h"

#include "lib/MerraTickCount.h"

namespace Merra {

CPopUpFade::CPopUpFade()
{
    timer_.duration = kFadeMs;
    hideTick_ = getTickCount();
}

void CPopUpFade::hide()
{
    shown_ = false;
    fadeStarted_ = false;
    timer_.finish();
    hideTick_ = getTickCount();
}

float CPopUpFade::step()
{
    if (shown_)
        return 1.0f;
    if (!fadeStarted_ && uint32_t(getTickCount() - hideTick_) > kHoldMs) {
        timer_.start();
        fadeStarted_ = true;
    }
    if (!fadeStarted_)
        return 1.0f;
    const float progress = timer_.getProgress();
    if (timer_.isFinished())
        return -1.0f;
    return 1.0f - progress;
}

}  // namespace Merra
