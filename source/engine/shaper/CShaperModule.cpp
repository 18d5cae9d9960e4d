/*
 * Runs a waveshaper on each voice's block, with settings taken from normalised parameters plus
 * per-voice modulation. renderVoice smooths the level, has updateVoiceSettings derive gains,
 * frequencies and filters when something changed, and hands the voice state to runShaperKernel.
 * The setters, preset loading and modulation callbacks reach the render through the atomic curve
 * and split numbers and the per-voice recompute flags. Two orders matter: prepareVoices must have
 * published the voice states before anything is shaped, and a curve's tables must be loaded before
 * its number is stored.
 */
#include "source/engine/shaper/CShaperModule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/shaper/ShaperCurveTable.h"
#include "source/engine/shaper/ShaperKernels.h"
#include "source/engine/voices/voice_t.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/ModuleParameterBlock.h"
#include "source/presets/StoredValue.h"

namespace {

constexpr int32_t kNumShapers = 4;
constexpr float kSilentLevel = 1e-11f;
constexpr double kFrequencyGlide = 0.02;  // of the remaining distance per settings update

// A NaN comes out as 0, because fmax returns its other argument when one is not a number.
float clamp01(float x) { return std::fmin(std::fmax(x, 0.0f), 1.0f); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// The format must consume exactly one int; a longer result is cut to the capacity and still
// terminated.
void printWithNumber(char* buffer, size_t capacity, const char* format, int32_t number)
{
    std::snprintf(buffer, capacity, format, number);
}
#pragma GCC diagnostic pop

void copyModel(char* slot, const char* text, size_t length)
{
    // At most 127 characters are kept, so a text of 200 loses its last 73 and the terminator below
    // still fits.
    length = std::min(length, size_t(CShaperModule::kModelCapacity - 1));
    // loadState passes a null text with length 0, and memmove must not be given a null pointer
    // even for zero bytes.
    if (length)
        std::memmove(slot, text, length);
    slot[length] = 0;
}

// The eight host-range bounds of the frequency rows, the quartic law's end points.
float frequencyOf(double position)
{
    // The fourth power spends most of the travel on low frequencies: position 0.5 gives 0.0625,
    // only a sixteenth of the way from the minimum to the maximum.
    const double p2 = position * position;
    return static_cast<float>(kShaperFrequencyMin + p2 * p2 * (kShaperFrequencyMax - kShaperFrequencyMin));
}

// 0.18 to 1.7 over the position, 0.9 at its middle; the lower half is a little flatter.
float filterQOf(float position)
{
    const float M = -1.0f + 2.0f * position;
    const float shaped = 0.2f + 0.2f * (M < 0.0f ? 0.9f * M : M);
    return 4.0f * shaped + 0.1f;
}

}  // namespace

// The holder's arrays are used in place, not copied, so they must outlive the module. parameters_
// is declared before initialLevel_ and is therefore already set when the level is read through it;
// with the module's own zeroed array that level is 0.
CShaperModule::CShaperModule(int32_t index, float* parameters, char* modelSlot)
    : CBasicModule("SHAPER %i", kModuleShaper, index),
      parameters_(parameters ? parameters : ownParameters_),
      modelSlot_(modelSlot ? modelSlot : ownModel_),
      targets_(std::make_unique<TargetRecord[]>(kNumShaperParams)),
      initialLevel_(parameters_[kLevel])
{
    // Each record points back to its module, so that the static change callback can find it from
    // the target alone.
    for (int32_t j = 0; j < kNumShaperParams; ++j) {
        targets_[j].module = this;
        targets_[j].parameter = j;
    }
}

CShaperModule::~CShaperModule() = default;

// A split change clears the EQ states and a reset zeroes the frequency positions: both leave a
// new state as it is made, so the states made now are those a construction would have made.
void CShaperModule::prepareVoices()
{
    if (hasVoices())
        return;
    voiceStore_ = std::make_unique<ShaperVoiceState[]>(kNumVoices);
    for (int32_t v = 0; v < kNumVoices; ++v)
        voiceStore_[v].smoothedLevel = initialLevel_;
    // Stored last and with release order: a render that acquires the pointer also sees the
    // filled-in levels.
    voices_.store(voiceStore_.get(), std::memory_order_release);
}

// ---- Rendering ------------------------------------------------------------------------------

float CShaperModule::modulated(float base, int32_t parameter, int32_t v) const
{
    // A positive amount moves the value towards 1 and a negative one towards 0, so amounts within
    // -1..1 keep a base of 0..1 in range. From 0.4, an amount of 0.5 gives 0.7 and -0.5 gives 0.2.
    // The offset is added afterwards and can leave the range, hence the limit in modulated01.
    const float m = targets_[parameter].amounts[v];
    const float o = targets_[parameter].offsets[v];
    return (m > 0.0f ? base + (1.0f - base) * m : base + m * base) + o;
}

float CShaperModule::modulated01(int32_t parameter, int32_t v) const
{
    return clamp01(modulated(parameters_[parameter], parameter, v));
}

// Works in place. The level is smoothed once per block before modulation is applied, so modulation
// itself is not slowed by the smoothing.
void CShaperModule::renderVoice(voice_t* voice, float** block, int32_t frames)
{
    if (!voice || voice->poolPosition < 0 || voice->poolPosition >= kNumVoices || !block || frames <= 0)
        return;
    ShaperVoiceState* voices = voices_.load(std::memory_order_acquire);
    if (!voices)
        return;
    const int32_t v = voice->poolPosition;
    ShaperVoiceState& state = voices[v];

    const float target = parameters_[kLevel];
    state.smoothedLevel = state.smoothedLevel + 1e-19f + (target - state.smoothedLevel) * state.smoothing;
    // The smoothing only approaches its target, so on every 401st block a remainder below 1e-5 is
    // dropped. The level then stays constant and stops triggering updates through the comparison
    // below.
    if (++state.blockCounter > 400) {
        state.blockCounter = 0;
        if (std::fabs(target - state.smoothedLevel) < 1e-5f)
            state.smoothedLevel = target;
    }
    const float level = clamp01(modulated(state.smoothedLevel, kLevel, v));
    const bool changed = level != state.currentLevel;
    state.currentLevel = level;
    if (recompute_[v].load(std::memory_order_relaxed) || changed)
        updateVoiceSettings(state, v);

    // Acquired: a table curve is published only after its tables are loaded.
    const ShaperKernelSettings settings{curve_.load(std::memory_order_acquire),
                                        split_.load(std::memory_order_relaxed), driveCurve_};
    // At a silent level the block stays dry and no kernel runs. The filter history is cleared
    // once, on the first silent block, so that old samples do not ring when the level returns.
    if (state.updateLevel > kSilentLevel) {
        state.processing = true;
        runShaperKernel(settings, state, block, frames);
    } else if (state.processing) {
        state.clearEq();
        state.processing = false;
    }
}

// Derives everything the kernels read from the state, apart from the velocity. Every call also
// advances the frequency glide by one step, so the number of calls sets how fast the glide runs.
void CShaperModule::updateVoiceSettings(ShaperVoiceState& s, int32_t v)
{
    s.updateLevel = s.currentLevel;
    s.velocityAmount = modulated01(kVelocity, v);

    const double g1 = modulated01(kEq1Freq, v);
    const double g2 = modulated01(kEq2Freq, v);
    // The glide works on the position, before the quartic law: from 0.2 towards 0.7 one update
    // reaches 0.21, the next 0.2198.
    s.eq1Position += (g1 - s.eq1Position) * kFrequencyGlide;
    s.eq2Position += (g2 - s.eq2Position) * kFrequencyGlide;
    s.eq1Frequency = frequencyOf(s.eq1Position);
    s.eq2Frequency = frequencyOf(s.eq2Position);

    // Position 0 is -24 dB, 0.5 is 0 dB and 0.75 is +12 dB.
    s.eq1Gain = 24.0f * (-1.0f + 2.0f * modulated01(kEq1Gain, v));
    s.eq2Gain = 24.0f * (-1.0f + 2.0f * modulated01(kEq2Gain, v));
    // The position is kept beside the Q because the EQ-only curve computes its make-up gain from
    // it.
    s.eq1QPosition = modulated01(kEq1Q, v);
    s.eq2QPosition = modulated01(kEq2Q, v);
    s.eq1Q = filterQOf(s.eq1QPosition);
    s.eq2Q = filterQOf(s.eq2QPosition);

    // The library's design limits: 5 Hz to 22 kHz.
    s.eq1.setup(libFX::CBiquadSection::kPeaking, std::clamp(s.eq1Frequency, 5.0f, 22000.0f), s.eq1Q, s.eq1Gain, false);
    s.eq2.setup(libFX::CBiquadSection::kPeaking, std::clamp(s.eq2Frequency, 5.0f, 22000.0f), s.eq2Q, s.eq2Gain, false);
}

void CShaperModule::noteOn(voice_t* voice)
{
    if (!voice || voice->poolPosition < 0 || voice->poolPosition >= kNumVoices)
        return;
    const int32_t v = voice->poolPosition;
    ShaperVoiceState* voices = voices_.load(std::memory_order_acquire);
    // Even without voice states the voice is registered as active and its modulation zeroed, so a
    // later prepareVoices finds both in order.
    if (!voices) {
        addActiveVoice(v);
        clearVoiceModulation(v);
        return;
    }
    ShaperVoiceState& s = voices[v];
    s.clearEq();
    s.processing = false;
    // Only the oversampled curve runs through the converter, so the other curves skip the reset.
    if (getCurveNumber() == kShaperCurveSoftOversampled)
        s.converter.reset();
    addActiveVoice(v);
    updateVoiceSettings(s, v);
    // A new note starts at the current frequencies, without a glide.
    s.eq1Position = modulated01(kEq1Freq, v);
    s.eq2Position = modulated01(kEq2Freq, v);
    // Position and target are now equal, so the glide step adds nothing and the filters are set
    // for exactly these frequencies.
    updateVoiceSettings(s, v);
    clearVoiceModulation(v);
    s.velocity = voice->velocity;
    s.blockCounter = 0;
    // Starting at the parameter's value keeps the new note from fading in from the level the
    // previous note in this slot had reached.
    s.smoothedLevel = parameters_[kLevel];
    s.currentLevel = parameters_[kLevel];
}

void CShaperModule::clearVoiceModulation(int32_t v)
{
    // With amount and offset both 0, modulated returns the base value unchanged.
    for (int32_t j = 0; j < kNumShaperParams; ++j) {
        targets_[j].amounts[v] = 0.0f;
        targets_[j].offsets[v] = 0.0f;
    }
}

void CShaperModule::invalidateSettings()
{
    // There is a flag for each voice slot whether or not the states exist, so this may be called
    // before prepareVoices.
    for (std::atomic<bool>& flag : recompute_)
        flag.store(true, std::memory_order_relaxed);
}

// ---- Curve and split ------------------------------------------------------------------------

void CShaperModule::setCurveById(const char* id)
{
    const int32_t curve = findShaperCurveIndex(id);
    // "IDTABLE0" is row 6 and loads the tables on first use, while "IDSOFT" is row 0 and loads
    // nothing.
    ensureShaperTablesFor(curve);
    curve_.store(curve, std::memory_order_release);
    invalidateSettings();
}

void CShaperModule::setSplitState(bool on)
{
    // Split changes which band each channel passes through, so the filter histories no longer fit
    // the new routing and are cleared for all voices.
    split_.store(on ? 1 : 0, std::memory_order_relaxed);
    if (ShaperVoiceState* voices = voices_.load(std::memory_order_acquire))
        for (int32_t v = 0; v < kNumVoices; ++v)
            voices[v].clearEq();
    invalidateSettings();
}

void CShaperModule::renderCurvePreview(const float* input, float* output, int64_t count, float drive) const
{
    if (!input || !output || count <= 0)
        return;
    // A drive that is not finite becomes 0, which also makes the mix 0, so the plot is the input
    // itself.
    const float amount = std::isfinite(drive) ? clamp01(drive) : 0.0f;
    const int32_t curve = getCurveNumber();
    // plotShaperCurve takes a 32-bit count, so longer requests are cut up: 2^30 + 5 samples run as
    // one full piece and one of 5.
    constexpr int64_t kRun = 1 << 30;
    for (int64_t done = 0; done < count; done += kRun)
        plotShaperCurve(curve, input + done, output + done, int32_t(std::min(kRun, count - done)), amount);
}

// ---- Module operations ----------------------------------------------------------------------

void CShaperModule::clearModulation()
{
    for (int32_t j = 0; j < kNumShaperParams; ++j) {
        std::fill(std::begin(targets_[j].amounts), std::end(targets_[j].amounts), 0.0f);
        std::fill(std::begin(targets_[j].offsets), std::end(targets_[j].offsets), 0.0f);
    }
}

void CShaperModule::resetToDefaults()
{
    // Row 0 uses no transfer table, so nothing has to be loaded or ordered before this store.
    curve_.store(0, std::memory_order_relaxed);
    const char* id = getShaperCurveTable()[0].id;
    copyModel(modelSlot_, id, std::strlen(id));
    const param_descriptor_t* table = shaperParameterTable();
    for (int32_t j = 0; j < kNumShaperParams; ++j) {
        const param_descriptor_t& d = table[j];
        // Defaults are given in host units and stored normalised: a row from -24 to 24 with
        // default 0 would give 0.5.
        parameters_[j] = clamp01((d.defaultValue - d.minValue) / (d.maxValue - d.minValue));
    }
    CBasicModule::resetToDefaults();
    clearModulation();
    if (ShaperVoiceState* voices = voices_.load(std::memory_order_acquire))
        for (int32_t v = 0; v < kNumVoices; ++v) {
            voices[v].eq1Position = 0.0;
            voices[v].eq2Position = 0.0;
        }
    invalidateSettings();
}

// A module preset is read from folder shaper0, whichever index this module has.
void CShaperModule::loadModulePreset(Core::CDataStore* store) { loadState(store, 0, 0); }

void CShaperModule::loadState(Core::CDataStore* store, int32_t index, int32_t /*flags*/)
{
    if (!store)
        return;
    // A negative index means the module's own slot.
    const int32_t from = index < 0 ? getIndex() : index;

    store->set_folder("shaper");
    int32_t storedCount = 0;
    if (!getStoredInt(store, "num_params_per_shaper", &storedCount))
        storedCount = 0;

    store->set_folder("shaper/shaper%i/parameters", from);
    loadModuleParameters(parameters_, store, storedCount, shaperParameterTable(), kNumShaperParams, from, kNumShapers, 0,
                         nullptr, nullptr);

    int32_t curve = 0;
    if (store->has_key("model")) {
        void* data = nullptr;
        uint32_t size = 0;
        store->get_data("model", &data, &size);
        // A stored text may carry a terminating zero or none; the slot keeps 127 characters.
        const size_t length = data ? strnlen(static_cast<const char*>(data), size) : 0;
        copyModel(modelSlot_, static_cast<const char*>(data), length);
        // The lookup uses the slot, which is terminated, rather than the stored bytes, which may
        // not be. An unknown id selects curve 0, but its text stays in the slot and saveState
        // writes it back.
        curve = findShaperCurveIndex(modelSlot_);
    }
    ensureShaperTablesFor(curve);
    curve_.store(curve, std::memory_order_release);

    int32_t split = 0;
    if (!getStoredInt(store, "split_state", &split))
        split = 0;
    split_.store(split != 0 ? 1 : 0, std::memory_order_relaxed);
    float drive = 0.0f;
    // Outside input: a drive curve that is not a number counts as missing.
    if (!getStoredFloat(store, "drive_curve", &drive) || !std::isfinite(drive))
        drive = 0.0f;
    driveCurve_ = drive;
    invalidateSettings();
}

void CShaperModule::saveState(Core::CDataStore* store)
{
    if (!store)
        return;
    const int32_t index = getIndex();
    store->set_folder("shaper/shaper%i/parameters", index);
    uint8_t quick[4 * kNumShaperParams];
    for (int32_t j = 0; j < kNumShaperParams; ++j) {
        uint32_t bits;
        // The float's bits are written low byte first whatever the machine's order: 1.0 becomes 00
        // 00 80 3F, and parameter 2 starts at byte 8.
        std::memcpy(&bits, &parameters_[j], 4);
        Core::write_le32(quick + 4 * j, bits);
    }
    store->set_data("quick_load", quick, sizeof quick);
    saveModuleParameters(store, parameters_, shaperParameterTable(), kNumShaperParams, index, kNumShapers, 0);
    // Written without its terminator, so "IDFUZZ" takes 6 bytes; loadState accepts either form.
    store->set_data("model", modelSlot_, static_cast<uint32_t>(strnlen(modelSlot_, kModelCapacity - 1)));
    putStoredInt(store, "split_state", getSplitState());
    putStoredFloat(store, "drive_curve", driveCurve_);
}

void CShaperModule::copyFrom(CBasicModule* other)
{
    // Null and modules of another type fail the cast and leave this module as it is. The values
    // are copied into this module's own storage, and its pointers stay where they were.
    auto* source = dynamic_cast<CShaperModule*>(other);
    if (!source || source == this)
        return;
    const int32_t curve = source->getCurveNumber();
    ensureShaperTablesFor(curve);
    curve_.store(curve, std::memory_order_release);
    copyModel(modelSlot_, source->modelSlot_, strnlen(source->modelSlot_, kModelCapacity - 1));
    std::memcpy(parameters_, source->parameters_, sizeof(float) * kNumShaperParams);
    invalidateSettings();
}

void CShaperModule::registerAtModMatrix(CModHandler* handler)
{
    if (!handler)
        return;
    const int32_t index = getIndex();
    char group[32];
    std::snprintf(group, sizeof group, "Shaper %i", index + 1);
    const param_descriptor_t* table = shaperParameterTable();
    for (int32_t j = 0; j < kNumShaperParams; ++j) {
        TargetRecord& record = targets_[j];
        char name[mod_target_t::kNameCapacity];
        char displayName[mod_target_t::kDisplayNameCapacity];
        // Names count shapers from 1, while the module address set below uses the index from 0.
        printWithNumber(name, sizeof name, table[j].idFormat, index + 1);
        printWithNumber(displayName, sizeof displayName, table[j].nameFormat, index + 1);
        // The target works on the record's own arrays, the ones modulated reads, so the records
        // must stay at their address while the target is in use.
        mod_target_t* target =
            createModTarget(this, name, displayName, record.amounts, &record, -1, j, shaperTargetChanged);
        if (!target)
            continue;
        target->offsets = record.offsets;
        target->defaultSlotMode = (j == kEq1Freq || j == kEq2Freq) ? 1 : 0;
        target->perVoice = 1;
        target->setModuleAddress(kParamKindShaper, index, j);
        record.target = target;
        handler->registerTarget(target, group);
    }
}

void CShaperModule::shaperTargetChanged(mod_target_t* target)
{
    // The cast relies on userData being the TargetRecord handed over at registration. A change to
    // one parameter marks all voices of the module.
    auto* record = target ? static_cast<TargetRecord*>(target->userData) : nullptr;
    if (record && record->module)
        record->module->invalidateSettings();
}
