#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CORE/VectorOps.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/voices/voice_t.h"
#include "support/engine/EngineTestHarness.h"

namespace {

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

    // A constant sample of the given level in a slot.
    void fillSlot(int32_t slot, float level, int32_t frames)
    {
        data[slot][0].assign(size_t(frames), level);
        data[slot][1].assign(size_t(frames), level);
        DrumKitSlot record;
        record.left = data[slot][0].data();
        record.right = data[slot][1].data();
        record.length = frames;
        record.sampleRate = 44100.0f;
        kit.setSlotSample(slot, record);
    }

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
    std::vector<float> data[12][2];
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
    std::vector<float> left(44100, 0.1f), right(44100, 0.1f);
    DrumKitSlot record;
    record.left = left.data();
    record.right = right.data();
    record.length = 44100;
    record.sampleRate = 44100.0f;
    kit->setSlotSample(0, record);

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
    kit->setSlotSample(0, DrumKitSlot{});
}

}  // namespace
