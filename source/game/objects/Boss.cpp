#include "source/game/objects/Boss.h"

#include <algorithm>

#include "source/game/data/ChordTables.h"
#include "source/game/data/GameState.h"
#include "source/game/data/Palette.h"
#include "source/game/engine/GameRand.h"

namespace Zapfield {

namespace {

constexpr float kEntryX = 879.0f;
constexpr float kMiddleY = 174.0f;
constexpr float kDriftRange = 100.0f;
constexpr int kBodyColor = 1;
constexpr int kFireBaseFloor = 500;
constexpr int kFireBaseStep = 40;
constexpr int kPoints = 5000;
const char* const kEntryLabel = "---";

// Relative to the boss's position; kept to the last digit, as the hit test's edges depend on them.
constexpr HitBox kBossBoxes[] = {
    {-52.5f, -26.25f, 105.0f, 52.5f},
    {31.500002f, -42.0f, 31.500002f, 84.0f},
    {63.000004f, -63.000004f, 42.0f, 126.00001f},
};

const ChordTable& bossTable()
{
    return GameState::getInstance().keyLayout == "US" ? bossChordsUS : bossChordsEU;
}

}  // namespace

Boss::Boss(const Chord& chord, int restX, int y, int speed, int hitPoints, core2D::Object2D* hero)
    : Enemy(chord, restX, y, speed, hitPoints, hero), chordIndex(0), chordTime(6000), chordPeriod(6000),
      chordGroup(0), homeX(float(restX)), targetY(kMiddleY), targetX(float(restX)), startY(kMiddleY), driftTime(0),
      driftDuration(1000), introTime(0), introDuration(2200), fireBase(3000)
{
    GameState& gs = GameState::getInstance();
    chordGroup = std::clamp(gs.wave / 5, 0, int(bossChordsUS.size()) - 1);
    // The last name of the group is kept for the later changes.
    takeChord(gameRand() % (int(bossChordsUS[size_t(chordGroup)].size()) - 1));
    color = palette[kBodyColor];
    label = kEntryLabel;
    position.x = kEntryX;
    position.y = kMiddleY;
    points = float(kPoints);
    gs.bossArrived = false;
    hitBoxes.assign(std::begin(kBossBoxes), std::end(kBossBoxes));
    placeBossBoxes();
}

void Boss::takeChord(int index)
{
    chordIndex = index;
    chordName = bossTable()[size_t(chordGroup)][size_t(index)];
    root = chordRoot(chordName, GameState::getInstance().keyLayout);
}

void Boss::onTimer(int ms)
{
    if (position.x > targetX)
        position.x = std::max(targetX, float(double(position.x) - double(ms) * 0.1));
    if (introTime < introDuration) {
        // The flash's length stands still while the boss flies in.
        label = kEntryLabel;
        introTime += ms;
    } else {
        GameState::getInstance().bossArrived = true;
        drift(ms);
        changeChord(ms);
        fire(ms);
        advanceFlash(ms);
    }
    advanceBlink(ms);
    placeBossBoxes();
    core2D::Object2D::onTimer(ms);
}

void Boss::drift(int ms)
{
    const GameState& gs = GameState::getInstance();
    driftTime = int(float(driftTime) + float(ms) * gs.gameSpeed * gs.worldSpeed);
    points = float(double(points) - double(ms) * 0.02 * double(gs.gameSpeed) * double(gs.worldSpeed));
    if (driftTime >= driftDuration) {
        targetX = homeX;
        startY = targetY;
        targetY = (float(gameRand()) / 32767.0f - 0.5f) * 2.0f * kDriftRange + kMiddleY;
        driftTime -= driftDuration;
    }
    position.y = startY + float(driftTime) / float(driftDuration) * (targetY - startY);
}

void Boss::changeChord(int ms)
{
    const int t = chordTime + ms;
    if (t < chordPeriod) {
        chordTime = t;
        return;
    }
    chordTime = t - chordPeriod;
    takeChord(gameRand() % int(bossChordsUS[size_t(chordGroup)].size()));
    color = noteColor(root);
    label = chordName;
}

void Boss::fire(int ms)
{
    if (fireTime + ms < fireDelay) {
        fireTime += ms;
        return;
    }
    fireTime = 0;
    fireDelay = int(float(fireBase) * 0.33f + float(gameRand() % fireBase));
    if (onFire)
        onFire(this);
    if (fireBase >= kFireBaseFloor)
        fireBase -= kFireBaseStep;
}

void Boss::draw(IDrawCallback* callback, int ms) { drawBody(callback, ms); }

void Boss::placeBossBoxes()
{
    for (size_t i = 0; i < hitBoxes.size() && i < std::size(kBossBoxes); ++i) {
        hitBoxes[i].left = position.x + kBossBoxes[i].left;
        hitBoxes[i].top = position.y + kBossBoxes[i].top;
    }
}

}  // namespace Zapfield
