#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CORE/VectorOps.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/voices/voice_t.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/engine/wavetable/CSamplePool.h"
#include "source/files/WavWriter.h"
#include "support/TestSupport.h"
#include "support/engine/DrumKitSamples.h"
#include "support/engine/EngineTestHarness.h"
#include "CoreProcessTestSupport.h"
#include "support/editor/RecordingEditorLayer.h"

namespace {

using enginetest::constantDrumSample;
using enginetest::sineDrumSample;

constexpr int32_t kPan = 2;
constexpr int32_t kDelay = 4;
constexpr int32_t kGain = 9;

// A kit set up as the dispatcher does it, with its own parameter values and sequencer.
class DrumKitFixture : public ::testing::Test {
protected:
    DrumKitFixture()
    {
        kit.setSequencer(&sequencer);
        kit.setParamValues(values);
        kit.setSlotMeters(meters);
        kit.setSampleRate(44100.0f);
        kit.setMaxBlockSize(256);
        kit.setVoicesPerSlot(4);
        for (int32_t s = 0; s < CDrumKitModule::kNumSlots; ++s)
            for (int32_t p = 0; p < CDrumKitModule::kNumSlotParams; ++p)
                values[s * CDrumKitModule::kNumSlotParams + p] =
                    CDrumKitModule::descriptorTable()[p].toNormalized(CDrumKitModule::descriptorTable()[p].defaultValue);
        kit.applyAllParameters();
    }

    void fillSlot(int32_t slot, float level, int32_t frames) { kit.setSlotSample(slot, constantDrumSample(level, frames)); }

    // Peak of the first block of a voice started on the note, or -1 when no voice starts.
    float playNote(int32_t key)
    {
        if (!kit.slotHasSample(key))
            return -1.0f;
        voice_t voice{};
        voice.key = key;
        kit.triggerVoice(&voice, 1.0f, 0.0f, 0.0f, 1.0f, 0);
        std::vector<float> left(256), right(256);
        float* const pair[2] = {left.data(), right.data()};
        kit.renderVoice(&voice, pair, 256);
        lastSlot = voice.drumSlot;
        float peak = 0.0f;
        Core::vec_max_abs(left.data() + 128, 128, &peak);
        return peak;
    }

    CDrumKitModule kit;
    CDrumKitSequencer sequencer;
    float values[120] = {};
    float meters[24] = {};
    int32_t lastSlot = -1;
};

TEST_F(DrumKitFixture, FoldInFollowsHostValueAndBothModulationValues)
{
    struct Case {
        const char* name;
        int32_t param;
        float normalized;
        float slotScaled, slotAdded, allScaled, allAdded;
        float expected;
    };
    // A 0..1 row (spike) shows m itself.
    const Case cases[] = {
        {"pan at the middle is centred", kPan, 0.5f, 0, 0, 0, 0, 0.0f},
        {"scaled +1 reaches the top", 3, 0.25f, 1, 0, 0, 0, 1.0f},
        {"scaled -1 reaches the bottom", 3, 0.25f, -1, 0, 0, 0, 0.0f},
        {"scaled +0.5 goes half way up", 3, 0.25f, 0.5f, 0, 0, 0, 0.625f},
        {"added +0.3 on 0.9 clamps", 3, 0.9f, 0, 0.3f, 0, 0, 1.0f},
        {"slot and ALL add before the clamp", 3, 0.0f, 0.8f, 0, 0.8f, 0, 1.0f},
        {"slot and ALL added values add", 3, 0.1f, 0, 0.2f, 0, 0.3f, 0.6f},
        {"gain 0 dB is unity", kGain, 0.5f, 0, 0, 0, 0, 1.0f},
        {"gain +24 dB", kGain, 1.0f, 0, 0, 0, 0, 15.8489f},
        {"gain -24 dB", kGain, 0.0f, 0, 0, 0, 0, 0.0630957f},
    };
    for (const Case& c : cases) {
        values[3 * 10 + c.param] = c.normalized;
        kit.setModulation(3, c.param, c.slotScaled, c.slotAdded);
        kit.setModulation(CDrumKitModule::kAllGroup, c.param, c.allScaled, c.allAdded);
        EXPECT_NEAR(kit.computeParameter(3, c.param), c.expected, 1e-4f) << c.name;
        kit.setModulation(3, c.param, 0, 0);
        kit.setModulation(CDrumKitModule::kAllGroup, c.param, 0, 0);
    }
}

TEST_F(DrumKitFixture, NegativeDelayGoesToTheSequencerAndPositiveStaysWithThePlayer)
{
    struct Case {
        float ms;
        float sequencerMs;
    };
    for (const Case& c : {Case{-300.0f, -300.0f}, Case{250.0f, 0.0f}}) {
        values[5 * 10 + kDelay] = (c.ms + 1000.0f) / 2000.0f;
        kit.applyModulatedParameter(5, kDelay);
        EXPECT_NEAR(sequencer.getSlotNegativeDelay(5), c.sequencerMs, 1e-3f) << c.ms;
        EXPECT_NEAR(kit.computeParameter(5, kDelay), c.ms, 1e-3f);
    }
}

TEST_F(DrumKitFixture, AllTargetMovesEverySlot)
{
    kit.setModulation(CDrumKitModule::kAllGroup, 3, 1.0f, 0.0f);
    for (int32_t s = 0; s < CDrumKitModule::kNumSlots; ++s)
        EXPECT_FLOAT_EQ(kit.computeParameter(s, 3), 1.0f) << s;
}

TEST_F(DrumKitFixture, NotesPlayTheirSlotInEveryOctaveAndEmptySlotsStartNothing)
{
    fillSlot(0, 0.5f, 4000);
    fillSlot(1, 0.25f, 4000);
    for (int32_t key : {36, 48, 60}) {
        const float peak = playNote(key);
        EXPECT_EQ(lastSlot, 0) << key;
        EXPECT_GT(peak, 0.1f) << key;
    }
    const float bass = playNote(60);
    const float rim = playNote(61);
    EXPECT_EQ(lastSlot, 1);
    EXPECT_GT(rim, 0.05f);
    EXPECT_NEAR(rim / bass, 0.5f, 0.05f);
    EXPECT_EQ(playNote(62), -1.0f);
}

TEST_F(DrumKitFixture, MeterPairsGrowByEachBlocksPeaks)
{
    fillSlot(1, 0.25f, 4000);
    voice_t voice{};
    voice.key = 61;
    kit.triggerVoice(&voice, 1.0f, 0.0f, 0.0f, 1.0f, 0);
    std::vector<float> left(128), right(128);
    float* const pair[2] = {left.data(), right.data()};
    float expectedLeft = 0.0f;
    for (int block = 0; block < 3; ++block) {
        kit.renderVoice(&voice, pair, 128);
        float peak = 0.0f;
        Core::vec_max_abs(left.data(), 128, &peak);
        expectedLeft += peak;
    }
    EXPECT_GT(expectedLeft, 0.0f);
    EXPECT_FLOAT_EQ(meters[2], expectedLeft);
    EXPECT_GT(meters[3], 0.0f);
    EXPECT_EQ(meters[0], 0.0f);
}

TEST(CDrumKitModule, SamplePositionTextsFollowTheSlotsFrameCount)
{
    enginetest::EngineTestHarness engine;
    CDrumKitModule* kit = engine.core().getDrumKitModule();
    ASSERT_NE(kit, nullptr);
    EXPECT_STREQ(kit->getName(), "DRUM");
    kit->setSlotSample(0, constantDrumSample(0.1f, 44100));

    auto* start0 = dynamic_cast<CQuorvelParam*>(engine.core().getModuleParameter(4, 0, 7));
    auto* start1 = dynamic_cast<CQuorvelParam*>(engine.core().getModuleParameter(4, 1, 7));
    ASSERT_NE(start0, nullptr);
    ASSERT_NE(start1, nullptr);
    char text[kParamTextCapacity];
    formatDrumSamplePosition(text, start0, 0.5f, 0);
    EXPECT_STREQ(text, "22050");
    EXPECT_FLOAT_EQ(parseDrumSamplePosition("22050", start0, nullptr), 0.5f);
    formatDrumSamplePosition(text, start1, 0.5f, 0);
    EXPECT_STREQ(text, "0");
    EXPECT_EQ(parseDrumSamplePosition("22050", start1, nullptr), 0.0f);
    EXPECT_EQ(parseDrumSamplePosition("junk", start1, nullptr), 0.0f);
    kit->clearSlot(0);
    formatDrumSamplePosition(text, start0, 0.5f, 0);
    EXPECT_STREQ(text, "0");
}

TEST_F(DrumKitFixture, SwapMovesTheSampleAndMarksBothSlotsUserSamples)
{
    fillSlot(0, 0.5f, 4000);
    kit.swapSlots(0, 4);
    EXPECT_FALSE(kit.slotHasSample(0));
    EXPECT_TRUE(kit.slotHasSample(4));
    EXPECT_TRUE(kit.getSlot(0).userSample);
    EXPECT_TRUE(kit.getSlot(4).userSample);
    EXPECT_EQ(playNote(60), -1.0f);
    EXPECT_GT(playNote(64), 0.1f);
}

TEST_F(DrumKitFixture, CopyIsIndependentAndACopyOntoItselfKeepsTheSample)
{
    fillSlot(2, 0.5f, 4000);
    kit.copySlot(2, 7);
    EXPECT_NE(kit.getSlot(7).left, kit.getSlot(2).left);
    EXPECT_TRUE(kit.getSlot(7).userSample);
    EXPECT_FALSE(kit.getSlot(7).pooled);
    kit.clearSlot(2);
    EXPECT_FALSE(kit.slotHasSample(2));
    EXPECT_GT(playNote(67), 0.1f);

    kit.copySlot(7, 7);
    EXPECT_TRUE(kit.slotHasSample(7));
    EXPECT_GT(playNote(67), 0.1f);
}

}  // namespace

namespace {

// Each slot loads its own copy of a dropped file: emptying one slot releases its own copy,
// never another slot's copy of the same file, which may still play.
TEST(CDrumKitModule, ASlotReleasesItsOwnCopyOfAFileAnotherSlotAlsoHolds)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("drum-kit");
    const std::string wav = (folder / "snare.wav").string();
    std::vector<float> tone = testsupport::sine(441.0, 44100.0, 1500, 0.5f);
    float* channels[2] = {tone.data(), tone.data()};
    Core::writeWavStereo16(wav.c_str(), channels, 1500, 44100.0f, nullptr, 0);

    enginetest::EngineTestHarness engine;
    CDrumKitModule* kit = engine.core().getDrumKitModule();
    kit->loadDroppedFile(2, wav.c_str());
    kit->loadDroppedFile(3, wav.c_str());
    const float* kept = kit->getSlot(2).left;
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(kept, kit->getSlot(3).left);
    // Slot 3 again, then empty: both times it gives back the copy it held.
    kit->loadDroppedFile(3, wav.c_str());
    kit->clearSlot(3);
    ASSERT_EQ(kit->getSlot(2).left, kept);
    float peak = 0.0f;
    Core::vec_max_abs(kept, 1500, &peak);
    EXPECT_NEAR(peak, 0.5f, 0.01f) << "slot 2's frames are still its own";
    kit->clearSlot(2);
    EXPECT_EQ(engine.core().getSamplePool()->getNumEntries(), 0);
    std::filesystem::remove_all(folder);
}

TEST(CDrumKitModule, DroppedWavPlaysFromThePoolAndIsReleasedWithTheSlot)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("drum-kit");
    const std::string wav = (folder / "kick.wav").string();
    std::vector<float> left = testsupport::sine(441.0, 44100.0, 2000, 0.5f);
    std::vector<float> right = left;
    float* channels[2] = {left.data(), right.data()};
    Core::writeWavStereo16(wav.c_str(), channels, 2000, 44100.0f, nullptr, 0);

    enginetest::EngineTestHarness engine;
    CDrumKitModule* kit = engine.core().getDrumKitModule();
    kit->loadDroppedFile(3, (folder / "missing.wav").string().c_str());
    EXPECT_FALSE(kit->slotHasSample(3));

    kit->loadDroppedFile(3, wav.c_str());
    ASSERT_TRUE(kit->slotHasSample(3));
    EXPECT_TRUE(kit->getSlot(3).pooled);
    EXPECT_TRUE(kit->getSlot(3).userSample);
    EXPECT_EQ(kit->getSlot(3).location, wav);
    EXPECT_EQ(kit->getSlotLength(3), 2000);

    voice_t voice{};
    voice.key = 63;
    kit->triggerVoice(&voice, 1.0f, 0.0f, 0.0f, 1.0f, 0);
    std::vector<float> outLeft(64), outRight(64);
    float* const pair[2] = {outLeft.data(), outRight.data()};
    kit->renderVoice(&voice, pair, 64);
    float peak = 0.0f;
    Core::vec_max_abs(outLeft.data(), 64, &peak);
    EXPECT_GT(peak, 0.2f);

    kit->clearSlot(3);
    EXPECT_FALSE(kit->slotHasSample(3));
    EXPECT_EQ(engine.core().getSamplePool()->loadSample(wav.c_str(), "probe", false, -1, -1)->owners,
              (std::vector<std::string>{"probe"}));
    std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

// Through the dispatcher's own voice start and render: the output pair carries the slot's level.
TEST(CDrumKitModule, DispatcherDrumVoicesPlayTheNotesSlot)
{
    struct Case {
        int32_t key;
        float expected;  // the constant level of the slot the key plays; 0 for an empty slot
    };
    float peaks[128] = {};
    for (const Case& c : {Case{36, 0.5f}, Case{48, 0.5f}, Case{60, 0.5f}, Case{61, 0.25f}, Case{62, 0.0f}}) {
        enginetest::EngineTestHarness engine;
        CQuorvel& core = engine.core();
        CDrumKitModule* kit = core.getDrumKitModule();
        kit->setSlotSample(0, constantDrumSample(0.5f, 44100));
        kit->setSlotSample(1, constantDrumSample(0.25f, 44100));
        enginetest::HostBlocks blocks(512);
        blocks.process(core, 512);
        voice_t* voice = engine.dispatcher().startDrumVoice(c.key, 1.0f, 0, 0.0f, 0.0f, 1.0f, 0, 0);
        EXPECT_EQ(voice != nullptr, c.expected > 0.0f) << c.key;
        float peak = 0.0f;
        for (int b = 0; b < 4; ++b) {
            blocks.process(core, 512);
            float p = 0.0f;
            Core::vec_max_abs(blocks.channel(0).data(), 512, &p);
            peak = std::max(peak, p);
        }
        if (c.expected == 0.0f) {
            EXPECT_LT(peak, 1e-4f) << c.key;
        } else {
            EXPECT_GT(peak, 0.2f * c.expected) << c.key;
        }
        if (voice) {
            EXPECT_EQ(voice->drumSlot, c.key % 12);
        }
        peaks[c.key] = peak;
    }
    // Slot 1 holds half the level of slot 0; the octaves of C all play slot 0 alike.
    EXPECT_NEAR(peaks[61] / peaks[60], 0.5f, 0.05f);
    EXPECT_NEAR(peaks[36], peaks[60], 1e-4f);
    EXPECT_NEAR(peaks[48], peaks[60], 1e-4f);
}

}  // namespace

namespace {

// Sine samples of whole 40-frame cycles: the output's DC stage would bend a constant level.
constexpr int32_t kCycle = enginetest::kDrumSineCycle;

float peakOf(const std::vector<float>& channel, int32_t from, int32_t to)
{
    float peak = 0.0f;
    Core::vec_max_abs(channel.data() + from, to - from, &peak);
    return peak;
}

// The whole engine with its drum kit; host blocks of 512 frames at 44.1 kHz, oscillators off so
// that MIDI notes sound only through the kit.
class DrumEngine {
public:
    static constexpr int32_t kBlock = 512;

    DrumEngine()
    {
        for (int32_t g = 0; g < 8; ++g)
            engine.oscillator(g).setActive(false);
        block();  // the master volume's first ramp
    }

    CQuorvel& core() { return engine.core(); }
    CDrumKitModule& kit() { return *engine.core().getDrumKitModule(); }
    CModuleDispatcher& dispatcher() { return engine.dispatcher(); }

    // One host block; the main left channel.
    const std::vector<float>& block(Ostra::MidiList events = {})
    {
        if (!events.empty())
            engine.core().processMidi(events);
        blocks.process(engine.core(), kBlock);
        return blocks.channel(0);
    }

    // Routes a constant full-scale source to the target in mode 0 (scaled) or 1 (added).
    void route(const char* target, int32_t mode, float strength)
    {
        CModHandler& m = engine.matrix();
        mod_source_t* source = m.findSourceByName("TEST_CONSTANT_SOURCE");
        if (!source) {
            source = createModSource(nullptr, "TEST_CONSTANT_SOURCE", "Test Constant", &one_, nullptr, 0, 0, nullptr);
            m.registerSource(source, "TEST");
        }
        const int32_t slot = m.getNumSlots();
        mod_target_t* t = m.findTargetByName(target);
        ASSERT_NE(t, nullptr) << target;
        m.addRoute(source, t, 0);
        m.setSlotMode(slot, mode);
        m.setSlotStrength(slot, strength);
    }

    // Peak of the main left channel while a voice of the slot plays (its second block); a
    // sample of at most 3072 frames has played out when it returns.
    float slotLevel(int32_t slot)
    {
        dispatcher().startDrumVoice(slot, 1.0f, 0, 0.0f, 0.0f, 1.0f, 0, -1);
        block();
        const float peak = peakOf(block(), 0, kBlock);
        for (int32_t b = 0; b < 4; ++b)
            block();
        return peak;
    }

    float one_ = 1.0f;  // outlives the matrix, which zeroes its sources when it goes
    enginetest::EngineTestHarness engine;
    enginetest::HostBlocks blocks{kBlock};
};

TEST(CDrumKitModuleTargets, TenTargetsPerSlotAndTenActingOnAllSlots)
{
    enginetest::EngineTestHarness engine;
    CModHandler& m = engine.matrix();
    int32_t count = 0;
    for (int32_t i = 0; i < m.getNumTargets(); ++i)
        if (std::string(m.getTargetEntry(i)->record->name).rfind("DK_MMX_", 0) == 0)
            ++count;
    EXPECT_EQ(count, 130);

    struct Row {
        const char* name;
        const char* displayName;
        const char* group;
        int32_t moduleIndex, parameterId, order;
    };
    const Row rows[] = {
        {"DK_MMX_DRUM_Bassdrum_transpose", "DRM BD Pitch", "Drums|Bassdrum", 0, 0, 4},
        {"DK_MMX_DRUM_Bassdrum_volume", "DRM BD Volume", "Drums|Bassdrum", 0, 1, 0},
        {"DK_MMX_DRUM_Claps_pan", "DRM CLP Pan", "Drums|Claps", 3, 2, 3},
        {"DK_MMX_DRUM_Closed HH 1_delay", "DRM CLHH1 Delay", "Drums|Closed HH 1", 6, 4, 5},
        {"DK_MMX_DRUM_Crash_gain", "DRM CRSH Gain", "Drums|Crash", 11, 9, 2},
        {"DK_MMX_DRUM_ALL_transpose", "DRM ALL Pitch", "Drums|ALL", 12, 0, 4},
        {"DK_MMX_DRUM_ALL_end", "DRM ALL Smp End", "Drums|ALL", 12, 8, 9},
    };
    CDrumKitModule* kit = engine.core().getDrumKitModule();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        mod_target_t* target = m.findTargetByName(row.name);
        ASSERT_NE(target, nullptr);
        EXPECT_STREQ(target->displayName, row.displayName);
        EXPECT_EQ(m.findTargetEntry(target)->groupName, row.group);
        EXPECT_EQ(target->moduleKind(), 4);
        EXPECT_EQ(target->moduleIndex(), row.moduleIndex);
        EXPECT_EQ(target->parameterId(), row.parameterId);
        EXPECT_EQ(target->orderNumber, row.order);
        EXPECT_EQ(target->perVoice, 0);
        EXPECT_EQ(target->owner, kit);
        EXPECT_NE(target->offsets, nullptr);
    }
    // The slot groups also hold the dispatcher's send and route-gain targets.
    for (const char* group : {"Drums|Bassdrum", "Drums|Open HH", "Drums|ALL"}) {
        int32_t members = 0;
        for (const ModGroup& g : m.getAllTargetGroups())
            if (g.name == group)
                for (int32_t i : g.members)
                    members += std::string(m.getTargetEntry(i)->record->name).rfind("DK_MMX_", 0) == 0;
        EXPECT_EQ(members, 10) << group;
    }
}

// A route through the matrix changes what the kit's voices play: the scaled value moves the
// volume towards its end, the added value shifts it, a slot target leaves the other slots and
// an "ALL" target moves them all.
TEST(CDrumKitModuleTargets, RoutedModulationChangesTheRenderedVoices)
{
    struct Row {
        const char* name;
        const char* target;
        int32_t mode;
        float strength;
        float bassdrum, perc;  // level ratios of slots 0 and 5 against the unmodulated kit
    };
    // Volume sits at 1 (n = 1): scaled -0.5 halves it; added -0.25 gives 0.75. Gain sits at
    // 0 dB (n = 0.5): added +0.125 gives m = 0.625, +6 dB.
    const Row rows[] = {
        {"slot volume, scaled", "DK_MMX_DRUM_Bassdrum_volume", 0, -0.5f, 0.5f, 1.0f},
        {"ALL volume, scaled", "DK_MMX_DRUM_ALL_volume", 0, -0.5f, 0.5f, 0.5f},
        {"ALL volume, added", "DK_MMX_DRUM_ALL_volume", 1, -0.25f, 0.75f, 0.75f},
        {"slot gain, added", "DK_MMX_DRUM_Perc 1_gain", 1, 0.125f, 1.0f, 1.99526f},
    };
    auto levels = [](const Row* row, float* bassdrum, float* perc) {
        DrumEngine drums;
        // Each voice has played out before the next starts.
        drums.kit().setSlotSample(0, sineDrumSample(0.2f, 2048));
        drums.kit().setSlotSample(5, sineDrumSample(0.2f, 2048));
        if (row)
            drums.route(row->target, row->mode, row->strength);
        drums.block();
        *bassdrum = drums.slotLevel(0);
        *perc = drums.slotLevel(5);
    };
    float plainBassdrum = 0.0f, plainPerc = 0.0f;
    levels(nullptr, &plainBassdrum, &plainPerc);
    ASSERT_GT(plainBassdrum, 0.02f);
    ASSERT_GT(plainPerc, 0.02f);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        float bassdrum = 0.0f, perc = 0.0f;
        levels(&row, &bassdrum, &perc);
        // The slot's default response shape gives 511/512 of the full source value.
        EXPECT_NEAR(bassdrum / plainBassdrum, row.bassdrum, 0.01f);
        EXPECT_NEAR(perc / plainPerc, row.perc, 0.01f);
    }
}

// The negative part of a modulated delay reaches the sequencer, the positive part the player.
TEST(CDrumKitModuleTargets, ARoutedDelayIsSplitBetweenSequencerAndPlayer)
{
    DrumEngine drums;
    // Delay sits at 0 ms (n = 0.5); added -0.15 gives -300 ms.
    drums.route("DK_MMX_DRUM_Snare 1_delay", 1, -0.15f);
    drums.block();
    EXPECT_NEAR(drums.dispatcher().getDrumKitSequencer()->getSlotNegativeDelay(2), -300.0f, 0.5f);
    EXPECT_EQ(drums.dispatcher().getDrumKitSequencer()->getSlotNegativeDelay(3), 0.0f);
    EXPECT_EQ(drums.kit().computeParameter(3, 4), 0.0f);
}

TEST(CDrumKitModuleReset, EmptiesUnlockedSlotsAndRestoresEveryParameter)
{
    DrumEngine drums;
    CDrumKitModule& kit = drums.kit();
    kit.setSlotSample(0, sineDrumSample(0.2f, 44100));
    kit.setSlotSample(1, sineDrumSample(0.2f, 2048));
    drums.engine.presets().setDrumKitState(1 << 1);
    const float full = drums.slotLevel(1);
    ASSERT_GT(full, 0.02f);
    auto* volume = drums.core().getModuleParam(4, 1, 1);
    ASSERT_NE(volume, nullptr);
    volume->setNormalized(0.25, 0);
    drums.block();  // the host value reaches the kit with the block
    EXPECT_NEAR(drums.slotLevel(1) / full, 0.25f, 0.01f);

    // A long bass drum is playing when the reset arrives: it stops with its slot.
    drums.dispatcher().startDrumVoice(60, 1.0f, 0, 0.0f, 0.0f, 1.0f, 0, -1);
    ASSERT_GT(peakOf(drums.block(), 0, DrumEngine::kBlock), 0.02f);
    const int32_t updates = testsupport::editorCalls(*drums.core().getQuorvelEditor()).count("updateAllParameters");
    kit.resetToDefaults();
    EXPECT_EQ(testsupport::editorCalls(*drums.core().getQuorvelEditor()).count("updateAllParameters"), updates + 1);
    drums.block();
    EXPECT_LT(peakOf(drums.block(), 0, DrumEngine::kBlock), 1e-4f);

    EXPECT_FALSE(kit.slotHasSample(0));
    EXPECT_TRUE(kit.slotHasSample(1));
    EXPECT_FLOAT_EQ(drums.engine.presets().drumKitParams[1][1], 1.0f);
    EXPECT_NEAR(drums.slotLevel(1) / full, 1.0f, 0.01f);
}

// With the drum-kit MIDI-off mode on, a note-off fades the drum voice from its own frame;
// with it off the sample plays on.
TEST(CDrumKitModuleVoices, MidiOffReleasesTheDrumVoiceAtItsFrame)
{
    constexpr int32_t kOff = 40;
    for (const bool stops : {true, false}) {
        SCOPED_TRACE(stops ? "mode on" : "mode off");
        DrumEngine drums;
        drums.kit().setSlotSample(0, sineDrumSample(0.2f, 44100));
        drums.dispatcher().setDrumKitMidiOffStops(stops);
        drums.block({enginetest::midi(0, 0x90, 60, 127)});
        const float playing = peakOf(drums.block(), 0, DrumEngine::kBlock);
        ASSERT_GT(playing, 0.02f);
        const std::vector<float>& out = drums.block({enginetest::midi(kOff, 0x80, 60, 0)});
        // Before the note-off frame the voice plays at full level.
        EXPECT_NEAR(peakOf(out, 0, kOff), playing, 0.05f * playing);
        if (stops) {
            // The end fade lasts at most 440 frames.
            EXPECT_LT(peakOf(out, kOff + 440, DrumEngine::kBlock), 1e-3f * playing);
            EXPECT_LT(peakOf(out, kOff + kCycle, kOff + 2 * kCycle), 0.99f * playing);
        } else {
            EXPECT_NEAR(peakOf(out, kOff + 440, DrumEngine::kBlock), playing, 0.05f * playing);
        }
    }
}

// A drum-sequencer step with the retrigger flag, or one after a step that marked its voice (a
// choke group), cuts the slot's sounding voice at the step's frame although the slot is
// polyphonic, and the slot stays polyphonic; otherwise the two voices add up.
TEST(CDrumKitModuleVoices, RetriggerStepCutsThePreviousVoiceOfAPolyphonicSlot)
{
    // The second voice starts 2 x 512 + 96 frames after the first, a whole number of cycles:
    // the two voices play in phase.
    constexpr int32_t kStep = 96;
    struct Row {
        const char* name;
        int32_t firstChokeGroup;
        bool restart;
        float ratio;  // level after the second step against one voice
    };
    const Row rows[] = {
        {"retrigger", 0, true, 1.0f},
        {"after a marked voice", 1, false, 1.0f},
        {"no retrigger", 0, false, 2.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DrumEngine drums;
        CDrumKitModule& kit = drums.kit();
        kit.setSlotSample(2, sineDrumSample(0.1f, 44100));
        ASSERT_EQ(kit.getSlotVoiceMode(2), 1);
        drums.dispatcher().onDrumStep(2, 1.0f, 0.0f, 0.0f, 1.0f, 0, false, row.firstChokeGroup, 0.0f);
        EXPECT_EQ(kit.getVoiceState(2, kit.getCurrentVoice(2)), row.firstChokeGroup != 0 ? 1 : 0);
        drums.block();
        const float one = peakOf(drums.block(), 0, DrumEngine::kBlock);
        ASSERT_GT(one, 0.01f);
        drums.dispatcher().onDrumStep(2, 1.0f, 0.0f, 0.0f, 1.0f, kStep, row.restart, 0, 0.0f);
        const std::vector<float>& out = drums.block();
        EXPECT_NEAR(peakOf(out, 0, kStep), one, 0.05f * one);
        EXPECT_EQ(kit.getSlotVoiceMode(2), 1);
        // After the fade of a cut the level is one voice again.
        EXPECT_NEAR(peakOf(drums.block(), 0, DrumEngine::kBlock) / one, row.ratio, 0.1f);
        EXPECT_EQ(kit.getVoiceState(2, kit.getCurrentVoice(2)), row.restart ? 1 : 0);
    }
}

// The kit's voices are first written when they start. Through the dispatcher (sequencer steps
// with marks and retriggers on a slot's voice 0 that never played, monophonic slots, notes and
// their note-offs) a kit renders the same bits as one whose every voice was written first:
// started on every slot, then stopped by a sample load.
TEST(CDrumKitModuleVoices, AKitPlaysTheSameWhetherItsVoicesWereFirstWrittenByTheirStartOrUpFront)
{
    std::vector<float> outs[2];
    for (const bool upFront : {false, true}) {
        SCOPED_TRACE(upFront ? "written up front" : "written by their start");
        DrumEngine drums;
        CDrumKitModule& kit = drums.kit();
        auto loadAll = [&kit] {
            for (int32_t s = 0; s < CDrumKitModule::kNumSlots; ++s)
                kit.setSlotSample(s, sineDrumSample(0.04f + 0.01f * float(s), 3000 + 700 * s));
        };
        loadAll();
        if (upFront) {
            libFX::CMultiSlotSamplePlayer& player = kit.getSamplePlayer();
            for (int32_t s = 0; s < CDrumKitModule::kNumSlots; ++s)
                for (int32_t v = 0; v < player.getVoicesPerSlot(); ++v)
                    player.startVoice(s, 0.5f, 0.0f, 0.0f, 1.0f, v % 64);
            loadAll();
        }
        kit.setSlotVoiceMode(7, 0);
        std::vector<float>& out = outs[upFront ? 1 : 0];
        auto keep = [&out](const std::vector<float>& block) { out.insert(out.end(), block.begin(), block.end()); };
        CModuleDispatcher& d = drums.dispatcher();
        d.onDrumStep(2, 1.0f, 0.0f, 0.0f, 1.0f, 0, false, 1, 0.0f);
        d.onDrumStep(4, 0.8f, 0.0f, 0.0f, 1.0f, 100, true, 0, 0.0f);
        d.onDrumStep(7, 0.9f, 0.0f, 0.0f, 1.0f, 30, false, 0, 0.0f);
        keep(drums.block());
        d.onDrumStep(2, 1.0f, 0.0f, 0.0f, 1.0f, 96, false, 0, 0.0f);
        d.onDrumStep(7, 0.6f, 0.0f, 0.0f, 1.0f, 200, false, 0, 0.0f);
        keep(drums.block({enginetest::midi(0, 0x90, 60, 127), enginetest::midi(10, 0x90, 69, 90)}));
        for (int i = 0; i < 3; ++i)
            keep(drums.block());
        keep(drums.block({enginetest::midi(40, 0x80, 60, 0), enginetest::midi(50, 0x90, 71, 100)}));
        for (int i = 0; i < 12; ++i)
            keep(drums.block());
    }
    ASSERT_EQ(outs[0].size(), outs[1].size());
    EXPECT_EQ(0, std::memcmp(outs[0].data(), outs[1].data(), outs[0].size() * sizeof(float)));
    EXPECT_GT(peakOf(outs[0], 0, int32_t(outs[0].size())), 0.01f) << "the kit sounds";
}

}  // namespace
