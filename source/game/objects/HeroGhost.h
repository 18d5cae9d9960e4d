#pragma once

// One of the two extra ships shown while MULTIPLY runs: the ship's outline in another colour.
// The play screen moves, shows and hides it; the laser beam also starts at it.

#include "source/game/engine/Object2D.h"

namespace Zapfield {

class HeroGhost : public core2D::Object2D {
public:
    HeroGhost();

    // Hidden, nothing is drawn, the children neither.
    void draw(IDrawCallback* callback, int ms) override;
};

}  // namespace Zapfield
