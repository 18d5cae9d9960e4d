// The pitch page as the editor builds it, every pitch module in use, drawn once.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/panels/CPitchContainer.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/pitch/CPitchModule.h"
#include "support/EditorFixtures.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildPitchPage(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    // All eight modules, 0 to 7, are switched on before the page is created, so the page is built
    // from a core that already has them active.
    for (int32_t i = 0; i < 8; ++i)
        engine.keeper().setModuleActive(engine.core().getPitchModule(i), true);
    // Declared before the frame that points to it, so it is destroyed after the frame.
    editortest::RecordingEditor editor(nullptr, 1743, 1118);
    Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, &editor);
    frame.addView(CreatePitchGUIModule(&frame, &engine.core()));
    frame.draw(&canvas);
}

}  // namespace

QV_COVERAGE_PAGE("pitch page", buildPitchPage);
