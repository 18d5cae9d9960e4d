#include "source/fx/vintage/VintageParameterTables.h"

#include <vector>

namespace {

using Row = Ostra::EffectParameterRow;

// Unit codes: 0 ms, 1 %, 4 dB, 5 Hz, 8 switch, 13 stepped or custom text, 15 phase angle.
constexpr bool kNo = false;
constexpr bool kYes = true;

VintageParameterTable makeTable(std::vector<Row>& rows)
{
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].id = int32_t(i);
    return VintageParameterTable{rows.data(), int32_t(rows.size())};
}

}  // namespace

const VintageParameterTable& vintageChorusTable()
{
    static std::vector<Row> rows = {
        {"DelayTime1", "Delay Time 1", "DlyTime1", 0.0f, 50.0f, 15.0f, 15.0f, kYes, 0.0f, 0, 0},
        {"DelayTime2", "Delay Time 2", "DlyTime2", 0.0f, 50.0f, 24.5f, 24.5f, kYes, 0.0f, 0, 0},
        {"DelayTime3", "Delay Time 3", "DlyTime3", 0.0f, 50.0f, 39.0f, 39.0f, kYes, 0.0f, 0, 0},
        {"DelayTime4", "Delay Time 4", "DlyTime4", 0.0f, 50.0f, 34.0f, 34.0f, kYes, 0.0f, 0, 0},
        {"LFORate", "LFO Rate", "LFORate", 0.0f, 10.0f, 2.0f, 2.0f, kYes, 0.0f, 5, 0},
        {"DelayAmount1", "Delay Amount 1", "DlyAmnt1", 0.0f, 1.0f, 0.82f, 0.82f, kYes, 0.0f, 1, 0},
        {"DelayAmount2", "Delay Amount 2", "DlyAmnt2", 0.0f, 1.0f, 0.41f, 0.41f, kYes, 0.0f, 1, 0},
        {"DelayAmount3", "Delay Amount 3", "DlyAmnt3", 0.0f, 1.0f, 0.59f, 0.59f, kYes, 0.0f, 1, 0},
        {"DelayAmount4", "Delay Amount 4", "DlyAmnt4", 0.0f, 1.0f, 1.0f, 1.0f, kYes, 0.0f, 1, 0},
        {"DelayOn1", "Delay On 1", "DlyOn1", 0.0f, 1.0f, 1.0f, 1.0f, kYes, 0.0f, 8, 0},
        {"DelayOn2", "Delay On 2", "DlyOn2", 0.0f, 1.0f, 1.0f, 1.0f, kYes, 0.0f, 8, 0},
        {"DelayOn3", "Delay On 3", "DlyOn3", 0.0f, 1.0f, 1.0f, 1.0f, kYes, 0.0f, 8, 0},
        {"DelayOn4", "Delay On 4", "DlyOn4", 0.0f, 1.0f, 1.0f, 1.0f, kYes, 0.0f, 8, 0},
        {"WetLevel", "WetLevel", "WetLevel", -24.0f, 24.0f, 0.0f, 0.0f, kYes, 0.0f, 4, 0},
        {"LFORPhase", "LFO RPhase", "LFORPhase", -180.0f, 180.0f, 0.0f, 0.0f, kYes, 0.0f, 15, 0},
        {"DryWet", "DryWet", "DryWet", 0.0f, 1.0f, 0.5f, 0.5f, kYes, 0.0f, 1, 0},
        {"Panning", "Panning", "Panning", -1.0f, 1.0f, 0.0f, 0.0f, kNo, 0.0f, 1, 0},
        {"StereoWidth", "StereoWidth", "StereoWidth", 0.0f, 1.0f, 1.0f, 1.0f, kYes, 0.0f, 1, 0},
        {"Feedback", "Feedback", "Feedback", -1.0f, 1.0f, 0.0f, 0.0f, kYes, 0.0f, 1, 0},
        {"HPFilter", "HP Filter", "HP Filter", 0.0f, 22000.0f, 0.0f, 0.0f, kYes, 0.0f, 5, 0},
    };
    static const VintageParameterTable table = makeTable(rows);
    return table;
}

const VintageParameterTable& vintageFlangerTable()
{
    static std::vector<Row> rows = {
        {"Depth", "Depth", "Depth", 0.0f, 50.0f, 10.0f, 10.0f, kYes, 4.0f, 0, 0},
        {"PreDelay", "PreDelay", "PreDelay", 0.0f, 20.0f, 0.1f, 0.1f, kYes, 4.0f, 0, 0},
        {"Feedback", "Feedback", "Feedback", 0.0f, 1.0f, 0.66f, 0.0f, kYes, 0.0f, 1, 0},
        {"FeedbackPhase", "FeedbackPhase", "FeedbackPhase", 0.0f, 1.0f, 0.0f, 0.0f, kYes, 0.0f, 13, 0},
        {"Filter", "Filter", "Filter", 10.0f, 20000.0f, 10624.0f, 10624.0f, kYes, 0.0f, 5, 0},
        {"LFORate", "LFORate", "LFORate", 0.0f, 5.0f, 0.08f, 0.08f, kYes, 4.0f, 5, 0},
        {"LFOShape", "LFOShape", "LFOShape", 0.1f, 1.0f, 0.991f, 0.991f, kYes, 0.0f, 1, 0},
        {"LFORPhase", "LFO R Phase", "LFORPhase", -180.0f, 180.0f, 0.0f, 0.0f, kYes, 0.0f, 15, 0},
        {"WetLevel", "WetLevel", "WetLevel", -24.0f, 24.0f, 0.0f, 0.0f, kYes, 0.0f, 4, 0},
        {"DryWet", "DryWet", "DryWet", 0.0f, 1.0f, 1.0f, 1.0f, kYes, 0.0f, 1, 0},
        {"Panning", "Panning", "Panning", -1.0f, 1.0f, 0.0f, 0.0f, kNo, 0.0f, 1, 0},
        {"StereoWidth", "StereoWidth", "StereoWidth", 0.0f, 1.0f, 1.0f, 1.0f, kYes, 0.0f, 1, 0},
    };
    static const VintageParameterTable table = makeTable(rows);
    return table;
}

const VintageParameterTable& vintagePhaserTable()
{
    static std::vector<Row> rows = {
        {"Stages", "Stages", "Stages", 0.0f, 2.0f, 2.0f, 2.0f, kYes, 0.0f, 13, 0},
        {"LowerFreq", "Low Frequency", "LowFreq", 0.0f, 1.0f, 0.1f, 0.1f, kYes, 0.0f, 1, 0},
        {"UpperFreq", "Upper Frequency", "UpperFreq", 0.0f, 1.0f, 0.8f, 0.8f, kYes, 0.0f, 1, 0},
        {"Spread", "Spread", "Spread", 0.0f, 1.0f, 0.0f, 0.0f, kYes, 0.0f, 1, 0},
        {"Feedback", "Feedback", "Feedback", -1.0f, 1.0f, 0.0f, 0.0f, kYes, 0.0f, 1, 0},
        {"Resonance", "Resonance", "Resonance", -1.0f, 1.0f, 0.6f, 0.0f, kYes, 0.0f, 1, 0},
        {"LFORate", "LFO Rate", "LFORate", 0.0f, 10.0f, 0.2f, 0.2f, kYes, 4.0f, 5, 0},
        {"LFOShape", "LFOShape", "LFOShape", 0.0f, 1.0f, 0.425f, 0.425f, kYes, 0.0f, 1, 0},
        {"LFORPhase", "LFO RPhase", "LFORPhase", 0.0f, 360.0f, 0.0f, 0.0f, kYes, 0.0f, 15, 0},
        {"StereoWidth", "StereoWidth", "StereoWidth", 0.0f, 1.0f, 1.0f, 1.0f, kYes, 0.0f, 1, 0},
        {"DryWet", "DryWet", "DryWet", 0.0f, 1.0f, 1.0f, 1.0f, kYes, 0.0f, 1, 0},
        {"WET GAIN", "WetGain", "WetGain", -24.0f, 24.0f, 0.0f, 0.0f, kYes, 0.0f, 4, 0},
    };
    static const VintageParameterTable table = makeTable(rows);
    return table;
}

const VintageParameterTable& vintageEnsembleArpTable()
{
    static std::vector<Row> rows = {
        {"kDepth1", "Depth1", "Depth1", 0.004f, 50.0f, 2.0f, 2.0f, kYes, 10.0f, 0, 0},
        {"kDepth2", "Depth2", "Depth2", 0.004f, 50.0f, 2.15f, 2.15f, kYes, 10.0f, 0, 0},
        {"kDepth3", "Depth3", "Depth3", 0.004f, 50.0f, 2.0f, 2.0f, kYes, 10.0f, 0, 0},
        {"kLFOSlow", "LFOSlow", "LFOSlow", 0.0f, 5.0f, 0.8f, 0.8f, kYes, 10.0f, 5, 0},
        {"kLFOFast", "LFOFast", "LFOFast", 0.0f, 10.0f, 6.96f, 6.96f, kYes, 10.0f, 5, 0},
        {"kAmount1", "Amount 1", "Amount1", 0.0f, 1.0f, 0.5f, 0.5f, kYes, 0.0f, 1, 0},
        {"kAmount2", "Amount 2", "Amount2", 0.0f, 1.0f, 0.2f, 0.2f, kYes, 0.0f, 1, 0},
        {"kAmount3", "Amount 3", "Amount3", 0.0f, 1.0f, 0.21f, 0.21f, kYes, 0.0f, 1, 0},
        {"Spread", "Spread", "Spread", 0.0f, 1.0f, 0.0f, 0.0f, kYes, 0.0f, 1, 0},
        {"DryWet", "DryWet", "DryWet", 0.0f, 1.0f, 1.0f, 1.0f, kYes, 0.0f, 1, 0},
        {"WET GAIN", "WetGain", "WetGain", -24.0f, 24.0f, 0.0f, 0.0f, kYes, 0.0f, 4, 0},
    };
    static const VintageParameterTable table = makeTable(rows);
    return table;
}

const VintageParameterTable& vintageEnsemble330Table()
{
    static std::vector<Row> rows = {
        {"kDepth1", "Depth1", "Depth1", 0.004f, 50.0f, 2.0f, 2.0f, kYes, 10.0f, 0, 0},
        {"kDepth2", "Depth2", "Depth2", 0.004f, 50.0f, 2.15f, 2.15f, kYes, 10.0f, 0, 0},
        {"kLFOSlow", "LFOSlow", "LFOSlow", 0.0f, 5.0f, 0.8f, 0.8f, kYes, 10.0f, 5, 0},
        {"kLFOFast", "LFOFast", "LFOFast", 0.0f, 10.0f, 6.96f, 6.96f, kYes, 10.0f, 5, 0},
        {"kAmount1", "Amount 1", "Amount1", 0.0f, 1.0f, 0.5f, 0.5f, kYes, 0.0f, 1, 0},
        {"kAmount2", "Amount 2", "Amount2", 0.0f, 1.0f, 0.2f, 0.2f, kYes, 0.0f, 1, 0},
        {"Spread", "Spread", "Spread", 0.0f, 1.0f, 0.0f, 0.0f, kYes, 0.0f, 1, 0},
        {"DryWet", "DryWet", "DryWet", 0.0f, 1.0f, 1.0f, 1.0f, kYes, 0.0f, 1, 0},
        {"WET GAIN", "WetGain", "WetGain", -24.0f, 24.0f, 0.0f, 0.0f, kYes, 0.0f, 4, 0},
    };
    static const VintageParameterTable table = makeTable(rows);
    return table;
}

const VintageParameterTable& vintageRotaryTable()
{
    static std::vector<Row> rows = {
        {"Speed", "Speed", "Speed", 0.0f, 2.0f, 0.0f, 0.0f, kYes, 0.0f, 13, 0},
        {"SpeedFast", "SpeedFast", "SpeedFast", -1.0f, 1.0f, 0.04f, 0.04f, kYes, 0.0f, 1, 0},
        {"SpeedSlow", "SpeedSlow", "SpeedSlow", -1.0f, 1.0f, -0.22f, -0.22f, kYes, 0.0f, 1, 0},
        {"Acceleration", "Acceleration", "Acceleration", 0.0f, 1.0f, 0.6f, 0.6f, kYes, 0.0f, 1, 0},
        {"Drive", "Drive", "Drive", 0.0f, 1.0f, 0.42f, 0.42f, kYes, 0.0f, 1, 0},
        {"LoHiMix", "LoHiMix", "LoHiMix", 0.0f, 1.0f, 0.365f, 0.365f, kYes, 0.0f, 1, 0},
        {"Crossover", "Crossover", "Crossover", 400.0f, 1600.0f, 1264.0f, 1264.0f, kYes, 0.0f, 5, 0},
        {"ResoHorn", "ResoHorn", "ResoHorn", 0.0f, 1.0f, 0.335f, 0.335f, kYes, 0.0f, 1, 0},
        {"Boost", "Boost", "Boost", 0.0f, 1.0f, 0.0f, 0.0f, kYes, 0.0f, 1, 0},
        {"StereoWidth", "StereoWidth", "StereoWidth", 0.0f, 180.0f, 180.0f, 0.0f, kYes, 0.0f, 13, 0},
        {"FrequencyMod", "FrequencyMod", "FrequencyMod", 0.0f, 2.0f, 2.0f, 2.0f, kYes, 0.0f, 0, 0},
        {"DryWet", "DryWet", "DryWet", 0.0f, 1.0f, 1.0f, 1.0f, kYes, 0.0f, 1, 0},
        {"Attenuator", "Out Gain", "Out Gain", -24.0f, 24.0f, 0.0f, 0.0f, kYes, 0.0f, 4, 0},
    };
    static const VintageParameterTable table = makeTable(rows);
    return table;
}
