#include "source/game/data/GameTexts.h"

#include "source/presets/CConfigStore.h"

namespace Zapfield {

const std::string sceneStart = "START";
const std::string sceneGame = "GAME";
const std::string sceneScore = "SCORE";
const std::string sceneGameOver = "GAME OVER";
const std::string sceneEntryName = "ENTRY NAME";
const std::string sceneEntryCountry = "ENTRY COUNTRY";
const std::string sceneEntryRights = "ENTRY RIGHTS";
const std::string sceneCongrats = "CONGRATS";
const std::string sceneInstructions = "INSTRUCTIONS";
const std::string sceneOptions = "OPTIONS";

const std::array<const std::string*, 10> sceneNames = {
    &sceneStart,   &sceneGame,     &sceneScore,        &sceneGameOver,     &sceneEntryName,
    &sceneEntryCountry, &sceneEntryRights, &sceneCongrats, &sceneInstructions, &sceneOptions,
};

const std::string menuItems[5] = {"HIGHSCORES", "OPTIONS", "START GAME", "CREDITS", "EXIT GAME"};
const std::string optionItems[3] = {"KEY LAYOUT: ", "INSTRUCTIONS", "BACK"};

const std::string gameTitle = "ZAPFIELD";
const std::string pitchBendHint =
    "ATTENTION FL USERS: BEFORE PLAYING YOU HAVE TO SETUP YOUR PITCHBEND IN THE QUORVEL WINDOW UPPER RIGHT "
    "CORNER FROM +/-2 TO +/-12";

namespace {

constexpr const char* kDefaultPathPrefix = "/";

}  // namespace

std::string highscoreHost;
std::string highscorePathPrefix = kDefaultPathPrefix;

void loadHighscoreSettings()
{
    CConfigStore::registerSetting(kHighscoreHostSetting, "", "", 0, nullptr);
    CConfigStore::registerSetting(kHighscoreFolderSetting, "", "", 0, nullptr);
    highscoreHost = CConfigStore::getValue(kHighscoreHostSetting);
    const std::string folder = CConfigStore::getValue(kHighscoreFolderSetting);
    highscorePathPrefix = folder.empty() ? kDefaultPathPrefix : folder;
}

const char* highscoreServerOrNull() { return highscoreHost.empty() ? nullptr : highscoreHost.c_str(); }

}  // namespace Zapfield
