// The audio thread in a steady render: no heap calls and no waits on a lock.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "CoreProcessTestSupport.h"
#include "framework/MidiRecord.h"
#include "source/engine/CQuorvel.h"
#include "support/engine/EngineTestHarness.h"

// Every operator new and delete of this test program passes here; only the calls made on a
// thread that is counting are counted.
namespace {
thread_local bool countingHeapCalls = false;
std::atomic<int64_t> heapCalls{0};

void* allocate(std::size_t size)
{
    if (countingHeapCalls)
        heapCalls.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (countingHeapCalls)
        heapCalls.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(alignment);
    const std::size_t rounded = (std::max<std::size_t>(size, 1) + align - 1) / align * align;
    if (void* p = std::aligned_alloc(align, rounded))
        return p;
    throw std::bad_alloc();
}

void release(void* p)
{
    if (p && countingHeapCalls)
        heapCalls.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }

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
    const int64_t switchesBefore = voluntarySwitches();
    heapCalls = 0;
    countingHeapCalls = true;
    for (int32_t b = 0; b < 43; ++b) {  // a quarter of a second
        blocks.process(core, 256);
        for (float x : blocks.channel(0))
            energy += double(x) * x;
    }
    countingHeapCalls = false;
    const int64_t switches = voluntarySwitches() - switchesBefore;

    EXPECT_GT(energy, 1e-3) << "the chord sounds";
    EXPECT_EQ(engine.pool().getActiveCount(), 16);
    EXPECT_EQ(heapCalls.load(), 0) << "operator new or delete on the audio thread";
    EXPECT_EQ(switches, 0) << "the audio thread slept, waiting for a lock or an event";
}

}  // namespace
