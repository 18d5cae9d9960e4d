// The modulation-envelope page as the editor builds it, every envelope in use, drawn once; and a
// matrix slot's response-shape editor over a routed slot, drawn once.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/modmatrix/CModEnvelopeContainer.h"
#include "source/editor/modmatrix/CModMatrixShapeEditor.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/modmatrix/CModEnvelope.h"
#include "source/modmatrix/CModHandler.h"
#include "support/EditorFixtures.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildModEnvelopePage(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    for (int32_t i = 0; i < 8; ++i)
        engine.keeper().setModuleActive(engine.core().getModEnvelope(i), true);
    editortest::RecordingEditor editor(nullptr, 1743, 1118);
    Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, &editor);
    frame.addView(CreateModEnvGUIModule(&frame, &engine.core()));
    frame.draw(&canvas);
}

void buildShapeEditor(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    CModHandler& matrix = engine.matrix();
    matrix.setSlotSource(0, matrix.findSourceIndexByName("MMX_LFO_1"));
    matrix.setSlotTarget(0, matrix.findTargetIndexByName("FLT_ 1_Cutoff"));
    matrix.rebuildRouteTable();
    Merra::CModMatrixShapeEditor shapeEditor(&engine.core());
    const Merra::CRect row(10, 10, 460, 170);
    shapeEditor.setViewSize(row);
    shapeEditor.setSlot(0);
    shapeEditor.draw(&canvas, row);
}

}  // namespace

QV_COVERAGE_PAGE("modulation-envelope page", buildModEnvelopePage);
QV_COVERAGE_PAGE("slot response-shape editor", buildShapeEditor);
