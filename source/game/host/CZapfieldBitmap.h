#pragma once

// The host's picture behind a game bitmap: a framework bitmap that the host alone creates and
// deletes (loadBitmap and freeBitmap), and that the drawing bridge draws.

#include "source/game/engine/CBitmap.h"

namespace Merra {

class CBitmap;

class CZapfieldBitmap final : public Zapfield::CBitmap {
public:
    // Takes the bitmap over.
    explicit CZapfieldBitmap(Merra::CBitmap* picture) : bitmap(picture) {}
    ~CZapfieldBitmap();
    CZapfieldBitmap(const CZapfieldBitmap&) = delete;
    CZapfieldBitmap& operator=(const CZapfieldBitmap&) = delete;

    int getWidth() override;
    int getHeight() override;
    // As stored (premultiplied), transparent black outside; the bitmap counts as changed
    // afterwards, so its next draw refreshes any cached copy.
    Zapfield::CColor getPixel(int x, int y) override;

    Merra::CBitmap* bitmap;
};

}  // namespace Merra
