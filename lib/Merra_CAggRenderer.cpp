/*
 * Draws shapes, gradients, images and text into a caller's buffer of four-byte pixels, with AGG as
 * the rasterizer and FreeType for hinted glyphs. A shape method leaves its outline in Impl::shape
 * and calls drawShape, which sends the shared rasterizer's scanlines to one of two base renderers
 * over the same buffer, one for plain colours and one for premultiplied ones. attach comes first,
 * as it sets the buffer, the clip boxes and the master alpha. Colour, gradient and image fill
 * setters fold the master alpha in when they are called, not when the shape is drawn.
 */
#include "lib/Merra_CAggRenderer.h"

#include <agg_arc.h>
// The blur header needs the base renderer first.
#include <agg_renderer_base.h>
#include <agg_blur.h>
#include <agg_conv_stroke.h>
#include <agg_ellipse.h>
#include <agg_gamma_functions.h>
#include <agg_image_accessors.h>
#include <agg_image_filters.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_scanline.h>
#include <agg_rounded_rect.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>
#include <agg_span_image_filter_rgba.h>
#include <agg_span_interpolator_linear.h>
#include <agg_trans_affine.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gui/vector/VectorFont.h"

namespace Merra {

namespace {

using Colour = agg::rgba8;

// Curves flattened to within 1/512 pixel, as finely as the vector canvas flattens them.
constexpr double kCurveScale = 0.125 / nvg::kFlatteningTolerance;
using Order = agg::order_rgba;
using Value = agg::int8u;

}  // namespace

// The renderer's members: named, since its parts are a type declared in the header and a member
// of a type in the anonymous namespace would give it a second linkage in a combined unit.
namespace agg_parts {

// The sum is formed in int, so two bytes cannot wrap before the clamp: 200 + 100 gives 255, not
// 44.
inline Value addClamped(int d, int s)
{
    return Value(std::min(255, d + s));
}

// Premultiplied source over the destination, rounded as the vector canvas blends, so that both
// draw contexts give the same levels; additive drawing adds the covered source and clamps.
inline void blendPremultiplied(unsigned op, Value* p, Value r, Value g, Value b, Value alpha, agg::cover_type cover)
{
    // op is the value setBlendMode gave the pixel format through comp_op; whatever is not
    // kBlendAdd takes the normal blend below.
    if (op == CAggRenderer::kBlendAdd) {
        p[Order::R] = addClamped(p[Order::R], Colour::mult_cover(r, cover));
        p[Order::G] = addClamped(p[Order::G], Colour::mult_cover(g, cover));
        p[Order::B] = addClamped(p[Order::B], Colour::mult_cover(b, cover));
        p[Order::A] = addClamped(p[Order::A], Colour::mult_cover(alpha, cover));
        return;
    }
    agg::blender_rgba_pre<Colour, Order>::blend_pix(p, r, g, b, alpha, cover);
}

// Colours that are not premultiplied: shapes, gradients, glyphs and single pixels.
struct PlainBlender {
    // AGG's pixfmt_custom_blend_rgba reads its colour type and channel order from these names, so
    // they have to stay as they are.
    typedef Colour color_type;
    typedef Order order_type;
    typedef Value value_type;

    static void blend_pix(unsigned op, Value* p, Value r, Value g, Value b, Value alpha, agg::cover_type cover)
    {
        // With no alpha or no cover neither blend would change the pixel, so the multiplications
        // are skipped.
        if (alpha == 0 || cover == 0)
            return;
        // The colour is multiplied by its alpha here, as blendPremultiplied expects: red 255 at
        // alpha 128 goes in as 128. The alpha itself is passed on unchanged.
        blendPremultiplied(op, p, Colour::multiply(r, alpha), Colour::multiply(g, alpha), Colour::multiply(b, alpha),
                           alpha, cover);
    }
};

// Premultiplied sources: image pixels.
struct PremultipliedBlender {
    typedef Colour color_type;
    typedef Order order_type;
    typedef Value value_type;

    static void blend_pix(unsigned op, Value* p, Value r, Value g, Value b, Value alpha, agg::cover_type cover)
    {
        // Alpha 0 alone is no reason to stop: a premultiplied pixel with colour but no alpha still
        // adds its colour to the destination. Nothing happens just when all four channels are
        // zero.
        if (cover == 0 || (alpha == 0 && r == 0 && g == 0 && b == 0))
            return;
        blendPremultiplied(op, p, r, g, b, alpha, cover);
    }
};

}  // namespace agg_parts

using agg_parts::PlainBlender;
using agg_parts::PremultipliedBlender;

namespace {

using PlainPixels = agg::pixfmt_custom_blend_rgba<PlainBlender, agg::rendering_buffer>;
using PremultipliedPixels = agg::pixfmt_custom_blend_rgba<PremultipliedBlender, agg::rendering_buffer>;
using ImageSource = agg::pixfmt_rgba32_pre;

inline Colour toAgg(const CColor& c)
{
    return Colour(c.red, c.green, c.blue, c.alpha);
}

// Truncated for a cleared surface; colours of shapes take the nearest level, as the vector canvas
// scales them.
inline uint8_t scaledAlpha(uint8_t alpha, double master)
{
    // An alpha of 255 at a master of 0.5 is 127.5, which becomes 127 here and 128 in roundedAlpha.
    // The clamp keeps a master above 1 or below 0 from wrapping the byte.
    return uint8_t(std::clamp(double(alpha) * master, 0.0, 255.0));
}

inline uint8_t roundedAlpha(uint8_t alpha, double master)
{
    return uint8_t(std::lround(std::clamp(double(alpha) * master, 0.0, 255.0)));
}

// std::lround of a level from 0 to 255, without its call per channel of a pixel: halves round up.
inline Value roundedLevel(double level)
{
    // The cast truncates towards zero, so this holds for levels that are not negative: 254.6
    // leaves a rest of 0.6 and gives 255, while 254.4 stays 254.
    const int whole = int(level);
    return Value(whole + (level - whole >= 0.5 ? 1 : 0));
}

// Per pixel centre: the projection onto the gradient line picks the place in the table.
class GradientSpans {
public:
    // Keeps the pointer, not a copy, so the table of 256 entries must outlive the rendering.
    // drawShape passes the renderer's own gradient_.
    GradientSpans(const CColor* table, double x1, double y1, double x2, double y2)
        : table_(table), x1_(x1), y1_(y1), dx_(x2 - x1), dy_(y2 - y1)
    {
        // This is the squared length. Dividing the dot product by it gives the place along the
        // line as a fraction: from (0, 0) to (10, 0), pixel 2 has its centre at 2.5, and 2.5 * 10
        // / 100 is 0.25. A line without length gets 0 as its inverse, so the whole shape takes the
        // first entry.
        const double length = dx_ * dx_ + dy_ * dy_;
        inverse_ = length > 0.0 ? 1.0 / length : 0.0;
    }
    // AGG calls this once before the first scanline; the constructor has already worked everything
    // out.
    void prepare() {}
    void generate(Colour* span, int x, int y, unsigned length)
    {
        // The half moves from the pixel's corner to its centre.
        const double py = y + 0.5 - y1_;
        // A gradient straight down has one colour along a row: the x term is zero.
        if (dx_ == 0.0) {
            std::fill(span, span + length, at(py * dy_));
            return;
        }
        for (unsigned i = 0; i < length; ++i)
            span[i] = at((x + int(i) + 0.5 - x1_) * dx_ + py * dy_);
    }

private:
    // Between the two nearest entries, so that the table's steps do not show.
    Colour at(double projection) const
    {
        // The clamp holds the end colours beyond both ends of the line. A fraction of 0.25 becomes
        // 63.75, which is entry 63 mixed with three quarters of entry 64.
        const double t = std::clamp(projection * inverse_, 0.0, 1.0) * 255.0;
        // Stopping at 254 keeps entry + 1 inside the table: at the very end t is 255, so entry is
        // 254 with a weight of 1, which is the last colour exactly.
        const int entry = std::min(int(t), 254);
        const double w = t - entry;
        const CColor& a = table_[entry];
        const CColor& b = table_[entry + 1];
        const auto mix = [w](uint8_t from, uint8_t to) { return roundedLevel(from + (double(to) - from) * w); };
        return Colour(mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue), mix(a.alpha, b.alpha));
    }

    const CColor* table_;
    double x1_, y1_, dx_, dy_, inverse_ = 0.0;
};

// An image filling a shape: per pixel centre, bilinear between texel centres, held at the edges,
// premultiplied colours scaled by the opacity.
class ImageFillSpans {
public:
    // A scale of zero gets an inverse of zero instead of a division by zero; each pixel then
    // samples the image's top left texel.
    ImageFillSpans(const CAggRenderer::Image& image, double x, double y, double scaleX, double scaleY, double opacity)
        : image_(image), x_(x), y_(y), inverseX_(scaleX != 0.0 ? 1.0 / scaleX : 0.0),
          inverseY_(scaleY != 0.0 ? 1.0 / scaleY : 0.0), opacity_(float(opacity))
    {
    }
    void prepare() {}
    void generate(Colour* span, int x, int y, unsigned length)
    {
        // Texel centres lie at halves, so taking off 0.5 makes whole numbers fall on them. At
        // scale 1 the first pixel gives 0, texel 0 alone; at scale 2 it gives -0.25, between rows
        // -1 and 0, and row() turns both into row 0.
        const float v = float((y + 0.5 - y_) * inverseY_) - 0.5f;
        const float rowFloor = std::floor(v);
        const float ay = v - rowFloor;
        const uint8_t* top = row(int(rowFloor));
        const uint8_t* bottom = row(int(rowFloor) + 1);
        for (unsigned i = 0; i < length; ++i) {
            const float u = float((x + int(i) + 0.5 - x_) * inverseX_) - 0.5f;
            const float columnFloor = std::floor(u);
            const float ax = u - columnFloor;
            // These are byte offsets within a row, already multiplied by four, so k can be added
            // for the channel.
            const size_t left = column(int(columnFloor)), right = column(int(columnFloor) + 1);
            Value c[4];
            // Alpha is filtered like the colours. That is right because the texels are
            // premultiplied: a transparent neighbour brings no colour of its own into the mix.
            for (int k = 0; k < 4; ++k) {
                const float upper = float(top[left + size_t(k)]) + (float(top[right + size_t(k)]) - float(top[left + size_t(k)])) * ax;
                const float lower =
                    float(bottom[left + size_t(k)]) + (float(bottom[right + size_t(k)]) - float(bottom[left + size_t(k)])) * ax;
                // The opacity scales alpha together with the colours, which keeps the result
                // premultiplied.
                const float value = (upper + (lower - upper) * ay) / 255.0f * opacity_;
                c[k] = Value(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
            }
            span[i] = Colour(c[0], c[1], c[2], c[3]);
        }
    }

private:
    const uint8_t* row(int y) const
    {
        // std::clamp needs an upper bound not below the lower one, so the image must have at least
        // one row and one column. drawShape checks that before it creates this object.
        const int clamped = std::clamp(y, 0, image_.height - 1);
        // With a negative stride pixels still points at the start of the memory and the top row is
        // stored last, as in AGG's rendering_buffer. For four rows and a stride of -16, row 0 is
        // index 3, at byte 48.
        const int index = image_.stride < 0 ? image_.height - 1 - clamped : clamped;
        return image_.pixels + ptrdiff_t(index) * std::abs(image_.stride);
    }
    size_t column(int x) const { return size_t(std::clamp(x, 0, image_.width - 1)) * 4; }

    CAggRenderer::Image image_;
    double x_, y_, inverseX_, inverseY_;
    float opacity_;
};

// Scales premultiplied image colours by the master alpha.
template <class Inner>
class FadedSpans {
public:
    // Refers to the inner generator without owning it, so both must live until the rendering is
    // over.
    FadedSpans(Inner& inner, double alpha) : inner_(inner), alpha_(alpha) {}
    void prepare() { inner_.prepare(); }
    void generate(Colour* span, int x, int y, unsigned length)
    {
        inner_.generate(span, x, y, length);
        // At full opacity the colours stay exactly as the filter made them.
        if (alpha_ >= 1.0)
            return;
        for (unsigned i = 0; i < length; ++i) {
            // Colour and alpha take the same factor, so the pixel remains premultiplied. Results
            // are cut off, not rounded: 255 at 0.5 becomes 127.
            span[i].r = Value(span[i].r * alpha_);
            span[i].g = Value(span[i].g * alpha_);
            span[i].b = Value(span[i].b * alpha_);
            span[i].a = Value(span[i].a * alpha_);
        }
    }

private:
    Inner& inner_;
    double alpha_;
};

}  // namespace

namespace agg_parts {

// One hinted glyph in the cache. coverage holds width * rows bytes without padding; left is the
// distance from the pen to the first column, top the distance from the baseline up to the first
// row. A glyph that could not be loaded keeps the zeros and draws nothing.
struct Glyph {
    std::vector<uint8_t> coverage;
    int width = 0, rows = 0, left = 0, top = 0;
    long advance = 0;  // 26.6
};

// The FreeType face is a plain handle that this struct does not release: whoever drops an entry
// calls FT_Done_Face first.
struct FaceEntry {
    std::string name;
    // Compared with the caller's pointer in font, not read through.
    const uint8_t* source = nullptr;  // where the bytes were copied from
    // FreeType reads the font from this memory for as long as the face is open, so the bytes must
    // not be changed or resized. Moving the entry is fine, as a moved vector keeps its block.
    std::vector<uint8_t> bytes;
    FT_Face face = nullptr;                 // hinted glyph bitmaps
    std::unique_ptr<nvg::VectorFont> outlines;  // the glyphs as designed
    // -1 means that no size has been set yet, so the first useSize sets one.
    long charSize = -1;                     // 26.6, the size set on the face
};

}  // namespace agg_parts

using agg_parts::FaceEntry;
using agg_parts::Glyph;

namespace {

// The limit on open faces, each with its own copy of the font's bytes; font closes one when
// another would exceed it.
constexpr size_t kMaxFaces = 16;

}  // namespace

// Holds the AGG and FreeType state. The two pixel formats refer to the renderer's buffer_, so
// attach can point that buffer elsewhere without building them again.
struct CAggRenderer::Impl {
    explicit Impl(agg::rendering_buffer& buffer) : plain(buffer, kBlendAlpha), premultiplied(buffer, kBlendAlpha)
    {
        plainBase.attach(plain);
        premultipliedBase.attach(premultiplied);
        path.remove_all();
    }
    // Faces go before the library, since FT_Done_FreeType closes the faces still open and a later
    // FT_Done_Face would free them twice. The body runs before the members are destroyed, so the
    // font bytes are still there.
    ~Impl()
    {
        for (FaceEntry& entry : faces)
            FT_Done_Face(entry.face);
        if (library)
            FT_Done_FreeType(library);
    }

    // Null until font has succeeded once. The pointer goes stale when font adds or removes a face.
    FaceEntry* current() { return currentFace >= 0 ? &faces[size_t(currentFace)] : nullptr; }
    const FaceEntry* current() const { return currentFace >= 0 ? &faces[size_t(currentFace)] : nullptr; }
    const Glyph& glyph(uint32_t codepoint);
    void useSize();
    // The part of the text's width that lies left of the given x: all of it when aligned right,
    // half when centred, none when aligned left.
    float shareLeftOfAnchor() const
    {
        return horizontal == kAlignRight ? 1.0f : horizontal == kAlignCenter ? 0.5f : 0.0f;
    }
    nvg::TextPlacement place(double x, double y, const char* utf8, const char* end);

    // Two formats over the same pixels, differing in whether the source colour is still to be
    // multiplied by its alpha. The blend mode and the clip box have to be set for both.
    PlainPixels plain;
    PremultipliedPixels premultiplied;
    agg::renderer_base<PlainPixels> plainBase;
    agg::renderer_base<PremultipliedPixels> premultipliedBase;
    agg::rasterizer_scanline_aa<> rasterizer;
    agg::rect_d rasterClip{0.0, 0.0, 0.0, 0.0};  // the rasterizer's clip box, which it keeps to itself

    // Sets the rasterizer's clip box and its readable copy together, because fillWholePixels
    // relies on the two being equal. AGG also resets the rasterizer here, so a clip belongs before
    // a path is added.
    void clipRaster(const agg::rect_d& box)
    {
        rasterClip = box;
        rasterizer.clip_box(box.x1, box.y1, box.x2, box.y2);
    }
    agg::scanline_u8 scanline;
    // Scratch memory for one row of colours; the next allocate may hand out the same memory again.
    agg::span_allocator<Colour> spans;
    agg::path_storage path;   // the current path
    agg::path_storage shape;  // one shape drawn at once
    // Reads its vertices from shape while it is rasterised, so shape has to be complete by then
    // and is declared before it.
    agg::conv_stroke<agg::path_storage> stroke{shape};

    FT_Library library = nullptr;
    nvg::VectorFontLibrary outlineFonts;  // before the faces, which it outlives
    std::vector<FaceEntry> faces;
    int currentFace = -1;
    // The distance from descender to ascender in pixels, not the em size; useSize converts it.
    double height = 0.0;
    int32_t rendering = kGlyphGrey;
    int32_t hinting = kHintingOff;
    TextAlignment horizontal = kAlignLeft;
    TextAlignment vertical = kAlignBaseline;
    // Hinted glyphs of the current face, height and options.
    std::unordered_map<uint32_t, Glyph> glyphs;
    // Kept between calls so that outlineText can reuse its memory for one contour after another.
    std::vector<nvg::OutlinePoint> contour;
};

// The em of the face at the height from descender to ascender.
void CAggRenderer::Impl::useSize()
{
    FaceEntry* entry = current();
    if (!entry)
        return;
    const nvg::VectorFont& outline = *entry->outlines;
    // The descender is negative, so the difference is the full height in font units. With 1000
    // units per em, an ascender of 900 and a descender of -300, a height of 24 gives an em of 20.
    const double em = height * entry->face->units_per_EM / (outline.ascender() - outline.descender());
    // FreeType wants 26.6 fixed point: an em of 20 is 1280. At least 1 is passed, as FreeType does
    // not take 0 for both sizes as a size of nothing.
    const long size = std::max(1L, std::lround(em * 64.0));
    if (entry->charSize != size) {
        // At 72 dots per inch a point is a pixel, so the size can be given in pixels. A width of 0
        // means the same as the height.
        FT_Set_Char_Size(entry->face, 0, FT_F26Dot6(size), 72, 72);
        entry->charSize = size;
    }
}

// Returns the cached bitmap, or renders and caches it. The reference stays valid while further
// glyphs are added, since unordered_map does not move its elements, but not past a clear of the
// cache.
const Glyph& CAggRenderer::Impl::glyph(uint32_t codepoint)
{
    auto found = glyphs.find(codepoint);
    if (found != glyphs.end())
        return found->second;
    // The entry is made before loading, so a glyph that fails is remembered as blank and not tried
    // again until the cache is cleared.
    Glyph& out = glyphs[codepoint];
    FaceEntry* entry = current();
    if (!entry)
        return out;
    useSize();
    // The load flags decide how the outline is hinted and the render mode how it is turned into
    // pixels; the branches below set both so that they match.
    FT_Int32 flags = hinting == kHintingAuto ? FT_LOAD_FORCE_AUTOHINT : FT_LOAD_DEFAULT;
    FT_Render_Mode mode = FT_RENDER_MODE_NORMAL;
    if (rendering == kGlyphLight) {
        flags |= FT_LOAD_TARGET_LIGHT;
        mode = FT_RENDER_MODE_LIGHT;
    } else if (rendering == kGlyphMono) {
        flags |= FT_LOAD_TARGET_MONO;
        mode = FT_RENDER_MODE_MONO;
    }
    FT_Face face = entry->face;
    // A character the font lacks has index 0, so the font's own sign for a missing glyph is drawn.
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, codepoint), flags) != 0)
        return out;
    // Taken before rendering, so that a glyph whose bitmap fails still moves the pen and counts in
    // textWidth.
    out.advance = face->glyph->advance.x;
    if (FT_Render_Glyph(face->glyph, mode) != 0)
        return out;
    // The bitmap belongs to the face's glyph slot and is overwritten by the next load, which is
    // why the pixels are copied out.
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    out.width = int(bitmap.width);
    out.rows = int(bitmap.rows);
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    out.coverage.assign(size_t(out.width) * size_t(out.rows), 0);
    for (int row = 0; row < out.rows; ++row) {
        // Rows in the bitmap may be padded, so they are stepped by pitch; the copy is packed by
        // width.
        const uint8_t* source = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
        uint8_t* target = out.coverage.data() + size_t(row) * size_t(out.width);
        for (int column = 0; column < out.width; ++column) {
            // Mono bitmaps hold eight pixels per byte with the leftmost in the highest bit: column
            // 10 is in byte 1 under the mask 0x20. They are widened to 0 or 255 so that text can
            // treat both kinds as cover.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                target[column] = (source[column >> 3] & (0x80 >> (column & 7))) ? 255 : 0;
            else
                target[column] = source[column];
        }
    }
    return out;
}

CAggRenderer::CAggRenderer() : impl_(std::make_unique<Impl>(buffer_)) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
CAggRenderer::~CAggRenderer() = default;

// Points the renderer at a new surface, without copying or owning the pixels. Clipping and master
// alpha start afresh; the paint, the blend mode, the current path and the font stay as they were.
void CAggRenderer::attach(uint8_t* pixels, uint32_t width, uint32_t height, int32_t stride)
{
    buffer_.attach(pixels, width, height, stride);
    // The base renderers take their clip box from the surface's size when they are attached, so
    // this has to follow the change of buffer_.
    impl_->plainBase.attach(impl_->plain);
    impl_->premultipliedBase.attach(impl_->premultiplied);
    impl_->plainBase.reset_clipping(true);
    impl_->premultipliedBase.reset_clipping(true);
    masterAlpha_ = 1.0;
    // Brings the rasterizer's clip in line too. A width or height of 0 gives an inverted box,
    // which clips everything.
    clipBox(0, 0, int32_t(width) - 1, int32_t(height) - 1);
}

// Points at the four bytes of a pixel in R, G, B, A order, inside the caller's buffer. Null
// without a buffer or outside it; the clip box plays no part.
const uint8_t* CAggRenderer::pixel(int32_t x, int32_t y) const
{
    if (!buffer_.buf() || x < 0 || y < 0 || uint32_t(x) >= buffer_.width() || uint32_t(y) >= buffer_.height())
        return nullptr;
    return buffer_.row_ptr(y) + size_t(x) * 4;
}

// All four bounds are inclusive pixels: 0, 0, 9, 9 lets through ten columns and ten rows.
void CAggRenderer::clipBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The base renderer would swap an inverted box into a valid one; a box outside the buffer
    // clips everything instead.
    if (x2 < x1 || y2 < y1)
        x1 = y1 = -2, x2 = y2 = -1;
    impl_->plainBase.clip_box(x1, y1, x2, y2);
    impl_->premultipliedBase.clip_box(x1, y1, x2, y2);
    // Read back because AGG has cut the box to the buffer. When nothing is left, AGG stores 1, 1,
    // 0, 0, which makes the rasterizer's box below empty as well.
    const agg::rect_i& box = impl_->plainBase.clip_box();
    // From inclusive pixels to edges: pixels 0 to 9 span 0.0 to 10.0.
    impl_->clipRaster(agg::rect_d(box.x1, box.y1, box.x2 + 1, box.y2 + 1));
}

// Takes edges, which may lie between pixels, where clipBox takes whole pixels. The base renderers
// let through each pixel the rectangle touches, and the rasterizer is clipped to the exact edges,
// so a shape fades at a fractional border.
void CAggRenderer::clipRect(const CRect& clip)
{
    if (clip.isEmpty()) {
        clipBox(0, 0, -1, -1);
        return;
    }
    // From 2.3 to 7.6 the touched pixels are 2 to 7: the floor of 2.3, and the ceiling of 7.6 less
    // one.
    clipBox(int32_t(std::floor(clip.left)), int32_t(std::floor(clip.top)), int32_t(std::ceil(clip.right)) - 1,
            int32_t(std::ceil(clip.bottom)) - 1);
    const agg::rect_i& box = impl_->plainBase.clip_box();
    // Nothing is visible, so the empty clip that clipBox has set stays.
    if (box.x2 < box.x1 || box.y2 < box.y1)
        return;
    // Replaces the whole-pixel clip set by clipBox, so it must come after that call. For the span
    // above it is 2.3 to 7.6, still held within the buffer.
    impl_->clipRaster(agg::rect_d(std::max(clip.left, double(box.x1)), std::max(clip.top, double(box.y1)),
                                  std::min(clip.right, double(box.x2 + 1)), std::min(clip.bottom, double(box.y2 + 1))));
}

CRect CAggRenderer::getClipBox() const
{
    const agg::rect_i& box = impl_->plainBase.clip_box();
    // Right and bottom are the last pixels inside, as clipBox takes them, not edges as clipRect
    // takes them.
    return CRect(box.x1, box.y1, box.x2, box.y2);
}

// Writes the colour over the whole buffer, past the clip box, since it goes to the pixel format
// and not to a base renderer. Nothing is blended, and the colour is stored without being
// multiplied by its alpha.
void CAggRenderer::clearAll(const CColor& colour)
{
    if (!buffer_.buf())
        return;
    CColor c = colour;
    c.alpha = scaledAlpha(c.alpha, masterAlpha_);
    for (uint32_t y = 0; y < buffer_.height(); ++y)
        impl_->plain.copy_hline(0, int(y), buffer_.width(), toAgg(c));
}

void CAggRenderer::setLineColor(const CColor& colour)
{
    lineColour_ = colour;
    // The master alpha is applied now, so a later change of it leaves this colour as it is.
    lineColour_.alpha = roundedAlpha(colour.alpha, masterAlpha_);
    lineOn_ = true;
}

void CAggRenderer::setFillColor(const CColor& colour)
{
    fillColour_ = colour;
    fillColour_.alpha = roundedAlpha(colour.alpha, masterAlpha_);
    fillOn_ = true;
    // The three kinds of fill exclude one another: choosing a colour switches off the gradient and
    // the image, which drawShape would otherwise prefer.
    gradientOn_ = false;
    imageFillOn_ = false;
}

// Copies the line and fill paint, including the whole gradient table. Line width, blend mode, clip
// and font are not part of it, and an image is kept by its description, so its pixels must still
// exist when the state is used again.
void CAggRenderer::savePaint(PaintState& state) const
{
    state.line = lineColour_;
    state.fill = fillColour_;
    state.lineOn = lineOn_;
    state.fillOn = fillOn_;
    state.gradientOn = gradientOn_;
    std::memcpy(state.gradient, gradient_, sizeof(gradient_));
    state.x1 = gradientX1_, state.y1 = gradientY1_, state.x2 = gradientX2_, state.y2 = gradientY2_;
    state.imageOn = imageFillOn_;
    state.image = imageFill_;
    state.imageX = imageX_, state.imageY = imageY_, state.imageScaleX = imageScaleX_, state.imageScaleY = imageScaleY_;
    state.imageOpacity = imageOpacity_;
}

void CAggRenderer::restorePaint(const PaintState& state)
{
    // Assigned directly, not through the setters: the saved colours already contain the master
    // alpha, and setLineColor would apply it a second time.
    lineColour_ = state.line;
    fillColour_ = state.fill;
    lineOn_ = state.lineOn;
    fillOn_ = state.fillOn;
    gradientOn_ = state.gradientOn;
    std::memcpy(gradient_, state.gradient, sizeof(gradient_));
    gradientX1_ = state.x1, gradientY1_ = state.y1, gradientX2_ = state.x2, gradientY2_ = state.y2;
    imageFillOn_ = state.imageOn;
    imageFill_ = state.image;
    imageX_ = state.imageX, imageY_ = state.imageY, imageScaleX_ = state.imageScaleX, imageScaleY_ = state.imageScaleY;
    imageOpacity_ = state.imageOpacity;
}

void CAggRenderer::setBlendMode(int32_t mode)
{
    // Unknown modes fall back to alpha blending. The member is kept as well as the formats' copy
    // because the shortcuts that copy opaque pixels have to know when drawing adds.
    blendMode_ = mode == kBlendAdd ? kBlendAdd : kBlendAlpha;
    impl_->plain.comp_op(unsigned(blendMode_));
    impl_->premultiplied.comp_op(unsigned(blendMode_));
}

void CAggRenderer::resetPath()
{
    impl_->path.remove_all();
}

void CAggRenderer::moveTo(double x, double y)
{
    impl_->path.move_to(x, y);
}

void CAggRenderer::lineTo(double x, double y)
{
    impl_->path.line_to(x, y);
}

void CAggRenderer::closePolygon()
{
    impl_->path.close_polygon();
}

size_t CAggRenderer::pathVertexCount() const
{
    return impl_->path.total_vertices();
}

// Steps through the stored commands, false once index is past the end. The closing command that
// closePolygon stores counts as an entry of its own and is not a move.
bool CAggRenderer::pathVertex(size_t index, double& x, double& y, bool& isMove) const
{
    if (index >= impl_->path.total_vertices())
        return false;
    const unsigned command = impl_->path.vertex(unsigned(index), &x, &y);
    isMove = agg::is_move_to(command);
    return true;
}

namespace {

// Replaces whatever the shared rasterizer held with the outline of source. The filling rule is set
// each time because the previous user may have left the other one. The clip box must already be in
// place.
template <class VertexSource>
void rasterise(agg::rasterizer_scanline_aa<>& rasterizer, VertexSource& source, bool evenOdd)
{
    rasterizer.reset();
    rasterizer.filling_rule(evenOdd ? agg::fill_even_odd : agg::fill_non_zero);
    rasterizer.add_path(source);
}

// An opaque colour over anything at full cover is the colour itself, so runs of full cover are
// copied and only the edges blend: the same levels at a fraction of the cost of a page's fills.
template <class Base>
void renderOpaqueSolid(agg::rasterizer_scanline_aa<>& rasterizer, agg::scanline_u8& scanline, Base& base,
                       const Colour& colour)
{
    // False when the outline covers nothing, in which case there are no scanlines to size or
    // sweep.
    if (!rasterizer.rewind_scanlines())
        return;
    scanline.reset(rasterizer.min_x(), rasterizer.max_x());
    while (rasterizer.sweep_scanline(scanline)) {
        const int y = scanline.y();
        auto span = scanline.begin();
        for (unsigned spans = scanline.num_spans(); spans > 0; --spans, ++span) {
            const int length = span->len;
            int start = 0;
            while (start < length) {
                // Splits the span into runs of full and partial cover. Covers of 128, 255, 255, 40
                // give a blend of one pixel, a copy of two and a blend of one.
                const bool full = span->covers[start] == agg::cover_full;
                int end = start + 1;
                while (end < length && (span->covers[end] == agg::cover_full) == full)
                    ++end;
                if (full)
                    base.copy_hline(span->x + start, y, span->x + end - 1, colour);
                else
                    base.blend_solid_hspan(span->x + start, y, unsigned(end - start), colour, span->covers + start);
                // The next run begins where this one ended; end is at least start + 1, so the loop
                // always advances.
                start = end;
            }
        }
    }
}

}  // namespace

void CAggRenderer::drawPath(DrawPathFlag flag)
{
    // Drawn from a copy so that the path stays for the next user.
    impl_->shape.remove_all();
    impl_->shape.concat_path(impl_->path);
    drawShape(flag);
}

// Draws what is in shape with the current paint, the fill first so that the stroke lies on top of
// it. The current path is not touched, and shape is still there afterwards.
void CAggRenderer::drawShape(DrawPathFlag flag)
{
    if (!buffer_.buf())
        return;
    Impl& r = *impl_;
    if (flag != kStrokeOnly && fillOn_) {
        rasterise(r.rasterizer, r.shape, evenOdd_);
        if (gradientOn_) {
            // Gradient colours are not premultiplied, hence plainBase; the image fill below
            // delivers premultiplied colours and needs the other one.
            GradientSpans gradient(gradient_, gradientX1_, gradientY1_, gradientX2_, gradientY2_);
            agg::render_scanlines_aa(r.rasterizer, r.scanline, r.plainBase, r.spans, gradient);
        } else if (imageFillOn_) {
            // An image without pixels fills with nothing.
            if (imageFill_.pixels && imageFill_.width > 0 && imageFill_.height > 0) {
                ImageFillSpans image(imageFill_, imageX_, imageY_, imageScaleX_, imageScaleY_, imageOpacity_);
                agg::render_scanlines_aa(r.rasterizer, r.scanline, r.premultipliedBase, r.spans, image);
            }
        } else if (fillColour_.alpha == Colour::base_mask && blendMode_ != kBlendAdd) {
            // Copying is right for an opaque colour in alpha mode alone: adding has to read the
            // destination even under full cover.
            renderOpaqueSolid(r.rasterizer, r.scanline, r.plainBase, toAgg(fillColour_));
        } else {
            agg::render_scanlines_aa_solid(r.rasterizer, r.scanline, r.plainBase, toAgg(fillColour_));
        }
    }
    if (flag != kFillOnly && lineOn_ && lineWidth_ > 0.0) {
        // Thinner than a pixel: a pixel wide, fainter by the square of the width, as the vector
        // canvas strokes it.
        Colour colour = toAgg(lineColour_);
        // An opaque line of width 0.5 gets 255 * 0.5 * 0.5 = 63.75, so an alpha of 64.
        if (lineWidth_ < 1.0)
            colour.a = Value(std::lround(colour.a * lineWidth_ * lineWidth_));
        r.stroke.width(std::max(lineWidth_, 1.0));
        r.stroke.line_cap(agg::round_cap);
        r.stroke.line_join(agg::round_join);
        r.stroke.approximation_scale(kCurveScale);
        // Stroke outlines can overlap themselves at joins and crossings; the even-odd rule would
        // leave holes there, so evenOdd_ is not used.
        rasterise(r.rasterizer, r.stroke, false);
        agg::render_scanlines_aa_solid(r.rasterizer, r.scanline, r.plainBase, colour);
    }
}

void CAggRenderer::line(double x1, double y1, double x2, double y2)
{
    impl_->shape.remove_all();
    impl_->shape.move_to(x1, y1);
    impl_->shape.line_to(x2, y2);
    // A line encloses no area, so the fill is skipped even when it is switched on.
    drawShape(kStrokeOnly);
}

// Tries to fill a rectangle by copying rows. True means the fill is finished, also when nothing of
// it is visible; false means nothing was drawn and the rasterizer has to do it.
bool CAggRenderer::fillWholePixels(double x1, double y1, double x2, double y2)
{
    // Just a plain opaque colour in alpha mode can be copied. With the fill switched off this
    // returns false as well, and drawShape then skips the fill itself.
    if (!buffer_.buf() || !fillOn_ || gradientOn_ || imageFillOn_ || fillColour_.alpha != Colour::base_mask ||
        blendMode_ == kBlendAdd)
        return false;
    // Past this the rasterizer's subpixel coordinates overflow, and what it draws there stays its own.
    constexpr double kReach = 1 << 20;
    // Written as a negated comparison so that a NaN corner is turned down too.
    for (const double corner : {x1, y1, x2, y2})
        if (!(std::fabs(corner) <= kReach))
            return false;
    const agg::rect_d& clip = impl_->rasterClip;
    // Sorts the corners, then cuts them to the clip. The test for whole pixels comes after the
    // cut, so a rectangle from -3.5 to 20 under a clip starting at 0 still qualifies, as its
    // visible left edge is 0.
    const double left = std::max(std::min(x1, x2), clip.x1), right = std::min(std::max(x1, x2), clip.x2);
    const double top = std::max(std::min(y1, y2), clip.y1), bottom = std::min(std::max(y1, y2), clip.y2);
    if (!(left < right && top < bottom))
        return true;
    // A pixel only partly inside takes the rasterizer's blend.
    for (const double edge : {left, right, top, bottom})
        if (edge != std::floor(edge))
            return false;
    // Each pixel inside is fully covered, and the opaque colour over anything is the colour.
    const Colour colour = toAgg(fillColour_);
    // Right and bottom are edges, while copy_hline takes the last pixel: 10 to 20 by 5 to 8 copies
    // pixels 10 to 19 in rows 5, 6 and 7.
    for (int y = int(top); y < int(bottom); ++y)
        impl_->plainBase.copy_hline(int(left), y, int(right) - 1, colour);
    return true;
}

void CAggRenderer::rectangle(double x1, double y1, double x2, double y2)
{
    agg::path_storage& shape = impl_->shape;
    // The outline is built even when the fill is copied, because drawShape still needs it for the
    // stroke.
    shape.remove_all();
    shape.move_to(x1, y1);
    shape.line_to(x2, y1);
    shape.line_to(x2, y2);
    shape.line_to(x1, y2);
    shape.close_polygon();
    // A page's backgrounds and panels: the rasterizer would find every cover full.
    drawShape(fillWholePixels(x1, y1, x2, y2) ? kStrokeOnly : kFillAndStroke);
}

void CAggRenderer::roundedRect(double x1, double y1, double x2, double y2, double radius)
{
    roundedRect(x1, y1, x2, y2, radius, radius, radius, radius);
}

void CAggRenderer::roundedRect(double x1, double y1, double x2, double y2, double topLeft, double topRight,
                               double bottomRight, double bottomLeft)
{
    agg::rounded_rect rect(x1, y1, x2, y2, 0.0);
    // Each corner takes a horizontal and a vertical radius; giving the same value twice makes it
    // circular.
    rect.radius(topLeft, topLeft, topRight, topRight, bottomRight, bottomRight, bottomLeft, bottomLeft);
    // Shrinks the radii together when neighbours do not fit on a side: in a square of 20, radii of
    // 15 would need 30, so they become 10.
    rect.normalize_radius();
    rect.approximation_scale(kCurveScale);
    impl_->shape.remove_all();
    impl_->shape.concat_path(rect);
    drawShape(kFillAndStroke);
}

// Angles are in radians, and the sign of sweep gives the direction. The path stays open: the fill
// is closed by the straight line between its ends, while the stroke follows the curve alone.
void CAggRenderer::arc(double cx, double cy, double rx, double ry, double start, double sweep)
{
    agg::arc shapeArc(cx, cy, rx, ry, start, start + sweep, sweep >= 0.0);
    shapeArc.approximation_scale(kCurveScale);
    impl_->shape.remove_all();
    impl_->shape.concat_path(shapeArc);
    drawShape(kFillAndStroke);
}

void CAggRenderer::ellipse(double cx, double cy, double rx, double ry)
{
    agg::ellipse shapeEllipse(cx, cy, rx, ry);
    shapeEllipse.approximation_scale(kCurveScale);
    impl_->shape.remove_all();
    impl_->shape.concat_path(shapeEllipse);
    drawShape(kFillAndStroke);
}

// A single pixel at full cover, in the current blend mode. The base renderer drops it when it lies
// outside the clip box.
void CAggRenderer::blendPixel(int32_t x, int32_t y, const CColor& colour)
{
    if (!buffer_.buf())
        return;
    CColor c = colour;
    c.alpha = roundedAlpha(c.alpha, masterAlpha_);
    impl_->plainBase.blend_pixel(x, y, toAgg(c), agg::cover_full);
}

void CAggRenderer::makeGradient(GradientTable& table, const CColor& c1, const CColor& c2, double profile)
{
    // From 128 x the profile below the middle: at profile 1 the change runs over the whole line.
    const int s = 128 - int(profile * 128.0);
    // A profile of 0.5 changes between entries 64 and 191. At 0, both bounds would be 128; the
    // minimum of s + 1 leaves one step, a hard edge, and keeps n below from being zero.
    const int e = std::max(128 + int(profile * 127.0), s + 1);
    for (int i = 0; i < 256; ++i) {
        if (i < s) {
            table[i] = c1;
        } else if (i >= e) {
            table[i] = c2;
        } else {
            // The share of the way from s to e: with a profile of 1, n is 255, so a channel going
            // from 0 to 255 is 100 at entry 100. The difference is taken in int, so falling
            // channels work too.
            const int k = i - s, n = e - s;
            const auto blend = [k, n](uint8_t from, uint8_t to) {
                return uint8_t(std::lround(from + double(int(to) - int(from)) * k / n));
            };
            table[i] = CColor(blend(c1.red, c2.red), blend(c1.green, c2.green), blend(c1.blue, c2.blue),
                              blend(c1.alpha, c2.alpha));
        }
    }
}

void CAggRenderer::fillLinearGradient(double x1, double y1, double x2, double y2, const CColor& c1,
                                      const CColor& c2, double profile)
{
    CColor a = c1, b = c2;
    // The master alpha goes into the table's ends, so the table needs no scaling when shapes are
    // drawn.
    a.alpha = roundedAlpha(a.alpha, masterAlpha_);
    b.alpha = roundedAlpha(b.alpha, masterAlpha_);
    makeGradient(gradient_, a, b, profile);
    gradientX1_ = x1, gradientY1_ = y1, gradientX2_ = x2, gradientY2_ = y2;
    gradientOn_ = true;
    imageFillOn_ = false;
    fillOn_ = true;
}

void CAggRenderer::fillLinearGradient(double x1, double y1, double x2, double y2, const CColor& c1,
                                      const CColor& c2, const CColor& c3)
{
    CColor a = c1, b = c2, c = c3;
    a.alpha = roundedAlpha(a.alpha, masterAlpha_);
    b.alpha = roundedAlpha(b.alpha, masterAlpha_);
    c.alpha = roundedAlpha(c.alpha, masterAlpha_);
    // Entries 0..127 run from the first colour to the middle one, 128..255 on to the last.
    GradientTable first, second;
    // Both halves are built at full length and then thinned to every second entry.
    makeGradient(first, a, b, 1.0);
    makeGradient(second, b, c, 1.0);
    // The even entries of the first table start exactly at the first colour, and the odd ones of
    // the second end exactly at the last: entry 255 is second[255].
    for (int i = 0; i < 128; ++i) {
        gradient_[i] = first[i * 2];
        gradient_[128 + i] = second[i * 2 + 1];
    }
    // second[1] is already one step past the middle colour, so the middle is put in exactly.
    gradient_[128] = b;
    gradientX1_ = x1, gradientY1_ = y1, gradientX2_ = x2, gradientY2_ = y2;
    gradientOn_ = true;
    imageFillOn_ = false;
    fillOn_ = true;
}

// Stores the image's description for later shapes, not its pixels, which must stay in place until
// those shapes are drawn. x and y place its top left corner in the buffer.
void CAggRenderer::fillImage(const Image& image, double x, double y, double scaleX, double scaleY, double opacity)
{
    imageFill_ = image;
    imageX_ = x, imageY_ = y, imageScaleX_ = scaleX, imageScaleY_ = scaleY;
    imageOpacity_ = std::clamp(opacity * masterAlpha_, 0.0, 1.0);
    imageFillOn_ = true;
    gradientOn_ = false;
    fillOn_ = true;
}

// Selects a font for the text calls, opening it on first use. On failure it returns false and the
// font selected before stays in use.
bool CAggRenderer::font(const char* name, const uint8_t* data, uint32_t byteCount, double height, int32_t rendering)
{
    Impl& r = *impl_;
    if (!data || byteCount == 0)
        return false;
    // FreeType is started with the first font, so a renderer that draws no text does without it.
    if (!r.library && FT_Init_FreeType(&r.library) != 0) {
        r.library = nullptr;
        return false;
    }
    const char* key = name ? name : "";
    int found = -1;
    for (size_t k = 0; k < r.faces.size(); ++k) {
        // The sizes are compared before the bytes, as memcmp reads byteCount bytes from the entry.
        const FaceEntry& entry = r.faces[k];
        // Views select their font before every drawing: the same description's bytes are
        // known by their address, other bytes are compared.
        if (entry.name.compare(key) == 0 && entry.bytes.size() == byteCount &&
            (entry.source == data || std::memcmp(entry.bytes.data(), data, byteCount) == 0)) {
            found = int(k);
            break;
        }
    }
    if (found < 0) {
        FaceEntry entry;
        entry.name = key;
        entry.source = data;
        entry.bytes.assign(data, data + byteCount);
        // Opened on the entry's own copy, since FreeType goes on reading it after the caller's
        // data may be gone.
        if (FT_New_Memory_Face(r.library, entry.bytes.data(), FT_Long(byteCount), 0, &entry.face) != 0)
            return false;
        entry.outlines = r.outlineFonts.open(key, entry.bytes.data(), int(byteCount));
        if (!entry.outlines) {
            // The entry does not close its face when it goes out of scope, so this has to happen
            // by hand.
            FT_Done_Face(entry.face);
            return false;
        }
        if (r.faces.size() >= kMaxFaces) {
            // The oldest face that is not in use makes room.
            const size_t victim = r.currentFace == 0 ? 1 : 0;
            // The face is closed while its bytes still exist; the erase then frees them. If the
            // current face lies behind the gap, its index moves down by one: erasing 0 turns 3
            // into 2.
            FT_Done_Face(r.faces[victim].face);
            r.faces.erase(r.faces.begin() + ptrdiff_t(victim));
            if (r.currentFace > int(victim))
                --r.currentFace;
        }
        // The move hands over the same block of bytes, so the pointers held by the open face and
        // outlines stay right.
        r.faces.push_back(std::move(entry));
        found = int(r.faces.size()) - 1;
    }
    if (found != r.currentFace || height != r.height || rendering != r.rendering)
        r.glyphs.clear();
    // Set after the comparison above, which needs the old values to tell whether the cached
    // bitmaps still fit.
    r.currentFace = found;
    r.height = height;
    r.rendering = rendering;
    return true;
}

bool CAggRenderer::hasFont() const
{
    return impl_->current() != nullptr;
}

// Alignment changes where glyphs land and not how they look, so the cache is kept.
void CAggRenderer::textAlignment(TextAlignment horizontal, TextAlignment vertical)
{
    impl_->horizontal = horizontal;
    impl_->vertical = vertical;
}

// Chooses between outlines, at kHintingOff, and hinted bitmaps, otherwise. The bitmaps depend on
// the hinting, so a change empties the cache.
void CAggRenderer::textHints(int32_t hinting)
{
    if (hinting != impl_->hinting)
        impl_->glyphs.clear();
    impl_->hinting = hinting;
}

double CAggRenderer::fontAscender() const
{
    const FaceEntry* entry = impl_->current();
    if (!entry)
        return 0.0;
    const nvg::VectorFont& outline = *entry->outlines;
    // The ascender's share of the height: 900 and -300 at a height of 24 give 18, and
    // fontDescender gives -6. The two differ by the height.
    return impl_->height * outline.ascender() / (outline.ascender() - outline.descender());
}

double CAggRenderer::fontDescender() const
{
    const FaceEntry* entry = impl_->current();
    if (!entry)
        return 0.0;
    const nvg::VectorFont& outline = *entry->outlines;
    return impl_->height * outline.descender() / (outline.ascender() - outline.descender());
}

// Needs a current font, which textWidth and text check before they come here. Alignments without a
// case of their own count as the baseline.
nvg::TextPlacement CAggRenderer::Impl::place(double x, double y, const char* utf8, const char* end)
{
    const nvg::TextVertical placement = vertical == kAlignTop      ? nvg::TextVertical::kTop
                                        : vertical == kAlignCenter ? nvg::TextVertical::kMiddle
                                        : vertical == kAlignBottom ? nvg::TextVertical::kBottom
                                                                   : nvg::TextVertical::kBaseline;
    return nvg::placeText(*current()->outlines, float(height), float(x), float(y), shareLeftOfAnchor(), placement,
                          utf8, end);
}

double CAggRenderer::textWidth(const char* utf8)
{
    if (!utf8 || !hasFont())
        return 0.0;
    Impl& r = *impl_;
    const char* end = utf8 + std::strlen(utf8);
    // Without hinting the width comes from the outlines, so that it matches what outlineText
    // returns.
    if (r.hinting == kHintingOff)
        return r.place(0.0, 0.0, utf8, end).advance;
    long advance = 0;
    // nextCodepoint moves c past the character it has read, which is what ends the loop. The
    // advances are summed in 64ths of a pixel and converted once, so no rounding builds up.
    for (const char* c = utf8; c < end;)
        advance += r.glyph(nvg::nextCodepoint(c, end)).advance;
    return advance / 64.0;
}

// Draws at (x, y) according to the alignment and returns the width in pixels, or 0 when there is
// no string, font or buffer.
double CAggRenderer::text(double x, double y, const char* utf8)
{
    if (!utf8 || !hasFont() || !buffer_.buf())
        return 0.0;
    Impl& r = *impl_;
    const char* end = utf8 + std::strlen(utf8);
    if (r.hinting == kHintingOff)
        return outlineText(x, y, utf8, end);
    const double width = textWidth(utf8);
    // Hinted glyph bitmaps land on whole pixels.
    long pen = std::lround((x - width * r.shareLeftOfAnchor()) * 64.0);
    // Used for the baseline alone; the horizontal start is worked out above from the hinted width,
    // which can differ from that of the outlines.
    const nvg::TextPlacement placement = r.place(x, y, utf8, end);
    const int baseline = int(std::lround(placement.baseY));
    // Text takes the fill colour even while a gradient or an image is chosen as the fill.
    const Colour colour = toAgg(fillColour_);
    for (const char* c = utf8; c < end;) {
        const Glyph& g = r.glyph(nvg::nextCodepoint(c, end));
        // Rounds the pen to a whole pixel: 100 is 1.56 pixels, and 132 >> 6 is 2. The pen itself
        // keeps its fraction, so the rounding does not add up along the line.
        const int left = int((pen + 32) >> 6) + g.left;
        // The glyph's top counts upwards from the baseline while rows count downwards, hence the
        // subtraction. Each row's coverage goes in as cover, and the base renderer clips it.
        for (int row = 0; row < g.rows; ++row)
            r.plainBase.blend_solid_hspan(left, baseline - g.top + row, g.width, colour,
                                          g.coverage.data() + size_t(row) * size_t(g.width));
        pen += g.advance;
    }
    return width;
}

// The outlines as the vector canvas draws them: flattened the same way, filled in one pass.
double CAggRenderer::outlineText(double x, double y, const char* utf8, const char* end)
{
    Impl& r = *impl_;
    const nvg::TextPlacement placement = r.place(x, y, utf8, end);
    agg::rasterizer_scanline_aa<>& rasterizer = r.rasterizer;
    // The contours are fed in point by point below, so the reset and the filling rule are set here
    // instead of through rasterise.
    rasterizer.reset();
    rasterizer.filling_rule(agg::fill_non_zero);
    // The threshold turns partial cover into none or full, which gives hard edges. It belongs to
    // the shared rasterizer and must last until the scanlines are rendered.
    if (r.rendering == kGlyphMono)
        rasterizer.gamma(agg::gamma_threshold(0.5));
    std::vector<nvg::OutlinePoint>& contour = r.contour;
    contour.clear();
    // The first callback passes points on unchanged, the second collects them and the third closes
    // a finished contour. Glyphs gather in the rasterizer, so where two overlap a translucent
    // colour is not laid on twice.
    nvg::traceText(
        *r.current()->outlines, placement, utf8, end, [](float px, float py) { return nvg::OutlinePoint{px, py}; },
        [&](nvg::OutlinePoint p) { contour.push_back(p); },
        [&] {
            // Fewer than three points enclose no area.
            if (contour.size() >= 3) {
                rasterizer.move_to_d(contour[0].x, contour[0].y);
                for (size_t k = 1; k < contour.size(); ++k)
                    rasterizer.line_to_d(contour[k].x, contour[k].y);
                rasterizer.close_polygon();
            }
            contour.clear();
        });
    agg::render_scanlines_aa_solid(rasterizer, r.scanline, r.plainBase, toAgg(fillColour_));
    // Without this, shapes drawn later would lose their smooth edges.
    if (r.rendering == kGlyphMono)
        rasterizer.gamma(agg::gamma_none());
    return placement.advance;
}

namespace {

// The rows of the image's part x1..x2, y1..y2 (clipped to the image and to where it lands in
// the clip box), each copied into a span and handed to put with its place in the buffer: the
// part's top left lands at (x, y).
template <typename PutRow>
void forEachImageRow(agg::span_allocator<Colour>& spans, const agg::rect_i& clip, const CAggRenderer::Image& image,
                     int32_t x1, int32_t y1, int32_t x2, int32_t y2, double x, double y, PutRow put)
{
    // The image's column c lands on floor(x) + c - x1, its row r on floor(y) + r - y1.
    const int32_t toColumn = x1 - int32_t(std::floor(x)), toRow = y1 - int32_t(std::floor(y));
    // With x1 = 10 and x = 5.7, toColumn is 10 - 5 = 5. A clip starting at pixel 8 then begins at
    // image column 13, the largest of 0, 10 and 13.
    const int32_t left = std::max({0, x1, clip.x1 + toColumn}), top = std::max({0, y1, clip.y1 + toRow});
    // Here x2 and y2 are exclusive, while the clip box is inclusive, hence the + 1.
    const int32_t right = std::min({image.width, x2, clip.x2 + 1 + toColumn});
    const int32_t bottom = std::min({image.height, y2, clip.y2 + 1 + toRow});
    if (right <= left || bottom <= top)
        return;
    // Moves the target by the columns and rows cut off: in the same example 5 + (13 - 10) = 8, the
    // clip's left edge.
    const int dx = int(std::floor(x)) + (left - x1), dy = int(std::floor(y)) + (top - y1);
    const unsigned length = unsigned(right - left);
    // The const_cast satisfies AGG's type; the rows are just read. The buffer object also handles
    // a negative stride.
    agg::rendering_buffer source(const_cast<uint8_t*>(image.pixels), unsigned(image.width), unsigned(image.height),
                                 image.stride);
    for (int32_t row = top; row < bottom; ++row) {
        // The same memory may come back for the next row, so put has to be done with the span when
        // it returns.
        Colour* span = spans.allocate(length);
        std::memcpy(span, source.row_ptr(row) + size_t(left) * 4, size_t(length) * 4);
        put(dx, dy + (row - top), length, span);
    }
}

// The colours as they are, into row y from x on, within the clip box: a byte copy, as the buffer
// holds the same order as the colours.
template <typename Base>
void copyClipped(Base& base, int x, int y, unsigned length, const Colour* colours)
{
    if (y < base.ymin() || y > base.ymax())
        return;
    // Both ends are inclusive. A run of 10 from x = -3 with xmin at 0 goes from 0 to 6, so seven
    // colours are copied, starting at the fourth.
    const int from = std::max(x, base.xmin()), to = std::min(x + int(length) - 1, base.xmax());
    if (to < from)
        return;
    std::memcpy(base.ren().pix_ptr(from, y), colours + (from - x), size_t(to - from + 1) * sizeof(Colour));
}

// Past the opaque pixels from start, tested four at a time: a page's backgrounds are long runs
// of them, and a test per pixel cost more than their copy.
unsigned endOfOpaqueRun(const Colour* span, unsigned start, unsigned length)
{
    // The mask below assumes this layout: with alpha as the last of four bytes on a little-endian
    // machine, the alphas of two pixels fill bits 24 to 31 and 56 to 63.
    static_assert(sizeof(Colour) == 4 && Order::A == 3 && std::endian::native == std::endian::little);
    constexpr uint64_t kAlphas = 0xFF000000FF000000ull;
    const auto* bytes = reinterpret_cast<const uint8_t*>(span);
    unsigned end = start;
    // Steps in whole groups of four, so the result can fall up to three pixels short of the run's
    // real end. The caller tests the rest one at a time.
    for (; end + 4 <= length; end += 4) {
        uint64_t four[2];
        // memcpy because the colours need not be aligned for 64-bit reads.
        std::memcpy(four, bytes + size_t(end) * 4, sizeof(four));
        // The combined alpha bits are all set just when the four alphas are all 255.
        if ((four[0] & four[1] & kAlphas) != kAlphas)
            break;
    }
    return end;
}

}  // namespace

// Blends part of a premultiplied image at its own size, with x2 and y2 exclusive. Position is cut
// down to whole pixels, and the master alpha acts as a cover over the whole image.
void CAggRenderer::blendImage(const Image& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, double x, double y)
{
    if (!buffer_.buf() || !image.pixels)
        return;
    const agg::cover_type cover = agg::cover_type(std::clamp(masterAlpha_, 0.0, 1.0) * 255.0);
    auto& base = impl_->premultipliedBase;
    if (cover != agg::cover_full || blendMode_ == kBlendAdd) {
        // The null stands for a list of covers: the single cover applies to the whole row.
        const auto blendRow = [&](int rowX, int rowY, unsigned length, Colour* span) {
            base.blend_color_hspan(rowX, rowY, length, span, nullptr, cover);
        };
        forEachImageRow(impl_->spans, base.clip_box(), image, x1, y1, x2, y2, x, y, blendRow);
        return;
    }
    // An opaque pixel over anything at full cover is the pixel itself: runs of them are copied,
    // which gives the same levels at a fraction of the cost (backgrounds are mostly opaque).
    const auto copyOpaqueRuns = [&](int rowX, int rowY, unsigned length, Colour* span) {
        unsigned start = 0;
        while (start < length) {
            // The row is cut into alternating runs, opaque or not, as the first pixel of each
            // decides.
            const bool opaque = span[start].a == Colour::base_mask;
            // The pixel at start is already known to be opaque, so the quick search begins behind
            // it.
            unsigned end = opaque ? endOfOpaqueRun(span, start + 1, length) : start + 1;
            while (end < length && (span[end].a == Colour::base_mask) == opaque)
                ++end;
            if (opaque)
                copyClipped(base, rowX + int(start), rowY, end - start, span + start);
            else
                base.blend_color_hspan(rowX + int(start), rowY, end - start, span + start, nullptr, cover);
            start = end;
        }
    };
    forEachImageRow(impl_->spans, base.clip_box(), image, x1, y1, x2, y2, x, y, copyOpaqueRuns);
}

// Replaces the destination, alpha included, within the clip box. Neither the master alpha nor the
// blend mode has an effect.
void CAggRenderer::copyImage(const Image& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, double x, double y)
{
    if (!buffer_.buf() || !image.pixels)
        return;
    auto& base = impl_->premultipliedBase;
    const auto copyRow = [&](int rowX, int rowY, unsigned length, Colour* span) {
        base.copy_color_hspan(rowX, rowY, length, span);
    };
    forEachImageRow(impl_->spans, base.clip_box(), image, x1, y1, x2, y2, x, y, copyRow);
}

// Draws the source part x1..x2, y1..y2 stretched onto dx1..dx2, dy1..dy2. Each destination pixel
// is traced back into the image, so the matrix runs from destination to source. A destination
// given backwards mirrors the image.
void CAggRenderer::transformImage(const Image& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, double dx1,
                                  double dy1, double dx2, double dy2)
{
    // A destination without width or height would divide by zero in the scales below.
    if (!buffer_.buf() || !image.pixels || x2 <= x1 || y2 <= y1 || dx2 == dx1 || dy2 == dy1)
        return;
    Impl& r = *impl_;
    agg::rendering_buffer source(const_cast<uint8_t*>(image.pixels), unsigned(image.width), unsigned(image.height),
                                 image.stride);
    ImageSource sourcePixels(source);
    // Destination to source.
    const double scaleX = double(x2 - x1) / (dx2 - dx1), scaleY = double(y2 - y1) / (dy2 - dy1);
    // The steps apply in the order written: to the destination's origin, to the source's size, to
    // the source's position. For source 0 to 100 on destination 50 to 100, the scale is 2 and x =
    // 60 becomes 10, then 20.
    agg::trans_affine toSource = agg::trans_affine_translation(-dx1, -dy1);
    toSource *= agg::trans_affine_scaling(scaleX, scaleY);
    toSource *= agg::trans_affine_translation(x1, y1);
    // The destination rectangle is rasterised as a shape, which gives smooth edges at fractional
    // positions and applies the clip.
    r.shape.remove_all();
    r.shape.move_to(dx1, dy1);
    r.shape.line_to(dx2, dy1);
    r.shape.line_to(dx2, dy2);
    r.shape.line_to(dx1, dy2);
    r.shape.close_polygon();
    rasterise(r.rasterizer, r.shape, false);
    // Of this colour just the alpha is used here; it fades the image and does not tint it.
    const double opacity = double(imageBlendColour_.alpha) / 255.0;
    using Interpolator = agg::span_interpolator_linear<>;
    // Keeps a pointer to the matrix, so toSource has to stay alive until the rendering is done.
    Interpolator interpolator(toSource);
    // Sampling steps above one source pixel per destination pixel mean the image shrinks.
    const bool shrinks = std::fabs(scaleX) > 1.0 || std::fabs(scaleY) > 1.0;
    // Resampling averages the source pixels that fall on one destination pixel; the plain filters
    // below would skip some when the image shrinks.
    if (imageResample_ == kResampleAlways || (imageResample_ == kResampleOnZoomOut && shrinks)) {
        using Accessor = agg::image_accessor_clip<ImageSource>;
        Accessor accessor(sourcePixels, Colour(0, 0, 0, 0));
        // true normalises the weights so that they add up to one and a flat area keeps its level.
        agg::image_filter_lut lut(agg::image_filter_bilinear(), true);
        agg::span_image_resample_rgba_affine<Accessor> filter(accessor, interpolator, lut);
        FadedSpans<decltype(filter)> faded(filter, opacity);
        agg::render_scanlines_aa(r.rasterizer, r.scanline, r.premultipliedBase, r.spans, faded);
    } else if (imageFilter_ == kImageFilterNone) {
        using Accessor = agg::image_accessor_clip<ImageSource>;
        // Positions outside the image read as transparent instead of running past its memory.
        Accessor accessor(sourcePixels, Colour(0, 0, 0, 0));
        agg::span_image_filter_rgba_nn<Accessor, Interpolator> filter(accessor, interpolator);
        FadedSpans<decltype(filter)> faded(filter, opacity);
        agg::render_scanlines_aa(r.rasterizer, r.scanline, r.premultipliedBase, r.spans, faded);
    } else {
        agg::span_image_filter_rgba_bilinear_clip<ImageSource, Interpolator> filter(sourcePixels, Colour(0, 0, 0, 0),
                                                                                     interpolator);
        FadedSpans<decltype(filter)> faded(filter, opacity);
        agg::render_scanlines_aa(r.rasterizer, r.scanline, r.premultipliedBase, r.spans, faded);
    }
}

// Moves a point to the centre of its pixel, 3.9 to 3.5, so that a straight line one pixel wide
// covers one row or column fully instead of two by half.
void CAggRenderer::alignPoint(double& x, double& y)
{
    x = std::floor(x) + 0.5;
    y = std::floor(y) + 0.5;
}

namespace {

// The inclusive box limited to the buffer; false when nothing is left.
bool limitBox(const agg::rendering_buffer& buffer, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2)
{
    // The caller's variables are changed in place. Without a buffer or an overlap the result is
    // false and they should not be used.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, int32_t(buffer.width()) - 1);
    y2 = std::min(y2, int32_t(buffer.height()) - 1);
    return buffer.buf() && x1 <= x2 && y1 <= y2;
}

// The buffer's pixels in the box limited to the buffer, as a part of their own; false when
// nothing is left.
bool attachLimitedBox(PlainPixels& part, PlainPixels& whole, const agg::rendering_buffer& buffer, int32_t x1,
                      int32_t y1, int32_t x2, int32_t y2)
{
    // The part shares the buffer's memory, so a blur on it changes the surface itself. Its own
    // width and height keep pixels outside the box out of the blur.
    return limitBox(buffer, x1, y1, x2, y2) && part.attach(whole, x1, y1, x2, y2);
}

}  // namespace

// GCC 12 takes AGG's reallocation of the blur stack (free, then a new block) for a use after
// free once it is inlined here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"

void CAggRenderer::stackBlur(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t radiusX, uint32_t radiusY)
{
    // pixels refers to this object and attachLimitedBox fills it in, so it is declared first and
    // must live as long.
    agg::rendering_buffer part;
    PlainPixels pixels(part);
    if (!attachLimitedBox(pixels, impl_->plain, buffer_, x1, y1, x2, y2))
        return;
    // 254 is the largest radius AGG's stack blur has table entries for.
    agg::stack_blur_rgba32(pixels, std::min(radiusX, 254u), std::min(radiusY, 254u));
}

void CAggRenderer::recursiveBlur(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double radiusX, double radiusY)
{
    agg::rendering_buffer part;
    PlainPixels pixels(part);
    if (!attachLimitedBox(pixels, impl_->plain, buffer_, x1, y1, x2, y2))
        return;
    agg::recursive_blur<Colour, agg::recursive_blur_calc_rgba<>> blur;
    // The blur is separable: rows first, then columns over that result.
    blur.blur_x(pixels, radiusX);
    blur.blur_y(pixels, radiusY);
}

#pragma GCC diagnostic pop

namespace {

// Rows trunc(top) while below the bottom, columns trunc(left) for trunc(right - left) pixels.
template <class PixelStep>
void eachPixel(agg::rendering_buffer& buffer, const CRect& rect, PixelStep step)
{
    if (!buffer.buf())
        return;
    // Sorts the edges so that a rectangle given backwards covers the same pixels.
    CRect r(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
            std::max(rect.top, rect.bottom));
    r.bound(CRect(0, 0, buffer.width(), buffer.height()));
    // The width is truncated as a whole, not edge by edge: 2.6 to 7.4 is 4.8 wide, so four pixels
    // from column 2. The same span vertically takes rows 2 to 7.
    const int columns = int(r.right - r.left);
    const int x0 = int(r.left);
    for (int y = int(r.top); y < r.bottom; ++y) {
        uint8_t* p = buffer.row_ptr(y) + size_t(x0) * 4;
        for (int k = 0; k < columns && x0 + k < int(buffer.width()); ++k, p += 4)
            step(p);
    }
}

}  // namespace

// Moves red, green and blue towards their mean by amount, leaving alpha alone: 200, 100, 0 has a
// mean of 100 and becomes 150, 100, 50 at 0.5. An amount of 0 changes nothing and 1 gives grey;
// the clamp catches amounts outside that range.
void desaturateRect(agg::rendering_buffer& buffer, const CRect& rect, float amount)
{
    eachPixel(buffer, rect, [amount](uint8_t* p) {
        const int m = (int(p[0]) + int(p[1]) + int(p[2])) / 3;
        for (int c = 0; c < 3; ++c)
            p[c] = uint8_t(std::clamp(int(float(p[c]) + float(m - int(p[c])) * amount), 0, 255));
    });
}

void desaturateRectWeighted(agg::rendering_buffer& buffer, const CRect& rect, float amount, float redWeight,
                            float greenWeight, float blueWeight)
{
    eachPixel(buffer, rect, [=](uint8_t* p) {
        // Divided by three, so weights of 1, 1, 1 give the plain mean and weights that add up to
        // more than three brighten it.
        int w = int((redWeight * p[0] + greenWeight * p[1] + blueWeight * p[2]) / 3.0f);
        // Holds the grey level at 255: white with weights of 2, 1 and 1 would come to 340.
        if (w > 254)
            w = 255;
        for (int c = 0; c < 3; ++c)
            p[c] = uint8_t(std::clamp(int(float(p[c]) + float(w - int(p[c])) * amount), 0, 255));
    });
}

// Scales alpha along with the colours, so premultiplied pixels stay premultiplied: 200, 100, 0,
// 255 at 0.5 becomes 100, 50, 0, 127. Factors above 1 stop at 255 in each channel.
void scaleRectPixels(agg::rendering_buffer& buffer, const CRect& rect, float factor)
{
    eachPixel(buffer, rect, [factor](uint8_t* p) {
        for (int c = 0; c < 4; ++c)
            p[c] = uint8_t(std::clamp(int(float(p[c]) * factor), 0, 255));
    });
}

}  // namespace Merra
