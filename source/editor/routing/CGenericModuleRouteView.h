#pragma once

#include <cstdint>

#include "lib/Merra_CDataBrowser.h"

class CQuorvel;

namespace Merra {

class CGenericRouteModuleData;

// The list of one slot's route table: a data browser over its own routing model. Hides the rows
// while a preset loads, builds them again when the routes change, and runs the model's waiting
// slider click from the editor's idle pass. While its oscillator frequency-modulates another one
// the list shows a notice instead of its rows and refuses clicks. The four hooks are empty here;
// the drum-kit list overrides them.
class CGenericModuleRouteView : public CDataBrowser {
public:
    static constexpr const char* kFmSourceNotice = "ROUTE DISABLED!\nTHIS OSC IS A\nFM SOURCE OSC.";

    CGenericModuleRouteView(const CRect& size, CFrame* frame, CQuorvel* core, int32_t ownerKind, int32_t slot);
    ~CGenericModuleRouteView() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

    // Points the list at another slot of its owner kind.
    virtual void updateRows(int32_t slot);
    virtual void onRouteChanged(int32_t /*type*/, int32_t /*oldIndex*/, int32_t /*newIndex*/) {}
    virtual void onRouteCommitted() {}
    virtual void onSliderValueChanged(int32_t /*type*/, int32_t /*index*/, float /*value*/) {}
    virtual void onSwitchToggled(int32_t /*type*/, int32_t /*index*/, bool /*on*/) {}

    // Also reached by "Notify:kOnEditorIdle".
    void onIdle();
    CGenericRouteModuleData* getModel() const { return model_; }
    bool isFmSource() const { return fmSource_; }
    int32_t getSlot() const { return slot_; }

protected:
    CQuorvel* core_;
    int32_t ownerKind_;
    int32_t slot_;
    bool fmSource_ = false;

private:
    CGenericRouteModuleData* model_ = nullptr;
};

// True while the oscillator of the slot frequency-modulates another oscillator.
bool isOscillatorFmSource(CQuorvel* core, int32_t slot);

}  // namespace Merra
