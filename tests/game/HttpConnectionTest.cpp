#include "source/game/highscore/HttpConnection.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "online/HttpTestSupport.h"
#include "platform/os/OsSocket.h"
#include "support/RawTcpServer.h"

namespace {

using testsupport::RawTcpServer;
using Zapfield::HttpConnection;

std::string readOnce(HttpConnection& connection, int size = 4096)
{
    std::vector<char> body(static_cast<size_t>(size));
    const int got = connection.read(body.data(), size);
    return got > 0 ? std::string(body.data(), size_t(got)) : std::string();
}

TEST(HttpConnectionTest, SendsTheRequestLinesWithBareLineFeedsAndKeepsTheSlashes)
{
    struct Row {
        const char* url;
        const char* request;
    };
    const Row rows[] = {
        {"http://H///getScore.php", "GET ///getScore.php HTTP/1.1\nHost: H\n\r\n"},
        {"HTTP://H///checkScore.php?data=12345", "GET ///checkScore.php?data=12345 HTTP/1.1\nHost: H\n\r\n"},
        {"H//saveScore.php?data=a b  c", "GET //saveScore.php?data=a%20b%20%20c HTTP/1.1\nHost: H\n\r\n"},
        {"http://H/", "GET / HTTP/1.1\nHost: H\n\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        RawTcpServer server({RawTcpServer::send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")});
        httptest::MappedHosts hosts;
        hosts.map("H", server.port());
        HttpConnection connection;
        ASSERT_TRUE(connection.open(row.url, 80));
        EXPECT_EQ(connection.hostName, "H");
        EXPECT_EQ(connection.port, 80);
        ASSERT_TRUE(server.waitForRequests(1));
        EXPECT_EQ(server.received(0), row.request);
        EXPECT_EQ(readOnce(connection), "ok");
    }
}

struct ReplyCase {
    const char* name;
    std::vector<RawTcpServer::Step> script;
    bool opened;
    int status;
    int contentLength;
    int contentType;
    const char* fileName;
    const char* body;
};

void PrintTo(const ReplyCase& row, std::ostream* out) { *out << row.name; }

std::string headerLines(int count)
{
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += "X-Line: " + std::to_string(i) + "\r\n";
    return lines;
}

const std::string kLongLine(1024, 'a');

const ReplyCase kReplyCases[] = {
    {"LowerCaseLengthAndBodyInOneSegment", {RawTcpServer::send("HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\nhello")},
     true, 200, 5, -1, "", "hello"},
    {"NotFoundFails", {RawTcpServer::send("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found")},
     false, 0, -1, -1, "", ""},
    {"LowerCaseStatusLine", {RawTcpServer::send("http/1.0 201 Created\r\n\r\nmade")}, true, 201, -1, -1, "", "made"},
    {"HtmlIsTypeTwo", {RawTcpServer::send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<p>")}, true, 200, -1, 2,
     "", "<p>"},
    {"OctetStreamIsTypeOneInAnyCase",
     {RawTcpServer::send("HTTP/1.1 200 OK\r\ncontent-type: Application/Octet-Stream\r\n\r\nbin")}, true, 200, -1, 1,
     "", "bin"},
    {"OtherTypesAreZero", {RawTcpServer::send("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n\r\npng")}, true, 200, -1,
     0, "", "png"},
    {"FileNameKept",
     {RawTcpServer::send("HTTP/1.1 200 OK\r\nContent-Disposition: attachment; filename=x\r\n\r\nfile")}, true, 200,
     -1, -1, "x", "file"},
    {"AFullLineWithoutLineFeedEndsTheHeader",
     {RawTcpServer::send("HTTP/1.1 200 OK\r\n" + kLongLine + "REST")}, true, 200, -1, -1, "", "REST"},
    {"HeaderAndBodyInSeparateSegments",
     {RawTcpServer::send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n"), RawTcpServer::pause(50),
      RawTcpServer::send("late")},
     true, 200, 4, -1, "", "late"},
    {"ACloseBeforeTheBlankLineFails", {RawTcpServer::send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n")}, false, 0, -1,
     -1, "", ""},
    {"ALoneLineFeedEndsTheHeader", {RawTcpServer::send("HTTP/1.1 200 OK\nContent-Length: 2\n\nhi")}, true, 200, 2,
     -1, "", "hi"},
    {"SixtyFourHeaderLinesAreRead", {RawTcpServer::send("HTTP/1.1 200 OK\r\n" + headerLines(63) + "\r\nok")}, true,
     200, -1, -1, "", "ok"},
    {"ASixtyFifthHeaderLineFails", {RawTcpServer::send("HTTP/1.1 200 OK\r\n" + headerLines(64) + "\r\nok")}, false,
     0, -1, -1, "", ""},
    {"NoStatusLineFails", {RawTcpServer::send("Content-Length: 2\r\n\r\nok")}, false, 0, -1, -1, "", ""},
};

class HttpConnectionReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(HttpConnectionReplyTest, ReadsTheHeaderByteByByteAndLeavesTheBody)
{
    const ReplyCase& row = GetParam();
    RawTcpServer server(row.script);
    httptest::MappedHosts hosts;
    hosts.map("h", server.port());
    HttpConnection connection;
    EXPECT_EQ(connection.open("http://h/x", 80), row.opened);
    EXPECT_EQ(connection.connected, row.opened);
    EXPECT_EQ(connection.status, row.status);
    EXPECT_EQ(connection.getContentLength(), row.contentLength);
    EXPECT_EQ(connection.contentType, row.contentType);
    EXPECT_EQ(connection.fileName, row.fileName);
    EXPECT_EQ(readOnce(connection), row.body);
    if (!row.opened) {
        char byte = 0;
        EXPECT_EQ(connection.read(&byte, 1), 0) << "nothing to read after a failure";
        EXPECT_EQ(connection.socket, os::kInvalidSocket);
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, HttpConnectionReplyTest, ::testing::ValuesIn(kReplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HttpConnectionTest, ReadIsOneReceive)
{
    RawTcpServer server({RawTcpServer::send("HTTP/1.1 200 OK\r\n\r\nfirst"), RawTcpServer::pause(100),
                         RawTcpServer::send("second")});
    httptest::MappedHosts hosts;
    hosts.map("h", server.port());
    HttpConnection connection;
    ASSERT_TRUE(connection.open("http://h/x", 80));
    EXPECT_EQ(readOnce(connection), "first");
    EXPECT_EQ(readOnce(connection), "second");
}

TEST(HttpConnectionTest, ASilentOrDrippingServerFailsWithinTheDeadline)
{
    // A short deadline stands in for the default ten seconds: the dripping server's whole reply
    // would take 2.8 s, each byte arriving well inside the deadline's length.
    constexpr int kDeadline = 400;
    std::vector<RawTcpServer::Step> drip = {RawTcpServer::send("H")};
    for (char byte : std::string("TTP/1.1 200 OK\r\n\r\n")) {
        drip.push_back(RawTcpServer::pause(150));
        drip.push_back(RawTcpServer::send(std::string(1, byte)));
    }
    RawTcpServer silent({RawTcpServer::silence()});
    RawTcpServer dripping(drip);
    httptest::MappedHosts hosts;
    hosts.map("silent", silent.port());
    hosts.map("dripping", dripping.port());
    auto openTimed = [](const char* url, bool& opened, std::chrono::milliseconds& took) {
        const auto started = std::chrono::steady_clock::now();
        HttpConnection connection(kDeadline);
        opened = connection.open(url, 80);
        took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    };
    bool silentOpened = true, drippingOpened = true;
    std::chrono::milliseconds silentTook{}, drippingTook{};
    std::thread first(openTimed, "http://silent/x", std::ref(silentOpened), std::ref(silentTook));
    std::thread second(openTimed, "http://dripping/x", std::ref(drippingOpened), std::ref(drippingTook));
    first.join();
    second.join();
    EXPECT_FALSE(silentOpened);
    EXPECT_FALSE(drippingOpened);
    EXPECT_GE(silentTook, std::chrono::milliseconds(kDeadline - 10));
    // Far below the 2.8 s the drip would run without one deadline over all reads.
    EXPECT_LT(drippingTook, std::chrono::milliseconds(2000));
    EXPECT_EQ(HttpConnection::kDeadlineMs, 10000);
}

TEST(HttpConnectionTest, TheDeadlineCoversTheBodyReads)
{
    RawTcpServer server({RawTcpServer::send("HTTP/1.1 200 OK\r\n\r\n"), RawTcpServer::silence()});
    httptest::MappedHosts hosts;
    hosts.map("h", server.port());
    HttpConnection connection(200);
    ASSERT_TRUE(connection.open("http://h/x", 80));
    const auto started = std::chrono::steady_clock::now();
    char body[16];
    EXPECT_EQ(connection.read(body, sizeof body), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000));
    EXPECT_EQ(connection.read(body, sizeof body), -1) << "spent";
}

TEST(HttpConnectionTest, HttpsIsNoSchemeAndFailsAtTheLookup)
{
    httptest::MappedHosts hosts;
    // Resolves to nothing, without asking any name server.
    hosts.map("https:", 0, "no address");
    HttpConnection connection;
    EXPECT_FALSE(connection.open("https://h/x", 443));
    EXPECT_EQ(connection.hostName, "");
    EXPECT_EQ(connection.port, 0);
    EXPECT_EQ(connection.status, 0);
    EXPECT_EQ(connection.getContentLength(), -1);
}

TEST(HttpConnectionTest, ARequestOverTheBufferIsNotSent)
{
    RawTcpServer server({RawTcpServer::send("HTTP/1.1 200 OK\r\n\r\nok")});
    httptest::MappedHosts hosts;
    hosts.map("h", server.port());
    HttpConnection connection;
    // "GET /" + path + " HTTP/1.1\nHost: h\n\r\n" is 25 bytes around the path.
    EXPECT_FALSE(connection.open(("http://h/" + std::string(1000, 'p')).c_str(), 80));
    EXPECT_EQ(server.connections(), 0);
    EXPECT_TRUE(connection.open(("http://h/" + std::string(999, 'p')).c_str(), 80));
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.received(0).size(), 1024u);
    // Spaces count as their escapes.
    EXPECT_FALSE(connection.open(("http://h/" + std::string(334, ' ')).c_str(), 80));
    EXPECT_EQ(server.connections(), 1);
}

TEST(HttpConnectionTest, APeerGoneBeforeTheSendFailsWithoutASignal)
{
    int ends[2] = {-1, -1};
    ASSERT_TRUE(os::socketPair(ends));
    ::close(ends[0]);
    os::socketMapHostToReadySocket("gone", ends[1]);
    HttpConnection connection;
    EXPECT_FALSE(connection.open("http://gone/x", 80));
    EXPECT_EQ(connection.status, 0);
    os::socketClearHostMap();
}

TEST(HttpConnectionTest, WithoutAHostPartNothingIsSplit)
{
    httptest::MappedHosts hosts;
    hosts.map("", 0, "no address");
    HttpConnection connection;
    EXPECT_FALSE(connection.open("http://nohostslash", 80));
    EXPECT_FALSE(connection.open(nullptr, 80));
    EXPECT_EQ(connection.hostName, "");
    char byte = 0;
    EXPECT_EQ(connection.read(&byte, 1), 0);
}

}  // namespace
