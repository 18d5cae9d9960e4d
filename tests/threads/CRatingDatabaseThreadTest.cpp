#include "source/content/CRatingDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "source/presets/CConfigStore.h"
#include "support/ScratchConfig.h"

namespace {

// A scan's load on its own thread while the editor rates presets: every load sees the list as
// it was after some whole change, and no rating is lost.
TEST(CRatingDatabaseThreads, ALoadBesideRatingsSeesWholeChangesOnly)
{
    testsupport::ScratchConfig config;
    CConfigStore::registerSetting("ContentLocation", (config.root().string() + "/").c_str(), "", 0, nullptr);
    std::filesystem::create_directories(config.root() / "expansions");

    std::vector<std::string> names;
    std::vector<uint64_t> order;
    for (int k = 0; k < 40; ++k) {
        names.push_back("#ID#763165/presets/Lead/L" + std::to_string(k) + ".qrvl");
        order.push_back(CRatingDatabase::hashName(names.back().c_str()));
    }
    CRatingDatabase database;
    std::atomic<bool> done{false};
    std::atomic<int> tornLoads{0};
    std::thread scan([&] {
        while (!done.load()) {
            database.load();
            const std::vector<uint64_t> seen = database.getRatedHashes();
            // The scan thread alone loads, so what it just read is a prefix of the rating order
            // unless a change was torn.
            if (seen.size() > order.size() || !std::equal(seen.begin(), seen.end(), order.begin()))
                ++tornLoads;
        }
    });
    for (const std::string& name : names)
        database.setRating(name.c_str(), true);
    done = true;
    scan.join();

    EXPECT_EQ(tornLoads.load(), 0);
    database.load();
    EXPECT_EQ(database.getRatedHashes(), order);
}

}  // namespace
