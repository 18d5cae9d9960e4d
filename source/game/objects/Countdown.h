#pragma once

// The big "3", "2", "1", "GO" in the middle of the play view before every wave, each step
// spoken once; after 2000 ms of ticks it tells the play screen, which stops it.

#include <functional>
#include <string>

#include "source/game/engine/Object2D.h"

namespace Zapfield {

class Countdown : public core2D::Object2D {
public:
    Countdown();
    // Frees the loaded samples through the host.
    ~Countdown() override;

    // The four samples through the object's host, so after the countdown joined the tree.
    void loadSounds();
    // From "3" again, spoken again.
    void start();
    void stop() { running = false; }

    // From 2000 ms on, onFinished on every tick while running.
    void onTimer(int ms) override;
    void draw(IDrawCallback* callback, int ms) override;

    // The play screen's name.
    void begin() { start(); }

    static constexpr int kSteps = 4;

    // Set before the first start; the handler stops the countdown.
    std::function<void()> onFinished;
    int elapsed;
    int step;
    // The step spoken last; -1 after start.
    int lastStep;
    std::string text;
    int steps;
    bool running;
    // For steps 0 to 3: "Count 3.wav" to "Count 0.wav".
    SoundHandle countSounds[kSteps];

private:
    void freeSounds();
};

}  // namespace Zapfield
