#pragma once

// The palette entry of each pitch class (C = 0 ... B = 11); a note or chord is drawn in the
// colour of its first note.

namespace core2D {

inline constexpr int noteColorIndex[12] = {1, 3, 4, 5, 13, 7, 8, 10, 55, 58, 14, 15};

}  // namespace core2D
