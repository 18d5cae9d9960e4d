#include "source/game/objects/EnemyControl.h"

#include <algorithm>

#include "source/game/data/ChordTables.h"
#include "source/game/data/GameState.h"
#include "source/game/engine/GameRand.h"
#include "source/game/objects/Boss.h"

namespace Zapfield {

namespace {

constexpr int kWaveSize = 20;
constexpr int kLanes = 11;
constexpr int kSpawnX = 849;
constexpr int kEnemyHitPoints = 4;
constexpr int kMaxSpeed = 450;
constexpr int kFirstLaneChangeWave = 5;
constexpr int kBossRestX = 649;
constexpr int kBossY = 174;
constexpr int kBossSpeed = -10;

}  // namespace

EnemyControl::EnemyControl(core2D::Object2D* hero)
    : hero(hero), spawning(false), spawnTime(0), spawnDelay(0), lastLane(0), spawnFactor(1.0f), laneTime(0),
      laneDelay(gameRand() % 2000)
{
}

EnemyControl::~EnemyControl()
{
    while (!enemies.empty())
        removeAt(0);
}

void EnemyControl::startSpawning()
{
    spawning = true;
    spawnTime = 0;
    spawnDelay = 0;
}

void EnemyControl::stopSpawning() { spawning = false; }

void EnemyControl::setSpawnFactor(float factor) { spawnFactor = factor; }

void EnemyControl::onTimer(int ms)
{
    if (!GameState::getInstance().bossWave) {
        spawnStep(ms);
        laneStep(ms);
    }
    core2D::Object2D::onTimer(ms);
}

void EnemyControl::spawnStep(int ms)
{
    if (!spawning)
        return;
    GameState& gs = GameState::getInstance();
    spawnTime = int(float(ms) * gs.gameSpeed + float(spawnTime));
    if (spawnTime < spawnDelay)
        return;
    if (!spawnEnemy()) {
        if (onSpawningDone)
            onSpawningDone();
        spawning = false;
    }
    spawnDelay = int(float(gameRand() % int(2200.0f * spawnFactor)) + 1000.0f * spawnFactor);
    // The attempt that finds the wave full counts as well.
    gs.enemiesSpawned += 1;
    spawnTime = 0;
}

void EnemyControl::laneStep(int ms)
{
    const int wave = GameState::getInstance().wave;
    if (wave < kFirstLaneChangeWave)
        return;
    laneTime += ms;
    if (laneTime <= laneDelay || enemies.empty())
        return;
    Enemy* enemy = enemies[size_t(gameRand() % int(enemies.size()))];
    if (!enemy->isMoving()) {
        const int lane = enemy->getLane();
        if (lane == 0)
            enemy->moveDown();
        else if (lane == kLanes - 1)
            enemy->moveUp();
        else if (gameRand() % 2 == 0)
            enemy->moveDown();
        else
            enemy->moveUp();
    }
    laneTime = 0;
    // From wave 63 on the divisor is negative; the remainder then goes by its absolute value.
    laneDelay = gameRand() % (2500 - 40 * wave) + 500;
}

bool EnemyControl::spawnEnemy()
{
    const GameState& gs = GameState::getInstance();
    if (gs.enemiesSpawned == kWaveSize)
        return false;
    const size_t group = size_t(std::clamp(gs.wave, 0, int(waveChordsUS.size()) - 1));
    const int index = gameRand() % int(waveChordsUS[group].size());
    const ChordTable& table = gs.keyLayout == "US" ? waveChordsUS : waveChordsEU;
    Chord chord;
    chord.name = table[group][size_t(index)];
    chord.root = chordRoot(chord.name, gs.keyLayout);
    int lane = gameRand() % kLanes;
    if (lane == lastLane)
        lane = (lane + 1) % kLanes;
    lastLane = lane;
    const int speed = std::min(int(gs.wave * 4.5 + 160), kMaxSpeed);
    auto* enemy = new Enemy(chord, kSpawnX, lane, speed, kEnemyHitPoints, hero);
    adopt(enemy);
    addChild(enemy);
    enemies.push_back(enemy);
    if (onEnemySpawned)
        onEnemySpawned(enemy);
    return true;
}

void EnemyControl::spawnBoss(int hitPoints)
{
    Chord chord;
    chord.name = "C";
    chord.root = 0;
    auto* boss = new Boss(chord, kBossRestX, kBossY, kBossSpeed, hitPoints, hero);
    addChild(boss);
    adopt(boss);
    if (onSpawningDone)
        onSpawningDone();
    enemies.push_back(boss);
}

void EnemyControl::adopt(Enemy* enemy)
{
    enemy->onCollide = [this](Enemy* e) { enemyCollided(e); };
    enemy->onFire = [this](Enemy* e) { enemyFires(e); };
}

void EnemyControl::enemyCollided(Enemy* enemy)
{
    if (onEnemyCollided)
        onEnemyCollided(enemy);
    removeEnemy(enemy);
}

void EnemyControl::enemyFires(Enemy* enemy)
{
    if (onEnemyFires)
        onEnemyFires(enemy);
}

void EnemyControl::removeEnemy(Enemy* enemy)
{
    const auto found = std::find(enemies.begin(), enemies.end(), enemy);
    if (found != enemies.end())
        removeAt(size_t(found - enemies.begin()));
}

void EnemyControl::removeAt(size_t index)
{
    Enemy* enemy = enemies[index];
    removeChild(enemy);
    if (onEnemyRemoved)
        onEnemyRemoved(enemy);
    // Found again: the report may have changed the list.
    const auto found = std::find(enemies.begin(), enemies.end(), enemy);
    if (found != enemies.end())
        enemies.erase(found);
    delete enemy;
}

void EnemyControl::flashEnemy(Enemy* enemy) { enemy->flash(); }

void EnemyControl::removeAll(bool keepPoints)
{
    if (!keepPoints)
        for (Enemy* enemy : enemies)
            enemy->points = 0.0f;
    while (!enemies.empty())
        removeAt(0);
}

void EnemyControl::stopAndDeleteAll()
{
    spawning = false;
    for (Enemy* enemy : enemies) {
        removeChild(enemy);
        delete enemy;
    }
    enemies.clear();
}

}  // namespace Zapfield
