#pragma once

#include "source/editor/widgets/Merra_ActionButtonModResponder.h"

namespace Merra {

// The "ENABLE" and "CENTER SNAP" switches of the wavetable envelope page: a toggle drawn as a
// filled box when on (the page's corner brackets frame it) or as the word "Enabled", taking a
// dropped modulation source for its parameter. GUI thread.
class CWTEnvelopeOnOffControl : public Merra_ActionButtonModResponder {
public:
    static constexpr int32_t kTextStyle = 0;
    static constexpr int32_t kBoxStyle = 1;
    static constexpr int32_t kTextSize = 13;

    CWTEnvelopeOnOffControl(const CRect& rect, CControlListener* listener, int32_t style);
    CWTEnvelopeOnOffControl(const CWTEnvelopeOnOffControl& other) = default;

    void draw(CDrawContext* context) override;
    // Binds the parameter and makes its modulation target the only drop zone.
    void setParameter(Ostra::IPluginParameter* parameter) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CWTEnvelopeOnOffControl"; }
    CView* newCopy() const override { return new CWTEnvelopeOnOffControl(*this); }

    int32_t style;
};

}  // namespace Merra
