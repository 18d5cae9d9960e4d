// The high-score window between threads: replies stored by the requests' worker threads while
// the paint takes them into the tables, and replies that arrive after the window is gone.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "online/HttpTestSupport.h"
#include "source/game/highscore/WindowHighscore.h"
#include "support/RawTcpServer.h"
#include "support/game/FakeZapfieldHost.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/GameTestScopes.h"

namespace {

using testsupport::RawTcpServer;
using Zapfield::WindowHighscore;

std::string oneEntryBody(const std::string& name)
{
    return "{\"alltime\":[{\"name\":\"" + name +
           "\",\"country\":\"USA\",\"score\":\"100\",\"extra_val\":\"1\"}],\"weekly\":[]}";
}

std::string replyWith(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(WindowHighscoreThreads, RepliesFromWorkersReachTheTablesWhileThePaintRuns)
{
    gametest::HighscoreTextsScope texts("H");
    RawTcpServer server({RawTcpServer::pause(5), RawTcpServer::send(replyWith(oneEntryBody("BOB")))});
    httptest::MappedHosts hosts;
    hosts.map("H", server.port());
    gametest::FakeZapfieldHost host;
    host.runRequestsOnWorkers();
    WindowHighscore window;
    window.init(&host);
    window.visible = true;
    for (int opening = 0; opening < 6; ++opening)
        window.onOpen();
    gametest::RecordingDrawCallback recorder;
    while (!server.waitForClosed(5, 1)) {
        recorder.calls.clear();
        window.draw(&recorder, 16);
    }
    host.joinWorkers();
    window.draw(&recorder, 16);
    ASSERT_EQ(window.allTime.size(), 1u);
    EXPECT_EQ(window.allTime[0].name, "BOB");
    EXPECT_TRUE(window.weekly.empty());
}

TEST(WindowHighscoreThreads, AReplyAfterTheWindowIsDestroyedIsDropped)
{
    gametest::HighscoreTextsScope texts("H");
    RawTcpServer server({RawTcpServer::pause(300), RawTcpServer::send(replyWith(oneEntryBody("LATE")))});
    httptest::MappedHosts hosts;
    hosts.map("H", server.port());
    gametest::FakeZapfieldHost host;
    host.runRequestsOnWorkers();
    {
        auto window = std::make_unique<WindowHighscore>();
        window->init(&host);
        window->onOpen();
        window->onOpen();
        ASSERT_TRUE(server.waitForRequests(2));
    }
    // Both replies come to a window that is gone: the checkers see any touch of it.
    host.joinWorkers();
    EXPECT_TRUE(server.waitForClosed(0));
    EXPECT_TRUE(server.waitForClosed(1));
    EXPECT_EQ(host.requests.size(), 2u);
}

}  // namespace
