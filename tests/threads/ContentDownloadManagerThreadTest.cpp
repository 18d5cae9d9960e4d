#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "source/online/CDownloadManager.h"
#include "support/DownloadTestSupport.h"
#include "support/RangeServer.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CompletionSignal;
using testsupport::downloadPattern;

class ContentDownloadDestructionTest : public ::testing::Test {
protected:
    void SetUp() override { folder = testsupport::makeTemporaryFolder("download-threads"); }
    void TearDown() override { fs::remove_all(folder); }

    // Destroys the manager on another thread; the future is ready once the destructor returned.
    std::future<void> destroyElsewhere(std::unique_ptr<BManager::www::CDownloadManager> manager)
    {
        return std::async(std::launch::async, [doomed = std::move(manager)]() mutable { doomed.reset(); });
    }

    fs::path folder;
    testsupport::RangeServer server;
};

TEST_F(ContentDownloadDestructionTest, DestructionWaitsForTheHeldPieceAndStartsNoOther)
{
    server.serve("/big.bin", downloadPattern(3 * 2097152));
    server.hold_request(1);
    CompletionSignal done;
    auto manager = std::make_unique<BManager::www::CDownloadManager>();
    manager->set_pauses({1, 2, 8});
    ASSERT_TRUE(manager->append_download(1, server.url("/big.bin"), folder.string(), nullptr, done.callback()));
    ASSERT_TRUE(server.wait_until_held());
    std::future<void> destroyed = destroyElsewhere(std::move(manager));
    // A few ms: the destructor must still be waiting for the piece.
    EXPECT_EQ(destroyed.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    server.release();
    ASSERT_EQ(destroyed.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(server.ranges().size(), 2u);
    EXPECT_EQ(done.calls(), 0);
    // The held piece was written before the worker saw the destruction.
    EXPECT_EQ(fs::file_size(folder / "big.bin.download"), 2u + 2097152u);
}

TEST_F(ContentDownloadDestructionTest, DestructionCutsABackOffShort)
{
    server.serve("/busy.bin", downloadPattern(5000));
    server.answer_status(503, 1, 1000);
    auto manager = std::make_unique<BManager::www::CDownloadManager>();
    // Long enough that only a cut-short back-off lets the destructor return in time.
    manager->set_pauses({1, 60000, 60000});
    CompletionSignal done;
    ASSERT_TRUE(manager->append_download(1, server.url("/busy.bin"), folder.string(), nullptr, done.callback()));
    ASSERT_TRUE(server.wait_for_requests(2));
    std::future<void> destroyed = destroyElsewhere(std::move(manager));
    EXPECT_EQ(destroyed.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    destroyed.wait();
    EXPECT_EQ(server.ranges().size(), 2u);
    EXPECT_EQ(done.calls(), 0);
}

TEST_F(ContentDownloadDestructionTest, RedirectArrivingDuringDestructionStartsNoWorker)
{
    server.serve("/new.bin", downloadPattern(3000));
    server.redirect("/old.bin", server.url("/new.bin"));
    server.hold_request(0);
    auto manager = std::make_unique<BManager::www::CDownloadManager>();
    manager->set_pauses({1, 2, 8});
    CompletionSignal done;
    ASSERT_TRUE(manager->append_download(1, server.url("/old.bin"), folder.string(), nullptr, done.callback()));
    ASSERT_TRUE(server.wait_until_held());
    std::future<void> destroyed = destroyElsewhere(std::move(manager));
    EXPECT_EQ(destroyed.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    server.release();
    ASSERT_EQ(destroyed.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(server.ranges().size(), 1u);
    EXPECT_EQ(done.calls(), 0);
    EXPECT_FALSE(fs::exists(folder / "old.bin.download"));
}

TEST_F(ContentDownloadDestructionTest, FinishedWorkersAreJoinedByLaterAddsWhileOthersRun)
{
    const std::string bytes = downloadPattern(1500);
    for (int i = 0; i < 6; ++i)
        server.serve("/f" + std::to_string(i) + ".bin", bytes);
    std::vector<CompletionSignal> done(6);
    {
        BManager::www::CDownloadManager manager;
        manager.set_pauses({1, 2, 8});
        for (int i = 0; i < 6; ++i) {
            // Every second add comes after the previous download ended, so it joins that worker.
            ASSERT_TRUE(manager.append_download(static_cast<uint64_t>(i), server.url("/f" + std::to_string(i) + ".bin"),
                                                folder.string(), nullptr, done[static_cast<size_t>(i)].callback()));
            if (i % 2 == 1) {
                ASSERT_TRUE(done[static_cast<size_t>(i)].wait());
            }
        }
        for (const CompletionSignal& signal : done)
            ASSERT_TRUE(signal.wait());
    }
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(done[static_cast<size_t>(i)].calls(), 1);
        EXPECT_TRUE(testsupport::fileText(folder / ("f" + std::to_string(i) + ".bin")) == bytes);
    }
}

}  // namespace
