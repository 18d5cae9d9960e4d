#pragma once

// The game's own value types: positions and rectangles in pixels of the 779 x 394 game view
// (x to the right, y downwards) and four-byte colours. The game knows no framework types.

#include <cstdint>

namespace Zapfield {

struct CPoint {
    float x;
    float y;
};

// Red, green, blue, alpha, 0 to 255 each. Default construction leaves the bytes as they are, so
// a static table of colours starts as transparent black.
struct CColor {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t alpha;

    friend bool operator==(const CColor&, const CColor&) = default;
};

// Right and bottom are coordinates, not sizes.
struct CRect {
    float left;
    float top;
    float right;
    float bottom;
};

static_assert(sizeof(CPoint) == 8 && sizeof(CColor) == 4 && sizeof(CRect) == 16,
              "the host reads these records as plain floats and bytes");

// What the host lends: the game only hands these back to the host and the draw callback.
struct HostFont;
struct HostSound;
using FontHandle = HostFont*;
using SoundHandle = HostSound*;

}  // namespace Zapfield
