// The dispatcher's worker makes the next voices' memory present while the audio thread plays
// chords and another thread switches an oscillator on and off (its voice memory goes and comes),
// and engines go at once after a chord while the worker still has ranges to do: every sample
// stays a number and the thread sanitizer sees no race.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "support/engine/EngineTestHarness.h"
#include "support/engine/HostTrafficRig.h"

namespace {

using enginetest::TrafficBlocks;

// Keys from 36 + shift, seven semitones apart.
Ostra::MidiList chordFrom(int32_t count, int32_t shift)
{
    Ostra::MidiList chord = enginetest::spreadChord(count);
    for (Ostra::MidiRecord& record : chord)
        record.bytes[1] = uint8_t(record.bytes[1] + shift % 12);
    return chord;
}

TEST(VoicePagesBesideTheRender, TheWorkerPopulatesWhileChordsPlayAndAnOscillatorSwitches)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setSampleRate(44100.0);
    core.setBlockSize(256);
    TrafficBlocks blocks(256);
    std::atomic<bool> done{false};
    std::atomic<int32_t> switches{0};
    std::thread editor([&] {
        while (!done.load()) {
            engine.keeper().setModuleActive(&engine.oscillator(1), switches.load() % 2 == 0);
            ++switches;
            std::this_thread::yield();
        }
    });
    int64_t notFinite = 0;
    for (int32_t round = 0; round < 24; ++round) {
        const Ostra::MidiList chord = chordFrom(12, round);
        Ostra::MidiList events = chord;
        core.processMidi(events);
        for (int32_t b = 0; b < 4; ++b)
            notFinite += blocks.render(core);
        events = enginetest::keysOff(chord);
        core.processMidi(events);
        for (int32_t b = 0; b < 4; ++b)
            notFinite += blocks.render(core);
    }
    while (switches.load() < 4)
        std::this_thread::yield();
    done = true;
    editor.join();
    EXPECT_EQ(notFinite, 0);
    const CModuleDispatcher& dispatcher = engine.dispatcher();
    EXPECT_GT(dispatcher.getVoicePagesPopulated() + dispatcher.getVoicePagesSkipped(), 0);
}

TEST(VoicePagesBesideTheRender, AnEngineGoesAtOnceAfterAChordWhileTheWorkerHasRangesToDo)
{
    for (int32_t round = 0; round < 6; ++round) {
        auto engine = std::make_unique<enginetest::EngineTestHarness>();
        CQuorvel& core = engine->core();
        core.setSampleRate(44100.0);
        core.setBlockSize(256);
        TrafficBlocks blocks(256);
        Ostra::MidiList chord = chordFrom(16, round);
        core.processMidi(chord);
        // The first block asks for the next voices, the second wakes the worker.
        EXPECT_EQ(blocks.render(core), 0);
        EXPECT_EQ(blocks.render(core), 0);
        const CModuleDispatcher& dispatcher = engine->dispatcher();
        EXPECT_GT(dispatcher.getVoicePagesWaiting() + dispatcher.getVoicePagesPopulated() +
                      dispatcher.getVoicePagesSkipped(),
                  0);
        engine.reset();
    }
}

}  // namespace
