#pragma once

// The screen after a completed wave: after a pause it counts the remaining energy, lives and
// smart bombs one unit per 200 ms into 250 bonus points each, then waits for a note to start
// the next wave.

#include <cstdint>

#include "source/game/engine/IScene2D.h"
#include "source/game/objects/Points.h"

namespace Zapfield {

class ScoreScreen : public core2D::IScene2D {
public:
    static constexpr int kCountDelayMs = 1300;
    static constexpr int kCountStepMs = 200;
    static constexpr int kUnitPoints = 250;

    ScoreScreen();
    ~ScoreScreen() override;

    // Sounds on the first call; every call: the next wave's number and fresh copies of the
    // units to count.
    void start() override;
    // Ends the music.
    void stop() override;
    // The bonus count, at most one unit per call.
    void onTimer(int ms) override;
    void draw(IDrawCallback* callback, int ms) override;
    // A note-on once the count is over starts the next wave.
    void midiMessage(const uint8_t* message) override;

    bool resourcesPending;
    bool countFinished;
    int elapsed;
    // Copies taken at start; the count lowers these, never the game state's own.
    int lives;
    int energy;
    int bombs;
    // Towards the next count step.
    int step;
    SoundHandle newGameSound;
    SoundHandle collectSound;
    // The rising "250" texts.
    Points points;

private:
    void countStep();
    void takeUnit(float textX);
    void drawUnits(IDrawCallback* callback, int count, float left, int entry);
};

}  // namespace Zapfield
