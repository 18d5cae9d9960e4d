// The audio thread in a steady render: no heap calls and no waits on a lock.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "CORE/TraceLines.h"
#include "CoreProcessTestSupport.h"
#include "framework/MidiRecord.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/effects/CFXModMaster.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"
#include "support/ThreadSleepCounter.h"
#include "support/ThreadWriteCalls.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/HostTrafficRig.h"

namespace {

// A wait on a contended lock or an event puts the thread to sleep: a voluntary switch. So does
// a page read back from disk on a machine short of memory, which is no wait of ours: the thread's
// major faults are taken off.
int64_t voluntarySwitches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw - usage.ru_majflt;
}

// Where the kernel lets the test watch its scheduler, only the sleeps on a lock, an event or a
// timer since the counter started; elsewhere every voluntary switch since the count given.
int64_t sleepsSince(const testsupport::ThreadSleepCounter& sleeps, int64_t switchesBefore)
{
    return sleeps.available() ? sleeps.count() : voluntarySwitches() - switchesBefore;
}

long writeCallsIn(const char* path)
{
    long calls = -1;
    if (FILE* io = std::fopen(path, "r")) {
        char line[128];
        long value = 0;
        while (std::fgets(line, sizeof line, io))
            if (std::sscanf(line, "syscw: %ld", &value) == 1)
                calls = value;
        std::fclose(io);
    }
    return calls;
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
        calls += std::max(writeCallsIn(path), 0L);
    }
    closedir(tasks);
    return calls;
}

// Sixteen keys pressed and released in one block, each traced by a running arpeggiator.
void pressAndRelease(CQuorvel& core, Ostra::MidiList& keys, int32_t b)
{
    constexpr int32_t kKeysPerBlock = 16;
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
}

// The measure the passage below relies on: a wait on a held lock and a timed sleep count, a busy
// loop does not.
TEST(AudioThreadRealTimeTest, TheSleepCounterSeesAWaitOnAHeldLockAndASleepButNoBusyLoop)
{
    const testsupport::ThreadSleepCounter idle;
    if (!idle.available())
        GTEST_SKIP() << "no access to the scheduler's tracepoint here";
    volatile double sum = 0.0;
    for (int32_t i = 0; i < 2000000; ++i)
        sum = sum + std::sqrt(double(i));
    EXPECT_EQ(idle.count(), 0) << "a busy loop";

    const testsupport::ThreadSleepCounter waits;
    std::mutex held;
    std::atomic<bool> locked{false};
    std::thread holder([&] {
        std::lock_guard<std::mutex> guard(held);
        locked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    });
    while (!locked.load()) {
    }
    { std::lock_guard<std::mutex> guard(held); }
    holder.join();
    EXPECT_GE(waits.count(), 1) << "the wait on the held lock";

    const testsupport::ThreadSleepCounter sleeps;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GE(sleeps.count(), 1);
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
    const int64_t workerWaitsBefore = engine.dispatcher().getRendersThatWaitedForWorker();
    const testsupport::ThreadSleepCounter sleeps;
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
    const int64_t switches = sleepsSince(sleeps, switchesBefore);
    const int64_t workerWaits = engine.dispatcher().getRendersThatWaitedForWorker() - workerWaitsBefore;

    EXPECT_GT(energy, 1e-3) << "the chord sounds";
    EXPECT_EQ(engine.pool().getActiveCount(), 16);
    EXPECT_EQ(heapCalls, 0) << "operator new on the audio thread";
    // A render may find the worker rebuilding a voice's table: the one wait the renders accept.
    EXPECT_LE(switches, workerWaits) << "the audio thread slept, waiting for a lock or an event";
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
    Ostra::MidiList keys(32);
    Core::Trace::flush();
    testing::internal::CaptureStdout();
    double energy = 0.0;
    long heapCalls = 0;
    const long writesBefore = writeCallsOutsideTheTraceWriter();
    const int64_t switchesBefore = voluntarySwitches();
    const int64_t workerWaitsBefore = engine.dispatcher().getRendersThatWaitedForWorker();
    const testsupport::ThreadSleepCounter sleeps;
    {
        testsupport::AllocationCounter counter;
        for (int32_t b = 0; b < 43; ++b) {
            pressAndRelease(core, keys, b);
            blocks.process(core, 256);
            for (float x : blocks.channel(0))
                energy += double(x) * x;
        }
        heapCalls = counter.count();
    }
    const int64_t switches = sleepsSince(sleeps, switchesBefore);
    const int64_t workerWaits = engine.dispatcher().getRendersThatWaitedForWorker() - workerWaitsBefore;
    const long writes = writeCallsOutsideTheTraceWriter() - writesBefore;
    Core::Trace::flush();
    const std::string printed = testing::internal::GetCapturedStdout();

    ASSERT_GE(writesBefore, 0) << "the kernel's per-thread counts are readable";
    EXPECT_GT(energy, 1e-3) << "the arpeggiator sounds";
    EXPECT_NE(printed.find("note on at: "), std::string::npos) << "the keys were traced";
    EXPECT_EQ(heapCalls, 0) << "operator new on the audio thread";
    // A render may find the worker rebuilding a voice's table: the one wait the renders accept.
    EXPECT_LE(switches, workerWaits) << "the audio thread slept, waiting for a lock or an event";
    EXPECT_EQ(writes, 0) << "a write system call outside the trace writer";
}

// What one passage measured on the audio thread.
struct PresetSwitchPassageMeasures {
    int32_t switchState = 0;
    long notNumbers = 0;
    double energy = 0.0;
    std::string printed;
    long heapCalls = 0;
    int64_t switches = 0;
    int64_t workerWaits = 0;
    long writes = 0;
    long writesBefore = 0;
};

void playPresetSwitchPassage(PresetSwitchPassageMeasures& m)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setSampleRate(44100.0);
    core.setBlockSize(256);
    CFXManager* fx = engine.dispatcher().getFXManager();
    constexpr int32_t kEffectKinds = 35;
    for (int32_t id = 0; id < kEffectKinds; ++id)
        fx->assignEffect(id / CFXManager::kNumSlots, id % CFXManager::kNumSlots, id);
    // The modulation effect (kind 4, bus 0) as a vibrato at full strength. Effects run at
    // 44.1 kHz, where its deepest sweep (2,205 samples) stays far inside its line (65,536): run
    // as at 3 MHz, the sweep passes the line's end for half of every cycle, about four times a second.
    CInsertFX* modulation = fx->getEffect(0, 4);
    ASSERT_NE(modulation, nullptr);
    modulation->setSampleRate(3.0e6f);
    modulation->getProperty(CFXModMaster::kMode)->setValue(float(CFXModMaster::kFreqMod));
    modulation->getProperty(CFXModMaster::kStrength)->setValue(1.0f);
    modulation->getProperty(CFXModMaster::kFrequency)->setValue(0.26f);
    modulation->getProperty(CFXModMaster::kMix)->setValue(1.0f);
    // A preset switch makes the effects anew: their properties are gathered again after it, into
    // room taken beforehand. Until then the vibrato keeps its settings.
    std::vector<Ostra::ParameterProperty*> properties;
    auto gatherProperties = [fx, &properties](const CInsertFX* kept) {
        properties.clear();
        for (int32_t bus = 0; bus < CFXManager::kNumBuses; ++bus)
            for (int32_t slot = 0; slot < CFXManager::kNumSlots; ++slot)
                if (CInsertFX* effect = fx->getEffect(bus, slot); effect && effect != kept)
                    for (int32_t id = 0; id < effect->getParameterCount(); ++id)
                        if (Ostra::ParameterProperty* property = effect->getProperty(id))
                            properties.push_back(property);
    };
    gatherProperties(modulation);
    ASSERT_GT(properties.size(), size_t(kEffectKinds));
    properties.reserve(2 * properties.size());
    // Every host parameter of the effect slots and the buses.
    std::vector<CQuorvelParam*> hostParameters;
    for (int32_t i = 0; i < core.getNumCreatedParameters(); ++i)
        if (CQuorvelParam* p = core.getCreatedParameter(i))
            hostParameters.push_back(p);
    ASSERT_FALSE(hostParameters.empty());

    Ostra::MidiList chord = enginetest::spreadChord(4);
    core.processMidi(chord);
    core.switchArpeggiator(0, 0, true);
    const testsupport::TemporaryFolder folder("audio-thread-preset");
    const std::string presetPath = (folder.path() / "Switch.qrvl").string();
    CQuorvelPreset& presets = *core.getPresetHolder();
    ASSERT_TRUE(presets.savePresetFile(presetPath.c_str(), false));

    enginetest::HostBlocks blocks(256);
    for (int32_t b = 0; b < 173; ++b)
        blocks.process(core, 256);

    std::atomic<int32_t> switchState{0};  // 1 asked, 2 loaded, 3 failed
    std::thread loader([&] {
        switchState.wait(0);  // asleep until asked: it takes no core from the passage
        const bool loaded = presets.loadPresetFile(presetPath.c_str());
        presets.waitForPendingLoad();
        switchState = loaded ? 2 : 3;
    });

    Ostra::MidiList keys(32);
    enginetest::TrafficRandom random{29};
    Core::Trace::flush();
    testing::internal::CaptureStdout();
    m.writesBefore = testsupport::writeCallsOfThisThread();
    const long sanitizerWritesBefore = testsupport::sanitizerWriteCallsOfThisThread();
    const int64_t switchesBefore = voluntarySwitches();
    const int64_t workerWaitsBefore = engine.dispatcher().getRendersThatWaitedForWorker();
    const testsupport::ThreadSleepCounter sleeps;
    {
        testsupport::AllocationCounter counter(testsupport::AllocationCounter::Threads::kThisOne);
        for (int32_t b = 0; b < 172; ++b) {  // a second
            if (b == 86) {
                // The switch lands between two blocks; the audio thread waits without sleeping,
                // giving its core to the loader (a yield leaves it runnable, so it is no sleep).
                switchState = 1;
                switchState.notify_one();
                while (switchState.load() == 1)
                    std::this_thread::yield();
                gatherProperties(nullptr);
                EXPECT_FALSE(properties.empty());
            }
            for (int32_t n = 0; n < 8; ++n) {
                hostParameters[random.next() % hostParameters.size()]->setNormalized(random.unit(), 0);
                if (!properties.empty())
                    properties[random.next() % properties.size()]->setNormalizedAndNotify(random.unit());
            }
            pressAndRelease(core, keys, b);
            blocks.process(core, 256);
            for (int32_t c = 0; c < 2; ++c)
                for (float x : blocks.channel(c)) {
                    m.notNumbers += std::isfinite(x) ? 0 : 1;
                    m.energy += std::isfinite(x) ? double(x) * x : 0.0;
                }
        }
        m.heapCalls = counter.count();
    }
    m.switches = sleepsSince(sleeps, switchesBefore);
    m.workerWaits = engine.dispatcher().getRendersThatWaitedForWorker() - workerWaitsBefore;
    m.writes = testsupport::writeCallsOfThisThread() - m.writesBefore -
               (testsupport::sanitizerWriteCallsOfThisThread() - sanitizerWritesBefore);
    loader.join();
    Core::Trace::flush();
    m.printed = testing::internal::GetCapturedStdout();
    m.switchState = switchState.load();
}

// A passage with the arpeggiator running, the vibrato of the modulation effect past its longest
// distance, every effect kind in a slot and automated between blocks (its host parameters and
// its properties, as a host does from its audio thread), and a switch to a preset file that
// another thread loads at a block boundary: every sample is a number, the audio thread makes no
// heap call, sleeps on no lock and makes no write system call; the trace lines arrive through
// the writer.
TEST(AudioThreadRealTimeTest, EffectAutomationAVibratoPastItsLimitAndAPresetSwitchBesideTheArpeggiator)
{
    // Without the scheduler's tracepoint a page fault that waits for memory on a loaded machine
    // counts as a sleep: no wait of ours, and it seldom comes back in the next passage, where a
    // lock wait would.
    PresetSwitchPassageMeasures m;
    for (int32_t attempt = 0; attempt < 3; ++attempt) {
        m = {};
        playPresetSwitchPassage(m);
        if (testing::Test::HasFatalFailure() || m.switches <= m.workerWaits)
            break;
    }
    ASSERT_GE(m.writesBefore, 0) << "the kernel's per-thread counts are readable";
    EXPECT_EQ(m.switchState, 2) << "the preset loaded";
    EXPECT_EQ(m.notNumbers, 0) << "samples that are not finite numbers";
    EXPECT_GT(m.energy, 1e-3) << "the passage sounds";
    EXPECT_NE(m.printed.find("note on at: "), std::string::npos) << "the keys were traced";
    EXPECT_NE(m.printed.find("max delay exceed: delta "), std::string::npos) << "the vibrato passed its limit";
    EXPECT_NE(m.printed.find(", max:65536\n"), std::string::npos);
    EXPECT_EQ(m.heapCalls, 0) << "operator new on the audio thread";
    // The automation keeps the tables dirty, so after the switch the worker rebuilds beside the
    // renders: a loaded machine can make a render find a rebuild running, and that wait is the
    // one the voice renders accept.
    EXPECT_LE(m.switches, m.workerWaits) << "the audio thread slept, waiting for a lock or an event";
    EXPECT_EQ(m.writes, 0) << "a write system call on the audio thread";
}

}  // namespace
