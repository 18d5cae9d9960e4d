#pragma once

#include <cstdint>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CViewContainer.h"

class CQuorvel;

namespace Merra {

class Merra_ActionButton;

// The resampler's three switches beside its sample overlay: normalise, reverse and resample
// the current oscillator's source. Shown and hidden at once (no fade). GUI thread.
class CControlOverlay : public CViewContainer, public CControlListener {
public:
    CControlOverlay(const CRect& size, CViewContainer* parent, CQuorvel* core);
    CControlOverlay(const CControlOverlay&) = delete;
    CControlOverlay& operator=(const CControlOverlay&) = delete;
    ~CControlOverlay() override = default;

    void setVisible(bool visible) override;
    void valueChanged(CControl* control) override;
    const char* getClassName() const override { return "CControlOverlay"; }

    // The buttons show the oscillator's three switches.
    void setOscillator(int32_t index);

    int32_t getOscillator() const { return oscIndex_; }
    Merra_ActionButton* getNormalizeButton() const { return normalizeButton_; }
    Merra_ActionButton* getReverseButton() const { return reverseButton_; }
    Merra_ActionButton* getResampleButton() const { return resampleButton_; }

private:
    CQuorvel* core_ = nullptr;
    int32_t oscIndex_ = 0;
    Merra_ActionButton* normalizeButton_ = nullptr;
    Merra_ActionButton* reverseButton_ = nullptr;
    Merra_ActionButton* resampleButton_ = nullptr;
};

}  // namespace Merra
