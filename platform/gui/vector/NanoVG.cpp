/*
 * Records filled, stroked and text shapes during a frame and rasterises them on the CPU with AGG
 * when the frame ends. Path calls transform points by the current state as they arrive; nvgFill,
 * nvgStroke and nvgText then freeze contours, paint, scissor and layer into a Record. nvgEndFrame
 * sorts the records, blends them into the context's premultiplied RGBA canvas and, for a GL2
 * context, hands that canvas or its changed areas to GL. The context holds the state stack, the
 * path, the recorded frame and the scratch buffers, so calls on one context depend on their order:
 * nvgBeginFrame, drawing, an optional nvgPresentAreas, then nvgEndFrame.
 */
#include "platform/gui/vector/NanoVG.h"

#include <agg_conv_stroke.h>
#include <agg_pixfmt_gray.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>
// After the renderer, which its helpers use.
#include <agg_blur.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/gui/gl/GlCanvasPresent.h"
#include "platform/gui/vector/VectorFont.h"

namespace nvg {

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Caps a side of an image and of the canvas alike; at four bytes a pixel the largest square takes
// 1 GiB. An oversized image is refused, while an oversized canvas is clamped.
constexpr int kMaxImageSide = 16384;
// Depth of the state stack, which is a fixed array in the context; nvgSave does nothing once it is
// full.
constexpr int kMaxStates = 32;

using Vec2 = OutlinePoint;

// ---------------------------------------------------------------------------------------------
// Affine transforms as [a b c d e f]: x' = a x + c y + e, y' = b x + d y + f.

void identity(float* t)
{
    t[0] = 1, t[1] = 0, t[2] = 0, t[3] = 1, t[4] = 0, t[5] = 0;
}

// t := t then s.
void multiply(float* t, const float* s)
{
    // The three sums go to locals first because t is overwritten in place: t[0], t[2] and t[4] are
    // still needed, unchanged, for the second column computed below.
    const float t0 = t[0] * s[0] + t[1] * s[2];
    const float t2 = t[2] * s[0] + t[3] * s[2];
    const float t4 = t[4] * s[0] + t[5] * s[2] + s[4];
    t[1] = t[0] * s[1] + t[1] * s[3];
    t[3] = t[2] * s[1] + t[3] * s[3];
    t[5] = t[4] * s[1] + t[5] * s[3] + s[5];
    t[0] = t0, t[2] = t2, t[4] = t4;
}

// t := s then t.
void premultiply(float* t, const float* s)
{
    // Works on a copy of s, since multiply writes its result into its first argument and the
    // product has to start from s while ending up in t.
    float s2[6];
    std::memcpy(s2, s, sizeof s2);
    multiply(s2, t);
    std::memcpy(t, s2, sizeof s2);
}

// Inverts an affine transform. The callers here ignore the returned flag, so the identity written
// for a singular matrix is what keeps their stored inverse defined.
bool inverse(float* inv, const float* t)
{
    // Doubles limit the loss when two nearly equal products cancel; the same holds for the
    // translation terms below.
    const double det = double(t[0]) * t[3] - double(t[2]) * t[1];
    if (std::fabs(det) < 1e-12) {
        identity(inv);
        return false;
    }
    const double invdet = 1.0 / det;
    inv[0] = float(t[3] * invdet);
    inv[2] = float(-t[2] * invdet);
    inv[4] = float((double(t[2]) * t[5] - double(t[3]) * t[4]) * invdet);
    inv[1] = float(-t[1] * invdet);
    inv[3] = float(t[0] * invdet);
    inv[5] = float((double(t[1]) * t[4] - double(t[0]) * t[5]) * invdet);
    return true;
}

// Maps a point with the row-vector layout described above; t[4] and t[5] are the translation. For
// t = [2 0 0 2 5 0] the point (1, 1) goes to (7, 2).
Vec2 apply(const float* t, float x, float y)
{
    return {x * t[0] + y * t[2] + t[4], x * t[1] + y * t[3] + t[5]};
}

// One number for how much a transform enlarges lengths, used for stroke widths, arc steps and text
// blur, which cannot follow a different scale per axis. A scale of 2 by 4 gives 3.
float averageScale(const float* t)
{
    const float sx = std::sqrt(t[0] * t[0] + t[2] * t[2]);
    const float sy = std::sqrt(t[1] * t[1] + t[3] * t[3]);
    return (sx + sy) * 0.5f;
}

// Colours arrive with straight alpha, but the canvas, the images and the blenders work
// premultiplied. An opaque red at alpha 0.5 becomes (0.5, 0, 0, 0.5).
NVGcolor premultiplied(NVGcolor c)
{
    return {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The context's members: named, since the context is declared in the header and a member of
// a type in the anonymous namespace would give it a second linkage in a combined unit.
namespace context_parts {

// A rectangle centred on the origin of its own space: xform carries it to where it lies and extent
// holds half its width and height.
struct Scissor {
    float xform[6];
    float extent[2];  // negative: no scissor
};

// What nvgSave copies and nvgRestore drops. nvgReset clears it with memset and nvgSave assigns it
// whole, so a member that owns memory or has a constructor must not be added here.
struct State {
    NVGpaint fill;
    NVGpaint stroke;
    float strokeWidth;
    float miterLimit;
    int lineJoin;
    int lineCap;
    float alpha;
    float xform[6];
    Scissor scissor;
    float fontSize;
    float fontBlur;
    int textAlign;
    int fontId;
    int additive;
    int layer;
};

// A premultiplied image with its box-filtered reductions (level 0 is the image).
struct Image {
    // False in a slot whose image was deleted. The slot stays in the context's vector so that the
    // handles of later images, which are positions in it, do not shift.
    bool alive = false;
    int width = 0, height = 0, flags = 0;
    std::vector<std::vector<uint8_t>> levels;
    std::vector<int> levelWidth, levelHeight;
};

// Picks the path through blendSpans: one ready-made byte colour, a colour computed per pixel from
// a distance, or texels from an image.
enum class PaintKind : uint8_t { kSolid, kGradient, kImage };

// What a recorded shape is painted with, in device space.
struct PaintData {
    PaintKind kind;
    NVGcolor inner, outer;  // premultiplied, global alpha applied
    float inverse[6];       // device to paint space
    float extent[2];
    float radius, feather;
    // The image's handle, not a pointer: it is looked up at the end of the frame, so an image
    // updated after the shape was recorded is drawn with its new texels.
    int image;
    uint8_t solid[4];       // kSolid as bytes
};

// A run of points in the frame's point vector. Indices are kept rather than pointers because that
// vector reallocates as shapes are added.
struct Contour {
    uint32_t first, count;
};

// One shape as issued, complete in itself: the state may change or be popped afterwards without
// affecting it. Its contours are contourCount consecutive entries of frameContours starting at
// firstContour, so two records cannot be built at the same time.
struct Record {
    int layer;
    uint32_t sequence;
    uint32_t firstContour, contourCount;
    PaintData paint;
    bool scissored;
    Vec2 scissorQuad[4];
    float scissorInverse[6], scissorExtent[2];
    bool additive;
    float blur;  // device pixels; text only
};

// Walks a run of contours for AGG's stroker.
class ContourSource {
public:
    void attach(const Vec2* points, uint32_t count, bool closed)
    {
        points_ = points, count_ = count, closed_ = closed;
    }
    void rewind(unsigned) { index_ = 0; }
    // Feeds AGG one vertex a call. A closed contour of three points yields move_to, line_to,
    // line_to, end_poly with the close flag, then stop; stepping the index past the count makes
    // the close come once.
    unsigned vertex(double* x, double* y)
    {
        if (index_ < count_) {
            *x = points_[index_].x, *y = points_[index_].y;
            return index_++ == 0 ? agg::path_cmd_move_to : agg::path_cmd_line_to;
        }
        if (index_ == count_ && closed_) {
            ++index_;
            return unsigned(agg::path_cmd_end_poly) | unsigned(agg::path_flags_close);
        }
        return agg::path_cmd_stop;
    }

private:
    const Vec2* points_ = nullptr;
    uint32_t count_ = 0, index_ = 0;
    bool closed_ = false;
};

// A run of points in the path. The closed flag matters to nvgStroke, which joins the ends instead
// of capping them, and to lineToDevice; a fill treats open and closed contours alike.
struct PathContour {
    uint32_t first, count;
    bool closed;
};

}  // namespace context_parts

using namespace context_parts;

struct NVGcontext {
    bool gl2 = false;
    int flags = 0;
    State states[kMaxStates];
    int stateCount = 0;

    // The path being built, in device space.
    std::vector<Vec2> pathPoints;
    // The last contour's points are the tail of pathPoints. Adding a line and dropping a closing
    // point both rely on that.
    std::vector<PathContour> pathContours;

    // The frame being recorded.
    std::vector<Vec2> framePoints;
    std::vector<Contour> frameContours;
    std::vector<Record> records;
    // Indices into records in drawing order, so that sorting moves four-byte numbers and not whole
    // records.
    std::vector<uint32_t> order;
    // Issue number for the next record, reset with the frame; it breaks ties between records of
    // one layer.
    uint32_t sequence = 0;
    float pixelRatio = 1.0f;

    // The canvas, four bytes a pixel, premultiplied RGBA, rows without padding. It survives from
    // frame to frame unless its size changes, so a frame that repaints a part draws over the
    // previous picture.
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    // GL2 contexts show each finished canvas on the GL context current at the frame's end:
    // the whole of it, or the areas the frame changed.
    gl::CanvasPresent present;
    // How the coming nvgEndFrame presents. nvgEndFrame sets presentWhole back to true, so a
    // partial present has to be asked for again in each frame that wants one.
    bool presentWhole = true, presentKeptPicture = false;
    std::vector<gl::CanvasArea> presentAreas;
    // The canvas as it was last handed to the GL context, to find what a frame really changed
    // (a whole repaint on a page switch changes a part). Valid from a present of the whole
    // canvas until a present fails.
    std::vector<uint8_t> presented;
    int presentedWidth = 0, presentedHeight = 0;
    bool presentedValid = false;
    std::vector<gl::CanvasArea> changedAreas;

    std::vector<Image> images;
    VectorFontLibrary fonts;

    // Rasteriser scratch, kept so that steady frames allocate nothing.
    ContourSource strokeSource;
    // Keeps a reference to strokeSource, so that member must stay declared before this one, and a
    // context must not be copied or moved.
    agg::conv_stroke<ContourSource> stroker{strokeSource};
    agg::rasterizer_scanline_aa<> rasterizer;
    agg::scanline_u8 scanline;
    std::vector<Vec2> clipA, clipB;
    std::vector<uint8_t> blurMask;
    agg::stack_blur<agg::gray8, agg::stack_blur_calc_gray<>> blur;
};

namespace {

// The top of the stack. It needs stateCount to be at least 1, which create sets up with its
// nvgSave and nvgRestore preserves by refusing to pop the last state.
State& state(NVGcontext* ctx)
{
    return ctx->states[ctx->stateCount - 1];
}

// Builds a plain colour as a paint. A zero image and two identical colours are what appendPaint
// recognises as solid; the feather of 1 keeps the gradient's divisor away from zero.
void setPaintColor(NVGpaint& p, NVGcolor color)
{
    std::memset(&p, 0, sizeof p);
    identity(p.xform);
    p.radius = 0.0f;
    p.feather = 1.0f;
    p.innerColor = color;
    p.outerColor = color;
}

// Returns null when the allocation fails. The order matters: with the stack empty, nvgSave only
// raises the count, and nvgReset then fills the state that this exposes.
NVGcontext* create(bool gl2, int flags)
{
    NVGcontext* ctx = new (std::nothrow) NVGcontext();
    if (!ctx)
        return nullptr;
    ctx->gl2 = gl2;
    ctx->flags = flags;
    ctx->stateCount = 0;
    nvgSave(ctx);
    nvgReset(ctx);
    return ctx;
}

// ---------------------------------------------------------------------------------------------
// Path building.

void moveToDevice(NVGcontext* ctx, Vec2 p)
{
    // The contour is pushed first so that its start index is the size of the point vector before
    // the new point joins it.
    ctx->pathContours.push_back({uint32_t(ctx->pathPoints.size()), 1, false});
    ctx->pathPoints.push_back(p);
}

// Appends a point to the open contour, starting one when the path is empty or its last contour was
// closed. On an empty path the start is p itself, so the contour is left holding that single
// point.
void lineToDevice(NVGcontext* ctx, Vec2 p)
{
    if (ctx->pathContours.empty() || ctx->pathContours.back().closed) {
        // A line after a close starts from the closed contour's first point.
        Vec2 start = p;
        if (!ctx->pathContours.empty())
            start = ctx->pathPoints[ctx->pathContours.back().first];
        moveToDevice(ctx, start);
    }
    PathContour& contour = ctx->pathContours.back();
    const Vec2 last = ctx->pathPoints[contour.first + contour.count - 1];
    // A repeat of the previous point is dropped, as a segment of no length has no direction for
    // the stroker to join by. Rounded rectangles depend on it: a corner of radius 0 emits its
    // point more than once.
    if (std::fabs(last.x - p.x) < 1e-4f && std::fabs(last.y - p.y) < 1e-4f)
        return;
    ctx->pathPoints.push_back(p);
    ++contour.count;
}

// Segments for an elliptic arc of the given sweep so that no chord strays more than the
// tolerance in device pixels.
int arcSegments(const NVGcontext* ctx, float radius, float sweep)
{
    // The transform's average scale stands in for both axes, so on an unevenly scaled arc the
    // tolerance holds approximately.
    const float r = std::fabs(radius) * averageScale(ctx->states[ctx->stateCount - 1].xform) * ctx->pixelRatio;
    // An arc no larger than the tolerance still gets a segment per quarter turn, four for a full
    // circle. This branch also keeps the argument of acos below between 0 and 1.
    if (r <= kFlatteningTolerance)
        return std::max(1, int(std::ceil(std::fabs(sweep) / (kPi / 2))));
    // A chord over angle s strays r(1 - cos(s/2)) from its arc; solved for the tolerance this
    // gives the step. With r eight times the tolerance, acos(0.875) is about 0.505, the step about
    // 1.01, and a full circle takes 7 segments.
    const float step = 2.0f * std::acos(1.0f - kFlatteningTolerance / r);
    return std::clamp(int(std::ceil(std::fabs(sweep) / step)), 1, 8192);
}

// Points of an elliptic arc from angle a0 over the sweep; the first point moves or lines to.
void ellipticArc(NVGcontext* ctx, float cx, float cy, float rx, float ry, float a0, float sweep, bool lineFirst)
{
    const float* t = state(ctx).xform;
    const int n = arcSegments(ctx, std::max(std::fabs(rx), std::fabs(ry)), sweep);
    // n segments need n + 1 points, both ends included, so neighbouring arcs can share an end
    // point and lineToDevice removes the double.
    for (int k = 0; k <= n; ++k) {
        const float a = a0 + sweep * float(k) / float(n);
        const Vec2 p = apply(t, cx + rx * std::cos(a), cy + ry * std::sin(a));
        if (k == 0 && !lineFirst)
            moveToDevice(ctx, p);
        else
            lineToDevice(ctx, p);
    }
}

// ---------------------------------------------------------------------------------------------
// Recording.

void appendPaint(NVGcontext* ctx, const NVGpaint& paint, float alphaScale, PaintData& out)
{
    // Freezes the paint for rasterising: colours premultiplied and faded, the kind chosen, and the
    // transform inverted so that a pixel can be carried back into paint space.
    out.inner = premultiplied(paint.innerColor);
    out.outer = premultiplied(paint.outerColor);
    const float a = state(ctx).alpha * alphaScale;
    // All four channels take the factor because the colour is premultiplied already; scaling alpha
    // alone would leave the colour too bright for its coverage.
    for (NVGcolor* c : {&out.inner, &out.outer})
        c->r *= a, c->g *= a, c->b *= a, c->a *= a;
    out.image = 0;
    const bool sameColour = std::memcmp(&paint.innerColor, &paint.outerColor, sizeof(NVGcolor)) == 0;
    // The image test comes first, since an image paint carries two equal colours as well and would
    // otherwise pass for solid.
    if (paint.image != 0)
        out.kind = PaintKind::kImage, out.image = paint.image;
    else if (sameColour)
        out.kind = PaintKind::kSolid;
    else
        out.kind = PaintKind::kGradient;
    float device[6];
    std::memcpy(device, paint.xform, sizeof device);
    const float ratio[6] = {ctx->pixelRatio, 0, 0, ctx->pixelRatio, 0, 0};
    multiply(device, ratio);
    inverse(out.inverse, device);
    out.extent[0] = paint.extent[0], out.extent[1] = paint.extent[1];
    out.radius = paint.radius;
    out.feather = paint.feather;
    const auto byte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    // Taken from the inner colour and rounded to the nearest byte: 0.5 becomes 128. blendSpans
    // reads these bytes just for the solid kind.
    out.solid[0] = byte(out.inner.r), out.solid[1] = byte(out.inner.g);
    out.solid[2] = byte(out.inner.b), out.solid[3] = byte(out.inner.a);
}

// Appends a record with the current state's settings and no contours. The returned reference is
// into the vector, so it holds until another record is added. Callers add the contours next and
// pop the record again if none was kept.
Record& beginRecord(NVGcontext* ctx, const NVGpaint& paint, float alphaScale)
{
    const State& s = state(ctx);
    ctx->records.emplace_back();
    Record& r = ctx->records.back();
    r.layer = s.layer;
    r.sequence = ctx->sequence++;
    r.firstContour = uint32_t(ctx->frameContours.size());
    r.contourCount = 0;
    appendPaint(ctx, paint, alphaScale, r.paint);
    // A negative extent is how nvgReset and nvgResetScissor mark the absence of a scissor.
    r.scissored = s.scissor.extent[0] >= 0.0f;
    if (r.scissored) {
        float device[6];
        std::memcpy(device, s.scissor.xform, sizeof device);
        const float ratio[6] = {ctx->pixelRatio, 0, 0, ctx->pixelRatio, 0, 0};
        multiply(device, ratio);
        const float ex = s.scissor.extent[0], ey = s.scissor.extent[1];
        // The corners in order around the rectangle, as clipToQuad walks consecutive pairs as
        // edges. The inverse kept below serves blurred text, which tests pixels instead of
        // clipping outlines.
        r.scissorQuad[0] = apply(device, -ex, -ey);
        r.scissorQuad[1] = apply(device, ex, -ey);
        r.scissorQuad[2] = apply(device, ex, ey);
        r.scissorQuad[3] = apply(device, -ex, ey);
        inverse(r.scissorInverse, device);
        r.scissorExtent[0] = ex, r.scissorExtent[1] = ey;
    }
    r.additive = s.additive != 0;
    r.blur = 0.0f;
    return r;
}

// Copies a path contour into the frame, back to front when asked, which turns its winding round.
// Fewer than three points enclose nothing and are skipped before anything is stored.
void addContour(NVGcontext* ctx, Record& r, const Vec2* points, uint32_t count, bool reverse)
{
    if (count < 3)
        return;
    const uint32_t first = uint32_t(ctx->framePoints.size());
    for (uint32_t k = 0; k < count; ++k)
        ctx->framePoints.push_back(points[reverse ? count - 1 - k : k]);
    ctx->frameContours.push_back({first, count});
    ++r.contourCount;
}

// Ends the contour of the frame's points from first on: kept when it encloses an area,
// dropped otherwise.
void endContour(NVGcontext* ctx, Record& r, uint32_t first)
{
    const uint32_t count = uint32_t(ctx->framePoints.size()) - first;
    if (count >= 3) {
        ctx->frameContours.push_back({first, count});
        ++r.contourCount;
    } else {
        ctx->framePoints.resize(first);
    }
}

// Shoelace sum, whose sign tells the winding. The square (0,0), (1,0), (1,1), (0,1) sums to 2 and
// gives 1; the same points backwards give -1.
float signedArea(const Vec2* p, uint32_t count)
{
    float area = 0.0f;
    for (uint32_t k = 0; k < count; ++k) {
        const Vec2& a = p[k];
        const Vec2& b = p[(k + 1) % count];
        area += a.x * b.y - b.x * a.y;
    }
    return area * 0.5f;
}

// ---------------------------------------------------------------------------------------------
// Rasterising.

// Clips a contour to the convex scissor quad (Sutherland-Hodgman); the result is in ctx->clipA.
void clipToQuad(NVGcontext* ctx, const Vec2* points, uint32_t count, const Vec2* quad)
{
    std::vector<Vec2>& in = ctx->clipA;
    std::vector<Vec2>& out = ctx->clipB;
    in.assign(points, points + count);
    // A mirroring transform reverses the quad's winding. This factor makes the inside of an edge
    // come out positive either way.
    const float orientation = signedArea(quad, 4) >= 0.0f ? 1.0f : -1.0f;
    for (int e = 0; e < 4 && !in.empty(); ++e) {
        const Vec2 a = quad[e], b = quad[(e + 1) % 4];
        const auto side = [&](Vec2 p) { return orientation * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)); };
        out.clear();
        for (size_t k = 0; k < in.size(); ++k) {
            // The last point pairs with the first, since the contour is implicitly closed.
            const Vec2 p = in[k], q = in[(k + 1) % in.size()];
            const float sp = side(p), sq = side(q);
            if (sp >= 0.0f)
                out.push_back(p);
            if ((sp >= 0.0f) != (sq >= 0.0f)) {
                // The share of the way from p to q at which the edge is crossed: distances 3 and
                // -1 give 0.75. The divisor cannot be zero, because one side is negative and the
                // other is not.
                const float t = sp / (sp - sq);
                out.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
            }
        }
        // Exchanges the contents of the two vectors, so the output of one edge is the input of the
        // next and the final result lies in clipA whatever number of edges ran.
        in.swap(out);
    }
}

// Signed distance from a point to a rounded rectangle centred on the origin: negative inside, 0 on
// the outline, positive outside. With half sizes 10 and radius 2, the centre gives -8 - 2 = -10
// and the point (10, 0) gives 0 + 2 - 2 = 0.
float sdRoundRect(float x, float y, float ex, float ey, float radius)
{
    const float dx = std::fabs(x) - (ex - radius), dy = std::fabs(y) - (ey - radius);
    // Inside the corners one side is 0, and hypot of that is the other side: no call per pixel.
    const float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
    const float outside = ox == 0.0f ? oy : (oy == 0.0f ? ox : std::hypot(ox, oy));
    return std::min(std::max(dx, dy), 0.0f) + outside - radius;
}

// Brings a texel index into 0..size-1. The remainder of a negative number is negative in C++,
// hence the correction: with size 4, index -1 repeats to 3, or clamps to 0 without repeat.
int wrap(int v, int size, bool repeat)
{
    if (repeat) {
        v %= size;
        return v < 0 ? v + size : v;
    }
    return std::clamp(v, 0, size - 1);
}

// An image paint prepared once per record. A null image means there is nothing to draw. The
// pointer is into the context's image vector and so must not outlive the rendering of the record.
struct Sampler {
    const Image* image;
    int level;
    float scaleX, scaleY;  // paint space (0..1) to texels of the level
    // An image drawn texel for pixel, unrotated, with texel centres on pixel centres (a bitmap
    // at zoom 1): pixel (x, y) shows texel (x + dx, y + dy), which filtering leaves as it is.
    bool aligned;
    int dx, dy;
};

// Reads the image at u, v, where 0..1 spans it once, and leaves premultiplied channels in 0..1.
// Repeating or clamping is decided for each axis by the image's flags.
void sampleImage(const Sampler& s, float u, float v, float* rgba)
{
    const Image& image = *s.image;
    const int w = image.levelWidth[size_t(s.level)], h = image.levelHeight[size_t(s.level)];
    const uint8_t* px = image.levels[size_t(s.level)].data();
    const bool rx = image.flags & NVG_IMAGE_REPEATX, ry = image.flags & NVG_IMAGE_REPEATY;
    const float tx = u * float(w), ty = v * float(h);
    if (image.flags & NVG_IMAGE_NEAREST) {
        const uint8_t* p = px + (size_t(wrap(int(std::floor(ty)), h, ry)) * size_t(w) + size_t(wrap(int(std::floor(tx)), w, rx))) * 4;
        for (int c = 0; c < 4; ++c)
            rgba[c] = float(p[c]) / 255.0f;
        return;
    }
    // Texel centres lie at half coordinates, so the half is taken off before splitting into index
    // and weight. At tx = 2.5 the weight is 0 and texel 2 is returned unmixed.
    const float fx = tx - 0.5f, fy = ty - 0.5f;
    const float x0f = std::floor(fx), y0f = std::floor(fy);
    const float ax = fx - x0f, ay = fy - y0f;
    const int x0 = int(x0f), y0 = int(y0f);
    const int xa = wrap(x0, w, rx), xb = wrap(x0 + 1, w, rx);
    const int ya = wrap(y0, h, ry), yb = wrap(y0 + 1, h, ry);
    const uint8_t* p00 = px + (size_t(ya) * size_t(w) + size_t(xa)) * 4;
    const uint8_t* p10 = px + (size_t(ya) * size_t(w) + size_t(xb)) * 4;
    const uint8_t* p01 = px + (size_t(yb) * size_t(w) + size_t(xa)) * 4;
    const uint8_t* p11 = px + (size_t(yb) * size_t(w) + size_t(xb)) * 4;
    for (int c = 0; c < 4; ++c) {
        const float top = float(p00[c]) + (float(p10[c]) - float(p00[c])) * ax;
        const float bottom = float(p01[c]) + (float(p11[c]) - float(p01[c])) * ax;
        rgba[c] = (top + (bottom - top) * ay) / 255.0f;
    }
}

// Resolves the handle and picks the reduction level for the paint's scale. Handle 0, one out of
// range and one whose image was deleted leave the image null.
Sampler makeSampler(const NVGcontext* ctx, const PaintData& paint)
{
    Sampler s{nullptr, 0, 0, 0, false, 0, 0};
    if (paint.image <= 0 || size_t(paint.image) > ctx->images.size())
        return s;
    const Image& image = ctx->images[size_t(paint.image - 1)];
    if (!image.alive)
        return s;
    s.image = &image;
    // Texels per device pixel along each device axis, for choosing a reduction.
    const float* m = paint.inverse;
    const float ex = paint.extent[0] != 0 ? paint.extent[0] : 1.0f, ey = paint.extent[1] != 0 ? paint.extent[1] : 1.0f;
    // A step of one device pixel moves by the first pair of the inverse along x and the second
    // pair along y; the lengths of those steps in texels measure the shrinking.
    const float du = std::hypot(m[0] * float(image.width) / ex, m[1] * float(image.height) / ey);
    const float dv = std::hypot(m[2] * float(image.width) / ex, m[3] * float(image.height) / ey);
    const float texelsPerPixel = std::max(du, dv);
    // Level n is halved n times, so the level is the whole part of the base-2 logarithm: 3 texels
    // a pixel use level 1, 4 use level 2. The small addend keeps a 4 that came out as 3.9999 from
    // falling to level 1.
    if ((image.flags & NVG_IMAGE_GENERATE_MIPMAPS) && texelsPerPixel > 2.0f)
        s.level = std::min(int(std::floor(std::log2(texelsPerPixel) + 1e-4f)), int(image.levels.size()) - 1);
    if (s.level == 0 && m[1] == 0.0f && m[2] == 0.0f) {
        const float w = float(image.width), h = float(image.height);
        const float kx = m[4] * w / ex, ky = m[5] * h / ey;
        const auto whole = [](float v) { return std::fabs(v - std::round(v)) < 1e-4f; };
        // Scale 1 on both axes and a whole-texel offset, with no rotation or reduction, mean that
        // interpolation would return the texels themselves. The tolerances absorb the rounding of
        // the inverse.
        if (std::fabs(m[0] * w / ex - 1.0f) < 1e-6f && std::fabs(m[3] * h / ey - 1.0f) < 1e-6f && whole(kx) &&
            whole(ky)) {
            s.aligned = true;
            s.dx = int(std::round(kx));
            s.dy = int(std::round(ky));
        }
    }
    return s;
}

using SourceOver = agg::comp_op_rgba_src_over<agg::rgba8, agg::order_rgba>;

// One pixel, with the blend's own results taken short where they are plain: at full coverage an
// opaque source replaces the pixel, a clear one leaves it, and the coverage scales nothing.
template <class Blender>
[[gnu::always_inline]] inline void blendPixel(uint8_t* pixel, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                                              unsigned cover)
{
    // The shortcuts hold for source-over alone; additive drawing has to add even an opaque source.
    if constexpr (std::is_same_v<Blender, SourceOver>) {
        if (cover == 255) {
            if (a == 255) {
                // Whether to skip is judged on all four channels, not on alpha alone: a
                // premultiplied source with zero alpha but some colour still adds light.
                pixel[0] = r, pixel[1] = g, pixel[2] = b, pixel[3] = 255;
            } else if ((r | g | b | a) != 0) {
                agg::blender_rgba_pre<agg::rgba8, agg::order_rgba>::blend_pix(pixel, r, g, b, a);
            }
            return;
        }
    }
    Blender::blend_pix(pixel, r, g, b, a, cover);
}

// Clamps before converting, because casting an out-of-range float to a byte is undefined, and
// rounds to nearest.
uint8_t colourByte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Texels from t on, stepping texelStep bytes per pixel, over a run of pixels. The tint is applied
// as sampleImage's colours are; a white tint leaves the bytes as they are, and then a stretch of
// opaque texels at full coverage is copied whole.
template <class Blender>
void blendTexelRun(uint8_t* row, const uint8_t* t, int texelStep, const NVGcolor& tint, const uint8_t* covers,
                   int count)
{
    const bool white = tint.r == 1.0f && tint.g == 1.0f && tint.b == 1.0f && tint.a == 1.0f;
    for (int k = 0; k < count; ++k, row += 4, t += texelStep) {
        if constexpr (std::is_same_v<Blender, SourceOver>) {
            // A step of 0 repeats one edge texel over the run, so there are no consecutive source
            // bytes to copy and the run goes pixel by pixel.
            if (white && texelStep == 4) {
                int opaque = 0;
                while (k + opaque < count && covers[k + opaque] == 255 && t[4 * opaque + 3] == 255)
                    ++opaque;
                if (opaque > 0) {
                    std::memcpy(row, t, size_t(opaque) * 4);
                    // The loop header advances by one more pixel itself, so the skips here are one
                    // short: five copied pixels move k by 4 and then by 1.
                    k += opaque - 1;
                    row += 4 * (opaque - 1);
                    t += 4 * (opaque - 1);
                    continue;
                }
            }
        }
        const unsigned cover = covers[k];
        if (cover == 0)
            continue;
        if (white)
            blendPixel<Blender>(row, t[0], t[1], t[2], t[3], cover);
        else
            blendPixel<Blender>(row, colourByte(float(t[0]) / 255.0f * tint.r), colourByte(float(t[1]) / 255.0f * tint.g),
                                colourByte(float(t[2]) / 255.0f * tint.b), colourByte(float(t[3]) / 255.0f * tint.a),
                                cover);
    }
}

// An aligned image's texels along a span: the texel row once, then runs of consecutive texels (a
// repeating image wraps between runs) or, left and right of a clamped image, its edge texel.
template <class Blender>
void blendAlignedImageSpan(uint8_t* row, const NVGcolor& tint, const Sampler& s, int y, int x, int len,
                           const uint8_t* covers)
{
    const Image& image = *s.image;
    const int w = image.levelWidth[size_t(s.level)], h = image.levelHeight[size_t(s.level)];
    const bool repeatX = image.flags & NVG_IMAGE_REPEATX;
    // The row is fixed along a span, so it is wrapped or clamped once here and the loop deals with
    // columns alone.
    const int ty = wrap(y + s.dy, h, image.flags & NVG_IMAGE_REPEATY);
    const uint8_t* texels = image.levels[size_t(s.level)].data() + size_t(ty) * size_t(w) * 4;
    // Each round covers at least one pixel. For a clamped image 4 texels wide with dx = -3, a span
    // of 10 from x = 0 splits into 3 pixels of texel 0, the 4 texels themselves, and 3 pixels of
    // texel 3.
    for (int k = 0; k < len;) {
        const int column = x + s.dx + k;
        int tx = 0, run = 0, step = 4;
        if (repeatX) {
            tx = wrap(column, w, true);
            run = w - tx;
        } else if (column < 0) {
            run = -column;
            step = 0;
        } else if (column >= w) {
            tx = w - 1;
            run = len - k;
            step = 0;
        } else {
            tx = column;
            run = w - column;
        }
        run = std::min(run, len - k);
        blendTexelRun<Blender>(row + size_t(k) * 4, texels + size_t(tx) * 4, step, tint, covers + k, run);
        k += run;
    }
}

template <class Blender>
void blendSpans(NVGcontext* ctx, const Record& r, const Sampler& sampler, int y, int x, int len, const uint8_t* covers)
{
    // No bounds are tested here: the span must lie inside the canvas. The rasteriser's clip box
    // limits plain shapes to the canvas size, and renderBlurred limits its own rectangle.
    uint8_t* row = ctx->pixels.data() + (size_t(y) * size_t(ctx->width) + size_t(x)) * 4;
    const PaintData& p = r.paint;
    if (p.kind == PaintKind::kSolid) {
        for (int k = 0; k < len; ++k, row += 4)
            if (const unsigned cover = covers[k])
                blendPixel<Blender>(row, p.solid[0], p.solid[1], p.solid[2], p.solid[3], cover);
        return;
    }
    if (p.kind == PaintKind::kImage) {
        if (!sampler.image)
            return;
        if (sampler.aligned) {
            blendAlignedImageSpan<Blender>(row, p.inner, sampler, y, x, len, covers);
            return;
        }
    }
    for (int k = 0; k < len; ++k, row += 4) {
        const unsigned cover = covers[k];
        if (cover == 0)
            continue;
        // Samples at the pixel's centre, then carries it back through the inverse into the space
        // in which the paint was described.
        const float px = float(x + k) + 0.5f, py = float(y) + 0.5f;
        const float* m = p.inverse;
        const float sx = px * m[0] + py * m[2] + m[4], sy = px * m[1] + py * m[3] + m[5];
        float c[4];
        if (p.kind == PaintKind::kGradient) {
            // Turns distance into a blend centred on the outline: half a feather inside gives 0,
            // the inner colour; the outline gives 0.5; half a feather outside gives 1, the outer
            // colour.
            const float d = std::clamp((sdRoundRect(sx, sy, p.extent[0], p.extent[1], p.radius) + p.feather * 0.5f) / p.feather,
                                       0.0f, 1.0f);
            c[0] = p.inner.r + (p.outer.r - p.inner.r) * d;
            c[1] = p.inner.g + (p.outer.g - p.inner.g) * d;
            c[2] = p.inner.b + (p.outer.b - p.inner.b) * d;
            c[3] = p.inner.a + (p.outer.a - p.inner.a) * d;
        } else {
            sampleImage(sampler, sx / p.extent[0], sy / p.extent[1], c);
            // The inner colour acts as a tint. Being premultiplied, a white at alpha 0.5 is 0.5 in
            // all channels, which fades a premultiplied texel evenly.
            c[0] *= p.inner.r, c[1] *= p.inner.g, c[2] *= p.inner.b, c[3] *= p.inner.a;
        }
        blendPixel<Blender>(row, colourByte(c[0]), colourByte(c[1]), colourByte(c[2]), colourByte(c[3]), cover);
    }
}

// Additive drawing: the premultiplied source, scaled by its coverage, added and clamped, as the
// software context adds.
struct Plus {
    static void blend_pix(uint8_t* p, unsigned r, unsigned g, unsigned b, unsigned a, unsigned cover)
    {
        const auto add = [cover](uint8_t& d, unsigned s) {
            // The sum is formed in unsigned before the clamp so that it cannot wrap: 200 plus 100
            // gives 255, not 44.
            d = uint8_t(std::min(255u, d + unsigned(agg::rgba8::mult_cover(agg::int8u(s), agg::cover_type(cover)))));
        };
        add(p[0], r);
        add(p[1], g);
        add(p[2], b);
        add(p[3], a);
    }
};

// Chooses the blender once per span, so the pixel loops are compiled separately for the two modes
// and carry no test for it.
void blend(NVGcontext* ctx, const Record& r, const Sampler& sampler, int y, int x, int len, const uint8_t* covers)
{
    if (r.additive)
        blendSpans<Plus>(ctx, r, sampler, y, x, len, covers);
    else
        blendSpans<SourceOver>(ctx, r, sampler, y, x, len, covers);
}

void fillRasterizer(NVGcontext* ctx, const Record& r)
{
    agg::rasterizer_scanline_aa<>& ras = ctx->rasterizer;
    ras.reset();
    // Contours wound the same way unite where they overlap under this rule, and opposite ones cut
    // holes, which the strokes of closed paths and the counters of glyphs need.
    ras.filling_rule(agg::fill_non_zero);
    ras.clip_box(0, 0, ctx->width, ctx->height);
    for (uint32_t c = 0; c < r.contourCount; ++c) {
        const Contour& contour = ctx->frameContours[r.firstContour + c];
        const Vec2* points = ctx->framePoints.data() + contour.first;
        uint32_t count = contour.count;
        // Clipping the outline itself gives the scissor antialiased edges and works when it is
        // rotated. Blurred text is left whole, because a cut made before the blur would be
        // softened too; its scissor is applied to the blurred mask.
        if (r.scissored && r.blur <= 0.0f) {
            clipToQuad(ctx, points, count, r.scissorQuad);
            points = ctx->clipA.data();
            count = uint32_t(ctx->clipA.size());
        }
        // Clipping may leave nothing of a contour, or too little to enclose an area.
        if (count < 3)
            continue;
        ras.move_to_d(points[0].x, points[0].y);
        for (uint32_t k = 1; k < count; ++k)
            ras.line_to_d(points[k].x, points[k].y);
        ras.close_polygon();
    }
}

// Scissor coverage of a device pixel for blurred text, with a one-pixel soft edge.
float scissorCoverage(const Record& r, float px, float py)
{
    const float* m = r.scissorInverse;
    const float sx = px * m[0] + py * m[2] + m[4], sy = px * m[1] + py * m[3] + m[5];
    // The hypotenuse is how far the scissor coordinate moves per device pixel; its reciprocal
    // converts the distance past the edge into pixels. A pixel centre on the edge gets 0.5, half a
    // pixel inside 1, half a pixel outside 0.
    const float scaleX = std::hypot(m[0], m[2]) > 0 ? 1.0f / std::hypot(m[0], m[2]) : 1.0f;
    const float scaleY = std::hypot(m[1], m[3]) > 0 ? 1.0f / std::hypot(m[1], m[3]) : 1.0f;
    const float cx = std::clamp(0.5f - (std::fabs(sx) - r.scissorExtent[0]) * scaleX, 0.0f, 1.0f);
    const float cy = std::clamp(0.5f - (std::fabs(sy) - r.scissorExtent[1]) * scaleY, 0.0f, 1.0f);
    return cx * cy;
}

// Draws the rasterised shape into a coverage mask, blurs the mask and blends the paint through it,
// so the paint itself stays sharp. fillRasterizer must have run for this record.
void renderBlurred(NVGcontext* ctx, const Record& r, const Sampler& sampler)
{
    agg::rasterizer_scanline_aa<>& ras = ctx->rasterizer;
    if (!ras.rewind_scanlines())
        return;
    // The stack blur takes a whole radius of at most 254. A blur of 0.3 pixel rounds to 0 and is
    // raised to 1.
    const int radius = std::clamp(int(std::lround(r.blur)), 1, 254);
    // The blur spreads coverage beyond the shape, so the mask grows by the radius on all sides and
    // is then cut to the canvas. The bounds are inclusive, hence the + 1 in its width and height.
    const int x0 = std::max(0, ras.min_x() - radius), y0 = std::max(0, ras.min_y() - radius);
    const int x1 = std::min(ctx->width - 1, ras.max_x() + radius), y1 = std::min(ctx->height - 1, ras.max_y() + radius);
    if (x1 < x0 || y1 < y0)
        return;
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    // Has to start at zero, since the sweep below writes just the pixels the shape covers. The
    // vector keeps its capacity between records.
    ctx->blurMask.assign(size_t(w) * size_t(h), 0);
    agg::scanline_u8& sl = ctx->scanline;
    sl.reset(ras.min_x(), ras.max_x());
    while (ras.sweep_scanline(sl)) {
        const int y = sl.y();
        auto span = sl.begin();
        for (unsigned n = sl.num_spans(); n > 0; --n, ++span)
            for (int k = 0; k < span->len; ++k) {
                const int x = span->x + k;
                if (x >= x0 && x <= x1 && y >= y0 && y <= y1)
                    ctx->blurMask[size_t(y - y0) * size_t(w) + size_t(x - x0)] = span->covers[k];
            }
    }
    agg::rendering_buffer buffer(ctx->blurMask.data(), unsigned(w), unsigned(h), w);
    agg::pixfmt_gray8 mask(buffer);
    ctx->blur.blur(mask, unsigned(radius));
    for (int y = 0; y < h; ++y) {
        uint8_t* covers = ctx->blurMask.data() + size_t(y) * size_t(w);
        if (r.scissored)
            for (int x = 0; x < w; ++x)
                covers[x] = uint8_t(float(covers[x]) * scissorCoverage(r, float(x0 + x) + 0.5f, float(y0 + y) + 0.5f) + 0.5f);
        blend(ctx, r, sampler, y0 + y, x0, w, covers);
    }
}

// Draws one record onto the canvas. Outline and sampler are prepared first; then come either the
// blurred route or the coverage spans straight from AGG's scanlines.
void render(NVGcontext* ctx, const Record& r)
{
    if (r.contourCount == 0 || ctx->width <= 0 || ctx->height <= 0)
        return;
    fillRasterizer(ctx, r);
    const Sampler sampler = r.paint.kind == PaintKind::kImage ? makeSampler(ctx, r.paint) : Sampler{nullptr, 0, 0, 0, false, 0, 0};
    // The image may have been deleted since the shape was recorded; the shape then draws nothing.
    if (r.paint.kind == PaintKind::kImage && !sampler.image)
        return;
    if (r.blur > 0.0f) {
        renderBlurred(ctx, r, sampler);
        return;
    }
    agg::rasterizer_scanline_aa<>& ras = ctx->rasterizer;
    agg::scanline_u8& sl = ctx->scanline;
    // False when the outline produced no cells, for instance because it lies outside the canvas;
    // the extents used below mean nothing then.
    if (!ras.rewind_scanlines())
        return;
    sl.reset(ras.min_x(), ras.max_x());
    while (ras.sweep_scanline(sl)) {
        auto span = sl.begin();
        for (unsigned n = sl.num_spans(); n > 0; --n, ++span)
            blend(ctx, r, sampler, sl.y(), span->x, span->len, span->covers);
    }
}

// ---------------------------------------------------------------------------------------------
// Text.

TextVertical verticalOf(int align)
{
    // The first flag found wins if several are set, and none means the baseline.
    if (align & NVG_ALIGN_TOP)
        return TextVertical::kTop;
    if (align & NVG_ALIGN_MIDDLE)
        return TextVertical::kMiddle;
    if (align & NVG_ALIGN_BOTTOM)
        return TextVertical::kBottom;
    return TextVertical::kBaseline;
}

// Places a string with the current state's font, size and alignment; null means no string or no
// such font. A null end is replaced with the string's terminator through the reference, so the
// caller can go on to trace exactly the range that was measured.
VectorFont* placeText(NVGcontext* ctx, float x, float y, const char* string, const char*& end, TextPlacement& out)
{
    const State& s = state(ctx);
    if (!string)
        return nullptr;
    if (!end)
        end = string + std::strlen(string);
    VectorFont* font = ctx->fonts.font(s.fontId);
    if (!font)
        return nullptr;
    // Left, centre and right become 0, 0.5 and 1; centre wins when both flags are set.
    const float share = s.textAlign & NVG_ALIGN_CENTER ? 0.5f : s.textAlign & NVG_ALIGN_RIGHT ? 1.0f : 0.0f;
    out = placeText(*font, s.fontSize, x, y, share, verticalOf(s.textAlign), string, end);
    return font;
}

// ---------------------------------------------------------------------------------------------
// Presenting.

// Unchanged rows up to this many inside a band of changed ones stay in it: fewer, larger uploads.
constexpr int kChangedBandGap = 16;

uint32_t pixelWord(const uint8_t* row, int x)
{
    // memcpy reads the four bytes as one word without asking for alignment or breaking the
    // aliasing rules.
    uint32_t word;
    std::memcpy(&word, row + size_t(x) * 4, 4);
    return word;
}

// The areas' pixels copied to the presented canvas; the whole canvas when that has another size.
void rememberPresented(NVGcontext* ctx, const gl::CanvasArea* areas, int count)
{
    // The copy must match the canvas byte for byte in layout, so after a resize it is taken anew,
    // areas or not.
    if (ctx->presentedWidth != ctx->width || ctx->presentedHeight != ctx->height) {
        ctx->presented = ctx->pixels;
        ctx->presentedWidth = ctx->width;
        ctx->presentedHeight = ctx->height;
        return;
    }
    const size_t stride = size_t(ctx->width) * 4;
    for (int i = 0; i < count; ++i)
        for (int y = areas[i].y; y < areas[i].y + areas[i].height; ++y) {
            const size_t offset = size_t(y) * stride + size_t(areas[i].x) * 4;
            std::memcpy(ctx->presented.data() + offset, ctx->pixels.data() + offset, size_t(areas[i].width) * 4);
        }
}

// Replaces the frame's areas with the bands of them whose pixels differ from the presented
// canvas, each as narrow as its changed columns, and remembers those bands as presented.
void narrowToChangedAreas(NVGcontext* ctx)
{
    std::vector<gl::CanvasArea>& changed = ctx->changedAreas;
    changed.clear();
    const size_t stride = size_t(ctx->width) * 4;
    for (const gl::CanvasArea& area : ctx->presentAreas) {
        // top is the first row of the open band, or -1 when none is open. left and right are
        // columns within the area, right being one past the last changed one.
        int top = -1, left = 0, right = 0, lastChanged = -1;
        const auto endBand = [&] {
            if (top >= 0)
                changed.push_back({area.x + left, top, right - left, lastChanged + 1 - top});
            top = -1;
        };
        for (int y = area.y; y < area.y + area.height; ++y) {
            const uint8_t* now = ctx->pixels.data() + size_t(y) * stride + size_t(area.x) * 4;
            const uint8_t* before = ctx->presented.data() + size_t(y) * stride + size_t(area.x) * 4;
            if (std::memcmp(now, before, size_t(area.width) * 4) == 0) {
                // With row 10 the last changed one, unchanged rows 11 to 26 leave the band open
                // and an unchanged row 27 ends it. The band's height is counted to lastChanged, so
                // trailing unchanged rows are not uploaded.
                if (top >= 0 && y - lastChanged > kChangedBandGap)
                    endBand();
                continue;
            }
            int first = 0, end = area.width;
            // Neither search needs a bound: memcmp has found a difference in this row, so both
            // stop at a differing pixel at the latest.
            while (pixelWord(now, first) == pixelWord(before, first))
                ++first;
            while (pixelWord(now, end - 1) == pixelWord(before, end - 1))
                --end;
            if (top < 0) {
                top = y;
                left = first;
                right = end;
            } else {
                left = std::min(left, first);
                right = std::max(right, end);
            }
            lastChanged = y;
        }
        endBand();
    }
    // Done after all areas have been compared. Were it done band by band, an area overlapping an
    // earlier one would no longer find the difference.
    rememberPresented(ctx, changed.data(), int(changed.size()));
    ctx->presentAreas.swap(changed);
}

// The finished canvas to the current GL context. Where the surface keeps its last picture, only
// the pixels that differ from what it shows are uploaded and drawn.
void presentFrame(NVGcontext* ctx)
{
    const bool debug = (ctx->flags & NVG_DEBUG) != 0;
    const int stride = ctx->width * 4;
    const gl::CanvasArea whole{0, 0, ctx->width, ctx->height};
    // The whole canvas is both the default and what makes the remembered copy trustworthy for
    // comparing, provided the present succeeds.
    if (ctx->presentWhole) {
        rememberPresented(ctx, &whole, 1);
        ctx->presentedValid = gl::presentCanvas(ctx->present, ctx->pixels.data(), ctx->width, ctx->height, stride, debug);
        return;
    }
    // An empty list after nvgPresentAreas means that nothing on the canvas needs showing, so GL is
    // not touched.
    if (ctx->presentAreas.empty())
        return;
    const bool sameTexture = ctx->present.texture != 0 && ctx->present.width == ctx->width &&
                             ctx->present.height == ctx->height;
    // Narrowing is allowed only if the surface still shows the last picture and the remembered
    // copy is known to equal it: same texture size, same canvas size, and no failed present since
    // a whole one. Otherwise the areas are uploaded as given.
    if (ctx->presentKeptPicture && sameTexture && ctx->presentedValid && ctx->presentedWidth == ctx->width &&
        ctx->presentedHeight == ctx->height) {
        narrowToChangedAreas(ctx);
        if (ctx->presentAreas.empty())
            return;
    } else {
        rememberPresented(ctx, ctx->presentAreas.data(), int(ctx->presentAreas.size()));
    }
    // Whether this present brings the entire canvas across: a texture made anew, or a single area
    // equal to the canvas. A successful present of less leaves presentedValid as it was.
    const bool covered = !sameTexture || (ctx->presentAreas.size() == 1 && ctx->presentAreas[0].x == 0 &&
                                          ctx->presentAreas[0].y == 0 && ctx->presentAreas[0].width == ctx->width &&
                                          ctx->presentAreas[0].height == ctx->height);
    // A new texture takes the whole canvas.
    if (!gl::presentCanvasAreas(ctx->present, ctx->pixels.data(), ctx->width, ctx->height, stride,
                                ctx->presentAreas.data(), int(ctx->presentAreas.size()), ctx->presentKeptPicture, debug))
        ctx->presentedValid = false;
    else if (covered)
        ctx->presentedValid = true;
}

}  // namespace

// -------------------------------------------------------------------------------------------------

NVGcontext* nvgCreateGL2(int flags)
{
    return create(true, flags);
}

void nvgDeleteGL2(NVGcontext* ctx)
{
    if (!ctx)
        return;
    // The GL side is released first, while the context that holds its description still exists.
    gl::releaseCanvas(ctx->present);
    delete ctx;
}

NVGcontext* nvgCreateCPU(int flags)
{
    return create(false, flags);
}

void nvgDeleteCPU(NVGcontext* ctx)
{
    delete ctx;
}

// A view of the context's own pixels, premultiplied RGBA with a stride of width times 4. It stays
// valid until a nvgBeginFrame changes the size or the context is deleted, and shows finished
// shapes after nvgEndFrame.
NVGcanvas nvgCanvas(NVGcontext* ctx)
{
    return {ctx->pixels.data(), ctx->width, ctx->height, ctx->width * 4};
}

bool nvgIsGL2(NVGcontext* ctx)
{
    return ctx->gl2;
}

// Starts a frame with a single default state, so saves left open by the last frame do not carry
// over. A ratio of zero or less counts as 1.
void nvgBeginFrame(NVGcontext* ctx, float windowWidth, float windowHeight, float devicePixelRatio)
{
    ctx->stateCount = 0;
    nvgSave(ctx);
    nvgReset(ctx);
    ctx->pixelRatio = devicePixelRatio > 0.0f ? devicePixelRatio : 1.0f;
    // Rounded to whole pixels: a width of 333 at ratio 1.5 is 499.5 and becomes 500.
    const int width = std::clamp(int(std::lround(double(windowWidth) * ctx->pixelRatio)), 0, kMaxImageSide);
    const int height = std::clamp(int(std::lround(double(windowHeight) * ctx->pixelRatio)), 0, kMaxImageSide);
    if (width != ctx->width || height != ctx->height) {
        ctx->width = width;
        ctx->height = height;
        // Cleared to transparent on a change of size alone. At an unchanged size the old picture
        // remains beneath the new shapes.
        ctx->pixels.assign(size_t(width) * size_t(height) * 4, 0);
    }
    nvgCancelFrame(ctx);
}

// Drops the recorded shapes but leaves the canvas, the path and the state stack as they are. The
// vectors keep their memory for the next frame.
void nvgCancelFrame(NVGcontext* ctx)
{
    ctx->records.clear();
    ctx->framePoints.clear();
    ctx->frameContours.clear();
    ctx->sequence = 0;
}

void nvgEndFrame(NVGcontext* ctx)
{
    // Layers ascending, issue order within a layer.
    ctx->order.resize(ctx->records.size());
    for (size_t k = 0; k < ctx->order.size(); ++k)
        ctx->order[k] = uint32_t(k);
    // std::sort does not keep equal elements in order, so the sequence is compared explicitly; it
    // is unique in a frame and settles ties within a layer.
    std::sort(ctx->order.begin(), ctx->order.end(), [ctx](uint32_t a, uint32_t b) {
        const Record &ra = ctx->records[a], &rb = ctx->records[b];
        return ra.layer != rb.layer ? ra.layer < rb.layer : ra.sequence < rb.sequence;
    });
    for (uint32_t index : ctx->order)
        render(ctx, ctx->records[index]);
    // The shapes are in the canvas by now, so the recording can go before presenting, which reads
    // the pixels alone.
    nvgCancelFrame(ctx);
    if (ctx->gl2 && ctx->width > 0 && ctx->height > 0)
        presentFrame(ctx);
    ctx->presentWhole = true;
    ctx->presentAreas.clear();
}

// Limits the coming present to the given areas of the canvas, in canvas pixels. It belongs after
// nvgBeginFrame, because the areas are cut to the current canvas size, and before nvgEndFrame.
void nvgPresentAreas(NVGcontext* ctx, const NVGarea* areas, int count, bool keptPicture)
{
    ctx->presentWhole = false;
    ctx->presentKeptPicture = keptPicture;
    ctx->presentAreas.clear();
    for (int i = 0; i < count; ++i) {
        const int left = std::max(0, areas[i].x), top = std::max(0, areas[i].y);
        const int right = std::min(ctx->width, areas[i].x + areas[i].width);
        const int bottom = std::min(ctx->height, areas[i].y + areas[i].height);
        // Areas cut down to nothing are left out, which is why narrowToChangedAreas can take a
        // width of at least 1 for granted.
        if (right > left && bottom > top)
            ctx->presentAreas.push_back({left, top, right - left, bottom - top});
    }
}

NVGcolor nvgRGB(unsigned char r, unsigned char g, unsigned char b)
{
    return nvgRGBA(r, g, b, 255);
}

NVGcolor nvgRGBA(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

NVGcolor nvgRGBAf(float r, float g, float b, float a)
{
    return {r, g, b, a};
}

// Duplicates the top state. With an empty stack there is nothing to copy, and the caller must fill
// the new state, as create and nvgBeginFrame do through nvgReset.
void nvgSave(NVGcontext* ctx)
{
    if (ctx->stateCount >= kMaxStates)
        return;
    if (ctx->stateCount > 0)
        ctx->states[ctx->stateCount] = ctx->states[ctx->stateCount - 1];
    ++ctx->stateCount;
}

void nvgRestore(NVGcontext* ctx)
{
    if (ctx->stateCount <= 1)
        return;
    --ctx->stateCount;
}

void nvgReset(NVGcontext* ctx)
{
    State& s = state(ctx);
    // Zeroes the state as raw memory first, so the fields not named below, such as the scissor's
    // transform, are defined too.
    std::memset(&s, 0, sizeof s);
    setPaintColor(s.fill, nvgRGBA(255, 255, 255, 255));
    setPaintColor(s.stroke, nvgRGBA(0, 0, 0, 255));
    s.strokeWidth = 1.0f;
    s.miterLimit = 10.0f;
    s.lineCap = NVG_BUTT;
    s.lineJoin = NVG_MITER;
    s.alpha = 1.0f;
    identity(s.xform);
    s.scissor.extent[0] = -1.0f;
    s.scissor.extent[1] = -1.0f;
    s.fontSize = 16.0f;
    s.fontBlur = 0.0f;
    s.textAlign = NVG_ALIGN_LEFT | NVG_ALIGN_BASELINE;
    s.fontId = 0;
    s.additive = 0;
    s.layer = 0;
}

void nvgStrokeColor(NVGcontext* ctx, NVGcolor color)
{
    setPaintColor(state(ctx).stroke, color);
}

// Fixes the paint to the transform in force now: its own transform is extended by the current one,
// so a later nvgTranslate moves shapes but not this paint.
void nvgStrokePaint(NVGcontext* ctx, NVGpaint paint)
{
    State& s = state(ctx);
    s.stroke = paint;
    multiply(s.stroke.xform, s.xform);
}

void nvgFillColor(NVGcontext* ctx, NVGcolor color)
{
    setPaintColor(state(ctx).fill, color);
}

void nvgFillPaint(NVGcontext* ctx, NVGpaint paint)
{
    State& s = state(ctx);
    s.fill = paint;
    multiply(s.fill.xform, s.xform);
}

void nvgMiterLimit(NVGcontext* ctx, float limit)
{
    state(ctx).miterLimit = limit;
}

void nvgStrokeWidth(NVGcontext* ctx, float size)
{
    state(ctx).strokeWidth = size;
}

void nvgLineCap(NVGcontext* ctx, int cap)
{
    state(ctx).lineCap = cap;
}

void nvgLineJoin(NVGcontext* ctx, int join)
{
    state(ctx).lineJoin = join;
}

void nvgGlobalAlpha(NVGcontext* ctx, float alpha)
{
    state(ctx).alpha = alpha;
}

void nvgAdditive(NVGcontext* ctx, int additive)
{
    state(ctx).additive = additive != 0;
}

// Sets the layer for the shapes recorded from here on and returns the old one so that the caller
// can put it back. It is part of the state, so nvgRestore undoes it as well.
int nvgRenderLayer(NVGcontext* ctx, int layer)
{
    const int previous = state(ctx).layer;
    state(ctx).layer = layer;
    return previous;
}

void nvgResetTransform(NVGcontext* ctx)
{
    identity(state(ctx).xform);
}

// Goes before the existing transform, so the newest call acts on coordinates first. After nvgScale
// by 2, a translation by 10 takes x = 1 to 11 and then to 22.
void nvgTranslate(NVGcontext* ctx, float x, float y)
{
    const float t[6] = {1, 0, 0, 1, x, y};
    premultiply(state(ctx).xform, t);
}

void nvgRotate(NVGcontext* ctx, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const float t[6] = {c, s, -s, c, 0, 0};
    premultiply(state(ctx).xform, t);
}

void nvgScale(NVGcontext* ctx, float x, float y)
{
    const float t[6] = {x, 0, 0, y, 0, 0};
    premultiply(state(ctx).xform, t);
}

void nvgCurrentTransform(NVGcontext* ctx, float* xform)
{
    std::memcpy(xform, state(ctx).xform, sizeof(float) * 6);
}

// Replaces the scissor rather than intersecting it with the last one. It is stored as centre and
// half sizes under the transform of this moment: x = 10 and w = 20 give centre 20 and extent 10.
// Negative sizes become 0.
void nvgScissor(NVGcontext* ctx, float x, float y, float w, float h)
{
    State& s = state(ctx);
    w = std::max(0.0f, w);
    h = std::max(0.0f, h);
    identity(s.scissor.xform);
    s.scissor.xform[4] = x + w * 0.5f;
    s.scissor.xform[5] = y + h * 0.5f;
    multiply(s.scissor.xform, s.xform);
    s.scissor.extent[0] = w * 0.5f;
    s.scissor.extent[1] = h * 0.5f;
}

void nvgResetScissor(NVGcontext* ctx)
{
    State& s = state(ctx);
    std::memset(s.scissor.xform, 0, sizeof s.scissor.xform);
    s.scissor.extent[0] = -1.0f;
    s.scissor.extent[1] = -1.0f;
}

// The one call that empties the path: filling or stroking leaves it in place, so the same path can
// be filled and then stroked.
void nvgBeginPath(NVGcontext* ctx)
{
    ctx->pathPoints.clear();
    ctx->pathContours.clear();
}

void nvgMoveTo(NVGcontext* ctx, float x, float y)
{
    moveToDevice(ctx, apply(state(ctx).xform, x, y));
}

void nvgLineTo(NVGcontext* ctx, float x, float y)
{
    lineToDevice(ctx, apply(state(ctx).xform, x, y));
}

void nvgClosePath(NVGcontext* ctx)
{
    if (ctx->pathContours.empty())
        return;
    PathContour& contour = ctx->pathContours.back();
    // A last point back on the first (the end of a full circle) would leave a closing edge of
    // no length, whose direction the stroker would join by.
    if (contour.count > 2) {
        const Vec2 first = ctx->pathPoints[contour.first];
        const Vec2 last = ctx->pathPoints[contour.first + contour.count - 1];
        // The guard above leaves at least two points. The dropped point is the last in pathPoints,
        // so popping it keeps the contour's range and the vector in step.
        if (std::fabs(last.x - first.x) < 1e-3f && std::fabs(last.y - first.y) < 1e-3f) {
            --contour.count;
            ctx->pathPoints.pop_back();
        }
    }
    contour.closed = true;
}

// Brings the sweep into the asked direction: clockwise ends up not negative, the other way not
// positive. From 3π/2 to π/2 clockwise the difference is -π and becomes π; a difference of 2π or
// more either way becomes one full turn.
void nvgArc(NVGcontext* ctx, float cx, float cy, float r, float a0, float a1, int dir)
{
    float da = a1 - a0;
    if (dir == NVG_CW) {
        if (std::fabs(da) >= kPi * 2)
            da = kPi * 2;
        else
            while (da < 0.0f)
                da += kPi * 2;
    } else {
        if (std::fabs(da) >= kPi * 2)
            da = -kPi * 2;
        else
            while (da > 0.0f)
                da -= kPi * 2;
    }
    // An arc after an open contour is joined to it by a line; on an empty path, or after a close,
    // it starts a contour of its own.
    const bool open = !ctx->pathContours.empty() && !ctx->pathContours.back().closed;
    ellipticArc(ctx, cx, cy, r, r, a0, da, open);
}

void nvgRect(NVGcontext* ctx, float x, float y, float w, float h)
{
    nvgMoveTo(ctx, x, y);
    nvgLineTo(ctx, x, y + h);
    nvgLineTo(ctx, x + w, y + h);
    nvgLineTo(ctx, x + w, y);
    nvgClosePath(ctx);
}

// A single radius is the varying form with four equal ones, so the clamping and corner order are
// shared.
void nvgRoundedRect(NVGcontext* ctx, float x, float y, float w, float h, float r)
{
    nvgRoundedRectVarying(ctx, x, y, w, h, r, r, r, r);
}

void nvgRoundedRectVarying(NVGcontext* ctx, float x, float y, float w, float h, float radTopLeft, float radTopRight,
                           float radBottomRight, float radBottomLeft)
{
    // Corners under a tenth of a unit are drawn square, which saves the arcs.
    if (radTopLeft < 0.1f && radTopRight < 0.1f && radBottomRight < 0.1f && radBottomLeft < 0.1f) {
        nvgRect(ctx, x, y, w, h);
        return;
    }
    const float halfw = std::fabs(w) * 0.5f, halfh = std::fabs(h) * 0.5f;
    const float signW = w < 0 ? -1.0f : 1.0f, signH = h < 0 ? -1.0f : 1.0f;
    // Radii are limited per axis to half the side, so opposite corners cannot overlap: radius 8 on
    // a 10 by 40 rectangle gives a corner 5 wide and 8 high. The sign keeps the corners inside
    // when a size is negative.
    const auto rx = [&](float r) { return std::min(std::max(r, 0.0f), halfw) * signW; };
    const auto ry = [&](float r) { return std::min(std::max(r, 0.0f), halfh) * signH; };
    const float rxBL = rx(radBottomLeft), ryBL = ry(radBottomLeft);
    const float rxBR = rx(radBottomRight), ryBR = ry(radBottomRight);
    const float rxTR = rx(radTopRight), ryTR = ry(radTopRight);
    const float rxTL = rx(radTopLeft), ryTL = ry(radTopLeft);
    const float half = kPi * 0.5f;
    // Starts on the left edge below the top-left corner and runs bottom-left, bottom-right,
    // top-right, top-left. The straight sides arise from each arc's first point being joined by a
    // line, and the final arc returns to this start, which nvgClosePath then removes.
    nvgMoveTo(ctx, x, y + ryTL);
    ellipticArc(ctx, x + rxBL, y + h - ryBL, rxBL, ryBL, kPi, -half, true);
    ellipticArc(ctx, x + w - rxBR, y + h - ryBR, rxBR, ryBR, half, -half, true);
    ellipticArc(ctx, x + w - rxTR, y + ryTR, rxTR, ryTR, 0.0f, -half, true);
    ellipticArc(ctx, x + rxTL, y + ryTL, rxTL, ryTL, -half, -half, true);
    nvgClosePath(ctx);
}

void nvgEllipse(NVGcontext* ctx, float cx, float cy, float rx, float ry)
{
    // Starts its own contour even after an open one, unlike nvgArc.
    ellipticArc(ctx, cx, cy, rx, ry, 0.0f, kPi * 2, false);
    nvgClosePath(ctx);
}

void nvgCircle(NVGcontext* ctx, float cx, float cy, float r)
{
    nvgEllipse(ctx, cx, cy, r, r);
}

void nvgFill(NVGcontext* ctx)
{
    // The paint is captured now, while r stays valid since no other record is added in this
    // function.
    Record& r = beginRecord(ctx, state(ctx).fill, 1.0f);
    // Every sub-path is solid: all are turned one way, so the non-zero rule unites them.
    for (const PathContour& c : ctx->pathContours) {
        const Vec2* points = ctx->pathPoints.data() + c.first;
        // The sign of the area decides the turn. nvgRect, for one, winds negatively for positive
        // sizes and no transform, and is reversed here. Overlapping sub-paths therefore join and
        // cannot cut holes in one another.
        addContour(ctx, r, points, c.count, signedArea(points, c.count) < 0.0f);
    }
    if (r.contourCount == 0)
        ctx->records.pop_back();
}

// Replaces the outline by the polygons AGG's stroker makes around it and records those as a fill
// with the stroke paint. Sub-paths of fewer than two points draw nothing.
void nvgStroke(NVGcontext* ctx)
{
    const State& s = state(ctx);
    // Stroke width in device pixels, limited to 200.
    float width = std::clamp(s.strokeWidth * averageScale(s.xform) * ctx->pixelRatio, 0.0f, 200.0f);
    float alphaScale = 1.0f;
    if (width < 1.0f) {
        // Thinner than a pixel: a pixel wide, fainter by the square of the width.
        const float a = std::clamp(width, 0.0f, 1.0f);
        // A width of 0.5 is drawn one pixel wide at a quarter of the opacity.
        alphaScale = a * a;
        width = 1.0f;
    }
    Record& r = beginRecord(ctx, s.stroke, alphaScale);
    agg::conv_stroke<ContourSource>& stroker = ctx->stroker;
    stroker.width(width);
    stroker.miter_limit(s.miterLimit);
    stroker.line_join(s.lineJoin == NVG_ROUND ? agg::round_join
                      : s.lineJoin == NVG_BEVEL ? agg::bevel_join
                                                : agg::miter_join);
    stroker.line_cap(s.lineCap == NVG_ROUND ? agg::round_cap : s.lineCap == NVG_SQUARE ? agg::square_cap : agg::butt_cap);
    // Round joins and caps flattened to about 1/128 pixel.
    stroker.approximation_scale(16.0);
    for (const PathContour& c : ctx->pathContours) {
        if (c.count < 2)
            continue;
        // The stroker reads through strokeSource, so the source is pointed at the sub-path before
        // rewinding; rewinding restarts the outline from its first vertex.
        ctx->strokeSource.attach(ctx->pathPoints.data() + c.first, c.count, c.closed);
        stroker.rewind(0);
        double x, y;
        unsigned cmd;
        uint32_t first = uint32_t(ctx->framePoints.size());
        const auto finish = [&] { endContour(ctx, r, first); };
        while (!agg::is_stop(cmd = stroker.vertex(&x, &y))) {
            // A closed sub-path comes out as two polygons, the outer and inner sides with opposite
            // winding, which the non-zero rule turns into a ring. They are stored as they come;
            // turning them one way, as nvgFill does, would fill the middle.
            if (agg::is_move_to(cmd)) {
                finish();
                first = uint32_t(ctx->framePoints.size());
                ctx->framePoints.push_back({float(x), float(y)});
            } else if (agg::is_vertex(cmd)) {
                ctx->framePoints.push_back({float(x), float(y)});
            } else if (agg::is_end_poly(cmd)) {
                finish();
                first = uint32_t(ctx->framePoints.size());
            }
        }
        // Ends a polygon that the stroker left open at its stop; when an end_poly has already
        // closed it, there are no points since first and nothing happens.
        finish();
    }
    if (r.contourCount == 0)
        ctx->records.pop_back();
}

// Expresses a linear blend as one edge of a huge box so that the gradient code has a single shape
// to evaluate. The box's y axis runs along the gradient, and its far edge lies midway between the
// two points.
NVGpaint nvgLinearGradient(NVGcontext*, float sx, float sy, float ex, float ey, NVGcolor icol, NVGcolor ocol)
{
    NVGpaint p;
    std::memset(&p, 0, sizeof p);
    const float large = 1e5f;
    float dx = ex - sx, dy = ey - sy;
    const float d = std::sqrt(dx * dx + dy * dy);
    // Two points that coincide have no direction, so straight down is used instead of dividing by
    // zero.
    if (d > 0.0001f) {
        dx /= d;
        dy /= d;
    } else {
        dx = 0;
        dy = 1;
    }
    p.xform[0] = dy, p.xform[1] = -dx, p.xform[2] = dx, p.xform[3] = dy;
    // For a gradient from y = 0 to y = 100 the centre is at -100000, the half height 100050 and
    // the feather 100: at y = 0 the distance is -50 and gives icol, at y = 100 it is 50 and gives
    // ocol.
    p.xform[4] = sx - dx * large, p.xform[5] = sy - dy * large;
    p.extent[0] = large, p.extent[1] = large + d * 0.5f;
    p.radius = 0.0f;
    p.feather = std::max(1.0f, d);
    p.innerColor = icol, p.outerColor = ocol;
    return p;
}

NVGpaint nvgBoxGradient(NVGcontext*, float x, float y, float w, float h, float r, float f, NVGcolor icol, NVGcolor ocol)
{
    NVGpaint p;
    std::memset(&p, 0, sizeof p);
    identity(p.xform);
    p.xform[4] = x + w * 0.5f, p.xform[5] = y + h * 0.5f;
    p.extent[0] = w * 0.5f, p.extent[1] = h * 0.5f;
    p.radius = r;
    // The feather divides in blendSpans, so it is kept at 1 or more; a sharper request still
    // blends over one unit.
    p.feather = std::max(1.0f, f);
    p.innerColor = icol, p.outerColor = ocol;
    return p;
}

NVGpaint nvgRadialGradient(NVGcontext*, float cx, float cy, float inr, float outr, NVGcolor icol, NVGcolor ocol)
{
    NVGpaint p;
    std::memset(&p, 0, sizeof p);
    // A box whose half sizes equal its corner radius is a circle. For radii 10 and 30 the circle
    // has radius 20 and the feather is 20, so the blend starts at distance 10 and ends at 30.
    const float r = (inr + outr) * 0.5f, f = outr - inr;
    identity(p.xform);
    p.xform[4] = cx, p.xform[5] = cy;
    p.extent[0] = r, p.extent[1] = r;
    p.radius = r;
    p.feather = std::max(1.0f, f);
    p.innerColor = icol, p.outerColor = ocol;
    return p;
}

// Lays the image with its corner at ox, oy, turned by the angle in radians, ex by ey being the
// size of one copy. Alpha travels in the white tint, which fades the texels when they are blended.
NVGpaint nvgImagePattern(NVGcontext*, float ox, float oy, float ex, float ey, float angle, int image, float alpha)
{
    NVGpaint p;
    std::memset(&p, 0, sizeof p);
    const float c = std::cos(angle), s = std::sin(angle);
    p.xform[0] = c, p.xform[1] = s, p.xform[2] = -s, p.xform[3] = c;
    p.xform[4] = ox, p.xform[5] = oy;
    p.extent[0] = ex, p.extent[1] = ey;
    p.image = image;
    p.innerColor = p.outerColor = nvgRGBAf(1, 1, 1, alpha);
    return p;
}

namespace {

// Copies the bytes in (premultiplying when they are not) and rebuilds the reductions.
void fillImage(Image& image, const unsigned char* data)
{
    // Level 0 was sized when the image was created, so data must hold width times height times 4
    // bytes; null fills the image with transparent black.
    std::vector<uint8_t>& base = image.levels[0];
    if (data)
        std::memcpy(base.data(), data, base.size());
    else
        std::fill(base.begin(), base.end(), uint8_t(0));
    // Comes before the reductions: averaging straight colours would let the hidden colour of
    // transparent texels bleed into visible ones. The 127 rounds the division: 200 at alpha 128
    // gives 25727 / 255 = 100.
    if (!(image.flags & NVG_IMAGE_PREMULTIPLIED))
        for (size_t k = 0; k < base.size(); k += 4)
            for (int c = 0; c < 3; ++c)
                base[k + size_t(c)] = uint8_t((unsigned(base[k + size_t(c)]) * base[k + 3] + 127) / 255);
    // Goes upwards, since each level is made from the one before it.
    for (size_t level = 1; level < image.levels.size(); ++level) {
        const std::vector<uint8_t>& src = image.levels[level - 1];
        const int sw = image.levelWidth[level - 1], sh = image.levelHeight[level - 1];
        const int w = image.levelWidth[level], h = image.levelHeight[level];
        uint8_t* out = image.levels[level].data();
        // Each level pixel is the mean of its 2x2 block above, the last row or column repeated.
        for (int y = 0; y < h; ++y) {
            const uint8_t* upper = src.data() + size_t(std::min(2 * y, sh - 1)) * size_t(sw) * 4;
            const uint8_t* lower = src.data() + size_t(std::min(2 * y + 1, sh - 1)) * size_t(sw) * 4;
            for (int x = 0; x < w; ++x, out += 4) {
                const size_t left = size_t(std::min(2 * x, sw - 1)) * 4;
                const size_t right = size_t(std::min(2 * x + 1, sw - 1)) * 4;
                for (size_t c = 0; c < 4; ++c) {
                    const unsigned sum = upper[left + c] + upper[right + c] + lower[left + c] + lower[right + c];
                    out[c] = uint8_t((sum + 2) / 4);
                }
            }
        }
    }
}

// Handles are positions plus one, which leaves 0 free to mean no image. Deleted and out-of-range
// handles give null.
Image* imageOf(NVGcontext* ctx, int handle)
{
    if (handle <= 0 || size_t(handle) > ctx->images.size() || !ctx->images[size_t(handle - 1)].alive)
        return nullptr;
    return &ctx->images[size_t(handle - 1)];
}

}  // namespace

// Returns the new image's handle, or 0 when a side is out of range or memory runs out.
int nvgCreateImageRGBA(NVGcontext* ctx, int w, int h, int imageFlags, const unsigned char* data)
{
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide)
        return 0;
    try {
        Image image;
        image.alive = true;
        image.width = w, image.height = h, image.flags = imageFlags;
        int lw = w, lh = h;
        // Halves down to 1 by 1 when reductions are wanted, a side of 1 staying at 1: 8 by 2 gives
        // 4 by 1, 2 by 1 and 1 by 1. Without the flag the loop stops after the full size.
        for (;;) {
            image.levelWidth.push_back(lw);
            image.levelHeight.push_back(lh);
            image.levels.emplace_back(size_t(lw) * size_t(lh) * 4);
            if (!(imageFlags & NVG_IMAGE_GENERATE_MIPMAPS) || (lw == 1 && lh == 1))
                break;
            lw = std::max(1, lw / 2), lh = std::max(1, lh / 2);
        }
        fillImage(image, data);
        // Adding an image may move the others in memory, which is why the rest of the code holds
        // handles and fetches pointers at the time of use.
        ctx->images.push_back(std::move(image));
        return int(ctx->images.size());
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// Replaces the texels at the same size and with the same flags, and rebuilds the reductions; an
// unknown handle is ignored.
void nvgUpdateImage(NVGcontext* ctx, int image, const unsigned char* data)
{
    if (Image* found = imageOf(ctx, image))
        fillImage(*found, data);
}

void nvgImageSize(NVGcontext* ctx, int image, int* w, int* h)
{
    const Image* found = imageOf(ctx, image);
    if (w)
        *w = found ? found->width : 0;
    if (h)
        *h = found ? found->height : 0;
}

void nvgDeleteImage(NVGcontext* ctx, int image)
{
    if (Image* found = imageOf(ctx, image))
        *found = Image();
}

int nvgCreateFontMem(NVGcontext* ctx, const char* name, unsigned char* data, int ndata, int freeData)
{
    return ctx->fonts.add(name, data, ndata, freeData != 0);
}

int nvgFindFont(NVGcontext* ctx, const char* name)
{
    return ctx->fonts.find(name);
}

void nvgDeleteFont(NVGcontext* ctx, int font)
{
    ctx->fonts.remove(font);
}

void nvgFontFace(NVGcontext* ctx, const char* font)
{
    state(ctx).fontId = ctx->fonts.find(font);
}

void nvgFontFaceId(NVGcontext* ctx, int font)
{
    state(ctx).fontId = font;
}

void nvgFontSize(NVGcontext* ctx, float size)
{
    state(ctx).fontSize = size;
}

void nvgFontBlur(NVGcontext* ctx, float blur)
{
    state(ctx).fontBlur = blur;
}

void nvgTextAlign(NVGcontext* ctx, int align)
{
    state(ctx).textAlign = align;
}

// Records a string as filled glyph outlines and returns the x at which following text continues,
// in the caller's units. Without a font or string the result is x itself.
float nvgText(NVGcontext* ctx, float x, float y, const char* string, const char* end)
{
    TextPlacement placement;
    VectorFont* font = placeText(ctx, x, y, string, end, placement);
    if (!font)
        return x;
    const State& s = state(ctx);
    Record& r = beginRecord(ctx, s.fill, 1.0f);
    // The blur is given in user units and turned into device pixels here, since renderBlurred
    // works on the pixel mask.
    r.blur = s.fontBlur * averageScale(s.xform) * ctx->pixelRatio;
    float device[6];
    std::memcpy(device, s.xform, sizeof device);
    const float ratio[6] = {ctx->pixelRatio, 0, 0, ctx->pixelRatio, 0, 0};
    multiply(device, ratio);
    uint32_t first = uint32_t(ctx->framePoints.size());
    // The three callbacks transform a point, store a point and end a contour. Points go straight
    // into the frame, so first has to move on after each contour, kept or dropped.
    traceText(
        *font, placement, string, end, [&](float lx, float ly) { return apply(device, lx, ly); },
        [&](Vec2 p) { ctx->framePoints.push_back(p); },
        [&] {
            endContour(ctx, r, first);
            first = uint32_t(ctx->framePoints.size());
        });
    // A string of blanks has no outline and leaves no record, yet its advance is still returned.
    if (r.contourCount == 0)
        ctx->records.pop_back();
    return placement.startX + placement.advance;
}

// Measures without drawing and returns the advance, 0 when there is no font or string; bounds may
// be null and otherwise receives left, top, right, bottom.
float nvgTextBounds(NVGcontext* ctx, float x, float y, const char* string, const char* end, float* bounds)
{
    TextPlacement placement;
    VectorFont* font = placeText(ctx, x, y, string, end, placement);
    if (!font) {
        if (bounds)
            bounds[0] = bounds[2] = x, bounds[1] = bounds[3] = y;
        return 0.0f;
    }
    if (bounds) {
        const float height = font->ascender() - font->descender();
        bounds[0] = placement.startX;
        bounds[2] = placement.startX + placement.advance;
        // The vertical extent comes from the font's metrics, not from the glyphs present, so it is
        // equal for all strings at one size. Ascender 0.8 and descender -0.2 at size 20 reach 16
        // above the baseline and 4 below it.
        bounds[1] = placement.baseY - font->ascender() / height * state(ctx).fontSize;
        bounds[3] = placement.baseY - font->descender() / height * state(ctx).fontSize;
    }
    return placement.advance;
}

}  // namespace nvg
