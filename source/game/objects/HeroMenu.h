#pragma once

// The little ship that points at the selected line of the title screen's menu and glides to a
// new line as the pitch-bend wheel moves. x is its left end, y the top of its travel.

#include "source/game/engine/Object2D.h"

namespace Zapfield {

class HeroMenu : public core2D::Object2D {
public:
    HeroMenu();

    // Pixels: where stop 0 lies below y, and how far stop 1 lies from it.
    void setRange(int top, int height);
    // One of count evenly spaced stops, a high position the top one. count is at least 2.
    // Called from the MIDI handler: it writes only target.
    void select(float wheelPosition, int count);

    // 6 % of the way to the target per call, whatever the ms.
    void onTimer(int ms) override;
    void draw(IDrawCallback* callback, int ms) override;

    // The title screen's name.
    void setBand(int top, int height) { setRange(top, height); }

    bool shown;
    // 0 the top, 1 the bottom of the travel.
    float target;
    float current;
    // The ship's centre line.
    float drawY;
    float rangeTop;
    float rangeHeight;
};

}  // namespace Zapfield
