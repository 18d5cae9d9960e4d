#include "support/engine/VoiceModuleRig.h"

#include <algorithm>
#include <cmath>

#include "CORE/VectorOps.h"

namespace enginetest {

namespace {

constexpr float kGeneratorMeterFactor = 0.15848932f;

}  // namespace

VoiceModuleRig::VoiceModuleRig()
{
    CModuleDispatcher& dispatcher = engine_.dispatcher();
    for (int32_t i = 0; i < kNumEnvelopes; ++i)
        envelopes_[i] = i < 4 ? dispatcher.getAmpEnvelope(i) : dispatcher.getFilterEnvelope(i - 4);
    for (int32_t i = 0; i < kNumAmps; ++i) {
        amps_[i] = dispatcher.getAmpModule(i);
        amps_[i]->setLevelAccumulator(meters_[8 + i]);
        engine_.core().setAmpLabel(i, amps_[i]->getName());
    }
    for (int32_t i = 0; i < kNumPitch; ++i) {
        pitch_[i] = dispatcher.getPitchModule(i);
        pitch_[i]->resetToDefaults();
        engine_.core().setPitchPresetName(i, "Default");
    }
}

VoiceModuleRig::~VoiceModuleRig() = default;

IEnvelope* VoiceModuleRig::envelopeOfAmp(int32_t amp)
{
    const int32_t index = engine_.core().getAmpEnvelopeIndex(amp);
    // Indexes past the analogue envelopes name modules this build does not have: the
    // amplifier's own envelope stands in.
    return envelopes_[(index >= 0 && index < kNumEnvelopes) ? index : amp];
}

void VoiceModuleRig::startPitch(voice_t* voice, int32_t generator, int32_t delay)
{
    const int32_t m = routedPitch[generator];
    const int32_t key = voice->key;
    voice->baseFrequency = std::clamp(13.75f * std::exp2((key - 9) / 12.0f), 1.0f, 22050.0f);
    if (m < 0) {
        voice->pitchModule = -1;
        voice->startFrequency = voice->baseFrequency;
        return;
    }
    CPitchModule& p = *pitch_[m];
    p.initVoicePitch(voice, true);
    voice->pitchModule = m;
    p.noteOn(voice, delay);
    voice->baseFrequency = std::clamp(p.keyToFrequency(static_cast<float>(key)), 1.0f, 22050.0f);
    voice->startFrequency = voice->baseFrequency;

    const int32_t mode = static_cast<int32_t>(voice->portaMode);
    const bool aboveSplit = key >= p.getSplitKey();
    bool glide = false;
    if (mode == CPitchModule::kPortaPoly) {
        glide = aboveSplit;
    } else if (mode == CPitchModule::kPortaPolyLegato) {
        const int32_t held = p.countVoicesAboveSplit();
        if (held == 1)
            lastSingleVoiceTick_[generator] = tickMs;
        else
            glide = tickMs - lastSingleVoiceTick_[generator] > 49 && aboveSplit;
    }
    if (glide && lastKey_[generator] >= 0 && lastKey_[generator] != key)
        p.startGlideFromKey(voice, static_cast<float>(lastKey_[generator]), 0);
    const bool polyMode = mode == CPitchModule::kPortaPoly || mode == CPitchModule::kPortaPolyLegato;
    if (!(polyMode && !aboveSplit))
        lastKey_[generator] = key;
}

voice_t* VoiceModuleRig::startVoice(int32_t generator, int32_t key, float velocity, int32_t frameOffset)
{
    CVoicePool& pool = engine_.pool();
    voice_t* v = pool.AllocateVoice(generator, 64, 0);
    if (!v)
        return nullptr;
    v->key = key;
    v->playedKey = key;
    v->previousKey = lastKey_[generator] >= 0 ? lastKey_[generator] : key;
    v->released = 0;
    v->finished = 0;
    v->generatorEnded = 0;
    v->drumVoice = 0;
    v->releaseFrame = -1;
    v->velocity = velocity;
    v->generator = generator;
    v->age = -frameOffset;
    v->arpIndex = -1;
    v->noteSerial = ++noteSerial_;
    v->zoneGain = 1.0f;
    v->pairGain[1] = v->pairGain[2] = 1.0f;

    for (auto& envelope : envelopes_)
        envelope->noteOn(v->poolPosition, frameOffset);
    engine_.matrix().processVoice(v, frameOffset);
    startPitch(v, generator, frameOffset);
    const int32_t delay = frameOffset + oscillatorLeadTime;
    const int32_t routed = routedAmp[generator];
    for (int32_t a = 0; a < kNumAmps; ++a)
        if (routed < 0 || routed == a) {
            amps_[a]->countVoiceTrigger(generator);
            amps_[a]->noteOn(v, envelopeOfAmp(a)->getStartLevel(v->poolPosition), delay);
        }
    pool.sortActiveVoices();
    pool.addToGeneratorList(v, generator);
    return v;
}

void VoiceModuleRig::releaseVoice(voice_t* voice, int32_t frameOffset)
{
    if (!voice)
        return;
    voice->released = 1;
    voice->releaseFrame = frameOffset;
    for (auto& envelope : envelopes_)
        envelope->noteOff(voice->poolPosition, frameOffset);
    if (voice->pitchModule >= 0)
        pitch_[voice->pitchModule]->noteOff(voice, frameOffset);
}

void VoiceModuleRig::renderVoice(voice_t* v, int32_t frames, float input)
{
    std::vector<float>& l = outLeft_[v->poolPosition];
    std::vector<float>& r = outRight_[v->poolPosition];
    l.assign(static_cast<size_t>(frames), input);
    r.assign(static_cast<size_t>(frames), input);
    if (v->pitchModule >= 0)
        pitch_[v->pitchModule]->renderVoice(v, frames);
    writeFilterEnvelopeValue(v, frames);
    const int32_t routed = routedAmp[v->generator];
    const int32_t a = routed < 0 ? 0 : routed;
    IEnvelope* envelope = envelopeOfAmp(a);
    const float level = envelope->tickVoice(v->poolPosition, frames, true);
    float* pair[2] = {l.data(), r.data()};
    amps_[a]->setVoiceValue(v->poolPosition, level);
    amps_[a]->renderVoice(v, pair, frames);
    if (v->generator >= 0 && v->generator < 8) {
        float peak = 0.0f;
        Core::vec_max_abs(l.data(), frames, &peak);
        meters_[v->generator][0] += peak * kGeneratorMeterFactor;
        Core::vec_max_abs(r.data(), frames, &peak);
        meters_[v->generator][1] += peak * kGeneratorMeterFactor;
    }
    if ((envelope->isIdle(v->poolPosition) || amps_[a]->isVoiceSilent(v->poolPosition)) && v->fadeCountdown < 0)
        v->fadeCountdown = static_cast<int32_t>(1.0 / static_cast<double>(v->fadeStep));
    fadeOut(v, l.data(), r.data(), frames);
}

void VoiceModuleRig::writeFilterEnvelopeValue(voice_t* v, int32_t frames)
{
    const int32_t index = filterEnvelope[v->generator];
    v->filterEnvelopeValue = (index >= 0 && index < kNumEnvelopes)
                                 ? envelopes_[index]->tickVoice(v->poolPosition, frames, false)
                                 : 0.0f;
}

void VoiceModuleRig::fadeOut(voice_t* v, float* l, float* r, int32_t frames)
{
    const uint64_t block = *engine_.core().getSubBlockCounter();
    if (v->fadeCountdown < 0 || v->lastFadedBlock == block)
        return;
    for (int32_t i = 0; i < frames; ++i) {
        const float gain = std::clamp(static_cast<float>(v->fadeCountdown) * v->fadeStep, 0.0f, 1.0f);
        l[i] *= gain;
        r[i] *= gain;
        --v->fadeCountdown;
    }
    if (v->fadeCountdown <= 0)
        engine_.pool().markVoiceFinished(v->poolPosition);
    else
        v->lastFadedBlock = block;
}

void VoiceModuleRig::renderBlock(int32_t frames, float input)
{
    ++*engine_.core().getSubBlockCounter();
    engine_.matrix().processBlock(frames);
    CVoicePool& pool = engine_.pool();
    for (int32_t i = 0; i < pool.getActiveCount(); ++i) {
        voice_t* v = pool.getActiveVoice(i);
        renderVoice(v, frames, input);
        v->fresh = 0;
        v->age += frames;
    }
    pool.collectFinishedVoices(0, -1, nullptr);
}

}  // namespace enginetest
