#include "source/game/Main.h"

#include <new>
#include <tuple>

#include "source/game/data/GameTexts.h"
#include "source/game/data/Palette.h"
#include "source/game/engine/GameFont.h"
#include "source/game/engine/IZapfieldHost.h"
#include "source/game/engine/SceneControl.h"
#include "source/game/screens/CongratsScreen.h"
#include "source/game/screens/EntryCountryScreen.h"
#include "source/game/screens/EntryNameScreen.h"
#include "source/game/screens/EntryRightsScreen.h"
#include "source/game/screens/GameOverScreen.h"
#include "source/game/screens/GameScreen.h"
#include "source/game/screens/InstructionsScreen.h"
#include "source/game/screens/OptionsScreen.h"
#include "source/game/screens/ScoreScreen.h"
#include "source/game/screens/StartScreen.h"

namespace Zapfield {

namespace {

constexpr const char* kGameFontPath = "fonts/8-bit_pusab.ttf";

}  // namespace

Main::Main() = default;

Main::~Main()
{
    IZapfieldHost* const gameHost = host;
    releaseDriver();
    if (gameFont && gameHost)
        gameHost->freeFont(gameFont);
    gameFont = nullptr;
    core2D::SceneControl::instance().clear();
}

void Main::init(IZapfieldHost* newHost)
{
    Driver::init(newHost);
    fillPalette(host);
    gameFont = host ? host->loadFont(kGameFontPath) : nullptr;
    loadHighscoreSettings();

    core2D::SceneControl& scenes = core2D::SceneControl::instance();
    // In the order of sceneNames.
    core2D::IScene2D* const screens[] = {
        new StartScreen(),        new GameScreen(),         new ScoreScreen(),    new GameOverScreen(),
        new EntryNameScreen(),    new EntryCountryScreen(), new EntryRightsScreen(), new CongratsScreen(),
        new InstructionsScreen(), new OptionsScreen(),
    };
    static_assert(sizeof(screens) / sizeof(screens[0]) == std::tuple_size_v<decltype(sceneNames)>);
    for (size_t i = 0; i < sceneNames.size(); ++i)
        scenes.addScene(screens[i], *sceneNames[i]);
    scenes.changeScene(sceneStart);
}

}  // namespace Zapfield

Zapfield::IZapfield* createZapfieldInstance() { return new (std::nothrow) Zapfield::Main(); }
