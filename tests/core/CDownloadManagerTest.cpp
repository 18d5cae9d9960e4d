#include "CORE/CDownloadManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/DownloadTestSupport.h"
#include "support/RangeServer.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CompletionSignal;
using testsupport::downloadPattern;
using testsupport::fileText;

constexpr uint64_t kCorePiece = 26214400;

class CoreDownloadManagerTest : public ::testing::Test {
protected:
    void SetUp() override { folder = testsupport::makeTemporaryFolder("core-download"); }
    void TearDown() override { fs::remove_all(folder); }

    std::string folderText() const { return folder.string(); }

    fs::path folder;
    testsupport::RangeServer server;
};

TEST_F(CoreDownloadManagerTest, FreshDownloadProbesThenAsksForWholePiecesAndRenames)
{
    const std::string bytes = downloadPattern(kCorePiece + 2 + 3000);
    server.serve("/files/pack.zip", bytes);
    CompletionSignal done;
    std::mutex progressMutex;
    std::vector<float> fractions;
    {
        Core::http::CDownloadManager manager;
        ASSERT_TRUE(manager.append_download(
            7, server.url("/files/pack.zip"), folderText(),
            [&](float fraction) {
                std::lock_guard<std::mutex> hold(progressMutex);
                fractions.push_back(fraction);
            },
            done.callback()));
        ASSERT_TRUE(done.wait());
    }
    EXPECT_EQ(done.calls(), 1);
    const std::vector<std::string> expected{"bytes=0-1", "bytes=2-26214401", "bytes=26214402-52428801"};
    EXPECT_EQ(server.ranges(), expected);
    EXPECT_FALSE(fs::exists(folder / "pack.zip.download"));
    EXPECT_TRUE(fileText(folder / "pack.zip") == bytes);
    // Nothing is reported during the probe, while the size is unknown.
    ASSERT_FALSE(fractions.empty());
    for (const float fraction : fractions) {
        EXPECT_GT(fraction, 0.0f);
        EXPECT_LE(fraction, 1.0f);
    }
    EXPECT_FLOAT_EQ(fractions.back(), 1.0f);
}

TEST_F(CoreDownloadManagerTest, PartFileIsContinuedFromItsSizeWithoutAProbe)
{
    const std::string bytes = downloadPattern(5000);
    server.serve("/pack.zip", bytes);
    testsupport::writeFileBytes(folder / "pack.zip.download", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 1000));
    CompletionSignal done;
    {
        Core::http::CDownloadManager manager;
        ASSERT_TRUE(manager.append_download(1, server.url("/pack.zip"), folderText(), nullptr, done.callback()));
        ASSERT_TRUE(done.wait());
    }
    EXPECT_EQ(server.ranges(), std::vector<std::string>{"bytes=1000-26215399"});
    EXPECT_TRUE(fileText(folder / "pack.zip") == bytes);
}

TEST_F(CoreDownloadManagerTest, ListedIdIsRefusedAndTheFirstDownloadGoesOn)
{
    const std::string bytes = downloadPattern(300);
    server.serve("/a.bin", bytes);
    server.serve("/b.bin", downloadPattern(300, 9));
    server.hold_request(0);
    CompletionSignal first;
    CompletionSignal second;
    std::atomic<int> secondProgress{0};
    {
        Core::http::CDownloadManager manager;
        ASSERT_TRUE(manager.append_download(42, server.url("/a.bin"), folderText(), nullptr, first.callback()));
        ASSERT_TRUE(server.wait_until_held());
        EXPECT_FALSE(manager.append_download(42, server.url("/b.bin"), folderText(),
                                             [&](float) { ++secondProgress; }, second.callback()));
        server.release();
        ASSERT_TRUE(first.wait());
    }
    EXPECT_EQ(second.calls(), 0);
    EXPECT_EQ(secondProgress.load(), 0);
    EXPECT_TRUE(fileText(folder / "a.bin") == bytes);
    EXPECT_FALSE(fs::exists(folder / "b.bin.download"));
    EXPECT_EQ(server.ranges().size(), 2u);
}

TEST_F(CoreDownloadManagerTest, UrlWithoutHttpSchemeStartsNothing)
{
    Core::http::CDownloadManager manager;
    CompletionSignal done;
    EXPECT_FALSE(manager.append_download(1, "ftp://127.0.0.1/x.zip", folderText(), nullptr, done.callback()));
    EXPECT_FALSE(manager.append_download(2, "127.0.0.1/x.zip", folderText(), nullptr, done.callback()));
    EXPECT_EQ(done.calls(), 0);
}

TEST_F(CoreDownloadManagerTest, PartFileLiesInTheFolderUnderTheUrlsLastComponent)
{
    struct Row {
        const char* folder;
        const char* url;
        const char* part_file;
    };
    const Row rows[] = {
        {"C:/dl", "http://h/files/pack.zip", "C:/dl/pack.zip.download"},
        {"dl/", "http://h/files/pack.zip", "dl/pack.zip.download"},
        {"dl\\", "http://h/files/pack.zip", "dl\\pack.zip.download"},
        {"", "http://h/files/pack.zip", "pack.zip.download"},
        {"dl", "http://h/files/..\\..\\evil.zip", "dl/evil.zip.download"},
        {"dl", "https://h:8443/a%20b.zip", "dl/a%20b.zip.download"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(Core::http::CDownloadManager::part_file_path(row.folder, row.url), row.part_file);
    }
}

TEST_F(CoreDownloadManagerTest, PlainRedirectGoesOnUnderTheSameIdAndPartFile)
{
    const std::string bytes = downloadPattern(4000);
    server.serve("/new/other.zip", bytes);
    server.redirect("/old/pack.zip", server.url("/new/other.zip"));
    CompletionSignal done;
    {
        Core::http::CDownloadManager manager;
        ASSERT_TRUE(manager.append_download(5, server.url("/old/pack.zip"), folderText(), nullptr, done.callback()));
        ASSERT_TRUE(done.wait());
    }
    EXPECT_EQ(done.calls(), 1);
    EXPECT_TRUE(fileText(folder / "pack.zip") == bytes);
    EXPECT_FALSE(fs::exists(folder / "other.zip"));
    const std::vector<std::string> expected{"bytes=0-1", "bytes=0-1", "bytes=2-26214401"};
    EXPECT_EQ(server.ranges(), expected);
}

// Each row ends without a completion call and without a final file.
TEST_F(CoreDownloadManagerTest, FailuresEndWithoutCompletion)
{
    struct Row {
        const char* name;
        size_t part_bytes;    // kept in the part file beforehand
        int status;           // forced on every request, 0 for none
        uint64_t claimed_416; // size named by a 416, 0 for the true one
        bool folder_in_place; // a folder where the part file belongs
        size_t requests;      // the server sees these
    };
    const Row rows[] = {
        {"refused probe", 0, 404, 0, false, 1},
        {"unavailable before the size is known", 0, 503, 0, false, 1},
        {"416 naming another size", 1200, 0, 1199, false, 1},
        {"folder in the part file's place", 0, 0, 0, true, 1},
    };
    const std::string bytes = downloadPattern(1200);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path rowFolder = folder / std::to_string(&row - rows);
        fs::create_directories(rowFolder);
        testsupport::RangeServer rowServer;
        rowServer.serve("/f.bin", bytes);
        if (row.status)
            rowServer.answer_status(row.status, 0, 100);
        if (row.claimed_416)
            rowServer.claim_size_on_416(row.claimed_416);
        if (row.part_bytes)
            testsupport::writeFileBytes(rowFolder / "f.bin.download",
                                        std::vector<uint8_t>(bytes.begin(), bytes.begin() + row.part_bytes));
        if (row.folder_in_place)
            fs::create_directories(rowFolder / "f.bin.download");
        CompletionSignal done;
        {
            Core::http::CDownloadManager manager;
            ASSERT_TRUE(manager.append_download(1, rowServer.url("/f.bin"), rowFolder.string(), nullptr, done.callback()));
            ASSERT_TRUE(rowServer.wait_for_requests(row.requests));
        }
        EXPECT_EQ(done.calls(), 0);
        EXPECT_FALSE(fs::exists(rowFolder / "f.bin"));
        EXPECT_EQ(rowServer.ranges().size(), row.requests);
        if (row.part_bytes) {
            EXPECT_EQ(fs::file_size(rowFolder / "f.bin.download"), row.part_bytes);
        }
    }
}

TEST_F(CoreDownloadManagerTest, RefusedRangePastTheEndFinishesACompletePartFile)
{
    const std::string bytes = downloadPattern(1200);
    server.serve("/f.bin", bytes);
    testsupport::writeFileBytes(folder / "f.bin.download", std::vector<uint8_t>(bytes.begin(), bytes.end()));
    CompletionSignal done;
    {
        Core::http::CDownloadManager manager;
        ASSERT_TRUE(manager.append_download(1, server.url("/f.bin"), folderText(), nullptr, done.callback()));
        ASSERT_TRUE(done.wait());
    }
    EXPECT_EQ(server.ranges(), std::vector<std::string>{"bytes=1200-26215599"});
    EXPECT_TRUE(fileText(folder / "f.bin") == bytes);
}

}  // namespace
