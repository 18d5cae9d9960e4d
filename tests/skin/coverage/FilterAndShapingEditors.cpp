// The filter, tape-stop, waveshaper, vinyl and mini-chain editors, each placed by
// the effect host into a bus shown in the effect page's editor area and drawn once.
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

void buildFilterAndShapingEditors(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    CFXManager& fx = *engine.core().getFXManager();
    editortest::RecordingEditor editor(nullptr, 1743, 1118);
    Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, &editor);
    auto* area = new Merra::CViewContainer(Merra::getSkinFile()->getRect("fx.display.pos"));
    frame.addView(area);
    fx.setListView(1, area);
    for (int32_t id : {23, 22, 21, 20, 18}) {
        fx.assignEffect(1, 0, id);
        frame.draw(&canvas);
    }
    fx.removeEffect(1, 0);
    fx.setListView(1, nullptr);
}

}  // namespace

QV_COVERAGE_PAGE("filter, tape-stop, waveshaper, vinyl and mini-chain editors", buildFilterAndShapingEditors);
