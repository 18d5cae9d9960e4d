// The save button of the top bar as the editor builds it, and a preset strip from the factory
// skin's own browser item, with and without the name frame.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CSaveButton.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/skin/SkinViewFactories.h"
#include "support/EditorFixtures.h"

namespace {

void buildSaveButtonAndPresetStrip(Merra::CDrawContext& canvas)
{
    editortest::RecordingEditor editor(nullptr, 1743, 1118);
    Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, &editor);
    frame.addView(new CSaveButton(&frame, nullptr));
    frame.addView(Merra::createPresetBrowserFromSkin("common.presetbrowser", &frame, nullptr, 0));
    CPresetBrowser* framed = Merra::createPresetBrowserFromSkin("common.presetbrowser", &frame, nullptr,
                                                                CPresetBrowser::kBrowserNameFrame);
    framed->setViewSize(Merra::CRect(0, 40, 200, 60), false);
    frame.addView(framed);
    frame.draw(&canvas);
}

}  // namespace

QV_COVERAGE_PAGE("save button and preset strip", buildSaveButtonAndPresetStrip);
