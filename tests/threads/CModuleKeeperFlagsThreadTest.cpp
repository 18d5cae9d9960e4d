// The keeper's active flags while a load's job reads the stored module states, as every preset
// load does, and the GUI thread counts and lists the active modules and switches one on, as the
// editor's tab views and menus do: every read sees a whole flag, and what the load stored wins.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "support/SideThreadRounds.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void storeFlag(Core::CDataStore& store, const char* folder, int32_t position, int32_t value)
{
    const std::string key = "ModuleState_" + std::to_string(position);
    uint8_t bytes[4] = {};
    Core::write_le32(bytes, static_cast<uint32_t>(value));
    store.set_data_in(folder, key.c_str(), bytes, 4);
}

TEST(CModuleKeeperFlagsThread, GuiReadsBesideALoadOfTheStoredStates)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CModuleKeeper& keeper = engine.keeper();
    const int32_t filters = keeper.getModuleCount(kModuleFilter);
    ASSERT_GE(filters, 2);
    CBasicModule* kit = keeper.getModule(kModuleDrumKit, 0);
    ASSERT_NE(kit, nullptr);

    // Two stored states: every filter on, and the first one alone (other rows: their first).
    Core::CDataStore allOn;
    Core::CDataStore firstOnly;
    for (int32_t i = 1; i < filters; ++i) {
        storeFlag(allOn, "keeper/FilterModule", i, 1);
        storeFlag(firstOnly, "keeper/FilterModule", i, 0);
    }

    core.beginSetChunk();
    std::atomic<int32_t> guiRounds{0};
    std::atomic<bool> done{false};
    std::thread job([&] {
        for (int32_t round = 0; testsupport::roundsGoOnBeside(round, 200, guiRounds); ++round)
            keeper.loadModuleStates(round % 2 == 0 ? &allOn : &firstOnly);
        keeper.loadModuleStates(&allOn);
        done.store(true);
    });
    int32_t fewest = filters;
    int32_t most = 0;
    std::vector<CBasicModule*> active;
    while (!done.load()) {
        const int32_t counted = keeper.countActiveModules(kModuleFilter);
        fewest = std::min(fewest, counted);
        most = std::max(most, counted);
        active.clear();
        keeper.getActiveModules(kModuleFilter, active);
        keeper.setModuleActive(kit, true);
        guiRounds.fetch_add(1, std::memory_order_relaxed);
    }
    job.join();
    core.endSetChunk();

    EXPECT_GT(guiRounds.load(), 0);
    EXPECT_GE(fewest, 1) << "the first filter stays active through every load";
    EXPECT_LE(most, filters);
    EXPECT_EQ(keeper.countActiveModules(kModuleFilter), filters) << "the last load's flags hold";
    EXPECT_TRUE(kit->isActive());
}

}  // namespace
