// The granular sample overlay over a fresh core's first oscillator: the overlay with its sample
// view, scrollbar and grid menu, the controller row and the display switch, drawn once.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/granular/CGranularSampleOverlay.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildGranularSampleOverlay(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, nullptr);
    auto* overlay = new Merra::CGranularSampleOverlay(&frame, &engine.core());
    frame.addView(overlay);
    frame.draw(&canvas);
}

}  // namespace

QV_COVERAGE_PAGE("granular sample overlay", buildGranularSampleOverlay);
