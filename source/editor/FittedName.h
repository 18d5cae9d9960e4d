#pragma once

// A name fitted to the width of its box: at the box's font size while it fits, else at a smaller
// size down to a floor, else with its last words left off. Never cut inside a word: a single word
// wider than the box stays whole at the floor size.

#include <cstdint>
#include <string>

namespace Merra {

class CDrawContext;
class CFontDesc;

struct FittedName {
    std::string text;
    double size = 0.0;
};

// Leaves the context's font set to the fitted size.
FittedName fitName(CDrawContext* context, CFontDesc* font, int32_t style, const std::string& name, double size,
                   double smallest, double width);

}  // namespace Merra
