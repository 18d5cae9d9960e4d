// The sample renderer: interpolating and min/max columns against the samples they come from,
// the display gain of one buffer and of a stack, the lead-in's silence, the cache that colours
// leave alone and widths rebuild, the hold flag, 16-bit zones; then its pixels: the filled
// envelope and the centre line.
#include "source/editor/sample/CSampleRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CRect.h"
#include "source/files/CMultiSample.h"
#include "support/DisplayCanvas.h"

namespace csamplerenderertest {

using Merra::CColor;
using Merra::CRect;
using Merra::CSampleRenderer;

// A one-zone multisample at 44.1 kHz playing the values on every key.
std::unique_ptr<CMultiSample> rendererTestPack(const std::vector<float>& values, bool as16Bit = false)
{
    auto pack = std::make_unique<CMultiSample>();
    auto* zone = new sample_zone_t{};
    zone->owner = pack.get();
    zone->rootKey = 60;
    zone->numFrames = uint32_t(values.size());
    zone->sampleRate = 44100.0f;
    zone->velocityHigh = 1.0f;
    zone->keyHigh = 127;
    if (as16Bit) {
        zone->left16 = new int16_t[values.size()];
        zone->notOwned = 1;
        for (size_t i = 0; i < values.size(); ++i)
            zone->left16[i] = int16_t(std::lround(values[i] * 32767.0f));
    } else {
        zone->left = allocPaddedFloatBuffer(uint32_t(values.size()));
        zone->right = allocPaddedFloatBuffer(uint32_t(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            zone->left[i] = zone->right[i] = values[i];
    }
    pack->zones.push_back(zone);
    pack->buildKeyMap();
    return pack;
}

void freeRendererTestPack16(CMultiSample& pack)
{
    for (sample_zone_t* zone : pack.zones) {
        delete[] zone->left16;
        delete zone;
    }
    pack.zones.clear();
    for (auto& list : pack.keyZones)
        list.clear();
}

const CRect kRendererRect(0, 0, 100, 40);

TEST(CSampleRenderer, FewerFramesThanPixelsInterpolateBetweenNeighbours)
{
    const std::vector<float> four = {0.0f, 0.4f, -0.4f, 0.8f};
    CSampleRenderer renderer;
    renderer.setWaveData(four.data(), 4);
    displaytest::AggCanvas canvas(100, 40);
    renderer.draw(canvas.context(), kRendererRect, 0.0f, -1.0f, 0.0f);
    ASSERT_EQ(renderer.getCachedWidth(), 100);
    const double k = -20.0;  // half height, gain 1, scale 1
    for (int32_t i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        const double p = i * 4.0 / 100.0;
        const auto a = size_t(p);
        const double next = a + 1 < 4 ? four[a + 1] : four[a];  // the last sample holds
        const double expected = (four[a] + (next - four[a]) * (p - double(a))) * k;
        EXPECT_NEAR(renderer.getLowerEdges()[size_t(i)], expected, 1e-4);
        EXPECT_EQ(renderer.getLowerEdges()[size_t(i)], renderer.getUpperEdges()[size_t(i)]);
    }
}

TEST(CSampleRenderer, MoreFramesThanPixelsKeepEachColumnsExtremes)
{
    // 1000 frames over 100 columns: column c holds frames 10c..10c+9, a rising ramp per column.
    std::vector<float> saw(1000);
    for (size_t j = 0; j < saw.size(); ++j)
        saw[j] = float(j % 10) / 10.0f - 0.5f;
    saw[505] = 3.0f;  // clamped to 1
    CSampleRenderer renderer;
    renderer.setWaveData(saw.data(), int32_t(saw.size()));
    displaytest::AggCanvas canvas(100, 40);
    renderer.draw(canvas.context(), kRendererRect, 0.0f, -1.0f, 0.0f);
    const std::vector<float>& low = renderer.getLowerEdges();
    const std::vector<float>& high = renderer.getUpperEdges();
    for (int32_t c = 0; c < 99; ++c) {
        SCOPED_TRACE(c);
        EXPECT_NEAR(low[size_t(c)], -0.5 * -20.0, 1e-4);
        EXPECT_NEAR(high[size_t(c)], (c == 50 ? 1.0 : 0.4) * -20.0, 1e-4);
    }
    EXPECT_EQ(low[99], low[98]) << "the last column repeats the one before";
    EXPECT_EQ(high[99], high[98]);
}

TEST(CSampleRenderer, DisplayGainFollowsThePeakWhenNormalising)
{
    struct Case {
        const char* name;
        std::vector<std::vector<float>> layers;  // one: a buffer and a single pack; more: a stack
        float gain;
    };
    const Case cases[] = {
        {"peak 0.5", {{0.1f, -0.5f, 0.2f}}, 0.8912509f / 0.5f},
        {"silence", {{0.0f, 0.0f, 0.0f}}, 1.0f},
        {"stack of 0.25 and 1.0", {{0.25f, -0.1f}, {0.3f, -1.0f, 0.2f}}, 0.8912509f},
        // A silent layer's gain is 1, which is the smaller one.
        {"stack of 0.5 and silence", {{0.5f}, {0.0f, 0.0f}}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<CMultiSample>> packs;
        CMultiSample* pointers[4] = {};
        for (size_t n = 0; n < c.layers.size(); ++n) {
            packs.push_back(rendererTestPack(c.layers[n]));
            pointers[n] = packs.back().get();
        }
        CSampleRenderer renderer;
        renderer.setNormalize(true);
        if (c.layers.size() == 1) {
            renderer.setWaveData(c.layers[0].data(), int32_t(c.layers[0].size()));
            EXPECT_FLOAT_EQ(renderer.getDisplayGain(), c.gain) << "buffer";
            renderer.setSamplePack(pointers[0]);
            EXPECT_FLOAT_EQ(renderer.getDisplayGain(), c.gain) << "one multisample";
        }
        renderer.setSamplePacks(pointers);
        EXPECT_FLOAT_EQ(renderer.getDisplayGain(), c.gain) << "stack";
        EXPECT_EQ(renderer.getLayerCount(), int32_t(c.layers.size()));
    }
    // Without normalising the gain stays 1.
    const std::vector<float> quiet = {0.1f};
    CSampleRenderer plain;
    plain.setWaveData(quiet.data(), 1);
    EXPECT_EQ(plain.getDisplayGain(), 1.0f);
}

TEST(CSampleRenderer, AStackSumsItsLayersUpToTheFirstEmptyOne)
{
    const auto a = rendererTestPack({0.1f, 0.2f, 0.3f});
    const auto b = rendererTestPack({0.5f});
    const auto c = rendererTestPack({0.7f, 0.7f, 0.7f, 0.7f, 0.7f});
    CMultiSample* packs[4] = {a.get(), b.get(), nullptr, c.get()};
    CSampleRenderer renderer;
    renderer.setSamplePacks(packs);
    EXPECT_EQ(renderer.getLayerCount(), 2);
    EXPECT_EQ(renderer.getFrameCount(), 3) << "the longest held layer";
    EXPECT_FLOAT_EQ(renderer.sampleAt(0), 0.6f);
    EXPECT_FLOAT_EQ(renderer.sampleAt(2), 0.3f) << "the short layer ends";
    EXPECT_EQ(renderer.sampleAt(3), 0.0f);
    renderer.setSamplePacks(nullptr);
    EXPECT_EQ(renderer.getLayerCount(), 0);
    EXPECT_EQ(renderer.sampleAt(0), 0.0f);
}

TEST(CSampleRenderer, SixteenBitZonesReadAtOneOver32767)
{
    auto pack = rendererTestPack({0.5f, -1.0f}, true);
    CSampleRenderer renderer;
    renderer.setNormalize(true);
    renderer.setSamplePack(pack.get());
    EXPECT_NEAR(renderer.sampleAt(0), 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(renderer.sampleAt(1), -1.0f);
    EXPECT_FLOAT_EQ(renderer.getDisplayGain(), 0.8912509f);
    renderer.setSamplePack(nullptr);
    freeRendererTestPack16(*pack);
}

TEST(CSampleRenderer, ALeadInStartsTheWindowEarlyWithSilence)
{
    // 100 ms of lead-in at 44.1 kHz is 4410 frames; a window of 200 ms over 200 pixels puts
    // 44.1 frames in a column, so the first 100 columns read before the data.
    const std::vector<float> full(44100, 0.5f);
    CSampleRenderer renderer;
    renderer.setWaveData(full.data(), int32_t(full.size()));
    displaytest::AggCanvas canvas(200, 40);
    renderer.draw(canvas.context(), CRect(0, 0, 200, 40), 0.0f, 200.0f, 100.0f);
    const std::vector<float>& high = renderer.getUpperEdges();
    for (int32_t c = 0; c < 99; ++c)
        EXPECT_EQ(high[size_t(c)], 0.0f) << c;
    // Column 99 holds frames -44..-1 and one data frame at most; from 101 on all is data.
    for (int32_t c = 101; c < 200; ++c)
        EXPECT_NEAR(high[size_t(c)], 0.5 * -20.0, 1e-4) << c;
    // The same window without lead-in is data from the first column.
    renderer.draw(canvas.context(), CRect(0, 0, 200, 40), 0.0f, 200.0f, 0.0f);
    EXPECT_NEAR(renderer.getUpperEdges()[0], -10.0, 1e-4);
}

TEST(CSampleRenderer, TheEnvelopeIsRebuiltOnlyForANewWindowWidthOrData)
{
    const std::vector<float> ramp = {0.0f, 0.5f, 1.0f};
    CSampleRenderer renderer;
    renderer.setWaveData(ramp.data(), 3);
    displaytest::AggCanvas canvas(120, 40);
    renderer.draw(canvas.context(), kRendererRect, 0.0f, -1.0f, 0.0f);
    ASSERT_EQ(renderer.getRecomputeCount(), 1);
    renderer.setFrameColor(CColor(255, 0, 0, 255));
    renderer.setFillColor(CColor(0, 255, 0, 255));
    renderer.setLineWidth(1.0f);
    renderer.draw(canvas.context(), kRendererRect, 0.0f, -1.0f, 0.0f);
    EXPECT_EQ(renderer.getRecomputeCount(), 1) << "colours and line width";
    renderer.draw(canvas.context(), CRect(10, 0, 110, 40), 0.0f, -1.0f, 0.0f);
    EXPECT_EQ(renderer.getRecomputeCount(), 1) << "the same width elsewhere";
    renderer.draw(canvas.context(), CRect(0, 0, 120, 40), 0.0f, -1.0f, 0.0f);
    EXPECT_EQ(renderer.getRecomputeCount(), 2) << "width";
    EXPECT_EQ(renderer.getCachedWidth(), 120);
    renderer.draw(canvas.context(), CRect(0, 0, 120, 40), 0.01f, -1.0f, 0.0f);
    EXPECT_EQ(renderer.getRecomputeCount(), 3) << "start";
    renderer.setWaveData(ramp.data(), 2);
    renderer.draw(canvas.context(), CRect(0, 0, 120, 40), 0.01f, -1.0f, 0.0f);
    EXPECT_EQ(renderer.getRecomputeCount(), 4) << "data";

    // Held: nothing is recomputed whatever changes; the old columns stay.
    renderer.setHold(true);
    const float kept = renderer.getUpperEdges()[60];
    renderer.setWaveData(nullptr, 0);
    renderer.draw(canvas.context(), CRect(0, 0, 80, 40), 5.0f, 3.0f, 0.0f);
    EXPECT_EQ(renderer.getRecomputeCount(), 4);
    EXPECT_EQ(renderer.getUpperEdges()[60], kept);
    renderer.setHold(false);
    renderer.draw(canvas.context(), CRect(0, 0, 80, 40), 5.0f, 3.0f, 0.0f);
    EXPECT_EQ(renderer.getRecomputeCount(), 5);
    EXPECT_EQ(renderer.getUpperEdges()[60], 0.0f) << "no data: flat columns";
}

TEST(CSampleRenderer, DrawsTheFilledEnvelopeAndTheCentreLine)
{
    // Frames swinging between 0 and +1 over the left half, silence after: ten frames a column,
    // so the fill covers the top half on the left.
    std::vector<float> halves(1000, 0.0f);
    for (size_t i = 0; i < 500; i += 2)
        halves[i] = 1.0f;
    CSampleRenderer renderer;
    renderer.setWaveData(halves.data(), 1000);
    renderer.setFrameColor(CColor(0, 0, 255, 255));
    renderer.setFillColor(CColor(0, 200, 0, 255));
    renderer.setLineWidth(1.0f);
    displaytest::AggCanvas canvas(100, 40);
    canvas.paint(CColor(0, 0, 0, 255));
    renderer.draw(canvas.context(), kRendererRect, 0.0f, -1.0f, 0.0f);
    canvas.finish();
    EXPECT_EQ(canvas.at(20, 8).green, 200) << "inside the envelope";
    EXPECT_EQ(canvas.at(20, 30).green, 0) << "below the centre: nothing";
    EXPECT_EQ(canvas.at(80, 8).green, 0) << "silent half";
    // The centre line in the fill colour brightened by 1.2, half a pixel wide at y 20.5.
    EXPECT_GT(canvas.at(80, 20).green, 0);
    EXPECT_EQ(canvas.at(80, 24).green, 0);
    EXPECT_EQ(canvas.at(80, 24).blue, 0);
    EXPECT_GT(canvas.at(20, 0).blue, 0) << "the outline's top edge at full scale";

    // Disabled: nothing at all.
    displaytest::AggCanvas blank(100, 40);
    blank.paint(CColor(0, 0, 0, 255));
    renderer.setEnabled(false);
    renderer.draw(blank.context(), kRendererRect, 0.0f, -1.0f, 0.0f);
    blank.finish();
    EXPECT_EQ(blank.at(20, 8).green, 0);
    EXPECT_EQ(blank.at(80, 20).green, 0);
}

}  // namespace csamplerenderertest
