#pragma once

// The vector drawing calls the GUI framework makes, under their usual names, drawn on the CPU:
// each frame is recorded, sorted by render layer and rasterised into a premultiplied RGBA canvas.
// Nothing here is exported from the module.

#include <cstdint>

namespace nvg {

struct NVGcontext;

struct NVGcolor {
    float r, g, b, a;
};

// Gradients are a rounded box in paint space (extent, radius, feather) blended from the inner to
// the outer colour; an image pattern maps the image onto the extent.
struct NVGpaint {
    float xform[6];
    float extent[2];
    float radius;
    float feather;
    NVGcolor innerColor;
    NVGcolor outerColor;
    int image;
};

enum NVGwinding { NVG_CCW = 1, NVG_CW = 2 };

enum NVGlineCap { NVG_BUTT, NVG_ROUND, NVG_SQUARE, NVG_BEVEL, NVG_MITER };

enum NVGalign {
    NVG_ALIGN_LEFT = 1 << 0,
    NVG_ALIGN_CENTER = 1 << 1,
    NVG_ALIGN_RIGHT = 1 << 2,
    NVG_ALIGN_TOP = 1 << 3,
    NVG_ALIGN_MIDDLE = 1 << 4,
    NVG_ALIGN_BOTTOM = 1 << 5,
    NVG_ALIGN_BASELINE = 1 << 6,
};

enum NVGimageFlags {
    NVG_IMAGE_GENERATE_MIPMAPS = 1 << 0,
    NVG_IMAGE_REPEATX = 1 << 1,
    NVG_IMAGE_REPEATY = 1 << 2,
    NVG_IMAGE_FLIPY = 1 << 3,
    NVG_IMAGE_PREMULTIPLIED = 1 << 4,
    NVG_IMAGE_NEAREST = 1 << 5,
};

enum NVGcreateFlags { NVG_ANTIALIAS = 1 << 0, NVG_STENCIL_STROKES = 1 << 1, NVG_DEBUG = 1 << 2 };

// The canvas of the last finished frame: premultiplied R, G, B, A, top row first.
struct NVGcanvas {
    const uint8_t* pixels;
    int width;
    int height;
    int stride;
};

// Contexts; both return null when out of memory. The GL2-style one draws exactly as the CPU one
// and then, when an OpenGL context is current at the frame's end, shows the canvas on it (one
// texture, nearest, one quad, blending off; with NVG_DEBUG every OpenGL error after these steps
// goes to the error log). A GL2 context stays with the OpenGL context of its first shown frame
// and is deleted best while that is current, which frees its texture.
NVGcontext* nvgCreateGL2(int flags);
void nvgDeleteGL2(NVGcontext* ctx);
NVGcontext* nvgCreateCPU(int flags);
void nvgDeleteCPU(NVGcontext* ctx);
NVGcanvas nvgCanvas(NVGcontext* ctx);
bool nvgIsGL2(NVGcontext* ctx);

// Frames. A frame resets the state stack; the canvas keeps the previous frame's pixels unless
// its size changes (then it starts transparent).
void nvgBeginFrame(NVGcontext* ctx, float windowWidth, float windowHeight, float devicePixelRatio);
// A canvas area in pixels, top row first.
struct NVGarea {
    int x, y, width, height;
};
// For a GL2 context's frame: the canvas areas it changes. Only they are uploaded at its end,
// and with keptPicture (the OpenGL surface keeps the last picture outside them) only they are
// drawn; no areas: nothing is shown. Without the call the whole canvas goes. For one frame.
void nvgPresentAreas(NVGcontext* ctx, const NVGarea* areas, int count, bool keptPicture);
void nvgCancelFrame(NVGcontext* ctx);
void nvgEndFrame(NVGcontext* ctx);

// Colours.
NVGcolor nvgRGB(unsigned char r, unsigned char g, unsigned char b);
NVGcolor nvgRGBA(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
NVGcolor nvgRGBAf(float r, float g, float b, float a);

// State.
void nvgSave(NVGcontext* ctx);
void nvgRestore(NVGcontext* ctx);
void nvgReset(NVGcontext* ctx);
void nvgStrokeColor(NVGcontext* ctx, NVGcolor color);
void nvgStrokePaint(NVGcontext* ctx, NVGpaint paint);
void nvgFillColor(NVGcontext* ctx, NVGcolor color);
void nvgFillPaint(NVGcontext* ctx, NVGpaint paint);
void nvgMiterLimit(NVGcontext* ctx, float limit);
void nvgStrokeWidth(NVGcontext* ctx, float size);
void nvgLineCap(NVGcontext* ctx, int cap);
void nvgLineJoin(NVGcontext* ctx, int join);
void nvgGlobalAlpha(NVGcontext* ctx, float alpha);
// Additions: additive drawing (the premultiplied colour added, clamped) and the render layer;
// both are kept with the state. The layer setter returns the previous layer.
void nvgAdditive(NVGcontext* ctx, int additive);
int nvgRenderLayer(NVGcontext* ctx, int layer);

// Transforms, applied to what is issued after them.
void nvgResetTransform(NVGcontext* ctx);
void nvgTranslate(NVGcontext* ctx, float x, float y);
void nvgRotate(NVGcontext* ctx, float angle);
void nvgScale(NVGcontext* ctx, float x, float y);
void nvgCurrentTransform(NVGcontext* ctx, float* xform);

// Scissor: a rectangle in the current transform; reset means no clipping.
void nvgScissor(NVGcontext* ctx, float x, float y, float w, float h);
void nvgResetScissor(NVGcontext* ctx);

// Paths. Curves are flattened within a quarter pixel.
void nvgBeginPath(NVGcontext* ctx);
void nvgMoveTo(NVGcontext* ctx, float x, float y);
void nvgLineTo(NVGcontext* ctx, float x, float y);
void nvgClosePath(NVGcontext* ctx);
// Angles in radians; NVG_CW turns a negative sweep into 2 pi plus the sweep, and a sweep of
// 2 pi or more is a full circle.
void nvgArc(NVGcontext* ctx, float cx, float cy, float r, float a0, float a1, int dir);
void nvgRect(NVGcontext* ctx, float x, float y, float w, float h);
void nvgRoundedRect(NVGcontext* ctx, float x, float y, float w, float h, float r);
void nvgRoundedRectVarying(NVGcontext* ctx, float x, float y, float w, float h, float radTopLeft,
                           float radTopRight, float radBottomRight, float radBottomLeft);
void nvgEllipse(NVGcontext* ctx, float cx, float cy, float rx, float ry);
void nvgCircle(NVGcontext* ctx, float cx, float cy, float r);
// Non-zero fill of every sub-path, all taken as solid.
void nvgFill(NVGcontext* ctx);
void nvgStroke(NVGcontext* ctx);

// Paints, in the current transform when they are made the fill or stroke.
NVGpaint nvgLinearGradient(NVGcontext* ctx, float sx, float sy, float ex, float ey, NVGcolor icol, NVGcolor ocol);
NVGpaint nvgBoxGradient(NVGcontext* ctx, float x, float y, float w, float h, float r, float f, NVGcolor icol,
                        NVGcolor ocol);
NVGpaint nvgRadialGradient(NVGcontext* ctx, float cx, float cy, float inr, float outr, NVGcolor icol, NVGcolor ocol);
NVGpaint nvgImagePattern(NVGcontext* ctx, float ox, float oy, float ex, float ey, float angle, int image, float alpha);

// Images of RGBA bytes (premultiplied when the flags say so). 0 on failure or for a side above
// 16384.
int nvgCreateImageRGBA(NVGcontext* ctx, int w, int h, int imageFlags, const unsigned char* data);
void nvgUpdateImage(NVGcontext* ctx, int image, const unsigned char* data);
void nvgImageSize(NVGcontext* ctx, int image, int* w, int* h);
void nvgDeleteImage(NVGcontext* ctx, int image);

// Fonts: -1 when the data is no font. With freeData set the context frees the data with free()
// when it is deleted; on failure the data stays the caller's.
int nvgCreateFontMem(NVGcontext* ctx, const char* name, unsigned char* data, int ndata, int freeData);
int nvgFindFont(NVGcontext* ctx, const char* name);
// The font goes (its data freed when the context was to free it); text set in it draws nothing
// until another face is chosen.
void nvgDeleteFont(NVGcontext* ctx, int font);
void nvgFontFace(NVGcontext* ctx, const char* font);
void nvgFontFaceId(NVGcontext* ctx, int font);
// The size is the height from descender to ascender in pixels.
void nvgFontSize(NVGcontext* ctx, float size);
void nvgFontBlur(NVGcontext* ctx, float blur);
void nvgTextAlign(NVGcontext* ctx, int align);
// Draws UTF-8 text in the fill paint; returns the x where the text ends.
float nvgText(NVGcontext* ctx, float x, float y, const char* string, const char* end);
// The advance width; bounds (optional) receives xmin, ymin, xmax, ymax of the aligned line.
float nvgTextBounds(NVGcontext* ctx, float x, float y, const char* string, const char* end, float* bounds);

}  // namespace nvg
