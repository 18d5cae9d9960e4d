#pragma once

// Fires and owns the enemies' bullets: retires those that pass the left edge and reports
// those that reach the player's ship. Each live bullet is in bullets, in firing order, and is
// also a child of the control.

#include <functional>
#include <vector>

#include "source/game/engine/Object2D.h"
#include "source/game/objects/Bullet.h"
#include "source/game/objects/Hero.h"

namespace Zapfield {

class BulletControl : public core2D::Object2D {
public:
    explicit BulletControl(Hero* hero);
    // The bullets left are deleted without a report.
    ~BulletControl() override;

    // A white bullet flying left at speed pixels per second that never expires.
    Bullet* fire(CPoint position, int speed, int size);
    // Tests the positions of the previous tick, then moves and blinks the bullets.
    void onTimer(int ms) override;
    // Every bullet reported to onBulletRemoved and deleted.
    void removeAll();
    // A bullet not in bullets is only taken out of the children.
    void remove(Bullet* bullet);
    // Every bullet deleted without a report.
    void discardAll();
    // The play screen's name for discardAll.
    void clear() override { discardAll(); }

    std::function<void(Bullet*)> onBulletRemoved;
    // Before the bullet is removed; it may clear or remove the bullets.
    std::function<void(Bullet*)> onHeroHit;
    std::vector<Bullet*> bullets;
    Hero* hero;

private:
    bool reachesHero(const Bullet& bullet) const;
    void retire(size_t index);
};

}  // namespace Zapfield
