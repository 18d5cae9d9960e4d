// The displays that read the voice pool (the envelope light's timer, the idle pass's voice and
// oscillator counts) while the audio thread plays chords and the host's thread loads states,
// each load resetting the pool: the readers see whole values, the light still follows a held
// note, and the counts go back to none once the pool is reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "lib/Merra_CFrame.h"
#include "platform/gui/window/WindowSystem.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/panels/CEnvelopeStateLED.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/ModuleType.h"
#include "support/ScratchConfig.h"
#include "support/engine/ChordPlayer.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/HostTrafficRig.h"
#include "support/engine/LoadsMet.h"

namespace {

// The loads a reader's looks must have met; every load meets many of them, so a few suffice.
constexpr int32_t kLoadsMet = 4;
constexpr int32_t kLoads = 40;
// The counts the loads' cap is ten times. A load with the editor open costs about three times
// one without it under the thread sanitizer: a lower cap.
constexpr int32_t kLoadsWithTheEditorOpen = 16;
constexpr int32_t kFrames = enginetest::ChordPlayer::kFrames;
constexpr int32_t kBlocksBetweenLoads = 8;

// The engine at 44.1 kHz with the first oscillator through the first amplifier, so that a key
// sounds and its envelope runs; returns that state, for the loads.
std::vector<uint8_t> prepareOneSound(enginetest::EngineTestHarness& engine)
{
    engine.core().setSampleRate(44100.0);
    engine.core().setBlockSize(kFrames);
    engine.keeper().setModuleActive(&engine.oscillator(0), true);
    engine.keeper().setModuleActive(engine.keeper().getModule(kModuleAmp, 0), true);
    return enginetest::stateOf(engine.core());
}

// The host's part: loads of the state, each after some blocks of the chords, until the readers
// have met a few loads and seen what the test looks for, at most ten times the count (a loaded
// machine may run them late); then clears the flag.
void loadBetweenChords(CQuorvel& core, const std::vector<uint8_t>& state, const enginetest::ChordPlayer& player,
                       std::atomic<bool>& loading, const std::atomic<bool>& seen, enginetest::LoadsMet& met,
                       int32_t loads = kLoads)
{
    for (int32_t load = 0; !seen.load(std::memory_order_relaxed) && load < 10 * loads; ++load) {
        met.load(core, state);
        player.awaitBlocks(kBlocksBetweenLoads);
    }
    loading.store(false);
}

// The GUI thread's loop beside the loads: pumps at a frame rate's pace instead of spinning,
// which took a core from the render and the loads.
void pumpWhileLoading(gui::WindowSystem& system, const std::atomic<bool>& loading)
{
    while (loading.load()) {
        system.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A reader's pause between looks: still many looks in every load and block, and no core taken
// from the render and the loads, which a spinning reader on a two-core machine would slow down.
void pauseBetweenReads() { std::this_thread::sleep_for(std::chrono::microseconds(100)); }

}  // namespace

TEST(VoiceDisplaysBesideLoads, TheEnvelopeLightsTimerReadsTheVoicesWhileLoadsResetThem)
{
    gui::WindowSystem& system = gui::activeWindowSystem();
    system.pump();  // this thread is the GUI thread
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    const std::vector<uint8_t> state = prepareOneSound(engine);
    Merra::CFrame frame(Merra::CRect(0, 0, 200, 100), nullptr, nullptr);
    auto* light = new Merra::CEnvelopeStateLED(Merra::CRect(10, 10, 24, 24), kModuleAmp, 0, &core);
    frame.addView(light);

    std::atomic<bool> loading{true};
    std::atomic<float> brightest{0.0f};
    std::atomic<int32_t> ticks{0};
    std::atomic<bool> seen{false};
    enginetest::LoadsMet met;
    std::thread timer([&] {
        while (loading.load()) {
            const int32_t endedBefore = met.endedSoFar();
            light->onTimer(Merra::CEnvelopeStateLED::kPollIntervalMs);
            brightest.store(std::max(brightest.load(), light->getLevel()));
            met.looked(endedBefore);
            if (ticks.fetch_add(1) >= kLoads && brightest.load() > 0.0f && met.count() >= kLoadsMet)
                seen.store(true, std::memory_order_relaxed);
            pauseBetweenReads();
        }
    });
    enginetest::ChordPlayer player(core);
    std::thread host([&] { loadBetweenChords(core, state, player, loading, seen, met); });
    pumpWhileLoading(system, loading);
    host.join();
    timer.join();
    player.stop();
    system.pump();

    EXPECT_EQ(player.notFinite(), 0);
    EXPECT_GT(ticks.load(), kLoads);
    EXPECT_GE(met.count(), kLoadsMet) << "the timer read the voices during loads";
    EXPECT_GT(brightest.load(), 0.0f) << "the light showed a sounding envelope between the loads";
}

TEST(VoiceDisplaysBesideLoads, TheIdlePassesVoiceCountsAreReadWhileLoadsResetThePool)
{
    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{""};
    gui::WindowSystem& system = gui::activeWindowSystem();
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    const std::vector<uint8_t> state = prepareOneSound(engine);
    // With the editor open the render keeps the shown oscillator count.
    CQuorvelEditor* editor = core.getQuorvelEditor();
    int parent = 0;
    editor->open(&parent);
    system.pump();  // this thread is the GUI thread

    std::atomic<bool> loading{true};
    std::atomic<bool> seen{false};
    enginetest::LoadsMet met;
    enginetest::ChordPlayer player(core);
    std::thread host([&] { loadBetweenChords(core, state, player, loading, seen, met, kLoadsWithTheEditorOpen); });
    // What the idle pass's status line shows.
    int32_t mostVoices = 0;
    int32_t mostOscillators = 0;
    while (loading.load()) {
        const int32_t endedBefore = met.endedSoFar();
        mostVoices = std::max(mostVoices, core.getActiveVoiceCount());
        mostOscillators = std::max(mostOscillators, core.getActiveOscillatorCount());
        met.looked(endedBefore);
        if (mostVoices > 0 && mostOscillators > 0 && met.count() >= kLoadsMet)
            seen.store(true, std::memory_order_relaxed);
        pauseBetweenReads();
    }
    host.join();
    player.stop();

    EXPECT_EQ(player.notFinite(), 0);
    EXPECT_GT(mostVoices, 0) << "the chords' voices were counted between the loads";
    EXPECT_GT(mostOscillators, 0);
    EXPECT_GE(met.count(), kLoadsMet) << "the counts were read during loads";
    enginetest::restoreState(core, state);
    EXPECT_EQ(core.getActiveVoiceCount(), 0) << "a load leaves no voice counted";
    EXPECT_EQ(core.getActiveOscillatorCount(), 0);
    system.pump();
    editor->close();
}
