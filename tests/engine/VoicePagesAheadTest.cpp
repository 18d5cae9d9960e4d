// The memory of the voices the pool hands out next is made present by the dispatcher's worker
// after a chord, so that the next chord's note starts take no page faults on the audio thread.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/os/OsVirtualMemory.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/HostTrafficRig.h"

namespace {

using enginetest::TrafficBlocks;

long renderThreadFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

std::vector<int32_t> soundingPositions(CVoicePool& pool)
{
    std::vector<int32_t> positions;
    for (int32_t i = 0; i < pool.getActiveCount(); ++i)
        positions.push_back(pool.getActiveVoice(i)->poolPosition);
    return positions;
}

TEST(VoicePagesAhead, TheNextChordsNewVoicesStartWithoutPageFaultsOnTheRenderThread)
{
    if (!os::canPopulatePages())
        GTEST_SKIP() << "the system cannot populate pages";
    constexpr int32_t kNotes = 8;
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setSampleRate(44100.0);
    core.setBlockSize(256);
    TrafficBlocks blocks(256);
    const Ostra::MidiList chord = enginetest::spreadChord(kNotes);

    Ostra::MidiList events = chord;
    core.processMidi(events);
    long faults = renderThreadFaults();
    ASSERT_EQ(blocks.render(core), 0);
    const long firstChordFaults = renderThreadFaults() - faults;
    const std::vector<int32_t> first = soundingPositions(engine.pool());
    ASSERT_EQ(first.size(), size_t(kNotes));
    for (int32_t b = 0; b < 20; ++b)
        ASSERT_EQ(blocks.render(core), 0);
    events = enginetest::keysOff(chord);
    core.processMidi(events);
    // The worker is woken as blocks go out.
    CModuleDispatcher& dispatcher = engine.dispatcher();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (dispatcher.getVoicePagesWaiting() > 0 && std::chrono::steady_clock::now() < limit) {
        ASSERT_EQ(blocks.render(core), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(dispatcher.getVoicePagesWaiting(), 0);
    EXPECT_GT(dispatcher.getVoicePagesPopulated(), 0);
    EXPECT_EQ(dispatcher.getVoicePagesSkipped(), 0);

    // The same keys while the first chord's voices still sound their release: new voices.
    events = chord;
    core.processMidi(events);
    faults = renderThreadFaults();
    ASSERT_EQ(blocks.render(core), 0);
    const long secondChordFaults = renderThreadFaults() - faults;
    int32_t fresh = 0;
    for (int32_t p : soundingPositions(engine.pool()))
        fresh += std::find(first.begin(), first.end(), p) == first.end();
    EXPECT_EQ(fresh, kNotes);
    // Each new voice copies a table of 8 KB: three pages or more of its own.
    EXPECT_GE(firstChordFaults, 3 * kNotes);
    EXPECT_LT(secondChordFaults, kNotes) << "the first chord's block took " << firstChordFaults;
    float peak = 0.0f;
    for (float x : blocks.channel(0))
        peak = std::max(peak, std::abs(x));
    EXPECT_GT(peak, 0.01f) << "the second chord sounds";
}

}  // namespace
