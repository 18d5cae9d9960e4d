#pragma once

#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CAnimationTimer.h"

// The editor's hint readout: each new text shows at full strength for a second and fades out
// during the next. Empty texts are ignored, so the previous one goes on fading. GUI thread.
class CFadingReadout : public Merra::Merra_TextEdit {
public:
    static constexpr int32_t kHoldMs = 1000;
    static constexpr int32_t kFadeMs = 1000;

    CFadingReadout(const Merra::CRect& size, int32_t tag, const char* text);
    CFadingReadout(const CFadingReadout& other) = default;

    void setText(const char* text) override;
    void draw(Merra::CDrawContext* context) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CFadingReadout(*this); }
    const char* getClassName() const override { return "CFadingReadout"; }

    Merra::CAnimationTimer fadeTimer;
};
