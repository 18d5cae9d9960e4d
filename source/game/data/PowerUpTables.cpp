#include "source/game/data/PowerUpTables.h"

namespace Zapfield {

const std::string powerUpNames[kPowerUpCount] = {
    "EXTRA LIVE", "SHIELD",     "SLOW DOWN",  "BOMB",     "UNI SHOT",    "ENERGY",
    "DOUBLE POINTS", "LAZER BEAM", "SMART BOMB", "MULTIPLY", "SUPER POWER", "COOLER",
};

const std::string bossPowerUpNames[kBossPowerUpCount] = {
    "BOMB", "UNI SHOT", "ENERGY", "LAZER BEAM", "SMART BOMB", "MULTIPLY",
};

const std::string countdownTexts[kCountdownTextCount] = {"3", "2", "1", "GO"};

}  // namespace Zapfield
