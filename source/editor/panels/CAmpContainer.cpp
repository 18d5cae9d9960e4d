/*
 * Builds the amplifier panel: a tab view with one page per amplifier module, each page holding
 * knobs, velocity sliders, two curve controls and the amplifier's envelope. CreateAmpGUIModules
 * drives the pages in a fixed order: construct, create the controls, then bind the curves, since
 * bindCurves works on the control pointers that createControls stores. One amplifier index selects
 * the page's parameters, its curves and its envelope, so these always belong together.
 */
#include "source/editor/panels/CAmpContainer.h"

#include <vector>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/widgets/CAnalogEnvelopeSelector.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/editor/widgets/CPopupCurveControl.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/amp/CAmpModule.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/CQuorvelParam.h"

namespace {

constexpr int32_t kNumAmplifiers = 4;
constexpr int32_t kTabBarFlags = 32;

}  // namespace

CAmpContainer::CAmpContainer(const Merra::CRect& size, Merra::CFrame* frame, CQuorvel* core, int32_t amplifier)
    : CEnvelopePanelPage(size, frame, core), amplifier_(amplifier)
{
}

CAmpContainer::~CAmpContainer() = default;

void CAmpContainer::createControls(Merra::CFrame* frame)
{
    Merra::CSkinFile* skin = Merra::getSkinFile();
    auto amp = [this](int32_t index) {
        // The index is the parameter's number within the amplifier module, not its place on the
        // panel, which is why the calls below run out of order. The calls may be rearranged, but a
        // changed number binds a control to another parameter. Without a core each control gets a
        // null parameter.
        return core_ ? core_->getModuleParameter(kParamKindAmplifier, amplifier_, index) : nullptr;
    };
    const Merra::CRect& size = getViewSize();
    addView(Merra::createLabelLayer(skin->getLabelItem("amp.labels"), Merra::CRect(0, 0, size.getWidth(), size.getHeight())));
    modulepanel::addKnob(this, "amp.dials.volume", core_, amp(0));
    volumeCurve_ = modulepanel::addVelocityCurve(this, "amp.curve.volume", frame);
    modulepanel::addMiniSlider(this, "amp.slider.volvelo", frame, amp(1));
    modulepanel::addKnob(this, "amp.dials.spike", core_, amp(4), amp(5));
    spikeCurve_ = modulepanel::addVelocityCurve(this, "amp.curve.spike", frame);
    modulepanel::addMiniSlider(this, "amp.slider.spikevelo", frame, amp(7));
    modulepanel::addKnob(this, "amp.dials.pan", core_, amp(2));
    modulepanel::addKnob(this, "amp.dials.keytrack", core_, amp(6));
    modulepanel::addKnob(this, "amp.dials.spread", core_, amp(3));
    // The amplifier's own envelope has the amplifier's index.
    addEnvelopeControls(frame, "amp", amplifier_, Merra::CAnalogEnvelopeSelector::kAmplifier, kModuleAmp, amplifier_);
}

void CAmpContainer::bindCurves()
{
    CAmpModule* module = core_ ? core_->getAmpModule(amplifier_) : nullptr;
    if (!module)
        return;
    // Each control is handed the address of the module's own curve, not a copy, and one that was
    // not created is passed over.
    if (spikeCurve_)
        spikeCurve_->setCurveValue(&module->spikeCurve);
    if (volumeCurve_)
        volumeCurve_->setCurveValue(&module->volumeCurve);
}

CDynamicTabView* CreateAmpGUIModules(CQuorvel* core, Merra::CFrame* frame)
{
    Merra::CSkinFile* skin = Merra::getSkinFile();
    Merra::CRect page;
    CDynamicTabView* tabs = modulepanel::createPanelTabs("amp.container", frame, core, kModuleAmp, kTabBarFlags, page);

    std::vector<CBasicModule*> modules;
    if (CModuleKeeper* keeper = core ? core->getModuleKeeper() : nullptr)
        keeper->getModules(kModuleAmp, modules);
    // The loop position doubles as the amplifier index, so the keeper has to list the modules in
    // amplifier order. Two modules give two tabs and six give four; without a core or a keeper the
    // list is empty and the tab view comes back with no pages.
    for (int32_t i = 0; i < kNumAmplifiers && i < int32_t(modules.size()); ++i) {
        const int32_t tab = tabs->addModuleTab(modules[size_t(i)], 0);
        auto* container = new CAmpContainer(page, frame, core, i);
        container->setBackground(skin->getBitmap("amp.container.bitmap_path"));
        container->createControls(frame);
        container->bindCurves();
        container->setBlackoutRect(skin->getRect("amp.external.blackout.pos"));
        // The page goes to the tab number that addModuleTab returned, which need not equal the
        // amplifier index.
        tabs->addViewToTab(tab, container);
        container->getReveal().install(tabs, tab, core, i);
    }
    tabs->setStateName("AMP_ACTIVE_TAB");
    // The bar lists the tabs of the active modules from the start.
    tabs->updateTabBar();
    return tabs;
}
