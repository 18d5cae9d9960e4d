/*
 * Runs a pop-up's closing sequence from inside its draw calls: hide notes the tick, step turns the
 * elapsed time into an opacity factor, and beginDraw applies it. The state advances only when step
 * is called, so the view must keep redrawing until beginDraw returns false.
 */
#include "source/editor/panels/PopUpFade.h"

#include "CORE/TickCount.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CView.h"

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
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFF00 to 0x100 is 512 ms.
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

bool CPopUpFade::beginBoundDraw(CView& view, bool bound, CDrawContext* context, CBitmap* background, float& alpha)
{
    if (!bound) {
        view.setDirty(false);
        return false;
    }
    return beginDraw(view, context, background, alpha);
}

bool CPopUpFade::beginDraw(CView& view, CDrawContext* context, CBitmap* background, float& alpha)
{
    context->setBlendMode(kPopUpLayer);
    alpha = context->getGlobalAlpha();
    const float factor = step();
    if (factor < 0.0f) {
        // The qualified call bypasses the view's own setVisible, which in CShaperEQPlot would call
        // hide and restart the wait.
        view.CView::setVisible(false);
        context->setGlobalAlpha(alpha);
        context->setBlendMode(0);
        view.setDirty(false);
        return false;
    }
    context->setGlobalAlpha(alpha * factor);
    if (background)
        background->draw(context, view.getViewSize(), CPoint());
    return true;
}

}  // namespace Merra
