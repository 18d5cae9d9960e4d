// The sound browser's small views on the software canvas: the font-size button's frame per
// size, icon glyphs over a plain bitmap, the preview volume wedge and its player volume, and
// the scroll-bar look of the lists.
#include "source/content/soundbrowser/CSoundBrowserControls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "lib/Merra_CSkinFile.h"
#include "skin/SkinModelTestSupport.h"
#include "source/engine/CQuorvel.h"
#include "support/DisplayCanvas.h"
#include "support/FilmStripPng.h"

using Merra::CColor;
using Merra::CRect;

namespace {

// Opaque black adds nothing to a colour drawn over it, so a half-transparent red of 200 reads as
// about 100.
const CColor kControlsTestGround(0, 0, 0, 255);

// A skin of four 20 x 10 frames for the buttons, one flat colour each.
const std::vector<CColor>& controlsTestFrameColours()
{
    // Built once and kept, so the strip in the skin and the colours expected by the tests come
    // from the same list, and the returned reference stays valid.
    static const std::vector<CColor> colours = testsupport::distinctColours(4);
    return colours;
}

std::string controlsTestSkinText()
{
    // sb.fontsize gives an image height and a count, which the button reports as 10 and 4.
    // sb.plain leaves both out and its button reports a frame count of -1. The red of 200 in
    // kScrollBarColor is the base of the scroll bar expectations.
    return "sb.fontsize.pos=(0,0),(20,10)\n"
           "sb.fontsize.bitmap_path=\"frames.png\"\n"
           "sb.fontsize.height_of_one=10\n"
           "sb.fontsize.num_bitmaps=4\n"
           "sb.plain.pos=(0,0),(40,30)\n"
           "sb.plain.bitmap_path=\"plain.png\"\n"
           "kScrollBarColor=(200,100,50,255)\n";
}

struct ControlsTestSkin {
    ControlsTestSkin()
    {
        installed.load({{"editor/skin.txt", controlsTestSkinText()},
                        {"frames.png", testsupport::filmStripPng(20, 10, controlsTestFrameColours())},
                        {"plain.png", testsupport::filmStripPng(40, 30, {CColor(0, 0, 80, 255)})}});
    }
    // The font size is a global that the font-size button test changes. Resetting it here keeps
    // one test's size from leaking into the next.
    ~ControlsTestSkin() { Merra::browserFontSize = Merra::kDefaultBrowserFontSize; }
    skinmodeltest::InstalledModel installed{""};
};

bool controlsTestColourNear(const CColor& a, const CColor& b)
{
    return testsupport::colourNear(a, b, 3);
}

}  // namespace

TEST(SoundBrowserButton, FontSizesCycleFrom18To24AndSmallerStoredSizesClimbFirst)
{
    struct Case {
        int32_t start;
        std::vector<int32_t> presses;
    };
    // Each press adds 2, and 24 wraps to 18. A start of 12 climbs through 14 and 16 into that
    // cycle and does not come back below 18.
    for (const Case& c : {Case{20, {22, 24, 18, 20}}, Case{12, {14, 16, 18, 20}}, Case{18, {20, 22, 24, 18}}}) {
        SCOPED_TRACE(c.start);
        std::vector<int32_t> seen;
        int32_t size = c.start;
        // Every result is fed in as the next current size, as repeated presses would do.
        for (size_t k = 0; k < c.presses.size(); ++k)
            seen.push_back(size = Merra::nextBrowserFontSize(size));
        EXPECT_EQ(seen, c.presses);
    }
}

TEST(SoundBrowserButton, TheThirdsOfThePositionButtonGiveModes0To2)
{
    // The button is 60 wide, so its thirds begin at 100, 120 and 140. The x values share the
    // rectangle's coordinates and are not offsets: 119.5 lies 19.5 in and is still mode 0, while
    // 140.5 lies 40.5 in and is mode 2.
    const CRect button(100, 10, 160, 30);
    struct Case {
        double x;
        int32_t mode;
    };
    for (const Case& c : {Case{100, 0}, Case{119.5, 0}, Case{120, 1}, Case{139, 1}, Case{140.5, 2}, Case{159.9, 2}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(Merra::expandModeAt(button, c.x), c.mode);
    }
}

TEST(SoundBrowserButton, TheFontSizeButtonShowsTheFrameOfTheCurrentSizeFromTheNextDraw)
{
    ControlsTestSkin skin;
    Merra::CLambdaButton_Bitmap_SoundBrowser button("sb.fontsize", Merra::kGlyphFontSizeButton);
    ASSERT_NE(button.bitmap, nullptr);
    EXPECT_EQ(button.frameCount, 4);
    EXPECT_EQ(button.imageHeight, 10);
    struct Case {
        int32_t size;
        int frame;
    };
    // A new button shows frame 0, which is what its first draw must still paint after the size has
    // been set to 20.
    int previousFrame = 0;
    // The frame is (size - 18) / 2, so 18 gives 0 and 24 gives 3. Going from 24 to 18 and on to 20
    // also covers the wrap back to the first frame.
    for (const Case& c : {Case{20, 1}, Case{22, 2}, Case{24, 3}, Case{18, 0}, Case{20, 1}}) {
        SCOPED_TRACE(c.size);
        Merra::browserFontSize = c.size;
        // Each draw gets a canvas of its own, so nothing left by the first can pass for the
        // second. The probe at (10, 5) is the middle of a 20 x 10 frame, away from its edges.
        displaytest::AggCanvas first(20, 10);
        button.draw(first.context());
        first.finish();
        EXPECT_TRUE(controlsTestColourNear(first.at(10, 5), controlsTestFrameColours()[size_t(previousFrame)]))
            << "the draw that notices the size still shows the last frame";
        displaytest::AggCanvas next(20, 10);
        button.draw(next.context());
        next.finish();
        EXPECT_TRUE(controlsTestColourNear(next.at(10, 5), controlsTestFrameColours()[size_t(c.frame)]))
            << testsupport::colourText(next.at(10, 5));
        previousFrame = c.frame;
    }
}

TEST(SoundBrowserButton, TheBrowsersCodesDrawTheBitmapAloneAndOtherCodesAnIconOverIt)
{
    ControlsTestSkin skin;
    struct Case {
        int32_t glyph;
        bool icon;
    };
    for (const Case& c : {Case{Merra::kGlyphPlainButton, false}, Case{Merra::kGlyphExpandMode1, false},
                          Case{0xE73E, true}}) {
        SCOPED_TRACE(c.glyph);
        Merra::CLambdaButton_Bitmap_SoundBrowser button("sb.plain", c.glyph);
        EXPECT_EQ(button.frameCount, -1) << "no image height in the skin";
        displaytest::AggCanvas canvas(40, 30);
        canvas.paint(kControlsTestGround);
        button.draw(canvas.context());
        canvas.finish();
        // Counts the pixels that are not the bitmap's flat colour. Zero means the bitmap alone;
        // for an icon any number above zero will do, so its exact shape is not fixed here.
        int other = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                other += controlsTestColourNear(canvas.at(x, y), CColor(0, 0, 80, 255)) ? 0 : 1;
        EXPECT_EQ(other > 0, c.icon) << other << " pixels off the bitmap's colour";
    }
}

TEST(PreviewVolumeDial, DrawsTheFullWedgeInactiveAndCoversItUpToTheValue)
{
    ControlsTestSkin skin;
    CQuorvel core(nullptr);
    const CColor inactive(40, 40, 40, 255);
    const CColor active(250, 200, 0, 255);
    // 40 x 20: the wedge runs from (0, 15) to (40, 15) up to (40, 5).
    struct Probe {
        int x, y;
    };
    struct Case {
        float value;
        std::vector<Probe> inactivePixels;
        std::vector<Probe> activePixels;
    };
    // The wedge's upper edge is at y = 15 - x / 4, so (38, 7) is just inside, as the edge there is
    // 5.5. A value of 0.5 covers up to x = 20: (18, 13) is active and (35, 12) is not.
    const Case cases[] = {
        {0.0f, {{35, 12}, {5, 14}, {38, 7}}, {}},
        {0.5f, {{35, 12}, {38, 7}}, {{5, 14}, {18, 13}}},
        {1.0f, {}, {{35, 12}, {5, 14}, {38, 7}}},
    };
    // One point above the wedge, one below its base line at 15, and one near the thin end, where
    // the edge at x = 2 is still down at 14.5.
    const std::vector<Probe> outside = {{5, 3}, {20, 18}, {2, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto* dial = new Merra::CPreviewVolumeDial(CRect(0, 0, 40, 20), nullptr, &core);
        // Both colours are set by hand, so the probes do not depend on what the dial starts with.
        dial->inactiveColor = inactive;
        dial->activeColor = active;
        dial->setValue(c.value);
        displaytest::AggCanvas canvas(40, 20);
        canvas.paint(kControlsTestGround);
        dial->draw(canvas.context());
        canvas.finish();
        for (const Probe& p : c.inactivePixels)
            EXPECT_TRUE(controlsTestColourNear(canvas.at(p.x, p.y), inactive))
                << p.x << "," << p.y << ": " << testsupport::colourText(canvas.at(p.x, p.y));
        for (const Probe& p : c.activePixels)
            EXPECT_TRUE(controlsTestColourNear(canvas.at(p.x, p.y), active))
                << p.x << "," << p.y << ": " << testsupport::colourText(canvas.at(p.x, p.y));
        for (const Probe& p : outside)
            EXPECT_TRUE(controlsTestColourNear(canvas.at(p.x, p.y), kControlsTestGround)) << p.x << "," << p.y;
        // Gives up the reference that came with new. The dial was never added to a frame, so the
        // test has to release it.
        dial->forget();
    }
}

TEST(PreviewVolumeDial, StartsAtThePlayersVolumeAndSetsItWhenChanged)
{
    ControlsTestSkin skin;
    CQuorvel core(nullptr);
    // Set before the dial is built, because the dial takes its starting value from the player
    // during construction.
    core.setVolume(0.3f);
    auto* dial = new Merra::CPreviewVolumeDial(CRect(0, 0, 40, 20), nullptr, &core);
    EXPECT_FLOAT_EQ(dial->getValue(), 0.3f);
    dial->setValue(0.8f);
    // The test reports the change itself, with the dial as the control that changed, and the
    // player's volume then follows the dial.
    dial->valueChanged(dial);
    EXPECT_FLOAT_EQ(core.getVolume(), 0.8f);
    dial->forget();
}

namespace {

void drawSoundBrowserBar(displaytest::Canvas& canvas, const CRect& rect, int32_t direction, double extent, float value)
{
    // extent is the content's length along the bar; the other side is fixed at 10. Content shorter
    // than the bar leaves the track without a scroller.
    const CRect scrollSize = direction == Merra::CScrollViewScrollbar::kVertical ? CRect(0, 0, 10, extent)
                                                                                 : CRect(0, 0, extent, 10);
    auto* bar = new Merra::CScrollViewScrollbar(rect, nullptr, 0, direction, scrollSize);
    bar->setDrawer(&Merra::CSoundBrowserScrollBarDrawer::shared());
    bar->setValue(value);
    // Repainting first lets a test draw several bars on one canvas without the earlier one showing
    // through.
    canvas.paint(kControlsTestGround);
    bar->draw(canvas.context());
    canvas.finish();
    bar->forget();
}

int soundBrowserBarRed(const displaytest::Canvas& canvas, int x, int y)
{
    // Red alone is enough: over black it is 200 times the coverage, and 0 where nothing was drawn.
    return canvas.at(x, y).red;
}

}  // namespace

TEST(SoundBrowserScrollBar, AVerticalTrackHasTwoFadingEdgePairsAndTheScrollerIsNarrowed)
{
    ControlsTestSkin skin;
    displaytest::AggCanvas canvas(60, 120);
    // x from 20 to 34, content fits: the track alone.
    drawSoundBrowserBar(canvas, CRect(20, 10, 34, 110), Merra::CScrollViewScrollbar::kVertical, 50, 0.0f);
    // Rows near both ends and in the middle of the track, which runs from 10 to 110, show that the
    // edges keep their strength along its length.
    for (int y : {12, 60, 107}) {
        SCOPED_TRACE(y);
        const int outer = soundBrowserBarRed(canvas, 20, y);
        const int inner = soundBrowserBarRed(canvas, 21, y);
        EXPECT_NEAR(outer, 200 / 2, 6) << "half the alpha on the edge";
        EXPECT_NEAR(inner, 200 / 4, 6) << "a quarter one pixel in";
        // The right edge at 34 is exclusive, so columns 33 and 32 mirror 20 and 21.
        EXPECT_NEAR(soundBrowserBarRed(canvas, 33, y), outer, 2);
        EXPECT_NEAR(soundBrowserBarRed(canvas, 32, y), inner, 2);
        EXPECT_EQ(soundBrowserBarRed(canvas, 27, y), 0) << "the middle stays empty";
    }
    EXPECT_EQ(soundBrowserBarRed(canvas, 20, 5), 0) << "nothing above the track";

    // Content four times the bar: a scroller at the top, one pixel in from each side.
    drawSoundBrowserBar(canvas, CRect(20, 10, 34, 110), Merra::CScrollViewScrollbar::kVertical, 400, 0.0f);
    // Value 0 puts the scroller at the top, so row 20 is on it and row 100 is past it. The limit
    // of 150 lies between the full 200 and the 100 of a track edge.
    EXPECT_NEAR(soundBrowserBarRed(canvas, 27, 20), 200, 3) << "scroller filled in the full colour";
    EXPECT_LT(soundBrowserBarRed(canvas, 20, 20), 150) << "its left edge is one pixel in";
    EXPECT_LT(soundBrowserBarRed(canvas, 33, 20), 150) << "its right edge is one pixel in";
    EXPECT_LT(soundBrowserBarRed(canvas, 27, 100), 150) << "the scroller covers only the top";
}

TEST(SoundBrowserScrollBar, AHorizontalTrackIsOneLineAtTheTruncatedCentre)
{
    ControlsTestSkin skin;
    displaytest::AggCanvas canvas(140, 40);
    // 7 high at y = 20: the centre 23.5 is cut to 23.
    drawSoundBrowserBar(canvas, CRect(10, 20, 130, 27), Merra::CScrollViewScrollbar::kHorizontal, 60, 0.0f);
    // The content is 60 long in a bar of 120, so only the track is drawn. Rows 21 and 25 lie two
    // pixels from the line and must stay black, which keeps it thin.
    for (int x : {12, 70, 127}) {
        SCOPED_TRACE(x);
        EXPECT_GT(soundBrowserBarRed(canvas, x, 23), 20);
        EXPECT_EQ(soundBrowserBarRed(canvas, x, 21), 0);
        EXPECT_EQ(soundBrowserBarRed(canvas, x, 25), 0);
    }
}
