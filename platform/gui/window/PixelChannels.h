#pragma once

// The colour channels of an X11 TrueColor pixel.

namespace gui {

// How far a channel sits up in the pixel: the position of the mask's lowest set bit, 0 for an
// empty mask.
inline int channelShiftOf(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace gui
