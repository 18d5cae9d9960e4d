// The vector canvas: shapes, strokes, scissors and paints checked on their pixels against an
// independent rasteriser; layers and blending; text against FreeType; steady-frame allocation.
#include "platform/gui/vector/NanoVG.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "support/AllocationCounter.h"
#include "support/CanvasScene.h"
#include "support/PngFile.h"
#include "support/ReferenceRaster.h"
#include "support/RunProgram.h"
#include "support/TestSupport.h"

using namespace nvg;
using testsupport::builtinFont;
using testsupport::seededImage;

namespace {

// The default canvas of the tests; a reference raster must have the same size, since
// expectCoverage reads the canvas at the reference's coordinates.
constexpr int kWidth = 64, kHeight = 48;
constexpr float kPi = 3.14159265358979323846f;

// Channels from 0 to 255, as doubles so that expected values need no rounding.
struct Rgba {
    double r, g, b, a;
};

// Gives each test a fresh CPU context, so no image, font, layer or pixel carries over from another
// test. A test draws through frame() and then reads the result through pixel().
class NanoVG : public ::testing::Test {
protected:
    void SetUp() override { ctx = nvgCreateCPU(NVG_ANTIALIAS); ASSERT_NE(ctx, nullptr); }
    void TearDown() override { nvgDeleteCPU(ctx); }

    // One frame over an opaque black canvas.
    void frame(const std::function<void()>& draw, int width = kWidth, int height = kHeight)
    {
        // The ratio of 1 makes one canvas unit one pixel, which the expected coordinates in all
        // tests rely on.
        nvgBeginFrame(ctx, float(width), float(height), 1.0f);
        nvgBeginPath(ctx);
        nvgRect(ctx, 0, 0, float(width), float(height));
        nvgFillColor(ctx, nvgRGBA(0, 0, 0, 255));
        nvgFill(ctx);
        // Runs after the background, so the background is painted with the state of a new frame:
        // layer 0, normal blending, full alpha. What draw sets does not affect it.
        draw();
        nvgEndFrame(ctx);
    }

    // Points at the four bytes of a pixel, red first. The canvas is looked up at each call, so the
    // answer follows a canvas that a later frame has resized. There is no range check; x and y
    // must lie on the canvas.
    const uint8_t* pixel(int x, int y) const
    {
        const NVGcanvas canvas = nvgCanvas(ctx);
        return canvas.pixels + size_t(y) * size_t(canvas.stride) + size_t(x) * 4;
    }

    // Every pixel is the colour (straight, opaque) laid over black with the reference coverage:
    // exact away from the edges (where the reference's 3 x 3 neighbourhood is all 0 or all 1),
    // within the tolerance on them.
    void expectCoverage(const testsupport::Coverage& coverage, Rgba colour, double edgeTolerance)
    {
        // Counts wrong channels and not wrong pixels, so one pixel can add up to three.
        int mismatches = 0;
        const auto uniform = [&](int x, int y) {
            const double c = coverage.at(x, y);
            if (c != 0.0 && c != 1.0)
                return false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // Neighbours beyond the canvas are clamped back onto it, so a pixel on the
                    // border is judged by the neighbours it has.
                    const int nx = std::clamp(x + dx, 0, coverage.width - 1), ny = std::clamp(y + dy, 0, coverage.height - 1);
                    if (coverage.at(nx, ny) != c)
                        return false;
                }
            return true;
        };
        for (int y = 0; y < coverage.height; ++y)
            for (int x = 0; x < coverage.width; ++x) {
                const double c = coverage.at(x, y);
                // Over black the background adds nothing, so the result is colour * coverage: a
                // half-covered pixel of 255, 128, 64 should read 127.5, 64, 32. The alpha stays
                // 255 because the canvas was opaque.
                const double expected[3] = {colour.r * c, colour.g * c, colour.b * c};
                const uint8_t* p = pixel(x, y);
                // With coverage 0 or 1 and whole colours the expected value is a whole number, so
                // 0.5 allows no difference at all.
                const double tolerance = uniform(x, y) ? 0.5 : edgeTolerance;
                // The counter rises only when the difference is too large, and the first five are
                // printed with their place. The rest are only counted, so one misplaced shape does
                // not flood the log.
                for (int k = 0; k < 3; ++k)
                    if (std::fabs(p[k] - expected[k]) > tolerance && ++mismatches < 6)
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << k << ": " << int(p[k])
                                      << ", expected " << expected[k] << " (coverage " << c << ")";
                EXPECT_EQ(p[3], 255);
            }
        EXPECT_EQ(mismatches, 0);
    }

    NVGcontext* ctx = nullptr;
};

// Gives an inside test for coverageOf. The radius must be at most half the shorter side, or the
// clamps below would get reversed bounds.
std::function<bool(double, double)> roundedRect(double x, double y, double w, double h, double r)
{
    return [=](double px, double py) {
        if (px < x || px >= x + w || py < y || py >= y + h)
            return false;
        // The nearest point of the rectangle shrunk by the radius. For x 6, y 5, w 40, h 30, r 8,
        // the point (26, 5.5) is compared with (26, 13), 7.5 away and inside; near the corner,
        // (6.5, 5.5) is compared with (14, 13), about 10.6 away and outside.
        const double cx = std::clamp(px, x + r, x + w - r), cy = std::clamp(py, y + r, y + h - r);
        return std::hypot(px - cx, py - cy) < r;
    };
}

TEST_F(NanoVG, ShapesMatchTheReference)
{
    // Straight edges on whole and half pixels: the reference is exact there, so within 2 for
    // rounding. Other edges: 16 point rows per pixel each miss up to a sixteenth of their row,
    // so the reference itself may be off by about 4.
    constexpr double kStraight = 2.0, kCurved = 4.0;
    // draw both adds the shape and paints it, so a row can choose between fill and stroke; the
    // loop has begun the path and set both colours before.
    struct Case {
        const char* name;
        std::function<void(NVGcontext*)> draw;
        testsupport::Coverage coverage;
        double tolerance;
    };
    // The negative rectangle runs from (30, 20) back to (10, 8), hence the reference of the first
    // row. The width-1 stroke is centred on y = 10 and so covers half of pixel rows 9 and 10, not
    // one full row. The arc of 7.5 radians is longer than a turn of about 6.28 and must stop at
    // one circle.
    const Case cases[] = {
        {"rectangle on whole pixels", [](NVGcontext* c) { nvgRect(c, 10, 8, 20, 12); nvgFill(c); },
         testsupport::rectangleCoverage(kWidth, kHeight, 10, 8, 30, 20), kStraight},
        {"rectangle on half pixels", [](NVGcontext* c) { nvgRect(c, 10.5f, 8.5f, 20, 12.5f); nvgFill(c); },
         testsupport::rectangleCoverage(kWidth, kHeight, 10.5, 8.5, 30.5, 21), kStraight},
        {"negative width and height", [](NVGcontext* c) { nvgRect(c, 30, 20, -20, -12); nvgFill(c); },
         testsupport::rectangleCoverage(kWidth, kHeight, 10, 8, 30, 20), kStraight},
        {"width-1 stroke on whole pixels",
         [](NVGcontext* c) { nvgMoveTo(c, 5, 10); nvgLineTo(c, 40, 10); nvgStrokeWidth(c, 1); nvgStroke(c); },
         testsupport::lineCoverage(kWidth, kHeight, 5, 10, 40, 10, 1), kStraight},
        {"width-3 diagonal stroke",
         [](NVGcontext* c) { nvgMoveTo(c, 5, 5); nvgLineTo(c, 40, 30); nvgStrokeWidth(c, 3); nvgStroke(c); },
         testsupport::lineCoverage(kWidth, kHeight, 5, 5, 40, 30, 3), kCurved},
        {"rounded rectangle", [](NVGcontext* c) { nvgRoundedRect(c, 6, 5, 40, 30, 8); nvgFill(c); },
         testsupport::coverageOf(kWidth, kHeight, roundedRect(6, 5, 40, 30, 8)), kCurved},
        {"ellipse", [](NVGcontext* c) { nvgEllipse(c, 30.3f, 22.7f, 20, 13); nvgFill(c); },
         testsupport::ellipseCoverage(kWidth, kHeight, 30.3, 22.7, 20, 13), kCurved},
        {"arc of 360 degrees", [](NVGcontext* c) { nvgArc(c, 30, 24, 15, 0.3f, 0.3f + 2 * kPi, NVG_CW); nvgFill(c); },
         testsupport::ellipseCoverage(kWidth, kHeight, 30, 24, 15, 15), kCurved},
        {"arc of more than 360 degrees", [](NVGcontext* c) { nvgArc(c, 30, 24, 15, 0, 7.5f, NVG_CW); nvgFill(c); },
         testsupport::ellipseCoverage(kWidth, kHeight, 30, 24, 15, 15), kCurved},
        // A sweep of -90 degrees is the 270-degree arc; the fill closes it with the chord
        // from its end back to its start, which cuts the missing quarter off the disc.
        {"arc with a negative sweep",
         [](NVGcontext* c) { nvgArc(c, 30, 24, 15, 0.3f, 0.3f - kPi / 2, NVG_CW); nvgFill(c); },
         testsupport::coverageOf(kWidth, kHeight, [](double x, double y) {
             // Start and end of the arc on the circle, computed in double apart from the canvas.
             const double x0 = 30 + 15 * std::cos(0.3), y0 = 24 + 15 * std::sin(0.3);
             const double x1 = 30 + 15 * std::cos(0.3 - kPi / 2), y1 = 24 + 15 * std::sin(0.3 - kPi / 2);
             // The sign of this cross product tells on which side of the chord a point lies.
             const auto side = [&](double px, double py) { return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0); };
             const double dx = x - 30, dy = y - 24;
             // Inside the circle of radius 15, and on the same side of the chord as the centre.
             // The 270-degree arc keeps the larger part of the disc, which is the part holding the
             // centre.
             return dx * dx + dy * dy < 225 && side(x, y) * side(30, 24) >= 0;
         }),
         kCurved},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        frame([&] {
            nvgBeginPath(ctx);
            nvgFillColor(ctx, nvgRGBA(255, 128, 64, 255));
            nvgStrokeColor(ctx, nvgRGBA(255, 128, 64, 255));
            row.draw(ctx);
        });
        expectCoverage(row.coverage, {255, 128, 64, 255}, row.tolerance);
    }
}

TEST_F(NanoVG, ScissorUnderScaleAndRotationClipsEverythingOutside)
{
    frame([&] {
        // The scissor of 16 by 12 around the origin is scaled to 32 by 18 and centred on (32, 24),
        // which gives the half sizes 16 and 9 of the reference.
        nvgTranslate(ctx, 32, 24);
        nvgRotate(ctx, 0.5f);
        nvgScale(ctx, 2, 1.5f);
        nvgScissor(ctx, -8, -6, 16, 12);
        // The scissor keeps the transform it was set under, so the reset affects only the
        // rectangle, which then covers the whole canvas. What is left to see is the scissor's own
        // shape.
        nvgResetTransform(ctx);
        nvgBeginPath(ctx);
        nvgRect(ctx, -10, -10, 100, 100);
        nvgFillColor(ctx, nvgRGBA(255, 255, 255, 255));
        nvgFill(ctx);
    });
    // Rotated edges: the reference's own error, as for curves.
    expectCoverage(testsupport::rotatedRectangleCoverage(kWidth, kHeight, 32, 24, 16, 9, 0.5), {255, 255, 255, 255}, 4.0);
    // Nothing at all where the scissor does not reach.
    const testsupport::Coverage outside =
        testsupport::rotatedRectangleCoverage(kWidth, kHeight, 32, 24, 16.75, 9.75, 0.5);
    // This reference is larger by 0.75 on each side, a little more than half a pixel's diagonal,
    // so the softened border falls inside it. The pixels it does not touch must be exactly black,
    // with no tolerance.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (outside.at(x, y) == 0.0) {
                ASSERT_EQ(pixel(x, y)[0], 0) << x << ", " << y;
            }
}

TEST_F(NanoVG, ResetScissorDrawsEverywhereAndRestoreBringsTheScissorBack)
{
    frame([&] {
        nvgScissor(ctx, 10, 10, 10, 10);
        // Stores the scissor, so the reset below lasts only until nvgRestore.
        nvgSave(ctx);
        nvgResetScissor(ctx);
        nvgBeginPath(ctx);
        nvgRect(ctx, 0, 0, 5, 5);
        nvgFillColor(ctx, nvgRGBA(255, 0, 0, 255));
        nvgFill(ctx);
        nvgRestore(ctx);
        nvgBeginPath(ctx);
        nvgRect(ctx, 0, 0, 64, 48);
        nvgFillColor(ctx, nvgRGBA(0, 255, 0, 255));
        nvgFill(ctx);
    });
    // Red at (2, 2) lies outside the scissor, so the reset worked; it also stays red because the
    // restored scissor keeps the green rectangle away from it.
    EXPECT_EQ(pixel(2, 2)[0], 255);
    EXPECT_EQ(pixel(15, 15)[1], 255);
    // The scissor covers 10 to 20 in both directions, so x = 25 and x = 9 lie to either side of
    // it.
    EXPECT_EQ(pixel(25, 15)[1], 0);
    EXPECT_EQ(pixel(9, 15)[1], 0);
}

TEST_F(NanoVG, GradientsAtNamedPoints)
{
    struct Point {
        int x, y;
        double grey;  // expected, 0..255
    };
    struct Case {
        const char* name;
        std::function<NVGpaint(NVGcontext*)> paint;
        std::vector<Point> points;
    };
    const NVGcolor white = nvgRGBA(255, 255, 255, 255), black = nvgRGBA(0, 0, 0, 255);
    // Colours are taken at pixel centres. Pixel 29 of the linear case stands at 29.5, 19.5 of 40
    // along the line, thus about 124. The box and the circle start at half coordinates so that
    // their distances come out whole: pixel 51 is 1 beyond the box's edge at 50.5, the share of
    // the outer colour is (1 + 3) / 6, and the grey is 85.
    const Case cases[] = {
        // Linear: the share along the line from start to end, clamped.
        {"linear", [&](NVGcontext* c) { return nvgLinearGradient(c, 10, 0, 50, 0, black, white); },
         {{2, 5, 0}, {10, 5, 255 * 0.5 / 40}, {29, 20, 255 * 19.5 / 40}, {49, 40, 255 * 39.5 / 40}, {60, 5, 255}}},
        // Box: inner colour inside, half way on the box's edge, outer colour a feather away.
        {"box", [&](NVGcontext* c) { return nvgBoxGradient(c, 10.5f, 10.5f, 40, 20, 4, 6, white, black); },
         {{30, 20, 255}, {30, 10, 127.5}, {51, 20, 255 * (1 - (1 + 3) / 6.0)}, {30, 2, 0}, {60, 20, 0}}},
        // Radial with inner radius 0: the share of the outer radius.
        {"radial", [&](NVGcontext* c) { return nvgRadialGradient(c, 30.5f, 20.5f, 0, 20, white, black); },
         {{30, 20, 255}, {40, 20, 255 * 0.5}, {30, 35, 255 * 0.25}, {60, 40, 0}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        frame([&] {
            nvgBeginPath(ctx);
            nvgRect(ctx, 0, 0, kWidth, kHeight);
            nvgFillPaint(ctx, row.paint(ctx));
            nvgFill(ctx);
        });
        for (const Point& p : row.points) {
            SCOPED_TRACE(testing::Message() << "at (" << p.x << ", " << p.y << ")");
            // The channels are equal in a grey, so checking red is enough.
            EXPECT_NEAR(pixel(p.x, p.y)[0], p.grey, 1.0);  // rounding of the colour to bytes
            EXPECT_EQ(pixel(p.x, p.y)[3], 255);
        }
    }
}

TEST_F(NanoVG, GradientFollowsTheTransformInEffectWhenSet)
{
    // The paint takes the translation with it: the gradient runs from x = 20 to 30, although the
    // rectangle is drawn after the reset. Pixel 25 has its centre at 25.5, so its share is 5.5 /
    // 10.
    frame([&] {
        nvgTranslate(ctx, 20, 0);
        nvgFillPaint(ctx, nvgLinearGradient(ctx, 0, 0, 10, 0, nvgRGBA(0, 0, 0, 255), nvgRGBA(255, 255, 255, 255)));
        nvgResetTransform(ctx);
        nvgBeginPath(ctx);
        nvgRect(ctx, 0, 0, kWidth, kHeight);
        nvgFill(ctx);
    });
    EXPECT_EQ(pixel(19, 5)[0], 0);
    EXPECT_NEAR(pixel(25, 5)[0], 255 * 5.5 / 10, 1.0);
    EXPECT_EQ(pixel(31, 5)[0], 255);
}

// The reference for scaled images: tx and ty are in texels, and the result is the unrounded value
// of one channel.
double bilinear(const std::vector<uint8_t>& image, int w, int h, double tx, double ty, int channel)
{
    // Texel centres lie at half coordinates, so 0.5 is taken off to count from the first centre.
    // At tx = 1.75 this gives 1.25, which is three quarters of texel 1 and one quarter of texel 2.
    const double fx = tx - 0.5, fy = ty - 0.5;
    // floor and not a plain cast, because the position can be negative: tx = 0.25 gives -0.25,
    // which must become -1 with a share of 0.75. A cast would give 0 and a negative share.
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const double ax = fx - x0, ay = fy - y0;
    const auto at = [&](int x, int y) {
        // Indices beyond the image are held at its edge, so at a border both neighbours can be the
        // same texel.
        return double(image[(size_t(std::clamp(y, 0, h - 1)) * size_t(w) + size_t(std::clamp(x, 0, w - 1))) * 4 + size_t(channel)]);
    };
    const double top = at(x0, y0) * (1 - ax) + at(x0 + 1, y0) * ax;
    const double bottom = at(x0, y0 + 1) * (1 - ax) + at(x0 + 1, y0 + 1) * ax;
    return top * (1 - ay) + bottom * ay;
}

TEST_F(NanoVG, ImagePatternsUnscaledDoubledAndQuartered)
{
    // Seeded, so a failure can be repeated with the same texels.
    const std::vector<uint8_t> small = seededImage(8, 8, 7), large = seededImage(32, 32, 11);
    const int smallImage = nvgCreateImageRGBA(ctx, 8, 8, 0x11, small.data());
    const int largeImage = nvgCreateImageRGBA(ctx, 32, 32, 0x11, large.data());
    ASSERT_GT(smallImage, 0);
    ASSERT_GT(largeImage, 0);
    int w = 0, h = 0;
    nvgImageSize(ctx, largeImage, &w, &h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);

    // Drawn on a transparent canvas, so the canvas holds the sampled bytes themselves.
    const auto draw = [&](int image, float x, float y, float size) {
        // This frame has a clear fill and serves only to bring the canvas to its size, so that its
        // bytes exist and can be zeroed below.
        nvgBeginFrame(ctx, kWidth, kHeight, 1);
        nvgBeginPath(ctx);
        nvgRect(ctx, 0, 0, kWidth, kHeight);
        nvgFillColor(ctx, nvgRGBA(0, 0, 0, 0));
        nvgAdditive(ctx, 0);
        nvgGlobalAlpha(ctx, 1);
        nvgFill(ctx);
        nvgEndFrame(ctx);
        // A clear fill blends to nothing and leaves older pixels standing, so the bytes are zeroed
        // by hand. It must happen between the frames: the second one then draws the image over
        // nothing, and its alpha can be checked too.
        std::memset(const_cast<uint8_t*>(nvgCanvas(ctx).pixels), 0, size_t(kWidth) * kHeight * 4);
        nvgBeginFrame(ctx, kWidth, kHeight, 1);
        nvgBeginPath(ctx);
        nvgRect(ctx, x, y, size, size);
        nvgFillPaint(ctx, nvgImagePattern(ctx, x, y, size, size, 0, image, 1));
        nvgFill(ctx);
        nvgEndFrame(ctx);
    };

    // At its own size and on whole pixels each pixel centre meets a texel centre, so the bytes
    // must be equal, without tolerance.
    draw(smallImage, 5, 7, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(pixel(5 + x, 7 + y)[c], small[(size_t(y) * 8 + size_t(x)) * 4 + size_t(c)]) << x << ", " << y;
    // The columns just left and right of the image stay clear, so nothing bleeds over its edge.
    EXPECT_EQ(pixel(4, 7)[3], 0);
    EXPECT_EQ(pixel(13, 7)[3], 0);

    // Twice the size: the centre of pixel x, at x + 0.5, falls on (x + 0.5) / 2 in the image.
    draw(smallImage, 0, 0, 16);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {3, 5}, {7, 8}, {10, 1}, {15, 15}, {6, 12}}) {
        SCOPED_TRACE(testing::Message() << "doubled at (" << x << ", " << y << ")");
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(pixel(x, y)[c], bilinear(small, 8, 8, (x + 0.5) / 2, (y + 0.5) / 2, c), 1.0);
    }

    // A quarter of the size: each pixel is the mean of a 4 x 4 block (two rounded halvings).
    draw(largeImage, 0, 0, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                // Pixel (1, 0), for example, is the mean of columns 4 to 7 in rows 0 to 3.
                for (int dy = 0; dy < 4; ++dy)
                    for (int dx = 0; dx < 4; ++dx)
                        sum += large[(size_t(4 * y + dy) * 32 + size_t(4 * x + dx)) * 4 + size_t(c)];
                ASSERT_NEAR(pixel(x, y)[c], sum / 16, 1.0) << x << ", " << y << " channel " << c;
            }
}

// Texel for pixel over an opaque canvas: repeated, clamped beyond the image's edges, opaque texels
// replacing the canvas, clear ones leaving it, the others blended over it, and a global alpha
// scaling all of them.
TEST_F(NanoVG, UnscaledImagesRepeatClampAndBlendTexelByTexel)
{
    // One row of eight premultiplied texels: opaque, half covering, clear, and so on.
    std::vector<uint8_t> row;
    // Columns 0, 3 and 6 are opaque, 1, 4 and 7 have alpha 128, and 2 and 5 are clear. The colours
    // are multiplied by alpha beforehand: red in column 1 is 180 * 128 / 255, stored as 90.
    for (int x = 0; x < 8; ++x) {
        const uint8_t a = x % 3 == 0 ? 255 : (x % 3 == 1 ? 128 : 0);
        for (const int c : {200 - 20 * x, 30 + 25 * x, 90})
            row.push_back(uint8_t(c * a / 255));
        row.push_back(a);
    }
    std::vector<uint8_t> texels;
    // All four rows are equal, so the test can read a single row of the canvas and leave y out of
    // the expectation.
    for (int y = 0; y < 4; ++y)
        texels.insert(texels.end(), row.begin(), row.end());
    const uint8_t grey = 60;
    // Source over canvas with premultiplied colour: the source is added and the canvas shrinks by
    // the cover. Red in column 1 is 90 + 60 * (1 - 128 / 255), about 120. At half alpha both
    // source and cover are halved, so column 0 gives 100 + 30 = 130. For channel 3 the canvas
    // value is 255, so the result stays 255.
    const auto expected = [&](int column, int c, double alpha) {
        const double source = row[size_t(column) * 4 + size_t(c)] * alpha, cover = row[size_t(column) * 4 + 3] * alpha;
        return source + (c == 3 ? 255.0 : grey) * (1.0 - cover / 255.0);
    };
    struct Case {
        const char* name;
        int flags;
        float originX;
        float alpha;
    };
    // The origin of 3 leaves pixels to the left of the image, and -13 puts the image's first copy
    // off the canvas; both need the repeat to work with negative offsets.
    const Case cases[] = {
        {"repeated", 0x11 | NVG_IMAGE_REPEATX | NVG_IMAGE_REPEATY, 3, 1.0f},
        {"repeated from the left of the canvas", 0x11 | NVG_IMAGE_REPEATX | NVG_IMAGE_REPEATY, -13, 1.0f},
        {"clamped", 0x11, 20, 1.0f},
        {"clamped, half alpha", 0x11, 20, 0.5f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const int image = nvgCreateImageRGBA(ctx, 8, 4, test.flags, texels.data());
        ASSERT_GT(image, 0);
        frame([&] {
            nvgBeginPath(ctx);
            nvgRect(ctx, 0, 0, kWidth, kHeight);
            nvgFillColor(ctx, nvgRGBA(grey, grey, grey, 255));
            nvgFill(ctx);
            nvgBeginPath(ctx);
            nvgRect(ctx, 0, 2, kWidth, 4);
            nvgFillPaint(ctx, nvgImagePattern(ctx, test.originX, 2, 8, 4, 0, image, test.alpha));
            nvgFill(ctx);
        });
        const bool repeated = test.flags & NVG_IMAGE_REPEATX;
        for (int x = 0; x < kWidth; ++x) {
            // The column of the image under pixel x, before repeat or clamp; it is negative to the
            // left of the origin.
            const int offset = x - int(test.originX);
            // The remainder of a negative number is negative in C++, so 8 is added and the
            // remainder taken again: offset -3 gives column 5. Clamped, the pixels left of the
            // image show column 0 and those right of it column 7.
            const int column = repeated ? ((offset % 8) + 8) % 8 : std::clamp(offset, 0, 7);
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(pixel(x, 3)[c], expected(column, c, test.alpha), 1.0) << "x " << x << " channel " << c;
        }
        EXPECT_EQ(pixel(5, 1)[0], grey) << "above the rectangle";
        nvgDeleteImage(ctx, image);
    }
}

TEST_F(NanoVG, ImageCreationRefusesBadSizes)
{
    // The four 255-filled texels suit the one creation here that is meant to succeed.
    const std::vector<uint8_t> bytes(16, 255);
    // An image id is greater than 0, so 0 can report the refusal.
    EXPECT_EQ(nvgCreateImageRGBA(ctx, 0, 4, 0, bytes.data()), 0);
    EXPECT_EQ(nvgCreateImageRGBA(ctx, 2, -1, 0, bytes.data()), 0);
    EXPECT_EQ(nvgCreateImageRGBA(ctx, 16385, 1, 0x11, nullptr), 0);
    EXPECT_EQ(nvgCreateImageRGBA(ctx, 1, 16385, 0x11, nullptr), 0);
    const int image = nvgCreateImageRGBA(ctx, 2, 2, 0x11, bytes.data());
    EXPECT_GT(image, 0);
    nvgDeleteImage(ctx, image);
    // Set to -1 to show that the call writes 0 for a deleted image and does not just leave the
    // variables alone.
    int w = -1, h = -1;
    nvgImageSize(ctx, image, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(NanoVG, GlobalAlphaScalesFillsAndImages)
{
    const std::vector<uint8_t> white(4 * 4 * 4, 255);
    const int image = nvgCreateImageRGBA(ctx, 4, 4, 0x11, white.data());
    frame([&] {
        // Set inside the frame, after the black background has been laid at full alpha.
        nvgGlobalAlpha(ctx, 0.5f);
        nvgBeginPath(ctx);
        nvgRect(ctx, 0, 0, 10, 10);
        nvgFillColor(ctx, nvgRGBA(255, 0, 0, 255));
        nvgFill(ctx);
        nvgBeginPath(ctx);
        nvgRect(ctx, 20, 0, 4, 4);
        nvgFillPaint(ctx, nvgImagePattern(ctx, 20, 0, 4, 4, 0, image, 0.5f));
        nvgFill(ctx);
    });
    EXPECT_NEAR(pixel(5, 5)[0], 127.5, 1.0);
    EXPECT_EQ(pixel(5, 5)[3], 255);
    // The pattern's own alpha and the global one multiply: 0.5 * 0.5 leaves a quarter of white,
    // about 64.
    EXPECT_NEAR(pixel(21, 1)[1], 255 * 0.25, 1.0);
}

TEST_F(NanoVG, HigherLayersEndOnTopAndIssueOrderHoldsWithinALayer)
{
    frame([&] {
        // nvgRenderLayer sets the layer and returns the one before it, here the 0 of a new frame.
        EXPECT_EQ(nvgRenderLayer(ctx, 1), 0);
        nvgBeginPath(ctx);
        nvgRect(ctx, 0, 0, 20, 20);
        nvgFillColor(ctx, nvgRGBA(255, 0, 0, 255));
        nvgFill(ctx);
        EXPECT_EQ(nvgRenderLayer(ctx, 0), 1);
        nvgBeginPath(ctx);
        nvgRect(ctx, 10, 10, 20, 20);
        nvgFillColor(ctx, nvgRGBA(0, 255, 0, 255));
        nvgFill(ctx);
        nvgBeginPath(ctx);
        nvgRect(ctx, 15, 15, 20, 20);
        nvgFillColor(ctx, nvgRGBA(0, 0, 255, 255));
        nvgFill(ctx);
        // Issued last, yet drawn beneath everything, because the layer is sorted before the order
        // of the calls.
        nvgRenderLayer(ctx, -3);
        nvgBeginPath(ctx);
        nvgRect(ctx, 0, 0, 64, 48);
        nvgFillColor(ctx, nvgRGBA(90, 90, 90, 255));
        nvgFill(ctx);
    });
    // All three coloured rectangles cover (17, 17). Red was issued first and would lie lowest if
    // the layer had no effect.
    const uint8_t* overlap = pixel(17, 17);
    EXPECT_EQ(overlap[0], 255) << "layer 1 above layer 0";
    // Only green and blue reach (25, 25), both in layer 0, so here the order of the calls decides.
    const uint8_t* lower = pixel(25, 25);
    EXPECT_EQ(lower[2], 255) << "the later shape of layer 0 on top";
    EXPECT_EQ(lower[1], 0);
    EXPECT_EQ(pixel(12, 25)[1], 255);
    EXPECT_EQ(pixel(50, 40)[0], 0) << "the negative layer lies under layer 0's black background";
}

TEST_F(NanoVG, AdditiveAddsTheColour)
{
    for (const bool additive : {true, false}) {
        SCOPED_TRACE(additive ? "additive" : "normal");
        frame([&] {
            nvgAdditive(ctx, additive);
            // The same opaque shape twice: added up it gives 100 + 100, while in normal blending
            // the second replaces the first and leaves 100.
            for (int k = 0; k < 2; ++k) {
                nvgBeginPath(ctx);
                nvgRect(ctx, 0, 0, 10, 10);
                nvgFillColor(ctx, nvgRGBA(100, 0, 0, 255));
                nvgFill(ctx);
            }
        });
        EXPECT_NEAR(pixel(5, 5)[0], additive ? 200 : 100, 1.0);
    }
}

TEST_F(NanoVG, SaveAndRestoreKeepLayerAndAdditiveFlag)
{
    frame([&] {
        nvgRenderLayer(ctx, 5);
        nvgAdditive(ctx, 1);
        nvgSave(ctx);
        // The returned 5 shows that nvgSave leaves the current layer as it is; the 2 set here is
        // what nvgRestore must undo.
        EXPECT_EQ(nvgRenderLayer(ctx, 2), 5);
        nvgAdditive(ctx, 0);
        nvgRestore(ctx);
        EXPECT_EQ(nvgRenderLayer(ctx, 5), 5);
        for (int k = 0; k < 2; ++k) {
            nvgBeginPath(ctx);
            nvgRect(ctx, 0, 0, 10, 10);
            nvgFillColor(ctx, nvgRGBA(100, 0, 0, 255));
            nvgFill(ctx);
        }
    });
    // 200 can only come from adding, so the flag came back as well.
    EXPECT_NEAR(pixel(5, 5)[0], 200, 1.0);
    // A new frame starts with layer 0 and normal blending.
    frame([&] {
        // The frame before ended in layer 5 with adding on; neither may last into this one.
        EXPECT_EQ(nvgRenderLayer(ctx, 0), 0);
        for (int k = 0; k < 2; ++k) {
            nvgBeginPath(ctx);
            nvgRect(ctx, 0, 0, 10, 10);
            nvgFillColor(ctx, nvgRGBA(100, 0, 0, 255));
            nvgFill(ctx);
        }
    });
    EXPECT_NEAR(pixel(5, 5)[0], 100, 1.0);
}

// -------------------------------------------------------------------------------------------------
// Text.

struct InkBox {
    // The limits start reversed, so the first pixel found sets all four through min and max, and a
    // box that met no pixel has right < left and counts as empty.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    bool empty() const { return right < left; }
};

// What FreeType itself draws of the text, unhinted, at the size that makes descender to
// ascender `size` pixels, starting at pen (x, baseline).
struct FreeTypeText {
    // One byte for each pixel, row by row without padding.
    std::vector<uint8_t> coverage;
    // The sum of the glyph advances in pixels, without the starting position.
    double advance = 0;
};

FreeTypeText renderWithFreeType(const std::string& font, const char* text, double size, double x, double baseline,
                                int width, int height)
{
    FreeTypeText out;
    out.coverage.assign(size_t(width) * size_t(height), 0);
    FT_Library library;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    // FreeType reads from the string's memory and makes no copy, so the font must outlive the
    // face.
    EXPECT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(font.data()), FT_Long(font.size()), 0, &face), 0);
    // FreeType is given the size of the em and not the height from descender to ascender. With
    // 1000 units to the em and 1250 from descender to ascender, size 20 needs an em of 16 pixels.
    const double em = size * face->units_per_EM / double(face->ascender - face->descender);
    // The size is in 1/64 points; at 72 dpi a point is a pixel.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(em * 64)), 72, 72);
    double pen = x;
    for (const char* c = text; *c; ++c) {
        // The fraction of the pen shifts the outline before it is drawn, in 1/64 pixel: 10.3 gives
        // 19. The whole part is added to the bitmap's position below, so neither is lost nor
        // counted twice.
        FT_Vector delta{FT_Pos(std::lround((pen - std::floor(pen)) * 64)), 0};
        FT_Set_Transform(face, nullptr, &delta);
        // Each byte is taken as one character code, so the text must be plain ASCII.
        EXPECT_EQ(FT_Load_Char(face, FT_ULong(*c), FT_LOAD_NO_HINTING | FT_LOAD_RENDER), 0);
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const int left = int(std::floor(pen)) + face->glyph->bitmap_left;
        // bitmap_top counts upwards from the baseline, while canvas rows count downwards.
        const int top = int(std::lround(baseline)) - face->glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int px = left + int(col), py = top + int(row);
                if (px >= 0 && px < width && py >= 0 && py < height) {
                    uint8_t& dst = out.coverage[size_t(py) * size_t(width) + size_t(px)];
                    // Neighbouring glyphs can share pixels, so their coverage is added and held at
                    // 255; as a bare byte, 200 + 100 would wrap to 44.
                    dst = uint8_t(std::min(255, dst + bitmap.buffer[row * unsigned(bitmap.pitch) + col]));
                }
            }
        // The unhinted advance in 16.16 fixed point. The pen moves by it alone, so no kerning
        // enters the reference.
        const double advance = face->glyph->linearHoriAdvance / 65536.0;
        pen += advance;
        out.advance += advance;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return out;
}

// Ascender and descender (negative) in font units.
std::pair<double, double> fontMetrics(const std::string& font)
{
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    // Stays 0, 0 when the font cannot be opened.
    std::pair<double, double> metrics{0, 0};
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(font.data()), FT_Long(font.size()), 0, &face) == 0) {
        metrics = {face->ascender, face->descender};
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return metrics;
}

// Finds the box around all values above the threshold. Taking the values through a function lets
// the canvas and FreeType's coverage be measured by the same rule.
InkBox inkOf(const std::function<int(int, int)>& value, int width, int height, int threshold)
{
    InkBox box;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (value(x, y) > threshold) {
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
            }
    return box;
}

class NanoVGText : public NanoVG {
protected:
    static constexpr int kTextWidth = 400, kTextHeight = 60;
    // ASCII, as renderWithFreeType needs it; g and j reach below the baseline, so the lower edge
    // of the ink is tested too.
    static constexpr const char* kText = "Hamburg 42, fjord";

    void SetUp() override
    {
        NanoVG::SetUp();
        font = builtinFont("arial.ttf");
        ASSERT_FALSE(font.empty());
        // The final 0 leaves the font data with the caller. The member string keeps it alive, and
        // TearDown deletes the context before the string goes.
        fontId = nvgCreateFontMem(ctx, "arial", reinterpret_cast<unsigned char*>(font.data()), int(font.size()), 0);
        ASSERT_GE(fontId, 0);
    }

    // Draws the text white on black and returns the box of its ink. end, if given, receives what
    // nvgText returns, the pen's x behind the last glyph.
    InkBox drawText(int align, float x, float y, float blur = 0.0f, float* end = nullptr)
    {
        frame(
            [&] {
                // The font state is set inside the frame, because a new frame starts from the
                // default state.
                nvgFontFace(ctx, "arial");
                nvgFontSize(ctx, 20);
                nvgFontBlur(ctx, blur);
                nvgTextAlign(ctx, align);
                nvgFillColor(ctx, nvgRGBA(255, 255, 255, 255));
                const float result = nvgText(ctx, x, y, kText, nullptr);
                if (end)
                    *end = result;
            },
            kTextWidth, kTextHeight);
        // White on black makes any one channel the ink. The threshold of 16 passes over the
        // faintest edge pixels.
        return inkOf([&](int px, int py) { return pixel(px, py)[0]; }, kTextWidth, kTextHeight, 16);
    }

    std::string font;
    int fontId = -1;
};

TEST_F(NanoVGText, FontsAreFoundByNameAndBadDataIsRefused)
{
    EXPECT_EQ(nvgFindFont(ctx, "arial"), fontId);
    EXPECT_EQ(nvgFindFont(ctx, "missing"), -1);
    std::vector<unsigned char> junk(100, 0x5A);
    // The final 1 offers the data to the canvas to free. It belongs to a vector, so the test holds
    // only because refused data is left to the caller.
    EXPECT_EQ(nvgCreateFontMem(ctx, "junk", junk.data(), int(junk.size()), 1), -1);
    EXPECT_EQ(junk[0], 0x5A) << "the caller keeps data that was refused";
    EXPECT_EQ(nvgCreateFontMem(ctx, "empty", junk.data(), 0, 0), -1);
}

TEST_F(NanoVGText, InkAndAdvanceMatchFreeType)
{
    // The same position, size and threshold as for the canvas text below. The start at 10.3 tests
    // that a fraction of a pixel is carried along.
    const FreeTypeText reference = renderWithFreeType(font, kText, 20, 10.3, 40, kTextWidth, kTextHeight);
    const InkBox expected = inkOf([&](int x, int y) { return reference.coverage[size_t(y) * kTextWidth + size_t(x)]; },
                                  kTextWidth, kTextHeight, 16);
    ASSERT_FALSE(expected.empty());
    float end = 0;
    const InkBox ink = drawText(NVG_ALIGN_LEFT | NVG_ALIGN_BASELINE, 10.3f, 40, 0, &end);
    EXPECT_NEAR(ink.left, expected.left, 1);
    EXPECT_NEAR(ink.right, expected.right, 1);
    EXPECT_NEAR(ink.top, expected.top, 1);
    EXPECT_NEAR(ink.bottom, expected.bottom, 1);

    nvgFontFace(ctx, "arial");
    nvgFontSize(ctx, 20);
    nvgTextAlign(ctx, NVG_ALIGN_LEFT | NVG_ALIGN_BASELINE);
    float bounds[4];
    const float advance = nvgTextBounds(ctx, 0, 0, kText, nullptr, bounds);
    EXPECT_NEAR(advance, reference.advance, 0.5);
    // nvgText returns a position and not a width, so the start is added to the advance.
    EXPECT_NEAR(end, 10.3 + reference.advance, 0.5);
    EXPECT_NEAR(bounds[2] - bounds[0], advance, 1e-3);
    EXPECT_NEAR(bounds[3] - bounds[1], 20, 1e-3) << "the size is descender to ascender";
}

TEST_F(NanoVGText, AnchorsPlaceTheInk)
{
    // The anchor at 200 on a canvas 400 wide leaves room to move the whole text to its left.
    const InkBox left = drawText(NVG_ALIGN_LEFT | NVG_ALIGN_BASELINE, 200, 40);
    nvgFontFace(ctx, "arial");
    nvgFontSize(ctx, 20);
    const float advance = nvgTextBounds(ctx, 0, 0, kText, nullptr, nullptr);
    // Keeps the expected shifts, at least 50 pixels, far above the tolerance of 1.
    ASSERT_GT(advance, 100);
    struct Case {
        const char* name;
        int align;
        double shift;  // of the ink against the left-aligned text
    };
    const Case cases[] = {
        {"centre", NVG_ALIGN_CENTER | NVG_ALIGN_BASELINE, -advance / 2},
        {"right", NVG_ALIGN_RIGHT | NVG_ALIGN_BASELINE, -advance},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const InkBox ink = drawText(row.align, 200, 40);
        EXPECT_NEAR(ink.left, left.left + row.shift, 1);
        EXPECT_NEAR(ink.right, left.right + row.shift, 1);
        EXPECT_EQ(ink.top, left.top);
    }
    // Left: the ink starts at the anchor plus the first glyph's bearing, under a pixel for 'H'.
    EXPECT_NEAR(left.left, 200, 2);
    const InkBox right = drawText(NVG_ALIGN_RIGHT | NVG_ALIGN_BASELINE, 200, 40);
    EXPECT_NEAR(right.right, 200, 2);

    // Middle puts the middle between descender and ascender on the anchor: the ink moves from
    // the baseline at 40 to the baseline that this makes.
    const InkBox middle = drawText(NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE, 200, 30);
    const auto [ascender, descender] = fontMetrics(font);
    // The baseline lies below the middle by half the sum of ascender and descender, scaled to the
    // size; the descender is negative. With 900 and -100 that is 400 / 1000 * 20 = 8, so the
    // baseline would be at 38.
    const double middleBaseline = 30 + (ascender + descender) / 2 / (ascender - descender) * 20;
    EXPECT_NEAR(middle.top - left.top, middleBaseline - 40, 1);
    EXPECT_NEAR(middle.bottom - left.bottom, middleBaseline - 40, 1);
}

TEST_F(NanoVGText, BlurWidensTheInk)
{
    const InkBox sharp = drawText(NVG_ALIGN_LEFT | NVG_ALIGN_BASELINE, 20, 40);
    int sharpPeak = 0;
    for (int y = 0; y < kTextHeight; ++y)
        for (int x = 0; x < kTextWidth; ++x)
            sharpPeak = std::max(sharpPeak, int(pixel(x, y)[0]));
    // Blur spreads the same ink over more pixels: the box must grow by more than a pixel on each
    // side, still measured above the threshold, and the brightest pixel must become darker.
    const InkBox blurred = drawText(NVG_ALIGN_LEFT | NVG_ALIGN_BASELINE, 20, 40, 4);
    EXPECT_LT(blurred.left, sharp.left - 1);
    EXPECT_GT(blurred.right, sharp.right + 1);
    EXPECT_LT(blurred.top, sharp.top - 1);
    EXPECT_GT(blurred.bottom, sharp.bottom + 1);
    int blurredPeak = 0;
    for (int y = 0; y < kTextHeight; ++y)
        for (int x = 0; x < kTextWidth; ++x)
            blurredPeak = std::max(blurredPeak, int(pixel(x, y)[0]));
    EXPECT_LT(blurredPeak, sharpPeak);
}

// -------------------------------------------------------------------------------------------------

// The shared scene with this context's font and image, on a small canvas.
void drawScene(NVGcontext* ctx, int image)
{
    // Only the image is filled in; whatever else the assets hold keeps its default.
    testsupport::SceneAssets assets;
    assets.image = image;
    testsupport::drawScene(ctx, assets, 96, 64, 0);
}

TEST_F(NanoVGText, SceneWrittenAsPngReadsBackEqual)
{
    const std::vector<uint8_t> bytes = seededImage(6, 4, 3);
    const int image = nvgCreateImageRGBA(ctx, 6, 4, 0x11, bytes.data());
    drawScene(ctx, image);
    const NVGcanvas canvas = nvgCanvas(ctx);
    ASSERT_EQ(canvas.width, 96);
    ASSERT_EQ(canvas.height, 64);
    testsupport::RgbaImage written;
    written.width = canvas.width;
    written.height = canvas.height;
    // Copies whole rows by stride, so it counts on a stride of width * 4: no stride is passed on
    // with the image.
    written.pixels.assign(canvas.pixels, canvas.pixels + size_t(canvas.stride) * size_t(canvas.height));
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("vector-canvas");
    const std::string path = (folder / "scene.png").string();
    ASSERT_TRUE(testsupport::writePng(path, written));
    testsupport::RgbaImage read;
    ASSERT_TRUE(testsupport::readPng(path, read));
    EXPECT_EQ(read.width, 96);
    EXPECT_EQ(read.height, 64);
    EXPECT_TRUE(read.pixels == written.pixels);
    // The scene is not trivially uniform.
    EXPECT_NE(std::memcmp(written.at(5, 5), written.at(48, 32), 4), 0);
    testsupport::RgbaImage missing;
    // A file that does not exist gives false and not an empty image reported as read.
    EXPECT_FALSE(testsupport::readPng((folder / "none.png").string(), missing));
    std::filesystem::remove_all(folder);
}

TEST_F(NanoVGText, SteadyFramesAllocateNothing)
{
    const std::vector<uint8_t> bytes = seededImage(6, 4, 3);
    const int image = nvgCreateImageRGBA(ctx, 6, 4, 0x11, bytes.data());
    // The first frames may still grow buffers and fill caches. They run before the counter exists,
    // and the image is created earlier for the same reason.
    drawScene(ctx, image);
    drawScene(ctx, image);
    testsupport::AllocationCounter counter;
    // The same scene again at the same size; a larger or different one could need new memory and
    // would not test the steady state.
    drawScene(ctx, image);
    drawScene(ctx, image);
    EXPECT_EQ(counter.count(), 0);
}

// Lists the symbols that the built module offers to the dynamic linker. An exported drawing
// function could clash with a copy of the same library in the host or in another plug-in.
TEST(NanoVGModule, ExportsNoDrawingSymbol)
{
    const char* build = std::getenv("QUORVEL_TEST_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "QUORVEL_TEST_BUILD_DIR is not set";
    const testsupport::ProgramRun run =
        testsupport::runProgram({"nm", "-D", "--defined-only", std::string(build) + "/quorvel.so"});
    // Checked first, since a failed run with empty output would satisfy the search for "nvg"
    // below.
    ASSERT_EQ(run.status, 0) << run.errors;
    // Finding the plug-in's entry point shows that the list really is the module's.
    EXPECT_NE(run.output.find("VSTPluginMain"), std::string::npos);
    std::string lower = run.output;
    // Lower case, so that NVG types inside mangled names are found as well. The parameter is
    // unsigned char because tolower is undefined for negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    EXPECT_EQ(lower.find("nvg"), std::string::npos);
}

}  // namespace
