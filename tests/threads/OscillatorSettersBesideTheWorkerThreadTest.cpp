// The oscillators' setters beside the worker's table rebuild: the setters write the table
// manipulator's settings and rows that the rebuild reads, so they run between its rebuilds, as
// the voices' render does.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/modmatrix/ModRelaxed.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/HostTrafficRig.h"

namespace {

// Table rows: the filter sweep switch, the X-cite mode, the low and high filters.
constexpr int32_t kTableRows[] = {28, 13, 23, 24};

}  // namespace

TEST(OscillatorSettersBesideTheWorker, TableSettingsChangeWhileTheWorkerRebuildsTheVoices)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setSampleRate(44100.0);
    core.setBlockSize(256);
    CModuleDispatcher& dispatcher = engine.dispatcher();
    Ostra::MidiList chord = enginetest::spreadChord(8);
    core.processMidi(chord);
    enginetest::TrafficBlocks blocks(256);
    for (int32_t b = 0; b < 20; ++b)
        ASSERT_EQ(blocks.render(core), 0);
    ASSERT_GT(engine.pool().getActiveCount(), 0);

    std::atomic<bool> done{false};
    std::atomic<int64_t> notFinite{0};
    std::thread audio([&] {
        while (!done.load())
            notFinite += blocks.render(core);
    });
    std::thread worker([&] {
        while (!done.load()) {
            dispatcher.getOscillator(0)->markTablesDirty();
            dispatcher.onThreadMessage(CModuleDispatcher::kWorkJob, 0);
        }
    });
    float* values = engine.presets().oscParams[0];
    for (int32_t n = 0; n < 400; ++n) {
        const int32_t row = kTableRows[n % 4];
        Core::Threads::ScopedLock processing(core.getProcessingLock());
        storeRelaxed(values[row], float(n % 2));
        dispatcher.setOscillatorParam(0, row);
    }
    done = true;
    audio.join();
    worker.join();
    EXPECT_EQ(notFinite.load(), 0);
    EXPECT_GT(dispatcher.getWorkJobsDone(), 0);
}
