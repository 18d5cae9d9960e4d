#pragma once

// Fonts of the vector canvas: FreeType faces whose glyph outlines are read once, in font units,
// and flattened per use at the size and transform in effect.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace nvg {

// One outline step in font units, y up. Kind: 0 move, 1 line, 2 conic (one control point),
// 3 cubic (two control points); the end point is the last one used.
struct GlyphStep {
    uint8_t kind;
    float x[3];
    float y[3];
};

struct GlyphOutline {
    std::vector<GlyphStep> steps;
    float advance = 0.0f;  // font units
};

class VectorFontLibrary;

// A face made from memory; the library keeps it until it is deleted.
class VectorFont {
public:
    VectorFont(const VectorFont&) = delete;
    VectorFont& operator=(const VectorFont&) = delete;
    ~VectorFont();

    const std::string& name() const { return name_; }
    // The glyph of a code point, read on first use; the missing-glyph outline for unknown ones.
    const GlyphOutline& glyph(uint32_t codepoint);
    float ascender() const { return ascender_; }    // font units, positive
    float descender() const { return descender_; }  // font units, negative

private:
    friend class VectorFontLibrary;
    VectorFont() = default;

    std::string name_;
    void* face_ = nullptr;  // FT_Face
    unsigned char* data_ = nullptr;
    bool freeData_ = false;
    float ascender_ = 0.0f, descender_ = 0.0f;
    std::unordered_map<uint32_t, GlyphOutline> glyphs_;
};

// The FreeType library of one drawing context and its fonts, addressed by index.
class VectorFontLibrary {
public:
    VectorFontLibrary();
    ~VectorFontLibrary();
    VectorFontLibrary(const VectorFontLibrary&) = delete;
    VectorFontLibrary& operator=(const VectorFontLibrary&) = delete;

    // -1 when FreeType cannot open the data as a font.
    int add(const char* name, unsigned char* data, int size, bool freeData);
    // A face that the caller keeps, and deletes before the library; the data must outlive it.
    // Null when FreeType cannot open the data as a font.
    std::unique_ptr<VectorFont> open(const char* name, const unsigned char* data, int size);
    int find(const char* name) const;
    VectorFont* font(int index);
    // Deletes the font; its index stays taken and finds nothing, so other indices keep their
    // fonts.
    void remove(int index);

private:
    void* library_ = nullptr;  // FT_Library
    std::vector<VectorFont*> fonts_;
};

// Next code point of UTF-8 text; malformed bytes count as U+FFFD, one byte each.
uint32_t nextCodepoint(const char*& text, const char* end);

// Largest distance of a flattened curve from the curve, in pixels: fine enough that two
// flattenings of one curve differ by less than one level in any edge pixel.
constexpr float kFlatteningTolerance = 1.0f / 512.0f;

struct OutlinePoint {
    float x, y;
};

// The points after p0 of a quadratic (one control point) or cubic (two) curve in device space,
// flattened within the tolerance.
template <class Emit>
void flattenCurve(OutlinePoint p0, const OutlinePoint* c, int controls, Emit emit)
{
    float deviation;
    if (controls == 1)
        deviation = std::hypot(p0.x - 2 * c[0].x + c[1].x, p0.y - 2 * c[0].y + c[1].y) * 0.25f;
    else
        deviation = std::max(std::hypot(p0.x - 2 * c[0].x + c[1].x, p0.y - 2 * c[0].y + c[1].y),
                             std::hypot(c[0].x - 2 * c[1].x + c[2].x, c[0].y - 2 * c[1].y + c[2].y)) *
                    0.75f;
    const int n = std::clamp(int(std::ceil(std::sqrt(deviation / kFlatteningTolerance))), 1, 256);
    for (int k = 1; k <= n; ++k) {
        const float t = float(k) / float(n), u = 1.0f - t;
        OutlinePoint p;
        if (controls == 1) {
            p.x = u * u * p0.x + 2 * u * t * c[0].x + t * t * c[1].x;
            p.y = u * u * p0.y + 2 * u * t * c[0].y + t * t * c[1].y;
        } else {
            p.x = u * u * u * p0.x + 3 * u * u * t * c[0].x + 3 * u * t * t * c[1].x + t * t * t * c[2].x;
            p.y = u * u * u * p0.y + 3 * u * u * t * c[0].y + 3 * u * t * t * c[1].y + t * t * t * c[2].y;
        }
        emit(p);
    }
}

// Where a line of text lies: the face scaled so that its height from descender to ascender is
// the size.
struct TextPlacement {
    float scale = 0.0f;  // local units per font unit
    float startX = 0.0f, baseY = 0.0f, advance = 0.0f;
};

enum class TextVertical { kBaseline, kTop, kMiddle, kBottom };

// The advance's share left of x: 0 for text that starts at x, 0.5 centred, 1 ending there.
TextPlacement placeText(VectorFont& font, float size, float x, float y, float shareLeftOfX, TextVertical vertical,
                        const char* string, const char* end);

// The placed text's glyph outlines, mapped by toDevice (local to device point) and flattened
// there: addPoint(point) extends the contour being built, endContour() ends it.
template <class ToDevice, class AddPoint, class EndContour>
void traceText(VectorFont& font, const TextPlacement& placement, const char* string, const char* end,
               ToDevice toDevice, AddPoint addPoint, EndContour endContour)
{
    float penX = placement.startX;
    for (const char* text = string; text < end;) {
        const GlyphOutline& glyph = font.glyph(nextCodepoint(text, end));
        const auto place = [&](float gx, float gy) {
            return toDevice(penX + gx * placement.scale, placement.baseY - gy * placement.scale);
        };
        OutlinePoint current{0, 0};
        for (const GlyphStep& step : glyph.steps) {
            if (step.kind == 0) {
                endContour();
                current = place(step.x[0], step.y[0]);
                addPoint(current);
            } else if (step.kind == 1) {
                current = place(step.x[0], step.y[0]);
                addPoint(current);
            } else {
                const int controls = step.kind == 2 ? 1 : 2;
                OutlinePoint c[3];
                for (int k = 0; k <= controls; ++k)
                    c[k] = place(step.x[k], step.y[k]);
                flattenCurve(current, c, controls, addPoint);
                current = c[controls];
            }
        }
        endContour();
        penX += glyph.advance * placement.scale;
    }
}

}  // namespace nvg
