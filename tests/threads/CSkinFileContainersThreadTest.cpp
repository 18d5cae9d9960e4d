// Skin containers shared between threads: counts changed from eight threads at once end right,
// and exactly one release, the last, deletes the container.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "source/skin/CSkinFileContainers.h"
#include "support/TestSupport.h"

namespace {

constexpr int kSkinThreads = 8;
constexpr int kSkinRounds = 5000;

// Each thread holds one reference of its own and takes and drops more while the others do.
int runHolders(Merra::ISkinFileContainer* container, bool ownerLetsGoFirst)
{
    for (int t = 0; t < kSkinThreads; ++t)
        container->remember();
    if (ownerLetsGoFirst) {
        EXPECT_FALSE(container->release());
    }
    std::atomic<int> deletingReleases{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kSkinThreads; ++t)
        threads.emplace_back([&] {
            for (int r = 0; r < kSkinRounds; ++r) {
                container->remember();
                EXPECT_FALSE(container->release());
            }
            if (container->release())
                ++deletingReleases;
        });
    for (std::thread& thread : threads)
        thread.join();
    return deletingReleases.load();
}

TEST(CSkinFileContainersThreads, CountsChangedFromEightThreadsEndRightAndTheLastReleaseDeletes)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("qv-skin-threads");
    std::ofstream(folder / "Skin.zip") << "not a zip, the count does not care";
    const std::string bytes = "PK and some bytes";
    const std::function<Merra::ISkinFileContainer*()> kinds[] = {
        [&] { return Merra::CSkinFileContainer_RESOURCE_ZIP::create("skins/x.zip", bytes.data(), int32_t(bytes.size())); },
        [&] { return Merra::CSkinFileContainer_ZIPFile::create((folder / "Skin.zip").c_str()); },
        [&] { return Merra::CSkinFileContainer_QuorvelSkinFile::create((folder / "Skin.zip").c_str()); },
        [] { return new Merra::CSkinFileContainer_RESOURCE(); },
    };
    for (const auto& make : kinds) {
        Merra::ISkinFileContainer* kept = make();
        EXPECT_EQ(runHolders(kept, false), 0);
        EXPECT_EQ(kept->getReferenceCount(), 1);
        EXPECT_TRUE(kept->release());

        // The owner drops its reference first: one of the threads' releases is the last.
        EXPECT_EQ(runHolders(make(), true), 1);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
