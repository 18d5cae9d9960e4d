#include "source/game/objects/PowerUpControl.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "source/game/data/GameState.h"
#include "source/game/data/PowerUpTables.h"
#include "source/game/engine/GameRand.h"

namespace Zapfield {

namespace {

constexpr const char* kDoublePoints = "DOUBLE POINTS";
constexpr const char* kSmartBomb = "SMART BOMB";
constexpr int kMaxBombs = 3;
constexpr float kCollectX = 40.0f;
constexpr float kCollectReach = 45.0f;
constexpr float kLeftEdge = -10.0f;
constexpr int kBossReleaseX = 799;
constexpr int kBossReleaseTop = 80;
constexpr int kBossReleaseRange = 189;

}  // namespace

PowerUpControl::PowerUpControl(std::vector<core2D::Object2D*> ships)
    : carrierCount(0), carrierInterval(gameRand() % 5 + 5), spawnInterval(25000), spawnTimer(0), doublePointsGiven(0),
      ships(std::move(ships))
{
}

PowerUpControl::~PowerUpControl() { removeAll(); }

std::string PowerUpControl::pickRandomName(const std::string* names, const int* weights, int count)
{
    int total = 0;
    for (int i = 0; i < count; ++i)
        total += weights[i];
    if (total <= 0)
        return std::string();
    const int r = gameRand() % total;
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += weights[i];
        // Greater or equal: the first entry wins one value more than its weight, the last one
        // fewer.
        if (sum >= r)
            return names[i];
    }
    return names[count - 1];
}

std::string PowerUpControl::chooseCarrierName()
{
    std::string name = pickRandomName(powerUpNames, powerUpWeights, kPowerUpCount);
    if (doublePointsGiven != 0) {
        while (name == kDoublePoints)
            name = pickRandomName(powerUpNames, powerUpWeights, kPowerUpCount);
    } else if (name == kDoublePoints) {
        doublePointsGiven = 1;
    }
    return name;
}

void PowerUpControl::assignPowerUp(Enemy* enemy)
{
    ++carrierCount;
    if (carrierCount < carrierInterval)
        return;
    const bool bombsFull = GameState::getInstance().bombs == kMaxBombs;
    for (;;) {
        const std::string name = chooseCarrierName();
        enemy->powerUp = name;
        if (name == lastName || (bombsFull && name == kSmartBomb))
            continue;
        lastName = name;
        break;
    }
    carrierCount = 0;
    // Long gaps are likelier: c = k with a share of about (2k + 1) / 100.
    const double s = std::sqrt(double(gameRand()) / 32767.0);
    const int c = int(s * 10.0);
    carrierInterval = (c == 0 ? 1 : c) + 1;
}

void PowerUpControl::spawnPowerUp(std::string name, int x, int y)
{
    PowerUp* powerUp = createPowerUp(name, x, y);
    if (!powerUp)
        return;
    if (name == kDoublePoints)
        doublePointsGiven = 1;
    powerUps.push_back(powerUp);
    addChild(powerUp);
}

void PowerUpControl::removePowerUp(PowerUp* powerUp)
{
    removeChild(powerUp);
    const auto found = std::find(powerUps.begin(), powerUps.end(), powerUp);
    if (found == powerUps.end())
        return;
    powerUps.erase(found);
    delete powerUp;
}

void PowerUpControl::reset()
{
    doublePointsGiven = 0;
    lastName.clear();
}

void PowerUpControl::removeAll()
{
    for (PowerUp* powerUp : powerUps) {
        removeChild(powerUp);
        delete powerUp;
    }
    powerUps.clear();
}

void PowerUpControl::onTimer(int ms)
{
    if (collectOrLose())
        return;
    releaseForBoss(ms);
    core2D::Object2D::onTimer(ms);
}

// Only the power-up's x counts; the ships sit at the left edge.
bool PowerUpControl::collects(const core2D::Object2D& ship, const PowerUp& powerUp) const
{
    const float y = ship.position.y;
    return ship.visible && powerUp.position.x < kCollectX && powerUp.position.y - kCollectReach < y &&
           y < powerUp.position.y + kCollectReach;
}

bool PowerUpControl::collectOrLose()
{
    for (PowerUp* powerUp : powerUps) {
        for (const core2D::Object2D* ship : ships) {
            if (collects(*ship, *powerUp)) {
                std::string name = powerUp->name;
                if (onCollect)
                    onCollect(std::move(name));
                removePowerUp(powerUp);
                return true;
            }
        }
        if (powerUp->position.x < kLeftEdge) {
            removePowerUp(powerUp);
            return true;
        }
    }
    return false;
}

// The timer keeps its remainder across boss waves and games.
void PowerUpControl::releaseForBoss(int ms)
{
    if (!GameState::getInstance().bossWave)
        return;
    spawnTimer += ms;
    if (spawnTimer < spawnInterval)
        return;
    std::string name = pickRandomName(bossPowerUpNames, bossPowerUpWeights, kBossPowerUpCount);
    const int y = gameRand() % kBossReleaseRange + kBossReleaseTop;
    spawnPowerUp(std::move(name), kBossReleaseX, y);
    spawnTimer -= spawnInterval;
}

}  // namespace Zapfield
