#pragma once

// The play screen: the player's ship at the left edge steered by the pitch-bend wheel, waves of
// enemies that fall to the chord each of them is named after, a boss every fifth wave, enemy
// bullets, power-ups and the HUD. A countdown opens every wave; a note played while eight are
// held pauses the game, and a controller pushed past half way fires a smart bomb.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "source/game/engine/DelayTimer.h"
#include "source/game/engine/IScene2D.h"
#include "source/game/objects/Chord.h"
#include "source/game/objects/ExplosionControl.h"

namespace Zapfield {

class Bullet;
class BulletControl;
class ChordDetection;
class Countdown;
class Display;
class Enemy;
class EnemyControl;
class EnemyShotControl;
class Hero;
class HeroGhost;
class LazerControl;
class Points;
class PowerUpControl;
class Shot;
class ShotControl;
class ShotExplosion;
class Starfield;
class Tail;

class GameScreen : public core2D::IScene2D {
public:
    // A power-up's effect that lasts for a while.
    struct TimedEffect {
        bool active = false;
        int elapsed = 0;   // ms
        int duration = 0;  // ms
    };

    static constexpr int kMusicTrackCount = 20;
    static constexpr int kBossTrackCount = 4;
    static constexpr int64_t kPauseGuardMs = 600;
    static constexpr int kNoBeamVoice = 9999;
    // Notes held before a further note pauses the game.
    static constexpr int kPauseNoteCount = 8;

    GameScreen();
    // Frees what the first start loaded and created.
    ~GameScreen() override;

    // Objects and sounds on the first call; every call: a fresh wave behind a countdown.
    void start() override;
    // The music off and freed.
    void stop() override;
    // One frame: the wave, boss and ship-loss sequences, heat, the timed effects, the smart
    // bomb, the ship's lane, then the objects. A scene change in a step ends no frame.
    void onTimer(int ms) override;
    void draw(IDrawCallback* callback, int ms) override;
    // Pitch bend, notes and controllers, only while input is enabled.
    void midiMessage(const uint8_t* message) override;

    // The music of the wave being played: a boss track in a boss wave.
    const std::string& waveMusicPath() const;

    Starfield* starfield;
    Hero* hero;
    EnemyControl* enemyControl;
    ShotControl* shotControl;
    Display* display;
    ChordDetection* chordDetection;
    Countdown* countdown;
    EnemyShotControl* enemyShotControl;
    PowerUpControl* powerUpControl;
    Tail* tail;
    ExplosionControl explosionControl;
    ShotExplosion* shotExplosion;
    LazerControl* lazerControl;
    Points* points;
    // The two wing ships, then the ship.
    std::vector<core2D::Object2D*> ships;
    BulletControl* bulletControl;
    DelayTimer pauseGuard;
    std::array<std::string, kMusicTrackCount> musicTracks;
    std::array<std::string, kBossTrackCount> bossTracks;
    SoundHandle music;

    SoundHandle shotSound;
    SoundHandle crashSound;
    SoundHandle explosionSound;
    SoundHandle dropSound;
    SoundHandle bombSound;
    SoundHandle blockedSound;
    SoundHandle heroExplosionSound;
    SoundHandle powerShotSound;
    SoundHandle beamLoopSound;
    SoundHandle beamEndSound;
    SoundHandle bossHitSound;
    SoundHandle bulletSound;
    SoundHandle alarmSound;
    SoundHandle shieldHitSound;
    SoundHandle noBombSound;
    SoundHandle pauseSound;
    SoundHandle extraLifeSpeech;
    SoundHandle energySpeech;
    SoundHandle shieldSpeech;
    SoundHandle timeSpeech;
    SoundHandle bombSpeech;
    SoundHandle uniShotSpeech;
    SoundHandle doublePointsSpeech;
    SoundHandle lazerSpeech;
    SoundHandle multiplySpeech;
    SoundHandle smartBombSpeech;
    SoundHandle jammedSpeech;
    SoundHandle bossDefeatedSpeech;
    SoundHandle bossAlertSpeech;
    SoundHandle coolerSpeech;
    SoundHandle superSpeech;
    SoundHandle dangerSpeech;

    // The field flashes while this is below 2; each flashed frame adds 1.
    int flashFrames;
    bool started;
    bool inputEnabled;
    bool waveSpawnDone;
    bool heroDead;
    TimedEffect shield;
    TimedEffect slowDown;
    TimedEffect uniShot;
    TimedEffect doublePoints;
    TimedEffect lazer;
    TimedEffect multiply;
    TimedEffect cooler;
    TimedEffect coolBoost;
    // 0.3 to 1.
    float gameSpeed;
    float lastGameSpeed;
    int overheatElapsed;
    int phaseElapsed;
    // The wheel as data 1 + 256 x data 2: 0 to 32639, 16384 centred.
    float pitch;
    // The voice of the looping beam sound, kNoBeamVoice when none plays.
    int beamVoice;
    bool bombLatch;
    bool bombRequest;
    bool bossSpawned;
    bool bossAnnounced;
    int bossBeamHits;
    bool fireworks;
    int fireworkCount;
    int fireworkElapsed;
    int fireworkDuration;
    int bossElapsed;
    int burstElapsed;
    int burstCount;
    bool paused;
    bool bossMusicStarted;
    float heatPerChord;
    bool resourcesPending;

private:
    void loadResources();
    void createObjects();
    void addChildren();
    // Frees the held music first.
    void playWaveMusic();
    void freeMusic();
    void spawnBoss();

    // The steps of the frame update.
    void flyIn();
    void coolGun(int ms);
    void waveEndStep(int ms);
    void bossTimerStep(int ms);
    void fireworksStep(int ms);
    void shipLostStep(int ms);
    void runTimedEffects(int ms);
    void runSlowDown(int ms);
    void runMultiply();
    // The bar shows the share of the effect's time still left.
    void showBar(const TimedEffect& effect);
    void hideBar();
    void fireSmartBomb();
    // Before every switch out of the screen.
    void teardown();
    void stopBeamSound();
    void jamGun();
    void fireShot(const ChordList& chords, float offsetY);
    // A shot's or the beam's hit; a beam hit has no shot.
    void hitEnemy(Shot* shot, Enemy* enemy, float damage, bool matched);
    void destroyEnemy(Enemy* enemy);
    void hitShip();
    void loseShip();
    void play(SoundHandle sound);

    void onNoteOn(uint8_t note);
    void onController(uint8_t value);
    void pause();
    void resume();

    // The objects' handlers.
    void countdownFinished();
    void waveSpawned();
    void shipRammed(Enemy* enemy);
    void enemyDestroyed(Enemy* enemy);
    void enemySpawned(Enemy* enemy);
    void enemyFires(Enemy* enemy);
    void shotGone(Shot* shot);
    void bulletDestroyed(Bullet* bullet);
    void bulletHitsShip(Bullet* bullet);
    void shotHitsEnemy(Shot* shot, Enemy* enemy, int damage, bool matched);
    void chordsPlayed(const ChordList& chords);
    void notesReleased(bool allUp);
    void powerUpCollected(const std::string& name);
    // One of the twelve power-ups; any other name only becomes the last one collected.
    void applyPowerUp(const std::string& name);
    void beamHitsEnemy(Enemy* enemy, bool matched);
};

}  // namespace Zapfield
