// The spectrum renderer: sample intake, the analysis against a direct DFT of the windowed
// frame, the axis, attack and release, the grid and its cache, the spectrogram and the band sums,
// checked on the arrays it keeps and on the pixels it draws.
#include "Controls/Merra_CFFTRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CBitmap.h"
#include "tests/support/AllocationCounter.h"

using Merra::CBitmap;
using Merra::CColor;
using Merra::CFFTRenderer;
using Merra::CRect;

namespace {

constexpr int kN = 2048;
constexpr double kBinWidth = 44100.0 / kN;

std::vector<float> ramp(int count, float start = 0.0f)
{
    std::vector<float> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        v[size_t(i)] = start + float(i);
    return v;
}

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
        const double a = std::cos(2.0 * std::numbers::pi * i / (kN - 1));
        const double w = 0.42 - 0.5 * a + 0.08 * (2 * a * a - 1);
        sum += w * frame[size_t(i)] * std::polar(1.0, -2.0 * std::numbers::pi * bin * i / kN);
    }
    return 20.0 * std::log10(std::abs(sum) / kN) + 40.0;
}

const uint8_t* pixel(CBitmap& bitmap, int x, int y)
{
    return static_cast<const uint8_t*>(bitmap.getPixelBuffer()) + (size_t(y) * size_t(bitmap.getWidth()) + size_t(x)) * 4;
}

double columnOf(double frequency, double width)
{
    const double span = (std::log(22050.0 / 10.0) - std::log(22.0 / 10.0)) / double(0.01980261f);
    return std::log(frequency / 22.0) / double(0.01980261f) * width / span;
}

}  // namespace

TEST(CFFTRenderer, IntakeCompletesFramesInOrder)
{
    {
        CFFTRenderer renderer(22, 22050);
        const std::vector<float> samples = ramp(1024);
        renderer.pushSamples(samples.data(), 1024, nullptr);
        EXPECT_FALSE(renderer.isFramePending());
        renderer.pushSamples(samples.data(), 1024, nullptr);
        EXPECT_TRUE(renderer.isFramePending());
        EXPECT_EQ(renderer.getFillPosition(), 0);
        EXPECT_EQ(renderer.analysisSamples()[1023], 1023.0f);
        EXPECT_EQ(renderer.analysisSamples()[1024], 0.0f);
        EXPECT_TRUE(renderer.processFrame());
        EXPECT_FALSE(renderer.isFramePending());
        EXPECT_FALSE(renderer.processFrame());
    }
    {
        CFFTRenderer renderer(22, 22050);
        const std::vector<float> samples = ramp(3000);
        renderer.pushSamples(samples.data(), 3000, nullptr);
        EXPECT_TRUE(renderer.isFramePending());
        EXPECT_EQ(renderer.getFillPosition(), 952);
        EXPECT_EQ(renderer.analysisSamples()[0], 0.0f);
        EXPECT_EQ(renderer.analysisSamples()[2047], 2047.0f);
        for (int i = 0; i < 952; ++i)
            ASSERT_EQ(renderer.inputSamples()[i], float(2048 + i)) << i;
    }
}

TEST(CFFTRenderer, StereoIntakeAveragesTheChannels)
{
    CFFTRenderer renderer(22, 22050);
    const std::vector<float> left = ramp(kN), right = ramp(kN, 10.0f);
    renderer.pushSamplesStereo(left.data(), right.data(), kN, nullptr);
    ASSERT_TRUE(renderer.isFramePending());
    EXPECT_EQ(renderer.analysisSamples()[0], 5.0f);
    EXPECT_EQ(renderer.analysisSamples()[100], 105.0f);
}

TEST(CFFTRenderer, PushingAllocatesNothing)
{
    CFFTRenderer renderer(22, 22050);
    const std::vector<float> samples = sine(0.5, 46);
    testsupport::AllocationCounter counter;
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
    EXPECT_NEAR(expected, -13.56, 0.01);
    EXPECT_NEAR(renderer.currentSpectrum()[46], expected, 0.1);
    EXPECT_NEAR(renderer.displaySpectrum()[46], expected, 0.1);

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
    EXPECT_NEAR((first + last) / 2.0, columnOf(46 * kBinWidth, 400), 1.0);
    // -13.56 dB of a 90 dB range lies 15 % below the top.
    EXPECT_NEAR(peakRow, 200 * 13.56 / 90, 2.0);
}

TEST(CFFTRenderer, AxisRunsFromLowestToHighest)
{
    // A ramp of one dB per bin on a plot 1024 pixels high puts each column's bin position K at
    // bottom - K (before the half-pixel snap).
    CFFTRenderer renderer(22, 22050);
    renderer.range = 1024.0f;
    std::vector<float> values(1024);
    for (int k = 0; k < 1024; ++k)
        values[size_t(k)] = float(k) - 1024.0f;
    CBitmap bitmap;
    bitmap.setSize(400, 1024);
    renderer.drawCurve(&bitmap.ctx, values.data(), 1024, kN, CRect(0, 0, 400, 1024), false, CColor(255, 0, 0, 255),
                       CColor(255, 0, 0, 60));
    Merra::CAggRenderer& agg = *bitmap.getRenderer();
    ASSERT_EQ(agg.pathVertexCount(), 401u);
    for (int column : {0, 200, 399}) {
        double x = 0, y = 0;
        bool move = false;
        agg.pathVertex(size_t(column) + 1, x, y, move);
        const double f = 22.0 * std::pow(22050.0 / 22.0, column / 400.0);
        EXPECT_DOUBLE_EQ(x, column + 0.5);
        EXPECT_NEAR(1024.0 - y, f / kBinWidth, 1.5) << column;
    }
}

TEST(CFFTRenderer, ReleasesTenPercentPerDraw)
{
    CFFTRenderer renderer(22, 22050);
    const std::vector<float> tone = sine(0.01, 46), silence(kN, 0.0f);
    CBitmap bitmap;
    bitmap.setSize(200, 100);
    renderer.pushSamples(tone.data(), kN, nullptr);
    renderer.draw(&bitmap.ctx, CRect(0, 0, 200, 100));
    renderer.pushSamples(silence.data(), kN, nullptr);
    double previous = renderer.displaySpectrum()[46];
    for (int draw = 0; draw < 4; ++draw) {
        renderer.draw(&bitmap.ctx, CRect(0, 0, 200, 100));
        const double now = renderer.displaySpectrum()[46];
        EXPECT_NEAR(now + 90.0, 0.9 * (previous + 90.0), 1e-3) << draw;
        previous = now;
    }
    EXPECT_EQ(renderer.currentSpectrum()[46], -90.0f);
}

namespace {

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
        std::vector<int> rows;
        for (int y = int(rect.top) + 2; y < int(rect.bottom) - 1; ++y)
            if (pixel(bitmap, int(rect.left) + 3, y)[0] > 128)
                rows.push_back(y);
        return rows;
    }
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

}  // namespace

TEST(CFFTRenderer, GridShowsLevelLinesAndFrequencyLabels)
{
    GridScene scene;
    scene.renderer.drawGrid(&scene.bitmap.ctx, scene.rect);
    const std::vector<int> rows = scene.levelRows();
    ASSERT_EQ(rows.size(), 7u);
    for (int i = 0; i < 7; ++i) {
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
        EXPECT_EQ(pixel(scene.bitmap, int(x), 100)[1], 255);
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
    EXPECT_GT(pixel(scene.bitmap, int(scene.rect.left) + 3, 210)[0], 128);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows[size_t(i)], int(std::floor(scene.rect.bottom - (-12.0 * (i + 1) + 48.0) / 48.0 * 199.0)));
    // Band labels below the plot at every second band.
    const double c = 400.0 / 30.0;
    for (int b = 2; b <= 30; b += 4)
        EXPECT_TRUE(scene.blueInk(int(30 + c / 2 + b * c) - 8, int(30 + c / 2 + b * c) + 8, 211, 222)) << b;
}

TEST(CFFTRenderer, CachedGridEqualsDirectGrid)
{
    CFFTRenderer renderer(22, 22050);
    CBitmap direct, cached;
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
                inked += k == 3 && pixel(direct, x, y)[3] > 0;
            }
    EXPECT_GT(inked, 1000);
    EXPECT_LE(worst, 2);
}

TEST(CFFTRenderer, SpectrogramPaintsLevelsAsColours)
{
    CFFTRenderer renderer(22, 22050);
    renderer.setupSpectrogram(3, 64);
    CBitmap bitmap;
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
    renderer.pushSamples(tone.data(), kN, nullptr);
    paint();
    const double S = (std::log(22050.0 / 10.0) - std::log(22.0 / 10.0)) / double(0.01980261f);
    const int j = 35;
    const double f = 22.0 * std::pow(1.02, j * S / 64);
    const double K = f / kBinWidth;
    const int k = int(K);
    const double d = directLevel(tone, k), e = directLevel(tone, k + 1);
    const double v = ((d + (K - k) * (e - d)) * 0.9 + 90.0) / 90.0 * 255.0;
    ASSERT_GT(v, 10.0);
    ASSERT_LT(4 * v, 255.0);
    const uint8_t* p = pixel(bitmap, 2, 63 - j);
    const double blend = 200.0 / 255.0;
    EXPECT_NEAR(p[0], std::trunc(v) * blend, 3.0);
    EXPECT_NEAR(p[1], std::trunc(2 * v) * blend, 3.0);
    EXPECT_NEAR(p[2], std::trunc(4 * v) * blend, 3.0);
    // The older column still shows the silent frame.
    EXPECT_EQ(pixel(bitmap, 1, 63 - j)[2], 0);

    renderer.clearSpectrogram();
    EXPECT_FALSE(renderer.isSpectrogramEnabled());
}

TEST(CFFTRenderer, BandSums)
{
    const std::vector<float> source = ramp(1000);
    float bands[31] = {};
    EXPECT_EQ(CFFTRenderer::sumBins(source.data(), bands, 2, 3, 0, 1), -1);
    EXPECT_EQ(CFFTRenderer::sumBins(source.data(), bands, 0, 0, 0, 1), -1);
    EXPECT_EQ(CFFTRenderer::sumBins(source.data(), bands, 10, 0, 0, 9), -1);
    // Steps of 4.5 bins: 0..4 and 4..9.
    ASSERT_EQ(CFFTRenderer::sumBins(source.data(), bands, 10, 2, -3, 9), 0);
    EXPECT_EQ(bands[0], 10.0f);
    EXPECT_EQ(bands[1], 39.0f);

    EXPECT_EQ(CFFTRenderer::thirdOctaveBands(source.data(), bands, 30, 22050.0), -1);
    EXPECT_EQ(CFFTRenderer::thirdOctaveBands(source.data(), bands, 1000, 0.0), -1);
    ASSERT_EQ(CFFTRenderer::thirdOctaveBands(source.data(), bands, 1000, 22050.0), 0);
    // 20 Hz covers bins 0 and 1; 20 kHz starts after the 16 kHz band's last bin (819) and stops at the source's end.
    EXPECT_EQ(bands[0], 1.0f);
    EXPECT_EQ(bands[30], float((820 + 999) * 180 / 2));
}

TEST(CFFTRenderer, CosineCrossfade)
{
    EXPECT_FLOAT_EQ(Merra::cosineCrossfade(2.0f, 6.0f, 0.0f), 2.0f);
    EXPECT_NEAR(Merra::cosineCrossfade(2.0f, 6.0f, 0.5f), 4.0f, 1e-4f);
    EXPECT_NEAR(Merra::cosineCrossfade(2.0f, 6.0f, 0.25f), 2.0f + 4.0f * (1 - std::cos(std::numbers::pi / 4)) / 2, 1e-4);
    // x = 1 wraps to the table's start.
    EXPECT_FLOAT_EQ(Merra::cosineCrossfade(2.0f, 6.0f, 1.0f), 2.0f);
}

TEST(CSampleStream, DeliversTheRingInWritingOrder)
{
    struct Receiver : Merra::CDataStreamCallback {
        void onStreamData(Merra::CSampleStream*, float* samples, int count) override
        {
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
    stream.ringStart = stream.writePosition = ring;
    stream.ringEnd = ring + 4;
    stream.output = output;
    stream.length = 4;
    stream.blockSize = 3;
    stream.mode = 1;
    stream.callback = &receiver;
    stream.pushStereo(a.data(), b.data(), 6);
    // Mixed values 1..6; after six writes the ring holds 5 6 3 4, oldest first 3 4 5 6.
    ASSERT_EQ(receiver.calls, 2);
    EXPECT_EQ(receiver.got, (std::vector<float>{3, 4, 5, 6}));
    stream.mode = 0;
    stream.pushStereo(a.data(), b.data(), 3);
    EXPECT_EQ(receiver.got, (std::vector<float>{3, 6, 1, 2}));
}

TEST(CFFTRenderer, SmallerFftSizeAndMirroring)
{
    CFFTRenderer renderer(22, 22050);
    renderer.setFFTSize(1024);
    EXPECT_EQ(renderer.displaySpectrum().size(), 1024u);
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
    mirror.copyBuffers(&shortSource);
    mirror.draw(&bitmap.ctx, CRect(0, 0, 100, 50));
    EXPECT_EQ(mirror.displaySpectrum().size(), 256u);
}
