// One LFO panel as the matrix page builds it, with the layout read from the skin, drawn once on
// its shape page and once on a custom-shape page.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/modmatrix/CLFOContainer.h"
#include "source/editor/modmatrix/ModMatrixSkinLayout.h"
#include "support/EditorFixtures.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildLFOPanel(Merra::CDrawContext& canvas)
{
    readModMatrixSkinLayout(*Merra::getSkinFile());
    enginetest::EngineTestHarness engine;
    editortest::RecordingEditor editor(nullptr, 1743, 1118);
    Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, &editor);
    auto* panel = new Merra::CLFOContainer(&frame, &engine.core(), 0);
    frame.addView(panel);
    frame.draw(&canvas);
    panel->getTabs()->selectTab(1);
    frame.draw(&canvas);
}

}  // namespace

QV_COVERAGE_PAGE("LFO panel", buildLFOPanel);
