#include "source/game/objects/BulletControl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Zapfield {

namespace {

constexpr CColor kWhite{255, 255, 255, 255};
constexpr float kLeftEdge = -10.0f;
constexpr int kHitDistance = 40;

}  // namespace

BulletControl::BulletControl(Hero* hero) : hero(hero) {}

BulletControl::~BulletControl() { discardAll(); }

Bullet* BulletControl::fire(CPoint position, int speed, int size)
{
    auto* bullet = new Bullet(size, position, kWhite, CPoint{-1.0f, 0.0f}, float(speed), -1);
    addChild(bullet);
    bullets.push_back(bullet);
    return bullet;
}

void BulletControl::onTimer(int ms)
{
    // A retired bullet's place is taken by the next one, which is examined in its turn.
    for (size_t i = 0; i < bullets.size();) {
        Bullet* bullet = bullets[i];
        if (bullet->position.x < kLeftEdge) {
            retire(i);
        } else if (reachesHero(*bullet)) {
            if (onHeroHit)
                onHeroHit(bullet);
            // The handler may have cleared the bullets: a ship lost with the wave's last enemies.
            if (i < bullets.size() && bullets[i] == bullet)
                retire(i);
        } else {
            ++i;
        }
    }
    core2D::Object2D::onTimer(ms);
}

bool BulletControl::reachesHero(const Bullet& bullet) const
{
    const int64_t dx = int32_t(bullet.position.x - hero->position.x);
    const int64_t dy = int32_t(bullet.position.y - hero->position.y);
    return int(std::sqrt(double(dx * dx + dy * dy))) < kHitDistance;
}

void BulletControl::retire(size_t index)
{
    Bullet* bullet = bullets[index];
    removeChild(bullet);
    bullets.erase(bullets.begin() + std::ptrdiff_t(index));
    if (onBulletRemoved)
        onBulletRemoved(bullet);
    delete bullet;
}

void BulletControl::removeAll()
{
    while (!bullets.empty())
        retire(0);
}

void BulletControl::remove(Bullet* bullet)
{
    removeChild(bullet);
    const auto found = std::find(bullets.begin(), bullets.end(), bullet);
    if (found != bullets.end())
        retire(size_t(found - bullets.begin()));
}

void BulletControl::discardAll()
{
    for (Bullet* bullet : bullets) {
        removeChild(bullet);
        delete bullet;
    }
    bullets.clear();
}

}  // namespace Zapfield
