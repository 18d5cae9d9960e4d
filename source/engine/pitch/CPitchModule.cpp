#include "source/engine/pitch/CPitchModule.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "CORE/CDataStore.h"
#include "framework/ParameterDisplayText.h"
#include "source/engine/modules/IVoiceModuleServices.h"
#include "source/engine/parameters/ParamModTarget.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/voices/voice_t.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModEnvelopeSpeedText.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/ModuleParameterBlock.h"
#include "source/presets/NPointEnvelopeBlock.h"
#include "source/presets/StoredValue.h"
#include "source/modmatrix/ModRelaxed.h"

namespace {

constexpr float kMinFrequency = 1.0f;
constexpr float kMaxFrequency = 22050.0f;
constexpr float kDefaultTempo = 120.0f;

struct PitchDescriptors {
    param_descriptor_t table[CPitchModule::kNumParams];
    PitchDescriptors()
    {
        struct Row {
            const char* id;
            const char* name;
            const char* shortName;
            const char* longName;
            float minValue, maxValue, initial, defaultValue;
            int32_t display;
            bool automatable;
            ParamDisplayCallback display_callback = nullptr;
            ParamParseCallback parse = nullptr;
        };
        const Row rows[CPitchModule::kNumParams] = {
            {"PITCH_%i_Range", "PITCH%i Range", "PTCH%iRng.", "Pitch %i range", 0, 24, 4, 0, 1, true},
            {"PITCH_%i_Steps", "PITCH%i Steps", "PTCH%iSpd.", "Pitch %i steps", 0, 1, 0, 0, 6, true},
            {"PITCH_%i_Flip", "PITCH%i Flip", "PTCH%iFlp", "Pitch %i flip", 0, 1, 0, 0, 6, true},
            {"PITCH_%i_Keytrack", "PITCH%i Keytrack", "PTCH%iKey.Trck", "Pitch %i key track", -1, 1, 1, 0, 6, true},
            {"PITCH_%i_PBRangeUp", "PITCH%i PBRangeUp", "PTCH%iP.Up", "Pitch %i PB Range up", 0, 24, 0, 0, 1, false},
            {"PITCH_%i_PBRangeDwn", "PITCH%i PBRange Down", "PTCH%iP.Dn", "Pitch %i PB Range down", 0, 24, 0, 0, 1,
             false},
            {"PITCH_%i_PBInertia", "PITCH%i PB Inertia", "PTCH%iPB.Itr.", "Pitch %i PB inertia", 0, 1, 0, 0, 6, true},
            {"PITCH_%i_PortaMode", "PITCH%i Porta.Mode", "PTCH%iMd.", "Pitch %i portamento mode", 0, 3, 0, 0, 1,
             true, CPitchModule::formatPortaMode},
            {"PITCH_%i_PortaTime", "PITCH%i Porta.Time", "PTCH%iTm.", "Pitch %i portamento time", 0, 1, 0.1f, 0.1f, 6,
             true},
            {"PITCH_%i_PortaCurve", "PITCH%i Porta.Curve", "PTCH%iCrv.", "Pitch %i portamento curve", 0, 10, 0, 0, 6,
             true},
            {"PITCH_%i_ENVEnabled", "PITCH%i Env.Enabled", "PTCH%i Env.Enbld", "Pitch %i  envelope enabled", 0, 1, 1, 1,
             10, true},
            {"PITCH_%i_TIMESCALE", "PITCH%i Env.Speed", "PTCH%iSpeed", "Pitch %i Env. Speed", -1, 1, 0, 0, 6, true,
             CPitchModule::formatPitchEnvSpeed, CPitchModule::parsePitchEnvSpeed},
            {"PITCH_%i_SYNC", "PITCH%i Sync", "PTCH%iSync", "Pitch %i Env. Sync", 0, 2, 0, 0, 1, false},
        };
        for (int32_t i = 0; i < CPitchModule::kNumParams; ++i) {
            const Row& r = rows[i];
            initParamDescriptor(&table[i], r.id, r.name, r.shortName, r.longName, r.minValue, r.maxValue, r.initial,
                                r.defaultValue, r.display, i, r.automatable, r.display_callback, r.parse, 0);
        }
    }
};

int32_t roundedInt(float p) { return static_cast<int32_t>(std::clamp(p + 0.02f, -1e6f, 1e6f)); }

// The glide's progress bent by the portamento curve.
float glideShape(float position, float curve)
{
    return curve == 0.0f ? position : (curve + 1.0f) * position / (curve * position + 1.0f);
}

struct SpeedText {
    int32_t k;
    const char* text;
};

const SpeedText kSpeedTexts[] = {
    {100, "1/10"}, {111, "1/9"}, {125, "1/8"}, {143, "1/7"}, {166, "1/6"}, {200, "1/5"}, {250, "1/4"},
    {333, "1/3"},  {500, "1/2"}, {2000, "X2"}, {3000, "X3"}, {4000, "X4"}, {5000, "X5"}, {6000, "X6"},
    {7000, "X7"},  {8000, "X8"}, {9000, "X9"}, {10000, "X10"},
};

void putString(Core::CDataStore* store, const char* key, const char* text)
{
    store->set_data(key, text, static_cast<uint32_t>(std::strlen(text) + 1));
}

}  // namespace

const param_descriptor_t* CPitchModule::descriptorTable()
{
    static const PitchDescriptors descriptors;
    return descriptors.table;
}

// ---- Texts --------------------------------------------------------------------------------

void CPitchModule::formatPortaMode(char* buffer, CQuorvelParam* /*parameter*/, float value, int32_t /*flags*/)
{
    // The fifth name is kept in the list only; the range ends at 3.
    static const char* const kNames[] = {"OFF", "LEGATO", "POLY", "POLY LEGATO", "POLY LEGATO2"};
    const int32_t i = std::clamp(roundedInt(value), 0, 4);
    std::snprintf(buffer, kParamTextCapacity, "%s", kNames[i]);
}

void CPitchModule::formatPitchEnvSpeed(char* buffer, CQuorvelParam* /*parameter*/, float a, int32_t /*flags*/)
{
    const float b = a >= 0.0f ? 1.0f + 9.0f * a : 1.0f / (1.0f - 9.0f * a);
    const int32_t k = static_cast<int32_t>(std::clamp(b * 1000.0f + 0.02f, -1e9f, 1e9f));
    for (const SpeedText& entry : kSpeedTexts)
        if (entry.k == k) {
            std::snprintf(buffer, kParamTextCapacity, "%s", entry.text);
            return;
        }
    std::snprintf(buffer, kParamTextCapacity, "%.2f", b);
}

float CPitchModule::parsePitchEnvSpeed(const char* text, CQuorvelParam* parameter, const param_descriptor_t* descriptor)
{
    const double magnitude = typedSpeedFactor(text);
    const int32_t k = static_cast<int32_t>(std::clamp(magnitude * 1000.0 + 0.02, 0.0, 1e9));
    double factor = k / 1000.0;
    int32_t snapped = k;
    bool found = false;
    for (int32_t m = 1000; m <= 10000 && !found; m += 1000)
        if (std::abs(k - m) <= 100) {
            snapped = m;
            found = true;
        }
    if (!found && std::abs(k - 500) <= 10) {
        snapped = 500;
        found = true;
    }
    for (int32_t m : {333, 250, 200, 166, 143, 125})
        if (!found && std::abs(k - m) <= 5) {
            snapped = m;
            found = true;
        }
    factor = snapped / 1000.0;
    if (!found && std::abs(k - 111) <= 2)
        factor = 0.111;
    else if (!found && std::abs(k - 100) <= 2)
        factor = 0.1;
    if (factor <= 0.0)
        factor = 0.001;  // a typed 0 of a fraction ("1/0") is the slowest speed
    const double plain = snapped > 999 ? (factor - 1.0) / 9.0 : (1.0 / factor - 1.0) / -9.0;
    if (parameter)
        return static_cast<float>(parameter->fromNormalized(parameter->toNormalized(plain)));
    if (descriptor)
        return descriptor->toPlain(descriptor->toNormalized(static_cast<float>(plain)));
    return static_cast<float>(plain);
}

// ---- Construction and parameters ------------------------------------------------------------

CPitchModule::CPitchModule(IVoiceModuleServices* services, int32_t index, uint64_t* blockCounter, float* parameters)
    : CBasicModule("PITCH %i", 9, index),
      services_(services),
      blockCounter_(blockCounter),
      params_(parameters ? parameters : ownParams_),
      envelope_(0.0f, 1.0f, 0.0f, 80000.0f, -40.0f, 40.0f, 0, kNumVoices)
{
    const param_descriptor_t* table = descriptorTable();
    if (!parameters)
        for (int32_t k = 0; k < kNumParams; ++k)
            ownParams_[k] = table[k].toNormalized(table[k].initialValue);
    for (int32_t k = 0; k < kNumParams; ++k)
        refs_[k] = {this, k};
    for (int32_t v = 0; v < kNumVoices; ++v) {
        voices_[v].envelopeSlot = &envelopeValues_[v];
        voices_[v].playState = envelope_.getVoiceState(v);
        stamps_[v] = ~uint64_t{0};
    }
    envelope_.setMode(libFX::CNPointEnvelope::kModeOneShot);
    for (int32_t k = 0; k < kNumParams; ++k)
        applyParameter(k);
}

float CPitchModule::modulatedPlain(int32_t k) const
{
    const float x = loadRelaxed(params_[k]);
    const float m = modValues_[k];
    const float n = std::clamp(x + (m > 0.0f ? (1.0f - x) * m : x * m) + modOffsets_[k], 0.0f, 1.0f);
    return descriptorTable()[k].toPlain(n == n ? n : 0.0f);
}

float CPitchModule::bendFactor(float bend) const
{
    return std::exp2(bend * static_cast<float>(bend >= 0.0f ? bendUp_ : bendDown_) / 12.0f);
}

void CPitchModule::applyEnvelopeSpeed()
{
    const float x = loadRelaxed(params_[kEnvSpeed]);
    const float m = modValues_[kEnvSpeed];
    const float o = modOffsets_[kEnvSpeed];
    const float l = 2.0f * (x + (m > 0.0f ? (1.0f - x) * m : x * m)) - 1.0f;
    const float t = l >= 0.0f ? 9.0f * l + 1.0f : 9.0f * l - 1.0f;
    const float limited = std::clamp(o == o ? o : 0.0f, -1.0f, 1.0f);
    const float a = static_cast<float>(static_cast<int32_t>(limited * 1000.0f + (limited >= 0.0f ? 0.02f : -0.02f))) /
                    1000.0f * 10.0f;
    float v = a + t;
    if (t < 0.0f && v > -1.0f)
        v += 2.0f;
    if (t >= 0.0f && v < 1.0f)
        v -= 2.0f;
    v = std::clamp(v == v ? v : 1.0f, -10.0f, 10.0f);
    envelope_.setSpeed(v >= 0.0f ? v : 1.0f / -v);
}

void CPitchModule::applyParameter(int32_t index)
{
    if (index < 0 || index >= kNumParams)
        return;
    const float p = modulatedPlain(index);
    switch (index) {
    case kRange: range_ = roundedInt(p); break;
    case kSteps: steps_ = 1.0f - (1.0f - p) * (1.0f - p); break;
    case kFlip: flip_ = p; break;
    case kKeytrack: keytrack_ = p; break;
    case kBendUp:
    case kBendDown:
        (index == kBendUp ? bendUp_ : bendDown_) = roundedInt(p);
        bendTarget_ = bendFactor(bend_);
        break;
    case kBendInertia: bendCoefficient_ = std::pow(1.0f - p, 10.0f) * 0.9999f + 0.0001f; break;
    case kPortaMode: {
        const int32_t mode = roundedInt(p);
        if (mode != portaMode_ && services_)
            services_->finishVoicesOfPitchModule(getIndex());
        portaMode_ = mode;
        break;
    }
    case kPortaTime: glideRate_ = p > 0.0f ? 1.0f / (1000.0f * p * p * 44.1f) : 1.0f; break;
    case kPortaCurve: glideCurve_ = p; break;
    case kEnvEnabled: envelopeEnabled_ = p > 0.5f; break;
    case kEnvSpeed: applyEnvelopeSpeed(); break;
    case kEnvSync: sync_ = p >= 0.1f; break;
    default: break;
    }
}

void CPitchModule::onTargetChanged(mod_target_t* target)
{
    if (target && target->userData) {
        const ParamRef* ref = static_cast<const ParamRef*>(target->userData);
        ref->owner->applyParameter(ref->index);
    }
}

namespace {

bool sameFloatBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

}  // namespace

float CPitchModule::keyToFrequency(float key) const
{
    const float f = 13.75f * std::exp2(((key - 60.0f) * keytrack_ + 51.0f) / 12.0f);
    return std::clamp(f == f ? f : kMinFrequency, kMinFrequency, kMaxFrequency);
}

void CPitchModule::setPitchBend(float bend)
{
    bend_ = bend;
    bendTarget_ = bendFactor(bend);
}

// ---- Voices -------------------------------------------------------------------------------

bool CPitchModule::ownsVoice(const voice_t* voice) { return voice->pitchModule == getIndex(); }

void CPitchModule::initVoicePitch(voice_t* voice, bool withStartMultiplier)
{
    if (!voice || voice->poolPosition < 0 || voice->poolPosition >= kNumVoices)
        return;
    PitchVoiceState& s = voices_[voice->poolPosition];
    legato_ = 0.0f;
    if (withStartMultiplier) {
        voice->pitchRatios[1] = 1.0f;
        voice->pitchRatios[2] = 1.0f;
        const float start = 2.0f * envelope_.startLevel - 1.0f;
        const float base = voice->baseFrequency > 0.0f ? keyToFrequency(voice->key) / voice->baseFrequency : 1.0f;
        voice->pitchRatios[0] = base * std::exp2(range_ * start * (1.0f - 2.0f * flip_) / 12.0f) * bendTarget_;
    } else {
        voice->pitchRatios[0] = 1.0f;
    }
    *s.envelopeSlot = 0.0f;
    s.smoothedBend = bendTarget_;
    s.current.active = 0;
    s.pending.active = 0;
}

void CPitchModule::noteOn(voice_t* voice, int32_t startDelay)
{
    if (!voice || voice->poolPosition < 0 || voice->poolPosition >= kNumVoices)
        return;
    const int32_t v = voice->poolPosition;
    addActiveVoice(v);
    voices_[v].playedKey = voice->playedKey;
    voices_[v].startDelay = startDelay;
    newestVoice_ = v;
    voice->portaMode = portaMode_;
}

void CPitchModule::noteOff(voice_t* voice, int32_t releaseDelay)
{
    if (!voice || voice->poolPosition < 0 || voice->poolPosition >= kNumVoices)
        return;
    removeActiveVoice(voice->poolPosition);
    envelope_.setVoiceReleaseCountdown(voices_[voice->poolPosition].playState, releaseDelay);
}

int32_t CPitchModule::countVoicesAboveSplit()
{
    int32_t n = 0;
    for (int32_t i = 0; i < getNumActiveVoices(); ++i) {
        const int32_t v = getActiveVoice(i);
        if (v >= 0 && v < kNumVoices && voices_[v].playedKey >= getSplitKey())
            ++n;
    }
    return n;
}

void CPitchModule::startGlideFromKey(voice_t* voice, float key, int32_t countdown)
{
    if (!voice || voice->poolPosition < 0 || voice->poolPosition >= kNumVoices)
        return;
    PitchVoiceState& s = voices_[voice->poolPosition];
    PitchGlide& g = s.current;
    g.from = keyToFrequency(key);
    g.to = voice->baseFrequency;
    g.position = 0.0f;
    g.difference = g.to - g.from;
    g.ratio = g.to != 0.0f ? g.from / g.to : 1.0f;
    g.active = 1;
    g.countdown = countdown;
    g.startKey = key;
    g.targetKey = static_cast<float>(voice->key);
    s.pending.countdown = -100;
}

void CPitchModule::retriggerVoicePitch(voice_t* voice, int32_t countdown)
{
    if (!voice || voice->poolPosition < 0 || voice->poolPosition >= kNumVoices)
        return;
    PitchVoiceState& s = voices_[voice->poolPosition];
    PitchGlide& p = s.pending;
    const float to = keyToFrequency(voice->key);
    const float from = (p.active && p.position == 0.0f) ? p.from : voice->baseFrequency;
    p.position = 0.0f;
    p.to = to;
    p.difference = to - from;
    p.from = from;
    p.active = 1;
    p.countdown = countdown;
    p.ratio = 1.0f;
    p.startKey = static_cast<float>(voice->previousKey);
    p.targetKey = static_cast<float>(voice->key);
    voice->baseFrequency = to;
    const PitchGlide& c = s.current;
    if (c.active && c.from != 0.0f) {
        const float g = c.from + c.difference * c.position;
        p.from = g;
        p.ratio = (g / c.from) * c.ratio;
        p.difference = to - g;
        p.startKey = 12.0f * std::log2(g / 440.0f) + 69.0f;
    }
}

bool CPitchModule::isGlideIdle(const PitchVoiceState& s) const
{
    return portaMode_ < 1 || (!s.current.active && s.pending.countdown < 0);
}

// The envelope's level at a latch, after the steps since the last read taken together: -1..1,
// quantised by the steps setting.
float CPitchModule::envelopeRead(PitchVoiceState& s, int32_t& envelopeSteps)
{
    // A run of no steps changes nothing: the call is left out.
    if (envelopeSteps > 0)
        envelope_.stepVoiceRun(s.playState, envelopeSteps);
    envelopeSteps = 0;
    float e = envelope_.tickVoice(s.playState);
    if (steps_ != 0.0f) {
        const float n = static_cast<float>(static_cast<int32_t>((1.0f - steps_) * 63.0f) + 1);
        e = (std::floor((2.0f * e - 1.0f) * n) / n + 1.0f) * 0.5f;
    }
    return 2.0f * e - 1.0f;
}

float CPitchModule::latchedRatio(PitchVoiceState& s, float latched) const
{
    const float exponent = latched * range_ / 12.0f;
    if (!s.latchedRatioKnown || !sameFloatBits(exponent, s.latchedExponent)) {
        s.latchedRatio = std::exp2(exponent);
        s.latchedExponent = exponent;
        s.latchedRatioKnown = true;
    }
    return s.latchedRatio;
}

void CPitchModule::renderFrames(voice_t* voice, PitchVoiceState& s, int32_t frames, float kr, bool owns)
{
    float mult = 1.0f;
    // The envelope's level is read only when the latch takes it; the steps between are taken
    // together before the next read.
    int32_t envelopeSteps = 0;
    if (portaMode_ < 1) {
        // No glide: the frames between the latch's reads only count down, taken as runs, and
        // the bend's smoothing runs on its own until a step changes nothing.
        legato_ = 0.0f;
        float latched = s.latched;
        int32_t latchCountdown = s.latchCountdown;
        for (int32_t i = 0; i < frames;) {
            const int32_t run = std::min(std::max(latchCountdown, 0), frames - i);
            if (envelopeEnabled_)
                envelopeSteps += run;
            latchCountdown -= run;
            if (i == 0 && run > 0)
                *s.envelopeSlot = latched;
            i += run;
            if (i == frames)
                break;
            const float e = envelopeEnabled_ ? envelopeRead(s, envelopeSteps) : 0.0f;
            latchCountdown = kLatchSamples - 1;
            latched = e * (1.0f - 2.0f * flip_);
            if (i == 0)
                *s.envelopeSlot = latched;
            ++i;
        }
        float smoothedBend = s.smoothedBend;
        for (int32_t i = 0; i < frames; ++i) {
            const float next = smoothedBend + 1e-19f + (bendTarget_ - smoothedBend) * bendCoefficient_;
            const bool settled = next == smoothedBend;
            smoothedBend = next;
            if (settled)
                break;
        }
        mult = smoothedBend * kr * latchedRatio(s, latched);
        s.latched = latched;
        s.latchCountdown = latchCountdown;
        s.smoothedBend = smoothedBend;
        if (envelopeSteps > 0)
            envelope_.stepVoiceRun(s.playState, envelopeSteps);
        finishFrames(voice, s, mult, owns);
        return;
    }
    // The per-sample state stays in registers for the block.
    float smoothedBend = s.smoothedBend;
    float latched = s.latched;
    int32_t latchCountdown = s.latchCountdown;
    const float bendTarget = bendTarget_;
    const float bendCoefficient = bendCoefficient_;
    bool bendSettled = false;
    for (int32_t i = 0; i < frames; ++i) {
        // Between the first frame, the latch's reads and the last frame, a settled bend with
        // no glide to run leaves only the countdowns: those frames are taken at once.
        if (i > 0 && bendSettled && latchCountdown > 1 && isGlideIdle(s)) {
            const int32_t skipped = std::min(latchCountdown - 1, frames - 1 - i);
            if (envelopeEnabled_)
                envelopeSteps += skipped;
            latchCountdown -= skipped;
            if (portaMode_ < 1)
                legato_ = 0.0f;
            i += skipped;
        }
        float e = 0.0f;
        if (envelopeEnabled_ && latchCountdown >= 1)
            ++envelopeSteps;
        else if (envelopeEnabled_)
            e = envelopeRead(s, envelopeSteps);
        if (latchCountdown < 1) {
            latchCountdown = kLatchSamples;
            latched = e * (1.0f - 2.0f * flip_);
        }
        --latchCountdown;
        if (i == 0)
            *s.envelopeSlot = latched;
        if (!bendSettled) {
            const float next = smoothedBend + 1e-19f + (bendTarget - smoothedBend) * bendCoefficient;
            // A step that changes nothing has reached the fixed point: every later one would too.
            bendSettled = next == smoothedBend;
            smoothedBend = next;
        }
        // Only the last frame's ratio leaves the block.
        if (i == frames - 1)
            mult = smoothedBend * kr * latchedRatio(s, latched);

        if (portaMode_ < 1) {
            legato_ = 0.0f;
            continue;
        }
        PitchGlide& g = s.current;
        if (g.active) {
            --g.countdown;
            if (g.countdown < 1) {
                const float shape = glideShape(g.position, glideCurve_);
                g.position += glideRate_;
                if (g.position < 1.0f) {
                    if (g.from != 0.0f && i == frames - 1)
                        mult *= g.ratio * (g.from + shape * g.difference) / g.from;
                    if (portaMode_ == kPortaLegato)
                        legato_ = shape;
                } else {
                    voice->startFrequency = g.to;
                    g.active = 0;
                    if (portaMode_ == kPortaLegato)
                        legato_ = 1.0f;
                }
            }
        }
        // A countdown below 0 is idle and stays where it is.
        if (s.pending.countdown >= 0) {
            if (s.pending.countdown == 0) {
                s.current = s.pending;
                s.current.countdown = -1;
                s.pending.active = 0;
            }
            --s.pending.countdown;
        }
    }
    if (envelopeSteps > 0)
        envelope_.stepVoiceRun(s.playState, envelopeSteps);
    s.smoothedBend = smoothedBend;
    s.latched = latched;
    s.latchCountdown = latchCountdown;
    finishFrames(voice, s, mult, owns);
}

// What the block leaves in the voice it owns: the pitch ratios, the glide and the bend's keys.
void CPitchModule::finishFrames(voice_t* voice, const PitchVoiceState& s, float mult, bool owns)
{
    if (!owns)
        return;
    voice->pitchRatios[0] = mult;
    voice->pitchRatios[1] = std::min(mult, 1.0f);
    voice->pitchRatios[2] = std::max(mult, 1.0f);
    const PitchGlide& g = s.current;
    voice->gliding = g.active;
    if (g.active) {
        voice->glideFromKey = g.startKey;
        voice->glideToKey = g.targetKey;
        voice->glideProgress = glideShape(g.position, glideCurve_);
    }
    voice->keyOffset = bend_ < 0.0f ? bend_ * bendDown_ : bend_ * bendUp_;
}

void CPitchModule::renderVoice(voice_t* voice, int32_t frames)
{
    if (!voice || voice->poolPosition < 0 || voice->poolPosition >= kNumVoices || frames <= 0)
        return;
    const int32_t v = voice->poolPosition;
    if (blockCounter_) {
        if (stamps_[v] == *blockCounter_)
            return;
        stamps_[v] = *blockCounter_;
    }
    PitchVoiceState& s = voices_[v];
    // Asked once: nothing in the block moves the voice to another module.
    const bool owns = ownsVoice(voice);
    if (s.startDelay >= 0 && s.startDelay < frames) {
        frames -= s.startDelay;
        envelope_.triggerVoice(s.playState, 0.0);
        s.startDelay = -1;
        s.latchCountdown = 0;
    } else if (s.startDelay >= 0) {
        s.startDelay -= frames;
    }
    const auto key = float(voice->key);
    // The key track as read before the frequency: a change while it is taken is taken next block.
    const float track = keytrack_;
    if (!s.keyFrequencyKnown || !sameFloatBits(key, s.keyFrequencyKey) || !sameFloatBits(track, s.keyFrequencyTrack)) {
        s.keyFrequency = keyToFrequency(key);
        s.keyFrequencyKey = key;
        s.keyFrequencyTrack = track;
        s.keyFrequencyKnown = true;
    }
    const float target = s.keyFrequency;
    const float kr = (target != voice->baseFrequency && target > 0.0f && voice->baseFrequency > 0.0f)
                         ? target / voice->baseFrequency
                         : 1.0f;
    if (s.startDelay >= 0) {
        *s.envelopeSlot = 0.0f;
        if (owns) {
            voice->pitchRatios[1] = 1.0f;
            voice->pitchRatios[2] = 1.0f;
        }
        return;
    }
    PitchGlide& g = s.current;
    if (owns && g.active && g.position + frames * glideRate_ >= 1.0f && !s.pending.active) {
        voice->startFrequency = g.to;
        g.active = 0;
        if (voice->pairVoice) {
            voice->pairGain[0] = voice->pairGain[2];
            voice->pairGain[1] = voice->pairGain[2];
        }
    }
    renderFrames(voice, s, frames, kr, owns);
}

// ---- Modulation sources -------------------------------------------------------------------

voice_t* CPitchModule::findEngineVoice(int32_t position) const
{
    voice_t** list = services_ ? services_->getVoiceList() : nullptr;
    for (; list && *list; ++list)
        if ((*list)->poolPosition == position)
            return *list;
    return nullptr;
}

void CPitchModule::updateEnvelopeSource(int32_t frames, void* argument)
{
    auto* module = static_cast<CPitchModule*>(argument);
    const int32_t newest = module->newestVoice_;
    voice_t* voice = newest >= 0 ? module->findEngineVoice(newest) : nullptr;
    if (!voice) {
        module->globalEnvelopeValue_ = 0.0f;
        return;
    }
    module->renderVoice(voice, frames);
    module->globalEnvelopeValue_ = module->envelopeValues_[newest];
}

void CPitchModule::updateEnvelopeSourcePerVoice(int32_t frames, void* argument)
{
    auto* module = static_cast<CPitchModule*>(argument);
    voice_t** list = module->services_ ? module->services_->getVoiceList() : nullptr;
    for (; list && *list; ++list)
        module->renderVoice(*list, frames);
}

void CPitchModule::triggerSourceVoice(mod_source_t* source, int32_t voice, int32_t startDelay)
{
    auto* module = source ? static_cast<CPitchModule*>(source->callbackArgument) : nullptr;
    if (!module || voice < 0 || voice >= kNumVoices)
        return;
    module->addActiveVoice(voice);
    module->voices_[voice].playedKey = 64;
    module->voices_[voice].startDelay = startDelay;
    module->newestVoice_ = voice;
}

void CPitchModule::releaseSourceVoice(mod_source_t* source, int32_t voice)
{
    auto* module = source ? static_cast<CPitchModule*>(source->callbackArgument) : nullptr;
    if (module)
        module->removeActiveVoice(voice);
}

void CPitchModule::registerAtModMatrix(CModHandler* handler)
{
    if (!handler)
        return;
    const int32_t i = getIndex();
    char group[32];
    std::snprintf(group, sizeof group, "Pitch %i", i + 1);
    registerAutomatableParamTargets(handler, group, descriptorTable(), kNumParams, [&](int32_t k) {
        return ParamModTargetSpec{this, i + 1, nullptr, &modValues_[k], &modOffsets_[k], &refs_[k], k,
                                  onTargetChanged, false, 2, i, k};
    });

    char name[mod_source_t::kNameCapacity];
    char display[mod_source_t::kNameCapacity];
    std::snprintf(name, sizeof name, "MMX_PITCH_ENV_%i", i);
    std::snprintf(display, sizeof display, "Pitch%i Envelope", i + 1);
    if (mod_source_t* s = createModSource(this, name, display, &globalEnvelopeValue_, this, -1, 3 * i,
                                          updateEnvelopeSource)) {
        s->voiceStartHook = triggerSourceVoice;
        s->voiceEndHook = releaseSourceVoice;
        handler->registerSource(s, "Pitch Module");
    }
    std::snprintf(name, sizeof name, "MMX_PITCH_ENV_%i_pv", i);
    std::snprintf(display, sizeof display, "Pitch%i Envelope (voice)", i + 1);
    if (mod_source_t* s = createModSource(this, name, display, envelopeValues_, this, -1, 3 * i + 1,
                                          updateEnvelopeSourcePerVoice)) {
        s->perVoice = 1;
        s->voiceIndex = &newestVoice_;
        s->voiceStartHook = triggerSourceVoice;
        s->voiceEndHook = releaseSourceVoice;
        handler->registerSource(s, "Pitch Module");
    }
    std::snprintf(name, sizeof name, "MMX_PITCH_LEGATO_%i_pv", i);
    std::snprintf(display, sizeof display, "Pitch%i LEGATO", i + 1);
    if (mod_source_t* s = createModSource(this, name, display, &legato_, this, -1, 3 * i + 2, nullptr))
        handler->registerSource(s, "Pitch Module");
}

// ---- Envelope tempo and display -----------------------------------------------------------

void CPitchModule::setEnvelopeTempo(float tempo)
{
    // A tempo that is not positive would scale every time to 0, infinity or NaN.
    if (!(tempo > 0.0f) || !std::isfinite(tempo))
        return;
    if (sync_)
        envelope_.scaleTimes(tempo, tempo_);
    tempo_ = tempo;
}

void CPitchModule::getEnvelopeStage(int32_t voice, int32_t* point, float* phase)
{
    int32_t index = -1;
    float position = 0.0f;
    if (envelopeEnabled_ && voice >= 0 && voice < kNumVoices)
        envelope_.getVoicePosition(voices_[voice].playState, &index, &position);
    if (point)
        *point = index;
    if (phase)
        *phase = index < 0 ? 0.0f : position;
}

// ---- State --------------------------------------------------------------------------------

void CPitchModule::resetEnvelopeShape()
{
    envelope_.clearPoints();
    libFX::NPoint point;
    point.timeMs = 100.0;
    point.level = 0.5f;
    envelope_.insertPoint(-1, point);
    envelope_.startLevel = 0.5f;
    envelope_.updateAllPoints();
    envelope_.setMode(libFX::CNPointEnvelope::kModeOneShot);
    envelope_.setModeOption(1);
    envelope_.setLoopStartPoint(0);
    envelope_.setLoopEndPoint(1);
    envelope_.flags = 0;
}

void CPitchModule::resetToDefaults()
{
    const param_descriptor_t* table = descriptorTable();
    for (int32_t k = 0; k < kNumParams; ++k)
        params_[k] = table[k].toNormalized(table[k].initialValue);
    resetEnvelopeShape();
    CBasicModule::resetToDefaults();
    for (int32_t k = 0; k < kNumParams; ++k)
        applyParameter(k);
}

void CPitchModule::saveState(Core::CDataStore* store)
{
    if (!store)
        return;
    const int32_t i = getIndex();
    store->set_folder("pitch");
    putStoredInt(store, "pitch version", 100);
    putStoredInt(store, "num_params_per_pitch", kNumParams);
    putStoredInt(store, "num_pitch", 8);
    store->set_folder("pitch/pitch%i", i);
    putStoredInt(store, "split_key", getSplitKey());
    putStoredFloat(store, "tempo", tempo_);
    const char* preset = services_ ? services_->getPitchPresetName(i) : nullptr;
    putString(store, "preset", preset ? preset : "");
    store->set_folder("pitch/pitch%i/parameters", i);
    putStoredFloats(store, "quick_load", params_, kNumParams);
    saveModuleParameters(store, params_, descriptorTable(), kNumParams, i, 0, -1);
    store->set_folder("pitch/pitch%i/envelope", i);
    saveNPointEnvelope(&envelope_, store, true);
}

void CPitchModule::loadState(Core::CDataStore* store, int32_t index, int32_t flags)
{
    if (!store)
        return;
    if (index < 0)
        index = getIndex();
    store->set_folder("pitch");
    int32_t version = 0;
    int32_t storedCount = 0;
    getStoredInt(store, "pitch version", &version);
    getStoredInt(store, "num_params_per_pitch", &storedCount);

    store->set_folder("pitch/pitch%i", index);
    int32_t key = 0;
    getStoredInt(store, "split_key", &key);
    setSplitKey(key);
    float storedTempo = kDefaultTempo;
    getStoredFloat(store, "tempo", &storedTempo);
    if (!(storedTempo > 0.0f) || !std::isfinite(storedTempo))
        storedTempo = kDefaultTempo;
    std::string preset;
    store->get_string("preset", &preset);
    preset = preset.c_str();
    if (services_)
        services_->setPitchPresetName(getIndex(), preset.empty() ? "Default" : preset.c_str());

    const float keptSpeed = params_[kEnvSpeed];
    if (version == 100) {
        store->set_folder("pitch/pitch%i/parameters", index);
        loadModuleParameters(params_, store, storedCount, descriptorTable(), kNumParams, index, 0, -1, nullptr,
                             nullptr);
        store->set_folder("pitch/pitch%i/envelope", index);
        if (loadNPointEnvelope(&envelope_, store, true)) {
            int32_t option = 0;
            getStoredInt(store, "release_index", &option);
            envelope_.setModeOption(option > 0 ? std::min(option, envelope_.numPoints) : 0);
        } else {
            envelope_.setMode(libFX::CNPointEnvelope::kModeOneShot);
            envelope_.startLevel = 0.0f;
        }
        const float start = envelope_.startLevel;
        envelope_.startLevel = std::isfinite(start) ? std::clamp(start, 0.0f, 1.0f) : 0.0f;
        envelope_.updateAllPoints();
    }
    if (flags & kKeepSpeedFlag)
        params_[kEnvSpeed] = keptSpeed;
    for (int32_t k = 0; k < kNumParams; ++k)
        applyParameter(k);
    if (sync_)
        envelope_.scaleTimes(tempo_, storedTempo);
}

void CPitchModule::copyFrom(CBasicModule* other)
{
    auto* source = dynamic_cast<CPitchModule*>(other);
    if (!source || source == this)
        return;
    libFX::CNPointEnvelope& from = source->envelope_;
    envelope_.clearPoints();
    for (int32_t p = 0; p < from.numPoints; ++p)
        if (const libFX::NPoint* point = from.getPoint(p))
            envelope_.insertPoint(-1, *point);
    const int32_t slot = from.modeSlot;
    const int32_t option =
        (slot >= 0 && slot < libFX::CNPointEnvelope::kNumModeSlots) ? from.modeOptions[slot] : 0;
    envelope_.setMode(from.mode);
    envelope_.setSpeed(from.speed);
    envelope_.setModeOption(option);
    envelope_.setLoopStartPoint(from.loopStart);
    envelope_.setLoopEndPoint(from.loopEnd);
    envelope_.flags = from.flags;
    envelope_.startLevel = from.startLevel;
    envelope_.updateAllPoints();
    std::memcpy(params_, source->params_, sizeof(float) * kNumParams);
    for (int32_t k = 0; k < kNumParams; ++k)
        applyParameter(k);
}
