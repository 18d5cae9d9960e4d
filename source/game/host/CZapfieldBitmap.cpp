#include "source/game/host/CZapfieldBitmap.h"

#include "lib/Merra_CBitmap.h"

namespace Merra {

// Deleted at once, not released: the game's bitmaps are shared with nothing.
CZapfieldBitmap::~CZapfieldBitmap() { delete bitmap; }

int CZapfieldBitmap::getWidth() { return int(bitmap->getWidth()); }

int CZapfieldBitmap::getHeight() { return int(bitmap->getHeight()); }

Zapfield::CColor CZapfieldBitmap::getPixel(int x, int y)
{
    bitmap->pixelsChanged = true;
    const CColor colour = bitmap->getPixel(x, y);
    return Zapfield::CColor{colour.red, colour.green, colour.blue, colour.alpha};
}

}  // namespace Merra
