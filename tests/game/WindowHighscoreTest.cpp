/*
 * Checks the highscore window from its request to its painted rows. A fake host collects the
 * requests, and a test answers them by hand or lets them run on worker threads against a local
 * server. A reply is first kept as received data and becomes table rows at the next draw or
 * takeReceived call, so tests deliver first and paint afterwards. The painted result is compared
 * as a list of recorded draw calls, built by the helpers below with the same layout arithmetic the
 * window is expected to follow.
 */
#include "source/game/highscore/WindowHighscore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "online/HttpTestSupport.h"
#include "source/game/data/NameEntryTables.h"
#include "source/game/data/Palette.h"
#include "support/RawTcpServer.h"
#include "support/game/FakeZapfieldHost.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/GameTestScopes.h"

namespace {

using testsupport::RawTcpServer;
using Zapfield::WindowHighscore;

// The values are pasted in without escaping, so a quote or backslash in one would break the JSON.
// The score travels as a string, not as a number.
std::string tableEntry(const std::string& name, const std::string& country, const std::string& score)
{
    return "{\"name\":\"" + name + "\",\"country\":\"" + country + "\",\"score\":\"" + score +
           "\",\"extra_val\":\"1\"}";
}

std::string tableBody(const std::vector<std::string>& allTime, const std::vector<std::string>& weekly)
{
    // The comma goes before each entry except the first, so an empty list gives "[]" and no
    // trailing comma appears.
    auto join = [](const std::vector<std::string>& entries) {
        std::string text;
        for (size_t i = 0; i < entries.size(); ++i)
            text += (i ? "," : "") + entries[i];
        return text;
    };
    return "{\"alltime\":[" + join(allTime) + "],\"weekly\":[" + join(weekly) + "]}";
}

int countryIndex(const std::string& country)
{
    // The match is exact, including case. A name that is not in the table gives the array's
    // length, one past the last flag, so callers pass known names.
    return int(std::find(std::begin(Zapfield::countryNames), std::end(Zapfield::countryNames), country) -
               std::begin(Zapfield::countryNames));
}

// The calls of one table row, as the recorder writes them; flagFrom < 0 for a row without flag.
std::vector<std::string> rowCalls(int x, int row, int flagFrom, const std::string& name, const std::string& score)
{
    // Rows are 27 pixels apart from y 120 on, so the eighth one, row 7, starts at 120 + 189 = 309.
    const int y = 120 + 27 * row;
    auto rect = [](int l, int t, int r, int b, int align) {
        return " " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " + std::to_string(b) +
               " " + std::to_string(align);
    };
    std::vector<std::string> calls = {"drawString \"" + std::to_string(row + 1) + ".\"" +
                                      rect(x, y, x + 40, y + 20, 0)};
    // The order of the calls matters, as whole lists are compared: number, flag, name, score. A
    // row with a flag therefore gives four calls and one without gives three, which the tests rely
    // on when they index into the list.
    if (flagFrom >= 0)
        calls.push_back("flag " + std::to_string(x + 25) + " " + std::to_string(y - 3) + " from 0 " +
                        std::to_string(flagFrom));
    calls.push_back("drawString \"" + name + "\"" + rect(x + 60, y, x + 220, y + 20, 0));
    calls.push_back("drawString \"" + score + "\"" + rect(x + 230, y, x + 350, y + 20, 2));
    return calls;
}

// Gives each test a prepared window that is visible but was not opened, so no request exists until
// the test opens it. The window is declared last and destroyed first, while the host that supplied
// its pictures is still there.
class WindowHighscoreFixture : public ::testing::Test {
protected:
    WindowHighscoreFixture()
    {
        gametest::fillIndexedPalette();
        host.addBitmap("images/Highscore.png", 8, 8);
        // The flag sheet is one column of cells 24 wide and 26 high, one per country, so the cell
        // of country i starts at y = 26 * i.
        host.addBitmap("images/flags.png", 24, 26 * Zapfield::kCountryCount);
        window = std::make_unique<WindowHighscore>();
        window->prepare(&host);
        window->visible = true;
    }

    // The table calls of one paint, flags written as "flag x y from 0 sy".
    std::vector<std::string> tableCalls()
    {
        gametest::RecordingDrawCallback recorder;
        window->draw(&recorder, 16);
        std::vector<std::string> calls;
        bool inTables = false;
        for (const std::string& call : recorder.calls) {
            // The tables begin at the first font call with size 20 and alignment 0. Everything
            // before it, such as the background picture and the headings in size 26, is skipped.
            if (call.rfind("setFont ", 0) == 0 && call.find(" 20 0") != std::string::npos)
                inTables = true;
            else if (!inTables)
                continue;
            if (call.rfind("drawBitmap ", 0) == 0) {
                float l = 0, t = 0, r = 0, b = 0, fx = 0, fy = 0, alpha = 0;
                void* bitmap = nullptr;
                // The bitmap address is read just to get past it and is left out of the result,
                // because it differs from run to run.
                std::sscanf(call.c_str(), "drawBitmap %p %f %f %f %f from %f %f alpha %f", &bitmap, &l, &t, &r, &b,
                            &fx, &fy, &alpha);
                // The target has the size of one cell, so a flag is drawn unscaled and opaque.
                EXPECT_EQ(r - l, 24.0f);
                EXPECT_EQ(b - t, 26.0f);
                EXPECT_EQ(alpha, 255.0f);
                calls.push_back("flag " + std::to_string(int(l)) + " " + std::to_string(int(t)) + " from " +
                                std::to_string(int(fx)) + " " + std::to_string(int(fy)));
            } else if (call.rfind("drawString ", 0) == 0) {
                calls.push_back(call);
            }
        }
        return calls;
    }

    // Rows without an entry once a reply or a failure has been taken in: five dashes and no flag.
    // Before that the window shows three dashes and flag cell 0. A nonzero first row gives the
    // rest of a partly filled table.
    std::vector<std::string> emptyRows(int x, int from = 0)
    {
        std::vector<std::string> calls;
        for (int row = from; row < 8; ++row) {
            const std::vector<std::string> one = rowCalls(x, row, -1, "-----", "0");
            calls.insert(calls.end(), one.begin(), one.end());
        }
        return calls;
    }

    gametest::PaletteScope paletteScope;
    gametest::HighscoreTextsScope texts{"H"};
    gametest::FakeZapfieldHost host;
    std::unique_ptr<WindowHighscore> window;
};

TEST_F(WindowHighscoreFixture, BeforeAReplyEightPlaceholderRowsWithFlagCellZero)
{
    std::vector<std::string> expected;
    // The left table at x 16 is painted in full before the right one at x 405; the two are not
    // interleaved row by row.
    for (int x : {16, 405})
        for (int row = 0; row < 8; ++row) {
            const std::vector<std::string> one = rowCalls(x, row, 0, "---", "0");
            expected.insert(expected.end(), one.begin(), one.end());
        }
    EXPECT_EQ(tableCalls(), expected);
}

TEST_F(WindowHighscoreFixture, OpeningAsksForTheTablesOnPort80)
{
    window->open();
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].server, "H");
    EXPECT_EQ(host.requests[0].port, 80);
    EXPECT_EQ(host.requests[0].path, "///getScore.php");
    // The window passes its own address as the user value, which is what onScoresReceived gets
    // back as its first argument.
    EXPECT_EQ(host.requests[0].user, window.get());
    window->close();
    // Closing sends nothing, so the count stays at the one request from opening.
    EXPECT_EQ(host.requests.size(), 1u);
}

TEST_F(WindowHighscoreFixture, AReplyFillsTheTablesAtTheNextDraw)
{
    window->onOpen();
    host.answer(0, 200, tableBody({tableEntry("BOB", "USA", "1200")}, {tableEntry("EVE", "FRANCE", "900")}));
    // The answer is just held at this point; the draw inside tableCalls below turns it into rows,
    // then clears the flag and the held text. The checks after it depend on that draw.
    EXPECT_TRUE(window->hasNewData);
    std::vector<std::string> expected = rowCalls(16, 0, 26 * countryIndex("USA"), "BOB", "1200");
    const std::vector<std::string> leftRest = emptyRows(16, 1);
    expected.insert(expected.end(), leftRest.begin(), leftRest.end());
    const std::vector<std::string> right = rowCalls(405, 0, 26 * countryIndex("FRANCE"), "EVE", "900");
    expected.insert(expected.end(), right.begin(), right.end());
    const std::vector<std::string> rightRest = emptyRows(405, 1);
    expected.insert(expected.end(), rightRest.begin(), rightRest.end());
    EXPECT_EQ(tableCalls(), expected);
    EXPECT_FALSE(window->hasNewData);
    EXPECT_TRUE(window->received.empty());
}

TEST_F(WindowHighscoreFixture, AFailedRequestEmptiesEverySixteenRows)
{
    window->onOpen();
    // Status 0 with an empty body plays the failed request. It still counts as an outcome, so the
    // rows change from the initial placeholders to the empty form.
    host.answer(0, 0, "");
    std::vector<std::string> expected = emptyRows(16);
    const std::vector<std::string> right = emptyRows(405);
    expected.insert(expected.end(), right.begin(), right.end());
    EXPECT_EQ(tableCalls(), expected);
}

TEST_F(WindowHighscoreFixture, TwelveEntriesShowEightAndAnUnknownCountryCellZero)
{
    std::vector<std::string> entries;
    for (int i = 0; i < 12; ++i)
        entries.push_back(tableEntry("P" + std::to_string(i), i == 0 ? "usa" : "USA", std::to_string(1000 - i)));
    // The reply is handed over directly, without a request. Both temporary bodies live until the
    // call's full expression ends, so the text pointer stays valid throughout the call.
    WindowHighscore::onScoresReceived(window.get(), 200, tableBody(entries, {}).c_str(),
                                      int(tableBody(entries, {}).size()));
    // Takes the reply over without painting. All 12 entries are kept in the list, and the limit of
    // eight applies to drawing alone.
    window->takeReceived();
    EXPECT_EQ(window->allTime.size(), 12u);
    const std::vector<std::string> calls = tableCalls();
    const auto isFlag = [](const std::string& c) { return c.rfind("flag ", 0) == 0; };
    // The weekly list is empty and its rows have no flags, so all eight flags belong to the left
    // table.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), isFlag), 8);
    // Four calls per row put the flags at 1 and 5. Row 0 has its flag at 16 + 25 = 41 and 120 - 3
    // = 117; "usa" in lower case matches no country and falls back to cell 0.
    EXPECT_EQ(calls[1], "flag 41 117 from 0 0");
    EXPECT_EQ(calls[5], "flag 41 144 from 0 " + std::to_string(26 * countryIndex("USA")));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "drawString \"P7\" 76 309 236 329 0"), 1);
    const auto isNinth = [](const std::string& c) { return c.find("\"P8\"") != c.npos; };
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), isNinth), 0);
    // ALBANIA owns cell 0, the same cell an unknown country gets, so the index alone does not tell
    // the two apart.
    EXPECT_EQ(WindowHighscore::flagIndex("ALBANIA"), 0);
    EXPECT_EQ(WindowHighscore::flagIndex("VIETNAM"), Zapfield::kCountryCount - 1);
    EXPECT_EQ(WindowHighscore::flagIndex(""), 0);
}

TEST_F(WindowHighscoreFixture, AReplyTakenWhileClosedShowsAtTheNextOpening)
{
    window->onOpen();
    window->visible = false;
    window->onClose();
    host.answer(0, 200, tableBody({tableEntry("BOB", "USA", "1200")}, {}));
    gametest::RecordingDrawCallback closed;
    // Drawing a hidden window paints nothing, yet it still takes over a waiting reply. That is why
    // the rows are there at the next opening, before its own request is answered.
    window->draw(&closed, 16);
    EXPECT_TRUE(closed.calls.empty());
    EXPECT_FALSE(window->hasNewData) << "taken while closed";
    ASSERT_EQ(window->allTime.size(), 1u);
    window->visible = true;
    window->onOpen();
    const std::vector<std::string> calls = tableCalls();
    EXPECT_EQ(calls[2], "drawString \"BOB\" 76 120 236 140 0");
    // The reply to this opening replaces it; of several the last wins.
    host.answer(1, 200, tableBody({tableEntry("AMY", "USA", "10")}, {}));
    // Arrival decides, not the order of the requests: the answer to request 0 comes after the one
    // to request 1, and both precede the draw, so ZED replaces AMY.
    host.answer(0, 200, tableBody({tableEntry("ZED", "USA", "20")}, {}));
    EXPECT_EQ(tableCalls()[2], "drawString \"ZED\" 76 120 236 140 0");
}

TEST_F(WindowHighscoreFixture, TheHeadingsAndPictureComeFirstInTheTextColour)
{
    gametest::RecordingDrawCallback recorder;
    window->draw(&recorder, 16);
    ASSERT_GE(recorder.calls.size(), 6u);
    EXPECT_EQ(recorder.calls[0].rfind("drawBitmap ", 0), 0u);
    // The picture is stretched to 779 x 349, although the fixture's bitmap measures 8 x 8.
    EXPECT_NE(recorder.calls[0].find(" 0 0 779 349 from 0 0 alpha 255"), std::string::npos);
    EXPECT_EQ(recorder.calls[1], "setFontColor 1 100 200 255");
    EXPECT_NE(recorder.calls[2].find(" 26 0"), std::string::npos);
    // The headings split the width into two halves of 389 pixels, and their boxes are as high as
    // the font: 76 + 26 = 102.
    EXPECT_EQ(recorder.calls[3], "drawString \"ALL TIME\" 0 76 389 102 1");
    EXPECT_EQ(recorder.calls[4], "drawString \"WEEKLY\" 389 76 778 102 1");
    EXPECT_EQ(std::count_if(recorder.calls.begin(), recorder.calls.end(),
                            [](const std::string& c) { return c.find("NOT SET") != c.npos; }),
              0);
}

TEST_F(WindowHighscoreFixture, WithoutAServerNoRequestAndANotice)
{
    // The server name has to be gone before onOpen, since opening is what sends the request.
    Zapfield::highscoreHost.clear();
    window->onOpen();
    EXPECT_TRUE(host.requests.empty());
    gametest::RasterDrawCallback raster;
    window->draw(&raster, 16);
    const auto notice = std::find_if(raster.texts.begin(), raster.texts.end(),
                                     [](const gametest::DrawnText& t) { return t.text == "HIGHSCORE SERVER NOT SET"; });
    ASSERT_NE(notice, raster.texts.end());
    EXPECT_EQ(notice->align, 1);
    EXPECT_EQ(notice->size, 16);
    EXPECT_EQ(notice->color, Zapfield::palette[12]);
    EXPECT_EQ(notice->area.left, 0.0f);
    EXPECT_EQ(notice->area.right, 779.0f);
}

TEST_F(WindowHighscoreFixture, AReplyForAWindowThatIsGoneIsDropped)
{
    // Keeps the bare address past the window's end. The callback has to find out whether a live
    // window still has that address before it uses it, and a null address must be dropped in the
    // same way.
    WindowHighscore* gone = window.get();
    window.reset();
    const std::string body = tableBody({tableEntry("BOB", "USA", "1200")}, {});
    // Under the address checker a touch of the freed window would fail here.
    WindowHighscore::onScoresReceived(gone, 200, body.c_str(), int(body.size()));
    WindowHighscore::onScoresReceived(nullptr, 200, body.c_str(), int(body.size()));
    EXPECT_EQ(host.liveBitmaps(), 0) << "both pictures freed";
}

TEST_F(WindowHighscoreFixture, TheRealClientEndToEnd)
{
    const std::string body = tableBody({tableEntry("BOB", "USA", "1200")}, {tableEntry("EVE", "FRANCE", "900")});
    RawTcpServer server({RawTcpServer::send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                            "\r\n\r\n" + body)});
    // Leads the name "H" to the local server's port, so the request text still carries the name
    // from the settings.
    httptest::MappedHosts hosts;
    hosts.map("H", server.port());
    host.runRequestsOnWorkers();
    window->onOpen();
    // The join makes sure the reply has been delivered before the test thread reads the window, so
    // no further waiting or locking is needed here.
    host.joinWorkers();
    EXPECT_EQ(server.received(0), "GET ///getScore.php HTTP/1.1\nHost: H\n\r\n");
    window->takeReceived();
    ASSERT_EQ(window->allTime.size(), 1u);
    EXPECT_EQ(window->allTime[0].name, "BOB");
    ASSERT_EQ(window->weekly.size(), 1u);
    EXPECT_EQ(window->weekly[0].country, "FRANCE");
}

TEST_F(WindowHighscoreFixture, ALateReplyAfterTheWindowWasDestroyedIsDropped)
{
    const std::string body = tableBody({tableEntry("BOB", "USA", "1200")}, {});
    RawTcpServer server({RawTcpServer::pause(300), RawTcpServer::send("HTTP/1.1 200 OK\r\n\r\n" + body)});
    httptest::MappedHosts hosts;
    hosts.map("H", server.port());
    host.runRequestsOnWorkers();
    window->onOpen();
    // Waits until the request has reached the server. The 300 ms pause then lets the window be
    // destroyed while its reply is still outstanding.
    ASSERT_TRUE(server.waitForRequests(1));
    window.reset();
    host.joinWorkers();
    EXPECT_TRUE(server.waitForClosed(0));
}

}  // namespace
