#pragma once

// The game's process-wide state around one test: the game state, the palette, the random
// numbers and the wall clock are put back as they were, so that tests sharing a process do not see each other.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "source/game/data/GameState.h"
#include "source/game/data/GameTexts.h"
#include "source/game/data/Palette.h"
#include "source/game/engine/GameRand.h"
#include "source/game/engine/WallClock.h"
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

// The script's values in order, then the generator's draws. Drawn on the game's thread.
class GameRandScript : public Zapfield::IGameRandSource {
public:
    void reset(std::vector<int> script)
    {
        script_ = std::move(script);
        next_ = 0;
    }
    int draw() override { return next_ < script_.size() ? script_[next_++] : Zapfield::generatorRand(); }

private:
    std::vector<int> script_;
    size_t next_ = 0;
};

inline GameRandScript& processGameRandScript()
{
    static GameRandScript script;
    return script;
}

// The next draws return the script's values in order; after them the generator goes on from
// state. An empty script only sets the state.
inline void setGameRand(std::vector<int> script, uint32_t state = Zapfield::kGameRandLoadState)
{
    processGameRandScript().reset(std::move(script));
    Zapfield::seedGameRand(state);
    Zapfield::setGameRandSource(&processGameRandScript());
}

// The draws return the script first, then the generator runs from its load state; afterwards
// the generator draws alone again, from its load state.
class ScriptedGameRand {
public:
    explicit ScriptedGameRand(std::vector<int> script = {}) { setGameRand(std::move(script)); }
    ~ScriptedGameRand()
    {
        Zapfield::setGameRandSource(nullptr);
        Zapfield::seedGameRand(Zapfield::kGameRandLoadState);
    }
    ScriptedGameRand(const ScriptedGameRand&) = delete;
    ScriptedGameRand& operator=(const ScriptedGameRand&) = delete;
};

// The wall clock stands still at the given milliseconds and moves only when the test says;
// afterwards it is the system clock again.
class TestWallClock : public Zapfield::IWallClock {
public:
    explicit TestWallClock(int64_t startMs = 1'000'000) : now_(startMs) { Zapfield::setWallClock(this); }
    ~TestWallClock() { Zapfield::setWallClock(nullptr); }
    TestWallClock(const TestWallClock&) = delete;
    TestWallClock& operator=(const TestWallClock&) = delete;

    int64_t nowMs() const override { return now_.load(); }
    void advance(int64_t ms) { set(now_.load() + ms); }
    void set(int64_t ms) { now_.store(ms); }
    int64_t now() const { return now_.load(); }

private:
    std::atomic<int64_t> now_;
};

// The high-score server and path prefix, put back afterwards.
class HighscoreTextsScope {
public:
    explicit HighscoreTextsScope(std::string host, std::string prefix = "/")
        : savedHost_(Zapfield::highscoreHost), savedPrefix_(Zapfield::highscorePathPrefix)
    {
        Zapfield::highscoreHost = std::move(host);
        Zapfield::highscorePathPrefix = std::move(prefix);
    }
    ~HighscoreTextsScope()
    {
        Zapfield::highscoreHost = savedHost_;
        Zapfield::highscorePathPrefix = savedPrefix_;
    }
    HighscoreTextsScope(const HighscoreTextsScope&) = delete;
    HighscoreTextsScope& operator=(const HighscoreTextsScope&) = delete;

private:
    std::string savedHost_;
    std::string savedPrefix_;
};

// A palette whose entry i is (i, 100, 200, 255), so that every index draws its own colour.
inline void fillIndexedPalette()
{
    for (int i = 0; i < Zapfield::kPaletteSize; ++i)
        Zapfield::palette[i] = Zapfield::CColor{uint8_t(i), 100, 200, 255};
}

}  // namespace gametest
