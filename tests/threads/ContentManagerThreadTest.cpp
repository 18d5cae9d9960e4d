#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/ZipFixtures.h"
#include "source/online/ContentManager.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Holds the first progress call of any worker until the test lets it go.
struct UnpackGate {
    std::mutex lock;
    std::condition_variable changed;
    bool held = false;
    bool open = false;
    std::atomic<bool> destroyed{false};
    std::atomic<int> late{0};
    std::vector<std::string> done;  // under lock, written by the workers

    void progress()
    {
        late += destroyed ? 1 : 0;
        std::unique_lock<std::mutex> guard(lock);
        if (!held) {
            held = true;
            changed.notify_all();
            changed.wait_for(guard, std::chrono::seconds(10), [this] { return open; });
        }
    }
};

TEST(ContentManagerThreads, DestroyedElsewhereWhileWorkersInflate)
{
    const fs::path folder = testsupport::makeTemporaryFolder("content-manager-threads");
    const std::string big = (folder / "big.zip").string();
    const std::string small = (folder / "small.zip").string();
    ziptest::writeZip(big, {{"big.quorvelcontent", std::string(20u << 20, 'z')}});
    ziptest::writeZip(small, {{"a.quorvelcontent", std::string(100000, 'a')}, {"b.quorvelcontent", "b"}});

    auto gate = std::make_unique<UnpackGate>();
    UnpackGate* seen = gate.get();
    auto manager = std::make_unique<BManager::ContentManager>();
    const auto done = [seen](const std::string& path) {
        seen->late += seen->destroyed ? 1 : 0;
        std::lock_guard<std::mutex> guard(seen->lock);
        seen->done.push_back(path);
    };
    ASSERT_TRUE(manager->unzip_expansions(big.c_str(), [seen](float) { seen->progress(); }, done));
    ASSERT_TRUE(manager->unzip_expansions(small.c_str(), [seen](float) { seen->progress(); }, done));
    {
        std::unique_lock<std::mutex> guard(seen->lock);
        ASSERT_TRUE(seen->changed.wait_for(guard, std::chrono::seconds(10), [seen] { return seen->held; }));
    }
    std::future<void> destruction =
        std::async(std::launch::async, [doomed = std::move(manager)]() mutable { doomed.reset(); });
    {
        std::lock_guard<std::mutex> guard(seen->lock);
        seen->open = true;
        seen->changed.notify_all();
    }
    destruction.get();
    seen->destroyed = true;
    EXPECT_EQ(seen->late.load(), 0);
    gate.reset();
    fs::remove_all(folder);
}

}  // namespace
