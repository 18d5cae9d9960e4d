// The freeform and resampler page as the editor builds it, with the resampler's overlays and
// their switch beside it, drawn once in each control set: a freeform, a resampled and a
// wavetable oscillator.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/freeform/COscFreeformEditorContainer.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorKinds.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildFreeformPage(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CQuorvelEditor* editor = core.getQuorvelEditor();
    {
        Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, editor);
        Merra::COscFreeformEditorContainer* page = CQuorvelEditor::createFreeformEditor(editor, &core, &frame);
        frame.addView(page);
        for (const int32_t kind : {OscillatorKinds::kSourceFreeform,
                                   OscillatorKinds::kSourceResample,
                                   OscillatorKinds::kSourceWavetable}) {
            core.getOscillator(0)->setWaveSourceKind(kind);
            page->setVisible(true);
            page->updatePageMode();
            frame.draw(&canvas);
        }
    }
    editor->pages = CQuorvelEditor::PageViews{};
}

}  // namespace

QV_COVERAGE_PAGE("freeform and resampler page", buildFreeformPage);
