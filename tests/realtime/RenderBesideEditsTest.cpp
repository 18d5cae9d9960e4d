// The audio thread renders chords while another thread edits the sound as a host and an editor
// do. Beside knob moves alone (host automation, the editor's dials) it never waits for a lock,
// never allocates and never leaves a block out. Beside preset loads, parameter moves and wave
// switches it still never waits and never allocates; only a load or a wave switch, which
// replace the sound, may leave blocks out (a load renders silence while it runs). QUORVEL_RENDER_SECONDS sets how much sound
// each render makes (6 s unless told; `make test-render-minute` renders 60 s).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "support/locks/CountingLock.h"
#include "framework/MidiRecord.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/HeldBlockFade.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"
#include "support/ThreadSleepCounter.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/HostTrafficRig.h"

namespace {

constexpr int32_t kBlock = 256;
constexpr int32_t kBlocksPerSecond = 44100 / kBlock;
constexpr int32_t kChordVoices = 16;
constexpr int32_t kBasicShapes = 8;

int32_t renderSeconds()
{
    const char* text = std::getenv("QUORVEL_RENDER_SECONDS");
    const int32_t seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 6;
}

// A wait on a lock or an event is a voluntary switch; so is a page read back from disk, which
// is no wait of ours: the thread's major faults are taken off.
int64_t voluntarySwitches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw - usage.ru_majflt;
}

// Sixteen keys on at the block's start, a chord from root up in fifths; the keys of the last
// chord go off first.
void changeChord(CQuorvel& core, Ostra::MidiList& keys, int32_t previousRoot, int32_t root)
{
    keys.clear();
    for (int32_t v = 0; v < kChordVoices && previousRoot >= 0; ++v) {
        Ostra::MidiRecord off;
        off.bytes[0] = 0x80;
        off.bytes[1] = uint8_t(previousRoot + (v * 7) % 48);
        keys.push_back(off);
    }
    for (int32_t v = 0; v < kChordVoices; ++v) {
        Ostra::MidiRecord on;
        on.bytes[0] = 0x90;
        on.bytes[1] = uint8_t(root + (v * 7) % 48);
        on.bytes[2] = uint8_t(70 + v);
        keys.push_back(on);
    }
    core.processMidi(keys);
}

struct RenderMeasures {
    int64_t lockWaits = -1;
    int64_t processingWaits = 0;
    int64_t workerWaits = 0;
    int64_t oscillatorParameterWaits = 0;
    int64_t presetWaits = 0;
    int64_t sleeps = -1;
    bool sleepsTraced = false;
    long allocations = -1;
    int64_t notFinite = 0;
    double energy = 0.0;
    // Blocks the engine left out: past the fade, the main pair is exactly zero. Those that meet
    // a held engine fade from the last samples; those of a load are silent throughout.
    int32_t fadedBlocks = 0;
    int32_t silentBlocks = 0;
    int32_t leftOut() const { return fadedBlocks + silentBlocks; }
};

bool zeroFrom(const enginetest::TrafficBlocks& host, size_t from)
{
    for (int32_t c = 0; c < 2; ++c)
        for (size_t i = from; i < size_t(kBlock); ++i)
            if (host.channel(c)[i] != 0.0f)
                return false;
    return true;
}

void countLeftOut(const enginetest::TrafficBlocks& host, RenderMeasures& m)
{
    if (zeroFrom(host, 0))
        ++m.silentBlocks;
    else if (zeroFrom(host, HeldBlockFade::kFadeFrames))
        ++m.fadedBlocks;
}

// What the second thread did while the render ran.
struct EditCounts {
    int32_t loads = 0;
    int32_t failedLoads = 0;
    int32_t parameterMoves = 0;
    int32_t waveSwitches = 0;
};

// What the second thread does.
enum class Edits { kKnobsOnly, kLoadsKnobsAndWaves };

class RenderBesideEdits : public ::testing::Test {
protected:
    void SetUp() override
    {
        core().setSampleRate(44100.0);
        core().setBlockSize(kBlock);
        // Two oscillators to switch between and edit.
        engine_.keeper().activateFirstInactive(kModuleOscillator);
        folder_ = testsupport::makeTemporaryFolder("render-beside-edits");
        presetPaths_[0] = (folder_ / "Plain.qrvl").string();
        presetPaths_[1] = (folder_ / "Edited.qrvl").string();
        ASSERT_TRUE(engine_.presets().savePresetFile(presetPaths_[0].c_str(), false));
        engine_.presets().assignWavetablePreset(0, 3);
        engine_.presets().assignWavetablePreset(1, 5);
        ASSERT_TRUE(engine_.presets().savePresetFile(presetPaths_[1].c_str(), false));
        for (int32_t i = 0; i < core().getNumCreatedParameters(); ++i)
            if (CQuorvelParam* p = core().getCreatedParameter(i); p && p->getKind() == kParamKindOscillator)
                oscillatorParameters_.push_back(p);
        ASSERT_FALSE(oscillatorParameters_.empty());
        // Knobs whose every value keeps the chords sounding: the oscillators' pan, fine tune,
        // crusher, formant and sync, the amplifier's pan.
        for (int32_t osc = 0; osc < 2; ++osc)
            for (int32_t row : {2, 4, 14, 16, 18})
                if (CQuorvelParam* p = core().getModuleParam(kParamKindOscillator, osc, row))
                    soundingKnobs_.push_back(p);
        if (CQuorvelParam* p = core().getModuleParam(kParamKindAmplifier, 0, 2))
            soundingKnobs_.push_back(p);
        ASSERT_EQ(soundingKnobs_.size(), 11u);
    }

    void TearDown() override { std::filesystem::remove_all(folder_); }

    CQuorvel& core() { return engine_.core(); }

    // Loads, parameter moves and wave switches in turn, or knob moves alone, until told to stop.
    void editUntil(const std::atomic<bool>& stop, Edits kind, EditCounts& counts)
    {
        enginetest::TrafficRandom random{17};
        for (int32_t round = 0; !stop.load(); ++round) {
            if (kind == Edits::kKnobsOnly) {
                moveKnobs(soundingKnobs_, random, counts);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            switch (round % 3) {
            case 0: {
                CQuorvelPreset& presets = engine_.presets();
                if (presets.loadPresetFile(presetPaths_[size_t(round / 3 % 2)].c_str()))
                    ++counts.loads;
                else
                    ++counts.failedLoads;
                presets.waitForPendingLoad();
                break;
            }
            case 1: moveKnobs(oscillatorParameters_, random, counts); break;
            default:
                engine_.presets().assignWavetablePreset(round % 2, int32_t(random.next() % kBasicShapes));
                ++counts.waveSwitches;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    }

    // A burst of a dial's drag or a host's automation, through the parameters' own entry.
    static void moveKnobs(const std::vector<CQuorvelParam*>& knobs, enginetest::TrafficRandom& random,
                          EditCounts& counts)
    {
        for (int32_t n = 0; n < 24; ++n) {
            knobs[random.next() % knobs.size()]->setNormalized(random.unit(), 0);
            ++counts.parameterMoves;
        }
    }

    // The warm-up second, then the render on a thread of its own beside the edits.
    void renderBeside(Edits kind, RenderMeasures& m, EditCounts& edits)
    {
        // The first second outside the count: voices start, tables load, the worker settles.
        enginetest::TrafficBlocks warmUp(kBlock);
        Ostra::MidiList keys;
        changeChord(core(), keys, -1, 36);
        for (int32_t b = 0; b < kBlocksPerSecond; ++b)
            ASSERT_EQ(warmUp.render(core()), 0);
        std::atomic<bool> rendered{false};
        std::thread audio([&] {
            renderWatched(renderSeconds() * kBlocksPerSecond, m);
            rendered = true;
        });
        editUntil(rendered, kind, edits);
        audio.join();
    }

    void report(const RenderMeasures& m, const EditCounts& edits)
    {
        RecordProperty("lock_waits", std::to_string(m.lockWaits));
        RecordProperty("faded_blocks", std::to_string(m.fadedBlocks));
        RecordProperty("silent_blocks", std::to_string(m.silentBlocks));
        RecordProperty("sleeps", std::to_string(m.sleeps));
        std::cout << "beside " << edits.loads << " loads, " << edits.parameterMoves << " parameter moves and "
                  << edits.waveSwitches << " wave switches, the audio thread: " << m.lockWaits
                  << " lock waits (processing " << m.processingWaits << ", worker " << m.workerWaits
                  << ", oscillator parameters " << m.oscillatorParameterWaits << ", preset holder " << m.presetWaits
                  << "), " << m.fadedBlocks << " faded and " << m.silentBlocks << " silent blocks, " << m.sleeps
                  << (m.sleepsTraced ? " sleeps" : " voluntary switches (no scheduler tracepoint here)") << "\n";
    }

    // The render on the calling thread at the pace of a host's audio thread, which spins
    // between blocks instead of sleeping: a new chord every quarter of a second.
    void renderWatched(int32_t blocks, RenderMeasures& m)
    {
        using Clock = std::chrono::steady_clock;
        const auto blockTime = std::chrono::microseconds(1000000 * kBlock / 44100);
        auto due = Clock::now();
        enginetest::TrafficBlocks host(kBlock);
        Ostra::MidiList keys;
        keys.reserve(2 * kChordVoices);
        const int64_t switchesBefore = voluntarySwitches();
        const testsupport::ThreadSleepCounter sleeps;
        const testsupport::LockWaitCounter waits;
        {
            testsupport::AllocationCounter allocations(testsupport::AllocationCounter::Threads::kThisOne);
            int32_t root = -1;
            for (int32_t b = 0; b < blocks; ++b) {
                if (b % (kBlocksPerSecond / 4) == 0) {
                    const int32_t next = 36 + (b / 11) % 12;
                    changeChord(core(), keys, root, next);
                    root = next;
                }
                while (Clock::now() < due) {
                }
                due += blockTime;
                m.notFinite += host.render(core());
                countLeftOut(host, m);
                for (int32_t c = 0; c < 2; ++c)
                    for (float x : host.channel(c))
                        m.energy += std::isfinite(x) ? double(x) * x : 0.0;
            }
            m.allocations = allocations.count();
        }
        m.lockWaits = waits.count();
        m.processingWaits = waits.countOn(core().getProcessingLock());
        m.oscillatorParameterWaits = waits.countOn(core().getOscillatorParameterLock());
        m.workerWaits = waits.countOn(engine_.dispatcher().getWorkerLock());
        m.presetWaits = waits.countOn(&engine_.presets().lock);
        m.sleepsTraced = sleeps.available();
        m.sleeps = m.sleepsTraced ? sleeps.count() : voluntarySwitches() - switchesBefore;
    }

    enginetest::EngineTestHarness engine_;
    std::filesystem::path folder_;
    std::string presetPaths_[2];
    std::vector<CQuorvelParam*> oscillatorParameters_;
    std::vector<CQuorvelParam*> soundingKnobs_;
};

TEST_F(RenderBesideEdits, KnobMovesNeverMakeTheAudioThreadWaitAllocateOrLeaveABlockOut)
{
    RenderMeasures m;
    EditCounts edits;
    renderBeside(Edits::kKnobsOnly, m, edits);

    EXPECT_GT(edits.parameterMoves, renderSeconds() * 1000) << "the threads met often";
    EXPECT_EQ(m.notFinite, 0) << "samples that are not finite numbers";
    EXPECT_GT(m.energy, 1e-3) << "the chords sound";
    EXPECT_EQ(m.leftOut(), 0) << "blocks that found the engine held by a knob move";
    EXPECT_EQ(m.allocations, 0) << "operator new on the audio thread";
    EXPECT_EQ(m.lockWaits, 0) << "lock waits on the audio thread";
    report(m, edits);
}

TEST_F(RenderBesideEdits, LoadsKnobMovesAndWaveSwitchesNeverMakeTheAudioThreadWaitOrAllocate)
{
    RenderMeasures m;
    EditCounts edits;
    renderBeside(Edits::kLoadsKnobsAndWaves, m, edits);

    EXPECT_GT(edits.loads, 0);
    EXPECT_EQ(edits.failedLoads, 0);
    EXPECT_GT(edits.parameterMoves, 0);
    EXPECT_GT(edits.waveSwitches, 0);
    EXPECT_EQ(m.notFinite, 0) << "samples that are not finite numbers";
    EXPECT_GT(m.energy, 1e-3) << "the chords sound";
    EXPECT_EQ(m.allocations, 0) << "operator new on the audio thread";
    EXPECT_EQ(m.lockWaits, 0) << "lock waits on the audio thread";
    report(m, edits);
}

}  // namespace
