#pragma once

// The player's ship at the left edge of the view. The pitch-bend wheel picks one of 11 lanes
// and the ship glides towards it; while a shield runs it blinks. Its position is the ship's
// rear edge: the play screen sets x, the ship sets y.

#include "source/game/engine/Object2D.h"

namespace Zapfield {

class Hero : public core2D::Object2D {
public:
    Hero();

    // The wheel as first data byte + 256 x second (16384 centred); a larger value picks a
    // higher lane.
    void setTargetFromPitchBend(unsigned value);
    void setBlinking(bool on);

    // Covers 6 % of the way to the lane per update, whatever the ms.
    void onTimer(int ms) override;
    void draw(IDrawCallback* callback, int ms) override;

    bool shown;
    // Lane positions, 0.0 the top lane to 1.0 the bottom lane.
    float target;
    float current;
    bool blinking;
    bool dimmed;
    int blinkPeriod;
    int blinkTime;
};

}  // namespace Zapfield
