/*
 * Thickens a stereo signal with pairs of modulated delay lines, even voices fed from the left
 * input and odd ones from the right. Changes to time, offset, depth and mix only write targets,
 * and the audio loop glides towards them sample by sample, so a moved control does not jump. Stage
 * count and LFO rate act at once.
 */
#include "source/fx/effects/CFXChorus.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "CORE/VectorOps.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

namespace {

// A new chorus starts with the value column; reset-to-default gives the default column.
const Ostra::EffectParameterRow kRows[CFXChorus::kNumParameters] = {
    {"ChorusTime", "Chorus Time", "ChrsTime", 0.01f, 10.0f, 1.0f, 0.1f, true, 10.0f, 0, 0},
    {"ChorusStages", "Chorus Stages", "ChrsStages", 1.0f, 4.0f, 3.0f, 2.0f, true, 0.0f, 13, 1},
    {"ChorusOffset", "Chorus Offset", "ChrsOffset", 0.01f, 10.0f, 8.0f, 3.5f, true, 0.0f, 0, 2},
    {"ChorusVSpeed", "Chorus LFOSpeed", "ChrsLFOSpd", 0.0001f, 10.0f, 2.5f, 2.0f, true, 10.0f, 5, 3},
    {"ChorusVDepth", "Chorus LFO Depth", "ChrsLFODpth", 0.0f, 0.6f, 0.51f, 0.3f, true, 0.0f, 1, 4},
    {"ChorusMix", "Chorus Mix", "ChrsMIX", 0.0f, 1.0f, 0.25f, 0.25f, true, 0.0f, 1, 5},
};

// Shares of the remaining distance covered per sample: at 0.0005 a glide is about 63% done after
// 2000 samples, some 45 ms at 44,100 Hz, and takes less time at higher rates.
constexpr float kTargetGlide = 0.0005f;
constexpr float kLineDelayGlide = 0.005f;
constexpr float kMixGlide = 0.001f;
// Added to each glide so that a value heading for zero settles just above it instead of shrinking
// into slow denormal numbers.
constexpr float kTiny = 1e-19f;
// Longest read distance before the line's own length bounds it.
constexpr float kMaxDistance = 22050.0f;

inline float baseFrames(float timeMs, float rate) { return std::max(0.1f, timeMs * 0.001f * rate); }

}  // namespace

ChorusVoice::ChorusVoice()
{
    line.init(kLineLength);
    line.clear();
    lfo.setShape(DSP::FX::Sine);
    lfo.setSampleRate(44100.0);
    lfo.setRate(1.0);
    lfo.reset();
}

ChorusVoice::~ChorusVoice() { line.release(); }

float ChorusVoice::process(float x)
{
    offset += (offsetTarget - offset) * kTargetGlide + kTiny;
    base += (baseTarget - base) * kTargetGlide + kTiny;
    depth += (depthTarget - depth) * kTargetGlide + kTiny;
    const double l = lfo.tick();
    // Maps the sine from -1..1 to 0..depth, so the swing only lengthens the delay. With a 1 ms
    // time at 44,100 Hz and a depth of 0.51, base plus swing moves between 44.1 and 66.6 frames.
    const float swing = float((l + 1.0) * 0.5 * double(depth));
    float d = offset + base + swing * base;
    // The clamp comes before the added frame, so the requested distance is at least 2; the line's
    // length then caps it.
    d = std::clamp(d, 1.0f, kMaxDistance) + 1.0f;
    line.currentDelay += (std::min(float(line.length), d) - line.currentDelay) * kLineDelayGlide + kTiny;
    lastOutput = line.step(x, line.currentDelay);
    return lastOutput;
}

CFXChorus::CFXChorus(uint32_t missingVoices) : ParameterTableEffect(kMix)
{
    std::memset(modulation_, 0, sizeof modulation_);
    for (int32_t k = 0; k < kNumVoices; ++k) {
        if (missingVoices & (1u << k))
            continue;
        ChorusVoice* voice = nullptr;
        try {
            voice = new ChorusVoice;
        } catch (const std::bad_alloc&) {
            voice = nullptr;
        }
        // A voice whose line has no buffer counts as a failed allocation, so the other methods
        // need to test only the voice pointer.
        if (voice && !voice->line.buffer) {
            delete voice;
            voice = nullptr;
        }
        voices_[k] = voice;
    }
    for (ChorusVoice* voice : voices_)
        if (voice)
            voice->lfo.setRate(2.0);
    // The voices must exist by now, since applyParameter writes time, offset, speed and depth into
    // them.
    EffectSkeleton::registerRows(propertyManager_, kRows, kNumParameters, this, nullptr);
    loadInitialPreset();
}

CFXChorus::~CFXChorus()
{
    for (ChorusVoice*& voice : voices_) {
        delete voice;
        voice = nullptr;
    }
}

const Ostra::EffectParameterRow* CFXChorus::getParameterRow(int32_t index)
{
    return index >= 0 && index < kNumParameters ? &kRows[index] : nullptr;
}

void CFXChorus::process(float** inputs, float** outputs, FXTransport* /*transport*/, int32_t frames)
{
    if (passedThrough(inputs, outputs, frames))
        return;
    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    const int32_t pairs = std::clamp(pairs_, 1, kNumVoices / 2);
    for (int32_t n = 0; n < frames; ++n) {
        // Both inputs are read before either output is written, which lets the outputs share the
        // input buffers.
        const float l = inL[n];
        const float r = inR[n];
        float wetL = 0.0f;
        float wetR = 0.0f;
        // A voice that could not be allocated contributes silence.
        for (int32_t i = 0; i < pairs; ++i) {
            if (ChorusVoice* voice = voices_[2 * i])
                wetL += voice->process(l);
            if (ChorusVoice* voice = voices_[2 * i + 1])
                wetR += voice->process(r);
        }
        // Counts consecutive frames in which both wet sums are silent, judged before the mix; it
        // stops at INT32_MAX because signed overflow is undefined.
        if (std::fabs(wetL) > EffectSkeleton::kSilence || std::fabs(wetR) > EffectSkeleton::kSilence)
            tailCounter_ = 0;
        else if (tailCounter_ < INT32_MAX)
            ++tailCounter_;
        mix_ += (mixTarget_ - mix_) * kMixGlide + kTiny;
        const float w = std::clamp(mix_, 0.0f, 1.0f);
        const float g = std::clamp(1.0f - mix_, 0.0f, 1.0f);
        outL[n] = wetL * w + l * g;
        outR[n] = wetR * w + r * g;
    }
}

void CFXChorus::setSampleRate(float rate)
{
    CInsertFX::setSampleRate(rate);
    for (ChorusVoice* voice : voices_) {
        if (!voice)
            continue;
        voice->sampleRate = rate;
        voice->lfo.setSampleRate(double(rate));
    }
    // Both targets are held in frames, so a new rate makes them stale; the base class takes the
    // rate first because they read getSampleRate().
    updateBaseTargets();
    updateOffsetTargets();
    tailLength_ = int32_t(0.1f * rate);
}

void CFXChorus::reset()
{
    for (int32_t k = 0; k < kNumVoices; ++k) {
        ChorusVoice* voice = voices_[k];
        if (!voice)
            continue;
        // Voice 7's phase of one cycle is voice 0's.
        voice->lfo.setPhase(double(k) / 7.0);
        voice->line.clear();
        voice->lastOutput = 0.0f;
        voice->lfo.reset();
        voice->base = voice->baseTarget;
    }
    mix_ = mixTarget_;
    tailCounter_ = 0;
    tailState_[0] = tailState_[1] = 0.0f;
}

void CFXChorus::updateBaseTargets()
{
    const float target = baseFrames(time_, getSampleRate());
    for (ChorusVoice* voice : voices_)
        if (voice)
            voice->baseTarget = target;
}

void CFXChorus::updateOffsetTargets()
{
    const float rate = getSampleRate();
    // Voice k sits k offsets behind: with 8 ms and three pairs, the left voices get 0, 16 and 32
    // ms and the right ones 8, 24 and 40 ms, which sets the channels apart.
    for (int32_t k = 0; k < kNumVoices; ++k)
        if (voices_[k])
            voices_[k]->offsetTarget = k == 0 ? 0.0f : float(k) * offset_ * 0.001f * rate;
}

void CFXChorus::applyParameter(int32_t id, Ostra::ParameterProperty* property)
{
    const float v = modulatedValue(property, modulation_[id]);
    switch (id) {
    case kTime:
        time_ = v;
        updateBaseTargets();
        break;
    case kStages:
        // The cast truncates, so 2.9 still gives two pairs.
        pairs_ = std::clamp(int32_t(v), 1, kNumVoices / 2);
        break;
    case kOffset:
        offset_ = v;
        updateOffsetTargets();
        break;
    case kLfoSpeed:
        for (ChorusVoice* voice : voices_)
            if (voice)
                voice->lfo.setRate(double(v));
        break;
    case kLfoDepth:
        for (ChorusVoice* voice : voices_)
            if (voice)
                voice->depthTarget = v;
        break;
    case kMix:
        mixTarget_ = EffectSkeleton::sendModeMix(isSendMode(), v);
        break;
    default:
        break;
    }
}
