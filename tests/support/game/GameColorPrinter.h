#pragma once

// Colours in test messages as their four bytes. Every game test that compares colours includes
// this (through the other game test headers), so that all of them print colours alike.

#include <ostream>

#include "source/game/engine/ZapfieldTypes.h"

namespace Zapfield {

inline void PrintTo(const CColor& color, std::ostream* out)
{
    *out << "(" << int(color.red) << ", " << int(color.green) << ", " << int(color.blue) << ", " << int(color.alpha)
         << ")";
}

}  // namespace Zapfield
