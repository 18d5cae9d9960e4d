// The mixer page as the centre tab "MIXER" builds it, each of its three pages drawn once.
#include "KeyCoverage.h"
#include "Controls/Merra_ActionButton.h"
#include "lib/Merra_CDrawContext.h"
#include "source/editor/GUI_Mixer/CMixerPageController.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildMixerPage(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    Merra::CMixerPageController* page = CreateMixerGUIModule(nullptr, Merra::CRect(), &engine.core());
    for (int32_t k = 0; k < Merra::CMixerPageController::kNumPages; ++k) {
        page->valueChanged(page->getButton(k));
        page->setDirty(true);
        page->drawRect(&canvas, page->getViewSize());
    }
    page->forget();
}

}  // namespace

QV_COVERAGE_PAGE("mixer page", buildMixerPage);
