#pragma once

// Fonts of the vector canvas: FreeType faces whose glyph outlines are read once, in font units,
// and flattened per use at the size and transform in effect.

#include <cstdint>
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
    int find(const char* name) const;
    VectorFont* font(int index);

private:
    void* library_ = nullptr;  // FT_Library
    std::vector<VectorFont*> fonts_;
};

// Next code point of UTF-8 text; malformed bytes count as U+FFFD, one byte each.
uint32_t nextCodepoint(const char*& text, const char* end);

}  // namespace nvg
