/*
 * Describes an oscillator's parameters as one constant row per index and turns those rows into the
 * shared descriptor table while the program's statics are being set up. The initializer of
 * kTableFilled calls fillTable, which walks kRows and hands its fields to initParamDescriptor,
 * adding a text parser for one row and a value law for another. Afterwards range and order lookups
 * read the filled table, while the group lookup goes back to kRows because the group is not handed
 * on. The index is the parameter's identity throughout, so a row's position must agree with
 * whatever number callers use for it.
 */
#include "source/engine/oscillator/OscillatorParameterTable.h"

#include "source/engine/oscillator/OscillatorFormatters.h"

// Writable and visible to other files, unlike kRows, and without content until fillTable runs
// during this file's dynamic initialization. C++ sets no order between the static initializers of
// different files, so a static object elsewhere that reads a range or an order from here in its
// constructor may find the row not yet filled. Code that runs after static initialization sees the
// finished rows.
param_descriptor_t OscillatorParameterTable[kNumOscillatorParameters];

namespace {

// Source form of one parameter, filled by position in kRows, so the order of the fields is part of
// the data. Four neighbouring floats and four neighbouring format strings mean that two swapped
// entries still compile and simply end up in the wrong field. A new field belongs at the end, or
// every row has to be edited; a field left out of a row's braces becomes zero or null. For row 1
// the second text line reads as minimum -96, maximum 12, initial 0, default 0, kind 9,
// automatable, formatGainDb, order 2.
struct OscillatorParamRow {
    // A printf-style pattern with one integer slot, padded to two places with a space rather than
    // a zero: number 3 gives "OSC_ 3_Volume" and number 12 gives "OSC_12_Volume". The spelling
    // differs from the display names in several rows, for example "SPRECTRAL" in row 26, so an id
    // cannot be derived from a name. Anything that matches on these texts depends on them letter
    // for letter, including the padding and the irregular capitals.
    const char* idFormat;
    // Takes the number without padding, so 3 gives "OSC3 Volume" in row 0. Row 152 leaves this and
    // the two fields below as empty strings, not null, so code that formats them gets an empty
    // text there and must not expect an integer slot in every pattern.
    const char* nameFormat;
    // Not usable as a key: rows 15 and 80 both carry "O%i.CrshMde", which gives "O2.CrshMde" for
    // either one when the number is 2. Identify a parameter by its index or its id instead.
    const char* shortNameFormat;
    // Written with a space before the number in nearly all rows, as in "OSC %i Vol", which gives
    // "OSC 3 Vol". Row 153 has none, so text that takes the number back out of the name cannot
    // rely on that space.
    const char* longNameFormat;
    // The one field fillTable does not pass on; it is reached through getOscillatorParamGroup
    // alone. Rows of a group need not be neighbours: "General" covers rows 0 to 11 and then also
    // 78 and 117, the former in the middle of the "Sample" rows. Collect a group's members by
    // testing each index, not by taking a first and last row. The text has to match exactly for
    // rows to fall together, since "Wavetable/Resample" and "Wavetable/Freeform" are separate
    // groups.
    const char* group;
    // In plain units, the same scale the display callbacks receive, and not always zero for a
    // one-sided control. Row 5 starts at -0.05, so its range reaches a little below zero, row 130
    // starts at 1 and row 142 at 25. Code that maps a 0..1 position must therefore add the minimum
    // and not just multiply by the maximum.
    float minValue;
    // For rows whose display picks from an option list, this bounds which entry can be reached, so
    // it has to move together with the list. The same callback may serve different ends:
    // optionModShape is used up to 18 in row 33 but only up to 11 in rows 35 and 46. Raising it
    // past the list's last entry gives positions with an empty text.
    float maxValue;
    // Kept apart from defaultValue because the two are not the same in seven rows: 40, 53 to 56,
    // 141 and 151. Row 53, for instance, has 3 here and 0 as its default, and row 54 has 4 and 0.
    // Both go to initParamDescriptor as separate arguments, so changing one does not carry the
    // other along.
    float initialValue;
    // Plain units again, in the row's own range and not a 0..1 position: row 22 holds 1750 within
    // 50 to 3500. In row 141 it is 0.6254 against an initial 0.6, a gap small enough to be taken
    // for rounding, so leave the pair as it is unless both uses are meant to change.
    float defaultValue;
    // A numeric code handed through unchanged, independent of the callback and of the range.
    // formatEnvelopeMode is paired with kind 10 in row 123 but with kind 1 in rows 129 and 156.
    // Likewise kind 10 does not imply a two-state switch, because row 19 uses it with a range of 0
    // to 3 and row 123 with 0 to 2. Code that branches on the kind should still take the number of
    // positions from the range.
    int32_t displayKind;
    // Set per row and not derivable from the kind or the range. Rows 49 to 52 and row 6 are all
    // kind 10 with a 0 to 1 range, yet the former are true and the latter is false. A row copied
    // as a starting point brings its flag along, so check it separately.
    bool automatable;
    // Null where the row names no text function of its own. A callback may serve many rows, so it
    // must not assume one index: formatCents appears in nine rows, and optionCrusherMode in rows
    // 15 and 80. The per-slot root key rows use a template argument counted from 0 while their
    // names count from 1, so "Slot 3" in row 95 is formatSlotRootKey<2>. For the option lists,
    // 2.99 becomes 3.01 and shows entry 3, while 2.97 becomes 2.99 and shows entry 2.
    ParamDisplayCallback display;
    // Ends up in the descriptor's auxCode. Chorder voices and sample slots use a hundred per unit
    // plus a step: voice 2 has 200 for transpose, 201 for tune, 202 for pan and 203 for volume.
    // Numbers start over between groups, so 100 belongs to row 53 in "Chorder", row 81 in "Sample"
    // and row 131 in "Wavetable/Resample". They also repeat inside a group, as with 15 in rows 23
    // to 28 and 520 in rows 159 and 160, so a sort by this number needs a second criterion for a
    // stable result.
    int32_t targetOrder;
};

// Position in kRows of the row that gets kParamLawCubic, the B-Saw vibrato rate, whose range runs
// from 0.0001 to 100, a ratio of one million. The link is by number alone: inserting or removing a
// row before it would give the law to a neighbour without any compile error, so this constant has
// to move with the row.
constexpr int32_t kCubicRow = 43;
// Position of the granular envelope speed row, the one that displays through formatEnvSpeedFactor
// and gets parseSpeedFactorText as its counterpart for typed text. It depends on the row count
// before it in the same way. Row 152, with its empty names, directly follows it and holds its own
// index, so deleting that row would leave this constant right but shift rows 153 to 160 down by
// one.
constexpr int32_t kSpeedFactorRow = 151;

// clang-format off
const OscillatorParamRow kRows[kNumOscillatorParameters] = {
    {"OSC_%2i_Volume", "OSC%i Volume", "O%i.Volume", "OSC %i Vol", "General",
     0.0f, 2.0f, 1.0f, 1.0f, 6, true, nullptr, 1},  // 0
    {"OSC_%2i_Gain", "OSC%i Gain", "O%i.Gain", "OSC %i Gain", "General",
     -96.0f, 12.0f, 0.0f, 0.0f, 9, true, formatGainDb, 2},  // 1
    {"OSC_%2i_Pan", "OSC%i Pan", "O%i.Pan", "OSC %i Pan", "General",
     -1.0f, 1.0f, 0.0f, 0.0f, 4, true, nullptr, 3},  // 2
    {"OSC_%2i_Transpose", "OSC%i Transpose", "O%i.Trnps.", "OSC %i Transpose", "General",
     -48.0f, 48.0f, 0.0f, 0.0f, 2, true, nullptr, 5},  // 3
    {"OSC_%2i_FineTune", "OSC%i FineTune", "O%i.Fine.", "OSC %i Fine Tune", "General",
     -1.0f, 1.0f, 0.0f, 0.0f, 3, true, formatCents, 7},  // 4
    {"OSC_%2i_StartPhase", "OSC%i StartPhase", "O%i.Strt.Phs", "OSC %i Start Phase", "General",
     -0.05f, 1.0f, 0.0f, 0.0f, 6, true, formatStartPhase, 4},  // 5
    {"OSC_%2i_Invert", "OSC%i Invert", "O%i.Invert", "OSC %i Invert Phase", "General",
     0.0f, 1.0f, 0.0f, 0.0f, 10, false, nullptr, 10},  // 6
    {"OSC_%2i_Noise", "OSC%i NoiseVolume", "O%i.Noise", "OSC %i Noise", "General",
     0.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 10},  // 7
    {"OSC_%2i_NoiseType", "OSC%i NoiseType", "O%i.NoiseTpe.", "OSC %i Noise Type", "General",
     0.0f, 2.0f, 1.0f, 1.0f, 6, true, nullptr, 9},  // 8
    {"OSC_%2i_NoiseColor", "OSC%i NoiseColor", "O%i.NoiseCol", "OSC %i Noise Color", "General",
     -1.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 12},  // 9
    {"OSC_%2i_NoiseRate", "OSC%i NoiseRate", "O%i.NoiseRate", "OSC %i Noise Rate", "General",
     0.0f, 1.0f, 1.0f, 1.0f, 6, true, nullptr, 11},  // 10
    {"OSC_%2i_RandomPitch", "OSC%i RandomPitch", "O%i.rnd.pitch", "OSC %i Random Pitch", "General",
     -1.0f, 1.0f, 0.0f, 0.0f, 6, true, formatRandomPitch, 8},  // 11
    {"OSC_%2i_XCite", "OSC%i X-Cite", "O%i.XCite", "OSC %i XCite", "Shape/Transform",
     -1.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 0},  // 12
    {"OSC_%2i_XCiteMode", "OSC%i X-Cite Mode", "O%i.XCiteMde", "OSC %i XCite mode", "Shape/Transform",
     0.0f, 2.0f, 0.0f, 0.0f, 6, false, optionXCiteMode, 0},  // 13
    {"OSC_%2i_Crusher", "OSC%i Crusher", "O%i.Crusher", "OSC %i Crusher", "Shape/Transform",
     0.0f, 1.0f, 1.0f, 1.0f, 6, true, nullptr, 2},  // 14
    {"OSC_%2i_CrusheRMode", "OSC%i Crusher Mode", "O%i.CrshMde", "OSC %i Crusher mode", "Shape/Transform",
     0.0f, 2.0f, 0.0f, 0.0f, 6, false, optionCrusherMode, 0},  // 15
    {"OSC_%2i_Formant", "OSC%i Formant", "O%i.Formant", "OSC %i Formant", "Shape/Transform",
     -1.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 1},  // 16
    {"OSC_%2i_FormantMode", "OSC%i Formant Mode", "O%i.FormantMode", "OSC %i FrmntMode", "Shape/Transform",
     0.0f, 3.0f, 0.0f, 0.0f, 1, false, optionFormantMode, 1},  // 17
    {"OSC_%2i_Sync", "OSC%i Sync Amount", "O%i.FSync", "OSC %i Sync", "Shape/Transform",
     0.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 3},  // 18
    {"OSC_%2i_SyncBase", "OSC%i SyncBase", "O%i.SyncBase", "OSC %i keep Sync Base Wave", "Shape/Transform",
     0.0f, 3.0f, 1.0f, 1.0f, 10, false, optionSyncBase, 0},  // 19
    {"OSC_%2i_SyncEnvAmount", "OSC%i SyncEnvAmount", "O%i.SyncEnvAmnt", "OSC %i Sync Envelope Amount", "Shape/Transform",
     -1.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 4},  // 20
    {"OSC_%2i_SyncEnvCurve", "OSC%i SyncEnvCurve", "O%i.SyncEnvCrv", "OSC %i Sync Envelope Curve", "Shape/Transform",
     -40.0f, 40.0f, 0.0f, 0.0f, 6, true, nullptr, 5},  // 21
    {"OSC_%2i_SyncEnvLength", "OSC%i SyncEnvLength", "O%i.SyncEnvLen", "OSC %i Sync Envelope Length", "Shape/Transform",
     50.0f, 3500.0f, 1750.0f, 1750.0f, 7, true, nullptr, 4},  // 22
    {"OSC_%2i_LPF", "OSC%i LP Filter", "O%i.LPF", "OSC %i LPF", "Spectral",
     0.0f, 1.0f, 1.0f, 1.0f, 6, true, nullptr, 15},  // 23
    {"OSC_%2i_HPF", "OSC%i HP Filter", "O%i.HPF", "OSC %i HPF", "Spectral",
     0.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 15},  // 24
    {"OSC_%2i_LP_HP_Slope", "OSC%i LP/HP Slope", "O%i.LP.HP.Slope", "OSC %i LP/HP Slope", "Spectral",
     0.0f, 1.0f, 0.5f, 0.5f, 6, true, nullptr, 15},  // 25
    {"OSC_%2i_SPRECTRAL", "OSC%i Spectral Sweep", "O%i.Sp.Sweep", "OSC %i Spectral Sweep", "Spectral",
     0.0f, 2.0f, 1.0f, 1.0f, 6, true, nullptr, 15},  // 26
    {"OSC_%2i_SPRECTRAL_flip", "OSC%i Spectral Flip", "O%i.Sp.Flip", "OSC %i Spectral Flip", "Spectral",
     0.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 15},  // 27
    {"OSC_%2i_LFPHPFSWEEP", "OSC%i LP/HP Sweep", "O%i.Enbl.LFP/HFPSweep", "OSC %i Enable LPF/HPF Sweep", "Spectral",
     0.0f, 1.0f, 0.0f, 0.0f, 10, false, nullptr, 15},  // 28
    {"OSC_%2i_sp.var.speed", "OSC%i FreqVarSpeed", "O%i.SpVar.Speed", "OSC %i Spectral Variation Speed", "Spectral",
     0.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 0},  // 29
    {"OSC_%2i_sp.var.streght", "OSC%i FreqVarStrength", "O%i.SpVar.Strength", "OSC %i Spectral Variation Strength", "Spectral",
     0.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 0},  // 30
    {"OSC_%2i_FMAmnt", "OSC%i FM Amount", "O%i.FM", "OSC %i FM Amount", "FM/AM",
     0.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 0},  // 31
    {"OSC_%2i_FMMode", "OSC%i FM Mode", "O%i.FMMode", "OSC %i FM Mode", "FM/AM",
     0.0f, 3.0f, 0.0f, 0.0f, 1, false, optionFmMode, 0},  // 32
    {"OSC_%2i_FMShape", "OSC%i FM Shape", "O%i.FMShp", "OSC %i FM Shape", "FM/AM",
     0.0f, 18.0f, 0.0f, 0.0f, 1, true, optionModShape, 0},  // 33
    {"OSC_%2i_AMAmnt", "OSC%i AM Amount", "O%i.AM", "OSC %i AM Amount", "FM/AM",
     0.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 0},  // 34
    {"OSC_%2i_AMShape", "OSC%i AM Shape", "O%i.AMShp", "OSC %i FM Shape", "FM/AM",
     0.0f, 11.0f, 0.0f, 0.0f, 1, true, optionModShape, 0},  // 35
    {"OSC_%2i_FMAMRate", "OSC%i FM/AM Rate", "O%i.FMAMRate", "OSC %i FM/AM Rate", "FM/AM",
     0.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 0},  // 36
    {"OSC_%2i_FMAMRateMode", "OSC%i FM/AM RateMode", "O%i.FMAMR.M", "OSC %i FM/AM Rate Mode", "FM/AM",
     0.0f, 7.0f, 0.0f, 0.0f, 1, false, nullptr, 0},  // 37
    {"OSC_%2i_SuperMix", "OSC%i BSaw Mix", "O%i.BSwMx", "OSC %i BSaw Mix", "B-Saw",
     0.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 2},  // 38
    {"OSC_%2i_SuperTune", "OSC%i BSaw Detune", "O%i.BSwTune", "OSC %i BSaw Tune", "B-Saw",
     0.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 3},  // 39
    {"OSC_%2i_SuperSpread", "OSC%i BSaw PanSpread", "O%i.BSwSprd", "OSC %i BSaw Spread", "B-Saw",
     0.0f, 1.0f, 0.5f, 0.0f, 6, true, nullptr, 4},  // 40
    {"OSC_%2i_SuperVoices", "OSC%i BSaw Voices", "O%i.BSwVcs", "OSC %i BSaw VoiceCount", "B-Saw",
     0.0f, 5.0f, 5.0f, 5.0f, 1, true, optionUnisonVoices, 0},  // 41
    {"OSC_%2i_SuperOctaves", "OSC%i BSaw Octaves", "O%i.BSwOct", "OSC %i BSaw Octaves", "B-Saw",
     0.0f, 3.0f, 0.0f, 0.0f, 1, true, optionUnisonOctaves, 1},  // 42
    {"OSC_%2i_SuperVibFreq", "OSC%i BSaw VibRate", "O%i.BSwVF", "OSC %i BSaw Vibrato-Freq", "B-Saw",
     0.0001f, 100.0f, 0.0f, 0.0f, 8, true, nullptr, 10},  // 43
    {"OSC_%2i_SuperVibLevel", "OSC%i BSaw VibAmount", "O%i.BSwVL", "OSC %i BSaw Vibrato-Level", "B-Saw",
     0.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 10},  // 44
    {"OSC_%2i_SuperVibFadeIn", "OSC%i BSaw VibFadeIn", "O%i.BSwFde", "OSC %i BSaw Vibrato-FadeIn", "B-Saw",
     0.0f, 1.0f, 0.0f, 0.0f, 6, true, formatVibratoFadeTime, 10},  // 45
    {"OSC_%2i_SuperVibShape", "OSC%i BSaw VibShape", "O%i.BSwShp", "OSC %i BSaw Vibrato-shape", "B-Saw",
     0.0f, 11.0f, 0.0f, 0.0f, 1, false, optionModShape, 10},  // 46
    {"OSC_%2i_SuperVibMode", "OSC%i BSaw VibMode", "O%i.BSwMde", "OSC %i BSaw Vibrato-Mode", "B-Saw",
     0.0f, 1.0f, 0.0f, 0.0f, 1, false, nullptr, 10},  // 47
    {"OSC_%2i_SuperVibCurve", "OSC%i BSaw VibCurve", "O%i.BSwCrv", "OSC %i BSaw Vibrato-Curve", "B-Saw",
     -10.0f, 10.0f, 0.0f, 0.0f, 6, false, nullptr, 11},  // 48
    {"OSC_%2i_Chorder1Enabled", "OSC%i Voice1Enabled", "O%i.chrV1.Enabl.", "OSC %i Chorder Voice 1 Enabled", "Chorder",
     0.0f, 1.0f, 0.0f, 0.0f, 10, true, nullptr, 0},  // 49
    {"OSC_%2i_Chorder2Enabled", "OSC%i Voice2Enabled", "O%i.chrV2.Enabl.", "OSC %i Chorder Voice 2 Enabled", "Chorder",
     0.0f, 1.0f, 0.0f, 0.0f, 10, true, nullptr, 0},  // 50
    {"OSC_%2i_Chorder3Enabled", "OSC%i Voice3Enabled", "O%i.chrV3.Enabl.", "OSC %i Chorder Voice 3 Enabled", "Chorder",
     0.0f, 1.0f, 0.0f, 0.0f, 10, true, nullptr, 0},  // 51
    {"OSC_%2i_Chorder4Enabled", "OSC%i Voice4Enabled", "O%i.chrV4.Enabl.", "OSC %i Chorder Voice 4 Enabled", "Chorder",
     0.0f, 1.0f, 0.0f, 0.0f, 10, true, nullptr, 0},  // 52
    {"OSC_%2i_Chorder1Offset", "OSC%i Voice1Transpose", "O%i.chrV1.ofst.", "OSC %i Chorder Voice 1 Offset", "Chorder",
     -24.0f, 24.0f, 3.0f, 0.0f, 1, true, nullptr, 100},  // 53
    {"OSC_%2i_Chorder2Offset", "OSC%i Voice2Transpose", "O%i.chrV2.ofst.", "OSC %i Chorder Voice 2 Offset", "Chorder",
     -24.0f, 24.0f, 4.0f, 0.0f, 1, true, nullptr, 200},  // 54
    {"OSC_%2i_Chorder3Offset", "OSC%i Voice3Transpose", "O%i.chrV3.ofst.", "OSC %i Chorder Voice 3 Offset", "Chorder",
     -24.0f, 24.0f, 5.0f, 0.0f, 1, true, nullptr, 300},  // 55
    {"OSC_%2i_Chorder4Offset", "OSC%i Voice4Transpose", "O%i.chrV4.ofst.", "OSC %i Chorder Voice 4 Offset", "Chorder",
     -24.0f, 24.0f, 7.0f, 0.0f, 1, true, nullptr, 400},  // 56
    {"OSC_%2i_Chorder1Tune", "OSC%i Voice1Tune", "O%i.chrV1.tne.", "OSC %i Chorder Voice 1 Tune", "Chorder",
     -1.0f, 1.0f, 0.0f, 0.0f, 3, true, formatCents, 101},  // 57
    {"OSC_%2i_Chorder2Tune", "OSC%i Voice2Tune", "O%i.chrV2.tne.", "OSC %i Chorder Voice 2 Tune", "Chorder",
     -1.0f, 1.0f, 0.0f, 0.0f, 3, true, formatCents, 201},  // 58
    {"OSC_%2i_Chorder3Tune", "OSC%i Voice3Tune", "O%i.chrV3.tne.", "OSC %i Chorder Voice 3 Tune", "Chorder",
     -1.0f, 1.0f, 0.0f, 0.0f, 3, true, formatCents, 301},  // 59
    {"OSC_%2i_Chorder4Tune", "OSC%i Voice4Tune", "O%i.chrV4.tne.", "OSC %i Chorder Voice 4 Tune", "Chorder",
     -1.0f, 1.0f, 0.0f, 0.0f, 3, true, formatCents, 401},  // 60
    {"OSC_%2i_Chorder1Pan", "OSC%i Voice1Pan", "O%i.chrV1.Pan.", "OSC %i Chorder Voice 1 Pan", "Chorder",
     -1.0f, 1.0f, 0.0f, 0.0f, 4, true, nullptr, 102},  // 61
    {"OSC_%2i_Chorder2Pan", "OSC%i Voice2Pan", "O%i.chrV2.Pan.", "OSC %i Chorder Voice 2 Pan", "Chorder",
     -1.0f, 1.0f, 0.0f, 0.0f, 4, true, nullptr, 202},  // 62
    {"OSC_%2i_Chorder3Pan", "OSC%i Voice3Pan", "O%i.chrV3.Pan.", "OSC %i Chorder Voice 3 Pan", "Chorder",
     -1.0f, 1.0f, 0.0f, 0.0f, 4, true, nullptr, 302},  // 63
    {"OSC_%2i_Chorder4Pan", "OSC%i Voice4Pan", "O%i.chrV4.Pan.", "OSC %i Chorder Voice 4 Pan", "Chorder",
     -1.0f, 1.0f, 0.0f, 0.0f, 4, true, nullptr, 402},  // 64
    {"OSC_%2i_Chorder1Vol", "OSC%i Voice1Vol", "O%i.chrV1.vol.", "OSC %i Chorder Voice 1 Volume", "Chorder",
     0.0f, 2.0f, 1.0f, 1.0f, 6, true, nullptr, 103},  // 65
    {"OSC_%2i_Chorder2Vol", "OSC%i Voice2Vol", "O%i.chrV2.vol.", "OSC %i Chorder Voice 2 Volume", "Chorder",
     0.0f, 2.0f, 1.0f, 1.0f, 6, true, nullptr, 203},  // 66
    {"OSC_%2i_Chorder3Vol", "OSC%i Voice3Vol", "O%i.chrV3.vol.", "OSC %i Chorder Voice 3 Volume", "Chorder",
     0.0f, 2.0f, 1.0f, 1.0f, 6, true, nullptr, 303},  // 67
    {"OSC_%2i_Chorder4Vol", "OSC%i Voice4Vol", "O%i.chrV4.vol.", "OSC %i Chorder Voice 4 Volume", "Chorder",
     0.0f, 2.0f, 1.0f, 1.0f, 6, true, nullptr, 403},  // 68
    {"OSC_%2i_EndlessSubEnabled", "OSC%i Endless Sub", "O%i.ESub.Enabl.", "OSC %i Endless Sub Enabled", "Chorder",
     0.0f, 1.0f, 0.0f, 0.0f, 10, true, nullptr, 500},  // 69
    {"OSC_%2i_SubOscEnabled", "OSC%i SubOscEnabled", "O%i.SubOsc.Enabl.", "OSC %i Sub Osc Enabled", "Chorder",
     0.0f, 1.0f, 0.0f, 0.0f, 10, false, nullptr, 500},  // 70
    {"OSC_%2i_SubOscVolume", "OSC%i SubOscVol", "O%i.SubOsc.Vol.", "OSC %i Sub Osc Volume", "Chorder",
     0.0f, 2.0f, 1.0f, 1.0f, 9, true, formatLevelAsDb, 500},  // 71
    {"OSC_%2i_SubOscShape", "OSC%i SubOscShape", "O%i.SubOsc.Shape.", "OSC %i Sub Osc Shape", "Chorder",
     0.0f, 3.0f, 0.0f, 0.0f, 1, true, nullptr, 500},  // 72
    {"OSC_%2i_SubOscOctave", "OSC%i SubOscOctave", "O%i.SubOsc.Octve.", "OSC %i Sub Osc Octave", "Chorder",
     0.0f, 2.0f, 1.0f, 1.0f, 1, true, optionSubOctave, 501},  // 73
    {"OSC_%2i_SubOscPhaseInvert", "OSC%i Phase Invert", "O%i.SubOsc.PhaseInv.", "OSC %i Sub Osc Phase invert", "Chorder",
     0.0f, 1.0f, 0.0f, 0.0f, 10, false, nullptr, 502},  // 74
    {"OSC_%2i_SampleStart", "OSC%i Sample Start", "O%i.S.Strt", "OSC %i Sample Start", "Sample",
     0.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 5},  // 75
    {"OSC_%2i_SampleDelay", "OSC%i Sample Delay", "O%i.smpl.dly.", "OSC %i Sample Delay", "Sample",
     0.0f, 200.0f, 0.0f, 0.0f, 7, true, nullptr, 10},  // 76
    {"OSC_%2i_SampleRandomOffset", "OSC%i Random Offset", "O%i.rnd.ofst", "OSC %i Sample Random Offset", "Sample",
     0.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 15},  // 77
    {"OSC_%2i_SampleKeytrack", "OSC%i Keytrack", "O%i.Keytrack", "OSC %i Keytrack", "General",
     -1.0f, 1.0f, 1.0f, 1.0f, 6, true, nullptr, 35},  // 78
    {"OSC_%2i_SampleRootShift", "OSC%i SampleRootShift", "O%i.smpl.rt.shft", "OSC %i sample root shift", "Sample",
     -1.0f, 1.0f, 0.0f, 0.0f, 1, true, formatSampleRootKey, 30},  // 79
    {"OSC_%2i_SampleCrusheRMode", "OSC%i SampleCrusherMode", "O%i.CrshMde", "OSC %i sample crusher mode", "Sample",
     0.0f, 2.0f, 1.0f, 1.0f, 6, false, optionCrusherMode, 0},  // 80
    {"OSC_%2i_SampleStackSlot1Vol", "OSC%i Sample Slot 1 Vol", "O%i.smpl.slt1.vol", "OSC %i sample slot 1 volume", "Sample",
     0.0f, 2.0f, 1.0f, 1.0f, 9, true, formatLevelAsDb, 100},  // 81
    {"OSC_%2i_SampleStackSlot2Vol", "OSC%i Sample Slot 2 Vol", "O%i.smpl.slt2.vol", "OSC %i sample slot 2 volume", "Sample",
     0.0f, 2.0f, 1.0f, 1.0f, 9, true, formatLevelAsDb, 200},  // 82
    {"OSC_%2i_SampleStackSlot3Vol", "OSC%i Sample Slot 3 Vol", "O%i.smpl.slt3.vol", "OSC %i sample slot 3 volume", "Sample",
     0.0f, 2.0f, 1.0f, 1.0f, 9, true, formatLevelAsDb, 300},  // 83
    {"OSC_%2i_SampleStackSlot4Vol", "OSC%i Sample Slot 4 Vol", "O%i.smpl.slt4.vol", "OSC %i sample slot 4 volume", "Sample",
     0.0f, 2.0f, 1.0f, 1.0f, 9, true, formatLevelAsDb, 400},  // 84
    {"OSC_%2i_SampleStackSlot1Transpose", "OSC%i Sample Slot 1 Transpose", "O%i.smpl.slt1.trnsp", "OSC %i sample slot 1 transpose", "Sample",
     -36.0f, 36.0f, 0.0f, 0.0f, 2, true, nullptr, 101},  // 85
    {"OSC_%2i_SampleStackSlot2Transpose", "OSC%i Sample Slot 2 Transpose", "O%i.smpl.slt2.trnsp", "OSC %i sample slot 2 transpose", "Sample",
     -36.0f, 36.0f, 0.0f, 0.0f, 2, true, nullptr, 201},  // 86
    {"OSC_%2i_SampleStackSlot3Transpose", "OSC%i Sample Slot 3 Transpose", "O%i.smpl.slt3.trnsp", "OSC %i sample slot 3 transpose", "Sample",
     -36.0f, 36.0f, 0.0f, 0.0f, 2, true, nullptr, 301},  // 87
    {"OSC_%2i_SampleStackSlot4Transpose", "OSC%i Sample Slot 4 Transpose", "O%i.smpl.slt4.trnsp", "OSC %i sample slot 4 transpose", "Sample",
     -36.0f, 36.0f, 0.0f, 0.0f, 2, true, nullptr, 401},  // 88
    {"OSC_%2i_SampleStackSlot1Pan", "OSC%i Sample Slot 1 Pan", "O%i.smpl.slt1.pan", "OSC %i sample slot 1 pan", "Sample",
     -1.0f, 1.0f, 0.0f, 0.0f, 4, true, nullptr, 102},  // 89
    {"OSC_%2i_SampleStackSlot2Pan", "OSC%i Sample Slot 2 Pan", "O%i.smpl.slt2.pan", "OSC %i sample slot 2 pan", "Sample",
     -1.0f, 1.0f, 0.0f, 0.0f, 4, true, nullptr, 202},  // 90
    {"OSC_%2i_SampleStackSlot3Pan", "OSC%i Sample Slot 3 Pan", "O%i.smpl.slt3.pan", "OSC %i sample slot 3 pan", "Sample",
     -1.0f, 1.0f, 0.0f, 0.0f, 4, true, nullptr, 302},  // 91
    {"OSC_%2i_SampleStackSlot4Pan", "OSC%i Sample Slot 4 Pan", "O%i.smpl.slt4.pan", "OSC %i sample slot 4 pan", "Sample",
     -1.0f, 1.0f, 0.0f, 0.0f, 4, true, nullptr, 402},  // 92
    {"OSC_%2i_SampleStackSlot1RootShift", "OSC%i Sample Slot 1 Root Shift", "O%i.smpl.slt1.rtsft", "OSC %i sample slot 1 Root Shift", "Sample",
     -1.0f, 1.0f, 0.0f, 0.0f, 6, true, formatSlotRootKey<0>, 103},  // 93
    {"OSC_%2i_SampleStackSlot2RootShift", "OSC%i Sample Slot 2 Root Shift", "O%i.smpl.slt2.rtsft", "OSC %i sample slot 2 Root Shift", "Sample",
     -1.0f, 1.0f, 0.0f, 0.0f, 6, true, formatSlotRootKey<1>, 203},  // 94
    {"OSC_%2i_SampleStackSlot3RootShift", "OSC%i Sample Slot 3 Root Shift", "O%i.smpl.slt3.rtsft", "OSC %i sample slot 3 Root Shift", "Sample",
     -1.0f, 1.0f, 0.0f, 0.0f, 6, true, formatSlotRootKey<2>, 303},  // 95
    {"OSC_%2i_SampleStackSlot4RootShift", "OSC%i Sample Slot 4 Root Shift", "O%i.smpl.slt4.rtsft", "OSC %i sample slot 4 Root Shift", "Sample",
     -1.0f, 1.0f, 0.0f, 0.0f, 6, true, formatSlotRootKey<3>, 403},  // 96
    {"OSC_%2i_SampleStackSlot1KeyTrack", "OSC%i Sample Slot 1 KeyTrack", "O%i.smpl.slt1.ktrk", "OSC %i sample slot 1 KeyTrack", "Sample",
     0.0f, 1.0f, 1.0f, 1.0f, 10, false, nullptr, 104},  // 97
    {"OSC_%2i_SampleStackSlot2KeyTrack", "OSC%i Sample Slot 2 KeyTrack", "O%i.smpl.slt2.ktrk", "OSC %i sample slot 2 KeyTrack", "Sample",
     0.0f, 1.0f, 1.0f, 1.0f, 10, false, nullptr, 204},  // 98
    {"OSC_%2i_SampleStackSlot3KeyTrack", "OSC%i Sample Slot 3 KeyTrack", "O%i.smpl.slt3.ktrk", "OSC %i sample slot 3 KeyTrack", "Sample",
     0.0f, 1.0f, 1.0f, 1.0f, 10, false, nullptr, 304},  // 99
    {"OSC_%2i_SampleStackSlot4KeyTrack", "OSC%i Sample Slot 4 KeyTrack", "O%i.smpl.slt4.ktrk", "OSC %i sample slot 4 KeyTrack", "Sample",
     0.0f, 1.0f, 1.0f, 1.0f, 10, false, nullptr, 404},  // 100
    {"OSC_%2i_SampleStackSlot1RandomOffset", "OSC%i Sample Slot 1 RandomOffset", "O%i.smpl.slt1.rndosft", "OSC %i sample slot 1 RandomOffset", "Sample",
     0.0f, 1.0f, 1.0f, 1.0f, 10, false, nullptr, 105},  // 101
    {"OSC_%2i_SampleStackSlot2RandomOffset", "OSC%i Sample Slot 2 RandomOffset", "O%i.smpl.slt2.rndosft", "OSC %i sample slot 2 RandomOffset", "Sample",
     0.0f, 1.0f, 1.0f, 1.0f, 10, false, nullptr, 205},  // 102
    {"OSC_%2i_SampleStackSlot3RandomOffset", "OSC%i Sample Slot 3 RandomOffset", "O%i.smpl.slt3.rndosft", "OSC %i sample slot 3 RandomOffset", "Sample",
     0.0f, 1.0f, 1.0f, 1.0f, 10, false, nullptr, 305},  // 103
    {"OSC_%2i_SampleStackSlot4RandomOffset", "OSC%i Sample Slot 4 RandomOffset", "O%i.smpl.slt4.rndosft", "OSC %i sample slot 4 RandomOffset", "Sample",
     0.0f, 1.0f, 1.0f, 1.0f, 10, false, nullptr, 405},  // 104
    {"OSC_%2i_SampleStackSlot1StartOffset", "OSC%i Sample Slot 1 StartOffset", "O%i.smpl.slt1.StOft", "OSC %i sample slot 1 StartOffset", "Sample",
     0.0f, 1.0f, 1.0f, 1.0f, 10, false, nullptr, 106},  // 105
    {"OSC_%2i_SampleStackSlot2StartOffset", "OSC%i Sample Slot 2 StartOffset", "O%i.smpl.slt2.StOft", "OSC %i sample slot 2 StartOffset", "Sample",
     0.0f, 1.0f, 1.0f, 1.0f, 10, false, nullptr, 206},  // 106
    {"OSC_%2i_SampleStackSlot3StartOffset", "OSC%i Sample Slot 3 StartOffset", "O%i.smpl.slt3.StOft", "OSC %i sample slot 3 StartOffset", "Sample",
     0.0f, 1.0f, 1.0f, 1.0f, 10, false, nullptr, 306},  // 107
    {"OSC_%2i_SampleStackSlot4StartOffset", "OSC%i Sample Slot 4 StartOffset", "O%i.smpl.slt4.StOft", "OSC %i sample slot 4 StartOffset", "Sample",
     0.0f, 1.0f, 1.0f, 1.0f, 10, false, nullptr, 406},  // 108
    {"OSC_%2i_SampleStackSlot1Delay", "OSC%i Sample Slot 1 Delay", "O%i.smpl.slt1.dly", "OSC %i sample slot 1 Delay", "Sample",
     0.0f, 1.0f, 1.0f, 1.0f, 10, false, nullptr, 107},  // 109
    {"OSC_%2i_SampleStackSlot2Delay", "OSC%i Sample Slot 2 Delay", "O%i.smpl.slt2.dly", "OSC %i sample slot 2 Delay", "Sample",
     0.0f, 1.0f, 1.0f, 1.0f, 10, false, nullptr, 207},  // 110
    {"OSC_%2i_SampleStackSlot3Delay", "OSC%i Sample Slot 3 Delay", "O%i.smpl.slt3.dly", "OSC %i sample slot 3 Delay", "Sample",
     0.0f, 1.0f, 1.0f, 1.0f, 10, false, nullptr, 307},  // 111
    {"OSC_%2i_SampleStackSlot4Delay", "OSC%i Sample Slot 4 Delay", "O%i.smpl.slt4.dly", "OSC %i sample slot 4 Delay", "Sample",
     0.0f, 1.0f, 1.0f, 1.0f, 10, false, nullptr, 407},  // 112
    {"OSC_%2i_SampleStackSlot1Fine", "OSC%i Sample Slot 1 Finetune", "O%i.smpl.slt1.fine", "OSC %i sample slot 1 fine", "Sample",
     -1.0f, 1.0f, 0.0f, 0.0f, 3, true, formatCents, 108},  // 113
    {"OSC_%2i_SampleStackSlot2Fine", "OSC%i Sample Slot 2 Finetune", "O%i.smpl.slt2.fine", "OSC %i sample slot 2 fine", "Sample",
     -1.0f, 1.0f, 0.0f, 0.0f, 3, true, formatCents, 208},  // 114
    {"OSC_%2i_SampleStackSlot3Fine", "OSC%i Sample Slot 3 Finetune", "O%i.smpl.slt3.fine", "OSC %i sample slot 3 fine", "Sample",
     -1.0f, 1.0f, 0.0f, 0.0f, 3, true, formatCents, 308},  // 115
    {"OSC_%2i_SampleStackSlot4Fine", "OSC%i Sample Slot 4 Finetune", "O%i.smpl.slt4.fine", "OSC %i sample slot 4 fine", "Sample",
     -1.0f, 1.0f, 0.0f, 0.0f, 3, true, formatCents, 408},  // 116
    {"OSC_%2i_Microfade", "OSC%i Microfade", "O%i.microfade", "OSC %i Microfade", "General",
     0.0f, 6.0f, 0.0f, 0.0f, 7, true, nullptr, 13},  // 117
    {"OSC_%2i_WTEdgeFade", "OSC%i WT Fade", "O%i.WT Fade", "OSC %i WT Fade", "Wavetable/Resample",
     0.0f, 1.0f, 0.0f, 0.0f, 6, false, nullptr, 13},  // 118
    {"OSC_%2i_WTEdgaMode", "OSC%i WT Fade Mode", "O%i.WT Fdmode", "OSC %i WT Fade Mode", "Wavetable/Resample",
     0.0f, 2.0f, 0.0f, 0.0f, 1, false, nullptr, 13},  // 119
    {"OSC_%2i_WTEnvEnabled", "OSC%i WT Env.Enable", "O%i.WTEnvEnable", "OSC %i WT Envelope Enable", "Wavetable/Resample",
     0.0f, 1.0f, 1.0f, 1.0f, 10, true, nullptr, 13},  // 120
    {"OSC_%2i_WTEnvStrength", "OSC%i WT Env. Strenght", "O%i.WTEnvStr.", "OSC %i WT Envelope Strength", "Wavetable/Resample",
     0.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 101},  // 121
    {"OSC_%2i_WTEnvStrengthVelo", "OSC%i WT Env. StrenghtVelo", "O%i.WTEnvStr.Velo", "OSC %i WT Envelope Strength Velo", "Wavetable/Resample",
     0.0f, 1.0f, 0.0f, 0.0f, 6, false, nullptr, 13},  // 122
    {"OSC_%2i_WTEnvMode", "OSC%i WT Env. Mode", "O%i.WTEnvMode", "OSC %i WT Envelope Mode", "Wavetable/Resample",
     0.0f, 2.0f, 0.0f, 0.0f, 10, false, formatEnvelopeMode, 13},  // 123
    {"OSC_%2i_WTEnvPhase", "OSC%i WT Env. Phase", "O%i.WTEnvPhse", "OSC %i WT Envelope Phase", "Wavetable/Resample",
     0.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 103},  // 124
    {"OSC_%2i_WTEnvSmooth", "OSC%i WT Env. Smooth", "O%i.WTEnvSmth.", "OSC %i WT Envelope Smooth", "Wavetable/Resample",
     0.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 102},  // 125
    {"OSC_%2i_WTEnvFlip", "OSC%i WT Env. Flip", "O%i.WTEnvFlip", "OSC %i WT Envelope Flip", "Wavetable/Resample",
     0.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 104},  // 126
    {"OSC_%2i_WTEnvSeqSpeed", "OSC%i WT Env. Seq Speed", "O%i.WTEnvSeqSpd.", "OSC %i WT Env. Sequencer Speed", "Wavetable/Resample",
     0.0f, 1.0f, 0.7272f, 0.7272f, 6, true, formatSequencerSpeed, 105},  // 127
    {"OSC_%2i_WTEnvSeqSpeedSync", "OSC%i WT Env.Seq Speed Sync", "O%i.WTEnvSnc.", "OSC %i WT Env. Sequencer Speed Sync", "Wavetable/Resample",
     0.0f, 3.0f, 1.0f, 1.0f, 1, true, optionSequencerSync, 106},  // 128
    {"OSC_%2i_WTEnvSeqMode", "OSC%i WT Env.Seq.Mode", "O%i.WTEnvSeqMode", "OSC %i WT Env. Sequencer Mode", "Wavetable/Resample",
     0.0f, 2.0f, 0.0f, 0.0f, 1, false, formatEnvelopeMode, 13},  // 129
    {"OSC_%2i_WTEnvSeqSteps", "OSC%i WT Env.Seq Steps", "O%i.WTEnvSeqSteps", "OSC %i WT Env. Sequencer Steps", "Wavetable/Resample",
     1.0f, 16.0f, 1.0f, 1.0f, 1, false, nullptr, 13},  // 130
    {"OSC_%2i_WTOFFSET", "OSC%i WT Index", "O%i.WT Index", "OSC %i WT Index", "Wavetable/Resample",
     0.0f, 1.0f, 0.0f, 0.0f, 6, true, formatTableIndex, 100},  // 131
    {"OSC_%2i_WTIndexMode", "OSC%i WT Index Mode", "O%i.WTidxMode", "OSC %i WT Index Mode", "Wavetable/Resample",
     0.0f, 1.0f, 0.0f, 0.0f, 6, false, optionIndexMode, 13},  // 132
    {"OSC_%2i_WTNumWaves", "OSC%i Num Waves", "O%i.WT Num Waves", "OSC %i Num Waves", "Wavetable/Resample",
     0.0f, 1.0f, 1.0f, 1.0f, 1, false, formatWaveCount, 13},  // 133
    {"OSC_%2i_WTStartSample", "OSC%i WT Start", "O%i.WT Start", "OSC %i WT Start", "Wavetable/Resample",
     0.0f, 1.0f, 0.0f, 0.0f, 6, false, nullptr, 13},  // 134
    {"OSC_%2i_WTEndSample", "OSC%i WT End", "O%i.WT End", "OSC %i WT End", "Wavetable/Resample",
     0.0f, 1.0f, 1.0f, 1.0f, 6, false, nullptr, 13},  // 135
    {"OSC_%2i_SmoothA", "OSC%i SmoothA", "O%i.WT SmoothA", "OSC %i Smooth section A", "Wavetable/Freeform",
     0.0f, 1.0f, 0.0f, 0.0f, 6, false, nullptr, 13},  // 136
    {"OSC_%2i_SmoothB", "OSC%i SmoothB", "O%i.WT SmoothB", "OSC %i Smooth section B", "Wavetable/Freeform",
     0.0f, 1.0f, 0.0f, 0.0f, 6, false, nullptr, 13},  // 137
    {"OSC_%2i_SmoothSec", "OSC%i SmoothSplit", "O%i.WT SmoothSplt", "OSC %i Smooth Split Position", "Wavetable/Freeform",
     0.0f, 1.0f, 1.0f, 1.0f, 6, false, nullptr, 13},  // 138
    {"OSC_%2i_GrainPosition", "OSC%i GrainPosition", "O%i.GrainPos", "OSC %i GrainPos", "Granular",
     0.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 500},  // 139
    {"OSC_%2i_GrainSpeed", "OSC%i GrainSpeed", "O%i.GrainSpeed", "OSC %i GrainSpeed", "Granular",
     -4.0f, 4.0f, 1.0f, 1.0f, 6, true, nullptr, 501},  // 140
    {"OSC_%2i_GrainDensity", "OSC%i GrainDensity", "O%i.GrainDens", "OSC %i GrainDensity", "Granular",
     0.0f, 1.0f, 0.6f, 0.6254f, 6, true, formatGrainDensity, 502},  // 141
    {"OSC_%2i_GrainSize", "OSC%i GrainSize", "O%i.GrainSize", "OSC %i GrainSize", "Granular",
     25.0f, 1000.0f, 100.0f, 100.0f, 7, true, nullptr, 503},  // 142
    {"OSC_%2i_GrainRndPos", "OSC%i GrainRndPos", "O%i.GrainRndPos", "OSC %i GrainRndPos", "Granular",
     0.0f, 1.0f, 0.1f, 0.1f, 6, true, nullptr, 504},  // 143
    {"OSC_%2i_GrainRndPitch", "OSC%i GrainRndPitch", "O%i.GrainRndPitch", "OSC %i GrainRndPitch", "Granular",
     0.0f, 1.0f, 0.05f, 0.05f, 6, true, nullptr, 505},  // 144
    {"OSC_%2i_GrainRndDir", "OSC%i GrainRndDir", "O%i.GrainRndDir", "OSC %i GrainRandomDir", "Granular",
     0.0f, 1.0f, 1.0f, 1.0f, 6, true, nullptr, 506},  // 145
    {"OSC_%2i_GrainSprdPitch", "OSC%i GrainSprdPitch", "O%i.GrainSprdPitch", "OSC %i GrainSprdPitch", "Granular",
     -1.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 507},  // 146
    {"OSC_%2i_GrainSprdPan", "OSC%i GrainSprdPan", "O%i.GrainSprdPan", "OSC %i GrainSprdPan", "Granular",
     -1.0f, 1.0f, 0.0f, 0.0f, 6, true, formatSpreadPan, 508},  // 147
    {"OSC_%2i_GrainEnvShape", "OSC%i GrainEnvShape", "O%i.GrainEnvShape", "OSC %i GrainEnvShape", "Granular",
     0.0f, 5.0f, 0.0f, 0.0f, 6, true, nullptr, 509},  // 148
    {"OSC_%2i_GranularEnvEnabled", "OSC%i Granular Env.Enable", "O%i.GrnlrEnvEnable", "OSC %i Granular Envelope Enable", "Granular",
     0.0f, 1.0f, 1.0f, 1.0f, 10, true, nullptr, 510},  // 149
    {"OSC_%2i_GranularEnvSpeedSync", "OSC%i Granular Env.Seq Speed Sync", "O%i.GrnlrEnvSnc.", "OSC %i WT Granular. Sequencer Speed Sync", "Granular",
     0.0f, 2.0f, 1.0f, 1.0f, 1, true, optionGranularSync, 511},  // 150
    {"OSC_%2i_GranularEnvSpeed", "OSC%i Granular Env. Seq Speed", "O%i.GrnlrEnvSeqSpd.", "OSC %i Granular Env. Sequencer Speed", "Granular",
     -1.0f, 1.0f, 1.0f, 0.0f, 6, true, formatEnvSpeedFactor, 512},  // 151
    {"OSC_%2i_Granular_dmy", "", "", "", "Granular",
     0.0f, 2.0f, 1.0f, 1.0f, 1, false, nullptr, 513},  // 152
    {"OSC_%2i_GranularEnvTrigger", "OSC%i Granular Env.Trigger", "OSC%i Granular Env.Trigger", "OSC%i Granular Env Trigger", "Granular",
     0.0f, 5.0f, 4.0f, 4.0f, 6, false, optionGranularTrigger, 514},  // 153
    {"OSC_%2i_GranularEnvtrength", "OSC%i Granular Env. Strength", "O%i.GrnlrEnvStr.", "OSC %i Granular Envelope Strength", "Granular",
     0.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 515},  // 154
    {"OSC_%2i_GranularEnvStrengthVelo", "OSC%i Granular Env. StrenghtVelo", "O%i.GrnlrEnvStr.Velo", "OSC %i Granular Envelope Strength Velo", "Granular",
     0.0f, 1.0f, 0.0f, 0.0f, 6, false, nullptr, 516},  // 155
    {"OSC_%2i_GranularEnvMode", "OSC%i Granular Env. Mode", "O%i.GrnlrEnvMode", "OSC %i Granular Envelope Mode", "Granular",
     0.0f, 2.0f, 0.0f, 0.0f, 1, false, formatEnvelopeMode, 517},  // 156
    {"OSC_%2i_GranularEnvFlip", "OSC%i Granular Env. Flip", "O%i.GrnlrEnvFlip", "OSC %i Granular Envelope Flip", "Granular",
     0.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 518},  // 157
    {"OSC_%2i_GranularRangeStart", "OSC%i Granular Range Start", "O%i.GrnlrRngStrt", "OSC %i Granular Range Start", "Granular",
     0.0f, 1.0f, 0.0f, 0.0f, 6, true, nullptr, 519},  // 158
    {"OSC_%2i_GranularRangeEnd", "OSC%i Granular Range End", "O%i.GrnlrRngEnd", "OSC %i Granular Range End", "Granular",
     0.0f, 1.0f, 1.0f, 1.0f, 6, true, nullptr, 520},  // 159
    {"OSC_%2i_GranularTransient", "OSC%i Granular Transient", "O%i.GrnlrRngTrnsnt", "OSC %i Granular Transient", "Granular",
     0.0f, 1.0f, 1.0f, 1.0f, 10, true, nullptr, 520},  // 160
};
// clang-format on

bool fillTable()
{
    // One index fits both arrays because they are sized by the same constant. The compiler rejects
    // more rows than kNumOscillatorParameters, but accepts fewer: the missing ones at the end are
    // zeroed, giving null format strings, a 0 to 0 range and no display callback, and they would
    // be passed on here like real rows. The list runs from 0 to 160, so the constant has to be 161
    // for the two to agree.
    for (int32_t i = 0; i < kNumOscillatorParameters; ++i) {
        const OscillatorParamRow& row = kRows[i];
        // The index i is passed along as an argument, so the descriptor's number comes from the
        // row's position and never from a value typed into the row. The last two arguments are the
        // exceptions to the table: at i = 151 the parser is parseSpeedFactorText and elsewhere
        // null, and at i = 43 the law is kParamLawCubic and elsewhere 0. They are chosen here so
        // that the other rows need no columns for them; a second special row means extending these
        // conditions.
        initParamDescriptor(&OscillatorParameterTable[i], row.idFormat, row.nameFormat, row.shortNameFormat,
                            row.longNameFormat, row.minValue, row.maxValue, row.initialValue, row.defaultValue,
                            row.displayKind, i, row.automatable, row.display,
                            i == kSpeedFactorRow ? parseSpeedFactorText : nullptr,
                            i == kCubicRow ? kParamLawCubic : 0);
        // Not among the arguments above, so it is stored by hand. It comes after the call so that
        // nothing the call writes into the descriptor can replace it.
        // getOscillatorParamTargetOrder reads this copy, not the row.
        OscillatorParameterTable[i].auxCode = row.targetOrder;
    }
    // Carries no status, since the loop has no failing path; a value is needed because the
    // function serves as the initializer of a variable.
    return true;
}

// Exists for its initializer: defining it is what makes fillTable run, with no call needed from
// start-up code. No code reads the value, hence the attribute against the unused warning, and
// deleting the variable as dead code would leave the descriptor table empty. It has to stay below
// OscillatorParameterTable and kRows, because objects in one file are initialized in the order
// they are defined. The fill happens once, so later changes to a descriptor are not undone from
// kRows.
[[maybe_unused]] const bool kTableFilled = fillTable();

}  // namespace

// Reads kRows directly, which has internal linkage, so this function is the way for other files to
// learn a parameter's group. Since it does not touch the descriptor table, its answer does not
// depend on fillTable having run.
const char* getOscillatorParamGroup(int32_t index)
{
    // Tests both ends because the index is signed: -1 would otherwise read in front of the array.
    // The result for a bad index is an empty string and not null, so callers can compare or print
    // it without a null test.
    if (index < 0 || index >= kNumOscillatorParameters)
        return "";
    // Points at a string literal that lives as long as the program, so the caller neither copies
    // nor frees it. Compare the contents, not the addresses, because equal literals need not share
    // storage.
    return kRows[index].group;
}

// Takes its answer from the descriptor table, unlike the group lookup, so it needs fillTable to
// have run first. Index 54 then gives 200, the number copied from that row's last field.
int32_t getOscillatorParamTargetOrder(int32_t index)
{
    // The fallback 0 is also a genuine order, held for example by rows 12 and 31, so a caller
    // cannot use it to recognise a bad index and has to check the range itself if that matters.
    if (index < 0 || index >= kNumOscillatorParameters)
        return 0;
    // Returns the descriptor's current auxCode. The table is writable, so a change made there
    // after start-up shows up here, while the targetOrder in kRows stays as it was.
    return OscillatorParameterTable[index].auxCode;
}
