#include "source/game/objects/EnemyShotControl.h"

#include <algorithm>

namespace Zapfield {

bool touches(const HitBox& box, float x, float y, float h)
{
    return x + h >= box.left && box.left + box.width >= x - h && y + h >= box.top && box.top + box.height >= y - h;
}

EnemyShotControl::EnemyShotControl(EnemyControl* enemyControl, ShotControl* shotControl)
    : hitsAny(false), enemyControl(enemyControl), shotControl(shotControl)
{
}

// Both lists may shrink under a report, so their lengths are read anew at every step.
void EnemyShotControl::onTimer(int ms)
{
    const std::vector<Enemy*>& enemies = enemyControl->enemies;
    for (size_t e = 0; e < enemies.size(); ++e)
        testShots(enemies[e]);
    core2D::Object2D::onTimer(ms);
}

bool EnemyShotControl::testShots(Enemy* enemy)
{
    const std::vector<Enemy*>& enemies = enemyControl->enemies;
    Core::Threads::ScopedLock held(&shotControl->lock);
    const std::vector<Shot*>& shots = shotControl->shots;
    for (size_t s = 0; s < shots.size(); ++s) {
        Shot* shot = shots[s];
        const float h = float(shot->halfSize);
        const bool touched = std::any_of(enemy->hitBoxes.begin(), enemy->hitBoxes.end(), [&](const HitBox& box) {
            return touches(box, shot->position.x, shot->position.y, h);
        });
        if (!touched)
            continue;
        const bool matched = matches(*shot, *enemy);
        if (onHit)
            onHit(shot, enemy, matched ? shot->damage : 0, matched);
        if (std::find(enemies.begin(), enemies.end(), enemy) == enemies.end())
            return false;
    }
    return true;
}

bool EnemyShotControl::matches(const Shot& shot, const Enemy& enemy) const
{
    if (hitsAny)
        return true;
    return std::any_of(shot.chords.begin(), shot.chords.end(),
                       [&](const ChordPtr& chord) { return chord && chord->name == enemy.label; });
}

void EnemyShotControl::destroyAll(int damage)
{
    const size_t count = enemyControl->enemies.size();
    for (size_t i = 0; i < count && !enemyControl->enemies.empty(); ++i)
        if (onHit)
            onHit(nullptr, enemyControl->enemies.front(), damage, true);
}

}  // namespace Zapfield
