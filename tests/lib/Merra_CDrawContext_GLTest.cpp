// The OpenGL draw context on a CPU vector canvas: its defaults after binding, fonts, text
// anchors, paints, clears, layers, and the bitmap texture cache, checked on the pixels.
#include "lib/Merra_CDrawContext_GL.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CORE/CMemoryDataStream.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFontDesc.h"

using Merra::CBitmap;
using Merra::CColor;
using Merra::CDrawContext_GL;
using Merra::CPoint;
using Merra::CRect;

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 40;

struct Pixel {
    uint8_t r, g, b, a;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

std::ostream& operator<<(std::ostream& out, const Pixel& p)
{
    return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}

// A bound context on its own CPU canvas; each test draws inside one frame. A frame's start
// resets nanovg's state, so the context is bound inside it, as the window's paint would find it
// after its start-up.
class GlContextTest : public testing::Test {
protected:
    void SetUp() override
    {
        nvg = nvg::nvgCreateCPU(nvg::NVG_ANTIALIAS);
        ASSERT_NE(nvg, nullptr);
        context = std::make_unique<CDrawContext_GL>(nullptr, nullptr, nullptr);
        nvg::nvgBeginFrame(nvg, kWidth, kHeight, 1.0f);
        context->attachNVGContext(nvg);
        context->setSurfaceSize(kWidth, kHeight);
    }
    void TearDown() override
    {
        testing::internal::CaptureStdout();
        context.reset();
        testing::internal::GetCapturedStdout();
        nvg::nvgDeleteCPU(nvg);
        // Binding gave the shared standard font size 100.
        Merra::standardFont.setSize(Merra::CFontDesc::kDefaultSize);
    }
    void endFrame() { nvg::nvgEndFrame(nvg); }
    Pixel at(int x, int y) const
    {
        const nvg::NVGcanvas canvas = nvg::nvgCanvas(nvg);
        const uint8_t* p = canvas.pixels + size_t(y) * size_t(canvas.stride) + size_t(x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    std::vector<uint8_t> canvasBytes() const
    {
        const nvg::NVGcanvas canvas = nvg::nvgCanvas(nvg);
        return std::vector<uint8_t>(canvas.pixels, canvas.pixels + size_t(canvas.stride) * size_t(canvas.height));
    }

    nvg::NVGcontext* nvg = nullptr;
    std::unique_ptr<CDrawContext_GL> context;
};

const Pixel kRed{255, 0, 0, 255};
const Pixel kNone{0, 0, 0, 0};

TEST_F(GlContextTest, BindingSetsTheDefaults)
{
    EXPECT_EQ(context->getLineWidth(), 1.0);
    EXPECT_EQ(context->getDrawMode(), 0);
    EXPECT_EQ(context->getFontSize(), 100.0);
    EXPECT_EQ(context->getFont(), &Merra::standardFont);
    EXPECT_FALSE(context->getFillColor().differs(Merra::kColorBlack));
    EXPECT_FALSE(context->getFrameColor().differs(Merra::kColorWhite));
    EXPECT_FALSE(context->getFontColor().differs(Merra::kColorWhite));
    EXPECT_EQ(context->getGlobalAlpha(), 1.0f);
    EXPECT_EQ(context->getLineStyle(), 0);
    EXPECT_EQ(context->getSystemContext(), nvg);
    EXPECT_EQ(context->getClipRectLocal().right, 1.0) << "no frame: the clip is (0, 0, 1, 1)";
    // The default fill is black: a filled rectangle shows it.
    context->resetClipRect();
    context->drawRect(CRect(0, 0, 10, 10), Merra::kDrawFilled);
    endFrame();
    EXPECT_EQ(at(5, 5), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(at(15, 5), kNone);
}

TEST_F(GlContextTest, FontSizeZeroKeepsTheDescriptionsSizeAndNanovgGetsOnePointTwoTimesIt)
{
    Merra::standardFont.setSize(12.0);
    context->setFont(&Merra::standardFont, 0.0, 0);
    EXPECT_EQ(context->getFontSize(), 12.0);
    EXPECT_EQ(context->getFontSizeInt(), 12);
    const float width = context->getStringWidth("Quorvel");
    ASSERT_GT(width, 0.0f);
    nvg::nvgFontSize(nvg, 14.4f);
    EXPECT_EQ(nvg::nvgTextBounds(nvg, 0, 0, "Quorvel", nullptr, nullptr), width);
    nvg::nvgFontSize(nvg, 12.0f);
    EXPECT_LT(nvg::nvgTextBounds(nvg, 0, 0, "Quorvel", nullptr, nullptr), width);
}

TEST_F(GlContextTest, RightAlignedTextIsAnchoredAtTheRightEdgeAndTheClipComesBack)
{
    context->setFont(nullptr, 12.0, 0);
    context->resetClipRect();
    context->offset = CPoint(3, 4);
    context->setClipRect(CRect(0, 0, 100, 30));
    context->setFontColor(CColor(255, 255, 255, 255));
    context->drawString("Quorvel", CRect(10, 0, 110, 20), true, Merra::kRightText);
    const CRect clip = context->getClipRectLocal();
    EXPECT_EQ(clip.right, 100.0);
    EXPECT_EQ(clip.bottom, 30.0);
    endFrame();
    const std::vector<uint8_t> drawn = canvasBytes();

    // The same text straight through nanovg on a canvas of its own: right and middle at
    // (110, 10) plus the offset, scissored to the text rectangle within the clip.
    nvg::NVGcontext* reference = nvg::nvgCreateCPU(nvg::NVG_ANTIALIAS);
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    Merra::standardFont.getFontData(data, size);
    ASSERT_GE(nvg::nvgCreateFontMem(reference, "face", const_cast<uint8_t*>(data), int(size), 0), 0);
    nvg::nvgBeginFrame(reference, kWidth, kHeight, 1.0f);
    nvg::nvgFontFace(reference, "face");
    nvg::nvgFontSize(reference, 14.4f);
    nvg::nvgScissor(reference, 13, 4, 90, 20);
    nvg::nvgFillColor(reference, nvg::nvgRGBA(255, 255, 255, 255));
    nvg::nvgTextAlign(reference, nvg::NVG_ALIGN_RIGHT | nvg::NVG_ALIGN_MIDDLE);
    nvg::nvgText(reference, 113, 14, "Quorvel", nullptr);
    nvg::nvgEndFrame(reference);
    const nvg::NVGcanvas expected = nvg::nvgCanvas(reference);
    EXPECT_EQ(std::vector<uint8_t>(expected.pixels, expected.pixels + size_t(expected.stride) * kHeight), drawn);
    nvg::nvgDeleteCPU(reference);
    bool lit = false;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            lit = lit || at(x, y).a > 0;
    EXPECT_TRUE(lit);
}

TEST_F(GlContextTest, DrawPointSetsTheFillColourAndEndsThePaint)
{
    context->resetClipRect();
    context->fillRectLinearGradient(CRect(0, 0, 100, 0), CColor(0, 0, 255, 255), CColor(0, 255, 0, 255), 1.0);
    context->drawPoint(CPoint(5, 5), CColor(255, 0, 0, 255));
    EXPECT_FALSE(context->getFillColor().differs(CColor(255, 0, 0, 255)));
    context->drawPoint(CPoint(10.5, 5.5), CColor(255, 0, 0, 255));
    context->drawRect(CRect(20, 0, 30, 10), Merra::kDrawFilled);
    endFrame();
    // A point is the unit square around it: at a pixel's corner a quarter of four pixels.
    EXPECT_EQ(at(5, 5), (Pixel{64, 0, 0, 64}));
    EXPECT_EQ(at(4, 4), (Pixel{64, 0, 0, 64}));
    EXPECT_EQ(at(10, 5), kRed);
    EXPECT_EQ(at(25, 5), kRed) << "no gradient after the point";
}

TEST_F(GlContextTest, AGradientStaysThePaintOfEveryFillUntilAFillColour)
{
    context->resetClipRect();
    context->fillRectLinearGradient(CRect(0, 0, 100, 0), CColor(0, 0, 0, 255), CColor(255, 255, 255, 255), 1.0);
    context->drawRect(CRect(0, 0, 100, 10), Merra::kDrawFilled);
    context->drawEllipse(CRect(0, 12, 100, 30), Merra::kDrawFilled);
    context->setFillColor(CColor(255, 0, 0, 255));
    context->drawRect(CRect(0, 32, 100, 40), Merra::kDrawFilled);
    endFrame();
    EXPECT_LT(at(10, 5).r, 50);
    EXPECT_GT(at(90, 5).r, 200);
    EXPECT_LT(at(20, 21).r, at(80, 21).r) << "the ellipse takes the gradient too";
    EXPECT_EQ(at(20, 21).r, at(20, 21).g);
    EXPECT_EQ(at(10, 36), kRed);
    EXPECT_EQ(at(90, 36), kRed);
}

TEST_F(GlContextTest, ClearTransparentFillsOpaqueBlackInsideTheScissor)
{
    context->resetClipRect();
    context->setFillColor(CColor(255, 255, 255, 255));
    context->drawRect(CRect(0, 0, kWidth, kHeight), Merra::kDrawFilled);
    context->setClipRect(CRect(10, 10, 20, 20));
    context->clearTransparent();
    endFrame();
    EXPECT_EQ(at(15, 15), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(at(25, 15), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(at(5, 5), (Pixel{255, 255, 255, 255}));
}

TEST_F(GlContextTest, BlendModeSelectsTheRenderLayerAndLaterLayersDrawAbove)
{
    context->resetClipRect();
    EXPECT_EQ(context->setBlendMode(10), 0);
    context->setFillColor(CColor(255, 0, 0, 255));
    context->drawRect(CRect(0, 0, 20, 20), Merra::kDrawFilled);
    EXPECT_EQ(context->setBlendMode(0), 10);
    context->setFillColor(CColor(0, 0, 255, 255));
    context->drawRect(CRect(0, 0, 20, 20), Merra::kDrawFilled);
    endFrame();
    EXPECT_EQ(at(10, 10), kRed) << "layer 10 above layer 0, issued later or not";
}

TEST_F(GlContextTest, TheTextureCacheKeepsOneImagePerBitmapAndSize)
{
    CBitmap bitmap;
    bitmap.setSize(4, 4);
    context->drawBitmap(CRect(0, 0, 4, 4), &bitmap, CPoint(), 255);
    context->drawBitmap(CRect(0, 0, 4, 4), &bitmap, CPoint(), 255);
    EXPECT_EQ(context->getTextureCount(), 1u);
    bitmap.setSize(8, 2);
    context->drawBitmap(CRect(0, 0, 8, 2), &bitmap, CPoint(), 255);
    EXPECT_EQ(context->getTextureCount(), 2u) << "a new size is a second image; the first stays";
}

TEST_F(GlContextTest, ADestroyedBitmapsImagesGoAndANewBitmapNeverShowsThem)
{
    context->resetClipRect();
    // Bitmaps of one size, made and destroyed in turn: the allocator often hands out the same
    // address again, which must never find the old image.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        auto* bitmap = new CBitmap;
        bitmap->setSize(4, 4);
        auto* p = static_cast<uint8_t*>(bitmap->getPixelBuffer());
        const uint8_t shade = uint8_t(60 * (round + 1));
        for (int k = 0; k < 16; ++k, p += 4)
            p[0] = shade, p[1] = 0, p[2] = 0, p[3] = 255;
        bitmap->draw(context.get(), CRect(0, 0, 4, 4));
        endFrame();
        EXPECT_EQ(at(2, 2), (Pixel{shade, 0, 0, 255}));
        bitmap->forget();
        EXPECT_EQ(context->getTextureCount(), 0u);
        nvg::nvgBeginFrame(nvg, kWidth, kHeight, 1.0f);
    }
}

namespace {

// A 4 x 2 bitmap: its left half red, its right half blue.
void fillRedThenBlue(CBitmap& bitmap)
{
    bitmap.setSize(4, 2);
    auto* p = static_cast<uint8_t*>(bitmap.getPixelBuffer());
    for (int k = 0; k < 8; ++k, p += 4) {
        const bool left = k % 4 < 2;
        p[0] = left ? 255 : 0, p[1] = 0, p[2] = left ? 0 : 255, p[3] = 255;
    }
}

}  // namespace

TEST_F(GlContextTest, BitmapsDrawAsImagePatternsAtTheirPlace)
{
    context->resetClipRect();
    CBitmap bitmap;
    fillRedThenBlue(bitmap);
    context->offset = CPoint(10, 0);
    bitmap.drawStretched(context.get(), CRect(2, 0, 4, 2), CRect(0, 0, 8, 4), 255);
    bitmap.draw(context.get(), CRect(20, 10, 24, 12));
    endFrame();
    // The right half, scaled by 4 in x and 2 in y, at the offset.
    EXPECT_EQ(at(13, 2), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(at(9, 2), kNone);
    EXPECT_EQ(at(18, 2), kNone);
    EXPECT_EQ(at(30, 10), kRed);
    EXPECT_EQ(at(33, 11), (Pixel{0, 0, 255, 255}));
}

TEST_F(GlContextTest, ABitmapPaintShowsThePartFromTheSourceOffsetStretchedOntoTheRectangle)
{
    CBitmap bitmap;
    fillRedThenBlue(bitmap);
    // From column 2 on: only the blue half, twice as large.
    context->drawBitmap(CRect(10, 10, 14, 14), &bitmap, CPoint(2, 0), 255);
    context->drawRect(CRect(10, 10, 14, 14), Merra::kDrawFilled);
    // Without an offset the whole picture, red then blue.
    context->drawBitmap(CRect(20, 10, 28, 14), &bitmap, CPoint(), 255);
    context->drawRect(CRect(20, 10, 28, 14), Merra::kDrawFilled);
    endFrame();
    // Column 10 still blends in a quarter of the red texel beside the offset, as filtering does.
    for (int x = 11; x < 14; ++x)
        EXPECT_EQ(at(x, 12), (Pixel{0, 0, 255, 255})) << x;
    EXPECT_EQ(at(10, 12), (Pixel{64, 0, 191, 255}));
    EXPECT_EQ(at(20, 12), kRed);
    EXPECT_EQ(at(27, 12), (Pixel{0, 0, 255, 255}));
}

TEST_F(GlContextTest, WithoutAFrameTheClipResetsToTheSurface)
{
    context->setClipRect(CRect(5, 5, 10, 10));
    context->resetClipRect();
    const CRect clip = context->getClipRectLocal();
    EXPECT_EQ(clip.right, kWidth);
    EXPECT_EQ(clip.bottom, kHeight);
    endFrame();
}

TEST_F(GlContextTest, ANewFrameKeepsTheContextsLineWidthColoursAndRoundJoins)
{
    context->setLineWidth(6);
    context->setFrameColor(CColor(255, 0, 0, 255));
    endFrame();
    nvg::nvgBeginFrame(nvg, kWidth, kHeight, 1.0f);
    context->beginFrame();
    // A right-angled corner: a round join stays inside the circle around its point, a mitred
    // one fills the square corner.
    const CPoint corner[] = {{20, 30}, {20, 10}, {40, 10}};
    const int32_t three = 3;
    context->drawPolyline(corner, three);
    endFrame();
    EXPECT_EQ(at(20, 20), kRed) << "six pixels wide, in the frame colour";
    EXPECT_EQ(at(23, 20).a, 0);
    EXPECT_LT(at(17, 7).a, 32) << "no mitred corner";
}

namespace {

// A description of its own named "game", its regular face one of the standard font's faces.
Merra::CFontDesc* gameFont(const Merra::CFontFace& face)
{
    Core::CMemoryDataStream stream(face.data, int32_t(face.byteCount), Core::CMemoryDataStream::kBorrowed);
    return new Merra::CFontDesc("game", &stream, 2);
}

// "Quorvel" in white on black on a canvas of its own, through a context that saw no other font.
std::vector<uint8_t> drawnOnAFreshContext(const Merra::CFontFace& face)
{
    nvg::NVGcontext* nvg = nvg::nvgCreateCPU(nvg::NVG_ANTIALIAS);
    std::vector<uint8_t> bytes;
    {
        CDrawContext_GL context(nullptr, nullptr, nullptr);
        nvg::nvgBeginFrame(nvg, kWidth, kHeight, 1.0f);
        testing::internal::CaptureStdout();
        context.attachNVGContext(nvg);
        context.setSurfaceSize(kWidth, kHeight);
        context.resetClipRect();
        context.clearTransparent();
        Merra::CFontDesc* font = gameFont(face);
        context.setFont(font, 12.0, 0);
        context.setFontColor(CColor(255, 255, 255, 255));
        context.drawString("Quorvel", CRect(0, 0, kWidth, 20), true, Merra::kLeftText);
        nvg::nvgEndFrame(nvg);
        const nvg::NVGcanvas canvas = nvg::nvgCanvas(nvg);
        bytes.assign(canvas.pixels, canvas.pixels + size_t(canvas.stride) * size_t(canvas.height));
        delete font;
    }
    testing::internal::GetCapturedStdout();
    nvg::nvgDeleteCPU(nvg);
    Merra::standardFont.setSize(Merra::CFontDesc::kDefaultSize);
    return bytes;
}

}  // namespace

// A game's fonts come and go while the window's context stays: a destroyed description must
// neither be read at the next frame's start nor leave its face behind under its name.
TEST_F(GlContextTest, ADestroyedFontLeavesTheContextAndANewFontOfItsNameDrawsItsOwnFace)
{
    const Merra::CFontFace& regular = Merra::standardFont.getRegularFace();
    const Merra::CFontFace& bold = Merra::standardFont.getBoldFace();
    ASSERT_NE(regular.data, bold.data);
    const std::vector<uint8_t> regularText = drawnOnAFreshContext(regular);
    const std::vector<uint8_t> boldText = drawnOnAFreshContext(bold);
    ASSERT_NE(regularText, boldText) << "the two faces must draw apart for this check";

    context->resetClipRect();
    context->clearTransparent();
    context->setFontColor(CColor(255, 255, 255, 255));
    Merra::CFontDesc* first = gameFont(regular);
    context->setFont(first, 12.0, 0);
    context->drawString("Quorvel", CRect(0, 0, kWidth, 20), true, Merra::kLeftText);
    endFrame();
    EXPECT_EQ(canvasBytes(), regularText);
    delete first;
    EXPECT_EQ(context->getFont(), &Merra::standardFont);

    nvg::nvgBeginFrame(nvg, kWidth, kHeight, 1.0f);
    context->beginFrame();
    context->resetClipRect();
    context->clearTransparent();
    Merra::CFontDesc* second = gameFont(bold);
    context->setFont(second, 12.0, 0);
    context->drawString("Quorvel", CRect(0, 0, kWidth, 20), true, Merra::kLeftText);
    endFrame();
    EXPECT_EQ(canvasBytes(), boldText) << "the new description's face, not the destroyed one's";
    delete second;
}

TEST_F(GlContextTest, TheDestructorSaysItIsReleased)
{
    testing::internal::CaptureStdout();
    context.reset();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CDRawContext_GL released\n");
}

TEST(CDrawContext_GL, BindingWithoutANanovgContextStopsTheProgram)
{
    EXPECT_DEATH(
        {
            CDrawContext_GL context(nullptr, nullptr, nullptr);
            context.attachNVGContext(nullptr);
        },
        "m_nvg != nullptr, file lib/Merra_CDrawContext_GL");
}

// Before binding the context answers from its own starting state, and its setters keep what
// they are given for the binding to replace; the line width in the single precision nanovg
// strokes with.
TEST(CDrawContext_GL, AnUnboundContextKeepsItsOwnState)
{
    auto owned = std::make_unique<CDrawContext_GL>(nullptr, nullptr, nullptr);
    CDrawContext_GL& context = *owned;
    EXPECT_EQ(context.getLineWidth(), 0.0);
    EXPECT_EQ(context.getLineStyle(), 1);
    EXPECT_EQ(context.getDrawMode(), Merra::kNormalDrawMode);
    EXPECT_FALSE(context.getFrameColor().differs(Merra::kColorWhite));
    EXPECT_FALSE(context.getFillColor().differs(Merra::kColorWhite));
    EXPECT_FALSE(context.getFontColor().differs(Merra::kColorWhite));
    EXPECT_EQ(context.getFont(), nullptr);
    EXPECT_EQ(context.getFontSize(), 0.0);
    EXPECT_EQ(context.getFontSizeInt(), 0);

    context.setLineWidth(0.1);
    EXPECT_EQ(context.getLineWidth(), double(0.1f));
    EXPECT_NE(context.getLineWidth(), 0.1);
    context.setLineStyle(2);
    EXPECT_EQ(context.getLineStyle(), 2);
    context.setDrawMode(Merra::kAdditiveDrawMode);
    EXPECT_EQ(context.getDrawMode(), Merra::kAdditiveDrawMode);
    const CColor red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255);
    context.setFrameColor(red);
    context.setFillColor(green);
    context.setFontColor(blue);
    EXPECT_FALSE(context.getFrameColor().differs(red));
    EXPECT_FALSE(context.getFillColor().differs(green));
    EXPECT_FALSE(context.getFontColor().differs(blue));
    context.setGlobalAlphaByte(128);
    EXPECT_EQ(context.getGlobalAlpha(), 128.0f / 255.0f);
    EXPECT_EQ(context.getGlobalAlphaByte(), 128);

    context.offset = CPoint(3, 4);
    context.setClipRect(CRect(10, 10, 50, 30));
    const CRect previous = context.getClipRect(CRect(0, 0, 5, 5));
    EXPECT_EQ(previous.left, 10);
    EXPECT_EQ(previous.bottom, 30);
    EXPECT_EQ(context.getClipRectLocal().right, 5);
    // The destructor's line goes to the captured output; failures above print as usual.
    testing::internal::CaptureStdout();
    owned.reset();
    testing::internal::GetCapturedStdout();
}

TEST(CDrawContext_GL, AnUnboundContextDrawsNothingAndAnswersZero)
{
    testing::internal::CaptureStdout();
    {
        CDrawContext_GL context(nullptr, nullptr, nullptr);
        context.drawRect(CRect(0, 0, 10, 10), Merra::kDrawFilled);
        context.drawString("x", CRect(0, 0, 10, 10), true, 0);
        CBitmap bitmap;
        bitmap.setSize(2, 2);
        EXPECT_EQ(CDrawContext_GL::getBitmapTexture(&context, &bitmap), 0);
        EXPECT_EQ(context.setBlendMode(3), 0);
        EXPECT_EQ(context.getStringWidth("x"), 0.0f);
    }
    testing::internal::GetCapturedStdout();
}

}  // namespace
