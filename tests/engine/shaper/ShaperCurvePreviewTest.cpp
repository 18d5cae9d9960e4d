// The editor's plot of the selected curve: one sine period through the curve at a drive.
#include "source/engine/shaper/CShaperModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "source/engine/shaper/ShaperCurveTable.h"
#include "source/engine/shaper/ShaperKernels.h"
#include "support/AllocationWatch.h"

namespace {

// The point at k = n would repeat the first one, so it is left out: with n = 400 the crest of 1
// falls at k = 100 and the last point lies just below zero.
std::vector<float> sinePeriodForPreview(int32_t n)
{
    std::vector<float> x(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k)
        x[size_t(k)] = float(std::sin(2.0 * std::numbers::pi * k / n));
    return x;
}

TEST(ShaperCurvePreview, ShapesWithTheSelectedCurveAtTheLimitedDriveAndAllocatesNothing)
{
    CShaperModule shaper(0, nullptr, nullptr);
    const std::vector<float> in = sinePeriodForPreview(400);
    std::vector<float> out(in.size()), expected(in.size());
    for (const char* id : {"IDSOFT", "IDFUZZ", "IDFOLD_BACK", "IDEQ"}) {
        shaper.setCurveById(id);
        for (float drive : {0.0f, 0.3f, 1.0f}) {
            {
                // The watch lives only in this inner block and the buffers are sized before it, so
                // the reference plot below can't add to its count.
                testsupport::AllocationWatch watch;
                shaper.renderCurvePreview(in.data(), out.data(), int64_t(in.size()), drive);
                EXPECT_EQ(watch.totalBytes(), 0u);
            }
            plotShaperCurve(findShaperCurveIndex(id), in.data(), expected.data(), int32_t(in.size()), drive);
            EXPECT_EQ(out, expected) << id << " at drive " << drive;
        }
    }
    // Past either end the drive is held at it; no drive leaves the sine as it is.
    shaper.setCurveById("IDFUZZ");
    // A drive of 7 must draw exactly what 1 draws, and -3 exactly what 0 draws.
    std::vector<float> high(in.size()), low(in.size());
    shaper.renderCurvePreview(in.data(), high.data(), int64_t(in.size()), 7.0f);
    shaper.renderCurvePreview(in.data(), out.data(), int64_t(in.size()), 1.0f);
    EXPECT_EQ(high, out);
    shaper.renderCurvePreview(in.data(), low.data(), int64_t(in.size()), -3.0f);
    EXPECT_EQ(low, in);
    // NaN compares false with everything, so a clamp made of plain comparisons could let it
    // through; it has to act as drive 0.
    shaper.renderCurvePreview(in.data(), low.data(), int64_t(in.size()), std::nanf(""));
    EXPECT_EQ(low, in);
    // Without this, a preview that only copied its input would pass the three comparisons above.
    EXPECT_NE(high, in) << "full drive shapes";
}

}  // namespace
