/*
 * Checks that a listener and its keeper stay consistent about each other through construction,
 * explicit adds and removes, and destruction on either side. A listener built with a keeper enters
 * that keeper's list, and one built with null stays out until addListener is called. The last test
 * edits the list from inside an announcement to pin down who still hears it.
 */
#include "source/engine/modules/CModuleListener.h"

#include <gtest/gtest.h>

#include <memory>

#include "ModuleTestSupport.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "support/engine/TestModule.h"

using enginetest::RecordingListener;
using enginetest::TestModule;

namespace {

// A keeper on its own undo history, without a core.
struct LoneKeeper {
    // Declared before the keeper, which takes its address: members are destroyed in reverse order,
    // so the history outlives the keeper.
    CUndoManager undo{nullptr, 20};
    CModuleKeeper keeper{&undo};
};

// On its first call, removes one listener and adds another.
class MeddlingListener : public CModuleListener {
public:
    MeddlingListener(CModuleKeeper* keeper, CModuleListener* victim, CModuleListener* newcomer)
        : CModuleListener(keeper), victim_(victim), newcomer_(newcomer)
    {
    }

    void moduleActivated(CBasicModule* /*module*/, const char* /*label*/) override
    {
        // Without this guard the later deactivation would edit the list a second time.
        if (done_)
            return;
        done_ = true;
        getKeeper()->removeListener(victim_);
        getKeeper()->addListener(newcomer_);
    }

private:
    CModuleListener* victim_;
    CModuleListener* newcomer_;
    bool done_ = false;
};

}  // namespace

TEST(CModuleListener, NullKeeperRegistersNowhereAndDestructionTouchesNoList)
{
    LoneKeeper lone;
    RecordingListener kept(&lone.keeper);
    {
        RecordingListener loose(nullptr);
        EXPECT_EQ(loose.getKeeper(), nullptr);
        EXPECT_EQ(lone.keeper.getListeners().size(), 1u);
    }
    // ASSERT rather than EXPECT, since indexing an empty list below would be undefined.
    ASSERT_EQ(lone.keeper.getListeners().size(), 1u);
    EXPECT_EQ(lone.keeper.getListeners()[0], &kept);
}

TEST(CModuleListener, DestroyingTheFirstOfTwoLeavesExactlyTheSecond)
{
    LoneKeeper lone;
    // Held by pointer so it can go before the second one; as a plain local it would be destroyed
    // last.
    auto first = std::make_unique<RecordingListener>(&lone.keeper);
    RecordingListener second(&lone.keeper);
    EXPECT_EQ(first->getKeeper(), &lone.keeper);
    first.reset();
    ASSERT_EQ(lone.keeper.getListeners().size(), 1u);
    EXPECT_EQ(lone.keeper.getListeners()[0], &second);
}

TEST(CModuleListener, AddingTwiceKeepsOneEntryAndDirectAddsLeaveOnDestruction)
{
    LoneKeeper lone;
    RecordingListener listener(&lone.keeper);
    lone.keeper.addListener(&listener);
    EXPECT_EQ(lone.keeper.getListeners().size(), 1u);
    {
        RecordingListener direct(nullptr);
        lone.keeper.addListener(&direct);
        // The add also sets the listener's own keeper pointer, null until then, and the count goes
        // 1, 2 and back to 1 as the scope closes.
        EXPECT_EQ(direct.getKeeper(), &lone.keeper);
        EXPECT_EQ(lone.keeper.getListeners().size(), 2u);
    }
    EXPECT_EQ(lone.keeper.getListeners().size(), 1u);
    lone.keeper.removeListener(&listener);
    EXPECT_EQ(listener.getKeeper(), nullptr);
    EXPECT_TRUE(lone.keeper.getListeners().empty());
}

TEST(CModuleListener, OutlivesItsKeeper)
{
    RecordingListener listener(nullptr);
    {
        LoneKeeper lone;
        lone.keeper.addListener(&listener);
    }
    // The keeper went first and let go of it; destroying the listener must not reach back.
    EXPECT_EQ(listener.getKeeper(), nullptr);
}

TEST(CModuleListener, AnnouncementWalksTheListAsItWasAtItsStart)
{
    LoneKeeper lone;
    RecordingListener victim(nullptr);
    RecordingListener newcomer(nullptr);
    // Registers in its constructor, ahead of the victim, so its turn comes first and the removal
    // happens before the victim is reached.
    MeddlingListener meddler(&lone.keeper, &victim, &newcomer);
    lone.keeper.addListener(&victim);
    TestModule module("LFO %i", kModuleLFO, 0);
    lone.keeper.addModule(&module);

    lone.keeper.setModuleActive(&module, true);
    EXPECT_TRUE(victim.heard.empty()) << "removed before its turn, so skipped";
    EXPECT_TRUE(newcomer.heard.empty()) << "added meanwhile, so it waits for the next change";

    lone.keeper.setModuleActive(&module, false);
    EXPECT_TRUE(victim.heard.empty());
    // A single entry shows that the newcomer missed the activation and heard the deactivation
    // once.
    EXPECT_EQ(newcomer.heard, (std::vector<std::string>{"deactivated LFO 1 NULL"}));
}
