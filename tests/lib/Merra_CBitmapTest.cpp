// Bitmaps: PNG decoding into premultiplied R, G, B, A for every layout, the failures that leave
// an empty bitmap, and the software draws' clipping and state.
#include "lib/Merra_CBitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "lib/Merra_IOSBitmap.h"
#include "platform/os/OsResources.h"
#include "support/PngEncoder.h"
#include "support/TestSupport.h"

using Merra::CBitmap;
using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using testsupport::PngLayout;

namespace {

// Copies the pixels out, so two bitmaps can be compared whole. The length comes from the reported
// size, four bytes a pixel; a bitmap without a buffer gives an empty vector.
std::vector<uint8_t> pixelsOf(CBitmap& bitmap)
{
    const auto* p = static_cast<const uint8_t*>(bitmap.getPixelBuffer());
    const size_t count = size_t(bitmap.getWidth()) * size_t(bitmap.getHeight()) * 4;
    return p ? std::vector<uint8_t>(p, p + count) : std::vector<uint8_t>();
}

// The stream is built on the string's own bytes and used only within this call, so a temporary
// string from the encoder is fine as the argument.
bool load(CBitmap& bitmap, const std::string& png)
{
    Merra::PNGMemoryStream stream(png.data(), png.size());
    return bitmap.loadPNG(&stream);
}

// No bounds or null check: the bitmap must have pixels and the point must lie inside. On a bitmap
// 3 wide, (1, 2) starts at byte (2 x 3 + 1) x 4 = 28.
std::vector<uint8_t> pixel(CBitmap& bitmap, int x, int y)
{
    const auto* p = static_cast<const uint8_t*>(bitmap.getPixelBuffer()) + (size_t(y) * size_t(bitmap.getWidth()) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Bit depth, interlacing and palette keep the defaults of PngLayout; a caller that needs others
// sets them on the result.
PngLayout layout(int width, int height, int colourType, std::vector<uint16_t> samples)
{
    PngLayout l;
    l.width = width;
    l.height = height;
    l.colourType = colourType;
    l.samples = std::move(samples);
    return l;
}

// A seeded RGBA image with every alpha from 0 up.
PngLayout seeded(int width, int height, int bitDepth, bool interlaced)
{
    PngLayout l;
    l.width = width;
    l.height = height;
    l.bitDepth = bitDepth;
    l.interlaced = interlaced;
    // A fixed seed gives the same image in every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int k = 0; k < width * height * 4; ++k) {
        const uint16_t byte = uint16_t(random() % 256);
        // At 16 bits each sample draws a second number for its low byte, so the 8-bit image from
        // the same seed is not its high-byte twin. A matching pair has to be derived from one
        // image.
        l.samples.push_back(bitDepth == 16 ? uint16_t(byte << 8 | (random() % 256)) : byte);
    }
    return l;
}

}  // namespace

// Colours are stored as colour x alpha >> 8: 200 x 128 >> 8 = 100 and 255 x 128 >> 8 = 127. The
// shift divides by 256 and not 255, so even an opaque 200 becomes 199. Alpha itself is stored
// unchanged.
TEST(CBitmapPng, EveryLayoutDecodesToPremultipliedRgba)
{
    // The samples are indices into the palette, which lists three bytes per entry. Alpha is given
    // per entry, so the third colour, though not black, must come out as four zeros.
    PngLayout palette = layout(3, 1, 3, {0, 1, 2});
    palette.palette = {255, 0, 0, 0, 0, 255, 40, 80, 120};
    palette.paletteAlpha = {128, 255, 0};
    const struct {
        const char* name;
        PngLayout png;
        std::vector<std::vector<uint8_t>> expected;  // the pixels of the top row
    } rows[] = {
        {"rgba",
         layout(3, 1, 6, {255, 255, 255, 255, 200, 100, 50, 128, 90, 80, 70, 0}),
         {{254, 254, 254, 255}, {100, 50, 25, 128}, {0, 0, 0, 0}}},
        // No tRNS: the filler makes every pixel opaque (and 255 x 255 >> 8 is 254).
        {"rgb", layout(2, 1, 2, {200, 100, 50, 255, 0, 10}), {{199, 99, 49, 255}, {254, 0, 9, 255}}},
        {"palette with tRNS", palette, {{127, 0, 0, 128}, {0, 0, 254, 255}, {0, 0, 0, 0}}},
        {"grey", layout(2, 1, 0, {100, 255}), {{99, 99, 99, 255}, {254, 254, 254, 255}}},
        {"grey and alpha", layout(1, 1, 4, {200, 128}), {{100, 100, 100, 128}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CBitmap bitmap;
        const std::string png = testsupport::encodePng(row.png);
        // Separates a failure of the encoder from one of the decoder.
        ASSERT_FALSE(png.empty());
        ASSERT_TRUE(load(bitmap, png));
        EXPECT_TRUE(bitmap.isLoaded());
        ASSERT_EQ(bitmap.getWidth(), row.png.width);
        ASSERT_EQ(bitmap.getHeight(), row.png.height);
        for (size_t x = 0; x < row.expected.size(); ++x)
            EXPECT_EQ(pixel(bitmap, int(x), 0), row.expected[x]) << "pixel " << x;
    }
}

TEST(CBitmapPng, SixteenBitAndInterlacedImagesEqualTheirPlainTwins)
{
    CBitmap plain, deep, interlaced;
    PngLayout wide = seeded(9, 7, 16, false);
    // The 8-bit twin is made from the 16-bit image by keeping each high byte, so both files
    // describe the same picture and the decoded pixels can be compared exactly.
    PngLayout narrow = wide;
    narrow.bitDepth = 8;
    for (uint16_t& sample : narrow.samples)
        sample = uint16_t(sample >> 8);
    ASSERT_TRUE(load(plain, testsupport::encodePng(narrow)));
    ASSERT_TRUE(load(deep, testsupport::encodePng(wide)));
    // Set only after the plain version was encoded; the samples stay the same and just their order
    // in the file changes.
    narrow.interlaced = true;
    ASSERT_TRUE(load(interlaced, testsupport::encodePng(narrow)));
    EXPECT_EQ(pixelsOf(deep), pixelsOf(plain)) << "16 bits keep their high byte";
    EXPECT_EQ(pixelsOf(interlaced), pixelsOf(plain));
}

// The oversized rows have no image data, only a header. The second is too large in width alone,
// with a single row, so a check on the total number of pixels would let it through.
TEST(CBitmapPng, BrokenAndOversizedDataLeaveAnEmptyBitmapAndFail)
{
    const std::string good = testsupport::encodePng(seeded(16, 16, 8, false));
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"cut in the header", good.substr(0, 20)},
        {"not a PNG", std::string(200, 'x')},
        {"40000 x 30000 header", testsupport::pngHeaderOnly(40000, 30000)},
        {"16385 wide", testsupport::pngHeaderOnly(16385, 1)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CBitmap bitmap;
        // A good image goes in first, so a failed load has to clear the old size and pixels and
        // cannot pass by leaving a fresh bitmap untouched.
        ASSERT_TRUE(load(bitmap, good));
        EXPECT_FALSE(load(bitmap, row.bytes));
        EXPECT_FALSE(bitmap.isLoaded());
        EXPECT_EQ(bitmap.getWidth(), 0.0);
        EXPECT_EQ(bitmap.getHeight(), 0.0);
    }
    CBitmap none;
    EXPECT_FALSE(none.loadPNG(nullptr));
}

// The sources treat failure differently: a missing file leaves an empty bitmap, while a missing
// resource keeps the picture that was there.
TEST(CBitmapPng, FilesResourcesAndArchiveEntries)
{
    const std::filesystem::path dir = testsupport::makeTemporaryFolder("bitmap");
    const std::string png = testsupport::encodePng(layout(1, 1, 6, {200, 100, 50, 128}));
    const std::string path = (dir / "one.png").string();
    std::ofstream(path, std::ios::binary) << png;

    CBitmap fromFile(path.c_str(), true);
    EXPECT_TRUE(fromFile.isLoaded());
    EXPECT_EQ(pixel(fromFile, 0, 0), (std::vector<uint8_t>{100, 50, 25, 128}));
    // Loading from a file leaves pixelsChanged false; loading from memory, further down, leaves it
    // true.
    EXPECT_FALSE(fromFile.pixelsChanged);

    CBitmap missing;
    EXPECT_FALSE(missing.loadFromFile((dir / "none.png").string().c_str()));
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_EQ(missing.getWidth(), 0.0);

    // A missing resource leaves what was loaded; a registered one replaces it.
    const std::string other = testsupport::encodePng(layout(2, 1, 6, {255, 255, 255, 255, 0, 0, 0, 255}));
    os::registerResource("PNG/#7", other.data(), other.size());
    EXPECT_FALSE(fromFile.loadFromResource(Merra::CResourceDescription(u"NoSuchPicture")));
    EXPECT_TRUE(fromFile.isLoaded());
    EXPECT_EQ(pixel(fromFile, 0, 0), (std::vector<uint8_t>{100, 50, 25, 128}));
    // The cast chooses the numeric form of the description, which finds the resource registered as
    // "PNG/#7".
    EXPECT_TRUE(fromFile.loadFromResource(Merra::CResourceDescription(uint16_t(7))));
    EXPECT_EQ(fromFile.getWidth(), 2.0);

    // The cast to const void* chooses the constructor for data in memory. A plain const char*
    // could also match the one that takes a path and a flag.
    CBitmap fromMemory(static_cast<const void*>(png.data()), png.size());
    EXPECT_TRUE(fromMemory.isLoaded());
    EXPECT_TRUE(fromMemory.pixelsChanged);
    CBitmap noEntry("no/such/entry.png", false);
    EXPECT_FALSE(noEntry.isLoaded());
    std::filesystem::remove_all(dir);
}

TEST(CBitmap, SetSizeGivesZeroedPixelsAndAtLeastOnePixelOfMemory)
{
    CBitmap bitmap;
    // Size 0 is reported as 0, yet one pixel is allocated, so callers get a buffer that is not
    // null and a drawing context with something behind it.
    bitmap.setSize(0, 0);
    EXPECT_TRUE(bitmap.isLoaded());
    EXPECT_EQ(bitmap.getWidth(), 0.0);
    ASSERT_NE(bitmap.getPixelBuffer(), nullptr);
    EXPECT_EQ(bitmap.getOSBitmap()->width, 1u);
    EXPECT_EQ(bitmap.getOSBitmap()->height, 1u);
    bitmap.setSize(5, 3);
    EXPECT_EQ(bitmap.getWidth(), 5.0);
    EXPECT_EQ(pixelsOf(bitmap), std::vector<uint8_t>(5 * 3 * 4, 0));
    EXPECT_FALSE(bitmap.pixelsChanged);
    // Its context draws into the pixels, top row first.
    bitmap.ctx.setFillColor(CColor(0, 0, 255, 255));
    // The right and bottom sides are not drawn: a rectangle from 0 to 1 fills row 0 only, which
    // the two reads below confirm.
    bitmap.ctx.drawRect(CRect(0, 0, 5, 1), Merra::kDrawFilled);
    EXPECT_EQ(pixel(bitmap, 4, 0), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(bitmap, 4, 1), (std::vector<uint8_t>{0, 0, 0, 0}));
}

// A bitmap's context draws through the bitmap's own renderer and starts in the state of a
// context made without a frame; text drawn into the pixels takes the font chosen for it.
TEST(CBitmap, ItsContextStartsAsAFramelessContextAndDrawsTextIntoThePixels)
{
    CBitmap bitmap;
    // Made without frame, bitmap or renderer, it serves as the reference, so the checks name no
    // default values and keep holding if the defaults change in both places.
    Merra::CDrawContext_AGG frameless(nullptr, nullptr, nullptr);
    Merra::CDrawContext_AGG& ctx = bitmap.ctx;
    EXPECT_EQ(ctx.getRenderer(), bitmap.getRenderer());
    EXPECT_EQ(ctx.getOSBitmap(), bitmap.getOSBitmap());
    // The channels go into a vector because that can be compared and printed by the checks.
    const auto rgba = [](const CColor& c) { return std::vector<uint8_t>{c.red, c.green, c.blue, c.alpha}; };
    EXPECT_EQ(rgba(ctx.getFrameColor()), rgba(frameless.getFrameColor()));
    EXPECT_EQ(rgba(ctx.getFillColor()), rgba(frameless.getFillColor()));
    EXPECT_EQ(rgba(ctx.getFontColor()), rgba(frameless.getFontColor()));
    EXPECT_EQ(ctx.getLineWidth(), frameless.getLineWidth());
    EXPECT_EQ(ctx.getLineStyle(), frameless.getLineStyle());
    EXPECT_EQ(ctx.getDrawMode(), frameless.getDrawMode());
    EXPECT_EQ(ctx.getFont(), frameless.getFont());
    EXPECT_EQ(ctx.getFontSize(), frameless.getFontSize());
    EXPECT_EQ(ctx.getClipRectLocal().right, frameless.getClipRectLocal().right);

    // The context is used through the reference taken before this call, so resizing must keep the
    // same context and point it at the new pixels.
    bitmap.setSize(60, 20);
    ctx.setFont(nullptr, 14, 0);
    ctx.setFontColor(CColor(255, 255, 255, 255));
    ctx.drawString("Hx", CRect(0, 0, 60, 20), true, Merra::kLeftText);
    int inked = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            inked += bitmap.getPixel(x, y).alpha > 0 ? 1 : 0;
    // A loose lower limit: how many pixels the two letters touch depends on the font, but a drawn
    // text covers well over a few stray ones.
    EXPECT_GT(inked, 20);
    EXPECT_EQ(bitmap.getPixel(59, 0).alpha, 0) << "text past its width";
}

TEST(CBitmap, OnePixelReadsAsStoredAndOutsideTheImageAsTransparent)
{
    CBitmap empty;
    EXPECT_EQ(empty.getPixel(0, 0).alpha, 0) << "no pixels at all";
    CBitmap bitmap;
    bitmap.setSize(4, 3);
    // Premultiplied: half-covered red is stored as (128, 0, 0, 128).
    auto* p = static_cast<uint8_t*>(bitmap.getPixelBuffer());
    // Row 2, column 3 of a bitmap 4 wide: (2 x 4 + 3) x 4 = byte 44, the last pixel of the 4 x 3
    // image.
    uint8_t* corner = p + (2 * 4 + 3) * 4;
    corner[0] = 128, corner[3] = 128;
    p[1] = 9, p[3] = 255;
    struct Case {
        int32_t x, y;
        std::vector<uint8_t> rgba;
    };
    // The two inside points come back exactly as stored, with no division by alpha: the
    // half-covered red stays 128. The last four points step over the right, bottom, left and top
    // edges in turn.
    for (const Case& c : {Case{3, 2, {128, 0, 0, 128}}, Case{0, 0, {0, 9, 0, 255}}, Case{1, 1, {0, 0, 0, 0}},
                          Case{4, 0, {0, 0, 0, 0}}, Case{0, 3, {0, 0, 0, 0}}, Case{-1, 1, {0, 0, 0, 0}},
                          Case{1, -1, {0, 0, 0, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const CColor got = bitmap.getPixel(c.x, c.y);
        EXPECT_EQ((std::vector<uint8_t>{got.red, got.green, got.blue, got.alpha}), c.rgba);
    }
}

namespace {

// A bitmap of one opaque colour.
void fill(CBitmap& bitmap, int width, int height, const CColor& colour)
{
    // The size is set first because setSize gives new, zeroed pixels. The bytes are then written
    // as given, without premultiplying, so a colour with alpha below 255 is stored exactly as
    // passed.
    bitmap.setSize(width, height);
    auto* p = static_cast<uint8_t*>(bitmap.getPixelBuffer());
    for (int k = 0; k < width * height; ++k, p += 4)
        p[0] = colour.red, p[1] = colour.green, p[2] = colour.blue, p[3] = colour.alpha;
}

}  // namespace

TEST(CBitmapSoftware, UnscaledDrawsStayInsideTheClip)
{
    CBitmap red, target;
    fill(red, 4, 4, CColor(255, 0, 0, 255));
    target.setSize(10, 10);

    // A clip one pixel wide lets that column through and nothing else.
    target.ctx.setClipRect(CRect(2, 0, 3, 10));
    red.draw(&target.ctx, CRect(0, 0, 4, 4));
    // The image covers rows 0 to 3 and the clip lets through column 2, so four pixels are red. The
    // whole target is read, so a pixel drawn too far anywhere is found.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(pixel(target, x, y)[0], x == 2 && y < 4 ? 255 : 0) << x << ", " << y;
    // Removes the red of the first draw, which the next check would otherwise count as drawn
    // through the new clip.
    target.ctx.clearTransparent();

    // A wider clip: never the column right of it, nor the row below it.
    target.ctx.setClipRect(CRect(0, 0, 3, 2));
    red.draw(&target.ctx, CRect(0, 0, 4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool inside = x < 3 && y < 2;
            EXPECT_EQ(pixel(target, x, y)[0], inside ? 255 : 0) << x << ", " << y;
        }
    EXPECT_EQ(target.ctx.getClipRectLocal().right, 3.0) << "the clip comes back";

    // The offset, a source offset and an alpha.
    target.setSize(10, 10);
    // The offset moves the draw to (5, 5), and the source starts at (2, 2) of a 4 x 4 image, so
    // only 2 x 2 pixels are left to copy: they land on 5 and 6, and 7 stays empty.
    target.ctx.offset = CPoint(5, 5);
    red.drawAlphaBlend(&target.ctx, CRect(0, 0, 4, 4), CPoint(2, 2), 128);
    EXPECT_EQ(pixel(target, 4, 4)[3], 0);
    // 255 at an opacity of 128 gives 128; one step either way is allowed for rounding.
    EXPECT_NEAR(pixel(target, 5, 5)[3], 128, 1);
    EXPECT_NEAR(pixel(target, 6, 6)[3], 128, 1);
    EXPECT_EQ(pixel(target, 7, 7)[3], 0) << "only two source columns were left";
}

TEST(CBitmapSoftware, ScaledDrawsStretchAndRestoreTheImageSettings)
{
    CBitmap image, target;
    fill(image, 2, 2, CColor(0, 255, 0, 255));
    target.setSize(10, 10);
    Merra::CAggRenderer* renderer = target.getRenderer();
    // These settings and the draw mode below are set so that the checks after the draw show them
    // still in force: the draw needs its own and must put back what it found.
    renderer->setImageFilter(Merra::CAggRenderer::kImageFilterNone);
    renderer->setImageResample(Merra::CAggRenderer::kResampleOnZoomOut);
    renderer->setImageBlendColor(CColor(1, 2, 3, 4));
    target.ctx.setDrawMode(Merra::kAdditiveDrawMode);
    image.drawStretched(&target.ctx, CRect(0, 0, 2, 2), CRect(0, 0, 8, 8), 255);
    EXPECT_EQ(renderer->getImageFilter(), Merra::CAggRenderer::kImageFilterNone);
    EXPECT_EQ(renderer->getImageResample(), Merra::CAggRenderer::kResampleOnZoomOut);
    EXPECT_FALSE(renderer->getImageBlendColor().differs(CColor(1, 2, 3, 4)));
    // Additive drawing was chosen through the context, but the renderer carries it, so that is
    // where it is checked.
    EXPECT_EQ(renderer->getBlendMode(), Merra::CAggRenderer::kBlendAdd);
    // Drawn with alpha blending and full opacity, whatever was set before.
    EXPECT_EQ(pixel(target, 4, 4), (std::vector<uint8_t>{0, 255, 0, 255}));
    // The 2 x 2 image is stretched four times, to columns 0 to 7. Smoothing at its edge must not
    // spill into column 8.
    EXPECT_EQ(pixel(target, 8, 4)[3], 0) << "the destination ends at 8";
}

TEST(CBitmapSoftware, CopyingIntoAContextOverwritesExactlyTheRectangle)
{
    CBitmap image, target;
    fill(image, 4, 4, CColor(0, 0, 255, 128));
    target.setSize(10, 10);
    // A solid red ground makes the difference visible: blending the half-transparent blue would
    // leave some red and a higher alpha, while a copy replaces all four bytes.
    target.ctx.setFillColor(CColor(255, 0, 0, 255));
    target.ctx.drawRect(CRect(0, 0, 10, 10), Merra::kDrawFilled);
    // Starting at source (1, 1), the 3 x 3 rectangle uses columns and rows 1 to 3 of the 4 x 4
    // image, right up to its last pixel but not past it.
    image.drawToAggContext(&target.ctx, CRect(2, 2, 5, 5), CPoint(1, 1));
    // Copied, not blended; three columns and three rows, none beside them.
    EXPECT_EQ(pixel(target, 2, 2), (std::vector<uint8_t>{0, 0, 255, 128}));
    EXPECT_EQ(pixel(target, 4, 4), (std::vector<uint8_t>{0, 0, 255, 128}));
    EXPECT_EQ(pixel(target, 5, 3), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(target, 3, 5), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(target, 1, 1), (std::vector<uint8_t>{255, 0, 0, 255}));
}
