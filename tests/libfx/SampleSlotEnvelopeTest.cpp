#include "libFX/SampleSlotEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "NPointEnvelopeTestSupport.h"
#include "support/PageWriteCounter.h"

using libFX::NPoint;
using libFX::SampleSlotEnvelope;

TEST(SampleSlotEnvelope, RangesAreFractionsOfTheSample)
{
    SampleSlotEnvelope envelope;
    EXPECT_EQ(envelope.minLevel, 0.0f);
    EXPECT_EQ(envelope.maxLevel, 1.0f);
    EXPECT_EQ(envelope.minTime, 0.0f);
    EXPECT_EQ(envelope.maxTime, 1.0f);
    EXPECT_EQ(envelope.minCurve, -20.0f);
    EXPECT_EQ(envelope.maxCurve, 20.0f);
    EXPECT_EQ(envelope.minSegmentTime, 1e-11f);
    EXPECT_EQ(envelope.tableSpan, 1.0);
    EXPECT_EQ(envelope.table[0], 0.0f);
    EXPECT_EQ(envelope.table[4096], 0.0f);
}

TEST(SampleSlotEnvelope, PointsAreClampedAndSpanTheirShareOfTheTable)
{
    SampleSlotEnvelope envelope;
    envelope.insertPoint(-1, NPoint{0, 0.25, 0.5f, 0.0f, 0});
    envelope.insertPoint(-1, NPoint{1, 1e-12, 1.0f, 0.0f, 0});  // below the minimum segment time
    envelope.insertPoint(-1, NPoint{2, 0.5, 0.0f, 0.0f, 0});
    // Changed through the record, then updated: the slot ranges hold again.
    envelope.getPoint(2)->timeMs = 3.0;
    envelope.getPoint(2)->level = 4.0f;
    envelope.getPoint(2)->curve = -90.0f;
    envelope.getPoint(0)->level = std::numeric_limits<float>::quiet_NaN();
    envelope.updateAllPoints();

    EXPECT_EQ(envelope.getPoint(0)->level, 0.0f);
    EXPECT_EQ(envelope.getPoint(1)->timeMs, 0.0);
    EXPECT_EQ(envelope.getPoint(2)->timeMs, 1.0);
    EXPECT_EQ(envelope.getPoint(2)->level, 1.0f);
    EXPECT_EQ(envelope.getPoint(2)->curve, -20.0f);
    EXPECT_DOUBLE_EQ(envelope.firstPoint->rate, 1.0 / (0.25 * 4096.0));
    EXPECT_DOUBLE_EQ(envelope.firstPoint->next->rate, 1.0 + 1.0 / 44100.0);

    // The first quarter holds 0 (start level 0 to point 0's level 0), the zero-length step jumps
    // to 1 and the last segment holds 1.
    EXPECT_EQ(envelope.table[0], 0.0f);
    EXPECT_EQ(envelope.table[1023], 0.0f);
    EXPECT_EQ(envelope.table[1100], 1.0f);
    EXPECT_EQ(envelope.table[4096], 1.0f);
}

TEST(SampleSlotEnvelope, CurvedSegmentIsDrawnIntoTheTable)
{
    SampleSlotEnvelope envelope;
    envelope.insertPoint(-1, NPoint{0, 1.0, 1.0f, 10.0f, 0});
    envelope.updateAllPoints();
    // Curve +10 stays low and rises late: y(0.5) = 1/12.
    EXPECT_NEAR(envelope.table[2048], 1.0f / 12.0f, 1e-5f);
    for (int i = 1; i < 4096; ++i)
        ASSERT_GE(envelope.table[i], envelope.table[i - 1]) << i;
}

TEST(SampleSlotEnvelope, TimeTextIsTheTableShareInMilliseconds)
{
    SampleSlotEnvelope envelope;
    envelope.insertPoint(-1, NPoint{0, 0.5, 1.0f, 0.0f, 0});
    char text[SampleSlotEnvelope::kFormatTextCapacity];
    envelope.formatTime(envelope.getPoint(0), 0.0f, text);
    // Half of 4096 steps at 44,100 Hz.
    EXPECT_STREQ(text, "46.44ms");
    envelope.formatTime(envelope.getPoint(0), 0.5f, text);
    EXPECT_STREQ(text, "92.88ms");
}

TEST(SampleSlotEnvelope, ResetToFlatGivesFullLevelAfterTheFirstStep)
{
    SampleSlotEnvelope envelope;
    envelope.insertPoint(-1, NPoint{0, 0.3, 0.2f, 0.0f, 0});
    envelope.startLevel = 0.7f;
    envelope.resetToFlat();
    ASSERT_EQ(envelope.numPoints, 2);
    EXPECT_EQ(envelope.startLevel, 0.0f);
    EXPECT_EQ(envelope.table[0], 0.0f);
    for (int i = 1; i <= 4096; ++i)
        ASSERT_EQ(envelope.table[i], 1.0f) << i;
}

TEST(SampleSlotEnvelope, VoicePlayStatesRestartAndStop)
{
    SampleSlotEnvelope envelope;
    envelope.resetToFlat();
    envelope.allocVoiceStates(4);
    envelope.restartVoice(2);
    EXPECT_TRUE(envelope.getVoiceState(2)->active);
    EXPECT_EQ(envelope.getVoiceState(2)->segment, envelope.firstPoint);
    envelope.stopVoice(2);
    EXPECT_FALSE(envelope.getVoiceState(2)->active);
    envelope.restartVoice(7);  // outside the states: ignored
    envelope.stopVoice(-1);
    EXPECT_FALSE(envelope.getVoiceState(3)->active);
}

// States in zero pages: the envelope's own passes over the states (a reset of the points, a mode
// change, a removed point, a looping update) and stops of states never handed out write none of
// them; a state handed out plays as one of an array written up front.
TEST(SampleSlotEnvelope, ReservedPlayStatesAreWrittenOnlyOnceHandedOut)
{
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();
    constexpr int32_t kStates = 400;
    testsupport::PageWriteCounter counter;
    SampleSlotEnvelope envelope;
    ASSERT_TRUE(envelope.reserveVoiceStates(kStates));
    const long reserved = counter.pagesWritten();
    EXPECT_EQ(envelope.getNumVoiceStates(), kStates);
    EXPECT_EQ(envelope.getWrittenVoiceStates(), 0);

    envelope.resetToFlat();
    envelope.insertPoint(1, NPoint{1, 0.5, 0.3f, 0.0f, 0});
    envelope.setMode(libFX::CNPointEnvelope::kModeLoop);
    envelope.removePoint(1);
    envelope.updateAllPoints();
    for (int32_t v = 0; v < kStates; ++v)
        envelope.stopVoice(v);
    EXPECT_EQ(counter.pagesWritten(), reserved);
    EXPECT_EQ(envelope.getWrittenVoiceStates(), 0);

    envelope.restartVoice(300);
    EXPECT_EQ(envelope.getWrittenVoiceStates(), 301);
    EXPECT_LE(counter.pagesWritten() - reserved, 2);
    EXPECT_GE(counter.pagesWritten() - reserved, 1);
    EXPECT_TRUE(envelope.getVoiceState(300)->active);
    EXPECT_EQ(envelope.getVoiceState(300)->segment, envelope.firstPoint);
    envelope.stopVoice(300);
    EXPECT_FALSE(envelope.getVoiceState(300)->active);
}

// The same looping shape with its states on the heap and in zero pages: a state handed out late,
// after mode changes and point edits that only the heap states went through, walks alike.
TEST(SampleSlotEnvelope, ReservedAndAllocatedStatesWalkAlike)
{
    libFX::CNPointEnvelope heap(8), reserved;
    ASSERT_TRUE(reserved.reserveVoiceStates(8));
    std::vector<float> levels[2];
    libFX::CNPointEnvelope* envelopes[2] = {&heap, &reserved};
    for (int e = 0; e < 2; ++e) {
        libFX::CNPointEnvelope& envelope = *envelopes[e];
        libfxtest::fillEnvelope(envelope, {{0.0, 1.0f}, {40.0, 0.2f, 2.0f}, {25.0, 0.8f}, {60.0, 0.0f}}, 0.0f,
                                libFX::CNPointEnvelope::kModeLoop, 1, 3);
        envelope.setMode(libFX::CNPointEnvelope::kModePingPong);
        envelope.removePoint(3);
        envelope.insertPoint(3, libfxtest::makePoint(30.0, 0.4f));
        envelope.setLoopEndPoint(3);
        envelope.updateAllPoints();
        libFX::NPointVoiceState* state = envelope.getVoiceState(5);
        envelope.triggerVoice(state, 0.0);
        for (int i = 0; i < 20000; ++i) {
            levels[e].push_back(envelope.tickVoice(state));
            if (i == 7000)
                envelope.setModeOption(0);
            if (i == 12000)
                envelope.releaseVoice(state);
        }
    }
    EXPECT_EQ(heap.getWrittenVoiceStates(), 8);
    EXPECT_EQ(reserved.getWrittenVoiceStates(), 6);
    ASSERT_EQ(levels[0].size(), levels[1].size());
    EXPECT_EQ(0, std::memcmp(levels[0].data(), levels[1].data(), levels[0].size() * sizeof(float)));
    EXPECT_GT(*std::max_element(levels[0].begin(), levels[0].end()), 0.5f);
}
