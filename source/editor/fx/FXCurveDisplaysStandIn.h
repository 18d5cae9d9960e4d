#pragma once

// The tape stop's curve display and the waveshaper's transfer-curve display as their editors
// place them. These keep what the editors hand them and draw a plain frame with the curve's
// points; the effect displays' own drawing and editing replace them.

#include <cstdint>

#include "framework/ParameterProperty.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CViewContainer.h"

class CFXTapeStop;
class CFXWaveshaper;

namespace libFX {
class CNPointEnvelope;
}

namespace Merra {

// The stop curve over the power-down curve and range parameters, with the effect's stop
// position read at every draw. GUI thread.
class CCurvesDisplayCurve : public CControl {
public:
    CCurvesDisplayCurve(const CRect& size, CFXTapeStop* effect, Ostra::ParameterProperty* curve,
                        Ostra::ParameterProperty* range);

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CCurvesDisplayCurve"; }
    CView* newCopy() const override { return new CCurvesDisplayCurve(*this); }

    Ostra::ParameterProperty* getCurveParameter() const { return curve_; }
    Ostra::ParameterProperty* getRangeParameter() const { return range_; }
    // The stop position the last draw read; -1 while no stop runs.
    float getPosition() const { return position_; }

    CColor frameColour{255, 255, 255, 255};
    CColor lineColour{255, 255, 255, 255};
    int32_t lineWidth = 1;
    CColor gridFontColour{255, 255, 255, 255};
    float gridFontSize = 12.0f;
    int32_t gridFontFace = 0;

private:
    CFXTapeStop* effect_;
    Ostra::ParameterProperty* curve_;
    Ostra::ParameterProperty* range_;
    float position_ = -1.0f;
};

// The tape stop's display of the skin's "fx.insertfx.ministop.display" look over the rectangle.
CCurvesDisplayCurve* createTapeStopCurveDisplay(const CRect& size, CFXTapeStop* effect, Ostra::ParameterProperty* curve,
                                                Ostra::ParameterProperty* range);

// The waveshaper's editable transfer curve at the key's ".pos" rectangle. GUI thread.
class CFXWaveshaperEnvelopeDisplay : public CViewContainer {
public:
    CFXWaveshaperEnvelopeDisplay(const char* key, CFXWaveshaper* effect, libFX::CNPointEnvelope* curve,
                                 int32_t curveIndex);

    // Takes the curve's points again.
    void refresh();
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CView* newCopy() const override { return new CFXWaveshaperEnvelopeDisplay(*this); }

    libFX::CNPointEnvelope* getCurve() const { return curve_; }
    int32_t getCurveIndex() const { return curveIndex_; }
    int32_t getRefreshCount() const { return refreshes_; }

private:
    CFXWaveshaper* effect_;
    libFX::CNPointEnvelope* curve_;
    int32_t curveIndex_;
    int32_t refreshes_ = 0;
    CColor lineColour_;
    int32_t lineWidth_;
    float gridFontSize_;
};

}  // namespace Merra
