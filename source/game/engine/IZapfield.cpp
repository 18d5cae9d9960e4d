#include "source/game/engine/IZapfield.h"

namespace Zapfield {

IZapfield::~IZapfield() = default;

void IZapfield::release() { delete this; }

}  // namespace Zapfield
