#pragma once

#include <cstdint>

#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CView.h"

class CQuorvel;

// The bar over the quick browser while a preset loads: it follows the preset holder's progress
// smoothly (40 % of the remaining distance per paint) and fades out in 500 ms once the load is
// done, then hides and resets the progress. Shown and hidden by the load messages. GUI thread;
// the progress is written by the loading job and only read here.
class CLoadProgress : public Merra::CView {
public:
    static constexpr int32_t kFadeMs = 500;
    static constexpr float kFollow = 0.4f;

    CLoadProgress(const Merra::CRect& size, CQuorvel* core);

    void draw(Merra::CDrawContext* context) override;
    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override;
    const char* getClassName() const override { return "CLoadProgress"; }
    Merra::CView* newCopy() const override { return new CLoadProgress(*this); }

    float getShownProgress() const { return shown_; }
    const Merra::CRect& getBarRect() const { return bar_; }

private:
    void reset(bool visible);

    CQuorvel* core_;
    float shown_ = 0.0f;
    Merra::CRect bar_;
    bool fadeArmed_ = false;
    Merra::CAnimationTimer fade_;
    Merra::CColor low_{255, 255, 255, 255};
    Merra::CColor high_{255, 255, 255, 255};
};

// The load progress view over the whole background, hidden, added to the frame.
CLoadProgress* createLoadProgress(Merra::CFrame* frame, CQuorvel* core, Merra::CBitmap* background);
