/*
 * Checks the modulation wave shapes by filling a ModWaveState by hand, fetching a function through
 * getFMShapeFunction or getAMShapeFunction and comparing the sample it returns. The functions take
 * the state by pointer and some write to it, so a test either starts from a fresh state or relies
 * on what the previous call left there. The random shapes also draw from the CrtRand generator,
 * which must be reseeded before their values can be predicted.
 */
#include <gtest/gtest.h>

#include <vector>

#include "source/engine/wavetable/CrtRand.h"
#include "source/engine/wavetable/ModWaveFunctions.h"

namespace {

ModWaveState stateAt(double phase, float step = 0.0f)
{
    ModWaveState s{};
    s.phase = phase;
    s.step = step;
    s.tableLength = 1024;
    return s;
}

}  // namespace

TEST(ModWaveFunctionsTest, ShapeValuesAtKnownPhases)
{
    struct Case {
        const char* name;
        int32_t shape;
        double phase;
        float bipolar;
        float unipolar;
    };
    // Outside the sine abs and custom rows, the unipolar value is (bipolar + 1) / 2, so -0.5
    // becomes 0.25. The square is still low at exactly 0.5 and goes high only above it.
    const Case cases[] = {
        {"sine quarter", kModShapeSine, 0.25, 1.0f, 1.0f},
        {"sine start", kModShapeSine, 0.0, 0.0f, 0.5f},
        {"sine three quarters", kModShapeSine, 0.75, -1.0f, 0.0f},
        {"tri start", kModShapeTri, 0.0, 1.0f, 1.0f},
        {"tri quarter", kModShapeTri, 0.25, 0.0f, 0.5f},
        {"tri half", kModShapeTri, 0.5, -1.0f, 0.0f},
        {"ramp up quarter", kModShapeRampUp, 0.25, -0.5f, 0.25f},
        {"ramp up wraps", kModShapeRampUp, 1.25, -0.5f, 0.25f},
        {"ramp down quarter", kModShapeRampDown, 0.25, 0.5f, 0.75f},
        {"square at half", kModShapeSquare, 0.5, -1.0f, 0.0f},
        {"square above half", kModShapeSquare, 0.51, 1.0f, 1.0f},
        {"sine abs quarter", kModShapeSineAbs, 0.25, 1.0f, 1.0f},
        {"sine abs negative half", kModShapeSineAbs, 0.75, 0.5f, 0.5f},
        {"trapeze top", kModShapeTrapeze, 0.1, 1.0f, 1.0f},
        {"trapeze quarter", kModShapeTrapeze, 0.25, 0.0f, 0.5f},
        {"trapeze bottom", kModShapeTrapeze, 0.5, -1.0f, 0.0f},
        {"custom without a table", kModShapeCustom1, 0.3, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each call gets its own state, because a wrapping shape stores the reduced phase and
        // would change the input of the second call.
        ModWaveState b = stateAt(c.phase);
        ModWaveState u = stateAt(c.phase);
        // The sine tables are read without interpolation at 32767 steps: within 1e-5.
        EXPECT_NEAR(getFMShapeFunction(c.shape)(&b), c.bipolar, 1e-5);
        EXPECT_NEAR(getAMShapeFunction(c.shape)(&u), c.unipolar, 1e-5);
    }
}

TEST(ModWaveFunctionsTest, WrappingShapesStoreTheReducedPhase)
{
    ModWaveState s = stateAt(2.75);
    getFMShapeFunction(kModShapeRampUp)(&s);
    EXPECT_DOUBLE_EQ(s.phase, 0.75);
    ModWaveState square = stateAt(2.75);
    getFMShapeFunction(kModShapeSquare)(&square);
    EXPECT_DOUBLE_EQ(square.phase, 2.75) << "the square does not wrap";
}

TEST(ModWaveFunctionsTest, CustomShapesReadTheirTables)
{
    std::vector<float> table(1024);
    for (int32_t i = 0; i < 1024; ++i)
        table[i] = (i - 512) / 512.0f;
    ModWaveState s = stateAt(0.75);
    s.bipolarTable = table.data();
    s.unipolarTable = table.data();
    // Phase 0.75 selects entry 0.75 * 1024 = 768, which holds (768 - 512) / 512 = 0.5. The
    // unipolar getter maps that to (0.5 + 1) / 2 = 0.75.
    EXPECT_FLOAT_EQ(getFMShapeFunction(kModShapeCustom2)(&s), 0.5f);
    EXPECT_FLOAT_EQ(getAMShapeFunction(kModShapeCustom3)(&s), 0.75f);
    // The phase wraps to 0.999, and 0.999 * 1024 = 1022.98 is cut down to entry 1022 without
    // interpolation.
    s.phase = 1.999;
    EXPECT_FLOAT_EQ(getFMShapeFunction(kModShapeCustom1)(&s), table[1022]);
}

TEST(ModWaveFunctionsTest, SteppedRandomHoldsUntilThePhaseFallsToTheStep)
{
    // Seed 1 makes the first two draws 41 and 18467, which scale to -0.994875 and -0.691625.
    // Phases 0.5 and 0.99 lie above the step of 0.01 and hold the value, while 0.005 lies below it
    // and draws again.
    crtSeedRand(1);
    ModWaveState s = stateAt(0.0, 0.01f);
    const ModWaveFunc steppy = getFMShapeFunction(kModShapeNoiseSteppy);
    const float first = steppy(&s);
    EXPECT_FLOAT_EQ(first, (41 % 16000 - 8000) / 8000.0f);
    s.phase = 0.5;
    EXPECT_EQ(steppy(&s), first);
    s.phase = 0.99;
    EXPECT_EQ(steppy(&s), first);
    s.phase = 0.005;
    const float second = steppy(&s);
    EXPECT_FLOAT_EQ(second, (18467 % 16000 - 8000) / 8000.0f);

    crtSeedRand(1);
    ModWaveState u = stateAt(0.0, 0.01f);
    EXPECT_FLOAT_EQ(getAMShapeFunction(kModShapeNoiseSteppy)(&u), 41 / 16000.0f);
}

TEST(ModWaveFunctionsTest, SmoothRandomRampsFromLevelBySlope)
{
    crtSeedRand(1);
    ModWaveState s = stateAt(0.0, 0.01f);
    s.level = 0.25f;
    s.slope = 0.5f;
    const ModWaveFunc smooth = getFMShapeFunction(kModShapeNoiseSmooth);
    const float target = (41 % 16000 - 8000) / 8000.0f;
    // The level becomes 0.25 + 0.5 = 0.75 and the new slope -0.994875 - 0.75 = -1.744875, so half
    // a cycle later the output is about -0.1224.
    EXPECT_FLOAT_EQ(smooth(&s), 0.75f) << "a draw moves the level on by the old slope";
    EXPECT_FLOAT_EQ(s.slope, target - 0.75f);
    s.phase = 0.5;
    EXPECT_FLOAT_EQ(smooth(&s), 0.75f + (target - 0.75f) * 0.5f);
}

TEST(ModWaveFunctionsTest, IndexesAreClamped)
{
    // Indexes below 0 use entry 0 and those above 11 use entry 11, in both function tables.
    EXPECT_EQ(getFMShapeFunction(-3), bipolarShapeFunctions[0]);
    EXPECT_EQ(getFMShapeFunction(40), bipolarShapeFunctions[11]);
    EXPECT_EQ(getAMShapeFunction(12), unipolarShapeFunctions[11]);
    EXPECT_NE(getFMShapeFunction(1), getAMShapeFunction(1));
}
