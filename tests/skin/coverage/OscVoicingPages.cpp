// The B-Saw and Voicing pages of every oscillator, each drawn while its tab is selected.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CTabContainer.h"
#include "source/editor/EditorPageBuilders.h"
#include "source/editor/osc/COscContainer.h"
#include "source/editor/osc/OscMenus.h"
#include "source/engine/CQuorvel.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildOscVoicingPages(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CQuorvelEditor* editor = core.getQuorvelEditor();
    {
        // Scoped so that the frame is destroyed before the editor's page entries are reset and
        // before the engine goes.
        Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, editor);
        CDynamicTabView* tabs = createOscillatorTabs(editor, &frame);
        // Two passes over the same first tab, one for each voicing tab. A null tab view ends the
        // loop before anything is drawn.
        for (int32_t voicingTab = 0; tabs && voicingTab < 2; ++voicingTab) {
            CTabContainer* page = tabs->getTabPage(0);
            // The casts pick out the oscillator containers among the page's direct children and
            // skip other views, or a switch of another class.
            for (int32_t i = 0; page && i < page->getNbViews(); ++i)
                if (auto* osc = dynamic_cast<Merra::COscContainer*>(page->getView(i)))
                    if (auto* voicing = dynamic_cast<Merra::CBSawVoicing*>(osc->getVoicingSwitch()))
                        voicing->selectTab(voicingTab);
            // The voicing tab is already chosen when the page is selected and drawn, so each pass
            // shows its own state.
            tabs->selectTab(0);
            frame.draw(&canvas);
        }
    }
    editor->pages = CQuorvelEditor::PageViews{};
}

}  // namespace

QV_COVERAGE_PAGE("oscillator B-Saw and Voicing pages", buildOscVoicingPages);
