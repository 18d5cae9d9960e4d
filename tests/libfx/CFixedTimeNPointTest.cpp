/*
 * Checks that CFixedTimeNPoint trims the point times, which are segment lengths and not positions,
 * until their sum fits fixedLength. The tests insert points, run the update through
 * updateAllPoints or setSampleRate, and read timeMs back from the stored points.
 */
#include "libFX/CFixedTimeNPoint.h"

#include <gtest/gtest.h>

#include <vector>

#include "NPointEnvelopeTestSupport.h"

using libFX::CFixedTimeNPoint;
using libfxtest::makePoint;

TEST(CFixedTimeNPoint, LastPointsGiveWaySoTheShapeFitsTheFixedLength)
{
    // In the fourth row 900 + 300 + 200 is 400 over the default 1000: the last point gives all of
    // its 200 and the middle one the other 200, leaving 900, 100, 0.
    struct Row {
        const char* name;
        std::vector<double> times;
        std::vector<double> expected;
    } rows[] = {
        {"two points", {600, 700}, {600, 400}},
        {"one point", {1500}, {1000}},
        {"three points", {400, 400, 400}, {400, 400, 200}},
        {"the first point is never shortened", {900, 300, 200}, {900, 100, 0}},
        {"a shorter shape is not lengthened", {200, 300}, {200, 300}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFixedTimeNPoint envelope;
        EXPECT_DOUBLE_EQ(envelope.fixedLength, 1000.0);
        EXPECT_EQ(envelope.getNumVoiceStates(), 0);
        for (double time : row.times)
            envelope.insertPoint(-1, makePoint(time, 0.5f));
        envelope.updateAllPoints();
        ASSERT_EQ(envelope.numPoints, int32_t(row.expected.size()));
        for (size_t i = 0; i < row.expected.size(); ++i)
            EXPECT_NEAR(envelope.getPoint(int32_t(i))->timeMs, row.expected[i], 1e-6) << i;
    }
}

TEST(CFixedTimeNPoint, SampleRateChangeRunsTheFixedLengthUpdate)
{
    CFixedTimeNPoint envelope;
    envelope.fixedLength = 500.0;
    envelope.insertPoint(-1, makePoint(300.0, 1.0f));
    envelope.insertPoint(-1, makePoint(400.0, 0.0f));
    // No updateAllPoints call here, so the rate change alone has to cut 300 + 400 down to 300 +
    // 200.
    envelope.setSampleRate(48000.0f);
    EXPECT_NEAR(envelope.getPoint(1)->timeMs, 200.0, 1e-6);
    // The length is measured in samples: 500 ms at 48 samples per ms.
    EXPECT_NEAR(envelope.measureLength(0), 500.0 * 48.0, 1e-6);
}

TEST(CFixedTimeNPoint, InPlaceEditsAreMeasuredWithTheirNewTimes)
{
    CFixedTimeNPoint envelope;
    envelope.insertPoint(-1, makePoint(300.0, 1.0f));
    envelope.insertPoint(-1, makePoint(300.0, 0.0f));
    // Writes straight into the stored point, past insertPoint; 900 + 300 is then 200 too long.
    envelope.getPoint(0)->timeMs = 900.0;
    envelope.updateAllPoints();
    EXPECT_NEAR(envelope.getPoint(0)->timeMs, 900.0, 1e-6);
    EXPECT_NEAR(envelope.getPoint(1)->timeMs, 100.0, 1e-6);

    // Going down in rate must not cut a shape that already fits.
    envelope.setSampleRate(96000.0f);
    envelope.setSampleRate(44100.0f);
    EXPECT_NEAR(envelope.getPoint(1)->timeMs, 100.0, 1e-6);
}
