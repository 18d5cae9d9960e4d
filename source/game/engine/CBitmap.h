#pragma once

// A decoded picture that the host hands out through loadBitmap; only the host frees it.

#include "source/game/engine/ZapfieldTypes.h"

namespace Zapfield {

class CBitmap {
public:
    virtual int getWidth() = 0;
    virtual int getHeight() = 0;
    // The colour of the pixel at (x, y), counted from the top-left corner.
    virtual CColor getPixel(int x, int y) = 0;

protected:
    // Deleted through the host's own type, in freeBitmap.
    ~CBitmap() = default;
};

}  // namespace Zapfield
