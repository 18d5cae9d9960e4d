#pragma once

// The smallest moving thing of the game: a filled dot, or a streak eight times as wide, that
// flies along its direction at its speed and may expire after a lifetime. The background stars
// and every particle are stars; shots and enemy bullets derive from it.

#include <functional>

#include "source/game/engine/Object2D.h"

namespace Zapfield {

class Star : public core2D::Object2D {
public:
    // lifetime in ms, -1 for none; a star that follows the world speed also moves and ages with
    // the game state's worldSpeed.
    Star(int size, CPoint position, CColor color, CPoint direction, float speed, int lifetime, bool followsWorldSpeed);

    void setSize(int newSize);

    // Moves, ages, and on the tick on which the age reaches the lifetime calls onExpire and
    // touches nothing more: the owner usually deletes the star in it.
    void onTimer(int ms) override;
    // The ellipse in (x - halfSize, y - halfSize) to that plus the width and size.
    void draw(IDrawCallback* callback, int ms) override;

    // Called with the star itself; an owner that gives a lifetime sets it.
    std::function<void(Star*)> onExpire;
    // Not normalised: the distance of a tick is multiplied by each component.
    CPoint direction;
    CColor color;
    int size;
    int halfSize;  // size >> 1, kept with size
    float speed;   // pixels per second; 0 stands still
    float speedFactor;
    int stretched;  // non-zero: drawn 8 times as wide as size, extending to the right
    int lifetime;
    int age;
    bool followsWorldSpeed;
};

}  // namespace Zapfield
