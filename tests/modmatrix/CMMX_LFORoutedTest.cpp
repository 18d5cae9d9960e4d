/*
 * Runs the modulation path from end to end and reads its effect in the audio: the matrix carries
 * LFO 1 to the cutoff, the filter renders a steady saw, and each block's RMS stands for where the
 * cutoff is. The constructor prepares the filter and one note, and blockLevels advances matrix,
 * saw position and filter together, so successive calls continue one timeline. The test measures
 * levels without a route, then with one, and recovers the LFO's rate from the rises of the level.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ModMatrixTestSupport.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/modmatrix/CMMX_LFO.h"
#include "support/TestSupport.h"

namespace {

using M = CFilterModule;

constexpr int32_t kRoutedBlock = 64;
constexpr double kRoutedRate = 44100.0;

// LFO 1 of the engine routed into filter 1's cutoff; a saw through the filter of one voice, block
// by block after the matrix, as the dispatcher renders it. The saw's cycle is one block (689 Hz),
// so a block's level moves only with the filter.
class MMXLFORouted : public modtest::MatrixFixture {
protected:
    MMXLFORouted() : filter(engine.dispatcher().getFilterModule(0)), lfo(engine.dispatcher().getLFO(0))
    {
        // The preset holds normalized values and applyParameter carries each into the filter, so
        // every write is followed by its apply.
        filter->resetToDefaults();
        engine.presets().filterParams[0][M::kType] = 5.0f / 47.0f;
        filter->applyParameter(M::kType);
        engine.presets().filterParams[0][M::kCutoff] = 0.3f;
        filter->applyParameter(M::kCutoff);
        voice = engine.startNote(0, 60, 32);
        voice->velocity = 1.0f;
        filter->noteOn(voice, 0);
        saw.resize(size_t(kRoutedBlock) * 2000);
        for (size_t i = 0; i < saw.size(); ++i)
            saw[i] = 0.5f * (2.0f * float(i % kRoutedBlock) / float(kRoutedBlock) - 1.0f);
    }
    void setLFO(int32_t k, float plain)
    {
        engine.presets().lfoParams[0][k] = CMMX_LFO::descriptorTable()[k].toNormalized(plain);
        engine.dispatcher().setLFOParam(0, k);
    }
    // The RMS of each of the next blocks.
    std::vector<double> blockLevels(int32_t blocks)
    {
        std::vector<double> levels;
        for (int32_t b = 0; b < blocks; ++b) {
            // The matrix has to run before the filter renders, or the block would be filtered with
            // the previous block's modulation.
            matrix().processBlock(kRoutedBlock);
            // renderVoice writes its result over its input, so it gets copies and the saw stays
            // intact for later passes.
            std::vector<float> left(saw.begin() + position, saw.begin() + position + kRoutedBlock);
            std::vector<float> right = left;
            // The modulus is 127936, or 1999 blocks, so the position stays a multiple of 64 and
            // the slice never runs past the end.
            position = (position + kRoutedBlock) % (saw.size() - kRoutedBlock);
            filter->renderVoice(voice, left.data(), right.data(), kRoutedBlock);
            levels.push_back(testsupport::rms(left));
        }
        return levels;
    }

    CFilterModule* filter;
    CMMX_LFO* lfo;
    voice_t* voice = nullptr;
    std::vector<float> saw;
    size_t position = 0;
};

TEST_F(MMXLFORouted, ASineLFOMovesTheFilteredLevelAtItsRate)
{
    ASSERT_NE(lfo, nullptr);
    setLFO(CMMX_LFO::kShape, 1.0f);  // SINE
    setLFO(CMMX_LFO::kMode, float(kModulationMode_Free));
    // The rate follows a cube: 100 Hz times 0.05 gives the 5 Hz.
    setLFO(CMMX_LFO::kRate, std::cbrt(0.05f));  // 5 Hz
    mod_source_t* source = matrix().findSourceByName("MMX_LFO_1");
    mod_target_t* cutoff = matrix().findTargetByName("FLT_ 1_Cutoff");
    ASSERT_NE(source, nullptr);
    ASSERT_NE(cutoff, nullptr);
    EXPECT_STREQ(source->displayName, "LFO 1");
    const std::vector<double> unrouted = blockLevels(200);
    const auto [lowU, highU] = std::minmax_element(unrouted.begin() + 50, unrouted.end());
    EXPECT_LT(20.0 * std::log10(*highU / *lowU), 0.5) << "without a route the level holds";

    matrix().addRoute(source, cutoff, CModHandler::kAddRouteReuse);
    matrix().setSlotStrength(0, 0.5f);
    const std::vector<double> levels = blockLevels(700);
    // The first 50 blocks are dropped so that the filter's settling doesn't count as movement.
    const std::vector<double> settled(levels.begin() + 50, levels.end());
    const auto [low, high] = std::minmax_element(settled.begin(), settled.end());
    EXPECT_GT(20.0 * std::log10(*high / *low), 6.0) << "the cutoff sweeps the saw's harmonics";

    double mean = 0.0;
    for (double l : settled)
        mean += l / double(settled.size());
    std::vector<int32_t> rises;
    for (size_t b = 1; b < settled.size(); ++b)
        if (settled[b - 1] < mean && settled[b] >= mean)
            rises.push_back(int32_t(b));
    // The 650 settled blocks last 0.94 s, about 4.7 LFO cycles, so three rises are well within
    // reach.
    ASSERT_GE(rises.size(), 3u);
    // Averages over all the intervals between the first and last rise, then turns blocks into
    // seconds.
    const double period = double(rises.back() - rises.front()) / double(rises.size() - 1) * kRoutedBlock / kRoutedRate;
    // 5 Hz is 137.8 blocks; each crossing is found to a block.
    EXPECT_NEAR(period, 0.2, 2.0 * kRoutedBlock / kRoutedRate);
}

}  // namespace
