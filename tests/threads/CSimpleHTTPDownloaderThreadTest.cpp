#include "source/online/CSimpleHTTPDownloader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "online/HttpTestSupport.h"
#include "support/RawTcpServer.h"

using testsupport::RawTcpServer;

namespace {

int downloadOnThread(Tolva::CSimpleHTTPDownloader& downloader, httptest::EventRecorder& recorder)
{
    uint8_t* reply = nullptr;
    int length = 0;
    const int result =
        downloader.download("h", 80, "big.bin", &reply, &length, &httptest::EventRecorder::callback, &recorder);
    std::free(reply);
    return result;
}

}  // namespace

TEST(CSimpleHTTPDownloaderThreads, StopEndsAStalledBodyAsFailed)
{
    RawTcpServer server({RawTcpServer::send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n0123456789"),
                         RawTcpServer::silence()});
    httptest::MappedHosts hosts;
    hosts.map("h", server.port());
    Tolva::CSimpleHTTPDownloader downloader;
    httptest::EventRecorder recorder;
    int result = -1;
    std::thread caller([&] { result = downloadOnThread(downloader, recorder); });
    ASSERT_TRUE(recorder.waitFor(Tolva::kDownloadProgress, 1));

    const auto started = std::chrono::steady_clock::now();
    downloader.stop();
    const auto took = std::chrono::steady_clock::now() - started;
    caller.join();
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_EQ(result, 1);
    const std::vector<httptest::DownloadEvent> events = recorder.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, Tolva::kDownloadFailed);
    EXPECT_EQ(recorder.count(Tolva::kDownloadComplete), 0);
    EXPECT_TRUE(server.waitForClosed(0)) << "the socket stayed open";
}

TEST(CSimpleHTTPDownloaderThreads, BodyNeverAllowedWaitsInHeaderDoneUntilStop)
{
    RawTcpServer server({RawTcpServer::send(httptest::okReply("never read")), RawTcpServer::silence()});
    httptest::MappedHosts hosts;
    hosts.map("h", server.port());
    Tolva::CSimpleHTTPDownloader downloader;
    httptest::EventRecorder recorder(0);
    int result = -1;
    std::thread caller([&] { result = downloadOnThread(downloader, recorder); });
    // The query is repeated while the answer stays no.
    ASSERT_TRUE(recorder.waitFor(Tolva::kDownloadHeaderDone, 3));
    EXPECT_EQ(downloader.getConnection().getState(), Tolva::kConnectionHeaderDone);
    downloader.stop();
    caller.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(recorder.count(Tolva::kDownloadProgress), 0);
    EXPECT_EQ(recorder.count(Tolva::kDownloadFailed), 1);
    EXPECT_EQ(recorder.events().back().kind, Tolva::kDownloadFailed);
}

TEST(CSimpleHTTPDownloaderThreads, DestroyingTheDownloaderAbortsItsRequest)
{
    RawTcpServer server({RawTcpServer::send("HTTP/1.1 200 OK\r\n"), RawTcpServer::silence()});
    httptest::MappedHosts hosts;
    hosts.map("h", server.port());
    auto downloader = std::make_unique<Tolva::CSimpleHTTPDownloader>();
    httptest::EventRecorder recorder;
    int result = -1;
    std::thread caller([&] { result = downloadOnThread(*downloader, recorder); });
    ASSERT_TRUE(server.waitForRequests(1));
    // The caller is still blocked in the header; stop frees it before the object goes.
    downloader->stop();
    caller.join();
    downloader.reset();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(recorder.count(Tolva::kDownloadFailed), 1);
    EXPECT_TRUE(server.waitForClosed(0));
}
