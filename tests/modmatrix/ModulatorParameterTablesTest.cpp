/*
 * Compares the parameter tables of the modulation envelopes and the LFOs with complete copies of
 * their rows, so that an accidental change to an identifier, range or default is noticed. Further
 * tests derive the automatable identifiers from the tables and compare them with the host's list,
 * probe which LFO rows exist per voice, and check the texts shown for chosen values. Rows are
 * addressed by position throughout, so inserting or moving one affects the lists and the numeric
 * indexes in the later tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/modmatrix/LFOParameterTable.h"
#include "source/modmatrix/ModEnvelopeParameterTable.h"
#include "support/engine/ParamTableChecks.h"

using enginetest::ExpectedParamRow;

namespace {

// Columns: identifier of the first and the last instance, name of the first, short and long
// formats, min, max, initial, host default, display kind, ordinal, automatable, auxCode,
// numericId, alias.
// clang-format off
const std::vector<ExpectedParamRow> kModEnvelopeRows = {
    {"MODENV_0_Enabled", "MODENV_7_Enabled", "ModEnv 1 Enabled", "ModEnv %i Enabled", "Mod Envelope %i Enabled", 0, 1, 1, 1, 10, 0, true, 0, 0, nullptr},
    {"MODENV_0_SYNC", "MODENV_7_SYNC", "ModEnv 1 Sync", "ModEnv%iSync", "Mod Envelope %i Sync", 0, 2, 0, 0, 1, 1, false, 0, 0, nullptr},
    {"MODENV_0_TIMESCALE", "MODENV_7_TIMESCALE", "ModEnv 1 Speed", "ModEnv%iSpeed", "Mod Envelope %i Speed", -1, 1, 0, 0, 0, 2, true, 0, 0, nullptr},
    {"MODENV_0_OFFSET", "MODENV_7_OFFSET", "ModEnv 1 Offset", "ModEnv%iOffset", "Mod Envelope %i Offset", -1, 1, 1, 1, 6, 3, true, 0, 0, nullptr},
    {"MODENV_0_MODE", "MODENV_7_MODE", "ModEnv 1 Mode", "ModEnv%iMode", "Mod Envelope %i Mode", 0, 5, 4, 4, 1, 4, false, 0, 0, nullptr},
};
// Identifiers count LFOs from 0 while the shown names count from 1, so LFO_3 is the fourth and
// last. The ordinals run from 0 to 14 in row order. Shape is the one row here whose initial value,
// 1, differs from its host default, 0, so the two columns must not be merged or swapped.
const std::vector<ExpectedParamRow> kLFORows = {
    {"LFO_0_Shape", "LFO_3_Shape", "LFO1 Shape", "LFO%iShp.", "LFO %i shape", 0, 19, 1, 0, 1, 0, true, 1, 0, nullptr},
    {"LFO_0_Phase", "LFO_3_Phase", "LFO1 Phase", "LFO%iPhs.", "LFO %i phase", 0, 1, 0, 0, 6, 1, true, 1, 0, nullptr},
    {"LFO_0_Offset", "LFO_3_Offset", "LFO1 Offset", "LFO%iOfst.", "LFO %i offset", -1, 1, 0, 0, 6, 2, true, 1, 0, nullptr},
    {"LFO_0_Mode", "LFO_3_Mode", "LFO1 Mode", "LFO%iMode", "LFO %i mode", 0, 6, 0, 0, 1, 3, false, 1, 0, nullptr},
    {"LFO_0_Sync", "LFO_3_Sync", "LFO1 Sync Mode", "LFO%iSyncMode", "LFO %i sync mode", 0, 3, 0, 0, 1, 4, true, 0, 0, nullptr},
    {"LFO_0_Rate", "LFO_3_Rate", "LFO1 Rate", "LFO%iRate", "LFO %i rate", 0, 1, 0, 0, 0, 5, true, -1, 0, nullptr},
    {"LFO_0_FadeSyncEn", "LFO_3_FadeSyncEn", "LFO1 Fade use sync ", "LFO%iFadeSncEn", "LFO %i fade sync enable", 0, 1, 0, 0, 10, 6, false, 1, 0, nullptr},
    {"LFO_0_Fadein", "LFO_3_Fadein", "LFO1 Fade In", "LFO%iFdIn", "LFO %i fade in", 0, 1000, 0, 0, 7, 7, true, 1, 0, nullptr},
    {"LFO_0_FadeinSync", "LFO_3_FadeinSync", "LFO1 Fade In Sync", "LFO%iFdInS", "LFO %i fade-in sync", 0, 12, 0, 0, 1, 8, false, 1, 0, nullptr},
    {"LFO_0_FadeinCurve", "LFO_3_FadeinCurve", "LFO1 Fade In Curve", "LFO%iFxCrv", "LFO %i fade-in curve", -10, 10, 0, 0, 6, 9, false, 1, 0, nullptr},
    {"LFO_0_delay_SyncEn", "LFO_3_delay_SyncEn", "LFO1 DelaySyncEnable", "LFO%iDlySncEn", "LFO %i delay sync enable", 0, 1, 0, 0, 10, 10, false, 1, 0, nullptr},
    {"LFO_0_Delay", "LFO_3_Delay", "LFO1 Delay", "LFO%iDly", "LFO %i delay", 0, 1000, 0, 0, 7, 11, true, 1, 0, nullptr},
    {"LFO_0_DelaySync", "LFO_3_DelaySync", "LFO1 DelaySync", "LFO%iDlyS", "LFO %i delay sync", 0, 12, 0, 0, 1, 12, false, 1, 0, nullptr},
    {"LFO_0_Oneshot", "LFO_3_Oneshot", "LFO1 OneShot", "LFO%iOneShot", "LFO %i One Shot enable", 0, 1, 0, 0, 10, 13, false, 1, 0, nullptr},
    {"LFO_0_SYNC_MOD", "LFO_3_SYNC_MOD", "LFO1 Synced Modulation", "LFO%iSyncMod", "LFO %i synced modulation", 0, 1, 0, 0, 10, 14, false, 1, 0, nullptr},
};
// clang-format on

TEST(ModulatorParameterTables, EveryRowAsListed)
{
    // The last argument is the index of the last instance, 7 for eight envelopes and 3 for four
    // LFOs, not the count. The size checks make sure that a row added to a table is also added to
    // the list here.
    enginetest::expectParamTable(modEnvelopeParameterTable(), kModEnvelopeRows, 7);
    EXPECT_EQ(kNumModEnvelopeParams, static_cast<int32_t>(kModEnvelopeRows.size()));
    enginetest::expectParamTable(lfoParameterTable(), kLFORows, 3);
    EXPECT_EQ(kNumLFOParams, static_cast<int32_t>(kLFORows.size()));
}

TEST(ModulatorParameterTables, AutomatableRowsAreTheHostsIdentifiers)
{
    // The automatable rows are repeated for each instance: three rows times eight envelopes give
    // 24 identifiers, seven rows times four LFOs give 28. Changing the automatable flag of a row
    // therefore changes what the host sees and has to fail here.
    enginetest::expectAutomatableRowsAreHostList(
        enginetest::automatableIdentifiers(modEnvelopeParameterTable(), kNumModEnvelopeParams, 8),
        enginetest::hostIdentifiers({{"MODENV_%i_", 8, {"Enabled", "TIMESCALE", "OFFSET"}}}), 8);
    enginetest::expectAutomatableRowsAreHostList(
        enginetest::automatableIdentifiers(lfoParameterTable(), kNumLFOParams, 4),
        enginetest::hostIdentifiers({{"LFO_%i_", 4, {"Shape", "Phase", "Offset", "Sync", "Rate", "Fadein", "Delay"}}}),
        4);
}

TEST(ModulatorParameterTables, PerVoiceLFORows)
{
    std::vector<int32_t> perVoice;
    // Starts one below the first row and ends one past the last, so that indexes outside the table
    // must answer no as well.
    for (int32_t k = -1; k <= kNumLFOParams; ++k)
        if (isLFOParameterPerVoice(k))
            perVoice.push_back(k);
    // Shape, Phase, Offset, Sync and Rate. Row 3, Mode, is left out, and so are Fadein and Delay
    // at 7 and 11, although these two are automatable: the two properties are independent.
    EXPECT_EQ(perVoice, (std::vector<int32_t>{0, 1, 2, 4, 5}));
}

TEST(ModulatorParameterTables, EnvelopeListAndSpeedRowsShowTheirTexts)
{
    const param_descriptor_t* envelope = modEnvelopeParameterTable();
    EXPECT_EQ(enginetest::displayText(envelope[1], 2.0f), "Triplet");
    EXPECT_EQ(enginetest::displayText(envelope[4], 4.0f), "OSC");
    // The stored value is a position from -1 to 1, not the factor itself: 0 stands for normal
    // speed and 1 for ten times.
    EXPECT_EQ(enginetest::displayText(envelope[2], 0.0f), "1.00");
    EXPECT_EQ(enginetest::displayText(envelope[2], 1.0f), "X10");
    EXPECT_NE(envelope[2].parseCallback, nullptr);
    const param_descriptor_t* lfo = lfoParameterTable();
    // Row is the position in kLFORows. Values outside a list, such as 20 for Shape, -1 for Sync or
    // 13 for the delay sync, have to give an empty text and not read past the names. The rate row
    // shows 100 r^3 in Hz, so 0.25 gives 1.5625, shown as 1.56Hz.
    const struct {
        int32_t row;
        float value;
        const char* text;
    } kLFOTexts[] = {
        {0, 0.0f, "TRI"},       {0, 17.99f, "CUSTOM2"}, {0, 19.0f, "CUSTOM3"},   {0, 20.0f, ""},
        {3, 6.0f, "FREE"},      {3, 1.0f, "Last Midi Note"}, {4, 2.0f, "Sync Triplet"}, {4, -1.0f, ""},
        {5, 0.25f, "1.56Hz"},   {5, 0.5f, "12.50Hz"},   {8, 0.0f, "OFF"},        {8, 6.0f, "1/1"},
        {12, 12.0f, "1/64"},    {12, 13.0f, ""},
    };
    for (const auto& row : kLFOTexts) {
        SCOPED_TRACE(std::to_string(row.row) + " " + std::to_string(row.value));
        EXPECT_EQ(enginetest::displayText(lfo[row.row], row.value), row.text);
    }
    EXPECT_EQ(enginetest::displayText(lfoParameterTable()[7], 250.0f), "250.00 ms");
}

}  // namespace
