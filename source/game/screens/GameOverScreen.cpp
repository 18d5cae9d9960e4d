/*
 * Shows the final score while the server is asked whether it is a record. start clears the old
 * answer and sends the request; the reply handler stores the new one here and in the game state,
 * where the congratulations screen reads it. From then on midiMessage chooses the next scene,
 * while onTimer leaves by itself only when no usable answer came.
 */
#include "source/game/screens/GameOverScreen.h"

#include <string>

#include "source/game/data/GameState.h"
#include "source/game/data/GameTexts.h"
#include "source/game/engine/IZapfieldHost.h"
#include "source/game/engine/SceneControl.h"
#include "source/game/highscore/HighscoreCodec.h"
#include "source/game/screens/ScreenDrawing.h"

namespace Zapfield {

namespace {

constexpr const char* kGameOverSound = "audio/sounds/GameOver.wav";
constexpr int kNoRecord = 0;
constexpr int kAllTimeRecord = 1;
constexpr int kWeeklyRecord = 2;

}  // namespace

GameOverScreen::GameOverScreen() : resourcesPending(true), elapsed(0), result(kNoAnswer), gameOverSound(nullptr) {}

GameOverScreen::~GameOverScreen()
{
    if (!resourcesPending && host)
        host->freeSound(gameOverSound);
}

void GameOverScreen::start()
{
    if (!host)
        return;
    if (resourcesPending) {
        gameOverSound = host->loadSound(kGameOverSound);
        resourcesPending = false;
    }
    host->playSound(gameOverSound, GameState::getInstance().musicVolume);
    elapsed = 0;
    // Cleared before the request, because requestScoreCheck writes an answer at once when there is
    // no server.
    result = kNoAnswer;
    requestScoreCheck();
}

void GameOverScreen::requestScoreCheck()
{
    const char* server = highscoreServerOrNull();
    if (!server) {
        // Nothing to ask: the game goes on as without a record.
        result = kNoRecord;
        GameState::getInstance().scoreCheckResult = kNoRecord;
        return;
    }
    const std::string path = highscoreCheckScorePath(GameState::getInstance().score);
    host->httpRequest(server, kServerPort, path.c_str(), &GameOverScreen::onScoreCheckReply, this);
}

void GameOverScreen::onScoreCheckReply(void* user, int, const char* body, int length)
{
    if (!user || !body || length <= 0)
        return;
    // "1" gives 1, while a letter such as "E" gives 21, which hasUsableAnswer rejects, so the
    // screen then leaves by its time limit.
    const int digit = body[0] - '0';
    static_cast<GameOverScreen*>(user)->result = digit;
    GameState::getInstance().scoreCheckResult = digit;
}

void GameOverScreen::stop()
{
    if (host)
        host->playMusic(nullptr, 0);
}

bool GameOverScreen::hasUsableAnswer() const
{
    // The atomic is read once, so all three comparisons judge the same answer even if a reply
    // arrives meanwhile.
    const int answer = result;
    return answer == kNoRecord || answer == kAllTimeRecord || answer == kWeeklyRecord;
}

void GameOverScreen::onTimer(int ms)
{
    elapsed += ms;
    // With a usable answer there is no time limit: the screen waits for a note.
    if (elapsed >= kNoAnswerMs && !hasUsableAnswer()) {
        core2D::SceneControl::instance().changeScene(sceneStart);
        return;
    }
    Object2D::onTimer(ms);
}

void GameOverScreen::draw(IDrawCallback* callback, int ms)
{
    drawText(callback, "GAME OVER", CRect{180, 90, 630, 162}, 72, 15);
    drawText(callback, "SCORE: " + std::to_string(GameState::getInstance().score), CRect{180, 190, 630, 210}, 20, 1);
    Object2D::draw(callback, ms);
}

void GameOverScreen::midiMessage(const uint8_t* message)
{
    if (elapsed < kNoteGuardMs || message[0] != 0x90)
        return;
    // Any value other than 0, 1 or 2 leaves the note without effect.
    const int answer = result;
    if (answer == kNoRecord)
        core2D::SceneControl::instance().changeScene(sceneStart);
    else if (answer == kAllTimeRecord || answer == kWeeklyRecord)
        core2D::SceneControl::instance().changeScene(sceneCongrats);
}

}  // namespace Zapfield
