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

namespace {

// An amplifier's selector in a frame beside an engine, on this thread as the GUI thread.
class CAnalogEnvelopeSelectorThread : public testing::Test {
protected:
    void SetUp() override { system.pump(); }

    Merra::CAnalogEnvelopeSelector* addAmplifierSelector(int32_t amp)
    {
        auto* selector = new Merra::CAnalogEnvelopeSelector(Merra::CRect(10, 10, 90, 30), &frame);
        frame.addView(selector);
        selector->setModule(&core, Merra::CAnalogEnvelopeSelector::kAmplifier, amp, nullptr);
        return selector;
    }

    // Runs jobRound on a job thread, `rounds` times and until a message has gone, while this
    // thread pumps and hands the frame the amplifier message; then pumps once more for a rebuild
    // still waiting. Returns how many messages it handed.
    template <typename JobRound>
    int32_t amplifierMessagesBeside(int32_t rounds, JobRound jobRound)
    {
        std::atomic<int32_t> messages{0};
        std::atomic<bool> done{false};
        std::thread job([&] {
            for (int32_t round = 0; testsupport::roundsGoOnBeside(round, rounds, messages); ++round)
                jobRound(round);
            done.store(true);
        });
        while (!done.load()) {
            system.pump();
            frame.notify(nullptr, Notify::AmpExternalChanged);
            messages.fetch_add(1, std::memory_order_relaxed);
        }
        job.join();
        system.pump();
        return messages.load();
    }

    gui::WindowSystem& system = gui::activeWindowSystem();
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    Merra::CFrame frame{Merra::CRect(0, 0, 200, 100), nullptr, nullptr};
};

TEST_F(CAnalogEnvelopeSelectorThread, AnActivationOnALoadsJobLeavesTheMenuToTheGuiThread)
{
    constexpr int32_t kRounds = 300;
    CBasicModule* kit = engine.keeper().getModule(kModuleDrumKit, 0);
    ASSERT_NE(kit, nullptr);
    // The amplifier on its own envelope: each message makes "none" current again.
    Merra::CAnalogEnvelopeSelector* selector = addAmplifierSelector(0);
    ASSERT_EQ(core.getAmpEnvelopeAssignment(0), selector->getOwnEnvelopeIndex());
    const int32_t entries = selector->getNbEntries();
    ASSERT_GE(entries, 2);

    const int32_t messages =
        amplifierMessagesBeside(kRounds, [&](int32_t) { engine.keeper().setModuleActive(kit, true); });

    EXPECT_GT(messages, 0);
    ASSERT_EQ(selector->getNbEntries(), entries);
    EXPECT_STREQ(selector->getEntry(0)->getTitle(), "none");
    EXPECT_TRUE(selector->getEntry(1)->isSeparator());
    frame.notify(nullptr, Notify::AmpExternalChanged);
    EXPECT_EQ(selector->getCurrentIndex(true), 0);
    EXPECT_STREQ(selector->getText(), "---");
}

// A load's job writes each amplifier's envelope as it reads the amplifier, while the GUI thread
// hands the selectors the message of an amplifier read before: the selector of the next one
// reads its assignment meanwhile, and shows the last one written once the job is done.
TEST_F(CAnalogEnvelopeSelectorThread, AnAssignmentALoadsJobWritesIsReadWhileItChanges)
{
    constexpr int32_t kRounds = 300;
    Merra::CAnalogEnvelopeSelector* selector = addAmplifierSelector(1);
    const Merra::CMenuItem* firstEnvelope = selector->getEntry(2);
    ASSERT_NE(firstEnvelope, nullptr);
    ASSERT_EQ(firstEnvelope->getTag(), 0);

    // Its own envelope and the first amplifier's, in turn; the first amplifier's last.
    const int32_t messages =
        amplifierMessagesBeside(kRounds, [&](int32_t round) { core.setAmpEnvelopeAssignment(1, round % 2 ? 0 : 1); });
    core.setAmpEnvelopeAssignment(1, 0);
    frame.notify(nullptr, Notify::AmpExternalChanged);

    EXPECT_GT(messages, 0);
    EXPECT_EQ(selector->getCurrentIndex(true), 2);
    EXPECT_STREQ(selector->getText(), firstEnvelope->getTitle());
}

}  // namespace
