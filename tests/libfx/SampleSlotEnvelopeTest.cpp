#include "libFX/SampleSlotEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
