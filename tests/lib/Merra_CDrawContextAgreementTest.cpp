// The software and the OpenGL draw context draw the same pixels: a table of primitives (shapes
// at fractional places, clips at the surface's edges, rounded corners, every draw mode, lines,
// ellipses, bitmap paints with source offsets, bitmaps, gradients), each drawn on both over the
// same background, and no channel of any pixel differs by more than one level.
// Text is the exception: the software context draws FreeType's hinted glyphs of the font size on
// whole pixels, the OpenGL one the unhinted outlines at 1.2 times the size from descender to
// ascender (about 6 % wider with the standard font). Its case checks where the ink lies: the same
// rows within a pixel, the anchored edge within a pixel (two for right-aligned text, anchored a
// pixel further left on the software context) and widths within 10 %.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "support/DisplayCanvas.h"
#include "support/PngFile.h"

using displaytest::Backend;
using Merra::CColor;
using Merra::CDrawContext;
using Merra::CPoint;
using Merra::CRect;

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;
const CColor kBackground(40, 44, 60, 255);

// A picture of four coloured quadrants with a darker one-pixel frame and a half-transparent
// column, premultiplied as bitmaps hold them.
std::unique_ptr<Merra::CBitmap> patternBitmap()
{
    auto bitmap = std::make_unique<Merra::CBitmap>();
    bitmap->setSize(24, 16);
    auto* pixels = static_cast<uint8_t*>(bitmap->getPixelBuffer());
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            uint8_t* p = pixels + (size_t(y) * 24 + size_t(x)) * 4;
            const bool left = x < 12, top = y < 8, edge = x == 0 || y == 0 || x == 23 || y == 15;
            const int alpha = x == 17 ? 128 : 255;
            const int r = edge ? 20 : left ? 240 : 30, g = edge ? 20 : top ? 190 : 60, b = edge ? 20 : left == top ? 50 : 220;
            p[0] = uint8_t(r * alpha / 255), p[1] = uint8_t(g * alpha / 255), p[2] = uint8_t(b * alpha / 255);
            p[3] = uint8_t(alpha);
        }
    bitmap->pixelsChanged = true;
    return bitmap;
}

struct Primitive {
    const char* name;
    std::function<void(CDrawContext&, Merra::CBitmap&)> draw;
};

const Primitive kPrimitives[] = {
    {"filled rectangles at fractional places",
     [](CDrawContext& c, Merra::CBitmap&) {
         c.setFillColor(CColor(230, 80, 40, 255));
         c.drawRect(CRect(4, 4, 30, 20), Merra::kDrawFilled);
         c.drawRect(CRect(34.5, 4.25, 60.75, 20.5), Merra::kDrawFilled);
         c.setFillColor(CColor(90, 200, 255, 140));
         c.drawRect(CRect(20.3, 10.6, 70.1, 40.9), Merra::kDrawFilled);
     }},
    {"stroked rectangles and both styles",
     [](CDrawContext& c, Merra::CBitmap&) {
         c.setFrameColor(CColor(255, 255, 255, 255));
         c.setLineWidth(1);
         c.drawRect(CRect(4, 4, 30, 20), Merra::kDrawStroked);
         c.drawRect(CRect(34.5, 4.5, 60.5, 20.5), Merra::kDrawStroked);
         c.setLineWidth(2.5);
         c.setFillColor(CColor(40, 160, 90, 255));
         c.setFrameColor(CColor(250, 220, 60, 200));
         c.drawRect(CRect(10, 28, 80, 56), Merra::kDrawFilledAndStroked);
     }},
    {"clip at whole pixels",
     [](CDrawContext& c, Merra::CBitmap&) {
         c.setClipRect(CRect(10, 10, 40, 30));
         c.setFillColor(CColor(255, 255, 255, 255));
         c.drawRect(CRect(0, 0, kWidth, kHeight), Merra::kDrawFilled);
         c.setFrameColor(CColor(255, 0, 0, 255));
         c.setLineWidth(3);
         c.drawLine(0, 0, kWidth, kHeight);
     }},
    {"clip at fractional edges",
     [](CDrawContext& c, Merra::CBitmap&) {
         c.setClipRect(CRect(10.5, 10.25, 40.5, 30.75));
         c.setFillColor(CColor(255, 255, 255, 255));
         c.drawRect(CRect(0, 0, kWidth, kHeight), Merra::kDrawFilled);
     }},
    {"clip over the surface's edges",
     [](CDrawContext& c, Merra::CBitmap&) {
         c.setFillColor(CColor(200, 120, 255, 255));
         c.setClipRect(CRect(-20, -10, 12, 9));
         c.drawRect(CRect(-50, -50, 200, 200), Merra::kDrawFilled);
         c.setClipRect(CRect(80, 50, kWidth + 30, kHeight + 30));
         c.drawEllipse(CRect(70, 40, kWidth + 10, kHeight + 10), Merra::kDrawFilled);
         // An empty clip lets nothing through.
         c.setClipRect(CRect(40, 20, 40, 40));
         c.drawRect(CRect(0, 0, kWidth, kHeight), Merra::kDrawFilled);
     }},
    {"clip under a container's offset, and reset",
     [](CDrawContext& c, Merra::CBitmap&) {
         c.offset = CPoint(20, 12);
         const CRect previous = c.getClipRect(CRect(0, 0, 30, 20));
         c.setFillColor(CColor(255, 200, 0, 255));
         c.drawRect(CRect(-5, -5, 50, 50), Merra::kDrawFilled);
         c.setClipRect(previous);
         c.offset = CPoint();
         c.resetClipRect();
         c.setFillColor(CColor(0, 200, 255, 255));
         c.drawRect(CRect(kWidth - 6, kHeight - 6, kWidth + 6, kHeight + 6), Merra::kDrawFilled);
     }},
    {"rounded corners, each its own",
     [](CDrawContext& c, Merra::CBitmap&) {
         c.setFillColor(CColor(250, 250, 250, 255));
         c.drawRoundRectCorners(CRect(4, 4, 44, 36), 12, 2, 6, 0, Merra::kDrawFilled);
         c.setLineWidth(1.5);
         c.setFrameColor(CColor(255, 90, 90, 255));
         c.drawRoundRectCorners(CRect(50.5, 4.5, 90.5, 36.5), 0, 10, 0, 4, Merra::kDrawStroked);
         c.setFillColor(CColor(60, 140, 255, 255));
         c.drawRoundRect(CRect(8, 40, 88, 60), 6, Merra::kDrawFilledAndStroked);
     }},
    {"draw modes over overlapping colours",
     [](CDrawContext& c, Merra::CBitmap&) {
         for (const Merra::CDrawMode mode : {Merra::kNormalDrawMode, Merra::kAdditiveDrawMode, Merra::CDrawMode(0)}) {
             const double x = mode == Merra::kNormalDrawMode ? 2 : mode == Merra::kAdditiveDrawMode ? 33 : 64;
             c.setDrawMode(mode);
             c.setFillColor(CColor(100, 40, 20, 255));
             c.drawRect(CRect(x, 4, x + 28, 40), Merra::kDrawFilled);
             c.setFillColor(CColor(90, 190, 255, 160));
             c.drawEllipse(CRect(x + 4, 20, x + 26, 58), Merra::kDrawFilled);
             c.setFrameColor(CColor(255, 0, 0, 255));
             c.setLineWidth(2);
             c.drawLine(x, 60, x + 28, 10);
         }
         c.setDrawMode(Merra::kNormalDrawMode);
     }},
    {"lines, polylines and polygons",
     [](CDrawContext& c, Merra::CBitmap&) {
         c.setFrameColor(CColor(255, 255, 255, 255));
         c.setLineWidth(1);
         c.drawLine(2, 2.5, 90, 2.5);
         c.drawLine(3, 8, 60, 30);
         c.setLineWidth(3);
         c.moveTo(CPoint(10, 50));
         c.lineTo(CPoint(40, 40));
         c.drawLine(10, 50, 40, 40);
         const CPoint zigzag[] = {{50, 40}, {60, 58}, {70, 40}, {80, 58}, {90, 40}};
         const int32_t five = 5;
         c.setLineWidth(1.5);
         c.setFrameColor(CColor(120, 255, 120, 255));
         c.drawPolyline(zigzag, five);
         const CPoint triangle[] = {{62, 6}, {92, 10}, {70, 30}};
         const int32_t three = 3;
         c.setFillColor(CColor(255, 120, 40, 200));
         c.drawPolygon(triangle, three, Merra::kDrawFilledAndStroked, true, false);
     }},
    {"lines thinner than a pixel",
     [](CDrawContext& c, Merra::CBitmap&) {
         c.setFrameColor(CColor(255, 255, 255, 255));
         for (int k = 0; k < 5; ++k) {
             c.setLineWidth(0.2 + 0.2 * k);
             c.drawLine(4, 6 + 11.3 * k, 92, 2 + 12 * k);
         }
     }},
    {"ellipses and arcs",
     [](CDrawContext& c, Merra::CBitmap&) {
         c.setFillColor(CColor(240, 200, 80, 255));
         c.drawEllipse(CRect(4, 4, 40, 30), Merra::kDrawFilled);
         c.setFrameColor(CColor(90, 255, 200, 255));
         c.setLineWidth(2);
         c.drawEllipse(CRect(44.5, 4.25, 90, 30.5), Merra::kDrawStroked);
         c.drawArc(CRect(10, 32, 40, 62), 135.0f, 270.0f, Merra::kDrawStroked);
         c.setLineWidth(1);
         c.drawArc(CRect(56, 34, 84, 62), -90.0f, 120.0f, Merra::kDrawStroked);
     }},
    {"global alpha",
     [](CDrawContext& c, Merra::CBitmap&) {
         c.setGlobalAlpha(0.5f);
         c.setFillColor(CColor(255, 255, 255, 255));
         c.drawRect(CRect(4, 4, 50, 40), Merra::kDrawFilled);
         c.setFillColor(CColor(255, 60, 60, 200));
         c.drawEllipse(CRect(30, 20, 90, 60), Merra::kDrawFilled);
         c.setGlobalAlpha(1.0f);
     }},
    {"bitmap paints with source offsets",
     [](CDrawContext& c, Merra::CBitmap& bitmap) {
         c.drawBitmap(CRect(2, 2, 26, 18), &bitmap, CPoint(), 255);
         c.drawRect(CRect(2, 2, 26, 18), Merra::kDrawFilled);
         // From (6, 4) on, the rest of the picture at its own size.
         c.drawBitmap(CRect(30, 2, 48, 14), &bitmap, CPoint(6, 4), 255);
         c.drawRect(CRect(30, 2, 48, 14), Merra::kDrawFilled);
         // Stretched twice as large, half transparent, the shape a rounded part of it.
         c.drawBitmap(CRect(50, 2, 86, 26), &bitmap, CPoint(6, 4), 128);
         c.drawRoundRect(CRect(50, 2, 86, 26), 6, Merra::kDrawFilled);
         // The paint stays for later fills until the fill colour is set.
         c.drawBitmap(CRect(4, 28, 52, 60), &bitmap, CPoint(), 255);
         c.drawEllipse(CRect(4, 28, 52, 60), Merra::kDrawFilled);
         c.setFillColor(CColor(255, 255, 255, 255));
         c.drawRect(CRect(60, 40, 90, 60), Merra::kDrawFilled);
     }},
    {"bitmaps drawn from source offsets",
     [](CDrawContext& c, Merra::CBitmap& bitmap) {
         bitmap.draw(&c, CRect(2, 2, 26, 18));
         bitmap.draw(&c, CRect(30, 2, 44, 12), CPoint(8, 5));
         bitmap.drawAlphaBlend(&c, CRect(50, 2, 70, 14), CPoint(4, 2), 128);
         bitmap.drawStretched(&c, CRect(0, 0, 24, 16), CRect(4, 24, 52, 56), 255);
         c.setClipRect(CRect(60, 30, 80, 50));
         bitmap.draw(&c, CRect(56, 26, 80, 42));
     }},
    {"gradient paint",
     [](CDrawContext& c, Merra::CBitmap&) {
         c.fillRectLinearGradient(CRect(4, 4, 92, 60), CColor(255, 40, 40, 255), CColor(40, 40, 255, 255), 1.0);
         c.drawRect(CRect(4, 4, 92, 60), Merra::kDrawFilled);
         c.setFillColor(CColor(0, 0, 0, 255));
     }},
};

class DrawContextsAgree : public testing::TestWithParam<Primitive> {};

// Both contexts' pictures of the primitive, over the same background.
struct Pictures {
    testsupport::RgbaImage software, opengl;
};

Pictures drawOnBoth(const Primitive& primitive)
{
    const std::unique_ptr<Merra::CBitmap> bitmap = patternBitmap();
    Pictures out;
    for (const Backend backend : {Backend::kSoftware, Backend::kOpenGL}) {
        const std::unique_ptr<displaytest::Canvas> canvas = displaytest::makeCanvas(backend, kWidth, kHeight);
        canvas->paint(kBackground);
        primitive.draw(*canvas->context(), *bitmap);
        canvas->finish();
        testsupport::RgbaImage& image = backend == Backend::kSoftware ? out.software : out.opengl;
        image.width = kWidth;
        image.height = kHeight;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const CColor c = canvas->at(x, y);
                image.pixels.insert(image.pixels.end(), {c.red, c.green, c.blue, c.alpha});
            }
    }
    return out;
}

std::string fileName(std::string name)
{
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '-');
    return name;
}

TEST_P(DrawContextsAgree, WithinOneLevelPerChannel)
{
    const Primitive& primitive = GetParam();
    const Pictures pictures = drawOnBoth(primitive);
    if (const char* folder = std::getenv("QUORVEL_TEST_PNG_DIR")) {
        testsupport::writePng(std::string(folder) + "/primitive-" + fileName(primitive.name) + "-software.png",
                              pictures.software);
        testsupport::writePng(std::string(folder) + "/primitive-" + fileName(primitive.name) + "-opengl.png",
                              pictures.opengl);
    }
    int differing = 0, changed = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* s = pictures.software.at(x, y);
            const uint8_t* g = pictures.opengl.at(x, y);
            changed += s[0] != kBackground.red || s[1] != kBackground.green || s[2] != kBackground.blue;
            int worst = 0;
            for (int k = 0; k < 4; ++k)
                worst = std::max(worst, std::abs(int(s[k]) - int(g[k])));
            if (worst > 1 && ++differing <= 6)
                ADD_FAILURE() << "(" << x << ", " << y << ") software " << int(s[0]) << " " << int(s[1]) << " "
                              << int(s[2]) << " " << int(s[3]) << ", OpenGL " << int(g[0]) << " " << int(g[1]) << " "
                              << int(g[2]) << " " << int(g[3]);
        }
    EXPECT_EQ(differing, 0) << "pixels differing by more than one level";
    EXPECT_GT(changed, 40) << "the primitive drew";
}

// The ink of one line of text: columns and rows of pixels that stand out from the background.
struct Ink {
    int left = kWidth, right = -1, top = kHeight, bottom = -1;
};

Ink inkIn(const testsupport::RgbaImage& image, int top, int bottom)
{
    Ink ink;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = image.at(x, y);
            if (std::abs(int(p[0]) - kBackground.red) + std::abs(int(p[1]) - kBackground.green) +
                    std::abs(int(p[2]) - kBackground.blue) >
                120) {
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
            }
        }
    return ink;
}

TEST(DrawContextsAgreeOnText, TheInkLiesInTheSamePlaceAtAboutTheSameWidth)
{
    const Primitive text{"text", [](CDrawContext& c, Merra::CBitmap&) {
         c.setFont(nullptr, 12.0, 0);
         c.setFontColor(CColor(255, 255, 255, 255));
         c.drawString("Quorvel 1.5", CRect(2, 2, 94, 20), true, Merra::kLeftText);
         c.setFont(nullptr, 16.0, 1);
         c.setFontColor(CColor(255, 200, 80, 255));
         c.drawString("CUTOFF", CRect(2, 22, 94, 42), true, Merra::kCenterText);
         c.setFont(nullptr, 10.0, 0);
         c.setFontColor(CColor(120, 220, 255, 255));
         c.drawString("-12.5 dB", CRect(2, 44, 94, 62), true, Merra::kRightText);
    }};
    const Pictures pictures = drawOnBoth(text);
    struct Line {
        int top, bottom;
        Merra::CTextAlignment alignment;
    };
    for (const Line& line : {Line{0, 22, Merra::kLeftText}, Line{22, 44, Merra::kCenterText}, Line{44, 64, Merra::kRightText}}) {
        SCOPED_TRACE(line.top);
        const Ink software = inkIn(pictures.software, line.top, line.bottom);
        const Ink opengl = inkIn(pictures.opengl, line.top, line.bottom);
        ASSERT_GE(software.right, software.left) << "the software context wrote the line";
        ASSERT_GE(opengl.right, opengl.left) << "the OpenGL context wrote the line";
        EXPECT_NEAR(software.top, opengl.top, 1);
        EXPECT_NEAR(software.bottom, opengl.bottom, 1);
        if (line.alignment == Merra::kLeftText)
            EXPECT_NEAR(software.left, opengl.left, 1);
        else if (line.alignment == Merra::kCenterText)
            EXPECT_NEAR(software.left + software.right, opengl.left + opengl.right, 2);
        else
            EXPECT_NEAR(software.right, opengl.right, 2);
        const double ratio = double(opengl.right - opengl.left + 1) / double(software.right - software.left + 1);
        EXPECT_GT(ratio, 0.9);
        EXPECT_LT(ratio, 1.1);
    }
}

INSTANTIATE_TEST_SUITE_P(Primitives, DrawContextsAgree, testing::ValuesIn(kPrimitives),
                         [](const testing::TestParamInfo<Primitive>& info) {
                             std::string name = fileName(info.param.name);
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
