// The spectral editor page in each of its three views, drawn with the bin under the mouse, the
// wavetable switch shown and a note's oscillator in use.
#include "KeyCoverage.h"
#include "Controls/Merra_ActionButton.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/spectral/CSpectralBinEditor.h"
#include "source/editor/spectral/CSpectralEditor.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildSpectralEditorPage(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CQuorvelEditor* editor = core.getQuorvelEditor();
    // Set before the editor is created, so the page is built over an oscillator that already has
    // this source kind.
    core.getOscillator(0)->sourceKind = 2;
    {
        Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, editor);
        Merra::CSpectralEditor* page = CreateSpectralEditor(&core, &frame);
        frame.addView(page);
        page->setVisible(true);
        page->notify(nullptr, Notify::EnableEditorsAdditionalTAB);
        for (int32_t kind = 0; kind < 3; ++kind) {
            Merra::Merra_ActionButton* button = page->getKindButton(kind);
            // Setting the value and then calling the handler by hand takes the place of a click,
            // so the page switches view through its normal control path.
            button->setValue(1.0f);
            page->valueChanged(button);
            // Only the last pass enters the bin editor, at x 40 and y 100, before its draw; passes
            // 0 and 1 draw without a mouse position.
            if (kind == 2) {
                Merra::CPoint inside(40, 100);
                page->getBinView()->getBinEditor()->onMouseEntered(inside, 0);
            }
            frame.draw(&canvas);
        }
    }
    // Reset after the frame has been destroyed, leaving no entries for its views in the editor.
    editor->pages = CQuorvelEditor::PageViews{};
}

}  // namespace

QV_COVERAGE_PAGE("spectral editor page", buildSpectralEditorPage);
