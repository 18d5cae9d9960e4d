// The play screen at play, in fixed-length frames: the wave's end and the boss sequence with its
// fireworks, the ship's loss, gun heat, the timed effects, and the handlers the objects call for
// firing, hits, kills, score and power-ups.
#include "source/game/screens/GameScreen.h"

#include <gtest/gtest.h>

#include <memory>

#include "GameScreenFixture.h"
#include "source/game/objects/Enemy.h"
#include "source/game/objects/Shot.h"

namespace gamescreentest {

using Zapfield::CPoint;
using Zapfield::Enemy;
using Zapfield::GameScreen;
using Zapfield::GameState;

// A list with a single chord. Only its name and note count are filled in; the other fields keep
// their defaults.
Zapfield::ChordList chordNamed(const std::string& name)
{
    auto chord = std::make_shared<Zapfield::Chord>();
    chord->name = name;
    chord->noteCount = 3;
    return {chord};
}

// Tests work in two ways: whole frames through tick, or direct calls of the handlers that the
// screen's objects hold, such as onHit, onChords and onCollect. The direct calls need no real
// collision or played notes, and no game time passes between them, so heat does not cool and
// particles do not age.
class GameScreenPlayTest : public GameScreenTest {
protected:
    // The countdown over and the ship flown in, with no enemy coming unless the test spawns it.
    void startPlaying()
    {
        finishCountdown();
        screen->hero->position.x = 10;
        screen->enemyControl->stopSpawning();
        // Cleared last, so that countOf counts from the start of play and leaves out the sounds
        // loaded and played before it.
        host.log.clear();
    }
    // The number of frames matters as much as their total time, because several limits are checked
    // once per frame against the time gathered before it.
    void frames(int count, int ms)
    {
        for (int i = 0; i < count; ++i)
            tick(ms);
    }
    Enemy* spawnEnemy()
    {
        EXPECT_TRUE(screen->enemyControl->spawnEnemy());
        // A new enemy is appended, so the last one is the one just spawned. The list keeps it, and
        // a test must not use the pointer after the enemy is killed or removed.
        return screen->enemyControl->enemies.back();
    }
    Enemy* spawnBoss(int energy)
    {
        screen->enemyControl->spawnBoss(energy);
        return screen->enemyControl->enemies.back();
    }
    // A bullet that reaches the ship at the next frame.
    void bulletAtShip() { screen->bulletControl->fire(screen->hero->position, 0, 20); }
    // Stands in for a collision. The shot may be null, which gives a kill without a shot to
    // remove, and matched says whether the chord was the enemy's.
    void hit(Zapfield::Shot* shot, Enemy* enemy, int damage, bool matched)
    {
        screen->enemyShotControl->onHit(shot, enemy, damage, matched);
    }
    Zapfield::Shot* shotAt(const Enemy& enemy)
    {
        // Fired at the enemy's own position. The coordinates are cut to whole pixels, as fire is
        // given integers here.
        return screen->shotControl->fire(int(enemy.position.x), int(enemy.position.y), 0, chordNamed("C"), false);
    }
    void chords(const std::string& name) { screen->chordDetection->onChords(chordNamed(name)); }
    void collect(const std::string& name) { screen->powerUpControl->onCollect(name); }
    bool playing() const { return scenes.currentScene == screen; }
};

TEST_F(GameScreenPlayTest, AClearedWaveGivesTheScoreScreenOnThe13thFrameOf100Ms)
{
    startPlaying();
    // Spawning is stopped and no enemy is there, so setting this flag by hand is enough to make
    // the wave count as cleared.
    screen->waveSpawnDone = true;
    screen->phaseElapsed = 0;
    // A frame checks the time before adding its own: frame n sees (n - 1) * 100. The 12th sees
    // 1100 and stays, the 13th sees 1200 and switches.
    frames(12, 100);
    EXPECT_TRUE(playing());
    EXPECT_EQ(screen->phaseElapsed, 1200) << "the 12th frame checked 1100";
    tick(100);
    EXPECT_EQ(scenes.currentScene, score);
    EXPECT_EQ(score->starts, 1);
    EXPECT_FALSE(screen->inputEnabled) << "the teardown ran";
    EXPECT_EQ(countOf("playMusic (null) 0"), 2) << "the teardown's, then stop's";
    EXPECT_EQ(countOf("freeSound audio/music/track1.wav"), 1);
}

TEST_F(GameScreenPlayTest, EveryFifthWaveEndsWithItsBossAndItsTrack)
{
    // Waves count from 0, so wave 4 is the fifth. The four boss tracks repeat: the rows fit (wave
    // / 5) % 4 + 1, which gives 1 for wave 4, 4 for wave 19 and 1 again for wave 24.
    struct Row {
        int wave;
        const char* music;
    };
    GameState& game = GameState::getInstance();
    for (const Row& row : {Row{4, "audio/music/Boss1.wav"}, Row{9, "audio/music/Boss2.wav"},
                           Row{14, "audio/music/Boss3.wav"}, Row{19, "audio/music/Boss4.wav"},
                           Row{24, "audio/music/Boss1.wav"}}) {
        SCOPED_TRACE(row.wave);
        game.wave = row.wave;
        // The row before left this set. With it still on, the restart would begin in the boss
        // fight and there would be no announcement to test.
        game.bossWave = false;
        restart();
        startPlaying();
        screen->waveSpawnDone = true;
        // The same 13 frames that end an ordinary wave here lead to the announcement, and the play
        // screen stays.
        frames(13, 100);
        ASSERT_TRUE(game.bossWave) << "announced";
        EXPECT_EQ(countOf("playSound audio/speech/Boss Alert.wav 1"), 1);
        // The wave's own music is released as the last step of the announcement. The 20 tracks
        // repeat too: wave 19 has track20 and wave 24 has track5 again.
        EXPECT_EQ(host.log.back(), "freeSound audio/music/track" + std::to_string(row.wave % 20 + 1) + ".wav");
        frames(4, 100);
        EXPECT_TRUE(screen->enemyControl->enemies.empty()) << "400 ms after the announcement";
        tick(100);
        ASSERT_EQ(screen->enemyControl->enemies.size(), 1u) << "500 ms after it";
        // The boss gets 60 hit points per wave number, 240 at wave 4. The game state holds the
        // same amount as an integer.
        EXPECT_FLOAT_EQ(screen->enemyControl->enemies[0]->hitPoints, float(row.wave * 60));
        EXPECT_EQ(game.bossEnergy, row.wave * 60);
        // Time still counts from the announcement: 500 ms so far and 19 frames of 100 make 2400.
        // The boss music starts one frame later.
        frames(19, 100);
        EXPECT_EQ(countOf(std::string("loadSound ") + row.music), 0) << "2400 ms after it";
        tick(100);
        EXPECT_EQ(countOf(std::string("loadSound ") + row.music), 1) << "2500 ms after it";
        EXPECT_EQ(countOf(std::string("playMusic ") + row.music + " 1"), 1);
        tick(100);
        EXPECT_EQ(countOf(std::string("loadSound ") + row.music), 1) << "once";
    }
}

TEST_F(GameScreenPlayTest, ADestroyedBossEndsIn16BurstsAndTheScoreScreen)
{
    GameState& game = GameState::getInstance();
    game.wave = 4;
    // Set before the restart, so the screen starts in the boss fight and the boss is there once
    // the countdown is over.
    game.bossWave = true;
    restart();
    startPlaying();
    ASSERT_EQ(screen->enemyControl->enemies.size(), 1u);
    // A boss still flying in takes no damage, so without this the 1000 points below would do
    // nothing.
    game.bossArrived = true;
    screen->enemyShotControl->damageAll(1000);
    EXPECT_TRUE(screen->fireworks);
    EXPECT_TRUE(screen->enemyControl->enemies.empty());
    EXPECT_EQ(countOf("playSound audio/speech/Boss Defeated.wav 1"), 1);

    std::vector<int> burstFrames;
    for (int frame = 1; frame <= 52 && playing(); ++frame) {
        // Cleared in each frame, so a count of 0 or 1 tells whether this very frame had a burst.
        host.log.clear();
        // The first three draws of a frame are the burst's x, y and colour.
        const std::vector<int> extremes = frame == 2 ? std::vector<int>{0, 0, 0} : std::vector<int>{199, 173, 9};
        // A draw is added to 579 for x and to 1 for the palette entry: 0 gives 579 and entry 1,
        // while 199 gives 778 and 9 gives entry 10. After the three scripted draws the generator
        // goes on from its load state, so the sparks fly the same way in every run.
        gametest::ScriptedGameRand draws(extremes);
        tick(100);
        if (countOf("playSound audio/sounds/Explos1.wav 1") == 0)
            continue;
        burstFrames.push_back(frame);
        // This has to stop the test, because the loop below starts at size() - 500, which would
        // wrap to a huge index with fewer particles.
        ASSERT_GE(screen->explosionControl.particles.size(), 500u) << frame;
        EXPECT_EQ(screen->flashFrames, 0);
        // The 500 new sparks fly from the burst in every direction: their middle stays at it.
        float x = 0, y = 0;
        const auto& particles = screen->explosionControl.particles;
        for (size_t i = particles.size() - 500; i < particles.size(); ++i) {
            // Dividing each position by 500 while adding gives the average directly. The newest
            // sparks are at the end of the list, so older bursts do not shift it.
            x += particles[i]->position.x / 500;
            y += particles[i]->position.y / 500;
            ASSERT_EQ(particles[i]->color, Zapfield::palette[frame == 2 ? 1 : 10]);
        }
        EXPECT_NEAR(x, frame == 2 ? 579 : 778, 5) << frame;
        EXPECT_NEAR(y, frame == 2 ? 174 : 261, 5) << frame;
    }
    std::vector<int> even;
    // Frames 2 to 32 in steps of 2 are the 16 bursts, 200 ms apart. The score screen follows 20
    // frames after the last one.
    for (int frame = 2; frame <= 32; frame += 2)
        even.push_back(frame);
    EXPECT_EQ(burstFrames, even);
    EXPECT_EQ(scenes.currentScene, score) << "on frame 52";
    EXPECT_FALSE(game.bossWave);
}

TEST_F(GameScreenPlayTest, AShipLostWaitsForTheLastEnemyThenCostsALife)
{
    struct Row {
        int lives;
        bool gameOver;
    };
    GameState& game = GameState::getInstance();
    for (const Row& row : {Row{1, true}, Row{2, false}}) {
        SCOPED_TRACE(row.lives);
        restart();
        startPlaying();
        game.lives = row.lives;
        // With one point of energy left, the single bullet below destroys the ship.
        game.energy = 1;
        Enemy* enemy = spawnEnemy();
        // The flag is set by hand and 3000 ms pass, more than the whole wait, yet phaseElapsed
        // stays 0 as long as an enemy is there.
        screen->heroDead = true;  // with an enemy still there, nothing counts
        frames(30, 100);
        EXPECT_EQ(screen->phaseElapsed, 0);
        EXPECT_TRUE(playing());
        screen->heroDead = false;
        // Takes the enemy away, so the wait can start as soon as the ship is really lost.
        screen->enemyControl->kill(enemy);

        bulletAtShip();
        tick(100);
        ASSERT_TRUE(screen->heroDead);
        EXPECT_FALSE(screen->hero->shown);
        EXPECT_EQ(countOf("playSound audio/sounds/heroexplosion.wav 1"), 1);
        // The wait counts from the next frame and ends once it is above 2000.
        int framesAfter = 0;
        // The limit of 40 frames ends the loop even if no life is ever taken.
        while (game.lives == row.lives && framesAfter < 40) {
            tick(100);
            ++framesAfter;
        }
        // Frame n sees (n - 1) * 100. The 21st sees 2000, which is not yet above the limit, and
        // the 22nd sees 2100.
        EXPECT_EQ(framesAfter, 22) << "the 22nd checks 2100";
        EXPECT_EQ(game.lives, row.lives - 1);
        if (row.gameOver) {
            EXPECT_EQ(scenes.currentScene, gameOver);
        } else {
            EXPECT_TRUE(playing()) << "the wave again";
            // The ship had no energy left. The repeated wave starts with 4 again, although a life
            // was lost.
            EXPECT_EQ(game.energy, 4);
            EXPECT_TRUE(screen->hero->shown);
            EXPECT_FALSE(screen->heroDead);
            scenes.changeScene("GAME");
        }
    }
}

TEST_F(GameScreenPlayTest, BulletsCostEnergyWithWarningsExceptUnderTheShield)
{
    GameState& game = GameState::getInstance();
    startPlaying();
    game.energy = 2;
    // The values are active, elapsed and duration. With 20 s to go the shield cannot run out
    // during the two hits, which would otherwise use up both points of energy.
    screen->shield = {true, 0, 20000};
    for (int i = 0; i < 2; ++i) {
        bulletAtShip();
        tick(10);
    }
    EXPECT_EQ(game.energy, 2);
    EXPECT_EQ(countOf("playSound audio/sounds/ShieldHit.wav 1"), 2) << "the hits still sound";
    EXPECT_EQ(countOf("playSound audio/speech/Danger.wav 1"), 0);

    screen->shield.active = false;
    host.log.clear();
    bulletAtShip();
    tick(10);
    // The same hit without the shield takes one point, from 2 to 1, and brings the warnings. The
    // next one takes the last point and the ship is lost.
    EXPECT_EQ(game.energy, 1);
    EXPECT_EQ(countOf("playSound audio/speech/Danger.wav 1"), 1);
    EXPECT_EQ(countOf("playSound audio/sounds/Alarm2.wav 1"), 1);
    EXPECT_EQ(screen->flashFrames, 0) << "a flash of two frames";
    EXPECT_FALSE(screen->heroDead);
    bulletAtShip();
    tick(10);
    EXPECT_EQ(game.energy, 0);
    EXPECT_TRUE(screen->heroDead);
}

TEST_F(GameScreenPlayTest, TheLastEnemysBulletsExplodeWhenTheShipGoesWithIt)
{
    GameState& game = GameState::getInstance();
    startPlaying();
    game.energy = 1;
    game.enemiesLeft = 1;
    spawnEnemy();
    bulletAtShip();
    // This bullet starts 390 pixels to the right of the ship and cannot reach it in one frame, so
    // its absence afterwards comes from the sweep and not from a hit.
    screen->bulletControl->fire(CPoint{400, 100}, 0, 20);
    tick(10);
    EXPECT_TRUE(screen->heroDead);
    EXPECT_TRUE(screen->bulletControl->bullets.empty());
    EXPECT_EQ(game.enemiesLeft, 0);
}

TEST_F(GameScreenPlayTest, GunHeat)
{
    GameState& game = GameState::getInstance();
    startPlaying();
    // Cooling: 0.0008 per ms.
    game.heat = 0.5f;
    // Each frame cools 25 * 0.0008 = 0.02, so 24 frames leave about 0.02 of the 0.5. The 25th ends
    // at exactly 0, with no rounding remainder.
    frames(24, 25);
    EXPECT_GT(game.heat, 0);
    tick(25);
    EXPECT_EQ(game.heat, 0) << "on the 25th";

    // The fourth chord from cold jams the gun and still fires; a jammed gun fires nothing.
    for (int i = 0; i < 3; ++i)
        chords("C");
    // Each chord adds 0.3. The fourth would bring 1.2, but the heat is held at 1 and the gun jams.
    EXPECT_NEAR(game.heat, 0.9f, 1e-5);
    EXPECT_FALSE(game.overheated);
    chords("C");
    EXPECT_TRUE(game.overheated);
    EXPECT_EQ(game.heat, 1);
    EXPECT_EQ(countOf("playSound audio/speech/Jammed.wav 1"), 1);
    EXPECT_EQ(countOf("playSound audio/sounds/Lazer1.wav 1"), 4);
    EXPECT_EQ(screen->shotControl->shots.size(), 4u);
    chords("C");
    EXPECT_EQ(countOf("playSound audio/sounds/Lazer1.wav 1"), 4);

    // A jam lasts 2600 ms.
    frames(25, 100);
    EXPECT_TRUE(game.overheated);
    tick(100);
    EXPECT_FALSE(game.overheated) << "on the 26th";
    EXPECT_EQ(game.heat, 0);

    // Under the cooler or the lazer chords add no heat.
    screen->cooler = {true, 0, 13000};
    chords("C");
    EXPECT_EQ(game.heat, 0);
    // Switched off before the lazer is tried, so that the second check cannot pass because of the
    // cooler.
    screen->cooler.active = false;
    screen->lazer = {true, 0, 13000};
    chords("C");
    EXPECT_EQ(game.heat, 0);
    EXPECT_TRUE(screen->lazerControl->firing()) << "a beam instead of a shot";
}

TEST_F(GameScreenPlayTest, ALongSlowDownTakes71StepsDownAnd71Up)
{
    GameState& game = GameState::getInstance();
    startPlaying();
    // A duration far beyond the test's length, so only the flag cleared further down ends the
    // effect.
    screen->slowDown = {true, 0, 1000000};
    int changes = 0, down = 0;
    // Runs one frame and, if the speed moved, checks that the same value reached the game's world
    // speed and the stars.
    const auto frame = [&] {
        const float before = screen->gameSpeed;
        tick(1);
        if (screen->gameSpeed != before) {
            ++changes;
            EXPECT_EQ(game.worldSpeed, screen->gameSpeed);
            EXPECT_EQ(screen->starfield->stars[0]->speedFactor, screen->gameSpeed);
        }
    };
    // Each step is 0.01. After 70 steps the float sum is still just above 0.3, so a 71st step is
    // taken and the speed ends at 0.29. The limit of 100 ends the loop if the speed never gets
    // there.
    while (screen->gameSpeed > 0.3f && down < 100) {
        frame();
        ++down;
    }
    EXPECT_EQ(down, 71);
    EXPECT_NEAR(screen->gameSpeed, 0.29f, 1e-5);
    frame();
    EXPECT_NEAR(screen->gameSpeed, 0.29f, 1e-5) << "no lower";
    EXPECT_TRUE(game.powerUpActive);
    screen->slowDown.active = false;
    int up = 0;
    while (screen->gameSpeed < 1 && up < 100) {
        frame();
        ++up;
    }
    EXPECT_EQ(up, 71);
    EXPECT_EQ(screen->gameSpeed, 1.0f);
    // 71 changes each way. The extra frame at the bottom adds none, so the speed rests there
    // without flickering.
    EXPECT_EQ(changes, 142);
    EXPECT_EQ(game.gameSpeed, 1.0f) << "the game's own speed stays";
}

TEST_F(GameScreenPlayTest, MultiplyLimitsTheWheelAndFliesTheWingShipsBesideTheShip)
{
    startPlaying();
    collect("MULTIPLY");
    struct Row {
        uint8_t low, high;
        float pitch;
    };
    // While the effect runs, both ends of the wheel are held in, at 5957 and 26810. The centre, 0
    // and 64, comes last and passes unchanged as 16384.
    for (const Row& row : {Row{0, 0, 5957}, Row{127, 127, 26810}, Row{0, 64, 16384}}) {
        // The message waits in the queue, so the pitch can only change in the tick that follows.
        send(0xE0, row.low, row.high);
        tick(10);
        EXPECT_EQ(screen->pitch, row.pitch);
    }
    const float shipY = screen->hero->position.y;
    // The first wing ship has the larger y and the second the smaller. The shots below come the
    // other way round: shots[1] starts beside ships[1] and shots[2] beside ships[0].
    EXPECT_FLOAT_EQ(screen->ships[0]->position.y, shipY + 45.8f);
    EXPECT_FLOAT_EQ(screen->ships[1]->position.y, shipY - 45.8f);
    EXPECT_TRUE(screen->ships[0]->visible);

    // Three shots per chord, the outer ones 45.8 above and below.
    chords("C");
    ASSERT_EQ(screen->shotControl->shots.size(), 3u);
    // Shot positions are cut to whole pixels, and the expected value needs the same cut. With the
    // ship at y 200, 200 - 2 - 45.8 = 152.2 becomes 152.
    EXPECT_EQ(screen->shotControl->shots[1]->position.y, float(int(screen->hero->position.y - 2 - 45.8f)));
    EXPECT_EQ(screen->shotControl->shots[2]->position.y, float(int(screen->hero->position.y - 2 + 45.8f)));

    // Afterwards they fly back a pixel per frame and hide at -60.
    screen->multiply.active = false;
    const float x = screen->ships[0]->position.x;
    tick(10);
    EXPECT_EQ(screen->ships[0]->position.x, x - 1);
    frames(200, 10);
    EXPECT_LE(screen->ships[0]->position.x, -60);
    EXPECT_FALSE(screen->ships[0]->visible);
    EXPECT_FALSE(screen->ships[1]->visible);
}

TEST_F(GameScreenPlayTest, ThePowerUpsEffectsLimitsAndSpeech)
{
    GameState& game = GameState::getInstance();
    struct Row {
        const char* name;
        // A pointer to member lets one loop set and read a different effect of the screen for each
        // row.
        GameScreen::TimedEffect GameScreen::*effect;
        int duration;
        const char* speech;
    };
    const Row timed[] = {
        {"SHIELD", &GameScreen::shield, 20000, "audio/speech/Shield.wav"},
        {"SLOW DOWN", &GameScreen::slowDown, 14000, "audio/speech/Time.wav"},
        {"UNI SHOT", &GameScreen::uniShot, 10000, "audio/speech/UniShot.wav"},
        {"DOUBLE POINTS", &GameScreen::doublePoints, 10000, "audio/speech/Double Points.wav"},
        {"LAZER BEAM", &GameScreen::lazer, 13000, "audio/speech/LazerBeam.wav"},
        {"MULTIPLY", &GameScreen::multiply, 13000, "audio/speech/Multiply.wav"},
        {"COOLER", &GameScreen::cooler, 13000, "audio/speech/Cooler.wav"},
    };
    startPlaying();
    for (const Row& row : timed) {
        SCOPED_TRACE(row.name);
        host.log.clear();
        (screen->*row.effect) = {true, 500, 1};
        // The flash count, like the effect's odd values just above, is set so that the checks can
        // tell a fresh start from a pickup that leaves old values in place.
        screen->flashFrames = 10;
        collect(row.name);
        const GameScreen::TimedEffect& effect = screen->*row.effect;
        EXPECT_TRUE(effect.active);
        EXPECT_EQ(effect.elapsed, 0) << "started over";
        EXPECT_EQ(effect.duration, row.duration);
        // The whole log is compared, so the speech must be the pickup's only call to the host.
        EXPECT_EQ(host.log, std::vector<std::string>({std::string("playSound ") + row.speech + " 1"}));
        EXPECT_EQ(game.powerUpName, row.name);
        EXPECT_EQ(screen->flashFrames, 0);
    }
    // Hold mode came with LAZER BEAM and is still on after the two later pickups.
    EXPECT_TRUE(screen->chordDetection->holdMode) << "chords drive the beam";

    struct Counted {
        const char* name;
        int32_t GameState::*field;
        int limit;
        const char* speech;
    };
    for (const Counted& row : {Counted{"EXTRA LIVE", &GameState::lives, 5, "audio/speech/Xtra Life.wav"},
                               Counted{"ENERGY", &GameState::energy, 8, "audio/speech/Energy.wav"},
                               Counted{"SMART BOMB", &GameState::bombs, 3, "audio/speech/Smartbomb.wav"}}) {
        SCOPED_TRACE(row.name);
        // Starts one below the limit: lives go from 4 to 5, and the second pickup leaves them at
        // 5.
        game.*row.field = row.limit - 1;
        collect(row.name);
        EXPECT_EQ(game.*row.field, row.limit);
        host.log.clear();
        collect(row.name);
        EXPECT_EQ(game.*row.field, row.limit) << "at the limit it only speaks";
        EXPECT_EQ(host.log, std::vector<std::string>({std::string("playSound ") + row.speech + " 1"}));
    }

    // SUPER POWER: cold gun and four effects of 10 s; an unknown name changes only the name.
    game.heat = 0.8f, game.overheated = true;
    // Emptied first, so the 10000 ms found afterwards can only come from SUPER POWER and not from
    // the longer single pickups above.
    for (GameScreen::TimedEffect* effect : {&screen->multiply, &screen->uniShot, &screen->shield, &screen->coolBoost})
        *effect = {};
    collect("SUPER POWER");
    for (GameScreen::TimedEffect* effect : {&screen->multiply, &screen->uniShot, &screen->shield, &screen->coolBoost})
        EXPECT_EQ(effect->duration, 10000);
    EXPECT_EQ(game.heat, 0);
    EXPECT_FALSE(game.overheated);
    EXPECT_EQ(game.powerUpTimeLeft, 1);
    // A full copy of the game state, taken to compare against after the unknown name.
    const GameState before = game;
    host.log.clear();
    collect("GOLD");
    EXPECT_EQ(game.powerUpName, "GOLD");
    EXPECT_EQ(game.lives, before.lives);
    EXPECT_EQ(game.energy, before.energy);
    EXPECT_TRUE(host.log.empty());
}

TEST_F(GameScreenPlayTest, ScoringUnderDoublePointsAndTheWavesLastEnemy)
{
    GameState& game = GameState::getInstance();
    startPlaying();
    screen->doublePoints = {true, 0, 10000};
    tick(1);
    Enemy* enemy = spawnEnemy();
    enemy->points = 150;
    // Copied before the hit, since the enemy is gone after it and the text's place is checked
    // against where it stood.
    const CPoint at = enemy->position;
    const int before = game.score;
    hit(nullptr, enemy, 1000, true);
    // The 150 points count double under the effect, and the text shows the 300 actually added.
    EXPECT_EQ(game.score, before + 300);
    ASSERT_FALSE(screen->points->texts.empty());
    const Zapfield::TextTime* shown = screen->points->texts.back();
    EXPECT_EQ(shown->text, "300");
    EXPECT_EQ(shown->position.x, at.x - 20);
    EXPECT_EQ(shown->position.y, at.y - 10);
    EXPECT_EQ(shown->duration, 1000);

    // The 20th enemy gone: every bullet becomes an explosion.
    game.enemiesLeft = 1;
    screen->bulletControl->fire(CPoint{400, 100}, 0, 20);
    screen->bulletControl->fire(CPoint{500, 200}, 0, 20);
    // Counted just before the kill, because the first enemy's sparks are still in the list.
    const size_t sparks = screen->explosionControl.particles.size();
    hit(nullptr, spawnEnemy(), 1000, true);
    EXPECT_TRUE(screen->bulletControl->bullets.empty());
    // The enemy adds 100 sparks and each of the two bullets 30, so 160 in all.
    EXPECT_EQ(screen->explosionControl.particles.size(), sparks + 100 + 2 * 30);
}

TEST_F(GameScreenPlayTest, AWrongChordIsBlockedAndAnArrivingBossTakesNoDamage)
{
    GameState& game = GameState::getInstance();
    startPlaying();
    for (bool lazer : {false, true}) {
        SCOPED_TRACE(lazer);
        screen->lazer.active = lazer;
        host.log.clear();
        Enemy* enemy = spawnEnemy();
        const float energy = enemy->hitPoints;
        // The shot carries the enemy's position but not its chord. It is used up and the enemy
        // flashes without losing energy.
        hit(shotAt(*enemy), enemy, 0, false);
        EXPECT_TRUE(screen->shotControl->shots.empty());
        EXPECT_TRUE(enemy->flashing);
        EXPECT_EQ(enemy->hitPoints, energy);
        // The block sound belongs to single shots. With the beam on, a wrong chord stays silent.
        EXPECT_EQ(countOf("playSound audio/sounds/Lazer2.wav 1"), lazer ? 0 : 1);
        // Clears the field, so the second pass starts with its own enemy only.
        screen->enemyControl->removeAll();
    }
    screen->lazer.active = false;

    game.wave = 4;
    game.bossWave = true;
    game.bossEnergy = 240;
    Enemy* boss = spawnBoss(240);
    // Set after the spawn, so that the boss counts as still flying in when the first shot lands.
    game.bossArrived = false;
    hit(shotAt(*boss), boss, 50, true);
    EXPECT_TRUE(screen->shotControl->shots.empty()) << "the shot goes";
    EXPECT_EQ(boss->hitPoints, 240);
    EXPECT_EQ(game.bossEnergy, 240);
    game.bossArrived = true;
    hit(shotAt(*boss), boss, 50, true);
    // After arrival the same shot takes its 50 points, from 240 to 190, and the game state's
    // figure follows the boss's own.
    EXPECT_EQ(boss->hitPoints, 190);
    EXPECT_EQ(game.bossEnergy, 190);
}

TEST_F(GameScreenPlayTest, BeamHitsOnTheBossSoundEveryThirtyOnly)
{
    GameState& game = GameState::getInstance();
    startPlaying();
    game.wave = 4;
    game.bossWave = true;
    Enemy* boss = spawnBoss(240);
    game.bossArrived = true;
    screen->lazer = {true, 0, 13000};
    std::vector<int> sounded;
    // The handler is called directly and no frames run, so the spacing of the sound is counted in
    // hits and not in time.
    for (int call = 1; call <= 61; ++call) {
        host.log.clear();
        screen->lazerControl->onHit(boss, true);
        if (countOf("playSound audio/sounds/BossHit.wav 1"))
            sounded.push_back(call);
    }
    // The first 30 hits are silent, the 31st sounds, and 30 hits later the 61st does.
    EXPECT_EQ(sounded, std::vector<int>({31, 61}));
    // Every hit takes 0.2, sound or not: 61 hits take 12.2 and leave 227.8. The tolerance covers
    // the rounding of 61 float steps.
    EXPECT_NEAR(boss->hitPoints, 240 - 61 * 0.2f, 1e-3);
}

}  // namespace gamescreentest
