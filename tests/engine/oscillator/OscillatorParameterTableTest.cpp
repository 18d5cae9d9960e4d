/*
 * Pins the oscillator parameter table: names, numbering, ranges, defaults, groups and value
 * mapping. Static fields are compared directly on the rows, while names and value conversions go
 * through a temporary parameter built on the row without a core. One test walks the whole table
 * for rules that every row must keep; the others sample rows whose values stand out. An edit to
 * the table can therefore need a matching edit here.
 */
#include "source/engine/oscillator/OscillatorParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "source/engine/oscillator/OscillatorFormatters.h"
#include "source/engine/parameters/CQuorvelParam.h"

namespace {

// Returns a reference into the table with no bounds check, so i must lie below
// kNumOscillatorParameters.
const param_descriptor_t& row(int32_t i) { return OscillatorParameterTable[i]; }

std::string text(Core::IString* s) { return s->get(); }

TEST(OscillatorParameterTable, NamesCarryTheOscillatorNumber)
{
    struct Case {
        int32_t instance;
        int32_t index;
        const char* identifier;
        const char* name;
    };
    // The identifier carries the zero-based instance and the display name the one-based number, so
    // instance 7 gives "OSC_ 7" and "OSC8". The space after the underscore is part of the expected
    // identifier, as the comparison is exact.
    const Case cases[] = {
        {0, 0, "OSC_ 0_Volume", "OSC1 Volume"},
        {7, 0, "OSC_ 7_Volume", "OSC8 Volume"},
        {3, 28, "OSC_ 3_LFPHPFSWEEP", "OSC4 LP/HP Sweep"},
        {0, 56, "OSC_ 0_Chorder4Offset", "OSC1 Voice4Transpose"},
        {1, 112, "OSC_ 1_SampleStackSlot4Delay", "OSC2 Sample Slot 4 Delay"},
        {0, 153, "OSC_ 0_GranularEnvTrigger", "OSC1 Granular Env.Trigger"},
        {2, 160, "OSC_ 2_GranularTransient", "OSC3 Granular Transient"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        CQuorvelParam parameter(&row(c.index), kParamKindOscillator, c.instance, c.index, nullptr, nullptr, true);
        EXPECT_EQ(text(parameter.getInternalName()), c.identifier);
        EXPECT_EQ(text(parameter.getName()), c.name);
    }
}

TEST(OscillatorParameterTable, ShortAndLongFormsOfTheOddRows)
{
    EXPECT_STREQ(row(0).shortNameFormat, "O%i.Volume");
    EXPECT_STREQ(row(0).longNameFormat, "OSC %i Vol");
    EXPECT_STREQ(row(35).longNameFormat, "OSC %i FM Shape");
    // Row 152 has no names, but its pointers must still refer to empty strings: EXPECT_STREQ
    // treats a null pointer as different from "".
    EXPECT_STREQ(row(152).nameFormat, "");
    EXPECT_STREQ(row(152).shortNameFormat, "");
    EXPECT_STREQ(row(152).longNameFormat, "");
    EXPECT_STREQ(row(153).shortNameFormat, "OSC%i Granular Env.Trigger");
    EXPECT_STREQ(row(153).longNameFormat, "OSC%i Granular Env Trigger");
    EXPECT_STREQ(row(150).longNameFormat, "OSC %i WT Granular. Sequencer Speed Sync");
}

TEST(OscillatorParameterTable, RowsAreNumberedAutomatedAndLinearAsListed)
{
    int32_t automatable = 0;
    for (int32_t i = 0; i < kNumOscillatorParameters; ++i) {
        SCOPED_TRACE(i);
        // The id stored in a row must equal its position, so inserting or moving a row without
        // renumbering fails here.
        EXPECT_EQ(row(i).moduleParamId, i);
        automatable += row(i).isAutomatable ? 1 : 0;
        EXPECT_EQ(row(i).lawFlags, i == 43 ? kParamLawCubic : 0) << "only the vibrato rate is cubic";
        EXPECT_NE(row(i).displayCallback, nullptr);
        if (i == 151)
            EXPECT_EQ(row(i).parseCallback, parseSpeedFactorText);
        else
            EXPECT_EQ(row(i).parseCallback, defaultParamParseText);
        EXPECT_STRNE(getOscillatorParamGroup(i), "");
    }
    // The total catches a changed automation flag in a row that no other test lists by index.
    EXPECT_EQ(automatable, 114);
}

TEST(OscillatorParameterTable, InitialAndDefaultValuesDifferWhereListed)
{
    struct Case {
        int32_t index;
        float initial;
        float defaultValue;
    };
    // The initial value is what a new parameter holds; the default is a separate field. Row 53,
    // for example, starts at 3 while its default is 0, and row 0 has 1 for both.
    const Case cases[] = {
        {40, 0.5f, 0.0f}, {53, 3.0f, 0.0f},    {54, 4.0f, 0.0f},  {55, 5.0f, 0.0f},
        {56, 7.0f, 0.0f}, {141, 0.6f, 0.6254f}, {151, 1.0f, 0.0f}, {0, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_FLOAT_EQ(row(c.index).initialValue, c.initial);
        EXPECT_FLOAT_EQ(row(c.index).defaultValue, c.defaultValue);
        CQuorvelParam parameter(&row(c.index), kParamKindOscillator, 0, c.index, nullptr, nullptr, true);
        // Checks that a newly built parameter already holds the row's initial value, and that this
        // survives conversion to normalised form and back within 1e-5.
        EXPECT_NEAR(parameter.fromNormalized(parameter.getNormalized()), c.initial, 1e-5);
        EXPECT_NEAR(parameter.fromNormalized(parameter.getDefaultNormalized()), c.defaultValue, 1e-5);
    }
}

TEST(OscillatorParameterTable, RangesKindsGroupsAndTargetOrders)
{
    struct Case {
        int32_t index;
        float minValue;
        float maxValue;
        int32_t kind;
        const char* group;
        int32_t targetOrder;
        bool automatable;
    };
    // The ranges feed the conversion between plain and normalised values, so changing one shifts
    // the meaning of normalised values already stored.
    const Case cases[] = {
        {1, -96.0f, 12.0f, 9, "General", 2, true},
        {5, -0.05f, 1.0f, 6, "General", 4, true},
        {6, 0.0f, 1.0f, 10, "General", 10, false},
        {22, 50.0f, 3500.0f, 7, "Shape/Transform", 4, true},
        {26, 0.0f, 2.0f, 6, "Spectral", 15, true},
        {33, 0.0f, 18.0f, 1, "FM/AM", 0, true},
        {43, 0.0001f, 100.0f, 8, "B-Saw", 10, true},
        {52, 0.0f, 1.0f, 10, "Chorder", 0, true},
        {58, -1.0f, 1.0f, 3, "Chorder", 201, true},
        {78, -1.0f, 1.0f, 6, "General", 35, true},
        {88, -36.0f, 36.0f, 2, "Sample", 401, true},
        {108, 0.0f, 1.0f, 10, "Sample", 406, false},
        {130, 1.0f, 16.0f, 1, "Wavetable/Resample", 13, false},
        {137, 0.0f, 1.0f, 6, "Wavetable/Freeform", 13, false},
        {142, 25.0f, 1000.0f, 7, "Granular", 503, true},
        {160, 0.0f, 1.0f, 10, "Granular", 520, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_FLOAT_EQ(row(c.index).minValue, c.minValue);
        EXPECT_FLOAT_EQ(row(c.index).maxValue, c.maxValue);
        EXPECT_EQ(row(c.index).displayKind, c.kind);
        EXPECT_STREQ(getOscillatorParamGroup(c.index), c.group);
        EXPECT_EQ(getOscillatorParamTargetOrder(c.index), c.targetOrder);
        EXPECT_EQ(row(c.index).isAutomatable != 0, c.automatable);
    }
    // Index 161 is one past the last row. Both it and -1 must yield an empty string, which the
    // walk over valid rows above never accepts.
    EXPECT_STREQ(getOscillatorParamGroup(161), "");
    EXPECT_STREQ(getOscillatorParamGroup(-1), "");
}

TEST(OscillatorParameterTable, CubicRowMapsThroughTheCube)
{
    CQuorvelParam rate(&row(43), kParamKindOscillator, 0, 43, nullptr, nullptr, true);
    // The normalised value is cubed before scaling: 0.5^3 = 0.125 of the range, which gives about
    // 12.5 and not the 50 of a linear row. The next line checks the inverse, a cube root.
    EXPECT_NEAR(rate.fromNormalized(0.5), 0.0001 + 0.125 * (100.0 - 0.0001), 1e-4);
    EXPECT_NEAR(rate.toNormalized(0.0001 + 0.125 * (100.0 - 0.0001)), 0.5, 1e-6);
}

}  // namespace
