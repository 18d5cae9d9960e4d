/*
 * Splits each channel into three bands, saturates them separately and blends their sum with the
 * recombined dry signal. setParameter stores targets, drive curves and band switches;
 * processStereo glides the current values for each frame, redesigns the crossovers while they
 * move, then splits, shapes and mixes. Both channels share coefficients but keep their own filter
 * memories. reset jumps every glide to its target and redesigns both crossovers, so it belongs
 * after the parameters are set when no glide is wanted.
 */
#include "libFX/libFXMBDistortion.h"

#include <cmath>

#include "CORE/VectorOps.h"
#include "libFX/IIRSectionRun.h"

namespace libFX {

namespace {

constexpr int kSlope = 12;  // dB per octave: one first-order section per crossover half
constexpr int kFirstStage = CMultibandSplitter::kFirstStage;
constexpr int kBandStage = CMultibandSplitter::kBandStage;
// A crossover is redesigned while its squared distance to the target exceeds this.
constexpr double kRedesignDistance = 0.5;

// lo when lo >= v, else the smaller of hi and v.
inline float limit(float v, float lo, float hi)
{
    if (lo >= v)
        return lo;
    return v < hi ? v : hi;
}

// Low and high of one crossover; the differences are formed from the float cascade results.
inline float crossoverLow(CCrossoverBank& crossover, float x, float& high)
{
    CIIRCascade& first = crossover.getCascade(CCrossoverBank::kLowpass);
    CIIRCascade& second = crossover.getCascade(CCrossoverBank::kLowpassAgain);
    CIIRCascade& allpass = crossover.getCascade(CCrossoverBank::kAllpass);
    const float t = runCanonical(first, x, first.y1, first.y2);
    const float low = runCanonical(second, t, second.y1, second.y2);
    // Taking high as the allpass output minus low makes low + high equal that allpass output,
    // whatever the lowpass does. Each cascade has its own memory, so all three must run for every
    // sample.
    high = runCanonical(allpass, x, allpass.y1, allpass.y2) - low;
    return low;
}

}  // namespace

libFXMBDistortion::libFXMBDistortion()
{
    splitter.setSampleRate(m_SampleRate);
    splitter.setSlope(kSlope, kFirstStage, 0);
    splitter.setSlope(kSlope, kBandStage, 0);
    splitter.setSlope(kSlope, kBandStage, 1);
    splitter.reset();
    // The second band's own split is never used here.
    splitter.setStageFlag(false, kBandStage, 1);
}

// All audio goes through processStereo.
void libFXMBDistortion::process(float** /*input*/, float** /*output*/, int32_t /*frames*/, double /*value*/) {}

void libFXMBDistortion::setSampleRate(float rate)
{
    CFXBase::setSampleRate(rate);
    splitter.setSampleRate(double(rate));
}

float libFXMBDistortion::bandCurve(const MBDistortionBand& band, float x)
{
    const float magnitude = std::fabs(x);
    // The fraction is exactly 1 at |x| = 1, so full scale comes out as dryWeight + blend *
    // compensation. Small samples are raised by up to knee times, which is what bends the curve.
    const float bent = band.compensation * x * (band.knee + magnitude) /
                       (1.0f + (band.knee - 1.0f) * magnitude + x * x);
    return band.dryWeight * x + band.blend * bent;
}

void libFXMBDistortion::updateBandCurve(int band)
{
    // Drive 0 gives blend 0, a straight line. Drive 0.5 gives blend 0.25, knee 47.5 and
    // compensation about 0.56. Drive 1 gives blend 1, knee 160 and compensation 0.28, so louder
    // curves are scaled down more.
    const float k = 1.0f - bandDrive[band];
    MBDistortionBand& curve = bands[band];
    curve.blend = 1.0f - 3.0f * k / (2.0f * k + 1.0f);
    curve.dryWeight = 1.0f - curve.blend;
    curve.knee = 10.0f + 150.0f * curve.blend;
    const double shape = 0.72 - 0.15 * double(k);
    curve.compensation =
        static_cast<float>(1.0 - shape * double(6.5f * curve.blend / (1.0f + 5.5f * curve.blend)));
}

// Keeps solo and mute consistent: a soloed band is never muted, and while any band is soloed the
// others are muted. The count is taken before the flags change, and the branches below rely on
// that.
void libFXMBDistortion::updateBandSwitches(int band, bool solo, bool on)
{
    int soloed = 0;
    for (uint8_t flag : bandSolo)
        soloed += flag != 0;

    if (solo && on) {
        // The first solo mutes every other band; a further one just joins it.
        if (soloed == 0) {
            for (int j = 0; j < kNumBands; ++j) {
                bandSolo[j] = 0;
                bandMute[j] = 1;
            }
        }
        bandSolo[band] = 1;
        bandMute[band] = 0;
    } else if (solo) {
        // Ending the last solo clears all mutes too. With low and mid soloed, switching mid off
        // mutes mid and leaves low playing.
        if (soloed < 2) {
            for (int j = 0; j < kNumBands; ++j)
                bandSolo[j] = bandMute[j] = 0;
        } else {
            bandSolo[band] = 0;
            bandMute[band] = 1;
        }
    } else if (on) {
        bandMute[band] = 1;
        bandSolo[band] = 0;
    } else {
        bandMute[band] = 0;
        // A band unmuted while others are soloed has to join the solo group to be heard.
        bandSolo[band] = soloed > 0 ? 1 : 0;
    }

    // All three soloed sounds the same as none, so the flags return to the neutral state.
    if (bandSolo[0] && bandSolo[1] && bandSolo[2])
        bandSolo[0] = bandSolo[1] = bandSolo[2] = 0;
    // bandEnable starts at 0 and is written only here, so the wet sum stays silent until a first
    // solo or mute value arrives.
    for (int j = 0; j < kNumBands; ++j)
        bandEnable[j] = bandMute[j] == 0 ? 1.0f : 0.0f;
}

void libFXMBDistortion::setParameter(int32_t id, float value)
{
    if (id == kMix) {
        mixTarget = value;
    } else if (id == kLowSplit) {
        lowSplitTarget = value;
    } else if (id == kHighSplit) {
        highSplitTarget = value;
    } else if (id >= kSoloLow && id < kMuteLow) {
        // The offset from the group's first id is the band: id 4 is kSoloLow + 1, the mid band.
        updateBandSwitches(id - kSoloLow, true, value > 0.5f);
    } else if (id >= kMuteLow && id < kDriveLow) {
        updateBandSwitches(id - kMuteLow, false, value > 0.5f);
    } else if (id >= kDriveLow && id < kGainLow) {
        bandDrive[id - kDriveLow] = value;
        updateBandCurve(id - kDriveLow);
    } else if (id >= kGainLow && id < kNumParameters) {
        bandGainTarget[id - kGainLow] = static_cast<float>(std::pow(10.0, double(value) / 20.0));
    }
}

int32_t libFXMBDistortion::reset()
{
    splitter.reset();
    lowSplitCurrent = lowSplitTarget;
    mixCurrent = mixTarget;
    // The design must be made here: once current equals target, processStereo sees no distance and
    // would not redesign.
    designCrossover(lowSplitCurrent, kBandStage);
    highSplitCurrent = highSplitTarget;
    designCrossover(highSplitCurrent, kFirstStage);
    for (int j = 0; j < kNumBands; ++j)
        bandGainCurrent[j] = bandGainTarget[j];
    return 0;
}

// A crossover cannot be designed at 0 Hz or below (its sections would turn undefined and stay
// so): it keeps its last design until the frequency is positive again.
void libFXMBDistortion::designCrossover(float frequency, int stage)
{
    if (frequency > 0.0f && std::isfinite(frequency))
        splitter.setFrequency(double(frequency), stage, 0);
}

void libFXMBDistortion::glide(float& current, float target) const
{
    const double c = current;
    // The small constant stops a value gliding to zero from becoming denormal.
    current = static_cast<float>(c + 1e-19 + (double(target) - c) * kGlide);
}

// Splits one channel into its three bands and returns their sum, the recombined dry signal.
float libFXMBDistortion::splitChannel(int channel, float x, float* bandsOut)
{
    CSplitterStage& upper = splitter.getStage();
    CSplitterStage& lower = splitter.getBandStage(0);
    CIIRCascadeEx& compensation = splitter.getCompensationB();

    float high0;
    // The first crossover cuts at the high split, and its low half is then cut at the low split
    // into low and mid.
    const float low0 = crossoverLow(channel == 0 ? upper.left : upper.right, x, high0);
    float mid;
    const float low = crossoverLow(channel == 0 ? lower.left : lower.right, low0, mid);
    // The high band skips the lower crossover, so this cascade gives it the matching phase shift;
    // without it the three bands would not add up evenly. The channels share its coefficients,
    // hence the separate R memories.
    const float high = channel == 0 ? runCanonical(compensation, high0, compensation.y1, compensation.y2)
                                    : runCanonical(compensation, high0, compensation.y1R, compensation.y2R);
    bandsOut[kLow] = low;
    bandsOut[kMid] = mid;
    bandsOut[kHigh] = high;
    return low + mid + high;
}

void libFXMBDistortion::processStereo(float** input, float** output, int32_t frames, double /*value*/, float** dry)
{
    if (frames <= 0)
        return;
    if (m_Mode != 0) {
        // In this mode dry is left unwritten, and the glides and filters stand still.
        Core::vec_copy(input[0], output[0], frames);
        Core::vec_copy(input[1], output[1], frames);
        return;
    }
    const bool writeDry = dry != nullptr && dry[0] != nullptr && dry[1] != nullptr;
    for (int32_t i = 0; i < frames; ++i) {
        glide(lowSplitCurrent, lowSplitTarget);
        const double lowDistance = double(lowSplitCurrent) - double(lowSplitTarget);
        // Redesign stops about 0.71 from the target, which spares the work once the glide has
        // settled. A jump of 200 takes about 800 frames to get there.
        if (lowDistance * lowDistance > kRedesignDistance)
            designCrossover(lowSplitCurrent, kBandStage);
        glide(highSplitCurrent, highSplitTarget);
        const double highDistance = double(highSplitCurrent) - double(highSplitTarget);
        if (highDistance * highDistance > kRedesignDistance)
            designCrossover(highSplitCurrent, kFirstStage);
        glide(mixCurrent, mixTarget);
        for (int j = 0; j < kNumBands; ++j)
            glide(bandGainCurrent[j], bandGainTarget[j]);

        float split[2][kNumBands];
        float recombined[2];
        // Both channels are read before any output is written, which is what allows working in
        // place.
        for (int channel = 0; channel < 2; ++channel)
            recombined[channel] = splitChannel(channel, input[channel][i], split[channel]);
        if (writeDry) {
            dry[0][i] = recombined[0];
            dry[1][i] = recombined[1];
        }
        for (int channel = 0; channel < 2; ++channel) {
            float wet = 0.0f;
            for (int j = 0; j < kNumBands; ++j) {
                // The switch acts ahead of the curve, and a zero input gives zero, so a muted band
                // adds nothing.
                const float shaped = bandCurve(bands[j], split[channel][j] * bandEnable[j]);
                // The limit comes before the gain and applies per band, so three bands at gain 1
                // can still sum to 3.
                wet += limit(shaped, -1.0f, 1.0f) * bandGainCurrent[j];
            }
            // The blend uses the recombined signal, not the raw input, because the wet bands carry
            // the crossovers' phase shift and would partly cancel against the input.
            output[channel][i] = recombined[channel] + (wet - recombined[channel]) * mixCurrent;
        }
    }
}

}  // namespace libFX
