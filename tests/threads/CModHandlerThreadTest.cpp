#include "source/modmatrix/CModHandler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "CORE/Lock.h"
#include "support/engine/EngineTestHarness.h"

namespace {

constexpr int32_t kRoutes = 40;

}  // namespace

// The editor's thread rebuilds the route table over and over while the audio thread evaluates
// it under the processing lock. Every evaluation that finds a table finds all of it: the global
// target always holds the full sum of its routes, the per-voice target every voice's value.
TEST(CModHandlerThreads, RebuildingWhileEvaluatingNeverShowsHalfATable)
{
    float sourceValue[81] = {};
    float voiceValues[81] = {};
    float globalValue[1] = {};
    float voicedValues[80] = {};
    float voicedOffsets[80] = {};
    enginetest::EngineTestHarness engine;
    CModHandler& matrix = engine.matrix();

    sourceValue[0] = 1.0f;  // the default shape maps 1 to 1 exactly
    for (int v = 0; v < 80; ++v)
        voiceValues[v] = 0.25f;
    mod_source_t* global = createModSource(nullptr, "G", "G", sourceValue, nullptr, 0, 0, nullptr);
    mod_source_t* voiced = createModSource(nullptr, "V", "V", voiceValues, nullptr, 0, 0, nullptr);
    voiced->perVoice = 1;
    matrix.registerSource(global, "LFO");
    matrix.registerSource(voiced, "LFO");
    mod_target_t* sum = createModTarget(nullptr, "SUM", "SUM", globalValue, nullptr, -1, 0, nullptr);
    mod_target_t* each = createModTarget(nullptr, "EACH", "EACH", voicedValues, nullptr, -1, 0, nullptr);
    each->offsets = voicedOffsets;
    each->perVoice = 1;
    matrix.registerTarget(sum, "FILTER 1");
    matrix.registerTarget(each, "FILTER 1");
    for (int32_t i = 0; i < kRoutes; ++i)
        matrix.assignSlotFromRecord({1, 0.5f, 0, 0.0f, 0, global, sum});
    matrix.assignSlotFromRecord({1, 1.0f, 0, 0.0f, 0, voiced, each});
    matrix.rebuildRouteTable();

    std::atomic<bool> done{false};
    std::atomic<int32_t> rebuilds{0};
    std::thread editor([&] {
        while (!done.load()) {
            matrix.rebuildRouteTable();
            ++rebuilds;
        }
    });

    int32_t evaluated = 0;
    int32_t torn = 0;
    for (int32_t block = 0; block < 4000 || rebuilds.load() < 50; ++block) {
        Core::Threads::ScopedLock guard(engine.core().getProcessingLock());
        if (!matrix.getRouteTable())
            continue;
        matrix.processBlock(64);
        ++evaluated;
        if (globalValue[0] != 0.5f * kRoutes)
            ++torn;
        for (int v = 0; v < 80; v += 13)
            if (voicedValues[v] != 0.25f)
                ++torn;
    }
    done = true;
    editor.join();
    EXPECT_GT(evaluated, 0);
    EXPECT_EQ(torn, 0);
}
