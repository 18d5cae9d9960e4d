#pragma once

#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CViewContainer.h"

class CQuorvel;
class CQuorvelParam;
struct mod_target_t;

namespace Merra {

class CControl;

// The modulation-aware knob of the editor pages: a container 8 pixels larger than the dial on
// every side that owns the dial it chose from the skin item and knows the parameter's
// modulation target. The controller, the gauge and the corona and composite looks come with
// the knob's own work; until then a corona or composite item gets a macro dial.
class CModableKnob : public CViewContainer {
public:
    static constexpr double kContainerMargin = 8.0;
    static constexpr double kMacroDialGrowth = 3.0;

    // The ready-made dial, when given, becomes the inner dial (the knob takes it over);
    // otherwise the item's use_macro_dial chooses: 0 a film-strip dial from bitmap_path (a
    // macro dial when the picture is missing), any other value a macro dial 3 pixels larger.
    CModableKnob(const CSkinFile::dialinfo_item_t& item, CFrame* frame, CQuorvel* core, CQuorvelParam* parameter,
                 CQuorvelParam* secondParameter, CControl* readyDial);

    // The dial of an item without a knob: a film strip at pos when use_macro_dial is 0 and the
    // picture exists, bound to the parameter as it is; otherwise a macro dial on pos grown by 3,
    // bound only to a parameter of the core.
    static CControl* createPlainDial(const CSkinFile::dialinfo_item_t& item, const CRect& pos, CFrame* frame,
                                     Ostra::IPluginParameter* parameter);

    // Binds the inner dial and finds the parameter's modulation target; null unbinds both.
    virtual void setParameter(Ostra::IPluginParameter* parameter);

    const char* getClassName() const override { return "CModableKnob"; }
    bool isTypeOf(const char* className) const override;

    const CSkinFile::dialinfo_item_t& getItem() const { return item_; }
    CQuorvel* getCore() const { return core_; }
    CQuorvelParam* getSecondParameter() const { return secondParameter_; }
    // Null when the parameter has no target or the core has no matrix.
    mod_target_t* getModTarget() const { return modTarget_; }

    CControl* dial = nullptr;  // the inner dial, owned through the container

private:
    CSkinFile::dialinfo_item_t item_;
    CQuorvel* core_;
    CQuorvelParam* secondParameter_;
    mod_target_t* modTarget_ = nullptr;
};

}  // namespace Merra
