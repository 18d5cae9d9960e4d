// The modulation-matrix page as the editor builds it, with its layout read from the skin and a
// matrix of two sources and three routes, drawn once.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/modmatrix/CModMatrixDB.h"
#include "source/editor/modmatrix/CModPageListView.h"
#include "source/editor/modmatrix/CreateModMatrixGUIModule.h"
#include "source/editor/modmatrix/ModMatrixSkinLayout.h"
#include "source/modmatrix/CModHandler.h"
#include "support/EditorFixtures.h"
#include "support/engine/EngineTestHarness.h"

namespace {

ModMatrix::CModPageListView* findModMatrixList(Merra::CViewContainer* container)
{
    for (int32_t i = 0; container && i < container->getNbViews(); ++i) {
        Merra::CView* view = container->getView(i);
        if (auto* list = dynamic_cast<ModMatrix::CModPageListView*>(view))
            return list;
        if (auto* found = findModMatrixList(dynamic_cast<Merra::CViewContainer*>(view)))
            return found;
    }
    return nullptr;
}

void buildModMatrixPage(Merra::CDrawContext& canvas)
{
    readModMatrixSkinLayout(*Merra::getSkinFile());
    enginetest::EngineTestHarness engine;
    CModHandler& matrix = engine.matrix();
    const char* routes[][2] = {{"MMX_LFO_1", "FLT_ 1_Cutoff"}, {"MMX_LFO_1", "FLT_ 1_Resonance"},
                               {"MMX_MIDI_VELO", "FLT_ 1_Cutoff"}};
    for (int32_t i = 0; i < 3; ++i) {
        matrix.setSlotSource(i, matrix.findSourceIndexByName(routes[i][0]));
        matrix.setSlotTarget(i, matrix.findTargetIndexByName(routes[i][1]));
    }
    matrix.rebuildRouteTable();
    editortest::RecordingEditor editor(nullptr, 1743, 1118);
    Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, &editor);
    CDynamicTabView* page = CreateModMatrixGUIModule(&frame, &engine.core());
    // One row expanded: the slot's editor and the open-editor glyph in the display colour.
    if (ModMatrix::CModPageListView* list = findModMatrixList(page)) {
        list->getModel()->shapeEditorRow = 1;
        list->recalculateLayout(false);
    }
    frame.draw(&canvas);
}

}  // namespace

QV_COVERAGE_PAGE("modulation-matrix page", buildModMatrixPage);
