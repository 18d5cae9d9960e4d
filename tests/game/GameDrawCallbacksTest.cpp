// The test draw callbacks that the game's drawing tests read their pixels and calls from.
#include "support/game/GameDrawCallbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game/FakeZapfieldHost.h"

namespace {

using Zapfield::CColor;
using gametest::RasterDrawCallback;

constexpr CColor kRasterFill{10, 20, 30, 255};
constexpr CColor kRasterFrame{200, 100, 50, 255};
constexpr CColor kRasterEmpty{0, 0, 0, 0};

TEST(RasterDrawCallbackTest, StylesFillOutlineOrBoth)
{
    const struct {
        int style;
        CColor centre;
        CColor onTheEdge;
    } rows[] = {{0, kRasterFill, kRasterFill}, {1, kRasterEmpty, kRasterFrame}, {2, kRasterFill, kRasterFrame},
                {5, kRasterFill, kRasterFill}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.style);
        RasterDrawCallback raster;
        raster.setFillColor(kRasterFill);
        raster.setFrameColor(kRasterFrame);
        raster.setLineWidth(2);
        raster.drawRect({10, 10, 20, 20}, row.style);
        EXPECT_EQ(raster.pixel(15, 15), row.centre);
        EXPECT_EQ(raster.pixel(10, 15), row.onTheEdge);
        // A band of width 2 around the edge at x = 10 covers the pixels 9 and 10.
        EXPECT_EQ(raster.pixel(9, 15), row.style == 1 || row.style == 2 ? kRasterFrame : kRasterEmpty);
        EXPECT_EQ(raster.pixel(11, 15), row.style == 1 ? kRasterEmpty : kRasterFill);
        EXPECT_EQ(raster.pixel(21, 15), kRasterEmpty);
    }
}

TEST(RasterDrawCallbackTest, EllipsesLinesAndTheViewsEdges)
{
    RasterDrawCallback raster;
    raster.setFillColor(kRasterFill);
    raster.drawEllipse({100, 100, 110, 110}, 0);
    EXPECT_EQ(raster.pixel(105, 105), kRasterFill);
    EXPECT_EQ(raster.pixel(100, 105), kRasterFill);
    EXPECT_EQ(raster.pixel(100, 100), kRasterEmpty);  // the corner is outside the circle
    raster.setFrameColor(kRasterFrame);
    raster.setLineWidth(1);
    raster.drawLine(0, 300.5f, 10, 300.5f);
    EXPECT_EQ(raster.pixel(0, 300), kRasterFrame);
    EXPECT_EQ(raster.pixel(9, 300), kRasterFrame);
    EXPECT_EQ(raster.pixel(10, 300), kRasterEmpty);
    EXPECT_EQ(raster.pixel(5, 299), kRasterEmpty);
    EXPECT_EQ(raster.pixel(5, 301), kRasterEmpty);
    raster.drawRect({770, 390, 800, 400}, 0);  // clipped to the view
    EXPECT_EQ(raster.pixel(RasterDrawCallback::kWidth - 1, RasterDrawCallback::kHeight - 1), kRasterFill);
    EXPECT_EQ(raster.pixel(RasterDrawCallback::kWidth, 0), kRasterEmpty);
}

TEST(RasterDrawCallbackTest, BitmapsFromTheirOffsetWithTruncatedAlpha)
{
    gametest::FakeBitmap picture(4, 4);
    picture.setPixel(2, 1, CColor{255, 255, 255, 255});
    picture.setPixel(3, 1, CColor{0, 200, 0, 255});
    const struct {
        float alpha;
        CColor white;
    } rows[] = {{255.0f, {255, 255, 255, 255}}, {127.9f, {127, 127, 127, 127}}, {0.0f, kRasterEmpty}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.alpha);
        RasterDrawCallback raster;
        raster.drawBitmap(&picture, {50, 60, 52, 61}, {2, 1}, row.alpha);
        EXPECT_EQ(raster.pixel(50, 60), row.white);
        EXPECT_EQ(raster.pixel(52, 60), kRasterEmpty);
        EXPECT_EQ(raster.pixel(50, 61), kRasterEmpty);
    }
}

TEST(RasterDrawCallbackTest, TextsAreKeptWithTheirRectangleAndFontState)
{
    RasterDrawCallback raster;
    raster.setFontColor(kRasterFrame);
    raster.setFont(nullptr, 22, 0);
    raster.drawString("START GAME", {330, 185, 730, 207}, 0);
    raster.drawString(nullptr, {0, 0, 1, 1}, 0);
    ASSERT_EQ(raster.texts.size(), 1u);
    EXPECT_EQ(raster.texts[0].text, "START GAME");
    EXPECT_EQ(raster.texts[0].area.left, 330);
    EXPECT_EQ(raster.texts[0].area.bottom, 207);
    EXPECT_EQ(raster.texts[0].size, 22);
    EXPECT_EQ(raster.texts[0].color, kRasterFrame);
    EXPECT_EQ(raster.paintedPixels(), 0);
}

TEST(RecordingDrawCallbackTest, EveryCallIsOneLine)
{
    gametest::RecordingDrawCallback recording;
    recording.setFrameColor(CColor{1, 2, 3, 4});
    recording.setLineWidth(1.5f);
    recording.drawLine(1, 2, 3.25f, 4);
    recording.drawRect({1, 2, 3, 4}, 2);
    recording.drawString("GO", {0, 0, 779, 394}, 1);
    EXPECT_EQ(recording.calls, (std::vector<std::string>{"setFrameColor 1 2 3 4", "setLineWidth 1.5",
                                                         "drawLine 1 2 3.25 4", "drawRect 1 2 3 4 2",
                                                         "drawString \"GO\" 0 0 779 394 1"}));
}

}  // namespace
