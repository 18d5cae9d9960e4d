// The browser page as an editor's window builds it for a core: each of its three tabs shown and
// drawn once.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/content/browser/BrowserModule.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CQuorvel.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildBrowserPage(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    CQuorvelEditor* editor = engine.core().getQuorvelEditor();
    Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, editor);
    auto* tabs = dynamic_cast<CDynamicTabView*>(createBrowserModule(&frame, &engine.core()));
    for (int32_t tab = 0; tabs && tab < tabs->getTabCount(); ++tab) {
        tabs->selectTab(tab);
        frame.draw(&canvas);
    }
}

}  // namespace

QV_COVERAGE_PAGE("browser page", buildBrowserPage);
