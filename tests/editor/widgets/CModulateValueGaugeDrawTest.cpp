// The modulation gauge's pixels on a software canvas: the strength arc while dragged, its end dot
// at rest, clipping at the track's ends, the three fading pulses of a flash on a stepped clock,
// the modulated range as a full arc, and the track left out of a transparent gauge.
#include "source/editor/widgets/CModulateValueGauge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "CORE/TickCount.h"
#include "skin/SkinModelTestSupport.h"
#include "support/DisplayCanvas.h"
#include "support/FakeGuiTick.h"

namespace cmodulatevaluegaugedrawtest {

namespace {

using Merra::CColor;
using Merra::CRect;

// Track grey, range blue, strength red: each colour tells which part inked a pixel.
const char* const kGaugeSkin =
    "kModulationBackgroundColor=(90,90,90,255)\n"
    "kDialModulationColor=(0,0,255,255)\n"
    "kDialModulationStrengthColor=(255,0,0,255)\n";
const CRect kGaugeRect(0, 0, 100, 100);  // radius 48 about (50, 50)

class GaugePixels : public testing::Test {
protected:
    GaugePixels() : gauge(kGaugeRect, nullptr)
    {
        // The load reads the global colours.
        skin.load({{"editor/skin.txt", kGaugeSkin}});
        guitest::fakeTick = 10000;
        Merra::installTickCountSource(&guitest::readFakeTick);
    }
    ~GaugePixels() override { Merra::installTickCountSource(nullptr); }

    std::unique_ptr<displaytest::Canvas> paint(displaytest::Backend backend = displaytest::Backend::kSoftware)
    {
        auto canvas = displaytest::makeCanvas(backend, 100, 100);
        canvas->paint(CColor(0, 0, 0, 255));
        gauge.draw(canvas->context());
        canvas->finish();
        return canvas;
    }
    // The track's pixel of a value 0..1 (beyond those: past the track's ends).
    static CColor at(const displaytest::Canvas& canvas, double value)
    {
        const double angle = (value - 0.8333333) / -0.21220659;
        const double x = 50.0 + 48.0 * std::cos(angle), y = 50.0 - 48.0 * std::sin(angle);
        return canvas.at(int(std::floor(x)), int(std::floor(y)));
    }
    static bool red(const CColor& c) { return c.red > 150 && c.blue < 60 && c.green < 60; }
    static bool blue(const CColor& c) { return c.blue > 150 && c.red < 60; }
    static bool grey(const CColor& c) { return c.red > 40 && c.red < 110 && std::abs(c.red - c.blue) < 8; }
    static bool dark(const CColor& c) { return c.red < 20 && c.green < 20 && c.blue < 20; }

    skinmodeltest::InstalledModel skin{kGaugeSkin};
    Merra::CModulateValueGauge gauge;
};

TEST_F(GaugePixels, TheStrengthArcWhileDraggedAndItsEndDotAtRest)
{
    EXPECT_EQ(gauge.radius, 48);
    gauge.baseValue = 0.25f;
    gauge.active = true;
    gauge.strength[0] = 1.0f;
    {
        SCOPED_TRACE("scaled 1.0 from 0.25: up to the end");
        auto canvas = paint();
        for (const double v : {0.3, 0.5, 0.75, 0.97})
            EXPECT_TRUE(red(at(*canvas, v))) << v;
        for (const double v : {0.05, 0.2})
            EXPECT_TRUE(grey(at(*canvas, v))) << v << ": only the track below the value";
    }
    gauge.strength[0] = -1.0f;
    {
        SCOPED_TRACE("scaled -1.0 from 0.25: down to 0");
        auto canvas = paint();
        for (const double v : {0.03, 0.12, 0.22})
            EXPECT_TRUE(red(at(*canvas, v))) << v;
        for (const double v : {0.4, 0.8})
            EXPECT_TRUE(grey(at(*canvas, v))) << v;
    }
    gauge.active = false;
    gauge.strength[0] = 1.0f;
    {
        SCOPED_TRACE("at rest: the end dot only");
        auto canvas = paint();
        EXPECT_TRUE(red(at(*canvas, 1.0)));
        for (const double v : {0.3, 0.6, 0.9})
            EXPECT_TRUE(grey(at(*canvas, v))) << v;
        // The OpenGL context's lines end flat: the dot must not depend on a round cap.
        auto glCanvas = paint(displaytest::Backend::kOpenGL);
        EXPECT_TRUE(red(at(*glCanvas, 1.0)));
        EXPECT_TRUE(grey(at(*glCanvas, 0.9)));
    }
    gauge.active = true;
    gauge.strength[0] = 0.0f;
    gauge.strength[1] = 0.9f;
    {
        SCOPED_TRACE("an additive 0.9 from 0.25 stops at the track's end");
        auto canvas = paint();
        EXPECT_TRUE(red(at(*canvas, 0.97)));
        EXPECT_TRUE(red(at(*canvas, 0.5)));
        EXPECT_TRUE(dark(at(*canvas, 1.08))) << "nothing past the end";
    }
}

TEST_F(GaugePixels, AFlashPulsesThreeTimesWithinASecondThenLeavesTheDot)
{
    gauge.noTrack = true;  // the strength's own ink over black
    gauge.baseValue = 0.25f;
    gauge.strength[0] = 1.0f;
    gauge.startFlash();
    const int full = at(*paint(), 0.6).red;
    ASSERT_GT(full, 200);
    struct Moment {
        uint32_t ms;
        double alpha;  // 1 - frac(2.99 x progress)
    };
    for (const Moment& m : {Moment{150, 1.0 - 0.4485}, Moment{300, 1.0 - 0.897}, Moment{400, 1.0 - 0.196},
                            Moment{700, 1.0 - 0.093}, Moment{990, 1.0 - 0.9601}}) {
        SCOPED_TRACE(m.ms);
        guitest::fakeTick = 10000 + m.ms;
        gauge.setDirty(false);
        auto canvas = paint();
        // The pixel's coverage scales with the colour's alpha.
        EXPECT_NEAR(at(*canvas, 0.6).red, full * m.alpha, 8);
        EXPECT_TRUE(gauge.isDirty()) << "it asks for the next tick";
        EXPECT_TRUE(gauge.isFlashing());
    }
    guitest::fakeTick = 10000 + 1001;
    gauge.setDirty(false);
    auto canvas = paint();
    EXPECT_FALSE(gauge.isFlashing());
    EXPECT_FALSE(gauge.isDirty());
    EXPECT_TRUE(dark(at(*canvas, 0.6))) << "the arc is gone";
    EXPECT_TRUE(red(at(*canvas, 1.0))) << "its end dot stays";
}

TEST_F(GaugePixels, TheModulatedRangeIsAlwaysAFullArcAndATransparentGaugeHasNoTrack)
{
    gauge.baseValue = 0.25f;
    gauge.scaledAmount = 0.5f;  // half the room above: up to 0.625
    auto canvas = paint();
    for (const double v : {0.3, 0.45, 0.6})
        EXPECT_TRUE(blue(at(*canvas, v))) << v;
    EXPECT_TRUE(grey(at(*canvas, 0.75)));
    EXPECT_TRUE(grey(at(*canvas, 0.1)));
    gauge.setTransparency(true);
    canvas = paint();
    EXPECT_TRUE(dark(at(*canvas, 0.1)));
    EXPECT_TRUE(dark(at(*canvas, 0.75)));
    EXPECT_TRUE(blue(at(*canvas, 0.45)));
}

}  // namespace

}  // namespace cmodulatevaluegaugedrawtest
