// The game's drawing calls on the pixels of both draw contexts: the style and alignment
// mapping, the bitmap's alpha byte and the standard font for a null font.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFontDesc.h"
#include "source/game/host/CZFDrawCallback.h"
#include "source/game/host/CZapfieldBitmap.h"
#include "support/DisplayCanvas.h"

namespace zfdrawcallbacktest {

using displaytest::Backend;
using Zapfield::CColor;
using Zapfield::CRect;

constexpr Backend kBackends[] = {Backend::kSoftware, Backend::kOpenGL};
const Merra::CColor kBlack(0, 0, 0, 255);

// A black canvas, drawn on by the function through the bridge, then finished.
template <typename Draw>
std::unique_ptr<displaytest::Canvas> drawn(Backend backend, Draw draw)
{
    auto canvas = displaytest::makeCanvas(backend, 120, 60);
    canvas->paint(kBlack);
    Merra::CZFDrawCallback bridge(canvas->context());
    draw(bridge, canvas->context());
    canvas->finish();
    return canvas;
}

bool samePixels(const displaytest::Canvas& a, const displaytest::Canvas& b)
{
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const Merra::CColor p = a.at(x, y), q = b.at(x, y);
            if (p.red != q.red || p.green != q.green || p.blue != q.blue)
                return false;
        }
    return true;
}

int inkedPixels(const displaytest::Canvas& canvas)
{
    int count = 0;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            count += canvas.at(x, y).red > 64;
    return count;
}

class CZFDrawCallbackTest : public testing::TestWithParam<Backend> {};

TEST_P(CZFDrawCallbackTest, StylesOtherThanOutlineFillAndOutlineInksOnlyTheBorder)
{
    const CRect box{20, 10, 80, 50};
    const auto rectIn = [&](int style) {
        return drawn(GetParam(), [&](Merra::CZFDrawCallback& bridge, Merra::CDrawContext*) {
            bridge.setFillColor(CColor{255, 0, 0, 255});
            bridge.setFrameColor(CColor{255, 255, 0, 255});
            bridge.setLineWidth(2.0f);
            bridge.drawRect(box, style);
        });
    };
    const auto filled = rectIn(0);
    EXPECT_EQ(filled->at(50, 30).red, 255);
    EXPECT_EQ(filled->at(50, 30).green, 0) << "the fill colour";
    EXPECT_TRUE(samePixels(*filled, *rectIn(5)));

    const auto outline = rectIn(1);
    EXPECT_EQ(outline->at(50, 30).red, 0) << "the inside stays as it was";
    EXPECT_GT(outline->at(50, 10).green, 100) << "the border in the frame colour";
    EXPECT_GT(outline->at(20, 30).green, 100);

    const auto both = rectIn(2);
    EXPECT_EQ(both->at(50, 30).red, 255);
    EXPECT_GT(both->at(50, 10).green, 100);

    const auto ellipse = drawn(GetParam(), [&](Merra::CZFDrawCallback& bridge, Merra::CDrawContext*) {
        bridge.setFillColor(CColor{255, 0, 0, 255});
        bridge.drawEllipse(box, 7);
    });
    EXPECT_EQ(ellipse->at(50, 30).red, 255) << "inside the ellipse";
    EXPECT_EQ(ellipse->at(21, 11).red, 0) << "the corner lies outside it";
}

TEST_P(CZFDrawCallbackTest, AlignmentThreeDrawsLeftAndANullFontIsTheStandardFont)
{
    const CRect area{0, 0, 120, 60};
    const auto textWith = [&](Zapfield::FontHandle font, int align) {
        return drawn(GetParam(), [&](Merra::CZFDrawCallback& bridge, Merra::CDrawContext*) {
            bridge.setFontColor(CColor{255, 255, 255, 255});
            bridge.setFont(font, 20, 0);
            bridge.drawString("AB", area, align);
        });
    };
    const auto left = textWith(nullptr, 0);
    EXPECT_GT(inkedPixels(*left), 20);
    EXPECT_TRUE(samePixels(*left, *textWith(nullptr, 3)));
    EXPECT_FALSE(samePixels(*left, *textWith(nullptr, 1))) << "centred is elsewhere";

    const auto direct = drawn(GetParam(), [&](Merra::CZFDrawCallback&, Merra::CDrawContext* context) {
        context->setFontColor(Merra::CColor(255, 255, 255, 255));
        context->setFont(&Merra::standardFont, 20.0, 0);
        context->drawString("AB", Merra::CRect(0, 0, 120, 60), true, Merra::kLeftText);
    });
    EXPECT_TRUE(samePixels(*left, *direct));
}

TEST_P(CZFDrawCallbackTest, ABitmapDrawsWithTheWholePartOfItsAlpha)
{
    auto* picture = new Merra::CBitmap();
    picture->setSize(8, 8);
    std::memset(picture->getPixelBuffer(), 0xFF, 8 * 8 * 4);
    picture->pixelsChanged = true;
    Merra::CZapfieldBitmap bitmap(picture);
    EXPECT_EQ(bitmap.getWidth(), 8);
    EXPECT_EQ(bitmap.getPixel(3, 3), (CColor{255, 255, 255, 255}));

    struct Case {
        float alpha;
        int red;
    };
    for (const Case c : {Case{255.0f, 255}, Case{127.9f, 127}, Case{0.0f, 0}}) {
        SCOPED_TRACE(c.alpha);
        const auto canvas = drawn(GetParam(), [&](Merra::CZFDrawCallback& bridge, Merra::CDrawContext*) {
            bridge.drawBitmap(&bitmap, CRect{10, 10, 18, 18}, Zapfield::CPoint{0, 0}, c.alpha);
        });
        EXPECT_NEAR(canvas->at(14, 14).red, c.red, 1);
        EXPECT_EQ(canvas->at(30, 30).red, 0) << "only the destination";
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CZFDrawCallbackTest, testing::ValuesIn(kBackends),
                         [](const testing::TestParamInfo<Backend>& info) {
                             return info.param == Backend::kSoftware ? "Software" : "CpuCanvas";
                         });

}  // namespace zfdrawcallbacktest
