#include "source/modmatrix/CModHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ModMatrixTestSupport.h"
#include "source/engine/filters/CFilterBank.h"
#include "source/engine/modules/CFilterModule.h"
#include "support/TestSupport.h"

using modtest::kShapedHalf;

namespace {

using M = CFilterModule;

constexpr int32_t kBlock = 64;
constexpr int32_t kSegmentBlocks = 24;
constexpr float kCutoff = 0.3f;

// Filter 1 of the module set as a low-pass at a low cutoff, one voice through it, and a 4 kHz
// sine that the matrix's blocks and the filter render block by block, as the dispatcher does.
class CModHandlerRender : public modtest::MatrixFixture {
protected:
    CModHandlerRender() : filter(engine.dispatcher().getFilterModule(0))
    {
        filter->resetToDefaults();
        set(M::kType, 5.0f / 47.0f);
        set(M::kCutoff, kCutoff);
        voice = engine.startNote(0, 60, 32);
        voice->velocity = 1.0f;
        filter->noteOn(voice, 0);
        input = testsupport::sine(4000.0, 44100.0, size_t(kBlock) * 400, 0.5f);
        cutoffTarget = matrix().findTargetByName("FLT_ 1_Cutoff");
        half = matrix().findSourceByName("MMX_STATIC_50");
    }

    void set(int32_t parameter, float value)
    {
        engine.presets().filterParams[0][parameter] = value;
        filter->applyParameter(parameter);
    }

    // One block: the matrix, then the voice; returns the cutoff the voice's filter was given.
    float renderBlock(std::vector<float>* out = nullptr)
    {
        matrix().processBlock(kBlock);
        std::vector<float> left(input.begin() + position, input.begin() + position + kBlock);
        std::vector<float> right = left;
        position = (position + kBlock) % (input.size() - kBlock);
        filter->renderVoice(voice, left.data(), right.data(), kBlock);
        if (out)
            out->insert(out->end(), left.begin(), left.end());
        return filter->getBank(voice->poolPosition).getTarget(CFilterBank::kCutoff);
    }

    // RMS of a segment's second half, after the filter has settled.
    double level()
    {
        std::vector<float> out;
        for (int32_t b = 0; b < kSegmentBlocks; ++b)
            renderBlock(&out);
        return testsupport::rms(out, out.size() / 2);
    }

    static double dB(double ratio) { return 20.0 * std::log10(ratio); }

    CFilterModule* filter;
    voice_t* voice = nullptr;
    std::vector<float> input;
    size_t position = 0;
    mod_target_t* cutoffTarget = nullptr;
    mod_source_t* half = nullptr;
};

// "Static 0.5" reads 1; at strength 0.5 its mode-1 route raises the cutoff by 0.5.
TEST_F(CModHandlerRender, ACutoffRouteOpensTheFilterUntilItsSlotIsSwitchedOffOrRemoved)
{
    ASSERT_NE(cutoffTarget, nullptr);
    ASSERT_NE(half, nullptr);
    const double unmodulated = level();
    ASSERT_GT(unmodulated, 0.0);

    matrix().addRoute(half, cutoffTarget, CModHandler::kAddRouteReuse);
    ASSERT_EQ(matrix().getSlotMode(0), 1);
    matrix().setSlotStrength(0, 0.5f);
    EXPECT_NEAR(renderBlock(), kCutoff + 0.5f, 1e-6f);
    // The corner moves well above the tone.
    EXPECT_GT(dB(level() / unmodulated), 12.0);

    matrix().setSlotState(0, false);
    EXPECT_NEAR(renderBlock(), kCutoff, 1e-6f) << "the next block is unmodulated";
    // Same settings, same settled level; the tolerance covers the filter's state carrying over.
    EXPECT_NEAR(dB(level() / unmodulated), 0.0, 0.1);

    matrix().setSlotState(0, true);
    EXPECT_NEAR(renderBlock(), kCutoff + 0.5f, 1e-6f);
    matrix().removeSlot(0, true);
    EXPECT_NEAR(renderBlock(), kCutoff, 1e-6f) << "the offset went with the slot";
    EXPECT_NEAR(dB(level() / unmodulated), 0.0, 0.1);
}

// Slot 3 routes "Static 0.5" into the cutoff at strength 0, slot 0 modulates slot 3's strength.
// The modulation starts only after slot 1 has gone and slot 3 has become slot 2.
TEST_F(CModHandlerRender, AStrengthRouteStillScalesASlotThatRemovalsMoved)
{
    mod_source_t* m = addSource("M");
    mod_source_t* filler = addSource("FILLER");
    mod_target_t* elsewhere = addTarget("ELSEWHERE");
    matrix().addRoute(m, elsewhere, 0);
    matrix().addRoute(filler, elsewhere, 0);
    matrix().addRoute(filler, elsewhere, 0);
    matrix().addRoute(half, cutoffTarget, 0);
    matrix().setSlotTarget(0, matrix().findTargetIndexByName(matrix().getSlot(3)->strengthTarget->name));
    matrix().setSlotStrength(0, 1.0f);
    const double unmodulated = level();

    matrix().removeSlot(1, true);
    valuesOf(m).value[0] = 0.5f;
    renderBlock();  // the strength follows one block after its modulation
    EXPECT_NEAR(renderBlock(), kCutoff + kShapedHalf, 1e-6f);
    EXPECT_GT(dB(level() / unmodulated), 12.0);
}

}  // namespace
