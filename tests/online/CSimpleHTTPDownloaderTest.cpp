#include "source/online/CSimpleHTTPDownloader.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "online/HttpTestSupport.h"
#include "support/AllocationWatch.h"
#include "support/RawTcpServer.h"
#include "support/TestSupport.h"

using testsupport::RawTcpServer;

namespace {

struct DownloadOutcome {
    int result = -1;
    std::optional<std::string> body;  // none: no buffer handed out
    int length = -1;
    bool terminated = false;  // a NUL behind the body
};

// readTerminator: only a body of announced length has a NUL behind it.
DownloadOutcome downloadFrom(Tolva::CSimpleHTTPDownloader& downloader, httptest::EventRecorder* recorder,
                             const char* path = "file.txt", bool readTerminator = false)
{
    DownloadOutcome outcome;
    uint8_t* reply = nullptr;
    outcome.result = downloader.download("h", 80, "%s", &reply, &outcome.length,
                                         recorder ? &httptest::EventRecorder::callback : nullptr, recorder, path);
    if (reply) {
        outcome.body = std::string(reinterpret_cast<const char*>(reply), size_t(outcome.length));
        outcome.terminated = readTerminator && reply[outcome.length] == 0;
        std::free(reply);
    }
    return outcome;
}

// The kinds a request reports: the header-done query before any progress, rising progress,
// and exactly one final event, complete or failed.
void expectEventOrder(const std::vector<httptest::DownloadEvent>& events, bool succeeded)
{
    ASSERT_FALSE(events.empty());
    float lastProgress = -1.0f;
    bool sawProgress = false;
    for (size_t i = 0; i + 1 < events.size(); ++i) {
        const httptest::DownloadEvent& event = events[i];
        ASSERT_TRUE(event.kind == Tolva::kDownloadProgress || event.kind == Tolva::kDownloadHeaderDone) << i;
        if (event.kind == Tolva::kDownloadHeaderDone) {
            EXPECT_FALSE(sawProgress) << "the body was read before it was allowed";
        } else {
            sawProgress = true;
            EXPECT_GE(event.value, lastProgress);
            EXPECT_LE(event.value, 1.0f);
            lastProgress = event.value;
        }
    }
    EXPECT_EQ(events.back().kind, succeeded ? Tolva::kDownloadComplete : Tolva::kDownloadFailed);
    if (succeeded) {
        EXPECT_FLOAT_EQ(events.back().value, 1.0f);
    }
}

std::string repeated(size_t count)
{
    std::string bytes(count, 'x');
    for (size_t i = 0; i < count; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

}  // namespace

TEST(CSimpleHTTPDownloader, SendsOneExactRequest)
{
    const std::string longUser(186, 'u');
    struct Row {
        const char* name;
        const char* path;
        const char* user;
        const char* password;
        std::string expected;
    } rows[] = {
        {"space encoded", "a b/c.txt", nullptr, nullptr, "GET /a%20b/c.txt HTTP/1.1\r\nHost: h\r\n\r\n"},
        {"percent unchanged", "100%/x?y=%41", nullptr, nullptr, "GET /100%/x?y=%41 HTTP/1.1\r\nHost: h\r\n\r\n"},
        {"root", "", nullptr, nullptr, "GET / HTTP/1.1\r\nHost: h\r\n\r\n"},
        {"credentials", "f", "user", "pw", "GET /f HTTP/1.1\r\nHost: h\r\nAuthorization: Basic dXNlcjpwdw==\r\n\r\n"},
        {"password missing", "f", "user", nullptr, "GET /f HTTP/1.1\r\nHost: h\r\n\r\n"},
        {"190-byte credentials", "f", longUser.c_str(), "pwd", "GET /f HTTP/1.1\r\nHost: h\r\n\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RawTcpServer server({RawTcpServer::send(httptest::okReply("ok"))});
        httptest::MappedHosts hosts;
        hosts.map("h", server.port());
        Tolva::CSimpleHTTPDownloader downloader;
        downloader.getConnection().setBasicAuth(row.user, row.password);
        const DownloadOutcome outcome = downloadFrom(downloader, nullptr, row.path);
        EXPECT_EQ(outcome.result, 0);
        ASSERT_TRUE(server.waitForClosed(0));
        EXPECT_EQ(server.received(0), row.expected);
    }
}

TEST(CSimpleHTTPDownloader, LongestCredentialsStillFitTheirField)
{
    Tolva::CSimpleHTTPConnection connection;
    connection.setBasicAuth(std::string(185, 'u').c_str(), "pwd");  // 189 bytes formatted
    EXPECT_EQ(std::strlen(connection.getAuthorization()), 252u);
    connection.setBasicAuth(std::string(186, 'u').c_str(), "pwd");
    EXPECT_STREQ(connection.getAuthorization(), "");
}

TEST(CSimpleHTTPDownloader, RefusesBeforeConnectingWhatMustNotBeSent)
{
    struct Row {
        const char* name;
        const char* address;  // where "h" goes
        bool credentials;
        std::string path;
        int expectedConnections;
    } rows[] = {
        // 0.0.0.0 reaches this machine's listeners, but is no loopback address.
        {"credentials off loopback", "0.0.0.0", true, "f", 0},
        {"no credentials off loopback", "0.0.0.0", false, "f", 1},
        {"path of 256 characters", "127.0.0.1", false, std::string(256, 'p'), 0},
        {"path of 255 characters", "127.0.0.1", false, std::string(255, 'p'), 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RawTcpServer server({RawTcpServer::send(httptest::okReply("ok"))});
        httptest::MappedHosts hosts;
        hosts.map("h", server.port(), row.address);
        Tolva::CSimpleHTTPDownloader downloader;
        if (row.credentials)
            downloader.getConnection().setBasicAuth("user", "pw");
        httptest::EventRecorder recorder;
        const DownloadOutcome outcome = downloadFrom(downloader, &recorder, row.path.c_str());
        EXPECT_EQ(outcome.result, row.expectedConnections ? 0 : 1);
        if (row.expectedConnections) {
            ASSERT_TRUE(server.waitForClosed(0));
        }
        EXPECT_EQ(server.connections(), row.expectedConnections);
        expectEventOrder(recorder.events(), row.expectedConnections != 0);
    }
}

TEST(CSimpleHTTPDownloader, FailsOnAnEmptyOrTooLongHost)
{
    for (const std::string& host : {std::string(), std::string(256, 'h')}) {
        Tolva::CSimpleHTTPDownloader downloader;
        httptest::EventRecorder recorder;
        uint8_t* reply = nullptr;
        int length = -1;
        EXPECT_EQ(downloader.download(host.c_str(), 80, "x", &reply, &length, &httptest::EventRecorder::callback, &recorder), 1);
        EXPECT_EQ(reply, nullptr);
        EXPECT_EQ(length, 0);
        EXPECT_EQ(recorder.count(Tolva::kDownloadFailed), 1);
    }
}

TEST(CSimpleHTTPDownloader, ReadsRepliesAsTheirHeadersSay)
{
    const std::string sixty = repeated(60000);
    const std::string hundred = repeated(100000);
    struct Row {
        const char* name;
        std::vector<RawTcpServer::Step> script;
        int result;
        std::optional<std::string> body;
        bool terminated;
        const char* fileName;
    } rows[] = {
        {"length 5", {RawTcpServer::send(httptest::okReply("hello")), RawTcpServer::silence()}, 0, "hello", true, ""},
        {"HTTP/1.0", {RawTcpServer::send("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabc")}, 0, "abc", true, ""},
        {"2xx other than 204", {RawTcpServer::send("HTTP/1.1 206 Partial\r\nContent-Length: 3\r\n\r\nabc")}, 0, "abc", true, ""},
        {"length 0", {RawTcpServer::send(httptest::okReply("")), RawTcpServer::silence()}, 0, std::nullopt, false, ""},
        {"204", {RawTcpServer::send("HTTP/1.1 204 No Content\r\n\r\n")}, 1, std::nullopt, false, ""},
        {"100", {RawTcpServer::send("HTTP/1.1 100 Continue\r\n\r\n" + httptest::okReply("x"))}, 1, std::nullopt, false, ""},
        {"301", {RawTcpServer::send("HTTP/1.1 301 Moved\r\nLocation: /y\r\nContent-Length: 0\r\n\r\n")}, 1, std::nullopt, false, ""},
        {"404", {RawTcpServer::send("HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\nno")}, 1, std::nullopt, false, ""},
        {"no length, past the buffer", {RawTcpServer::send("HTTP/1.1 200 OK\r\n\r\n" + hundred)}, 1, std::nullopt, false, ""},
        {"no length, within the buffer", {RawTcpServer::send("HTTP/1.1 200 OK\r\n\r\n" + sixty)}, 0, sixty, false, ""},
        {"no length, exactly the buffer", {RawTcpServer::send("HTTP/1.1 200 OK\r\n\r\n" + hundred.substr(0, 65000))}, 0,
         hundred.substr(0, 65000), false, ""},
        {"lower-case length read to the close", {RawTcpServer::send("HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\nhello world")},
         0, "hello world", false, ""},
        {"chunked", {RawTcpServer::send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n")}, 1,
         std::nullopt, false, ""},
        {"body cut short", {RawTcpServer::send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello")}, 1, std::nullopt, false, ""},
        {"close before the blank line", {RawTcpServer::send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n")}, 1, std::nullopt, false,
         ""},
        {"negative length", {RawTcpServer::send("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nx")}, 1, std::nullopt, false, ""},
        {"file name kept",
         {RawTcpServer::send("HTTP/1.1 200 OK\r\nContent-Disposition: attachment; filename=x.bin\r\nContent-Length: 2\r\n\r\nab")},
         0, "ab", true, "x.bin"},
        {"repeated length, the last counts",
         {RawTcpServer::send("HTTP/1.1 200 OK\r\nContent-Length: 50\r\nContent-Length: 3\r\n\r\nabc"), RawTcpServer::silence()},
         0, "abc", true, ""},
        // Without a line end within the line buffer the header cannot be trusted; the body
        // was not allowed yet.
        {"header line of 512 bytes", {RawTcpServer::send("HTTP/1.1 200 OK\r\nX-Long: " + std::string(600, 'l') + "\r\n\r\n")},
         1, std::nullopt, false, ""},
        {"header line of 511 bytes",
         {RawTcpServer::send("HTTP/1.1 200 OK\r\nX-Long: " + std::string(501, 'l') + "\r\nContent-Length: 1\r\n\r\n!")},
         0, "!", true, ""},
        {"header in pieces", {RawTcpServer::send("HTTP/1.1 200 OK\r\nContent-Le"), RawTcpServer::pause(2),
                              RawTcpServer::send("ngth: 4\r\n\r\nab"), RawTcpServer::pause(2), RawTcpServer::send("cd")},
         0, "abcd", true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RawTcpServer server(row.script);
        httptest::MappedHosts hosts;
        hosts.map("h", server.port());
        Tolva::CSimpleHTTPDownloader downloader;
        httptest::EventRecorder recorder;
        const DownloadOutcome outcome = downloadFrom(downloader, &recorder, "file.txt", row.terminated);
        EXPECT_EQ(outcome.result, row.result);
        EXPECT_EQ(outcome.body, row.body);
        EXPECT_EQ(outcome.length, row.body ? int(row.body->size()) : 0);
        EXPECT_EQ(outcome.terminated, row.terminated);
        EXPECT_STREQ(downloader.getConnection().getFileName(), row.fileName);
        expectEventOrder(recorder.events(), row.result == 0);
        EXPECT_EQ(recorder.count(Tolva::kDownloadFailed), row.result == 0 ? 0 : 1);
        EXPECT_EQ(recorder.count(Tolva::kDownloadComplete), row.result == 0 ? 1 : 0);
        if (row.result == 0) {
            EXPECT_GE(recorder.count(Tolva::kDownloadHeaderDone), 1) << "the body was read unasked";
        }
    }
}

TEST(CSimpleHTTPDownloader, RefusesHugeLengthsBeforeAllocating)
{
    if (!testsupport::AllocationWatch::available())
        GTEST_SKIP() << "allocations are measured only in the address-sanitizer build";
    for (const char* length : {"268435457", "2147483648", "99999999999999999999"}) {
        SCOPED_TRACE(length);
        RawTcpServer server({RawTcpServer::send(std::string("HTTP/1.1 200 OK\r\nContent-Length: ") + length + "\r\n\r\nab"),
                             RawTcpServer::silence()});
        httptest::MappedHosts hosts;
        hosts.map("h", server.port());
        Tolva::CSimpleHTTPDownloader downloader;
        httptest::EventRecorder recorder;
        testsupport::AllocationWatch watch;
        const DownloadOutcome outcome = downloadFrom(downloader, &recorder);
        EXPECT_EQ(outcome.result, 1);
        EXPECT_LT(watch.largestBlock(), size_t(1) << 20);
        EXPECT_EQ(recorder.count(Tolva::kDownloadFailed), 1);
    }
}

TEST(CSimpleHTTPDownloader, WritesTheBodyToAFileOnlyWhenThereIsOne)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("qv-http-file");
    struct Row {
        const char* name;
        std::string reply;
        bool folderAsTarget;
        int result;
        bool fileWritten;
    } rows[] = {
        {"body", httptest::okReply("payload"), false, 0, true},
        {"empty body", httptest::okReply(""), false, 0, false},
        {"failed", "HTTP/1.1 404 Not Found\r\nContent-Length: 1\r\n\r\nx", false, 1, false},
        {"folder as target", httptest::okReply("payload"), true, 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RawTcpServer server({RawTcpServer::send(row.reply)});
        httptest::MappedHosts hosts;
        hosts.map("h", server.port());
        const std::filesystem::path target = folder / (std::string(row.name) + (row.folderAsTarget ? "" : ".bin"));
        if (row.folderAsTarget)
            std::filesystem::create_directories(target);
        Tolva::CSimpleHTTPDownloader downloader;
        EXPECT_EQ(downloader.downloadToFile("h", 80, "%s", target.c_str(), nullptr, nullptr, "f"), row.result);
        EXPECT_EQ(std::filesystem::is_regular_file(target), row.fileWritten);
        if (row.fileWritten) {
            const std::vector<uint8_t> bytes = testsupport::readFileBytes(target);
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "payload");
        }
        EXPECT_FALSE(std::filesystem::exists(target.string() + ".part"));
    }
    std::filesystem::remove_all(folder);
}

TEST(CSimpleHTTPDownloader, RunsRequestsOneAfterAnother)
{
    RawTcpServer server({RawTcpServer::send(httptest::okReply("again"))});
    httptest::MappedHosts hosts;
    hosts.map("h", server.port());
    Tolva::CSimpleHTTPDownloader downloader;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const DownloadOutcome outcome = downloadFrom(downloader, nullptr);
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.body, std::optional<std::string>("again"));
    }
    EXPECT_EQ(server.connections(), 3);
}

// A stalled body must not keep the job thread busy: it sleeps on the connection's changes.
TEST(CSimpleHTTPDownloader, JobThreadIdlesWhileTheBodyStalls)
{
    RawTcpServer server({RawTcpServer::send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n0123456789"),
                         RawTcpServer::silence()});
    httptest::MappedHosts hosts;
    hosts.map("h", server.port());

    struct ClockRecorder : httptest::EventRecorder {
        std::atomic<bool> haveClock{false};
        clockid_t clock{};
        int record(int kind, float value) override
        {
            if (kind == Tolva::kDownloadProgress && !haveClock.load()) {
                pthread_getcpuclockid(pthread_self(), &clock);
                haveClock.store(true);
            }
            return EventRecorder::record(kind, value);
        }
    } recorder;
    Tolva::CSimpleHTTPDownloader downloader;
    int result = -1;
    std::thread caller([&] { result = downloadFrom(downloader, &recorder).result; });
    ASSERT_TRUE(recorder.waitFor(Tolva::kDownloadProgress, 1));
    ASSERT_TRUE(recorder.haveClock.load());
    auto cpuSeconds = [&] {
        timespec now{};
        clock_gettime(recorder.clock, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    };
    const double before = cpuSeconds();
    // The stall under test: two seconds with nothing arriving.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double used = cpuSeconds() - before;
    downloader.stop();
    caller.join();
    EXPECT_LT(used, 0.2) << "the job thread spun while waiting";
    EXPECT_EQ(result, 1);
}

// The worker's steps on the calling thread, against a peer that is one end of a socket pair.
TEST(CSimpleHTTPDownloader, RunsARequestOnTheCallingThread)
{
    int ends[2] = {-1, -1};
    ASSERT_TRUE(os::socketPair(ends));
    const std::string reply = httptest::okReply("paired");
    ASSERT_EQ(os::socketSend(ends[0], reply.data(), reply.size()), long(reply.size()));
    httptest::MappedHosts hosts;
    os::socketMapHostToReadySocket("pair", ends[1]);
    Tolva::CSimpleHTTPConnection connection;
    ASSERT_TRUE(connection.prepareRequest("pair", 80, "p q", 1));
    connection.runRequest();
    uint8_t* body = nullptr;
    int length = 0;
    EXPECT_EQ(connection.poll("pair", 80, &body, &length, 1, "p q"), Tolva::kConnectionDone);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(body), size_t(length)), "paired");
    std::free(body);
    char request[128] = {};
    const long got = os::socketReceive(ends[0], request, sizeof request - 1, false);
    EXPECT_EQ(std::string(request, size_t(got > 0 ? got : 0)), "GET /p%20q HTTP/1.1\r\nHost: pair\r\n\r\n");
    os::socketClose(ends[0]);
}
