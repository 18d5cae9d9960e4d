// The effect page as the editor builds it, over a core whose effect host has a reorder drag on
// FX1's list, effects in FX1 and the send rack, and every bus's tab drawn once.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CTabContainer.h"
#include "source/editor/fx/CFXBusEditorContainer.h"
#include "source/editor/fx/CFXEditorContainer.h"
#include "source/editor/fx/CFXListView.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/fx/CFXManager.h"
#include "support/EditorFixtures.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildEffectPage(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    CFXManager& fx = *engine.core().getFXManager();
    fx.assignEffect(1, 0, 0);
    fx.assignEffect(1, 1, 2);
    fx.assignEffect(7, 0, 0);
    editortest::RecordingEditor editor(nullptr, 1743, 1118);
    Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, &editor);
    auto* page = dynamic_cast<CFXEditorContainer*>(CreateFXGUIModule(&engine.core(), &frame));
    if (!page)
        return;
    CDynamicTabView* tabs = page->getTabView();
    for (int32_t position = 0; position < int32_t(tabs->getOrder().size()); ++position) {
        tabs->selectTab(position);
        frame.draw(&canvas);
    }
    for (int32_t t = 0; t < tabs->getTabCount(); ++t) {
        CTabContainer* tab = tabs->getTabPage(t);
        for (int32_t i = 0; tab && i < tab->getNbViews(); ++i)
            if (auto* bus = dynamic_cast<CFXBusEditorContainer*>(tab->getView(i)))
                if (bus->getBus() == 1) {
                    Merra::CFXListView* list = bus->getListView();
                    Merra::CPoint press((list->getRow(0).name.left + list->getRow(0).name.right) / 2,
                                        list->getRow(0).name.top + 8);
                    list->onMouseDown(press, Merra::kLButton);
                    Merra::CPoint move(press.x, press.y + 30);
                    list->onMouseMoved(move, Merra::kLButton);
                    list->draw(&canvas);
                    list->onMouseUp(move, Merra::kLButton);
                }
    }
    fx.removeEffect(1, 0);
    fx.removeEffect(1, 1);
    fx.removeEffect(7, 0);
}

}  // namespace

QV_COVERAGE_PAGE("effect page", buildEffectPage);
