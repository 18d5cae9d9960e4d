// The equaliser plot: each band kind against the transfer function evaluated here on the unit
// circle, the summed curve's geometry, which changes recompute what, and the drawn pixels.
#include "Controls/Merra_EQPlot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "lib/Merra_CBitmap.h"
#include "tests/support/DisplayCanvas.h"

using Merra::CColor;
using Merra::CRect;
using Merra::Merra_EQPlot;

namespace {

// Has to equal the rate the plot works with; otherwise the expected values would drift away from
// the plotted ones towards high frequencies.
constexpr double kRate = 96000.0;

// |H(e^jw)| in dB from the direct-form coefficients, computed with complex arithmetic rather
// than the closed form the plot uses.
double responseDb(int kind, double frequency, double width, double gain, double at)
{
    // The floor of 10 Hz keeps the angle above zero, and with it the sine that the peak's formula
    // divides by.
    const double w0 = 2.0 * std::numbers::pi * std::max(10.0, frequency) / kRate;
    // A is the square root of the linear gain, since each band applies it in both numerator and
    // denominator. For 12 dB it is about 1.995, and its square, about 3.98, is 12 dB again.
    const double s = std::sin(w0), c = std::cos(w0), A = std::pow(10.0, gain / 40.0);
    double b[3], a[3];
    // Kind 0 is a peak whose width is a bandwidth in octaves. With a gain of 0, A is 1, both
    // coefficient sets are equal and the response is flat.
    if (kind == 0) {
        const double alpha = s * std::sinh(std::log(2.0) / 2.0 * width * w0 / s);
        b[0] = 1 + alpha * A, b[1] = -2 * c, b[2] = 1 - alpha * A;
        a[0] = 1 + alpha / A, a[1] = -2 * c, a[2] = 1 - alpha / A;
    } else if (kind == 1 || kind == 2) {
        // Kinds 1 and 2 are the low and the high shelf, with width as their Q. They differ only in
        // signs, which sg flips.
        const double T = s * std::sqrt(A) / width;
        const double sg = kind == 1 ? 1.0 : -1.0;
        b[0] = A * ((A + 1) - sg * (A - 1) * c + T);
        b[1] = sg * 2 * A * ((A - 1) - sg * (A + 1) * c);
        b[2] = A * ((A + 1) - sg * (A - 1) * c - T);
        a[0] = (A + 1) + sg * (A - 1) * c + T;
        a[1] = -sg * 2 * ((A - 1) + sg * (A + 1) * c);
        a[2] = (A + 1) + sg * (A - 1) * c - T;
    } else {
        // The remaining kinds are low-pass for 3 and high-pass for 4, again told apart by sg. They
        // do not use the gain.
        const double alpha = s / (2 * width);
        const double sg = kind == 3 ? 1.0 : -1.0;
        b[0] = (1 - sg * c) / 2, b[1] = sg * (1 - sg * c), b[2] = b[0];
        a[0] = 1 + alpha, a[1] = -2 * c, a[2] = 1 - alpha;
    }
    // The response is taken at the frequency asked for, not at the band's own. The coefficients
    // need no division by a[0], because the quotient already contains it.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * at / kRate);
    const std::complex<double> h = (b[0] + b[1] * z1 + b[2] * z1 * z1) / (a[0] + a[1] * z1 + a[2] * z1 * z1);
    return 20.0 * std::log10(std::abs(h));
}

// A plot of one band drawn once into a bitmap of the rectangle's size.
struct Plot {
    // The bitmap and the rectangle have the same size and share the origin, so curve points can be
    // used as pixel positions.
    Plot(float w = 200, float h = 100) : rect(0, 0, w, h) { bitmap.setSize(w, h); }
    // Can be called again after a change: the plot object stays the same and keeps its stored
    // responses, which the recomputation tests depend on.
    void draw() { plot.computeCurve(&bitmap.ctx, rect); }
    Merra_EQPlot plot;
    CRect rect;
    Merra::CBitmap bitmap;
};

TEST(Merra_EQPlot, EveryKindMatchesItsTransferFunction)
{
    struct Case {
        int kind;
        float frequency, width, gain;
    };
    // Width means octaves for kind 0 and Q for the others. Kinds 3 and 4 have a gain of 0 because
    // it has no effect on the expected value.
    const Case cases[] = {{0, 1000, 1.0f, 12}, {0, 300, 2.5f, -9}, {1, 200, 0.707f, 6},
                          {2, 4000, 0.9f, -8}, {3, 2000, 0.707f, 0}, {4, 500, 2.0f, 0}};
    for (const Case& c : cases) {
        Plot p;
        p.plot.setBandCount(1);
        p.plot.setBandType(0, c.kind);
        p.plot.setBandFrequency(0, c.frequency);
        p.plot.setBandQ(0, c.width);
        p.plot.setBandGain(0, c.gain);
        p.draw();
        const auto& response = p.plot.getBand(0).response;
        // One value for each of the 200 columns and one for the right edge.
        ASSERT_EQ(response.size(), 201u);
        for (int x : {0, 20, 60, 100, 130, 160, 199}) {
            const double f = p.plot.frequencyAt(float(x), 200.0f);
            const double expected = responseDb(c.kind, c.frequency, c.width, c.gain, f);
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << " column " << x << " at " << f << " Hz");
            // Below 0.01 dB the plot is expected to store exactly zero, so equality is asked for
            // there and a tolerance elsewhere.
            if (std::abs(expected) < 0.01)
                EXPECT_EQ(response[size_t(x)], 0.0f);
            else
                EXPECT_NEAR(response[size_t(x)], expected, 0.01);
        }
    }
}

TEST(Merra_EQPlot, FlatBandsLieOnTheCentreLineBeyondTheEdges)
{
    Merra_EQPlot plot;
    Merra::CBitmap bitmap;
    bitmap.setSize(220, 120);
    const CRect rect(10, 10, 210, 110);
    plot.setBandCount(2);
    for (int b = 0; b < 2; ++b) {
        plot.setBandFrequency(b, b ? 5000.0f : 200.0f);
        plot.setBandQ(b, 1.0f);
    }
    plot.computeCurve(&bitmap.ctx, rect);
    for (int b = 0; b < 2; ++b)
        for (float v : plot.getBand(b).response)
            ASSERT_EQ(v, 0.0f);
    const auto& points = plot.getPoints();
    // The rectangle spans 10 to 210, and the first and last points lie 10 pixels further out on
    // each side. The height is that of the rectangle's middle, 10 + 50 = 60.
    EXPECT_DOUBLE_EQ(points[0].x, 0.0);
    EXPECT_DOUBLE_EQ(points[200].x, 220.0);
    for (size_t j = 0; j <= 200; ++j)
        ASSERT_DOUBLE_EQ(points[j].y, 60.0) << j;
}

TEST(Merra_EQPlot, BoostPeaksAtItsColumn)
{
    Plot p(400, 100);
    p.plot.setBandCount(1);
    p.plot.setBandFrequency(0, 1000.0f);
    p.plot.setBandQ(0, 1.0f);
    p.plot.setBandGain(0, 12.0f);
    p.draw();
    const auto& points = p.plot.getPoints();
    // A smaller y is higher on the plot. The search leaves out both end points, since their x lies
    // beyond the rectangle.
    size_t highest = 1;
    for (size_t j = 1; j < 400; ++j)
        if (points[j].y < points[highest].y)
            highest = j;
    // The column whose frequency is closest to 1 kHz.
    size_t column = 0;
    for (size_t j = 0; j < 400; ++j)
        if (std::abs(p.plot.frequencyAt(float(j), 400) - 1000.0f) < std::abs(p.plot.frequencyAt(float(column), 400) - 1000.0f))
            column = j;
    // The peak usually falls between two columns, so being off by one is accepted.
    EXPECT_NEAR(double(highest), double(column), 1.0);
    // Half the height, 50 pixels, stands for 20 dB, so 12 dB lifts the curve by 12 / 20 * 50 = 30
    // pixels.
    EXPECT_NEAR(50.0 - points[column].y, 0.3 * 100.0, 0.1);
}

TEST(Merra_EQPlot, RecomputesOnlyWhatChanged)
{
    Plot p;
    p.plot.setBandCount(3);
    for (int b = 0; b < 3; ++b) {
        p.plot.setBandFrequency(b, 100.0f * float(b + 1) * float(b + 1));
        p.plot.setBandQ(b, 1.0f);
        p.plot.setBandGain(b, 6.0f);
    }
    p.draw();
    // The counter adds up over the life of the plot: three bands at the first draw, then one more
    // for the single band changed.
    EXPECT_EQ(p.plot.getBandComputations(), 3);
    // A copy, not a reference, so that the later comparisons are made with the values from before
    // the changes.
    const std::vector<float> untouched = p.plot.getBand(0).response;

    p.plot.setBandFrequency(2, 3000.0f);
    p.draw();
    EXPECT_EQ(p.plot.getBandComputations(), 4);
    EXPECT_EQ(p.plot.getBand(0).response, untouched);

    // A new axis limit alone computes no band again: the count stays at 4 and the stored responses
    // are the same as before.
    p.plot.setMinFrequency(100.0f);
    p.draw();
    EXPECT_EQ(p.plot.getBandComputations(), 4);
    EXPECT_EQ(p.plot.getBand(0).response, untouched);
}

TEST(Merra_EQPlot, DisabledBandLeavesTheCurveButIsStillComputed)
{
    Plot p;
    p.plot.setBandCount(2);
    p.plot.setBandFrequency(0, 500.0f);
    p.plot.setBandQ(0, 1.0f);
    p.plot.setBandGain(0, 6.0f);
    p.plot.setBandFrequency(1, 5000.0f);
    p.plot.setBandQ(1, 1.0f);
    p.draw();
    // Band 1 has no gain yet, so this copy of the points shows band 0 alone and serves as the
    // reference for the curve with band 1 switched off.
    const auto flat = p.plot.getPoints();

    p.plot.setBandEnabled(1, false);
    p.plot.setBandGain(1, 15.0f);
    p.draw();
    // Two computations at the first draw and one for the changed gain, although the band is
    // disabled.
    EXPECT_EQ(p.plot.getBandComputations(), 3);
    // The limit is 14 and not 15 because the exact peak can lie between two columns.
    EXPECT_GT(*std::max_element(p.plot.getBand(1).response.begin(), p.plot.getBand(1).response.end()), 14.0f);
    for (size_t j = 0; j < flat.size(); ++j)
        ASSERT_DOUBLE_EQ(p.plot.getPoints()[j].y, flat[j].y) << j;
}

TEST(Merra_EQPlot, AxisLimits)
{
    Merra_EQPlot plot;
    // Position 0 gives the lower limit and the full width the upper one. This needs no drawing
    // beforehand.
    EXPECT_NEAR(plot.frequencyAt(0, 300), 22.0f, 1e-4f);
    EXPECT_NEAR(plot.frequencyAt(300, 300), 18000.0f, 0.5f);
    plot.setMinFrequency(40.0f);
    plot.setMaxFrequency(12000.0f);
    EXPECT_NEAR(plot.frequencyAt(0, 120), 40.0f, 1e-4f);
    EXPECT_NEAR(plot.frequencyAt(120, 120), 12000.0f, 0.5f);
}

TEST(Merra_EQPlot, StrokesTheCurveAndFadesTheFill)
{
    Plot p(200, 100);
    p.plot.setBandCount(2);
    p.plot.setBandFrequency(0, 100.0f);
    p.plot.setBandQ(0, 1.0f);
    p.plot.setBandGain(0, 18.0f);
    p.plot.setBandFrequency(1, 6000.0f);
    p.plot.setBandQ(1, 1.0f);
    p.plot.setBandGain(1, -18.0f);
    // Four bytes per pixel, with red at 0, blue at 2 and alpha at 3. The row length of 200 is
    // fixed here, so the bitmap must stay that wide. The buffer is fetched anew at each call and
    // so remains right after setSize.
    auto pixels = [&](int x, int y) {
        return static_cast<const uint8_t*>(p.bitmap.getPixelBuffer()) + (size_t(y) * 200 + size_t(x)) * 4;
    };

    // Stroke only, in red.
    p.bitmap.ctx.setFrameColor(CColor(255, 0, 0, 255));
    p.bitmap.ctx.setLineWidth(2.0);
    p.draw();
    // The reference is used again after the second draw below and then shows the new points.
    const auto& points = p.plot.getPoints();
    for (int x : {5, 40, 100, 160}) {
        const int y = int(points[size_t(x)].y);
        SCOPED_TRACE(x);
        EXPECT_GT(pixels(x, y)[0], 100);
        EXPECT_EQ(pixels(x, y)[2], 0);
        // Away from the curve nothing is drawn.
        EXPECT_EQ(pixels(x, y > 50 ? y - 15 : y + 15)[3], 0);
    }

    // Fill only: stroke made invisible; the fade runs from alpha 120 at the top to 12 at the bottom.
    p.bitmap.setSize(200, 100);
    p.plot.gradientFill = true;
    p.bitmap.ctx.setFrameColor(CColor(0, 0, 0, 0));
    p.bitmap.ctx.setFillColor(CColor(0, 0, 255, 255));
    p.plot.setRange(20.0f);
    p.draw();
    size_t top = 1, bottom = 1;
    for (size_t j = 1; j < 200; ++j) {
        if (points[j].y < points[top].y)
            top = j;
        if (points[j].y > points[bottom].y)
            bottom = j;
    }
    // Two pixels from the curve towards the centre line, which is inside the fill and clear of its
    // soft edge.
    const int nearTop = int(points[top].y) + 2, nearBottom = int(points[bottom].y) - 2;
    ASSERT_LT(nearTop, 20);
    ASSERT_GT(nearBottom, 80);
    // The fade is linear over the height of 100: row 7 gives 120 - 108 * 0.07, about 112, and row
    // 93 about 20.
    const double expectedTop = 120.0 + (12.0 - 120.0) * nearTop / 100.0;
    const double expectedBottom = 120.0 + (12.0 - 120.0) * nearBottom / 100.0;
    EXPECT_NEAR(pixels(int(top), nearTop)[3], expectedTop, 8.0);
    EXPECT_NEAR(pixels(int(bottom), nearBottom)[3], expectedBottom, 8.0);
    EXPECT_GT(pixels(int(top), nearTop)[2], 0);
    // Outside the area between the curve and the centre line stays empty.
    EXPECT_EQ(pixels(int(top), 75)[3], 0);
    EXPECT_EQ(pixels(int(bottom), 25)[3], 0);
}

class EQPlotPixels : public testing::TestWithParam<displaytest::Backend> {};

TEST_P(EQPlotPixels, StrokedCurveAndFadingFill)
{
    // A boost at 100 Hz and a cut at 6 kHz on a 20 dB range, over black.
    const auto setUp = [](Merra_EQPlot& plot) {
        plot.setBandCount(2);
        plot.setBandFrequency(0, 100.0f);
        plot.setBandQ(0, 1.0f);
        plot.setBandGain(0, 18.0f);
        plot.setBandFrequency(1, 6000.0f);
        plot.setBandQ(1, 1.0f);
        plot.setBandGain(1, -18.0f);
    };
    const CRect rect(0, 0, 200, 100);
    {
        auto canvas = displaytest::makeCanvas(GetParam(), 200, 100);
        canvas->paint(CColor(0, 0, 0, 255));
        Merra_EQPlot plot;
        setUp(plot);
        canvas->context()->setFrameColor(CColor(255, 0, 0, 255));
        canvas->context()->setLineWidth(2.0);
        plot.computeCurve(canvas->context(), rect);
        // The drawing is finished before the first pixel is read back.
        canvas->finish();
        const auto& points = plot.getPoints();
        for (int x : {5, 40, 100, 160}) {
            const int y = int(points[size_t(x)].y);
            SCOPED_TRACE(x);
            EXPECT_GT(canvas->at(x, y).red, 100);
            EXPECT_EQ(canvas->at(x, y > 50 ? y - 15 : y + 15).red, 0);
        }
    }
    {
        // A new canvas and a new plot, so nothing of the red stroke is left under the fill.
        auto canvas = displaytest::makeCanvas(GetParam(), 200, 100);
        canvas->paint(CColor(0, 0, 0, 255));
        Merra_EQPlot plot;
        setUp(plot);
        plot.gradientFill = true;
        canvas->context()->setFrameColor(CColor(0, 0, 0, 0));
        canvas->context()->setFillColor(CColor(0, 0, 255, 255));
        plot.computeCurve(canvas->context(), rect);
        canvas->finish();
        const auto& points = plot.getPoints();
        size_t top = 1, bottom = 1;
        for (size_t j = 1; j < 200; ++j) {
            top = points[j].y < points[top].y ? j : top;
            bottom = points[j].y > points[bottom].y ? j : bottom;
        }
        const int nearTop = int(points[top].y) + 2, nearBottom = int(points[bottom].y) - 2;
        ASSERT_LT(nearTop, 20);
        ASSERT_GT(nearBottom, 80);
        // Blue over black reads as the fill's alpha there.
        EXPECT_NEAR(canvas->at(int(top), nearTop).blue, 120.0 + (12.0 - 120.0) * (nearTop + 0.5) / 100.0, 8.0);
        // The fade is taken at the middle of the pixel row, hence the added half: row 93 gives 120
        // - 108 * 0.935, about 19.
        EXPECT_NEAR(canvas->at(int(bottom), nearBottom).blue, 120.0 + (12.0 - 120.0) * (nearBottom + 0.5) / 100.0, 8.0);
        EXPECT_EQ(canvas->at(int(top), 75).blue, 0);
        EXPECT_EQ(canvas->at(int(bottom), 25).blue, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, EQPlotPixels,
                         testing::Values(displaytest::Backend::kSoftware, displaytest::Backend::kOpenGL),
                         [](const testing::TestParamInfo<displaytest::Backend>& info) {
                             // Gives the test instances readable names. Every value other than
                             // kSoftware is named OpenGL, so a further backend in the list needs a
                             // name of its own, as GoogleTest demands unique ones.
                             return info.param == displaytest::Backend::kSoftware ? "Software" : "OpenGL";
                         });

}  // namespace
