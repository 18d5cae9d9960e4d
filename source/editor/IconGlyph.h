#pragma once

// Pictograms of the editor's icon font, and the six-dot grip drawn without it.

#include <cstdint>

#include "lib/Merra_CRect.h"

namespace Merra {

class CDrawContext;
class CFontDesc;

// The grip symbol's code point, drawn as dots rather than from the font.
constexpr uint32_t kGripGlyph = 0xE73E;
// Longest encoding: the six-byte form of the original UTF-8 for values from 0x4000000 on.
constexpr int32_t kMaxGlyphBytes = 6;

// The code point as UTF-8 into text (at least kMaxGlyphBytes + 1 bytes), zero-terminated; the
// five- and six-byte forms serve values from 0x200000 on. Returns the byte count.
int32_t encodeGlyphUtf8(uint32_t codePoint, char* text);

// Draws the glyph into the rectangle at the size and returns the x where it ends. The grip is
// filled in the context's font colour at the rectangle's left; any other glyph comes from the
// icon font, centred, and the context's font and size are selected again afterwards (regular
// face). GUI thread.
int32_t drawIconGlyph(CDrawContext* context, const CRect& rect, float size, uint32_t codePoint, bool antialias);

// The icon font, size 12, loaded once from the main built-in archive.
CFontDesc& getIconFont();

}  // namespace Merra
