#pragma once

// A plain RGBA picture the game's pictures are drawn into, and its PNG form: fixed settings and
// no time stamp, so the same pixels always give the same bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace zfdat {

struct Rgba {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t alpha = 255;
};

class PixelCanvas {
public:
    PixelCanvas(int width, int height, Rgba background = {0, 0, 0, 255});

    int width() const { return width_; }
    int height() const { return height_; }
    Rgba pixel(int x, int y) const;
    // Points outside the picture are skipped.
    void set(int x, int y, Rgba colour);
    // Right and bottom exclusive.
    void fillRect(int left, int top, int right, int bottom, Rgba colour);
    void frameRect(int left, int top, int right, int bottom, int thickness, Rgba colour);
    void fillEllipse(double cx, double cy, double rx, double ry, Rgba colour);
    void line(double x1, double y1, double x2, double y2, double thickness, Rgba colour);
    // Top-down from `top` to `bottom` between the two colours.
    void verticalGradient(int left, int top, int right, int bottom, Rgba from, Rgba to);
    // Capital letters, digits and a few signs in a 5 x 7 block font, each dot `scale` pixels.
    void text(const std::string& text, int left, int top, int scale, Rgba colour);
    static int textWidth(const std::string& text, int scale);

    // An 8-bit RGBA PNG; empty when the encoder fails.
    std::string png() const;

private:
    int width_;
    int height_;
    std::vector<Rgba> pixels_;
};

Rgba mix(Rgba a, Rgba b, double share);

}  // namespace zfdat
