/*
 * Equalises each stereo frame, clips it and blends it with the dry signal, while the controls
 * glide towards their targets. setParameter stores targets only; process moves the current values.
 * At factor 1 all of this happens in one loop; above it the clipping runs on the converter's
 * upsampled channels and the blend follows at the input rate. Changes of rate or factor only raise
 * rebuildPending, and the next block that is not bypassed sets up the converter before using it.
 */
#include "libFX/libFXFuzzbox.h"

#include <algorithm>
#include <cmath>

#include "CORE/VectorOps.h"

namespace libFX {

namespace {

constexpr double kEqGlide = 0.02;
constexpr double kDriveGlide = 0.005;
constexpr double kMixGlide = 0.005;
constexpr double kLevelGlide = 0.001;
constexpr float kEq2Frequency = 2500.0f;

// One-pole glide in double precision, stored as float.
inline void glide(float& current, float target, double coefficient, double guard = 0.0)
{
    // The guard keeps a value gliding to zero out of the denormal range: with coefficient 0.001
    // and guard 1e-19 it settles near 1e-16.
    const double c = current;
    current = static_cast<float>(c + guard + (double(target) - c) * coefficient);
}

// The section's recursion with the 1e-19 guard on its output.
inline float runSection(CBiquadSection& section, CBiquadSection::ChannelState& s, float x)
{
    const float y = section.b0 * x + section.b1 * s.x1 + section.b2 * s.x2 - section.a1 * s.y1 -
                    section.a2 * s.y2 + 1e-19f;
    // The older samples must move first, or x2 and y2 would take the new values.
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}

}  // namespace

libFXFuzzbox::libFXFuzzbox()
{
    const float frequencies[2] = {0.0f, kEq2Frequency};
    for (int s = 0; s < 2; ++s) {
        eq[s].init();
        eq[s].setSampleRate(static_cast<int32_t>(m_SampleRate));
        eq[s].setup(CBiquadSection::kPeaking, frequencies[s], kEqQ, 0.0f, false);
    }
    // A factor change in the render then re-lays the converter in the block it has.
    converter.reserveForOutputRate(float(kMaxFactor) * m_SampleRate);
}

void libFXFuzzbox::setSampleRate(float rate)
{
    CFXBase::setSampleRate(rate);
    for (CBiquadSection& section : eq)
        section.setSampleRate(static_cast<int32_t>(rate));
    // 44100 gives 44 frames and 48000 gives 48, about a millisecond.
    eqInterval = static_cast<int32_t>(rate * 0.001f);
    converter.setInputRate(rate);
    converter.reserveForOutputRate(float(kMaxFactor) * rate);
    rebuildPending = true;
}

void libFXFuzzbox::setParameter(int32_t id, float value)
{
    switch (id) {
    case kMix:
        mixTarget = value;
        break;
    case kDrive:
        driveTarget = value;
        break;
    case kEq1Frequency:
    case kEq2Frequency:
        eqFrequencyTarget[id == kEq1Frequency ? 0 : 1] = value;
        break;
    case kEq1Gain:
    case kEq2Gain:
        eqGainTarget[id == kEq1Gain ? 0 : 1] = value;
        break;
    case kLevel:
        levelTarget = value;
        break;
    case kOversampling: {
        const double n = std::trunc(double(value) + 0.02);
        // The 0.02 absorbs rounding, so 7.99 becomes 8. Results above 15 give 16, and anything
        // below 1 or NaN gives 1.
        factor = n > 15.0 ? kMaxFactor : n >= 1.0 ? static_cast<int32_t>(n) : 1;
        rebuildPending = true;
        break;
    }
    default:
        break;
    }
}

int32_t libFXFuzzbox::reset()
{
    m_SilenceCounter = 0;
    for (CBiquadSection& section : eq)
        section.resetState();
    // Only the level jumps to its target; drive, mix and the equaliser settings go on gliding from
    // where they are.
    levelCurrent = levelTarget;
    converter.reset();
    return 0;
}

// The equaliser glides every eqInterval frames, then the frame passes both sections.
void libFXFuzzbox::equaliseFrame(float& left, float& right)
{
    // The old count is compared, so with eqInterval 44 the step comes on the 45th frame. Call this
    // once per frame, not per channel, or the glides run twice as fast.
    if (eqCounter++ >= eqInterval) {
        for (int s = 0; s < 2; ++s) {
            glide(eqFrequencyCurrent[s], eqFrequencyTarget[s], kEqGlide);
            glide(eqGainCurrent[s], eqGainTarget[s], kEqGlide);
            eq[s].setFrequency(eqFrequencyCurrent[s]);
            eq[s].setGain(eqGainCurrent[s]);
        }
        eqCounter = 0;
    }
    for (CBiquadSection& section : eq) {
        left = runSection(section, section.state[0], left);
        right = runSection(section, section.state[1], right);
    }
}

float libFXFuzzbox::clip(float e) const
{
    // With drive 9, e = 0.2 becomes 2 and is clipped to 1; level 1 and driveNormalised 0.8 then
    // give 0.6.
    const float driven = std::clamp(e * (1.0f + driveCurrent), -1.0f, 1.0f);
    return driven * levelCurrent * (1.0f - 0.5f * driveNormalised);
}

void libFXFuzzbox::process(float** input, float** output, int32_t frames, double /*value*/)
{
    if (passThroughWhenBypassed(input, output, frames))
        return;
    if (rebuildPending) {
        rebuildPending = false;
        converter.setOutputRate(float(factor) * m_SampleRate);
        converter.reset();
    }

    if (factor == 1) {
        for (int32_t i = 0; i < frames; ++i) {
            float e[2] = {input[0][i], input[1][i]};
            equaliseFrame(e[0], e[1]);
            glide(levelCurrent, levelTarget, kLevelGlide, 1e-19);
            glide(driveCurrent, driveTarget, kDriveGlide);
            glide(mixCurrent, mixTarget, kMixGlide);
            for (int channel = 0; channel < 2; ++channel) {
                const float x = input[channel][i];
                output[channel][i] = x + (clip(e[channel]) - x) * mixCurrent;
            }
        }
        return;
    }

    for (int32_t i = 0; i < frames; ++i) {
        output[0][i] = input[0][i];
        output[1][i] = input[1][i];
        equaliseFrame(output[0][i], output[1][i]);
    }
    // Channels 0 and 1 carry the dry input, 2 and 3 the equalised signal, for which output serves
    // as scratch space. readOutput writes back through the same pointers, so afterwards input
    // holds dry samples with the same delay as the wet ones.
    float* way[4] = {input[0], input[1], output[0], output[1]};
    const int32_t inner = converter.writeInput(way, frames);
    float** table = converter.getChannelTable();
    constexpr int32_t kBack = CSampleRateConverter::kOutputChannelOffset;
    Core::vec_copy(table[0], table[kBack], inner);
    Core::vec_copy(table[1], table[kBack + 1], inner);
    // The level takes factor steps per input frame, so each is made smaller: at factor 8 the
    // coefficient is 0.000125.
    const double levelGlide = kLevelGlide / double(factor);
    for (int32_t k = 0; k < inner; ++k) {
        glide(levelCurrent, levelTarget, levelGlide, 1e-19);
        glide(driveCurrent, driveTarget, kDriveGlide);
        table[kBack + 2][k] = clip(table[2][k]);
        table[kBack + 3][k] = clip(table[3][k]);
    }
    converter.readOutput(way);
    for (int32_t i = 0; i < frames; ++i) {
        // The mix glides here, once per input frame, because the blend happens after the return to
        // the input rate.
        glide(mixCurrent, mixTarget, kMixGlide);
        for (int channel = 0; channel < 2; ++channel) {
            const float dry = input[channel][i];
            output[channel][i] = dry + (output[channel][i] - dry) * mixCurrent;
        }
    }
}

}  // namespace libFX
