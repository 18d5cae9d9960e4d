#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "source/fx/effects/CFXFlanger.h"
#include "source/fx/effects/CFXPhaser.h"
#include "source/fx/effects/SyncedLfoPair.h"
#include "source/presets/CConfigStore.h"
#include "support/TestSupport.h"

namespace {

// Phasers and flangers made on several threads while another reads the division texts: the
// labels are built once and every reader sees them complete.
TEST(SyncedLfoPairThread, DivisionLabelsHoldWhileEffectsAreMadeOnOtherThreads)
{
    // The content location is registered up front: its first lookup registers it, and two
    // threads must not do that at once.
    const std::filesystem::path content = testsupport::makeTemporaryFolder("qv-fx-content");
    CConfigStore::registerSetting("ContentLocation", content.string().c_str(), "", 0, nullptr);
    constexpr int kThreads = 3;
    std::atomic<int> waiting{kThreads + 1};
    std::vector<std::thread> threads;
    std::string made[kThreads];
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0)
                std::this_thread::yield();
            CInsertFX* effect = t % 2 ? static_cast<CInsertFX*>(new CFXFlanger) : new CFXPhaser;
            char text[256] = {};
            effect->getProperty(t % 2 ? int32_t(CFXFlanger::kSyncedSpeed) : int32_t(CFXPhaser::kSyncedSpeed))
                ->formatValue(3.7f, text, 0);
            made[t] = text;
            effect->forget();
        });
    waiting.fetch_sub(1);
    while (waiting.load() > 0)
        std::this_thread::yield();
    const std::string first = SyncedLfoPair::divisionLabel(3);
    const std::string last = SyncedLfoPair::divisionLabel(29);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(first, "1/2");
    EXPECT_EQ(last, "32/1T");
    for (const std::string& text : made)
        EXPECT_EQ(text, "1/2");
}

}  // namespace
