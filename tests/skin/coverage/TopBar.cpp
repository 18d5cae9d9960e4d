// The top bar's preset area and status line as the editor builds them when it opens.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CStatsDisplay.h"
#include "source/editor/CTopMenuPresetHandlingContainer.h"
#include "support/EditorFixtures.h"

namespace {

void buildPresetArea(Merra::CDrawContext& canvas)
{
    editortest::RecordingEditor editor(nullptr, 1743, 1118);
    Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, &editor);
    // No addView follows, so the area reaches the draw only through the frame handed to its
    // builder. The name is set before drawing.
    createTopMenuPresetArea(&frame, nullptr)->getNameField()->setText("Init Preset");
    frame.draw(&canvas);
}

void buildStatusLine(Merra::CDrawContext& canvas)
{
    editortest::RecordingEditor editor(nullptr, 1743, 1118);
    Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, &editor);
    CStatsDisplay* status = createStatusDisplay(&frame, nullptr);
    // The three readings are set to non-zero values ahead of the draw, so the line is drawn with
    // figures in it.
    status->setVoices(3);
    status->setCPU(0.25f);
    status->setOscillators(2);
    frame.draw(&canvas);
}

}  // namespace

// Registered separately, so each builder runs with its own editor and frame.
QV_COVERAGE_PAGE("top menu preset area", buildPresetArea);
QV_COVERAGE_PAGE("status line", buildStatusLine);
