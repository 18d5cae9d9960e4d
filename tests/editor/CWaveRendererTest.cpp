// The wave renderer's overview: decimating and stretching builds against the samples they come
// from, the start offset's silence, inversion, 16-bit scaling, normalising, the change key that
// skips rebuilds, widths, an empty list; then its pixels on the software canvas: the outline's
// fill and stroke, the bars' heights and spacing, the position marker's trail.
#include "source/editor/CWaveRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CRect.h"
#include "support/DisplayCanvas.h"

namespace cwaverenderertest {

using Merra::CColor;
using Merra::CRect;
using Merra::CWaveRenderer;

// Rises strictly from 0 to (frames - 1) / frames, so a value read back from a record tells which
// sample it came from.
std::vector<float> rampOf(int32_t frames)
{
    std::vector<float> ramp(static_cast<size_t>(frames));
    for (int32_t k = 0; k < frames; ++k)
        ramp[size_t(k)] = float(k) / float(frames);
    return ramp;
}

TEST(CWaveRenderer, DecimatingKeepsEachGroupsExtremesAndLeavesTheLastGroupOut)
{
    // A rising ramp: a record's min is its group's first sample, its max the next group's first,
    // the sample at which the record changes counting for both.
    const std::vector<float> ramp = rampOf(1000);
    CWaveRenderer renderer(100, CWaveRenderer::kOutline);
    renderer.setSampleData(ramp.data(), 1000);
    renderer.buildPeaks();
    const std::vector<CWaveRenderer::peak_t> peaks = renderer.getPeaks();
    ASSERT_EQ(peaks.size(), 100u);
    // The samples are divided into one group more than there are records, here 1000 / 101, about
    // 9.9 samples each.
    const double step = 1000.0 / 101.0;
    for (int32_t i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        // Record 0 starts at sample 0 and ends with sample ceil(9.9) = 10, which is also the
        // minimum of record 1. Neighbouring records share that sample, so the drawn outline has no
        // gaps.
        EXPECT_FLOAT_EQ(peaks[size_t(i)].min, ramp[size_t(std::ceil(i * step))]);
        EXPECT_FLOAT_EQ(peaks[size_t(i)].max, ramp[size_t(std::ceil((i + 1) * step))]);
    }
    EXPECT_LT(peaks[99].max, ramp[999]) << "the 101st group (samples 991..999) is not stored";
    // Uses the same step as the build: sample 500 lies at about pixel 50.5.
    EXPECT_FLOAT_EQ(renderer.sampleToPixel(500.0f), float(500.0 / step));
}

// With fewer samples than records, each record reads one point between two samples. The step is 50
// / 101, about 0.495, so record 1 expects 0.495 / 50 = 0.0099.
TEST(CWaveRenderer, StretchingInterpolatesBetweenNeighbours)
{
    const std::vector<float> ramp = rampOf(50);
    CWaveRenderer renderer(100, CWaveRenderer::kOutline);
    renderer.setSampleData(ramp.data(), 50);
    renderer.buildPeaks();
    const std::vector<CWaveRenderer::peak_t> peaks = renderer.getPeaks();
    ASSERT_EQ(peaks.size(), 100u);
    const double step = 50.0 / 101.0;
    for (int32_t i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        // Past the last sample the ramp stays at its last value.
        const double expected = std::min(double(i) * step, 49.0) / 50.0;
        // A stretched record is a single interpolated value, so its two edges must be exactly
        // equal, not merely close.
        EXPECT_EQ(peaks[size_t(i)].min, peaks[size_t(i)].max);
        EXPECT_NEAR(peaks[size_t(i)].min, expected, 1e-5);
    }
}

TEST(CWaveRenderer, TheStartOffsetPutsSilenceBeforeTheData)
{
    // 10 ms at 44.1 kHz: samples 0..440 of the overview are silent in both builds.
    const std::vector<float> half(1000, 0.5f);
    {
        SCOPED_TRACE("decimating, one record per overview sample");
        CWaveRenderer renderer(999, CWaveRenderer::kOutline);
        renderer.setSampleData(half.data(), 559);  // 559 + 441 = 1000 = 999 + 1: a step of 1
        // The flag makes the call build at once, which is why no buildPeaks follows.
        renderer.setOffsetMs(10.0f, true);
        const std::vector<CWaveRenderer::peak_t> peaks = renderer.getPeaks();
        ASSERT_EQ(peaks.size(), 999u);
        EXPECT_EQ(peaks[439].max, 0.0f);
        // Record 440 straddles the edge: its own sample is still silent, while its maximum already
        // counts sample 441, the first of the next group.
        EXPECT_EQ(peaks[440].min, 0.0f) << "overview sample 440 is silent";
        EXPECT_EQ(peaks[440].max, 0.5f) << "overview sample 441 is the first of the data";
        EXPECT_EQ(peaks[441].min, 0.5f);
    }
    {
        SCOPED_TRACE("stretching");
        CWaveRenderer renderer(1000, CWaveRenderer::kOutline);
        renderer.setSampleData(half.data(), 100);
        renderer.setOffsetMs(10.0f, true);
        const std::vector<CWaveRenderer::peak_t> peaks = renderer.getPeaks();
        // The 100 samples and 441 silent ones spread over 1001 steps of about 0.54, so the first
        // record with data is 816. Record 815 sits at about 440.5, between silence and data, and
        // must still read 0: the silence is not blended into the first sample.
        const auto first = int32_t(std::ceil(441.0 / (541.0 / 1001.0)));
        EXPECT_EQ(peaks[size_t(first - 1)].max, 0.0f);
        EXPECT_EQ(peaks[size_t(first)].max, 0.5f);
        EXPECT_EQ(renderer.getOffsetMs(), 10);
    }
}

TEST(CWaveRenderer, InversionAndSixteenBitScaling)
{
    struct Row {
        const char* name;
        // Chooses the build for a width of 50: 1000 frames are decimated, 10 are stretched.
        int32_t frames;
        bool shorts;
        bool inverted;
        float expected;
    } const rows[] = {
        {"float inverted, decimating", 1000, false, true, -0.5f},
        {"float inverted, stretching", 10, false, true, -0.5f},
        {"16-bit full scale", 1000, true, false, 1.0f},
        {"16-bit inverted", 10, true, true, -1.0f},
    };
    // Constant data makes both edges of each record equal the expected value, however the samples
    // are grouped.
    const std::vector<float> half(1000, 0.5f);
    // Full scale must reach 1.0, so the divisor is 32767. Dividing by 32768 would give 0.99997 and
    // fail the comparison.
    const std::vector<int16_t> full(1000, 32767);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CWaveRenderer renderer(50, CWaveRenderer::kOutline);
        if (row.shorts)
            renderer.setShortData(full.data(), row.frames);
        else
            renderer.setSampleData(half.data(), row.frames);
        // Set before the build, because the sign is applied to the records and not at drawing
        // time.
        renderer.setInverted(row.inverted);
        renderer.buildPeaks();
        for (const CWaveRenderer::peak_t& peak : renderer.getPeaks()) {
            EXPECT_FLOAT_EQ(peak.min, row.expected);
            EXPECT_FLOAT_EQ(peak.max, row.expected);
        }
    }
}

TEST(CWaveRenderer, NormalisingLiftsOnlyPeaksAboveOneHundredth)
{
    // 0.005 lies below the threshold of 0.01 and stays as it is; 0.5 is doubled; -0.25 is
    // multiplied by four to -1, keeping its sign.
    struct Row {
        float peak;
        float after;
    } const rows[] = {{0.005f, 0.005f}, {0.5f, 1.0f}, {-0.25f, -1.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.peak);
        // One loud sample among quieter ones of half its level.
        std::vector<float> samples(1000, row.peak * 0.5f);
        // Sample 500 falls in the sixth of eleven groups of about 91 samples, well away from the
        // last group, which is not stored.
        samples[500] = row.peak;
        CWaveRenderer renderer(10, CWaveRenderer::kOutline);
        renderer.setSampleData(samples.data(), 1000);
        renderer.buildPeaks();
        renderer.normalizePeaks();
        float loudest = 0.0f, quiet = 1.0f;
        for (const CWaveRenderer::peak_t& peak : renderer.getPeaks()) {
            // Takes whichever edge lies further from zero and keeps its sign, so a negative peak
            // is followed as well as a positive one.
            const float level = std::fabs(peak.min) > std::fabs(peak.max) ? peak.min : peak.max;
            loudest = std::fabs(level) > std::fabs(loudest) ? level : loudest;
            quiet = std::min(quiet, std::fabs(level));
        }
        EXPECT_FLOAT_EQ(loudest, row.after);
        // One gain applies to the whole list: the quieter records must keep half the level of the
        // loudest.
        EXPECT_FLOAT_EQ(quiet, std::fabs(row.after) * 0.5f);
    }
}

TEST(CWaveRenderer, UnchangedDataBuildsOnceAndAWidthChangeAlwaysRebuilds)
{
    const std::vector<float> ramp = rampOf(1000);
    CWaveRenderer renderer(100, CWaveRenderer::kOutline);
    renderer.setSampleData(ramp.data(), 1000);
    renderer.buildPeaks();
    renderer.buildPeaks();
    // The second call finds the same data, width and offset and leaves the records alone.
    EXPECT_EQ(renderer.getBuildCount(), 1);

    // Changing the width builds by itself, without a call to buildPeaks.
    renderer.setWidth(40);
    EXPECT_EQ(renderer.getBuildCount(), 2);
    std::vector<CWaveRenderer::peak_t> peaks = renderer.getPeaks();
    ASSERT_EQ(peaks.size(), 40u);
    // The step follows the new width: 40 * 1000 / 41 is about 975.6, so the last maximum is sample
    // 976.
    EXPECT_FLOAT_EQ(peaks[39].max, ramp[size_t(std::ceil(40 * 1000.0 / 41.0))]);
    renderer.setWidth(40);
    EXPECT_EQ(renderer.getBuildCount(), 2) << "the same width changes nothing";

    renderer.setWidth(100);
    EXPECT_EQ(renderer.getBuildCount(), 3) << "back to the construction width";
    peaks = renderer.getPeaks();
    ASSERT_EQ(peaks.size(), 100u);
    EXPECT_FLOAT_EQ(peaks[99].max, ramp[991]);

    renderer.setOffsetMs(10.0f, false);
    EXPECT_EQ(renderer.getBuildCount(), 3) << "an offset without the flag waits";
    // The pending offset counts as a change, so this call builds even though data and width are
    // the same.
    renderer.buildPeaks();
    EXPECT_EQ(renderer.getBuildCount(), 4);
    // 10.4 is reduced to 10 whole milliseconds, equal to the offset in use, so even the flag
    // causes no build.
    renderer.setOffsetMs(10.4f, true);
    EXPECT_EQ(renderer.getBuildCount(), 4) << "the same whole milliseconds";

    // No buildPeaks follows: dropping the data must be enough for the records to read as silence.
    renderer.setSampleData(nullptr, 0);
    for (const CWaveRenderer::peak_t& peak : renderer.getPeaks())
        EXPECT_EQ(peak.max, 0.0f);
}

TEST(CWaveRenderer, AnEmptyListDrawsAndPositionsNothing)
{
    const std::vector<float> ramp = rampOf(100);
    for (const int32_t mode : {CWaveRenderer::kOutline, CWaveRenderer::kBars}) {
        SCOPED_TRACE(mode);
        // A width of -1 would make the number of groups, width + 1, zero. The calls below must
        // cope with an empty list and not divide by that number.
        CWaveRenderer renderer(-1, mode);
        renderer.setSampleData(ramp.data(), 100);
        renderer.buildPeaks();
        renderer.normalizePeaks();
        EXPECT_TRUE(renderer.getPeaks().empty());
        EXPECT_EQ(renderer.sampleToPixel(50.0f), 0.0f);
        displaytest::AggCanvas canvas(40, 40);
        // Opaque black, so a drawn pixel shows up in the green channel; the position marker has
        // green in its colour too.
        canvas.paint(CColor(0, 0, 0, 255));
        renderer.draw(canvas.context(), CRect(0, 0, 40, 40));
        renderer.drawPosition(canvas.context(), CRect(0, 0, 40, 40), 0.5f, 1);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(canvas.at(x, y).green, 0) << x << "," << y;
    }
    // No samples at all: the stretching build reads nothing.
    CWaveRenderer renderer(20, CWaveRenderer::kOutline);
    // The pointer is valid but the count is 0, so reading even the first sample would be wrong.
    renderer.setSampleData(ramp.data(), 0);
    renderer.buildPeaks();
    EXPECT_EQ(renderer.getPeaks()[19].max, 0.0f);
    // With no samples the step is 0, and the position must be 0 instead of the result of a
    // division by it.
    EXPECT_EQ(renderer.sampleToPixel(5.0f), 0.0f);
}

// ---- Pixels ---------------------------------------------------------------------------------------

const CColor kWaveBlack(0, 0, 0, 255);

TEST(CWaveRendererPixels, TheOutlineFillsAtHalfAlphaAndStrokesTheMaxEdge)
{
    // Alternating +-0.5: every record spans -0.5..0.5; the rectangle's centre is 20 and the
    // amplitude 15, so the max edge lies at y 12.5 and the min edge at 27.5.
    std::vector<float> samples(2000);
    // Each of the 80 records covers about 25 samples, so both signs occur in each of them.
    for (size_t k = 0; k < samples.size(); ++k)
        samples[k] = k % 2 ? -0.5f : 0.5f;
    CWaveRenderer renderer(80, CWaveRenderer::kOutline);
    // The stroke uses the alpha of 200 as it is and the fill uses half of it, which gives green
    // 100 over black.
    renderer.colour = CColor(0, 255, 0, 200);
    renderer.setSampleData(samples.data(), int32_t(samples.size()));
    renderer.buildPeaks();
    // The same limits apply to both backends; the tolerances leave room for their different edge
    // smoothing.
    for (const displaytest::Backend backend : {displaytest::Backend::kSoftware, displaytest::Backend::kOpenGL}) {
        SCOPED_TRACE(backend == displaytest::Backend::kSoftware ? "software" : "OpenGL");
        auto canvas = displaytest::makeCanvas(backend, 80, 40);
        canvas->paint(kWaveBlack);
        renderer.draw(canvas->context(), CRect(0, 0, 80, 40));
        // Called before the first pixel is read back, so that the drawing is complete on either
        // backend.
        canvas->finish();
        // The fill: alpha 100 of green over black.
        EXPECT_NEAR(canvas->at(40, 20).green, 100, 3);
        EXPECT_NEAR(canvas->at(40, 16).green, 100, 3);
        // The stroke's row, at alpha 200 over the half-covered fill.
        EXPECT_GT(canvas->at(40, 12).green, 190);
        EXPECT_EQ(canvas->at(40, 8).green, 0) << "above the wave";
        EXPECT_EQ(canvas->at(40, 32).green, 0) << "below the wave";
    }
}

// The data lies only above zero, yet the bars extend equally to both sides of the centre line:
// their height comes from the peak's level and not from its two edges.
TEST(CWaveRendererPixels, BarsStandEverySecondRecordAtTwiceTheRootOfThePeak)
{
    // Peak 0.25: h = 2 * sqrt(0.25) * 15 = 15, so each bar runs from y 5 to 35 about the centre.
    const std::vector<float> quarter(4000, 0.25f);
    CWaveRenderer renderer(80, CWaveRenderer::kBars);
    renderer.thickBars = 1;
    renderer.colour = CColor(0, 255, 0, 40);  // bars are opaque whatever the alpha
    renderer.setSampleData(quarter.data(), 4000);
    renderer.buildPeaks();
    displaytest::AggCanvas canvas(80, 40);
    canvas.paint(kWaveBlack);
    renderer.draw(canvas.context(), CRect(0, 0, 80, 40));
    // 78 is the last even column. Rows 6 and 33 lie inside the bar's 5 to 35, and rows 3 and 36
    // outside, leaving out the end rows themselves, where smoothing may apply.
    for (const int x : {0, 2, 40, 78}) {
        SCOPED_TRACE(x);
        EXPECT_GT(canvas.at(x, 6).green, 240);
        EXPECT_GT(canvas.at(x, 33).green, 240);
        EXPECT_EQ(canvas.at(x, 3).green, 0);
        EXPECT_EQ(canvas.at(x, 36).green, 0);
        EXPECT_EQ(canvas.at(x + 1, 20).green, 0) << "odd records have no bar";
    }
}

// Needs neither samples nor a build: in style 0 the marker's place comes from the rectangle alone,
// 0.5 * 80 = 40.
TEST(CWaveRendererPixels, TheMarkerLineHasAFadingTrailOfFourPixels)
{
    CWaveRenderer renderer(80, CWaveRenderer::kOutline);
    displaytest::AggCanvas canvas(80, 40);
    canvas.paint(kWaveBlack);
    renderer.drawPosition(canvas.context(), CRect(0, 0, 80, 40), 0.5f, 0);
    // The line itself is opaque; the trail begins at 160 and loses 35 per pixel to the left. One
    // pixel back, red is 214 * 160 / 255 = 134.
    const int alphas[] = {255, 160, 125, 90, 55};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const CColor pixel = canvas.at(40 - i, 20);
        EXPECT_NEAR(pixel.red, 214 * alphas[i] / 255, 2);
        EXPECT_NEAR(pixel.green, 145 * alphas[i] / 255, 2);
    }
    // The trail ends after four pixels, and nothing is drawn ahead of the line.
    EXPECT_EQ(canvas.at(35, 20).red, 0);
    EXPECT_EQ(canvas.at(41, 20).red, 0);
    EXPECT_NEAR(canvas.at(40, 0).red, 214, 2) << "over the full height";
    EXPECT_NEAR(canvas.at(40, 39).red, 214, 2);
}

TEST(CWaveRendererPixels, StyleOneLightsTheBarUnderThePositionOnly)
{
    const std::vector<float> quarter(4000, 0.25f);
    // The outline has no bars, so the same call must leave its canvas black.
    for (const int32_t mode : {CWaveRenderer::kBars, CWaveRenderer::kOutline}) {
        SCOPED_TRACE(mode);
        CWaveRenderer renderer(80, mode);
        renderer.setSampleData(quarter.data(), 4000);
        renderer.buildPeaks();
        displaytest::AggCanvas canvas(80, 40);
        canvas.paint(kWaveBlack);
        // The waveform itself is not drawn, so a red pixel can come only from this call.
        renderer.drawPosition(canvas.context(), CRect(0, 0, 80, 40), 0.26f, 1);
        // Record 2 * int(0.26 * 80 / 2) = 20.
        EXPECT_EQ(canvas.at(20, 20).red > 100, mode == CWaveRenderer::kBars);
        EXPECT_EQ(canvas.at(22, 20).red, 0);
        // At the very end there is no bar to light.
        renderer.drawPosition(canvas.context(), CRect(0, 0, 80, 40), 1.0f, 1);
        // 2 * int(1.0 * 80 / 2) = 80 is one past the last record, 79, so it must be neither read
        // nor drawn.
        EXPECT_EQ(canvas.at(79, 20).red, 0);
    }
}

}  // namespace cwaverenderertest
