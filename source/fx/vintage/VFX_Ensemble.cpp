/*
 * Computes an ensemble effect by writing the input into one delay line per voice and channel and
 * summing reads at moving distances. Parameter changes pass through derive, which stores rates,
 * delay times, weights and gains in units that do not depend on the sample rate. controlTick turns
 * these into LFO ramps, delay lengths and mix gains, and process uses the results until the next
 * tick. Most changes are therefore heard from the next tick on, while the wet gain acts at once.
 * init has to run before process, since it sets the tick length and the phase scale.
 */
#include "source/fx/vintage/VFX_Ensemble.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "source/fx/vintage/VintageDSPCommon.h"

namespace {

constexpr double kPhaseUnits = 4294967296.0;  // 2^32 per cycle
// Start phases as fractions of a cycle. 2^32 / 3 is 1431655765.33, cut to a whole unit.
constexpr uint32_t kThird = 1431655765u;
constexpr uint32_t kHalf = 2147483648u;
constexpr uint32_t kThreeQuarters = 3221225472u;

// A quarter of the parabolic sine: t(1 - |t|), -0.25..0.25.
inline float parabola(uint32_t phase)
{
    // Maps the phase to -1..1. Phase 0 gives 0, a quarter cycle -0.25, half a cycle 0 and three
    // quarters 0.25, so moving by half a cycle flips the sign.
    const float t = float(2.0 * double(phase) / kPhaseUnits - 1.0);
    return t * (1.0f - std::fabs(t));
}

// Linear interpolation `delay` samples behind the write index. Whole and fractional parts
// are kept apart so the fraction stays exact wherever the index is in the line.
template <int32_t Length>
inline float readBehind(const float* line, int32_t write, float delay)
{
    // Only rates far above the engine's could ask for more than the line holds.
    delay = std::clamp(delay, 0.0f, float(Length - 2));
    // A delay of 2.25 takes 0.75 of the sample two slots back and 0.25 of the one three slots
    // back.
    const int32_t whole = int32_t(delay);
    const float part = delay - float(whole);  // weight of the older sample
    int32_t newer = write - whole;
    // One wrap is enough because the clamp keeps whole below Length.
    if (newer < 0)
        newer += Length;
    const int32_t older = newer == 0 ? Length - 1 : newer - 1;
    return line[newer] + (line[older] - line[newer]) * part;
}

const char* const kArpNames[VFX_EnsembleArp::kNumParameters] = {
    "Depth 1", "Depth 2", "Depth 3", "LFO Slow", "LFO Fast", "Amount 1", "Amount 2", "Amount 3", "Stereo Wdth", "Mix", "",
};

const char* const k330Names[VFX_Ensemble330::kNumParameters] = {
    "Depth 1", "Depth 2", "LFO Slow", "LFO Fast", "Amount Slow", "Amount Fast", "Stereo Wdth", "Mix", "",
};

}  // namespace

template <int32_t Voices>
VFX_EnsembleBase<Voices>::VFX_EnsembleBase(const Layout& layout, float outputScale, const uint32_t (&slowStart)[Voices],
                                           const uint32_t (&fastStart)[Voices])
    : VintageTableFX(layout.effectName, layout.names, layout.count), layout_(layout), outputScale_(outputScale)
{
    // Kept as copies so that init can return the LFOs to the same starting positions at any time.
    for (int32_t k = 0; k < Voices; ++k) {
        slowStart_[k] = slowStart[k];
        fastStart_[k] = fastStart[k];
    }
}

// Clears the audio and LFO state but leaves the derived parameter values alone; they are in
// milliseconds, hertz and phase units and stay right at a new rate.
template <int32_t Voices>
void VFX_EnsembleBase<Voices>::init(float rate)
{
    sampleRate = rate;
    invSampleRate = 1.0f / rate;
    std::memset(lines_, 0, sizeof(lines_));
    write_ = 0;
    for (int32_t k = 0; k < Voices; ++k) {
        for (int32_t c = 0; c < 2; ++c) {
            lfo_[k][c] = 0.0f;
            lfoIncrement_[k][c] = 0.0f;
        }
        halfDelay_[k] = 0.0f;
        slowPhase_[k] = slowStart_[k];
        fastPhase_[k] = fastStart_[k];
    }
    // 44 samples at 44,100 Hz. The lower bound of 1 avoids a division by zero at rates under 1000
    // Hz.
    samplesPerTick_ = std::max(1, int32_t(std::floor(rate * 0.001f)));
    invSamplesPerTick_ = 1.0f / float(samplesPerTick_);
    phaseUnitsPerHz_ = kPhaseUnits / double(rate);
    // Makes the first processed sample run controlTick, before any ramp or mix gain is used.
    counter_ = 0;
}

template <int32_t Voices>
void VFX_EnsembleBase<Voices>::derive(int32_t index, float value)
{
    const Layout& at = layout_;
    if (index < Voices) {
        // 0.004 to 50 ms; a value of 0.04 gives about 2.004 ms.
        delayMs_[index] = 49.996f * value + 0.004f;
    } else if (index == at.slowRate) {
        slowRate_ = 5.0f * value;
    } else if (index == at.fastRate) {
        fastRate_ = 10.0f * value;
    } else if (index >= at.firstAmount && index <= at.lastAmount) {
        // The weights depend on several amounts together, so they are recomputed from params,
        // which must already hold the new value.
        deriveWeights();
    } else if (index == at.spread) {
        // Value 1 gives no phase offset and value 0 gives 180 degrees. As process swings the right
        // channel with the opposite sign, 180 degrees cancels that inversion and both channels
        // move alike, while 0 degrees makes them move in opposition.
        const double degrees = double((1.0f - value) * 180.0f);
        spreadUnits_ = uint32_t(uint64_t(degrees * (kPhaseUnits / 360.0)));
    } else if (index == at.mix) {
        mix_ = value;
    } else if (index == at.wetGain) {
        wetGain_ = vintage::wetLevelGain(value);
    }
}

template <int32_t Voices>
void VFX_EnsembleBase<Voices>::controlTick()
{
    for (int32_t k = 0; k < Voices; ++k) {
        // The factor 4 brings the parabola to -1..1. With amounts in 0..1 the weights sum to at
        // most 1, so the target stays within -1..1 and the delay in process never drops below one
        // sample.
        const float targetL = 4.0f * (slowWeight_[k] * parabola(slowPhase_[k]) + fastWeight_[k] * parabola(fastPhase_[k]));
        const float targetR = 4.0f * (slowWeight_[k] * parabola(slowPhase_[k] + spreadUnits_) +
                                      fastWeight_[k] * parabola(fastPhase_[k] + spreadUnits_));
        // Measured from where the ramp really stands, so rounding does not build up and a changed
        // weight causes no jump.
        lfoIncrement_[k][0] = (targetL - lfo_[k][0]) * invSamplesPerTick_;
        lfoIncrement_[k][1] = (targetR - lfo_[k][1]) * invSamplesPerTick_;
        // Half the delay time in samples: 2 ms at 44,100 Hz gives 44.1, which process swings
        // between 1 and 89.2 samples.
        halfDelay_[k] = delayMs_[k] * sampleRate * 0.0005f;
    }
    // Phases wrap modulo 2^32.
    const uint64_t n = uint64_t(samplesPerTick_);
    // Rounded down per sample, then multiplied by the tick length. At 0.8 Hz and 44,100 Hz that is
    // 77913 units a sample and 3428172 a tick.
    const uint32_t slowStep = uint32_t(uint64_t(std::floor(double(slowRate_) * phaseUnitsPerHz_)) * n);
    const uint32_t fastStep = uint32_t(uint64_t(std::floor(double(fastRate_) * phaseUnitsPerHz_)) * n);
    for (int32_t k = 0; k < Voices; ++k) {
        slowPhase_[k] += slowStep;
        fastPhase_[k] += fastStep;
    }
    const float x = mix_;
    // Dry is 1 at x = 0 and 0 at x = 1, wet the reverse; halfway both are 0.75, above a plain
    // linear fade.
    dry_ = (1.0f - x) * (2.0f - std::fabs(1.0f - x));
    wet_ = x * (2.0f - std::fabs(x));
    counter_ = samplesPerTick_;
}

template <int32_t Voices>
void VFX_EnsembleBase<Voices>::process(float** pair, int32_t frames)
{
    float* left = pair[0];
    float* right = pair[1];
    for (int32_t s = 0; s < frames; ++s) {
        // The counter lives across calls, so ticks keep their spacing whatever the block size.
        if (counter_ <= 0)
            controlTick();
        --counter_;
        const float inL = left[s];
        const float inR = right[s];
        const int32_t write = write_;
        float sumL = 0.0f;
        float sumR = 0.0f;
        for (int32_t k = 0; k < Voices; ++k) {
            const float h = halfDelay_[k];
            float* lineL = lines_[k][0];
            float* lineR = lines_[k][1];
            // The leading 1 keeps the read off the slot at write, which has not yet received the
            // current sample. The signs of the LFO differ between left and right.
            sumL += readBehind<kLineLength>(lineL, write, 1.0f + h * (1.0f - lfo_[k][0]));
            lineL[write] = inL;
            sumR += readBehind<kLineLength>(lineR, write, 1.0f + h * (1.0f + lfo_[k][1]));
            lineR[write] = inR;
            lfo_[k][0] += lfoIncrement_[k][0];
            lfo_[k][1] += lfoIncrement_[k][1];
        }
        write_ = write + 1 == kLineLength ? 0 : write + 1;
        // outputScale_ is one over the number of voices, so the sum becomes an average.
        const float wet = wet_ * wetGain_ * outputScale_;
        left[s] = dry_ * inL + wet * sumL;
        right[s] = dry_ * inR + wet * sumR;
    }
}

// The member definitions are in this source file, so a further voice count needs its own
// instantiation here.
template class VFX_EnsembleBase<3>;
template class VFX_EnsembleBase<2>;

// ---------------------------------------------------------------------------------------------

VFX_EnsembleArp::VFX_EnsembleArp()
    : VFX_EnsembleBase<3>(Layout{3, 4, 5, 7, 8, 9, 10, kNumParameters, "Ensemble Arp", kArpNames}, 1.0f / 3.0f,
                          {0u, kThird, 2u * kThird}, {0u, kHalf, kThreeQuarters})
{
    const float initial[kNumParameters] = {0.04f, 0.043f, 0.04f, 0.16f, 0.696f, 0.5f, 0.2f, 0.21f, 0.0f, 1.0f, 0.5f};
    for (int32_t i = 0; i < kNumParameters; ++i)
        defaults[i] = initial[i];
}

void VFX_EnsembleArp::deriveWeights()
{
    const float a1 = params[5];
    const float a2 = params[6];
    const float a3 = params[7];
    // Amounts 0.8 and 0.6 sum to 1.4 and become about 0.571 and 0.429; 0.5 and 0.2 stay as they
    // are. The third voice is scaled by its own sum, so its slow weight can differ from the
    // others'.
    const float s1 = std::max(1.0f, a1 + a2);
    const float s2 = std::max(1.0f, a1 + a3);
    for (int32_t k = 0; k < 2; ++k) {
        slowWeight_[k] = a1 / s1;
        fastWeight_[k] = a2 / s1;
    }
    slowWeight_[2] = a1 / s2;
    fastWeight_[2] = a3 / s2;
}

// ---------------------------------------------------------------------------------------------

VFX_Ensemble330::VFX_Ensemble330()
    : VFX_EnsembleBase<2>(Layout{2, 3, 4, 5, 6, 7, 8, kNumParameters, "Ensemble 330", k330Names}, 0.5f,
                          {0u, kHalf}, {0u, kHalf})
{
    const float initial[kNumParameters] = {0.04f, 0.043f, 0.16f, 0.696f, 0.5f, 0.2f, 0.0f, 1.0f, 0.5f};
    for (int32_t i = 0; i < kNumParameters; ++i)
        defaults[i] = initial[i];
}

void VFX_Ensemble330::deriveWeights()
{
    // Both voices get equal weights, but they start half a cycle apart on both LFOs and advance by
    // equal steps, so their swings are opposite.
    const float a1 = params[4];
    const float a2 = params[5];
    const float s = std::max(1.0f, a1 + a2);
    for (int32_t k = 0; k < 2; ++k) {
        slowWeight_[k] = a1 / s;
        fastWeight_[k] = a2 / s;
    }
}
