#pragma once

#include <cstdint>

#include "Controls/Merra_ActionButton.h"
#include "lib/Merra_CAnimationTimer.h"

// A bitmap button that cross-fades between its off and on images over 200 ms whenever its
// state changes after binding; binding shows the parameter's state at once.
class CSimpleButton : public Merra::Merra_ActionButton {
public:
    static constexpr int32_t kFadeMs = 200;

    CSimpleButton(const Merra::CRect& size, Merra::CFrame* frame, CControlListener* listener, int32_t tag,
                  Merra::CBitmap* bitmap, int32_t heightOfOneState, bool fadeOn, float fadeSpeed);
    CSimpleButton(const CSimpleButton& other) = default;

    void setParameter(Ostra::IPluginParameter* parameter) override;
    void setValue(float value) override;
    void draw(Merra::CDrawContext* context) override;
    Merra::CView* newCopy() const override { return new CSimpleButton(*this); }

    bool getLastDrawnState() const { return lastDrawnState_; }
    const Merra::CAnimationTimer& getFadeTimer() const { return fadeTimer_; }

private:
    bool lastDrawnState_ = false;
    Merra::CAnimationTimer fadeTimer_;
};
