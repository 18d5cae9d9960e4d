#pragma once

#include <cstdint>

namespace editorbench {

// Texture pixels uploaded through glTexSubImage2D since the program started.
int64_t uploadedPixelCount();

}  // namespace editorbench
