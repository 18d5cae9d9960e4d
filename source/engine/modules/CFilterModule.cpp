#include "source/engine/modules/CFilterModule.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "CORE/Lock.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/filters/FilterTypeTable.h"
#include "source/engine/filters/SteadyState.h"
#include "source/engine/filters/StoredFilterType.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/voices/voice_t.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/ModuleParameterBlock.h"
#include "source/presets/StoredValue.h"
#include "source/modmatrix/ModRelaxed.h"

namespace {

constexpr int32_t kSmoothedParameters[CFilterModule::kNumSmoothers] = {
    CFilterModule::kCutoff, CFilterModule::kResonance, CFilterModule::kAdditional, CFilterModule::kCutoffEnvAmount};
// The parameters a voice's settings read as they stand (the smoothed ones through their smoother).
constexpr int32_t kRawVoiceParameters[] = {CFilterModule::kCutoffVelAmount, CFilterModule::kResonanceVel,
                                           CFilterModule::kVelToAdditional, CFilterModule::kVelToEnvAmount,
                                           CFilterModule::kKeytrack,        CFilterModule::kResoMode};

uint32_t bitsOf(float x) { return std::bit_cast<uint32_t>(x); }

const char* const kVelocityCurveKeys[CFilterModule::kNumVelocityCurves] = {"kCutOffVeloCurve", "kResoVeloCurve",
                                                                          "kDriveVeloCurve", "kEnvVeloCurve"};

constexpr const char* kEnvelopeModeOptions = "ENV ADD|ENV PERCENTAGED";
// The shared text: messages are told apart by its address.
const char* const kNotifyChanged = Notify::FilterExternalChanged;

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

// k = 5c; both branches give v for c = 0 and 1 for v = 1.
float velocityCurve(float v, float c)
{
    const float k = 5.0f * c;
    if (k < 0.0f)
        return (1.0f - k) * v / (1.0f - k * v);
    return 1.0f - (1.0f + k) * (1.0f - v) / (1.0f + k * (1.0f - v));
}

// The upper part of the knob is squeezed so that its top shows about 0.9 of the cutoff law.
void formatCutoff(char* buffer, CQuorvelParam* /*parameter*/, float value, int32_t /*flags*/)
{
    float x = value;
    if (x > 0.855f)
        x = 0.855f + (x - 0.855f) / 0.14499998f * 0.04499998f;
    std::snprintf(buffer, kParamTextCapacity, "%.2fHz", normalizedToCutoffHz(x));
}

void formatResonanceMode(char* buffer, CQuorvelParam* parameter, float value, int32_t /*flags*/)
{
    buffer[0] = 0;
    CQuorvel* core = parameter ? parameter->getCore() : nullptr;
    CFilterModule* module = core ? core->getFilterModule(parameter->getInstance()) : nullptr;
    if (!module)
        return;
    const int32_t list = ::getFilterType(module->getFilterType()).resoModeList;
    copyFilterModeLabel(list, value, buffer, kParamTextCapacity);
}

void formatEnvelopeMode(char* buffer, CQuorvelParam* /*parameter*/, float value, int32_t /*flags*/)
{
    buffer[0] = 0;
    const int32_t entry = static_cast<int32_t>(value + 0.02f);
    const char* text = kEnvelopeModeOptions;
    for (int32_t i = 0; i < entry && text; ++i) {
        text = std::strchr(text, '|');
        if (text)
            ++text;
    }
    if (!text || entry < 0)
        return;
    const size_t length = std::strcspn(text, "|");
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
}

struct DescriptorRow {
    const char* id;
    const char* name;
    const char* shortName;
    const char* longLabel;
    float minValue;
    float maxValue;
    float initial;
    float defaultValue;
    int32_t display;
    bool automatable;
    ParamDisplayCallback formatter;
    int32_t targetOrder;
};

const DescriptorRow kRows[CFilterModule::kNumParameters] = {
    {"FLT_%2i_Type", "FLT%i Type", "F%i.Type", "Filter %i Type", 0, 47, 0, 0, 1, false, nullptr, -1},
    {"FLT_%2i_Cutoff", "FLT%i Cutoff", "F%i.CtOff.", "Filter %i Cutoff", 0, 1, 1, 1, 6, true, formatCutoff, 0},
    {"FLT_%2i_CutoffEnvAmount", "FLT%i CutEnvAmnt", "F%i.Ct.EvAmt", "Filter %i Cutoff Envelope Amount", -1, 1, 0, 0,
     6, true, nullptr, 7},
    {"FLT_%2i_CutoffVelAmount", "FLT%i CutVelAmnt", "F%i.Ct.VlAmt", "Filter %i Cutoff Velocity Amount", 0, 1, 0, 0,
     6, true, nullptr, 3},
    {"FLT_%2i_Resonance", "FLT%i Resonance", "F%i.Res.", "Filter %i Resonance", 0, 1, 0, 0, 6, true, nullptr, 3},
    {"FLT_%2i_ResonanceVel", "FLT%i ResoVelAmnt", "F%i.Rs.VelAmt", "Filter %i Resonance Velocity Amount", 0, 1, 0, 0,
     6, true, nullptr, 4},
    {"FLT_%2i_Additional", "FLT%i Drive/Comb/Band", "F%i.cmb/bnd.", "Filter %i Drive/Comb/Band", 0, 3, 0, 0, 6, true,
     nullptr, 5},
    {"FLT_%2i_VelToAdditional", "FLT%i Drive/CombVelAmnt", "F%i.Drive/BandVel", "Filter %i Velocity to Drive/Comb/Band",
     0, 1, 0, 0, 6, true, nullptr, 6},
    {"FLT_%2i_VelToEnvAmount", "FLT%i CutEnvVelAmnt", "F%i.Vel->Env", "Filter %i Velocity to Envelope Amount", 0, 1, 0,
     0, 6, true, nullptr, 8},
    {"FLT_%2i_Keytrack", "FLT%i Keytrack", "F%i.Ktrk", "FLT%i Key Track Level", 0, 1, 0, 0, 6, true, nullptr, 9},
    {"FLT_%2i_ResoMode", "FLT%i ResoMode/Damp", "F%i.ResComp.", "Filter %i Reso Volume Compensation", 0, 11, 1, 1, 1,
     true, formatResonanceMode, 100},
    {"FLT_%2i_EnvMode", "FLT%i Envelope Mode", "F%i.EnvMode.", "Filter %i Envelope Mode", 0, 1, 0, 0, 1, false,
     formatEnvelopeMode, 101},
};

struct DescriptorTable {
    param_descriptor_t rows[CFilterModule::kNumParameters];

    DescriptorTable()
    {
        for (int32_t j = 0; j < CFilterModule::kNumParameters; ++j) {
            const DescriptorRow& r = kRows[j];
            initParamDescriptor(&rows[j], r.id, r.name, r.shortName, r.longLabel, r.minValue, r.maxValue, r.initial,
                                r.defaultValue, r.display, j, r.automatable, r.formatter, nullptr, 0);
            rows[j].auxCode = r.targetOrder;
        }
    }
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void printWithNumber(char* buffer, size_t capacity, const char* format, int32_t number)
{
    std::snprintf(buffer, capacity, format, number);
}
#pragma GCC diagnostic pop

}  // namespace

const param_descriptor_t* CFilterModule::getDescriptors()
{
    static const DescriptorTable table;
    return table.rows;
}

// ---- Smoothers ------------------------------------------------------------------------------

void CFilterModule::ParameterSmoothers::step()
{
    static_assert(kNumSmoothers == 4);
    // At its target a smoother stays: the bias added each step is below a quarter of a float
    // step of any value this far from zero, and no product with the distance is left.
#if defined(__SSE2__)
    // The four at once, each as it would step alone (in double precision).
    const __m128 targets = _mm_setr_ps(loadRelaxed(*parameters[0]), loadRelaxed(*parameters[1]),
                                       loadRelaxed(*parameters[2]), loadRelaxed(*parameters[3]));
    const __m128 current = _mm_loadu_ps(values);
    const __m128 magnitude = _mm_and_ps(current, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
    const __m128 inRange =
        _mm_and_ps(_mm_cmpge_ps(magnitude, _mm_set1_ps(1e-10f)), _mm_cmple_ps(magnitude, _mm_set1_ps(1e10f)));
    const __m128 resting = _mm_and_ps(
        _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(targets), _mm_castps_si128(current))), inRange);
    const __m128d bias = _mm_set1_pd(1e-19);
    const __m128d k = _mm_set1_pd(double(coefficient));
    auto stepTwo = [&](__m128 v, __m128 t) {
        const __m128d vd = _mm_cvtps_pd(v);
        return _mm_cvtpd_ps(_mm_add_pd(_mm_add_pd(vd, bias), _mm_mul_pd(_mm_sub_pd(_mm_cvtps_pd(t), vd), k)));
    };
    const __m128 stepped = _mm_movelh_ps(stepTwo(current, targets),
                                         stepTwo(_mm_movehl_ps(current, current), _mm_movehl_ps(targets, targets)));
    _mm_storeu_ps(values, _mm_or_ps(_mm_and_ps(resting, current), _mm_andnot_ps(resting, stepped)));
#else
    for (int32_t s = 0; s < kNumSmoothers; ++s) {
        const float target = loadRelaxed(*parameters[s]);
        const float value = values[s];
        const float magnitude = std::fabs(value);
        if (!(sameBits(target, value) && magnitude >= 1e-10f && magnitude <= 1e10f))
            values[s] =
                static_cast<float>(double(value) + 1e-19 + (double(target) - double(value)) * double(coefficient));
    }
#endif
    if (++steps > 400) {
        for (int32_t s = 0; s < kNumSmoothers; ++s)
            if (std::fabs(*parameters[s] - values[s]) < 1e-5f)
                values[s] = *parameters[s];
        steps = 0;
    }
}

void CFilterModule::ParameterSmoothers::jump()
{
    for (int32_t s = 0; s < kNumSmoothers; ++s)
        values[s] = loadRelaxed(*parameters[s]);
    steps = 0;
}

// ---- Construction ---------------------------------------------------------------------------

CFilterModule::CFilterModule(int32_t index, float* parameters, CQuorvel* core)
    : CBasicModule("FILTER %i", kModuleFilter, index),
      core_(core),
      parameters_(parameters ? parameters : ownParameters_),
      targets_(std::make_unique<TargetRecord[]>(kNumParameters))
{
    for (int32_t v = 0; v < kNumVoices; ++v)
        envelopeTargets_[v] = 1;
    for (int32_t s = 0; s < kNumSmoothers; ++s) {
        smoothers_.parameters[s] = &parameters_[kSmoothedParameters[s]];
        smoothers_.values[s] = *smoothers_.parameters[s];
    }
    for (int32_t j = 0; j < kNumParameters; ++j) {
        targets_[j].owner.module = this;
        targets_[j].owner.parameter = j;
    }
}

// The matrix owns the registered target records; the handler frees them before the modules go.
CFilterModule::~CFilterModule() = default;

void CFilterModule::prepareBanks()
{
    if (banks_)
        return;
    auto banks = std::make_unique<CFilterBank[]>(kNumVoices);
    for (int32_t v = 0; v < kNumVoices; ++v)
        banks[v].setSampleRate(44100.0f);
    auto settings = std::make_unique<VoiceSettings[]>(kNumVoices);
    // The settings are written under the processing lock (or by the render that holds it), so
    // they are read there too.
    Core::Threads::ScopedLock processing(core_ ? core_->getProcessingLock() : nullptr);
    programBanks(banks.get());
    voiceSettings_ = std::move(settings);
    banks_ = std::move(banks);
}

void CFilterModule::programBanks(CFilterBank* banks)
{
    const int32_t key = ::getFilterType(filterType_).bankKey;
    for (int32_t v = 0; v < kNumVoices; ++v) {
        CFilterBank& bank = banks[v];
        if (sampleRate_ != 44100.0f)
            bank.setSampleRate(sampleRate_);
        if (typeApplied_)
            bank.setFilterType(key);
        bank.setPostMode(postMode_);
        if (slotsStarted_) {
            bank.setParameter(CFilterBank::kResonance, clamp01(modulated(kResonance, v)));
            bank.retrigger(0);
        }
    }
}

// ---- Rendering ------------------------------------------------------------------------------

float CFilterModule::modulated(int32_t parameter, int32_t v) const
{
    float base = loadRelaxed(parameters_[parameter]);
    for (int32_t s = 0; s < kNumSmoothers; ++s)
        if (kSmoothedParameters[s] == parameter)
            base = smoothers_.values[s];
    const float m = targets_[parameter].values[v];
    const float o = targets_[parameter].offsets[v];
    return base + (m > 0.0f ? (1.0f - base) * m : base * m) + o;
}

void CFilterModule::stepSmoothersOncePerBlock()
{
    if (const CModuleDispatcher* dispatcher = core_ ? core_->getDispatcher() : nullptr) {
        const int64_t frame = dispatcher->getTotalFrames();
        const uint64_t subBlock = *core_->getSubBlockCounter();
        if (frame == smoothedAtFrame_ && subBlock == smoothedAtSubBlock_)
            return;
        smoothedAtFrame_ = frame;
        smoothedAtSubBlock_ = subBlock;
    }
    smoothers_.step();
}

void CFilterModule::jumpSmoothers() { smoothers_.jump(); }

void CFilterModule::renderVoice(voice_t* voice, float* left, float* right, int32_t frames)
{
    if (!banks_ || !voice || voice->poolPosition < 0 || voice->poolPosition >= kNumVoices)
        return;
    const int32_t v = voice->poolPosition;
    stepSmoothersOncePerBlock();
    followModuleInputs();
    const VoiceSettings& settings = voiceSettings(v, voice);
    updateVoiceFilter(v, voice, settings);
    const float key = voice->gliding ? voice->glideFromKey + (voice->glideToKey - voice->glideFromKey) * voice->glideProgress
                                     : float(voice->key) + voice->keyOffset;
    CFilterBank& bank = banks_[v];
    bank.setKeyTracking(key, settings.keytrack);
    bank.process(left, right, frames);
}

// Called per voice and block: inline, written out, so that it is a few compares.
[[gnu::always_inline]] inline void CFilterModule::followModuleInputs()
{
    static_assert(kNumRawInputs == 6 && kNumVelocityCurves == 4);
    const float* p = parameters_;
    const uint32_t differing =
        (bitsOf(loadRelaxed(p[kRawVoiceParameters[0]])) ^ bitsOf(moduleInputs_.raw[0])) |
        (bitsOf(loadRelaxed(p[kRawVoiceParameters[1]])) ^ bitsOf(moduleInputs_.raw[1])) |
        (bitsOf(loadRelaxed(p[kRawVoiceParameters[2]])) ^ bitsOf(moduleInputs_.raw[2])) |
        (bitsOf(loadRelaxed(p[kRawVoiceParameters[3]])) ^ bitsOf(moduleInputs_.raw[3])) |
        (bitsOf(loadRelaxed(p[kRawVoiceParameters[4]])) ^ bitsOf(moduleInputs_.raw[4])) |
        (bitsOf(loadRelaxed(p[kRawVoiceParameters[5]])) ^ bitsOf(moduleInputs_.raw[5]));
    if (differing == 0 && sameBits(velocityCurves_, moduleInputs_.curves))
        return;
    takeModuleInputs();
}

void CFilterModule::takeModuleInputs()
{
    for (int32_t i = 0; i < kNumRawInputs; ++i)
        moduleInputs_.raw[i] = loadRelaxed(parameters_[kRawVoiceParameters[i]]);
    std::memcpy(moduleInputs_.curves, velocityCurves_, sizeof moduleInputs_.curves);
    if (++inputsGeneration_ == 0) {
        // Settings of an old generation that came round again must not pass for current ones.
        for (int32_t v = 0; v < kNumVoices; ++v)
            voiceSettings_[v].generation = 0;
        inputsGeneration_ = 1;
    }
}

// Called per voice and block: inline, so that the caller's values stay in registers.
[[gnu::always_inline]] inline const CFilterModule::VoiceSettings& CFilterModule::voiceSettings(int32_t v,
                                                                                              const voice_t* voice)
{
    const VoiceSettings& settings = voiceSettings_[v];
    // An or of the differing bits over the voice's own inputs.
    uint32_t differing =
        (settings.generation ^ inputsGeneration_) | (bitsOf(settings.velocity) ^ bitsOf(voice->velocity));
    for (int32_t i = 0; i < kNumRawInputs; ++i) {
        const TargetRecord& record = targets_[kRawVoiceParameters[i]];
        differing |= (bitsOf(record.values[v]) ^ bitsOf(settings.modulation[2 * i])) |
                     (bitsOf(record.offsets[v]) ^ bitsOf(settings.modulation[2 * i + 1]));
    }
    if (differing == 0)
        return settings;
    return makeVoiceSettings(v, voice);
}

const CFilterModule::VoiceSettings& CFilterModule::makeVoiceSettings(int32_t v, const voice_t* voice)
{
    VoiceSettings& settings = voiceSettings_[v];
    const float vel = voice->velocity;
    for (int32_t i = 0; i < kNumRawInputs; ++i) {
        const TargetRecord& record = targets_[kRawVoiceParameters[i]];
        settings.modulation[2 * i] = record.values[v];
        settings.modulation[2 * i + 1] = record.offsets[v];
    }
    settings.generation = inputsGeneration_;
    settings.velocity = vel;

    VelocityShape& shape = velocityShapes_[v];
    if (!shape.known || !sameBits(shape.velocity, vel) || !sameBits(shape.curves, velocityCurves_)) {
        for (int32_t i = 0; i < kNumVelocityCurves; ++i)
            shape.values[i] = velocityCurve(vel, velocityCurves_[i]);
        shape.velocity = vel;
        std::memcpy(shape.curves, velocityCurves_, sizeof shape.curves);
        shape.known = true;
    }
    const float envVelAmount = clamp01(modulated(kVelToEnvAmount, v));
    settings.envelopeVelocity = 1.0f - envVelAmount + shape.values[kEnvelopeCurve] * envVelAmount;
    const float cutVelAmount = clamp01(modulated(kCutoffVelAmount, v));
    settings.cutoffVelocity = 1.0f - cutVelAmount + shape.values[kCutoffCurve] * cutVelAmount;
    const float resVelAmount = clamp01(modulated(kResonanceVel, v));
    settings.resonanceVelocity = 1.0f - resVelAmount + shape.values[kResonanceCurve] * resVelAmount;
    const float addVelAmount = clamp01(modulated(kVelToAdditional, v));
    settings.driveVelocity = 1.0f - addVelAmount + shape.values[kDriveCurve] * addVelAmount;
    settings.userWord = static_cast<int32_t>(clamp01(modulated(kResoMode, v)) * 11.0f);
    settings.keytrack = clamp01(modulated(kKeytrack, v));
    return settings;
}

// Called per voice and block: inline, so that the caller's values stay in registers.
[[gnu::always_inline]] inline void CFilterModule::storeDisplayOffsets(int32_t v, float c, float d)
{
    storeDisplayOffset(cutoffOffset_[v], cutoffDisplayInputs_[v], c, loadRelaxed(parameters_[kCutoff]));
    storeDisplayOffset(additionalOffset_[v], additionalDisplayInputs_[v], d, loadRelaxed(parameters_[kAdditional]));
}

[[gnu::always_inline]] inline void CFilterModule::storeDisplayOffset(float& slot, DisplayInputs& last, float value,
                                                                   float parameter)
{
    // The panel consumes the slot on the GUI thread.
    const float current = loadRelaxed(slot);
    if (last.known && sameBits(last.value, value) && sameBits(last.parameter, parameter) && sameBits(last.slot, current))
        return;
    last = DisplayInputs{true, value, parameter, holdDisplayPeak(slot, current, value - parameter)};
}

// Peak-hold: the slot keeps the largest deviation until the panel takes it. Returns what it keeps.
float CFilterModule::holdDisplayPeak(float& slot, float current, float deviation)
{
    const float offset = std::clamp(deviation, -1.0f, 1.0f);
    const float held = current <= -100.0f ? 0.0f : current;
    const float kept = offset * offset >= held * held ? offset : current;
    storeRelaxed(slot, kept);
    return kept;
}

// Called per voice and block: inline, so that the caller's values stay in registers.
[[gnu::always_inline]] inline void CFilterModule::smoothedModulated(int32_t v, float (&clamped)[kNumSmoothers]) const
{
    static_assert(kNumSmoothers == 4 && kSmoothedParameters[0] == kCutoff && kSmoothedParameters[1] == kResonance &&
                  kSmoothedParameters[2] == kAdditional && kSmoothedParameters[3] == kCutoffEnvAmount);
#if defined(__SSE2__)
    // The four as modulated and clamp01 give them one by one, with the same operations.
    const TargetRecord* records = targets_.get();
    const __m128 base = _mm_loadu_ps(smoothers_.values);
    const __m128 m = _mm_setr_ps(records[kCutoff].values[v], records[kResonance].values[v],
                                 records[kAdditional].values[v], records[kCutoffEnvAmount].values[v]);
    const __m128 o = _mm_setr_ps(records[kCutoff].offsets[v], records[kResonance].offsets[v],
                                 records[kAdditional].offsets[v], records[kCutoffEnvAmount].offsets[v]);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 rising = _mm_cmpgt_ps(m, _mm_setzero_ps());
    const __m128 swing = _mm_or_ps(_mm_and_ps(rising, _mm_mul_ps(_mm_sub_ps(one, base), m)),
                                   _mm_andnot_ps(rising, _mm_mul_ps(base, m)));
    const __m128 x = _mm_add_ps(_mm_add_ps(base, swing), o);
    // std::clamp's order: below 0 gives 0, then above 1 gives 1.
    const __m128 floored = _mm_andnot_ps(_mm_cmplt_ps(x, _mm_setzero_ps()), x);
    const __m128 above = _mm_cmplt_ps(one, floored);
    _mm_storeu_ps(clamped, _mm_or_ps(_mm_and_ps(above, one), _mm_andnot_ps(above, floored)));
#else
    for (int32_t s = 0; s < kNumSmoothers; ++s)
        clamped[s] = clamp01(modulated(kSmoothedParameters[s], v));
#endif
}

void CFilterModule::updateVoiceFilter(int32_t v, const voice_t* voice, const VoiceSettings& settings)
{
    const float env = voice->filterEnvelopeValue;
    const int32_t target = envelopeTargets_[v];
    const float envVel = settings.envelopeVelocity;
    float smoothed[kNumSmoothers];
    smoothedModulated(v, smoothed);
    const float E = 2.0f * smoothed[3] - 1.0f;

    float c = settings.cutoffVelocity * smoothed[0];
    if (target & 1) {
        if (envelopeMode_ == kEnvPercentaged)
            c += (E >= 0.0f ? (1.0f - c) : c) * env * E * envVel;
        else
            c += env * E * envVel;
    }

    const float r = clamp01(settings.resonanceVelocity * smoothed[1]);

    float d = smoothed[2] * settings.driveVelocity;
    if (target & 2)
        d = clamp01(d + env * E * envVel);

    storeDisplayOffsets(v, c, d);

    CFilterBank& bank = banks_[v];
    bank.setUserWord(settings.userWord);
    bank.setParameter(CFilterBank::kCutoff, clamp01(c));
    bank.setParameter(CFilterBank::kResonance, r);
    bank.setParameter(CFilterBank::kDrive, d);
    bank.setCombOffset(env * envVel, E);
}

void CFilterModule::noteOn(voice_t* voice, int32_t frameOffset)
{
    if (voice && voice->poolPosition >= 0 && voice->poolPosition < kNumVoices)
        startVoiceSlot(voice->poolPosition, frameOffset);
}

void CFilterModule::startVoiceSlot(int32_t v, int32_t frameOffset)
{
    jumpSmoothers();
    if (banks_) {
        voiceSettings_[v].generation = 0;
        CFilterBank& bank = banks_[v];
        bank.setParameter(CFilterBank::kResonance, clamp01(modulated(kResonance, v)));
        bank.retrigger(frameOffset);
    }
    storeRelaxed(cutoffOffset_[v], 0.0f);
    storeRelaxed(additionalOffset_[v], 0.0f);
    for (int32_t j = 0; j < kNumParameters; ++j) {
        TargetRecord& record = targets_[j];
        // The panel's idle refresh reads them on the GUI thread.
        storeRelaxed(record.values[v], 0.0f);
        storeRelaxed(record.offsets[v], 0.0f);
        record.extraA[v] = -9999.0f;
        record.extraB[v] = -9999.0f;
    }
}

void CFilterModule::setSampleRate(float rate)
{
    sampleRate_ = rate;
    if (banks_)
        for (int32_t v = 0; v < kNumVoices; ++v)
            banks_[v].setSampleRate(rate);
}

// ---- Parameters -----------------------------------------------------------------------------

void CFilterModule::applyParameter(int32_t number)
{
    if (number == kType) {
        const int32_t n = filterTypeFromNormalized(loadRelaxed(parameters_[kType]));
        const filter_type_t& row = ::getFilterType(n);
        filterType_ = n;
        std::snprintf(typeId_, sizeof typeId_, "%s", row.id);
        typeApplied_ = true;
        resoModeAvailable_ = CFilterBank::typeOffersResoMode(row.bankKey);
        for (int32_t v = 0; v < kNumVoices; ++v) {
            envelopeTargets_[v] = row.envelopeTarget;
            if (banks_)
                banks_[v].setFilterType(row.bankKey);
        }
        for (int32_t j = 1; j < kNumParameters; ++j)
            applyParameter(j);
    } else if (number == kEnvMode) {
        envelopeMode_ = loadRelaxed(parameters_[kEnvMode]) * 1.0f + 0.02f >= 1.0f ? kEnvPercentaged : kEnvAdd;
    }
    // The others are read live by every render.
}

void CFilterModule::applyAllParameters()
{
    for (int32_t j = 0; j < kNumParameters; ++j)
        applyParameter(j);
}

void CFilterModule::setPostMode(int32_t mode)
{
    postMode_ = mode;
    if (banks_)
        for (int32_t v = 0; v < kNumVoices; ++v)
            banks_[v].setPostMode(mode);
}

int32_t CFilterModule::getModeListIndex()
{
    return ::getFilterType(filterTypeFromNormalized(parameters_[kType])).resoModeList;
}

void CFilterModule::setVelocityCurve(int32_t curve, float value)
{
    if (curve >= 0 && curve < kNumVelocityCurves)
        velocityCurves_[curve] = value;
}

float CFilterModule::getVelocityCurve(int32_t curve) const
{
    return (curve >= 0 && curve < kNumVelocityCurves) ? velocityCurves_[curve] : 0.0f;
}

// ---- Module operations ----------------------------------------------------------------------

bool CFilterModule::canRemove() { return countActiveOfSameType(core_) > 1; }

void CFilterModule::resetToDefaults()
{
    const param_descriptor_t* table = getDescriptors();
    for (int32_t j = 0; j < kNumParameters; ++j) {
        const param_descriptor_t& d = table[j];
        parameters_[j] = clamp01((d.initialValue - d.minValue) / (d.maxValue - d.minValue));
    }
    CBasicModule::resetToDefaults();
    applyAllParameters();
    if (core_)
        core_->notify(kNotifyChanged);
}

void CFilterModule::loadModulePreset(Core::CDataStore* store)
{
    loadState(store, 0, 0);
    if (core_)
        core_->setFilterEnvelopeAssignment(getIndex(), getIndex() + 4);
}

void CFilterModule::saveState(Core::CDataStore* store)
{
    if (!store)
        return;
    const int32_t index = getIndex();
    store->set_folder("filter/flt%i/parameters", index);
    uint8_t quick[4 * kNumParameters];
    for (int32_t j = 0; j < kNumParameters; ++j) {
        uint32_t bits;
        std::memcpy(&bits, &parameters_[j], 4);
        Core::write_le32(quick + 4 * j, bits);
    }
    store->set_data("quick_load", quick, sizeof quick);
    saveModuleParameters(store, parameters_, getDescriptors(), kNumParameters, index, CQuorvel::kNumFilters, 0);
    store->set_data("type_id", typeId_, static_cast<uint32_t>(std::strlen(typeId_) + 1));
    const char* post = PostProcessNames[std::clamp(postMode_.load(), 0, kNumPostProcessNames - 1)];
    store->set_data("post_process", post, static_cast<uint32_t>(std::strlen(post) + 1));
    for (int32_t i = 0; i < kNumVelocityCurves; ++i)
        putStoredFloat(store, kVelocityCurveKeys[i], velocityCurves_[i]);

    store->set_folder("filter/flt%i/used envelope", index);
    putStoredInt(store, "ext envelope", core_ ? core_->getFilterEnvelopeAssignment(index) : index + 4);
}

void CFilterModule::loadState(Core::CDataStore* store, int32_t index, int32_t /*flags*/)
{
    if (!store)
        return;
    const int32_t own = getIndex();
    const int32_t from = index < 0 ? own : index;

    store->set_folder("filter");
    int32_t storedCount = 0;
    getStoredInt(store, "num_params_per_filter", &storedCount);

    store->set_folder("filter/flt%i/parameters", from);
    loadModuleParameters(parameters_, store, storedCount, getDescriptors(), kNumParameters, from, 0, -1, nullptr,
                         nullptr);

    setPostMode(readStoredFilterTypeAndPost(store, parameters_[kType]));
    applyAllParameters();

    for (int32_t i = 0; i < kNumVelocityCurves; ++i) {
        float curve = 0.0f;
        // A curve from a state is outside input: one that is not a number counts as missing.
        if (getStoredFloat(store, kVelocityCurveKeys[i], &curve) && std::isfinite(curve))
            velocityCurves_[i] = std::clamp(curve, -1.0f, 1.0f);
        else
            velocityCurves_[i] = 0.0f;
    }

    store->set_folder("filter/flt%i/used envelope", own);
    int32_t envelope = 0;
    if (getStoredInt(store, "ext envelope", &envelope) && core_)
        core_->setFilterEnvelopeAssignment(own, envelope);

    if (core_)
        core_->notify(kNotifyChanged);
    resetVoiceStates();
}

void CFilterModule::resetVoiceStates()
{
    slotsStarted_ = true;
    for (int32_t v = 0; v < kNumVoices; ++v)
        startVoiceSlot(v, 0);
}

void CFilterModule::copyFrom(CBasicModule* other)
{
    auto* source = dynamic_cast<CFilterModule*>(other);
    if (!source || source == this)
        return;
    std::memcpy(parameters_, source->parameters_, sizeof(float) * kNumParameters);
    applyAllParameters();
    CBasicModule* linked = getLinkedModule();
    CBasicModule* otherLinked = source->getLinkedModule();
    if (linked && otherLinked)
        linked->copyFrom(otherLinked);
}

void CFilterModule::registerAtModMatrix(CModHandler* handler)
{
    if (!handler)
        return;
    const int32_t index = getIndex();
    char group[32];
    std::snprintf(group, sizeof group, "Filter %i", index + 1);
    const param_descriptor_t* table = getDescriptors();
    for (int32_t j = 0; j < kNumParameters; ++j) {
        const param_descriptor_t& d = table[j];
        if (!d.isAutomatable)
            continue;
        TargetRecord& record = targets_[j];
        std::fill(std::begin(record.extraA), std::end(record.extraA), 0.0f);
        std::fill(std::begin(record.extraB), std::end(record.extraB), 0.0f);
        char name[mod_target_t::kNameCapacity];
        char displayName[mod_target_t::kDisplayNameCapacity];
        printWithNumber(name, sizeof name, d.idFormat, index + 1);
        printWithNumber(displayName, sizeof displayName, d.nameFormat, index + 1);
        mod_target_t* target =
            createModTarget(this, name, displayName, record.values, &record.owner, -1, d.auxCode, onTargetChanged);
        if (!target)
            continue;
        target->offsets = record.offsets;
        target->defaultSlotMode = (j == kCutoff || j == kResonance) ? 1 : 0;
        target->perVoice = 1;
        target->setModuleAddress(kParamKindFilter, index, j);
        record.target = target;
        handler->registerTarget(target, group);
    }
}

void CFilterModule::onTargetChanged(mod_target_t* target)
{
    auto* owner = target ? static_cast<TargetOwner*>(target->userData) : nullptr;
    if (owner && owner->module)
        owner->module->applyParameter(owner->parameter);
}

// GUI thread, no voice sounding: the smoothers and the last display inputs belong to the render,
// so the offset shown is where the jumped smoothers would stand, the parameter with the first
// slot's modulation.
void CFilterModule::refreshIdleDisplay()
{
    for (int32_t parameter : {int32_t(kCutoff), int32_t(kAdditional)}) {
        float& slot = parameter == kCutoff ? cutoffOffset_[0] : additionalOffset_[0];
        const float base = loadRelaxed(parameters_[parameter]);
        const float m = loadRelaxed(targets_[parameter].values[0]);
        const float o = loadRelaxed(targets_[parameter].offsets[0]);
        const float value = clamp01(base + (m > 0.0f ? (1.0f - base) * m : base * m) + o);
        holdDisplayPeak(slot, loadRelaxed(slot), value - base);
    }
}
