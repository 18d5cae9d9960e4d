/*
 * Pins the parameter tables of eight engine modules against rows written out by hand. kinds() ties
 * each real table to its expected rows, its instance count and the identifiers the host knows, and
 * two tests walk that list: one compares every row, the other compares the automatable rows with
 * the host's identifiers. A third test goes past the rows and checks the text that the display
 * callbacks produce for chosen values. Adding, removing or reordering a parameter therefore means
 * changing the expected rows, often the host blocks, and the fixed row indexes in the third test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/engine/GlobalParameterTable.h"
#include "source/engine/arpeggiator/ArpParameterTable.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/DrumSequencerParameterTable.h"
#include "source/engine/filters/CMasterFilter.h"
#include "source/engine/modules/CMasterMixer.h"
#include "source/engine/shaper/ShaperParameterTable.h"
#include "source/engine/trancegate/TranceGateParameterTable.h"
#include "support/engine/ParamTableChecks.h"

using enginetest::ExpectedParamRow;
using enginetest::HostIdentifierBlock;

namespace {

// Columns: identifier of the first and the last instance, name of the first, short and long
// formats, min, max, initial, host default, display kind, ordinal, automatable, auxCode,
// numericId, alias.
// clang-format off
const std::vector<ExpectedParamRow> kMasterFilterRows = {
    {"MasterFLT_Enable", "MasterFLT_Enable", "MSTFLT Enable", "Mst.Flt.Enable", "Master Filter Enable", 0, 1, 1, 1, 10, 0, true, 0, 0, nullptr},
    {"MasterFLT_Cutoff", "MasterFLT_Cutoff", "MSTFLT Cutoff", "Mst.Flt.CtOff", "Master Filter Cutoff", 0, 1, 1, 0, 6, 1, true, 1, 0, nullptr},
    {"MasterFLT_Resonance", "MasterFLT_Resonance", "MSTFLT Resonance", "Mst.Flt.Res.", "Master Filter Resonance", 0, 1, 0, 0, 6, 2, true, 2, 0, nullptr},
    {"MasterFLT_Additional", "MasterFLT_Additional", "MSTFLT Drive/Add/Comb", "Mst.Flt.Add.", "Master Filter Drive/Add/Comb", 0, 3, 0, 0, 6, 6, true, 3, 0, nullptr},
    {"MasterFLT_Type", "MasterFLT_Type", "MSTFLT Type", "Mst.Flt.Type", "Master Filter Type", 0, 47, 0, 0, 1, 0, false, 4, 0, nullptr},
    {"MasterFLT_ 0_ResoMode", "MasterFLT_ 0_ResoMode", "MSTFLT ResoMode/Damp", "MstFlt.ResComp.", "Master Filter Reso Volume Compensation", 0, 11, 1, 1, 6, 5, false, 5, 0, nullptr},
    {"MasterFLT_Gain", "MasterFLT_Gain", "MSTFLT Gain", "MstFlt.Gain.", "Master Filter Post Gain", -12, 12, 0, 0, 9, 6, true, 6, 0, nullptr},
    {"MasterFLT_Keytrack", "MasterFLT_Keytrack", "MSTFLT Keytrack", "Mst.Flt.Ktrk", "MSTFLT Key Track Level", 0, 1, 0, 0, 6, 7, true, 7, 0, nullptr},
};
// The mixer has one instance, so the first and last identifiers are equal. The three volumes run
// from 0 to 2 and start at 1, the middle of the range.
const std::vector<ExpectedParamRow> kMixerRows = {
    {"MixMasterVolume", "MixMasterVolume", "Master Volume", "Master Volume", "Master Volume", 0, 2, 1, 1, 6, 0, true, 0, 0, nullptr},
    {"MixOscillatorsVolume", "MixOscillatorsVolume", "OSC Volume", "OSC Volume", "OSC Master Volume", 0, 2, 1, 1, 6, 1, true, 0, 0, nullptr},
    {"MixDrumKitVolume", "MixDrumKitVolume", "DRM Volume", "DRM Volume", "Drum Kit Volume", 0, 2, 1, 1, 6, 2, true, 0, 0, nullptr},
};
// Identifiers count instances from 0 while displayed names count from 1, so ARP_0_Speed is shown
// as ARP1 Speed. Mode, StartNote, EndNote and VeloMode are not automatable and must stay out of
// the host blocks in kinds().
const std::vector<ExpectedParamRow> kArpRows = {
    {"ARP_0_Speed", "ARP_7_Speed", "ARP1 Speed", "ARP%iSpd.", "Arp %i speed", 0, 26, 4, 0, 1, 0, true, 1, 0, nullptr},
    {"ARP_0_Octaves", "ARP_7_Octaves", "ARP1 Octaves", "ARP%iOct.", "Arp %i octaves", 0, 3, 0, 0, 1, 1, true, 3, 0, nullptr},
    {"ARP_0_Gate", "ARP_7_Gate", "ARP1 Gate Time", "ARP%iGt", "Arp %i gate", 0, 1, 1, 1, 6, 2, true, 4, 0, nullptr},
    {"ARP_0_PattLen", "ARP_7_PattLen", "ARP1 Pattern Length", "ARP%iPLn", "Arp %i pattern length", 2, 32, 16, 16, 1, 3, true, 5, 0, nullptr},
    {"ARP_0_PattIndex", "ARP_7_PattIndex", "ARP1 Pattern Index", "ARP%iPIndex", "Arp %i pattern index", 0, 3, 0, 0, 1, 4, true, 6, 0, nullptr},
    {"ARP_0_Mode", "ARP_7_Mode", "ARP1 Mode", "ARP%iMode.", "Arp %i Mode", 0, 7, 0, 0, 1, 5, false, 0, 0, nullptr},
    {"ARP_0_StartNote", "ARP_7_StartNote", "ARP1 StartNote", "ARP%iStartNote.", "Arp %i Start Note", 0, 127, 0, 0, 1, 6, false, 0, 0, nullptr},
    {"ARP_0_EndNote", "ARP_7_EndNote", "ARP1 EndNote", "ARP%iEndNote.", "Arp %i End Note", 0, 127, 127, 127, 1, 7, false, 0, 0, nullptr},
    {"ARP_0_VeloMode", "ARP_7_VeloMode", "ARP1 Velocity Mode", "ARP%iVeloMode", "Arp %i Velocity Mode", 0, 3, 0, 0, 1, 8, false, 0, 0, nullptr},
    {"ARP_0_Enabled", "ARP_7_Enabled", "ARP1 Enabled", "ARP%iEnabled", "Arp %i Enabled", 0, 1, 1, 1, 10, 9, true, -1, 0, nullptr},
    {"ARP_0_VeloAmount", "ARP_7_VeloAmount", "ARP1 Velocity Amount", "ARP%iVeloAmount", "Arp %i Velo Amount", 0, 1, 1, 1, 6, 10, true, -1, 0, nullptr},
    {"ARP_0_Humanize", "ARP_7_Humanize", "ARP1 Humanize", "ARP%iHumanize", "Arp %i Humanize", 0, 1, 0, 0, 6, 11, true, -1, 0, nullptr},
    {"ARP_0_Shift", "ARP_7_Shift", "ARP1 Shift", "ARP%iShift", "Arp %i Shift", 0, 2, 1, 1, 1, 12, true, -1, 0, nullptr},
    {"ARP_0_StrumStrgth", "ARP_7_StrumStrgth", "ARP1 Strum Strength", "ARP%iStrmStrh", "Arp %i Strum Strength", 0, 1, 1, 1, 6, 13, true, -1, 0, nullptr},
};
// The text (null) is a literal part of three of these identifiers. The host block in kinds()
// repeats it character for character, so the two places have to change together.
const std::vector<ExpectedParamRow> kDrumSequencerRows = {
    {"SEQ_Enabled", "SEQ_Enabled", "DrumSQ Enabled", "DrumSQ Enabled", "Drum Sequencer Enabled", 0, 1, 1, 1, 10, 0, true, 0, 0, nullptr},
    {"SEQ_(null)_Length", "SEQ_(null)_Length", "DrumSQ Length", "DrumSQ Length.", "Drum Sequencer Length", 1, 16, 16, 16, 1, 1, true, 0, 0, nullptr},
    {"SEQ_(null)_Speed", "SEQ_(null)_Speed", "DrumSQ Speed", "DrumSQ Speed", "Drum Sequencer Speed", 0, 7, 0, 0, 1, 2, true, 0, 0, nullptr},
    {"SEQ_(null)_null_Velocity", "SEQ_(null)_null_Velocity", "DrumSQ Velocity", "DrumSQ Velocity", "Drum Sequencer Velocity", 0, 1, 1, 1, 6, 3, true, 0, 0, nullptr},
};
// Each row here carries an alias, unlike those of the other tables. The auxCode is 100 plus the
// ordinal, for example 105 for Contour at ordinal 5, except for Mix, which has 99 at ordinal 4.
// Mode is the one row that is not automatable.
const std::vector<ExpectedParamRow> kTranceGateRows = {
    {"TG0_Enabled", "TG7_Enabled", "STEP1 On/Off", "SQEnbld", "Enabled", 0, 1, 1, 1, 10, 0, true, 100, 0, "TGEnabled"},
    {"TG0_Speed", "TG7_Speed", "STEP1 Speed", "SQSpeed", "Speed", 0, 23, 2, 2, 1, 1, true, 101, 0, "TGSpeed"},
    {"TG0_Mode", "TG7_Mode", "STEP1 Mode", "SQMode", "Mode", 0, 1, 0, 0, 1, 2, false, 102, 0, "TGMode"},
    {"TG0_Length", "TG7_Length", "STEP1 Length", "SQLength", "Length", 2, 32, 16, 16, 1, 3, true, 103, 0, "TGLength"},
    {"TG0_Mix", "TG7_Mix", "STEP1 Volume Mix", "SQ Volume Mix", "VolMix", 0, 1, 1, 1, 6, 4, true, 99, 0, "TGMix"},
    {"TG0_Contour", "TG7_Contour", "STEP1 Contour", "SQContour", "Contour", 0, 1, 0.99f, 0.99f, 6, 5, true, 105, 0, "TGContour"},
    {"TG0_Width", "TG7_Width", "STEP1 Stereo Width", "SQWidth", "Width", 0, 1, 1, 1, 6, 6, true, 106, 0, "TGWidth"},
    {"TG0_Gate", "TG7_Gate", "STEP1 Gate", "SQGate", "Gate", 0, 1, 1, 1, 6, 7, true, 107, 0, "TGGate"},
    {"TG0_Decay", "TG7_Decay", "STEP1 Decay", "SQDecay", "Decay", 0, 1, 0, 0, 6, 8, true, 108, 0, "TGDecay"},
    {"TG0_Delay", "TG7_Delay", "STEP1 Delay", "SQDelay", "Delay", 0, 8, 0, 0, 1, 9, true, 109, 0, "TGDelay"},
    {"TG0_FadeIn", "TG7_FadeIn", "STEP1 Fade In/Out", "TGFadeIn", "FadeIn", 0, 16, 0, 0, 1, 10, true, 110, 0, "TGFadeIn"},
};
// Slots are told apart by note name instead of number, from C for the first to B for the twelfth,
// so the formats take %s where other tables take %i. Ordinal, auxCode and numericId are three
// separate numberings: transpose has 0, 4 and 1, volume has 1, 0 and 0. Only from delay onwards do
// ordinal and numericId agree, so one can't be derived from the other.
const std::vector<ExpectedParamRow> kDrumKitRows = {
    {"DRUM_C_transpose", "DRUM_B_transpose", "DRM C Pitch", "DRM-%s.Pitch.", "Drum Kit Slot %s Pitch", -12, 12, 0, 0, 0, 0, true, 4, 1, nullptr},
    {"DRUM_C_volume", "DRUM_B_volume", "DRM C Volume", "DRM-%s.vol.", "Drum Kit Slot %s Volume", 0, 1, 1, 1, 6, 1, true, 0, 0, nullptr},
    {"DRUM_C_pan", "DRUM_B_pan", "DRM C Pan", "DRM-%s.pan", "Drum Kit Slot %s Pan", -1, 1, 0, 0, 4, 2, true, 3, 3, nullptr},
    {"DRUM_C_spike", "DRUM_B_spike", "DRM C Spike", "DRM-%s.spike.", "Drum Kit Slot %s Spike", 0, 1, 0, 0, 6, 3, true, 1, 2, nullptr},
    {"DRUM_C_delay", "DRUM_B_delay", "DRM C Delay", "DRM-%s.delay.", "Drum Kit Slot %s Delay", -1000, 1000, 0, 0, 7, 4, true, 5, 4, nullptr},
    {"DRUM_C_lpf", "DRUM_B_lpf", "DRM C LP Filter", "DRM-%s.lpf.", "Drum Kit Slot %s LPF", 0, 1, 1, 1, 6, 5, true, 6, 5, nullptr},
    {"DRUM_C_hpf", "DRUM_B_hpf", "DRM C HP Filter", "DRM-%s.hpf.", "Drum Kit Slot %s HPF", 0, 1, 0, 0, 6, 6, true, 7, 6, nullptr},
    {"DRUM_C_start", "DRUM_B_start", "DRM C Smp Start", "DRM-%s.start.", "Drum Kit Slot %s Sample Start", 0, 1, 0, 0, 0, 7, true, 8, 7, nullptr},
    {"DRUM_C_end", "DRUM_B_end", "DRM C Smp End", "DRM-%s.end.", "Drum Kit Slot %s Sample End", 0, 1, 1, 1, 0, 8, true, 9, 8, nullptr},
    {"DRUM_C_gain", "DRUM_B_gain", "DRM C Gain", "DRM-%s.gain.", "Drum Kit Slot %s Gain", -24, 24, 0, 0, 9, 9, true, 2, 9, nullptr},
};
// The frequency rows keep their value in the range 40 to 16000, but the number shown to the user
// comes from a curve over that range. The defaults 1000 and 3000 are therefore positions on the
// curve, not the hertz that are displayed.
const std::vector<ExpectedParamRow> kShaperRows = {
    {"SHP_0_Level", "SHP_3_Level", "SHP1 Drive", "SHP%iDrv", "Shaper %i level", 0, 1, 0, 0, 6, 0, true, 0, 0, nullptr},
    {"SHP_0_EQ1Gain", "SHP_3_EQ1Gain", "SHP1 EQ1 Gain", "SHP%ign", "Shaper %i EQ1 gain", -1, 1, 0, 0, 6, 1, true, 0, 0, nullptr},
    {"SHP_0_EQ1Freq", "SHP_3_EQ1Freq", "SHP1 EQ1 Freq", "SHP%ieq1frq.", "SHP %i EQ1 freq.", 40, 16000, 1000, 1000, 8, 2, true, 0, 0, nullptr},
    {"SHP_0_EQ1Q", "SHP_3_EQ1Q", "SHP1 EQ1 Q", "SHP%ieq1q.", "SHP %i EQ1 Q", -1, 1, 0, 0, 0, 3, true, 0, 0, nullptr},
    {"SHP_0_EQ2Gain", "SHP_3_EQ2Gain", "SHP1 EQ2 Gain", "SHP%ieq2gn", "SHP %i EQ2 gain", -1, 1, 0, 0, 6, 4, true, 0, 0, nullptr},
    {"SHP_0_EQ2Freq", "SHP_3_EQ2Freq", "SHP1 EQ2 Freq", "SHP%ieq2frq", "SHP %i EQ2 freq.", 40, 16000, 3000, 3000, 8, 5, true, 0, 0, nullptr},
    {"SHP_0_EQ2Q", "SHP_3_EQ2Q", "SHP1 EQ2 Q", "SHP%ieq2q", "SHP %i EQ2 Q", -1, 1, 0, 0, 0, 6, true, 0, 0, nullptr},
    {"SHP_0_Velo", "SHP_3_Velo", "SHP1 DriveVelAmount", "SHP%iVelo2lvl", "Shaper %i Velo->Level", 0, 1, 0, 0, 6, 7, true, 0, 0, nullptr},
};
// Macro1 to Macro3 use display kind 6. Macro4 and Macro5 use kind 10, which the enable switches of
// other modules also have, and print their value as on/off text.
const std::vector<ExpectedParamRow> kGlobalRows = {
    {"GlobalShuffle", "GlobalShuffle", "Shuffle", "Shuffle", "Shuffle", 0, 1, 0, 0, 6, 0, true, 0, 0, nullptr},
    {"Macro1", "Macro1", "Macro 1", "Macro 1", "Macro 1", 0, 1, 0, 0, 6, 1, true, 0, 0, nullptr},
    {"Macro2", "Macro2", "Macro 2", "Macro 2", "Macro 2", 0, 1, 0, 0, 6, 2, true, 0, 0, nullptr},
    {"Macro3", "Macro3", "Macro 3", "Macro 3", "Macro 3", 0, 1, 0, 0, 6, 3, true, 0, 0, nullptr},
    {"Macro4", "Macro4", "MacroButton 1", "MacroBtn 1", "MacroBtn1", 0, 1, 0, 0, 10, 4, true, 0, 0, nullptr},
    {"Macro5", "Macro5", "MacroButton 2", "MacroBtn 2", "MacroBtn2", 0, 1, 0, 0, 10, 5, true, 0, 0, nullptr},
};
// clang-format on

const std::vector<std::string> kNoteNames = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// One module's table together with what is expected of it. The pointers own nothing: rows points
// at the constant vectors above, which live as long as the program, so a Kind can be copied
// freely.
struct Kind {
    const char* name;
    const param_descriptor_t* table;
    // Number of rows in one instance, which must equal the size of rows. It does not grow with the
    // number of instances.
    int32_t count;
    const std::vector<ExpectedParamRow>* rows;
    // How many copies of the module exist. The last one has index instances - 1, which is what the
    // second identifier column shows, such as ARP_7 for eight arpeggiators.
    int32_t instances;
    // True when identifiers carry a note name from kNoteNames in place of an index. The instance
    // count must then match the twelve names.
    bool namedByNote;
    // The identifiers the host knows, grouped as a prefix, an instance count and the suffixes.
    // Only automatable rows belong here.
    std::vector<HostIdentifierBlock> host;
};

// Builds the list anew on each call and returns it by value. The loops below can bind references
// to its elements because a range-based for keeps the returned vector alive until the loop ends.
std::vector<Kind> kinds()
{
    // The master filter and the arpeggiators each need two blocks with the same prefix. For the
    // arpeggiators these hold seven and three suffixes, which together are the ten automatable
    // rows out of fourteen. A parameter that becomes automatable has to be added to a block as
    // well as marked true in its row.
    return {
        {"master filter", CMasterFilter::descriptorTable(), CMasterFilter::kNumParams, &kMasterFilterRows, 1, false,
         {{"MasterFLT_", 1, {"Enable", "Cutoff", "Resonance", "Additional", "Gain"}}, {"MasterFLT_", 1, {"Keytrack"}}}},
        {"master mixer", CMasterMixer::descriptorTable(), CMasterMixer::kNumParams, &kMixerRows, 1, false,
         {{"Mix", 1, {"MasterVolume", "OscillatorsVolume", "DrumKitVolume"}}}},
        {"arpeggiators", arpParameterTable(), kNumArpParams, &kArpRows, 8, false,
         {{"ARP_%i_", 8, {"Speed", "Octaves", "Gate", "PattLen", "PattIndex", "Enabled", "VeloAmount"}},
          {"ARP_%i_", 8, {"Humanize", "Shift", "StrumStrgth"}}}},
        {"drum sequencer", drumSequencerParameterTable(), kNumDrumSequencerParams, &kDrumSequencerRows, 1, false,
         {{"SEQ_", 1, {"Enabled", "(null)_Length", "(null)_Speed", "(null)_null_Velocity"}}}},
        {"trance gates", tranceGateParameterTable(), kNumTranceGateParams, &kTranceGateRows, 8, false,
         {{"TG%i_", 8, {"Enabled", "Speed", "Length", "Mix", "Contour", "Width", "Gate", "Decay", "Delay", "FadeIn"}}}},
        {"drum-kit slots", CDrumKitModule::descriptorTable(), CDrumKitModule::kNumSlotParams, &kDrumKitRows, 12, true,
         {{"DRUM_%s_", 12, {"transpose", "volume", "pan", "spike", "delay", "lpf", "hpf", "start", "end", "gain"}}}},
        {"waveshapers", shaperParameterTable(), kNumShaperParams, &kShaperRows, 4, false,
         {{"SHP_%i_", 4, {"Level", "EQ1Gain", "EQ1Freq", "EQ1Q", "EQ2Gain", "EQ2Freq", "EQ2Q", "Velo"}}}},
        {"globals", globalParameterTable(), kNumGlobalParams, &kGlobalRows, 1, false,
         {{"", 1, {"GlobalShuffle", "Macro1", "Macro2", "Macro3", "Macro4", "Macro5"}}}},
    };
}

TEST(ModuleParameterTables, EveryRowAsListed)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        // A fatal check, because the row comparison below relies on both sides having the same
        // length. A mismatch ends the whole test, so the modules later in the list are not
        // compared in that run.
        ASSERT_EQ(kind.count, static_cast<int32_t>(kind.rows->size()));
        // The helper needs the index of the last instance to form its identifier. Note-named
        // tables also need the texts for the first and last instance, which an index alone can't
        // supply.
        if (kind.namedByNote)
            enginetest::expectParamTable(kind.table, *kind.rows, kind.instances - 1, "C", "B");
        else
            enginetest::expectParamTable(kind.table, *kind.rows, kind.instances - 1);
    }
    // Row 7 is EndNote. The number 1 goes straight into %i, so the format itself adds no offset
    // and the caller has to pass a number that already counts from 1.
    EXPECT_EQ(enginetest::printParamFormat(arpParameterTable()[7].longNameFormat, 1, ""), "Arp 1 End Note");
}

TEST(ModuleParameterTables, AutomatableRowsAreTheHostsIdentifiers)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        // Numbered modules pass an empty list of names. The same list goes to both helpers, so the
        // actual and the expected identifiers are expanded with identical note names.
        const std::vector<std::string> texts = kind.namedByNote ? kNoteNames : std::vector<std::string>{};
        // Compares two independent sources: the identifiers built from rows flagged automatable,
        // and those spelled out in the host blocks. A flag flipped by mistake shows up here even
        // if the expected rows were changed along with it.
        enginetest::expectAutomatableRowsAreHostList(
            enginetest::automatableIdentifiers(kind.table, kind.count, kind.instances, texts),
            enginetest::hostIdentifiers(kind.host, texts), kind.instances);
    }
}

TEST(ModuleParameterTables, ValueOnlyFormatters)
{
    // Octaves print the value plus one, and 2.99 gives 4, where cutting off the fraction would
    // give 3. Shift prints (value - 1) * 12 semitones, so 0, 1 and 2 become -12, 0 and 12.
    const param_descriptor_t* arp = arpParameterTable();
    // A frequency is shown as 40 + 15960 * p^4, where p is the position in the range. For the
    // default 3000, p = 2960 / 15960 = 0.1855 and p^4 is about 0.00118, which adds 18.9 and prints
    // 59Hz. The default 1000 adds only 0.2 and prints 40Hz.
    const param_descriptor_t* shaper = shaperParameterTable();
    struct Case {
        const char* name;
        // Refers to the descriptor inside the module's own table without copying it. The index
        // used in each case is the row's position in the expected list, so moving a row makes a
        // case test another parameter.
        const param_descriptor_t& row;
        // Given in the row's own units, such as 12010 for a frequency, and not scaled to the range
        // 0 to 1.
        float value;
        const char* expected;
    };
    // Option lists accept a value slightly below an option, and the margin differs by module. The
    // drum sequencer lifts 6.985 to option 7 but leaves 1.975 at option 1, while the trance gate
    // lifts 19.995 to 20 but leaves 19.985 at 19, a gap the sequencer would still accept. Fades
    // use 0 for off, 1 to 8 for in and 9 to 16 for out. That makes 17 settings, so 18 wraps to 18
    // - 17 = 1 and prints the shortest fade in.
    const Case cases[] = {
        {"octaves 0", arp[1], 0.0f, "1"},
        {"octaves 1", arp[1], 1.0f, "2"},
        {"octaves 2", arp[1], 2.0f, "3"},
        {"octaves 3", arp[1], 3.0f, "4"},
        {"octaves just below 3", arp[1], 2.99f, "4"},
        {"shift 0", arp[12], 0.0f, "-12"},
        {"shift 1", arp[12], 1.0f, "0"},
        {"shift 2", arp[12], 2.0f, "12"},
        {"EQ1 frequency at its default", shaper[2], 1000.0f, "40Hz"},
        {"EQ2 frequency at its default", shaper[5], 3000.0f, "59Hz"},
        {"EQ frequency at the top", shaper[5], 16000.0f, "16000Hz"},
        {"EQ frequency at the bottom", shaper[2], 40.0f, "40Hz"},
        // Three quarters of the range is 0.75^4 of the span above 40: 5089.8 Hz.
        {"EQ frequency three quarters", shaper[2], 12010.0f, "5090Hz"},
        {"Q", shaper[3], 0.25f, "0.250"},
        {"Q negative", shaper[6], -1.0f, "-1.000"},
        {"drum pitch 3.5", CDrumKitModule::descriptorTable()[0], 3.5f, "3 : 50 cnt"},
        {"drum pitch -1.25", CDrumKitModule::descriptorTable()[0], -1.25f, "-1 : -25 cnt"},
        {"drum pitch 12", CDrumKitModule::descriptorTable()[0], 12.0f, "12 : 0 cnt"},
        {"drum pitch 0.29 keeps its 29 cents", CDrumKitModule::descriptorTable()[0], 0.29f, "0 : 29 cnt"},
        {"drum pitch 0", CDrumKitModule::descriptorTable()[0], 0.0f, "0 : 0 cnt"},
        {"drum volume 1", CDrumKitModule::descriptorTable()[1], 1.0f, "0.00 dB"},
        {"drum volume half", CDrumKitModule::descriptorTable()[1], 0.5f, "-6.02 dB"},
        {"drum volume 0", CDrumKitModule::descriptorTable()[1], 0.0f, "-oo dB"},
        {"drum sample start without a slot", CDrumKitModule::descriptorTable()[7], 0.5f, "0"},
        {"drum sample end without a slot", CDrumKitModule::descriptorTable()[8], 1.0f, "0"},
        {"drum sequencer speed", drumSequencerParameterTable()[2], 5.0f, "1/4"},
        {"drum sequencer speed, first", drumSequencerParameterTable()[2], 0.0f, "1/16"},
        {"drum sequencer speed within the margin below an option", drumSequencerParameterTable()[2], 6.985f, "1/4T"},
        {"drum sequencer speed below the margin", drumSequencerParameterTable()[2], 1.975f, "1/8"},
        {"drum sequencer speed above the list", drumSequencerParameterTable()[2], 8.0f, ""},
        {"trance gate speed at its default", tranceGateParameterTable()[1], 2.0f, "1/32"},
        {"trance gate speed, last", tranceGateParameterTable()[1], 23.0f, "1/1D"},
        {"trance gate speed within the margin below an option", tranceGateParameterTable()[1], 19.995f, "1/8D"},
        {"trance gate speed below the margin", tranceGateParameterTable()[1], 19.985f, "1/16D"},
        {"trance gate speed above the list", tranceGateParameterTable()[1], 24.0f, ""},
        {"trance gate mode just below half", tranceGateParameterTable()[2], 0.49f, "Mono"},
        {"trance gate mode at half", tranceGateParameterTable()[2], 0.5f, "Stereo"},
        {"trance gate delay off", tranceGateParameterTable()[9], 0.0f, "Off"},
        {"trance gate delay 2/1", tranceGateParameterTable()[9], 6.0f, "2/1"},
        {"trance gate delay above the list", tranceGateParameterTable()[9], 9.0f, ""},
        {"trance gate fade off", tranceGateParameterTable()[10], 0.0f, "Off"},
        {"trance gate fade in, shortest", tranceGateParameterTable()[10], 1.0f, "in 1/16"},
        {"trance gate fade in, longest", tranceGateParameterTable()[10], 8.0f, "in 4/1"},
        {"trance gate fade out, shortest", tranceGateParameterTable()[10], 9.0f, "out 1/16"},
        {"trance gate fade out, longest", tranceGateParameterTable()[10], 16.0f, "out 4/1"},
        {"trance gate fade wraps after the list", tranceGateParameterTable()[10], 18.0f, "in 1/16"},
        {"macro button, on/off", globalParameterTable()[4], 1.0f, "on"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(enginetest::displayText(c.row, c.value), c.expected) << c.name;

    // The text checks above can't tell two functions with the same output apart, so these compare
    // the callback pointers themselves.
    EXPECT_EQ(arp[1].displayCallback, &formatArpOctaves);
    EXPECT_EQ(arp[12].displayCallback, &formatArpShift);
    // Rows 2 and 5 are the frequencies of EQ1 and EQ2, which must share one formatter so that
    // equal values read the same in both bands.
    for (int32_t k : {2, 5})
        EXPECT_EQ(shaper[k].displayCallback, &formatShaperFrequency) << k;
    // Rows 3 and 6 are the Q values of the two bands, printed as plain numbers with three
    // decimals.
    for (int32_t k : {3, 6})
        EXPECT_EQ(shaper[k].displayCallback, &formatShaperQ) << k;
    // Pitch splits into whole semitones and cents, cut towards zero, and both parts carry the
    // sign: -1.25 prints -1 and -25. The float nearest 0.29 lies just below it, so simply
    // truncating its hundredfold could lose a cent.
    EXPECT_EQ(CDrumKitModule::descriptorTable()[0].displayCallback, &formatDrumPitch);
    // Volume is shown as 20 * log10(value), so 0.5 gives -6.02 dB. Zero has no finite logarithm
    // and gets its own text.
    EXPECT_EQ(CDrumKitModule::descriptorTable()[1].displayCallback, &formatDrumVolume);
    // Sample start and end also have a parse callback, so typed text is converted by a function
    // matched to the formatter. With no slot to refer to, the formatter prints 0 whatever the
    // value, as the cases for 0.5 and 1.0 show.
    for (int32_t k : {7, 8}) {
        EXPECT_EQ(CDrumKitModule::descriptorTable()[k].displayCallback, &formatDrumSamplePosition) << k;
        EXPECT_EQ(CDrumKitModule::descriptorTable()[k].parseCallback, &parseDrumSamplePosition) << k;
    }
}

}  // namespace
