#pragma once

// Everything of the game that outlives a screen or an object: the wave, the score, lives,
// energy and bombs, the running power-up, the gun's heat, the boss, the high-score check, the
// player's name, the key layout, speed factors and volumes. One record per process, read and
// written field by field by the screens and objects; the game's calls are serialised, so it has
// no lock.

#include <cstdint>
#include <string>

namespace Zapfield {

class GameState {
public:
    // The one state, made with the defaults below on the first call. Callers ask again where
    // they need it instead of keeping the reference.
    static GameState& getInstance();

    // Copies are for putting the state back (tests); nothing else makes a second one.
    GameState(const GameState&) = default;
    GameState& operator=(const GameState&) = default;

    // Counted from 0; a wave with wave % 5 == 4 is a boss wave; screens show wave + 1.
    int32_t wave = 0;
    // Spawn attempts in the current wave; the attempt that finds the wave full counts too (21).
    int32_t enemiesSpawned = 0;
    // Time factor of every movement and most timers; nothing changes it.
    float gameSpeed = 1.0f;
    // Speed of the world around the ship: 0.3 while SLOW DOWN runs.
    float worldSpeed = 1.0f;
    int32_t score = 0;
    int32_t lives = 3;   // at most 5
    int32_t energy = 8;  // at most 8; 4 at the start of a game and after a lost life
    int32_t enemiesLeft = 0;
    int32_t bombs = 0;  // 0 to 3
    // The power-up collected last.
    std::string powerUpName;
    // The share of the running timed power-up's duration still left, 1.0 down to 0.0.
    float powerUpTimeLeft = 0.0f;
    bool powerUpActive = false;
    float heat = 0.0f;  // 0.0 cold to 1.0 overheated
    bool overheated = false;
    // A score was saved: the title screen opens its high-score window when it next starts.
    bool showHighscores = false;
    float musicVolume = 1.0f;
    float soundVolume = 1.0f;
    // 2.0 while DOUBLE POINTS runs.
    float pointsMultiplier = 1.0f;
    bool bossWave = false;
    int32_t bossMaxEnergy = 0;
    int32_t bossEnergy = 0;
    int32_t bossPoints = 0;
    // The server's digit for the final score: 0 no record, 1 all-time, 2 weekly.
    int32_t scoreCheckResult = 0;
    // Until the boss has flown in, hits on it do no damage.
    bool bossArrived = false;
    // As the name entry edits it: the typed characters, the cursor mark, then "_" up to 16 places.
    std::string playerName;
    // "US" names the note below C B; any other text selects the EU names (H).
    std::string keyLayout = "US";

private:
    GameState() = default;
};

}  // namespace Zapfield
