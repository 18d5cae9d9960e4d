#include "libFX/CValueRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CORE/TickCount.h"
#include "libFX/CNPointEnvelope.h"

using libFX::CNPointEnvelope;
using libFX::CValueRecorder;
using libFX::TimedValue;

namespace {

uint32_t fakeTick = 0;
uint32_t readFakeTick() { return fakeTick; }

// A one-voice envelope of one second and a recorder paced by a clock the test moves.
class CValueRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeTick = 100000;
        Merra::installTickCountSource(&readFakeTick);
        libFX::NPoint point;
        point.timeMs = 1000.0;
        point.level = 1.0f;
        envelope.insertPoint(-1, point);
        recorder.setLengthFromEnvelope(0.0f, envelope);
    }
    void TearDown() override { Merra::installTickCountSource(nullptr); }

    // Moves the clock on, places the voice at a time (whole samples) and records.
    void recordAt(uint32_t elapsedMs, double timeMs, float value)
    {
        fakeTick += elapsedMs;
        envelope.getVoiceState(0)->samplePosition = int32_t(std::lround(timeMs * 44.1));
        recorder.record(0, envelope, value);
    }

    std::vector<uint64_t> keys()
    {
        std::vector<uint64_t> out;
        for (const TimedValue& e : recorder.copyEntries())
            out.push_back(e.key);
        return out;
    }

    CNPointEnvelope envelope{1};
    CValueRecorder recorder;
};

TEST_F(CValueRecorderTest, LengthIsWholeMillisecondsOfWholeSamples)
{
    EXPECT_EQ(recorder.getLengthSamples(), 44100.0);
    EXPECT_EQ(recorder.getLengthMs(), 1000.0);
    CNPointEnvelope other(1);
    libFX::NPoint point;
    point.timeMs = 300.0;
    other.insertPoint(-1, point);
    point.timeMs = 200.5;
    other.insertPoint(-1, point);
    recorder.setLengthFromEnvelope(0.4f, other);
    // 500.5 ms are 22,072.05 samples: 22,072 whole samples are 500.499 ms.
    EXPECT_NEAR(recorder.getLengthSamples(), 22072.05, 1e-6);
    EXPECT_EQ(recorder.getLengthMs(), 500.0);
    EXPECT_EQ(recorder.getLastValue(), 0.4f);
}

TEST_F(CValueRecorderTest, FirstCallLaysDownStartBridgePositionAndEnd)
{
    recordAt(0, 300.0, 0.6f);
    const auto entries = recorder.copyEntries();
    ASSERT_EQ(entries.size(), 4u);
    const double times[] = {0.0, 290.0, 300.0, 1000.0};
    const uint64_t expectedKeys[] = {0, 29, 30, 100};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(entries[i].timeMs, times[i], 1e-9) << i;
        EXPECT_EQ(entries[i].key, expectedKeys[i]);
        EXPECT_EQ(entries[i].value, 0.6f);
    }
}

TEST_F(CValueRecorderTest, CallsWithinTenMillisecondsOnlyOfferTheirValue)
{
    recordAt(0, 300.0, 0.6f);
    recordAt(9, 420.0, 0.2f);
    EXPECT_EQ(recorder.copyEntries().size(), 4u);
    EXPECT_EQ(recorder.getPendingValue(), 0.2f);

    // 25 ms after the last accepted call: a bridge 10 ms back carries the offered value.
    recordAt(16, 500.0, 0.9f);
    const auto entries = recorder.copyEntries();
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_NEAR(entries[3].timeMs, 490.0, 1e-9);
    EXPECT_EQ(entries[3].value, 0.2f);
    EXPECT_NEAR(entries[4].timeMs, 500.0, 1e-9);
    EXPECT_EQ(entries[4].value, 0.9f);
}

TEST_F(CValueRecorderTest, PositionsFallIntoTenMillisecondSlots)
{
    recordAt(0, 400.0, 0.1f);
    recordAt(12, 499.0, 0.2f);
    recordAt(12, 500.5, 0.3f);
    EXPECT_EQ(keys(), (std::vector<uint64_t>{0, 39, 40, 49, 50, 100}));
    // 509.9 ms shares slot 50 with 500.5 ms and replaces it.
    recordAt(12, 509.9, 0.4f);
    const auto entries = recorder.copyEntries();
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_NEAR(entries[4].timeMs, 509.9, 0.02);
    EXPECT_EQ(entries[4].value, 0.4f);
}

TEST_F(CValueRecorderTest, EachPassReplacesThePreviousPassBehindThePosition)
{
    recordAt(0, 0.0, 0.0f);
    for (int t = 100; t <= 900; t += 100)
        recordAt(15, t, 1.0f);
    // The position wraps: the start entry takes the value reached at the end of the pass.
    recordAt(15, 50.0, 2.0f);
    EXPECT_EQ(recorder.copyEntries().front().value, 1.0f);
    for (int t = 150; t <= 450; t += 100)
        recordAt(15, t, 2.0f);
    // Slots 10..40 of the first pass are gone; 50..90 wait for the moving position.
    EXPECT_EQ(keys(), (std::vector<uint64_t>{0, 5, 15, 25, 35, 45, 50, 60, 70, 80, 90, 100}));
    for (const TimedValue& e : recorder.copyEntries()) {
        if (e.key > 0 && e.key < 50) {
            EXPECT_EQ(e.value, 2.0f) << e.key;
        }
    }
}

TEST_F(CValueRecorderTest, ClearStartsTheRecordingAgain)
{
    recordAt(0, 300.0, 0.6f);
    recorder.clear();
    EXPECT_TRUE(recorder.copyEntries().empty());
    EXPECT_EQ(recorder.getLastValue(), 0.0f);
    // The clock starts again too: the next call is accepted at once.
    recordAt(1, 600.0, 0.3f);
    EXPECT_EQ(keys(), (std::vector<uint64_t>{0, 59, 60, 100}));
}

TEST_F(CValueRecorderTest, SpeedScalesTheTimeAxis)
{
    envelope.setSpeed(2.0f);
    recordAt(0, 200.0, 0.5f);
    EXPECT_EQ(keys(), (std::vector<uint64_t>{0, 39, 40, 200}));
}

TEST_F(CValueRecorderTest, UnknownVoicesRecordNothing)
{
    recorder.record(-1, envelope, 0.5f);
    recorder.record(1, envelope, 0.5f);
    EXPECT_TRUE(recorder.copyEntries().empty());
}

TEST_F(CValueRecorderTest, EmptyRecordingLeavesTheEnvelope)
{
    recorder.toEnvelope(envelope);
    ASSERT_EQ(envelope.numPoints, 1);
    EXPECT_EQ(envelope.getPoint(0)->timeMs, 1000.0);
}

// Levels in steps of 1/16 per 100 ms: every slope is exact in single precision.
float rampLevel(int t) { return float(t / 100) / 16.0f; }

TEST_F(CValueRecorderTest, StraightRunsCollapseTowardTheirEnds)
{
    recordAt(0, 0.0, 0.0f);
    for (int t = 100; t <= 900; t += 100)
        recordAt(15, t, rampLevel(t));
    recorder.toEnvelope(envelope);
    // 0 .. 9/16 on one line, then back to the end entry's 0.
    ASSERT_EQ(envelope.numPoints, 2);
    EXPECT_EQ(envelope.startLevel, 0.0f);
    EXPECT_NEAR(envelope.getPoint(0)->timeMs, 900.0, 1e-3);
    EXPECT_EQ(envelope.getPoint(0)->level, rampLevel(900));
    EXPECT_NEAR(envelope.getPoint(1)->timeMs, 100.0, 1e-3);
    EXPECT_EQ(envelope.getPoint(1)->level, 0.0f);
    EXPECT_EQ(envelope.loopStart, -1);
    EXPECT_EQ(envelope.loopEnd, -1);
}

TEST_F(CValueRecorderTest, ATurnOfDirectionIsKept)
{
    // Up and down at the same rate: the magnitudes of the slopes agree, their signs do not.
    recordAt(0, 0.0, 0.0f);
    for (int t = 100; t <= 900; t += 100)
        recordAt(15, t, rampLevel(t <= 500 ? t : 1000 - t));
    recorder.toEnvelope(envelope);
    ASSERT_EQ(envelope.numPoints, 2);
    EXPECT_NEAR(envelope.getPoint(0)->timeMs, 500.0, 1e-3);
    EXPECT_EQ(envelope.getPoint(0)->level, rampLevel(500));
    EXPECT_NEAR(envelope.getPoint(1)->timeMs, 500.0, 1e-3);
    EXPECT_EQ(envelope.getPoint(1)->level, 0.0f);
}

TEST_F(CValueRecorderTest, ValuesEqualToThreeDecimalsCollapse)
{
    // A jump of 0.0005 within 0.1 ms is a steep slope, but all three read 0.300.
    recordAt(0, 0.0, 0.3001f);
    recordAt(12, 19.9, 0.3001f);
    recordAt(12, 20.0, 0.3006f);
    recordAt(12, 600.0, 0.8f);
    recorder.toEnvelope(envelope);
    std::vector<double> times;
    for (int32_t i = 0; i < envelope.numPoints; ++i)
        times.push_back(envelope.getPoint(i)->timeMs);
    // 19.9 ms went; the others stay (600 ms and the end differ in value and slope).
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[0], 20.0, 1e-3);
    EXPECT_NEAR(times[1], 580.0, 1e-3);
    EXPECT_NEAR(times[2], 400.0, 1e-3);
    EXPECT_NEAR(envelope.startLevel, 0.3001f, 1e-7f);
}

TEST_F(CValueRecorderTest, ARecordingEndingEarlyIsCarriedToTheEnvelopeEnd)
{
    recordAt(0, 100.0, 0.25f);
    recorder.setLengthFromEnvelope(0.25f, envelope);
    // The envelope has grown since the recording began: its end lies beyond the last entry.
    libFX::NPoint point;
    point.timeMs = 500.0;
    point.level = 0.0f;
    envelope.insertPoint(-1, point);
    recorder.setLengthFromEnvelope(0.25f, envelope);
    recorder.toEnvelope(envelope);
    double total = 0.0;
    for (int32_t i = 0; i < envelope.numPoints; ++i)
        total += envelope.getPoint(i)->timeMs;
    EXPECT_NEAR(total, 1500.0, 1e-3);
    EXPECT_EQ(envelope.getPoint(envelope.numPoints - 1)->level, 0.25f);
}

}  // namespace
