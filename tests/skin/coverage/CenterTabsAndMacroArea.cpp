// The centre tabs and the macro area as the editor builds them for a core: every centre tab
// shown and drawn once, then the five macros with a route on the first dial's macro.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CMakroTextBox.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildCenterTabs(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    CQuorvelEditor* editor = engine.core().getQuorvelEditor();
    {
        Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, editor);
        editor->createCenterTabs(&frame, &engine.core());
        CDynamicTabView* tabs = editor->pages.centerTabs;
        for (int32_t tab = 0; tabs && tab < int32_t(tabs->getOrder().size()); ++tab) {
            tabs->selectTab(tab);
            frame.draw(&canvas);
        }
    }
    editor->pages = CQuorvelEditor::PageViews{};
}

void buildMacroArea(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    CQuorvelEditor* editor = engine.core().getQuorvelEditor();
    Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, editor);
    CQuorvelEditor::createMacroArea(editor, &frame, &engine.core());
    CModHandler* matrix = engine.core().getModHandler();
    matrix->addRoute(findMacroSource(&engine.core(), 0), matrix->findTarget(kModKindMacro, 0, 2), 0);
    matrix->rebuildRouteTable();
    frame.notify(nullptr, Notify::ModMatrixModified);
    frame.draw(&canvas);
}

}  // namespace

QV_COVERAGE_PAGE("centre tabs", buildCenterTabs);
QV_COVERAGE_PAGE("macro area", buildMacroArea);
