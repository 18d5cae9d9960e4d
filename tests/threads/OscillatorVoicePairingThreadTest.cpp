// An oscillator's voice pairing switched under the processing lock (as a copy from the next
// oscillator applies its rows when the tab bar's "Delete" moves it down) while the render plays
// notes and the voice limit's timer tick reads the shown voice count, which the pairing halves:
// the pairing is read whole and the count stays within the voices there are.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "CORE/Lock.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/modmatrix/ModRelaxed.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/HostTrafficRig.h"

namespace {

constexpr int32_t kParamPairedVoices = 69;
constexpr int32_t kSwitches = 400;

void switchPairing(enginetest::EngineTestHarness& engine, bool paired)
{
    Core::Threads::ScopedLock processing(engine.core().getProcessingLock());
    COscillator& oscillator = engine.oscillator(0);
    storeRelaxed(engine.presets().oscParams[0][kParamPairedVoices],
                 OscillatorParameterTable[kParamPairedVoices].toNormalized(paired ? 1.0f : 0.0f));
    oscillator.applyParameter(kParamPairedVoices, nullptr, 0);
}

}  // namespace

TEST(OscillatorVoicePairingThread, TheShownVoiceCountReadsThePairingWhileItIsSwitched)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setSampleRate(44100.0);
    core.setBlockSize(256);
    Ostra::MidiList chord = enginetest::spreadChord(8);
    Ostra::MidiList off = chord;
    for (Ostra::MidiRecord& record : off) {
        record.bytes[0] = 0x80;
        record.bytes[2] = 0;
    }
    enginetest::TrafficBlocks blocks(128);

    std::atomic<bool> done{false};
    std::atomic<int64_t> notFinite{0};
    std::thread audio([&] {
        for (int32_t block = 0; !done.load(); ++block) {
            if (block % 6 == 0)
                core.processMidi(chord);
            else if (block % 6 == 4)
                core.processMidi(off);
            notFinite += blocks.render(core);
        }
    });
    std::atomic<int32_t> outOfRange{0};
    std::atomic<int64_t> reads{0};
    std::thread tick([&] {
        while (!done.load()) {
            const int32_t shown = engine.oscillator(0).getNumActiveVoices();
            if (shown < 0 || shown > COscillator::kNumVoices)
                outOfRange.fetch_add(1);
            reads.fetch_add(1);
        }
    });
    for (int32_t n = 0; n < kSwitches; ++n) {
        switchPairing(engine, n % 2 == 0);
        std::this_thread::yield();
    }
    // The last switch turned the pairing off; the tick meets it a few more times.
    const int64_t readsAtEnd = reads.load();
    while (reads.load() < readsAtEnd + 100)
        std::this_thread::yield();
    done = true;
    audio.join();
    tick.join();
    EXPECT_EQ(outOfRange.load(), 0);
    EXPECT_EQ(notFinite.load(), 0);
    EXPECT_EQ(int32_t(engine.oscillator(0).pairedVoices), 0);
    switchPairing(engine, true);
    EXPECT_EQ(int32_t(engine.oscillator(0).pairedVoices), 1);
}
