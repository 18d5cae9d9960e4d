// The spectrum renderer: sample intake, the analysis against a direct DFT of the windowed
// frame, the axis, attack and release, the grid and its cache, the spectrogram and the band sums,
// checked on the arrays it keeps and on the pixels it draws.
#include "Controls/Merra_CFFTRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <complex>
#include <string>
#include <numbers>
#include <vector>

#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFontDesc.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/DisplayCanvas.h"

using Merra::CBitmap;
using Merra::CColor;
using Merra::CFFTRenderer;
using Merra::CRect;

namespace {

// Samples in one analysis frame at the renderer's default size. At 44100 Hz one bin is then about
// 21.53 Hz wide.
constexpr int kN = 2048;
constexpr double kBinWidth = 44100.0 / kN;

// Each sample's value is its index plus the start, so a test can read from a value where the
// sample came from.
std::vector<float> ramp(int count, float start = 0.0f)
{
    std::vector<float> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        v[size_t(i)] = start + float(i);
    return v;
}

// The frequency is given in cycles per frame. A whole number fits the frame exactly, which centres
// the tone on that bin.
std::vector<float> sine(double amplitude, double bin)
{
    std::vector<float> v(kN);
    for (int i = 0; i < kN; ++i)
        v[size_t(i)] = float(amplitude * std::sin(2.0 * std::numbers::pi * bin * i / kN));
    return v;
}

// Level in dB (+40, divided by N) of one bin of the Blackman-weighted frame, summed directly.
double directLevel(const std::vector<float>& frame, int bin)
{
    std::complex<double> sum = 0;
    for (int i = 0; i < kN; ++i) {
        // The window divides by kN - 1 and so is symmetric, while the transform below divides by
        // kN.
        const double a = std::cos(2.0 * std::numbers::pi * i / (kN - 1));
        // 2a² - 1 is the cosine of the doubled angle, so the third Blackman term needs no second
        // call to cos.
        const double w = 0.42 - 0.5 * a + 0.08 * (2 * a * a - 1);
        sum += w * frame[size_t(i)] * std::polar(1.0, -2.0 * std::numbers::pi * bin * i / kN);
    }
    return 20.0 * std::log10(std::abs(sum) / kN) + 40.0;
}

const uint8_t* pixel(CBitmap& bitmap, int x, int y)
{
    // Four bytes per pixel in the order red, green, blue, alpha, with rows packed without padding.
    // The pointer goes into the bitmap's own buffer, and the coordinates are not checked.
    return static_cast<const uint8_t*>(bitmap.getPixelBuffer()) + (size_t(y) * size_t(bitmap.getWidth()) + size_t(x)) * 4;
}

// Packs the four channels into one number, so a whole pixel can be compared in a single
// expectation.
uint32_t colourKey(const CColor& c) { return uint32_t(c.red) << 24 | uint32_t(c.green) << 16 | uint32_t(c.blue) << 8 | c.alpha; }

// The column at which a frequency lies on the logarithmic axis from 22 to 22050 Hz. The divisor is
// the logarithm of 1.02, so the span is counted in steps of two per cent, about 349 of them. Bin
// 46, 990.5 Hz, lands at about column 220 of 400.
double columnOf(double frequency, double width)
{
    const double span = (std::log(22050.0 / 10.0) - std::log(22.0 / 10.0)) / double(0.01980261f);
    return std::log(frequency / 22.0) / double(0.01980261f) * width / span;
}

TEST(CFFTRenderer, IntakeCompletesFramesInOrder)
{
    {
        CFFTRenderer renderer(22, 22050);
        const std::vector<float> samples = ramp(1024);
        // Half a frame, so nothing is pending until the second push completes it.
        renderer.pushSamples(samples.data(), 1024, nullptr);
        EXPECT_FALSE(renderer.isFramePending());
        renderer.pushSamples(samples.data(), 1024, nullptr);
        EXPECT_TRUE(renderer.isFramePending());
        // The fill position returns to 0 when a frame is complete and handed over for analysis.
        EXPECT_EQ(renderer.getFillPosition(), 0);
        EXPECT_EQ(renderer.analysisSamples()[1023], 1023.0f);
        // The second block begins at index 1024 and restarts the ramp, which shows that it was
        // appended and did not overwrite the first.
        EXPECT_EQ(renderer.analysisSamples()[1024], 0.0f);
        EXPECT_TRUE(renderer.processFrame());
        EXPECT_FALSE(renderer.isFramePending());
        // A frame is analysed once; the second call finds nothing pending.
        EXPECT_FALSE(renderer.processFrame());
    }
    {
        CFFTRenderer renderer(22, 22050);
        // One full frame and 952 samples over.
        const std::vector<float> samples = ramp(3000);
        renderer.pushSamples(samples.data(), 3000, nullptr);
        EXPECT_TRUE(renderer.isFramePending());
        EXPECT_EQ(renderer.getFillPosition(), 952);
        EXPECT_EQ(renderer.analysisSamples()[0], 0.0f);
        EXPECT_EQ(renderer.analysisSamples()[2047], 2047.0f);
        // The rest of the same push already lies at the start of the input buffer, while the
        // analysis buffer keeps the completed frame.
        for (int i = 0; i < 952; ++i)
            ASSERT_EQ(renderer.inputSamples()[i], float(2048 + i)) << i;
    }
}

TEST(CFFTRenderer, StereoIntakeAveragesTheChannels)
{
    CFFTRenderer renderer(22, 22050);
    // The right channel is the left plus 10, so the average at index i is i + 5.
    const std::vector<float> left = ramp(kN), right = ramp(kN, 10.0f);
    renderer.pushSamplesStereo(left.data(), right.data(), kN, nullptr);
    ASSERT_TRUE(renderer.isFramePending());
    EXPECT_EQ(renderer.analysisSamples()[0], 5.0f);
    EXPECT_EQ(renderer.analysisSamples()[100], 105.0f);
}

TEST(CFFTRenderer, PushingAllocatesNothing)
{
    CFFTRenderer renderer(22, 22050);
    // The samples and the renderer are made before the counter starts, so their own allocations
    // don't count.
    const std::vector<float> samples = sine(0.5, 46);
    testsupport::AllocationCounter counter;
    // 6 x 1024 samples complete three frames without any being analysed, so the hand-over at a
    // frame's end is covered as well as the plain copy.
    for (int block = 0; block < 6; ++block)
        renderer.pushSamples(samples.data(), 1024, nullptr);
    renderer.pushSamplesStereo(samples.data(), samples.data(), 1500, nullptr);
    EXPECT_EQ(counter.count(), 0);
}

TEST(CFFTRenderer, BinLevelMatchesDirectDftAndFillPeaksAtItsColumn)
{
    CFFTRenderer renderer(22, 22050);
    const std::vector<float> frame = sine(0.01, 46);
    renderer.pushSamples(frame.data(), kN, nullptr);
    CBitmap bitmap;
    bitmap.setSize(400, 200);
    renderer.draw(&bitmap.ctx, CRect(0, 0, 400, 200));
    const double expected = directLevel(frame, 46);
    // Checks the reference itself: a Blackman window averages 0.42 and a sine puts half its
    // amplitude in its bin, so 0.01 x 0.42 / 2 = 0.0021, which is -53.56 dB, or -13.56 with the
    // offset of 40.
    EXPECT_NEAR(expected, -13.56, 0.01);
    EXPECT_NEAR(renderer.currentSpectrum()[46], expected, 0.1);
    EXPECT_NEAR(renderer.displaySpectrum()[46], expected, 0.1);

    // Finds the topmost row with any ink. The inner loop stops at the best row so far, so each hit
    // can only move it upwards.
    int peakRow = 200;
    for (int x = 0; x < 400; ++x)
        for (int y = 0; y < peakRow; ++y)
            if (pixel(bitmap, x, y)[3] > 0)
                peakRow = y;
    // The middle of the columns that reach the top row.
    int first = -1, last = -1;
    for (int x = 0; x < 400; ++x)
        if (pixel(bitmap, x, peakRow)[3] > 0) {
            first = first < 0 ? x : first;
            last = x;
        }
    // The curve is flat or symmetric around its top, so the middle of the inked columns stands for
    // the peak.
    EXPECT_NEAR((first + last) / 2.0, columnOf(46 * kBinWidth, 400), 1.0);
    // -13.56 dB of a 90 dB range lies 15 % below the top.
    EXPECT_NEAR(peakRow, 200 * 13.56 / 90, 2.0);
}

TEST(CFFTRenderer, AxisRunsFromLowestToHighest)
{
    // A ramp of one dB per bin on a plot 1024 pixels high puts each column's bin position K at
    // bottom - K (before the half-pixel snap).
    CFFTRenderer renderer(22, 22050);
    // Makes one dB exactly one pixel on this plot.
    renderer.range = 1024.0f;
    std::vector<float> values(1024);
    for (int k = 0; k < 1024; ++k)
        values[size_t(k)] = float(k) - 1024.0f;
    CBitmap bitmap;
    bitmap.setSize(400, 1024);
    renderer.drawCurve(&bitmap.ctx, values.data(), 1024, kN, CRect(0, 0, 400, 1024), false, CColor(255, 0, 0, 255),
                       CColor(255, 0, 0, 60));
    Merra::CAggRenderer& agg = *bitmap.getRenderer();
    // One starting vertex and one per column, which is why column c is read at index c + 1 below.
    ASSERT_EQ(agg.pathVertexCount(), 401u);
    for (int column : {0, 200, 399}) {
        double x = 0, y = 0;
        bool move = false;
        agg.pathVertex(size_t(column) + 1, x, y, move);
        // Equal steps in columns are equal ratios in frequency. Column 200, halfway, is the
        // geometric mean of the ends, about 696.5 Hz or bin 32.3.
        const double f = 22.0 * std::pow(22050.0 / 22.0, column / 400.0);
        EXPECT_DOUBLE_EQ(x, column + 0.5);
        EXPECT_NEAR(1024.0 - y, f / kBinWidth, 1.5) << column;
    }
}

TEST(CFFTRenderer, ReleasesTenPercentPerDrawWhileResetPeaksStay)
{
    // The peak trace covers the peak bin count's bins and nothing sets that count, so after
    // resetPeaks the peaks keep the display of that moment however often it is drawn.
    CFFTRenderer renderer(22, 22050);
    const std::vector<float> tone = sine(0.01, 46), silence(kN, 0.0f);
    CBitmap bitmap;
    bitmap.setSize(200, 100);
    renderer.pushSamples(tone.data(), kN, nullptr);
    renderer.draw(&bitmap.ctx, CRect(0, 0, 200, 100));
    // Although a tone has been drawn, the peak trace still has its starting value, since drawing
    // does not raise it here.
    EXPECT_EQ(renderer.peakSpectrum()[46], -200.0f);
    renderer.resetPeaks();
    // A copy, because the display spectrum itself changes with the draws that follow.
    const std::vector<float> held = renderer.displaySpectrum();
    EXPECT_EQ(renderer.peakSpectrum(), held);
    // Replaces the tone as the analysed frame, so the display can only fall from here on.
    renderer.pushSamples(silence.data(), kN, nullptr);
    double previous = renderer.displaySpectrum()[46];
    for (int draw = 0; draw < 4; ++draw) {
        renderer.draw(&bitmap.ctx, CRect(0, 0, 200, 100));
        const double now = renderer.displaySpectrum()[46];
        // Each draw leaves nine tenths of the distance to -90 dB. From -13.56 the distance of
        // 76.44 shrinks to 68.80, so the first draw shows about -21.2 dB.
        EXPECT_NEAR(now + 90.0, 0.9 * (previous + 90.0), 1e-3) << draw;
        previous = now;
    }
    // Silence reads as the floor of -90, not as minus infinity, which the release needs as a
    // finite target.
    EXPECT_EQ(renderer.currentSpectrum()[46], -90.0f);
    // Past the hundred drawings a covered peak would hold for.
    for (int draw = 4; draw < 120; ++draw)
        renderer.draw(&bitmap.ctx, CRect(0, 0, 200, 100));
    EXPECT_LT(renderer.displaySpectrum()[46], held[46] - 10.0f);
    EXPECT_EQ(renderer.peakSpectrum(), held);
    CFFTRenderer mirror(22, 22050);
    // Peaks are copied along with the spectra.
    mirror.copyBuffers(&renderer);
    EXPECT_EQ(mirror.peakSpectrum(), held);
}

// Gives each part of the grid its own channel: red for plain lines, green for major frequency
// lines, blue for labels. The plot leaves a margin on every side, so labels outside it can be told
// from ink inside.
struct GridScene {
    GridScene() : rect(30, 10, 430, 210)
    {
        bitmap.setSize(460, 240);
        renderer.setGridColor(CColor(255, 0, 0, 255));
        renderer.setMajorGridColor(CColor(0, 255, 0, 255));
        renderer.setLabelColor(CColor(0, 0, 255, 255));
    }
    // Rows of the column just inside the left edge (left of the first frequency line) holding a red line.
    std::vector<int> levelRows()
    {
        // Leaves out the rows at the top and bottom edges, so that an outline there is not taken
        // for a level line.
        std::vector<int> rows;
        for (int y = int(rect.top) + 2; y < int(rect.bottom) - 1; ++y)
            if (pixel(bitmap, int(rect.left) + 3, y)[0] > 128)
                rows.push_back(y);
        return rows;
    }
    // Half open: x1 and y1 are not searched. The low threshold lets thin, antialiased strokes
    // count. The range must lie inside the bitmap.
    bool blueInk(int x0, int x1, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (pixel(bitmap, x, y)[2] > 60)
                    return true;
        return false;
    }
    CFFTRenderer renderer{22, 22050};
    CBitmap bitmap;
    CRect rect;
};

TEST(CFFTRenderer, GridShowsLevelLinesAndFrequencyLabels)
{
    GridScene scene;
    scene.renderer.drawGrid(&scene.bitmap.ctx, scene.rect);
    const std::vector<int> rows = scene.levelRows();
    ASSERT_EQ(rows.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        // The drawn height is 199, one less than the plot's 200. The -12 dB line lies at 210 - 78
        // / 90 x 199 = 37.5 and so in row 37.
        const double y = scene.rect.bottom - (-12.0 * (i + 1) + 90.0) / 90.0 * 199.0;
        EXPECT_EQ(rows[size_t(i)], int(std::floor(y))) << i;
    }
    // No level labels left of the plot.
    EXPECT_FALSE(scene.blueInk(0, 29, 0, 240));
    // Each major frequency's label sits below the plot near its line, nothing inside.
    const double innerWidth = 399.0;
    const double span = (std::log(22050.0 / 10.0) - std::log(22.0 / 10.0)) / double(0.01980261f);
    for (double f : {25.0, 50.0, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0}) {
        const double x = 30 + std::log(f / 22.0) / double(0.01980261f) * innerWidth / span;
        SCOPED_TRACE(f);
        // Row 100 lies between level lines, so the green found there belongs to the vertical line
        // alone.
        EXPECT_EQ(pixel(scene.bitmap, int(x), 100)[1], 255);
        // A window of 13 columns around the line, held inside the bitmap, because blueInk reads
        // pixels unchecked.
        const int from = std::max(0, int(x) - 6), to = std::min(459, int(x) + 7);
        EXPECT_TRUE(scene.blueInk(from, to, 210, 222));
    }
    EXPECT_FALSE(scene.blueInk(31, 429, 11, 209));
}

TEST(CFFTRenderer, BandModeGridStopsAtItsRange)
{
    GridScene scene;
    scene.renderer.bandMode = true;
    scene.renderer.drawGrid(&scene.bitmap.ctx, scene.rect);
    const std::vector<int> rows = scene.levelRows();
    // -48 dB is the bottom edge, outside the scanned rows.
    ASSERT_EQ(rows.size(), 3u);
    // The -48 dB line works out at 210 - 0, the row just under the scanned ones, so it is looked
    // up directly.
    EXPECT_GT(pixel(scene.bitmap, int(scene.rect.left) + 3, 210)[0], 128);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows[size_t(i)], int(std::floor(scene.rect.bottom - (-12.0 * (i + 1) + 48.0) / 48.0 * 199.0)));
    // Band labels below the plot at every second band.
    const double c = 400.0 / 30.0;
    // Steps by 4, so every other label is sampled; the pixel test further down compares the full
    // set.
    for (int b = 2; b <= 30; b += 4)
        EXPECT_TRUE(scene.blueInk(int(30 + c / 2 + b * c) - 8, int(30 + c / 2 + b * c) + 8, 211, 222)) << b;
}

TEST(CFFTRenderer, CachedGridEqualsDirectGrid)
{
    CFFTRenderer renderer(22, 22050);
    CBitmap direct, cached;
    // Twelve rows more than the plot, to leave space for the frequency labels underneath.
    direct.setSize(400, 212);
    cached.setSize(400, 212);
    renderer.setGridColor(CColor(200, 100, 50, 255));
    renderer.drawGrid(&direct.ctx, CRect(0, 0, 400, 200));
    renderer.drawGridCached(&cached.ctx, CRect(0, 0, 400, 200), false);
    int worst = 0, inked = 0;
    for (int y = 0; y < 212; ++y)
        for (int x = 0; x < 400; ++x)
            for (int k = 0; k < 4; ++k) {
                worst = std::max(worst, std::abs(int(pixel(direct, x, y)[k]) - int(pixel(cached, x, y)[k])));
                // Counts a pixel once, on its alpha channel, though the loop visits all four
                // channels.
                inked += k == 3 && pixel(direct, x, y)[3] > 0;
            }
    // Two empty pictures would also agree, so enough ink has to be there first.
    EXPECT_GT(inked, 1000);
    EXPECT_LE(worst, 2);
}

TEST(CFFTRenderer, SpectrogramPaintsLevelsAsColours)
{
    CFFTRenderer renderer(22, 22050);
    // Three columns of history, 64 rows high.
    renderer.setupSpectrogram(3, 64);
    CBitmap bitmap;
    // Starts from a black bitmap each time, then lets the renderer take in the pending frame as
    // its newest column, at the right.
    auto paint = [&] {
        bitmap.setSize(3, 64);
        bitmap.ctx.clear(CColor(0, 0, 0, 255));
        renderer.drawSpectrogram(&bitmap.ctx, CRect(0, 0, 3, 64));
    };
    // Silence: -inf dB everywhere, painted black.
    const std::vector<float> silence(kN, 0.0f);
    renderer.pushSamples(silence.data(), kN, nullptr);
    paint();
    for (int y = 0; y < 64; ++y)
        ASSERT_EQ(pixel(bitmap, 2, y)[0] + pixel(bitmap, 2, y)[1] + pixel(bitmap, 2, y)[2], 0) << y;

    // A quiet tone: the row nearest its bin shows (v, 2v, 4v) at alpha 200, added to black.
    const std::vector<float> tone = sine(4.5e-6, 46);
    // So quiet that even the channel with four times the value stays below 255; a louder tone
    // would clip and hide the ratios.
    renderer.pushSamples(tone.data(), kN, nullptr);
    paint();
    const double S = (std::log(22050.0 / 10.0) - std::log(22.0 / 10.0)) / double(0.01980261f);
    const int j = 35;
    // Row j counts from the bottom. Row 35 of 64 lies at about 963 Hz, which is bin position 44.7,
    // so its level is interpolated between bins 44 and 45.
    const double f = 22.0 * std::pow(1.02, j * S / 64);
    const double K = f / kBinWidth;
    const int k = int(K);
    const double d = directLevel(tone, k), e = directLevel(tone, k + 1);
    // Nine tenths of the level are mapped from -90..0 dB to 0..255. A level of -80 dB would give
    // (-72 + 90) / 90 x 255 = 51.
    const double v = ((d + (K - k) * (e - d)) * 0.9 + 90.0) / 90.0 * 255.0;
    // Makes sure that the value is well above the tolerance and that no channel clips, so the
    // three comparisons below mean something.
    ASSERT_GT(v, 10.0);
    ASSERT_LT(4 * v, 255.0);
    // Bitmap rows count from the top, hence 63 - j, and column 2 is the newest of the three.
    const uint8_t* p = pixel(bitmap, 2, 63 - j);
    const double blend = 200.0 / 255.0;
    EXPECT_NEAR(p[0], std::trunc(v) * blend, 3.0);
    EXPECT_NEAR(p[1], std::trunc(2 * v) * blend, 3.0);
    EXPECT_NEAR(p[2], std::trunc(4 * v) * blend, 3.0);
    // The older column still shows the silent frame.
    EXPECT_EQ(pixel(bitmap, 1, 63 - j)[2], 0);

    renderer.clearSpectrogram();
    // Clearing also switches the spectrogram off, so it has to be set up again before further use.
    EXPECT_FALSE(renderer.isSpectrogramEnabled());
}

TEST(CFFTRenderer, BandSums)
{
    const std::vector<float> source = ramp(1000);
    float bands[31] = {};
    // More bands than bins, no source bins and no bands are all refused with -1.
    EXPECT_EQ(CFFTRenderer::sumBins(source.data(), bands, 2, 3, 0, 1), -1);
    EXPECT_EQ(CFFTRenderer::sumBins(source.data(), bands, 0, 0, 0, 1), -1);
    EXPECT_EQ(CFFTRenderer::sumBins(source.data(), bands, 10, 0, 0, 9), -1);
    // Steps of 4.5 bins: 0..4 and 4..9.
    ASSERT_EQ(CFFTRenderer::sumBins(source.data(), bands, 10, 2, -3, 9), 0);
    // The start of -3 was raised to 0: 0 + 1 + 2 + 3 + 4 = 10.
    EXPECT_EQ(bands[0], 10.0f);
    // 4 + 5 + 6 + 7 + 8 + 9 = 39. Bin 4 counts in both bands, because the step of 4.5 is cut down
    // for the start of the second.
    EXPECT_EQ(bands[1], 39.0f);

    // 30 bins are too few for the 31 bands, and a top frequency of zero is refused as well.
    EXPECT_EQ(CFFTRenderer::thirdOctaveBands(source.data(), bands, 30, 22050.0), -1);
    EXPECT_EQ(CFFTRenderer::thirdOctaveBands(source.data(), bands, 1000, 0.0), -1);
    ASSERT_EQ(CFFTRenderer::thirdOctaveBands(source.data(), bands, 1000, 22050.0), 0);
    // 20 Hz covers bins 0 and 1; 20 kHz starts after the 16 kHz band's last bin (819) and stops at the source's end.
    EXPECT_EQ(bands[0], 1.0f);
    // 180 bins, 820 to 999, with values equal to their index: the sum of first and last times half
    // the count, 163710.
    EXPECT_EQ(bands[30], float((820 + 999) * 180 / 2));
}

TEST(CFFTRenderer, CosineCrossfade)
{
    EXPECT_FLOAT_EQ(Merra::cosineCrossfade(2.0f, 6.0f, 0.0f), 2.0f);
    EXPECT_NEAR(Merra::cosineCrossfade(2.0f, 6.0f, 0.5f), 4.0f, 1e-4f);
    // The weight is (1 - cos(pi x)) / 2. At a quarter it is 0.146, so the result is about 2.59,
    // where a straight fade would give 3.
    EXPECT_NEAR(Merra::cosineCrossfade(2.0f, 6.0f, 0.25f), 2.0f + 4.0f * (1 - std::cos(std::numbers::pi / 4)) / 2, 1e-4);
    // x = 1 wraps to the table's start.
    EXPECT_FLOAT_EQ(Merra::cosineCrossfade(2.0f, 6.0f, 1.0f), 2.0f);
}

TEST(CSampleStream, DeliversTheRingInWritingOrder)
{
    struct Receiver : Merra::CDataStreamCallback {
        void onStreamData(Merra::CSampleStream*, float* samples, int count) override
        {
            // Copies the samples during the call, so the checks don't depend on the stream's
            // buffer afterwards.
            got.assign(samples, samples + count);
            ++calls;
        }
        std::vector<float> got;
        int calls = 0;
    } receiver;
    float ring[4] = {}, output[4] = {};
    Merra::CSampleStream stream;
    const std::vector<float> a = ramp(6), b = ramp(6, 2.0f);
    stream.pushStereo(a.data(), b.data(), 6);  // no ring yet: ignored
    EXPECT_EQ(receiver.calls, 0);
    // Writing begins at the ring's start, and ringEnd points one past its last element.
    stream.ringStart = stream.writePosition = ring;
    stream.ringEnd = ring + 4;
    stream.output = output;
    stream.length = 4;
    // The callback comes after every third sample written, so six samples give two calls. The
    // delivered length, 4, is separate from this.
    stream.blockSize = 3;
    stream.mode = 1;
    stream.callback = &receiver;
    // The right channel is the left plus 2, so the average of sample i is i + 1.
    stream.pushStereo(a.data(), b.data(), 6);
    // Mixed values 1..6; after six writes the ring holds 5 6 3 4, oldest first 3 4 5 6.
    ASSERT_EQ(receiver.calls, 2);
    EXPECT_EQ(receiver.got, (std::vector<float>{3, 4, 5, 6}));
    // In mode 0 the ring is delivered as it lies in memory. The values 1 2 3 go to slots 2, 3 and
    // 0, which turns 5 6 3 4 into 3 6 1 2; oldest first it would read 6 1 2 3.
    stream.mode = 0;
    stream.pushStereo(a.data(), b.data(), 3);
    EXPECT_EQ(receiver.got, (std::vector<float>{3, 6, 1, 2}));
}

TEST(CFFTRenderer, SmallerFftSizeAndMirroring)
{
    CFFTRenderer renderer(22, 22050);
    // The frame length follows the size, so 1024 samples now complete a frame.
    renderer.setFFTSize(1024);
    EXPECT_EQ(renderer.displaySpectrum().size(), 1024u);
    // 23 cycles in 1024 samples is the same frequency as 46 in 2048, so the tone moves to bin 23.
    std::vector<float> tone(1024);
    for (int i = 0; i < 1024; ++i)
        tone[size_t(i)] = float(0.01 * std::sin(2.0 * std::numbers::pi * 23.0 * i / 1024.0));
    renderer.pushSamples(tone.data(), 1024, nullptr);
    ASSERT_TRUE(renderer.isFramePending());
    CBitmap bitmap;
    bitmap.setSize(100, 50);
    renderer.draw(&bitmap.ctx, CRect(0, 0, 100, 50));
    // The same tone level as at 2048 points: 0.01 x 0.42 / 2 after the +40 offset.
    EXPECT_NEAR(renderer.currentSpectrum()[23], 20.0 * std::log10(0.0021) + 40.0, 0.1);

    CFFTRenderer mirror(22, 22050);
    mirror.copyBuffers(&renderer);
    EXPECT_EQ(mirror.displaySpectrum(), renderer.displaySpectrum());
    EXPECT_EQ(mirror.currentSpectrum(), renderer.currentSpectrum());

    // A mirror of a shorter spectrum draws within it.
    CFFTRenderer shortSource(22, 22050);
    shortSource.setFFTSize(256);
    // The mirror takes over the source's size too. It held 1024 values before this, and drawing
    // must not read past the 256 it has now.
    mirror.copyBuffers(&shortSource);
    mirror.draw(&bitmap.ctx, CRect(0, 0, 100, 50));
    EXPECT_EQ(mirror.displaySpectrum().size(), 256u);
}

using displaytest::Backend;

// Runs each of its tests once per drawing backend; the parameter goes to makeCanvas.
class CFFTRendererPixels : public testing::TestWithParam<Backend> {};

// Draws the labels a grid should show, the way the grid draws its text, for comparison.
void drawLabels(Merra::CDrawContext* context, const std::vector<std::pair<std::string, CRect>>& labels)
{
    // Font, size and centring have to match the grid's own text, because the result is compared
    // pixel by pixel.
    context->setFontColor(CColor(0, 0, 255, 255));
    context->setFont(&Merra::standardFont, 8.0, 0, -1);
    for (const auto& [text, box] : labels)
        context->drawString(text.c_str(), box, true, Merra::kCenterText);
}

// Pixels that differ between two canvases, and the first column where they do (or -1).
std::pair<int, int> difference(const displaytest::Canvas& a, const displaytest::Canvas& b)
{
    // Goes column by column, so the first hit is also the leftmost one. The size is taken from the
    // first canvas, and both must be equally large.
    int count = 0, column = -1;
    for (int x = 0; x < a.width; ++x)
        for (int y = 0; y < a.height; ++y) {
            const CColor p = a.at(x, y), q = b.at(x, y);
            if (p.red != q.red || p.green != q.green || p.blue != q.blue || p.alpha != q.alpha) {
                ++count;
                column = column < 0 ? x : column;
            }
        }
    return {count, column};
}

TEST_P(CFFTRendererPixels, GridLabelsReadAsWritten)
{
    // Lines invisible, labels blue: what the grid draws must be exactly the expected texts in
    // the expected boxes, drawn here.
    const CRect rect(30, 10, 430, 210);
    for (bool band : {false, true}) {
        SCOPED_TRACE(band ? "band mode" : "frequency mode");
        auto grid = displaytest::makeCanvas(GetParam(), 460, 240);
        auto expected = displaytest::makeCanvas(GetParam(), 460, 240);
        grid->paint(CColor(0, 0, 0, 255));
        expected->paint(CColor(0, 0, 0, 255));
        CFFTRenderer renderer(22, 22050);
        renderer.bandMode = band;
        // Sets the options explicitly so that level labels are drawn too, which the default grid
        // leaves out.
        renderer.gridOptions = CFFTRenderer::kGridFrequencyLabels | CFFTRenderer::kGridLevelLabels |
                               CFFTRenderer::kGridLevelLines;
        // The lines are still drawn, but with alpha 0, so only the text can leave ink.
        renderer.setGridColor(CColor(0, 0, 0, 0));
        renderer.setMajorGridColor(CColor(0, 0, 0, 0));
        renderer.setLabelColor(CColor(0, 0, 255, 255));
        renderer.drawGrid(grid->context(), rect);

        std::vector<std::pair<std::string, CRect>> labels;
        if (band) {
            const char* const names[31] = {" 20", " 25", " 31", " 40", " 50", " 63", " 80", "100", "125", "160", "200",
                                           "250", "315", "400", "500", "630", "800", " 1K", "1.25", "1.6K", " 2K",
                                           "2.5K", "3.15", " 4K", " 5K", "6.3K", " 8K", "10K", "12.5", "16K", "20K"};
            const float c = 400.0f / 30.0f;
            // Bands 2 to 30 in steps of two carry a label. The last box is centred at 436.7,
            // beyond the plot's right edge of 430, and is not pulled back as frequency labels are.
            for (int b = 2; b <= 30; b += 2) {
                const float x = 30.0f + c / 2.0f + float(b) * c;
                labels.emplace_back(names[b], CRect(x - 12, 211, x + 12, 222));
            }
        } else {
            Merra::CDrawContext* context = expected->context();
            // Has to come before the widths are measured, since getStringWidth uses the context's
            // current font.
            context->setFont(&Merra::standardFont, 8.0, 0, -1);
            const double span = (std::log(22050.0 / 10.0) - std::log(22.0 / 10.0)) / double(0.01980261f);
            const std::pair<double, const char*> majors[] = {
                {25, "25 Hz"},    {50, "50 Hz"},  {125, "125 Hz"}, {250, "250 Hz"}, {500, "500 Hz"},
                {1000, "1 kHz"}, {2000, "2 kHz"}, {4000, "4 kHz"}, {8000, "8 kHz"}, {16000, "16 kHz"}};
            for (const auto& [f, text] : majors) {
                // The line's position snapped to a pixel centre: 25 Hz works out at 37.4 and
                // becomes 37.5.
                const double x = std::floor(30 + std::log(f / 22.0) / double(0.01980261f) * 399.0 / span) + 0.5;
                // Half the text width in whole pixels. For 25 Hz the box would start left of 30
                // once this exceeds 7, and the clamp then moves it to the plot's edge.
                const double half = std::trunc(context->getStringWidth(text) * 0.5);
                // Kept inside the plot's width.
                const double left = std::clamp(x - half, 30.0, 430.0 - 2 * half);
                labels.emplace_back(text, CRect(left, 210, left + 2 * half, 222));
            }
        }
        // The last label is -84 in the 90 dB grid and -48 in band mode, where it is centred on the
        // bottom edge.
        for (int level = -12; level >= (band ? -48 : -84); level -= 12) {
            const double y = 210 - (level + (band ? 48.0 : 90.0)) / (band ? 48.0 : 90.0) * 199.0;
            labels.emplace_back(std::to_string(level) + "db", CRect(8, y - 6, 29, y + 6));
        }
        drawLabels(expected->context(), labels);
        grid->finish();
        expected->finish();
        int inked = 0;
        for (int x = 0; x < 460; ++x)
            for (int y = 0; y < 240; ++y)
                inked += grid->at(x, y).blue > 0;
        // Rules out that both canvases match only because neither shows any text.
        EXPECT_GT(inked, 200);
        const auto [count, column] = difference(*grid, *expected);
        EXPECT_EQ(count, 0) << "first at column " << column;
    }
}

TEST_P(CFFTRendererPixels, SpectrumFillPeaksAtTheToneAndFadesDownwards)
{
    auto canvas = displaytest::makeCanvas(GetParam(), 400, 200);
    canvas->paint(CColor(0, 0, 0, 255));
    CFFTRenderer renderer(22, 22050);
    renderer.setLineColor(CColor(255, 0, 0, 255));
    renderer.setFillColor(CColor(0, 0, 255, 255));
    const std::vector<float> frame = sine(0.01, 46);
    renderer.pushSamples(frame.data(), kN, nullptr);
    renderer.draw(canvas->context(), CRect(0, 0, 400, 200));
    canvas->finish();
    // The outline is red and the fill blue, so testing red alone follows the curve and ignores the
    // area under it.
    const auto ink = [&](int x, int y) { return canvas->at(x, y).red > 40; };
    int peakRow = 200;
    for (int x = 0; x < 400; ++x)
        for (int y = 0; y < peakRow; ++y)
            if (ink(x, y))
                peakRow = y;
    int first = -1, last = -1;
    for (int x = 0; x < 400; ++x)
        if (ink(x, peakRow)) {
            first = first < 0 ? x : first;
            last = x;
        }
    EXPECT_NEAR((first + last) / 2.0, columnOf(46 * kBinWidth, 400), 1.0);
    // 13.56 of 90 dB over 200 rows is about row 30.
    EXPECT_NEAR(peakRow, 200 * 13.56 / 90, 2.0);
}

TEST_P(CFFTRendererPixels, FillFadesToAFifthOfItsAlphaAtTheBottom)
{
    // Every bin at -9 dB: the outline lies a tenth of the height below the top, the fill under it
    // runs from the fill's alpha at the top edge to a fifth of it at the bottom.
    auto canvas = displaytest::makeCanvas(GetParam(), 400, 200);
    canvas->paint(CColor(0, 0, 0, 255));
    CFFTRenderer renderer(22, 22050);
    // The same level in all bins makes the outline horizontal, so any column may be sampled.
    const std::vector<float> level(kN / 2, -9.0f);
    renderer.drawCurve(canvas->context(), level.data(), kN / 2, kN, CRect(0, 0, 400, 200), true,
                       CColor(255, 0, 0, 255), CColor(0, 0, 255, 255));
    canvas->finish();
    for (int x : {10, 200, 390}) {
        SCOPED_TRACE(x);
        EXPECT_GT(canvas->at(x, 20).red, 100);
        // Three rows above the outline nothing may be drawn, neither line nor fill.
        EXPECT_EQ(canvas->at(x, 17).red + canvas->at(x, 17).blue, 0);
        // The fade is measured from the plot's top, not from the outline: at row 100 it is 1 - 0.8
        // x 100.5 / 200 = 0.598, a blue of about 152.
        for (int y : {30, 100, 190})
            EXPECT_NEAR(canvas->at(x, y).blue, 255.0 * (1.0 - 0.8 * (y + 0.5) / 200.0), 6.0) << y;
    }
}

TEST_P(CFFTRendererPixels, GridLinesAndCachedGrid)
{
    // The cache is a software picture, so on either context it shows the software grid.
    const CRect rect(0, 0, 400, 200);
    auto direct = displaytest::makeCanvas(GetParam(), 400, 212);
    // The reference for the cached grid on either backend, while the direct canvas is checked only
    // for its line rows.
    auto software = displaytest::makeCanvas(Backend::kSoftware, 400, 212);
    auto cached = displaytest::makeCanvas(GetParam(), 400, 212);
    for (auto* canvas : {direct.get(), software.get(), cached.get()})
        canvas->paint(CColor(0, 0, 0, 255));
    CFFTRenderer renderer(22, 22050);
    renderer.setGridColor(CColor(255, 0, 0, 255));
    renderer.setMajorGridColor(CColor(0, 255, 0, 255));
    renderer.setLabelColor(CColor(0, 0, 255, 255));
    renderer.drawGrid(direct->context(), rect);
    renderer.drawGrid(software->context(), rect);
    renderer.drawGridCached(cached->context(), rect, false);
    for (auto* canvas : {direct.get(), software.get(), cached.get()})
        canvas->finish();
    std::vector<int> rows;
    for (int y = 2; y < 199; ++y)
        if (direct->at(3, y).red > 128)
            rows.push_back(y);
    ASSERT_EQ(rows.size(), 7u);
    // The plot's bottom is at 200 here: the -12 dB line lies at 200 - 78 / 90 x 199 = 27.5 and so
    // in row 27.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rows[size_t(i)], int(std::floor(200 - (-12.0 * (i + 1) + 90.0) / 90.0 * 199.0))) << i;
    int worst = 0, inked = 0;
    for (int y = 0; y < 212; ++y)
        for (int x = 0; x < 400; ++x) {
            const CColor p = software->at(x, y), q = cached->at(x, y);
            // The largest difference in any colour channel; a small one is allowed for rounding
            // when the cached picture is drawn.
            worst = std::max({worst, std::abs(p.red - q.red), std::abs(p.green - q.green), std::abs(p.blue - q.blue)});
            inked += p.red + p.green + p.blue > 0;
        }
    EXPECT_GT(inked, 1000);
    EXPECT_LE(worst, 2);
}

TEST_P(CFFTRendererPixels, SpectrogramColumnsAddAtAlpha200)
{
    // Over a grey of 20: the columns add onto it, the silent one adds black.
    auto canvas = displaytest::makeCanvas(GetParam(), 3, 64);
    canvas->paint(CColor(20, 20, 20, 255));
    CFFTRenderer renderer(22, 22050);
    renderer.setupSpectrogram(3, 64);
    const std::vector<float> silence(kN, 0.0f), tone = sine(4.5e-6, 46);
    // The silent frame's column, analysed without drawing it here.
    renderer.pushSamples(silence.data(), kN, nullptr);
    // Takes the silent frame before the tone is pushed, so that each frame gets a column of its
    // own.
    ASSERT_TRUE(renderer.processFrame());
    // Adds the analysed frame to the picture by hand. For the tone, drawSpectrogram does both
    // steps itself.
    renderer.updateSpectrogramColumn();
    renderer.pushSamples(tone.data(), kN, nullptr);
    renderer.drawSpectrogram(canvas->context(), CRect(0, 0, 3, 64));
    canvas->finish();
    const double S = (std::log(22050.0 / 10.0) - std::log(22.0 / 10.0)) / double(0.01980261f);
    const int j = 35;
    const double K = 22.0 * std::pow(1.02, j * S / 64) / kBinWidth;
    const int k = int(K);
    const double d = directLevel(tone, k), e = directLevel(tone, k + 1);
    const double v = ((d + (K - k) * (e - d)) * 0.9 + 90.0) / 90.0 * 255.0;
    // Keeps the brightest channel below 20 + 200 x 200 / 255 = 177, so adding it to the grey can't
    // saturate.
    ASSERT_LT(4 * v, 200.0);
    const double blend = 200.0 / 255.0;
    // Oldest first: a cleared column, the silent one, the tone; both contexts add the colour.
    const auto added = [&](double colour) { return 20 + std::trunc(colour) * blend; };
    const CColor newest = canvas->at(2, 63 - j);
    EXPECT_NEAR(newest.red, added(v), 2.0);
    EXPECT_NEAR(newest.green, added(2 * v), 2.0);
    EXPECT_NEAR(newest.blue, added(4 * v), 2.0);
    // The column not yet filled and the silent one must both leave the background exactly as it
    // was, which holds only if the colours are added and not laid over it.
    for (int column : {0, 1})
        for (int y = 0; y < 64; ++y) {
            const CColor c = canvas->at(column, y);
            ASSERT_EQ(colourKey(c), colourKey(CColor(20, 20, 20, 255))) << column << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Backends, CFFTRendererPixels, testing::Values(Backend::kSoftware, Backend::kOpenGL),
                         [](const testing::TestParamInfo<Backend>& info) {
                             // The names become part of the test names, where GoogleTest accepts
                             // only letters, digits and underscores.
                             return info.param == Backend::kSoftware ? "Software" : "OpenGL";
                         });

}  // namespace
