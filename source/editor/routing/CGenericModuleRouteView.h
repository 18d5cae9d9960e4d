#pragma once

#include <cstdint>

#include "lib/Merra_CDataBrowser.h"

class CQuorvel;

namespace Merra {

class CGenericRouteModuleData;

// The list of one slot's route table: a data browser over its own routing model. Hides the rows
// while a preset loads, builds them again when the routes change, and runs the model's waiting
// slider click from the editor's idle pass. The four hooks are empty here; the drum-kit list
// overrides them.
class CGenericModuleRouteView : public CDataBrowser {
public:
    CGenericModuleRouteView(const CRect& size, CFrame* frame, CQuorvel* core, int32_t ownerKind, int32_t slot);
    ~CGenericModuleRouteView() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;

    virtual void onRouteChanged(int32_t /*type*/, int32_t /*oldIndex*/, int32_t /*newIndex*/) {}
    virtual void onRouteCommitted() {}
    virtual void onSliderValueChanged(int32_t /*type*/, int32_t /*index*/, float /*value*/) {}
    virtual void onSwitchToggled(int32_t /*type*/, int32_t /*index*/, bool /*on*/) {}

    // Points the list at another slot of its owner kind.
    void updateRows(int32_t slot);
    void onIdle();
    CGenericRouteModuleData* getModel() const { return model_; }

private:
    CQuorvel* core_;
    CGenericRouteModuleData* model_ = nullptr;
};

}  // namespace Merra
