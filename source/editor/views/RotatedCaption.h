#pragma once

#include <cstdint>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CRect.h"

namespace Merra {

class CDrawContext;
class CFontDesc;

// Lines of text reading from bottom to top, centred on the rectangle's centre (rounded down to
// whole pixels), each line a font size apart, in the bold face of the font; drawn through the
// context's vector calls, so a context without them (the software one) draws nothing.
void drawRotatedCaption(CDrawContext* context, const CRect& rect, const char* const* lines, int32_t count,
                        CFontDesc* font, double size, const CColor& colour);

}  // namespace Merra
