#pragma once

// What the editor's page building needs of pages that are not built yet: the effect page. The
// builder adds an empty, transparent view to the frame that keeps what it was
// built with and writes its name to Merra::editorPageCalls(), so the build order can be read
// back. GUI thread.

#include "lib/Merra_CView.h"
#include "source/editor/CenterTabPageStandIns.h"

class CQuorvel;

namespace Merra {
class CFrame;
}

Merra::CViewContainer* CreateFXGUIModule(CQuorvel* core, Merra::CFrame* frame);
