#pragma once

#include <cstdint>

#include "lib/Merra_CControl.h"

namespace Merra {

// A row of equally wide buttons of which one is selected, drawn from a background strip that
// holds one full picture of the bar per selected state, top to bottom. The selected index is the
// value. GUI thread only.
class CSimpleButtonBar : public CControl {
public:
    static constexpr uint8_t kHighlightAlpha = 140;

    CSimpleButtonBar(const CRect& size, CFrame* frame, CControlListener* listener, int32_t tag, int32_t buttonCount);
    CSimpleButtonBar(const CSimpleButtonBar& other) = default;

    // The height of one state picture in the strip.
    void setSelected(int32_t stateHeight) { stateHeight_ = stateHeight; }
    int32_t getSelected() const { return selected_; }
    int32_t getButtonCount() const { return buttonCount_; }
    void setLayer(int32_t layer) { layer_ = layer; }

    // Selects value + 0.02, truncated.
    void setValue(float value) override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CSimpleButtonBar(*this); }
    const char* getClassName() const override { return "CSimpleButtonBar"; }

private:
    int32_t selected_ = 0;
    int32_t buttonCount_;
    int32_t stateHeight_ = 0;
    int32_t layer_ = 0;  // the highlight draws on the layer above
};

}  // namespace Merra
