#include "source/online/UpdateCheckRequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CORE/RegistryValues.h"
#include "online/HttpTestSupport.h"
#include "platform/os/OsRegistry.h"
#include "support/RawTcpServer.h"
#include "support/ScratchConfig.h"
#include "support/TestSupport.h"

using testsupport::RawTcpServer;

namespace {

constexpr const char* kProductKey = "Software\\BRENNIX\\QuorvelTest\\";

// Records what reached it, and what the target file and the registry held at updateFinished.
class UpdateRecordingListener : public IUpdateCheckListener {
public:
    std::string target;

    void updateProgress(float fraction) override
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            progress.push_back(fraction);
            calls.push_back("progress");
        }
        changed_.notify_all();
    }
    bool waitForProgress(int limitMs = 5000) const
    {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, std::chrono::milliseconds(limitMs), [&] { return !progress.empty(); });
    }
    void updateFinished() override
    {
        std::lock_guard<std::mutex> guard(lock_);
        calls.push_back("finished");
        const std::vector<uint8_t> bytes = testsupport::readFileBytes(target);
        fileAtFinish = std::string(bytes.begin(), bytes.end());
        lastCheckAtFinish = Core::registry_read_std_string(kProductKey, "LastUpdateCheck");
    }
    void updateFailed() override
    {
        std::lock_guard<std::mutex> guard(lock_);
        calls.push_back("failed");
    }

    std::vector<std::string> finalCalls() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<std::string> ends;
        for (const std::string& call : calls)
            if (call != "progress")
                ends.push_back(call);
        return ends;
    }
    size_t progressCount() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return progress.size();
    }

    std::vector<float> progress;
    std::vector<std::string> calls;
    std::string fileAtFinish;
    std::string lastCheckAtFinish;

private:
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
};

}  // namespace

class UpdateCheckRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        environment_.set("QUORVEL_DATA_ROOT", folder_.c_str());
        os::setRegistryRoot((folder_ / "registry").string());
    }
    void TearDown() override
    {
        os::setRegistryRoot("");
        std::filesystem::remove_all(folder_);
    }
    std::string path(const char* name) const { return (folder_ / name).string(); }
    static std::string lastCheck() { return Core::registry_read_std_string(kProductKey, "LastUpdateCheck"); }

    std::filesystem::path folder_ = testsupport::makeTemporaryFolder("qv-update");
    testsupport::EnvironmentOverride environment_;
    httptest::MappedHosts hosts_;
};

namespace {

void prepare(UpdateCheckRequest& request, UpdateRecordingListener& listener, const std::string& url)
{
    request.setName("QuorvelTest");
    request.setURL(url);
    request.setListener(&listener);
}

}  // namespace

TEST_F(UpdateCheckRequestTest, SplitsTheURLIntoHostAndPath)
{
    struct Row {
        const char* url;
        std::string request;
    } rows[] = {
        {"h/dir/a b.txt", "GET /dir/a%20b.txt HTTP/1.1\r\nHost: h\r\n\r\n"},
        {"http://h/dir/a b.txt", "GET /dir/a%20b.txt HTTP/1.1\r\nHost: h\r\n\r\n"},
        {"h", "GET / HTTP/1.1\r\nHost: h\r\n\r\n"},
        {"http://h", "GET / HTTP/1.1\r\nHost: h\r\n\r\n"},
        {"h/", "GET / HTTP/1.1\r\nHost: h\r\n\r\n"},
        {"h/q?a=%20&b=%s", "GET /q?a=%20&b=%s HTTP/1.1\r\nHost: h\r\n\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        RawTcpServer server({RawTcpServer::send(httptest::okReply("1"))});
        hosts_.map("h", server.port());
        UpdateCheckRequest request(1);
        UpdateRecordingListener listener;
        listener.target = path("reply.txt");
        prepare(request, listener, row.url);
        request.downloadToFile(listener.target.c_str());
        ASSERT_TRUE(server.waitForClosed(0));
        EXPECT_EQ(server.received(0), row.request);
        EXPECT_EQ(listener.finalCalls(), std::vector<std::string>{"finished"});
    }
}

TEST_F(UpdateCheckRequestTest, ReportsFailuresWithoutWritingTheCheckTime)
{
    RawTcpServer server({RawTcpServer::send(httptest::okReply("1"))});
    RawTcpServer notFound({RawTcpServer::send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")});
    RawTcpServer noContent({RawTcpServer::send("HTTP/1.1 204 No Content\r\n\r\n")});
    hosts_.map("h", server.port());
    hosts_.map("missing", notFound.port());
    hosts_.map("empty", noContent.port());
    // Resolves to nothing: the host of "https://h/x" is "https:".
    hosts_.map("https:", 0, "no address");
    std::filesystem::create_directories(folder_ / "a folder");
    struct Row {
        const char* name;
        std::string url;
        std::string target;
    } rows[] = {
        {"https is no scheme", "https://h/x", path("x.txt")},
        {"404", "missing/x", path("x.txt")},
        {"204", "empty/x", path("x.txt")},
        {"empty URL", "", path("x.txt")},
        {"folder as target", "h/x", path("a folder")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UpdateCheckRequest request(1);
        UpdateRecordingListener listener;
        prepare(request, listener, row.url);
        request.downloadToFile(row.target.c_str());
        EXPECT_EQ(listener.finalCalls(), std::vector<std::string>{"failed"});
        EXPECT_EQ(lastCheck(), "");
        EXPECT_FALSE(std::filesystem::exists(folder_ / "x.txt"));
        EXPECT_TRUE(std::filesystem::is_directory(folder_ / "a folder"));
    }
    EXPECT_EQ(server.connections(), 1) << "only the folder target reached the server";
}

TEST_F(UpdateCheckRequestTest, WritesTheFileThenTheCheckTimeThenReports)
{
    const std::string body(20000, 'u');
    RawTcpServer server({RawTcpServer::send(httptest::okReply(body))});
    hosts_.map("h", server.port());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        UpdateCheckRequest request(1);
        UpdateRecordingListener listener;
        listener.target = path("update.txt");
        prepare(request, listener, "http://h/update.txt");
        const unsigned long long before = static_cast<unsigned long long>(std::time(nullptr));
        // A value of an earlier check is replaced.
        ASSERT_TRUE(Core::registry_write_string(kProductKey, "LastUpdateCheck", "17"));
        request.downloadToFile(listener.target.c_str());
        EXPECT_EQ(listener.finalCalls(), std::vector<std::string>{"finished"});
        EXPECT_EQ(listener.fileAtFinish, body);
        ASSERT_FALSE(listener.lastCheckAtFinish.empty());
        const unsigned long long written = std::stoull(listener.lastCheckAtFinish);
        EXPECT_GE(written, before);
        EXPECT_LE(written, before + 2);
        EXPECT_FALSE(std::filesystem::exists(listener.target + ".part"));
    }
}

TEST_F(UpdateCheckRequestTest, WritesTheCheckTimeWithoutAListener)
{
    RawTcpServer server({RawTcpServer::send(httptest::okReply("v2"))});
    hosts_.map("h", server.port());
    UpdateCheckRequest request(1);
    request.setName("QuorvelTest");
    request.setURL("h/v");
    request.downloadToFile(path("v").c_str());
    EXPECT_FALSE(lastCheck().empty());
    const std::vector<uint8_t> bytes = testsupport::readFileBytes(path("v"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "v2");
}

TEST_F(UpdateCheckRequestTest, ALockHeldElsewhereDropsEventsWithoutBlocking)
{
    RawTcpServer server({RawTcpServer::send(httptest::okReply(std::string(5000, 'p')))});
    hosts_.map("h", server.port());
    UpdateCheckRequest request(1);
    UpdateRecordingListener listener;
    prepare(request, listener, "h/p");
    Core::Threads::lock(request.getLock());
    std::future<void> download =
        std::async(std::launch::async, [&] { request.downloadToFile(path("p").c_str()); });
    const bool ended = download.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    Core::Threads::unlock(request.getLock());
    download.wait();
    EXPECT_TRUE(ended) << "an event waited for the listener lock";
    EXPECT_EQ(listener.progressCount(), 0u);
    EXPECT_TRUE(listener.finalCalls().empty());
    EXPECT_FALSE(lastCheck().empty()) << "the check time does not depend on the lock";
}

TEST_F(UpdateCheckRequestTest, DownloadsToTheDesktopUnderTheURLsFileName)
{
    RawTcpServer server({RawTcpServer::send(httptest::okReply("setup"))});
    hosts_.map("h", server.port());
    std::filesystem::create_directories(folder_ / "Desktop");
    UpdateCheckRequest request(1);
    UpdateRecordingListener listener;
    listener.target = path("Desktop/Setup 2.exe");
    prepare(request, listener, "h/files/Setup 2.exe");
    request.downloadToDesktop();
    EXPECT_EQ(listener.finalCalls(), std::vector<std::string>{"finished"});
    EXPECT_EQ(listener.fileAtFinish, "setup");
    EXPECT_EQ(server.received(0), "GET /files/Setup%202.exe HTTP/1.1\r\nHost: h\r\n\r\n");
}

TEST_F(UpdateCheckRequestTest, DestroyedMidDownloadReturnsAfterItsThreads)
{
    RawTcpServer server({RawTcpServer::send("HTTP/1.1 200 OK\r\nContent-Length: 9000\r\n\r\nabc"), RawTcpServer::silence()});
    hosts_.map("h", server.port());
    UpdateRecordingListener listener;
    auto* request = new UpdateCheckRequest(1);
    prepare(*request, listener, "h/slow");
    const std::string target = path("slow");
    auto* task = new Core::Threads::CTaskThread;
    Core::Threads::run_async(task, [request, target] { request->downloadToFile(target.c_str()); });
    request->setBackgroundTask(task);
    // The body stalls after three bytes: progress reaches the listener, then the end.
    ASSERT_TRUE(listener.waitForProgress());
    delete request;
    EXPECT_EQ(listener.finalCalls(), std::vector<std::string>{"failed"});
    EXPECT_TRUE(server.waitForClosed(0));
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(UpdateCheckRequestTest, AnEmptyServerSettingConnectsNowhere)
{
    testsupport::ScratchConfig config;
    UpdateCheckRequest::registerSettings();
    const auto entry = CConfigStore::findEntry(kUpdateServerHostSetting);
    ASSERT_NE(entry, CConfigStore::getSettings().end());
    EXPECT_EQ(entry->second.defaultValue, "");
    RawTcpServer server({RawTcpServer::send(httptest::okReply("1"))});
    hosts_.map("", server.port());
    UpdateCheckRequest request(1);
    UpdateRecordingListener listener;
    prepare(request, listener, CConfigStore::getValue(kUpdateServerHostSetting));
    request.downloadToFile(path("x").c_str());
    EXPECT_EQ(listener.finalCalls(), std::vector<std::string>{"failed"});
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(UpdateCheckRequestTest, CountsLiveInstances)
{
    const int before = UpdateCheckRequest::getInstanceCount();
    {
        UpdateCheckRequest first(1);
        UpdateCheckRequest second(7);
        EXPECT_EQ(first.getInstanceNumber(), before + 1);
        EXPECT_EQ(second.getInstanceNumber(), before + 2);
        EXPECT_EQ(second.getMode(), 7);
        EXPECT_EQ(UpdateCheckRequest::getInstanceCount(), before + 2);
    }
    EXPECT_EQ(UpdateCheckRequest::getInstanceCount(), before);
}
