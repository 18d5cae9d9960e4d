#pragma once

// The game font "fonts/8-bit_pusab.ttf", loaded by the game's main object at init; every label
// of the game is drawn with it. Null until then.

#include "source/game/engine/ZapfieldTypes.h"

namespace Zapfield {

extern FontHandle gameFont;

}  // namespace Zapfield
