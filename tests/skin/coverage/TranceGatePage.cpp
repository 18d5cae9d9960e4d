// The trance-gate page as the editor builds it, every gate in use, in stereo with a curve, drawn
// once.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/trancegate/CTranceGateContainer.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "support/EditorFixtures.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildTranceGatePage(Merra::CDrawContext& canvas)
{
    // The engine is declared first and so destroyed last, since the frame and the page hold
    // pointers to its core.
    enginetest::EngineTestHarness engine;
    for (int32_t i = 0; i < 8; ++i) {
        engine.keeper().setModuleActive(engine.core().getTranceGate(i), true);
        CQuorvelParam* mode = engine.core().getModuleParam(kParamKindTranceGate, i, CTranceGateModule::kMode);
        // The value 1.0 is in the parameter's own units, so toNormalized converts it before
        // setNormalized takes it; all eight gates, 0 to 7, get the same mode.
        mode->setNormalized(mode->toNormalized(1.0), 1);
    }
    editortest::RecordingEditor editor(nullptr, 1743, 1118);
    Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, &editor);
    // Created after the loop, so the page is built with the gates already active and their mode
    // set.
    frame.addView(CreateTranceGateGUIModule(&frame, &engine.core()));
    frame.draw(&canvas);
}

}  // namespace

QV_COVERAGE_PAGE("trance-gate page", buildTranceGatePage);
