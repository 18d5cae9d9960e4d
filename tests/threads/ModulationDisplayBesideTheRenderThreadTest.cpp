// The modulated position a dial shows, read on the GUI thread while the audio thread plays
// chords: the peaks the matrix posts for a per-voice target and the filter's per-voice display
// offsets are consumed by the dial as the render writes them, and the dial follows the chords.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "source/editor/widgets/IModControl.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "support/engine/ChordPlayer.h"
#include "support/engine/EngineTestHarness.h"

namespace {

constexpr int64_t kBlocks = 1500;

// The engine at 44.1 kHz with the first oscillator through the first filter and amplifier, the
// key velocity routed to the filter's cutoff, the cutoff half open so that the route shows.
void prepareVelocityToCutoff(enginetest::EngineTestHarness& engine)
{
    engine.core().setSampleRate(44100.0);
    engine.core().setBlockSize(enginetest::ChordPlayer::kFrames);
    CModuleKeeper& keeper = engine.keeper();
    keeper.setModuleActive(&engine.oscillator(0), true);
    keeper.setModuleActive(keeper.getModule(kModuleFilter, 0), true);
    keeper.setModuleActive(keeper.getModule(kModuleAmp, 0), true);
    CModHandler& matrix = engine.matrix();
    const int32_t source = matrix.findSourceIndexByName("MMX_MIDI_VELO");
    const int32_t target = matrix.findTargetIndexByName("FLT_ 1_Cutoff");
    ASSERT_GE(source, 0);
    ASSERT_GE(target, 0);
    matrix.setSlotSource(0, source);
    matrix.setSlotTarget(0, target);
    matrix.setSlotStrength(0, 1.0f);
    matrix.setSlotState(0, true);
    matrix.rebuildRouteTable();
}

// How often a dial showed a position away from its parameter's, and its largest amount.
struct ShownModulation {
    int64_t polls = 0;
    int64_t moved = 0;
    float largest = 0.0f;
    void poll(Merra::IModControl& dial)
    {
        ++polls;
        if (dial.calcModulatedValue(0) && dial.hasModulationChanged())
            ++moved;
        largest = std::max({largest, dial.getScaledAmount(), dial.getAdditiveAmount()});
    }
};

}  // namespace

TEST(ModulationDisplayBesideTheRender, DialsConsumeWhatTheRenderPostsPerVoiceWhileChordsPlay)
{
    enginetest::EngineTestHarness engine;
    prepareVelocityToCutoff(engine);
    if (HasFatalFailure())
        return;
    CQuorvel& core = engine.core();
    auto* cutoff = dynamic_cast<CQuorvelParam*>(core.getModuleParameter(kParamKindFilter, 0, CFilterModule::kCutoff));
    ASSERT_NE(cutoff, nullptr);
    cutoff->setNormalized(0.5f, 0);
    CFilterModule* filter = core.getFilterModule(0);
    ASSERT_NE(filter, nullptr);

    // The matrix's posted peaks, and the filter's own offsets as the filter panel binds them.
    Merra::IModControl postedPeaks(cutoff);
    ASSERT_NE(postedPeaks.getModControlTarget(), nullptr);
    ASSERT_TRUE(postedPeaks.getModControlTarget()->perVoice);
    Merra::IModControl filterOffsets(cutoff);
    filterOffsets.setVoiceValueSource(filter->getCutoffDisplayOffsets(), true);

    ShownModulation peaks;
    ShownModulation offsets;
    enginetest::ChordPlayer player(core);
    while (player.blocks() < kBlocks) {
        peaks.poll(postedPeaks);
        offsets.poll(filterOffsets);
    }
    player.stop();

    EXPECT_EQ(player.notFinite(), 0);
    EXPECT_GT(peaks.polls, kBlocks / 10) << "the GUI thread met the render many times";
    EXPECT_GT(peaks.moved, 0) << "the velocity's peak on the cutoff reached the dial";
    EXPECT_GT(offsets.moved, 0) << "the filter's per-voice offset reached the dial";
    EXPECT_GT(peaks.largest, 0.0f) << "velocity opens the cutoff";
    EXPECT_GT(offsets.largest, 0.0f);
}
