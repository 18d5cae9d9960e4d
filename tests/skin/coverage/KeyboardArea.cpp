// The main page's performance area (wheels, on-screen keyboard, source handles) and the three
// lock buttons as the editor builds them, with a chord held on the keyboard, drawn once.
#include "Controls/Merra_ActionButton.h"
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/KeyboardArea.h"
#include "support/EditorFixtures.h"

namespace {

void buildKeyboardAreaAndLocks(Merra::CDrawContext& canvas)
{
    editortest::RecordingEditor editor(nullptr, 1743, 1118);
    Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, &editor);
    const keyboardarea::Views views = keyboardarea::buildKeyboardArea(&frame, nullptr, nullptr, 0.3f, 0.5f);
    for (const int32_t note : {60, 62, 64, 67})
        views.keyboard->setKeyOn(0, note);
    keyboardarea::buildLockButtons(&frame, nullptr)[1]->setValue(1.0f);
    frame.draw(&canvas);
}

}  // namespace

QV_COVERAGE_PAGE("keyboard area and lock buttons", buildKeyboardAreaAndLocks);
