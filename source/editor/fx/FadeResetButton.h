#pragma once

#include <cstdint>

#include "lib/Merra_CAnimationTimer.h"
#include "source/editor/fx/CCommonFXButton.h"

namespace Merra {

// The delay's feedback-reset button: a momentary effect button that lights up in its colour
// when a played note resets the echoes and fades out over 100 ms. GUI thread.
class FadeResetButton : public CCommonFXButton {
public:
    FadeResetButton(const char* key, Ostra::IPluginParameter* parameter);
    ~FadeResetButton() override = default;

    void draw(CDrawContext* context) override;
    const char* getClassName() const override { return "FadeResetButton"; }
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new FadeResetButton(*this); }

    // Lights the button as of the tick the note came at.
    void startFlash(uint32_t startTick);
    // At every idle pass: one paint per pass while the flash runs, and one after it to clear it.
    void idleFlash();
    bool isFlashing() const { return !flash_.isFinished(); }

private:
    CAnimationTimer flash_;
};

}  // namespace Merra
