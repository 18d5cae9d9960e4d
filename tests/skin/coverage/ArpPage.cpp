// The arpeggiator page as the editor builds it, every arpeggiator in use, drawn in the normal and
// the chords layout (octave shift and strum shown).
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/arp/CARPContainer.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "support/EditorFixtures.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildArpPage(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    for (int32_t i = 0; i < 8; ++i)
        engine.keeper().setModuleActive(engine.core().getArpeggiator(i), true);
    editortest::RecordingEditor editor(nullptr, 1743, 1118);
    Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, &editor);
    frame.addView(CreateArpGUIModule(&frame, &engine.core()));
    frame.draw(&canvas);
    engine.dispatcher().getPatternArpeggiator(0)->keySettings().playMode = 7;
    frame.notify(nullptr, Notify::PresetChanged);
    frame.draw(&canvas);
}

}  // namespace

QV_COVERAGE_PAGE("arpeggiator page", buildArpPage);
