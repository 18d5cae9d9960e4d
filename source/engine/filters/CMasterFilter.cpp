/*
 * Filters a stereo mix in place, block by block, through one filter bank, and keeps parameters,
 * modulation targets and stored state in step with it. A block either repeats the kept output of
 * an identical steady block or goes through runBlock, which moves the smoothers, applies
 * modulation, reprograms the bank when a value moved and filters. The post gain is handed back
 * separately, for process or another caller to multiply in. A kept block may be handed out only
 * while its settings still hold, so whatever influences the sound must either appear in
 * readBlockSettings or call repeated_.forget() when it changes.
 */
#include "source/engine/filters/CMasterFilter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/filters/FilterTypeTable.h"
#include "source/engine/filters/SteadyState.h"
#include "source/engine/filters/StoredFilterType.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/ModuleParameterBlock.h"
#include "source/presets/StoredValue.h"
#include "source/modmatrix/ModRelaxed.h"

namespace {

constexpr const char* kSection = "master_filter";
constexpr const char* kParameterFolder = "master_filter/parameters";
constexpr const char* kGroup = "Master Filter";
// The models see the mix 12 dB hotter; the post gain takes it back.
constexpr float kInputGain = 4.0f;
constexpr float kOutputGain = 0.25f;

// A stored or modulated value that is not a number counts as 0.
float clamp01(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }

// The label depends on the filter type as well as the value, so the list is looked up through the
// engine's master filter at its current type. The buffer is emptied first, which leaves an empty
// text when parameter, engine or filter is missing.
void formatResonanceMode(char* buffer, CQuorvelParam* parameter, float value, int32_t /*flags*/)
{
    buffer[0] = 0;
    CQuorvel* core = parameter ? parameter->getCore() : nullptr;
    const CMasterFilter* filter = core ? core->getMasterFilter() : nullptr;
    if (!filter)
        return;
    const int32_t list = filter->getModeListIndex(-1);
    copyFilterModeLabel(list, value, buffer, kParamTextCapacity);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// Of the row texts only the ResoMode id holds a conversion; for the others printf ignores the
// surplus number. Text beyond the capacity is cut and still terminated.
void printWithNumber(char* buffer, size_t capacity, const char* format, int32_t number)
{
    std::snprintf(buffer, capacity, format, number);
}
#pragma GCC diagnostic pop

// auxCode is a target's order, its parameter number.
// clang-format off
const ParamDescriptorRow kRows[CMasterFilter::kNumParams] = {
    {"MasterFLT_Enable", "MSTFLT Enable", "Mst.Flt.Enable", "Master Filter Enable",
     0, 1, 1, 1, 10, 0, true, nullptr, nullptr, 0, 0, 0, nullptr, ""},
    {"MasterFLT_Cutoff", "MSTFLT Cutoff", "Mst.Flt.CtOff", "Master Filter Cutoff",
     0, 1, 1, 0, 6, 1, true, nullptr, nullptr, 0, 1, 0, nullptr, ""},
    {"MasterFLT_Resonance", "MSTFLT Resonance", "Mst.Flt.Res.", "Master Filter Resonance",
     0, 1, 0, 0, 6, 2, true, nullptr, nullptr, 0, 2, 0, nullptr, ""},
    {"MasterFLT_Additional", "MSTFLT Drive/Add/Comb", "Mst.Flt.Add.", "Master Filter Drive/Add/Comb",
     0, 3, 0, 0, 6, 6, true, nullptr, nullptr, 0, 3, 0, nullptr, ""},
    {"MasterFLT_Type", "MSTFLT Type", "Mst.Flt.Type", "Master Filter Type",
     0, 47, 0, 0, 1, 0, false, nullptr, nullptr, 0, 4, 0, nullptr, ""},
    {"MasterFLT_%2i_ResoMode", "MSTFLT ResoMode/Damp", "MstFlt.ResComp.", "Master Filter Reso Volume Compensation",
     0, 11, 1, 1, 6, 5, false, formatResonanceMode, nullptr, 0, 5, 0, nullptr, ""},
    {"MasterFLT_Gain", "MSTFLT Gain", "MstFlt.Gain.", "Master Filter Post Gain",
     -12, 12, 0, 0, 9, 6, true, nullptr, nullptr, 0, 6, 0, nullptr, ""},
    {"MasterFLT_Keytrack", "MSTFLT Keytrack", "Mst.Flt.Ktrk", "MSTFLT Key Track Level",
     0, 1, 0, 0, 6, 7, true, nullptr, nullptr, 0, 7, 0, nullptr, ""},
};
// clang-format on

}  // namespace

const param_descriptor_t* CMasterFilter::descriptorTable()
{
    // Built on the first call and kept for the life of the program, so callers may hold on to the
    // pointer.
    static const ParamDescriptorTable<CMasterFilter::kNumParams> descriptors(kRows);
    return descriptors.rows;
}

// A given block must hold kNumParams values, already filled, since the smoothers start from them
// here, and must outlive the filter. Without one the initial values are normalised into the
// filter's own array: a gain of 0 in -12..12 becomes 0/24 + 12/24 = 0.5.
CMasterFilter::CMasterFilter(float* parameters)
    : CBasicModule("Master Filter", kModuleMasterFilter, 0), parameters_(parameters ? parameters : ownParameters_)
{
    if (!parameters)
        for (int32_t k = 0; k < kNumParams; ++k)
            ownParameters_[k] = kRows[k].initialValue / (kRows[k].maxValue - kRows[k].minValue) -
                                kRows[k].minValue / (kRows[k].maxValue - kRows[k].minValue);
    // This order must match SmootherIndex, because baseValue and runBlock pick smoothers by that
    // index and not by their parameter number.
    const int32_t smoothed[4] = {kGain, kCutoff, kResonance, kAdditional};
    for (int32_t s = 0; s < 4; ++s) {
        Smoother& smoother = smoothers_[s];
        smoother.parameter = smoothed[s];
        smoother.minValue = kRows[smoothed[s]].minValue;
        smoother.maxValue = kRows[smoothed[s]].maxValue;
        smoother.value = parameters_[smoothed[s]];
    }
    for (int32_t k = 0; k < kNumParams; ++k)
        targets_[k].owner = {this, k};
    bank_.setFilterType(0);
    bank_.setCombScale(2.0f);
    bank_.setKeyTracking(0.0f, 0.0f);
}

CMasterFilter::~CMasterFilter() = default;

// The count runs 1 to 400 and returns to 0 on the 401st call. It also advances for resting
// smoothers and repeated blocks, so a later glide meets its snap at the same block either way.
void CMasterFilter::countStep(Smoother& smoother)
{
    if (++smoother.steps > 400)
        smoother.steps = 0;
}

bool CMasterFilter::step(Smoother& smoother)
{
    const float stored = loadRelaxed(parameters_[smoother.parameter]);
    // At its target the steps below leave the value where it is, to the bit: only the count
    // moves.
    if (sameBits(smoother.value, stored) && std::isfinite(stored)) {
        countStep(smoother);
        return true;
    }
    // A one-pole glide, one step per block: with the coefficient at 0.05, a move from 0 to 1
    // passes 0.05, then 0.0975. The sum is formed in double and rounded to float once.
    smoother.value = static_cast<float>(double(smoother.value) + 1e-19 +
                                        (double(stored) - double(smoother.value)) * double(smoother.coefficient));
    // Within a hair of its target the smoother holds it: the guard above would otherwise move a
    // value resting at zero by 1e-19 a block, and every move reprograms the filter.
    if (std::fabs(double(stored) - double(smoother.value)) < kSettledDistance)
        smoother.value = stored;
    // Near 1 a float moves in steps of about 6e-8, so the glide can stall some 6e-7 short, too far
    // for the test above. The 401st step closes a remainder below 1e-5, and the next call then
    // takes the early return.
    if (++smoother.steps > 400) {
        if (std::fabs(stored - smoother.value) < 1e-5f)
            smoother.value = stored;
        smoother.steps = 0;
    }
    // A value that is not a number would stay so; the smoother restarts from the stored one.
    if (!std::isfinite(smoother.value))
        smoother.value = clamp01(stored);
    return false;
}

// Positive modulation covers a share of the way up to 1, negative a share of the way down to 0:
// from 0.6, +0.5 gives 0.8 and -0.5 gives 0.3. The offset is added unscaled, so the sum can leave
// 0..1 and callers clamp it.
float CMasterFilter::modulated(int32_t number) const
{
    const float base = baseValue(number);
    const float m = targets_[number].modulation;
    const float o = targets_[number].offset;
    return base + (m > 0.0f ? (1.0f - base) * m : base * m) + o;
}

float CMasterFilter::baseValue(int32_t number) const
{
    // The smoothers' parameters as the constructor assigns them.
    switch (number) {
    case kGain: return smoothers_[kGainSmoother].value;
    case kCutoff: return smoothers_[kCutoffSmoother].value;
    case kResonance: return smoothers_[kResonanceSmoother].value;
    case kAdditional: return smoothers_[kAdditionalSmoother].value;
    default: return loadRelaxed(parameters_[number]);
    }
}

// Truncates to a whole mode number from 0 to 11: 0.5 gives 5.5 and so 5, and only a full 1 reaches
// 11.
int32_t CMasterFilter::resoModeWord(float value) const { return static_cast<int32_t>(0.0f + clamp01(value) * 11.0f); }

// Remembers the values the bank was given, which runBlock compares with the next block's to decide
// whether to program again.
void CMasterFilter::programBank(float c, float r, float a)
{
    lastCutoff_ = c;
    lastResonance_ = r;
    lastAdditional_ = a;
    bank_.setParameter(CFilterBank::kCutoff, c);
    bank_.setParameter(CFilterBank::kResonance, r);
    bank_.setParameter(CFilterBank::kDrive, a);
    bank_.setCombOffset(0.0f, 0.0f);
}

void CMasterFilter::process(float** channels, int32_t frames)
{
    float gain = 1.0f;
    if (!processBeforeGain(channels, frames, gain))
        return;
    float* left = channels[0];
    float* right = channels[1];
    for (int32_t i = 0; i < frames; ++i) {
        left[i] *= gain;
        right[i] *= gain;
    }
}

// The mod matrix holds pointers to each registered modulation and offset and can change them
// without a call into this class, so they are read afresh for each block. With eight parameters
// they fill entries 0 to 23, and the note and post mode follow at 24 and 25 as raw bits, not
// converted numbers.
void CMasterFilter::readBlockSettings(BlockSettings& settings) const
{
    for (int32_t k = 0; k < kNumParams; ++k) {
        settings[3 * k] = loadRelaxed(parameters_[k]);
        settings[3 * k + 1] = targets_[k].modulation;
        settings[3 * k + 2] = targets_[k].offset;
    }
    settings[3 * kNumParams] = std::bit_cast<float>(keyNote_);
    settings[3 * kNumParams + 1] = std::bit_cast<float>(bank_.getPostMode());
}

bool CMasterFilter::processBeforeGain(float** channels, int32_t frames, float& gain)
{
    // Cleared before any return, so a disabled filter or a block that really ran reports 0.
    handedOutBlock_ = 0;
    if (!enabled_ || !channels || !channels[0] || !channels[1] || frames <= 0)
        return false;
    float* left = channels[0];
    float* right = channels[1];
    BlockSettings settings;
    readBlockSettings(settings);
    if (repeated_.repeats(settings, left, right, frames)) {
        handOutKeptBlock(left, right, gain);
        return true;
    }
    // Steadiness and the first samples are taken before runBlock, which overwrites the channels
    // with its output.
    const bool steadyInput = isSteadyInput(left, right, frames);
    const float inputLeft = left[0];
    const float inputRight = right[0];
    const bool steady = runBlock(left, right, frames);
    // Both conditions are needed: a constant input alone can still meet a moving smoother or a
    // ringing filter, whose next block would differ.
    if (steady && steadyInput)
        repeated_.keep(settings, inputLeft, inputRight, left, right, frames);
    else
        repeated_.forget();
    gain = gain_;
    return true;
}

bool CMasterFilter::repeatsForSteadyInput(float** channels, int32_t frames, const float* input, float& gain)
{
    // One shared buffer is refused as well, since it cannot hold two separate input values.
    if (!enabled_ || !channels || !channels[0] || !channels[1] || channels[0] == channels[1] || frames <= 0)
        return false;
    BlockSettings settings;
    readBlockSettings(settings);
    if (!repeated_.repeatsValues(settings, input[0], input[1], frames))
        return false;
    handOutKeptBlock(channels[0], channels[1], gain);
    return true;
}

void CMasterFilter::handOutKeptBlock(float* left, float* right, float& gain)
{
    // What the block would make and leave: its output, and one more count of each smoother
    // resting at its target.
    repeated_.writeOutput(left, right);
    for (Smoother& smoother : smoothers_)
        countStep(smoother);
    handedOutBlock_ = repeated_.keptNumber();
    gain = gain_;
}

bool CMasterFilter::runBlock(float* left, float* right, int32_t frames)
{
    // The results are joined with &= and not &&, so every smoother takes its step even after an
    // earlier one has moved.
    bool steady = step(smoothers_[kAdditionalSmoother]);
    steady &= step(smoothers_[kCutoffSmoother]);
    steady &= step(smoothers_[kResonanceSmoother]);
    const float a = clamp01(modulated(kAdditional));
    const float c = clamp01(modulated(kCutoff));
    const float r = clamp01(modulated(kResonance));
    // clamp01 keeps NaN out of c, r and a; a NaN would compare unequal to itself and reprogram the
    // bank on every block. ResoMode is not compared: applyParameter sets update_ for it.
    if (update_ || c != lastCutoff_ || r != lastResonance_ || a != lastAdditional_) {
        update_ = false;
        steady = false;
        bank_.setUserWord(resoModeWord(modulated(kResoMode)));
        programBank(c, r, a);
    }
    for (int32_t i = 0; i < frames; ++i) {
        left[i] *= kInputGain;
        right[i] *= kInputGain;
    }
    // Set on every block, outside the condition above, so a new key note or tracking amount needs
    // no update_.
    bank_.setKeyTracking(float(keyNote_), clamp01(modulated(kKeytrack)));
    steady &= bank_.processTellingIfSteady(left, right, frames);

    steady &= step(smoothers_[kGainSmoother]);
    const float g = clamp01(modulated(kGain));
    // The power is computed only when the setting changes; the NaN it starts from makes the first
    // block compute it. A setting of 0.5 is 0 dB and gives 0.25, which cancels the input gain of
    // 4; a setting of 1 is +12 dB and gives about 0.995.
    if (!sameBits(g, gainSetting_)) {
        gainSetting_ = g;
        gain_ = static_cast<float>(std::pow(10.0, (-12.0 + 24.0 * double(g)) * 0.05)) * kOutputGain;
        steady = false;
    }
    return steady;
}

void CMasterFilter::updateFilter()
{
    repeated_.forget();
    for (TargetRecord& record : targets_) {
        record.modulation = 0.0f;
        record.offset = 0.0f;
    }
    update_ = false;
    bank_.setUserWord(resoModeWord(loadRelaxed(parameters_[kResoMode])));
    programBank(clamp01(smoothers_[kCutoffSmoother].value), clamp01(smoothers_[kResonanceSmoother].value),
                clamp01(smoothers_[kAdditionalSmoother].value));
    bank_.retrigger(0);
    bank_.reset();
    // The smoothers jump to the stored values, so a restart is not followed by a glide from the
    // old ones.
    for (Smoother& smoother : smoothers_) {
        smoother.value = loadRelaxed(parameters_[smoother.parameter]);
        smoother.steps = 0;
    }
    lastCutoff_ = parameters_[kCutoff];
    lastResonance_ = parameters_[kResonance];
    lastAdditional_ = parameters_[kAdditional];
    // Makes the next block program the bank whatever the comparison says; that block also sets the
    // key tracking zeroed below.
    update_ = true;
    bank_.setKeyTracking(0.0f, 0.0f);
}

void CMasterFilter::applyParameter(int32_t number)
{
    repeated_.forget();
    switch (number) {
    case kEnable: {
        const TargetRecord& record = targets_[kEnable];
        // A plain sum, unlike modulated: a stored 1 with a modulation of -0.6 gives 0.4 and
        // switches off. Only the change from off to on restarts the filter, so repeated calls
        // while it is on do not cut its sound.
        const bool on = record.modulation + record.offset + loadRelaxed(parameters_[kEnable]) > 0.5f;
        const bool switchedOn = on && !enabled_;
        enabled_ = on;
        if (switchedOn)
            updateFilter();
        break;
    }
    case kType: {
        const int32_t n = filterTypeFromNormalized(loadRelaxed(parameters_[kType]));
        const filter_type_t& row = ::getFilterType(n);
        std::snprintf(typeId_, sizeof typeId_, "%s", row.id);
        additionalKind_ = row.additionalKind;
        bank_.setFilterType(row.bankKey);
        update_ = true;
        break;
    }
    case kResoMode:
        bank_.setUserWord(resoModeWord(loadRelaxed(parameters_[kResoMode])));
        update_ = true;
        break;
    // Needs no update_, since runBlock reads the gain on every block and the bank does not use it.
    case kGain: break;
    case kCutoff:
    case kResonance:
    case kAdditional:
    case kKeytrack: update_ = true; break;
    default: break;
    }
}

void CMasterFilter::setTargetModulation(int32_t number, float modulation, float offset)
{
    if (number < 0 || number >= kNumParams)
        return;
    repeated_.forget();
    targets_[number].modulation = modulation;
    targets_[number].offset = offset;
}

// The kept block need not be dropped here, because the bank's post mode is one of the settings it
// is compared by.
void CMasterFilter::setPostMode(int32_t mode)
{
    postMode_ = mode;
    bank_.setPostMode(mode);
}

int32_t CMasterFilter::getModeListIndex(int32_t type) const
{
    // A negative type reads the stored Type value; one past the end falls back to the last type.
    const int32_t n = type < 0 ? filterTypeFromNormalized(parameters_[kType]) : std::min(type, kNumFilterTypes - 1);
    return ::getFilterType(n).resoModeList;
}

void CMasterFilter::saveState(Core::CDataStore* store)
{
    if (!store)
        return;
    store->set_folder(kSection);
    putStoredInt(store, "num_params_per_filter", kNumParams);
    store->set_folder(kParameterFolder);
    uint8_t quick[4 * kNumParams];
    for (int32_t j = 0; j < kNumParams; ++j) {
        uint32_t bits;
        std::memcpy(&bits, &parameters_[j], 4);
        Core::write_le32(quick + 4 * j, bits);
    }
    // The raw normalised floats, four little-endian bytes each and 32 in all, stored beside the
    // individually saved parameters.
    store->set_data("quick_load", quick, sizeof quick);
    saveModuleParameters(store, parameters_, descriptorTable(), kNumParams, 0, 1, 0);
    store->set_data("type_id", typeId_, static_cast<uint32_t>(std::strlen(typeId_) + 1));
    // The clamp keeps an out-of-range mode inside the name table; both texts are stored with their
    // terminating zero.
    const char* post = PostProcessNames[std::clamp(postMode_.load(), 0, kNumPostProcessNames - 1)];
    store->set_data("post_process", post, static_cast<uint32_t>(std::strlen(post) + 1));
}

void CMasterFilter::loadState(Core::CDataStore* store, int32_t /*index*/, int32_t /*flags*/)
{
    if (!store)
        return;
    store->set_folder(kSection);
    int32_t storedCount = 0;
    getStoredInt(store, "num_params_per_filter", &storedCount);
    store->set_folder(kParameterFolder);
    loadModuleParameters(parameters_, store, storedCount, descriptorTable(), kNumParams, 0, 1, 0, nullptr, nullptr);

    setPostMode(readStoredFilterTypeAndPost(store, parameters_[kType]));
    // Must come before the loop: it clears modulation and offsets, so Enable is then decided by
    // the loaded value alone.
    updateFilter();
    for (int32_t k = 0; k < kNumParams; ++k)
        applyParameter(k);
}

void CMasterFilter::registerAtModMatrix(CModHandler* handler)
{
    if (!handler)
        return;
    const param_descriptor_t* table = descriptorTable();
    // Ends at kGain, so Keytrack, the number after it, gets no target here.
    for (int32_t k = 0; k <= kGain; ++k) {
        const param_descriptor_t& d = table[k];
        if (!d.isAutomatable)
            continue;
        TargetRecord& record = targets_[k];
        record.modulation = 0.0f;
        char name[mod_target_t::kNameCapacity];
        char displayName[mod_target_t::kDisplayNameCapacity];
        printWithNumber(name, sizeof name, d.idFormat, 0);
        printWithNumber(displayName, sizeof displayName, d.nameFormat, 0);
        // The target receives addresses inside targets_, so the filter must neither move nor be
        // destroyed while the target is in use.
        mod_target_t* target =
            createModTarget(nullptr, name, displayName, &record.modulation, &record.owner, -1, k, onTargetChanged);
        if (!target)
            continue;
        target->offsets = &record.offset;
        target->defaultSlotMode = (k == kCutoff || k == kResonance) ? 1 : 0;
        target->perVoice = 0;
        target->setModuleAddress(kParamKindMasterFilter, getIndex(), k);
        record.target = target;
        handler->registerTarget(target, kGroup);
    }
}

void CMasterFilter::onTargetChanged(mod_target_t* target)
{
    // userData is the owner record given at registration, which leads from the static callback
    // back to the filter and the parameter number.
    auto* owner = target ? static_cast<TargetOwner*>(target->userData) : nullptr;
    if (owner && owner->module)
        owner->module->applyParameter(owner->parameter);
}
