#pragma once

#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CTextLabel.h"

namespace Merra {

// A label that fades in and out once a second for as long as it is shown (the main page's
// update notice).
class CBlinkTextLabel : public CTextLabel {
public:
    CBlinkTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr, uint32_t style = 0);

    // Asks for the next frame each time, so the blinking goes on.
    void draw(CDrawContext* context) override;

private:
    CAnimationTimer timer_;
};

}  // namespace Merra
