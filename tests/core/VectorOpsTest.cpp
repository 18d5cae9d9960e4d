#include "CORE/VectorOps.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "platform/os/OsVirtualMemory.h"
#include "support/PageWriteCounter.h"

namespace {

constexpr int kOk = 0;
constexpr int kSizeError = -6;
constexpr int kNullError = -8;

bool isAligned64(const void* p) { return reinterpret_cast<uintptr_t>(p) % 64 == 0; }

// ---------------------------------------------------------------------------------------------
// Allocation

TEST(VectorOps, AllocationsAreAlignedAndReleasable)
{
    for (int n : {1, 3, 17, 1000, 4097}) {
        SCOPED_TRACE(n);
        float* f = Core::vec_alloc(n);
        int16_t* s = Core::vec_alloc_int16(n);
        ASSERT_NE(f, nullptr);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(isAligned64(f));
        EXPECT_TRUE(isAligned64(s));
        f[n - 1] = 1.0f;  // the whole count is usable (ASan checks the bound)
        s[n - 1] = 1;
        Core::vec_free(f);
        Core::vec_free(s);
    }
}

TEST(VectorOps, ZeroedAllocationHoldsZeros)
{
    float* f = Core::vec_alloc_zeroed(333);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(isAligned64(f));
    for (int i = 0; i < 333; ++i)
        ASSERT_EQ(std::bit_cast<uint32_t>(f[i]), 0u) << i;
    Core::vec_free(f);
}

TEST(VectorOps, SparseZeroingClearsEveryElementAndLeavesCleanPagesUnwritten)
{
    // Data on every page, an unaligned start and an odd end.
    std::vector<float> data(5000, 0.0f);
    for (size_t i = 3; i < data.size(); i += 997)
        data[i] = -1.5f;
    data.back() = 2.0f;
    EXPECT_EQ(Core::vec_zero_sparse(data.data() + 1, int(data.size()) - 1), 0);
    EXPECT_EQ(data[0], 0.0f);
    for (size_t i = 0; i < data.size(); ++i)
        ASSERT_EQ(std::bit_cast<uint32_t>(data[i]), 0u) << i;
    EXPECT_EQ(Core::vec_zero_sparse(nullptr, 4), -8);
    EXPECT_EQ(Core::vec_zero_sparse(data.data(), 0), -6);

    // 64 MB of fresh zero pages with two dirty bytes: only their pages are written, where
    // writing the block would cost all 64 MB.
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();
    constexpr size_t kBytes = size_t(64) << 20;
    auto* block = static_cast<unsigned char*>(os::reserveZeroPages(kBytes));
    ASSERT_NE(block, nullptr);
    block[100] = 7;
    block[kBytes - 1] = 9;
    long pagesWritten = 0;
    {
        testsupport::PageWriteCounter counter;
        counter.watch(block, kBytes);
        Core::zero_sparse(block + 1, kBytes - 1);
        pagesWritten = counter.pagesWritten();
    }
    EXPECT_EQ(block[100], 0);
    EXPECT_EQ(block[kBytes - 1], 0);
    EXPECT_EQ(block[kBytes / 2], 0);
    EXPECT_LT(pagesWritten, 2048) << pagesWritten << " pages written by zeroing clean pages";
    os::releaseZeroPages(block, kBytes);
}

TEST(VectorOps, RefusedAllocationsGiveNull)
{
    EXPECT_EQ(Core::vec_alloc(0), nullptr);
    EXPECT_EQ(Core::vec_alloc(-5), nullptr);
    EXPECT_EQ(Core::vec_alloc_zeroed(0), nullptr);
    EXPECT_EQ(Core::vec_alloc_int16(-1), nullptr);
    // 2^29 floats are 2^31 bytes, one above the largest byte size allowed.
    EXPECT_EQ(Core::vec_alloc(1 << 29), nullptr);
    EXPECT_EQ(Core::vec_alloc_int16(1 << 30), nullptr);
    Core::vec_free(nullptr);  // no effect, no crash
}

// ---------------------------------------------------------------------------------------------
// Fill, copy and element-wise arithmetic

TEST(VectorOps, FillAndCopy)
{
    std::vector<float> a(5, 7.0f);
    EXPECT_EQ(Core::vec_set(2.5f, a.data(), 5), kOk);
    EXPECT_EQ(a, std::vector<float>(5, 2.5f));
    std::vector<float> b(5, 9.0f);
    EXPECT_EQ(Core::vec_copy(a.data(), b.data(), 5), kOk);
    EXPECT_EQ(b, a);
    EXPECT_EQ(Core::vec_zero(b.data(), 4), kOk);
    EXPECT_EQ(b, (std::vector<float>{0, 0, 0, 0, 2.5f}));

    std::vector<int16_t> s{1, -2, 3};
    std::vector<int16_t> t(3, 5);
    EXPECT_EQ(Core::vec_copy_int16(s.data(), t.data(), 3), kOk);
    EXPECT_EQ(t, s);
    EXPECT_EQ(Core::vec_zero_int16(t.data(), 3), kOk);
    EXPECT_EQ(t, std::vector<int16_t>(3, 0));
}

struct ElementWiseCase {
    const char* name;
    int (*apply)(const float* a, const float* b, float* dst, int n);
    float (*expected)(float a, float b);
};

const ElementWiseCase kElementWise[] = {
    {"add", Core::vec_add, [](float a, float b) { return a + b; }},
    {"sub", Core::vec_sub, [](float a, float b) { return a - b; }},
    {"mul", Core::vec_mul, [](float a, float b) { return a * b; }},
    {"mul_const", [](const float* a, const float*, float* d, int n) { return Core::vec_mul_const(a, 1.5f, d, n); },
     [](float a, float) { return a * 1.5f; }},
    {"add_const", [](const float* a, const float*, float* d, int n) { return Core::vec_add_const(-0.25f, a, d, n); },
     [](float a, float) { return a - 0.25f; }},
};

TEST(VectorOps, ElementWiseIntoSeparateAndSharedDestinations)
{
    const std::vector<float> a{1.0f, -2.0f, 3.5f, 0.0f, 10.0f, -0.125f, 4.0f};
    const std::vector<float> b{0.5f, 4.0f, -1.0f, 2.0f, -10.0f, 8.0f, 0.25f};
    const int n = static_cast<int>(a.size());
    for (const ElementWiseCase& row : kElementWise) {
        SCOPED_TRACE(row.name);
        std::vector<float> dst(n, 99.0f);
        ASSERT_EQ(row.apply(a.data(), b.data(), dst.data(), n), kOk);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(dst[i], row.expected(a[i], b[i])) << i;

        // Callers scale buffers in place: the destination may be either source.
        std::vector<float> inA = a;
        ASSERT_EQ(row.apply(inA.data(), b.data(), inA.data(), n), kOk);
        EXPECT_EQ(inA, dst);
        std::vector<float> inB = b;
        ASSERT_EQ(row.apply(a.data(), inB.data(), inB.data(), n), kOk);
        EXPECT_EQ(inB, dst);
    }
}

TEST(VectorOps, WrappersRefuseNullAndEmptyAndWriteNothing)
{
    std::vector<float> a{1.0f, 2.0f};
    std::vector<float> dst{5.0f, 6.0f};
    const std::vector<float> untouched = dst;
    EXPECT_EQ(Core::vec_add(nullptr, a.data(), dst.data(), 2), kNullError);
    EXPECT_EQ(Core::vec_sub(a.data(), a.data(), nullptr, 2), kNullError);
    EXPECT_EQ(Core::vec_mul(a.data(), a.data(), dst.data(), 0), kSizeError);
    EXPECT_EQ(Core::vec_copy(a.data(), dst.data(), -3), kSizeError);
    EXPECT_EQ(Core::vec_set(1.0f, dst.data(), 0), kSizeError);
    EXPECT_EQ(Core::vec_zero(nullptr, 2), kNullError);
    EXPECT_EQ(Core::vec_mul_const(nullptr, 2.0f, dst.data(), 2), kNullError);
    EXPECT_EQ(dst, untouched);
}

// ---------------------------------------------------------------------------------------------
// Reductions

TEST(VectorOps, SumAndExtremes)
{
    const std::vector<float> v{0.25f, -3.0f, 2.0f, 0.75f};
    float sum = 0.0f, lo = 0.0f, hi = 0.0f, norm = 0.0f, peak = 0.0f;
    EXPECT_EQ(Core::vec_sum(v.data(), 4, &sum), kOk);
    EXPECT_EQ(sum, 0.0f);
    EXPECT_EQ(Core::vec_min_max(v.data(), 4, &lo, &hi), kOk);
    EXPECT_EQ(lo, -3.0f);
    EXPECT_EQ(hi, 2.0f);
    EXPECT_EQ(Core::vec_norm(v.data(), 4, &norm), kOk);
    EXPECT_EQ(norm, 2.0f);
    EXPECT_EQ(Core::vec_max_abs(v.data(), 4, &peak), kOk);
    EXPECT_EQ(peak, 3.0f);
}

struct PeakCase {
    const char* name;
    std::vector<float> values;
    float norm;
    float maxAbs;
    float maxAbsSigned;
};

TEST(VectorOps, PeakFunctionsOnTableOfCases)
{
    const PeakCase cases[] = {
        {"negative_peak_wins", {-0.8f, 0.5f}, 0.5f, 0.8f, -0.8f},
        {"tie_gives_max", {-0.5f, 0.5f}, 0.5f, 0.5f, 0.5f},
        {"norm_is_signed", {-3.0f, -2.0f}, -2.0f, 3.0f, -3.0f},
        {"single", {0.1f}, 0.1f, 0.1f, 0.1f},
        {"all_zero", {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f},
    };
    for (const PeakCase& row : cases) {
        SCOPED_TRACE(row.name);
        const int n = static_cast<int>(row.values.size());
        float norm = 9.0f, maxAbs = 9.0f, maxAbsSigned = 9.0f;
        EXPECT_EQ(Core::vec_norm(row.values.data(), n, &norm), kOk);
        EXPECT_EQ(Core::vec_max_abs(row.values.data(), n, &maxAbs), kOk);
        EXPECT_EQ(Core::vec_max_abs_float(row.values.data(), n, &maxAbsSigned), kOk);
        EXPECT_EQ(norm, row.norm);
        EXPECT_EQ(maxAbs, row.maxAbs);
        EXPECT_EQ(maxAbsSigned, row.maxAbsSigned);
    }
}

TEST(VectorOps, Int16PeakSaturatesTheMostNegativeSample)
{
    const std::vector<int16_t> ordinary{-100, 2000, -1999};
    const std::vector<int16_t> extreme{5, -32768, 100};
    int16_t peak = 0;
    EXPECT_EQ(Core::vec_max_abs_int16(ordinary.data(), 3, &peak), kOk);
    EXPECT_EQ(peak, 2000);
    EXPECT_EQ(Core::vec_max_abs_int16(extreme.data(), 3, &peak), kOk);
    EXPECT_EQ(peak, 32767);  // 32768 does not fit; the largest magnitude that does
}

TEST(VectorOps, ReductionsOfAnEmptyVectorReportZero)
{
    const float v[1] = {5.0f};
    const int16_t s[1] = {5};
    float out = 7.0f, lo = 7.0f, hi = 7.0f;
    int16_t out16 = 7;
    EXPECT_EQ(Core::vec_sum(v, 0, &out), kSizeError);
    EXPECT_EQ(out, 0.0f);
    out = 7.0f;
    EXPECT_EQ(Core::vec_norm(v, 0, &out), kSizeError);
    EXPECT_EQ(out, 0.0f);
    out = 7.0f;
    EXPECT_EQ(Core::vec_max_abs(v, -1, &out), kSizeError);
    EXPECT_EQ(out, 0.0f);
    out = 7.0f;
    EXPECT_EQ(Core::vec_max_abs_float(v, 0, &out), kSizeError);
    EXPECT_EQ(out, 0.0f);
    EXPECT_EQ(Core::vec_min_max(v, 0, &lo, &hi), kSizeError);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 0.0f);
    EXPECT_EQ(Core::vec_max_abs_int16(s, 0, &out16), kSizeError);
    EXPECT_EQ(out16, 0);
    EXPECT_EQ(Core::vec_max_abs(v, 1, nullptr), kNullError);
}

// ---------------------------------------------------------------------------------------------
// Normalisation and add-product

TEST(VectorOps, NormalizeScalesToUnitPeak)
{
    std::vector<float> v{0.25f, -0.5f, 0.125f};
    std::vector<float> dst(3);
    float scale = 0.0f;
    Core::vec_normalize(v.data(), dst.data(), 3, true, &scale);
    EXPECT_EQ(scale, 2.0f);
    EXPECT_EQ(dst, (std::vector<float>{0.5f, -1.0f, 0.25f}));

    Core::vec_normalize(v.data(), v.data(), 3, true, nullptr);  // in place, no scale wanted
    EXPECT_EQ(v, dst);
}

TEST(VectorOps, NormalizeOfSilenceWithGuardCopiesAndReportsOne)
{
    const std::vector<float> silent{0.0f, -0.0f, 1e-12f};
    std::vector<float> dst(3, 4.0f);
    float scale = 0.0f;
    Core::vec_normalize(silent.data(), dst.data(), 3, true, &scale);
    EXPECT_EQ(scale, 1.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::bit_cast<uint32_t>(dst[i]), std::bit_cast<uint32_t>(silent[i]));

    Core::vec_normalize(silent.data(), dst.data(), 3, false, &scale);
    EXPECT_GT(scale, 1e11f);  // unguarded: 1 / 1e-12, far beyond any sensible gain
}

TEST(VectorOps, AddProductConst)
{
    const std::vector<float> src{1.0f, 2.0f, -4.0f};
    std::vector<float> dst{10.0f, 20.0f, 30.0f};
    Core::vec_add_product_const(src.data(), 0.5f, dst.data(), 3);
    EXPECT_EQ(dst, (std::vector<float>{10.5f, 21.0f, 28.0f}));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> poisoned{nan, nan, nan};
    Core::vec_add_product_const(poisoned.data(), 0.0f, dst.data(), 3);
    EXPECT_EQ(dst, (std::vector<float>{10.5f, 21.0f, 28.0f}));  // k = 0 touches nothing
}

// ---------------------------------------------------------------------------------------------
// Sample-format conversion

TEST(VectorOps, FloatToInt16ClipsSymmetricallyAndTruncates)
{
    struct Row {
        float in;
        int16_t out;
    };
    const Row rows[] = {
        {0.0f, 0},       {1.0f, 32767},    {-1.0f, -32767}, {0.5f, 16384},  {-0.5f, -16384},
        {-0.00001f, 0},  {0.00002f, 0},    {2.0f, 32767},   {-7.0f, -32767}, {0.99999f, 32767},
        {1.0f / 32768.0f * 100.7f, 100},   {-1.0f / 32768.0f * 100.7f, -100},
        {std::numeric_limits<float>::infinity(), 32767},
        {-std::numeric_limits<float>::infinity(), -32767},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    std::vector<float> in;
    for (const Row& row : rows)
        in.push_back(row.in);
    std::vector<int16_t> out(in.size(), 1234);
    Core::vec_float_to_int16(in.data(), out.data(), static_cast<unsigned>(in.size()));
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_EQ(out[i], rows[i].out) << "input " << rows[i].in;
}

TEST(VectorOps, Int16ToFloatUsesNearestReciprocalOf32767)
{
    const std::vector<int16_t> in{32767, -32768, 0, 1, -16384};
    std::vector<float> out(in.size());
    Core::vec_int16_to_float(in.data(), out.data(), static_cast<int>(in.size()));
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_NEAR(out[1], -1.0000305f, 1e-7f);
    EXPECT_LT(out[1], -1.0f);
    EXPECT_EQ(out[2], 0.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(out[3]), 0x38000100u);
    EXPECT_NEAR(out[4], -16384.0f / 32767.0f, 1e-7f);
}

TEST(VectorOps, Int16RoundTripKeepsEverySampleOfAFullScaleRamp)
{
    std::vector<int16_t> in;
    for (int v = -32767; v <= 32767; v += 7)
        in.push_back(static_cast<int16_t>(v));
    std::vector<float> f(in.size());
    std::vector<int16_t> back(in.size());
    Core::vec_int16_to_float(in.data(), f.data(), static_cast<int>(in.size()));
    Core::vec_float_to_int16(f.data(), back.data(), static_cast<unsigned>(in.size()));
    // The reader scales by 1/32767 and the writer by 32768, so a sample can grow by one step
    // at most; nothing may move further or change sign.
    for (size_t i = 0; i < in.size(); ++i) {
        EXPECT_LE(std::abs(back[i] - in[i]), 1) << in[i];
        EXPECT_GE(back[i] * in[i], 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Resampling

struct ResampleCase {
    const char* name;
    std::vector<float> src;
    int dstLength;
    std::vector<float> expected;
};

TEST(VectorOps, LinearResamplingOnTableOfCases)
{
    const ResampleCase cases[] = {
        {"stretch_holds_last", {0.0f, 1.0f}, 4, {0.0f, 0.5f, 1.0f, 1.0f}},
        {"equal_copies", {3.0f, -1.0f, 2.0f}, 3, {3.0f, -1.0f, 2.0f}},
        {"halve_takes_every_other", {0.0f, 1.0f, 2.0f, 3.0f}, 2, {0.0f, 2.0f}},
        {"three_to_two", {0.0f, 3.0f, 6.0f}, 2, {0.0f, 4.5f}},
        {"one_sample_spreads", {0.7f}, 3, {0.7f, 0.7f, 0.7f}},
        {"double_ramp", {0.0f, 2.0f, 4.0f}, 6, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 4.0f}},
    };
    for (const ResampleCase& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<float> dst(row.dstLength, 99.0f);
        Core::vec_resample_linear(row.src.data(), static_cast<int>(row.src.size()), dst.data(), row.dstLength);
        ASSERT_EQ(dst.size(), row.expected.size());
        for (size_t i = 0; i < dst.size(); ++i)
            EXPECT_FLOAT_EQ(dst[i], row.expected[i]) << i;
    }
}

TEST(VectorOps, LinearResamplingDegenerateLengths)
{
    std::vector<float> dst{5.0f, 5.0f};
    const float src[2] = {1.0f, 2.0f};
    Core::vec_resample_linear(src, 2, dst.data(), 0);
    EXPECT_EQ(dst, (std::vector<float>{5.0f, 5.0f}));
    Core::vec_resample_linear(src, 0, dst.data(), 2);  // nothing to interpolate: silence
    EXPECT_EQ(dst, (std::vector<float>{0.0f, 0.0f}));
}

TEST(VectorOps, SincResamplingOfEqualLengthsIsAnExactCopy)
{
    std::vector<float> src{0.1f, -0.3f, std::numeric_limits<float>::denorm_min(), 1.0f};
    std::vector<float> dst(4);
    Core::vec_resample_sinc(src.data(), 4, dst.data(), 4, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::bit_cast<uint32_t>(dst[i]), std::bit_cast<uint32_t>(src[i]));
}

TEST(VectorOps, SincUpsamplingByTwoKeepsTheSourceSamples)
{
    // At whole source positions the centre tap is sin(pi x)/(pi x) ~ 1 and every other tap sits
    // on a zero of the sinc, so the source samples come through. sinf of a multiple of pi is
    // not exactly 0 in single precision, hence the small tolerance.
    const std::vector<float> src{0.0f, 0.9f, -0.4f, 0.3f, 1.0f, -1.0f, 0.2f, 0.5f};
    std::vector<float> dst(16);
    Core::vec_resample_sinc(src.data(), 8, dst.data(), 16, 4);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(dst[2 * i], src[i], 1e-6f) << i;
}

TEST(VectorOps, SincResamplingFollowsASlowSine)
{
    // A sine of 4 cycles over 256 samples resampled to 2048 (the wavetable case). Away from the
    // ends, where taps fall outside the source and count as silence, the result must follow the
    // continuous sine. The 9-tap Hann-windowed kernel errs by well under 1% of full scale here;
    // 2% leaves room for rounding while a wrong phase, cut-off or window fails by far more.
    constexpr int S = 256, D = 2048;
    std::vector<float> src(S);
    for (int i = 0; i < S; ++i)
        src[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 4.0 * i / S));
    std::vector<float> dst(D);
    Core::vec_resample_sinc(src.data(), S, dst.data(), D, 4);
    double worst = 0.0;
    for (int j = 64; j < D - 64; ++j) {
        const double expected = std::sin(2.0 * std::numbers::pi * 4.0 * j / D);
        worst = std::max(worst, std::fabs(dst[j] - expected));
    }
    EXPECT_LT(worst, 0.02);
}

TEST(VectorOps, SincDownsamplingRemovesWhatNoLongerFits)
{
    // Halving the length lowers the cut-off to the new Nyquist rate: a tone at 0.4 of the
    // source rate (above the new Nyquist of 0.25) is strongly attenuated, a slow tone is kept.
    constexpr int S = 512, D = 256;
    std::vector<float> slow(S), fast(S);
    for (int i = 0; i < S; ++i) {
        slow[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 0.02 * i));
        fast[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 0.4 * i));
    }
    std::vector<float> slowOut(D), fastOut(D);
    Core::vec_resample_sinc(slow.data(), S, slowOut.data(), D, 4);
    Core::vec_resample_sinc(fast.data(), S, fastOut.data(), D, 4);
    auto interiorRms = [](const std::vector<float>& v) {
        double sum = 0.0;
        for (size_t i = 16; i < v.size() - 16; ++i)
            sum += v[i] * v[i];
        return std::sqrt(sum / static_cast<double>(v.size() - 32));
    };
    EXPECT_NEAR(interiorRms(slowOut), std::sqrt(0.5), 0.03);
    EXPECT_LT(interiorRms(fastOut), 0.1 * std::sqrt(0.5));  // at least 20 dB down (about 26 dB measured)
}

TEST(VectorOps, SincWithZeroHalfWidthFallsBackToLinear)
{
    const std::vector<float> src{0.0f, 1.0f, 0.0f, -1.0f};
    std::vector<float> sinc(7), linear(7);
    Core::vec_resample_sinc(src.data(), 4, sinc.data(), 7, 0);
    Core::vec_resample_linear(src.data(), 4, linear.data(), 7);
    EXPECT_EQ(sinc, linear);
    for (float v : sinc)
        EXPECT_TRUE(std::isfinite(v));
}

// ---------------------------------------------------------------------------------------------
// Ramps and reversal

TEST(VectorOps, RampsStopOneStepShortOfTheEnd)
{
    std::vector<float> ramp(4, 9.0f);
    Core::vec_fill_ramp(ramp.data(), 0.0f, 1.0f, 4);
    EXPECT_EQ(ramp, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));

    std::vector<float> gain{2.0f, 2.0f, 2.0f, 2.0f};
    Core::vec_ramp(gain.data(), 1.0f, 0.0f, 4);
    EXPECT_EQ(gain, (std::vector<float>{2.0f, 1.5f, 1.0f, 0.5f}));

    std::vector<float> untouched{3.0f};
    Core::vec_fill_ramp(untouched.data(), 0.0f, 1.0f, 0);
    Core::vec_ramp(untouched.data(), 0.0f, 1.0f, -2);
    EXPECT_EQ(untouched, std::vector<float>{3.0f});
}

TEST(VectorOps, ReverseInPlaceAndIntoAnotherArray)
{
    std::vector<float> odd{1.0f, 2.0f, 3.0f};
    Core::vec_reverse(odd.data(), odd.data(), 3);
    EXPECT_EQ(odd, (std::vector<float>{3.0f, 2.0f, 1.0f}));

    std::vector<float> even{1.0f, 2.0f, 3.0f, 4.0f};
    Core::vec_reverse(even.data(), even.data(), 4);
    EXPECT_EQ(even, (std::vector<float>{4.0f, 3.0f, 2.0f, 1.0f}));

    const std::vector<float> src{5.0f, 6.0f, 7.0f};
    std::vector<float> dst(3);
    Core::vec_reverse(src.data(), dst.data(), 3);
    EXPECT_EQ(dst, (std::vector<float>{7.0f, 6.0f, 5.0f}));

    std::vector<float> single{8.0f};
    Core::vec_reverse(single.data(), single.data(), 1);
    Core::vec_reverse(src.data(), dst.data(), -1);
    EXPECT_EQ(single, std::vector<float>{8.0f});
    EXPECT_EQ(dst, (std::vector<float>{7.0f, 6.0f, 5.0f}));
}

TEST(VectorOps, ReverseKeepsNaNPayloads)
{
    const uint32_t signalling = 0x7FA00001u;  // a signalling NaN with a payload
    const uint32_t quiet = 0xFFC12345u;
    std::vector<float> v{std::bit_cast<float>(signalling), 1.0f, std::bit_cast<float>(quiet)};
    Core::vec_reverse(v.data(), v.data(), 3);
    EXPECT_EQ(std::bit_cast<uint32_t>(v[0]), quiet);
    EXPECT_EQ(std::bit_cast<uint32_t>(v[2]), signalling);
    std::vector<float> out(3);
    Core::vec_reverse(v.data(), out.data(), 3);
    EXPECT_EQ(std::bit_cast<uint32_t>(out[0]), signalling);
}

}  // namespace
