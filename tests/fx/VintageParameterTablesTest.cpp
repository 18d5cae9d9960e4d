/*
 * Pins the parameter tables of the six vintage effects to literal copies of their rows, then
 * checks how properties made from those rows behave. kTables pairs each table function with its
 * expected rows, and one test walks all of them field by field. The other tests build properties
 * through a property manager to check the initial value, the reset value and the automation flag.
 * Row order counts as much as content, because a row's id must equal its index and the effects are
 * addressed by that index.
 */
#include <gtest/gtest.h>

#include <string>

#include "InsertFXTestSupport.h"
#include "source/fx/vintage/VintageEffects.h"
#include "source/fx/vintage/VintageParameterTables.h"

namespace {

// One literal table row. initial is the value a new property starts with and defaultValue is where
// a reset takes it; they are separate because three rows differ. The initialisers below are
// positional, so reordering these fields would silently shift values between members of compatible
// types.
struct ExpectedRow {
    const char* key;
    const char* name;
    const char* shortName;
    float min;
    float max;
    float initial;
    float defaultValue;
    bool automatable;
    float skew;
    int32_t unit;
};

// Voice settings come in blocks of four: times in rows 0 to 3, amounts in 5 to 8 and switches in 9
// to 12, with the LFO rate between the first two. Code that reaches voice k as 5 + k or 9 + k
// depends on this layout. Panning, row 16, is not automatable.
const ExpectedRow kChorusRows[] = {
    {"DelayTime1", "Delay Time 1", "DlyTime1", 0.0f, 50.0f, 15.0f, 15.0f, true, 0.0f, 0},
    {"DelayTime2", "Delay Time 2", "DlyTime2", 0.0f, 50.0f, 24.5f, 24.5f, true, 0.0f, 0},
    {"DelayTime3", "Delay Time 3", "DlyTime3", 0.0f, 50.0f, 39.0f, 39.0f, true, 0.0f, 0},
    {"DelayTime4", "Delay Time 4", "DlyTime4", 0.0f, 50.0f, 34.0f, 34.0f, true, 0.0f, 0},
    {"LFORate", "LFO Rate", "LFORate", 0.0f, 10.0f, 2.0f, 2.0f, true, 0.0f, 5},
    {"DelayAmount1", "Delay Amount 1", "DlyAmnt1", 0.0f, 1.0f, 0.82f, 0.82f, true, 0.0f, 1},
    {"DelayAmount2", "Delay Amount 2", "DlyAmnt2", 0.0f, 1.0f, 0.41f, 0.41f, true, 0.0f, 1},
    {"DelayAmount3", "Delay Amount 3", "DlyAmnt3", 0.0f, 1.0f, 0.59f, 0.59f, true, 0.0f, 1},
    {"DelayAmount4", "Delay Amount 4", "DlyAmnt4", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1},
    {"DelayOn1", "Delay On 1", "DlyOn1", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 8},
    {"DelayOn2", "Delay On 2", "DlyOn2", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 8},
    {"DelayOn3", "Delay On 3", "DlyOn3", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 8},
    {"DelayOn4", "Delay On 4", "DlyOn4", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 8},
    {"WetLevel", "WetLevel", "WetLevel", -24.0f, 24.0f, 0.0f, 0.0f, true, 0.0f, 4},
    {"LFORPhase", "LFO RPhase", "LFORPhase", -180.0f, 180.0f, 0.0f, 0.0f, true, 0.0f, 15},
    {"DryWet", "DryWet", "DryWet", 0.0f, 1.0f, 0.5f, 0.5f, true, 0.0f, 1},
    {"Panning", "Panning", "Panning", -1.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 1},
    {"StereoWidth", "StereoWidth", "StereoWidth", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1},
    {"Feedback", "Feedback", "Feedback", -1.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1},
    {"HPFilter", "HP Filter", "HP Filter", 0.0f, 22000.0f, 0.0f, 0.0f, true, 0.0f, 5},
};
// Feedback starts at 0.66 but resets to 0. Depth, PreDelay and LFORate have a skew of 4 while the
// chorus has none, and Panning in row 10 is again closed to automation.
const ExpectedRow kFlangerRows[] = {
    {"Depth", "Depth", "Depth", 0.0f, 50.0f, 10.0f, 10.0f, true, 4.0f, 0},
    {"PreDelay", "PreDelay", "PreDelay", 0.0f, 20.0f, 0.1f, 0.1f, true, 4.0f, 0},
    {"Feedback", "Feedback", "Feedback", 0.0f, 1.0f, 0.66f, 0.0f, true, 0.0f, 1},
    {"FeedbackPhase", "FeedbackPhase", "FeedbackPhase", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 13},
    {"Filter", "Filter", "Filter", 10.0f, 20000.0f, 10624.0f, 10624.0f, true, 0.0f, 5},
    {"LFORate", "LFORate", "LFORate", 0.0f, 5.0f, 0.08f, 0.08f, true, 4.0f, 5},
    {"LFOShape", "LFOShape", "LFOShape", 0.1f, 1.0f, 0.991f, 0.991f, true, 0.0f, 1},
    {"LFORPhase", "LFO R Phase", "LFORPhase", -180.0f, 180.0f, 0.0f, 0.0f, true, 0.0f, 15},
    {"WetLevel", "WetLevel", "WetLevel", -24.0f, 24.0f, 0.0f, 0.0f, true, 0.0f, 4},
    {"DryWet", "DryWet", "DryWet", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1},
    {"Panning", "Panning", "Panning", -1.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 1},
    {"StereoWidth", "StereoWidth", "StereoWidth", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1},
};
// Resonance starts at 0.6 and resets to 0. The right LFO phase runs from 0 to 360 here, against
// -180 to 180 in the chorus and flanger. In the last row the key "WET GAIN" differs from the name
// "WetGain", so the two can't be swapped.
const ExpectedRow kPhaserRows[] = {
    {"Stages", "Stages", "Stages", 0.0f, 2.0f, 2.0f, 2.0f, true, 0.0f, 13},
    {"LowerFreq", "Low Frequency", "LowFreq", 0.0f, 1.0f, 0.1f, 0.1f, true, 0.0f, 1},
    {"UpperFreq", "Upper Frequency", "UpperFreq", 0.0f, 1.0f, 0.8f, 0.8f, true, 0.0f, 1},
    {"Spread", "Spread", "Spread", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1},
    {"Feedback", "Feedback", "Feedback", -1.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1},
    {"Resonance", "Resonance", "Resonance", -1.0f, 1.0f, 0.6f, 0.0f, true, 0.0f, 1},
    {"LFORate", "LFO Rate", "LFORate", 0.0f, 10.0f, 0.2f, 0.2f, true, 4.0f, 5},
    {"LFOShape", "LFOShape", "LFOShape", 0.0f, 1.0f, 0.425f, 0.425f, true, 0.0f, 1},
    {"LFORPhase", "LFO RPhase", "LFORPhase", 0.0f, 360.0f, 0.0f, 0.0f, true, 0.0f, 15},
    {"StereoWidth", "StereoWidth", "StereoWidth", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1},
    {"DryWet", "DryWet", "DryWet", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1},
    {"WET GAIN", "WetGain", "WetGain", -24.0f, 24.0f, 0.0f, 0.0f, true, 0.0f, 4},
};
// The depths start at 0.004 and not at 0. Depths and LFO rates share a skew of 10.
const ExpectedRow kEnsembleArpRows[] = {
    {"kDepth1", "Depth1", "Depth1", 0.004f, 50.0f, 2.0f, 2.0f, true, 10.0f, 0},
    {"kDepth2", "Depth2", "Depth2", 0.004f, 50.0f, 2.15f, 2.15f, true, 10.0f, 0},
    {"kDepth3", "Depth3", "Depth3", 0.004f, 50.0f, 2.0f, 2.0f, true, 10.0f, 0},
    {"kLFOSlow", "LFOSlow", "LFOSlow", 0.0f, 5.0f, 0.8f, 0.8f, true, 10.0f, 5},
    {"kLFOFast", "LFOFast", "LFOFast", 0.0f, 10.0f, 6.96f, 6.96f, true, 10.0f, 5},
    {"kAmount1", "Amount 1", "Amount1", 0.0f, 1.0f, 0.5f, 0.5f, true, 0.0f, 1},
    {"kAmount2", "Amount 2", "Amount2", 0.0f, 1.0f, 0.2f, 0.2f, true, 0.0f, 1},
    {"kAmount3", "Amount 3", "Amount3", 0.0f, 1.0f, 0.21f, 0.21f, true, 0.0f, 1},
    {"Spread", "Spread", "Spread", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1},
    {"DryWet", "DryWet", "DryWet", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1},
    {"WET GAIN", "WetGain", "WetGain", -24.0f, 24.0f, 0.0f, 0.0f, true, 0.0f, 4},
};
// Holds the same rows as the previous table without the third depth and the third amount. The
// later indices therefore move: kLFOSlow is row 2 instead of 3, and Spread is row 6 instead of 8.
// An index can't be carried from one ensemble to the other.
const ExpectedRow kEnsemble330Rows[] = {
    {"kDepth1", "Depth1", "Depth1", 0.004f, 50.0f, 2.0f, 2.0f, true, 10.0f, 0},
    {"kDepth2", "Depth2", "Depth2", 0.004f, 50.0f, 2.15f, 2.15f, true, 10.0f, 0},
    {"kLFOSlow", "LFOSlow", "LFOSlow", 0.0f, 5.0f, 0.8f, 0.8f, true, 10.0f, 5},
    {"kLFOFast", "LFOFast", "LFOFast", 0.0f, 10.0f, 6.96f, 6.96f, true, 10.0f, 5},
    {"kAmount1", "Amount 1", "Amount1", 0.0f, 1.0f, 0.5f, 0.5f, true, 0.0f, 1},
    {"kAmount2", "Amount 2", "Amount2", 0.0f, 1.0f, 0.2f, 0.2f, true, 0.0f, 1},
    {"Spread", "Spread", "Spread", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1},
    {"DryWet", "DryWet", "DryWet", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1},
    {"WET GAIN", "WetGain", "WetGain", -24.0f, 24.0f, 0.0f, 0.0f, true, 0.0f, 4},
};
// StereoWidth runs from 0 to 180, unlike the 0 to 1 of the other tables that have it, and starts
// at 180 but resets to 0. The last row has the key "Attenuator" and is shown as "Out Gain".
const ExpectedRow kRotaryRows[] = {
    {"Speed", "Speed", "Speed", 0.0f, 2.0f, 0.0f, 0.0f, true, 0.0f, 13},
    {"SpeedFast", "SpeedFast", "SpeedFast", -1.0f, 1.0f, 0.04f, 0.04f, true, 0.0f, 1},
    {"SpeedSlow", "SpeedSlow", "SpeedSlow", -1.0f, 1.0f, -0.22f, -0.22f, true, 0.0f, 1},
    {"Acceleration", "Acceleration", "Acceleration", 0.0f, 1.0f, 0.6f, 0.6f, true, 0.0f, 1},
    {"Drive", "Drive", "Drive", 0.0f, 1.0f, 0.42f, 0.42f, true, 0.0f, 1},
    {"LoHiMix", "LoHiMix", "LoHiMix", 0.0f, 1.0f, 0.365f, 0.365f, true, 0.0f, 1},
    {"Crossover", "Crossover", "Crossover", 400.0f, 1600.0f, 1264.0f, 1264.0f, true, 0.0f, 5},
    {"ResoHorn", "ResoHorn", "ResoHorn", 0.0f, 1.0f, 0.335f, 0.335f, true, 0.0f, 1},
    {"Boost", "Boost", "Boost", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1},
    {"StereoWidth", "StereoWidth", "StereoWidth", 0.0f, 180.0f, 180.0f, 0.0f, true, 0.0f, 13},
    {"FrequencyMod", "FrequencyMod", "FrequencyMod", 0.0f, 2.0f, 2.0f, 2.0f, true, 0.0f, 0},
    {"DryWet", "DryWet", "DryWet", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1},
    {"Attenuator", "Out Gain", "Out Gain", -24.0f, 24.0f, 0.0f, 0.0f, true, 0.0f, 4},
};

// Stores the table function and not its result, so a table is first asked for when a test runs,
// not while this file's constants are being initialised.
struct TableCase {
    const char* effect;
    const VintageParameterTable& (*table)();
    const ExpectedRow* rows;
    int32_t count;
};

// Takes the array by reference so that N is deduced from its type. A plain pointer doesn't match,
// so a lost array size is a compile error and not a wrong count.
template <size_t N>
constexpr int32_t countOf(const ExpectedRow (&)[N])
{
    return int32_t(N);
}

const TableCase kTables[] = {
    {"chorus", vintageChorusTable, kChorusRows, countOf(kChorusRows)},
    {"flanger", vintageFlangerTable, kFlangerRows, countOf(kFlangerRows)},
    {"phaser", vintagePhaserTable, kPhaserRows, countOf(kPhaserRows)},
    {"ensemble arp", vintageEnsembleArpTable, kEnsembleArpRows, countOf(kEnsembleArpRows)},
    {"ensemble 330", vintageEnsemble330Table, kEnsemble330Rows, countOf(kEnsemble330Rows)},
    {"rotary", vintageRotaryTable, kRotaryRows, countOf(kRotaryRows)},
};

TEST(VintageParameterTablesTest, EveryRowFieldForField)
{
    int32_t total = 0;
    for (const TableCase& c : kTables) {
        const VintageParameterTable& table = c.table();
        // Stops the test on a mismatch, because the loop below indexes both arrays up to this
        // count.
        ASSERT_EQ(table.count, c.count) << c.effect;
        // The second call must return the same object, so references and row addresses taken from
        // one call agree with those of the next.
        EXPECT_EQ(&table, &c.table()) << c.effect << ": built once";
        for (int32_t i = 0; i < c.count; ++i) {
            const Ostra::EffectParameterRow& row = table.rows[i];
            const ExpectedRow& want = c.rows[i];
            // Names the effect and row in any failure below, since the field checks themselves
            // print neither.
            SCOPED_TRACE(std::string(c.effect) + " row " + std::to_string(i));
            EXPECT_EQ(row.key, want.key);
            EXPECT_EQ(row.name, want.name);
            EXPECT_EQ(row.shortName, want.shortName);
            // The float checks allow a few units in the last place, not a fixed distance, so they
            // suit 0.004 and 22000 alike.
            EXPECT_FLOAT_EQ(row.min, want.min);
            EXPECT_FLOAT_EQ(row.max, want.max);
            EXPECT_FLOAT_EQ(row.value, want.initial);
            EXPECT_FLOAT_EQ(row.defaultValue, want.defaultValue);
            EXPECT_EQ(row.automatable, want.automatable);
            EXPECT_FLOAT_EQ(row.skew, want.skew);
            EXPECT_EQ(row.unitKind, want.unit);
            // Keeps id and position interchangeable: a row inserted without renumbering the ones
            // after it fails here.
            EXPECT_EQ(row.id, i);
        }
        total += c.count;
    }
    // 20 + 12 + 12 + 11 + 9 + 13 = 77. This catches a table dropped from kTables, or a row removed
    // from both a table and its expected copy, which the row checks alone would accept.
    EXPECT_EQ(total, 77);
}

// Properties made from the rows start at the initial value; a reset moves the three rows
// whose default differs to that default.
TEST(VintageParameterTablesTest, InitialAndDefaultDifferAndResetGoesToTheDefault)
{
    struct Case {
        const VintageParameterTable& (*table)();
        int32_t row;
        const char* key;
        float initial;
        float defaultValue;
    };
    // These are the three rows in which the two values differ. In the others a reset to the wrong
    // one of the two would go unnoticed.
    const Case cases[] = {
        {vintageFlangerTable, 2, "Feedback", 0.66f, 0.0f},
        {vintagePhaserTable, 5, "Resonance", 0.6f, 0.0f},
        {vintageRotaryTable, 9, "StereoWidth", 180.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // A new manager for each case holds just the one property, so the reset can't be affected
        // by earlier cases.
        Ostra::CPropertyManager manager;
        Ostra::ParameterProperty* property = manager.getProperty(c.table().rows[c.row]);
        ASSERT_NE(property, nullptr);
        EXPECT_STREQ(property->getInternalNameText(), c.key);
        EXPECT_FLOAT_EQ(property->getValue(), c.initial) << c.key;
        // The property pointer obtained above is used again after this call, so the reset has to
        // change the value in place and not replace the property.
        manager.resetAllToDefault();
        EXPECT_FLOAT_EQ(property->getValue(), c.defaultValue) << c.key;
    }
}

TEST(VintageParameterTablesTest, PanningIsNotOfferedForAutomation)
{
    // The only two tables with a Panning row. Taking addresses works because each function returns
    // a reference to a table that outlives the call.
    for (const VintageParameterTable* table : {&vintageChorusTable(), &vintageFlangerTable()}) {
        Ostra::CPropertyManager manager;
        int32_t found = 0;
        for (int32_t i = 0; i < table->count; ++i) {
            Ostra::ParameterProperty* property = manager.getProperty(table->rows[i]);
            if (table->rows[i].key == "Panning") {
                ++found;
                EXPECT_FALSE(property->isAutomatable());
                // Checks the flag bit as well as the accessor, so the two can't disagree about the
                // same property.
                EXPECT_EQ(property->getFlags() & Ostra::IPluginParameter::kFlagAutomatable, 0);
            } else {
                EXPECT_TRUE(property->isAutomatable()) << table->rows[i].key;
            }
        }
        // Exactly one Panning row per table. Without the count, a table that had lost the row
        // would pass, as its remaining rows are all automatable.
        EXPECT_EQ(found, 1);
    }
}

}  // namespace
