// The oscillator's routing panel: header and list over a fresh core's first oscillator, drawn
// once.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/routing/CreateOscRoutingView.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildOscRoutingPanel(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    Merra::CViewContainer* panel = Merra::CreateOscRoutingView(Merra::CRect(0, 0, 152, 300), nullptr, &engine.core(), 0);
    panel->setDirty(true);
    panel->draw(&canvas);
    panel->forget();
}

}  // namespace

QV_COVERAGE_PAGE("oscillator routing panel", buildOscRoutingPanel);
