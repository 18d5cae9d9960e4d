// The amplifier and filter panels as the editor builds them, every tab's page drawn once: the
// four amplifiers, the four voice filters and the master filter.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/panels/CAmpContainer.h"
#include "source/editor/panels/CFilterContainer.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void drawEveryTab(CDynamicTabView* tabs, Merra::CDrawContext& canvas)
{
    for (int32_t position = 0; position < int32_t(tabs->getOrder().size()); ++position) {
        tabs->selectTab(position);
        tabs->setDirty(true);
        tabs->drawRect(&canvas, tabs->getViewSize());
    }
}

void buildModulePanels(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    CModuleKeeper* keeper = engine.core().getModuleKeeper();
    for (int32_t type : {kModuleAmp, kModuleFilter})
        for (int32_t i = 0; i < 4; ++i)
            keeper->setModuleActive(keeper->getModule(type, i), true);
    CDynamicTabView* amps = CreateAmpGUIModules(&engine.core(), nullptr);
    drawEveryTab(amps, canvas);
    amps->forget();
    CDynamicTabView* filters = CreateFilterGUIModule(&engine.core(), nullptr);
    drawEveryTab(filters, canvas);
    filters->forget();
}

}  // namespace

QV_COVERAGE_PAGE("amplifier and filter panels", buildModulePanels);
