/*
 * Connects one oscillator to the modulation handler: automatable rows of the parameter table
 * become targets, joined by extra ones for transpose, pitch and the volume envelope, and four
 * per-voice arrays become sources. Targets and sources are given pointers into arrays the engine
 * keeps, for most targets the A and B values of a row's ParamModRecord, and parameter targets
 * carry applyTargetToVoices as their callback. resetVoiceStates clears such arrays in place, so
 * pointers handed out at registration stay valid while the contents return to zero.
 * refreshCustomModShapes reads the stored amounts to decide whether tables must render again.
 */
#include "source/engine/oscillator/COscillator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "CORE/VectorOps.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"

namespace {

constexpr int32_t kModuleKindOscillator = 3;
constexpr int32_t kParamTranspose = 3;
constexpr int32_t kParamFmMode = 32;
constexpr int32_t kParamFmShape = 33;
constexpr int32_t kParamAmShape = 35;
constexpr int32_t kParamEnvFlip = 126;
constexpr int32_t kTransposeStepsId = 1003;
constexpr int32_t kPitchModifierId = 2003;
// Shapes from here on read a custom table or another oscillator.
constexpr int32_t kFirstCustomShape = 9;

// Parameter targets that carry one value for all voices.
constexpr int32_t kGlobalRows[] = {33, 49, 50, 51, 52, 69, 120, 128, 151, 160};
// Listed a second time in the "Sample" group.
constexpr int32_t kSampleRows[] = {14, 23, 24};

// Packs four characters into one integer with the first in the top byte, so "wten" becomes
// 0x7774656E. The casts to unsigned keep a character above 127 from spreading its sign bit over
// the others. The text must hold at least four characters.
constexpr int32_t fourCC(const char* text)
{
    return static_cast<int32_t>((uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
                                (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3])));
}

struct VolumeEnvelopeTarget {
    const char* name;
    const char* displayName;
    const char* code;
};

constexpr int32_t kVolumeEnvelopeTargets = 6;
constexpr VolumeEnvelopeTarget kVolumeEnvelope[kVolumeEnvelopeTargets] = {
    {"OSC%i_WT_VOL_ENV_START_LEVEL", "OSC%i WT Vol.Env.Startlevel", "VoSl"},
    {"OSC%i_WT_VOL_ENV_START_TIME", "OSC%i WT Vol.Env.Starttime", "VoSt"},
    {"OSC%i_WT_VOL_ENV_START_CURVE", "OSC%i WT Vol.Env.Startcurve", "VoSc"},
    {"OSC%i_WT_VOL_ENV_END_LEVEL", "OSC%i WT Vol.Env.Endlevel", "VoEl"},
    {"OSC%i_WT_VOL_ENV_END_TIME", "OSC%i WT Vol.Env.Endtime", "VoEt"},
    {"OSC%i_WT_VOL_ENV_END_CURVE", "OSC%i WT Vol.Env.Endcurve", "VoEc"},
};

// The formats hold one integer conversion.
void formatWithNumber(char* buffer, size_t size, const char* format, int32_t number)
{
    // Emptying the buffer first means a null format leaves an empty string instead of stale bytes.
    // The size must be at least 1 for this write.
    buffer[0] = 0;
    if (!format)
        return;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(buffer, size, format, number);
#pragma GCC diagnostic pop
}

}  // namespace

float COscillator::applyEnvelopeFlip(float x, int32_t voice) const
{
    // An index outside the voice range has no modulated flip value to read, so x goes back
    // unchanged and unclamped.
    if (voice < 0 || voice >= kNumVoices)
        return x;
    const float flip = modulatedParamValue(kParamEnvFlip, voice);
    // Blends between x and its mirror image. For x = 0.25, a flip of 0 gives 0.25, a flip of 1
    // gives 0.25 + 0.5 = 0.75, and a flip of 0.5 meets in the middle at 0.5.
    return std::clamp(x, 0.0f, 1.0f) + (1.0f - 2.0f * x) * flip;
}

// ---------------------------------------------------------------------------------------------
// Registration

void COscillator::registerAtModMatrix(CModHandler* handler)
{
    if (!handler)
        return;
    const int32_t n = getIndex();
    const int32_t number = n + 1;
    char group[mod_target_t::kNameCapacity];
    // The returned pointer is the one shared buffer, which the next call overwrites. Use the
    // result at once and don't hold two group names at the same time.
    auto groupOf = [&](const char* name) {
        std::snprintf(group, sizeof group, "OSC %i|%s", number, name);
        return group;
    };
    // Must run before createParameterTarget gets the record, because that method copies the
    // record's perVoice flag into the target.
    auto initRecord = [&](int32_t row) {
        ParamModRecord& record = paramMods[row];
        record.dispatcher = dispatcher;
        record.moduleKind = kModuleKindOscillator;
        record.moduleIndex = n;
        record.paramIndex = row;
        Core::zero_sparse(record.appliedA, sizeof(float) * ParamModRecord::kVoices);
        record.perVoice = true;
    };

    for (int32_t row = 0; row < kNumParameters; ++row) {
        const param_descriptor_t& descriptor = OscillatorParameterTable[row];
        if (!descriptor.isAutomatable)
            continue;
        initRecord(row);
        ParamModRecord& record = paramMods[row];
        const bool transpose = row == kParamTranspose;
        // Transpose in steps has a name of its own: the row's name is the transpose target's.
        mod_target_t* target =
            createParameterTarget(transpose ? "OSC_%i_Transpose_stepy" : descriptor.idFormat,
                                  transpose ? "OSC%i Transpose steppy" : descriptor.nameFormat, record.valuesA,
                                  &record, descriptor.auxCode);
        if (!target)
            continue;
        target->defaultSlotMode = transpose ? 1 : 0;
        // Three targets drive the transpose row and share its record, so the id is what tells them
        // apart: 1003 for the stepped one made here, 2003 for the pitch modifier and 3 for the
        // plain transpose below.
        target->setParameterId(transpose ? kTransposeStepsId : row);
        // A target works on two arrays: valuesA was passed at creation, and valuesB serves as its
        // offsets.
        target->offsets = record.valuesB;
        // The record says per voice for the whole table, so the rows in kGlobalRows have to be
        // overridden here, after creation has copied that flag.
        if (std::find(std::begin(kGlobalRows), std::end(kGlobalRows), row) != std::end(kGlobalRows))
            target->perVoice = 0;
        handler->registerTarget(target, groupOf(getOscillatorParamGroup(row)));
        if (std::find(std::begin(kSampleRows), std::end(kSampleRows), row) != std::end(kSampleRows))
            if (ModTargetEntry* entry = handler->registerTarget(target, groupOf("Sample")))
                entry->notOwning = 1;  // listed twice, freed once
    }

    // Run again so the record is filled in even if the loop skipped this row as not automatable.
    // When it was filled before, the same identity is written once more.
    initRecord(kParamTranspose);
    if (mod_target_t* target = createParameterTarget("OSC_%i_Pitch_Modifier", "OSC%i PitchFullrange",
                                                     pitchModifierValues, &paramMods[kParamTranspose], 7)) {
        // Values and offsets are deliberately one array here, unlike the row targets, which keep
        // them in separate A and B arrays.
        target->offsets = pitchModifierValues;
        target->defaultSlotMode = 1;
        target->setParameterId(kPitchModifierId);
        target->perVoice = 1;
        handler->registerTarget(target, groupOf("General"));
    }

    initRecord(kParamTranspose);
    const param_descriptor_t& transposeRow = OscillatorParameterTable[kParamTranspose];
    // This target bears the table row's own name and id, but its amounts go to the transposeValues
    // arrays. The record's A and B arrays already belong to the stepped target from the loop.
    if (mod_target_t* target = createParameterTarget(transposeRow.idFormat, transposeRow.nameFormat, transposeValuesA,
                                                     &paramMods[kParamTranspose], 5)) {
        target->offsets = transposeValuesB;
        target->defaultSlotMode = 1;
        target->setParameterId(kParamTranspose);
        target->perVoice = 1;
        handler->registerTarget(target, groupOf("General"));
    }

    // The processor reads these cells whenever it evaluates its volume envelope, so a change
    // needs no callback.
    for (int32_t j = 0; j < kVolumeEnvelopeTargets; ++j) {
        // The index j ties three things together: the table entry, the envModA and envModB cells
        // of the processor, and the kind code 1000 + j. Reordering kVolumeEnvelope would therefore
        // move names onto other cells.
        const VolumeEnvelopeTarget& spec = kVolumeEnvelope[j];
        char name[mod_target_t::kNameCapacity];
        char display[mod_target_t::kDisplayNameCapacity];
        formatWithNumber(name, sizeof name, spec.name, number);
        formatWithNumber(display, sizeof display, spec.displayName, number);
        mod_target_t* target = createModTarget(this, name, display, &tableProcessor->envModA[j], nullptr,
                                               fourCC("wten"), 1000 + j, nullptr);
        if (!target)
            continue;
        target->offsets = &tableProcessor->envModB[j];
        target->defaultSlotMode = 0;
        target->perVoice = 0;
        target->setModuleAddress(kModuleKindOscillator, n, fourCC(spec.code));
        handler->registerTarget(target, groupOf("Wavetable/Resample"));
    }

    envSequencer->registerAtModMatrix(handler, n, this, &newestVoice);
    granularEnvelope->registerAtModMatrix(handler, n, this, &newestVoice);

    struct SourceSpec {
        const char* prefix;
        const char* displayFormat;
        float* values;
        int32_t kindCode;
        ModBlockCallback callback;
    };
    // The kind code is ten times the oscillator index plus a small number, so oscillator 2 uses 21
    // and 22 and stays clear of its neighbours. Only the sync envelope brings a callback.
    const SourceSpec sources[] = {
        {"OSC_VIBRATO_", "OSC %i Vibrato", vibratoModValues, 10 * n + 1, nullptr},
        {"OSC_SYNC_ENV_", "OSC %i Sync Env.", syncEnvValues, 10 * n + 2, &COscillator::syncEnvelopeSource},
        {"OSC_PITCH_TRACK_", "OSC %i Pitch Key Track (log)", pitchTrackLogValues, 10 * n + 2, nullptr},
        {"OSC_PITCH_TRACK_LIN", "OSC %i Pitch Key Track (lin)", pitchTrackLinValues, 10 * n + 2, nullptr},
    };
    for (const SourceSpec& spec : sources) {
        char name[mod_source_t::kNameCapacity];
        char display[mod_source_t::kNameCapacity];
        // The internal name counts oscillators from 0 and the display name from 1: "OSC_VIBRATO_0"
        // is shown as "OSC 1 Vibrato".
        std::snprintf(name, sizeof name, "%s%i", spec.prefix, n);
        formatWithNumber(display, sizeof display, spec.displayFormat, number);
        mod_source_t* source = createModSource(this, name, display, spec.values, this, -1, spec.kindCode, spec.callback);
        if (!source)
            continue;
        source->perVoice = 1;
        // A pointer is stored, not the index, so the source follows newestVoice as it changes. The
        // oscillator must stay at its address while the source is in use.
        source->voiceIndex = &newestVoice;
        handler->registerSource(source, "OSC");
    }
}

mod_target_t* COscillator::createParameterTarget(const char* nameFormat, const char* displayFormat, float* values,
                                                 ParamModRecord* record, int32_t kindCode)
{
    const int32_t number = getIndex() + 1;
    char name[mod_target_t::kNameCapacity];
    char display[mod_target_t::kDisplayNameCapacity];
    formatWithNumber(name, sizeof name, nameFormat, number);
    formatWithNumber(display, sizeof display, displayFormat, number);
    mod_target_t* target =
        createModTarget(this, name, display, values, record, -1, kindCode, &COscillator::applyTargetToVoices);
    if (!target)
        return nullptr;
    // A target without a record counts as global. Callers that need another setting write perVoice
    // after this method returns.
    target->perVoice = record && record->perVoice ? 1 : 0;
    target->setModuleKind(kModuleKindOscillator);
    target->setModuleIndex(getIndex());
    return target;
}

// ---------------------------------------------------------------------------------------------
// Voice-state reset and the custom-shape refresh

void COscillator::resetVoiceStates()
{
    // The excitation check in applyParameter compares this with the cell of row 13. As -1 lies
    // outside a normalised 0..1 value, the next check sees a change and clears the cache.
    lastXCiteMode = -1.0f;
    std::memset(pitchModifierValues, 0, sizeof(pitchModifierValues));
    std::memset(transposeValuesA, 0, sizeof(transposeValuesA));
    std::memset(transposeValuesB, 0, sizeof(transposeValuesB));
    std::memset(syncEnvValues, 0, sizeof(syncEnvValues));
    std::memset(pitchTrackLogValues, 0, sizeof(pitchTrackLogValues));
    std::memset(pitchTrackLinValues, 0, sizeof(pitchTrackLinValues));
    // Sparse: the rows of an oscillator nothing modulated stay fresh pages.
    for (ParamModRecord& record : paramMods) {
        Core::zero_sparse(record.valuesB, sizeof(float) * ParamModRecord::kVoices);
        Core::zero_sparse(record.valuesA, sizeof(float) * ParamModRecord::kVoices);
    }
}

// Renders the tables again when a spectral FM mode uses a custom table or another oscillator as
// its shape. Built-in shapes return early and cost nothing.
void COscillator::refreshCustomModShapes()
{
    const int32_t mode = static_cast<int32_t>(globalParamValue(kParamFmMode) + 0.02f);
    if (generatorMode != 0 || (mode != 1 && mode != 2))
        return;
    // Voice slot 0's relative modulation only, as the table reads its shape.
    auto shapeIndex = [this](int32_t row) {
        const param_descriptor_t& descriptor = OscillatorParameterTable[row];
        const float n = paramValues ? paramValues[row] : descriptor.toNormalized(descriptor.initialValue);
        const float a = paramMods[row].valuesA[0];
        // A positive amount scales the room above n and a negative one the room below. With n =
        // 0.5, an amount of 0.5 gives 0.75 and -0.5 gives 0.25, so the clamp matters only for
        // amounts beyond 1 in size.
        const float x = std::clamp(n + (a > 0.0f ? 1.0f - n : n) * a, 0.0f, 1.0f);
        return static_cast<int32_t>(descriptor.minValue + x * (descriptor.maxValue - descriptor.minValue) + 0.02f);
    };
    // One custom shape is enough to go on; the return needs both the FM and the AM shape below 9.
    if (shapeIndex(kParamFmShape) < kFirstCustomShape && shapeIndex(kParamAmShape) < kFirstCustomShape)
        return;
    // The cache goes first, so that the rows flagged next cannot be served from results made with
    // the former shape. The voices are walked only once their records exist.
    manipulator.clearCache();
    if (voiceRecordsBuilt())
        for (OscVoice& voice : voices)
            if (voice.voiceActive)
                voice.raiseFlags(OscVoice::kRebuildRow);
    markTablesDirty();
}
