#pragma once

#include <cstdint>

#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/widgets/CModResponderViewTemplate.h"
#include "source/editor/widgets/IModControl.h"
#include "source/editor/widgets/IModDragNDropResponderMulti.h"

class CQuorvel;
class CQuorvelParam;
struct mod_target_t;

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

class CControl;
class CModulateValueGauge;
class CModulationController;

// The knob of every modulatable parameter: a container 8 pixels larger than its dial on every
// side that holds the route handle, the modulation gauge and the dial the skin item chose. A
// modulation source dropped on the dial routes it to the parameter; the gauge and the handle
// follow the matrix. GUI thread.
class CModableKnob : public CModResponderViewTemplate<CViewContainer, IModDragNDropResponderMulti, 1>,
                     public IModControl {
public:
    using Template = CModResponderViewTemplate<CViewContainer, IModDragNDropResponderMulti, 1>;
    static constexpr double kContainerMargin = 8.0;
    static constexpr double kMacroDialGrowth = 3.0;

    // A page's knob: the dial comes from the item unless one is given (composite with a second
    // parameter; film strip for use_macro_dial 0 with a picture; corona for 2; macro otherwise).
    CModableKnob(const CSkinFile::dialinfo_item_t& item, CFrame* frame, CQuorvel* core, CQuorvelParam* hostParam,
                 CQuorvelParam* secondParam, CControl* readyDial);
    // An effect editor's knob: bound to the target and parameter as given, hosting the given dial
    // (may be null) over the dial area.
    CModableKnob(const CSkinFile::dialinfo_item_t& item, CFrame* frame, CQuorvel* core, mod_target_t* target,
                 Ostra::IPluginParameter* paramObject, CControl* readyDial);
    CModableKnob(const CModableKnob& other);

    // The dial of an item without a knob: a film strip at pos when use_macro_dial is 0 and the
    // picture exists, bound to the parameter as it is; otherwise a macro dial on pos grown by 3,
    // bound only to a parameter of the core.
    static CControl* createPlainDial(const CSkinFile::dialinfo_item_t& item, const CRect& pos, CFrame* frame,
                                     Ostra::IPluginParameter* parameter);

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    // The container, then the drop highlight: an ellipse over the dial.
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    // Run on every editor idle pass.
    virtual void updateModulationDisplay();
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CModableKnob"; }
    CView* newCopy() const override { return new CModableKnob(*this); }

    // A drop makes the route and selects it on the handle.
    void assign(mod_source_t* source, mod_target_t* target) override;
    // A disabled knob makes no route, but a source already routed here becomes the selected one.
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    bool calcModulatedValue(int32_t flags) override;
    // Rebinds the dial and the modulation side; a parameter that is neither of the core nor an
    // effect's with a target keeps the modulation binding.
    virtual void setParameter(Ostra::IPluginParameter* param);
    // Only a macro dial (a composite one too) takes it.
    void setDialAlpha(float alpha);

    // The handle's routes read from the matrix again.
    void refreshController();

    const CSkinFile::dialinfo_item_t& getItem() const { return item_; }
    CQuorvel* getCore() const { return knobCore_; }
    CQuorvelParam* getSecondParameter() const { return secondParameter_; }
    Ostra::IPluginParameter* getKnobParameter() const { return hostParameter_; }
    // Null when the parameter has no target.
    mod_target_t* getModTarget() const { return modTarget_; }
    CModulateValueGauge* getGauge() const { return gauge_; }
    CModulationController* getController() const { return controller_; }
    const CRect& getDialRect() const { return dialRect_; }

    CControl* dial = nullptr;  // the dial, owned through the container; may be null
    // OR-ed into every calcModulatedValue's flags; the sample editor sets 1.
    int32_t modFlags = 0;

private:
    void buildHandleAndGauge(const CSkinFile::dialinfo_item_t& item, CFrame* frame);
    CControl* buildDial(const CSkinFile::dialinfo_item_t& item, CFrame* frame);
    // The handle shows while some route to the target has a source.
    void updateHandleVisibility();
    // Copies the control's values into the gauge when one moved by a thousandth; true then.
    bool copyModulationToGauge();

    CSkinFile::dialinfo_item_t item_;
    CQuorvel* knobCore_;
    mod_target_t* modTarget_ = nullptr;  // the handle reads it through a pointer
    Ostra::IPluginParameter* hostParameter_ = nullptr;
    CQuorvelParam* secondParameter_ = nullptr;
    CModulateValueGauge* gauge_ = nullptr;
    CModulationController* controller_ = nullptr;
    CRect dialRect_;
};

}  // namespace Merra
