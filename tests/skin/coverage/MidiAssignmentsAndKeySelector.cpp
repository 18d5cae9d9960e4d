// The system page's MIDI tab views: the controller assignment table with two rows (header,
// cells and delete icons drawn) and a key selector with its keyboard open.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/midi/CMidi_MCA_View.h"
#include "source/editor/views/CMidiKeySelector.h"
#include "source/engine/CMidi2ParameterHandler.h"
#include "support/EditorFixtures.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildMidiAssignments(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    CMidi2ParameterHandler* map = engine.core().getMidiControllerMap();
    map->assignPluginParam(7, engine.core().getParameter(0));
    map->assignPluginParam(64, engine.core().getParameter(1));
    editortest::RecordingEditor editor(nullptr, 1743, 1118);
    Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, &editor);
    frame.addView(new Merra::CMidi_MCA_View(Merra::CRect(0, 0, 391, 332), &frame, &engine.core()));
    auto* selector = new Merra::CMidiKeySelector(Merra::CRect(500, 10, 550, 24));
    frame.addView(selector);
    selector->openKeyPopup();
    frame.draw(&canvas);
    selector->closeKeyPopup();
}

}  // namespace

QV_COVERAGE_PAGE("MIDI assignments and key selector", buildMidiAssignments);
