/*
 * Checks the text shown for oscillator parameters, mostly by normalising a plain value through its
 * table row and asking the parameter to display it. Some formatters need nothing but the value,
 * and those run without a core. Others read live oscillator state, such as the sequencer's speed
 * mode, wave counts or stack slots, so their tests change that state first and pass the core
 * along. A few calls go straight to a formatter to reach values or buffer contents that the
 * parameter path cannot produce.
 */
#include "source/engine/oscillator/OscillatorFormatters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/files/CMultiSample.h"
#include "support/engine/EngineTestHarness.h"

namespace {

using enginetest::EngineTestHarness;

// The text the host sees for a plain value: normalised through the parameter, shown back.
std::string shown(CQuorvelParam& parameter, float plain)
{
    // The plain value makes a round trip through the normalised range, so a value outside the
    // row's limits cannot be tested this way. The text is copied into the returned string before
    // this buffer goes away.
    Core::CStringBufferd<kParamTextCapacity> out;
    parameter.getDisplayTextEx(parameter.toNormalized(plain), &out, kParamDisplayUnit);
    return out.get();
}

// Builds a temporary parameter for one table row. Leave core null only for rows whose text depends
// on the value alone; instance selects which oscillator a state-reading formatter looks at.
std::string shown(int32_t index, float plain, CQuorvel* core = nullptr, int32_t instance = 0)
{
    CQuorvelParam parameter(&OscillatorParameterTable[index], kParamKindOscillator, instance, index, core, nullptr,
                            true);
    return shown(parameter, plain);
}

// Builds zones with root keys four semitones apart: five zones get keys 48, 52, 56, 60 and 64 with
// indices 0 to 4. Each zone points back at the sample, so the sample must outlive any use of them.
std::unique_ptr<CMultiSample> multisampleOfZones(int32_t count)
{
    auto sample = std::make_unique<CMultiSample>();
    for (int32_t i = 0; i < count; ++i) {
        auto* zone = new sample_zone_t{};
        zone->owner = sample.get();
        zone->rootKey = 48 + 4 * i;
        zone->index = i;
        sample->zones.push_back(zone);
    }
    return sample;
}

TEST(OscillatorFormatters, DisplayTextsOfPlainValues)
{
    struct Case {
        int32_t index;
        float plain;
        const char* text;
    };
    // Row 1 is already in decibels and shows its bottom value, -96, as "-oodB". Rows 71 and 82
    // hold gains: 20 * log10(2) is +6.02 and 0.5 gives -6.02. In rows 11 and 147 the sign picks
    // the mode and the magnitude is the percentage. Row 15 fits adding 0.02 before truncating, so
    // 1.97 stays at entry 1 and 1.99 reaches entry 2. Row 151 is a factor of 1 + 9x for positive x
    // and 1 / (1 + 9|x|) for negative x, so -0.875 gives 1 / 8.875, shown as 0.11.
    const Case cases[] = {
        {1, 12.0f, "+12.00dB"},
        {1, 0.0f, "0.00dB"},
        {1, -95.99f, "-95.99dB"},
        {1, -96.0f, "-oodB"},
        {71, 0.0f, "-oodB"},
        {71, 1.0f, "0.00dB"},
        {71, 2.0f, "+6.02dB"},
        {82, 0.5f, "-6.02dB"},
        {5, -0.05f, "random"},
        {5, 0.5f, "50.00%"},
        {11, -0.25f, " random: 25.00%"},
        {11, 0.25f, "alternating: 25.00%"},
        {11, 0.0f, "off"},
        {147, 0.0f, "ALTERNATE 0.00%"},
        {147, -0.5f, "RANDOM 50.00%"},
        {4, -1.0f, "-100.00cent"},
        {59, 0.5f, "50.00cent"},
        {45, 0.5f, "2000.00 ms"},
        {141, 0.0f, "10.00 grains per second"},
        {141, 1.0f, "200.00 grains per second"},
        {15, 1.97f, "RATE"},
        {15, 1.99f, "BOTH"},
        {13, 2.0f, ""},
        {13, 1.0f, "MID"},
        {17, 3.0f, "FORMANT X-FADE2"},
        {19, 0.0f, "WINDOWED SYNC-PURE"},
        {32, 3.0f, "FM OVERSAMPLED"},
        {33, 12.0f, "FM OSC 1"},
        {33, 18.0f, "FM OSC 7"},
        {35, 11.0f, "CUSTOM 3"},
        {41, 0.0f, "2"},
        {41, 5.0f, "7"},
        {42, 3.0f, "4"},
        {73, 0.0f, "-12"},
        {73, 2.0f, "+12"},
        {128, 0.0f, "Free(Hz)"},
        {132, 1.0f, "IDX STEPY"},
        {150, 2.0f, "Triplet"},
        {153, 4.0f, "VOICE"},
        {153, 5.0f, "DRUM"},
        {123, 1.0f, "PING-PONG"},
        {156, 2.0f, "ONESHOT"},
        {151, 0.0f, "1.00"},
        {151, -1.0f, "1/10"},
        {151, 1.0f, "X10"},
        {151, -0.875f, "0.11"},
        {151, 1.0f / 9.0f, "X2"},
        {0, 1.0f, "100.00%"},
        {2, 0.5f, "Right 50"},
        {3, 12.0f, "+12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " at " + std::to_string(c.plain));
        EXPECT_EQ(shown(c.index, c.plain), c.text);
    }
}

TEST(OscillatorFormatters, OptionsOutsideTheirListAreEmpty)
{
    // Starts with old text, so an empty result proves that the formatter wrote a terminator and
    // did not simply return.
    char buffer[kParamTextCapacity] = "old";
    // -1.5 becomes -1.48 and truncates to -1, which is outside the list, whereas -0.5 below still
    // lands on entry 0.
    optionModShape(buffer, nullptr, -1.5f, 0);
    EXPECT_STREQ(buffer, "");
    optionModShape(buffer, nullptr, -0.5f, 0);
    EXPECT_STREQ(buffer, "SINE") << "-0.48 truncates toward zero to position 0";
    optionModShape(buffer, nullptr, 20.0f, 0);
    EXPECT_STREQ(buffer, "");
    optionModShape(buffer, nullptr, 19.0f, 0);
    EXPECT_STREQ(buffer, "FM OSC 8") << "the list has it even though row 33 never reaches it";
    formatEnvelopeMode(buffer, nullptr, 7.0f, 0);
    EXPECT_STREQ(buffer, "ONESHOT") << "the envelope mode is limited, not emptied";
}

// A typed fraction shows as typed: the parser keeps 1/7 as 142, which the display maps back.
TEST(OscillatorFormatters, TypedSpeedFactorsShowAsTyped)
{
    struct Case {
        const char* typed;
        const char* text;
    };
    // A factor below one is stored as (1 - 1/f) / 9. For 0.142 that is about -0.671, which
    // displays as 0.142 again and is recognised as 1/7. A comma works as the decimal point, a
    // negative number means a fraction, so -4 is 1/4, and 0 falls back to 1.00.
    const Case cases[] = {
        {"1/7", "1/7"}, {"0.14", "1/7"}, {"1/8", "1/8"}, {"1/6", "1/6"}, {"1/3", "1/3"}, {"1/9", "1/9"},
        {"1/10", "1/10"}, {"1/2", "1/2"}, {"3", "X3"}, {"2,5", "2.50"}, {"-4", "1/4"}, {"0", "1.00"},
    };
    CQuorvelParam speed(&OscillatorParameterTable[151], kParamKindOscillator, 0, 151, nullptr, nullptr, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Core::CStringBufferd<64> typed;
        typed.set(c.typed);
        speed.setFromText(&typed);
        Core::CStringBufferd<kParamTextCapacity> out;
        speed.getDisplayTextEx(speed.getNormalized(), &out, kParamDisplayUnit);
        EXPECT_STREQ(out.get(), c.text);
    }
    // 1/7 rounded to the thousandth also shows as the fraction.
    EXPECT_EQ(shown(151, (1.0f - 1.0f / 0.143f) / 9.0f), "1/7");
}

class OscillatorFormattersOnOscillator : public ::testing::Test {
protected:
    // Declared first because the reference and pointer below are taken from it while the fixture
    // is being constructed.
    EngineTestHarness engine;
    COscillator& osc = engine.oscillator(0);
    CQuorvel* core = &engine.core();
};

TEST_F(OscillatorFormattersOnOscillator, SequencerSpeedFollowsTheSpeedMode)
{
    // Sequencer parameter 1 selects how row 127 is read. In mode 0 the text is a rate that follows
    // the cube of the value: 20 * 0.5^3 = 2.5 Hz at one half.
    osc.envSequencer->setParameter(1, 0.0f);
    EXPECT_EQ(shown(127, 1.0f, core), "20.00Hz");
    EXPECT_EQ(shown(127, 0.5f, core), "2.50Hz");
    osc.envSequencer->setParameter(1, 2.0f);
    EXPECT_EQ(shown(127, 0.0f, core), "32T Bars") << "entry 11 of the tempo-sync list";
    osc.envSequencer->setParameter(1, 1.0f);
    EXPECT_EQ(shown(127, 1.0f, core), "1/16");
    osc.envSequencer->setParameter(1, 5.0f);
    CQuorvelParam speed(&OscillatorParameterTable[127], kParamKindOscillator, 0, 127, core, nullptr, true);
    // The formatter is called directly here because shown() uses its own buffer, where untouched
    // text could not be told from empty text.
    char buffer[kParamTextCapacity] = "kept";
    formatSequencerSpeed(buffer, &speed, 0.5f, 0);
    EXPECT_STREQ(buffer, "kept") << "an unknown speed mode writes nothing";
}

TEST_F(OscillatorFormattersOnOscillator, SpeedModeShowsWholeFactors)
{
    // In this mode whole factors carry a lower-case x. Switching it off must bring back the
    // capital X that the same row shows without a core.
    osc.setEnvelopeSpeedMode(true);
    EXPECT_EQ(shown(151, 1.0f, core), "x10");
    EXPECT_EQ(shown(151, -1.0f, core), "1/10");
    EXPECT_EQ(shown(151, 1.0f / 9.0f, core), "x2");
    osc.setEnvelopeSpeedMode(false);
    EXPECT_EQ(shown(151, 1.0f, core), "X10");
}

TEST_F(OscillatorFormattersOnOscillator, WaveCountAndIndexReadTheProcessor)
{
    osc.tableProcessor->waveLimit = 1;
    EXPECT_EQ(shown(133, 0.5f, core), "2") << "fewer than two waves count as two";
    // The value spans from 2 up to the limit, so one half with a limit of 10 gives 2 + 0.5 * 8 =
    // 6. Limits above 256 are cut to 256.
    osc.tableProcessor->waveLimit = 10;
    EXPECT_EQ(shown(133, 0.5f, core), "6");
    osc.tableProcessor->waveLimit = 1000;
    EXPECT_EQ(shown(133, 1.0f, core), "256");
    // Row 131 scales by the number of waves present, not by waveLimit: 0.5 * 8 = 4.00.
    osc.tableProcessor->numWaves = 8;
    EXPECT_EQ(shown(131, 0.5f, core), "4.00");
}

TEST_F(OscillatorFormattersOnOscillator, RootKeysReadTheStackSlotMultisamples)
{
    EXPECT_EQ(shown(79, 0.5f, core), "") << "no multisample";
    EXPECT_EQ(shown(93, 0.5f, core), "0");
    std::unique_ptr<CMultiSample> five = multisampleOfZones(5);
    // Rows 93, 94 and 95 read slots 0, 1 and 2, and slot 2 stays empty. With five zones the full
    // swing is 3 steps either way, and one half gives 1.5, cut to 1.
    osc.stackSlots[0] = five.get();
    osc.stackSlots[1] = five.get();
    EXPECT_EQ(shown(79, 0.5f, core), "1");
    EXPECT_EQ(shown(79, -1.0f, core), "-3");
    EXPECT_EQ(shown(93, 1.0f, core), "3");
    EXPECT_EQ(shown(94, 0.5f, core), "1");
    EXPECT_EQ(shown(95, 0.5f, core), "0") << "slot 3 is empty";
    EXPECT_EQ(shown(79, 0.5f, core, 1), "") << "another oscillator's stack";
    // The slots hold plain pointers, and five is destroyed when this body ends, before the
    // fixture's engine. Clearing them keeps the engine from being torn down with dangling
    // pointers.
    osc.stackSlots[0] = osc.stackSlots[1] = nullptr;
}

}  // namespace
