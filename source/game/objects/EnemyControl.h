#pragma once

// The play screen's enemy manager: spawns a wave's enemies one by one at random intervals, each
// with a chord name of the wave's group and in a lane other than the last one's; makes random
// enemies change lane from the sixth wave on; spawns the boss of a boss wave; and removes the
// enemies, telling the play screen through its callbacks. It owns every enemy in enemies, and
// each of them is also its child.

#include <functional>
#include <vector>

#include "source/game/engine/Object2D.h"
#include "source/game/objects/Enemy.h"

namespace Zapfield {

class EnemyControl : public core2D::Object2D {
public:
    explicit EnemyControl(core2D::Object2D* hero);
    // Each enemy left is reported to onEnemyRemoved before it is deleted.
    ~EnemyControl() override;

    // The first enemy comes at the next update.
    void startSpawning();
    void stopSpawning();
    // Scales the spawn delays; below 1 enemies come more often.
    void setSpawnFactor(float factor);
    // False, and nothing spawned, once the wave has had its 20.
    bool spawnEnemy();
    // The boss gets its chords from the boss tables; enemiesSpawned stays.
    void spawnBoss(int hitPoints);
    // An enemy not in enemies is left alone and not reported.
    void removeEnemy(Enemy* enemy);
    void flashEnemy(Enemy* enemy);
    // Every enemy reported and deleted, with 0 points unless keepPoints.
    void removeAll(bool keepPoints);
    // Spawning off and every enemy deleted without a report.
    void stopAndDeleteAll();
    bool hasEnemies() const { return !enemies.empty(); }

    // The names the play screen uses.
    void setPacing(float factor) { setSpawnFactor(factor); }
    void markBlocked(Enemy* enemy) { flashEnemy(enemy); }
    void kill(Enemy* enemy) { removeEnemy(enemy); }
    void destroyAll(bool withPoints) { removeAll(withPoints); }
    void removeAll() { stopAndDeleteAll(); }

    // Spawning and lane changes, then the enemies; a boss wave only updates the enemies.
    void onTimer(int ms) override;

    std::function<void()> onSpawningDone;
    // An enemy that touched the ship or passed the left edge, just before it is removed.
    std::function<void(Enemy*)> onEnemyCollided;
    // Every enemy that leaves enemies through a removal, just before it is deleted.
    std::function<void(Enemy*)> onEnemyRemoved;
    std::function<void(Enemy*)> onEnemySpawned;
    std::function<void(Enemy*)> onEnemyFires;
    std::vector<Enemy*> enemies;
    core2D::Object2D* hero;
    bool spawning;
    int spawnTime;
    int spawnDelay;
    int lastLane;
    float spawnFactor;
    int laneTime;
    int laneDelay;

private:
    void spawnStep(int ms);
    void laneStep(int ms);
    void adopt(Enemy* enemy);
    void enemyCollided(Enemy* enemy);
    void enemyFires(Enemy* enemy);
    // Takes the enemy at index out of the children and the list, reports it and deletes it.
    void removeAt(size_t index);
};

}  // namespace Zapfield
