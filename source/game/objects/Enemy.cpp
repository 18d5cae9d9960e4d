#include "source/game/objects/Enemy.h"

#include <algorithm>
#include <cmath>

#include "source/game/data/GameState.h"
#include "source/game/data/Palette.h"
#include "source/game/engine/GameFont.h"
#include "source/game/engine/GameRand.h"
#include "source/game/engine/IDrawCallback.h"
#include "source/game/engine/NoteColors.h"

namespace Zapfield {

namespace {

constexpr float kTopLaneY = 60.0f;
constexpr float kLaneSpan = 229.0f;
constexpr int kFlashColor = 2;
constexpr int kLabelColor = 0;
constexpr int kLabelSize = 18;
constexpr float kLabelCharWidth = 5.5f;
constexpr float kLabelWidth = 65.0f;
constexpr float kLabelHeight = 18.0f;
constexpr float kLeftEdge = 10.0f;
// The ship's nose is 20 pixels right of its position.
constexpr float kShipNose = 20.0f;
constexpr int kCollisionDistance = 40;
constexpr int kFirstFiringWave = 10;

// Relative to the enemy's position.
constexpr HitBox kEnemyBoxes[] = {
    {-35.0f, -8.75f, 70.0f, 17.5f},
    {10.5f, -14.0f, 10.5f, 28.0f},
    {21.0f, -21.0f, 21.0f, 42.0f},
};

}  // namespace

int laneY(int lane) { return int(float(lane) / 10.0f * kLaneSpan + kTopLaneY); }

CColor noteColor(int root) { return palette[core2D::noteColorIndex[root]]; }

Enemy::Enemy(const Chord& chord, int x, int lane, int speed, int hitPoints, core2D::Object2D* hero)
    : chordName(chord.name), root(chord.root), label(chord.name), color(noteColor(chord.root)),
      hitPoints(float(hitPoints)), points(1000.0f), velocity(float(-speed)), flashColor(palette[kFlashColor]),
      hero(hero), flashDuration(100), flashTime(0), flashing(false), fireDelay(1000), fireTime(0), moveTime(0),
      moveDuration(300), fromY(0), toY(0), lane(lane), moving(false), highlighted(false), blinkPeriod(200),
      blinkTime(0)
{
    position.x = float(x);
    const int spread = 18000 - 500 * GameState::getInstance().wave;
    if (spread > 0)
        fireDelay = gameRand() % spread + 1000;
    const int y = laneY(lane);
    position.y = float(y);
    fromY = y;
    toY = y;
    hitBoxes.assign(std::begin(kEnemyBoxes), std::end(kEnemyBoxes));
    placeBoxes();
}

void Enemy::onTimer(int ms)
{
    if (!attached)
        return;
    core2D::Object2D::onTimer(ms);
    const GameState& gs = GameState::getInstance();
    if (moveTime < moveDuration) {
        position.y = float(fromY) + float(moveTime) / float(moveDuration) * float(toY - fromY);
        moving = true;
        moveTime = int(float(ms) * gs.gameSpeed * gs.worldSpeed + float(moveTime));
    } else {
        const int y = laneY(lane);
        position.y = float(y);
        fromY = y;
        toY = y;
        moving = false;
    }
    const float perSecond = float(ms) * velocity;
    position.x = float(double(position.x) + double(perSecond) * 0.001 * double(gs.gameSpeed) * double(gs.worldSpeed));
    points = 500.0f + position.x / 779.0f * 500.0f;
    if (collided())
        return;
    advanceFlash(ms);
    advanceBlink(ms);
    advanceFiring(ms);
    placeBoxes();
}

bool Enemy::collided()
{
    bool touching = position.x < kLeftEdge;
    if (!touching) {
        const int dx = int(hero->position.x + kShipNose - position.x);
        const int dy = int(hero->position.y - position.y);
        touching = int(std::sqrt(double(dx * dx + dy * dy))) < kCollisionDistance;
    }
    if (touching && onCollide)
        onCollide(this);
    return touching;
}

void Enemy::advanceFlash(int ms)
{
    const GameState& gs = GameState::getInstance();
    if (flashTime >= flashDuration)
        flashing = false;
    else
        flashTime = int(float(ms) * gs.gameSpeed * gs.worldSpeed + float(flashTime));
}

void Enemy::advanceBlink(int ms)
{
    highlighted = false;
    if (!flashing)
        return;
    const int t = int(float(ms) * GameState::getInstance().gameSpeed + float(blinkTime));
    highlighted = t <= blinkPeriod / 2;
    blinkTime = t >= blinkPeriod ? t - blinkPeriod : t;
}

void Enemy::advanceFiring(int ms)
{
    const int wave = GameState::getInstance().wave;
    if (wave < kFirstFiringWave)
        return;
    fireTime += ms;
    if (fireTime >= fireDelay) {
        if (onFire)
            onFire(this);
        // Subtracted, not reset: the next shot comes a whole interval after this one was due.
        fireTime -= std::max(3000, 21000 - 500 * wave);
    }
}

void Enemy::draw(IDrawCallback* callback, int ms)
{
    if (!attached)
        return;
    drawBody(callback, ms);
}

void Enemy::drawBody(IDrawCallback* callback, int ms)
{
    callback->setFillColor(highlighted ? flashColor : color);
    for (const HitBox& box : hitBoxes)
        callback->drawRect({box.left, box.top, box.left + box.width, box.top + box.height}, 0);
    CRect area;
    area.left = position.x - float(int(float(label.size()) * kLabelCharWidth));
    area.top = position.y - 9.0f;
    area.right = area.left + kLabelWidth;
    area.bottom = area.top + kLabelHeight;
    callback->setFontColor(palette[kLabelColor]);
    callback->setFont(gameFont, kLabelSize, 0);
    callback->drawString(label.c_str(), area, 0);
    core2D::Object2D::draw(callback, ms);
}

void Enemy::moveDown() { startLaneChange(lane + 1); }

void Enemy::moveUp() { startLaneChange(lane - 1); }

void Enemy::startLaneChange(int newLane)
{
    fromY = int(position.y);
    lane = newLane;
    toY = laneY(lane);
    moving = true;
    moveTime = 0;
}

void Enemy::flash()
{
    flashTime = 0;
    flashing = true;
}

void Enemy::placeBoxes()
{
    for (size_t i = 0; i < hitBoxes.size() && i < std::size(kEnemyBoxes); ++i) {
        hitBoxes[i].left = position.x + kEnemyBoxes[i].left;
        hitBoxes[i].top = position.y + kEnemyBoxes[i].top;
    }
}

}  // namespace Zapfield
