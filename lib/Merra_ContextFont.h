#pragma once

#include <cstdint>

#include "lib/Merra_CFontDesc.h"

namespace Merra {

// The font a draw context's setFont takes: the asked one (the standard font without one) in
// the face; a size of 0 keeps the font's own. The context's size becomes the font's.
inline CFontDesc* takeContextFont(CFontDesc* asked, double size, int32_t face, double& contextSize)
{
    CFontDesc* font = asked ? asked : &standardFont;
    font->faceSelector = face;
    if (size != 0.0) {
        font->setSize(size);
        contextSize = size;
    } else {
        contextSize = font->size;
    }
    return font;
}

}  // namespace Merra
