/*
 * Runs one wave, from the countdown to a won wave, a defeated boss or a lost ship. createObjects
 * builds the game objects and ties their callbacks to this screen's handlers, so hits, removals
 * and pick-ups come back here and change the shared GameState. onTimer steps the phases and timed
 * effects first and the child objects last; midiMessage steers, plays notes and asks for bombs
 * once the countdown has opened the input. Each way out calls teardown before changing the scene,
 * and start resets the wave's state while objects and sounds are kept.
 */
#include "source/game/screens/GameScreen.h"

#include <algorithm>
#include <cstdio>

#include "source/game/data/GameState.h"
#include "source/game/data/GameTexts.h"
#include "source/game/data/Palette.h"
#include "source/game/engine/GameRand.h"
#include "source/game/engine/IDrawCallback.h"
#include "source/game/engine/IZapfieldHost.h"
#include "source/game/engine/SceneControl.h"
#include "source/game/objects/BulletControl.h"
#include "source/game/objects/ChordDetection.h"
#include "source/game/objects/Countdown.h"
#include "source/game/objects/Display.h"
#include "source/game/objects/EnemyControl.h"
#include "source/game/objects/EnemyShotControl.h"
#include "source/game/objects/Hero.h"
#include "source/game/objects/HeroGhost.h"
#include "source/game/objects/LazerControl.h"
#include "source/game/objects/Points.h"
#include "source/game/objects/PowerUpControl.h"
#include "source/game/objects/Shot.h"
#include "source/game/objects/ShotControl.h"
#include "source/game/objects/ShotExplosion.h"
#include "source/game/objects/Starfield.h"
#include "source/game/objects/Tail.h"
#include "source/game/screens/ScreenDrawing.h"

namespace Zapfield {

namespace {

// Pairs a sound member with its file, so that loadResources and the destructor work through the
// same table and load and free the same set.
struct SoundEntry {
    SoundHandle GameScreen::*member;
    const char* path;
};

// In the order in which they are loaded.
constexpr SoundEntry kSoundTable[] = {
    {&GameScreen::shotSound, "audio/sounds/Lazer1.wav"},
    {&GameScreen::crashSound, "audio/sounds/Explos3.wav"},
    {&GameScreen::explosionSound, "audio/sounds/Explos1.wav"},
    {&GameScreen::dropSound, "audio/sounds/CollectEat2.wav"},
    {&GameScreen::bombSound, "audio/sounds/Explos2.wav"},
    {&GameScreen::blockedSound, "audio/sounds/Lazer2.wav"},
    {&GameScreen::heroExplosionSound, "audio/sounds/heroexplosion.wav"},
    {&GameScreen::powerShotSound, "audio/sounds/Power1.wav"},
    {&GameScreen::beamLoopSound, "audio/sounds/LazerBeamLooped.wav"},
    {&GameScreen::beamEndSound, "audio/sounds/LazerBeamEnd.wav"},
    {&GameScreen::bossHitSound, "audio/sounds/BossHit.wav"},
    {&GameScreen::bulletSound, "audio/sounds/Block.wav"},
    {&GameScreen::alarmSound, "audio/sounds/Alarm2.wav"},
    {&GameScreen::shieldHitSound, "audio/sounds/ShieldHit.wav"},
    {&GameScreen::noBombSound, "audio/sounds/NegSmart.wav"},
    {&GameScreen::pauseSound, "audio/sounds/pause.wav"},
    {&GameScreen::extraLifeSpeech, "audio/speech/Xtra Life.wav"},
    {&GameScreen::energySpeech, "audio/speech/Energy.wav"},
    {&GameScreen::shieldSpeech, "audio/speech/Shield.wav"},
    {&GameScreen::timeSpeech, "audio/speech/Time.wav"},
    {&GameScreen::bombSpeech, "audio/speech/Bomb.wav"},
    {&GameScreen::uniShotSpeech, "audio/speech/UniShot.wav"},
    {&GameScreen::doublePointsSpeech, "audio/speech/Double Points.wav"},
    {&GameScreen::lazerSpeech, "audio/speech/LazerBeam.wav"},
    {&GameScreen::multiplySpeech, "audio/speech/Multiply.wav"},
    {&GameScreen::smartBombSpeech, "audio/speech/Smartbomb.wav"},
    {&GameScreen::jammedSpeech, "audio/speech/Jammed.wav"},
    {&GameScreen::bossDefeatedSpeech, "audio/speech/Boss Defeated.wav"},
    {&GameScreen::bossAlertSpeech, "audio/speech/Boss Alert.wav"},
    {&GameScreen::coolerSpeech, "audio/speech/Cooler.wav"},
    {&GameScreen::superSpeech, "audio/speech/SuperX.wav"},
    {&GameScreen::dangerSpeech, "audio/speech/Danger.wav"},
};
// A new sound member needs a row in the table to be loaded and freed, and this count has to grow
// with it.
static_assert(sizeof(kSoundTable) / sizeof(kSoundTable[0]) == 32);

constexpr CRect kField{0, 0, 779, 349};
constexpr CRect kPauseArea{260, 135, 710, 207};
constexpr int kPauseTextSize = 72;
constexpr int kPauseColor = 15;
constexpr int kFlashColor = 12;
constexpr int kShieldColor = 14;
constexpr int kShieldSquares = 50;
constexpr int kShipX = 10;
constexpr int kFlyInX = -60;
constexpr int kWaveEnemies = 20;
// The boss's energy grows with the wave: 240 in wave 4, 540 in wave 9.
constexpr int kBossEnergyPerWave = 60;
// Chords in quick succession jam the gun on the fourth, at 1.2; with the boosted value it is the
// seventh, at 1.155.
constexpr float kHeatPerChord = 0.3f;
constexpr float kBoostedHeatPerChord = 0.165f;
// One chord's 0.3 is gone after 375 ms, a nearly full gauge after about 1250 ms.
constexpr float kCoolingPerMs = 0.0008f;
// Cooling goes on while the beam fires, so the net gain is 0.00014 per ms and a cold gun jams
// after about 7 s of steady beam.
constexpr float kBeamHeatPerMs = 0.00094f;
constexpr int kJamMs = 2600;
constexpr int kWaveEndWaitMs = 1101;
constexpr int kShipLostWaitMs = 2000;
constexpr int kBossSpawnMs = 500;
constexpr int kBossMusicMs = 2500;
constexpr int kFireworkBursts = 16;
constexpr int kFireworkPeriodMs = 200;
constexpr int kShipBursts = 4;
constexpr int kShipBurstPeriodMs = 200;
// Added once per update: the way from -60 to 10 takes 280 updates, whatever time they cover.
constexpr float kFlyInStep = 0.25f;
constexpr float kSlowestSpeed = 0.3f;
constexpr float kSpeedStep = 0.01f;
constexpr float kWingOffset = 45.8f;
constexpr int kWingHomeX = -60;
constexpr int kShotSpeed = 800;
constexpr int kBeamHitsPerSound = 30;
constexpr float kBeamDamage = 0.2f;
constexpr int kMaxLives = 5;
constexpr int kMaxEnergy = 8;
constexpr int kMaxBombs = 3;

}  // namespace

GameScreen::GameScreen()
    : starfield(nullptr), hero(nullptr), enemyControl(nullptr), shotControl(nullptr), display(nullptr),
      chordDetection(nullptr), countdown(nullptr), enemyShotControl(nullptr), powerUpControl(nullptr),
      tail(nullptr), shotExplosion(nullptr), lazerControl(nullptr), points(nullptr), bulletControl(nullptr),
      music(nullptr), shotSound(nullptr), crashSound(nullptr), explosionSound(nullptr), dropSound(nullptr),
      bombSound(nullptr), blockedSound(nullptr), heroExplosionSound(nullptr), powerShotSound(nullptr),
      beamLoopSound(nullptr), beamEndSound(nullptr), bossHitSound(nullptr), bulletSound(nullptr),
      alarmSound(nullptr), shieldHitSound(nullptr), noBombSound(nullptr), pauseSound(nullptr),
      extraLifeSpeech(nullptr), energySpeech(nullptr), shieldSpeech(nullptr), timeSpeech(nullptr),
      bombSpeech(nullptr), uniShotSpeech(nullptr), doublePointsSpeech(nullptr), lazerSpeech(nullptr),
      multiplySpeech(nullptr), smartBombSpeech(nullptr), jammedSpeech(nullptr), bossDefeatedSpeech(nullptr),
      bossAlertSpeech(nullptr), coolerSpeech(nullptr), superSpeech(nullptr), dangerSpeech(nullptr),
      flashFrames(10), started(false), inputEnabled(false), waveSpawnDone(false), heroDead(false),
      gameSpeed(1), lastGameSpeed(1), overheatElapsed(0), phaseElapsed(0), pitch(16384),
      beamVoice(kNoBeamVoice), bombLatch(false), bombRequest(false), bossSpawned(false), bossAnnounced(false),
      bossBeamHits(0), fireworks(false), fireworkCount(0), fireworkElapsed(0), fireworkDuration(2000),
      bossElapsed(500), burstElapsed(0), burstCount(0), paused(false), bossMusicStarted(false),
      heatPerChord(kHeatPerChord), resourcesPending(true)
{
    pauseGuard.setDuration(kPauseGuardMs);
}

GameScreen::~GameScreen()
{
    // Until the resources are loaded the object pointers are null, and the calls below would go
    // through them.
    if (resourcesPending)
        return;
    // The children are the objects below: they must not be deleted twice.
    Object2D::clear();
    // Enemies leave without a report: the handlers must not run on a screen being torn down.
    enemyControl->stopAndDeleteAll();
    // The objects go roughly in reverse order of creation, so those that were given enemyControl,
    // shotControl or the ships are deleted before them.
    delete bulletControl;
    delete points;
    delete lazerControl;
    delete shotExplosion;
    delete tail;
    delete powerUpControl;
    delete enemyShotControl;
    delete countdown;
    delete chordDetection;
    delete display;
    delete shotControl;
    delete enemyControl;
    // Stops before the last element: that is hero, which is deleted on its own below.
    for (size_t i = 0; i + 1 < ships.size(); ++i)
        delete ships[i];
    delete hero;
    delete starfield;
    if (host) {
        if (music)
            host->freeSound(music);
        for (const SoundEntry& entry : kSoundTable)
            host->freeSound(this->*entry.member);
    }
}

void GameScreen::loadResources()
{
    for (int i = 0; i < kMusicTrackCount; ++i)
        musicTracks[size_t(i)] = "audio/music/track" + std::to_string(i + 1) + ".wav";
    for (int i = 0; i < kBossTrackCount; ++i)
        bossTracks[size_t(i)] = "audio/music/Boss" + std::to_string(i + 1) + ".wav";
    // The pointer to member picks the field to fill, so the load order is the table's order.
    for (const SoundEntry& entry : kSoundTable)
        this->*entry.member = host->loadSound(entry.path);
    // Everything below uses the objects, so they must exist first; resourcesPending is cleared
    // last, once start and the destructor may rely on all of them.
    createObjects();
    addChildren();
    enemyControl->stopSpawning();
    chordDetection->resetAll();
    display->prepare();
    countdown->loadSounds();
    enemyShotControl->prepare();
    resourcesPending = false;
}

void GameScreen::createObjects()
{
    starfield = new Starfield(1, 900, 400);
    tail = new Tail();
    hero = new Hero();
    hero->position.x = kShipX;
    for (int i = 0; i < 2; ++i) {
        auto* wingShip = new HeroGhost();
        wingShip->position.x = kShipX;
        ships.push_back(wingShip);
    }
    // hero must stay last: addChildren, runMultiply and the destructor take ships[0] and ships[1]
    // as the wing ships. The list must also be complete before PowerUpControl receives it.
    ships.push_back(hero);

    enemyControl = new EnemyControl(hero);
    // The handlers capture this screen, so the controls must not report after it is gone.
    enemyControl->onSpawningDone = [this] { waveSpawned(); };
    enemyControl->onEnemyCollided = [this](Enemy* enemy) { shipRammed(enemy); };
    enemyControl->onEnemyRemoved = [this](Enemy* enemy) { enemyDestroyed(enemy); };
    enemyControl->onEnemySpawned = [this](Enemy* enemy) { enemySpawned(enemy); };
    enemyControl->onEnemyFires = [this](Enemy* enemy) { enemyFires(enemy); };
    shotControl = new ShotControl();
    shotControl->onShotGone = [this](Shot* shot) { shotGone(shot); };
    bulletControl = new BulletControl(hero);
    bulletControl->onBulletRemoved = [this](Bullet* bullet) { bulletDestroyed(bullet); };
    bulletControl->onHeroHit = [this](Bullet* bullet) { bulletHitsShip(bullet); };
    // Built from two other controls, which must therefore be created above it.
    enemyShotControl = new EnemyShotControl(enemyControl, shotControl);
    enemyShotControl->onHit = [this](Shot* shot, Enemy* enemy, int damage, bool matched) {
        shotHitsEnemy(shot, enemy, damage, matched);
    };
    chordDetection = new ChordDetection();
    chordDetection->onChords = [this](ChordList chords) { chordsPlayed(chords); };
    chordDetection->onRelease = [this](bool allUp) { notesReleased(allUp); };
    display = new Display();
    countdown = new Countdown();
    countdown->onFinished = [this] { countdownFinished(); };
    powerUpControl = new PowerUpControl(ships);
    powerUpControl->onCollect = [this](std::string name) { powerUpCollected(name); };
    shotExplosion = new ShotExplosion();
    lazerControl = new LazerControl(enemyControl);
    lazerControl->onHit = [this](Enemy* enemy, bool matched) { beamHitsEnemy(enemy, matched); };
    points = new Points();
}

// The order in which they are updated and drawn.
void GameScreen::addChildren()
{
    addChild(starfield);
    addChild(hero);
    addChild(ships[0]);
    addChild(ships[1]);
    addChild(enemyControl);
    addChild(shotControl);
    addChild(display);
    addChild(chordDetection);
    addChild(countdown);
    addChild(enemyShotControl);
    addChild(powerUpControl);
    addChild(tail);
    // The one child that is a member and not created with new, so the destructor has no delete for
    // it.
    addChild(&explosionControl);
    addChild(shotExplosion);
    addChild(lazerControl);
    addChild(points);
    addChild(bulletControl);
}

void GameScreen::start()
{
    if (!host)
        return;
    if (resourcesPending)
        loadResources();

    // Any value from 2 up means no flash; draw counts up to 2.
    flashFrames = 10;
    phaseElapsed = burstCount = burstElapsed = 0;
    // Includes cooler and coolBoost, which teardown leaves running.
    for (TimedEffect* effect : {&shield, &slowDown, &uniShot, &doublePoints, &lazer, &multiply, &cooler, &coolBoost})
        *effect = TimedEffect{};
    overheatElapsed = 0;
    paused = false;
    bombRequest = bombLatch = false;
    bossMusicStarted = bossSpawned = bossAnnounced = false;
    // stop has freed it, unless the screen is started again without leaving it.
    freeMusic();

    countdown->begin();
    // A wave that ended with the beam active left hold mode on, since teardown does not switch it
    // off.
    chordDetection->setHoldMode(false);

    // Equal to kBossSpawnMs, so in a restarted boss wave bossTimerStep switches to the boss music
    // 2 s later. Without a boss wave the value has no effect.
    bossElapsed = 500;
    waveSpawnDone = heroDead = false;
    hero->shown = true;
    gameSpeed = lastGameSpeed = 1;
    // The wheel's centre, 256 * 64, until the first wheel message arrives.
    pitch = 16384;
    beamVoice = kNoBeamVoice;
    bossBeamHits = 0;
    fireworkDuration = 2000;
    fireworks = false;
    fireworkCount = fireworkElapsed = 0;
    heatPerChord = kHeatPerChord;

    // The game state outlives the wave, so each per-wave value has to be reset here. Score, lives,
    // energy and bombs are left as they are.
    GameState& state = GameState::getInstance();
    state.enemiesSpawned = 0;
    state.worldSpeed = gameSpeed;
    state.powerUpActive = false;
    state.powerUpTimeLeft = 0;
    state.heat = 0;
    state.overheated = false;
    state.pointsMultiplier = 1;
    state.enemiesLeft = kWaveEnemies;

    display->reset();
    starfield->reset(10, Starfield::Area{0, 0, 779, 349}, starColorSets[size_t(state.wave) % starColorSets.size()]);
    starfield->setSpeedFactor(gameSpeed);
    powerUpControl->reset();

    // A ship lost in a boss wave restarts it with the boss at once.
    if (state.bossWave) {
        // Keeps waveEndStep from announcing the boss a second time.
        bossAnnounced = true;
        phaseElapsed = 0;
        spawnBoss();
    }
    hero->position.x = kFlyInX;
    // Set last: until then onTimer and draw return before they touch objects that may not exist
    // yet.
    started = true;
}

void GameScreen::spawnBoss()
{
    GameState& state = GameState::getInstance();
    const int energy = state.wave * kBossEnergyPerWave;
    state.bossEnergy = state.bossMaxEnergy = energy;
    enemyControl->spawnBoss(energy);
    // Relies on the boss being the last entry of the enemy list right after it was spawned.
    state.bossPoints = int(enemyControl->enemies.back()->points);
    bossSpawned = true;
}

void GameScreen::stop()
{
    if (!host)
        return;
    // Playback ends before the sound is freed, so the host is not left playing a freed one.
    host->playMusic(nullptr, 0);
    freeMusic();
}

const std::string& GameScreen::waveMusicPath() const
{
    const GameState& state = GameState::getInstance();
    // Boss waves are 4, 9, 14 and so on, so dividing by 5 counts them from 0: wave 4 takes the
    // first boss track, wave 9 the second, until the modulo starts over.
    if (state.bossWave)
        return bossTracks[size_t((state.wave / 5) % kBossTrackCount)];
    return musicTracks[size_t(state.wave % kMusicTrackCount)];
}

void GameScreen::playWaveMusic()
{
    freeMusic();
    music = host->loadSound(waveMusicPath().c_str());
    host->playMusic(music, GameState::getInstance().musicVolume);
}

void GameScreen::onTimer(int ms)
{
    if (!started || paused)
        return;
    GameState& state = GameState::getInstance();
    flyIn();
    // The boss is then the only enemy, and its current points are copied to the game state in each
    // update.
    if (state.bossWave && enemyControl->enemies.size() == 1)
        state.bossPoints = int(enemyControl->enemies[0]->points);
    coolGun(ms);
    // waveSpawnDone is needed because the field is also empty before the first enemy comes.
    // heroDead separates this wait from the lost ship's, since both count in phaseElapsed.
    if (waveSpawnDone && !heroDead && !enemyControl->hasEnemies())
        waveEndStep(ms);
    bossTimerStep(ms);
    if (fireworks)
        fireworksStep(ms);
    if (heroDead && !enemyControl->hasEnemies())
        shipLostStep(ms);
    enemyControl->setPacing(lazer.active || multiply.active || uniShot.active ? 0.75f : 1.0f);
    // Switched off in each update; runTimedEffects switches it on again while the shield runs.
    hero->setBlinking(false);
    runTimedEffects(ms);
    // The controller message only asks for the bomb, and the damage is done here, within the
    // update.
    if (bombRequest) {
        fireSmartBomb();
        bombRequest = false;
    }
    // Read after runTimedEffects, because the multiply effect may have narrowed the pitch.
    hero->setTargetFromPitchBend(unsigned(int(pitch)) & 0xFFFFu);
    enemyShotControl->uniShot = uniShot.active;
    lazerControl->setUniShot(uniShot.active);
    // The children come last, so they work with the effects, speed and steering set above.
    Object2D::onTimer(ms);
}

// Per frame, not per millisecond.
void GameScreen::flyIn()
{
    if (hero->position.x < kShipX)
        hero->position.x = std::min(hero->position.x + kFlyInStep, float(kShipX));
}

void GameScreen::coolGun(int ms)
{
    GameState& state = GameState::getInstance();
    // A jammed gun does not cool gradually: the heat stays full for 2600 ms and then drops to 0 at
    // once.
    if (!state.overheated) {
        state.heat -= float(ms) * kCoolingPerMs;
        if (state.heat <= 0)
            state.heat = 0;
        return;
    }
    overheatElapsed += ms;
    if (float(overheatElapsed) >= float(kJamMs)) {
        state.overheated = false;
        state.heat = 0;
    }
}

// The wait after the wave's last enemy: a boss is announced every fifth wave, otherwise the
// wave is won. In a boss wave the boss's end finishes the wave instead.
void GameScreen::waveEndStep(int ms)
{
    GameState& state = GameState::getInstance();
    if (phaseElapsed >= kWaveEndWaitMs) {
        if (state.wave % 5 == 4 && !bossAnnounced) {
            // Restarts the boss clock: bossTimerStep brings the boss 500 ms later and its music
            // 2500 ms later.
            bossElapsed = 0;
            play(bossAlertSpeech);
            if (host)
                host->playMusic(nullptr, 0);
            freeMusic();
            state.bossWave = true;
            bossAnnounced = true;
        } else if (!state.bossWave) {
            teardown();
            core2D::SceneControl::instance().changeScene(sceneScore);
        }
    }
    phaseElapsed += ms;
}

void GameScreen::bossTimerStep(int ms)
{
    const GameState& state = GameState::getInstance();
    if (bossElapsed >= kBossSpawnMs) {
        if (state.bossWave && !bossSpawned) {
            // The wait that led to the announcement is used up; phaseElapsed must be 0 again for
            // whichever wait follows.
            phaseElapsed = 0;
            spawnBoss();
        } else if (bossElapsed >= kBossMusicMs && state.bossWave && !bossMusicStarted) {
            if (host)
                playWaveMusic();
            bossMusicStarted = true;
        }
    }
    bossElapsed += ms;
}

void GameScreen::fireworksStep(int ms)
{
    const int elapsed = fireworkElapsed + ms;
    if (elapsed >= kFireworkPeriodMs && fireworkCount < kFireworkBursts) {
        // Keeps the remainder: 210 ms counts as one burst and 10 ms towards the next, so the pace
        // does not drift.
        fireworkElapsed = elapsed - kFireworkPeriodMs;
        ++fireworkCount;
        // For non-negative random numbers x falls in 579 to 778 and y in 174 to 261, on the right
        // side where the field ends at 779.
        const int x = gameRand() % 200 + 579;
        const int y = (gameRand() % 174 + 349) / 2;
        const int entry = 1 + gameRand() % 10;
        explosionControl.add(CPoint{float(x), float(y)}, palette[entry], 500, 1000, 400);
        play(explosionSound);
        flashFrames = 0;
        return;
    }
    fireworkElapsed = elapsed;
    // Not reached before the 16 bursts are spent, because each period ends in a burst that takes
    // the time back. With short updates that is 3.2 s of bursts and a further 2 s of waiting.
    if (elapsed >= fireworkDuration) {
        teardown();
        core2D::SceneControl::instance().changeScene(sceneScore);
        // start spawns a boss at once while this is set, so a won boss wave has to clear it.
        GameState::getInstance().bossWave = false;
    }
}

void GameScreen::shipLostStep(int ms)
{
    GameState& state = GameState::getInstance();
    if (phaseElapsed > kShipLostWaitMs) {
        state.lives -= 1;
        teardown();
        if (state.lives <= 0) {
            core2D::SceneControl::instance().changeScene(sceneGameOver);
        } else {
            core2D::SceneControl::instance().changeScene(sceneGame);
            // start does not touch the energy, so the new ship gets its own here.
            state.energy = 4;
        }
    }
    phaseElapsed += ms;
    // Four bursts, 200 ms apart, around the place where the ship was; they end well before the 2 s
    // wait does.
    if (burstElapsed >= kShipBurstPeriodMs && burstCount < kShipBursts) {
        const int dx = gameRand() % 50;
        const int dy = gameRand() % 100 - 50;
        explosionControl.add(CPoint{hero->position.x + float(dx), hero->position.y + float(dy)}, palette[1], 50,
                             2000, 100);
        ++burstCount;
        burstElapsed -= kShipBurstPeriodMs;
        // One frame of flash, where 0 would give two.
        flashFrames = 1;
    }
    burstElapsed += ms;
}

void GameScreen::showBar(const TimedEffect& effect)
{
    GameState& state = GameState::getInstance();
    // Runs from 1 down to 0: 5000 of 20000 ms used leaves 0.75. The duration is never 0 here,
    // because only effects begun by applyPowerUp are active.
    state.powerUpTimeLeft = 1.0f - float(effect.elapsed) / float(effect.duration);
    state.powerUpActive = true;
}

// Hides the bar whoever owns it; another effect still running shows it again with its next
// showBar.
void GameScreen::hideBar() { GameState::getInstance().powerUpActive = false; }

// In this order: when several run, the last one writes the bar.
void GameScreen::runTimedEffects(int ms)
{
    GameState& state = GameState::getInstance();
    if (shield.active) {
        shield.elapsed += ms;
        showBar(shield);
        hero->setBlinking(true);
        if (shield.elapsed >= shield.duration) {
            shield.active = false;
            hideBar();
        }
    }
    if (doublePoints.active) {
        doublePoints.elapsed += ms;
        showBar(doublePoints);
        // Written in each update while the effect runs and put back to 1 in the update that ends
        // it. teardown ends the effect without that step, so start resets the multiplier too.
        state.pointsMultiplier = 2;
        if (doublePoints.elapsed >= doublePoints.duration) {
            doublePoints.active = false;
            hideBar();
            state.pointsMultiplier = 1;
        }
    }
    // The boost works beside the visible effects and leaves the bar alone.
    if (coolBoost.active) {
        coolBoost.elapsed += ms;
        heatPerChord = kBoostedHeatPerChord;
        if (coolBoost.elapsed >= coolBoost.duration) {
            coolBoost.active = false;
            heatPerChord = kHeatPerChord;
        }
    }
    if (lazer.active) {
        lazer.elapsed += ms;
        showBar(lazer);
        // The beam heats only while it fires, and not at all under the cooler.
        if (lazerControl->firing() && !cooler.active) {
            state.heat += float(ms) * kBeamHeatPerMs;
            if (state.heat >= 1) {
                // The beam must be stopped here: chordsPlayed refuses new chords on a jammed gun
                // but does not end a beam already firing.
                stopBeamSound();
                lazerControl->stop();
                jamGun();
            }
        }
        if (lazer.elapsed >= lazer.duration) {
            // Hold mode belongs to the beam, so the two are switched off together.
            chordDetection->setHoldMode(false);
            lazer.active = false;
            stopBeamSound();
            lazerControl->stop();
            hideBar();
        }
    }
    runSlowDown(ms);
    if (uniShot.active) {
        uniShot.elapsed += ms;
        showBar(uniShot);
        if (uniShot.elapsed >= uniShot.duration) {
            uniShot.active = false;
            hideBar();
        }
    }
    if (multiply.active) {
        multiply.elapsed += ms;
        showBar(multiply);
    }
    // Called with the effect off as well, because the wing ships still have to fly out.
    runMultiply();
    if (multiply.active && multiply.elapsed >= multiply.duration) {
        multiply.active = false;
        hideBar();
    }
    if (cooler.active) {
        cooler.elapsed += ms;
        showBar(cooler);
        if (cooler.elapsed >= cooler.duration) {
            cooler.active = false;
            hideBar();
        }
    }
}

// The world slows by a step per frame down to just below 0.3 and speeds up again afterwards.
void GameScreen::runSlowDown(int ms)
{
    if (slowDown.active) {
        // From full speed the slowdown takes about 70 updates. The test comes before the step,
        // which is why the speed can end slightly under the limit.
        if (gameSpeed > kSlowestSpeed)
            gameSpeed -= kSpeedStep;
        showBar(slowDown);
        slowDown.elapsed += ms;
        if (slowDown.elapsed >= slowDown.duration) {
            slowDown.active = false;
            hideBar();
        }
    } else {
        gameSpeed = std::min(gameSpeed + kSpeedStep, 1.0f);
    }
    // The rest of the game is told only on a change; at steady full speed nothing is sent.
    if (gameSpeed != lastGameSpeed) {
        GameState::getInstance().worldSpeed = gameSpeed;
        starfield->setSpeedFactor(gameSpeed);
        lastGameSpeed = gameSpeed;
    }
}

// The wing ships follow the ship while the effect runs and fly back out of view afterwards.
void GameScreen::runMultiply()
{
    core2D::Object2D* first = ships[0];
    core2D::Object2D* second = ships[1];
    if (multiply.active) {
        // Writes back to pitch itself, so the limited value stays until the next wheel message,
        // even if the effect ends first.
        pitch = std::clamp(pitch, float(multiplySteerMin), float(multiplySteerMax));
        first->position.y = hero->position.y + kWingOffset;
        second->position.y = hero->position.y - kWingOffset;
        for (core2D::Object2D* wingShip : {first, second}) {
            // One unit per update, so from the home position at -60 the wings need 70 updates to
            // draw level with the ship.
            if (wingShip->position.x < hero->position.x)
                wingShip->position.x += 1;
            wingShip->visible = true;
        }
        return;
    }
    // Looking at the first wing is enough, since both start at the same x and move in equal steps.
    const bool out = first->position.x <= kWingHomeX;
    for (core2D::Object2D* wingShip : {first, second}) {
        if (!out)
            wingShip->position.x -= 1;
        wingShip->visible = !out;
    }
}

void GameScreen::fireSmartBomb()
{
    // The damage grows with the wave: 30 in wave 0, 90 in wave 4.
    enemyShotControl->damageAll(GameState::getInstance().wave * 15 + 30);
    bulletControl->removeAll();
    flashFrames = 0;
    play(bombSound);
    play(bombSpeech);
}

void GameScreen::teardown()
{
    enemyControl->removeAll();
    chordDetection->clearNotes();
    shotControl->clearShots();
    powerUpControl->clear();
    tail->clear();
    shotExplosion->clear();
    stopBeamSound();
    lazerControl->stop();
    points->clear();
    bulletControl->clear();
    explosionControl.clear();
    // Stays closed until the next countdown has finished, so notes played between scenes reach
    // nothing.
    inputEnabled = false;
    // The cooler and its boost run on until the next start.
    for (TimedEffect* effect : {&multiply, &lazer, &slowDown, &shield, &doublePoints, &uniShot})
        effect->active = false;
    if (host)
        host->playMusic(nullptr, 0);
    freeMusic();
}

void GameScreen::stopBeamSound()
{
    // Several ends of the beam call this, some twice in a row. The check makes the end sound play
    // once per beam, and the reset below lets chordsPlayed start a new loop.
    if (beamVoice == kNoBeamVoice)
        return;
    if (host)
        host->stopVoice(beamVoice);
    play(beamEndSound);
    beamVoice = kNoBeamVoice;
}

void GameScreen::play(SoundHandle sound)
{
    if (host)
        host->playSound(sound, GameState::getInstance().soundVolume);
}

void GameScreen::draw(IDrawCallback* callback, int ms)
{
    if (!started)
        return;
    // Only the word is drawn, and onTimer returns too, so the world and all effect times stand
    // still.
    if (paused) {
        drawText(callback, "PAUSE", kPauseArea, kPauseTextSize, kPauseColor);
        return;
    }
    // Setting flashFrames to 0 gives two flashing frames, setting it to 1 gives one.
    if (flashFrames < 2) {
        fillRect(callback, kField, kFlashColor);
        ++flashFrames;
    }
    if (shield.active) {
        for (int i = 0; i < kShieldSquares; ++i) {
            // New random places in each frame make a flickering strip at the ship's column over
            // the height of the field.
            const auto y = float(gameRand() % 349);
            fillRect(callback, CRect{10, y, 12, y + 2}, kShieldColor);
        }
    }
    Object2D::draw(callback, ms);
}

void GameScreen::midiMessage(const uint8_t* message)
{
    // Closed during the countdown and after the ship is lost.
    if (!inputEnabled)
        return;
    switch (message[0]) {
    case 0xE0: pitch = float(message[1] + 256 * message[2]); break;
    // Passed on while paused too, so keys let go during a pause do not stay counted as held.
    case 0x80: chordDetection->noteOff(message[1]); break;
    case 0xB0:
        if (!paused)
            onController(message[2]);
        break;
    case 0x90: onNoteOn(message[1]); break;
    default: break;
    }
}

void GameScreen::onController(uint8_t value)
{
    // The limit lies between 63, about 0.496, and 64, about 0.504.
    const bool pushed = float(value) / 127.0f > 0.5f;
    // The latch allows one bomb per push: a controller sends many values on its way, and it must
    // fall to 63 or less before the next bomb.
    if (pushed && !bombLatch) {
        GameState& state = GameState::getInstance();
        if (state.bombs > 0) {
            --state.bombs;
            bombRequest = true;
        } else if (host) {
            host->playSound(noBombSound, state.soundVolume);
        }
        bombLatch = true;
    } else if (!pushed && bombLatch) {
        bombLatch = false;
    }
}

void GameScreen::onNoteOn(uint8_t note)
{
    if (!paused) {
        // With kPauseNoteCount keys already held, one more note pauses the game and is not passed
        // on as part of a chord.
        if (chordDetection->getKeyCount() < kPauseNoteCount)
            chordDetection->noteOn(note);
        else
            pause();
        return;
    }
    // The guard time keeps the remaining notes of the same handful from ending the pause they have
    // just started.
    if (!pauseGuard.isRunning())
        resume();
}

void GameScreen::pause()
{
    pauseGuard.start();
    paused = true;
    if (!host)
        return;
    // The sound itself is kept; resume goes through playWaveMusic, which frees it and loads the
    // track again.
    host->playMusic(nullptr, 0);
    host->playSound(pauseSound, GameState::getInstance().soundVolume);
}

void GameScreen::resume()
{
    paused = false;
    if (!host)
        return;
    playWaveMusic();
    host->playSound(pauseSound, GameState::getInstance().soundVolume);
}

void GameScreen::countdownFinished()
{
    countdown->stop();
    // Input opens and enemies start here and not in start, so neither happens during the
    // countdown.
    inputEnabled = true;
    chordDetection->reset();
    enemyControl->startSpawning();
    if (!host)
        return;
    if (music)
        stop();
    playWaveMusic();
}

void GameScreen::freeMusic()
{
    if (music && host)
        host->freeSound(music);
    // Cleared so that a second call does nothing: teardown and the stop that follows both come
    // through here.
    music = nullptr;
}

void GameScreen::waveSpawned() { waveSpawnDone = true; }

void GameScreen::jamGun()
{
    GameState& state = GameState::getInstance();
    state.overheated = true;
    // Held at exactly full for the whole jam, also when a chord had pushed it to 1.2. coolGun
    // measures the jam from overheatElapsed.
    state.heat = 1;
    overheatElapsed = 0;
    play(jammedSpeech);
}

void GameScreen::chordsPlayed(const ChordList& chords)
{
    GameState& state = GameState::getInstance();
    // A jammed gun ignores chords until coolGun or a cooling power-up clears it.
    if (chords.empty() || state.overheated)
        return;
    // The beam is heated by time in runTimedEffects and not per chord; the cooler stops both kinds
    // of heating.
    if (!lazer.active && !cooler.active) {
        state.heat += heatPerChord;
        // The chord that jams the gun still fires.
        if (state.heat >= 1)
            jamGun();
    }
    display->showChords(chords);
    if (lazer.active) {
        lazerControl->fire(ships, chords);
        // The loop starts with the first chord of a beam; further chords while it sounds change
        // the beam but not the voice.
        if (beamVoice == kNoBeamVoice && host)
            beamVoice = host->playSound(beamLoopSound, state.soundVolume);
        return;
    }
    play(uniShot.active ? powerShotSound : shotSound);
    fireShot(chords, 0);
    if (multiply.active) {
        // The same offsets as the wing ships, so these shots leave at their height, though at the
        // ship's own x.
        fireShot(chords, -kWingOffset);
        fireShot(chords, kWingOffset);
    }
}

void GameScreen::fireShot(const ChordList& chords, float offsetY)
{
    const CPoint at = hero->position;
    Shot* shot = shotControl->fire(int(at.x + 40), int(at.y - 2 + offsetY), kShotSpeed, chords, uniShot.active);
    // When no shot comes back there is nothing to give a tail.
    if (shot)
        tail->attach(shot);
}

void GameScreen::notesReleased(bool allUp)
{
    // The beam lasts while at least one key is held.
    if (!allUp)
        return;
    stopBeamSound();
    lazerControl->stop();
}

void GameScreen::shotHitsEnemy(Shot* shot, Enemy* enemy, int damage, bool matched)
{
    hitEnemy(shot, enemy, float(damage), matched);
}

// A null shot marks the beam for hitEnemy: there is nothing to remove, and no sparks come from a
// shot's place.
void GameScreen::beamHitsEnemy(Enemy* enemy, bool matched) { hitEnemy(nullptr, enemy, kBeamDamage, matched); }

// The common path for shots and beam: a chord that does not match costs the enemy nothing, a
// matching one takes hit points, and at 0 or below the enemy is destroyed.
void GameScreen::hitEnemy(Shot* shot, Enemy* enemy, float damage, bool matched)
{
    if (!matched) {
        if (shot) {
            // The explosion takes what it needs from the shot before the shot is removed.
            shotExplosion->add(shot);
            shotControl->removeShot(shot);
        }
        enemyControl->markBlocked(enemy);
        // Silent under the beam, which can hit in rapid succession and would repeat the sound each
        // time.
        if (!lazer.active)
            play(blockedSound);
        return;
    }
    // The shot goes before the hit counts; its place and colour stay for the boss's sparks.
    const bool byShot = shot != nullptr;
    const CPoint shotAt = byShot ? shot->position : CPoint{};
    const CColor shotColor = byShot ? shot->color : CColor{};
    if (byShot)
        shotControl->removeShot(shot);
    GameState& state = GameState::getInstance();
    if (state.bossWave) {
        // A boss still flying in takes no damage.
        if (state.bossArrived) {
            if (lazer.active) {
                // Beam hits are too frequent for a sound each: the 31st hit is the first to sound
                // and flash, and after it every 30th.
                if (bossBeamHits >= kBeamHitsPerSound) {
                    play(bossHitSound);
                    flashFrames = 0;
                    bossBeamHits -= kBeamHitsPerSound;
                }
                bossBeamHits += 1;
            } else {
                play(bossHitSound);
                flashFrames = 0;
                if (byShot)
                    explosionControl.add(shotAt, shotColor, 30, 400, 300);
            }
            enemy->hitPoints -= damage;
            // Cut to a whole number, so the gauge can read 0 while a fraction such as 0.4 still
            // keeps the boss alive.
            state.bossEnergy = int(enemy->hitPoints);
        }
    } else {
        enemy->hitPoints -= damage;
    }
    if (enemy->hitPoints > 0)
        return;
    destroyEnemy(enemy);
}

void GameScreen::destroyEnemy(Enemy* enemy)
{
    if (!enemy->powerUp.empty()) {
        // The power-up is released at the enemy's position before kill, after which the enemy may
        // no longer exist.
        powerUpControl->release(enemy->powerUp, int(enemy->position.x), int(enemy->position.y));
        play(dropSound);
    }
    play(explosionSound);
    if (GameState::getInstance().bossWave) {
        if (host)
            host->playMusic(nullptr, 0);
        // From here fireworksStep ends the wave. bossWave stays set until then, so waveEndStep
        // does not take the empty field for an ordinary win.
        fireworks = true;
        slowDown.active = false;
        play(bossDefeatedSpeech);
    }
    enemyControl->kill(enemy);
}

void GameScreen::enemyDestroyed(Enemy* enemy)
{
    GameState& state = GameState::getInstance();
    explosionControl.add(enemy->position, enemy->color, 100, 800, 500);
    state.enemiesLeft -= 1;
    // A boss that follows the twenty enemies can take the count below 0, hence the test for 0 or
    // less.
    if (state.enemiesLeft <= 0) {
        // Each bullet's place and colour are used for its burst before the list is cleared.
        for (Bullet* bullet : bulletControl->bullets)
            explosionControl.add(bullet->position, bullet->color, 30, 200, 200);
        bulletControl->clear();
        tail->clear();
    }
    // Cut to a whole number once, so the score and the shown points agree.
    const int gained = int(enemy->points * state.pointsMultiplier);
    state.score += gained;
    // Long enough for any 32-bit number: at most 11 characters and the closing zero.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", gained);
    points->add(text, CPoint{enemy->position.x - 20, enemy->position.y - 10}, 1000);
}

// The last three enemies of a wave carry nothing, unless a boss ends the wave.
void GameScreen::enemySpawned(Enemy* enemy)
{
    const GameState& state = GameState::getInstance();
    if (state.enemiesSpawned <= 16 || state.wave % 5 == 4)
        powerUpControl->consider(enemy);
}

void GameScreen::enemyFires(Enemy* enemy)
{
    // The second value rises by 20 per wave, from 400 in wave 0 to 480 in wave 4.
    Bullet* bullet = bulletControl->fire(enemy->position, GameState::getInstance().wave * 20 + 400, 20);
    tail->attach(bullet);
    play(bulletSound);
}

// The tail must let go of a shot that is gone, or it would keep following it; the bullet handlers
// do the same.
void GameScreen::shotGone(Shot* shot) { tail->detach(shot); }

void GameScreen::bulletDestroyed(Bullet* bullet)
{
    explosionControl.add(bullet->position, bullet->color, 50, 500, 30);
    tail->detach(bullet);
}

void GameScreen::bulletHitsShip(Bullet* bullet)
{
    explosionControl.add(bullet->position, palette[8], 30, 500, 300);
    explosionControl.add(bullet->position, palette[7], 30, 500, 300);
    tail->detach(bullet);
    play(shieldHitSound);
    hitShip();
}

void GameScreen::shipRammed(Enemy* enemy)
{
    // A null enemy selects the shield sound; the ship is hit either way.
    play(enemy ? crashSound : shieldHitSound);
    hitShip();
}

void GameScreen::hitShip()
{
    // The callers' sounds and bursts still happen under the shield, but no energy is lost.
    if (shield.active)
        return;
    GameState& state = GameState::getInstance();
    flashFrames = 0;
    display->showHit();
    state.energy -= 1;
    // At the last point of energy the warning speech and the alarm below both play.
    if (state.energy == 1)
        play(dangerSpeech);
    if (state.energy > 0) {
        play(alarmSound);
        return;
    }
    loseShip();
}

void GameScreen::loseShip()
{
    explosionControl.add(hero->position, palette[1], 50, 2000, 100);
    // Set before the enemies go, so that the empty field counts as a lost ship and not as a won
    // wave. shipLostStep takes over from here.
    heroDead = true;
    inputEnabled = false;
    // Every enemy goes through the destroyed handler, worth nothing.
    enemyControl->destroyAll(false);
    hero->shown = false;
    enemyControl->removeAll();
    stopBeamSound();
    lazerControl->stop();
    if (host)
        host->playMusic(nullptr, 0);
    play(heroExplosionSound);
}

void GameScreen::powerUpCollected(const std::string& name)
{
    GameState::getInstance().powerUpName = name;
    applyPowerUp(name);
    flashFrames = 0;
}

void GameScreen::applyPowerUp(const std::string& name)
{
    GameState& state = GameState::getInstance();
    // Begins from 0 and does not add up: a second shield after 5 s runs 20 s from then, not 35.
    const auto begin = [](TimedEffect& effect, int duration) { effect = TimedEffect{true, 0, duration}; };
    const auto cool = [&] {
        state.heat = 0;
        state.overheated = false;
    };
    if (name == "EXTRA LIVE") {
        // With five lives already, only the speech is heard. Energy and bombs are capped in the
        // same way below.
        if (state.lives < kMaxLives)
            state.lives += 1;
        play(extraLifeSpeech);
    } else if (name == "SHIELD") {
        begin(shield, 20000);
        state.powerUpTimeLeft = 1;
        play(shieldSpeech);
    } else if (name == "SLOW DOWN") {
        begin(slowDown, 14000);
        state.powerUpTimeLeft = 1;
        play(timeSpeech);
    } else if (name == "BOMB") {
        // Works at once with the smart bomb's damage, without using a stored bomb.
        // powerUpCollected adds the flash.
        enemyShotControl->damageAll(state.wave * 15 + 30);
        bulletControl->removeAll();
        play(bombSound);
        play(bombSpeech);
    } else if (name == "UNI SHOT") {
        begin(uniShot, 10000);
        state.powerUpTimeLeft = 1;
        play(uniShotSpeech);
    } else if (name == "ENERGY") {
        if (state.energy < kMaxEnergy)
            state.energy += 1;
        play(energySpeech);
    } else if (name == "DOUBLE POINTS") {
        begin(doublePoints, 10000);
        play(doublePointsSpeech);
    } else if (name == "LAZER BEAM") {
        begin(lazer, 13000);
        // Beam and hold mode belong together; runTimedEffects switches both off when the time is
        // over.
        chordDetection->setHoldMode(true);
        play(lazerSpeech);
    } else if (name == "SMART BOMB") {
        if (state.bombs < kMaxBombs)
            state.bombs += 1;
        play(smartBombSpeech);
    } else if (name == "MULTIPLY") {
        begin(multiply, 13000);
        play(multiplySpeech);
    } else if (name == "SUPER POWER") {
        cool();
        // Each effect gets 10 s whatever was left of it, so a shield with 15 s to go is shortened.
        for (TimedEffect* effect : {&multiply, &uniShot, &shield, &coolBoost})
            begin(*effect, 10000);
        state.powerUpTimeLeft = 1;
        play(superSpeech);
    } else if (name == "COOLER") {
        // Frees a jammed gun at once, before the cooler keeps new heat away for 13 s.
        cool();
        begin(cooler, 13000);
        state.powerUpTimeLeft = 1;
        play(coolerSpeech);
    }
}

}  // namespace Zapfield
