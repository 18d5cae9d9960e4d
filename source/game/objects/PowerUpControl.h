#pragma once

// The play screen's keeper of power-ups: every few enemies it names a power-up for an enemy to
// carry, releases power-ups where carriers are destroyed (and by itself every 25 s of a boss
// wave), and reports the ones the ships collect. The power-ups are its children and move
// themselves; it owns them.

#include <functional>
#include <string>
#include <vector>

#include "source/game/engine/Object2D.h"
#include "source/game/objects/Enemy.h"
#include "source/game/objects/PowerUp.h"

namespace Zapfield {

class PowerUpControl : public core2D::Object2D {
public:
    // The ships that collect; not owned, and only visible ones take part.
    explicit PowerUpControl(std::vector<core2D::Object2D*> ships);
    ~PowerUpControl() override;

    // Counts the enemy and, when its turn has come, writes a power-up name into it.
    void assignPowerUp(Enemy* enemy);
    // The kind of that table name at (x, y); an unknown name creates nothing.
    void spawnPowerUp(std::string name, int x, int y);
    // One not in powerUps is only taken out of the children.
    void removePowerUp(PowerUp* powerUp);
    // Weighted choice: a draw modulo the sum of the weights, and the first entry whose running
    // sum reaches it.
    static std::string pickRandomName(const std::string* names, const int* weights, int count);
    // A new game: DOUBLE POINTS may come again; the carrier count and boss timer carry over.
    void reset();
    void removeAll();

    // At most one power-up is collected or lost per tick, and such a tick moves nothing.
    void onTimer(int ms) override;

    // The play screen's names.
    void consider(Enemy* enemy) { assignPowerUp(enemy); }
    void release(std::string name, int x, int y) { spawnPowerUp(std::move(name), x, y); }
    void clear() override { removeAll(); }

    std::function<void(std::string)> onCollect;
    int carrierCount;
    int carrierInterval;
    int spawnInterval;
    int spawnTimer;
    int doublePointsGiven;
    std::vector<core2D::Object2D*> ships;
    std::vector<PowerUp*> powerUps;
    std::string lastName;

private:
    // True when the tick ended with a collection or loss.
    bool collectOrLose();
    void releaseForBoss(int ms);
    bool collects(const core2D::Object2D& ship, const PowerUp& powerUp) const;
    std::string chooseCarrierName();
};

}  // namespace Zapfield
