// Blurred text on the software context: a soft halo around the glyphs, kept inside the text's
// rectangle, the sharp text unchanged once the blur is off again.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "lib/Merra_CFontDesc.h"

namespace {

using Merra::CColor;
using Merra::CRect;

// A grey surface of its own with the standard font at 24 pixels, bold.
struct FontBlurSurface {
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 60;

    // The renderer gets its memory before the context is bound to it, and the clip is reset after
    // that so it covers the attached buffer. The mid grey leaves room for a pixel to become darker
    // or brighter, which is how halo and glyph are told apart.
    FontBlurSurface() : pixels(size_t(kWidth) * kHeight * 4, 0)
    {
        renderer.attach(pixels.data(), kWidth, kHeight, kWidth * 4);
        context.setRenderer(&renderer);
        context.resetClipRect();
        context.clear(CColor(128, 128, 128, 255));
        context.setFont(nullptr, 24.0, 1);
    }
    // The constructor's setFont wrote 24 pixels and bold into the shared standard font; without
    // this, later tests would start from them.
    ~FontBlurSurface()
    {
        Merra::standardFont.size = 12.0;
        Merra::standardFont.faceSelector = 0;
    }
    // The whole-number mean of the first three channels; alpha is left out.
    int brightness(int x, int y) const
    {
        const uint8_t* p = renderer.pixel(x, y);
        return (p[0] + p[1] + p[2]) / 3;
    }
    // Sets blur and colour on every call, so a blurred pass cannot leak into the sharp pass that
    // follows it.
    void text(const CRect& rect, float blur, const CColor& colour)
    {
        context.setFontBlur(blur);
        context.setFontColor(colour);
        context.drawString("Halo", rect, true, Merra::kCenterText);
    }
    // Pixels darker and brighter than the grey.
    void sort(std::vector<std::pair<int, int>>& dark, std::vector<std::pair<int, int>>& ink) const
    {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int b = brightness(x, y);
                // Values from 100 to 235 go into neither list, which leaves out the grey and the
                // half-covered edges. White over grey passes 235 at about 84 % coverage (128 + 127
                // x 0.84), over black only at about 92 %, so a few edge pixels count as ink on one
                // surface and not on the other.
                if (b < 100)
                    dark.emplace_back(x, y);
                else if (b > 235)
                    ink.emplace_back(x, y);
            }
    }

    // Declared before the renderer and the context, so the memory is there first and is destroyed
    // last.
    std::vector<uint8_t> pixels;
    Merra::CAggRenderer renderer;
    Merra::CDrawContext_AGG context{nullptr, nullptr, nullptr};
};

const CRect kWholeSurface(0, 0, FontBlurSurface::kWidth, FontBlurSurface::kHeight);

TEST(CDrawContext_AGGFontBlur, ABlurredBlackPassLeavesADarkHaloAroundTheSharpWhiteText)
{
    // The reference: the same two passes without blur, so the halo surface differs from it by the
    // blur alone.
    FontBlurSurface sharp;
    sharp.text(kWholeSurface, 0.0f, CColor(0, 0, 0, 255));
    sharp.text(kWholeSurface, 0.0f, CColor(255, 255, 255, 255));
    std::vector<std::pair<int, int>> sharpDark, sharpInk;
    sharp.sort(sharpDark, sharpInk);
    EXPECT_TRUE(sharpDark.empty()) << "white over the same black glyphs leaves no dark edge";
    ASSERT_GT(sharpInk.size(), 50u);

    FontBlurSurface halo;
    halo.text(kWholeSurface, 3.0f, CColor(0, 0, 0, 255));
    halo.text(kWholeSurface, 0.0f, CColor(255, 255, 255, 255));
    std::vector<std::pair<int, int>> dark, ink;
    halo.sort(dark, ink);
    EXPECT_GT(dark.size(), 50u);
    // The sharp text lands where it did; only its edge pixels shift over the halo, by a pixel at
    // most where an edge's coverage is bright enough over grey but not over the dark halo.
    const auto box = [](const std::vector<std::pair<int, int>>& pixels) {
        // Left, top, right and bottom, both ends inclusive. The box starts inside out, so the
        // first pixel sets all four edges.
        std::vector<int> edges{1 << 20, 1 << 20, -1, -1};
        for (const auto& [x, y] : pixels)
            edges = {std::min(edges[0], x), std::min(edges[1], y), std::max(edges[2], x), std::max(edges[3], y)};
        return edges;
    };
    const std::vector<int> inkBox = box(ink), sharpBox = box(sharpInk);
    for (size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(inkBox[k], sharpBox[k], 1) << "edge " << k;
    // Whole-number form of 80 % to 120 %: with 100 sharp ink pixels, 81 to 119 pass.
    EXPECT_GT(ink.size() * 10, sharpInk.size() * 8);
    EXPECT_LT(ink.size() * 10, sharpInk.size() * 12);
    for (const auto& [x, y] : dark) {
        bool nearInk = false;
        // The halo of a blur of 3 has to stay within 4 pixels of bright ink in both directions,
        // which leaves one pixel for the glyph edges that are in neither list.
        for (const auto& [ix, iy] : ink)
            nearInk = nearInk || (std::abs(ix - x) <= 4 && std::abs(iy - y) <= 4);
        ASSERT_TRUE(nearInk) << "dark pixel away from the text at " << x << ", " << y;
    }
    EXPECT_EQ(halo.brightness(5, 30), 128) << "far from the text";
}

TEST(CDrawContext_AGGFontBlur, TheHaloStaysInsideTheTextRectangleAndAGlobalAlphaLightensIt)
{
    const CRect box(60, 15, 140, 45);
    FontBlurSurface full;
    full.text(box, 3.0f, CColor(0, 0, 0, 255));
    int changedInside = 0, darkest = 255;
    for (int y = 0; y < FontBlurSurface::kHeight; ++y)
        for (int x = 0; x < FontBlurSurface::kWidth; ++x) {
            // The rectangle is half-open: column 60 may change, column 140 may not.
            const bool inside = x >= 60 && x < 140 && y >= 15 && y < 45;
            const int b = full.brightness(x, y);
            if (!inside) {
                // Outside, the grey must be exact; a halo that leaks by a single level is already
                // a failure.
                ASSERT_EQ(b, 128) << x << ", " << y;
            }
            changedInside += b != 128;
            darkest = std::min(darkest, b);
        }
    EXPECT_GT(changedInside, 100);

    FontBlurSurface faint;
    faint.context.setGlobalAlpha(0.2f);
    faint.text(box, 3.0f, CColor(0, 0, 0, 255));
    int faintDarkest = 255;
    for (int y = 15; y < 45; ++y)
        for (int x = 60; x < 140; ++x)
            faintDarkest = std::min(faintDarkest, faint.brightness(x, y));
    // Black at a fifth of its strength takes the grey no lower than about 128 x 0.8 = 102. The
    // faint halo therefore has to stay above 100, a mark the full one goes below.
    EXPECT_LT(darkest, 100);
    EXPECT_GT(faintDarkest, 100);
    EXPECT_LT(faintDarkest, 128);
}

}  // namespace
