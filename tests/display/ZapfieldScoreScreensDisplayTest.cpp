// The mini game's score and high-score screens on a real display, from the editor: the wave
// score, then game over with the score check, the congratulation, the name and the country
// entry and the submission, back to the title; the high-score setting names a server of the
// test's own. Each screen is captured to game-screens/ and checked at a few of its game pixels.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "DisplayTestSupport.h"
#include "ZapfieldPixels.h"
#include "ZapfieldScreens.h"
#include "online/HttpTestSupport.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/game/data/GameState.h"
#include "source/game/data/GameTexts.h"
#include "source/game/data/Palette.h"
#include "source/game/engine/SceneControl.h"
#include "source/game/host/CZapfieldWrapper.h"
#include "source/game/host/ZapfieldAssets.h"
#include "source/game/screens/GameOverScreen.h"
#include "source/presets/CConfigStore.h"
#include "support/RawTcpServer.h"
#include "support/game/GameTestScopes.h"
#include "support/game/GameViewSearch.h"

namespace zapfieldscoredisplay {

using Screens = displaytest::ZapfieldScreens;
using displaytest::blackPixel;
using displaytest::paletteRgb;
using displaytest::pixelText;
using testsupport::RawTcpServer;

constexpr const char* kServerName = "scores.zapfield.test";

// Every path the five screens load.
constexpr const char* kScreenSounds[] = {
    "audio/sounds/NewGame.wav",   "audio/sounds/CollectEat.wav",   "audio/sounds/GameOver.wav",
    "audio/sounds/Fanfare.wav",   "audio/music/hiscore.wav",       "audio/sounds/AcceptEnd.wav",
    "audio/sounds/AcceptLetter.wav", "audio/sounds/Delete.wav",    "audio/sounds/Select.wav",
};
constexpr const char* kFlagStrip = "images/flags.png";

// "entry N" is the palette's entry within 3 in every channel.
constexpr int kTolerance = 3;

bool near(const uint8_t* pixel, const std::array<uint8_t, 3>& rgb)
{
    return displaytest::nearRgb(pixel, rgb, kTolerance);
}

int inkOf(const testsupport::RgbaImage& image, int left, int top, int right, int bottom, int entry)
{
    return displaytest::inkOf(image, left, top, right, bottom, entry, kTolerance);
}

std::string currentScene()
{
    const core2D::SceneControl& scenes = core2D::SceneControl::instance();
    for (const auto& [name, scene] : scenes.scenes)
        if (scene == scenes.currentScene)
            return name;
    return "";
}

// A scene change as the game makes it: inside a call of the game view, under the game lock. A
// request's reply is such a call, so the change rides on one to a server of the test's own.
class SceneSwitch {
public:
    bool enter(Merra::CZapfieldWrapper& game, const std::string& scene)
    {
        name_ = scene;
        done_ = false;
        if (!game.httpRequest("127.0.0.1", server_.port(), "/", &SceneSwitch::onReply, this))
            return false;
        return displaytest::pumpUntil(gui::activeWindowSystem(), [&] { return done_; }, 20000);
    }

private:
    static void onReply(void* user, int, const char*, int)
    {
        auto* self = static_cast<SceneSwitch*>(user);
        core2D::SceneControl::instance().changeScene(self->name_);
        self->done_ = true;
    }

    RawTcpServer server_{{RawTcpServer::send(httptest::okReply(""))}};
    std::string name_;
    bool done_ = false;
};


// One opening for every capture; the game's time moves in timer passes, so nothing waits on the
// machine's speed. The captures add no passes.
TEST(ZapfieldDisplay, FromTheWaveScoreThroughGameOverAndTheHighscoreEntryBackToTheTitle)
{
    displaytest::HostDisplay display;
    QV_REQUIRE_DISPLAY(display);
    gametest::GameStateScope state;
    RawTcpServer checkServer({RawTcpServer::send(httptest::okReply("1"))});
    RawTcpServer saveServer({RawTcpServer::send(httptest::okReply("0"))});
    httptest::MappedHosts hosts;
    hosts.map(kServerName, checkServer.port());
    SceneSwitch sceneSwitch;

    Screens screens;
    std::string error;
    ASSERT_TRUE(screens.open(error)) << error;
    // The opening settings are fresh ones: the game reads the server when it starts.
    gametest::HighscoreTextsScope restoredTexts(kServerName);
    CConfigStore::registerSetting(Zapfield::kHighscoreHostSetting, "", "", 0, nullptr);
    CConfigStore::getValue(Zapfield::kHighscoreHostSetting) = kServerName;
    ASSERT_TRUE(screens.loadGamePreset(true));
    Merra::CZapfieldWrapper* game = gametest::gameViewOf(CQuorvelEditor::getZapfieldWindow());
    ASSERT_NE(game, nullptr);
    screens.runGame(500);
    ASSERT_EQ(currentScene(), "START");

    // The wave score, before its count begins.
    Zapfield::GameState& played = Zapfield::GameState::getInstance();
    played.energy = 3, played.lives = 2, played.bombs = 1, played.score = 12000;
    ASSERT_TRUE(sceneSwitch.enter(*game, "SCORE"));
    screens.runGame(100);
    const testsupport::RgbaImage score = screens.capture("score", 0);
    ASSERT_GT(score.width, 0);
    EXPECT_TRUE(near(Screens::gamePixel(score, 95, 336), paletteRgb(5))) << "energy " << pixelText(Screens::gamePixel(score, 95, 336));
    EXPECT_TRUE(near(Screens::gamePixel(score, 437, 336), paletteRgb(8))) << "bomb " << pixelText(Screens::gamePixel(score, 437, 336));
    EXPECT_GE(inkOf(score, 180, 90, 680, 138, 15), 500) << "WAVE 1 COMPLETE!";

    // Game over: the score check goes to the setting's server, which answers a new record.
    ASSERT_TRUE(sceneSwitch.enter(*game, "GAME OVER"));
    auto* gameOver = static_cast<Zapfield::GameOverScreen*>(core2D::SceneControl::instance().scenes["GAME OVER"]);
    ASSERT_TRUE(displaytest::pumpUntil(gui::activeWindowSystem(), [&] { return gameOver->result == 1; }, 20000))
        << "the reply";
    EXPECT_EQ(checkServer.received(0),
              "GET ///checkScore.php?data=12000 HTTP/1.1\nHost: " + std::string(kServerName) + "\n\r\n");
    screens.runGame(300);
    const testsupport::RgbaImage over = screens.capture("gameover", 0);
    ASSERT_GT(over.width, 0);
    EXPECT_GE(inkOf(over, 180, 90, 630, 162, 15), 500) << "GAME OVER";
    EXPECT_TRUE(blackPixel(Screens::gamePixel(over, 100, 300))) << pixelText(Screens::gamePixel(over, 100, 300));

    screens.noteOn(60);
    screens.runGame(100);
    ASSERT_EQ(currentScene(), "CONGRATS");
    const testsupport::RgbaImage congrats = screens.capture("congrats", 0);
    ASSERT_GT(congrats.width, 0);
    EXPECT_GE(inkOf(congrats, 0, 90, 779, 154, 15), 500) << "CONGRATIOLATIONS";

    // The name entry, 600 ms in: the bars cross on the space key, sixteen free places below.
    screens.runGame(2420);
    ASSERT_EQ(currentScene(), "ENTRY NAME");
    screens.runGame(580);
    const testsupport::RgbaImage name = screens.capture("name", 0);
    ASSERT_GT(name.width, 0);
    EXPECT_TRUE(near(Screens::gamePixel(name, 195, 100), paletteRgb(12))) << pixelText(Screens::gamePixel(name, 195, 100));
    EXPECT_TRUE(near(Screens::gamePixel(name, 100, 152), paletteRgb(12))) << pixelText(Screens::gamePixel(name, 100, 152));
    EXPECT_GE(inkOf(name, 200, 280, 640, 305, 1), 100) << "the name's places";

    // "AK" typed in the first column (the wheel picks rows 0 and 1), then ENTER on row 5.
    screens.pitchBend(116 << 7);
    screens.noteOn(60);
    screens.pitchBend(92 << 7);
    screens.noteOn(60);
    screens.pitchBend(0);
    screens.noteOn(60);
    ASSERT_TRUE(displaytest::pumpUntil(gui::activeWindowSystem(), [&] {
        screens.runGame(5);
        return currentScene() == "ENTRY COUNTRY";
    }, 20000)) << "the paint after ENTER ends the entry";
    screens.runGame(20);
    const testsupport::RgbaImage country = screens.capture("country", 0);
    ASSERT_GT(country.width, 0);
    EXPECT_EQ(played.playerName, "AK");
    ZapfieldAssets store;
    store.loadFromDataExpansion();
    Zapfield::CBitmap* flags = store.loadBitmap(kFlagStrip);
    const Zapfield::CColor flagPixel = flags->getPixel(12, 13);
    ZapfieldAssets::freeBitmap(flags);
    EXPECT_TRUE(near(Screens::gamePixel(country, 100, 181), paletteRgb(12))) << pixelText(Screens::gamePixel(country, 100, 181));
    EXPECT_TRUE(near(Screens::gamePixel(country, 202, 181), {flagPixel.red, flagPixel.green, flagPixel.blue}))
        << "ALBANIA's flag " << pixelText(Screens::gamePixel(country, 202, 181));
    EXPECT_GE(inkOf(country, 234, 168, 600, 194, 1), 100) << "ALBANIA";

    // The submission, accepted: the title again, asking for the high-score table.
    hosts.map(kServerName, saveServer.port());
    screens.noteOn(60);
    screens.runGame(20);
    ASSERT_TRUE(saveServer.waitForRequests(1, 20000));
    ASSERT_TRUE(displaytest::pumpUntil(gui::activeWindowSystem(), [&] {
        screens.runGame(20);
        return currentScene() == "START";
    }, 30000));
    EXPECT_EQ(saveServer.received(0).rfind("GET //saveScore.php?data=", 0), 0u) << saveServer.received(0);
    ASSERT_TRUE(saveServer.waitForRequests(2, 20000));
    EXPECT_EQ(saveServer.received(1), "GET ///getScore.php HTTP/1.1\nHost: " + std::string(kServerName) + "\n\r\n");
    EXPECT_EQ(checkServer.connections(), 1);

    // Every path the screens loaded is in the game's data.
    for (const char* path : kScreenSounds) {
        GameSound* sound = store.loadSound(path);
        EXPECT_NE(sound, nullptr) << path;
        ZapfieldAssets::freeSound(sound);
    }
    Zapfield::CBitmap* strip = store.loadBitmap(kFlagStrip);
    EXPECT_EQ(strip->getHeight(), 26 * 89) << kFlagStrip;
    ZapfieldAssets::freeBitmap(strip);
}

}  // namespace zapfieldscoredisplay
