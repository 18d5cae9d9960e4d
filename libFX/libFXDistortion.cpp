/*
 * Distorts two channels sample by sample with one of three shape functions. setParameter turns
 * control values into coefficients kept in shaper and picks the function pointer; process calls
 * through it, then hands the output to the silence tracking. The shapes share the low cut and
 * smoothing memories, so a newly chosen one carries on from the filter state the last one left.
 * Drive gain follows from amount and the clip limits from asymmetry, so each must be recomputed
 * when its source changes.
 */
#include "libFX/libFXDistortion.h"

#include <array>
#include <cmath>

namespace libFX {

namespace {

constexpr float kCurveEnd = 0.27999991f;
constexpr float kDriveRange = 125.892586f;  // 10^(42/20)
constexpr float kBaseLimit = 0.063095726f;  // -24 dB
constexpr float kLimitSpan = 0.93690425f;
constexpr float kMakeupSpan = 2.981072f;
constexpr double kOnePoleDivisor = 22050.0;
constexpr float kCoefficientGuard = 1e-12f;

// lo when lo >= v, else the smaller of hi and v; a NaN ends at hi.
inline float limit(float v, float lo, float hi)
{
    if (lo >= v)
        return lo;
    return v < hi ? v : hi;
}

inline float curve(const float* table, float h)
{
    const float position = limit(32000.0f * h, -32000.0f, 32000.0f);
    const int i = static_cast<int>(position);
    return i >= 0 ? table[i] : -table[-i];
}

// Steps 1 and 3 of every shape: the low cut in, the output smoothing out.
inline float lowCut(DistortionShaperState& state, int channel, float x)
{
    // The state is a running lowpass of x, and what it leaves over is returned. While the
    // coefficient is 0 and the state 0, x passes unchanged.
    state.splitState[channel] += (x - state.splitState[channel]) * state.splitCoefficient;
    return x - state.splitState[channel];
}

inline float smooth(DistortionShaperState& state, int channel, float y)
{
    state.toneState[channel] += (y - state.toneState[channel]) * state.toneCoefficient;
    return state.toneState[channel];
}

}  // namespace

const float* libFXDistortion::distortionCurveTable()
{
    // A function-local static is built once, also when two first constructions race.
    static const std::array<float, kTableSize> table = [] {
        std::array<float, kTableSize> values{};
        for (int i = 0; i < kTableSize - 1; ++i) {
            const float x = static_cast<float>(i) / 32001.0f;
            values[i] = 0.28f * x * (160.0f + x) / (1.0f + 159.0f * x + x * x);
        }
        // The loop stops one short; this last entry, read at full scale, is set just under the
        // curve's 0.28 at x = 1.
        values[kTableSize - 1] = kCurveEnd;
        return values;
    }();
    return table.data();
}

libFXDistortion::libFXDistortion()
{
    m_TailLength = kTailLength;
    // Builds the shared table now, so the first block does not have to.
    distortionCurveTable();
}

void libFXDistortion::process(float** input, float** output, int32_t frames, double /*value*/)
{
    if (passThroughWhenBypassed(input, output, frames))
        return;
    shapeFunction(input, output, shaper, frames);
    trackSilence(output, frames);
}

// The one-pole coefficients use the fixed divisor 22,050, so the rate changes nothing else.
void libFXDistortion::setSampleRate(float rate) { CFXBase::setSampleRate(rate); }

void libFXDistortion::setParameter(int32_t id, float value)
{
    switch (id) {
    case kAmount:
        shaper.amount = value;
        // Value 0 gives gain 1, 0.5 about 32.5 and 1 about 126.9.
        shaper.driveGain = 1.0f + kDriveRange * value * value;
        updateLimits();
        break;
    case kOutputGain:
        shaper.outputGain = static_cast<float>(std::pow(10.0, double(value) / 20.0));
        break;
    case kMix:
        shaper.mix = value;
        break;
    case kLowCut:
        // 220.5 gives about 0.01; the guard keeps the coefficient above zero at value 0.
        shaper.splitCoefficient = static_cast<float>(double(value) / kOnePoleDivisor) + kCoefficientGuard;
        break;
    case kShape: {
        // The 0.02 absorbs rounding, so 0.99 still counts as 1. Anything but 1 or 2 selects table
        // saturation.
        const double n = std::trunc(double(value) + 0.02);
        shapeFunction = n == 1.0 ? &shapeAsymmetricClip : n == 2.0 ? &shapeDriveClip : &shapeTableSaturate;
        break;
    }
    case kAsymmetry:
        shaper.asymmetry = value;
        shaper.driveGain = 1.0f + kDriveRange * shaper.amount * shaper.amount;
        updateLimits();
        break;
    case kSmoothing:
        shaper.toneCoefficient = static_cast<float>(double(value) / kOnePoleDivisor) + kCoefficientGuard;
        break;
    default:
        break;
    }
}

// At asymmetry 0 both limits sit at 0.063 and makeup is about 3.98, a peak near 0.25. At 1 the
// upper limit is about 1, the lower 0 and makeup 1, so only positive samples pass.
void libFXDistortion::updateLimits()
{
    const float s = std::fabs(shaper.asymmetry);
    if (shaper.asymmetry >= 0.0f) {
        shaper.upperLimit = kBaseLimit + kLimitSpan * s;
        shaper.lowerLimit = -kBaseLimit * (1.0f - s);
    } else {
        shaper.upperLimit = kBaseLimit * (1.0f - s);
        shaper.lowerLimit = -(kBaseLimit + kLimitSpan * s);
    }
    shaper.makeupGain = 1.0f + kMakeupSpan * (1.0f - s);
}

// The filter memories run on: only the tail count starts again.
int32_t libFXDistortion::reset() { return resetTail(); }

void libFXDistortion::shapeTableSaturate(float** input, float** output, DistortionShaperState& state, int32_t frames)
{
    const float* table = distortionCurveTable();
    // Share of the plain input mixed back: 1 at amount 0, 0.5 at 0.05, none from 0.1 up.
    const float e = 1.0f - limit(static_cast<float>(double(state.amount) / 0.1), 0.0f, 1.0f);
    const float s = std::fabs(state.asymmetry);
    const float q = 0.25f * s;
    for (int32_t i = 0; i < frames; ++i) {
        for (int channel = 0; channel < 2; ++channel) {
            const float x = input[channel][i];
            const float h = lowCut(state, channel, x);
            const float sh = h + (curve(table, h) - h) * state.amount;
            float t;
            // t is the rectified signal, weighted by s below. Positive asymmetry adds s * x to the
            // upper half and raises the lower half by up to 0.25, stopping at 0. At asymmetry 0, s
            // removes t altogether.
            if (state.asymmetry > 0.0f)
                t = x >= 0.0f ? s * x + sh : limit(sh + q, -1.0f, 0.0f);
            else
                t = x <= 0.0f ? s * x + sh : limit(sh - q, 0.0f, 1.0f);
            float u = sh + (x - sh) * e;
            u = u + (t - u) * s;
            const float z = smooth(state, channel, u * state.outputGain);
            output[channel][i] = x + (z - x) * state.mix;
        }
    }
}

void libFXDistortion::shapeAsymmetricClip(float** input, float** output, DistortionShaperState& state, int32_t frames)
{
    // The ceiling falls as the gain rises: at amount 1, f is 0.125 and gain 2.5, so without
    // asymmetry clipping starts at 0.05.
    const float f = static_cast<float>(1.0 - 0.875 * double(state.amount));
    const float gain = (1.0f + 19.0f * state.amount) * f;
    const float s = std::fabs(state.asymmetry);
    const bool positive = state.asymmetry > 0.0f;
    for (int32_t i = 0; i < frames; ++i) {
        for (int channel = 0; channel < 2; ++channel) {
            const float x = input[channel][i];
            const float h = lowCut(state, channel, x);
            float low;
            float high;
            if (positive) {
                low = h >= 0.0f ? -f : -f * (1.0f - s);
                high = h >= 0.0f ? f * (1.0f + 3.0f * s) : f;
            } else {
                low = h <= 0.0f ? -f * (1.0f + 3.0f * s) : -f;
                high = h <= 0.0f ? f : f * (1.0f - s);
            }
            const float z = smooth(state, channel, limit(gain * h, low, high) * state.outputGain);
            output[channel][i] = x + (z - x) * state.mix;
        }
    }
}

void libFXDistortion::shapeDriveClip(float** input, float** output, DistortionShaperState& state, int32_t frames)
{
    // Amount 0.05 with mix 0.3 gives wet 0.15; at amount 0 the output equals the input.
    const float wet = limit(static_cast<float>(double(state.amount) / 0.1), -1.0f, 1.0f) * state.mix;
    for (int32_t i = 0; i < frames; ++i) {
        for (int channel = 0; channel < 2; ++channel) {
            const float x = input[channel][i];
            const float h = lowCut(state, channel, x);
            const float y = limit(h * state.driveGain, state.lowerLimit, state.upperLimit) * state.makeupGain;
            // The gain comes after the smoothing here, whereas the other shapes smooth the already
            // scaled signal, so toneState is on a different scale.
            const float z = smooth(state, channel, y) * state.outputGain;
            output[channel][i] = x + (z - x) * wet;
        }
    }
}

}  // namespace libFX
