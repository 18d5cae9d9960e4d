#pragma once

#include <cstdint>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CViewContainer.h"

class CQuorvel;

namespace Merra {

class CAMPMixerContainer;
class CDrumKitMixerContainer;
class CGeneratorMixerContainer;
class Merra_ActionButton;

// The mixer page: three buttons that switch between the oscillator, drum and amplifier pages of
// strips. The button of the page shown stays lit. GUI thread.
class CMixerPageController : public CViewContainer, public CControlListener {
public:
    enum Page : int32_t { kOscillatorPage, kDrumPage, kAmpPage, kNumPages };
    // The buttons' mode: the controller keeps their lit state.
    static constexpr int32_t kOwnerKeepsState = 2;

    CMixerPageController(const CRect& size, CFrame* frame);

    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CMixerPageController(*this); }
    const char* getClassName() const override { return "CMixerPageController"; }
    // A page button: its page shows, the others hide.
    void valueChanged(CControl* control) override;

    Merra_ActionButton* getButton(int32_t page) const;
    CViewContainer* getPage(int32_t page) const;
    CGeneratorMixerContainer* getOscillatorPage() const { return oscillatorPage_; }
    CDrumKitMixerContainer* getDrumPage() const { return drumPage_; }
    CAMPMixerContainer* getAmpPage() const { return ampPage_; }

    void setButtons(Merra_ActionButton* oscillators, Merra_ActionButton* drums, Merra_ActionButton* amps);
    void setPages(CGeneratorMixerContainer* oscillators, CDrumKitMixerContainer* drums, CAMPMixerContainer* amps);

private:
    Merra_ActionButton* oscillatorButton_ = nullptr;  // all six are children
    Merra_ActionButton* drumButton_ = nullptr;
    Merra_ActionButton* ampButton_ = nullptr;
    CGeneratorMixerContainer* oscillatorPage_ = nullptr;
    CDrumKitMixerContainer* drumPage_ = nullptr;
    CAMPMixerContainer* ampPage_ = nullptr;
};

}  // namespace Merra

// The whole mixer page at the skin's place (the position is not used), for the centre tab
// "MIXER". Not added anywhere.
Merra::CMixerPageController* CreateMixerGUIModule(Merra::CFrame* frame, const Merra::CRect& position, CQuorvel* core);
