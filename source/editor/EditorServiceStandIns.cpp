#include "source/editor/EditorServiceStandIns.h"

#include <atomic>

#include "lib/Merra_CFrame.h"

namespace Merra {

StandInCallLog& editorServiceCalls()
{
    static StandInCallLog calls;
    return calls;
}

namespace {
std::atomic<int32_t> browserBuilds{0};
}

CExpansionBrowser::CExpansionBrowser(CQuorvelEditor* /*editor*/)
    : CViewContainer(CRect(0, 0, 0, 0), nullptr, nullptr), buildNumber_(++browserBuilds)
{
    editorServiceCalls().record("createExpansionBrowser", buildNumber_);
}

}  // namespace Merra

Merra::CView* gZapfieldWindow = nullptr;
bool gZapfieldRunning = false;

namespace {
std::atomic<int32_t> zapfieldExpansion{-1};
}

Merra::CView* createZapfield(Merra::CFrame* frame, CQuorvel* /*core*/)
{
    auto* window = new Merra::CViewContainer(Merra::CRect(0, 0, 800, 600), frame, nullptr);
    if (frame)
        frame->addView(window);
    return window;
}

int32_t findZapfieldDataExpansion() { return zapfieldExpansion.load(); }

void setZapfieldDataExpansionForTesting(int32_t index) { zapfieldExpansion.store(index); }
