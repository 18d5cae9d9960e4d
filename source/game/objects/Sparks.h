#pragma once

// The sparks of the game's particle emitters: plain stars that an emitter owns, lists in its
// particles and keeps as its children, so the tree moves and draws them. A spark whose lifetime
// ends returns to its emitter, which forgets and deletes it.

#include <vector>

#include "source/game/objects/Star.h"

namespace Zapfield::sparks {

// Installs the expiry handler, then appends the spark to particles and to the emitter's
// children. Both must outlive the spark.
void adopt(core2D::Object2D& emitter, std::vector<Star*>& particles, Star* spark);
// Takes every listed spark out of the emitter's children and deletes it; particles ends empty.
void destroyAll(core2D::Object2D& emitter, std::vector<Star*>& particles);

// A draw of the game's random numbers scaled to 0.0 .. 1.0.
float unitDraw();
// Where a trail or burst spark starts: at the source's x, spread over its height by the unit
// draw, one pixel above its centre.
CPoint acrossSource(CPoint source, int size, float unit);

}  // namespace Zapfield::sparks
