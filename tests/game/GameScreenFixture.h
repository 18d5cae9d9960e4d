#pragma once

// The play screen over a fake host for its tests: the scene list with stand-ins for the title,
// score and game-over screens, MIDI through the game host's queue delivered at the tick, and
// the log's sound loads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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
#include "source/game/objects/HeroGhost.h"
#include "source/game/objects/LazerControl.h"
#include "source/game/objects/Points.h"
#include "source/game/objects/PowerUpControl.h"
#include "source/game/objects/ShotControl.h"
#include "source/game/objects/ShotExplosion.h"
#include "source/game/objects/Starfield.h"
#include "source/game/objects/Tail.h"
#include "source/game/screens/GameScreen.h"
#include "support/game/FakeZapfieldHost.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/GameTestScopes.h"

namespace gamescreentest {

using Zapfield::GameScreen;
using Zapfield::GameState;

// In the order of the first start's loads.
inline const std::vector<std::string> kSoundPaths = {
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

// The other screens' stand-in: it counts its starts.
class OtherScene : public core2D::IScene2D {
public:
    void start() override { ++starts; }
    void stop() override {}
    void midiMessage(const uint8_t*) override {}
    int starts = 0;
};

// A palette entry as the recorded colour calls print it.
inline std::string colour(int entry)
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
        scenes.addScene(title, "START");
        scenes.addScene(score, "SCORE");
        scenes.addScene(gameOver, "GAME OVER");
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
    OtherScene* title = new OtherScene();
    OtherScene* score = new OtherScene();
    OtherScene* gameOver = new OtherScene();
};

}  // namespace gamescreentest
