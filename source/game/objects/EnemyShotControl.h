#pragma once

// Tests the player's shots against the enemies on every tick and reports each contact, telling
// whether the shot carried the enemy's chord; also the screen-wide hit of the bombs. It owns
// neither list: the enemy control and the shot control do.

#include <functional>

#include "source/game/engine/Object2D.h"
#include "source/game/objects/EnemyControl.h"
#include "source/game/objects/ShotControl.h"

namespace Zapfield {

class EnemyShotControl : public core2D::Object2D {
public:
    EnemyShotControl(EnemyControl* enemyControl, ShotControl* shotControl);

    // The contact test, then the children.
    void onTimer(int ms) override;
    // Hits the first enemy of the list once for every enemy there was at the call, so an
    // enemy that survives is hit again.
    void destroyAll(int damage);
    void reset() { hitsAny = false; }

    // The names the play screen uses.
    void damageAll(int damage) { destroyAll(damage); }
    void prepare() { reset(); }

    // The shot (null from destroyAll), the enemy, the damage (0 when not matched), matched.
    std::function<void(Shot*, Enemy*, int, bool)> onHit;
    // Every contact counts as matched; the play screen copies its universal-shot state in.
    bool hitsAny;
    bool& uniShot = hitsAny;
    EnemyControl* enemyControl;
    ShotControl* shotControl;

private:
    // Reports the shots touching the enemy; false when a report took the enemy out of the list.
    bool testShots(Enemy* enemy);
    bool matches(const Shot& shot, const Enemy& enemy) const;
};

// Whether a shot at (x, y) with half extent h touches the box, edges included.
bool touches(const HitBox& box, float x, float y, float h);

}  // namespace Zapfield
