// The amplifier's envelope selector in a frame while a load's job switches the drum kit on, as
// every load does near its end, and the GUI thread hands the frame the load's earlier amplifier
// message, as the core's editor services do: the menu is read and rebuilt on the GUI thread only,
// so the thread sanitizer sees no race, and it ends with the entries it had.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "Controls/Merra_CMenuItem.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/widgets/CAnalogEnvelopeSelector.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "support/SideThreadRounds.h"
#include "support/engine/EngineTestHarness.h"

TEST(CAnalogEnvelopeSelectorThread, AnActivationOnALoadsJobLeavesTheMenuToTheGuiThread)
{
    constexpr int32_t kRounds = 300;
    gui::WindowSystem& system = gui::activeWindowSystem();
    system.pump();  // this thread is the GUI thread
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CBasicModule* kit = engine.keeper().getModule(kModuleDrumKit, 0);
    ASSERT_NE(kit, nullptr);
    Merra::CFrame frame(Merra::CRect(0, 0, 200, 100), nullptr, nullptr);
    auto* selector = new Merra::CAnalogEnvelopeSelector(Merra::CRect(10, 10, 90, 30), &frame);
    frame.addView(selector);
    // The amplifier on its own envelope: each message makes "none" current again.
    selector->setModule(&core, Merra::CAnalogEnvelopeSelector::kAmplifier, 0, nullptr);
    ASSERT_EQ(core.getAmpEnvelopeAssignment(0), selector->getOwnEnvelopeIndex());
    const int32_t entries = selector->getNbEntries();
    ASSERT_GE(entries, 2);

    std::atomic<int32_t> messages{0};
    std::atomic<bool> done{false};
    std::thread job([&] {
        for (int32_t round = 0; testsupport::roundsGoOnBeside(round, kRounds, messages); ++round)
            engine.keeper().setModuleActive(kit, true);
        done.store(true);
    });
    while (!done.load()) {
        system.pump();
        frame.notify(nullptr, Notify::AmpExternalChanged);
        messages.fetch_add(1, std::memory_order_relaxed);
    }
    job.join();
    system.pump();  // a rebuild still waiting

    EXPECT_GT(messages.load(), 0);
    ASSERT_EQ(selector->getNbEntries(), entries);
    EXPECT_STREQ(selector->getEntry(0)->getTitle(), "none");
    EXPECT_TRUE(selector->getEntry(1)->isSeparator());
    frame.notify(nullptr, Notify::AmpExternalChanged);
    EXPECT_EQ(selector->getCurrentIndex(true), 0);
    EXPECT_STREQ(selector->getText(), "---");
}
