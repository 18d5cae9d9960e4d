// OS bitmaps: the packed block's sizes and header, refusals, and its copies into a window.
#include "lib/Merra_CWin32Bitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gui/window/FakeWindowSystem.h"

using Merra::CRect;
using Merra::CWin32Bitmap;

TEST(CWin32Bitmap, CreateSizesAndHeader)
{
    struct Case {
        uint32_t width, height;
        uint32_t expectedWidth, expectedHeight;
    };
    // A side of 0 is raised to 1, and 16384 is the longest side accepted. At 3 x 2 the stride is
    // 12 bytes and the pixels take 24.
    const Case cases[] = {{0, 0, 1, 1}, {3, 2, 3, 2}, {0, 5, 1, 5}, {16384, 1, 16384, 1}};
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << row.width << " x " << row.height);
        CWin32Bitmap bitmap;
        ASSERT_TRUE(bitmap.create(row.width, row.height));
        EXPECT_EQ(bitmap.width, row.expectedWidth);
        EXPECT_EQ(bitmap.height, row.expectedHeight);
        // Four bytes per pixel keep every row a multiple of four bytes long, so no padding is
        // added.
        EXPECT_EQ(bitmap.stride, int32_t(row.expectedWidth * 4));
        EXPECT_EQ(bitmap.byteSize, row.expectedWidth * 4 * row.expectedHeight);
        const CWin32Bitmap::Header* header = bitmap.getHeader();
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->biSize, 40u);
        EXPECT_EQ(header->biWidth, int32_t(row.expectedWidth));
        // A positive height means the rows are stored bottom-up, which the blit tests below rely
        // on.
        EXPECT_EQ(header->biHeight, int32_t(row.expectedHeight));
        EXPECT_EQ(header->biBitCount, 32);
        EXPECT_EQ(header->biSizeImage, bitmap.byteSize);
        // Header and pixels form one packed block: the first pixel follows the 40 header bytes
        // directly.
        EXPECT_EQ(static_cast<uint8_t*>(bitmap.getPixels()) - reinterpret_cast<const uint8_t*>(header), 40);
        const uint8_t* pixels = static_cast<uint8_t*>(bitmap.getPixels());
        // The loop stops at the first byte that is not zero, so a failure is reported once and not
        // for each byte.
        bool zero = true;
        for (uint32_t k = 0; k < bitmap.byteSize && zero; ++k)
            zero = pixels[k] == 0;
        EXPECT_TRUE(zero);
    }
}

TEST(CWin32Bitmap, RefusesSidesAbove16384AndStaysEmpty)
{
    CWin32Bitmap bitmap;
    // A bitmap that already holds pixels shows that a refused create() also drops the earlier
    // block.
    ASSERT_TRUE(bitmap.create(4, 4));
    // At four bytes per pixel this size needs 4,800,000,000 bytes, more than a 32-bit size can
    // hold.
    EXPECT_FALSE(bitmap.create(40000, 30000));
    EXPECT_EQ(bitmap.getPixels(), nullptr);
    EXPECT_EQ(bitmap.getHeader(), nullptr);
    // One past the limit on each side in turn, so width and height are both seen to be checked.
    EXPECT_FALSE(bitmap.create(16385, 1));
    EXPECT_FALSE(bitmap.create(1, 16385));
    EXPECT_EQ(bitmap.allocateDIB(40000, 30000), nullptr);
    EXPECT_EQ(bitmap.getBitsPerPixel(), 32);
}

namespace {

// A 2 x 2 block: memory row 0 (the image's bottom row) red, green; row 1 blue, white.
void fillTwoByTwo(CWin32Bitmap& bitmap)
{
    // A failed ASSERT returns from this helper only, which is why it must return void; the calling
    // test carries on.
    ASSERT_TRUE(bitmap.create(2, 2));
    const uint8_t bytes[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::memcpy(bitmap.getPixels(), bytes, sizeof bytes);
}

}  // namespace

TEST(CWin32Bitmap, BlitFlipsRowsAndStretchesBilinearly)
{
    gui::FakeWindowSystem system;
    std::unique_ptr<gui::NativeWindow> window = system.createChild(1, 100, 100);
    gui::FakeWindow& fake = *system.window(window->handle());
    CWin32Bitmap bitmap;
    fillTwoByTwo(bitmap);

    // With neither rectangle given, the whole bitmap goes to the window's origin at its own size.
    bitmap.blit(window.get(), nullptr, nullptr);
    ASSERT_EQ(fake.images().size(), 1u);
    const gui::FakeWindowSystem::Image& same = fake.images()[0];
    EXPECT_EQ(same.x, 0);
    EXPECT_EQ(same.width, 2);
    const uint8_t flipped[16] = {0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255};
    EXPECT_EQ(std::memcmp(same.rgba.data(), flipped, 16), 0) << "top row is the last row in memory";

    // Four by four pixels for a 2 x 2 bitmap, so each side is doubled.
    const CRect destination(10, 20, 14, 24);
    bitmap.blit(window.get(), &destination, nullptr);
    ASSERT_EQ(fake.images().size(), 2u);
    const gui::FakeWindowSystem::Image& doubled = fake.images()[1];
    EXPECT_EQ(doubled.x, 10);
    EXPECT_EQ(doubled.y, 20);
    ASSERT_EQ(doubled.width, 4);
    // Pixel centres map to (x + 0.5) / 2 - 0.5 in the source: corners clamp to a texel, inner
    // pixels mix a quarter and three quarters.
    const auto at = [&](int x, int y, int c) { return int(doubled.rgba[(size_t(y) * 4 + size_t(x)) * 4 + size_t(c)]); };
    EXPECT_EQ(at(0, 0, 2), 255);  // blue
    EXPECT_EQ(at(3, 3, 1), 255);  // green
    // Worked through for x = 1: 1.5 / 2 - 0.5 = 0.25, so white counts a quarter and red reaches
    // about 64. For y = 2 it is 0.75, so the red of the lower row counts three quarters. The
    // tolerance of 1 leaves room for rounding.
    EXPECT_NEAR(at(1, 0, 0), 255 * 0.25, 1);   // a quarter of white's red beside blue
    EXPECT_NEAR(at(1, 1, 2), 255 * 0.75, 1);  // blue and white a quarter way towards red and green
    EXPECT_NEAR(at(0, 2, 0), 255 * 0.75, 1);   // red below blue

    bitmap.release();
    EXPECT_EQ(bitmap.getPixels(), nullptr);
    // Drawing a released bitmap is allowed and does nothing.
    bitmap.blit(window.get(), nullptr, nullptr);
    EXPECT_EQ(fake.images().size(), 2u) << "nothing drawn after release";
}

TEST(CWin32Bitmap, AnUnscaledBlitCopiesItsPartAndRepeatsTheEdgeBesideTheBitmap)
{
    gui::FakeWindowSystem system;
    std::unique_ptr<gui::NativeWindow> window = system.createChild(1, 100, 100);
    gui::FakeWindow& fake = *system.window(window->handle());
    // 3 x 2: each pixel holds its column and its memory row.
    CWin32Bitmap bitmap;
    ASSERT_TRUE(bitmap.create(3, 2));
    auto* pixels = static_cast<uint8_t*>(bitmap.getPixels());
    // The first two bytes name the pixel's origin, so each pixel in the window tells where it was
    // copied from. The other two are the same everywhere.
    for (uint8_t row = 0; row < 2; ++row)
        for (uint8_t column = 0; column < 3; ++column) {
            uint8_t* p = pixels + size_t(row) * size_t(bitmap.stride) + size_t(column) * 4;
            p[0] = column;
            p[1] = row;
            p[2] = 7;
            p[3] = 255;
        }
    struct Case {
        CRect source;
        int width, height;
        std::vector<int> columns, rows;  // of each window pixel, top row first
    };
    // Source rows count in memory order, from the bottom of the image: top 1 with one row shows
    // memory row 1. A part of two rows is still flipped, so row 1 comes out on top. Positions
    // outside are clamped to the nearest edge: columns -1 to 3 read as 0, 0, 1, 2, 2, and rows -1
    // and 0 both read as 0.
    const Case cases[] = {
        {CRect(-1, 0, 4, 2), 5, 2, {0, 0, 1, 2, 2, 0, 0, 1, 2, 2}, {1, 1, 1, 1, 1, 0, 0, 0, 0, 0}},
        {CRect(1, 1, 3, 2), 2, 1, {1, 2}, {1, 1}},
        {CRect(1, 0, 3, 1), 2, 1, {1, 2}, {0, 0}},
        {CRect(5, 0, 7, 1), 2, 1, {2, 2}, {0, 0}},
        {CRect(-4, 0, -2, 1), 2, 1, {0, 0}, {0, 0}},
        {CRect(0, -1, 3, 1), 3, 2, {0, 1, 2, 0, 1, 2}, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.source.left << "," << c.source.top);
        // Has the size of the source part, so nothing is stretched and the values can be compared
        // exactly.
        const CRect destination(20, 30, 20 + c.width, 30 + c.height);
        // The fake window keeps the images of all cases, so each case checks that exactly one was
        // added and looks at the last.
        const size_t before = fake.images().size();
        bitmap.blit(window.get(), &destination, &c.source);
        ASSERT_EQ(fake.images().size(), before + 1);
        const gui::FakeWindowSystem::Image& shown = fake.images().back();
        EXPECT_EQ(shown.x, 20);
        EXPECT_EQ(shown.y, 30);
        ASSERT_EQ(shown.width, c.width);
        ASSERT_EQ(shown.height, c.height);
        // Checked before the loop, which indexes the bytes by the number of expected pixels.
        ASSERT_EQ(shown.rgba.size(), c.columns.size() * 4);
        for (size_t k = 0; k < c.columns.size(); ++k) {
            EXPECT_EQ(shown.rgba[k * 4], c.columns[k]) << "pixel " << k;
            EXPECT_EQ(shown.rgba[k * 4 + 1], c.rows[k]) << "pixel " << k;
            EXPECT_EQ(shown.rgba[k * 4 + 2], 7) << "pixel " << k;
        }
    }
}
