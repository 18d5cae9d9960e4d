// The granular page as the editor builds it, shown for a granular oscillator, drawn once.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/EditorPageBuilders.h"
#include "source/editor/granular/CGranularEditorContainer.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "support/EditorFixtures.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildGranularPage(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    engine.core().getOscillator(0)->setGeneratorMode(2);
    editortest::RecordingEditor editor(nullptr, 1743, 1118);
    Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, &editor);
    Merra::CGranularEditorContainer* page = createGranularEditor(nullptr, &engine.core(), &frame);
    frame.addView(page);
    page->setVisible(true);
    page->switchParameters(0);
    frame.draw(&canvas);
}

}  // namespace

QV_COVERAGE_PAGE("granular page", buildGranularPage);
