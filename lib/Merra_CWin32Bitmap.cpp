#include "lib/Merra_CWin32Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "platform/gui/window/NativeWindow.h"

#include <agg_image_accessors.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>
#include <agg_span_image_filter_rgba.h>
#include <agg_span_interpolator_linear.h>

namespace Merra {

namespace {

struct Area {
    int x, y, width, height;
};

Area areaOf(const CRect& r)
{
    return {int(std::trunc(r.left)), int(std::trunc(r.top)), int(std::trunc(r.right - r.left)),
            int(std::trunc(r.bottom - r.top))};
}

}  // namespace

CWin32Bitmap::~CWin32Bitmap()
{
    delete[] info;
}

uint8_t* CWin32Bitmap::allocateDIB(uint32_t w, uint32_t h)
{
    if (w > kMaxSide || h > kMaxSide)
        return nullptr;
    // 64-bit arithmetic: the largest block is 1 GiB, which a 32-bit size field still holds.
    const uint64_t rowBytes = uint64_t(w) * 4, bytes = rowBytes * h;
    uint8_t* block = new (std::nothrow) uint8_t[size_t(bytes) + sizeof(Header)];
    if (!block)
        return nullptr;
    width = w;
    height = h;
    stride = int32_t(rowBytes);
    byteSize = uint32_t(bytes);
    Header header{};
    header.biSize = sizeof(Header);
    header.biWidth = int32_t(w);
    header.biHeight = int32_t(h);
    header.biPlanes = 1;
    header.biBitCount = uint16_t(getBitsPerPixel());
    header.biCompression = 0;
    header.biSizeImage = byteSize;
    std::memcpy(block, &header, sizeof header);
    return block;
}

bool CWin32Bitmap::create(uint32_t w, uint32_t h)
{
    release();
    w = w ? w : 1;
    h = h ? h : 1;
    uint8_t* block = allocateDIB(w, h);
    if (!block)
        return false;
    info = block;
    pixels = block + sizeof(Header);
    std::memset(pixels, 0, byteSize);
    return true;
}

void CWin32Bitmap::release()
{
    delete[] info;
    info = nullptr;
    pixels = nullptr;
}

void CWin32Bitmap::blit(NativeDrawTarget target, const CRect* destination, const CRect* source)
{
    if (!info || !pixels || !target)
        return;
    const Header* header = getHeader();
    const Area src = source ? areaOf(*source) : Area{0, 0, header->biWidth, header->biHeight};
    const Area dst = destination ? areaOf(*destination) : src;
    if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0)
        return;
    // Rows are bottom-up: source y counts from the bottom row in memory, and the window's top
    // row shows the source's highest memory row.
    const auto texel = [&](int x, int y) -> const uint8_t* {  // y top-down within the source
        const int column = std::clamp(src.x + x, 0, header->biWidth - 1);
        const int row = std::clamp(src.y + src.height - 1 - y, 0, header->biHeight - 1);
        return pixels + size_t(row) * size_t(stride) + size_t(column) * 4;
    };
    std::vector<uint8_t> image(size_t(dst.width) * size_t(dst.height) * 4);
    if (dst.width == src.width && dst.height == src.height) {
        // Columns inside the bitmap are one run of a row; those beside it repeat its edge.
        const int first = std::clamp(-src.x, 0, dst.width);
        const int last = std::clamp(header->biWidth - src.x, first, dst.width);
        for (int y = 0; y < dst.height; ++y) {
            uint8_t* row = &image[size_t(y) * size_t(dst.width) * 4];
            for (int x = 0; x < first; ++x)
                std::memcpy(row + size_t(x) * 4, texel(x, y), 4);
            if (last > first)
                std::memcpy(row + size_t(first) * 4, texel(first, y), size_t(last - first) * 4);
            for (int x = last; x < dst.width; ++x)
                std::memcpy(row + size_t(x) * 4, texel(x, y), 4);
        }
    } else {
        // AGG's bilinear filter in place of GDI's halftone stretch, on a top-down view of the
        // block (with a negative stride AGG starts at the last row in memory).
        agg::rendering_buffer sourceRows(pixels, unsigned(header->biWidth), unsigned(header->biHeight), -stride);
        using PixelFormat = agg::pixfmt_rgba32_pre;
        PixelFormat sourcePixels(sourceRows);
        agg::image_accessor_clone<PixelFormat> source(sourcePixels);
        // Destination pixels to source pixels; the source rectangle's y counts from the bottom.
        const double topRow = double(header->biHeight - (src.y + src.height));
        agg::trans_affine toSource = agg::trans_affine_scaling(double(src.width) / dst.width, double(src.height) / dst.height);
        toSource *= agg::trans_affine_translation(src.x, topRow);
        agg::span_interpolator_linear<> interpolator(toSource);
        agg::span_image_filter_rgba_bilinear<agg::image_accessor_clone<PixelFormat>, agg::span_interpolator_linear<>>
            filter(source, interpolator);
        agg::rendering_buffer targetRows(image.data(), unsigned(dst.width), unsigned(dst.height), dst.width * 4);
        PixelFormat targetPixels(targetRows);
        agg::renderer_base<PixelFormat> renderer(targetPixels);
        agg::span_allocator<agg::rgba8> spans;
        agg::rasterizer_scanline_aa<> rasterizer;
        agg::scanline_u8 scanline;
        rasterizer.move_to_d(0, 0);
        rasterizer.line_to_d(dst.width, 0);
        rasterizer.line_to_d(dst.width, dst.height);
        rasterizer.line_to_d(0, dst.height);
        agg::render_scanlines_aa(rasterizer, scanline, renderer, spans, filter);
    }
    target->putImage(dst.x, dst.y, dst.width, dst.height, image.data(), dst.width * 4);
}

}  // namespace Merra
