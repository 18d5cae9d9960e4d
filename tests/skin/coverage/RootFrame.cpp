// The editor's root frame as the editor builds it when it opens: its readout and its logos read
// the skin, and a hint and the overlays are drawn once.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "source/editor/CFrameHack.h"
#include "support/EditorFixtures.h"

namespace {

void buildRootFrame(Merra::CDrawContext& canvas)
{
    editortest::RecordingEditor editor(nullptr, 1743, 1118);
    CFrameHack frame(Merra::CRect(0, 0, 1743, 1118), nullptr, &editor);
    frame.setHintText("Cutoff 50 %");
    frame.addHighlight(Merra::CRect(100, 100, 140, 120), nullptr);
    frame.draw(&canvas);
}

}  // namespace

QV_COVERAGE_PAGE("root frame", buildRootFrame);
