#pragma once

#include <cstdint>

#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CControl.h"
#include "source/engine/modules/CModuleListener.h"

class CQuorvel;

// The menu of where an effect bus's output goes: the active buses that would not feed back into
// this one, then the main output and the four auxiliary outputs. It shows the current route.
// GUI thread.
class CFXBusRouteControl : public Merra::CCustomOptionMenu, public CControlListener, public CModuleListener {
public:
    static constexpr int32_t kTextCapacity = 256;
    // A chain longer than this is taken for a loop.
    static constexpr int32_t kMaxChainSteps = 99;

    CFXBusRouteControl(const Merra::CRect& size, Merra::CFrame* frame, CQuorvel* core, int32_t bus);
    CFXBusRouteControl(const CFXBusRouteControl& other);
    ~CFXBusRouteControl() override { stopListening(); }

    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXBusRouteControl"; }
    Merra::CView* newCopy() const override { return new CFXBusRouteControl(*this); }
    void draw(Merra::CDrawContext* context) override;
    // Fills the entries, then opens the menu.
    Merra::CMouseEventResult onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    void valueChanged(Merra::CControl* control) override;
    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override;

    // The entries the menu offers now, as the press builds them.
    void fillEntries();
    // The name of the bus's route into the shown text.
    void showRoute();
    const char* getText() const { return text_; }
    int32_t getBus() const { return bus_; }

private:
    void routeChosen(Merra::CMenuItem* item);
    // True when bus b's output reaches the main output without passing this bus.
    bool offers(int32_t b) const;

    char text_[kTextCapacity] = {};
    int32_t bus_;
    CQuorvel* core_;
};
