// Level meter bars: the level-to-length mapping, the lit run in whole segments with its halo,
// the held segment on a stepped clock, and the stereo view that holds two bars.
#include <gtest/gtest.h>

#include <cmath>

#include "CORE/TickCount.h"
#include "lib/Merra_CBitmap.h"
#include "source/editor/GUI_Mixer/CStereoVUView.h"
#include "source/editor/GUI_Mixer/CVUBar.h"
#include "support/DisplayCanvas.h"
#include "support/FakeGuiTick.h"

namespace vubartest {

using Merra::CColor;
using Merra::CRect;
using Merra::CVUBar;

// The fake GUI tick for the life of a test.
class SteppedClock {
public:
    SteppedClock()
    {
        guitest::fakeTick = 50000;
        Merra::installTickCountSource(&guitest::readFakeTick);
    }
    ~SteppedClock() { Merra::installTickCountSource(nullptr); }
    void advance(uint32_t ms) { guitest::fakeTick += ms; }
};

// The lit length of a vertical bar: the fraction of its length, up to whole segments of 2.
int32_t expectedLitLength(double fraction, double length)
{
    const double u = fraction * length;
    return 2 * (int32_t(u / 2) + (int32_t(u) % 2 != 0 ? 1 : 0));
}

TEST(CVUBar, LevelsMapToTheFifthPowerOfTheirDecibelsAndLightWholeSegments)
{
    struct Row {
        const char* name;
        float level;
        double fraction;
    };
    const Row rows[] = {
        {"half scale, -6.02 dB", 0.5f, std::pow(1.0 - 20.0 * std::log10(0.5) / -90.0, 5.0)},
        {"full scale fills the bar", 1.0f, 1.0},
        {"+6 dB also fills it", 2.0f, 1.0},
        {"far above the top", 100.0f, 1.0},
        {"-40 dB", 0.01f, std::pow(1.0 - 40.0 / 90.0, 5.0)},
        {"silence lights nothing", 0.0f, 0.0},
        {"a negative level lights nothing", -0.7f, 0.0},
    };
    SteppedClock clock;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CVUBar bar(CRect(10, 20, 16, 221), nullptr, 0);
        bar.setLevel(row.level);
        EXPECT_NEAR(bar.getLevel(), row.fraction, 1e-5);
        const CRect lit = bar.litRect();
        EXPECT_EQ(lit.bottom, 221);
        EXPECT_EQ(221 - lit.top, std::min(201, expectedLitLength(row.fraction, 201)));
    }
    EXPECT_NEAR(CVUBar::levelToFraction(0.5f, 201, 0), 0.7074, 5e-4);
    // 0.7074 of 201 is 142.2 and of 203 is 143.6: whole segments of 142 and 144.
    CVUBar bar(CRect(0, 0, 6, 201), nullptr, 0);
    bar.setLevel(0.5f);
    EXPECT_EQ(bar.litRect().top, 201 - 142);
    CVUBar longer(CRect(0, 0, 6, 203), nullptr, 0);
    longer.setLevel(0.5f);
    EXPECT_EQ(longer.litRect().top, 203 - 144);
}

TEST(CVUBar, TheHeldSegmentStaysASecondAndReachesTheBottomWithinFourSeconds)
{
    SteppedClock clock;
    CVUBar bar(CRect(0, 0, 6, 200), nullptr, 0);
    bar.setLevel(1.0f);
    EXPECT_EQ(bar.getHeldSteps(), 512);
    // Silence every 20 ms, as the meter timer feeds it.
    for (int t = 20; t <= 1000; t += 20) {
        clock.advance(20);
        bar.setLevel(0.0f);
    }
    EXPECT_EQ(bar.getHeldSteps(), 512) << "held for the first second";
    EXPECT_FLOAT_EQ(bar.getHeldLevel(), 1.0f);
    EXPECT_EQ(bar.heldSegmentRect().top, 0);
    float before = bar.getHeldLevel();
    for (int t = 1020; t <= 4000; t += 20) {
        clock.advance(20);
        bar.setLevel(0.0f);
        EXPECT_LE(bar.getHeldLevel(), before);
        before = bar.getHeldLevel();
    }
    EXPECT_EQ(bar.getHeldSteps(), 0) << "at the bottom by 4000 ms";
    EXPECT_LT(bar.getHeldLevel(), 1e-3f);

    // A level at or above the held one restarts the hold.
    bar.setLevel(0.5f);
    clock.advance(900);
    bar.setLevel(0.1f);
    EXPECT_NEAR(bar.getHeldLevel(), CVUBar::levelToFraction(0.5f, 200, 0), 1e-6);
}

// A bar over a red picture on a black canvas: the run is red, the halo faint, the rest black.
TEST(CVUBar, DrawsTheLitRunWithAFaintHaloAndTheHeldSegmentAboveIt)
{
    SteppedClock clock;
    Merra::CBitmap picture;
    picture.setSize(6, 100);
    picture.ctx.clear(CColor(255, 0, 0, 255));
    CVUBar bar(CRect(20, 20, 26, 120), &picture, 0);
    bar.setLevel(1.0f);
    clock.advance(100);
    bar.setLevel(0.5f);  // 70.7 of 100: lit from 120 - 70 = 50; the held segment at the top
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 60, 140);
    canvas->paint(CColor(0, 0, 0, 255));
    bar.draw(canvas->context());
    canvas->finish();
    const int litTop = int(bar.litRect().top);
    EXPECT_EQ(litTop, 120 - 70);
    EXPECT_GT(canvas->at(23, 100).red, 240) << "inside the run";
    EXPECT_LT(canvas->at(23, 100).green, 10);
    const int halo = canvas->at(23, litTop - 2).red;
    EXPECT_GT(halo, 5) << "just above the run";
    EXPECT_LT(halo, 120);
    EXPECT_LT(canvas->at(23, litTop - 8).red, 5) << "beyond the halo";
    EXPECT_GT(canvas->at(23, 21).red, 240) << "the held segment at the top";
    EXPECT_LT(canvas->at(40, 100).red, 5) << "right of the bar";

    CRect visible;
    EXPECT_EQ(bar.getVisibleSize(visible).getWidth(), 0) << "not in a tree: nothing visible";
}

TEST(CVUBar, AHorizontalBarFillsFromTheLeftAndShowsNoHeldSegment)
{
    SteppedClock clock;
    Merra::CBitmap picture;
    picture.setSize(100, 6);
    picture.ctx.clear(CColor(0, 255, 0, 255));
    CVUBar bar(CRect(10, 10, 110, 16), &picture, 1);
    bar.setLevel(1.0f);
    clock.advance(100);
    bar.setLevel(0.01f);
    const CRect lit = bar.litRect();
    EXPECT_EQ(lit.left, 10);
    EXPECT_EQ(lit.right, 10 + expectedLitLength(std::pow(1.0 - 40.0 / 90.0, 5.0), 100));
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 130, 30);
    canvas->paint(CColor(0, 0, 0, 255));
    bar.draw(canvas->context());
    canvas->finish();
    EXPECT_GT(canvas->at(11, 13).green, 240);
    EXPECT_LT(canvas->at(100, 13).green, 5) << "no held segment near the old peak";
}

TEST(CStereoVUView, TakesTheUnionOfItsBarsAndFeedsBoth)
{
    SteppedClock clock;
    Merra::CStereoVUView view(CRect(100, 50, 200, 56), CRect(100, 58, 200, 64), nullptr, 7, 1);
    EXPECT_EQ(view.getViewSize().left, 100);
    EXPECT_EQ(view.getViewSize().top, 50);
    EXPECT_EQ(view.getViewSize().right, 200);
    EXPECT_EQ(view.getViewSize().bottom, 64);
    EXPECT_TRUE(view.getTransparency());
    ASSERT_EQ(view.getNbViews(), 2);
    EXPECT_EQ(view.getView(0), view.getLeftBar());
    EXPECT_EQ(view.getLeftBar()->getViewSize().top, 0);
    EXPECT_EQ(view.getRightBar()->getViewSize().top, 8);
    EXPECT_EQ(view.getRightBar()->getViewSize().right, 100);
    EXPECT_TRUE(view.getLeftBar()->isHorizontal());
    view.setLevels(1.0f, 0.0f);
    EXPECT_FLOAT_EQ(view.getLeftBar()->getLevel(), 1.0f);
    EXPECT_FLOAT_EQ(view.getRightBar()->getLevel(), 0.0f);
}

}  // namespace vubartest
