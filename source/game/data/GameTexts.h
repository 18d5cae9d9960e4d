#pragma once

// The texts that the game's screens share: the names under which the screens are registered
// and switched to, the title screen's two menus, the title, the scrolling hint, and the server
// and folder of the high-score requests, which are settings.

#include <array>
#include <string>

namespace Zapfield {

extern const std::string sceneStart;
extern const std::string sceneGame;
extern const std::string sceneScore;
extern const std::string sceneGameOver;
extern const std::string sceneEntryName;
extern const std::string sceneEntryCountry;
extern const std::string sceneEntryRights;
extern const std::string sceneCongrats;
extern const std::string sceneInstructions;
extern const std::string sceneOptions;
// The ten names in the order in which the screens are registered.
extern const std::array<const std::string*, 10> sceneNames;

// The main menu: highscores, options, start game, credits, exit game.
extern const std::string menuItems[5];
// The options menu: key layout, instructions, back.
extern const std::string optionItems[3];

extern const std::string gameTitle;
extern const std::string pitchBendHint;

// The settings that name the high-score server and the folder of its request paths.
inline constexpr const char* kHighscoreHostSetting = "ZapfieldHighscoreHost";
inline constexpr const char* kHighscoreFolderSetting = "ZapfieldHighscoreFolder";

// The high-score server's host name, sent to port 80; empty until loadHighscoreSettings has
// read a server, and an empty one means no high-score request is made.
extern std::string highscoreHost;
// Placed between a leading "/" and each request's own part; "/" unless a folder is set.
extern std::string highscorePathPrefix;

// Registers both settings (off the settings page, empty by default) and takes their values.
void loadHighscoreSettings();
// The server to hand to the host's httpRequest: null while none is set, so that the request
// does nothing.
const char* highscoreServerOrNull();

}  // namespace Zapfield
