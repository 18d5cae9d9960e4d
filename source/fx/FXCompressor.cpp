/*
 * Derives one gain from the louder of the two wet channels and applies it to both, after delaying
 * the audio so that the gain can react before a peak leaves. Setters mostly store targets; process
 * cuts its input into slices, and each slice glides or snaps the smoothed values, fills the
 * detector, runs the delays and then computes the gain per sample. Level, gain, peak ring and
 * delay memories carry over between slices. setBlockSize and setDelayLength free and reallocate
 * buffers, so neither may overlap a process call.
 */
#include "source/fx/FXCompressor.h"

#include <algorithm>
#include <cmath>

#include "platform/ipp/IppMemory.h"
#include "platform/ipp/IppVectorOps.h"

namespace {

constexpr float kSilence = 1e-12f;
// Share of the remaining distance covered per sample: from 0 towards 1 a value goes 0.005,
// 0.009975 and so on. It only creeps up on the target, so smoothingMoves finishes the glide.
constexpr double kGlide = 0.005;

inline float glide(float current, float target)
{
    return float(double(current) + (double(target) - double(current)) * kGlide);
}

inline void release(float*& vector)
{
    ipp::ippsFree(vector);
    vector = nullptr;
}

}  // namespace

float FXCompressor::coefficient(float sampleRate, float ms)
{
    const float samples = sampleRate * ms;
    // Zero, negative or NaN times follow at once instead of running away.
    if (!(samples > 0.0f))
        return 0.0f;
    // 5 ms at 44100 Hz are 220.5 samples, giving 0.01^(1/220.5), about 0.979, as the share of a
    // distance kept per sample.
    return float(std::pow(0.01, 1.0 / (double(samples) * 0.001)));
}

FXCompressor::FXCompressor()
{
    setDelayLength(m_DelayLength);
    setSampleRate(m_SampleRate);
    setBlockSize(m_BlockSize);
}

FXCompressor::~FXCompressor()
{
    freeAll();
}

void FXCompressor::freeAll()
{
    release(m_Ring);
    release(m_Detector);
    release(m_Scratch);
    release(m_WetDelayL);
    release(m_WetDelayR);
    release(m_DryDelayL);
    release(m_DryDelayR);
}

void FXCompressor::setSampleRate(float rate)
{
    m_SampleRate = rate;
    updateCoefficients();
    m_AdaptiveRise = 1.0f;
    m_AdaptiveFall = coefficient(m_SampleRate, 50.0f);
}

void FXCompressor::updateCoefficients()
{
    m_DetectorAttack = coefficient(m_SampleRate, m_AttackTime);
    m_DetectorRelease = coefficient(m_SampleRate, m_ReleaseTime);
    m_GainAttack = m_DetectorAttack;
    m_GainRelease = m_DetectorRelease;
}

void FXCompressor::setBlockSize(int32_t frames)
{
    // At least 1, because process advances by this size and a slice of 0 frames would loop
    // forever.
    m_BlockSize = std::max(frames, int32_t(1));
    release(m_Detector);
    release(m_Scratch);
    m_Detector = ipp::ippsMalloc_32f(m_BlockSize);
    m_Scratch = ipp::ippsMalloc_32f(m_BlockSize);
    resetState();
}

void FXCompressor::setDelayLength(int32_t samples)
{
    m_DelayLength = std::max(samples, int32_t(0));
    release(m_Ring);
    release(m_WetDelayL);
    release(m_WetDelayR);
    release(m_DryDelayL);
    release(m_DryDelayR);
    // Without look-ahead the peak hold still needs one entry: the current sample.
    m_RingLength = std::max(m_DelayLength, int32_t(1));
    m_RingPosition = 0;
    m_Ring = ipp::ippsMalloc_32f(m_RingLength);
    if (m_DelayLength > 0) {
        m_WetDelayL = ipp::ippsMalloc_32f(m_DelayLength);
        m_WetDelayR = ipp::ippsMalloc_32f(m_DelayLength);
        m_DryDelayL = ipp::ippsMalloc_32f(m_DelayLength);
        m_DryDelayR = ipp::ippsMalloc_32f(m_DelayLength);
    }
    resetState();
}

void FXCompressor::clearBuffers()
{
    resetState();
}

// Zeroing skips an absent buffer; the ring keeps its write position.
void FXCompressor::resetState()
{
    ipp::ippsZero_32f(m_Scratch, m_BlockSize);
    ipp::ippsZero_32f(m_WetDelayL, m_DelayLength);
    ipp::ippsZero_32f(m_WetDelayR, m_DelayLength);
    ipp::ippsZero_32f(m_DryDelayL, m_DelayLength);
    ipp::ippsZero_32f(m_DryDelayR, m_DelayLength);
    ipp::ippsZero_32f(m_Ring, m_RingLength);
    publishGain(1.0f);
    m_GainState = 1.0f;
    m_Level = 1.0f;
    m_HeldMaximum = 0.0f;
}

void FXCompressor::setParameter(int32_t kind, float value)
{
    switch (kind) {
    case kThreshold:
        m_ThresholdTarget = value;
        updateKnee();
        break;
    // Stored as the inverse ratio: 4 becomes 0.25, and 10 becomes 0.0001.
    case kRatio:
        // The top of the ratio range is a limiter.
        m_SlopeTarget = 1.0f / (value == 10.0f ? 10000.0f : value);
        updateKnee();
        break;
    case kAttack:
        m_AttackTime = value;
        updateCoefficients();
        break;
    case kRelease:
        m_ReleaseTime = value;
        updateCoefficients();
        break;
    case kOutputGain:
        m_OutputGainTarget = value;
        break;
    case kMix:
        m_MixTarget = value;
        break;
    case kBypass:
        m_Bypass = value >= 0.5f;
        // Bypassed slices return before publishing a gain, so the meter value goes back to 1 here.
        if (m_Bypass)
            publishGain(1.0f);
        break;
    default:
        break;
    }
}

float FXCompressor::computeMakeupGain(bool on)
{
    m_AutoMakeup = on;
    // Uses the smoothed threshold and slope, not their targets. This constant makes the gain curve
    // meet 1 exactly at the threshold: threshold 0.25 and slope 0.5 give 0.5, and 0.25^(0.5 - 1) *
    // 0.5 = 1.
    m_Knee = std::pow(m_Threshold, 1.0f - m_Slope);
    if (!on) {
        m_MakeupGain = 1.0f;
        return 1.0f;
    }
    // 0.5263158 is 1/1.9, so a knee of 1 gives 0.75, which the floor lifts to 1. A knee of 0.5
    // gives 2.9 / 1.9 * 0.75, about 1.14.
    const float makeup = (1.0f / m_Knee + 0.9f) * 0.5263158f * 0.75f;
    m_MakeupGain = std::max(1.0f, makeup);
    return makeup;
}

void FXCompressor::updateKnee()
{
    computeMakeupGain(m_AutoMakeup);
}

void FXCompressor::setMode(bool on)
{
    m_AdaptiveMode = on;
}

// A block moves while any smoothed value is off its target; a still block snaps them all.
bool FXCompressor::smoothingMoves()
{
    struct Glide {
        // A reference, so the snap below writes the member itself although the array is const.
        float& value;
        float target;
        float tolerance;
    };
    const Glide glides[] = {
        {m_OutputGain, m_OutputGainTarget, 0.001f},
        {m_Threshold, m_ThresholdTarget, 0.001f},
        {m_Slope, m_SlopeTarget, 0.0001f},
        {m_Mix, m_MixTarget, 0.001f},
    };
    for (const Glide& g : glides) {
        if (std::fabs(g.value - g.target) > g.tolerance)
            return true;
    }
    bool snapped = false;
    for (const Glide& g : glides) {
        snapped = snapped || g.value != g.target;
        g.value = g.target;
    }
    // The knee was last computed inside the tolerance; without this a low threshold would keep
    // the static curve off by the rest of the glide.
    if (snapped)
        updateKnee();
    return false;
}

void FXCompressor::process(float* wetL, float* wetR, float* dryL, float* dryR, int32_t n)
{
    if (!wetL || !wetR || n <= 0)
        return;
    if (!m_Ring || !m_Detector || !m_Scratch || (m_DelayLength > 0 && (!m_WetDelayL || !m_WetDelayR)))
        return;
    const bool withDry = dryL && dryR && (m_DelayLength == 0 || (m_DryDelayL && m_DryDelayR));
    for (int32_t done = 0; done < n;) {
        // The detector and scratch buffers hold one block: with a block size of 4096, 10000 frames
        // run as 4096, 4096 and 1808.
        const int32_t slice = std::min(n - done, m_BlockSize);
        processSlice(wetL + done, wetR + done, withDry ? dryL + done : nullptr, withDry ? dryR + done : nullptr, slice);
        done += slice;
    }
}

void FXCompressor::processSlice(float* wetL, float* wetR, float* dryL, float* dryR, int32_t n)
{
    // The delays keep running in bypass, so the latency does not change and their memories stay
    // current.
    if (m_Bypass) {
        delay(wetL, m_WetDelayL, n);
        delay(wetR, m_WetDelayR, n);
        if (dryL) {
            delay(dryL, m_DryDelayL, n);
            delay(dryR, m_DryDelayR, n);
        }
        return;
    }

    const bool moving = smoothingMoves();
    // Must run before the delays, which overwrite the wet pair in place with older samples; the
    // detector needs the undelayed input to look ahead.
    updateDetector(wetL, wetR, n);
    delay(wetL, m_WetDelayL, n);
    delay(wetR, m_WetDelayR, n);
    if (dryL) {
        delay(dryL, m_DryDelayL, n);
        delay(dryR, m_DryDelayR, n);
    }

    float level = m_Level;
    float gain = m_GainState;
    for (int32_t i = 0; i < n; ++i) {
        if (moving) {
            m_Slope = glide(m_Slope, m_SlopeTarget);
            m_Threshold = glide(m_Threshold, m_ThresholdTarget);
            m_OutputGain = glide(m_OutputGain, m_OutputGainTarget);
            m_Mix = glide(m_Mix, m_MixTarget);
            updateKnee();
        }

        const float x = m_Detector[i];
        level = x + (level - x) * (x > level ? m_DetectorAttack : m_DetectorRelease);

        // With threshold 0.25, slope 0.5 and so knee 0.5, a level of 1 gives a gain of 0.5. At or
        // below the threshold the gain heads for 1.
        const float target = level > m_Threshold ? std::pow(level, m_Slope - 1.0f) * m_Knee : 1.0f;
        // A falling gain uses the attack coefficient, a rising one the release.
        gain = target + (gain - target) * (gain > target ? m_GainAttack : m_GainRelease);

        if (m_AdaptiveMode && gain != 0.0f) {
            // Gain reduction as a share of 48 dB. The release target runs from 1.1 ms without
            // reduction through about 29.7 ms at 24 dB to 201.1 ms at 48 dB and beyond.
            const float d = std::clamp(std::log10(gain) * 20.0f / -48.0f, 0.0f, 1.0f);
            const float u = 1.0f - d;
            const float releaseTarget = float(double((1.0f - 6.0f * u / (5.0f * u + 1.0f)) * 200.0f) + 1.1);
            const float rate = releaseTarget > m_AdaptiveRelease ? m_AdaptiveRise : m_AdaptiveFall;
            m_AdaptiveRelease += (releaseTarget - m_AdaptiveRelease) * rate;
            // Replaces the coefficients derived from the kRelease time for as long as this mode
            // runs.
            m_DetectorRelease = m_GainRelease = coefficient(m_SampleRate, m_AdaptiveRelease);
        }

        const float factor = m_OutputGain * m_MakeupGain * gain;
        wetL[i] *= factor;
        wetR[i] *= factor;
        if (dryL) {
            wetL[i] = (wetL[i] - dryL[i]) * m_Mix + dryL[i];
            wetR[i] = (wetR[i] - dryR[i]) * m_Mix + dryR[i];
        }
    }
    m_Level = level;
    m_GainState = gain;
    publishGain(gain);
}

// Peak hold over the look-ahead: the ring is rescanned only when the held peak has aged out.
void FXCompressor::updateDetector(const float* wetL, const float* wetR, int32_t n)
{
    float peakL = 0.0f;
    float peakR = 0.0f;
    ipp::ippsMaxAbs_32f(wetL, n, &peakL);
    ipp::ippsMaxAbs_32f(wetR, n, &peakR);
    // The shortcut also needs a silent ring: an earlier peak may still be inside the look-ahead
    // and must be held.
    if (peakL < kSilence && peakR < kSilence) {
        float ringPeak = 0.0f;
        ipp::ippsMax_32f(m_Ring, m_RingLength, &ringPeak);
        if (ringPeak < kSilence) {
            ipp::ippsZero_32f(m_Detector, n);
            return;
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        const float x = std::max(std::fabs(wetL[i]), std::fabs(wetR[i]));
        m_Ring[m_RingPosition] = x;
        if (++m_RingPosition >= m_RingLength)
            m_RingPosition = 0;
        // A new peak restarts the count at the ring length, so the rescan comes just when that
        // peak's slot has been overwritten. With a ring of 1 every sample rescans.
        if (--m_HoldCounter <= 0) {
            ipp::ippsMax_32f(m_Ring, m_RingLength, &m_HeldMaximum);
            m_HoldCounter = m_RingLength;
        }
        // Written before the comparison, so unless a rescan has just run, a new peak shows from
        // the next sample on.
        m_Detector[i] = m_HeldMaximum;
        if (x > m_HeldMaximum) {
            m_HeldMaximum = x;
            m_HoldCounter = m_RingLength;
        }
    }
}

// Output sample i is input sample i - m, continuous across blocks of any length up to the block
// size: block copies and one overlapping move, no per-sample ring.
void FXCompressor::delay(float* signal, float* memory, int32_t n)
{
    const int32_t m = m_DelayLength;
    if (m <= 0)
        return;
    // With m = 2, signal a b c d e and memory y z become y z a b c and d e. The tail is saved
    // first and the move precedes the memory copy, or samples would be overwritten unread.
    if (n >= m) {
        ipp::ippsCopy_32f(signal + n - m, m_Scratch, m);
        ipp::ippsMove_32f(signal, signal + m, n - m);
        ipp::ippsCopy_32f(memory, signal, m);
        ipp::ippsCopy_32f(m_Scratch, memory, m);
    } else {
        // With m = 3, signal a b and memory x y z become x y and z a b; the scratch copy keeps the
        // input while the signal is overwritten.
        ipp::ippsCopy_32f(signal, m_Scratch, n);
        ipp::ippsCopy_32f(memory, signal, n);
        ipp::ippsMove_32f(memory + n, memory, m - n);
        ipp::ippsCopy_32f(m_Scratch, memory + m - n, n);
    }
}
