// The system page as the editor's "SYS" tab shows it, each of its four tabs drawn once.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CSystemPage.h"
#include "support/EditorFixtures.h"

namespace {

void buildSystemPage(Merra::CDrawContext& canvas)
{
    editortest::RecordingEditor editor(nullptr, 1743, 1118);
    Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, &editor);
    Merra::CViewContainer* outer = createSystemPage(&frame, nullptr);
    frame.addView(outer);
    auto* page = dynamic_cast<Merra::CSystemPage*>(outer->getView(0));
    for (int32_t tab = 0; page && tab < page->getTabView()->getTabCount(); ++tab) {
        page->getTabView()->selectTab(tab);
        frame.draw(&canvas);
    }
}

}  // namespace

QV_COVERAGE_PAGE("system page", buildSystemPage);
