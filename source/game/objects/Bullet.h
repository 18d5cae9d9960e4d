#pragma once

// An enemy's bullet: a dot flying left that blinks between two colours and slows down with
// the world around the ship.

#include "source/game/objects/Star.h"

namespace Zapfield {

class Bullet : public Star {
public:
    Bullet(int size, CPoint position, CColor color, CPoint direction, float speed, int lifetime);

    // The blink, then the movement.
    void onTimer(int ms) override;

    int blinkPeriod;
    int blinkTime;
};

}  // namespace Zapfield
