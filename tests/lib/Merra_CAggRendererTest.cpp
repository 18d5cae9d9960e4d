// The software renderer on its pixels: the integer blend, clip box, gradients, blend modes for
// solids and images, attachment with a negative stride, blurs and the pixel filters.
#include "lib/Merra_CAggRenderer.h"

#include <gtest/gtest.h>

#include <vector>

using Merra::CAggRenderer;
using Merra::CColor;

namespace {

struct Canvas {
    explicit Canvas(int w = 100, int h = 100, bool bottomUp = false)
        : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0)
    {
        if (bottomUp)
            renderer.attach(pixels.data(), uint32_t(w), uint32_t(h), -w * 4);
        else
            renderer.attach(pixels.data(), uint32_t(w), uint32_t(h), w * 4);
    }
    CColor at(int x, int y) const
    {
        const uint8_t* p = renderer.pixel(x, y);
        return CColor(p[0], p[1], p[2], p[3]);
    }
    void fillRect(double x1, double y1, double x2, double y2, const CColor& colour)
    {
        renderer.noLine();
        renderer.setFillColor(colour);
        renderer.rectangle(x1, y1, x2, y2);
    }

    int width, height;
    std::vector<uint8_t> pixels;
    CAggRenderer renderer;
};

::testing::AssertionResult sameColour(const CColor& a, const CColor& b)
{
    if (a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << int(a.red) << ", " << int(a.green) << ", " << int(a.blue) << ", "
                                         << int(a.alpha) << ") != (" << int(b.red) << ", " << int(b.green) << ", "
                                         << int(b.blue) << ", " << int(b.alpha) << ")";
}

}  // namespace

// The colour premultiplied, c' = c x a / 255, then d + c' - d x a / 255 and alpha
// a + da - da x a / 255, every product to the nearest level, as the vector canvas blends.
TEST(CAggRenderer, SolidBlendIsPremultipliedSourceOverRoundedToTheNearestLevel)
{
    struct Case {
        int destination, destinationAlpha, colour, alpha;
        int expected, expectedAlpha;
    };
    const Case cases[] = {
        {0, 0, 255, 128, 128, 128},      // over transparent black: the premultiplied colour
        {200, 255, 100, 128, 150, 255},  // 200 + 50 - 100
        {200, 100, 101, 100, 162, 161},  // 200 + 40 - 78; alpha 100 + 100 - 39
        {255, 0, 0, 254, 1, 254},        // 255 - 254
        {10, 40, 250, 1, 11, 41},        // one level of colour still shows
        {50, 17, 60, 255, 60, 255},      // opaque writes the colour
        {90, 90, 90, 0, 90, 90},         // transparent leaves it
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << "d " << row.destination << " c " << row.colour << " a " << row.alpha);
        Canvas canvas(4, 4);
        const uint8_t d = uint8_t(row.destination);
        canvas.renderer.clearAll(CColor(d, d, d, uint8_t(row.destinationAlpha)));
        const uint8_t c = uint8_t(row.colour);
        canvas.fillRect(0, 0, 4, 4, CColor(c, c, c, uint8_t(row.alpha)));
        const uint8_t e = uint8_t(row.expected);
        EXPECT_TRUE(sameColour(canvas.at(1, 2), CColor(e, e, e, uint8_t(row.expectedAlpha))));
    }
}

// Inside an opaque shape the colour itself; a pixel it half covers blends at cover 128 over the
// destination, as every other fill does: 200 - 200 x 128 / 255 = 100.
TEST(CAggRenderer, AnOpaqueFillWritesItsInsideAndBlendsThePixelsItPartlyCovers)
{
    Canvas canvas(6, 3);
    canvas.renderer.clearAll(CColor(200, 200, 200, 255));
    canvas.fillRect(0.5, 0, 4.5, 3, CColor(0, 0, 0, 255));
    const int expected[] = {100, 0, 0, 0, 100, 200};
    for (int x = 0; x < 6; ++x) {
        const uint8_t e = uint8_t(expected[x]);
        EXPECT_TRUE(sameColour(canvas.at(x, 1), CColor(e, e, e, 255))) << "x " << x;
    }
    // Over a transparent destination the half-covered pixel is half the colour.
    canvas.renderer.clearAll(CColor(0, 0, 0, 0));
    canvas.fillRect(0.5, 0, 4.5, 3, CColor(255, 60, 0, 255));
    EXPECT_TRUE(sameColour(canvas.at(0, 0), CColor(128, 30, 0, 128)));
    EXPECT_TRUE(sameColour(canvas.at(2, 2), CColor(255, 60, 0, 255)));
    EXPECT_TRUE(sameColour(canvas.at(5, 0), CColor(0, 0, 0, 0)));
}

TEST(CAggRenderer, ClipBoxIncludesItsRightAndBottomPixels)
{
    Canvas canvas(30, 30);
    canvas.renderer.clipBox(0, 0, 10, 10);
    EXPECT_EQ(canvas.renderer.getClipBox().right, 10);
    canvas.fillRect(0, 0, 20, 20, CColor(9, 9, 9, 255));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(canvas.at(x, y).red, x <= 10 && y <= 10 ? 9 : 0) << x << ", " << y;
    // An inverted box lets nothing through.
    canvas.renderer.clipBox(20, 20, 5, 5);
    canvas.fillRect(0, 0, 30, 30, CColor(1, 1, 1, 255));
    EXPECT_EQ(canvas.at(15, 15).red, 0);
    EXPECT_EQ(canvas.at(5, 5).red, 9);
}

TEST(CAggRenderer, MasterAlphaScalesColoursWhenTheyAreSet)
{
    Canvas canvas(10, 10);
    canvas.renderer.setMasterAlpha(0.5);
    canvas.renderer.clearAll(CColor(255, 0, 0, 255));
    EXPECT_TRUE(sameColour(canvas.at(3, 3), CColor(255, 0, 0, 127)));
    // A shape's colour takes the nearest level: 127.5 is 128.
    canvas.renderer.setFillColor(CColor(0, 0, 255, 255));
    EXPECT_EQ(canvas.renderer.getFillColor().alpha, 128);
    // Set before the change: unaffected by it.
    canvas.renderer.setMasterAlpha(1.0);
    EXPECT_EQ(canvas.renderer.getFillColor().alpha, 128);
    canvas.renderer.blendPixel(0, 0, CColor(0, 0, 0, 255));
    EXPECT_TRUE(sameColour(canvas.at(0, 0), CColor(0, 0, 0, 255)));
    // Attaching again brings the master alpha back to 1.
    canvas.renderer.setMasterAlpha(0.25);
    canvas.renderer.attach(canvas.pixels.data(), 10, 10, 40);
    EXPECT_EQ(canvas.renderer.getMasterAlpha(), 1.0);
}

TEST(CAggRenderer, NegativeStrideDrawsRowZeroLastInMemory)
{
    Canvas canvas(5, 3, true);
    canvas.fillRect(0, 0, 5, 1, CColor(7, 8, 9, 255));
    const uint8_t* lastRow = canvas.pixels.data() + 2 * 5 * 4;
    EXPECT_EQ(lastRow[0], 7);
    EXPECT_EQ(lastRow[4 * 4 + 2], 9);
    EXPECT_EQ(canvas.pixels[0], 0);
    EXPECT_EQ(canvas.at(2, 0).green, 8);
}

// Additive drawing over black: (100, 0, 0, 255) twice gives red 200, for solids and images.
TEST(CAggRenderer, AdditiveBlendAddsSolidsAndImages)
{
    Canvas solid(10, 10);
    solid.renderer.clearAll(CColor(0, 0, 0, 255));
    solid.renderer.setBlendMode(CAggRenderer::kBlendAdd);
    EXPECT_EQ(solid.renderer.getBlendMode(), 12);
    for (int k = 0; k < 2; ++k)
        solid.fillRect(0, 0, 10, 10, CColor(100, 0, 0, 255));
    EXPECT_TRUE(sameColour(solid.at(4, 4), CColor(200, 0, 0, 255)));
    // Clamped, not wrapped.
    solid.fillRect(0, 0, 10, 10, CColor(100, 0, 0, 255));
    EXPECT_EQ(solid.at(4, 4).red, 255);

    std::vector<uint8_t> source(4 * 4 * 4);
    for (size_t k = 0; k < source.size(); k += 4) {
        source[k] = 100;
        source[k + 3] = 255;
    }
    const CAggRenderer::Image image{source.data(), 4, 4, 16};
    Canvas images(10, 10);
    images.renderer.clearAll(CColor(0, 0, 0, 255));
    images.renderer.setBlendMode(CAggRenderer::kBlendAdd);
    images.renderer.blendImage(image, 0, 0, 4, 4, 2, 3);
    images.renderer.blendImage(image, 0, 0, 4, 4, 2, 3);
    EXPECT_TRUE(sameColour(images.at(2, 3), CColor(200, 0, 0, 255)));
    EXPECT_TRUE(sameColour(images.at(5, 6), CColor(200, 0, 0, 255)));
    EXPECT_TRUE(sameColour(images.at(6, 6), CColor(0, 0, 0, 255)));
    // Normal blending of an opaque image replaces the pixels.
    images.renderer.setBlendMode(CAggRenderer::kBlendAlpha);
    EXPECT_EQ(images.renderer.getBlendMode(), 28);
    images.renderer.blendImage(image, 0, 0, 4, 4, 2, 3);
    EXPECT_TRUE(sameColour(images.at(2, 3), CColor(100, 0, 0, 255)));
}

TEST(CAggRenderer, ImagesBlendPremultipliedAndFadeWithTheMasterAlpha)
{
    // Half-transparent premultiplied red over white: 128 + 255 x 127 / 255.
    const uint8_t pixel[4] = {128, 0, 0, 128};
    const CAggRenderer::Image image{pixel, 1, 1, 4};
    Canvas canvas(3, 3);
    canvas.renderer.clearAll(CColor(255, 255, 255, 255));
    canvas.renderer.blendImage(image, 0, 0, 1, 1, 1, 1);
    EXPECT_TRUE(sameColour(canvas.at(1, 1), CColor(255, 127, 127, 255)));
    canvas.renderer.setMasterAlpha(0.0);
    canvas.renderer.blendImage(image, 0, 0, 1, 1, 0, 0);
    EXPECT_TRUE(sameColour(canvas.at(0, 0), CColor(255, 255, 255, 255)));
    // A copy takes the bytes as they are.
    canvas.renderer.copyImage(image, 0, 0, 1, 1, 2, 2);
    EXPECT_TRUE(sameColour(canvas.at(2, 2), CColor(128, 0, 0, 128)));
}

// Rows that mix opaque, translucent and empty pixels, with long opaque runs that a translucent
// pixel ends at each place of a group of four, over a destination of every level, partly
// clipped: each pixel lands as the premultiplied source over it, scaled by the master alpha.
TEST(CAggRenderer, ImageRowsOfMixedOpacityBlendPixelByPixel)
{
    const auto multiply = [](int a, int b) {
        const int t = a * b + 128;
        return ((t >> 8) + t) >> 8;
    };
    // Then opaque runs of 5, 6, 7 and 8.
    const int width = 42, height = 3;
    std::vector<uint8_t> source(size_t(width) * height * 4);
    const int alphas[width] = {255, 255, 0,   200, 255, 1,   1,   255, 255, 255, 0,   90,  255, 255,
                               255, 255, 255, 254, 255, 255, 255, 255, 255, 255, 128, 255, 255, 255,
                               255, 255, 255, 255, 7,   255, 255, 255, 255, 255, 255, 255, 255, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = source.data() + (size_t(y) * width + size_t(x)) * 4;
            const int alpha = alphas[(x + y) % width];
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(multiply((x * 37 + y * 11 + c * 71) % 256, alpha));
            p[3] = uint8_t(alpha);
        }
    const CAggRenderer::Image image{source.data(), width, height, width * 4};
    for (const double masterAlpha : {1.0, 0.5}) {
        SCOPED_TRACE(masterAlpha);
        const int canvasWidth = 46, clipRight = 38;
        Canvas canvas(canvasWidth, 5);
        for (size_t k = 0; k < canvas.pixels.size(); ++k)
            canvas.pixels[k] = uint8_t(k * 29 % 256);
        const std::vector<uint8_t> before = canvas.pixels;
        canvas.renderer.clipBox(3, 0, clipRight, 2);
        canvas.renderer.setMasterAlpha(masterAlpha);
        canvas.renderer.blendImage(image, 0, 0, width, height, 2, 1);
        const int cover = int(masterAlpha * 255.0);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < canvasWidth; ++x) {
                const size_t at = (size_t(y) * canvasWidth + size_t(x)) * 4;
                const int sx = x - 2, sy = y - 1;
                const bool covered = x >= 3 && x <= clipRight && y <= 2 && sx < width && sy >= 0 && sy < height;
                for (int c = 0; c < 4; ++c) {
                    int expected = before[at + size_t(c)];
                    if (covered) {
                        const uint8_t* s = source.data() + (size_t(sy) * width + size_t(sx)) * 4;
                        const int alpha = multiply(s[3], cover);
                        expected = uint8_t(expected + multiply(s[c], cover) - multiply(expected, alpha));
                    }
                    ASSERT_EQ(int(canvas.pixels[at + size_t(c)]), expected) << "x " << x << " y " << y << " channel " << c;
                }
            }
    }
}

TEST(CAggRenderer, TransformImageScalesOntoTheDestination)
{
    std::vector<uint8_t> source(2 * 2 * 4, 0);
    for (int k = 0; k < 4; ++k) {
        source[size_t(k) * 4] = uint8_t(k == 0 ? 255 : 0);
        source[size_t(k) * 4 + 3] = 255;
    }
    const CAggRenderer::Image image{source.data(), 2, 2, 8};
    Canvas canvas(20, 20);
    // The image blend colour's alpha is the opacity; it starts at 0, which shows nothing.
    canvas.renderer.transformImage(image, 0, 0, 2, 2, 0, 0, 20, 20);
    EXPECT_EQ(canvas.at(4, 4).alpha, 0);
    canvas.renderer.setImageBlendColor(CColor(255, 255, 255, 255));
    canvas.renderer.transformImage(image, 0, 0, 2, 2, 0, 0, 20, 20);
    // Each source pixel covers 10 x 10 destination pixels, mixed at the seams by the bilinear
    // filter: the red top-left one shows near its centre, the black ones around theirs.
    EXPECT_GT(canvas.at(4, 4).red, 200);
    EXPECT_EQ(canvas.at(14, 14).red, 0);
    EXPECT_GT(canvas.at(14, 14).alpha, 200);
    EXPECT_GT(canvas.at(10, 4).red, 40);
    EXPECT_LT(canvas.at(10, 4).red, 215);
}

namespace {

// The table the gradient is specified by: c1 below s, c2 from e on, linear between, each entry
// to the nearest level; a place between two entries blends them.
double expectedChannel(double place, int from, int to, double profile)
{
    const int s = 128 - int(profile * 128.0);
    const int e = std::max(128 + int(profile * 127.0), s + 1);
    const auto entry = [&](int i) {
        if (i < s)
            return double(from);
        if (i >= e)
            return double(to);
        return double(std::lround(from + double(to - from) * (i - s) / (e - s)));
    };
    const int i = std::min(int(place), 254);
    return entry(i) + (entry(i + 1) - entry(i)) * (place - i);
}

}  // namespace

TEST(CAggRenderer, LinearGradientProfilesOnTheDiagonal)
{
    const CColor c1(0, 200, 10, 255), c2(250, 100, 90, 255);
    for (double profile : {0.5, 1.0, 2.0}) {
        SCOPED_TRACE(profile);
        Canvas canvas;
        canvas.renderer.noLine();
        canvas.renderer.fillLinearGradient(0, 0, 100, 100, c1, c2, profile);
        EXPECT_TRUE(canvas.renderer.hasFillGradient());
        canvas.renderer.rectangle(0, 0, 100, 100);
        for (int i = 0; i < 100; ++i) {
            // Pixel centre (i + 0.5, i + 0.5) lies at (i + 0.5) / 100 of the way.
            const double place = (i + 0.5) / 100.0 * 255.0;
            const CColor at = canvas.at(i, i);
            ASSERT_NEAR(at.red, expectedChannel(place, c1.red, c2.red, profile), 0.51) << "pixel " << i;
            ASSERT_NEAR(at.green, expectedChannel(place, c1.green, c2.green, profile), 0.51) << "pixel " << i;
            ASSERT_NEAR(at.blue, expectedChannel(place, c1.blue, c2.blue, profile), 0.51) << "pixel " << i;
        }
        // Constant across the line: (i + 1, i - 1) projects onto the same point.
        EXPECT_TRUE(sameColour(canvas.at(61, 59), canvas.at(60, 60)));
    }
    // Profile 0.5 keeps the first colour over the first quarter; profile 2 is already blending.
    Canvas narrow, wide;
    for (auto [canvas, profile] : {std::pair{&narrow, 0.5}, std::pair{&wide, 2.0}}) {
        canvas->renderer.noLine();
        canvas->renderer.fillLinearGradient(0, 0, 100, 100, c1, c2, profile);
        canvas->renderer.rectangle(0, 0, 100, 100);
    }
    EXPECT_TRUE(sameColour(narrow.at(20, 20), c1));
    EXPECT_FALSE(sameColour(wide.at(20, 20), c1));
    // A fill colour ends the gradient.
    narrow.renderer.setFillColor(CColor(1, 2, 3, 255));
    EXPECT_FALSE(narrow.renderer.hasFillGradient());
    narrow.renderer.rectangle(0, 0, 100, 100);
    EXPECT_TRUE(sameColour(narrow.at(20, 20), CColor(1, 2, 3, 255)));
}

// A gradient straight down: each row one colour, the table's at the row centre's place, for the
// whole width of a rectangle and of a shape inside it.
TEST(CAggRenderer, AGradientStraightDownHasOneColourAlongEachRow)
{
    const CColor c1(0, 200, 10, 255), c2(250, 100, 90, 255);
    Canvas canvas(60, 100);
    canvas.renderer.noLine();
    canvas.renderer.fillLinearGradient(7, 0, 7, 100, c1, c2, 1.0);
    canvas.renderer.rectangle(0, 0, 40, 100);
    canvas.renderer.ellipse(50, 50, 8, 40);
    for (int y = 0; y < 100; ++y) {
        const double place = (y + 0.5) / 100.0 * 255.0;
        const CColor at = canvas.at(0, y);
        ASSERT_NEAR(at.red, expectedChannel(place, c1.red, c2.red, 1.0), 0.51) << "row " << y;
        ASSERT_NEAR(at.green, expectedChannel(place, c1.green, c2.green, 1.0), 0.51) << "row " << y;
        ASSERT_NEAR(at.blue, expectedChannel(place, c1.blue, c2.blue, 1.0), 0.51) << "row " << y;
        for (int x = 1; x < 40; ++x)
            ASSERT_TRUE(sameColour(canvas.at(x, y), at)) << "x " << x << " row " << y;
        if (y >= 15 && y < 85) {
            ASSERT_TRUE(sameColour(canvas.at(50, y), at)) << "the ellipse's centre column, row " << y;
        }
    }
}

TEST(CAggRenderer, ThreeColourGradientHasTheMiddleColourAtTheCentre)
{
    const CColor c1(255, 0, 0, 255), c2(0, 255, 0, 255), c3(0, 0, 255, 255);
    Canvas canvas;
    canvas.renderer.noLine();
    canvas.renderer.fillLinearGradient(0, 0, 99, 99, c1, c2, c3);
    canvas.renderer.rectangle(0, 0, 100, 100);
    // Pixel 49's centre is the middle of the line from (0, 0) to (99, 99), between the table's
    // two middle entries: within a level of the middle colour.
    const CColor middle = canvas.at(49, 49);
    EXPECT_LE(middle.red, 1);
    EXPECT_GE(middle.green, 254);
    EXPECT_EQ(middle.blue, 0);
    EXPECT_GT(canvas.at(2, 2).red, 230);
    EXPECT_EQ(canvas.at(2, 2).blue, 0);
    EXPECT_GT(canvas.at(96, 96).blue, 230);
    EXPECT_EQ(canvas.at(96, 96).red, 0);
    EXPECT_GT(canvas.at(25, 25).red, 100);
    EXPECT_GT(canvas.at(25, 25).green, 100);
}

TEST(CAggRenderer, PathFillRuleAndPersistence)
{
    // Two nested squares in the same direction: non-zero fills the hole, even-odd leaves it.
    for (bool evenOdd : {false, true}) {
        Canvas canvas(30, 30);
        canvas.renderer.noLine();
        canvas.renderer.setFillColor(CColor(255, 255, 255, 255));
        canvas.renderer.setFillEvenOdd(evenOdd);
        canvas.renderer.resetPath();
        for (double inset : {0.0, 10.0}) {
            canvas.renderer.moveTo(inset, inset);
            canvas.renderer.lineTo(30 - inset, inset);
            canvas.renderer.lineTo(30 - inset, 30 - inset);
            canvas.renderer.lineTo(inset, 30 - inset);
            canvas.renderer.closePolygon();
        }
        canvas.renderer.drawPath(CAggRenderer::kFillOnly);
        EXPECT_EQ(canvas.at(2, 2).red, 255);
        EXPECT_EQ(canvas.at(15, 15).red, evenOdd ? 0 : 255);
        // The path stays for the next draw.
        canvas.renderer.setFillColor(CColor(9, 9, 9, 255));
        canvas.renderer.drawPath(CAggRenderer::kFillOnly);
        EXPECT_EQ(canvas.at(2, 2).red, 9);
    }
}

// A rectangle is the path of its four corners, whatever its corners, clip, colour and blend.
TEST(CAggRenderer, ARectangleMakesThePixelsOfItsPath)
{
    struct Corners {
        double x1, y1, x2, y2;
    };
    const Corners rectangles[] = {
        {2, 3, 25, 20},          // on whole pixels
        {25, 20, 2, 3},          // its corners given the other way round
        {-10, -5, 50, 60},       // beyond the buffer
        {-1e6, -1e6, 1e6, 1e6},  // far beyond it
        {5, 5, 5, 20},           // no width
        {2.5, 3, 25, 20.75},     // edges inside pixels
    };
    enum Clip { kWhole, kBox, kWholeRect, kPartRect, kNothing };
    struct Paint {
        const char* name;
        CColor colour;
        bool add;
        bool stroke;
    } const paints[] = {
        {"opaque", CColor(200, 100, 50, 255), false, false},
        {"translucent", CColor(200, 100, 50, 128), false, false},
        {"added", CColor(200, 100, 50, 255), true, false},
        {"stroked", CColor(200, 100, 50, 255), false, true},
    };
    for (const Corners& r : rectangles)
        for (Clip clip : {kWhole, kBox, kWholeRect, kPartRect, kNothing})
            for (const Paint& paint : paints) {
                SCOPED_TRACE(testing::Message() << "(" << r.x1 << ", " << r.y1 << ", " << r.x2 << ", " << r.y2
                                                << ") clip " << int(clip) << " " << paint.name);
                Canvas drawn(30, 24), traced(30, 24);
                for (Canvas* canvas : {&drawn, &traced}) {
                    CAggRenderer& renderer = canvas->renderer;
                    renderer.clearAll(CColor(10, 60, 110, 160));
                    canvas->fillRect(8, 8, 16, 16, CColor(240, 240, 240, 255));
                    if (clip == kBox)
                        renderer.clipBox(3, 4, 20, 17);
                    else if (clip == kWholeRect)
                        renderer.clipRect(Merra::CRect(4, 5, 18, 15));
                    else if (clip == kPartRect)
                        renderer.clipRect(Merra::CRect(2.5, 3, 21, 16.25));
                    else if (clip == kNothing)
                        renderer.clipBox(20, 20, 5, 5);
                    renderer.setFillColor(paint.colour);
                    renderer.setBlendMode(paint.add ? CAggRenderer::kBlendAdd : CAggRenderer::kBlendAlpha);
                    if (paint.stroke) {
                        renderer.setLineColor(CColor(0, 255, 0, 255));
                        renderer.setLineWidth(3.0);
                    } else {
                        renderer.noLine();
                    }
                }
                drawn.renderer.rectangle(r.x1, r.y1, r.x2, r.y2);
                traced.renderer.resetPath();
                traced.renderer.moveTo(r.x1, r.y1);
                traced.renderer.lineTo(r.x2, r.y1);
                traced.renderer.lineTo(r.x2, r.y2);
                traced.renderer.lineTo(r.x1, r.y2);
                traced.renderer.closePolygon();
                traced.renderer.drawPath(CAggRenderer::kFillAndStroke);
                EXPECT_TRUE(drawn.pixels == traced.pixels);
            }
}

TEST(CAggRenderer, StrokeUsesLineColourAndWidth)
{
    Canvas canvas(40, 40);
    canvas.renderer.setLineColor(CColor(255, 0, 0, 255));
    canvas.renderer.setLineWidth(4.0);
    canvas.renderer.line(0, 20, 40, 20);
    EXPECT_EQ(canvas.at(20, 18).red, 255);
    EXPECT_EQ(canvas.at(20, 21).red, 255);
    EXPECT_EQ(canvas.at(20, 23).red, 0);
    EXPECT_EQ(canvas.at(20, 16).red, 0);
    canvas.renderer.noLine();
    canvas.renderer.line(20, 0, 20, 40);
    EXPECT_EQ(canvas.at(20, 5).red, 0);
}

namespace {

void paintPattern(Canvas& canvas)
{
    canvas.renderer.clearAll(CColor(0, 0, 0, 255));
    canvas.fillRect(40, 40, 60, 60, CColor(255, 255, 255, 255));
}

}  // namespace

TEST(CAggRenderer, BlursStayInTheirBox)
{
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        Canvas canvas;
        paintPattern(canvas);
        if (kind == 0)
            canvas.renderer.stackBlur(0, 0, 70, 99, 6, 6);
        else
            canvas.renderer.recursiveBlur(0, 0, 70, 99, 6.0, 6.0);
        // Spread outwards and softened inside.
        EXPECT_GT(canvas.at(37, 50).red, 0);
        EXPECT_LT(canvas.at(40, 50).red, 255);
        // Nothing right of the box's last column changes.
        EXPECT_EQ(canvas.at(71, 50).red, 0);
        EXPECT_EQ(canvas.at(71, 50).alpha, 255);
    }
    // Radii beyond 254 are 254.
    Canvas at254, at1000;
    paintPattern(at254);
    paintPattern(at1000);
    at254.renderer.stackBlur(0, 0, 99, 99, 254, 254);
    at1000.renderer.stackBlur(0, 0, 99, 99, 1000, 1000);
    EXPECT_EQ(at254.pixels, at1000.pixels);
}

TEST(CAggRenderer, PixelFilters)
{
    Canvas canvas(4, 1);
    canvas.renderer.clearAll(CColor(30, 60, 90, 200));
    Merra::desaturateRect(canvas.renderer.renderingBuffer(), Merra::CRect(0, 0, 1, 1), 0.5f);
    // Mean 60: 30 + 30 x 0.5, 60, 90 - 15.
    EXPECT_TRUE(sameColour(canvas.at(0, 0), CColor(45, 60, 75, 200)));
    EXPECT_TRUE(sameColour(canvas.at(1, 0), CColor(30, 60, 90, 200)));
    // Weighted: (3 x 30 + 0 + 0) / 3 = 30 for every channel at amount 1.
    Merra::desaturateRectWeighted(canvas.renderer.renderingBuffer(), Merra::CRect(1, 0, 2, 1), 1.0f, 3.0f, 0.0f,
                                  0.0f);
    EXPECT_TRUE(sameColour(canvas.at(1, 0), CColor(30, 30, 30, 200)));
    // Weights that reach above 254 count as 255.
    Merra::desaturateRectWeighted(canvas.renderer.renderingBuffer(), Merra::CRect(2, 0, 3, 1), 1.0f, 30.0f, 0.0f,
                                  0.0f);
    EXPECT_TRUE(sameColour(canvas.at(2, 0), CColor(255, 255, 255, 200)));
    // Scaling clamps every byte, alpha included; a reversed rectangle is normalised.
    Merra::scaleRectPixels(canvas.renderer.renderingBuffer(), Merra::CRect(4, 1, 3, 0), 1.5f);
    EXPECT_TRUE(sameColour(canvas.at(3, 0), CColor(45, 90, 135, 255)));
    // Outside the buffer nothing happens.
    Merra::scaleRectPixels(canvas.renderer.renderingBuffer(), Merra::CRect(10, 0, 20, 1), 0.0f);
    EXPECT_EQ(canvas.at(3, 0).red, 45);
}
