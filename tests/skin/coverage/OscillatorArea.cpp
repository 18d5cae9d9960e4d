// The oscillator area as the editor builds it: four oscillators and the drum tab, every tab shown
// and each oscillator page drawn in the three generator modes, with a solo set so the tabs'
// buttons and LEDs draw.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorPageBuilders.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/oscillator/COscillator.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildOscillatorArea(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    while (core.getModuleKeeper()->countActiveModules(kModuleOscillator) < 4)
        if (!core.getModuleKeeper()->activateFirstInactive(kModuleOscillator))
            break;
    CQuorvelEditor* editor = core.getQuorvelEditor();
    {
        Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, editor);
        CDynamicTabView* tabs = createOscillatorTabs(editor, &frame);
        core.setSoloMute(3, 1, -1, 1);
        frame.notify(nullptr, Notify::SoloMuteChanged);
        for (int32_t mode = 0; tabs && mode < 3; ++mode) {
            for (int32_t i = 0; i < 4; ++i)
                core.getOscillator(i)->setGeneratorMode(mode);
            frame.notify(nullptr, Notify::OscSampleChanged);
            for (int32_t tab = 0; tab < int32_t(tabs->getOrder().size()); ++tab) {
                tabs->selectTab(tab);
                frame.draw(&canvas);
            }
        }
        core.clearSoloMute();
    }
    editor->pages = CQuorvelEditor::PageViews{};
}

}  // namespace

QV_COVERAGE_PAGE("oscillator area", buildOscillatorArea);
