// The shaper panel as the editor builds it, and the shaper and envelope pop-ups bound to an
// edited parameter (the envelope preview at both of its places), each drawn once.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/panels/CAnalogEnvelopePreview.h"
#include "source/editor/panels/CShaperContainer.h"
#include "source/editor/panels/CShaperEQPlot.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildShaperPanelAndEditPopUps(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CDynamicTabView* tabs = CreateShaperGUIModule(&core, nullptr);
    tabs->notify(nullptr, Notify::PresetChanged);
    tabs->setDirty(true);
    tabs->drawRect(&canvas, tabs->getViewSize());
    tabs->forget();

    auto* shaper = new Merra::CShaperEQPlot(nullptr, &core);
    shaper->showForShaper(core.getModuleParameter(kParamKindShaper, 0, 1));
    shaper->draw(&canvas);
    shaper->forget();

    auto* envelope = new Merra::CAnalogEnvelopePreview(nullptr, &core);
    for (int32_t instance : {0, 4}) {
        envelope->showForModule(core.getModuleParameter(kParamKindAnalogEnvelope, instance, 3));
        envelope->draw(&canvas);
    }
    envelope->forget();
}

}  // namespace

QV_COVERAGE_PAGE("shaper panel and edit pop-ups", buildShaperPanelAndEditPopUps);
