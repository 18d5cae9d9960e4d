/*
 * Mixes four delayed, slowly modulated copies of the input into a stereo pair, in place. derive
 * turns normalised settings into the delays, gains and filter coefficients that the audio loop
 * reads. process calls controlTick about once a millisecond to aim each voice's LFO and advance
 * its phase; between ticks the LFO moves by fixed increments. A voice reads its own line,
 * high-passes the result and writes input plus feedback back. init must run before process, since
 * it sets the rate-based factors.
 */
#include "source/fx/vintage/VFX_RolandChorus.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPhaseUnits = 4294967296.0;  // 2^32
constexpr float kOutputScale = 0.25f;

// Parabolic sine of a 32-bit phase, -1..1.
inline float parabolicSine(uint32_t phase)
{
    // Phase 0 maps to t = -1 and gives 0; a quarter turn, 2^30, gives t = -0.5 and 4 x -0.5 x 0.5
    // = -1, so the wave dips before it rises.
    const float t = float(2.0 * double(phase) / kPhaseUnits - 1.0);
    return 4.0f * t * (1.0f - std::fabs(t));
}

// Linear interpolation `delay` samples behind the write index of a circular line.
inline float readBehind(const float* line, int32_t write, float delay)
{
    float position = float(write) - delay;
    while (position < 0.0f)
        position += float(VFX_RolandChorus::kLineLength);
    int32_t i = int32_t(position);
    const float fraction = position - float(i);
    // Adding the length to a tiny negative position can round to exactly 9600.0, one slot past the
    // end, so the index wraps once more here.
    if (i >= VFX_RolandChorus::kLineLength)
        i -= VFX_RolandChorus::kLineLength;
    const int32_t j = i + 1 == VFX_RolandChorus::kLineLength ? 0 : i + 1;
    return line[i] + (line[j] - line[i]) * fraction;
}

const char* const kNames[VFX_RolandChorus::kNumParameters] = {
    "Delay 1",  "Delay 2",  "Delay 3",  "Delay 4",   "Rate",      "Amount 1",  "Amount 2",
    "Amount 3", "Amount 4", "On/Off 1", "On/Off 2",  "On/Off 3",  "On/Off 4",  "Wet Level",
    "Phase L/R", "Dry/Wet", "Pan",      "Stereo Width", "Feedback", "HP Filter",
};

}  // namespace

VFX_RolandChorus::VFX_RolandChorus() : VintageTableFX("Roland Chorus", kNames, kNumParameters)
{
    const float initial[kNumParameters] = {0.3f, 0.49f, 0.78f, 0.68f, 0.2f, 0.82f, 0.41f, 0.59f, 1.0f, 1.0f,
                                           1.0f, 1.0f,  1.0f,  0.5f,  0.5f, 0.5f,  0.5f,  1.0f,  0.5f, 0.0f};
    for (int32_t i = 0; i < kNumParameters; ++i)
        defaults[i] = initial[i];
}

void VFX_RolandChorus::init(float rate)
{
    sampleRate = rate;
    invSampleRate = 1.0f / rate;
    std::memset(lines_, 0, sizeof(lines_));
    for (int32_t k = 0; k < kVoices; ++k) {
        writeIndex_[k] = 0;
        phase_[k] = 0;
        halfDelay_[k] = 0.0f;
        for (int32_t c = 0; c < 2; ++c) {
            lfo_[k][c] = 0.0f;
            lfoIncrement_[k][c] = 0.0f;
            offset_[k][c] = 0.0f;
        }
    }
    highPassState_[0] = highPassState_[1] = 0.0f;
    counter_ = 0;
    // 44100 Hz gives 44 samples per tick. The lower limit of 1 keeps the reciprocal finite at
    // rates under 1000 Hz.
    samplesPerMs_ = std::max(1, int32_t(std::floor(rate * 0.001f)));
    invSamplesPerMs_ = 1.0f / float(samplesPerMs_);
    phaseUnitsPerHz_ = kPhaseUnits / double(rate);
    smoothing_ = vintage::smoothingFactor(rate);
    // The rate-dependent quantities follow the stored values.
    for (int32_t i = 0; i < kNumParameters; ++i)
        derive(i, params[i]);
    // Snapping copies targets into current values, so it has to follow the loop that sets those
    // targets.
    setParameter(-1, 0.0f);
}

void VFX_RolandChorus::snapSmoothed()
{
    dry_.snap();
    wet_.snap();
    width_.snap();
    balance_.snap();
}

void VFX_RolandChorus::derive(int32_t index, float x)
{
    switch (index) {
    case 0:
    case 1:
    case 2:
    case 3:
        delayMs_[index] = 50.0f * x;
        break;
    case 4:
        rate_ = 10.0f * x;
        break;
    case 5:
    case 6:
    case 7:
    case 8:
        amount_[index - 5] = 0.2f * x;
        break;
    case 9:
    case 10:
    case 11:
    case 12:
        on_[index - 9] = x >= 0.5f ? 1.0f : 0.0f;
        break;
    case 13:
        wetGain_ = vintage::wetLevelGain(x);
        // Two settings scale this target, so each case stores its own factor and rebuilds the
        // product; either can then change alone.
        wet_.target = wetTarget_ * wetGain_;
        break;
    case 14:
        // Half a turn at x = 0.5 negates the right LFO. As process negates the right offset too,
        // both channels then sweep together; at x = 0 they sweep in opposition.
        rightPhaseOffset_ = uint32_t(double(360.0f * x) * (kPhaseUnits / 360.0));
        break;
    case 15:
        // Both curves bow above a straight crossfade: at x = 0.5 dry and wet are each 0.5 x 1.5 =
        // 0.75.
        dry_.target = (1.0f - x) * (2.0f - std::fabs(1.0f - x));
        wetTarget_ = x * (2.0f - std::fabs(x));
        wet_.target = wetTarget_ * wetGain_;
        break;
    case 16:
        balance_.set(x);
        break;
    case 17:
        width_.set(x);
        break;
    case 18:
        feedback_ = 2.0f * x - 1.0f;
        break;
    case 19:
        highPass_.setCutoff(22000.0f * x, sampleRate);
        break;
    default:
        break;
    }
}

void VFX_RolandChorus::controlTick()
{
    const float n = float(samplesPerMs_);
    for (int32_t k = 0; k < kVoices; ++k) {
        const float targetL = amount_[k] * parabolicSine(phase_[k]);
        const float targetR = amount_[k] * parabolicSine(phase_[k] + rightPhaseOffset_);
        // Measuring from the LFO's present value, not from the last target, keeps rounding in the
        // per-sample additions from piling up over many ticks.
        lfoIncrement_[k][0] = (targetL - lfo_[k][0]) * invSamplesPerMs_;
        lfoIncrement_[k][1] = (targetR - lfo_[k][1]) * invSamplesPerMs_;
        // 15 ms at 48000 Hz gives 15 x 48000 x 0.0005 = 360 samples.
        halfDelay_[k] = delayMs_[k] * sampleRate * 0.0005f;
    }
    // Voice k runs at the rate divided by 2^k.
    const double increment = std::floor(double(rate_) * phaseUnitsPerHz_);
    const double step = increment * double(n);
    // The unsigned phase wraps by itself after a full turn, so no range check is needed.
    for (int32_t k = 0; k < kVoices; ++k)
        phase_[k] += uint32_t(uint64_t(step / double(1 << k)));
    counter_ = samplesPerMs_;
}

void VFX_RolandChorus::process(float** pair, int32_t frames)
{
    float* left = pair[0];
    float* right = pair[1];
    const float a2 = 2.0f * highPass_.a;
    const float b = highPass_.b;
    for (int32_t s = 0; s < frames; ++s) {
        if (counter_ <= 0)
            controlTick();
        --counter_;
        const float dry = dry_.next(smoothing_);
        const float wet = wet_.next(smoothing_);
        width_.advance(smoothing_);
        balance_.advance(smoothing_);

        const float inL = left[s];
        const float inR = right[s];
        float sumL = 0.0f;
        float sumR = 0.0f;
        for (int32_t k = 0; k < kVoices; ++k) {
            const float h = halfDelay_[k];
            const int32_t write = writeIndex_[k];
            float* lineL = lines_[k][0];
            float* lineR = lines_[k][1];

            // The added 1 keeps the read behind the slot about to be overwritten. With h = 360 and
            // an offset of 59 the delay is 1 + |59 - 360| = 302 samples.
            const float yL = readBehind(lineL, write, 1.0f + std::fabs(offset_[k][0] - h));
            // One filter state per channel runs through all four voices in turn, so the order of
            // the voices affects the result.
            const float lpL = a2 * yL + b * highPassState_[0];
            highPassState_[0] = lpL;
            const float hpL = yL - lpL;
            lineL[write] = inL + feedback_ * hpL;

            const float yR = readBehind(lineR, write, 1.0f + std::fabs(-offset_[k][1] - h));
            const float lpR = a2 * yR + b * highPassState_[1];
            highPassState_[1] = lpR;
            const float hpR = yR - lpR;
            lineR[write] = inR + feedback_ * hpR;

            lfo_[k][0] += lfoIncrement_[k][0];
            lfo_[k][1] += lfoIncrement_[k][1];
            offset_[k][0] = h * lfo_[k][0];
            offset_[k][1] = h * lfo_[k][1];
            writeIndex_[k] = write + 1 == kLineLength ? 0 : write + 1;

            // The switch mutes only the output: a voice that is off still fills its line and moves
            // its LFO, so it returns with current material.
            sumL += on_[k] * hpL;
            sumR += on_[k] * hpR;
        }
        float outL = dry * inL + kOutputScale * wet * sumL;
        float outR = dry * inR + kOutputScale * wet * sumR;
        width_.apply(outL, outR);
        balance_.apply(outL, outR);
        left[s] = outL;
        right[s] = outR;
    }
}
