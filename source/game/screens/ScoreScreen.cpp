/*
 * Turns what is left after a wave into score and leads on to the next wave. start copies the
 * leftovers from the shared GameState, onTimer waits and then lets countStep take one unit at a
 * time, and takeUnit adds the points to the state. draw reads the lowered copies, so the rows
 * shrink while the score grows. countFinished ties the count to the input: until a step finds
 * nothing left, midiMessage ignores notes.
 */
#include "source/game/screens/ScoreScreen.h"

#include <string>

#include "source/game/data/GameState.h"
#include "source/game/data/GameTexts.h"
#include "source/game/engine/IZapfieldHost.h"
#include "source/game/engine/SceneControl.h"
#include "source/game/screens/ScreenDrawing.h"

namespace Zapfield {

namespace {

constexpr const char* kNewGameSound = "audio/sounds/NewGame.wav";
constexpr const char* kCollectSound = "audio/sounds/CollectEat.wav";
constexpr int kPointsShownMs = 500;
constexpr float kPointsY = 315;
constexpr float kUnitTop = 328;
constexpr float kUnitBottom = 345;
constexpr float kUnitPitch = 12;
constexpr float kUnitWidth = 10;
constexpr int kBossEvery = 5;

std::string headline(int wave)
{
    // Each fifth wave is a boss wave: 5 gives "BOSS 1 DEFEATED!", 10 gives "BOSS 2 DEFEATED!", and
    // 6 gives "WAVE 6 COMPLETE!".
    if (wave % kBossEvery == 0)
        return "BOSS " + std::to_string(wave / kBossEvery) + " DEFEATED!";
    return "WAVE " + std::to_string(wave) + " COMPLETE!";
}

}  // namespace

ScoreScreen::ScoreScreen()
    : resourcesPending(true), countFinished(false), elapsed(0), lives(0), energy(0), bombs(0), step(0),
      newGameSound(nullptr), collectSound(nullptr)
{
}

ScoreScreen::~ScoreScreen()
{
    // points is a member and dies before the base class part, so it leaves the child list first.
    removeChild(&points);
    if (resourcesPending || !host)
        return;
    host->freeSound(newGameSound);
    host->freeSound(collectSound);
}

void ScoreScreen::start()
{
    if (!host)
        return;
    if (resourcesPending) {
        newGameSound = host->loadSound(kNewGameSound);
        collectSound = host->loadSound(kCollectSound);
        addChild(&points);
        resourcesPending = false;
    }
    GameState& state = GameState::getInstance();
    host->playSound(newGameSound, state.musicVolume);
    // From here on the number means the wave just completed: 0 becomes 1, and draw then offers
    // wave 2.
    ++state.wave;
    lives = state.lives;
    energy = state.energy;
    bombs = state.bombs;
    countFinished = false;
    elapsed = 0;
    step = 0;
}

void ScoreScreen::stop()
{
    if (host)
        host->playMusic(nullptr, 0);
}

void ScoreScreen::onTimer(int ms)
{
    elapsed += ms;
    if (elapsed >= kCountDelayMs) {
        step += ms;
        // The surplus stays in step, which keeps the average pace over uneven timer intervals: 190
        // + 30 gives 220, one unit is taken and 20 carries over.
        if (step >= kCountStepMs) {
            step -= kCountStepMs;
            countStep();
        }
    }
    Object2D::onTimer(ms);
}

// Energy from the right end of its row first, then lives, then bombs.
void ScoreScreen::countStep()
{
    // The text position uses the count before it is lowered: energy 4 puts the text at 12 * 4 + 65
    // = 113, near the fourth bar at 126. Once all three are zero, one more step sets
    // countFinished.
    if (energy > 0)
        takeUnit(kUnitPitch * float(energy--) + 65);
    else if (lives > 0)
        takeUnit(kUnitPitch * float(lives--) + 260);
    else if (bombs > 0)
        takeUnit(kUnitPitch * float(bombs--) + 416);
    else
        countFinished = true;
}

void ScoreScreen::takeUnit(float textX)
{
    GameState& state = GameState::getInstance();
    state.score += kUnitPoints;
    points.add(std::to_string(kUnitPoints), CPoint{textX, kPointsY}, kPointsShownMs);
    if (host)
        host->playSound(collectSound, state.soundVolume);
}

void ScoreScreen::draw(IDrawCallback* callback, int ms)
{
    const GameState& state = GameState::getInstance();
    drawText(callback, headline(state.wave), CRect{180, 90, 680, 138}, 48, 15);
    drawText(callback, "PRESS A KEY TO START WITH WAVE " + std::to_string(state.wave + 1), CRect{180, 170, 630, 190},
             20, 1);
    drawText(callback, "SCORE: " + std::to_string(state.score), CRect{180, 210, 680, 230}, 20, 1);
    drawText(callback, "ENERGY", CRect{5, 326, 95, 346}, 20, 1);
    drawText(callback, "LIFES", CRect{210, 326, 300, 346}, 20, 1);
    drawText(callback, "BOMBS", CRect{360, 326, 450, 346}, 20, 1);
    drawUnits(callback, energy, 90, 5);
    drawUnits(callback, lives, 282, 14);
    drawUnits(callback, bombs, 432, 8);
    Object2D::draw(callback, ms);
}

void ScoreScreen::drawUnits(IDrawCallback* callback, int count, float left, int entry)
{
    for (int i = 0; i < count; ++i) {
        const float x = left + kUnitPitch * float(i);
        fillRect(callback, CRect{x, kUnitTop, x + kUnitWidth, kUnitBottom}, entry);
    }
}

void ScoreScreen::midiMessage(const uint8_t* message)
{
    if (countFinished && message[0] == 0x90)
        core2D::SceneControl::instance().changeScene(sceneGame);
}

}  // namespace Zapfield
