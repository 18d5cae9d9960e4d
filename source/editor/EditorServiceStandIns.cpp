#include "source/editor/EditorServiceStandIns.h"

#include <atomic>

#include "lib/Merra_CFrame.h"

namespace Merra {

StandInCallLog& editorServiceCalls()
{
    static StandInCallLog calls;
    return calls;
}

void CTagDatabase::fire_update_thread()
{
    if (threadRunning_)
        return;
    threadRunning_ = true;
    editorServiceCalls().record("fire_update_thread");
}

void CTagDatabase::stopUpdateThread()
{
    if (!threadRunning_)
        return;
    threadRunning_ = false;
    editorServiceCalls().record("stopUpdateThread");
}

void resetCallbackAndFlag(CTagDatabase* database)
{
    if (!database)
        return;
    database->callback = nullptr;
    database->callbackFlag = false;
    editorServiceCalls().record("resetCallbackAndFlag");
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
