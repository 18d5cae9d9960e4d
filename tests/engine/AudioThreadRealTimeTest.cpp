// The audio thread in a steady render: no heap calls and no waits on a lock.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "CoreProcessTestSupport.h"
#include "framework/MidiRecord.h"
#include "source/engine/CQuorvel.h"
#include "support/AllocationCounter.h"
#include "support/engine/EngineTestHarness.h"

namespace {

// A wait on a contended lock or an event puts the thread to sleep: a voluntary switch.
int64_t voluntarySwitches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

TEST(AudioThreadRealTimeTest, ASteadySixteenVoiceRenderMakesNoHeapCallsAndWaitsForNoLock)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setSampleRate(44100.0);
    core.setBlockSize(256);
    Ostra::MidiList chord;
    for (int32_t v = 0; v < 16; ++v) {
        Ostra::MidiRecord record;
        record.frameOffset = 0;
        record.bytes[0] = 0x90;
        record.bytes[1] = uint8_t(36 + (v * 7) % 60);
        record.bytes[2] = 100;
        chord.push_back(record);
    }
    core.processMidi(chord);
    enginetest::HostBlocks blocks(256);
    // The first second: voices start, tables load, the worker settles.
    for (int32_t b = 0; b < 173; ++b)
        blocks.process(core, 256);
    ASSERT_EQ(engine.pool().getActiveCount(), 16);

    double energy = 0.0;
    long heapCalls = 0;
    const int64_t switchesBefore = voluntarySwitches();
    {
        // Counts every thread's operator new; nothing else runs meanwhile.
        testsupport::AllocationCounter counter;
        for (int32_t b = 0; b < 43; ++b) {  // a quarter of a second
            blocks.process(core, 256);
            for (float x : blocks.channel(0))
                energy += double(x) * x;
        }
        heapCalls = counter.count();
    }
    const int64_t switches = voluntarySwitches() - switchesBefore;

    EXPECT_GT(energy, 1e-3) << "the chord sounds";
    EXPECT_EQ(engine.pool().getActiveCount(), 16);
    EXPECT_EQ(heapCalls, 0) << "operator new on the audio thread";
    EXPECT_EQ(switches, 0) << "the audio thread slept, waiting for a lock or an event";
}

}  // namespace
