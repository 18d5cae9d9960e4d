#include "source/game/engine/GameFont.h"

namespace Zapfield {

FontHandle gameFont = nullptr;

}  // namespace Zapfield
