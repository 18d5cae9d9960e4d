#pragma once

#include <cstdint>

#include "lib/Merra_CTimerObject.h"
#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/fx/CGainReductionView.h"

class CFXLimiter;

namespace Merra {

// The limiter's editor: input gain, release, threshold, output gain and mix dials, the auto-gain
// button and a gain-reduction meter that its paint refreshes from the limiter core. The tick
// handler is never registered with the timer thread: the paint and the idle pass call it.
class CFXLimiterEditor : public CFXGenericEditor, public CTimerObject {
public:
    explicit CFXLimiterEditor(CFXLimiter* effect);
    CFXLimiterEditor(const CFXLimiterEditor& other) = default;

    // While the editor is visible, the meter shows the core's gain now.
    void onTimer(int32_t elapsedMs = 0) override;

    void applySkinLayout() override;
    bool removeAll(bool withForget = true) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void drawBackgroundRect(CDrawContext* context, const CRect& rect) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXLimiterEditor"; }
    CView* newCopy() const override { return new CFXLimiterEditor(*this); }

    // 1 = no reduction; 1 without a meter.
    float getShownGain() const { return meter_ ? meter_->getShownGain() : 1.0f; }
    CGainReductionView_Limiter* getGainView() const { return meter_; }

private:
    void build();

    CFXLimiter* limiter_;
    CGainReductionView_Limiter* meter_ = nullptr;  // a child of the editor
};

}  // namespace Merra
