// The play screen: the first start's objects and sounds, every start's resets and a boss wave's
// restart, the countdown's end, the MIDI it accepts (pitch, notes, the pause, smart bombs) as
// the game host delivers it at the tick, and its drawing as recorded calls.
#include "source/game/screens/GameScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "source/game/data/GameState.h"
#include "source/game/data/Palette.h"
#include "source/game/engine/Driver.h"
#include "source/game/engine/SceneControl.h"
#include "source/game/host/GameMidiQueue.h"
#include "source/game/objects/BulletControl.h"
#include "source/game/objects/ChordDetection.h"
#include "source/game/objects/Countdown.h"
#include "source/game/objects/Display.h"
#include "source/game/objects/EnemyControl.h"
#include "source/game/objects/EnemyShotControl.h"
#include "source/game/objects/Hero.h"
#include "source/game/objects/LazerControl.h"
#include "source/game/objects/Points.h"
#include "source/game/objects/PowerUpControl.h"
#include "source/game/objects/ShotControl.h"
#include "source/game/objects/ShotExplosion.h"
#include "source/game/objects/Starfield.h"
#include "source/game/objects/Tail.h"
#include "support/game/FakeZapfieldHost.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/GameTestScopes.h"

namespace gamescreentest {

using Zapfield::GameScreen;
using Zapfield::GameState;

// In the order of the first start's loads.
const std::vector<std::string> kSoundPaths = {
    "audio/sounds/Lazer1.wav",          "audio/sounds/Explos3.wav",         "audio/sounds/Explos1.wav",
    "audio/sounds/CollectEat2.wav",     "audio/sounds/Explos2.wav",         "audio/sounds/Lazer2.wav",
    "audio/sounds/heroexplosion.wav",   "audio/sounds/Power1.wav",          "audio/sounds/LazerBeamLooped.wav",
    "audio/sounds/LazerBeamEnd.wav",    "audio/sounds/BossHit.wav",         "audio/sounds/Block.wav",
    "audio/sounds/Alarm2.wav",          "audio/sounds/ShieldHit.wav",       "audio/sounds/NegSmart.wav",
    "audio/sounds/pause.wav",           "audio/speech/Xtra Life.wav",       "audio/speech/Energy.wav",
    "audio/speech/Shield.wav",          "audio/speech/Time.wav",            "audio/speech/Bomb.wav",
    "audio/speech/UniShot.wav",         "audio/speech/Double Points.wav",   "audio/speech/LazerBeam.wav",
    "audio/speech/Multiply.wav",        "audio/speech/Smartbomb.wav",       "audio/speech/Jammed.wav",
    "audio/speech/Boss Defeated.wav",   "audio/speech/Boss Alert.wav",      "audio/speech/Cooler.wav",
    "audio/speech/SuperX.wav",          "audio/speech/Danger.wav",          "audio/speech/Count 3.wav",
    "audio/speech/Count 2.wav",         "audio/speech/Count 1.wav",         "audio/speech/Count 0.wav",
};

// The title screen's stand-in, to leave the play screen and come back.
class OtherScene : public core2D::IScene2D {
public:
    void start() override {}
    void stop() override {}
    void midiMessage(const uint8_t*) override {}
};

// A palette entry as the recorded colour calls print it.
std::string colour(int entry)
{
    const Zapfield::CColor c = Zapfield::palette[entry];
    char text[64];
    std::snprintf(text, sizeof(text), "%d %d %d %d", c.red, c.green, c.blue, c.alpha);
    return text;
}

// A driver with no screens of its own: the game's MIDI rule and update over the scene list.
class BareDriver : public core2D::Driver {};

class GameScreenTest : public testing::Test {
protected:
    GameScreenTest()
    {
        gametest::fillIndexedPalette();
        for (const std::string& path : kSoundPaths)
            host.addSound(path);
        for (int i = 1; i <= 20; ++i)
            host.addSound("audio/music/track" + std::to_string(i) + ".wav");
        for (int i = 1; i <= 4; ++i)
            host.addSound("audio/music/Boss" + std::to_string(i) + ".wav");
        scenes.clear();
        screen = new GameScreen();
        scenes.setHost(&host);
        scenes.addScene(screen, "GAME");
        scenes.addScene(new OtherScene(), "START");
        scenes.changeScene("GAME");
    }
    ~GameScreenTest() override
    {
        scenes.clear();
        scenes.setHost(nullptr);
    }

    // As the game host does: the message waits in the queue for the next tick.
    void send(uint8_t status, uint8_t data1, uint8_t data2)
    {
        const uint8_t bytes[4] = {status, data1, data2, 0};
        uint32_t packed = 0;
        std::memcpy(&packed, bytes, sizeof(packed));
        ASSERT_TRUE(midi.push(packed));
    }
    // The queued MIDI, then the update.
    void tick(int ms)
    {
        uint32_t packed = 0;
        while (midi.pop(packed)) {
            uint8_t bytes[4];
            std::memcpy(bytes, &packed, sizeof(bytes));
            driver.midiMessage(bytes);
        }
        driver.update(ms);
    }
    void noteOn(uint8_t note)
    {
        send(0x90, note, 100);
        tick(1);
    }
    void controller(uint8_t value)
    {
        send(0xB0, 1, value);
        tick(1);
    }
    void finishCountdown() { tick(2000); }
    // Out and in again, as after the teardown that precedes every switch out of the screen.
    void restart()
    {
        screen->inputEnabled = false;
        screen->enemyControl->removeAll();
        scenes.changeScene("START");
        scenes.changeScene("GAME");
    }
    int countOf(const std::string& entry) const { return int(std::count(host.log.begin(), host.log.end(), entry)); }
    std::vector<std::string> loads() const
    {
        std::vector<std::string> found;
        for (const std::string& entry : host.log)
            if (entry.rfind("loadSound ", 0) == 0)
                found.push_back(entry.substr(10));
        return found;
    }

    gametest::PaletteScope palette;
    gametest::GameStateScope state;
    gametest::ScriptedGameRand rand;
    gametest::TestWallClock clock;
    gametest::FakeZapfieldHost host;
    GameMidiQueue midi;
    BareDriver driver;
    core2D::SceneControl& scenes = core2D::SceneControl::instance();
    GameScreen* screen = nullptr;
};

TEST_F(GameScreenTest, TheFirstStartLoadsTheSoundTableThenTheCountdownAndEveryStartResets)
{
    EXPECT_EQ(loads(), kSoundPaths);
    ASSERT_EQ(screen->ships.size(), 3u);
    EXPECT_EQ(screen->ships[2], screen->hero);
    const std::vector<core2D::Object2D*> order = {
        screen->starfield, screen->hero, screen->ships[0], screen->ships[1], screen->enemyControl,
        screen->shotControl, screen->display, screen->chordDetection, screen->countdown, screen->enemyShotControl,
        screen->powerUpControl, screen->tail, &screen->explosionControl, screen->shotExplosion, screen->lazerControl,
        screen->points, screen->bulletControl};
    EXPECT_EQ(screen->children, order) << "updated and drawn in this order";
    EXPECT_EQ(screen->musicTracks[19], "audio/music/track20.wav");
    EXPECT_EQ(screen->bossTracks[3], "audio/music/Boss4.wav");

    GameState& game = GameState::getInstance();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(screen->flashFrames, 10);
        EXPECT_EQ(screen->bossElapsed, 500);
        EXPECT_EQ(screen->pitch, 16384);
        EXPECT_EQ(screen->beamVoice, 9999);
        EXPECT_FLOAT_EQ(screen->heatPerChord, 0.3f);
        EXPECT_EQ(game.enemiesLeft, 20);
        EXPECT_EQ(game.pointsMultiplier, 1);
        EXPECT_EQ(screen->hero->position.x, -60) << "the ship flies in";
        EXPECT_TRUE(screen->hero->shown);
        EXPECT_TRUE(screen->countdown->running);
        EXPECT_FALSE(screen->inputEnabled);
        EXPECT_FALSE(screen->enemyControl->spawning);

        // What a played wave leaves behind.
        finishCountdown();
        screen->flashFrames = 0;
        screen->pitch = 3;
        screen->beamVoice = 4;
        screen->heatPerChord = 0.165f;
        screen->shield = {true, 100, 200};
        screen->paused = true;
        game.enemiesLeft = 3, game.pointsMultiplier = 2, game.heat = 0.7f, game.overheated = true;
        game.powerUpActive = true, game.enemiesSpawned = 20;
        host.log.clear();
        restart();
        EXPECT_TRUE(loads().empty()) << "loaded once";
        EXPECT_FALSE(screen->shield.active);
        EXPECT_FALSE(screen->paused);
        EXPECT_EQ(std::vector<float>({game.heat, float(game.overheated), float(game.powerUpActive),
                                      float(game.enemiesSpawned)}),
                  std::vector<float>({0, 0, 0, 0}));
    }

    // Freed with the screen: every sound and the wave's music.
    finishCountdown();
    host.log.clear();
    scenes.clear();
    for (const std::string& path : kSoundPaths)
        EXPECT_EQ(countOf("freeSound " + path), 1) << path;
    EXPECT_EQ(countOf("freeSound audio/music/track1.wav"), 1);
}

TEST_F(GameScreenTest, TheCountdownsEndEnablesInputStartsSpawningAndTheWavesMusic)
{
    struct Row {
        int wave;
        bool bossWave;
        const char* music;
    };
    const Row rows[] = {{0, false, "audio/music/track1.wav"},  {19, false, "audio/music/track20.wav"},
                        {20, false, "audio/music/track1.wav"}, {4, true, "audio/music/Boss1.wav"},
                        {9, true, "audio/music/Boss2.wav"},    {19, true, "audio/music/Boss4.wav"},
                        {24, true, "audio/music/Boss1.wav"}};
    GameState& game = GameState::getInstance();
    game.musicVolume = 0.5f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.music + std::string(" wave ") + std::to_string(row.wave));
        game.wave = row.wave;
        game.bossWave = row.bossWave;
        restart();
        tick(1999);
        EXPECT_FALSE(screen->inputEnabled);
        host.log.clear();
        tick(1);
        EXPECT_TRUE(screen->inputEnabled);
        EXPECT_FALSE(screen->countdown->running);
        EXPECT_TRUE(screen->enemyControl->spawning);
        EXPECT_EQ(loads(), std::vector<std::string>({row.music}));
        EXPECT_EQ(countOf(std::string("playMusic ") + row.music + " 0.5"), 1);

        host.log.clear();
        scenes.changeScene("START");
        EXPECT_EQ(host.log, std::vector<std::string>({"playMusic (null) 0", std::string("freeSound ") + row.music}))
            << "stop";
        scenes.changeScene("GAME");
    }
}

TEST_F(GameScreenTest, ABossWaveStartedAgainSpawnsItsBossAtOnce)
{
    GameState& game = GameState::getInstance();
    game.wave = 4;
    game.bossWave = true;
    restart();
    ASSERT_EQ(screen->enemyControl->enemies.size(), 1u);
    EXPECT_FLOAT_EQ(screen->enemyControl->enemies[0]->hitPoints, 240);
    EXPECT_EQ(game.bossEnergy, 240);
    EXPECT_EQ(game.bossMaxEnergy, 240);
    EXPECT_EQ(game.bossPoints, int(screen->enemyControl->enemies[0]->points));
    EXPECT_TRUE(screen->bossSpawned);
    EXPECT_TRUE(screen->bossAnnounced);
    EXPECT_EQ(screen->phaseElapsed, 0);

    game.bossWave = false;
    restart();
    EXPECT_FALSE(screen->bossSpawned);
    EXPECT_FALSE(screen->bossAnnounced);
}

TEST_F(GameScreenTest, MidiCountsOnlyOnceTheCountdownHasEnded)
{
    GameState& game = GameState::getInstance();
    game.bombs = 2;
    struct Row {
        uint8_t status, data1, data2;
    };
    const Row early[] = {{0xE0, 5, 3}, {0x90, 60, 100}, {0xB0, 1, 127}, {0x80, 60, 0}};
    for (const Row& row : early)
        send(row.status, row.data1, row.data2);
    tick(1);
    EXPECT_EQ(screen->pitch, 16384);
    EXPECT_EQ(screen->chordDetection->getKeyCount(), 0);
    EXPECT_EQ(game.bombs, 2);
    EXPECT_FALSE(screen->bombLatch);

    finishCountdown();
    struct Bend {
        uint8_t low, high;
        float pitch;
    };
    for (const Bend& bend : {Bend{5, 3, 773}, Bend{0, 0, 0}, Bend{0, 64, 16384}, Bend{127, 127, 32639}}) {
        send(0xE7, bend.low, bend.high);  // any channel
        tick(1);
        EXPECT_EQ(screen->pitch, bend.pitch) << int(bend.low) << "/" << int(bend.high);
    }
    noteOn(60);
    noteOn(64);
    EXPECT_EQ(screen->chordDetection->getKeyCount(), 2);
    send(0x90, 64, 0);  // a silent note-on is a release
    tick(1);
    EXPECT_EQ(screen->chordDetection->getKeyCount(), 0);
}

TEST_F(GameScreenTest, TheNinthNotePausesAndANote600MsLaterResumesWithTheMusicFromItsStart)
{
    finishCountdown();
    for (uint8_t note = 60; note < 68; ++note)
        noteOn(note);
    ASSERT_EQ(screen->chordDetection->getKeyCount(), 8);
    host.log.clear();
    noteOn(70);
    EXPECT_TRUE(screen->paused);
    EXPECT_EQ(host.log, std::vector<std::string>({"playMusic (null) 0", "playSound audio/sounds/pause.wav 1"}));
    EXPECT_EQ(screen->chordDetection->getKeyCount(), 8) << "the ninth note is not played";

    // Nothing moves and only the word is drawn.
    const int countdownElapsed = screen->countdown->elapsed;
    screen->countdown->running = true;
    tick(500);
    EXPECT_EQ(screen->countdown->elapsed, countdownElapsed);
    gametest::RecordingDrawCallback recorded;
    screen->draw(&recorded, 1);
    ASSERT_EQ(recorded.calls.size(), 3u);
    EXPECT_EQ(recorded.calls[0].rfind("setFont ", 0), 0u);
    EXPECT_EQ(recorded.calls[1], "setFontColor " + colour(15));
    EXPECT_EQ(recorded.calls[2], "drawString \"PAUSE\" 260 135 710 207 0");
    screen->countdown->running = false;

    struct Row {
        int64_t after;  // ms since the pause
        bool paused;
    };
    host.log.clear();
    int64_t now = 0;
    for (const Row& row : {Row{300, true}, Row{599, true}, Row{600, false}}) {
        SCOPED_TRACE(row.after);
        clock.advance(row.after - now);
        now = row.after;
        noteOn(72);
        EXPECT_EQ(screen->paused, row.paused);
    }
    EXPECT_EQ(host.log, std::vector<std::string>({"freeSound audio/music/track1.wav", "loadSound audio/music/track1.wav",
                                                  "playMusic audio/music/track1.wav 1",
                                                  "playSound audio/sounds/pause.wav 1"}));
}

TEST_F(GameScreenTest, AControllerPushFiresOneSmartBombAndWithoutBombsRefusesOncePerPush)
{
    finishCountdown();
    GameState& game = GameState::getInstance();
    game.bombs = 2;
    struct Row {
        uint8_t value;
        int bombs;
        bool request;
    };
    // 64 / 127 is above one half, 63 / 127 below.
    const Row rows[] = {{127, 1, true}, {127, 1, true}, {64, 1, true}, {63, 1, true}, {100, 0, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.value));
        controller(row.value);
        EXPECT_EQ(game.bombs, row.bombs);
        EXPECT_EQ(screen->bombRequest, row.request);
    }
    screen->bombRequest = false;
    host.log.clear();
    for (uint8_t value : {0, 127, 127, 90, 0, 127})
        controller(value);
    EXPECT_EQ(countOf("playSound audio/sounds/NegSmart.wav 1"), 2) << "two pushes";
    EXPECT_EQ(game.bombs, 0);
    EXPECT_FALSE(screen->bombRequest);

    // Paused, the controllers are ignored.
    controller(0);
    screen->paused = true;
    game.bombs = 1;
    controller(127);
    EXPECT_EQ(game.bombs, 1);
    EXPECT_FALSE(screen->bombLatch);
}

// How many fills of the whole field in entry 12 a draw made.
int fieldFlashes(const std::vector<std::string>& calls)
{
    int found = 0;
    for (size_t i = 1; i < calls.size(); ++i)
        found += calls[i] == "drawRect 0 0 779 349 0" &&
                 calls[i - 1] == "setFillColor " + colour(12);
    return found;
}

TEST_F(GameScreenTest, AFlashFromZeroLastsTwoFramesAndFromOneOneFrame)
{
    struct Row {
        int from;
        int frames;
    };
    for (const Row& row : {Row{0, 2}, Row{1, 1}, Row{10, 0}}) {
        SCOPED_TRACE(row.from);
        screen->flashFrames = row.from;
        int flashed = 0;
        for (int frame = 0; frame < 4; ++frame) {
            gametest::RecordingDrawCallback recorded;
            screen->draw(&recorded, 1);
            const int flashes = fieldFlashes(recorded.calls);
            EXPECT_LE(flashes, 1);
            if (flashes) {
                EXPECT_EQ(recorded.calls[1], "drawRect 0 0 779 349 0") << "under everything";
            }
            flashed += flashes;
        }
        EXPECT_EQ(flashed, row.frames);
    }
}

TEST_F(GameScreenTest, TheShieldDrawsFiftySquaresAtRandomHeights)
{
    gametest::ScriptedGameRand heights({0, 348, 349, 700});
    screen->shield.active = true;
    gametest::RecordingDrawCallback recorded;
    screen->draw(&recorded, 1);
    std::vector<std::string> squares;
    for (size_t i = 1; i < recorded.calls.size(); ++i)
        if (recorded.calls[i - 1] == "setFillColor " + colour(14) &&
            recorded.calls[i].rfind("drawRect 10 ", 0) == 0)
            squares.push_back(recorded.calls[i]);
    ASSERT_EQ(squares.size(), 50u);
    EXPECT_EQ(squares[0], "drawRect 10 0 12 2 0");
    EXPECT_EQ(squares[1], "drawRect 10 348 12 350 0");
    EXPECT_EQ(squares[2], "drawRect 10 0 12 2 0") << "349 wraps to 0";
    EXPECT_EQ(squares[3], "drawRect 10 2 12 4 0");

    screen->shield.active = false;
    gametest::RecordingDrawCallback plain;
    screen->draw(&plain, 1);
    const std::regex square("drawRect 10 [0-9]+ 12 [0-9]+ 0");
    EXPECT_EQ(std::count_if(plain.calls.begin(), plain.calls.end(),
                            [&](const std::string& call) { return std::regex_match(call, square); }),
              0);
}

TEST_F(GameScreenTest, NothingIsDrawnOrUpdatedBeforeTheFirstStart)
{
    GameScreen unstarted;
    gametest::RecordingDrawCallback recorded;
    unstarted.draw(&recorded, 1);
    unstarted.onTimer(5);
    const uint8_t bend[4] = {0xE0, 1, 1, 0};
    unstarted.midiMessage(bend);
    EXPECT_TRUE(recorded.calls.empty());
    EXPECT_EQ(unstarted.pitch, 16384);
    EXPECT_TRUE(unstarted.resourcesPending);
}

}  // namespace gamescreentest
