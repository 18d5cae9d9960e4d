#pragma once

#include "source/editor/widgets/Merra_ActionButtonModResponder.h"

namespace Merra {

// The "ENABLE" switch of an envelope's option bar: a toggle drawn as a bracketed box with a lamp
// that shows the switch's state, or in the modulation colour how far a modulation moves it. Each
// change of state tells the frame "Notify:AmpExternalChanged". GUI thread.
class CEnvelopeOnOffControl : public Merra_ActionButtonModResponder {
public:
    static constexpr int32_t kTextSize = 13;
    static constexpr float kBelowHalfDimming = 0.6f;

    explicit CEnvelopeOnOffControl(const CRect& rect);
    CEnvelopeOnOffControl(const CEnvelopeOnOffControl& other) = default;

    // A host parameter of the core also binds the drop zone and the modulation display.
    void setParameter(Ostra::IPluginParameter* parameter) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CEnvelopeOnOffControl"; }
    CView* newCopy() const override { return new CEnvelopeOnOffControl(*this); }
};

}  // namespace Merra
