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
constexpr int32_t kLowPassRow = 23;

// The core in blocks of 256 and a worker thread running oscillator 0's table rebuild until done.
struct BesideTheWorker {
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CModuleDispatcher& dispatcher = engine.dispatcher();
    enginetest::TrafficBlocks blocks{256};
    std::atomic<bool> done{false};
    std::atomic<int64_t> notFinite{0};

    BesideTheWorker()
    {
        core.setSampleRate(44100.0);
        core.setBlockSize(256);
    }

    std::thread worker()
    {
        return std::thread([this] {
            while (!done.load()) {
                dispatcher.getOscillator(0)->markTablesDirty();
                dispatcher.onThreadMessage(CModuleDispatcher::kWorkJob, 0);
            }
        });
    }

    void setTableRow(int32_t row, float value)
    {
        Core::Threads::ScopedLock processing(core.getProcessingLock());
        storeRelaxed(engine.presets().oscParams[0][row], value);
        dispatcher.setOscillatorParam(0, row);
    }
};

}  // namespace

TEST(OscillatorSettersBesideTheWorker, TableSettingsChangeWhileTheWorkerRebuildsTheVoices)
{
    BesideTheWorker rig;
    Ostra::MidiList chord = enginetest::spreadChord(8);
    rig.core.processMidi(chord);
    for (int32_t b = 0; b < 20; ++b)
        ASSERT_EQ(rig.blocks.render(rig.core), 0);
    ASSERT_GT(rig.engine.pool().getActiveCount(), 0);

    std::thread audio([&rig] {
        while (!rig.done.load())
            rig.notFinite += rig.blocks.render(rig.core);
    });
    std::thread worker = rig.worker();
    // Past the rounds only until the worker has done a job.
    for (int32_t n = 0; n < 400 || (rig.dispatcher.getWorkJobsDone() == 0 && n < 400 * 1000); ++n)
        rig.setTableRow(kTableRows[n % 4], float(n % 2));
    rig.done = true;
    audio.join();
    worker.join();
    EXPECT_EQ(rig.notFinite.load(), 0);
    EXPECT_GT(rig.dispatcher.getWorkJobsDone(), 0);
}

// Chord starts let the silent chord groups of their voices share the table cache's waves, held
// for them, while the worker reloads the voices' waves from other tables: a wave held on one
// thread is copied there or on the render thread while the other refills the cache's other waves.
TEST(OscillatorSettersBesideTheWorker, ChordStartsShareHeldWavesWhileTheWorkerReloadsThemFromOtherTables)
{
    BesideTheWorker rig;
    std::atomic<int32_t> chords{0};
    std::thread audio([&rig, &chords] {
        for (int32_t round = 0; !rig.done.load(); ++round) {
            Ostra::MidiList chord = enginetest::spreadChord(12);
            for (Ostra::MidiRecord& record : chord)
                record.bytes[1] = uint8_t(record.bytes[1] + round % 12);
            rig.core.processMidi(chord);
            for (int32_t b = 0; b < 4; ++b)
                rig.notFinite += rig.blocks.render(rig.core);
            Ostra::MidiList off = enginetest::keysOff(chord);
            rig.core.processMidi(off);
            rig.notFinite += rig.blocks.render(rig.core);
            ++chords;
        }
    });
    std::thread worker = rig.worker();
    for (int32_t n = 0; n < 300 || chords.load() < 20 || (rig.dispatcher.getWorkJobsDone() == 0 && n < 300 * 1000); ++n)
        rig.setTableRow(kLowPassRow, 0.2f + 0.2f * float(n % 5));
    rig.done = true;
    audio.join();
    worker.join();
    EXPECT_EQ(rig.notFinite.load(), 0);
    EXPECT_GT(rig.dispatcher.getWorkJobsDone(), 0);
    EXPECT_GE(chords.load(), 20);
}
