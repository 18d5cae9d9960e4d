#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "CORE/VectorOps.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/voices/voice_t.h"
#include "source/engine/wavetable/CSamplePool.h"
#include "source/files/WavWriter.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"
#include "CoreProcessTestSupport.h"

namespace {

// A constant sample the kit takes over.
DrumKitSlot constantSample(float level, int32_t frames)
{
    DrumKitSlot record;
    record.left = new float[size_t(frames)];
    record.right = new float[size_t(frames)];
    std::fill(record.left, record.left + frames, level);
    std::fill(record.right, record.right + frames, level);
    record.length = frames;
    record.sampleRate = 44100.0f;
    return record;
}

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

    void fillSlot(int32_t slot, float level, int32_t frames) { kit.setSlotSample(slot, constantSample(level, frames)); }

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
    kit->setSlotSample(0, constantSample(0.1f, 44100));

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
        kit->setSlotSample(0, constantSample(0.5f, 44100));
        kit->setSlotSample(1, constantSample(0.25f, 44100));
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
        if (c.expected == 0.0f)
            EXPECT_LT(peak, 1e-4f) << c.key;
        else
            EXPECT_GT(peak, 0.2f * c.expected) << c.key;
        if (voice)
            EXPECT_EQ(voice->drumSlot, c.key % 12);
        peaks[c.key] = peak;
    }
    // Slot 1 holds half the level of slot 0; the octaves of C all play slot 0 alike.
    EXPECT_NEAR(peaks[61] / peaks[60], 0.5f, 0.05f);
    EXPECT_NEAR(peaks[36], peaks[60], 1e-4f);
    EXPECT_NEAR(peaks[48], peaks[60], 1e-4f);
}

}  // namespace
