#pragma once

// An endless scrolling background: stars that fly to the left across an area and re-enter at
// its right edge at a random height. The field owns its stars; each is also its child, so the
// field's draw is the tree's.

#include <vector>

#include "source/game/engine/Object2D.h"

namespace Zapfield {

class Star;

class Starfield : public core2D::Object2D {
public:
    // Where the stars are placed, in pixels; each value is truncated to a whole pixel.
    struct Area {
        float left;
        float top;
        float width;
        float height;
    };

    // Starts with 50 stars of palette entry 0 in the 50 x 50 square at the origin, until the
    // owner resets it. speedRange is at least 1.
    Starfield(int stretched, int minSpeed, int speedRange);
    ~Starfield() override;

    // Deletes the stars and makes count new ones (none for 0 or less), each drawing x, y, size,
    // colour and speed at random in that order. The area's width and height are at least 1 and
    // the colours are palette indices, at least one.
    void reset(int count, Area area, std::vector<int> colors);
    // For the stars there are now; the next reset's stars start at 1.0.
    void setSpeedFactor(float factor);

    // Wraps every star at or past the left edge before the stars move, so one that crosses the
    // edge in a tick is drawn beyond it until the next.
    void onTimer(int ms) override;

    int starCount;
    int areaLeft;
    int areaTop;
    int areaHeight;
    int areaWidth;
    int minSpeed;
    int speedRange;
    std::vector<int> colorIndices;
    std::vector<Star*> stars;
    int stretched;
};

}  // namespace Zapfield
