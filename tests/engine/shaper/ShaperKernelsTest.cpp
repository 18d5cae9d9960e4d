/*
 * Checks the curve table, the block kernel, the plotted form and the generated transfer tables
 * against worked values and measured levels. Tests that render blocks start from flatVoice, whose
 * bands leave the signal as it is, and then change just the settings they are about. A voice state
 * keeps filter and converter memory from block to block, so renders that are compared as a whole
 * each begin with a fresh state.
 */
#include "source/engine/shaper/ShaperKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "source/engine/shaper/ShaperCurveTable.h"
#include "source/engine/shaper/ShaperVoiceState.h"
#include "support/TestSupport.h"

namespace {

// A voice whose two bands are flat (0 dB), so the shaping sees the dry signal.
std::unique_ptr<ShaperVoiceState> flatVoice(float level, float velocity = 1.0f, float amount = 0.0f)
{
    // A peaking band at 0 dB has a flat response whatever its frequency and Q, so the 1000 Hz,
    // 3000 Hz and 0.9 don't colour the result.
    auto v = std::make_unique<ShaperVoiceState>();
    v->eq1.setup(libFX::CBiquadSection::kPeaking, 1000.0f, 0.9f, 0.0f, false);
    v->eq2.setup(libFX::CBiquadSection::kPeaking, 3000.0f, 0.9f, 0.0f, false);
    v->updateLevel = level;
    v->velocity = velocity;
    v->velocityAmount = amount;
    return v;
}

// Renders a constant input through the curve in 64-frame blocks; returns the last block's left.
std::vector<float> renderConstant(int32_t curve, ShaperVoiceState& v, float value, int32_t blocks = 1,
                                  float driveCurve = 0.0f)
{
    std::vector<float> left(64), right(64);
    for (int32_t b = 0; b < blocks; ++b) {
        // The kernel writes its output over its input, so the buffers are refilled for each block;
        // otherwise the second block would shape the output of the first.
        std::fill(left.begin(), left.end(), value);
        std::fill(right.begin(), right.end(), value);
        float* block[2] = {left.data(), right.data()};
        runShaperKernel({curve, 0, driveCurve}, v, block, 64);
    }
    return left;
}

// Renders a copy of the signal in blocks of up to 64 frames with one state throughout, and returns
// the left channel. A length of 100 would be rendered as 64 and then 36 frames.
std::vector<float> renderSignal(int32_t curve, ShaperVoiceState& v, const std::vector<float>& in, float driveCurve = 0.0f)
{
    std::vector<float> left = in, right = in;
    for (size_t done = 0; done < in.size(); done += 64) {
        float* block[2] = {left.data() + done, right.data() + done};
        runShaperKernel({curve, 0, driveCurve}, v, block, int32_t(std::min<size_t>(64, in.size() - done)));
    }
    return left;
}

}  // namespace

TEST(ShaperCurveTable, RowsCarryTheirIdsNamesAndSinglePrecisionGains)
{
    int32_t count = 0;
    const ShaperCurveRow* rows = getShaperCurveTable(&count);
    ASSERT_EQ(count, 18);
    EXPECT_STREQ(rows[0].id, "IDSOFT");
    EXPECT_STREQ(rows[1].name, "SFT-OS");
    EXPECT_TRUE(rows[1].oversampled);
    EXPECT_EQ(rows[3].driveScale, 1600.0f);
    EXPECT_STREQ(rows[17].id, "IDEQ");
    EXPECT_STREQ(rows[17].name, "EQ ONLY");
    // The gains as single-precision values of their decibel products.
    const float gains[18] = {0.5f,       0.5f,       1.0f,       0.5f,       0.70626879f, 0.5f,
                             1.7782794f, 2.8183830f, 3.5481341f, 0.79810494f, 6.7321105f, 0.62946272f,
                             4.4562545f, 0.70626879f, 7.9432826f, 2.0f,       1.0f,       1.0f};
    // The comparison is exact, so a gain worked out in another precision or order of operations
    // can fail in its last bit.
    for (int32_t i = 0; i < count; ++i)
        EXPECT_EQ(rows[i].outputGain, gains[i]) << i;
    // 21 dB is a factor of 11.220, and 0.6 times that is 6.732; 19 dB is 8.913, halved to 4.456.
    EXPECT_NEAR(rows[10].outputGain, 0.6 * std::pow(10.0, 21.0 / 20.0), 1e-6);
    EXPECT_NEAR(rows[12].outputGain, 0.5 * std::pow(10.0, 19.0 / 20.0), 1e-6);
    for (int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].id);
        // Ids have to be unique: with a duplicate the lookup could return only one of the two
        // rows, and the other would fail here.
        EXPECT_EQ(findShaperCurveIndex(rows[i].id), i);
        EXPECT_EQ(rows[i].oversampled, i == 1);
    }
    EXPECT_EQ(findShaperCurveIndex("IDTABLE3"), 9);
    // A miss, like a null id, gives row 0, so a result of 0 alone doesn't tell IDSOFT from an
    // unknown id.
    EXPECT_EQ(findShaperCurveIndex("idtable3"), 0) << "ids match exactly";
    EXPECT_EQ(findShaperCurveIndex(nullptr), 0);
}

TEST(ShaperKernels, VelocityCurveAndFactor)
{
    // The drive curve bends the response only between the ends: velocity 1 gives factor 1 at each
    // curve and amount, and velocity 0 at full amount gives 0.
    for (float curve : {-1.0f, -0.4f, 0.0f, 0.3f, 1.0f})
        for (float amount : {0.0f, 0.5f, 1.0f}) {
            EXPECT_FLOAT_EQ(shaperVelocityFactor(1.0f, curve, amount), 1.0f) << curve << " " << amount;
            EXPECT_FLOAT_EQ(shaperVelocityFactor(0.0f, curve, 1.0f), 0.0f) << curve;
        }
    for (float v : {0.1f, 0.5f, 0.9f})
        EXPECT_FLOAT_EQ(shaperVelocityFactor(v, 0.0f, 1.0f), v) << "drive curve 0 gives k = v";

    // On rendered blocks: velocity 1 is the same as no velocity amount; velocity 0 with amount 1
    // stays dry; with drive curve 0, level 1 at velocity 0.5 sounds as level 0.5.
    const std::vector<float> in = testsupport::noise(256, 7, 0.8f);
    auto reference = flatVoice(0.7f);
    const std::vector<float> expected = renderSignal(0, *reference, in);
    // The reference has no velocity amount, this voice has all of it and a drive curve of 0.8. At
    // velocity 1 neither may change the sound.
    auto full = flatVoice(0.7f, 1.0f, 1.0f);
    const std::vector<float> atFullVelocity = renderSignal(0, *full, in, 0.8f);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR(atFullVelocity[i], expected[i], 1e-6f) << i;

    // The factor of 0 takes the level to 0, which leaves only the dry signal. Curve 3 has a drive
    // of 1600, so even a small share of the shaped signal would show.
    auto silent = flatVoice(1.0f, 0.0f, 1.0f);
    const std::vector<float> dry = renderSignal(3, *silent, in);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR(dry[i], in[i], 1e-6f) << i;

    auto half = flatVoice(0.5f);
    const std::vector<float> halfLevel = renderSignal(0, *half, in);
    // Level 1 times a factor of 0.5 has to act as level 0.5, for the drive as well as for the mix.
    auto halfVelocity = flatVoice(1.0f, 0.5f, 1.0f);
    const std::vector<float> byVelocity = renderSignal(0, *halfVelocity, in);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR(byVelocity[i], halfLevel[i], 1e-6f) << i;
}

TEST(ShaperKernels, CurveValuesOnRenderedBlocks)
{
    struct Case {
        const char* name;
        int32_t curve;
        float level;
        float input;
        float expected;
    };
    const float foldGain = getShaperCurveTable()[4].outputGain;
    // The FOLD inputs are divided by the curve's own drive of 13.5, so the folder sees 1.5 and 3.
    // Folded back at 1, 1.5 becomes 0.5 and 3 becomes -1. FUZZ takes 0.25 x 1600 = 400, clips it
    // to 1 and halves it.
    const Case cases[] = {
        // atan(10)/atan(10) x 0.5 = 0.5, mixed half-way with the dry 1.
        {"SOFT at L 0.5", 0, 0.5f, 1.0f, 0.75f},
        {"FOLD 1.5", 4, 1.0f, 1.5f / 13.5f, 0.5f * foldGain},
        {"FOLD -1.5", 4, 1.0f, -1.5f / 13.5f, -0.5f * foldGain},
        {"FOLD 3", 4, 1.0f, 3.0f / 13.5f, -1.0f * foldGain},
        // Q(0) with the whole mix: the offset of the polynomial.
        {"POLYNOM on silence", 16, 1.0f, 0.0f, -0.30481145f},
        {"FUZZ clips", 3, 1.0f, 0.25f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = flatVoice(c.level);
        std::vector<float> left(64, c.input), right(64, c.input);
        float* block[2] = {left.data(), right.data()};
        runShaperKernel({c.curve, 0, 0.0f}, *v, block, 64);
        // The bands' 1e-19 guard and the atan approximation stay far below this.
        EXPECT_NEAR(left[63], c.expected, 2e-5f);
        EXPECT_NEAR(right[63], c.expected, 2e-5f);
    }
}

TEST(ShaperKernels, FuzzHoldsALoudSineAtHalfScale)
{
    auto v = flatVoice(1.0f);
    const std::vector<float> in = testsupport::sine(441.0, 44100.0, 1024, 0.8f);
    const std::vector<float> out = renderSignal(3, *v, in);
    EXPECT_NEAR(testsupport::peak(out), 0.5f, 1e-6f);
    // At 441 Hz a period has 100 samples, and neighbours at a zero crossing lie about 0.05 apart.
    // At most one sample by each crossing can therefore escape the clip, or 2 in 100, which leaves
    // room above the 95 percent asked for.
    size_t held = 0;
    for (float x : out)
        held += std::fabs(std::fabs(x) - 0.5f) < 1e-6f ? 1 : 0;
    EXPECT_GT(held, out.size() * 95 / 100) << "a drive of 1600 clips all but the zero crossings";
}

TEST(ShaperKernels, TableCurvesReadTheCentreBelowTheThresholdAndTheLastEntryAbove)
{
    // The test reads the tables directly as well as through the kernel, so they have to be loaded
    // before either.
    ensureShaperTablesLoaded();
    for (int32_t j = 0; j < kNumShaperTables; ++j) {
        SCOPED_TRACE(j);
        const int32_t curve = kShaperCurveFirstTable + j;
        const float* table = getShaperTransferTable(j);
        const float gain = getShaperCurveTable()[curve].outputGain;
        // Level 1: x = y x (0.5 + 0.5 x 1) = y.
        struct Read {
            float input;
            int32_t entry;
        };
        // Inputs of 0.07 of either sign stay below the threshold and read the centre entry 8192.
        // Loud ones are held 8191 entries to either side of it, at 16383 and at 1, so entry 0
        // isn't reached.
        for (const Read& r : {Read{0.07f, 8192}, Read{-0.07f, 8192}, Read{2.0f, 16383}, Read{-2.0f, 1}}) {
            auto v = flatVoice(1.0f);
            const std::vector<float> out = renderConstant(curve, *v, r.input);
            EXPECT_NEAR(out[63], table[r.entry] * gain, 1e-5f) << r.input;
        }
    }
}

TEST(ShaperKernels, EqOnlyMeasuresTheBandGainAndCompensatesBoosts)
{
    // The test tone sits on the band's centre frequency, where a peaking band has its full gain,
    // so the measured level is the gain itself.
    const double f = 1000.0;
    const std::vector<float> in = testsupport::sine(f, 44100.0, 8192, 0.25f);
    auto measure = [&](float gainDb, float qPosition) {
        auto v = flatVoice(1.0f);
        // Maps the Q position from 0..1 to M from -1 to 1 and then to Q. Position 0.5 gives M = 0
        // and Q = 0.9, position 0 gives 0.18 and position 1 gives 1.7.
        const float M = -1.0f + 2.0f * qPosition;
        const float q = 4.0f * (0.2f + 0.2f * (M < 0.0f ? 0.9f * M : M)) + 0.1f;
        v->eq1.setup(libFX::CBiquadSection::kPeaking, float(f), q, gainDb, false);
        // The compensation is worked out from these two fields, so they have to agree with the
        // gain and Q given to setup.
        v->eq1Gain = gainDb;
        v->eq1QPosition = qPosition;
        const std::vector<float> out = renderSignal(17, *v, in);
        // After the band has settled, in dB against the input.
        return 20.0 * std::log10(testsupport::rms(out, 4096) / testsupport::rms(in, 4096));
    };
    // Cuts come out at their full depth; only a boost is pulled back, so that +12 dB below ends at
    // 1.2 dB over the input.
    for (float gain : {-24.0f, -12.0f, 0.0f})
        EXPECT_NEAR(measure(gain, 0.5f), gain, 0.1) << gain << " dB: no compensation";
    // +12 dB at Q position 0.5: 12 - (12 x 0.5 + 0.4 x 12).
    EXPECT_NEAR(measure(12.0f, 0.5f), 12.0 - 10.8, 0.1);
}

TEST(ShaperKernels, SplitKeepsTheLeftChannelOnBandOne)
{
    const std::vector<float> in = testsupport::noise(512, 3, 0.5f);
    // The two runs differ in the gain of band 2 alone, so any change in a channel comes from that
    // band.
    auto run = [&](float band2Gain) {
        auto v = flatVoice(1.0f);
        v->eq1.setup(libFX::CBiquadSection::kPeaking, 500.0f, 0.9f, 6.0f, false);
        v->eq2.setup(libFX::CBiquadSection::kPeaking, 3000.0f, 0.9f, band2Gain, false);
        std::vector<float> left = in, right = in;
        // The loop is written out here because renderSignal returns only the left channel and
        // always renders without the split.
        for (size_t done = 0; done < in.size(); done += 64) {
            float* block[2] = {left.data() + done, right.data() + done};
            runShaperKernel({17, 1, 0.0f}, *v, block, 64);
        }
        return std::make_pair(left, right);
    };
    const auto flat = run(0.0f);
    const auto boosted = run(18.0f);
    EXPECT_EQ(flat.first, boosted.first) << "band 2 never touches the left channel";
    // The right channel has to change, or the check on the left would also pass if band 2 were
    // never run.
    EXPECT_GT(std::fabs(testsupport::rms(boosted.second) - testsupport::rms(flat.second)), 0.01);
}

TEST(ShaperKernels, OversampledSoftSettlesAndRestartsAfterAReset)
{
    auto v = flatVoice(1.0f);
    // 40 blocks are 2560 frames, enough for the converter's filters to settle on the constant
    // input. The expected value works out at about 0.459.
    const std::vector<float> settled = renderConstant(1, *v, 0.5f, 40);
    // SOFT of 0.5 at drive 1 with the gain 0.5, through the converter's 0.95 round trip.
    const float expected = float(0.5 * std::atan(10.0) / std::atan(20.0) * 0.95);
    EXPECT_NEAR(settled[63], expected, 0.001f);

    // Without a reset the converter still carries the DC; after one silence comes out at once.
    v->clearEq();
    // The bands have just been cleared and the input is zero, so what is left in the first frame
    // comes from the converter.
    const std::vector<float> carried = renderConstant(1, *v, 0.0f);
    EXPECT_GT(std::fabs(carried[0]), 0.01f);
    // Fills the converter with DC again, so that the reset has something to clear.
    renderConstant(1, *v, 0.5f, 40);
    v->clearEq();
    v->converter.reset();
    const std::vector<float> restarted = renderConstant(1, *v, 0.0f);
    EXPECT_TRUE(testsupport::isSilent(restarted, 1e-5f));
}

TEST(ShaperKernels, EveryCurveRendersFiniteOutputFromNoiseAndUnknownCurvesPassThrough)
{
    ensureShaperTablesLoaded();
    const std::vector<float> in = testsupport::noise(1024, 11, 1.5f);
    for (int32_t curve = 0; curve < kNumShaperCurves; ++curve) {
        SCOPED_TRACE(getShaperCurveTable()[curve].name);
        // Level, velocity and amount all lie between their ends, and the drive curve is negative,
        // so the velocity factor takes part in each render.
        auto v = flatVoice(0.8f, 0.6f, 0.5f);
        EXPECT_TRUE(testsupport::allFinite(renderSignal(curve, *v, in, -0.5f)));
    }
    auto v = flatVoice(1.0f);
    // Index 18 is one past the last row. The comparison is exact, so such a curve must leave the
    // block without even the bands' tiny guard value in it.
    EXPECT_EQ(renderSignal(18, *v, in), in);
}

TEST(ShaperKernels, PlotForm)
{
    const float in[] = {1.0f, -0.5f, 0.02f};
    float out[3] = {};
    plotShaperCurve(0, in, out, 1, 0.5f);
    // d = 0.5: atan(10)/atan(10) x 0.5, mixed half-way with 1.
    EXPECT_NEAR(out[0], 0.75f, 1e-5f);

    float fuzz[3] = {}, beyond[3] = {};
    plotShaperCurve(kShaperCurveFuzz, in, fuzz, 3, 0.3f);
    // The plot treats an index past the table differently from the kernel, which passes the signal
    // through.
    plotShaperCurve(18, in, beyond, 3, 0.3f);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(beyond[i], fuzz[i]) << "curve 18 draws as FUZZ";
    // FUZZ at amount 0.3: d = 480, so 1 and -0.5 clip; 0.02 x 480 clips as well.
    EXPECT_NEAR(fuzz[0], 1.0f + (0.5f - 1.0f) * 0.3f, 1e-6f);
    // -0.5 clips to -1 and is halved to -0.5, the same as the dry value, so the mix can't move it.
    // The input of 1 above ends at 1 - 0.5 x 0.3 = 0.85.
    EXPECT_NEAR(fuzz[1], -0.5f + (-0.5f + 0.5f) * 0.3f, 1e-6f);

    // EQ ONLY and FOLD take no drive: at amount 0 every curve draws the identity.
    for (int32_t curve = 0; curve < kNumShaperCurves; ++curve) {
        plotShaperCurve(curve, in, out, 3, 0.0f);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(out[i], in[i]) << curve;
    }
}

TEST(ShaperTransferTables, GeneratedTablesHaveTheirCharacter)
{
    // Loads the built-in tables anew, so archive entries loaded by an earlier test can't be
    // measured here.
    loadShaperTables();
    struct Character {
        const char* name;
        float peak;
        float peakAt;  // negative: the peak is reached from this input on
        float atHalf;
        float atOne;
    };
    const Character rows[kNumShaperTables] = {
        {"S-PEAK", 0.996f, 1.0f, 0.002f, 0.996f},  {"DEVIL1", 0.308f, 0.15f, 0.128f, 0.239f},
        {"DEVIL2", 0.567f, 0.09f, 0.103f, 0.122f}, {"ROUNDED", 1.0f, 1.0f, 0.501f, 1.0f},
        {"MODE-M", 0.174f, 0.10f, 0.102f, 0.002f}, {"TUB", 1.0f, -0.94f, 0.884f, 1.0f},
        {"XTREM", 0.268f, 0.31f, 0.218f, 0.112f},  {"SMOOTH", 1.0f, 1.0f, 0.912f, 1.0f},
        {"ZERO-X1", 0.188f, 0.09f, 0.023f, 0.0f},  {"ZERO-X2", 0.996f, 0.20f, 0.240f, 0.001f},
    };
    // Turns an input from -1 to 1 into its entry, 8191 entries to each side of the centre: 0.5
    // gives 4095.5, rounded to 4096, so entry 12288, while -1 gives entry 1.
    auto at = [](const float* t, double x) { return t[kShaperTableCentre + int32_t(std::lround(x * 8191.0))]; };
    for (int32_t j = 0; j < kNumShaperTables; ++j) {
        const Character& c = rows[j];
        SCOPED_TRACE(c.name);
        const float* t = getShaperTransferTable(j);
        // 0 at input 0; the straight line drawn across the centre moves it for the one curve
        // that is not odd.
        EXPECT_NEAR(t[kShaperTableCentre], 0.0f, j == 6 ? 0.005f : 0.0f);
        // Only the half above the centre is searched. The strict comparison keeps the first of
        // equal values, so a plateau is reported at its start.
        int32_t best = kShaperTableCentre;
        for (int32_t i = kShaperTableCentre; i < kShaperTablePoints; ++i)
            if (t[i] > t[best])
                best = i;
        EXPECT_NEAR(t[best], c.peak, 0.005f);
        // A positive peakAt must match within 0.005 of the range, about 41 entries. TUB's -0.94
        // instead asks for the peak value from 0.94 up to 1.
        if (c.peakAt > 0.0f)
            EXPECT_NEAR(double(best - kShaperTableCentre) / 8191.0, c.peakAt, 0.005);
        else
            for (double x = -c.peakAt; x <= 1.0; x += 0.01)
                EXPECT_NEAR(at(t, x), c.peak, 0.005f) << x;
        EXPECT_NEAR(at(t, 0.5), c.atHalf, 0.005f);
        EXPECT_NEAR(at(t, 1.0), c.atOne, 0.005f);
        // Pairs each entry with its mirror image, from 8191 and 8193 out to 1 and 16383. Entry 0
        // has no partner and isn't checked.
        for (int32_t i = 1; i < 8192; ++i) {
            ASSERT_GE(t[kShaperTableCentre + i], 0.0f) << "the sign of the input is kept";
            ASSERT_LE(t[kShaperTableCentre - i], 0.0f);
            // Table 6, XTREM, isn't odd, so its negative half is checked by its own values at the
            // end.
            if (j != 6) {
                // The line across the centre is drawn in single precision from its left end.
                ASSERT_NEAR(t[kShaperTableCentre - i], -t[kShaperTableCentre + i], 1e-7f) << i;
            }
        }
    }
    const float* smooth = getShaperTransferTable(7);
    for (int32_t i = 1; i < kShaperTablePoints; ++i)
        ASSERT_GE(smooth[i], smooth[i - 1]) << "SMOOTH rises monotonically, " << i;
    const float* xtrem = getShaperTransferTable(6);
    int32_t lowest = kShaperTableCentre;
    // XTREM's low of -0.297 near input -0.05 has no counterpart in the positive half, whose peak
    // is 0.268 at 0.31.
    for (int32_t i = 0; i < kShaperTableCentre; ++i)
        if (xtrem[i] < xtrem[lowest])
            lowest = i;
    EXPECT_NEAR(xtrem[lowest], -0.297f, 0.005f);
    EXPECT_NEAR(double(lowest - kShaperTableCentre) / 8191.0, -0.05, 0.005);
    EXPECT_NEAR(at(xtrem, -1.0), -0.061f, 0.005f);
}
