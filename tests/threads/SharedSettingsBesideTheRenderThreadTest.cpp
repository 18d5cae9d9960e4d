// Single values that the editor or the host's thread sets while the render reads them (or that
// the render writes while the editor reads them): each setting is changed many times beside a
// render that starts and ends notes, with the arpeggiator and the drum kit playing. Each value
// is read whole, so the sanitizer sees no race and the last value set is the one kept.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/HostTrafficRig.h"

namespace {

// The changes run from n = 0 to 399, so `kept` is asked about 399: odd, 0 modulo 3 and 15 modulo
// 24.
constexpr int32_t kChanges = 400;
constexpr int32_t kSyncFirstNote = 0x67626C;
constexpr int32_t kSyncOwnRange = 0x617270;

// One setting: its change number n on the editing thread, and whether the core kept the last.
struct SettingCase {
    // Also becomes the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // Runs on the test's thread while the audio thread renders.
    std::function<void(CQuorvel&, int32_t n)> change;
    // Runs after the audio thread has been joined, and must repeat the formula of `change` for the
    // same number.
    std::function<bool(CQuorvel&, int32_t last)> kept;
};

const SettingCase kCases[] = {
    {"FilterPostProcessModes",
     [](CQuorvel& core, int32_t n) {
         // The two indices get different values at each change, so a value stored under the wrong
         // index shows: 399 leaves 0 at index 0 and 1 at index -1.
         core.setFilterPostProcess(0, n % 3);
         core.setFilterPostProcess(-1, (n + 1) % 3);
     },
     [](CQuorvel& core, int32_t last) {
         return core.getFilterPostProcess(0) == last % 3 && core.getFilterPostProcess(-1) == (last + 1) % 3;
     }},
    {"VoiceLimitAndMonoPriority",
     [](CQuorvel& core, int32_t n) {
         core.getDispatcher()->setMonoFlag(0, n % 3);
         core.getDispatcher()->setMaxVoices(0, n % 2 ? 1 : 8);
     },
     [](CQuorvel& core, int32_t last) {
         return core.getDispatcher()->getMonoFlag(0) == last % 3 &&
                core.getDispatcher()->getMaxVoices(0) == (last % 2 ? 1 : 8);
     }},
    {"DrumSequencerKeySync",
     [](CQuorvel& core, int32_t n) {
         core.getDrumKitSequencer()->setSyncMode(n % 2 ? kSyncOwnRange : kSyncFirstNote);
     },
     [](CQuorvel& core, int32_t last) {
         return core.getDrumKitSequencer()->getSyncMode() == (last % 2 ? kSyncOwnRange : kSyncFirstNote);
     }},
    {"ArpeggiatorKeyRangeAndSyncTrigger",
     [](CQuorvel& core, int32_t n) {
         // The fields are written one by one, so a render may see values of two different changes.
         // The range stays valid even then: the lowest key is 0 to 23, the highest 104 to 127.
         ArpKeySetting& keys = core.getPresetHolder()->arpKeySettings[0];
         keys.syncTrigger = n % 2 ? kSyncOwnRange : kSyncFirstNote;
         keys.lowestKey = n % 24;
         keys.highestKey = 127 - n % 24;
     },
     [](CQuorvel& core, int32_t last) {
         const ArpKeySetting& keys = core.getPresetHolder()->arpKeySettings[0];
         return keys.syncTrigger == (last % 2 ? kSyncOwnRange : kSyncFirstNote) && keys.lowestKey == last % 24 &&
                keys.highestKey == 127 - last % 24;
     }},
    {"MasterGain",
     [](CQuorvel& core, int32_t n) { core.setMasterGain(n % 2 ? "+3dB" : "-6dB"); },
     [](CQuorvel& core, int32_t last) {
         // Compared with unity gain only, so the check doesn't depend on the exact decibel
         // conversion: +3 dB lies above 1, -6 dB below.
         return (core.getMasterGain() > 1.0f) == (last % 2 == 1);
     }},
    {"DrumKitStopsOnKeyRelease",
     [](CQuorvel& core, int32_t n) { core.setDrumKitMidiOffStops(n % 2 == 1); },
     [](CQuorvel& core, int32_t last) {
         return bool(core.getPresetHolder()->drumKitMidiOffMode) == (last % 2 == 1);
     }},
    {"ReferenceTuning",
     [](CQuorvel&, int32_t n) { CQuorvel::setTuning(n % 2 ? 442.0f : 440.0f); },
     [](CQuorvel&, int32_t last) { return CQuorvel::getReferenceTuning() == (last % 2 ? 442.0f : 440.0f); }},
    {"ShownProcessorLoadTheRenderWrites",
     [](CQuorvel& core, int32_t) {
         // Here the render is the writer and the change number goes unused. A NaN fails both
         // comparisons, so it is reported too.
         const float load = core.getDisplayedCpuLoad();
         EXPECT_TRUE(load >= 0.0f && load < 1e6f) << load;
     },
     [](CQuorvel& core, int32_t) { return core.getDisplayedCpuLoad() >= 0.0f; }},
};

class SharedSettingsBesideTheRender : public ::testing::TestWithParam<SettingCase> {};

TEST_P(SharedSettingsBesideTheRender, EachChangeIsReadWholeAndTheLastIsKept)
{
    const SettingCase& setting = GetParam();
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setSampleRate(44100.0);
    core.setBlockSize(256);
    // The arpeggiator and the drum event are set up before the audio thread starts, so only the
    // setting under test changes beside the render.
    core.switchArpeggiator(0, 0, true);
    core.getDrumKitSequencer()->addEvent(0.0, 0, 0.8f);
    Ostra::MidiList chord = enginetest::spreadChord(6);
    Ostra::MidiList off = enginetest::keysOff(chord);
    enginetest::TrafficBlocks blocks(128);

    std::atomic<bool> done{false};
    std::atomic<int64_t> notFinite{0};
    std::thread audio([&] {
        for (int32_t block = 0; !done.load(); ++block) {
            // In each cycle of eight blocks the chord starts before block 0 and is released before
            // block 5: five blocks render with it held, three after its release.
            if (block % 8 == 0)
                core.processMidi(chord);
            else if (block % 8 == 5)
                core.processMidi(off);
            notFinite += blocks.render(core);
        }
    });
    for (int32_t n = 0; n < kChanges; ++n) {
        setting.change(core, n);
        std::this_thread::yield();
    }
    // The audio loop ends only on this flag, so it must be set before the join.
    done = true;
    audio.join();
    EXPECT_EQ(notFinite.load(), 0);
    EXPECT_TRUE(setting.kept(core, kChanges - 1)) << setting.name;
    // The tuning is static and outlives this engine; the ReferenceTuning case ends at 442, which
    // later tests would otherwise inherit.
    CQuorvel::setTuning(440.0f);
}

// The generator replaces the numeric suffix, so a failure reads as ".../MasterGain" rather than
// ".../4".
INSTANTIATE_TEST_SUITE_P(Settings, SharedSettingsBesideTheRender, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SettingCase>& info) { return info.param.name; });

}  // namespace
