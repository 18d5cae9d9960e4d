// The country entry: the list and its scrolling by the wheel, the select sound per change, the
// eight rows around the bar with their flags, the submission as the server receives it, and the
// replies: an acceptance returns to the title with the high-score table, anything else stays.
#include "source/game/screens/EntryCountryScreen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "online/HttpTestSupport.h"
#include "source/game/data/GameState.h"
#include "source/game/data/NameEntryTables.h"
#include "source/game/engine/GameRand.h"
#include "source/game/highscore/HighscoreCodec.h"
#include "source/game/screens/StartScreen.h"
#include "support/RawTcpServer.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/GameTestScopes.h"
#include "support/game/SceneBench.h"

namespace entrycountryscreentest {

using testsupport::RawTcpServer;
using Zapfield::EntryCountryScreen;
using Zapfield::GameState;

constexpr uint8_t kWheelDown = 0;  // data 2 with data 1 = 0: speed 1, towards "VIETNAM"
// Halfway between 0 and 128, where the speed is zero and the list stands still.
constexpr uint8_t kWheelRest = 64;
// The numbers handed to the coder through gameRand. The script is set again before each encoding
// so that the expected and the submitted code draw the same ones.
const std::vector<int> kCoderNumbers = {101, 202, 303, 404, 505};

class EntryCountryScreenTest : public testing::Test {
protected:
    EntryCountryScreenTest()
    {
        gametest::fillIndexedPalette();
        // Sounds and the flag bitmap are registered before the screen is entered, because entering
        // is what loads them.
        bench.host.addSound("audio/sounds/Select.wav");
        bench.host.addSound("audio/sounds/AcceptEnd.wav");
        // One strip holds all flags, 24 wide and 26 high each, stacked in list order.
        bench.host.addBitmap("images/flags.png", 24, 26 * Zapfield::kCountryCount);
        // Requests run on worker threads, so a test must join the workers before it relies on a
        // reply having been handled.
        bench.host.runRequestsOnWorkers();
        screen = bench.add(new EntryCountryScreen(), "ENTRY COUNTRY", {"ENTRY NAME"});
        bench.add(new Zapfield::StartScreen(), "START", {});
        bench.enter("ENTRY COUNTRY");
    }

    void wheel(uint8_t high) { bench.send(0xE0, 0, high); }
    // The position is fractional; selectedIndex cuts it down to a row of the list.
    std::string selected() const { return screen->countryList[size_t(screen->selectedIndex())].name; }
    int selectSounds() const { return bench.countOf("playSound audio/sounds/Select.wav 1"); }
    // The names and flags of one paint, as "name top" and "flag left top right bottom from x y alpha a".
    std::vector<std::string> rows()
    {
        gametest::RecordingDrawCallback recorded;
        screen->draw(&recorded, 16);
        // Flags are collected in a first pass and names in a second, so the result lists all flags
        // before all names, whatever order they were drawn in.
        std::vector<std::string> found;
        for (const std::string& call : recorded.calls) {
            void* bitmap = nullptr;
            float l = 0, t = 0, r = 0, b = 0, x = 0, y = 0, alpha = 0;
            // Eight conversions must succeed, which skips calls of other kinds. The bitmap's
            // address is read past and dropped, since it differs from run to run.
            if (std::sscanf(call.c_str(), "drawBitmap %p %f %f %f %f from %f %f alpha %f", &bitmap, &l, &t, &r, &b, &x,
                            &y, &alpha) == 8) {
                char text[128];
                std::snprintf(text, sizeof text, "flag %g %g %g %g from %g %g alpha %g", l, t, r, b, x, y, alpha);
                found.push_back(text);
            }
        }
        // The names are recognised by their left edge of 234, which keeps the title, drawn from 0,
        // out of the result.
        for (const std::string& text : gametest::styledTexts(recorded.calls))
            if (text.find(" 234 ") != std::string::npos)
                found.push_back(text);
        return found;
    }
    // The submission's request as the server receives it, the server answering the body.
    std::string submitTo(RawTcpServer& server)
    {
        // The texts name the server "H", and this points that name at the server's own port. It
        // has to happen before the note that sends the request.
        hosts.map("H", server.port());
        // A server may have answered earlier connections, so the count taken here is the index of
        // the connection about to be made.
        const int before = server.connections();
        bench.note();
        // Once the workers are joined the request has been received and the reply has reached the
        // screen.
        bench.host.joinWorkers();
        return server.received(before);
    }

    gametest::HighscoreTextsScope texts{"H"};
    httptest::MappedHosts hosts;
    // Members are destroyed in reverse order, so the bench goes before the host mapping and the
    // server texts that its requests use.
    gametest::SceneBench bench;
    EntryCountryScreen* screen = nullptr;
};

TEST_F(EntryCountryScreenTest, TheListFollowsTheCountryNames)
{
    ASSERT_EQ(screen->countryList.size(), 89u);
    for (int n = 0; n < 89; ++n) {
        const Zapfield::CountryEntry& entry = screen->countryList[size_t(n)];
        EXPECT_EQ(entry.number, n);
        EXPECT_EQ(entry.flagX, 0.0f);
        EXPECT_EQ(entry.flagY, 26.0f * float(n));
        EXPECT_EQ(entry.name, Zapfield::countryNames[n]);
    }
    EXPECT_EQ(screen->countryList.front().name, "ALBANIA");
    EXPECT_EQ(screen->countryList.back().name, "VIETNAM");
}

TEST_F(EntryCountryScreenTest, TheWheelScrollsTheSelectionWithASoundPerChange)
{
    wheel(kWheelRest);
    bench.update(16, 200);
    EXPECT_EQ(selected(), "ALBANIA") << "the wheel at rest";
    EXPECT_EQ(selectSounds(), 0);

    wheel(kWheelDown);
    // At full speed a row takes 20 ms, so a 16 ms update moves 0.8 rows. After 109 updates the
    // position is 87.2, still the last row but one.
    bench.update(16, 109);
    EXPECT_EQ(selected(), "VENEZUELA");
    bench.update(16);
    EXPECT_EQ(selected(), "VIETNAM") << "at 1760 ms";
    EXPECT_EQ(selectSounds(), 88);
    // Pushing on against the end neither moves the position past 88 nor plays the sound again.
    bench.update(16, 50);
    EXPECT_EQ(screen->position, 88.0f);
    EXPECT_EQ(selectSounds(), 88);

    // Fully up moves back at about the same speed and stops at the top.
    bench.send(0xE0, 127, 127);
    EXPECT_NEAR(screen->speed, -0.99f, 0.01f);
    // 200 updates would cover about 158 rows, far more than the 88 there are, so the stop at the
    // top is reached. The way back adds another 88 sounds.
    bench.update(16, 200);
    EXPECT_EQ(screen->position, 0.0f);
    EXPECT_EQ(selectSounds(), 176);

    // A new visit starts at the top, with the speed of the last one.
    wheel(kWheelDown);
    // Ten updates leave the selection eight rows down, so the return to the top below is a real
    // reset.
    bench.update(16, 10);
    bench.enter("ENTRY NAME");
    bench.enter("ENTRY COUNTRY");
    EXPECT_EQ(selected(), "ALBANIA");
    EXPECT_EQ(screen->speed, 1.0f);
}

TEST_F(EntryCountryScreenTest, EightRowsAroundTheBarAndEmptyOnesPastTheEnds)
{
    // Builds the two strings of one row in the format of rows(). k counts rows from the bar, whose
    // top is 168, so k = -3 starts at 90.
    const auto row = [](int k, int index) {
        const int top = 168 + 26 * k;
        return std::vector<std::string>{
            "flag 190 " + std::to_string(top) + " 214 " + std::to_string(top + 26) + " from 0 " +
                std::to_string(26 * index) + " alpha 255",
            "\"" + Zapfield::countryNames[index] + "\" 234 " + std::to_string(top) + " 600 " +
                std::to_string(top + 26) + " 0 size 20 colour 1"};
    };
    // The range of k is given by the caller because rows outside the list are not drawn: at index
    // 0 nothing stands above the bar, at 88 nothing below it.
    const auto expectRows = [&](int selected, int firstK, int lastK) {
        std::vector<std::string> flags, names;
        for (int k = firstK; k <= lastK; ++k) {
            const std::vector<std::string> one = row(k, selected + k);
            flags.push_back(one[0]);
            names.push_back(one[1]);
        }
        flags.insert(flags.end(), names.begin(), names.end());
        EXPECT_EQ(rows(), flags) << "selected " << selected;
    };
    expectRows(0, 0, 4);
    // The list moves in whole rows: at 40.9 the drawing is that of row 40, without a partial
    // offset.
    screen->position = 40.9f;
    expectRows(40, -3, 4);
    screen->position = 88;
    expectRows(88, -3, 0);

    gametest::RecordingDrawCallback recorded;
    screen->draw(&recorded, 16);
    EXPECT_EQ(gametest::filledRects(recorded.calls), std::vector<std::string>{"0 168 779 194 colour 12"});
    EXPECT_EQ(gametest::styledTexts(recorded.calls)[0], "\"SELECT YOUR COUNTRY\" 0 30 779 66 1 size 36 colour 15");
}

TEST_F(EntryCountryScreenTest, TheSubmissionIsNameScoreAndCountryCodedIntoTheSavePath)
{
    GameState& state = GameState::getInstance();
    state.playerName = "ABC";
    state.score = 12345;
    wheel(kWheelDown);
    // 41 rows from the top is ITALY. The wheel is then put to rest so that a later update could
    // not move the selection.
    bench.update(20, 41);  // one row per 20 ms update
    wheel(kWheelRest);
    ASSERT_EQ(selected(), "ITALY");

    gametest::setGameRand(kCoderNumbers);
    const std::string code = Zapfield::ScoreCoder::encode("ABC_12345_ITALY");
    // The encoding above has drawn from the script, so it is rewound for the screen's own
    // encoding.
    gametest::setGameRand(kCoderNumbers);
    // Any reply but "0" keeps the screen open, which lets the loop below submit again.
    RawTcpServer server({RawTcpServer::send(httptest::okReply("1"))});
    EXPECT_EQ(submitTo(server), "GET //saveScore.php?data=" + code + " HTTP/1.1\nHost: H\n\r\n");
    EXPECT_EQ(bench.countOf("playSound audio/sounds/AcceptEnd.wav 1"), 1);

    // An empty name and one of spaces go as they are.
    for (const std::string name : {"", "  A  "}) {
        state.playerName = name;
        gametest::setGameRand(kCoderNumbers);
        const std::string coded = Zapfield::ScoreCoder::encode(name + "_12345_ITALY");
        gametest::setGameRand(kCoderNumbers);
        bench.note();
        // The path is noted by the host as the request is made, so this check need not wait for a
        // worker.
        EXPECT_EQ(bench.host.requests.back().path, "//saveScore.php?data=" + coded) << '"' << name << '"';
    }
    // Waits for the remaining requests while the server, a local of this test, still exists.
    bench.host.joinWorkers();
}

TEST_F(EntryCountryScreenTest, OnlyAReplyOfZeroReturnsToTheTitleAtTheNextUpdate)
{
    struct Row {
        const char* body;
        bool accepted;
    };
    // "x0" shows that a zero further on in the body does not count. The accepted row comes last
    // because it leaves the screen.
    for (const Row& row : {Row{"1", false}, Row{"", false}, Row{"x0", false}, Row{"0", true}}) {
        SCOPED_TRACE(std::string("\"") + row.body + "\"");
        RawTcpServer server({RawTcpServer::send(httptest::okReply(row.body))});
        const size_t requestsBefore = bench.host.requests.size();
        submitTo(server);
        EXPECT_EQ(bench.host.requests.size(), requestsBefore + 1) << "every note-on submits";
        // The reply has already been handled by now, but it only leaves a mark; the change of
        // screen is made by the update.
        EXPECT_EQ(bench.current(), "ENTRY COUNTRY") << "not before the next update";
        EXPECT_FALSE(GameState::getInstance().showHighscores);
        bench.update(16);
        if (!row.accepted) {
            EXPECT_EQ(bench.current(), "ENTRY COUNTRY");
            continue;
        }
        EXPECT_EQ(bench.current(), "START");
        // The title took the flag and opened its high-score window, which asks for the table.
        EXPECT_FALSE(GameState::getInstance().showHighscores);
        // The title's request is a second connection to the same server, made from a worker, hence
        // the wait with a limit of 20 seconds.
        ASSERT_TRUE(server.waitForRequests(2, 20000));
        bench.host.joinWorkers();
        EXPECT_EQ(server.received(1), "GET ///getScore.php HTTP/1.1\nHost: H\n\r\n");
    }
}

TEST_F(EntryCountryScreenTest, AnAcceptanceOfAnEarlierVisitDoesNotEndTheNextOne)
{
    // Calls the reply handler directly, as if the acceptance arrived just before the player left.
    // Entering again must clear the mark it leaves.
    EntryCountryScreen::onScoreSaveReply(screen, 200, "0", 1);
    bench.enter("ENTRY NAME");
    bench.enter("ENTRY COUNTRY");
    bench.update(16);
    EXPECT_EQ(bench.current(), "ENTRY COUNTRY");
    // None of these three may count as an acceptance: no screen, no body, and a body whose length
    // is zero although its text is "0". The length decides, not the text.
    EntryCountryScreen::onScoreSaveReply(nullptr, 200, "0", 1);
    EntryCountryScreen::onScoreSaveReply(screen, 200, nullptr, 0);
    EntryCountryScreen::onScoreSaveReply(screen, 200, "0", 0);
    bench.update(16);
    EXPECT_EQ(bench.current(), "ENTRY COUNTRY");
}

TEST_F(EntryCountryScreenTest, TheResourcesLoadOnceAndGoWithTheScreen)
{
    // The fixture has already entered once, so this is the second visit.
    bench.enter("ENTRY NAME");
    bench.enter("ENTRY COUNTRY");
    EXPECT_EQ(bench.countOf("loadSound audio/sounds/Select.wav"), 1);
    EXPECT_EQ(bench.countOf("loadSound audio/sounds/AcceptEnd.wav"), 1);
    EXPECT_EQ(bench.countOf("loadBitmap images/flags.png"), 1);
    EXPECT_EQ(bench.countOf("playMusic (null) 0"), 0) << "the name music plays on";
    // Destroys the screens, so the fixture's screen pointer must not be used after this.
    bench.scenes.clear();
    EXPECT_EQ(bench.countOf("freeSound audio/sounds/Select.wav"), 1);
    EXPECT_EQ(bench.countOf("freeSound audio/sounds/AcceptEnd.wav"), 1);
    EXPECT_EQ(bench.countOf("freeBitmap images/flags.png"), 1);
}

}  // namespace entrycountryscreentest
