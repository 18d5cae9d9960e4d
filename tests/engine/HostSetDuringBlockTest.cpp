#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "CORE/Lock.h"
#include "CoreProcessTestSupport.h"
#include "framework/vst3/OstraVST3Parameter.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/ProcessingLockHolder.h"

namespace {

Ostra::IPluginParameter* findHostParameter(CQuorvel& core, const char* name)
{
    for (int32_t i = 0; i < core.getNumParameters(); ++i)
        if (Ostra::IPluginParameter* parameter = core.getParameter(i))
            if (std::strcmp(parameter->getName()->get(), name) == 0)
                return parameter;
    return nullptr;
}

// A VST3 host's set arrives while a block renders (the render holds the processing lock): the
// value waits for the next block, and what the host reads back meanwhile is the step it will
// play, not the value before the set, which a host would otherwise take as the new one.
TEST(HostSetDuringBlock, AVst3HostReadsBackTheStepItSetWhileTheSetWaits)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    Ostra::IPluginParameter* speed = findHostParameter(core, "ARP1 Speed");
    ASSERT_NE(speed, nullptr);
    OstraVST3Parameter adapter(speed, 884, speed->getStepCount(), false);
    const double before = speed->getNormalized();
    const double step = speed->valueAfterSet(0.37);
    ASSERT_NE(step, 0.37) << "ARP1 Speed is stepped";
    ASSERT_NE(step, before);

    enginetest::ProcessingLockHolder render(core);
    adapter.setNormalized(0.37);
    EXPECT_EQ(adapter.getNormalized(), step);
    EXPECT_EQ(speed->getNormalized(), before) << "the set waits for the next block";
    render.release();

    enginetest::HostBlocks blocks(64);
    blocks.process(core, 64);
    EXPECT_EQ(speed->getNormalized(), step);
    EXPECT_EQ(adapter.getNormalized(), step);
}


double energy(const std::vector<float>& samples, int32_t frames)
{
    double sum = 0.0;
    for (int32_t i = 0; i < frames; ++i)
        sum += double(samples[size_t(i)]) * samples[size_t(i)];
    return sum;
}

// A dial moved on another thread while the host renders reaches the render as a queued change:
// beside a twin engine that plays the same note unmoved, the block after the move is the first
// to differ, and the move's effect follows.
struct KnobCase {
    const char* name;
    int32_t kind;
    int32_t row;
    float value;
    // The moved engine's share of its twin's energy over the blocks after the move stays below
    // this; 0: only a difference is asked for.
    double quieterThan;
};

const KnobCase kKnobCases[] = {
    {"amplifier volume down", kParamKindAmplifier, 0, 0.0f, 0.5},
    {"oscillator fine tune", kParamKindOscillator, 4, 0.9f, 0.0},
    {"oscillator transpose", kParamKindOscillator, 3, 0.75f, 0.0},
};

TEST(HostSetDuringBlock, AKnobMovedWhileTheHostRendersIsHeardInTheNextBlock)
{
    constexpr int32_t kFrames = 256;
    constexpr int32_t kBlocksAfter = 10;
    for (const KnobCase& row : kKnobCases) {
        SCOPED_TRACE(row.name);
        enginetest::EngineTestHarness moved;
        enginetest::EngineTestHarness twin;
        CQuorvelParam* knob = moved.core().getModuleParam(row.kind, 0, row.row);
        ASSERT_NE(knob, nullptr);
        ASSERT_NE(knob->getNormalized(), knob->getDescriptor()->steppedNormalized(row.value)) << "the move changes it";
        enginetest::HostBlocks movedBlocks(kFrames);
        enginetest::HostBlocks twinBlocks(kFrames);
        for (enginetest::EngineTestHarness* engine : {&moved, &twin}) {
            Ostra::MidiList key{enginetest::midi(0, 0x90, 57, 100)};
            engine->core().processMidi(key);
        }
        float loudest = 0.0f;
        for (int32_t b = 0; b < 20; ++b) {
            movedBlocks.process(moved.core(), kFrames);
            twinBlocks.process(twin.core(), kFrames);
            ASSERT_TRUE(enginetest::sameMainPair(movedBlocks, twinBlocks, kFrames, loudest)) << "block " << b;
        }
        ASSERT_GT(loudest, 0.01f) << "the note sounds";

        std::thread editor([&] { knob->setNormalized(row.value, 0); });
        editor.join();

        double movedEnergy = 0.0;
        double twinEnergy = 0.0;
        for (int32_t b = 0; b < kBlocksAfter; ++b) {
            movedBlocks.process(moved.core(), kFrames);
            twinBlocks.process(twin.core(), kFrames);
            if (b == 0) {
                EXPECT_FALSE(enginetest::sameMainPair(movedBlocks, twinBlocks, kFrames, loudest))
                    << "the first block after the move plays it";
            }
            for (int32_t c = 0; c < 2; ++c) {
                movedEnergy += energy(movedBlocks.channel(c), kFrames);
                twinEnergy += energy(twinBlocks.channel(c), kFrames);
            }
        }
        EXPECT_FLOAT_EQ(float(knob->getNormalized()), knob->getDescriptor()->steppedNormalized(row.value));
        if (row.quieterThan > 0.0) {
            EXPECT_LT(movedEnergy, row.quieterThan * twinEnergy);
        }
    }
}

std::vector<uint8_t> stateOf(CQuorvel& core)
{
    void* data = nullptr;
    const int32_t size = core.getChunk(&data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + (bytes && size > 0 ? size : 0));
}

// A move that waits for the next block, then a host's state load before that block: the move
// came first, so the loaded value stays, at the load and after the next block. The move waits
// either beside a render or because another thread held the engine.
TEST(HostSetDuringBlock, AStateLoadAfterAWaitingMoveKeepsTheLoadedValue)
{
    for (const bool rendering : {true, false}) {
        SCOPED_TRACE(rendering ? "beside a render" : "while another thread holds the engine");
        enginetest::EngineTestHarness engine;
        CQuorvel& core = engine.core();
        CQuorvelParam* volume = core.getModuleParam(kParamKindAmplifier, 0, 0);
        ASSERT_NE(volume, nullptr);
        volume->setNormalized(0.3, 0);
        const std::vector<uint8_t> state = stateOf(core);
        ASSERT_FALSE(state.empty());
        enginetest::HostBlocks blocks(64);

        std::optional<enginetest::ProcessingLockHolder> holder;
        if (rendering)
            blocks.process(core, 64);
        else
            holder.emplace(core);
        std::thread host([&] { volume->setNormalized(0.8, 0); });
        host.join();
        EXPECT_FLOAT_EQ(float(volume->getNormalized()), 0.3f) << "the move waits for the next block";
        holder.reset();

        core.beginSetChunk();
        core.setChunk(state.data(), int32_t(state.size()));
        core.endSetChunk();
        EXPECT_FLOAT_EQ(float(volume->getNormalized()), 0.3f);
        blocks.process(core, 64);
        EXPECT_FLOAT_EQ(float(volume->getNormalized()), 0.3f) << "the earlier move does not come back after the load";
    }
}

}  // namespace
