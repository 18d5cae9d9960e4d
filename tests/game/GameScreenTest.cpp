// The play screen: the first start's objects and sounds, every start's resets and a boss wave's
// restart, the countdown's end, the MIDI it accepts (pitch, notes, the pause, smart bombs) as
// the game host delivers it at the tick, and its drawing as recorded calls.
#include "source/game/screens/GameScreen.h"

#include <gtest/gtest.h>

#include <regex>

#include "GameScreenFixture.h"
#include "tools/quorvel-zfdat/ZapfieldAssetNames.h"

namespace gamescreentest {

using Zapfield::GameScreen;
using Zapfield::GameState;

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

TEST_F(GameScreenTest, EverySoundItLoadsIsInTheGamesData)
{
    std::vector<std::string> stored = zfdat::effectNames();
    for (const auto* names : {&zfdat::speechNames(), &zfdat::musicNames()})
        stored.insert(stored.end(), names->begin(), names->end());
    std::vector<std::string> loaded = kSoundPaths;
    loaded.insert(loaded.end(), screen->musicTracks.begin(), screen->musicTracks.end());
    loaded.insert(loaded.end(), screen->bossTracks.begin(), screen->bossTracks.end());
    for (const std::string& path : loaded)
        EXPECT_NE(std::find(stored.begin(), stored.end(), path), stored.end()) << path;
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
    EXPECT_EQ(host.log,
              std::vector<std::string>({"freeSound audio/music/track1.wav", "loadSound audio/music/track1.wav",
                                        "playMusic audio/music/track1.wav 1", "playSound audio/sounds/pause.wav 1"}));
}

TEST_F(GameScreenTest, AControllerPushFiresOneSmartBombAndWithoutBombsRefusesOncePerPush)
{
    finishCountdown();
    GameState& game = GameState::getInstance();
    game.bombs = 2;
    host.log.clear();
    struct Row {
        uint8_t value;
        int bombs;
        int fired;  // bombs gone off so far
    };
    // 64 / 127 is above one half, 63 / 127 below.
    const Row rows[] = {{127, 1, 1}, {127, 1, 1}, {64, 1, 1}, {63, 1, 1}, {100, 0, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.value));
        controller(row.value);
        EXPECT_EQ(game.bombs, row.bombs);
        EXPECT_EQ(countOf("playSound audio/sounds/Explos2.wav 1"), row.fired);
        EXPECT_EQ(countOf("playSound audio/speech/Bomb.wav 1"), row.fired);
    }
    host.log.clear();
    for (uint8_t value : {0, 127, 127, 90, 0, 127})
        controller(value);
    EXPECT_EQ(countOf("playSound audio/sounds/NegSmart.wav 1"), 2) << "two pushes";
    EXPECT_EQ(countOf("playSound audio/sounds/Explos2.wav 1"), 0);
    EXPECT_EQ(game.bombs, 0);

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
