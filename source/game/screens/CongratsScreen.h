#pragma once

// The announcement of a new high score: a blinking headline and which table the score beat,
// for 2.5 s, then the name entry. Notes do not cut it short.

#include <cstdint>

#include "source/game/engine/IScene2D.h"

namespace Zapfield {

class CongratsScreen : public core2D::IScene2D {
public:
    static constexpr int kShownMs = 2500;
    // The headline is bright for the first half of each period.
    static constexpr int kBlinkPeriodMs = 800;
    static constexpr int kBrightEntry = 15;
    static constexpr int kDimEntry = 1;

    CongratsScreen();
    ~CongratsScreen() override;

    // The fanfare, loaded on the first call, and a fresh blink and time.
    void start() override;
    void stop() override {}
    void onTimer(int ms) override;
    void draw(IDrawCallback* callback, int ms) override;
    void midiMessage(const uint8_t*) override {}

    SoundHandle fanfareSound;
    bool resourcesPending;
    // Clear while start runs.
    bool active;
    int elapsed;
    int blinkTimer;
    int textColor;
};

}  // namespace Zapfield
