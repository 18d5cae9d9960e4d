// The keeper's listener list while a load's job announces the drum kit's activation, as every
// load does near its end, and the GUI thread adds, removes and destroys listeners, as opening and
// closing the editor does with its views: the list is never read while it changes, a listener
// that has left it hears nothing more, and none is destroyed while the job still calls it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "lib/Merra_CFrame.h"
#include "source/editor/routing/CGenericModuleRouteView.h"
#include "source/editor/routing/CGenericRouteModuleData.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/widgets/CAnalogEnvelopeSelector.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/CModuleListener.h"
#include "source/engine/modules/ModuleType.h"
#include "support/SideThreadRounds.h"
#include "support/engine/EngineTestHarness.h"

namespace {

// Counts a call that starts after its removal, or that is still running when the removal
// returns; the call lasts a few yields so that a removal can come in its middle.
class ProbeListener : public CModuleListener {
public:
    ProbeListener(CModuleKeeper* keeper, std::atomic<int32_t>& late, std::atomic<int32_t>& heard)
        : CModuleListener(nullptr), late_(late), heard_(heard)
    {
        startListening(keeper);
    }
    ~ProbeListener() override
    {
        stopListening();
        removed.store(true);
    }

    void moduleActivated(CBasicModule* /*module*/, const char* /*label*/) override
    {
        if (removed.load())
            late_.fetch_add(1);
        for (int32_t i = 0; i < 4; ++i)
            std::this_thread::yield();
        if (removed.load())
            late_.fetch_add(1);
        heard_.fetch_add(1);
    }

    std::atomic<bool> removed{false};

private:
    std::atomic<int32_t>& late_;
    std::atomic<int32_t>& heard_;
};

// A listener that, on the job, takes itself out of the list and puts a newcomer in.
class SelfRemovingListener : public CModuleListener {
public:
    SelfRemovingListener(CModuleKeeper* keeper, CModuleListener* newcomer)
        : CModuleListener(nullptr), newcomer_(newcomer)
    {
        startListening(keeper);
    }
    void moduleActivated(CBasicModule* /*module*/, const char* /*label*/) override
    {
        CModuleKeeper* keeper = getKeeper();
        if (!keeper)
            return;
        keeper->removeListener(this);
        keeper->addListener(newcomer_);
        calls.fetch_add(1);
    }

    std::atomic<int32_t> calls{0};

private:
    CModuleListener* newcomer_;
};

bool listed(CModuleKeeper& keeper, const CModuleListener* listener)
{
    for (CModuleListener* entry : keeper.getListeners())
        if (entry == listener)
            return true;
    return false;
}

// A load's job switching the drum kit on again and again, as each load does near its end, beside
// rounds on this thread, the GUI thread.
class KeeperBesideALoad : public testing::Test {
protected:
    void SetUp() override
    {
        system.pump();  // this thread is the GUI thread
        ASSERT_NE(kit, nullptr);
        listenersBefore = keeper.getListeners().size();
    }

    // Runs guiRound until the job has made its activations, at least `rounds` of them and until
    // a round here has come; each added listener should be gone again after its round.
    template <typename Round>
    void besideActivations(int32_t rounds, Round guiRound, CModuleListener* addedEachRound = nullptr)
    {
        // Inside a load, as the job runs: the engine leaves its routing alone until the end.
        core.beginSetChunk();
        std::atomic<bool> done{false};
        std::thread job([&] {
            for (int32_t round = 0; testsupport::roundsGoOnBeside(round, rounds, guiRounds); ++round) {
                if (addedEachRound)
                    keeper.addListener(addedEachRound);
                keeper.setModuleActive(kit, true);
            }
            done.store(true);
        });
        while (!done.load()) {
            guiRound();
            guiRounds.fetch_add(1, std::memory_order_relaxed);
        }
        job.join();
        core.endSetChunk();
        system.pump();  // a rebuild still waiting
    }

    gui::WindowSystem& system = gui::activeWindowSystem();
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CModuleKeeper& keeper = engine.keeper();
    CBasicModule* kit = keeper.getModule(kModuleDrumKit, 0);
    size_t listenersBefore = 0;
    std::atomic<int32_t> guiRounds{0};
    std::atomic<int32_t> late{0};
    std::atomic<int32_t> heard{0};
};

TEST_F(KeeperBesideALoad, ListenersMadeAndDestroyedHearNothingOnceGone)
{
    besideActivations(400, [&] {
        auto* kept = new ProbeListener(&keeper, late, heard);
        auto* dropped = new ProbeListener(&keeper, late, heard);
        std::this_thread::yield();
        // One leaves by a removal, then by its destructor; the other by its destructor alone.
        keeper.removeListener(dropped);
        dropped->removed.store(true);
        delete dropped;
        delete kept;
    });

    EXPECT_GT(guiRounds.load(), 0);
    EXPECT_GT(heard.load(), 0);
    EXPECT_EQ(late.load(), 0);
    EXPECT_EQ(keeper.getListeners().size(), listenersBefore);
}

TEST_F(KeeperBesideALoad, AListenerLeavingInItsOwnCallOnTheJobLetsTheGuiThreadGoOn)
{
    ProbeListener newcomer(nullptr, late, heard);
    SelfRemovingListener leaver(&keeper, &newcomer);
    besideActivations(
        200,
        [&] {
            // A removal here waits for the job's call to the newcomer; the job's own removal
            // inside its call waits for nothing.
            ProbeListener passing(&keeper, late, heard);
            keeper.removeListener(&newcomer);
        },
        &leaver);
    const int32_t calls = leaver.calls.load();
    keeper.addListener(&leaver);
    keeper.setModuleActive(kit, true);

    // Each call took the leaver out before its end, and put the newcomer in.
    EXPECT_GT(calls, 0);
    EXPECT_EQ(leaver.calls.load(), calls + 1);
    EXPECT_FALSE(listed(keeper, &leaver));
    EXPECT_TRUE(listed(keeper, &newcomer));
    EXPECT_EQ(late.load(), 0);
    keeper.removeListener(&newcomer);
}

TEST_F(KeeperBesideALoad, EnvelopeSelectorsBuiltAndDestroyedInAFrame)
{
    Merra::CFrame frame(Merra::CRect(0, 0, 200, 100), nullptr, nullptr);
    int32_t entries = 0;
    besideActivations(300, [&] {
        // As an amplifier panel opens and closes with the editor.
        auto* selector = new Merra::CAnalogEnvelopeSelector(Merra::CRect(10, 10, 90, 30), &frame);
        frame.addView(selector);
        selector->setModule(&core, Merra::CAnalogEnvelopeSelector::kAmplifier, 0, nullptr);
        entries = selector->getNbEntries();
        system.pump();  // a rebuild the job posted runs here, or after the view has gone
        frame.removeView(selector);
    });

    EXPECT_GT(guiRounds.load(), 0);
    EXPECT_GE(entries, 2);
    EXPECT_EQ(keeper.getListeners().size(), listenersBefore);
}

TEST_F(KeeperBesideALoad, RoutingListsDestroyedUnderTheFrameLock)
{
    Merra::CFrame frame(Merra::CRect(0, 0, 200, 700), nullptr, nullptr);
    int32_t rows = -1;
    besideActivations(300, [&] {
        // The frame's removal holds its lock while the list goes and the keeper waits for a
        // call to it on the job.
        auto* list = new Merra::CGenericModuleRouteView(Merra::CRect(0, 0, 160, 700), &frame, &core, 3, 0);
        frame.addView(list);
        system.pump();
        rows = list->getModel()->getLastRow();
        frame.removeView(list);
    });

    EXPECT_GT(guiRounds.load(), 0);
    EXPECT_GT(rows, 0);
    EXPECT_EQ(keeper.getListeners().size(), listenersBefore);
}

}  // namespace
