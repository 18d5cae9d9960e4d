#include "source/editor/EditorServiceStandIns.h"

#include <atomic>

#include "lib/CZapfieldWrapper.h"
#include "lib/Merra_CFrame.h"

namespace Merra {

StandInCallLog& editorServiceCalls()
{
    static StandInCallLog calls;
    return calls;
}

}  // namespace Merra

Merra::CView* gZapfieldWindow = nullptr;
bool gZapfieldRunning = false;

namespace {
std::atomic<int32_t> zapfieldExpansion{-1};
}

namespace {

// The game the core mixes in while its window is open; the game itself is not built yet, so it
// adds nothing.
class ZapfieldWindow : public Merra::CViewContainer, public Merra::CZapfieldWrapper {
public:
    explicit ZapfieldWindow(Merra::CFrame* frame) : CViewContainer(Merra::CRect(0, 0, 800, 600), frame, nullptr) {}
    void mixInto(float** /*pair*/, int32_t /*frames*/) override {}
    void setGameVolume(float /*volume*/) override {}
    void sendMidi(const uint8_t* /*bytes*/) override {}
};

}  // namespace

Merra::CView* createZapfield(Merra::CFrame* frame, CQuorvel* /*core*/)
{
    auto* window = new ZapfieldWindow(frame);
    if (frame)
        frame->addView(window);
    return window;
}

int32_t findZapfieldDataExpansion() { return zapfieldExpansion.load(); }

void setZapfieldDataExpansionForTesting(int32_t index) { zapfieldExpansion.store(index); }
