#pragma once

#include "lib/Merra_CColor.h"
#include "lib/Merra_CRect.h"

namespace Merra {

class CDrawContext;

namespace spectral {

// The level grid of the spectral views: the 0 dB line across the display (1 px), then thin lines
// at +3, 0, -6, -12, -24 and -48 dB with their labels centred in the strip from labelLeft to the
// display's left edge, in the editor font at fontSize.
void drawLevelGrid(CDrawContext* context, const CRect& display, double labelLeft, double fontSize,
                   const CColor& labelColour, const CColor& lineColour);

// The y of a gain on a display's level scale.
double yOfGainIn(const CRect& display, double gain);

}  // namespace spectral

}  // namespace Merra
