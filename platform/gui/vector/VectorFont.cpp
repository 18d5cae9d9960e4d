/*
 * Opens FreeType faces from memory, turns their glyphs into step lists in font units and works out
 * where a line of text lies. The library either owns a font and hands out its index, or gives the
 * caller a face to own. Text is read one code point at a time, and a glyph is loaded through
 * FreeType once, then served from the font's map. Faces depend on both the font bytes and the
 * FreeType library, which fixes the order of teardown.
 */
#include "platform/gui/vector/VectorFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdlib>
#include <cstring>

namespace nvg {

namespace {

// Carries the target list through FreeType's untyped user pointer to the callbacks below.
struct Decomposer {
    std::vector<GlyphStep>* steps;
};

// Returning 0 lets FreeType go on; a non-zero result would end the decomposition early. The same
// holds for the other callbacks.
int moveTo(const FT_Vector* to, void* user)
{
    static_cast<Decomposer*>(user)->steps->push_back(
        {0, {float(to->x), 0, 0}, {float(to->y), 0, 0}});
    return 0;
}

int lineTo(const FT_Vector* to, void* user)
{
    static_cast<Decomposer*>(user)->steps->push_back(
        {1, {float(to->x), 0, 0}, {float(to->y), 0, 0}});
    return 0;
}

// Control point first, end point last: the end sits at index 1 here and at index 2 for a cubic,
// where traceText looks for it.
int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    static_cast<Decomposer*>(user)->steps->push_back(
        {2, {float(control->x), float(to->x), 0}, {float(control->y), float(to->y), 0}});
    return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    static_cast<Decomposer*>(user)->steps->push_back(
        {3, {float(c1->x), float(c2->x), float(to->x)}, {float(c1->y), float(c2->y), float(to->y)}});
    return 0;
}

}  // namespace

VectorFont::~VectorFont()
{
    // The face reads from the font bytes as long as it is open, so it is closed before they are
    // freed.
    if (face_)
        FT_Done_Face(static_cast<FT_Face>(face_));
    if (freeData_)
        std::free(data_);
}

const GlyphOutline& VectorFont::glyph(uint32_t codepoint)
{
    auto found = glyphs_.find(codepoint);
    if (found != glyphs_.end())
        return found->second;
    // The entry is made before loading, so a glyph that fails to load stays in the map as an empty
    // outline with advance 0 and is not tried again.
    GlyphOutline& outline = glyphs_[codepoint];
    FT_Face face = static_cast<FT_Face>(face_);
    const FT_UInt index = FT_Get_Char_Index(face, codepoint);
    // Without scaling, coordinates and advance stay in font units, so one stored outline serves
    // every text size.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return outline;
    outline.advance = float(face->glyph->advance.x);
    if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline_Funcs funcs{};
        funcs.move_to = moveTo;
        funcs.line_to = lineTo;
        funcs.conic_to = conicTo;
        funcs.cubic_to = cubicTo;
        Decomposer decomposer{&outline.steps};
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &decomposer);
    }
    return outline;
}

VectorFontLibrary::VectorFontLibrary()
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0)
        library_ = library;
}

VectorFontLibrary::~VectorFontLibrary()
{
    // Fonts go first, because FT_Done_FreeType also destroys the faces still open and closing them
    // afterwards would touch freed memory. Slots emptied by remove() are null, which delete
    // accepts.
    for (VectorFont* font : fonts_)
        delete font;
    if (library_)
        FT_Done_FreeType(static_cast<FT_Library>(library_));
}

int VectorFontLibrary::add(const char* name, unsigned char* data, int size, bool freeData)
{
    std::unique_ptr<VectorFont> font = open(name, data, size);
    if (!font)
        return -1;
    // Ownership is recorded only once the face is open, so a failed add never frees the caller's
    // data.
    font->data_ = data;
    font->freeData_ = freeData;
    fonts_.push_back(font.release());
    return int(fonts_.size()) - 1;
}

std::unique_ptr<VectorFont> VectorFontLibrary::open(const char* name, const unsigned char* data, int size)
{
    if (!library_ || !name || !data || size <= 0)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(static_cast<FT_Library>(library_), data, size, 0, &face) != 0)
        return nullptr;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    std::unique_ptr<VectorFont> font(new VectorFont());
    font->name_ = name;
    font->face_ = face;
    font->ascender_ = float(face->ascender);
    font->descender_ = float(face->descender);
    // Text scaling divides by ascender minus descender, so that height must be positive. With 1000
    // units per em the fallback gives 800 and -200, a height of 1000.
    if (font->ascender_ - font->descender_ <= 0.0f) {
        font->ascender_ = float(face->units_per_EM) * 0.8f;
        font->descender_ = -float(face->units_per_EM) * 0.2f;
    }
    return font;
}

int VectorFontLibrary::find(const char* name) const
{
    if (!name)
        return -1;
    // Removed fonts leave null slots that are skipped; of fonts with equal names the lowest index
    // wins.
    for (size_t k = 0; k < fonts_.size(); ++k)
        if (fonts_[k] && fonts_[k]->name() == name)
            return int(k);
    return -1;
}

VectorFont* VectorFontLibrary::font(int index)
{
    return index >= 0 && size_t(index) < fonts_.size() ? fonts_[size_t(index)] : nullptr;
}

void VectorFontLibrary::remove(int index)
{
    if (index < 0 || size_t(index) >= fonts_.size())
        return;
    delete fonts_[size_t(index)];
    fonts_[size_t(index)] = nullptr;
}

TextPlacement placeText(VectorFont& font, float size, float x, float y, float shareLeftOfX, TextVertical vertical,
                        const char* string, const char* end)
{
    TextPlacement out;
    const float height = font.ascender() - font.descender();
    out.scale = size / height;
    for (const char* s = string; s < end;)
        out.advance += font.glyph(nextCodepoint(s, end)).advance * out.scale;
    out.startX = x - out.advance * shareLeftOfX;
    // Local y grows downwards. With ascender 800, descender -200 and size 20, the baseline lies at
    // y + 16 for top, y + 6 for middle and y - 4 for bottom.
    const float ascender = font.ascender() / height, descender = font.descender() / height;
    out.baseY = y;
    if (vertical == TextVertical::kTop)
        out.baseY = y + ascender * size;
    else if (vertical == TextVertical::kMiddle)
        out.baseY = y + (ascender + descender) * 0.5f * size;
    else if (vertical == TextVertical::kBottom)
        out.baseY = y + descender * size;
    return out;
}

// The first byte is read unchecked, so text must be before end. Each call moves text on by at
// least one byte, which is what ends the callers' loops.
uint32_t nextCodepoint(const char*& text, const char* end)
{
    const auto byte = [&](int k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(0);
    int length = 1;
    uint32_t code = lead;
    if (lead >= 0xF0 && lead < 0xF8) {
        length = 4;
        code = lead & 0x07;
    } else if (lead >= 0xE0) {
        // Leads from 0xF8 up also land here; their length of 1 sends them to the replacement
        // character below.
        length = lead < 0xF0 ? 3 : 1;
        code = lead & 0x0F;
    } else if (lead >= 0xC2) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0x80) {
        ++text;
        return 0xFFFD;
    }
    if (length == 1 && lead >= 0x80) {
        ++text;
        return 0xFFFD;
    }
    // Checked before any continuation byte is read, so a sequence cut off by the end is not read
    // past it.
    if (end - text < length) {
        ++text;
        return 0xFFFD;
    }
    for (int k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) {
            ++text;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (byte(k) & 0x3F);
    }
    text += length;
    return code;
}

}  // namespace nvg
