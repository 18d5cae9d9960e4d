// The modulation envelope's editor drawn, hovered and dragged on the GUI thread while the host's
// thread loads states, each load freeing and rebuilding the envelope's points before its end
// message reaches the view: the handles the drawing and the mouse follow are read again from the
// points first, and the view ends showing the points the last load left.
#include "source/editor/modmatrix/CModEnvelopeDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFrame.h"
#include "libFX/CNPointEnvelope.h"
#include "skin/SkinModelTestSupport.h"
#include "source/modmatrix/CModEnvelope.h"
#include "support/ScratchConfig.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/HostTrafficRig.h"
#include "support/engine/LoadsMet.h"

namespace {

// Loads that a paint or the mouse tried to read the points during, each followed by the GUI
// thread's turns with the handles it left stale: every one of them meets both, so a few suffice.
// The cap is for a machine so loaded that the GUI thread rarely runs during a load.
constexpr int32_t kLoadsMet = 6;
constexpr int32_t kMostLoads = 60;
constexpr int32_t kDragsWanted = 3;

// A shape of three points, so that the handles have something to drag.
void giveThreePoints(libFX::CNPointEnvelope& envelope)
{
    envelope.clearPoints();
    for (const float level : {1.0f, 0.25f, 0.75f}) {
        libFX::NPoint point;
        point.timeMs = 300.0;
        point.level = level;
        envelope.insertPoint(-1, point);
    }
    envelope.updateAllPoints();
}

}  // namespace

TEST(CModEnvelopeDisplayThread, DrawingAndTheMouseMeetLoadsThatRebuildThePoints)
{
    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{""};
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    libFX::CNPointEnvelope& envelope = core.getModEnvelope(0)->getEnvelope();
    giveThreePoints(envelope);
    const std::vector<uint8_t> state = enginetest::stateOf(core);

    Merra::CFrame frame(Merra::CRect(0, 0, 400, 210), nullptr, nullptr);
    auto* display = new Merra::CModEnvelopeDisplay(Merra::CRect(0, 0, 400, 210), &frame, &core, 0);
    frame.addView(display);
    Merra::CBitmap bitmap;
    bitmap.setSize(400, 210);
    display->draw(&bitmap.ctx);
    ASSERT_EQ(display->handles.size(), size_t(4)) << "the start handle and three points";

    std::atomic<bool> loading{true};
    std::atomic<int32_t> rounds{0};
    std::atomic<int32_t> drags{0};
    enginetest::LoadsMet met;
    int32_t loads = 0;
    std::thread host([&] {
        for (; loads < kMostLoads && (met.count() < kLoadsMet || drags.load() < kDragsWanted); ++loads) {
            met.load(core, state);
            // The next load once the GUI thread has had its turns: between loads and during them.
            // The wait naps: a spin took the core a loaded machine's GUI thread needed.
            const int32_t until = rounds.load() + 2;
            while (rounds.load() < until)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        loading.store(false);
    });
    const Merra::CButtonState left(Merra::kLButton);
    const Merra::CButtonState none(0);
    while (loading.load()) {
        const int32_t endedBefore = met.endedSoFar();
        display->draw(&bitmap.ctx);
        Merra::CPoint at;
        display->handles[2].handleRect.getCenter(at);
        display->onMouseMoved(at, none);  // the hover's readout reads the point
        display->draw(&bitmap.ctx);
        if (display->onMouseDown(at, left) == Merra::kMouseEventHandled) {
            ++drags;
            Merra::CPoint moved(at.x, at.y + (rounds.load() % 2 ? 3 : -3));
            display->onMouseMoved(moved, left);
            display->onMouseUp(moved, left);
        }
        met.looked(endedBefore);
        ++rounds;
        // A GUI thread paints at its frame rate: the load's wait for the holder's lock gets its turn.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    host.join();
    display->draw(&bitmap.ctx);

    EXPECT_GE(rounds.load(), 2 * loads);
    EXPECT_GE(met.count(), kLoadsMet) << "the GUI thread met the loads";
    EXPECT_GT(drags.load(), 0);
    ASSERT_EQ(display->handles.size(), size_t(envelope.numPoints + 1));
    int32_t p = 0;
    for (const libFX::NPointNode* node = envelope.firstPoint; node; node = node->next, ++p)
        EXPECT_EQ(display->handles[size_t(p + 1)].point, &node->point) << "handle " << p + 1;
}
