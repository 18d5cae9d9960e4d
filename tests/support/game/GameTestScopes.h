#pragma once

// The game's process-wide state around one test: the game state, the palette and the random
// numbers are put back as they were, so that tests sharing a process do not see each other.

#include <algorithm>
#include <iterator>
#include <vector>

#include "source/game/data/GameState.h"
#include "source/game/data/Palette.h"
#include "source/game/engine/GameRand.h"
#include "support/game/GameColorPrinter.h"

namespace gametest {

class GameStateScope {
public:
    GameStateScope() : saved_(Zapfield::GameState::getInstance()) {}
    ~GameStateScope() { Zapfield::GameState::getInstance() = saved_; }
    GameStateScope(const GameStateScope&) = delete;
    GameStateScope& operator=(const GameStateScope&) = delete;

private:
    Zapfield::GameState saved_;
};

class PaletteScope {
public:
    PaletteScope() { std::copy(std::begin(Zapfield::palette), std::end(Zapfield::palette), saved_); }
    ~PaletteScope() { std::copy(std::begin(saved_), std::end(saved_), Zapfield::palette); }
    PaletteScope(const PaletteScope&) = delete;
    PaletteScope& operator=(const PaletteScope&) = delete;

private:
    Zapfield::CColor saved_[Zapfield::kPaletteSize];
};

// The draws return the script first, then the generator runs from its load state; afterwards
// the generator is back at its load state.
class ScriptedGameRand {
public:
    explicit ScriptedGameRand(std::vector<int> script = {}) { Zapfield::setGameRandForTest(std::move(script)); }
    ~ScriptedGameRand() { Zapfield::setGameRandForTest({}); }
    ScriptedGameRand(const ScriptedGameRand&) = delete;
    ScriptedGameRand& operator=(const ScriptedGameRand&) = delete;
};

}  // namespace gametest
