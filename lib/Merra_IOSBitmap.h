#pragma once

// The platform's pixel block: memory for a 32-bit image and the copy of it into a window.

#include <cstdint>

#include "lib/Merra_CRect.h"

namespace gui {
class NativeWindow;
}

namespace Merra {

// The window a block is copied into; it stands where a device context would.
using NativeDrawTarget = gui::NativeWindow*;

class IOSBitmap {
public:
    virtual ~IOSBitmap() = default;
    virtual void* getPixels() = 0;
    virtual bool create(uint32_t width, uint32_t height) = 0;
    virtual void release() {}
    // Copies the source rectangle (whole image when null) to the destination (the source's
    // place and size when null); a different size stretches.
    virtual void blit(NativeDrawTarget target, const CRect* destination, const CRect* source) = 0;
    virtual int getBitsPerPixel() const { return 32; }

    uint32_t byteSize = 0;  // stride x height
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t stride = 0;  // width x 4
};

}  // namespace Merra
