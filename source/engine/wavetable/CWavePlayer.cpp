/*
 * Plays a voice's single-cycle table: a phase in cycles walks through the current slot with linear
 * interpolation, while vibrato and FM scale the step, AM scales the output, and a second slot
 * serves as the target of crossfades between waves. The playing position, settings and slots live
 * in a WavePlayerState bound through bindState, and the step and render functions use it without a
 * null check, so binding comes first. Sample rate precedes frequency and vibrato, since those
 * store products of its reciprocal. After reset, the first wave loaded is switched in without a
 * fade and may shift the start phase for FM. Step functions read a sample before they move the
 * phase, and oversampled ones pass kOversampling reads per frame through the downsampler.
 */
#include "source/engine/wavetable/CWavePlayer.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "CORE/VectorOps.h"
#include "source/engine/dsp/PhaseRun.h"
#include "source/engine/wavetable/CrtRand.h"
#include "source/engine/wavetable/PlayerModulation.h"

namespace {

// A phase below 1 gives an index of at most kTableSize - 1, and interpolation also reads the next
// sample, so a slot needs one guard sample past this size.
constexpr int32_t kTableSize = WaveTableSlot::kSamples;

float interpolate(const float* s, float fraction, int32_t index)
{
    return s[index] + (s[index + 1] - s[index]) * fraction;
}

// The steps of semitone modes 4..7, by int(7v + 0.02).
constexpr int32_t kRatioSteps[4][8] = {
    {0, 3, 12, 15, 24, 27, 36, 39},
    {0, 4, 12, 16, 24, 28, 36, 40},
    {0, 5, 12, 17, 24, 29, 36, 41},
    {0, 7, 12, 19, 24, 31, 36, 43},
};

// 2^((n - 9)/12) x 13.75 / (13.75 x 2^4.25) with n = semitones + 60, that is 2^(semitones/12).
float ratioOfSemitones(int32_t semitones)
{
    const double n = semitones + 60;
    return static_cast<float>(1.0 + std::pow(2.0, (n - 9.0) / 12.0) * 13.75 / (13.75 * std::pow(2.0, 4.25)));
}

int32_t indexOf(float product, double offset) { return static_cast<int32_t>(static_cast<double>(product) + offset); }

}  // namespace

// Brings a phase into [0, 1), which the table reads rely on for their index: 2.25 becomes 0.25,
// and -0.25 becomes -0.25 + 0 + 1 = 0.75. For -1.0 the second branch gives exactly 1.0, which the
// last test turns into 0.
double wrapPhase(double phase)
{
    if (phase >= 1.0)
        phase -= std::trunc(phase);
    else if (phase < 0.0)
        phase += std::trunc(-phase) + 1.0;
    // A whole negative phase (or one rounded up to 1) would read past the guard sample.
    if (phase >= 1.0)
        phase = 0.0;
    return phase;
}

// The result multiplies the carrier's step in advanceModulator, so the modulator follows the
// played pitch. An unlisted rateMode gives 1, the carrier's own rate.
float computeModRatio(float value, int32_t rateMode)
{
    switch (rateMode) {
    case 0: {
        // The fourth power spends most of the range on slow rates: 0 gives 0.1, 0.5 gives 1.1 and
        // 1 gives 16.1.
        const float v4 = value * value * value * value;
        return static_cast<float>(16.0f * v4 + 0.1);
    }
    case 1:
        // Whole multiples of the carrier, from 1 at value 0 to 17 at value 1; 0.5 gives int(8.02)
        // + 1 = 9.
        return static_cast<float>(indexOf(16.0f * value, 0.02) + 1);
    case 2:
        return ratioOfSemitones(static_cast<int32_t>(48.0f * value));
    case 3:
        return ratioOfSemitones(12 * indexOf(4.0f * value, 0.02));
    case 4:
    case 5:
    case 6:
    case 7: {
        // The clamp keeps the table index in 0..7 for values outside 0..1. In mode 5, value 0.5
        // gives int(3.52) = 3, and so the entry 16 of the second row.
        int32_t step = indexOf(7.0f * value, 0.02);
        step = step < 0 ? 0 : (step > 7 ? 7 : step);
        return ratioOfSemitones(kRatioSteps[rateMode - 4][step]);
    }
    default:
        return 1.0f;
    }
}

// Squaring gives fine control near zero: 0.5 becomes 10 and 1 becomes 40. The sign of x is lost.
float fmAmountCurve(float x) { return 40.0f * x * x; }

float nextTableCrossfadeValue(WavePlayerState* state, float currentValue, float fraction, int32_t index)
{
    WaveTableSlot* current = state->current;
    // Oversampled playback reads the table kOversampling times per frame and each read advances
    // the counter, so the length grows by the same factor to keep the fade's duration.
    const int32_t length = current->effectiveFadeLength() * (state->longFade ? CWavePlayer::kOversampling : 1);
    const float target = interpolate(state->other->samples, fraction, index);
    float g = 1.0f - static_cast<float>(current->fadeCounter) / static_cast<float>(length);
    g = g < 0.0f ? 0.0f : (g > 1.0f ? 1.0f : g);
    ++current->fadeCounter;
    // The old slot is marked idle and the target becomes current. loadWave left the target's
    // counter at 0, so readThroughFade stops blending from the next read on.
    if (current->fadeCounter >= length) {
        current->fadeCounter = -1;
        std::swap(state->current, state->other);
    }
    return (target - currentValue) * (1.0f - g) + currentValue;
}

// Finds where an FM voice stands after the steps an unmodulated one needs to reach startPhase: the
// modulator runs from phase 0 for n steps, and its summed output, scaled by half the amount, bends
// the carrier's path. The loop takes n turns, so a late phase with a small step is costly: 0.5 at
// 1/128 cycle per sample makes 64 modulator calls.
void fmStartPhase(double startPhase, double step, float rate, float amount, double* outModulatorPhase,
                  double* outPhase, ModWaveFunc fmFunction, const ModWaveState* modulatorState)
{
    // A zero step would divide by zero below. The phase is compared as a float, so one too small
    // for float counts as 0 as well.
    if (static_cast<float>(startPhase) == 0.0f || step == 0.0) {
        *outModulatorPhase = 0.0;
        *outPhase = 0.0;
        return;
    }
    const int32_t n = static_cast<int32_t>(startPhase / step);
    // The replay runs on a copy, so the voice's own modulator changes only when the caller stores
    // the result.
    ModWaveState copy = *modulatorState;
    copy.phase = 0.0;
    double sum = 0.0;
    for (int32_t k = 0; k < n; ++k) {
        copy.phase += rate * step;
        copy.phase -= std::trunc(copy.phase);
        sum += fmFunction ? fmFunction(&copy) : 0.0f;
    }
    *outPhase = wrapPhase((n + amount * 0.5 * sum) * step);
    *outModulatorPhase = n >= 1 ? copy.phase : 0.0;
}

CWavePlayer::CWavePlayer(WavePlayerState* boundState, WavePlayerBuffers* buffers) : fullStep(&CWavePlayer::stepFull)
{
    if (!boundState || !buffers)
        return;
    // Both rates are read before bindState, which overwrites them with the 44100 defaults, and are
    // put back afterwards.
    const float rate = boundState->sampleRate;
    const float reciprocal = boundState->sampleRateReciprocal;
    bindState(boundState, buffers);
    state->sampleRate = rate;
    state->sampleRateReciprocal = reciprocal;
    state->longFade = 0;
}

// Sets the pointers and a few defaults but leaves phase, frequency and modulation fields as they
// are. Pass zeroBuffers only for buffers that hold nothing but zeros: reset then skips the slots.
// Any shared wave is forgotten without lowering its holder count, so an earlier hold must be
// dropped first.
void CWavePlayer::bindState(WavePlayerState* boundState, WavePlayerBuffers* buffers, bool zeroBuffers)
{
    // With no buffers the player counts as unbound, and the setters that need a state return at
    // once.
    state = buffers ? boundState : nullptr;
    if (!state)
        return;
    state->buffers = buffers;
    state->sharedWave = nullptr;
    state->sharedHolderCount = nullptr;
    state->buffersWritten = zeroBuffers ? 0 : 1;
    state->current = &buffers->slots[0];
    state->other = &buffers->slots[1];
    state->frequencyFactor = 1.0f;
    // This points into the state itself, so a state copied elsewhere has to be bound again.
    state->vibratoSource = &state->vibratoValue;
    state->sampleRate = 44100.0f;
    state->sampleRateReciprocal = 1.0f / 44100.0f;
}

// Just the pointers are kept, so the tables must outlive their use. The shape setters pass them on
// when called; a shape assigned earlier is not assigned again here.
void CWavePlayer::setCustomShapes(const float* const* tables)
{
    for (int32_t i = 0; i < 3; ++i)
        customShapes[i] = tables ? tables[i] : nullptr;
}

// Readies the voice for a new first load. Phase, frequency, modulation settings, slot samples and
// a held shared wave all stay.
void CWavePlayer::reset()
{
    if (!state)
        return;
    // The work buffer is left as the oscillator's fresh voice memory handed it: nothing writes
    // it, and reading it would commit its pages on some kernels. Only fields that are not zero
    // already are written, so a unison slot that never sounds keeps its buffers untouched.
    if (state->sharedWave)
        state->sharedFadeCounter = 0;
    // Buffers nothing has written hold zeros in every field below.
    if (state->buffersWritten) {
        for (WaveTableSlot& slot : state->buffers->slots) {
            if (slot.used != 0)
                slot.used = 0;
            // While a shared wave is held, sharedFadeCounter stands in for the current slot's
            // counter, and takeSharedWave overwrites that one, so the slot needs no write here.
            if ((&slot != state->current || !state->sharedWave) && slot.fadeCounter != 0)
                slot.fadeCounter = 0;
        }
        if (state->other->fadeLength != state->current->fadeLength)
            state->other->fadeLength = state->current->fadeLength;
    }
    state->loadedTableKey = -1;
    // The next loadWave that is not immediate then switches its wave in at once, and the FM start
    // phase becomes due again.
    state->pendingFirstLoad = true;
    state->vibratoFadeLevel = 0.0f;
    state->vibratoValue = 0.0f;
    clearDecimator();
}

// phaseStep, the vibrato step and the vibrato fade step were computed from the former rate and are
// not updated here, so their setters have to run again after a change. The rate must not be 0.
void CWavePlayer::setSampleRate(float rate)
{
    if (!state)
        return;
    state->sampleRate = rate;
    state->sampleRateReciprocal = 1.0f / rate;
}

void CWavePlayer::setFrequency(float frequency)
{
    if (!state)
        return;
    state->frequency = frequency;
    // In cycles per sample: 440 Hz at 44100 gives about 0.00998.
    state->phaseStep = frequency * state->sampleRateReciprocal;
}

void CWavePlayer::setFrequencyFactor(float factor)
{
    if (!state)
        return;
    // Written so that NaN fails the range test too and falls back to 1.
    state->frequencyFactor = (factor >= 0.0f && factor <= 2000.0f) ? factor : 1.0f;
}

void CWavePlayer::setPhase(double phase)
{
    if (state)
        state->phase = wrapPhase(phase);
}

void CWavePlayer::randomizePhase()
{
    // A draw of 32767 gives exactly 1.0, which fmod turns into 0, so the end of the table is not
    // reached.
    if (state)
        state->phase = static_cast<float>(std::fmod(crtRand() / 32767.0, 1.0));
}

void CWavePlayer::setModPhase(double phase)
{
    if (state)
        state->modulator.phase = phase;
}

void CWavePlayer::setVibratoPhase(double phase)
{
    if (state)
        state->vibrato.phase = phase;
}

void CWavePlayer::setVibrato(float rate, float depth)
{
    if (!state)
        return;
    state->vibratoDepth = depth;
    state->vibrato.step = rate * state->sampleRateReciprocal;
    // At a depth of 0 or less stepFull skips advanceVibrato, and the vibrato phase stands still.
    state->vibratoOn = depth > 0.0f;
}

void CWavePlayer::setVibratoFade(float ms)
{
    if (!state)
        return;
    // The fade length in whole samples: 10 ms at 44100 gives 441, hence a step of 1/441.
    int32_t count = 0;
    if (ms > 0.0f)
        count = static_cast<int32_t>(static_cast<double>(ms * state->sampleRate) * 0.001);
    // A fade shorter than one sample is no fade: full depth at once.
    state->vibratoFadeStep = count > 0 ? 1.0f / static_cast<float>(count) : 1.0f;
}

void CWavePlayer::setVibratoCurve(float curve)
{
    if (state)
        state->vibratoFadeCurve = curve;
}

void CWavePlayer::setVibratoMode(int32_t word)
{
    if (state)
        state->vibratoMode = word;
}

void CWavePlayer::setVibratoShape(int32_t index)
{
    if (state)
        assignVibratoShape(*state, customShapes, index);
}

void CWavePlayer::setFMShape(int32_t index)
{
    if (state)
        assignFMShape(*state, customShapes, index);
}

void CWavePlayer::setAMShape(int32_t index)
{
    if (state)
        assignAMShape(*state, customShapes, index);
}

void CWavePlayer::setModRatio(float value, int32_t rateMode)
{
    if (state)
        state->modRate = computeModRatio(value, rateMode);
}

void CWavePlayer::setFMAmount(float x)
{
    if (!state)
        return;
    // The amount is stored before refreshFmAmOn, which sees nothing but the state; the other order
    // would judge the old amount.
    state->fmAmount = fmAmountCurve(x);
    refreshFmAmOn(*state);
}

void CWavePlayer::setAMAmount(float x)
{
    if (!state)
        return;
    state->amAmount = x;
    refreshFmAmOn(*state);
}

// Does the curve, the ratio and the shape lookups without touching a state, so one result can be
// handed to several players through setModulator.
CWavePlayer::ModulatorSettings CWavePlayer::modulatorSettings(float fm, float am, float rate, int32_t rateMode,
                                                              int32_t amShape, int32_t fmShape)
{
    return {fmAmountCurve(fm), am, computeModRatio(rate, rateMode), amShape, fmShape, getAMShapeFunction(amShape),
            getFMShapeFunction(fmShape)};
}

// The settings are already converted: fmAmount has been through fmAmountCurve, and passing it to
// setFMAmount would square it a second time.
void CWavePlayer::setModulator(const ModulatorSettings& settings)
{
    if (!state)
        return;
    state->fmAmount = settings.fmAmount;
    state->amAmount = settings.amAmount;
    refreshFmAmOn(*state);
    state->modRate = settings.modRate;
    assignAMShape(*state, customShapes, settings.amShape, settings.amFunction);
    assignFMShape(*state, customShapes, settings.fmShape, settings.fmFunction);
}

// The value is kept in the player as well as in the state, since the constructor clears longFade
// and applyFmStartPhase restores it from here.
void CWavePlayer::setOversampling(int32_t value)
{
    oversampling = value;
    if (state)
        state->longFade = value;
}

float* CWavePlayer::getVibratoValueSlot() { return state ? &state->vibratoValue : nullptr; }

// The pointer is kept, not the value behind it. bindState sets it back to the state's own slot, so
// call this after binding.
void CWavePlayer::setVibratoSource(float* source)
{
    if (state)
        state->vibratoSource = source;
}

// Copies a full slot of samples, guard included. An immediate load overwrites the current slot and
// ends its fade, leaving pendingFirstLoad as it was. Otherwise the wave goes into the other slot
// and is faded in, or switched in at once on the first load after reset.
void CWavePlayer::loadWave(const float* samples, bool immediate)
{
    if (!state || !samples)
        return;
    state->buffersWritten = 1;
    WaveTableSlot* current = state->current;
    if (immediate) {
        letGoOfSharedWave();
        std::memcpy(current->samples, samples, sizeof(current->samples));
        current->fadeCounter = -1;
        return;
    }
    // Brings a shared wave and its fade counter into the current slot first, so that the fade
    // starts from the wave held until now and the test below sees the right counter.
    takeSharedWave();
    const bool fading = current->fadeCounter > 0 || current->pendingFade != 0;
    // The other slot is the target of the running fade, and refilling it would make the output
    // jump. The new wave is dropped without notice, so the caller has to offer it again later.
    if (fading && !state->pendingFirstLoad)
        return;
    state->other->fadeCounter = 0;
    std::memcpy(state->other->samples, samples, sizeof(state->other->samples));
    current->fadeLength = kFadeSamples;
    // readThroughFade blends from counter 1 upward; 0 and -1 both mean that no fade runs.
    current->fadeCounter = 1;
    if (!state->pendingFirstLoad)
        return;
    // The start phase is applied here and the flag cleared right after, because stepFull would
    // otherwise shift the already shifted phase again.
    if (mode && state->frequencyFactor * state->phaseStep > 0.0 && state->fmAmOn)
        applyFmStartPhase();
    state->pendingFirstLoad = false;
    // The first wave has nothing to fade from: the fade just armed is cancelled and the slots
    // trade places at once.
    current->fadeCounter = 0;
    std::swap(state->current, state->other);
}

// Holds the caller's samples by pointer instead of copying them, so they must stay unchanged until
// the hold ends. With a null holderCount nothing tells their owner when that is. The slots are not
// written, so buffersWritten keeps its value.
void CWavePlayer::shareWave(const float* samples, int32_t* holderCount)
{
    if (!state || !samples)
        return;
    // Counted before the old wave is let go: sharing the same wave again moves its count from 1 to
    // 2 and back to 1, never through 0, where the holder could refill it.
    if (holderCount)
        std::atomic_ref<int32_t>(*holderCount).fetch_add(1, std::memory_order_relaxed);
    letGoOfSharedWave();
    state->sharedWave = samples;
    state->sharedHolderCount = holderCount;
    state->sharedFadeCounter = -1;
}

void CWavePlayer::takeSharedWave()
{
    if (!state || !state->sharedWave)
        return;
    state->buffersWritten = 1;
    // The copy must be finished before the hold ends, as the samples may change from then on.
    std::memcpy(state->current->samples, state->sharedWave, sizeof(state->current->samples));
    state->current->fadeCounter = state->sharedFadeCounter;
    letGoOfSharedWave();
}

// Ends the hold without a copy; the current slot keeps whatever it held before.
void CWavePlayer::dropSharedWave()
{
    if (state)
        letGoOfSharedWave();
}

// Release order: the holder may refill the samples once the count reaches 0.
void CWavePlayer::letGoOfSharedWave()
{
    if (state->sharedHolderCount)
        std::atomic_ref<int32_t>(*state->sharedHolderCount).fetch_sub(1, std::memory_order_release);
    state->sharedHolderCount = nullptr;
    state->sharedWave = nullptr;
}

void CWavePlayer::updateVoicePhaseOffset()
{
    if (!state)
        return;
    const double step = state->frequencyFactor * state->phaseStep;
    if (step > 0.0 && state->fmAmOn && mode)
        applyFmStartPhase();
}

// Takes state->phase as the wanted start and replaces it with the shifted one, so a second call
// would shift it again. Callers make sure the step is above 0.
void CWavePlayer::applyFmStartPhase()
{
    const double step = state->frequencyFactor * state->phaseStep;
    double modulatorPhase = 0.0;
    double phase = 0.0;
    fmStartPhase(state->phase, step, state->modRate, state->fmAmount, &modulatorPhase, &phase, state->fmFunction,
                 &state->modulator);
    state->modulator.phase = modulatorPhase;
    state->phase = phase;
    // The downsampler's histories stem from reads before the phase jumped and would leak into the
    // first new frames.
    clearDecimator();
    state->longFade = oversampling;
}

void CWavePlayer::clearDecimator()
{
    if (downsampler)
        downsampler->clearHistories();
}

// The phase must lie in [0, 1). In a table of 2048 samples, phase 0.3 gives p = 614.4: sample 614
// plus 0.4 of the way to sample 615.
float CWavePlayer::readTable(double phase) const
{
    const double p = phase * kTableSize;
    const int32_t i = static_cast<int32_t>(p);
    const float* s = state->current->samples;
    return static_cast<float>(s[i] + (p - i) * (s[i + 1] - s[i]));
}

// Not a pure read: during a fade each call moves the fade on, and the last one swaps the slots.
float CWavePlayer::readThroughFade(double phase)
{
    const double p = phase * kTableSize;
    const int32_t i = static_cast<int32_t>(p);
    const float fraction = static_cast<float>(p - i);
    const float* s = state->current->samples;
    const float value = s[i] + fraction * (s[i + 1] - s[i]);
    if (state->current->fadeCounter >= 1)
        return nextTableCrossfadeValue(state, value, fraction, i);
    return value;
}

void CWavePlayer::advanceVibrato(double& step) { step *= advanceVibratoFactor(*state); }

// The modulator's step comes from the carrier step as passed in, so vibrato applied beforehand
// moves both. FM then scales the carrier step, and the returned AM value is left for the caller to
// apply.
float CWavePlayer::advanceModulator(double& step)
{
    double factor = 1.0;
    const float am = advanceFmAm(*state, state->modRate * step, factor);
    step *= factor;
    return am;
}

float CWavePlayer::amGain(float am) const { return amGainOf(*state, am); }

// Ignores fades, vibrato and FM/AM; a fade in progress stands still while this is used.
float CWavePlayer::stepPlain()
{
    const float out = readTable(state->phase);
    state->phase = wrapPhase(state->phase + state->frequencyFactor * state->phaseStep);
    return out;
}

// Produces what the same number of stepPlain calls would, with the step and table pointer read
// once. Where SSE2 is available it finds stretches in which the phase grows by a constant integer
// in its bit pattern, and reads two frames at a time.
void CWavePlayer::renderPlain(float* out, int32_t frames)
{
    const double step = state->frequencyFactor * state->phaseStep;
    const float* s = state->current->samples;
    double phase = state->phase;
    const auto sample = [s](double at) {
        const double p = at * kTableSize;
        const int32_t i = static_cast<int32_t>(p);
        return static_cast<float>(s[i] + (p - i) * (s[i + 1] - s[i]));
    };
    if (phase >= 0.0 && phase < 1.0 && step >= 0.0 && step < 1.0) {
        // A phase below 1 plus a step below 1 stays below 2 (at most 2 - 2^-52), so wrapPhase's
        // truncation is the exact subtraction of 1. Inside a binade the phases are grid steps
        // (PhaseRun::gridRun), made in the loop that reads them; the reads take two frames at a
        // time, each operation rounding as sample's does.
        int32_t n = 0;
#if defined(__SSE2__)
        const double stepped = 32.0 * step;
        const __m128d scale = _mm_set1_pd(kTableSize);
        // Two frames from their phases times the table size.
        const auto readPair = [s](__m128d p, float* to) {
            const __m128i index = _mm_cvttpd_epi32(p);
            const __m128d fraction = _mm_sub_pd(p, _mm_cvtepi32_pd(index));
            // Indices below the table size fit a 16-bit word: one extraction each.
            static_assert(kTableSize <= 0x10000);
            // Words 0 and 2 are the low halves of the two 32-bit indices.
            const auto i0 = uint32_t(_mm_extract_epi16(index, 0));
            const auto i1 = uint32_t(_mm_extract_epi16(index, 2));
            // (s[i0], s[i1], s[i0 + 1], s[i1 + 1])
            const __m128 none = _mm_setzero_ps();
            const __m128 pairs = _mm_unpacklo_ps(_mm_loadl_pi(none, reinterpret_cast<const __m64*>(s + i0)),
                                                 _mm_loadl_pi(none, reinterpret_cast<const __m64*>(s + i1)));
            const __m128 next = _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(pairs), 0xee));
            // The difference is taken in float and widened afterwards, as in the scalar
            // expression; widening first would round differently.
            const __m128d rise = _mm_cvtps_pd(_mm_sub_ps(next, pairs));
            const __m128d value = _mm_add_pd(_mm_cvtps_pd(pairs), _mm_mul_pd(fraction, rise));
            _mm_storel_pi(reinterpret_cast<__m64*>(to), _mm_cvtpd_ps(value));
        };
        // A normal phase times the table size (a power of two) is the phase with a larger
        // exponent: its bits plus this.
        constexpr auto kScaleBits = uint64_t(std::bit_width(uint32_t(kTableSize)) - 1) << 52;
        // A table of 2048 adds 11 to the exponent field: phase 0.5 with exponent 1022 becomes 1024
        // with exponent 1033.
        static_assert(std::has_single_bit(uint32_t(kTableSize)));
        const auto stepPair = [&] {
            const double first = phase;
            phase = PhaseRun::wrappedStep(phase, step);
            readPair(_mm_mul_pd(_mm_set_pd(phase, first), scale), out + n);
            phase = PhaseRun::wrappedStep(phase, step);
            n += 2;
        };
        // The step's place on the grid of a phase in a binade `shift` octaves above the step's,
        // as PhaseRun::Grid::place gives it; for a normal step only.
        const auto stepBits = std::bit_cast<uint64_t>(step);
        constexpr uint64_t kHidden = uint64_t(1) << 52;
        const int stepExponent = int(stepBits >> 52);
        const uint64_t stepPoints = (stepBits & (kHidden - 1)) | kHidden;
        // Every phase from 32 steps on is at least 2^5 steps, so 5 octaves above the step.
        const bool normalStep = stepExponent != 0;
        // Tells how many steps keep the phase inside its binade, and the integer each adds to its
        // bits. Phase 0.5 with step 1/1024 has shift 9 and increment 2^43; the room is 2^52 - 1
        // points, so the run is at most 511 steps, as the 512th reaches 1.0.
        const auto runAt = [&](int64_t left) {
            const auto bits = std::bit_cast<uint64_t>(phase);
            const int shift = int(bits >> 52) - stepExponent;
            if (!normalStep || shift > 53)
                return PhaseRun::gridRun(phase, step, left);
            PhaseRun::GridRun<double> at{0, -1};
            const uint64_t half = uint64_t(1) << (shift - 1);
            const uint64_t rest = stepPoints & ((uint64_t(1) << shift) - 1);
            // An exact tie rounds to the even neighbour, so the increment would depend on the
            // phase's last bit and not be constant. The empty run makes the caller step this pair
            // singly.
            if (rest == half)
                return at;
            const auto increment = int64_t((stepPoints >> shift) + (rest > half ? 1 : 0));
            const auto room = int64_t((kHidden << 1) - 1 - ((bits & (kHidden - 1)) | kHidden));
            at.step = increment;
            // Mostly the whole rest fits in the binade: no division then.
            int64_t span = 0;
            const bool fits = !__builtin_mul_overflow(left, increment, &span) && span <= room;
            at.run = fits ? left : room / increment;
            return at;
        };
        // Below a 64th of a cycle per step, 32 steps and two more stay below 1: no wrap.
        const bool noWrapBelowStepped = step < 1.0 / 64.0;
        while (n + 1 < frames) {
            // A binade below 32 steps long (the first ones after a wrap) is cheaper stepped through.
            if (phase < stepped) {
                if (noWrapBelowStepped) {
                    do {
                        const double first = phase;
                        const double second = first + step;
                        phase = second + step;
                        readPair(_mm_mul_pd(_mm_set_pd(second, first), scale), out + n);
                        n += 2;
                    } while (n + 1 < frames && phase < stepped);
                    continue;
                }
                do
                    stepPair();
                while (n + 1 < frames && phase < stepped);
                continue;
            }
            // One less than the frames left, because the current phase is itself a frame: run + 1
            // phases then never exceed the output.
            const PhaseRun::GridRun<double> at = runAt(frames - n - 1);
            // The phase and its run, an even count of them taken as grid steps.
            const int64_t pairCount = (at.run + 1) / 2;
            if (pairCount == 0) {
                // Without this the loop would make no progress when the binade has no room for a
                // run.
                stepPair();
                continue;
            }
            // A run's phases are normal and stay in their binade: the scaled bits step as the
            // phase's do.
            const uint64_t increment = uint64_t(std::max<int64_t>(at.step, 0));
            const uint64_t bits = std::bit_cast<uint64_t>(phase);
            // Neighbouring doubles in a binade have consecutive bit patterns, so an integer add
            // moves the phase. The low lane holds the earlier frame.
            __m128i lanes = _mm_set_epi64x(int64_t(bits + kScaleBits + increment), int64_t(bits + kScaleBits));
            const __m128i twice = _mm_set1_epi64x(int64_t(2 * increment));
            for (int64_t k = 0; k < pairCount; ++k) {
                readPair(_mm_castsi128_pd(lanes), out + n);
                lanes = _mm_add_epi64(lanes, twice);
                n += 2;
            }
            // With a run of 511, 256 pairs read 512 phases, and the step after the last one leaves
            // the binade. The code then goes back one increment and takes that step with
            // wrappedStep.
            const uint64_t next = bits + uint64_t(2 * pairCount) * increment;
            // Past the run's last phase the binade may end: that step is taken as it is.
            phase = 2 * pairCount <= at.run ? std::bit_cast<double>(next)
                                        : PhaseRun::wrappedStep(std::bit_cast<double>(next - increment), step);
        }
#endif
        // After the paired loop at most one frame is left; without SSE2 this loop renders them
        // all.
        for (; n < frames; ++n) {
            out[n] = sample(phase);
            phase = PhaseRun::wrappedStep(phase, step);
        }
    } else {
        // Negative steps, or steps of a cycle and more, need the full wrapPhase.
        for (int32_t n = 0; n < frames; ++n) {
            out[n] = sample(phase);
            phase = wrapPhase(phase + step);
        }
    }
    state->phase = phase;
}

// The sample is read before the vibrato advances, so a change in vibrato is first heard in the
// next frame.
float CWavePlayer::stepVibrato()
{
    const float out = readTable(state->phase);
    double step = state->frequencyFactor * state->phaseStep;
    advanceVibrato(step);
    state->phase = wrapPhase(state->phase + step);
    return out;
}

float CWavePlayer::stepFmAm()
{
    double step = state->frequencyFactor * state->phaseStep;
    if (oversamplingActive()) {
        // The modulator moves once per output frame, and its step is then split evenly over the
        // sub-reads.
        const float am = advanceModulator(step);
        const double subStep = step / kOversampling;
        double sum = 0.0;
        for (int32_t k = 0; k < kOversampling; ++k) {
            const float x = readTable(state->phase);
            state->phase = wrapPhase(state->phase + subStep);
            // Sub-read k goes to path k, and the frame is the mean of the path outputs.
            sum += downsampler->stepPath(k, x);
        }
        return static_cast<float>(sum / kOversampling) * amGain(am);
    }
    float out = readTable(state->phase);
    const float am = advanceModulator(step);
    // An amount of 0 leaves the sample alone and an amount of 1 gives 1.5 * am times the sample:
    // with am 0.5 and amount 0.5 the factor is 0.875.
    out += (1.5f * out * am - out) * state->smoothedAmAmount;
    state->phase = wrapPhase(state->phase + step);
    return out;
}

float CWavePlayer::stepFull()
{
    // An immediate loadWave and shareWave both leave this flag set, so the FM start phase is
    // applied here, before the first read.
    if (state->pendingFirstLoad) {
        updateVoicePhaseOffset();
        state->pendingFirstLoad = false;
    }
    double step = state->frequencyFactor * state->phaseStep;
    if (oversamplingActive()) {
        // Vibrato comes before FM so that the modulator's rate follows the bent pitch.
        if (state->vibratoOn)
            advanceVibrato(step);
        const float am = state->fmAmOn ? advanceModulator(step) : 0.0f;
        const double subStep = step / kOversampling;
        double sum = 0.0;
        for (int32_t k = 0; k < kOversampling; ++k) {
            // The fade advances here kOversampling times per frame, which the longFade length
            // allows for.
            const float x = readThroughFade(state->phase);
            state->phase = wrapPhase(state->phase + subStep);
            sum += downsampler->stepPath(k, x);
        }
        const float out = static_cast<float>(sum / kOversampling);
        return state->fmAmOn ? out * amGain(am) : out;
    }
    float out = readThroughFade(state->phase);
    if (state->vibratoOn)
        advanceVibrato(step);
    if (state->fmAmOn) {
        const float am = advanceModulator(step);
        out += (1.5f * out * am - out) * state->smoothedAmAmount;
    }
    state->phase = wrapPhase(state->phase + step);
    return out;
}

// Like stepPlain, without fades or modulation, but reads at kOversampling evenly spaced phases per
// frame.
float CWavePlayer::stepPlainOversampled()
{
    if (!oversamplingActive())
        return stepPlain();
    const double subStep = state->frequencyFactor * state->phaseStep / kOversampling;
    double sum = 0.0;
    for (int32_t k = 0; k < kOversampling; ++k) {
        const float x = readTable(state->phase);
        state->phase = wrapPhase(state->phase + subStep);
        sum += downsampler->stepPath(k, x);
    }
    return static_cast<float>(sum / kOversampling);
}
