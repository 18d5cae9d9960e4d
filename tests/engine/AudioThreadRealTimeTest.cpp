// The audio thread in a steady render: no heap calls and no waits on a lock.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <string>

#include "CORE/TraceLines.h"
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

// Write system calls made so far by every thread of the process but the trace writer, whose
// writes are the point of it: the kernel counts them per thread.
long writeCallsOutsideTheTraceWriter()
{
    long calls = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    const int32_t writer = Core::Trace::writerThreadId();
    while (const dirent* entry = readdir(tasks)) {
        const int32_t tid = std::atoi(entry->d_name);
        if (tid <= 0 || tid == writer)
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/task/%d/io", tid);
        if (FILE* io = std::fopen(path, "r")) {
            char line[128];
            long value = 0;
            while (std::fgets(line, sizeof line, io))
                if (std::sscanf(line, "syscw: %ld", &value) == 1)
                    calls += value;
            std::fclose(io);
        }
    }
    closedir(tasks);
    return calls;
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

// The arpeggiator traces every key it is handed and the effect buses run full: the trace lines
// reach standard output through the writer thread, and the audio thread itself still makes no
// heap call, sleeps on no lock and makes no write system call.
TEST(AudioThreadRealTimeTest, ArpeggiatorTracesAndFullEffectBusesWriteNothingOnTheAudioThread)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setSampleRate(44100.0);
    core.setBlockSize(256);
    CFXManager* fx = engine.dispatcher().getFXManager();
    // Delay, chorus, phaser, reverb and flanger on the main bus.
    const int32_t effects[] = {0, 2, 3, 6, 1};
    for (int32_t slot = 0; slot < int32_t(std::size(effects)); ++slot)
        fx->assignEffect(0, slot, effects[slot]);
    Ostra::MidiList chord;
    for (int32_t v = 0; v < 4; ++v) {
        Ostra::MidiRecord record;
        record.bytes[0] = 0x90;
        record.bytes[1] = uint8_t(48 + 4 * v);
        record.bytes[2] = 100;
        chord.push_back(record);
    }
    core.processMidi(chord);
    core.switchArpeggiator(0, 0, true);
    enginetest::HostBlocks blocks(256);
    for (int32_t b = 0; b < 173; ++b)
        blocks.process(core, 256);

    // Sixteen keys pressed and released in every block, one trace line each: more than a stdio
    // buffer holds over the passage, so a line written on the audio thread would reach the kernel.
    constexpr int32_t kKeysPerBlock = 16;
    Ostra::MidiList keys(2 * kKeysPerBlock);
    auto pressAndRelease = [&core, &keys](int32_t b) {
        keys.assign(2 * kKeysPerBlock, Ostra::MidiRecord{});
        for (int32_t k = 0; k < kKeysPerBlock; ++k) {
            const uint8_t key = uint8_t(60 + (b + k) % 24);
            Ostra::MidiRecord& on = keys[size_t(2 * k)];
            on.frameOffset = 4 * k;
            on.bytes[0] = 0x90;
            on.bytes[1] = key;
            on.bytes[2] = 90;
            Ostra::MidiRecord& off = keys[size_t(2 * k + 1)];
            off.frameOffset = 128 + 4 * k;
            off.bytes[0] = 0x80;
            off.bytes[1] = key;
        }
        core.processMidi(keys);
    };
    Core::Trace::flush();
    testing::internal::CaptureStdout();
    double energy = 0.0;
    long heapCalls = 0;
    const long writesBefore = writeCallsOutsideTheTraceWriter();
    const int64_t switchesBefore = voluntarySwitches();
    {
        testsupport::AllocationCounter counter;
        for (int32_t b = 0; b < 43; ++b) {
            pressAndRelease(b);
            blocks.process(core, 256);
            for (float x : blocks.channel(0))
                energy += double(x) * x;
        }
        heapCalls = counter.count();
    }
    const int64_t switches = voluntarySwitches() - switchesBefore;
    const long writes = writeCallsOutsideTheTraceWriter() - writesBefore;
    Core::Trace::flush();
    const std::string printed = testing::internal::GetCapturedStdout();

    ASSERT_GE(writesBefore, 0) << "the kernel's per-thread counts are readable";
    EXPECT_GT(energy, 1e-3) << "the arpeggiator sounds";
    EXPECT_NE(printed.find("note on at: "), std::string::npos) << "the keys were traced";
    EXPECT_EQ(heapCalls, 0) << "operator new on the audio thread";
    EXPECT_EQ(switches, 0) << "the audio thread slept, waiting for a lock or an event";
    EXPECT_EQ(writes, 0) << "a write system call outside the trace writer";
}

}  // namespace
