/*
 * Takes oscillator voices through start, hand-on, release and rendering by calling the engine's
 * parts directly, in a fixed order. Parameter values sit normalised in the harness's presets, and
 * an oscillator takes one up when its row is applied, so each change here is a store followed by
 * an apply. Starting or handing on a voice walks the modSource chain, giving the modulating
 * oscillators the same set-up as the voice's generator. renderBlock leaves each voice's samples at
 * its pool position, where renderLeft and the tests pick them up.
 */
#include "support/engine/OscillatorVoiceRig.h"

#include <cmath>

#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/voices/voice_t.h"

namespace enginetest {

namespace {

constexpr int32_t kNumOscillators = 8;
constexpr int32_t kVoiceSlotLimit = 32;

}  // namespace

// Key 69 is 60 semitones above key 9, five octaves, so it gives 13.75 x 32 = 440 Hz.
float keyFrequency(int32_t key) { return 13.75f * std::pow(2.0f, (key - 9) / 12.0f); }

OscillatorVoiceRig::OscillatorVoiceRig()
{
    // The presets hold normalised values, so the table's plain initial value is converted by its
    // own row. Nothing is applied yet; that waits for prepare().
    for (int32_t o = 0; o < kNumOscillators; ++o)
        for (int32_t i = 0; i < kNumOscillatorParameters; ++i) {
            const param_descriptor_t& row = OscillatorParameterTable[i];
            params(o)[i] = row.toNormalized(row.initialValue);
        }
    // One silent pair for each pool position, kBlock samples long, which is the longest block a
    // voice can be rendered in here.
    for (auto& channel : left_)
        channel.assign(kBlock, 0.0f);
    for (auto& channel : right_)
        channel.assign(kBlock, 0.0f);
}

OscillatorVoiceRig::~OscillatorVoiceRig()
{
    // engine_ is destroyed after this body, when the parameters and buffers declared below it are
    // already gone. Detaching the rig first keeps the oscillators from holding a pointer to it by
    // then.
    for (int32_t o = 0; o < kNumOscillators; ++o)
        engine_.oscillator(o).setServices(nullptr);
}

void OscillatorVoiceRig::prepare(int32_t o)
{
    COscillator& osc = engine_.oscillator(o);
    osc.prepareVoices();
    osc.setActive(true);
    osc.setServices(this);
    // As the init preset sets it: the sub oscillator is silent. Then every row applied, as at
    // reset.
    params(o)[kParamSubOscVolume] = 0.0f;
    applyAllRows(o);
}

void OscillatorVoiceRig::applyAllRows(int32_t o)
{
    COscillator& osc = engine_.oscillator(o);
    for (int32_t row = 0; row < kNumOscillatorParameters; ++row)
        osc.applyParameter(row, nullptr, 0);
}

void OscillatorVoiceRig::switchGeneratorMode(int32_t o, int32_t mode)
{
    engine_.oscillator(o).setGeneratorMode(mode);
    applyAllRows(o);
}

void OscillatorVoiceRig::setParameter(int32_t o, int32_t row, float plain, voice_t* const* voices, int32_t count)
{
    // applyParameter is given the row but no value, so the new value must be stored before the
    // call.
    params(o)[row] = OscillatorParameterTable[row].toNormalized(plain);
    engine_.oscillator(o).applyParameter(row, voices, count);
}

voice_t* OscillatorVoiceRig::startVoice(int32_t generator, int32_t key, int32_t frameOffset)
{
    voice_t* voice = engine_.startNote(generator, key, kVoiceSlotLimit, 0, 0, frameOffset);
    // A null is handed to the caller when no voice was started. handOnVoice and releaseVoice
    // accept it, while renderLeft needs a real voice.
    if (!voice)
        return nullptr;
    voice->baseFrequency = keyFrequency(key);
    voice->startFrequency = voice->baseFrequency;
    voice->pitchRatios[0] = voice->pitchRatios[1] = voice->pitchRatios[2] = 1.0f;
    voice->pairGain[0] = 1.0f;
    // The walk ends at a null modSource, so the chain must not loop back on itself.
    for (COscillator* osc = &engine_.oscillator(generator); osc; osc = osc->modSource) {
        osc->setVoiceBuffers(voice->poolPosition, voice);
        osc->setVoiceTriggerValue(voice, frameOffset);
        osc->noteOn(voice);
        osc->triggerEnvelopeSequencer(voice->poolPosition, frameOffset, true);
        osc->flagVoiceStart(voice);
        osc->setupVoiceTables(voice);
    }
    return voice;
}

void OscillatorVoiceRig::handOnVoice(voice_t* voice, int32_t key)
{
    if (!voice)
        return;
    voice->key = key;
    voice->playedKey = key;
    voice->baseFrequency = keyFrequency(key);
    voice->startFrequency = voice->baseFrequency;
    // Unlike a fresh start, restartVoice runs before noteOn and the sequencer trigger passes
    // false.
    for (COscillator* osc = &engine_.oscillator(voice->generator); osc; osc = osc->modSource) {
        osc->setVoiceBuffers(voice->poolPosition, voice);
        osc->flagVoiceStart(voice);
        osc->setVoiceTriggerValue(voice, 0);
        osc->restartVoice(voice);
        osc->noteOn(voice);
        osc->triggerEnvelopeSequencer(voice->poolPosition, 0, false);
        osc->setupVoiceTables(voice);
    }
}

void OscillatorVoiceRig::releaseVoice(voice_t* voice)
{
    if (!voice)
        return;
    engine_.releaseNote(voice);
    engine_.oscillator(voice->generator).noteOff(voice->poolPosition);
}

void OscillatorVoiceRig::renderBlock(int32_t frames)
{
    CVoicePool& pool = engine_.pool();
    // Stepped first, so that the matrix and the oscillators work under this block's number.
    ++*engine_.core().getSubBlockCounter();
    engine_.matrix().processBlock(frames);
    for (int32_t o = 0; o < kNumOscillators; ++o)
        if (engine_.oscillator(o).voiceMemory)
            COscillator::syncEnvelopeSource(frames, &engine_.oscillator(o));
    for (int32_t i = 0; i < pool.getActiveCount(); ++i) {
        voice_t* voice = pool.getActiveVoice(i);
        const int32_t p = voice->poolPosition;
        float* outputs[2] = {left_[p].data(), right_[p].data()};
        // A voice with a generator outside 0 to 7 is not rendered but still ages below.
        if (voice->generator >= 0 && voice->generator < kNumOscillators)
            engine_.oscillator(voice->generator).renderVoice(voice, outputs, frames, false);
        // Cleared after rendering, so a voice's first block still sees both marks set.
        voice->fresh = 0;
        voice->startedThisBlock = 0;
        voice->age += frames;
    }
    // Collected once the loop is over, so the active list is not thinned out while it is walked by
    // index.
    pool.collectFinishedVoices(0, -1, nullptr);
}

std::vector<float> OscillatorVoiceRig::renderLeft(voice_t* voice, int32_t blocks, int32_t frames)
{
    std::vector<float> out;
    for (int32_t b = 0; b < blocks; ++b) {
        renderBlock(frames);
        // Three blocks of 64 frames give 192 samples; frames must not exceed kBlock, the length of
        // the channel.
        out.insert(out.end(), left_[voice->poolPosition].begin(), left_[voice->poolPosition].begin() + frames);
    }
    return out;
}

Ostra::IPluginParameter* OscillatorVoiceRig::getModuleParameter(int32_t kind, int32_t instance, int32_t index)
{
    if (kind != 3 || instance < 0 || instance >= kNumOscillators || index < 0 || index >= kNumOscillatorParameters)
        return nullptr;
    // Made on first request and kept, so later calls return the same object, bound to the stored
    // preset value. The rig owns it.
    std::unique_ptr<CQuorvelParam>& entry = parameters_[instance][index];
    if (!entry)
        entry = std::make_unique<CQuorvelParam>(&OscillatorParameterTable[index], kind, instance, index, nullptr,
                                                nullptr, false, &params(instance)[index]);
    return entry.get();
}

void OscillatorVoiceRig::parameterChanged(Ostra::IPluginParameter* parameter, float value, int32_t origin)
{
    // Other parameter types, and null, fail the cast and are not recorded. The three lists grow
    // together, so one index describes one change.
    if (auto* p = dynamic_cast<CQuorvelParam*>(parameter)) {
        changedParameters.push_back(p->getIndex());
        changedValues.push_back(value);
        changedOrigins.push_back(origin);
    }
}

}  // namespace enginetest
