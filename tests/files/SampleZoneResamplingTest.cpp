#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SampleFolderSupport.h"
#include "source/files/CMultiSample.h"
#include "source/files/SampleZoneBuilding.h"

namespace {

// A zone of the channel (both sides alike) in padded buffers, freed with the fixture.
struct ZoneFixture {
    sample_zone_t zone{};
    ZoneFixture(const std::vector<float>& channel, float rate)
    {
        zone.numFrames = uint32_t(channel.size());
        zone.sampleRate = rate;
        zone.left = allocPaddedFloatBuffer(zone.numFrames);
        zone.right = allocPaddedFloatBuffer(zone.numFrames);
        std::copy(channel.begin(), channel.end(), zone.left);
        for (size_t i = 0; i < channel.size(); ++i)
            zone.right[i] = -channel[i];
    }
    ~ZoneFixture() { freeZoneChannels(zone); }
    // The frames away from both ends, where the interpolator has all its taps.
    std::vector<float> middle(bool right = false) const
    {
        const std::vector<float> frames = filestest::zoneFrames(zone, right);
        return std::vector<float>(frames.begin() + 64, frames.end() - 64);
    }
};

TEST(SampleZoneResampling, FrameCountsAndLoopPointsAreDividedByTheRatio)
{
    ZoneFixture fixture(std::vector<float>(48000, 0.25f), 48000.0f);
    fixture.zone.loopStart = 4800;
    fixture.zone.loopEnd = 47999;
    fixture.zone.resampleTo44100();
    // 48,000 / (48,000 / 44,100) lies just below 44,100 in double precision.
    EXPECT_EQ(fixture.zone.numFrames, 44099u);
    EXPECT_EQ(fixture.zone.loopStart, 4410u);
    EXPECT_EQ(fixture.zone.loopEnd, uint32_t(47999 / (48000.0 / 44100.0)));
    EXPECT_EQ(fixture.zone.sampleRate, 44100.0f);
    filestest::expectPaddedZone(fixture.zone);
    // A constant passes at its level (the windowed kernel's sum is 1 within its ripple).
    for (float value : fixture.middle())
        ASSERT_NEAR(value, 0.25f, 0.25f * 0.002f);
}

struct RateCase {
    const char* name;
    float rate;
};

TEST(SampleZoneResampling, TonesKeepPitchAndLevelUpAndDown)
{
    const RateCase cases[] = {{"down from 96 kHz", 96000.0f}, {"down from 48 kHz", 48000.0f},
                              {"up from 22.05 kHz", 22050.0f}, {"up from 8 kHz", 8000.0f}};
    for (const RateCase& row : cases) {
        SCOPED_TRACE(row.name);
        const size_t frames = size_t(row.rate / 10);
        ZoneFixture fixture(testsupport::sine(1000.0, row.rate, frames, 0.5f), row.rate);
        fixture.zone.resampleTo44100();
        EXPECT_EQ(fixture.zone.numFrames, uint32_t(double(frames) / (double(row.rate) / 44100.0)));
        filestest::expectPaddedZone(fixture.zone);
        const std::vector<float> left = fixture.middle();
        EXPECT_NEAR(testsupport::zeroCrossingFrequency(left, 44100.0), 1000.0, 0.2);
        // A sine of amplitude 0.5 has an RMS of 0.3536; the pass band is flat to well under 1%.
        EXPECT_NEAR(testsupport::rms(left), 0.5 / std::sqrt(2.0), 0.0035);
        EXPECT_NEAR(testsupport::rms(fixture.middle(true)), 0.5 / std::sqrt(2.0), 0.0035);
        EXPECT_LT(testsupport::largestJump(left), 0.5f * 2.0f * 3.1416f * 1000.0f / 44100.0f * 1.05f);
    }
}

TEST(SampleZoneResampling, ToneAboveTheNewNyquistIsFilteredOut)
{
    // 30 kHz fits 96 kHz material but not 44.1 kHz: it must not fold back to 14.1 kHz.
    ZoneFixture fixture(testsupport::sine(30000.0, 96000.0, 9600, 0.5f), 96000.0f);
    fixture.zone.resampleTo44100();
    EXPECT_LT(testsupport::rms(fixture.middle()), 0.5 / std::sqrt(2.0) * 0.01);  // below -40 dB
}

TEST(SampleZoneResampling, RatesThatCannotBeConvertedChangeNothing)
{
    // Rates below 1 kHz are no audio rates: a damaged field must not blow a file up 44,100-fold.
    for (float rate : {0.0f, -44100.0f, 999.0f, NAN, INFINITY}) {
        SCOPED_TRACE(rate);
        ZoneFixture fixture(std::vector<float>(100, 0.5f), rate);
        const float* before = fixture.zone.left;
        fixture.zone.resampleTo44100();
        EXPECT_EQ(fixture.zone.left, before);
        EXPECT_EQ(fixture.zone.numFrames, 100u);
    }
    // An empty zone simply takes the engine rate.
    ZoneFixture empty(std::vector<float>{}, 48000.0f);
    empty.zone.resampleTo44100();
    EXPECT_EQ(empty.zone.numFrames, 0u);
    EXPECT_EQ(empty.zone.sampleRate, 44100.0f);
}

}  // namespace
