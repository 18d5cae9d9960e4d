/*
 * Checks the LFO from the inside out: first the shape tables, then the sample function of each
 * shape id, then the running generator. setShape picks a function through an index-to-id map,
 * setRate sets the phase step, and restart places the phase. After that, tick(n) returns the value
 * at the current phase and then moves on by n samples. Random shapes take their seed from the
 * thread's C-runtime source, so tests that need repeatable output call crtSeedRand first. The
 * later tests cover the fade at a stopped rate, one-shot, offsets and the preview.
 */
#include "source/modmatrix/CLFOGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "source/engine/wavetable/CrtRand.h"
#include "source/modmatrix/LFOShapeTables.h"

namespace {

// Shape index = shape id, so every sample function can be selected.
const int32_t kAllShapes[kLFONumShapeIds] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                             14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};

// Matrix shape indexes.
constexpr int32_t kTri = 0, kSine = 1, kRampUp = 4, kSquare = 10, kRandomSquare = 15, kRandomTri = 16,
                  kCustom1 = 17;

// Works on its own copy of the state. Sample functions may wrap the phase or advance the random
// state, so tests that look at those effects call kLFOSampleFunctions directly.
float evalShape(int32_t id, double phase, LFOSampleState state = {})
{
    state.phase = phase;
    return kLFOSampleFunctions[id](state);
}

// Calls tick count times with n samples each, so the result spans count x n samples and g is left
// at the end of them.
std::vector<float> ticks(CLFOGenerator& g, int32_t count, int32_t n)
{
    std::vector<float> out(static_cast<size_t>(count));
    for (float& v : out)
        v = g.tick(n);
    return out;
}

// Stricter than comparing floats: 0.0 and -0.0 count as different, and a NaN equals a NaN with the
// same bits.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// ---- Shape tables --------------------------------------------------------------------------------

TEST(LFOShapeTables, ValuesAtFivePointsOfTheCycle)
{
    using T = LFOShapeTables;
    struct Row {
        const char* name;
        int32_t table;
        float at[5];  // i = 0, 512, 1024, 1536, 2047
    };
    // Bipolar ramps are 2k - 1: ramp up 2 at 1/4 gives 2 x 11/14 - 1 = 4/7. Ramp down 2 is the
    // negative of ramp up 3, and ramp down 3 that of ramp up 2. Entry 2047 is one step before the
    // cycle closes, so the sine there is slightly below 0 and not 0.
    const Row rows[] = {
        {"sine", T::kSine, {0.0f, 1.0f, 0.0f, -1.0f, -0.003067957f}},
        {"unipolar sine", T::kUnipolarSine, {0.5f, 1.0f, 0.5f, 0.0f, 0.498466f}},
        // k(1/4) = 11/14, k(1/2) = 11/12, k(3/4) = 33/34.
        {"ramp up 2", T::kRampUpFast, {-1.0f, 4.0f / 7.0f, 5.0f / 6.0f, 16.0f / 17.0f, 0.9999112f}},
        {"ramp up 3", T::kRampUpSlow, {-1.0f, -16.0f / 17.0f, -5.0f / 6.0f, -4.0f / 7.0f, 0.98931f}},
        {"ramp down 2", T::kRampDownSlow, {1.0f, 16.0f / 17.0f, 5.0f / 6.0f, 4.0f / 7.0f, -0.98931f}},
        {"ramp down 3", T::kRampDownFast, {1.0f, -4.0f / 7.0f, -5.0f / 6.0f, -16.0f / 17.0f, -0.9999112f}},
        {"square rounded", T::kSquareRounded, {1.0f, 0.0f, -1.0f, 0.0f, 1.0f}},
        {"peak", T::kPeak, {0.0f, 0.0f, 1.0f, 0.0f, 0.0f}},
        {"peak bipolar", T::kPeakBipolar, {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f}},
        // exp(-0.5 (0.5 / 0.15)^2) and exp(-0.5 (0.25 / 0.15)^2).
        {"peak soft", T::kPeakSoft, {0.003865921f, 0.2493522f, 1.0f, 0.2493522f, 0.003908076f}},
        {"peak soft bipolar", T::kPeakSoftBipolar, {-0.9922682f, -0.5012956f, 1.0f, -0.5012956f, -0.9921839f}},
    };
    const int32_t points[5] = {0, 512, 1024, 1536, 2047};
    const LFOShapeTables& tables = lfoShapeTables();
    for (const Row& row : rows) {
        for (int32_t k = 0; k < 5; ++k) {
            SCOPED_TRACE(testing::Message() << row.name << " at " << points[k]);
            // The tables are stored as floats; 1e-6 covers their rounding and that of the literals.
            EXPECT_NEAR(tables[row.table][points[k]], row.at[k], 1e-6);
        }
    }
    // Built before anything asks for them: a fresh build gives the same bits.
    static LFOShapeTables fresh;
    // Building again must not depend on earlier contents or on any running state, as the
    // comparison is byte for byte.
    buildLFOShapeTables(fresh);
    EXPECT_EQ(std::memcmp(&fresh, &tables, sizeof(fresh)), 0);
}

// ---- Sample functions ------------------------------------------------------------------------------

TEST(CLFOGenerator, EveryShapeAtChosenPhasesAndItsStartPhase)
{
    struct Row {
        int32_t id;
        float at[4];  // phase 0.1, 0.3, 0.6, 0.9
        float start;
    };
    // Table shapes read index truncate(2048 p) without interpolation: the sine at 0.1 is entry 204.
    const Row rows[] = {
        {0, {0.8f, 0.4f, 0.2f, 0.8f}, 0.75f},
        {1, {0.6f, -0.2f, -0.6f, 0.6f}, 0.75f},
        {2, {0.7928989f, 0.9757175f, 0.2071011f, 0.2058592f}, 0.0f},
        {3, {0.5857978f, 0.951435f, -0.5857978f, -0.5882816f}, 0.0f},
        {4, {0.768142f, 0.1828186f, 0.1823441f, -0.7698583f}, 0.0f},
        {5, {0.5857978f, 0.951435f, 0.2928989f, 0.2941408f}, 0.0f},
        {6, {0.1f, 0.3f, 0.6f, 0.9f}, 0.0f},
        {7, {-0.8f, -0.4f, 0.2f, 0.8f}, 0.0f},
        {8, {0.09784734f, 0.6497313f, 0.8855388f, 0.9799786f}, 0.0f},
        {9, {-0.9800858f, -0.9250671f, -0.7603434f, -0.1005368f}, 0.0f},
        {10, {0.9f, 0.7f, 0.4f, 0.1f}, 0.0f},
        {11, {0.8f, 0.4f, -0.2f, -0.8f}, 0.0f},
        {12, {0.9800858f, 0.9250671f, 0.7603434f, 0.1005368f}, 0.0f},
        {13, {-0.09784734f, -0.6497313f, -0.8855388f, -0.9799786f}, 0.0f},
        {14, {0.0f, 0.0f, 1.0f, 1.0f}, 0.5f},
        {15, {-1.0f, -1.0f, 1.0f, 1.0f}, 0.5f},
        {16, {1.0f, -1.0f, -1.0f, 1.0f}, 0.75f},
        {17, {1.0f, -0.9542053f, -1.0f, 1.0f}, 0.75f},
        {18, {0.0f, 7.863612e-08f, 0.01742574f, 0.0f}, 0.0f},
        {19, {-1.0f, -0.9999998f, -0.9651485f, -1.0f}, 0.0f},
        {20, {0.02836773f, 0.4103988f, 0.802126f, 0.02861513f}, 0.0f},
        {21, {-0.9432645f, -0.1792023f, 0.6042521f, -0.9427698f}, 0.0f},
    };
    const double phases[4] = {0.1, 0.3, 0.6, 0.9};
    for (const Row& row : rows) {
        for (int32_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(testing::Message() << "id " << row.id << " at " << phases[k]);
            // Tight enough to tell truncation from interpolation: the true sine at 0.1 is 0.5878,
            // while entry 204 holds 0.5858.
            EXPECT_NEAR(evalShape(row.id, phases[k]), row.at[k], 1e-6);
        }
        // A start phase of 0.75 is where the triangle crosses its middle going up: id 1 climbs
        // from -0.6 at 0.6 to 0.6 at 0.9, which is 0 at 0.75.
        EXPECT_EQ(lfoStartPhase(row.id), row.start) << "id " << row.id;
    }
    // Only the start phase is checked here, since ids 23 to 26 also need a random state or a
    // custom table to give a value.
    for (int32_t id = 22; id <= 26; ++id)
        EXPECT_EQ(lfoStartPhase(id), 0.0f) << "id " << id;

    // The wrapping shapes store the wrapped phase; the squares and the sines leave it.
    LFOSampleState s;
    s.phase = 1.6;
    EXPECT_NEAR(kLFOSampleFunctions[7](s), 0.2f, 1e-6);
    EXPECT_NEAR(s.phase, 0.6, 1e-12);
    s.phase = 1.6;
    EXPECT_EQ(kLFOSampleFunctions[15](s), 1.0f);
    EXPECT_EQ(s.phase, 1.6);
    // Phase 1.6 reads the same entry as 0.6, so the table index wraps even though the stored phase
    // does not.
    EXPECT_NEAR(kLFOSampleFunctions[3](s), -0.5857978f, 1e-6);
    EXPECT_EQ(s.phase, 1.6);
}

TEST(CLFOGenerator, RestartedShapesBeginAtTheirStartPhase)
{
    struct Row {
        int32_t index;  // in the matrix map
        float first;
        bool rising;
    };
    // The triangle, trapezoid and rounded square start at 0 going up; the square starts high.
    const Row rows[] = {{kTri, 0.0f, true}, {11, 0.0f, true}, {12, 0.0f, true}, {kSine, 0.0f, true}, {kSquare, 1.0f, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        CLFOGenerator g(kMatrixLFOShapeMap, kMatrixLFOShapeCount);
        g.setShape(row.index);
        g.setRate(2.0f);
        // Restart comes after setShape because it takes the start phase of the shape that is set;
        // changing the shape later leaves the phase alone.
        g.restart(0.0);
        EXPECT_DOUBLE_EQ(g.sampleState().phase, g.getStartPhase());
        EXPECT_NEAR(g.valueAtStart(), row.first, 1e-6);
        // The first tick returns the value at the start phase and steps afterwards, so it agrees
        // with valueAtStart.
        EXPECT_NEAR(g.tick(64), row.first, 1e-6);
        if (row.rising) {
            // The second value lies 64 x 2 / 44,100, about 0.003 of a cycle, further on, which is
            // enough to show the direction.
            EXPECT_GT(g.tick(64), row.first);
        } else {
            EXPECT_EQ(g.tick(64), row.first);
        }
    }
}

TEST(CLFOGenerator, RandomShapesChangeOnTheHalfCycle)
{
    LFOSampleState s;
    // Set by hand, so the next draw is known: 0x1234 is 4660, and 4660 / 65535 is about 0.0711.
    s.randomState = 0x12345678u;
    s.randomMultiplier = kLFORandomMultipliers[0];
    s.level = 0.2;
    s.slope = 0.3;
    const float draw = 0x1234 / 65535.0f;  // the state's upper 16 bits

    LFOSampleState held = s;
    EXPECT_FLOAT_EQ(evalShape(23, 0.3, held), 0.2f);  // no new half cycle: the level holds
    // Random shapes wrap at half a cycle: 0.6 begins a new half and becomes 0.1. The draw then
    // sets the level, 2 x 0.0711 - 1 = -0.858.
    held.phase = 0.6;
    EXPECT_NEAR(kLFOSampleFunctions[23](held), 2.0f * draw - 1.0f, 1e-6);
    EXPECT_NEAR(held.phase, 0.1, 1e-12);
    // The draw uses the state as it was and steps it afterwards.
    EXPECT_EQ(held.randomState, 0x12345678u * 0x9E3779B1u + 1u);

    // A new segment starts where the last ended (0.2 + 0.3) and heads for the draw.
    LFOSampleState line = s;
    line.phase = 0.6;
    const float value = kLFOSampleFunctions[24](line);
    EXPECT_NEAR(line.level, 0.5, 1e-7);
    EXPECT_NEAR(line.slope, draw - 0.5f, 1e-7);
    // Phase 0.1 is a fifth of the way through the half cycle: 0.5 + 0.2 x (0.0711 - 0.5) is about
    // 0.414.
    EXPECT_NEAR(value, 0.5 + 0.1 * 2.0 * (draw - 0.5), 1e-6);
    line = s;
    line.phase = 0.6;
    // Id 25 is the same line mapped to -1..+1: 2 x 0.414 - 1 is about -0.172.
    EXPECT_NEAR(kLFOSampleFunctions[25](line), 2.0 * value - 1.0, 1e-6);
}

TEST(CLFOGenerator, RandomGeneratorAndItsSeed)
{
    // One table under both names.
    EXPECT_EQ(&kLFORandomMultipliers[0], &Spectral::kVariationMultipliers[0]);
    const uint32_t first[8] = {0x9E3779B1, 0xFFE6CC59, 0x2109F6DD, 0x43977AB5,
                               0xBA5703F5, 0xB495A877, 0xE1626741, 0x79695E6B};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(kLFORandomMultipliers[i], first[i]) << i;
    for (uint32_t m : kLFORandomMultipliers)
        EXPECT_EQ(m & 1u, 1u);

    // The thread's C-runtime source gives 41 first after seed 1.
    crtSeedRand(1);
    LFOSampleState s;
    lfoSeedRandom(s);
    // The drawn 41 is both the factor and the index of the multiplier. The resulting state, modulo
    // 64, then selects the multiplier used for all further steps.
    EXPECT_EQ(s.randomState, 41u * kLFORandomMultipliers[41]);
    EXPECT_EQ(s.randomMultiplier, kLFORandomMultipliers[s.randomState % 64]);
    const uint32_t state = s.randomState;
    EXPECT_EQ(lfoRandomDraw(s), static_cast<float>(state >> 16) * kLFORandomScale);
    EXPECT_EQ(s.randomState, state * s.randomMultiplier + 1u);
    EXPECT_NEAR(kLFORandomScale, 1.5259022e-05f, 1e-12);
    s.randomState = 0xFFFF0000u;
    // The largest upper half, 65535, reaches 1, so the range of a draw includes both ends.
    EXPECT_NEAR(lfoRandomDraw(s), 1.0f, 1e-6);
}

// ---- Custom shape --------------------------------------------------------------------------------

TEST(CLFOGenerator, CustomShapeReadsItsTableAndIsSilentWithoutOne)
{
    CLFOGenerator g(kMatrixLFOShapeMap, kMatrixLFOShapeCount);
    g.setShape(kCustom1);
    // At this rate 50 ticks run through about 72 cycles, so the silence covers many different
    // phases.
    g.setRate(1000.0f);
    g.restart(0.0);
    EXPECT_EQ(g.getShapeId(), kLFOCustomShapeId);
    for (float v : ticks(g, 50, 64))
        EXPECT_EQ(v, 0.0f);

    const float table[3] = {-1.0f, 0.25f, 0.75f};
    // A length of zero or less counts as having no table, even with a valid pointer.
    g.setCustomTable(table, 0);
    EXPECT_EQ(g.tick(64), 0.0f);
    g.setCustomTable(table, -4);
    EXPECT_EQ(g.tick(64), 0.0f);

    g.setCustomTable(table, 3);
    // The index is the truncated phase x length: 0.5 x 3 = 1.5 reads entry 1, which is 0.25.
    EXPECT_EQ(evalShape(26, 0.0, g.sampleState()), -1.0f);
    EXPECT_EQ(evalShape(26, 0.5, g.sampleState()), 0.25f);
    // The index stays below the length up to the last phase before 1.
    EXPECT_EQ(evalShape(26, std::nextafter(1.0, 0.0), g.sampleState()), 0.75f);
}

// ---- Rate, phase and the running state -------------------------------------------------------------

TEST(CLFOGenerator, TickStepsWrapsAndCountsCycles)
{
    CLFOGenerator g(kAllShapes, kLFONumShapeIds);
    // Nothing has been set yet, so these are the shape, rate and 44.1 kHz sample rate the
    // generator is constructed with.
    EXPECT_EQ(g.getShapeId(), 3);
    EXPECT_EQ(g.getRate(), 1.0f);
    EXPECT_DOUBLE_EQ(g.sampleState().increment, 1.0 / 44100.0);

    // The step of one tick is rounded to single precision.
    g.restart(0.0);
    g.tick(64);
    const double small = static_cast<float>(64.0 / 44100.0);
    EXPECT_EQ(g.sampleState().phase, small);
    // Shows that the rounding matters for this step; otherwise the comparison above would prove
    // nothing.
    EXPECT_NE(g.sampleState().phase, 64.0 / 44100.0);

    g.setShape(7);
    g.setRate(1000.0f);
    g.restart(0.0);
    const double step = static_cast<float>(1000.0 / 44100.0 * 64.0);
    // One tick covers about 1.4512 cycles, so the wrap must remove whole cycles and cannot rely on
    // steps shorter than one.
    ASSERT_GT(step, 1.0);
    EXPECT_FLOAT_EQ(g.tick(64), -1.0f);
    // The phase already stands at about 0.4512, while the value just returned was still that of
    // phase 0.
    EXPECT_NEAR(g.sampleState().phase, step - 1.0, 1e-12);
    EXPECT_NEAR(g.tick(64), 2.0 * (step - 1.0) - 1.0, 1e-6);
    g.tick(64);
    EXPECT_NEAR(g.sampleState().phase, 3.0 * step - std::trunc(3.0 * step), 1e-12);
    // The cycle count is not wrapped: about 4.3537 after three ticks, of which the phase keeps
    // 0.3537.
    EXPECT_DOUBLE_EQ(g.getCyclesSinceRestart(), 3.0 * step);
    g.restart(0.0);
    EXPECT_EQ(g.getCyclesSinceRestart(), 0.0);

    // A restart that lies samples back starts that far into the cycle.
    g.setRate(10.0f);
    // 1102.5 x 10 / 44,100 = 0.25 of a cycle.
    g.restart(1102.5);
    EXPECT_NEAR(g.sampleState().phase, 0.25, 1e-9);
}

TEST(CLFOGenerator, RateClampsAndStops)
{
    CLFOGenerator g(kMatrixLFOShapeMap, kMatrixLFOShapeCount);
    g.setRate(30000.0f);
    EXPECT_NEAR(g.getRate(), 22045.59f, 0.01f);
    // The limit lies just under half the sample rate, 0.4999 x 44,100, and the exact comparison
    // requires the product in single precision.
    EXPECT_EQ(g.getRate(), 0.4999f * 44100.0f);
    EXPECT_FALSE(g.isStopped());
    g.setRate(-3.0f);
    EXPECT_EQ(g.getRate(), 0.0f);
    EXPECT_TRUE(g.isStopped());
    EXPECT_EQ(g.sampleState().increment, 0.0);
    g.setRate(0.00005f);
    // Stopped means below a small threshold, not exactly zero: the increment stays positive here,
    // yet the generator counts as stopped.
    EXPECT_TRUE(g.isStopped());
    EXPECT_GT(g.sampleState().increment, 0.0);
    g.setRate(0.5f);
    EXPECT_FALSE(g.isStopped());
    // NaN has to end as 0; kept as a rate, it would spoil the phase with the next step.
    g.setRate(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(g.getRate(), 0.0f);
    EXPECT_TRUE(g.isStopped());
}

TEST(CLFOGenerator, StoppedRateFadesOutAndBackInOver4410Samples)
{
    CLFOGenerator g(kMatrixLFOShapeMap, kMatrixLFOShapeCount);
    g.setShape(kSquare);
    // At 0.5 Hz the square stays high for 44,100 samples. The whole test moves the phase by far
    // less, so changes of the output come from the fade alone.
    g.setRate(0.5f);
    g.restart(0.0);
    ASSERT_EQ(g.tick(64), 1.0f);

    const float perBlock = 64.0f / 4410.0f;
    g.setRate(0.0f);
    float last = 1.0f;
    // One block fades by 64 / 4410, about 0.0145. After 68 blocks 0.013 is left, and the 69th is
    // cut off at exactly 0. The first block after the rate change is already reduced.
    for (int32_t block = 1; block <= 69; ++block) {
        const float v = g.tick(64);
        // The fade is a float sum of 64 / 4410 steps.
        EXPECT_NEAR(v, std::max(0.0f, 1.0f - perBlock * block), 1e-5) << block;
        EXPECT_LT(v, last);
        last = v;
    }
    EXPECT_EQ(last, 0.0f);
    for (float v : ticks(g, 20, 64))
        EXPECT_EQ(v, 0.0f);

    g.setRate(0.5f);
    for (int32_t block = 1; block <= 69; ++block)
        EXPECT_NEAR(g.tick(64), std::min(1.0f, perBlock * block), 1e-5) << block;
    // The sum is limited to exactly 1, so a completed fade no longer changes the values.
    EXPECT_EQ(g.getFade(), 1.0f);
    EXPECT_EQ(g.tick(64), 1.0f);
}

TEST(CLFOGenerator, RestartAtRateZeroStaysSilentUntilARateIsSet)
{
    CLFOGenerator g(kMatrixLFOShapeMap, kMatrixLFOShapeCount);
    g.setShape(kSquare);
    // The order matters: with the rate already at zero, the restart begins at phase 0 and fade 0
    // instead of the square's start phase of 0.5.
    g.setRate(0.0f);
    g.restart(0.0);
    EXPECT_EQ(g.sampleState().phase, 0.0);
    EXPECT_EQ(g.getFade(), 0.0f);
    for (float v : ticks(g, 10, 64))
        EXPECT_EQ(v, 0.0f);
    g.setRate(1.0f);
    // Square at phase 0 is -1; it fades in from silence.
    const std::vector<float> in = ticks(g, 69, 64);
    EXPECT_NEAR(in.front(), -64.0f / 4410.0f, 1e-6);
    EXPECT_EQ(in.back(), -1.0f);
    for (size_t i = 1; i < in.size(); ++i)
        EXPECT_LT(in[i], in[i - 1]);
}

TEST(CLFOGenerator, ShapeIndexIsClampedAndUnknownIdsChangeNothing)
{
    CLFOGenerator g(kMatrixLFOShapeMap, kMatrixLFOShapeCount);
    // Indexes are limited to the ends of the map: -5 selects its first entry, 100 its last.
    g.setShape(-5);
    EXPECT_EQ(g.getShapeId(), 1);
    EXPECT_EQ(g.getStartPhase(), 0.75f);
    g.setShape(100);
    EXPECT_EQ(g.getShapeId(), 26);
    EXPECT_EQ(g.getStartPhase(), 0.0f);

    // Id 40 has no sample function; selecting it must keep id 15 along with its start phase and
    // its values.
    const int32_t map[2] = {15, 40};
    CLFOGenerator h(map, 2);
    h.setShape(0);
    h.setRate(1.0f);
    h.restart(0.0);
    h.setShape(1);
    EXPECT_EQ(h.getShapeId(), 15);
    EXPECT_EQ(h.getStartPhase(), 0.5f);
    EXPECT_EQ(h.tick(64), 1.0f);
    // A new shape does not move the running phase.
    const double phase = h.sampleState().phase;
    h.setShape(0);
    EXPECT_EQ(h.sampleState().phase, phase);
}

TEST(CLFOGenerator, OneShotRampUpHoldsJustBelowTheTop)
{
    CLFOGenerator g(kMatrixLFOShapeMap, kMatrixLFOShapeCount);
    g.setShape(kRampUp);
    g.setRate(10.0f);  // 4,410 samples per cycle: 69 blocks
    g.setOneShot(true);
    g.restart(0.0);
    const std::vector<float> out = ticks(g, 100, 64);
    EXPECT_EQ(out.front(), -1.0f);
    size_t i = 1;
    // Counts the blocks in which the ramp still climbs. The last climbing value is about 0.974, at
    // phase 68 x 64 / 4410, so 0.999 separates it clearly from the held value.
    while (i < out.size() && out[i] > out[i - 1] && out[i] < 0.999f)
        ++i;
    EXPECT_EQ(i, 69u);  // the last block of the cycle ends it
    // The end is held at 2 x 0.999999 - 1 = 0.999998. A phase wrapped to 0 would drop the ramp to
    // -1.
    EXPECT_TRUE(g.isOneShotFinished());
    for (; i < out.size(); ++i)
        EXPECT_NEAR(out[i], 0.999998f, 1e-6) << i;

    // A restart plays the cycle again.
    g.restart(0.0);
    EXPECT_FALSE(g.isOneShotFinished());
    EXPECT_EQ(g.tick(64), -1.0f);
}

TEST(CLFOGenerator, RandomSquareAtOneHertzChangesEveryHalfSecond)
{
    // A fixed seed keeps the count below repeatable: two equal draws in a row would look like a
    // missing change.
    crtSeedRand(3);
    CLFOGenerator g(kMatrixLFOShapeMap, kMatrixLFOShapeCount);
    g.setShape(kRandomSquare);
    g.setRate(1.0f);
    g.restart(0.0);
    std::vector<int32_t> changes;
    float last = g.tick(1);
    // Four half seconds and ten samples more, so a fourth change that comes one sample late is
    // still seen.
    for (int32_t i = 1; i < 4 * 22050 + 10; ++i) {
        const float v = g.tick(1);
        EXPECT_GE(v, -1.0f);
        EXPECT_LE(v, 1.0f);
        if (v != last)
            changes.push_back(i);
        last = v;
    }
    ASSERT_EQ(changes.size(), 4u);
    // Single-precision steps put each change within one sample of the exact half second.
    for (size_t k = 0; k < changes.size(); ++k)
        EXPECT_NEAR(changes[k], 22050 * static_cast<int32_t>(k + 1), 1) << k;
}

TEST(CLFOGenerator, RandomTriSegmentsJoinAndMoveByAtLeastATenth)
{
    crtSeedRand(11);
    CLFOGenerator g(kMatrixLFOShapeMap, kMatrixLFOShapeCount);
    g.setShape(kRandomTri);
    g.setRate(50.0f);  // 441 samples per segment
    g.restart(0.0);
    float last = g.tick(1);
    double level = g.sampleState().level;
    int32_t segments = 0;
    float largestJump = 0.0f;
    for (int32_t i = 0; i < 441 * 200; ++i) {
        const float v = g.tick(1);
        // The restart's held value is bipolar, so the first two segments may run steeper.
        if (segments >= 3)
            largestJump = std::max(largestJump, std::fabs(v - last));
        last = v;
        const double next = g.sampleState().level;
        // A new segment shows as a changed level in the state. The least slope of 0.1 makes the
        // next start differ from the last, so a segment between draws is not overlooked.
        if (next != level) {
            ++segments;
            EXPECT_GE(std::fabs(g.sampleState().slope), 0.1) << segments;
            if (segments > 1) {  // after the first, every segment lies within 0..1
                EXPECT_TRUE(next >= 0.0 && next <= 1.0) << next;
            }
            level = next;
        }
    }
    EXPECT_NEAR(segments, 200, 1);
    // Slope at most 1 per half cycle: 4 x 50 / 44,100 per sample, and no step where segments meet.
    ASSERT_GT(largestJump, 0.0f);
    // The limit per sample is about 0.0045, so a break of more than 0.005 where two segments meet
    // would fail here.
    EXPECT_LT(largestJump, 0.005f);
}

TEST(CLFOGenerator, LevelOffsetMovesTheRange)
{
    struct Row {
        float offset, low, high;
    };
    const Row rows[] = {{0.0f, -1.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, {-1.0f, -1.0f, 0.0f}, {0.5f, -0.5f, 1.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.offset);
        CLFOGenerator g(kMatrixLFOShapeMap, kMatrixLFOShapeCount);
        g.setShape(kTri);
        g.setLevelOffset(row.offset);
        // The output is scaled by 1 - |offset / 2| and moved by offset / 2. For 0.5 that is 0.75 x
        // value + 0.25, which turns -1..+1 into -0.5..+1.
        EXPECT_EQ(g.getLevelScale(), 1.0f - std::fabs(row.offset / 2.0f));
        float out[256];
        // 256 points over one cycle hit both peaks of the triangle exactly, so its extremes can be
        // checked closely.
        g.renderPreview(out, 256, 1.0f);
        EXPECT_NEAR(*std::min_element(out, out + 256), row.low, 1e-6);
        EXPECT_NEAR(*std::max_element(out, out + 256), row.high, 1e-6);
    }
}

TEST(CLFOGenerator, PhaseOffsetJumpsAtOnce)
{
    CLFOGenerator g(kMatrixLFOShapeMap, kMatrixLFOShapeCount);
    g.setShape(kRampUp);
    g.setRate(1.0f);
    g.restart(0.0);
    ticks(g, 100, 64);
    const double before = g.sampleState().phase;
    // Worked out before the jump: the ramp is 2 x phase - 1, and the next tick must already read
    // the moved phase.
    const float expected = static_cast<float>(2.0 * (before + 0.25) - 1.0);
    g.setPhaseOffset(0.25f);
    EXPECT_NEAR(g.sampleState().phase, before + 0.25, 1e-12);
    EXPECT_NEAR(g.tick(64), expected, 1e-6);
    const double now = g.sampleState().phase;
    // Only the difference to the previous offset moves the phase, so setting the same offset twice
    // does nothing.
    g.setPhaseOffset(0.25f);
    EXPECT_EQ(g.sampleState().phase, now);
    // Past the end of the cycle the phase wraps.
    g.setPhaseOffset(1.0f);
    EXPECT_NEAR(g.sampleState().phase, now + 0.75 - 1.0, 1e-9);
    // A restart starts from the offset.
    g.restart(0.0);
    // An offset of 1 is a full cycle and starts at phase 0, not at 1.
    EXPECT_EQ(g.sampleState().phase, 0.0);
    g.setPhaseOffset(0.4f);
    g.restart(0.0);
    EXPECT_NEAR(g.sampleState().phase, 0.4, 1e-7);
}

TEST(CLFOGenerator, PreviewCoversTheCyclesFromTheStart)
{
    CLFOGenerator g(kMatrixLFOShapeMap, kMatrixLFOShapeCount);
    g.setShape(kRampUp);
    float out[8];
    // Eight points over one cycle are 1/8 apart, so the ramp rises by 0.25 each. The preview has
    // its own step and needs neither a rate nor a restart.
    g.renderPreview(out, 8, 1.0f);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_NEAR(out[i], -1.0f + 0.25f * i, 1e-6) << i;
    g.renderPreview(out, 8, 2.0f);
    // Two cycles double the step, and point 4 begins the second one at -1 again.
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_NEAR(out[i], -1.0f + 0.5f * (i % 4), 1e-6) << i;
    g.setPhaseOffset(0.5f);
    g.renderPreview(out, 8, 1.0f);
    // The preview starts at the offset: phase 0.5 gives 0, and four points later the phase wraps
    // to 0, which gives -1.
    EXPECT_NEAR(out[0], 0.0f, 1e-6);
    EXPECT_NEAR(out[2], 0.5f, 1e-6);
    EXPECT_NEAR(out[4], -1.0f, 1e-6);
}

// Preview and start value work on copies: the next ticks come out bit for bit as without them.
TEST(CLFOGenerator, PreviewAndStartValueLeaveTheRunningState)
{
    for (int32_t shape : {kSine, kRandomSquare, kRandomTri}) {
        SCOPED_TRACE(shape);
        auto make = [shape]() {
            // Seeding inside the function gives both generators the same random state, so they are
            // twins until one of them is looked at.
            crtSeedRand(42);
            CLFOGenerator g(kMatrixLFOShapeMap, kMatrixLFOShapeCount);
            g.setShape(shape);
            g.setRate(7.0f);
            g.restart(0.0);
            g.setRate(0.0f);  // part-way through a fade
            g.tick(64);
            g.tick(64);
            g.setRate(7.0f);
            return g;
        };
        CLFOGenerator plain = make();
        CLFOGenerator looked = make();
        float preview[300];
        // Random shapes draw while they are rendered; a preview on the live state would use up
        // draws and shift everything that follows.
        looked.renderPreview(preview, 300, 3.0f);
        looked.valueAtStart();
        EXPECT_TRUE(sameBits(ticks(plain, 500, 64), ticks(looked, 500, 64)));
        EXPECT_EQ(plain.getFade(), looked.getFade());
    }
}

TEST(CLFOGenerator, SeedingTheRandomSourceRepeatsTheRandomShapes)
{
    auto run = [](uint32_t seed, int32_t shape) {
        crtSeedRand(seed);
        CLFOGenerator g(kMatrixLFOShapeMap, kMatrixLFOShapeCount);
        g.setShape(shape);
        g.setRate(20.0f);
        g.restart(0.0);
        std::vector<float> out = ticks(g, 300, 64);
        // The second restart is not seeded again, so the repeat has to hold across restarts too,
        // including one that lies 100 samples back.
        g.restart(100.0);
        const std::vector<float> more = ticks(g, 300, 64);
        out.insert(out.end(), more.begin(), more.end());
        return out;
    };
    for (int32_t shape : {kRandomSquare, kRandomTri}) {
        SCOPED_TRACE(shape);
        EXPECT_TRUE(sameBits(run(5, shape), run(5, shape)));
        EXPECT_FALSE(sameBits(run(5, shape), run(6, shape)));
    }
}

TEST(CLFOGenerator, AFinishedOneShotHoldsItsFade)
{
    CLFOGenerator g(kMatrixLFOShapeMap, kMatrixLFOShapeCount);
    g.setShape(kRampUp);
    g.setRate(100.0f);
    g.setOneShot(true);
    g.restart(0.0);
    // A cycle is 441 samples here, so the seventh of the ten ticks finishes it.
    ticks(g, 10, 64);
    ASSERT_TRUE(g.isOneShotFinished());
    const double phase = g.sampleState().phase;
    g.setRate(0.00001f);  // stopped: the held value no longer fades, it keeps the fade it had
    EXPECT_NEAR(g.tick(64), 0.999998f, 1e-6);
    EXPECT_EQ(g.getFade(), 1.0f);
    // The finished phase stays frozen as well, so a later tick cannot move the held value.
    EXPECT_EQ(g.sampleState().phase, phase);
}

}  // namespace
