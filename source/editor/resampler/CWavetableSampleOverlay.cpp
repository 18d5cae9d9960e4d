/*
 * Hosts the zoomable sample view and its scrollbar, and fades the pair in and out. setVisible
 * starts a fade and drawRect carries it on: a paint during the fade sets the alpha and asks for
 * the next paint, and the one that finds a fade-out finished hides the overlay. Selecting an
 * oscillator passes the index to the sample view and to the control overlay, so that the two stay
 * on the same one. Notifications work the display switch, which overrides requests to show the
 * overlay.
 */
#include "source/editor/resampler/CWavetableSampleOverlay.h"

#include <algorithm>
#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/resampler/CControlOverlay.h"
#include "source/editor/resampler/CWavetableSampleZoomView.h"
#include "source/editor/views/BrowserScrollBarDrawer.h"
#include "source/engine/CoreNotifications.h"
#include "source/skin/CBitmapCache.h"

namespace Merra {

namespace {

constexpr double kScrollbarHeight = 10.0;
constexpr double kSampleViewLift = 6.0;

CFrame* frameOf(CViewContainer* parent)
{
    if (auto* frame = dynamic_cast<CFrame*>(parent))
        return frame;
    return parent ? parent->getFrame() : nullptr;
}

}  // namespace

CWavetableSampleOverlay::CWavetableSampleOverlay(const CRect& size, CViewContainer* parent, CQuorvel* core)
    : CEditorOverlay(size, frameOf(parent), false), core_(core)
{
    CSkinFile* skin = getSkinFile();
    const CSkinFile::freeform_layout_t& layout = skin->freeformLayout;
    setFrame(frameOf(parent));
    setBackground(getCachedBitmap(layout.overlay_bitmap_path.c_str()));
    setTransparency(false);

    const CRect r = layout.overlay_display_size;
    scrollbar_ = new CScrollViewScrollbar(CRect(r.left, r.bottom - kScrollbarHeight, r.right, r.bottom), nullptr, 0,
                                          CScrollViewScrollbar::kHorizontal, r);
    scrollbar_->setDrawer(getBrowserScrollBarDrawer());
    // The view ends 6 above the bottom while the bar is 10 high, so they overlap by 4: with a
    // bottom of 200 the bar covers 190 to 200 and the view ends at 194.
    sampleView_ = new CWavetableSampleZoomView(CRect(r.left, r.top, r.right, r.bottom - kSampleViewLift), this, core);
    sampleView_->setScrollbar(scrollbar_);
    addView(sampleView_);
    addView(scrollbar_);
    sampleView_->getRenderer()->setVerticalScale(kRendererScale);
    fade_.finish();
    setOscillator(0);
    setDirty(true);
}

void CWavetableSampleOverlay::setControlOverlay(CControlOverlay* overlay)
{
    controlOverlay_ = overlay;
    showControlOverlayState();
}

void CWavetableSampleOverlay::showControlOverlayState()
{
    if (!controlOverlay_)
        return;
    controlOverlay_->setOscillator(oscIndex_);
    controlOverlay_->setDirty(true);
}

void CWavetableSampleOverlay::setOscillator(int32_t index)
{
    oscIndex_ = index >= 0 && index < CWavetableSampleZoomView::kOscillators ? index : 0;
    if (sampleView_) {
        // Selecting comes first, because the refresh looks up the source and parameters by the
        // index that it stores.
        sampleView_->selectOscillator(oscIndex_);
        sampleView_->refreshFromOscillator();
    }
    showControlOverlayState();
    setDirty(true);
}

void CWavetableSampleOverlay::setVisible(bool visible)
{
    // The display switch has the last word: a page that shows its sets leaves it off.
    visible = visible && switchedOn_;
    // A repeated request for the same state does not restart a running fade.
    if (visible != showing_) {
        showing_ = visible;
        fade_.duration = visible ? kFadeInMs : kFadeOutMs;
        fade_.start();
        fading_ = true;
        // Shown at once and faded in; faded out, then hidden by the paint that ends the fade.
        if (visible)
            CEditorOverlay::setVisible(true);
    }
    if (controlOverlay_) {
        controlOverlay_->setVisible(visible);
        controlOverlay_->setDirty(true);
    }
    setDirty(true);
    if (CFrame* frame = getFrame())
        frame->setDirty(true);
}

void CWavetableSampleOverlay::drawRect(CDrawContext* context, const CRect& updateRect)
{
    float alpha = 1.0f;
    if (fading_) {
        const float progress = fade_.getProgress();
        alpha = showing_ ? progress : 1.0f - progress;
        if (fade_.isFinished() || progress >= 1.0f) {
            fading_ = false;
            if (!showing_) {
                // The fade-out ends here without painting the children. The frame is marked dirty
                // so that what lies beneath gets drawn again.
                fadeAlpha_ = 0.0f;
                CEditorOverlay::setVisible(false);
                if (CFrame* frame = getFrame())
                    frame->setDirty(true);
                return;
            }
        }
    }
    fadeAlpha_ = alpha;
    // The caller's alpha is multiplied in and restored afterwards: 0.5 outside and a fade at 0.4
    // paint the children at 0.2.
    const float kept = context->getGlobalAlpha();
    context->setGlobalAlpha(kept * alpha);
    CEditorOverlay::drawRect(context, updateRect);
    context->setGlobalAlpha(kept);
    if (fading_)
        setDirty(true);
}

CMessageResult CWavetableSampleOverlay::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::HideWaveTableSampleOverlay) {
        switchedOn_ = false;
        setVisible(false);
    } else if (message == Notify::ShowWaveTableSampleOverlay) {
        // The switch is set before the call because setVisible masks its argument with it; the
        // other way round, this request would be dropped.
        switchedOn_ = true;
        setVisible(true);
    } else if (message == Notify::OscSampleChanged || message == Notify::PresetChanged) {
        showControlOverlayState();
        setDirty(true);
    }
    return CEditorOverlay::notify(sender, message);
}

bool CWavetableSampleOverlay::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CWavetableSampleOverlay") == 0) || CEditorOverlay::isTypeOf(className);
}

}  // namespace Merra
