// The key-zone page as the editor builds it for the "ZONES" tab, with a core whose first two
// oscillators play: rows, drum row and key-track strip drawn once, a key lit on each keyboard.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/views/CKeyZoneView.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildKeyZonePage(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    Merra::CViewContainer* page = CreateKeyZoneGUIModule(nullptr, &engine.core());
    page->setDirty(true);
    page->draw(&canvas);
    page->forget();
}

}  // namespace

QV_COVERAGE_PAGE("key-zone page", buildKeyZonePage);
