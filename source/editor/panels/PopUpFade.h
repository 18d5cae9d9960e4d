#pragma once

// The timing the two edit pop-ups share: shown at once, kept at full opacity for half a second
// after the edit ends, then faded out over 120 ms. Ticks come from the GUI tick source, so
// tests step the clock. GUI thread.

#include <cstdint>

#include "lib/Merra_CAnimationTimer.h"

namespace Merra {

class CBitmap;
class CDrawContext;
class CView;

class CPopUpFade {
public:
    static constexpr uint32_t kHoldMs = 500;
    static constexpr int32_t kFadeMs = 120;

    CPopUpFade();

    void show() { shown_ = true; }
    // Starts the wait: the pop-up keeps its opacity until the hold has passed.
    void hide();
    bool isShown() const { return shown_; }
    // This frame's opacity factor, 1 while shown or waiting, falling to 0 over the fade;
    // negative once the fade has run out (the pop-up hides for good).
    float step();
    // Opens a pop-up's draw: the pop-up layer, this frame's faded alpha (the context's alpha
    // before it in alpha) and the background. False once the fade has run out: the view is
    // hidden for good and the context left as it was.
    bool beginDraw(CView& view, CDrawContext* context, CBitmap* background, float& alpha);
    // The same for a pop-up that shows bound parameters: unbound, it draws nothing and is no
    // longer dirty.
    bool beginBoundDraw(CView& view, bool bound, CDrawContext* context, CBitmap* background, float& alpha);

    static constexpr int32_t kPopUpLayer = 20;

private:
    CAnimationTimer timer_;
    uint32_t hideTick_ = 0;
    bool fadeStarted_ = false;
    bool shown_ = true;
};

}  // namespace Merra
