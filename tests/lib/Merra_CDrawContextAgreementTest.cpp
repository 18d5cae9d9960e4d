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
#include "support/PrimitiveTable.h"

using displaytest::Backend;
using Merra::CColor;
using Merra::CDrawContext;
using Merra::CPoint;
using Merra::CRect;

namespace {

constexpr int kWidth = drawtest::kCellWidth;
constexpr int kHeight = drawtest::kCellHeight;
const CColor kBackground = drawtest::kCellBackground;
using drawtest::Primitive;

class DrawContextsAgree : public testing::TestWithParam<Primitive> {};

// Both contexts' pictures of the primitive, over the same background.
struct Pictures {
    testsupport::RgbaImage software, opengl;
};

Pictures drawOnBoth(const Primitive& primitive)
{
    const std::unique_ptr<Merra::CBitmap> bitmap = drawtest::patternBitmap();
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
    const Line lines[] = {{0, 22, Merra::kLeftText}, {22, 44, Merra::kCenterText}, {44, 64, Merra::kRightText}};
    for (const Line& line : lines) {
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

INSTANTIATE_TEST_SUITE_P(Primitives, DrawContextsAgree, testing::ValuesIn(drawtest::primitives()),
                         [](const testing::TestParamInfo<Primitive>& info) {
                             std::string name = fileName(info.param.name);
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
