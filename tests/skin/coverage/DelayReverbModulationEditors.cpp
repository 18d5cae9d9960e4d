// The delay's, four reverbs' and four modulation effects' editors, each placed by the effect
// host into an insert bus and into the send rack (whose layout brings the side-chain controls)
// and drawn once.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CViewContainer.h"
#include "source/engine/CQuorvel.h"
#include "source/fx/CFXManager.h"
#include "support/EditorFixtures.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildDelayReverbModulationEditors(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    CFXManager& fx = *engine.core().getFXManager();
    editortest::RecordingEditor editor(nullptr, 1743, 1118);
    Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, &editor);
    auto* area = new Merra::CViewContainer(Merra::getSkinFile()->getRect("fx.display.pos"));
    frame.addView(area);
    for (int32_t bus : {1, 7}) {
        fx.setListView(bus, area);
        for (int32_t id : {0, 7, 6, 5, 8, 4, 2, 3, 1}) {
            fx.assignEffect(bus, 0, id);
            frame.draw(&canvas);
        }
        fx.removeEffect(bus, 0);
        fx.setListView(bus, nullptr);
    }
}

}  // namespace

QV_COVERAGE_PAGE("delay, reverb and modulation effect editors", buildDelayReverbModulationEditors);
