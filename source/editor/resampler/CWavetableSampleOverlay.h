#pragma once

#include <cstdint>

#include "lib/Merra_CAnimationTimer.h"
#include "source/editor/CEditorOverlay.h"

class CQuorvel;

namespace Merra {

class CControlOverlay;
class CScrollViewScrollbar;
class CWavetableSampleZoomView;

// The resampler's sample overlay: the sample view of the current oscillator's source with its
// scrollbar, shown and hidden with a fade (in over 50 ms, out over 100 ms) together with the
// control overlay beside it, which switches at once. GUI thread.
class CWavetableSampleOverlay : public CEditorOverlay {
public:
    static constexpr int32_t kFadeInMs = 50;
    static constexpr int32_t kFadeOutMs = 100;
    static constexpr float kRendererScale = 0.7943282f;  // -2 dB

    CWavetableSampleOverlay(const CRect& size, CViewContainer* parent, CQuorvel* core);
    CWavetableSampleOverlay(const CWavetableSampleOverlay&) = delete;
    CWavetableSampleOverlay& operator=(const CWavetableSampleOverlay&) = delete;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void setVisible(bool visible) override;
    // Paints the children at the fade's alpha; hidden once faded out.
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CWavetableSampleOverlay"; }

    void setOscillator(int32_t index);
    // Not owned; the page's builder assigns it once.
    void setControlOverlay(CControlOverlay* overlay);

    int32_t getOscillator() const { return oscIndex_; }
    CWavetableSampleZoomView* getSampleView() const { return sampleView_; }
    CScrollViewScrollbar* getScrollbar() const { return scrollbar_; }
    CControlOverlay* getControlOverlay() const { return controlOverlay_; }
    // 0..1 as of the last paint; 1 when no fade runs.
    float getFadeAlpha() const { return fadeAlpha_; }
    bool isShowing() const { return showing_; }
    // As the display switch last set it: off, the overlay stays hidden whatever asks to show it.
    bool isSwitchedOn() const { return switchedOn_; }

private:
    void showControlOverlayState();

    CQuorvel* core_ = nullptr;
    int32_t oscIndex_ = 0;
    CControlOverlay* controlOverlay_ = nullptr;
    CWavetableSampleZoomView* sampleView_ = nullptr;
    CScrollViewScrollbar* scrollbar_ = nullptr;
    CAnimationTimer fade_;
    bool fading_ = false;
    bool showing_ = false;
    bool switchedOn_ = true;
    float fadeAlpha_ = 1.0f;
};

}  // namespace Merra
