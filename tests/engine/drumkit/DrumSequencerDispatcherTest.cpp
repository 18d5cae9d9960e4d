// The drum sequencer inside the engine: a trigger key through the drum kit's arpeggiator route
// starts the pattern, and each hit is a drum voice whose sample sounds from the hit's frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "CoreProcessTestSupport.h"
#include "framework/MidiRecord.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/engine/voices/CVoicePool.h"
#include "source/presets/CorePresetModules.h"
#include "support/engine/DrumKitSamples.h"

namespace {

using enginetest::midi;

constexpr int32_t kHostBlock = 512;
constexpr int32_t kKeyFrame = 100;

// A core whose only sound is drum slot 0 (a constant 0.5), played by the sequencer.
class DrumSequencerEngine {
public:
    DrumSequencerEngine()
    {
        CQuorvel& c = engine.core();
        enginetest::bypassMasterFilter(c);
        engine.oscillator(0).setActive(false);
        c.getDrumKitModule()->setSlotSample(0, enginetest::constantDrumSample(0.5f, 44100));
        c.setDrumKitRouteFlag(true);
        host.process(c, kHostBlock);
    }

    CDrumKitSequencer& sequencer() { return *engine.core().getDrumKitSequencer(); }

    // The key goes down kKeyFrame frames into the next host block; the main left channel of
    // that block and the following ones, at the given host tempo after the first.
    std::vector<float> play(int32_t key, int32_t blocks, float laterTempo = 120.0f)
    {
        Ostra::MidiList list({midi(kKeyFrame, 0x90, uint8_t(key), 127)});
        engine.core().processMidi(list);
        std::vector<float> out;
        for (int32_t b = 0; b < blocks; ++b) {
            host.process(engine.core(), kHostBlock, b == 0 ? 120.0f : laterTempo);
            out.insert(out.end(), host.channel(0).begin(), host.channel(0).begin() + kHostBlock);
        }
        return out;
    }

    enginetest::EngineTestHarness engine;
    enginetest::HostBlocks host{kHostBlock};
};

// The first frame whose level passes the threshold; -1 when none does.
int64_t onset(const std::vector<float>& out, float threshold)
{
    for (size_t i = 0; i < out.size(); ++i)
        if (std::fabs(out[i]) > threshold)
            return int64_t(i);
    return -1;
}

TEST(DrumSequencerDispatcher, ATriggerKeyStartsThePatternAndAHitPlaysItsSlotFromItsFrame)
{
    DrumSequencerEngine rig;
    ASSERT_TRUE(rig.engine.dispatcher().isDrumKitArpRouted());
    rig.sequencer().addEvent(0.25, 0, 1.0f);
    // 0.25 beats at 120 BPM after the key.
    const int64_t hit = kKeyFrame + 5512;
    const std::vector<float> out = rig.play(36, 14);
    EXPECT_TRUE(rig.sequencer().isPlaying());
    // The voice's gain ramp starts from 0 on the hit's frame.
    EXPECT_EQ(onset(out, 1e-6f), hit + 1);
    EXPECT_GT(out[size_t(hit + 1)], 0.005f);
    float low = 1.0f;
    for (int64_t i = hit + 256; i < hit + 1024; ++i)
        low = std::min(low, out[size_t(i)]);
    EXPECT_GT(low, 0.1f) << "the slot's constant 0.5 at the kit's default level and pan";

    CVoicePool& pool = rig.engine.pool();
    int32_t drumVoices = 0;
    for (int32_t i = 0; i < pool.getActiveCount(); ++i) {
        const voice_t* voice = pool.getActiveVoice(i);
        if (voice->drumVoice) {
            ++drumVoices;
            EXPECT_EQ(voice->sourceTag, 3000);
            EXPECT_EQ(voice->drumSlot, 0);
        }
    }
    EXPECT_EQ(drumVoices, 1);
}

TEST(DrumSequencerDispatcher, AKeyOutsideTheDrumRangeOrAnUnroutedKitLeavesThePatternSilent)
{
    {
        DrumSequencerEngine rig;
        rig.engine.core().setDrumKitKeyHigh(47);
        rig.sequencer().addEvent(0.25, 0, 1.0f);
        EXPECT_EQ(onset(rig.play(60, 14), 1e-6f), -1);
        EXPECT_FALSE(rig.sequencer().isPlaying());
    }
    {
        DrumSequencerEngine rig;
        rig.engine.core().setDrumKitRouteFlag(false);
        rig.sequencer().addEvent(0.25, 0, 1.0f);
        // Key 37 plays its own slot 1, which is empty.
        EXPECT_EQ(onset(rig.play(37, 14), 1e-6f), -1);
    }
}

TEST(DrumSequencerDispatcher, AHostTempoOfZeroOrNaNKeepsTheStepTiming)
{
    const float tempos[] = {120.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), -60.0f};
    for (float tempo : tempos) {
        SCOPED_TRACE(tempo);
        DrumSequencerEngine rig;
        rig.sequencer().addEvent(0.75, 0, 1.0f);
        const std::vector<float> out = rig.play(36, 34, tempo);
        EXPECT_EQ(onset(out, 1e-6f), kKeyFrame + 16537 + 1) << "0.75 beats at 120 BPM, then the ramp's first step";
        EXPECT_EQ(rig.sequencer().getTempo(), 120.0f);
    }
}

// The pattern starts at the first key of all ("gbl") or at the first key of the drum range
// ("arp"): key 60 lies outside it and goes down two host blocks before key 36.
TEST(DrumSequencerDispatcher, TheSyncModeDecidesWhichKeyStartsThePattern)
{
    struct Case {
        const char* name;
        int32_t mode;
        int64_t start;  // frame at which the drum position reads 0
    };
    const Case cases[] = {{"gbl", CDrumKitSequencer::kSyncGlobal, kKeyFrame},
                          {"arp", CDrumKitSequencer::kSyncOwnRange, 2 * kHostBlock + kKeyFrame}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrumSequencerEngine rig;
        CQuorvel& core = rig.engine.core();
        core.setDrumKitKeyHigh(47);
        rig.engine.dispatcher().setDrumSequencerSyncMode(c.mode);
        CorePresetModules modules(&core);
        EXPECT_EQ(modules.getDrumSyncTrigger(), c.mode) << "what a preset load hands the arpeggiators";
        rig.sequencer().addEvent(0.25, 0, 1.0f);
        std::vector<float> out;
        for (int32_t b = 0; b < 16; ++b) {
            if (b == 0 || b == 2) {
                Ostra::MidiList list({midi(kKeyFrame, 0x90, uint8_t(b == 0 ? 60 : 36), 127)});
                core.processMidi(list);
            }
            rig.host.process(core, kHostBlock);
            out.insert(out.end(), rig.host.channel(0).begin(), rig.host.channel(0).begin() + kHostBlock);
        }
        EXPECT_EQ(onset(out, 1e-6f), c.start + 5512 + 1);
    }
}

TEST(DrumSequencerDispatcher, HostParametersShuffleAndResetReachTheSequencer)
{
    DrumSequencerEngine rig;
    CQuorvel& core = rig.engine.core();
    CModuleDispatcher& dispatcher = rig.engine.dispatcher();
    core.getPresetHolder()->drumSeqParams[CDrumKitSequencer::kLength] = 3.0f / 15.0f;
    dispatcher.setDrumSequencerParam(CDrumKitSequencer::kLength);
    EXPECT_EQ(rig.sequencer().getPatternLength(), 4);
    core.getPresetHolder()->drumSeqParams[CDrumKitSequencer::kSpeed] = 1.0f;
    dispatcher.setDrumSequencerParam(CDrumKitSequencer::kSpeed);
    EXPECT_EQ(rig.sequencer().getStepLength(), 7);

    dispatcher.setShuffle(0.5f);
    EXPECT_EQ(rig.sequencer().getShuffle(), 0.5f);

    dispatcher.setDrumSequencerSyncMode(CDrumKitSequencer::kSyncOwnRange);
    EXPECT_EQ(rig.sequencer().getSyncMode(), CDrumKitSequencer::kSyncOwnRange);
    core.setDrumKitKeyLow(24);
    EXPECT_EQ(rig.sequencer().getKeyLow(), 24);

    rig.play(36, 1);
    EXPECT_TRUE(rig.sequencer().isPlaying());
    Ostra::MidiList off({midi(0, 0x80, 36, 0)});
    core.processMidi(off);
    rig.host.process(core, 64);
    EXPECT_FALSE(rig.sequencer().isPlaying()) << "the note-off lets go of the trigger key";

    rig.sequencer().onKeyDown(40, 1.0f);
    dispatcher.reset();
    EXPECT_FALSE(rig.sequencer().isPlaying());
}

}  // namespace
