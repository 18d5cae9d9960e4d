#pragma once

// The software renderer of the framework: anti-aliased shapes, gradients, text, images and blurs
// with AGG and FreeType over a buffer of R, G, B, A pixels.

#include <agg_rendering_buffer.h>

#include <cstdint>
#include <memory>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CRect.h"

namespace Merra {

// Draws into whatever pixels it is attached to. Solid colours are premultiplied by their alpha
// and blended over the pixels at their coverage, d + s - d x sa, every product rounded to the
// nearest level as the vector canvas rounds it; an opaque colour at full coverage writes the
// colour. Images blend as premultiplied sources. Lines have round ends and joins; lines thinner
// than a pixel are a pixel wide and fainter by the square of their width. The master alpha scales colours, gradients, cleared colours, pixels
// and image blends when they are set or blended. One thread at a time.
class CAggRenderer {
public:
    enum BlendMode : int32_t {
        kBlendAdd = 12,    // the source, premultiplied, added to the destination and clamped
        kBlendAlpha = 28,  // normal alpha blending
    };
    enum DrawPathFlag : int32_t { kFillOnly, kStrokeOnly, kFillAndStroke };
    enum TextAlignment : int32_t { kAlignLeft, kAlignRight, kAlignCenter, kAlignTop, kAlignBottom, kAlignBaseline };
    // Hinting of glyphs. Off: the outlines as designed, at fractional places, flattened and
    // filled as the vector canvas fills them, so that both draw contexts draw the same text.
    // The others: FreeType's hinted glyph bitmaps on whole pixels.
    enum TextHinting : int32_t { kHintingFont = 0, kHintingAuto = 1, kHintingOff = 2 };
    // Glyph rendering options: grey anti-aliasing, light anti-aliasing (light hinting; without
    // hinting the same as grey), monochrome.
    enum GlyphRendering : int32_t { kGlyphGrey = 1, kGlyphLight = 2, kGlyphMono = 3 };
    // How the scaled image operation samples its source.
    enum ImageFilter : int32_t { kImageFilterNone = 0, kImageFilterBilinear = 1 };
    // Whether it averages the source over each destination pixel: never, always, or only when
    // the image is made smaller.
    enum ImageResample : int32_t { kResampleNever = 0, kResampleAlways = 1, kResampleOnZoomOut = 2 };
    // 256 entries, c1 below s, c2 from e on, a linear blend between.
    using GradientTable = CColor[256];

    // Premultiplied R, G, B, A pixels from the start of their memory; a negative stride puts
    // row 0 last in memory.
    struct Image {
        const uint8_t* pixels = nullptr;
        int32_t width = 0;
        int32_t height = 0;
        int32_t stride = 0;
    };

    // The fill and outline settings, to put back after a temporary change.
    struct PaintState;

    CAggRenderer();
    ~CAggRenderer();
    CAggRenderer(const CAggRenderer&) = delete;
    CAggRenderer& operator=(const CAggRenderer&) = delete;

    // Pixels from the start of their memory; a negative stride puts row 0 last in memory. Clip
    // box to the whole buffer, master alpha 1.
    void attach(uint8_t* pixels, uint32_t width, uint32_t height, int32_t stride);
    agg::rendering_buffer& renderingBuffer() { return buffer_; }
    uint32_t width() const { return buffer_.width(); }
    uint32_t height() const { return buffer_.height(); }
    // The pixel's four bytes; null outside the buffer.
    const uint8_t* pixel(int32_t x, int32_t y) const;

    // Inclusive: the right and bottom pixels are inside. Limited to the buffer; an inverted box
    // clips everything.
    void clipBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    CRect getClipBox() const;
    // Everything drawn afterwards cut at the rectangle's edges (right and bottom outside): shapes
    // and unhinted text geometrically, so a pixel the edge crosses keeps the covered part; hinted
    // glyphs and images by whole pixels. An empty rectangle clips everything.
    void clipRect(const CRect& clip);
    // Every pixel, clip box ignored.
    void clearAll(const CColor& colour);

    void setLineColor(const CColor& colour);
    void setFillColor(const CColor& colour);  // ends a fill gradient
    CColor getLineColor() const { return lineColour_; }
    CColor getFillColor() const { return fillColour_; }
    void noLine() { lineOn_ = false; }
    void noFill() { fillOn_ = false; }
    // Back on with the colour or gradient in place.
    void fillOn() { fillOn_ = true; }
    bool hasFillGradient() const { return gradientOn_; }
    // A gradient or image that fills in place of the colour.
    bool hasFillPaint() const { return gradientOn_ || imageFillOn_; }
    const GradientTable& getFillGradient() const { return gradient_; }
    void savePaint(PaintState& state) const;
    void restorePaint(const PaintState& state);

    void setLineWidth(double width) { lineWidth_ = width; }
    double getLineWidth() const { return lineWidth_; }
    void setMasterAlpha(double alpha) { masterAlpha_ = alpha; }
    double getMasterAlpha() const { return masterAlpha_; }
    // 12 additive, anything else normal (stored as 28).
    void setBlendMode(int32_t mode);
    int32_t getBlendMode() const { return blendMode_; }
    void setFillEvenOdd(bool evenOdd) { evenOdd_ = evenOdd; }
    bool getFillEvenOdd() const { return evenOdd_; }

    // The current path.
    void resetPath();
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void closePolygon();
    void drawPath(DrawPathFlag flag);
    // The current path's vertices (a close adds one without coordinates); false past the end.
    size_t pathVertexCount() const;
    bool pathVertex(size_t index, double& x, double& y, bool& isMove) const;

    // Shapes, drawn at once with the fill and outline that are on.
    void line(double x1, double y1, double x2, double y2);
    void rectangle(double x1, double y1, double x2, double y2);
    void roundedRect(double x1, double y1, double x2, double y2, double radius);
    void roundedRect(double x1, double y1, double x2, double y2, double topLeft, double topRight,
                     double bottomRight, double bottomLeft);
    // Radians, growing clockwise on screen.
    void arc(double cx, double cy, double rx, double ry, double start, double sweep);
    void ellipse(double cx, double cy, double rx, double ry);
    // One pixel blended with the colour at full coverage; nothing outside the clip box.
    void blendPixel(int32_t x, int32_t y, const CColor& colour);

    // Along the line from (x1, y1), entry 0, to (x2, y2), entry 255, constant across it.
    // s = 128 - trunc(profile x 128), e = 128 + trunc(profile x 127), at least s + 1.
    void fillLinearGradient(double x1, double y1, double x2, double y2, const CColor& c1, const CColor& c2,
                            double profile);
    // The middle colour at the centre of the line.
    void fillLinearGradient(double x1, double y1, double x2, double y2, const CColor& c1, const CColor& c2,
                            const CColor& c3);
    static void makeGradient(GradientTable& table, const CColor& c1, const CColor& c2, double profile);
    // The image, its pixels kept by the caller, fills in place of the colour: its texel
    // (u, v) lands at (x + u x scaleX, y + v x scaleY), bilinear between texel centres and
    // held at its edges, at the opacity (times the master alpha). Ends a fill gradient.
    void fillImage(const Image& image, double x, double y, double scaleX, double scaleY, double opacity);

    // A face from font file bytes, keyed by name and data; the bytes are copied on first use.
    // The height is the face's from descender to ascender, in pixels. False (the previous font
    // kept) when FreeType cannot read them.
    bool font(const char* name, const uint8_t* data, uint32_t byteCount, double height, int32_t rendering);
    bool hasFont() const;
    void textAlignment(TextAlignment horizontal, TextAlignment vertical);
    void textHints(int32_t hinting);
    // UTF-8 text in the fill colour; returns the advance width.
    double text(double x, double y, const char* utf8);
    double textWidth(const char* utf8);
    // Face metrics at the current height, in pixels (descender negative).
    double fontAscender() const;
    double fontDescender() const;

    // The image's rectangle (x1, y1) .. (x2, y2), exclusive, at (x, y), blended in the blend
    // mode, or copied.
    void blendImage(const Image& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, double x, double y);
    void copyImage(const Image& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, double x, double y);
    // The scaled image operation's settings; attach leaves them alone.
    void setImageFilter(int32_t filter) { imageFilter_ = filter; }
    int32_t getImageFilter() const { return imageFilter_; }
    void setImageResample(int32_t resample) { imageResample_ = resample; }
    int32_t getImageResample() const { return imageResample_; }
    // Its alpha is the opacity of the scaled image (the master alpha is not applied again).
    void setImageBlendColor(const CColor& colour) { imageBlendColour_ = colour; }
    CColor getImageBlendColor() const { return imageBlendColour_; }
    void setImageBlendMode(int32_t mode) { imageBlendMode_ = mode; }
    int32_t getImageBlendMode() const { return imageBlendMode_; }

    // The image's rectangle scaled onto the destination rectangle with the image filter and
    // resampling, at the image blend colour's opacity, blended in the blend mode.
    void transformImage(const Image& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, double dx1,
                        double dy1, double dx2, double dy2);

    // To the centre of the pixel under it.
    static void alignPoint(double& x, double& y);

    // In place over the inclusive pixel box; stack blur radii limited to 254, recursive radii
    // below 0.62 leave a direction alone.
    void stackBlur(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t radiusX, uint32_t radiusY);
    void recursiveBlur(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double radiusX, double radiusY);

    struct Impl;

private:
    void drawShape(DrawPathFlag flag);
    // Fills the rectangle where every pixel it touches lies wholly inside it and the clip, with
    // the pixels the rasterizer would make; false, with nothing drawn, where it cannot.
    bool fillWholePixels(double x1, double y1, double x2, double y2);
    double outlineText(double x, double y, const char* utf8, const char* end);

    agg::rendering_buffer buffer_;
    std::unique_ptr<Impl> impl_;
    CColor lineColour_{0, 0, 0, 255};
    CColor fillColour_{255, 255, 255, 255};
    bool lineOn_ = true;
    bool fillOn_ = true;
    bool gradientOn_ = false;
    GradientTable gradient_{};
    double gradientX1_ = 0, gradientY1_ = 0, gradientX2_ = 0, gradientY2_ = 0;
    bool imageFillOn_ = false;
    Image imageFill_;
    double imageX_ = 0, imageY_ = 0, imageScaleX_ = 1, imageScaleY_ = 1, imageOpacity_ = 1;
    double lineWidth_ = 1.0;
    double masterAlpha_ = 1.0;
    int32_t blendMode_ = kBlendAlpha;
    bool evenOdd_ = false;
    int32_t imageFilter_ = kImageFilterBilinear;
    int32_t imageResample_ = kResampleNever;
    CColor imageBlendColour_{0, 0, 0, 0};
    int32_t imageBlendMode_ = 2;
};

struct CAggRenderer::PaintState {
    CColor line, fill;
    bool lineOn = true, fillOn = true, gradientOn = false;
    GradientTable gradient{};
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool imageOn = false;
    Image image;
    double imageX = 0, imageY = 0, imageScaleX = 1, imageScaleY = 1, imageOpacity = 1;
};

// Pixel filters over a renderer's buffer, in its own row order. The rectangle is normalised
// and limited to the buffer.
void desaturateRect(agg::rendering_buffer& buffer, const CRect& rect, float amount);
void desaturateRectWeighted(agg::rendering_buffer& buffer, const CRect& rect, float amount, float redWeight,
                            float greenWeight, float blueWeight);
void scaleRectPixels(agg::rendering_buffer& buffer, const CRect& rect, float factor);

}  // namespace Merra
