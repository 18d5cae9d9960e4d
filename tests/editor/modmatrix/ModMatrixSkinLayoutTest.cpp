// The lag strips that the modulation-matrix page's skin layout renders: one frame per lag, a sharp
// step at no lag and an ever smoother one-pole response above, rendered again only when the lag
// colour or the frame size changes.
#include <gtest/gtest.h>

#include <cstdint>

#include "lib/Merra_CBitmap.h"
#include "source/editor/modmatrix/ModMatrixSkinLayout.h"

namespace {

constexpr int32_t kStripW = 24, kStripH = 18, kInset = 2;

// Alpha of the strip's pixel.
uint8_t alphaAt(Merra::CBitmap* strip, int x, int y)
{
    const auto* p = static_cast<const uint8_t*>(strip->getPixelBuffer());
    return p[(size_t(y) * size_t(strip->getWidth()) + size_t(x)) * 4 + 3];
}

// The height of the filled part of column x in frame f, in pixels from the frame's bottom.
int columnHeight(Merra::CBitmap* strip, int frame, int x)
{
    int h = 0;
    for (int y = kStripH - 1; y >= 0; --y)
        h += alphaAt(strip, x, frame * kStripH + y) > 127 ? 1 : 0;
    return h;
}

// The process-wide layout comes back as the test found it.
class LagStripTest : public testing::Test {
protected:
    void TearDown() override
    {
        mmx_layout_t& l = getModMatrixLayout();
        renderModMatrixLagStrips(l, savedColour, savedInset, savedW, savedH);
    }
    mmx_layout_t& layout = getModMatrixLayout();
    Merra::CColor savedColour = layout.lagKeyColor;
    int32_t savedInset = int32_t(layout.target_lag.inset);
    int32_t savedW = layout.lagKeyWidth, savedH = layout.lagKeyHeight;
};

TEST_F(LagStripTest, FrameZeroIsASharpStepAndTheLastFrameASmoothCurve)
{
    const Merra::CColor colour(10, 200, 90, 255);
    renderModMatrixLagStrips(layout, colour, kInset, kStripW, kStripH);
    Merra::CBitmap* strip = layout.lagStrip;
    ASSERT_EQ(int(strip->getWidth()), kStripW);
    ASSERT_EQ(int(strip->getHeight()), 100 * kStripH);
    EXPECT_TRUE(strip->pixelsChanged);
    const int m = kStripW - 2 * kInset, half = m / 2;
    // Frame 0: full height up to the middle, nothing after it.
    const int top = kStripH - kInset;
    for (int j = 0; j < m; ++j) {
        SCOPED_TRACE(j);
        EXPECT_NEAR(columnHeight(strip, 0, kInset + j), j <= half ? top : 1, 1);
    }
    // Frame 99 rises gradually: the first column is well below the top and the heights grow.
    const int first = columnHeight(strip, 99, kInset);
    EXPECT_LT(first, top - 4);
    EXPECT_GT(columnHeight(strip, 99, kInset + half), first);
    EXPECT_GT(columnHeight(strip, 99, kInset + half + 1), 1) << "the fall is gradual as well";
    // The colours: the lag colour in one strip, white in the highlight strip; nothing in the inset.
    const auto* p = static_cast<const uint8_t*>(strip->getPixelBuffer());
    const size_t at = (size_t(kStripH - 2) * size_t(kStripW) + size_t(kInset + 1)) * 4;
    EXPECT_EQ(p[at + 1], 200);
    const auto* h = static_cast<const uint8_t*>(layout.lagStripHighlight->getPixelBuffer());
    EXPECT_EQ(h[at], 255);
    EXPECT_EQ(h[at + 1], 255);
    EXPECT_EQ(alphaAt(strip, 0, kStripH - 2), 0) << "the inset stays clear";
}

TEST_F(LagStripTest, TheSameColourAndSizeRenderNothingAgain)
{
    const Merra::CColor colour(10, 200, 91, 255);
    renderModMatrixLagStrips(layout, colour, kInset, kStripW, kStripH);
    const int32_t renders = layout.lagRenders;
    layout.lagStrip->pixelsChanged = false;
    renderModMatrixLagStrips(layout, colour, kInset, kStripW, kStripH);
    EXPECT_EQ(layout.lagRenders, renders);
    EXPECT_FALSE(layout.lagStrip->pixelsChanged);
    renderModMatrixLagStrips(layout, colour, kInset, kStripW, kStripH + 2);
    EXPECT_EQ(layout.lagRenders, renders + 1) << "a new size renders";
    renderModMatrixLagStrips(layout, Merra::CColor(1, 2, 3, 255), kInset, kStripW, kStripH + 2);
    EXPECT_EQ(layout.lagRenders, renders + 2) << "a new colour renders";
}

}  // namespace
