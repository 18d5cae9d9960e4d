// The game's main object over a fake host: the driver's MIDI rule, the scene list's switching
// and clearing, and Main's init and release with the palette, the font and the ten screens.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "source/game/Main.h"
#include "source/game/data/GameTexts.h"
#include "source/game/data/Palette.h"
#include "source/game/engine/GameFont.h"
#include "source/game/engine/SceneControl.h"
#include "source/game/screens/GameScreen.h"
#include "source/game/screens/StartScreen.h"
#include "support/ScratchConfig.h"
#include "support/game/FakeZapfieldHost.h"
#include "support/game/GameTestScopes.h"

namespace drivertest {

using core2D::SceneControl;

// A screen that writes its starts, stops, updates and MIDI into a shared log.
class RecordingScene : public core2D::IScene2D {
public:
    RecordingScene(std::string sceneName, std::vector<std::string>& sharedLog) : name(std::move(sceneName)), log(sharedLog) {}
    ~RecordingScene() override { log.push_back("delete " + name); }
    void start() override { log.push_back("start " + name); }
    void stop() override { log.push_back("stop " + name); }
    void onTimer(int ms) override { log.push_back("update " + name + " " + std::to_string(ms)); }
    void midiMessage(const uint8_t* m) override
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%02X %d %d %d", m[0], m[1], m[2], m[3]);
        midi.emplace_back(text);
    }

    std::string name;
    std::vector<std::string>& log;
    std::vector<std::string> midi;
};

// The process-wide scene list is emptied around every test.
class DriverTest : public testing::Test {
protected:
    DriverTest() { SceneControl::instance().clear(); }
    ~DriverTest() override { SceneControl::instance().clear(); }

    RecordingScene* addRecording(const std::string& name)
    {
        auto* scene = new RecordingScene(name, log);
        SceneControl::instance().addScene(scene, name);
        return scene;
    }

    std::vector<std::string> log;
};

// A driver with no screens of its own.
class BareDriver : public core2D::Driver {};

TEST_F(DriverTest, MidiReachesTheCurrentSceneWithoutItsChannelAndSilentNoteOnsAsNoteOffs)
{
    RecordingScene* scene = addRecording("START");
    SceneControl::instance().changeScene("START");
    BareDriver driver;
    struct Case {
        uint8_t in[4];
        const char* seen;
    };
    const Case cases[] = {
        {{0x94, 60, 0, 7}, "80 60 0 7"},     // velocity 0 on channel 5
        {{0x90, 61, 0x80, 0}, "80 61 128 0"},  // only the low seven bits count
        {{0x94, 62, 100, 0}, "90 62 100 0"},
        {{0x8F, 63, 64, 0}, "80 63 64 0"},
        {{0xB3, 1, 127, 0}, "B0 1 127 0"},
        {{0xE7, 0, 64, 0}, "E0 0 64 0"},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        driver.midiMessage(c.in);
        expected.emplace_back(c.seen);
    }
    EXPECT_EQ(scene->midi, expected);

    SceneControl::instance().clear();
    const uint8_t note[4] = {0x90, 60, 100, 0};
    driver.midiMessage(note);  // no current scene: nothing to reach, nothing to crash
}

TEST_F(DriverTest, ChangingSceneStopsAndDetachesTheOldOneBeforeStartingTheNew)
{
    RecordingScene* start = addRecording("START");
    RecordingScene* game = addRecording("GAME");
    SceneControl& control = SceneControl::instance();
    EXPECT_EQ(control.sceneCount, 2);

    control.changeScene("START");
    control.changeScene("GAME");
    EXPECT_EQ(log, (std::vector<std::string>{"start START", "stop START", "start GAME"}));
    EXPECT_EQ(control.currentScene, game);
    ASSERT_EQ(control.childCount, 1);
    EXPECT_EQ(control.children[0], game);
    EXPECT_FALSE(start->attached);

    // A name never added keeps the current scene, which goes on being updated.
    log.clear();
    control.changeScene("NOWHERE");
    BareDriver driver;
    driver.update(5);
    EXPECT_EQ(log, (std::vector<std::string>{"update GAME 5"}));
    EXPECT_EQ(control.currentScene, game);

    log.clear();
    control.clear();
    EXPECT_EQ(log.size(), 2u) << "both scenes deleted";
    EXPECT_EQ(control.currentScene, nullptr);
    EXPECT_EQ(control.sceneCount, 0);
    EXPECT_TRUE(control.scenes.empty());
    driver.update(5);
    EXPECT_EQ(log.size(), 2u) << "an update of an empty list reaches nothing";
}

TEST_F(DriverTest, AnUpdateBeforeInitFindsNoSceneAndReleaseStopsTheCurrentOne)
{
    gametest::FakeZapfieldHost host;
    host.addFont("fonts/8-bit_pusab.ttf");
    auto* driver = new BareDriver();
    driver->update(0);
    driver->init(&host);
    EXPECT_EQ(host.pathOf(driver->font), "fonts/8-bit_pusab.ttf");
    EXPECT_EQ(SceneControl::instance().host, &host) << "scenes attached later inherit the host";

    RecordingScene* scene = addRecording("START");
    SceneControl::instance().changeScene("START");
    EXPECT_EQ(scene->host, &host);
    log.clear();
    driver->release();
    EXPECT_EQ(log, (std::vector<std::string>{"stop START"}));
    EXPECT_EQ(host.log.back(), "freeFont fonts/8-bit_pusab.ttf");
}

class MainTest : public DriverTest {
protected:
    testsupport::ScratchConfig config;
    gametest::PaletteScope paletteScope;
    gametest::FakeZapfieldHost host;
};

TEST_F(MainTest, InitRegistersTheTenScreensShowsStartAndReadsThePaletteOnItsGrid)
{
    gametest::FakeBitmap& colormap = host.addBitmap("images/colormap.png", 256, 64);
    colormap.setPixel(16, 16, Zapfield::CColor{12, 34, 56, 255});
    colormap.setPixel(240, 48, Zapfield::CColor{1, 2, 3, 4});
    colormap.setPixel(17, 16, Zapfield::CColor{99, 99, 99, 255});  // off the grid
    host.addFont("fonts/8-bit_pusab.ttf");

    Zapfield::IZapfield* game = createZapfieldInstance();
    ASSERT_NE(game, nullptr);
    game->init(&host);

    EXPECT_EQ(Zapfield::palette[17], (Zapfield::CColor{12, 34, 56, 255}));
    EXPECT_EQ(Zapfield::palette[63], (Zapfield::CColor{1, 2, 3, 4}));
    EXPECT_EQ(Zapfield::palette[18], (Zapfield::CColor{0, 0, 0, 0}));
    EXPECT_EQ(host.liveBitmaps(), 0) << "the colour map is freed again";
    EXPECT_EQ(host.pathOf(Zapfield::gameFont), "fonts/8-bit_pusab.ttf");

    SceneControl& control = SceneControl::instance();
    EXPECT_EQ(control.sceneCount, 10);
    ASSERT_EQ(control.scenes.size(), 10u);
    for (const std::string* name : Zapfield::sceneNames)
        EXPECT_EQ(control.scenes.count(*name), 1u) << *name;
    EXPECT_NE(dynamic_cast<Zapfield::StartScreen*>(control.currentScene), nullptr);
    EXPECT_EQ(control.currentScene, control.scenes.at("START"));
    ASSERT_EQ(control.childCount, 1) << "started once: attached once";
    EXPECT_EQ(control.currentScene->host, &host);
    EXPECT_NE(dynamic_cast<Zapfield::GameScreen*>(control.scenes.at("GAME")), nullptr);

    game->release();
    EXPECT_EQ(control.sceneCount, 0);
    EXPECT_TRUE(control.scenes.empty());
    EXPECT_EQ(control.currentScene, nullptr);
    EXPECT_EQ(Zapfield::gameFont, nullptr);
    int fontsFreed = 0;
    for (const std::string& call : host.log)
        fontsFreed += call == "freeFont fonts/8-bit_pusab.ttf";
    EXPECT_EQ(fontsFreed, 2) << "the driver's handle and the shared game font";

    // A second game registers ten fresh screens in the same list.
    Zapfield::IZapfield* again = createZapfieldInstance();
    again->init(&host);
    EXPECT_EQ(control.sceneCount, 10);
    again->release();
}

}  // namespace drivertest
