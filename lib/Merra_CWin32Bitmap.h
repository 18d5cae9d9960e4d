#pragma once

#include "lib/Merra_IOSBitmap.h"

namespace Merra {

// The packed bitmap block: a 40-byte header (the layout GDI reads) followed by the pixels, rows
// at a positive stride, the first row in memory shown as the image's bottom row.
class CWin32Bitmap : public IOSBitmap {
public:
    struct Header {
        uint32_t biSize;
        int32_t biWidth;
        int32_t biHeight;
        uint16_t biPlanes;
        uint16_t biBitCount;
        uint32_t biCompression;
        uint32_t biSizeImage;
        int32_t biXPelsPerMeter;
        int32_t biYPelsPerMeter;
        uint32_t biClrUsed;
        uint32_t biClrImportant;
    };
    static_assert(sizeof(Header) == 40);
    static constexpr uint32_t kMaxSide = 16384;

    CWin32Bitmap() = default;
    ~CWin32Bitmap() override;
    CWin32Bitmap(const CWin32Bitmap&) = delete;
    CWin32Bitmap& operator=(const CWin32Bitmap&) = delete;

    void* getPixels() override { return pixels; }
    // Sides of 0 count as 1. False, leaving the bitmap empty, for a side above kMaxSide or
    // when the memory cannot be had.
    bool create(uint32_t width, uint32_t height) override;
    void release() override;
    void blit(NativeDrawTarget target, const CRect* destination, const CRect* source) override;

    // A filled-in header and uncleared pixels of the size, not kept (the caller frees it with
    // delete[]); null when refused as create would.
    uint8_t* allocateDIB(uint32_t width, uint32_t height);
    const Header* getHeader() const { return reinterpret_cast<const Header*>(info); }

private:
    uint8_t* info = nullptr;
    uint8_t* pixels = nullptr;
};

}  // namespace Merra
