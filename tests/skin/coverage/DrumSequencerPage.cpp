// The drum sequencer page with selected events, CLEAR and the page menu's parts, over
// generated events.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/drumseq/CDrumKitSequencerContainer.h"
#include "source/editor/drumseq/CDrumKitSequencerView.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildDrumSequencerPage(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CQuorvelEditor* editor = core.getQuorvelEditor();
    CDrumKitSequencer* sequencer = core.getDrumKitSequencer();
    for (int32_t i = 0; i < 8; ++i)
        sequencer->addEvent(0.5 * i, i % 12, 0.4f + 0.05f * float(i));
    {
        Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, editor);
        Merra::CViewContainer* page = CreateDrumSequencerGUIModule(Merra::CRect(), &frame, &core);
        frame.addView(page);
        auto* sequencerPage = static_cast<Merra::CDrumKitSequencerContainer*>(page);
        sequencerPage->getGrid()->getCells()[1].selected = true;
        sequencerPage->syncEventControls();
        frame.draw(&canvas);
    }
    editor->pages = CQuorvelEditor::PageViews{};
}

}  // namespace

QV_COVERAGE_PAGE("drum sequencer page", buildDrumSequencerPage);
