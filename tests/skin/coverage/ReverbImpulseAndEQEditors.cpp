// The gated reverb's, the impulse effect's and the master equaliser's editors, each placed by
// the effect host into a bus shown in the effect page's editor area and drawn once; then the
// equaliser's EQ window opened and drawn.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/fx/CEQPopupWindow.h"
#include "source/editor/fx/CFXEqEditor.h"
#include "source/editor/fx/CFXSmallEqEditor.h"
#include "source/editor/fx/CSoftButton.h"
#include "source/engine/CQuorvel.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "support/EditorFixtures.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildReverbImpulseAndEQEditors(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    CFXManager& fx = *engine.core().getFXManager();
    editortest::RecordingEditor editor(nullptr, 1743, 1118);
    Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, &editor);
    auto* area = new Merra::CViewContainer(Merra::getSkinFile()->getRect("fx.display.pos"));
    frame.addView(area);
    fx.setListView(1, area);
    for (int32_t id : {10, 9, 19}) {
        fx.assignEffect(1, 0, id);
        frame.draw(&canvas);
    }
    CInsertFX* eq = fx.getEffect(1, 0);
    if (auto* small = dynamic_cast<Merra::CFXSmallEqEditor*>(eq ? eq->getEditor() : nullptr)) {
        small->notify(small->getOpenButton(), Merra::EQMessages::OpenEQPopup);
        if (Merra::CEQPopupWindow* window = small->getPopupWindow())
            window->draw(&canvas);
        small->notify(nullptr, Merra::EQMessages::CloseEQPopup);
    }
    fx.removeEffect(1, 0);
    fx.setListView(1, nullptr);
}

}  // namespace

QV_COVERAGE_PAGE("gated reverb, impulse and equaliser editors", buildReverbImpulseAndEQEditors);
