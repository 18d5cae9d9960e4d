/*
 * Keeps a picture as one row-major array of pixels, paints shapes and block text into it and turns
 * the result into PNG bytes. Lines are stamped from ellipses, while frames, gradients and letters
 * are built from filled rectangles, and all of these end in set, which drops points outside the
 * picture. A painted pixel replaces the old one, alpha included, so later calls cover earlier
 * ones. The encoder writes through libpng into a string in memory.
 */
#include "PixelCanvas.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>

namespace zfdat {

namespace {

// Seven rows of five dots, the highest bit on the left.
struct Glyph {
    char letter;
    uint8_t rows[7];
};

constexpr Glyph kGlyphs[] = {
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}}, {'C', {14, 17, 16, 16, 16, 17, 14}},
    {'D', {30, 17, 17, 17, 17, 17, 30}}, {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
    {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}}, {'I', {14, 4, 4, 4, 4, 4, 14}},
    {'J', {7, 2, 2, 2, 2, 18, 12}},      {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
    {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}}, {'O', {14, 17, 17, 17, 17, 17, 14}},
    {'P', {30, 17, 17, 30, 16, 16, 16}}, {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
    {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},       {'U', {17, 17, 17, 17, 17, 17, 14}},
    {'V', {17, 17, 17, 17, 17, 10, 4}},  {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},     {'0', {14, 17, 19, 21, 25, 17, 14}},
    {'1', {4, 12, 4, 4, 4, 4, 14}},      {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {31, 2, 4, 2, 1, 17, 14}},
    {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},   {'6', {6, 8, 16, 30, 17, 17, 14}},
    {'7', {31, 1, 2, 4, 8, 8, 8}},       {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
    {'-', {0, 0, 0, 31, 0, 0, 0}},       {'.', {0, 0, 0, 0, 0, 12, 12}},      {':', {0, 12, 12, 0, 12, 12, 0}},
    {'+', {0, 4, 4, 31, 4, 4, 0}},       {'!', {4, 4, 4, 4, 4, 0, 4}},
};

// Matches the character exactly, so a small letter or a space finds nothing and text leaves a
// blank cell for it.
const Glyph* glyphOf(char letter)
{
    for (const Glyph& glyph : kGlyphs)
        if (glyph.letter == letter)
            return &glyph;
    return nullptr;
}

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    // The pointer handed to png_set_write_fn comes back here. libpng delivers the picture in many
    // pieces, so each must be appended.
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// A string needs no flushing, but a null callback could make libpng fall back on its stdio flush,
// with a pointer that is no FILE.
void noFlush(png_structp) {}

// Only plain pointers live across libpng's error return.
bool encode(std::string* out, int width, int height, const std::vector<png_bytep>* rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // An error in a later libpng call jumps back to this setjmp, which then returns non-zero, so
    // one branch cleans up for both cases. The jump runs no destructors, which is why the string
    // and vectors belong to the caller.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, out, appendBytes, noFlush);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows->data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

Rgba mix(Rgba a, Rgba b, double share)
{
    // The subtraction is done in int, so falling channels work too: 200 to 100 at share 0.25 gives
    // 175. A share outside 0 to 1 gives the nearer end.
    const auto channel = [share](uint8_t from, uint8_t to) {
        return uint8_t(std::lround(from + (to - from) * std::clamp(share, 0.0, 1.0)));
    };
    return {channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue), channel(a.alpha, b.alpha)};
}

PixelCanvas::PixelCanvas(int width, int height, Rgba background)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height), background)
{
}

// Unlike set, this does no range check: the point must lie inside the picture.
Rgba PixelCanvas::pixel(int x, int y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }

void PixelCanvas::set(int x, int y, Rgba colour)
{
    if (x >= 0 && y >= 0 && x < width_ && y < height_)
        pixels_[size_t(y) * size_t(width_) + size_t(x)] = colour;
}

void PixelCanvas::fillRect(int left, int top, int right, int bottom, Rgba colour)
{
    for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y)
        for (int x = std::max(left, 0); x < std::min(right, width_); ++x)
            set(x, y, colour);
}

void PixelCanvas::frameRect(int left, int top, int right, int bottom, int thickness, Rgba colour)
{
    fillRect(left, top, right, top + thickness, colour);
    fillRect(left, bottom - thickness, right, bottom, colour);
    fillRect(left, top, left + thickness, bottom, colour);
    fillRect(right - thickness, top, right, bottom, colour);
}

void PixelCanvas::fillEllipse(double cx, double cy, double rx, double ry, Rgba colour)
{
    for (int y = int(std::floor(cy - ry)); y <= int(std::ceil(cy + ry)); ++y)
        for (int x = int(std::floor(cx - rx)); x <= int(std::ceil(cx + rx)); ++x) {
            // The pixel's centre is tested, not its corner: with centre 2 and radius 1, pixels 1
            // and 2 are covered, while pixel 3 has its centre 1.5 away.
            const double dx = (x + 0.5 - cx) / rx;
            const double dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0)
                set(x, y, colour);
        }
}

void PixelCanvas::line(double x1, double y1, double x2, double y2, double thickness, Rgba colour)
{
    const double length = std::hypot(x2 - x1, y2 - y1);
    // Discs are stamped at most half a pixel apart, so a length of 3 takes 6 steps. The minimum of
    // 1 keeps the division below valid when both ends coincide, which paints a single dot.
    const int steps = std::max(1, int(std::ceil(length * 2)));
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        fillEllipse(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, thickness / 2, thickness / 2, colour);
    }
}

void PixelCanvas::verticalGradient(int left, int top, int right, int bottom, Rgba from, Rgba to)
{
    // Dividing by the row count less one makes the last row reach the second colour exactly: five
    // rows get shares 0, 0.25, 0.5, 0.75 and 1. A single row takes the first colour.
    for (int y = top; y < bottom; ++y)
        fillRect(left, y, right, y + 1, mix(from, to, bottom - top > 1 ? double(y - top) / (bottom - top - 1) : 0.0));
}

void PixelCanvas::text(const std::string& text, int left, int top, int scale, Rgba colour)
{
    int x = left;
    for (char letter : text) {
        if (const Glyph* glyph = glyphOf(letter))
            for (int row = 0; row < 7; ++row)
                for (int column = 0; column < 5; ++column)
                    if (glyph->rows[row] & (16 >> column))
                        fillRect(x + column * scale, top + row * scale, x + (column + 1) * scale,
                                 top + (row + 1) * scale, colour);
        // Five dots plus one blank column, advanced for unknown characters too, which keeps the
        // result in step with textWidth.
        x += 6 * scale;
    }
}

int PixelCanvas::textWidth(const std::string& text, int scale)
{
    // The gap after the last letter is not counted: two letters at scale 2 take 24 - 2 = 22
    // pixels.
    return text.empty() ? 0 : int(text.size()) * 6 * scale - scale;
}

std::string PixelCanvas::png() const
{
    std::vector<uint8_t> bytes(pixels_.size() * 4);
    for (size_t i = 0; i < pixels_.size(); ++i) {
        bytes[i * 4] = pixels_[i].red;
        bytes[i * 4 + 1] = pixels_[i].green;
        bytes[i * 4 + 2] = pixels_[i].blue;
        bytes[i * 4 + 3] = pixels_[i].alpha;
    }
    // These pointers lead into bytes, which must therefore stay alive and unresized until encode
    // returns.
    std::vector<png_bytep> rows(static_cast<size_t>(height_));
    for (int y = 0; y < height_; ++y)
        rows[size_t(y)] = bytes.data() + size_t(y) * size_t(width_) * 4;
    std::string out;
    // A failed encode may already have appended part of a picture, so the string is dropped rather
    // than returned.
    if (!encode(&out, width_, height_, &rows))
        return {};
    return out;
}

}  // namespace zfdat
