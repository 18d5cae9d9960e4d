#pragma once

// What the amplifier, filter and master filter pages build alike: knobs, velocity sliders and
// curve buttons from their skin keys, the menus' text-box look, the darkened envelope area and
// the tab reveal of a module's envelope source. GUI thread.

#include <cstdint>

#include "lib/Merra_CRect.h"
#include "source/skin/SkinViewFactories.h"

class CDynamicTabView;
class CQuorvel;
struct mod_source_t;

namespace Ostra {
class IPluginParameter;
}

namespace Merra {
class CDrawContext;
class CFrame;
class CMiniSlider;
class CParamDisplay;
class CPopupCurveControl;
class CViewContainer;
}  // namespace Merra

namespace modulepanel {

// The tag the pages' sliders carry.
constexpr int32_t kSliderTag = 3;

// A knob from the key's dial item, added to the container; with a second parameter a composite
// dial that also edits it.
Merra::modable_knob_result_t addKnob(Merra::CViewContainer* container, const char* key, CQuorvel* core,
                                     Ostra::IPluginParameter* parameter, Ostra::IPluginParameter* second = nullptr);
// A velocity-curve button titled "VELOCITY CURVE", added to the container.
Merra::CPopupCurveControl* addVelocityCurve(Merra::CViewContainer* container, const char* key, Merra::CFrame* frame);
// A bar slider from the key's minislider item rising from the bottom, added to the container.
Merra::CMiniSlider* addMiniSlider(Merra::CViewContainer* container, const char* key, Merra::CFrame* frame,
                                  Ostra::IPluginParameter* parameter);
// Transparent, in the editor font at the text box's size, colour and face.
void applyTextBox(Merra::CParamDisplay& view, const Merra::CSkinFile::textbox_item_t& item);
// A dark well behind each bar slider of the page, so that a slider at 0 can still be found.
void drawSliderWells(Merra::CDrawContext* context, Merra::CViewContainer& page);
// The translucent black over the envelope area while an external envelope drives the module.
void drawBlackout(Merra::CDrawContext* context, const Merra::CRect& rect);

// A module panel's tab view from the key's tabs item, added to the frame; page is the size of
// one tab's page below the bar.
CDynamicTabView* createPanelTabs(const char* key, Merra::CFrame* frame, CQuorvel* core, int32_t moduleType,
                                 int32_t flags, Merra::CRect& page);

// The locate callback: selects the argument's tab and restarts its highlight (nothing while the
// tab is not listed).
void revealModuleTab(mod_source_t* source, void* argument);

// Shows the page of one tab when the modulation editors ask to go to an envelope's source:
// installed as the source's locate callback, and taken out again by its owner's destructor
// unless another view installed its own since.
class ModuleTabReveal {
public:
    ModuleTabReveal() = default;
    ~ModuleTabReveal() { uninstall(); }
    ModuleTabReveal(const ModuleTabReveal&) = delete;
    ModuleTabReveal& operator=(const ModuleTabReveal&) = delete;

    // The source of analogue envelope `envelope` in the core's matrix, stored with tab `tab`;
    // nothing when the matrix has no such source.
    void install(CDynamicTabView* tabs, int32_t tab, CQuorvel* core, int32_t envelope);
    void uninstall();
    mod_source_t* getSource() const { return source_; }

private:
    friend void revealModuleTab(mod_source_t* source, void* argument);

    CDynamicTabView* tabs_ = nullptr;
    int32_t tab_ = 0;
    mod_source_t* source_ = nullptr;
};


}  // namespace modulepanel
