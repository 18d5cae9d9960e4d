// The editor shell's small views as the page building makes them: the zoom menu and the resize
// handle, the load progress bar over the quick browser mid-load, and the undo button.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CLoadProgress.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CUndoButton.h"
#include "source/editor/EditorNotifications.h"
#include "support/EditorFixtures.h"

namespace {

void buildZoomControls(Merra::CDrawContext& canvas)
{
    CQuorvelEditor editor(nullptr);
    Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, &editor);
    editor.createZoomControls(&frame, Merra::getSkinFile()->getElementBitmap(0));
    frame.draw(&canvas);
    editor.pages = CQuorvelEditor::PageViews{};
}

void buildLoadProgressAndUndo(Merra::CDrawContext& canvas)
{
    editortest::RecordingEditor editor(nullptr, 1743, 1118);
    Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, &editor);
    CLoadProgress* progress = createLoadProgress(&frame, nullptr, Merra::getSkinFile()->getElementBitmap(0));
    progress->notify(nullptr, Notify::ShowLoadProgress);
    frame.addView(new Merra::CUndoButton(Merra::CRect(565, 8, 651, 50), nullptr));
    frame.draw(&canvas);
}

}  // namespace

QV_COVERAGE_PAGE("zoom controls", buildZoomControls);
QV_COVERAGE_PAGE("load progress and undo button", buildLoadProgressAndUndo);
