/*
 * Draws a picture chosen by its exact name, taking most colours from one shared table that is
 * built on first use. The colour map is that same table painted as cells, so the palette read from
 * it agrees with the colours used in the other pictures. Flags and stars look random but come from
 * a hash of fixed inputs, so repeated runs draw the same pixels.
 */
#include "GamePictures.h"

#include <cmath>
#include <cstdint>

namespace zfdat {

namespace {

Rgba fromHsv(double hue, double saturation, double value)
{
    // c is the gap between the strongest and weakest channel, x the middle channel, and m lifts
    // all three to the wanted brightness. Hue 0 with saturation 0.85 and value 0.95 gives c
    // 0.8075, x 0 and m 0.1425, hence 242, 36, 36. The hue must not be negative; the palette's
    // highest is 352.5.
    const double c = value * saturation;
    const double h = std::fmod(hue, 360.0) / 60.0;
    const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (int(h)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    const double m = value - c;
    return {uint8_t(std::lround((r + m) * 255)), uint8_t(std::lround((g + m) * 255)),
            uint8_t(std::lround((b + m) * 255)), 255};
}

// The game's first sixteen colours by their use: 1 white ink, 11 the title band, 12 the
// unselected menu, 14 the second title, 15 the band's edges; then three ramps of hues.
std::array<Rgba, kPaletteEntries> makePalette()
{
    std::array<Rgba, kPaletteEntries> colours = {{
        {0, 0, 0, 255},       {255, 255, 255, 255}, {222, 48, 48, 255},   {250, 222, 64, 255},
        {250, 142, 32, 255},  {64, 200, 84, 255},   {64, 210, 230, 255},  {222, 64, 200, 255},
        {104, 152, 255, 255}, {152, 72, 222, 255},  {255, 132, 172, 255}, {18, 26, 68, 255},
        {150, 162, 184, 255}, {62, 72, 112, 255},   {255, 202, 40, 255},  {42, 112, 232, 255},
    }};
    for (int i = 16; i < kPaletteEntries; ++i) {
        // Sixteen steps of 22.5 degrees go once round the circle, and each ramp is shifted by a
        // further 7.5, so no hue repeats. Ramp 1 is paler and ramp 2 darker. Entry 37 is in ramp 1
        // at step 5: 112.5 + 7.5 = 120, a pale green.
        const int ramp = (i - 16) / 16;
        const double hue = (i % 16) * 22.5 + ramp * 7.5;
        colours[size_t(i)] = fromHsv(hue, ramp == 1 ? 0.45 : 0.85, ramp == 2 ? 0.55 : 0.95);
    }
    return colours;
}

PixelCanvas colorMap()
{
    PixelCanvas canvas(256, 64);
    for (int i = 0; i < kPaletteEntries; ++i) {
        // Sixteen entries per row, four rows: entry 37 is at column 5, row 2, and fills x 80 to 96
        // and y 32 to 48.
        const int x = kColorMapCell * (i % 16);
        const int y = kColorMapCell * (i / 16);
        canvas.fillRect(x, y, x + kColorMapCell, y + kColorMapCell, paletteColours()[size_t(i)]);
    }
    return canvas;
}

// Small integer hash, so each flag gets its own colours and layout.
uint32_t mixBits(uint32_t value)
{
    // Both the shifted xor and the multiplication by an odd constant can be undone, so different
    // inputs never collide.
    value ^= value >> 16;
    value *= 0x7feb352dU;
    value ^= value >> 15;
    value *= 0x846ca68bU;
    value ^= value >> 16;
    return value;
}

void drawFlag(PixelCanvas& canvas, int index)
{
    const int top = index * kFlagHeight;
    const uint32_t bits = mixBits(uint32_t(index) + 17U);
    // Adding 1 to a remainder below 15 picks entries 1 to 15, so the black entry 0 is never a flag
    // colour.
    const auto colour = [&](int shift) { return paletteColours()[size_t(1 + (bits >> shift) % 15)]; };
    const Rgba a = colour(0), b = colour(5), c = colour(10);
    // The flag takes 16 of its 26 rows, leaving five transparent ones above and below. For index 2
    // the cell starts at 52 and the flag spans 57 to 73.
    const int left = 0, right = 24, inner = top + 5, bottom = top + 21;
    // The shift binds tighter than the mask, so bits 28 and 29 choose the layout; value 3 falls to
    // the disc.
    switch (bits >> 28 & 3) {
    case 0:  // three upright bands
        canvas.fillRect(left, inner, 8, bottom, a);
        canvas.fillRect(8, inner, 16, bottom, b);
        canvas.fillRect(16, inner, right, bottom, c);
        break;
    case 1:  // three lying bands
        // Sixteen rows do not divide by three, so the bands are 5, 6 and 5 rows high.
        canvas.fillRect(left, inner, right, inner + 5, a);
        canvas.fillRect(left, inner + 5, right, inner + 11, b);
        canvas.fillRect(left, inner + 11, right, bottom, c);
        break;
    case 2:  // a cross
        canvas.fillRect(left, inner, right, bottom, a);
        canvas.fillRect(left, inner + 6, right, inner + 10, b);
        canvas.fillRect(7, inner, 11, bottom, b);
        break;
    default:  // a disc on a field
        canvas.fillRect(left, inner, right, bottom, a);
        canvas.fillEllipse(12, inner + 8, 5, 5, b);
        break;
    }
    // Drawn last, so the outline lies over the edges of the fills.
    canvas.frameRect(left, inner, right, bottom, 1, {40, 40, 48, 255});
}

PixelCanvas flagStrip()
{
    PixelCanvas canvas(24, kFlagCount * kFlagHeight, {0, 0, 0, 0});
    for (int i = 0; i < kFlagCount; ++i)
        drawFlag(canvas, i);
    return canvas;
}

PixelCanvas pitchBendWheel()
{
    const auto& p = paletteColours();
    PixelCanvas canvas(70, 140, {0, 0, 0, 0});
    canvas.fillRect(15, 10, 55, 130, {40, 44, 56, 255});
    canvas.frameRect(15, 10, 55, 130, 2, p[12]);
    // The mix share is 0 for the rib at 70 and rises to 0.8 at 22 and 118, so shading is the same
    // in both directions from the middle.
    for (int y = 22; y < 120; y += 8)  // the wheel's ribs
        canvas.fillRect(24, y, 46, y + 4, mix(p[12], p[0], std::fabs(y - 70) / 60.0));
    // Has to follow the ribs, since it covers the middle one.
    canvas.fillRect(22, 66, 48, 74, p[1]);
    canvas.line(35, 2, 28, 9, 2, p[3]);
    canvas.line(35, 2, 42, 9, 2, p[3]);
    canvas.line(35, 138, 28, 131, 2, p[3]);
    canvas.line(35, 138, 42, 131, 2, p[3]);
    return canvas;
}

void drawShip(PixelCanvas& canvas, int top, Rgba hull)
{
    const auto& p = paletteColours();
    // Integer halving narrows the wedge from 20 rows at the first slice to 4 at the last, two
    // columns per slice, between x 8 and 40.
    for (int i = 0; i < 16; ++i)  // the hull, a wedge pointing right
        canvas.fillRect(8 + i * 2, top + 21 - (16 - i) / 2 - 2, 10 + i * 2, top + 21 + (16 - i) / 2 + 2, hull);
    canvas.fillEllipse(26, top + 21, 5, 4, p[6]);
    canvas.fillRect(2, top + 18, 8, top + 24, p[4]);
}

PixelCanvas keyLayoutShips()
{
    const auto& p = paletteColours();
    PixelCanvas canvas(178, 84, {0, 0, 0, 0});
    const char* labels[2] = {"US", "EU"};
    for (int frame = 0; frame < 2; ++frame) {
        // The two 42-row frames are stacked in one 84-row picture.
        const int top = 42 * frame;
        // An opaque panel, so the frame shows the same over any background.
        canvas.fillRect(0, top, 178, top + 42, p[13]);
        canvas.frameRect(0, top, 178, top + 42, 2, p[12]);
        drawShip(canvas, top, frame == 0 ? p[15] : p[5]);
        canvas.text("KEYS", 56, top + 14, 2, p[12]);
        canvas.text(labels[frame], 112, top + 7, 4, p[1]);
    }
    return canvas;
}

// A framed window with a title band and a field of dim stars.
PixelCanvas windowPicture(const std::string& title, Rgba accent)
{
    const auto& p = paletteColours();
    PixelCanvas canvas(779, 349, {0, 0, 0, 0});
    canvas.verticalGradient(4, 4, 775, 345, {10, 14, 40, 240}, {2, 4, 14, 240});
    for (int i = 0; i < 120; ++i) {
        // The ranges keep stars within x 8 to 770 and y 60 to 339, below the title band and inside
        // the frame. Of the title, just its length enters the hash, so HIGH SCORES and HOW TO
        // PLAY, both 11 characters, share one star field.
        const uint32_t bits = mixBits(uint32_t(i) * 7919U + uint32_t(title.size()));
        canvas.set(int(8 + bits % 763), int(60 + (bits >> 10) % 280), mix(p[12], p[0], (bits >> 20) % 60 / 100.0));
    }
    canvas.frameRect(0, 0, 779, 349, 4, accent);
    canvas.frameRect(6, 6, 773, 343, 1, mix(accent, p[0], 0.5));
    // Painted after the thin inner frame, whose top edge it hides, and before the title, which
    // must lie on it.
    canvas.fillRect(4, 4, 775, 48, mix(accent, p[0], 0.6));
    canvas.text(title, (779 - PixelCanvas::textWidth(title, 4)) / 2, 12, 4, p[1]);
    canvas.fillRect(4, 48, 775, 51, accent);
    return canvas;
}

}  // namespace

const std::array<Rgba, kPaletteEntries>& paletteColours()
{
    // Built once, on the first call. makePalette must not call this function, as it would re-enter
    // its own initialisation.
    static const std::array<Rgba, kPaletteEntries> colours = makePalette();
    return colours;
}

PixelCanvas drawPicture(const std::string& name)
{
    const auto& p = paletteColours();
    if (name == "images/colormap.png")
        return colorMap();
    if (name == "images/flags.png")
        return flagStrip();
    if (name == "images/pitchbend.png")
        return pitchBendWheel();
    if (name == "images/startscreen/ships.png")
        return keyLayoutShips();
    if (name == "images/Highscore.png")
        return windowPicture("HIGH SCORES", p[14]);
    if (name == "images/Credits.png")
        return windowPicture("CREDITS", p[15]);
    if (name == "images/Instruction.png")
        return windowPicture("HOW TO PLAY", p[5]);
    return PixelCanvas(0, 0);
}

}  // namespace zfdat
