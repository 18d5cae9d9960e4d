// The editor takes an oscillator's undo snapshot again and again while the host renders with a
// tempo that changes every block and automates the oscillator's parameters: the snapshot reads
// every value the render writes as a whole value, and the step it makes loads back.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "framework/IProcessContext.h"
#include "source/editor/CUndoHandler.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CUndoManager.h"
#include "support/engine/EngineTestHarness.h"

namespace {

TEST(OscillatorUndoSnapshotThreads, SnapshotsBesideARenderThatMovesTempoAndParameters)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CUndoHandler& handler = *core.getUndoHandler();
    engine.undo().clear();
    core.playKeyboardNote(60, 1.0f);
    Ostra::IPluginParameter* volume = core.getModuleParameter(3, 0, 0);
    Ostra::IPluginParameter* startSample = core.getModuleParameter(3, 0, 138);
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(startSample, nullptr);

    std::atomic<bool> done{false};
    std::atomic<int32_t> blocks{0};
    std::atomic<int32_t> badSamples{0};
    std::thread audio([&] {
        std::vector<std::vector<float>> buffers(CQuorvel::kNumChannels, std::vector<float>(128));
        std::vector<float*> pointers;
        for (auto& buffer : buffers)
            pointers.push_back(buffer.data());
        for (int32_t b = 0; !done.load(); ++b) {
            Ostra::CProcessContext context(nullptr, 0, pointers.data(), CQuorvel::kNumChannels, nullptr, 128);
            context.tempo = b % 2 ? 140.0f : 100.0f;
            // Automation the host hands over inside its render call.
            volume->setNormalized(0.3 + 0.1 * (b % 5), 1);
            startSample->setNormalized(0.1 * (b % 7), 1);
            core.process(&context);
            for (float sample : buffers[0])
                if (!std::isfinite(sample))
                    ++badSamples;
            ++blocks;
        }
    });
    int32_t steps = 0;
    for (int32_t round = 0; round < 200 || blocks.load() < 50 || (steps == 0 && round < 200 * 1000); ++round) {
        handler.beginOscillatorEdit(0);
        std::this_thread::yield();
        if (handler.endOscillatorEdit(0, "OSC1 edit"))
            ++steps;
    }
    done = true;
    audio.join();

    EXPECT_EQ(badSamples.load(), 0);
    EXPECT_GT(steps, 0) << "the render moved the values between a snapshot and its step";
}

}  // namespace
