/*
 * Builds the shared parts of the module pages from skin items and links an envelope's modulation
 * source to its tab. The add functions create a view, put it into the container and return it for
 * further setup. ModuleTabReveal writes its own address into the source; revealModuleTab later
 * gets that address back and selects the tab.
 */
#include "source/editor/panels/ModulePanelParts.h"

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CParamDisplay.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/widgets/CMiniSlider.h"
#include "source/editor/widgets/CPopupCurveControl.h"
#include "source/editor/widgets/CRoundSlider.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/envelopes/CAnalogEnvelope.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"

namespace modulepanel {

// Black at this alpha (of 255) darkens the envelope area.
constexpr uint8_t kBlackoutAlpha = 100;
// The round sliders' background arc colour.
const Merra::CColor kSliderWellColour(58, 62, 78, 255);

Merra::modable_knob_result_t addKnob(Merra::CViewContainer* container, const char* key, CQuorvel* core,
                                     Ostra::IPluginParameter* parameter, Ostra::IPluginParameter* second)
{
    return Merra::createModableKnob(container, Merra::getSkinFile()->getDialInfo(key), core, parameter, second,
                                    nullptr);
}

Merra::CPopupCurveControl* addVelocityCurve(Merra::CViewContainer* container, const char* key, Merra::CFrame* frame)
{
    auto* curve = new Merra::CPopupCurveControl(key, frame);
    curve->setTitle("VELOCITY CURVE");
    container->addView(curve);
    return curve;
}

Merra::CMiniSlider* addMiniSlider(Merra::CViewContainer* container, const char* key, Merra::CFrame* frame,
                                  Ostra::IPluginParameter* parameter)
{
    auto* slider = new Merra::CMiniSlider(key, frame, nullptr, Merra::CMiniSlider::kFromBottom, parameter);
    slider->setTag(kSliderTag);
    container->addView(slider);
    return slider;
}

void applyTextBox(Merra::CParamDisplay& view, const Merra::CSkinFile::textbox_item_t& item)
{
    view.setTransparency(true);
    // The fraction of the skin's size is dropped: 12.5 becomes 12.
    view.setFont(&Merra::kFontOswald, int32_t(item.font.size));
    view.setFontColor(item.font.color);
    view.setTextFace(item.font.face);
}

// Has to run before the sliders are drawn, because the wells are opaque and would cover them.
void drawSliderWells(Merra::CDrawContext* context, Merra::CViewContainer& page)
{
    context->setFillColor(kSliderWellColour);
    for (int32_t i = 0; i < page.getNbViews(); ++i) {
        Merra::CView* view = page.getView(i);
        // The round sliders draw their own background arc.
        if (view && view->isVisible() && dynamic_cast<Merra::CMiniSlider*>(view) &&
            !dynamic_cast<Merra::CRoundSlider*>(view))
            context->drawRoundRect(view->getViewSize(), 1.0f, Merra::kDrawFilled);
    }
}

void drawBlackout(Merra::CDrawContext* context, const Merra::CRect& rect)
{
    // The normal mode keeps the rectangle in the background's layer, under the dials.
    context->setFillColor(Merra::CColor(0, 0, 0, kBlackoutAlpha));
    // Alpha 100 of 255 lets about 61% of the picture through, so a channel value of 200 ends near
    // 122.
    context->drawRect(rect, Merra::kDrawFilled);
}

void ModuleTabReveal::install(CDynamicTabView* tabs, int32_t tab, CQuorvel* core, int32_t envelope)
{
    // One object serves one source at a time. Releasing the old one first also means that a failed
    // lookup below leaves nothing installed.
    uninstall();
    CModHandler* matrix = core ? core->getModHandler() : nullptr;
    if (!tabs || !matrix)
        return;
    char id[mod_source_t::kNameCapacity] = {};
    CAnalogEnvelope::makeModSourceId(id, envelope);
    mod_source_t* source = matrix->findSourceByName(id);
    if (!source)
        return;
    tabs_ = tabs;
    tab_ = tab;
    source_ = source;
    tabs->setTabObject(tab, source);
    source->locateCallback = &revealModuleTab;
    // The source now holds this object's address, which is why the class cannot be copied and its
    // destructor uninstalls.
    source->locateArgument = this;
}

// Clears the callback only while both function and argument are still this object's, so a later
// installation by another view survives. The source is dereferenced here and must therefore still
// exist.
void ModuleTabReveal::uninstall()
{
    if (source_ && source_->locateCallback == &revealModuleTab && source_->locateArgument == this) {
        source_->locateCallback = nullptr;
        source_->locateArgument = nullptr;
    }
    source_ = nullptr;
}

void revealModuleTab(mod_source_t* /*source*/, void* argument)
{
    auto* reveal = static_cast<ModuleTabReveal*>(argument);
    if (!reveal || !reveal->tabs_)
        return;
    // The bar lists only the tabs of active modules: select by the tab's place in that list.
    const std::vector<CDynamicTabView::TabEntry*>& order = reveal->tabs_->getOrder();
    // With only tabs 0 and 2 listed, tab 2 sits at position 1, and 1 is what selectTab and
    // flashTab receive.
    for (int32_t position = 0; position < int32_t(order.size()); ++position)
        if (order[size_t(position)]->index == reveal->tab_) {
            reveal->tabs_->selectTab(position);
            reveal->tabs_->flashTab(position);
            return;
        }
}

CDynamicTabView* createPanelTabs(const char* key, Merra::CFrame* frame, CQuorvel* core, int32_t moduleType,
                                 int32_t flags, Merra::CRect& page)
{
    const Merra::CSkinFile::tabs_item_t item = Merra::getSkinFile()->getTabsItem(key);
    auto* tabs = new CDynamicTabView(item.pos, item.tabs_pos, frame, core, moduleType, flags);
    tabs->setTabsItem(item);
    tabs->setDefaultTabWidth(item.default_tab_width);
    // Without a frame the tab view is still returned but has no parent.
    if (frame)
        frame->addView(tabs);
    // The page starts at 0, 0 rather than at the panel's position. A panel 300 high with a 24 high
    // bar leaves 276.
    page = Merra::CRect(0, 0, item.pos.getWidth(), item.pos.getHeight() - item.tabs_pos.getHeight());
    return tabs;
}

}  // namespace modulepanel
