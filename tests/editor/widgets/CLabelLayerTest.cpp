// The label layer on the CPU canvases: groups shown by the mask, the 200-pixel caption rectangle
// centred on x, the blurred black shadow pass above the skin's threshold only, and vertical
// captions turned by a quarter either way.
#include "source/editor/widgets/CLabelLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "lib/Merra_CSkinFile.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"

namespace labellayertest {

namespace {

using Merra::CColor;
using Merra::CLabelLayer;
using Merra::CRect;

// Comparing colours as text makes a failure print all four channels as decimal numbers.
std::string captionColourText(const CColor& c)
{
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
           std::to_string(c.alpha);
}

// One text call as the layer made it.
struct CaptionCall {
    std::string text;
    CRect rect;
    CColor colour;
    float blur;
    bool rotated;
    double angle;
};

// Logs each caption call with the colour and blur in force at that moment. Flat captions are also
// passed on to the real renderer, so their pixels can be checked.
class CaptionLoggingContext : public Merra::CDrawContext_AGG {
public:
    CaptionLoggingContext() : CDrawContext_AGG(nullptr, nullptr, nullptr) {}
    float drawString(const char* text, const CRect& rect, bool useFontColour, Merra::CTextAlignment alignment) override
    {
        // The font colour and blur are state of the context and not arguments, so they are read at
        // the time of the call; a later change doesn't alter what was logged.
        calls.push_back({text, rect, getFontColor(), blur, false, 0.0});
        return CDrawContext_AGG::drawString(text, rect, useFontColour, alignment);
    }
    float drawStringRotated(const char* text, const CRect& rect, double angle, Merra::CTextAlignment) override
    {
        // Turned captions are logged but not drawn: the call leaves no ink and reports a width of
        // zero. Pixel checks on them need another canvas.
        calls.push_back({text, rect, getFontColor(), blur, true, angle});
        return 0.0f;
    }
    void setFontBlur(float value) override
    {
        // The value is kept here for the log and also forwarded, so the renderer really blurs.
        blur = value;
        CDrawContext_AGG::setFontBlur(value);
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const CaptionCall& call : calls)
            out.push_back(call.text);
        return out;
    }
    std::vector<CaptionCall> calls;
    float blur = 0.0f;
};

class LabelLayerDraw : public testing::Test {
protected:
    void SetUp() override
    {
        // The skin object is shared beyond this test, so the two settings changed here are saved
        // first and put back in TearDown.
        Merra::CSkinFile* skin = Merra::getSkinFile();
        keptSize = skin->labelFontSize;
        keptBlur = skin->kLabelBlur;
        // The font size gives the caption rectangle its height: a label at y 20 reaches down to
        // 34.
        skin->labelFontSize = 14;
        skin->kLabelBlur = 0.0f;
        // Four bytes per pixel, 300 x 80 x 4 = 96000 in all. The renderer is given a raw pointer
        // into this vector, so it must not be resized after the attach.
        pixels.assign(size_t(kWidth) * kHeight * 4, 0);
        renderer.attach(pixels.data(), kWidth, kHeight, kWidth * 4);
        context.setRenderer(&renderer);
        context.resetClipRect();
        layer = new CLabelLayer(CRect(0, 0, kWidth, kHeight));
        layer->color = CColor(255, 255, 255, 255);
    }
    void TearDown() override
    {
        layer->forget();
        Merra::CSkinFile* skin = Merra::getSkinFile();
        skin->labelFontSize = keptSize;
        skin->kLabelBlur = keptBlur;
    }
    void paint(const CColor& background = CColor(0, 0, 0, 255))
    {
        // Clearing the log and refilling the whole surface makes each paint stand alone, with no
        // calls or ink left from the one before.
        context.calls.clear();
        context.setFillColor(background);
        context.drawRect(CRect(0, 0, kWidth, kHeight), Merra::kDrawFilled);
        layer->draw(&context);
    }
    CColor at(int x, int y) const
    {
        const uint8_t* p = renderer.pixel(x, y);
        return CColor(p[0], p[1], p[2], p[3]);
    }

    static constexpr int kWidth = 300, kHeight = 80;
    int32_t keptSize = 0;
    float keptBlur = 0.0f;
    std::vector<uint8_t> pixels;
    Merra::CAggRenderer renderer;
    CaptionLoggingContext context;
    CLabelLayer* layer = nullptr;
};

// A label shows when its flags share a bit with the mask. The default 31 covers bits 0 to 4, so 1,
// 2 and 3 show, while 32 & 31 is 0. Flags of 0 share no bit with any mask.
TEST_F(LabelLayerDraw, TheMaskShowsGroupsAndFlagsZeroNever)
{
    layer->addLabel(50, 5, "ONE", 1);
    layer->addLabel(100, 5, "TWO", 2);
    layer->addLabel(150, 5, "THREE", 3);
    layer->addLabel(200, 5, "NONE", 0);
    layer->addLabel(250, 5, "SIX", 32);
    EXPECT_EQ(layer->getMask(), 31);
    paint();
    EXPECT_EQ(context.texts(), (std::vector<std::string>{"ONE", "TWO", "THREE"}));
    // The new mask replaces the old one instead of adding to it: after 1 and then 2, "ONE" is gone
    // again, while "THREE" with both bits stays.
    layer->setTextStyle(1);
    paint();
    EXPECT_EQ(context.texts(), (std::vector<std::string>{"ONE", "THREE"}));
    layer->setTextStyle(2);
    paint();
    EXPECT_EQ(context.texts(), (std::vector<std::string>{"TWO", "THREE"}));
    layer->setTextStyle(32);
    paint();
    EXPECT_EQ(context.texts(), (std::vector<std::string>{"SIX"}));

    // A copy keeps colour, labels and mask.
    CLabelLayer* copy = static_cast<CLabelLayer*>(layer->newCopy());
    // 32 differs from the default 31, so a copy that had merely been constructed afresh would
    // fail.
    EXPECT_EQ(copy->getMask(), 32);
    EXPECT_EQ(copy->getLabels().size(), 5u);
    EXPECT_EQ(captionColourText(copy->color), captionColourText(layer->color));
    copy->forget();
}

TEST_F(LabelLayerDraw, ACaptionAtOneHundredFiftyIsCentredOnFiftyToTwoHundredFifty)
{
    layer->addLabel(150, 20, "CUTOFF", 1);
    paint();
    ASSERT_EQ(context.calls.size(), 1u);
    // 150 - 100 = 50 and 150 + 100 = 250 across; 20 + 14 = 34 down, with the font size set by the
    // fixture.
    EXPECT_EQ(editortest::text(context.calls[0].rect), editortest::text(CRect(50, 20, 250, 34)));
    // The box starts inside out, so a paint without ink leaves right at -1 and stops at the
    // assertion below. The threshold of 60 skips the faintest antialiased edges.
    int left = kWidth, right = -1, top = kHeight, bottom = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (at(x, y).red > 60)
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    ASSERT_GE(right, 0);
    EXPECT_NEAR((left + right) / 2.0, 150.0, 2.0);
    EXPECT_GE(top, 20);
    EXPECT_LE(bottom, 34);
}

TEST_F(LabelLayerDraw, ABlurAboveATenthAddsABlurredBlackCopyUnderEachCaption)
{
    layer->addLabel(80, 20, "DRIVE", 1);
    layer->addLabel(220, 20, "MIX", 2);
    // On mid-grey, white captions can only brighten a pixel. Anything darker than 110 therefore
    // comes from the black shadow.
    const CColor grey(128, 128, 128, 255);
    const auto darkerThanGrey = [&] {
        int count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                count += at(x, y).red < 110 ? 1 : 0;
        return count;
    };

    // The limit itself doesn't count as above it: a blur of exactly 0.1 gives no shadow pass.
    Merra::getSkinFile()->kLabelBlur = 0.1f;
    paint(grey);
    ASSERT_EQ(context.calls.size(), 2u) << "each caption once";
    EXPECT_EQ(captionColourText(context.calls[0].colour), captionColourText(layer->color));
    EXPECT_EQ(context.calls[0].blur, 0.0f);
    EXPECT_EQ(darkerThanGrey(), 0);

    Merra::getSkinFile()->kLabelBlur = 3.0f;
    paint(grey);
    // Two labels in two passes make four calls: both shadows first, then both captions. Call i is
    // therefore the shadow of call i + 2, and no shadow can fall on a neighbour's finished
    // caption.
    ASSERT_EQ(context.calls.size(), 4u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(captionColourText(context.calls[size_t(i)].colour), captionColourText(CColor(0, 0, 0, 255)));
        EXPECT_EQ(context.calls[size_t(i)].blur, 3.0f);
        EXPECT_EQ(captionColourText(context.calls[size_t(i) + 2].colour), captionColourText(layer->color));
        EXPECT_EQ(context.calls[size_t(i) + 2].blur, 0.0f);
        EXPECT_EQ(editortest::text(context.calls[size_t(i)].rect), editortest::text(context.calls[size_t(i) + 2].rect));
    }
    EXPECT_GT(darkerThanGrey(), 20) << "the shadow shows around the captions";
    EXPECT_EQ(context.blur, 0.0f) << "the context is left sharp";
}

TEST_F(LabelLayerDraw, FlagsFromTenTwentyFourTurnTheCaptionAQuarterEitherWay)
{
    // Flag 0x400 turns the caption by minus a quarter and 0x800 by plus a quarter. The low bit 1
    // puts the label in a group the default mask shows. 0x3FF is 1023, the highest value below the
    // first turning flag, and stays flat.
    layer->addLabel(60, 30, "LEFT", 0x401);
    layer->addLabel(150, 30, "RIGHT", 0x801);
    layer->addLabel(240, 30, "FLAT", 0x3FF);
    paint();
    ASSERT_EQ(context.calls.size(), 3u);
    EXPECT_TRUE(context.calls[0].rotated);
    EXPECT_FLOAT_EQ(float(context.calls[0].angle), -1.5707964f);
    EXPECT_TRUE(context.calls[1].rotated);
    EXPECT_FLOAT_EQ(float(context.calls[1].angle), 1.5707964f);
    EXPECT_FALSE(context.calls[2].rotated);
    // The rectangle passed for a turned caption is the same unturned one a flat caption gets; the
    // turn is carried by the angle alone.
    EXPECT_EQ(editortest::text(context.calls[1].rect), editortest::text(CRect(50, 30, 250, 44)));

    // On the OpenGL context the ink of a turned caption stands taller than it is wide.
    for (const int32_t flags : {0x401, 0x801}) {
        SCOPED_TRACE(flags);
        CLabelLayer* vertical = new CLabelLayer(CRect(0, 0, 120, 120));
        vertical->color = CColor(255, 255, 255, 255);
        // With a height of 14, y 53 puts the rectangle at 53 to 67, centred on 60. Across it runs
        // from -40 to 160, also centred on 60, so a turn about its centre leaves the ink in the
        // middle of the canvas.
        vertical->addLabel(60, 53, "RESONANCE", flags);
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 120, 120);
        canvas->paint(CColor(0, 0, 0, 255));
        vertical->draw(canvas->context());
        canvas->finish();
        int left = 120, right = -1, top = 120, bottom = -1;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x)
                if (canvas->at(x, y).red > 80)
                    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                    bottom = std::max(bottom, y);
        ASSERT_GE(right, 0);
        // Flat text of this length would be far wider than tall, so the factor of two fails
        // clearly if the turn is lost.
        EXPECT_GT(bottom - top, 2 * (right - left));
        EXPECT_NEAR((left + right) / 2.0, 60.0, 8.0);
        EXPECT_NEAR((top + bottom) / 2.0, 60.0, 8.0);
        vertical->forget();
    }
}

}  // namespace

}  // namespace labellayertest
