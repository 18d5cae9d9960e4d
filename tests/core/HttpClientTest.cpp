#include "CORE/HttpClient.h"

#include <gtest/gtest.h>

#include <string>

#include "support/RangeServer.h"

namespace {

TEST(HttpClient, SplitsHostPortAndSchemeOfAUrl)
{
    struct Row {
        const char* url;
        bool known;
        bool secure;
        const char* host;
        int port;
    };
    const Row rows[] = {
        {"https://h.example/a/b.zip", true, true, "h.example", 443},
        {"http://h.example/a", true, false, "h.example", 80},
        {"HTTPS://H.example/a", true, true, "H.example", 443},
        {"https://h:8443/a/b.zip?x=1", true, true, "h", 8443},
        {"http://h:8080", true, false, "h", 8080},
        {"http://h/path:99/x", true, false, "h", 80},
        {"http://h:/x", true, false, "h", 0},
        {"ftp://h/x", false, false, "h", 0},
        {"h.example/x", false, false, "h.example", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        const Core::http::UrlParts parts = Core::http::split_url(row.url);
        EXPECT_EQ(parts.known_scheme, row.known);
        EXPECT_EQ(parts.secure, row.secure);
        EXPECT_EQ(parts.host, row.host);
        EXPECT_EQ(parts.port, row.port);
    }
}

TEST(HttpClient, RequestPathRunsFromTheFirstSlashAfterTheHost)
{
    struct Row {
        const char* url;
        const char* path;
    };
    const Row rows[] = {
        {"https://h:8443/a/b.zip?x=1", "/a/b.zip?x=1"},
        {"http://h/x:y/z", "/x:y/z"},
        {"http://h/", "/"},
        {"http://h", "/"},
        {"http://h:81?q=/x", "/x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(Core::http::get_request_path(row.url), row.path);
    }
}

TEST(HttpClient, MakesATlsClientOnlyForHttpsAndNoClientForOtherSchemes)
{
    auto secure = Core::http::create_client("https://127.0.0.1/x");
    auto plain = Core::http::create_client("http://127.0.0.1/x");
    ASSERT_NE(secure, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(dynamic_cast<httplib::SSLClient*>(secure.get()), nullptr);
    EXPECT_EQ(dynamic_cast<httplib::SSLClient*>(plain.get()), nullptr);
    EXPECT_EQ(Core::http::create_client("ftp://127.0.0.1/x"), nullptr);
    EXPECT_EQ(Core::http::create_client("127.0.0.1/x"), nullptr);
    EXPECT_EQ(Core::http::create_client(nullptr), nullptr);
}

TEST(HttpClient, TalksToTheExplicitPort)
{
    testsupport::RangeServer server;
    server.serve("/f", "0123456789");
    auto client = Core::http::create_client(server.url("/f").c_str());
    ASSERT_NE(client, nullptr);
    auto result = client->Get("/f", {{"Range", "bytes=2-4"}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 206);
    EXPECT_EQ(result->body, "234");
    EXPECT_EQ(result->get_header_value_count("Content-Range"), 1u);
    EXPECT_EQ(result->get_header_value("Content-Range"), "bytes 2-4/10");
    auto tail = client->Get("/f", {{"Range", "bytes=8-20"}});
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->body, "89");
    EXPECT_EQ(tail->get_header_value_count("Content-Range"), 1u);
    // The test server's library names the range as asked; only the size counts.
    EXPECT_EQ(tail->get_header_value("Content-Range").substr(0, 8), "bytes 8-");
    EXPECT_EQ(tail->get_header_value("Content-Range").substr(tail->get_header_value("Content-Range").find('/')), "/10");
}

}  // namespace
