// The game-over screen: its score check as the server receives it, the replies and where a
// note then leads, the 300 ms guard, the 10 s way back without a usable answer, the screen
// without a server setting, its sound and its two texts.
#include "source/game/screens/GameOverScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/HttpTestSupport.h"
#include "source/game/data/GameState.h"
#include "support/RawTcpServer.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/SceneBench.h"

namespace gameoverscreentest {

using testsupport::RawTcpServer;
using Zapfield::GameOverScreen;
using Zapfield::GameState;

// Each test drives one screen through the bench's scene list while a local server plays the
// high-score host. The members are destroyed in reverse order, so the bench and its scenes go
// before the host mapping and the server setting they were run with.
class GameOverScreenTest : public testing::Test {
protected:
    GameOverScreenTest()
    {
        gametest::fillIndexedPalette();
        bench.host.addSound("audio/sounds/GameOver.wav");
        // The score check runs on a worker thread, so its reply arrives at no fixed moment. A test
        // must call joinWorkers before it relies on the result.
        bench.host.runRequestsOnWorkers();
        // START and CONGRATS are the scenes a note can lead to. They have to be in the list for a
        // switch to show up in bench.current().
        screen = bench.add(new GameOverScreen(), "GAME OVER", {"START", "CONGRATS"});
    }

    // "GAME OVER" entered with the score, its check answered by a server that sends the body;
    // returns when the reply has been delivered.
    std::string enterAnsweredWith(const std::string& body, int score = 777)
    {
        // The server must be up and mapped before the scene is entered, because entering sends the
        // check. It also has to live until the workers are joined, or the reply would be cut off.
        // Each call has its own server and port, hence the new mapping each time.
        RawTcpServer server({RawTcpServer::send(httptest::okReply(body))});
        hosts.map("H", server.port());
        GameState::getInstance().score = score;
        bench.enter("GAME OVER");
        bench.host.joinWorkers();
        return server.received(0);
    }

    gametest::HighscoreTextsScope texts{"H"};
    httptest::MappedHosts hosts;
    gametest::SceneBench bench;
    GameOverScreen* screen = nullptr;
};

TEST_F(GameOverScreenTest, TheCheckSendsTheScoreInDecimalAfterThreeSlashes)
{
    EXPECT_EQ(enterAnsweredWith("0", 12345), "GET ///checkScore.php?data=12345 HTTP/1.1\nHost: H\n\r\n");
    // Leaves the screen first, so that entering it again counts as a second visit with a check of
    // its own.
    bench.enter("START");
    EXPECT_EQ(enterAnsweredWith("0", 0), "GET ///checkScore.php?data=0 HTTP/1.1\nHost: H\n\r\n");
    ASSERT_EQ(bench.host.requests.size(), 2u) << "one request per visit";
    // The screen asks for port 80. The connection still reaches the test server's own port because
    // hosts maps the name H to it.
    EXPECT_EQ(bench.host.requests[1].port, 80);
}

TEST_F(GameOverScreenTest, TheReplysFirstDigitDecidesWhereANoteLeads)
{
    struct Row {
        const char* body;
        int result;  // the screen's and the game state's
        const char* after;  // the scene after a note at 300 ms
    };
    // Only the first character counts, so "21" gives 2. A 7 is stored as a result like any other
    // digit, but a note then leaves the screen where it is.
    const Row rows[] = {
        {"1", 1, "CONGRATS"}, {"2", 2, "CONGRATS"},  {"0", 0, "START"},
        {"21", 2, "CONGRATS"}, {"7", 7, "GAME OVER"}, {"", GameOverScreen::kNoAnswer, "GAME OVER"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("\"") + row.body + "\"");
        // Set to 0 so that the row without an answer can show that the game state was left alone,
        // and not overwritten with kNoAnswer.
        GameState::getInstance().scoreCheckResult = 0;
        enterAnsweredWith(row.body);
        EXPECT_EQ(screen->result.load(), row.result);
        EXPECT_EQ(GameState::getInstance().scoreCheckResult, row.result == GameOverScreen::kNoAnswer ? 0 : row.result);
        // The guard is tested on both sides: the note at 299 ms is ignored, and one more
        // millisecond makes 300, where a note counts.
        bench.update(299);
        bench.note();
        EXPECT_EQ(bench.current(), "GAME OVER") << "the guard holds before 300 ms";
        bench.update(1);
        // A note-off and a controller message arrive when the guard is already over, so it is
        // their kind that keeps them from switching the scene.
        bench.send(0x80, 60, 0);
        bench.send(0xB0, 1, 100);
        EXPECT_EQ(bench.current(), "GAME OVER") << "only note-ons";
        bench.note();
        EXPECT_EQ(bench.current(), row.after);
        bench.enter("START");
    }
}

TEST_F(GameOverScreenTest, WithoutAUsableAnswerTheUpdateReaching10SecondsLeadsToStart)
{
    {
        RawTcpServer server({RawTcpServer::silence()});
        hosts.map("H", server.port());
        bench.enter("GAME OVER");
        // Waits until the request is at the server, so the updates below run while the check is
        // still pending.
        ASSERT_TRUE(server.waitForRequests(1, 20000));
        // 300 frames of 16 ms are 4800 ms, well past the 300 ms guard, so only the missing answer
        // can hold the note back.
        bench.update(16, 300);
        bench.note();
        EXPECT_EQ(bench.current(), "GAME OVER") << "no answer yet";
        // 624 frames in all make 9984 ms, the last multiple of 16 below 10000. The next frame
        // reaches exactly 10000 and leaves.
        bench.update(16, 324);
        EXPECT_EQ(screen->elapsed, 9984);
        EXPECT_EQ(bench.current(), "GAME OVER");
        bench.update(16);
        EXPECT_EQ(bench.current(), "START");
    }
    // The server's end closed the connection: a reply without a body changes nothing.
    bench.host.joinWorkers();
    EXPECT_EQ(screen->result.load(), GameOverScreen::kNoAnswer);

    enterAnsweredWith("7");
    // One long update is enough, since the elapsed time starts from 0 at each visit.
    bench.update(10000);
    EXPECT_EQ(bench.current(), "START") << "a digit no note acts on";

    enterAnsweredWith("1");
    // 700 frames of 16 ms are 11200 ms, past the 10 s limit that applied without a usable answer.
    bench.update(16, 700);
    EXPECT_EQ(bench.current(), "GAME OVER") << "an answer waits for the player's note";
}

TEST_F(GameOverScreenTest, WithoutAServerNothingIsSentAndTheAnswerIsNoRecord)
{
    gametest::HighscoreTextsScope empty{""};
    // A 2 left over from an earlier visit has to be replaced by 0. As 0 is an answer, a note leads
    // on to START after 300 ms and there is no 10 s wait.
    GameState::getInstance().scoreCheckResult = 2;
    bench.enter("GAME OVER");
    EXPECT_TRUE(bench.host.requests.empty());
    EXPECT_EQ(screen->result.load(), 0);
    EXPECT_EQ(GameState::getInstance().scoreCheckResult, 0);
    bench.update(300);
    bench.note();
    EXPECT_EQ(bench.current(), "START");
}

TEST_F(GameOverScreenTest, RepliesWithoutAScreenOrABodyAreDropped)
{
    // The replies are handed to the handler directly, without a visit. The 5 matches none of them,
    // so any write to the game state would show.
    GameState::getInstance().scoreCheckResult = 5;
    GameOverScreen::onScoreCheckReply(nullptr, 200, "1", 1);
    EXPECT_EQ(GameState::getInstance().scoreCheckResult, 5);
    GameOverScreen::onScoreCheckReply(screen, 200, nullptr, 0);
    // The length decides, not the pointer: a body of length 0 is dropped even though a character
    // stands there.
    GameOverScreen::onScoreCheckReply(screen, 0, "1", 0);
    EXPECT_EQ(screen->result.load(), GameOverScreen::kNoAnswer);
    EXPECT_EQ(GameState::getInstance().scoreCheckResult, 5);
    // The status is not looked at.
    GameOverScreen::onScoreCheckReply(screen, 500, "2 error", 7);
    EXPECT_EQ(screen->result.load(), 2);
}

TEST_F(GameOverScreenTest, TheSoundLoadsOnceAndPlaysOnEveryVisit)
{
    // The volume is part of the recorded playSound entry, which is how the 0.25 below is checked.
    GameState::getInstance().musicVolume = 0.25f;
    enterAnsweredWith("0");
    bench.enter("START");
    EXPECT_EQ(bench.countOf("playMusic (null) 0"), 1) << "stop ends the music";
    enterAnsweredWith("0");
    EXPECT_EQ(bench.countOf("loadSound audio/sounds/GameOver.wav"), 1);
    EXPECT_EQ(bench.countOf("playSound audio/sounds/GameOver.wav 0.25"), 2);
    bench.scenes.clear();
    // One load and one free cover both visits, so the sound is kept while the player is on other
    // screens.
    EXPECT_EQ(bench.countOf("freeSound audio/sounds/GameOver.wav"), 1);
}

TEST_F(GameOverScreenTest, TheScreenShowsTheHeadlineAndTheScore)
{
    enterAnsweredWith("0", 98765);
    gametest::RecordingDrawCallback recorded;
    // Comparing the whole list also fixes the drawing order and rules out a third text.
    screen->draw(&recorded, 16);
    EXPECT_EQ(gametest::styledTexts(recorded.calls),
              (std::vector<std::string>{"\"GAME OVER\" 180 90 630 162 0 size 72 colour 15",
                                        "\"SCORE: 98765\" 180 190 630 210 0 size 20 colour 1"}));
}

}  // namespace gameoverscreentest
