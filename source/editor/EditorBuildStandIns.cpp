#include "source/editor/EditorBuildStandIns.h"

#include "lib/Merra_CFrame.h"
#include "source/editor/EditorPageStandIns.h"

namespace {

Merra::CViewContainer* addBuildStandIn(const char* builder, Merra::CFrame* frame, CQuorvel* core)
{
    Merra::editorPageCalls().push_back(builder);
    auto* page = new Merra::CCenterTabPageStandIn(builder, Merra::CRect(), frame, core);
    if (frame)
        frame->addView(page);
    return page;
}

}  // namespace

Merra::CViewContainer* CreateFXGUIModule(CQuorvel* core, Merra::CFrame* frame)
{
    return addBuildStandIn("CreateFXGUIModule", frame, core);
}
