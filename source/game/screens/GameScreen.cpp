#include "source/game/screens/GameScreen.h"

#include "source/game/data/GameState.h"
#include "source/game/data/Palette.h"
#include "source/game/engine/GameFont.h"
#include "source/game/engine/GameRand.h"
#include "source/game/engine/IDrawCallback.h"
#include "source/game/engine/IZapfieldHost.h"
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
#include "source/game/objects/ShotControl.h"
#include "source/game/objects/ShotExplosion.h"
#include "source/game/objects/Starfield.h"
#include "source/game/objects/Tail.h"

namespace Zapfield {

namespace {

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
constexpr int kBossEnergyPerWave = 60;
constexpr float kHeatPerChord = 0.3f;
constexpr int kFilled = 0;
constexpr int kAlignLeft = 0;

void fill(IDrawCallback* callback, const CRect& rect, int entry)
{
    callback->setFillColor(palette[entry]);
    callback->drawRect(rect, kFilled);
}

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
    if (resourcesPending)
        return;
    // The children are the objects below: they must not be deleted twice.
    Object2D::clear();
    // Enemies leave without a report: the handlers must not run on a screen being torn down.
    enemyControl->stopAndDeleteAll();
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
    for (const SoundEntry& entry : kSoundTable)
        this->*entry.member = host->loadSound(entry.path);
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
    ships.push_back(hero);

    enemyControl = new EnemyControl(hero);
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

    flashFrames = 10;
    phaseElapsed = burstCount = burstElapsed = 0;
    for (TimedEffect* effect : {&shield, &slowDown, &uniShot, &doublePoints, &lazer, &multiply, &cooler, &coolBoost})
        *effect = TimedEffect{};
    overheatElapsed = 0;
    paused = false;
    bombRequest = bombLatch = false;
    bossMusicStarted = bossSpawned = bossAnnounced = false;
    // stop has freed it, unless the screen is started again without leaving it.
    if (music)
        host->freeSound(music);
    music = nullptr;

    countdown->begin();
    chordDetection->setHoldMode(false);

    bossElapsed = 500;
    waveSpawnDone = heroDead = false;
    hero->shown = true;
    gameSpeed = lastGameSpeed = 1;
    pitch = 16384;
    beamVoice = kNoBeamVoice;
    bossBeamHits = 0;
    fireworkDuration = 2000;
    fireworks = false;
    fireworkCount = fireworkElapsed = 0;
    heatPerChord = kHeatPerChord;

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
        bossAnnounced = true;
        phaseElapsed = 0;
        spawnBoss();
    }
    hero->position.x = kFlyInX;
    started = true;
}

void GameScreen::spawnBoss()
{
    GameState& state = GameState::getInstance();
    const int energy = state.wave * kBossEnergyPerWave;
    state.bossEnergy = state.bossMaxEnergy = energy;
    enemyControl->spawnBoss(energy);
    state.bossPoints = int(enemyControl->enemies.back()->points);
    bossSpawned = true;
}

void GameScreen::stop()
{
    if (!host)
        return;
    host->playMusic(nullptr, 0);
    if (music) {
        host->freeSound(music);
        music = nullptr;
    }
}

const std::string& GameScreen::waveMusicPath() const
{
    const GameState& state = GameState::getInstance();
    if (state.bossWave)
        return bossTracks[size_t((state.wave / 5) % kBossTrackCount)];
    return musicTracks[size_t(state.wave % kMusicTrackCount)];
}

void GameScreen::playWaveMusic()
{
    if (music)
        host->freeSound(music);
    music = host->loadSound(waveMusicPath().c_str());
    host->playMusic(music, GameState::getInstance().musicVolume);
}

void GameScreen::onTimer(int ms)
{
    if (!started || paused)
        return;
    Object2D::onTimer(ms);
}

void GameScreen::draw(IDrawCallback* callback, int ms)
{
    if (!started)
        return;
    if (paused) {
        callback->setFont(gameFont, kPauseTextSize, 0);
        callback->setFontColor(palette[kPauseColor]);
        callback->drawString("PAUSE", kPauseArea, kAlignLeft);
        return;
    }
    if (flashFrames < 2) {
        fill(callback, kField, kFlashColor);
        ++flashFrames;
    }
    if (shield.active) {
        for (int i = 0; i < kShieldSquares; ++i) {
            const auto y = float(gameRand() % 349);
            fill(callback, CRect{10, y, 12, y + 2}, kShieldColor);
        }
    }
    Object2D::draw(callback, ms);
}

void GameScreen::midiMessage(const uint8_t* message)
{
    if (!inputEnabled)
        return;
    switch (message[0]) {
    case 0xE0: pitch = float(message[1] + 256 * message[2]); break;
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
    const bool pushed = float(value) / 127.0f > 0.5f;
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
        if (chordDetection->getKeyCount() < kPauseNoteCount)
            chordDetection->noteOn(note);
        else
            pause();
        return;
    }
    if (!pauseGuard.isRunning())
        resume();
}

void GameScreen::pause()
{
    pauseGuard.start();
    paused = true;
    if (!host)
        return;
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
    inputEnabled = true;
    chordDetection->reset();
    enemyControl->startSpawning();
    if (!host)
        return;
    if (music)
        stop();
    playWaveMusic();
}

void GameScreen::waveSpawned() {}

void GameScreen::shipRammed(Enemy* /*enemy*/) {}

void GameScreen::enemyDestroyed(Enemy* /*enemy*/) {}

void GameScreen::enemySpawned(Enemy* /*enemy*/) {}

void GameScreen::enemyFires(Enemy* /*enemy*/) {}

void GameScreen::shotGone(Shot* /*shot*/) {}

void GameScreen::bulletDestroyed(Bullet* /*bullet*/) {}

void GameScreen::bulletHitsShip(Bullet* /*bullet*/) {}

void GameScreen::shotHitsEnemy(Shot* /*shot*/, Enemy* /*enemy*/, int /*damage*/, bool /*matched*/) {}

void GameScreen::chordsPlayed(const ChordList& /*chords*/) {}

void GameScreen::notesReleased(bool /*allUp*/) {}

void GameScreen::powerUpCollected(const std::string& /*name*/) {}

void GameScreen::beamHitsEnemy(Enemy* /*enemy*/, bool /*matched*/) {}

}  // namespace Zapfield
