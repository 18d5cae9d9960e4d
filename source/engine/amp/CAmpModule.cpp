/*
 * Applies an amplifier stage to stereo voice blocks: envelope level, volume and velocity form one
 * gain, pan, spread and key tracking another, and a short spike can boost a note's start. noteOn
 * fills a voice's AmpVoiceState; renderVoice then has renderBlock ramp from the gains kept there
 * to the new ones, and adds the result to the sum unless that happened in the same pass. The
 * volume and pan smoothers are shared by the voices. Parameters are stored normalised and
 * modulated per voice through modValues_ and modOffsets_.
 */
#include "source/engine/amp/CAmpModule.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "CORE/CDataStore.h"
#include "CORE/VectorOps.h"
#include "source/engine/amp/AmpGainCurve.h"
#include "source/engine/dsp/PeakLevel.h"
#include "source/engine/dsp/SteadySum.h"
#include "source/engine/modules/IVoiceModuleServices.h"
#include "source/engine/parameters/ParamModTarget.h"
#include "source/engine/voices/voice_t.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/ModuleParameterBlock.h"
#include "source/presets/StoredValue.h"
#include "source/engine/CoreNotifications.h"
#include "source/modmatrix/ModRelaxed.h"

namespace {

constexpr int32_t kScratchFrames = 88;
constexpr uint32_t kPanSeed = 0xAEB8603Du;
constexpr uint32_t kPanMultiplier = 0x6BDEF3C9u;

// One generator for every amplifier of the process; note-ons of several instances may draw at
// once, so each draw is one atomic step.
std::atomic<uint32_t> panGeneratorState{kPanSeed};

// The row order is the parameter index: params_, modValues_, modOffsets_ and this table are read
// with the same k, so a row moved without its constant would give a parameter another one's range.
struct AmpDescriptors {
    param_descriptor_t table[CAmpModule::kNumParams];
    AmpDescriptors()
    {
        struct Row {
            const char* id;
            const char* name;
            const char* shortName;
            const char* longName;
            float minValue, maxValue, initial, defaultValue;
            int32_t display, ordinal, targetOrder;
            ParamDisplayCallback callback;
        };
        const Row rows[CAmpModule::kNumParams] = {
            {"AMP_%2i_Volume", "AMP%i Volume", "A%i.Vol.", "Amp %i Volume", 0, 2, 1, 1, 6, 0, 0, nullptr},
            {"AMP_%2i_Velocity", "AMP%i VolumeVelAmnt", "A%i.Velo.", "Amp %i Velocity Amount", 0, 1, 1, 0, 6, 1, 1,
             nullptr},
            {"AMP_%2i_Pan", "AMP%i Pan", "A%i Pan", "Amp %i Type", -1, 1, 0, 0, 4, 0, 2, nullptr},
            {"AMP_%2i_Spread", "AMP%i Spread", "A%i.Spread", "Amp %i Spread", -1, 1, 0, 0, 5, 3, 7,
             CAmpModule::formatAmpSpread},
            {"AMP_%2i_Spike", "AMP%i Spike", "AMP%i Spike", "Amp %i Spike Level", 0, 1, 0, 0, 6, 4, 4, nullptr},
            {"AMP_%2i_SpikeCurve", "AMP%i SpikeCurve", "A%i.SpikeCurve", "Amp %i Spike Curve", -1, 1, 0, 0, 6, 5, 5,
             nullptr},
            {"AMP_%2i_KeytrackPan", "AMP%i PanKeytrack", "A%i.Ktrk", "Amp %i Key Track Pan", -1, 1, 0, 0, 6, 6, 3,
             nullptr},
            {"AMP_%2i_Velo2Spike", "AMP%i SpikeVelAmnt", "A%i.Velo>Spike", "Amp %i Velocity to Spike Level", 0, 1, 0,
             0, 6, 7, 6, nullptr},
        };
        for (int32_t i = 0; i < CAmpModule::kNumParams; ++i) {
            const Row& r = rows[i];
            initParamDescriptor(&table[i], r.id, r.name, r.shortName, r.longName, r.minValue, r.maxValue, r.initial,
                                r.defaultValue, r.display, r.ordinal, true, r.callback, nullptr, 0);
            table[i].unitText = "";
            // registerAtModMatrix hands this on with the target, so the order there can differ
            // from the row order.
            table[i].auxCode = r.targetOrder;
        }
    }
};

// c(v) of the velocity curve with k = 5 x the curve value; k = 0 is linear.
float velocityCurve(float velocity, float k)
{
    // Both branches run from 0 at velocity 0 to 1 at velocity 1, with denominators of at least 1
    // for velocities in 0..1. Velocity 0.5 gives about 0.143 with k = 5 and about 0.857 with k =
    // -5.
    if (k >= 0.0f)
        return 1.0f - (1.0f - velocity) * (k + 1.0f) / ((1.0f - velocity) * k + 1.0f);
    return (1.0f - k) * velocity / (1.0f - k * velocity);
}

// A stored curve that is NaN or infinite becomes linear; the limit keeps the k given to
// velocityCurve within -5..5.
float limitedCurve(float value) { return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f; }

// The largest magnitude, as Core::vec_max_abs finds it: NaNs after the first sample are skipped
// either way; a NaN first sample is left to vec_max_abs, which answers NaN.
float peakOf(const float* samples, int32_t n)
{
    float peak = 0.0f;
    if (n <= 0)
        return peak;
    if (std::isnan(samples[0])) {
        Core::vec_max_abs(samples, n, &peak);
        return peak;
    }
    return peakSkippingNaN(samples, n);
}

// The ramp starts on the last block's value and stops one step short of the new one, which the
// next block starts on: from 0 to 1 over 4 frames gives 0, 0.25, 0.5, 0.75. n must be above 0, as
// it divides.
ampcurve::GainCurve gainCurveOf(bool levelHeld, float last, float total, float panStart, float panEnd, int32_t n)
{
    ampcurve::GainCurve c{};
    c.levelRamps = !levelHeld;
    c.level = levelHeld ? total : last;
    c.levelRange = total - last;
    c.frames = static_cast<float>(n);
    // An exact comparison: the slightest change of pan gain is ramped, and equal gains drop the
    // ramp's arithmetic.
    c.panRamps = panStart != panEnd;
    c.pan = panStart;
    c.panRange = panEnd - panStart;
    c.panStep = 1.0f / static_cast<float>(n);
    return c;
}

// The spike's boost on a pair of gain curves, times the pan gains: sample i's countdown is
// max(countdown - i, 0), its position that over the length, limited to 1, shaped by the curve
// (kConvex: above 0) and scaled by the level. The lanes take the one-by-one loop's operations
// in its order; counts stay below 2^24, where floats hold them exactly. Answers the countdown
// after the block.
template <bool kConvex>
int32_t spikeRun(float* left, float* right, int32_t n, float gl, float gr, float L, float C, float length,
                 int32_t countdown)
{
    using peaklevel::Lanes;
    // One generic lambda serves lanes and single floats, so both loops share the formula. It gives
    // 0 at position 0 and 1 at position 1, so the boost ends at 1 without a step. Position 0.5
    // gives about 0.917 for C = 10 and 0.083 for C = -10; C = 0 takes the second form and is
    // linear.
    const auto shapeOf = [C](auto pos, auto one) {
        if constexpr (kConvex)
            return (C + one) * pos / (C * pos + one);
        else
            return one - (one - C) * (one - pos) / (one - C * (one - pos));
    };
    // A countdown already below 0 counts as 0, which makes the boost 1 throughout.
    const int32_t first = std::max(countdown, 0);
    const auto splat = [](float x) { return Lanes{x, x, x, x}; };
    const Lanes start = splat(static_cast<float>(first));
    const Lanes zero = splat(0.0f);
    const Lanes one = splat(1.0f);
    const Lanes span = splat(length);
    const Lanes four = splat(4.0f);
    Lanes index = {0.0f, 1.0f, 2.0f, 3.0f};
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        Lanes c = start - index;
        c = c > zero ? c : zero;
        Lanes pos = c / span;
        pos = pos > one ? one : pos;  // never below 0
        const Lanes boost = one + L * shapeOf(pos, one);
        Lanes l;
        Lanes r;
        std::memcpy(&l, left + i, sizeof(l));
        std::memcpy(&r, right + i, sizeof(r));
        l *= gl;
        r *= gr;
        l *= boost;
        r *= boost;
        std::memcpy(left + i, &l, sizeof(l));
        std::memcpy(right + i, &r, sizeof(r));
        index += four;
    }
    for (; i < n; ++i) {
        const int32_t c = std::max(first - i, 0);
        const float pos = std::clamp(c / length, 0.0f, 1.0f);
        const float boost = 1.0f + L * shapeOf(pos, 1.0f);
        left[i] *= gl;
        right[i] *= gr;
        left[i] *= boost;
        right[i] *= boost;
    }
    // The last sample's countdown less one: 100 over 64 frames leaves 36, while 10 over 64 leaves
    // -1. Anything below 1 keeps renderBlock from entering the spike again.
    return n > 0 ? std::max(first - (n - 1), 0) - 1 : countdown;
}

}  // namespace

const param_descriptor_t* CAmpModule::descriptorTable()
{
    static const AmpDescriptors descriptors;
    return descriptors.table;
}

void CAmpModule::formatAmpSpread(char* buffer, CQuorvelParam* /*parameter*/, float value, int32_t /*flags*/)
{
    // The sign picks the mode just as in computePanTarget, and the percentage is cut, not rounded:
    // 0.5 shows "Alternate 50", -0.25 "Random 25".
    if (value > 0.0f)
        std::snprintf(buffer, kParamTextCapacity, "Alternate %i", static_cast<int32_t>(value * 100.0f));
    else if (value < 0.0f)
        std::snprintf(buffer, kParamTextCapacity, "Random %i", static_cast<int32_t>(-value * 100.0f));
    else
        std::snprintf(buffer, kParamTextCapacity, "None");
}

float CAmpModule::drawRandomPan()
{
    uint32_t state = panGeneratorState.load(std::memory_order_relaxed);
    // A failed exchange reloads state, so the loop retries from the value another thread left, and
    // two draws never use the same step. The unsigned product wraps by definition.
    while (!panGeneratorState.compare_exchange_weak(state, state * kPanMultiplier + 1u, std::memory_order_relaxed)) {
    }
    // The state before the step supplies the number: its upper 16 bits map 0 to -1 and 65535 to 1.
    return 2.0f * static_cast<float>(state >> 16) / 65535.0f - 1.0f;
}

// Affects the whole process: after this the draws of every amplifier start the same sequence over.
void CAmpModule::resetRandomPanGenerator() { panGeneratorState.store(kPanSeed, std::memory_order_relaxed); }

void CAmpModule::Smoother::step(float stored)
{
    // Moves by a fixed share of the remaining distance per call, whatever the block length: from 0
    // towards 1 with factor 0.05 come 0.05, then 0.0975. The tiny addend keeps a decay to zero out
    // of the subnormal numbers.
    current = current + 1e-19f + (stored - current) * factor;
    // Looked at on every 401st call: once close enough, the value lands exactly on the stored one,
    // so the exact comparisons in renderBlock can find a steady gain.
    if (++steps > 400) {
        steps = 0;
        if (std::fabs(stored - current) < 1e-5f)
            current = stored;
    }
}

CAmpModule::CAmpModule(float* parameters, int32_t index, IVoiceModuleServices* services)
    : CBasicModule("AMP %i", 0, index), params_(parameters ? parameters : ownParams_), services_(services)
{
    const param_descriptor_t* table = descriptorTable();
    // Without a caller's array the module uses its own and must fill it; a caller's array is taken
    // as it stands and has to outlive the module, which keeps the pointer.
    if (!parameters)
        for (int32_t k = 0; k < kNumParams; ++k)
            ownParams_[k] = table[k].toNormalized(table[k].initialValue);
    // These records become the user data of the modulation targets, from which the static
    // onTargetChanged finds its module.
    for (int32_t k = 0; k < kNumParams; ++k)
        refs_[k] = {this, k};
    // The smoothers start on the stored values, so a new module does not glide in from zero.
    volume_.current = loadRelaxed(params_[kVolume]);
    volume_.factor = 0.05f;
    pan_.current = loadRelaxed(params_[kPan]);
    pan_.factor = 0.007f;
    markAllPans();
    resetAlternateCounters();
    gains_.allocate(kScratchFrames, 2);
}

void CAmpModule::setSampleRate(float rate)
{
    // The spike lasts 35 ms: 1680 frames at 48000 Hz.
    spikeLength_ = static_cast<int32_t>(0.035f * rate);
    // 2 ms of gain curve, 96 frames at 48000 Hz and never fewer than one. renderBlock processes no
    // more than this per call, so it limits the block length.
    gains_.allocate(std::max<size_t>(static_cast<size_t>(0.002f * rate), 1), 2);
}

void CAmpModule::countVoiceTrigger(int32_t generator)
{
    // Just the count's parity matters: noteOn copies it, and computePanTarget turns odd into right
    // and even into left. Generators outside the range are ignored.
    if (generator >= 0 && generator < kNumGenerators)
        ++alternate_[generator];
}

void CAmpModule::resetAlternateCounters()
{
    // Starts the generators at 0, 1, 0, 1 and so on, so neighbours begin on opposite sides.
    for (int32_t g = 0; g < kNumGenerators; ++g)
        alternate_[g] = g % 2;
}

void CAmpModule::markAllPans()
{
    // Raises flags and computes nothing, so any thread may call it; renderBlock takes a flag down
    // when it next handles that voice.
    for (auto& flag : panDirty_)
        flag.store(1, std::memory_order_relaxed);
}

void CAmpModule::invalidateSettings(int32_t /*index*/) { markAllPans(); }

void CAmpModule::onTargetChanged(mod_target_t* target)
{
    // Marks the pans of all voices whichever parameter the target stands for. A target without
    // user data is ignored.
    if (target && target->userData)
        static_cast<ParamRef*>(target->userData)->owner->markAllPans();
}

float CAmpModule::modulatedNormal(int32_t k, int32_t voice, float x) const
{
    const float m = modValues_[k][voice];
    // Positive modulation takes a share of the room up to 1, negative a share of the way down to
    // 0, so within -1..1 it cannot leave the range: 0.6 with 0.5 gives 0.8, with -0.5 gives 0.3.
    // The offset comes on top and is what needs the clamp.
    const float n = x + (m > 0.0f ? (1.0f - x) * m : x * m) + modOffsets_[k][voice];
    return std::clamp(n, 0.0f, 1.0f);
}

float CAmpModule::modulatedPlain(int32_t k, int32_t voice) const
{
    return descriptorTable()[k].toPlain(modulatedNormal(k, voice, loadRelaxed(params_[k])));
}

float CAmpModule::computePanTarget(const voice_t* voice) const
{
    const int32_t v = voice->poolPosition;
    const AmpVoiceState& s = voices_[v];
    const float spread = modulatedPlain(kSpread, v);
    float sign = 0.0f;
    if (spread > 0.0f)
        sign = (s.alternateCount % 2 != 0) ? 1.0f : -1.0f;
    else if (spread < 0.0f)
        sign = s.randomValue;
    // Key 65 is the centre; 33 and below give -1, 97 and above give 1.
    const float t = std::clamp((voice->key - 65) / 32.0f, -1.0f, 1.0f);
    const float k = loadRelaxed(params_[kKeytrackPan]);  // read unmodulated
    // Squaring makes small spreads finer while sign supplies the side: a spread of 0.5 on an odd
    // count gives 0.25. k is normalised, so 2k - 1 restores -1..1: k = 0.75 at key 81 adds 0.5 x
    // 0.5 = 0.25.
    return std::clamp(spread * spread * sign + (2.0f * k - 1.0f) * t, -1.0f, 1.0f);
}

// The cached answer while every input holds: compared one by one from the loads, as a block
// mostly finds them all standing (an array of them stored and compared whole would wait on its
// own stores).
inline float CAmpModule::panTargetOf(const voice_t* voice)
{
    const int32_t v = voice->poolPosition;
    const AmpVoiceState& s = voices_[v];
    const uint32_t spread = std::bit_cast<uint32_t>(loadRelaxed(params_[kSpread]));
    const uint32_t value = std::bit_cast<uint32_t>(modValues_[kSpread][v]);
    const uint32_t offset = std::bit_cast<uint32_t>(modOffsets_[kSpread][v]);
    const uint32_t keytrack = std::bit_cast<uint32_t>(loadRelaxed(params_[kKeytrackPan]));
    // Bits are compared, so a NaN input still matches itself and does not force a refresh on each
    // block. The voice's alternate count and random value are not among the inputs, which is why
    // noteOn has to clear panKnown.
    if (s.panKnown && s.panKey == voice->key && s.panInputs[0] == spread && s.panInputs[1] == value &&
        s.panInputs[2] == offset && s.panInputs[3] == keytrack)
        return s.panTarget;
    return refreshPanTarget(voice, spread, value, offset, keytrack);
}

// Notes the inputs but returns the target without storing it: a caller of panTargetOf must assign
// the answer to panTarget, or the next matching call would return the old one.
float CAmpModule::refreshPanTarget(const voice_t* voice, uint32_t spread, uint32_t value, uint32_t offset,
                                   uint32_t keytrack)
{
    AmpVoiceState& s = voices_[voice->poolPosition];
    s.panInputs[0] = spread;
    s.panInputs[1] = value;
    s.panInputs[2] = offset;
    s.panInputs[3] = keytrack;
    s.panKey = voice->key;
    s.panKnown = 1;
    return computePanTarget(voice);
}

inline float CAmpModule::velocityGainOf(const voice_t* voice)
{
    const int32_t v = voice->poolPosition;
    const AmpVoiceState& s = voices_[v];
    const uint32_t amount = std::bit_cast<uint32_t>(loadRelaxed(params_[kVelocity]));
    const uint32_t value = std::bit_cast<uint32_t>(modValues_[kVelocity][v]);
    const uint32_t offset = std::bit_cast<uint32_t>(modOffsets_[kVelocity][v]);
    const uint32_t velocity = std::bit_cast<uint32_t>(voice->velocity);
    const uint32_t curve = std::bit_cast<uint32_t>(volumeCurve);
    // The velocity itself is among the inputs, so a new note in the same pool position needs no
    // invalidation from noteOn.
    if (s.velocityKnown && s.velocityInputs[0] == amount && s.velocityInputs[1] == value &&
        s.velocityInputs[2] == offset && s.velocityInputs[3] == velocity && s.velocityInputs[4] == curve)
        return s.velocityGain;
    return refreshVelocityGain(voice, amount, value, offset, curve);
}

float CAmpModule::refreshVelocityGain(const voice_t* voice, uint32_t amount, uint32_t value, uint32_t offset,
                                      uint32_t curve)
{
    const int32_t v = voice->poolPosition;
    AmpVoiceState& s = voices_[v];
    s.velocityInputs[0] = amount;
    s.velocityInputs[1] = value;
    s.velocityInputs[2] = offset;
    s.velocityInputs[3] = std::bit_cast<uint32_t>(voice->velocity);
    s.velocityInputs[4] = curve;
    s.velocityKnown = 1;
    const float vamt = modulatedPlain(kVelocity, v);
    // The amount blends between no effect and the full curve: amount 0 gives 1, amount 1 the
    // curve's value, and amount 0.5 with a linear curve at velocity 0.5 gives 0.75. Unlike the pan
    // target, the result is stored here.
    s.velocityGain = vamt * (velocityCurve(voice->velocity, 5.0f * volumeCurve) - 1.0f) + 1.0f;
    return s.velocityGain;
}

void CAmpModule::noteOn(voice_t* voice, float startLevel, int32_t startDelay)
{
    // The pool position indexes the per-voice arrays without further checks below, so an invalid
    // one ends here.
    if (!voice || voice->poolPosition < 0 || voice->poolPosition >= kNumVoices)
        return;
    const int32_t v = voice->poolPosition;
    AmpVoiceState& s = voices_[v];
    addActiveVoice(v);
    // Frames of silence before the note sounds. renderBlock counts them down and puts -1 here on
    // starting; a negative delay given at this point leaves the voice silent.
    s.startDelay = startDelay;
    s.fade = 1.0f;
    s.lastGain = startLevel;

    const float f = velocityCurve(voice->velocity, 5.0f * spikeCurve);
    // A velocity curve value f below 1 lowers the spike by its distance from 1 times the amount:
    // spike 0.5, f = 0.6 and amount 1 give (0.5 - 0.4) x 10 = 1, a peak boost of 1 + 1 = 2.
    const float level = (modulatedPlain(kSpike, v) + (f - 1.0f) * loadRelaxed(params_[kVelocityToSpike])) * 10.0f;
    s.spikeLevel = level;
    // Decided once per note: with -1 the spike stays off even if modulation raises its level
    // later.
    s.spikeCountdown = level > 0.001f ? spikeLength_ : -1;

    const int32_t g = voice->generator;
    s.alternateCount = (g >= 0 && g < kNumGenerators) ? alternate_[g] : 0;
    // Drawn whatever the spread is, so a spread that modulation turns negative during the note
    // finds a value ready.
    s.randomValue = drawRandomPan();
    s.firstBlock = 1;
    s.started = 0;
    // The spread's sign is new: the last pan target no longer holds.
    s.panKnown = 0;
    s.panTarget = panTargetOf(voice);
    // Starts on the target, so the slow approach in renderBlock does not drift in from the
    // previous note's position.
    s.panOffset = s.panTarget;

    pan_.step(loadRelaxed(params_[kPan]));
    const float p = modulatedNormal(kPan, v, pan_.current) + 0.5f * s.panOffset;
    // A balance law: p = 0.5 leaves both sides at 1, p = 0.75 gives left 0.5 and right 1. The
    // offset can push p outside 0..1, which the clamp absorbs. Set here so that the first block
    // does not ramp from the last note's pan.
    s.lastLeftPanGain = std::clamp(2.0f * (1.0f - p), 0.0f, 1.0f);
    s.lastRightPanGain = std::clamp(2.0f * p, 0.0f, 1.0f);
}

void CAmpModule::applySpike(AmpVoiceState& s, const voice_t* voice, float level, float* left, float* right,
                            int32_t n, float gl, float gr)
{
    s.spikeLevel = level;
    // Scaled to -10..10. The sign picks the form of spikeRun whose denominator stays at 1 or more
    // for that sign.
    s.spikeCurve = modulatedPlain(kSpikeCurve, voice->poolPosition) * 10.0f;
    // At least 1, because spikeRun divides by it.
    const float length = static_cast<float>(std::max(spikeLength_, 1));
    s.spikeCountdown = s.spikeCurve > 0.0f
                           ? spikeRun<true>(left, right, n, gl, gr, level, s.spikeCurve, length, s.spikeCountdown)
                           : spikeRun<false>(left, right, n, gl, gr, level, s.spikeCurve, length, s.spikeCountdown);
}

// The block, and true where it also went through the sum. Kept out of line: inlined into
// renderVoice it costs more than the call.
[[gnu::noinline]] bool CAmpModule::renderBlock(voice_t* voice, float** buffer, int32_t frames, const SteadySum* sum)
{
    // One record after the other: a chained assignment stores one in halves and then reloads it
    // whole for the other, a load that waits for those stores on every block.
    measured_[0] = {};
    // Emptied ahead of the early returns, so a silent or refused block leaves no figures of an
    // earlier one behind.
    measured_[1] = {};
    if (!voice || !buffer || !buffer[0] || !buffer[1] || frames <= 0)
        return false;
    const int32_t v = voice->poolPosition;
    if (v < 0 || v >= kNumVoices)
        return false;
    const int32_t blockFrames = frames;
    // The gain curves must fit their buffer: at 48000 Hz a block of 128 is cut to 96. blockFrames
    // keeps the requested length, so a cut block stays off the one-pass sum and renderVoice adds
    // the full length instead.
    frames = std::min<int32_t>(frames, static_cast<int32_t>(gains_.getFrameCount()));
    AmpVoiceState& s = voices_[v];
    float* outLeft = buffer[0];
    float* outRight = buffer[1];

    // A rendered block takes the pan target afresh below; only a silent one needs it here. The
    // flag is mostly clear: read first, as the exchange is a locked instruction.
    const bool panDirty = panDirty_[v].load(std::memory_order_relaxed) != 0 &&
                          panDirty_[v].exchange(0, std::memory_order_relaxed) != 0;

    int32_t start = 0;
    // A voice whose delay was negative from the start has never begun and gives silence.
    if (s.startDelay < 0 && !s.started) {
        if (panDirty)
            s.panTarget = panTargetOf(voice);
        Core::vec_zero(outLeft, frames);
        Core::vec_zero(outRight, frames);
        return false;
    }
    if (s.startDelay >= frames) {
        if (panDirty)
            s.panTarget = panTargetOf(voice);
        Core::vec_zero(outLeft, frames);
        Core::vec_zero(outRight, frames);
        // A delay of 150 with blocks of 64 leaves 86, then 22; the third block then starts at its
        // frame 22. A delay equal to the block leaves 0 and starts the next block at its first
        // frame.
        s.startDelay -= frames;
        return false;
    }
    if (s.startDelay >= 0) {
        start = s.startDelay;
        Core::vec_zero(outLeft, start);
        Core::vec_zero(outRight, start);
        s.startDelay = -1;
        s.firstBlock = 1;
        s.started = 1;
    }
    const int32_t n = frames - start;
    if (n <= 0) {
        if (panDirty)
            s.panTarget = panTargetOf(voice);
        return false;
    }

    s.panTarget = panTargetOf(voice);
    volume_.step(loadRelaxed(params_[kVolume]));
    // The normalised 0..1 covers gains of 0..2, so 0.5 is unity.
    const float vol = 2.0f * modulatedNormal(kVolume, v, volume_.current);
    pan_.step(loadRelaxed(params_[kPan]));
    const float pn = modulatedNormal(kPan, v, pan_.current);
    const float gvel = velocityGainOf(voice);

    const float total = envelopeLevels_[v] * s.fade * vol * gvel;
    // Cut after total was formed: the block that first sees the generator ended still plays at
    // full fade, and the following ones ramp to a tenth, a hundredth and so on.
    if (voice->generatorEnded)
        s.fade *= 0.1f;

    float* gainLeft = gains_.getChannel(0);
    float* gainRight = gains_.getChannel(1);
    // A first block holds its gain from its first sample, since the last gain belongs to no block
    // of this note.
    const bool flatGain = total == s.lastGain || s.firstBlock;
    // Copied because lastGain is overwritten below, before fillGains or gainCurveOf need the
    // ramp's start.
    const float last = s.lastGain;
    // The gain curves, made only where a ramp or the spike needs them.
    const auto fillGains = [&] {
        if (flatGain) {
            Core::vec_set(total, gainLeft, n);
        } else {
            for (int32_t i = 0; i < n; ++i)
                gainLeft[i] = last + (total - last) * static_cast<float>(i) / static_cast<float>(n);
        }
        // Both sides get the same level curve here; spikeRun then multiplies in the pan gains.
        Core::vec_copy(gainLeft, gainRight, n);
    };
    s.lastGain = total;

    // Covers a hundredth of the remaining way per sounding block: from 0 towards 1 it reaches
    // 0.01, then 0.0199.
    s.panOffset += (s.panTarget - s.panOffset) * 0.01f;
    s.firstBlock = 0;
    const float p = pn + 0.5f * s.panOffset;
    const float gl = std::clamp(2.0f * (1.0f - p), 0.0f, 1.0f);
    const float gr = std::clamp(2.0f * p, 0.0f, 1.0f);

    bool spiked = false;
    if (s.spikeCountdown >= 1) {
        const float f = velocityCurve(voice->velocity, 5.0f * spikeCurve);
        // Worked out again for each block, so the spike follows modulation while it runs.
        const float level = (modulatedPlain(kSpike, v) + (f - 1.0f) * modulatedPlain(kVelocityToSpike, v)) * 10.0f;
        if (level > 0.001f) {
            fillGains();
            applySpike(s, voice, level, gainLeft, gainRight, n, gl, gr);
            spiked = true;
        } else {
            // Too weak to hear: the values are noted but the countdown stands still, so a level
            // that rises again resumes the spike from the same position.
            s.spikeLevel = level;
            s.spikeCurve = modulatedPlain(kSpikeCurve, v) * 10.0f;
        }
    }
    // The samples before the start are zeros: the peak of the rest is the block's.
    float peaks[2] = {};
    // A block scaled straight into the sum: its pan gains, bus accumulators and peaks are kept.
    const auto finishSummedBlock = [&] {
        s.lastLeftPanGain = gl;
        s.lastRightPanGain = gr;
        accumulator_[0] += peaks[0];
        accumulator_[1] += peaks[1];
        measured_[0] = {outLeft, frames, peaks[0]};
        measured_[1] = {outRight, frames, peaks[1]};
        // Tells renderVoice that the sum already holds this block, which must not be added twice.
        return true;
    };
    if (!spiked && flatGain && gl == s.lastLeftPanGain && gr == s.lastRightPanGain) {
        // Nothing moves: each sample times the gain the curves would hold (the ramp's start,
        // whose zero may carry the other sign), in one pass.
        const float leftGain = total * s.lastLeftPanGain;
        const float rightGain = total * s.lastRightPanGain;
        // Into the sum in the same pass where the whole block is scaled and measured here
        // (a first product that is not a number leaves the peak to the block as it stands).
        if (sum && start == 0 && frames == blockFrames && accumulator_ && !std::isnan(outLeft[0] * leftGain) &&
            !std::isnan(outRight[0] * rightGain)) {
            peaks[0] = scaleMeasuringPeakIntoSum(outLeft, leftGain, sum->gain, sum->bus[0], frames);
            peaks[1] = scaleMeasuringPeakIntoSum(outRight, rightGain, sum->gain, sum->bus[1], frames);
            return finishSummedBlock();
        }
        peaks[0] = scaleMeasuringPeak(outLeft + start, nullptr, leftGain, n);
        peaks[1] = scaleMeasuringPeak(outRight + start, nullptr, rightGain, n);
    } else if (spiked) {
        // The curves already contain level, pan and boost. Pan is held at its new value across a
        // spiked block instead of ramping.
        peaks[0] = scaleMeasuringPeak(outLeft + start, gainLeft, 0.0f, n);
        peaks[1] = scaleMeasuringPeak(outRight + start, gainRight, 0.0f, n);
    } else {
        // The level or a pan gain moves: each channel's curve in one pass, into the sum where the
        // steady block would go there.
        const ampcurve::GainCurve left = gainCurveOf(flatGain, last, total, s.lastLeftPanGain, gl, n);
        // The two sides share the level ramp and differ in the pan gain, which runs from the last
        // block's value to this one's.
        const ampcurve::GainCurve right = gainCurveOf(flatGain, last, total, s.lastRightPanGain, gr, n);
        // The one-pass sum needs the block whole and from frame 0, and accumulator_ because
        // finishSummedBlock adds to it unchecked.
        if (sum && start == 0 && frames == blockFrames && accumulator_ && !std::isnan(outLeft[0] * left.gainAt(0.0f)) &&
            !std::isnan(outRight[0] * right.gainAt(0.0f))) {
            peaks[0] = ampcurve::scale<true>(outLeft, left, frames, sum->gain, sum->bus[0]);
            peaks[1] = ampcurve::scale<true>(outRight, right, frames, sum->gain, sum->bus[1]);
            return finishSummedBlock();
        }
        peaks[0] = ampcurve::scale<false>(outLeft + start, left, n);
        peaks[1] = ampcurve::scale<false>(outRight + start, right, n);
    }
    // Stored after the curves were made, as these are the next block's starting gains.
    s.lastLeftPanGain = gl;
    s.lastRightPanGain = gr;
    if (accumulator_) {
        const float left = std::isnan(outLeft[0]) ? peakOf(outLeft, frames) : peaks[0];
        const float right = std::isnan(outRight[0]) ? peakOf(outRight, frames) : peaks[1];
        accumulator_[0] += left;
        accumulator_[1] += right;
        // peakOf answers as peakSkippingNaN unless the block begins with a NaN.
        if (!std::isnan(outLeft[0]))
            measured_[0] = {outLeft, frames, left};
        if (!std::isnan(outRight[0]))
            measured_[1] = {outRight, frames, right};
    }
    return false;
}

void CAmpModule::renderVoice(voice_t* voice, float** buffer, int32_t frames, const SteadySum* sum)
{
    // renderBlock stands first in the condition, so it runs even without a sum; the rest decides
    // whether anything is left to add. Silent blocks come through here too.
    if (renderBlock(voice, buffer, frames, sum) || !sum || !buffer || !buffer[0] || !buffer[1] || frames <= 0)
        return;
    // The voice meters read the amplifier's block, which the sum then scales: measured first.
    for (int32_t c = 0; c < 2; ++c) {
        float peak = 0.0f;
        if (!measuredPeak(buffer[c], frames, peak))
            measured_[c] = {buffer[c], frames, peakSkippingNaN(buffer[c], frames)};
        // Changes the buffer as well as the sum, so nothing after this may measure the amplifier's
        // own level from it.
        scaleAddInto(buffer[c], sum->bus[c], sum->gain, frames);
    }
}

// ---- Module operations --------------------------------------------------------------------

void CAmpModule::resetToDefaults()
{
    const param_descriptor_t* table = descriptorTable();
    // The stored values jump, but volume_ and pan_ glide to them as voices render, and the cached
    // pan targets and velocity gains notice the changed bits by themselves.
    for (int32_t k = 0; k < kNumParams; ++k)
        params_[k] = table[k].toNormalized(table[k].initialValue);
    CBasicModule::resetToDefaults();
    if (services_)
        services_->notify(Notify::AmpExternalChanged);
}

void CAmpModule::loadStateDefault(Core::CDataStore* store)
{
    // Reads the stored amplifier 0 whatever this module's own index is; a negative index would
    // mean its own. The linked amplifiers then do the same along the chain, which must not lead
    // back here.
    loadState(store, 0, 0);
    if (auto* linked = dynamic_cast<CAmpModule*>(getLinkedModule()))
        linked->loadStateDefault(store);
    // Comes after loadState, which sets the envelope index from the store; here the amplifier gets
    // its own index back.
    if (services_)
        services_->setAmpEnvelopeIndex(getIndex(), getIndex());
}

void CAmpModule::loadState(Core::CDataStore* store, int32_t index, int32_t /*flags*/)
{
    if (!store)
        return;
    // The index chooses the stored folder; label and envelope are still set for this module's own
    // index, so one amplifier's state can be loaded into another.
    if (index < 0)
        index = getIndex();
    store->set_folder("amp");
    int32_t storedCount = 0;
    // Has to be read before the folder changes to the single amplifier's parameters.
    getStoredInt(store, "num_params_per_amp", &storedCount);
    store->set_folder("amp/AMP%i/Parameters", index);
    loadModuleParameters(params_, store, storedCount, descriptorTable(), kNumParams, index, 0, -1, nullptr, nullptr);

    store->set_folder("amp/AMP%i/settings", index);
    if (services_) {
        if (store->has_key("custom_label")) {
            std::string label;
            store->get_string("custom_label", &label);
            services_->setAmpLabel(getIndex(), label.c_str());
        } else {
            services_->setAmpLabel(getIndex(), getName());
        }
        // The amplifier's own index stands unless getStoredInt writes another.
        int32_t envelope = getIndex();
        getStoredInt(store, "env_index", &envelope);
        services_->setAmpEnvelopeIndex(getIndex(), envelope);
    }
    float curve = 0.0f;
    getStoredFloat(store, "volume_curve", &curve);
    volumeCurve = limitedCurve(curve);
    // Cleared again so that the volume curve just read cannot pass for the spike curve.
    curve = 0.0f;
    getStoredFloat(store, "spike_curve", &curve);
    spikeCurve = limitedCurve(curve);
    markAllPans();
    if (services_)
        services_->notify(Notify::AmpExternalChanged);
}

void CAmpModule::saveState(Core::CDataStore* store)
{
    if (!store)
        return;
    store->set_folder("amp/AMP%i/Parameters", getIndex());
    // Writes the normalised values as one array, next to the entries saveModuleParameters makes
    // from the same values.
    putStoredFloats(store, "quick_load", params_, kNumParams);
    saveModuleParameters(store, params_, descriptorTable(), kNumParams, getIndex(), 0, -1);
    store->set_folder("amp/AMP%i/settings", getIndex());
    const char* label = services_ ? services_->getAmpLabel(getIndex()) : getName();
    if (!label)
        label = "";
    // The stored length includes the terminating zero, so an empty label takes one byte.
    store->set_data("custom_label", label, static_cast<uint32_t>(std::strlen(label) + 1));
    // Without services the own index is written, the same fallback loadState starts from.
    putStoredInt(store, "env_index", services_ ? services_->getAmpEnvelopeIndex(getIndex()) : getIndex());
    putStoredFloat(store, "volume_curve", volumeCurve);
    putStoredFloat(store, "spike_curve", spikeCurve);
}

void CAmpModule::copyFrom(CBasicModule* other)
{
    auto* source = dynamic_cast<CAmpModule*>(other);
    // Another kind of module, null or this module itself leaves everything as it is.
    if (!source || source == this)
        return;
    std::memcpy(params_, source->params_, sizeof(float) * kNumParams);
    spikeLength_ = source->spikeLength_;
    auto* mine = dynamic_cast<CAmpModule*>(getLinkedModule());
    // Linked amplifiers are copied in pairs down both chains, ending where either side has no
    // further one.
    if (mine && source->getLinkedModule())
        mine->copyFrom(source->getLinkedModule());
}

void CAmpModule::registerAtModMatrix(CModHandler* handler)
{
    if (!handler)
        return;
    const int32_t i = getIndex();
    char group[32];
    // The group name counts from 1: index 0 registers as "AMP 1".
    std::snprintf(group, sizeof group, "AMP %i", i + 1);
    const param_descriptor_t* table = descriptorTable();
    registerAutomatableParamTargets(handler, group, table, kNumParams, [&](int32_t k) {
        // Passes pointers into this module: the rows of modValues_ and modOffsets_ that
        // modulatedNormal reads, and the refs_ entry for onTargetChanged. The module must
        // therefore stay at its address while the targets are in use.
        return ParamModTargetSpec{this, i + 1, nullptr, modValues_[k], modOffsets_[k], &refs_[k], table[k].auxCode,
                                  onTargetChanged, true, 6, i, k};
    });
}
