/*
 * Writes a bitmap to disk as an 8-bit RGBA PNG through libpng. The pixels are first converted into
 * a buffer that outlives the encoding, then writeRows sends them row by row, and writePng releases
 * the libpng structures and the file whether or not that worked.
 */
#include "PngWriter.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "lib/Merra_CBitmap.h"

namespace skintool {

namespace {

// The bitmap keeps premultiplied pixels; PNG stores them straight.
std::vector<uint8_t> straightRgba(Merra::CBitmap& bitmap)
{
    // Pixels are read as four bytes each with alpha last, and rows as following one another
    // without padding.
    const auto* pixels = static_cast<const uint8_t*>(bitmap.getPixelBuffer());
    const size_t count = size_t(bitmap.getWidth()) * size_t(bitmap.getHeight());
    std::vector<uint8_t> out(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* in = pixels + i * 4;
        const uint32_t alpha = in[3];
        // Most pixels are opaque or clear, and for those the division gives the stored levels back.
        if (alpha == 255) {
            std::copy(in, in + 4, &out[i * 4]);
            continue;
        }
        // The buffer starts zeroed, so a clear pixel is already right, and skipping it avoids
        // dividing by zero.
        if (alpha == 0)
            continue;
        // Half of alpha is added to round to nearest: a stored 64 at alpha 128 gives 16384 / 128 =
        // 128. The cap holds a level stored above its alpha at 255.
        for (int c = 0; c < 3; ++c)
            out[i * 4 + c] = uint8_t(std::min<uint32_t>(255, (in[c] * 255u + alpha / 2) / alpha));
        out[i * 4 + 3] = uint8_t(alpha);
    }
    return out;
}

struct PngJob {
    FILE* file;
    uint32_t width;
    uint32_t height;
    const uint8_t* rgba;
};

// Only plain pointers live across libpng's error return.
bool writeRows(png_structp png, png_infop info, const PngJob* job)
{
    // An error in any libpng call below jumps back here with a nonzero value, which becomes the
    // false result.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, job->file);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, job->width, job->height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < job->height; ++y)
        png_write_row(png, job->rgba + size_t(y) * job->width * 4);
    png_write_end(png, info);
    return true;
}

}  // namespace

bool writePng(Merra::CBitmap& bitmap, const std::string& path, std::string& error)
{
    if (!bitmap.getPixelBuffer() || bitmap.getWidth() < 1 || bitmap.getHeight() < 1) {
        error = "no pixels for " + path;
        return false;
    }
    const std::vector<uint8_t> rgba = straightRgba(bitmap);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const PngJob job{file, uint32_t(bitmap.getWidth()), uint32_t(bitmap.getHeight()), rgba.data()};
    bool written = png && info && writeRows(png, info, &job);
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // fclose stands first so that the file is closed even after a failed encoding, and a failed
    // final flush also counts as failure.
    written = std::fclose(file) == 0 && written;
    if (!written)
        error = "cannot encode " + path;
    return written;
}

}  // namespace skintool
