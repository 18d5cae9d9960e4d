/*
 * Shows how far a preset has loaded as a bar that trails the real progress and fades out when
 * loading is done. Messages show or hide it through reset; while visible, each draw reads the
 * progress, moves the bar and asks for the next draw.
 */
#include "source/editor/CLoadProgress.h"

#include <algorithm>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorNotifications.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CQuorvelPreset.h"

using Merra::CRect;

namespace {

constexpr float kCornerRadius = 3.0f;
// shown_ approaches its goal in ever smaller steps and may never reach 1 exactly, so this counts
// as full.
constexpr float kDone = 0.999f;

}  // namespace

CLoadProgress::CLoadProgress(const CRect& size, CQuorvel* core) : CView(size), core_(core)
{
    Merra::CSkinFile* skin = Merra::getSkinFile();
    bar_ = skin->getRect("main.quickbrowser", ".pos");
    fade_.duration = kFadeMs;
    low_ = skin->getColor("main.quickbrowser.progressbar.color_low");
    high_ = skin->getColor("main.quickbrowser.progressbar.color_high");
    setVisible(false);
}

void CLoadProgress::draw(Merra::CDrawContext* context)
{
    const float progress = core_ ? core_->getPresetHolder()->getLoadProgress() : 0.0f;
    // Covers a fixed share of the remaining distance per paint, so jumps in the progress look
    // smooth.
    shown_ += (progress - shown_) * kFollow;
    float opacity = 255.0f;
    if (progress >= 1.0f) {
        // Starts the fade once per showing; without the flag every paint at full progress would
        // restart it.
        if (fadeArmed_) {
            fadeArmed_ = false;
            fade_.start();
        }
        // A quarter into the fade this gives 191.25, drawn as 191.
        opacity = 255.0f - fade_.getProgress() * 255.0f;
    }
    const float alpha = context->getGlobalAlpha();
    context->setGlobalAlphaByte(uint8_t(std::clamp(opacity, 0.0f, 255.0f)));
    context->setFillColor(Merra::CColor(0, 0, 0, 255));
    context->drawRoundRect(bar_, kCornerRadius, Merra::kDrawFilled);
    context->fillRectLinearGradient(CRect(bar_.left, bar_.top, bar_.right, bar_.top), low_, high_, 1.0);
    // For a bar 200 wide, a shown_ of 0.5 fills 100.
    const CRect filled(bar_.left, bar_.top, bar_.left + (bar_.right - bar_.left) * double(shown_), bar_.bottom);
    context->drawRoundRect(filled, kCornerRadius, Merra::kDrawFilled);
    // Only a fade started in this showing can end it.
    if (!fadeArmed_ && progress >= 1.0f && fade_.isFinished() && shown_ >= kDone) {
        setVisible(false);
        // Clears the finished progress, so the next showing doesn't begin at full and fade at
        // once.
        if (core_)
            core_->getPresetHolder()->resetLoadProgress();
        shown_ = 0.0f;
    }
    // The context is shared with other views, so its alpha is put back.
    context->setGlobalAlpha(alpha);
    setDirty(true);
}

void CLoadProgress::reset(bool visible)
{
    // Hiding also arms the fade and empties the bar, leaving the next showing a clean start.
    setVisible(visible);
    fadeArmed_ = true;
    shown_ = 0.0f;
    setDirty(true);
}

Merra::CMessageResult CLoadProgress::notify(Merra::CBaseObject* sender, const char* message)
{
    if (message == Notify::ShowLoadProgress)
        reset(true);
    else if (message == Notify::HideLoadProgress || message == Notify::EndSetPreset)
        reset(false);
    return CView::notify(sender, message);
}

CLoadProgress* createLoadProgress(Merra::CFrame* frame, CQuorvel* core, Merra::CBitmap* background)
{
    // Without a background the view has no size; the bar's own place comes from the skin.
    const double width = background ? background->getWidth() : 0.0;
    const double height = background ? background->getHeight() : 0.0;
    auto* view = new CLoadProgress(CRect(0, 0, width, height), core);
    if (frame)
        frame->addView(view);
    return view;
}
