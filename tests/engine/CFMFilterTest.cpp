/*
 * Checks two modulating filters by measuring the spectrum of a sine sent through them. Each row of
 * cutoff and shift gives a known modulation rate, so the tests look for sidebands at the carrier
 * plus and minus that rate and compare them with the carrier. The phase modulator is held to loose
 * bounds, the amplitude modulator to exact levels. Further tests pin the depth taken from the
 * resonance and the limits of the rate.
 */
#include "source/engine/filters/CFMFilter.h"

#include <gtest/gtest.h>

#include <vector>

#include "FilterModelTestSupport.h"
#include "source/engine/filters/CAMFilter.h"

using namespace filtermodeltest;

namespace {

struct RateRow {
    const char* name;
    float cutoffHz;
    float shift;
    float rateHz;  // cutoff x 2^(shift / 12) + 5, within 5..22,000
};

// Worked rows: 97.5 Hz up 12 semitones doubles to 195, plus 5 gives 200; 10 Hz down 60 semitones
// is 10 / 32 = 0.3125, plus 5 gives 5.3125.
const RateRow kRateRows[] = {
    {"bottom", 0.0f, 0.0f, 5.0f},
    {"plain", 195.0f, 0.0f, 200.0f},
    {"shifted", 97.5f, 12.0f, 200.0f},
    {"shiftedBelowZero", 10.0f, -60.0f, 5.3125f},
};

// 1.5 s of a 1 kHz sine: about 0.7 Hz per bin, enough to part sidebands 5 Hz from the carrier.
constexpr size_t kSettle = 4096;
constexpr size_t kMeasured = 65536;
constexpr double kCarrierHz = 1000.0;

template <typename Model>
std::vector<float> modulateSine(Model& model, const RateRow& row, float resonance)
{
    model.setCutoffShift(row.shift);
    program(model, row.cutoffHz, resonance, 20);
    return render(model, testsupport::sine(kCarrierHz, kRate, kSettle + kMeasured, 0.5f));
}

}  // namespace

TEST(CFMFilter, ModulatesAtTheCutoffPlusFiveHertz)
{
    for (const RateRow& row : kRateRows) {
        SCOPED_TRACE(row.name);
        CFMFilter filter;
        const std::vector<float> out = modulateSine(filter, row, 1.0f);
        EXPECT_FLOAT_EQ(filter.effectiveCutoff, row.rateHz);
        const double carrier = toneAmplitude(out, kCarrierHz, kSettle, kMeasured);
        const double lower = toneAmplitude(out, kCarrierHz - row.rateHz, kSettle, kMeasured);
        const double upper = toneAmplitude(out, kCarrierHz + row.rateHz, kSettle, kMeasured);
        // Phase modulation: both first sidebands are strong; halfway between two sidebands
        // there is nothing (checked where the bins part them well).
        EXPECT_GT(lower, 0.1 * carrier);
        EXPECT_GT(upper, 0.1 * carrier);
        // At 5 Hz the midpoint lies only 2.5 Hz from a sideband, under four bins, so leakage would
        // spoil the reading; at 200 Hz it lies 100 Hz away.
        if (row.rateHz >= 100.0f) {
            EXPECT_LT(toneAmplitude(out, kCarrierHz + 1.5 * row.rateHz, kSettle, kMeasured), 0.01 * carrier);
        }
    }
}

TEST(CFMFilter, DepthFollowsTheResonanceAndRateStaysInRange)
{
    CFMFilter filter;
    EXPECT_FLOAT_EQ(filter.getDepth(), 0.1f);
    // 22050 + 5 passes the top, so the rate is held at 22000. Depth is a tenth of the resonance:
    // 10 gives 1.0, and 5.5 below gives 0.55.
    program(filter, 22050.0f, 10.0f, 20);
    EXPECT_FLOAT_EQ(filter.getDepth(), 1.0f);
    EXPECT_FLOAT_EQ(filter.effectiveCutoff, 22000.0f);
    program(filter, 1000.0f, 5.5f, 20);
    EXPECT_FLOAT_EQ(filter.getDepth(), 0.55f);
    // A deeper sweep spreads more of the carrier into sidebands.
    const RateRow row = {"plain", 195.0f, 0.0f, 200.0f};
    CFMFilter shallow;
    CFMFilter deep;
    const std::vector<float> a = modulateSine(shallow, row, 1.0f);
    const std::vector<float> b = modulateSine(deep, row, 2.0f);
    EXPECT_LT(toneAmplitude(b, kCarrierHz, kSettle, kMeasured), toneAmplitude(a, kCarrierHz, kSettle, kMeasured));
    EXPECT_TRUE(testsupport::allFinite(b));
}

TEST(CAMFilter, SidebandsAtTheCutoffPlusFiveHertzWithTheResonanceDepth)
{
    for (const RateRow& row : kRateRows) {
        for (float resonance : {1.0f, 10.0f}) {
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(resonance);
            CAMFilter filter;
            const std::vector<float> out = modulateSine(filter, row, resonance);
            EXPECT_FLOAT_EQ(filter.effectiveCutoff, row.rateHz);
            const double depth = resonance == 1.0f ? 0.1 : 1.0;
            EXPECT_FLOAT_EQ(filter.getDepth(), float(depth));
            // x (1 - d sin) puts d/2 of the carrier into each sideband and keeps the carrier.
            const double carrier = toneAmplitude(out, kCarrierHz, kSettle, kMeasured);
            // The carrier keeps the input's amplitude of 0.5 at either depth.
            EXPECT_NEAR(carrier, 0.5, 0.005);
            // Depth 0.1 expects a ratio of 0.05, depth 1.0 a ratio of 0.5.
            EXPECT_NEAR(toneAmplitude(out, kCarrierHz - row.rateHz, kSettle, kMeasured) / carrier, depth / 2, 0.005);
            EXPECT_NEAR(toneAmplitude(out, kCarrierHz + row.rateHz, kSettle, kMeasured) / carrier, depth / 2, 0.005);
            // Multiplying by a single sine makes one sideband pair only, so nothing may appear at
            // twice the rate.
            EXPECT_LT(toneAmplitude(out, kCarrierHz + 2.0 * row.rateHz, kSettle, kMeasured), 1e-3);
        }
    }
}

TEST(CAMFilter, OscillatorNeverLeavesFiveToTwentyTwoThousandHertz)
{
    CAMFilter filter;
    // Four octaves up takes 20000 Hz to 320000, far above the limit.
    filter.setCutoffShift(48.0f);
    program(filter, 20000.0f, 1.0f, 20);
    EXPECT_FLOAT_EQ(filter.effectiveCutoff, 22000.0f);
    filter.setCutoffShift(-60.0f);
    // With a cutoff of zero the shift has nothing to scale, and the 5 Hz offset alone remains.
    program(filter, 0.0f, 1.0f, 20);
    EXPECT_FLOAT_EQ(filter.effectiveCutoff, 5.0f);
    EXPECT_TRUE(testsupport::allFinite(render(filter, testsupport::noise(2048, 3))));
}
