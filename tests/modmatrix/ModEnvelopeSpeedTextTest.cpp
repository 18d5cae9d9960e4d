#include "source/modmatrix/ModEnvelopeSpeedText.h"

#include <gtest/gtest.h>

#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/parameters/CQuorvelParam.h"

namespace {

// The normalised value of a speed: (w + 1) / 2 with w = (f - 1) / 9 above 1, (1/f - 1) / -9 below.
double normalizedOfSpeed(double f)
{
    const double w = f >= 1.0 ? (f - 1.0) / 9.0 : (1.0 / f - 1.0) / -9.0;
    return (w + 1.0) / 2.0;
}

TEST(ModEnvelopeSpeedText, TypedTextsSnapToTheCommonSpeeds)
{
    struct Case {
        const char* text;
        double speed;
    };
    const Case cases[] = {
        // "x3" has no leading number, so it reads as speed 1.
        {"2", 2.0},      {"2,0", 2.0},   {"1.97", 2.0},  {"2.5", 2.5},   {"x3", 1.0},    {"1/7", 0.142},
        {"0.14", 0.142}, {"0", 1.0},     {"-0.5", 1.0},  {"", 1.0},      {"abc", 1.0},   {"-4", 0.25},
        {"1/4", 0.25},   {"3/4", 0.25},  {"/4", 0.25},   {"x/4", 0.25},  {"1/9", 0.111}, {"1/10", 0.1},
        {"10", 10.0},    {"9.95", 10.0}, {"0.505", 0.5}, {"0.337", 0.333},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(parseSpeedText(c.text, nullptr), normalizedOfSpeed(c.speed), 1e-6);
    }
    EXPECT_NEAR(parseSpeedText("2", nullptr), 5.0 / 9.0, 1e-6);
    EXPECT_NEAR(parseSpeedText("1/4", nullptr), 1.0 / 3.0, 1e-6);
}

TEST(ModEnvelopeSpeedText, ResultGoesThroughTheParametersConversion)
{
    CQuorvelParam speed(&OscillatorParameterTable[151], kParamKindOscillator, 0, 151, nullptr, nullptr, true);
    // The row's range is -1..1, so the plain result is w itself.
    EXPECT_NEAR(parseSpeedText("2", &speed), 1.0 / 9.0, 1e-6);
    EXPECT_NEAR(parseSpeedText("1/4", &speed), -1.0 / 3.0, 1e-6);
    EXPECT_NEAR(parseSpeedText("20", &speed), 19.0 / 9.0, 1e-5) << "nothing clamps a speed above 10";
}

}  // namespace
