/*
 * Splits stereo audio into three bands, limits each one and sums them again. Parameter changes
 * reach applyParameter, which offers them to the mute and solo switches, then to the split ranges,
 * and otherwise sets a band's limiter core. process() glides the split frequencies towards the
 * targets in ranges_ and hands the block to processSlice in pieces that fit bandBuffers_, where it
 * is filtered, faded by the mute gains, limited and added up. Loading a chunk sets the targets and
 * then calls reset(), so the filters start on the loaded splits instead of gliding there.
 */
#include "source/fx/effects/CFXMBLimiter.h"

#include <algorithm>
#include <cmath>

#include "CORE/VectorOps.h"
#include "libFX/IIRSectionRun.h"
#include "source/engine/dsp/GainRamp.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

namespace {

// Unit codes: 0 ms, 1 share of the range, 4 dB, 5 Hz, 8 switch. The threshold keys are
// spelled as stored ("Treshold").
const Ostra::EffectParameterRow kRows[CFXMBLimiter::kNumParameters] = {
    {"FreqB0B1", "Split Freq. B1-B2", "FreqB1B2", 40.0f, 7500.0f, 2000.0f, 2000.0f, true, 0.0f, 5, 0},
    {"FreqB1B2", "Split Freq. B2-B3", "FreqB2B3", 8000.0f, 18000.0f, 10000.0f, 10000.0f, true, 0.0f, 5, 1},
    {"B0_PreGain", "PreGain Band1", "PreGain B1", -24.0f, 24.0f, 0.0f, 0.0f, true, 0.0f, 4, 2},
    {"B1_PreGain", "PreGain Band2", "PreGain B2", -24.0f, 24.0f, 0.0f, 0.0f, true, 0.0f, 4, 3},
    {"B2_PreGain", "PreGain Band3", "PreGain B3", -24.0f, 24.0f, 0.0f, 0.0f, true, 0.0f, 4, 4},
    {"B0_Release", "Release Band1", "Release B1", 0.5f, 1000.0f, 100.0f, 100.0f, true, 10.0f, 0, 5},
    {"B1_Release", "Release Band2", "Release B2", 0.5f, 1000.0f, 100.0f, 100.0f, true, 10.0f, 0, 6},
    {"B2_Release", "Release Band3", "Release B3", 0.5f, 1000.0f, 100.0f, 100.0f, true, 10.0f, 0, 7},
    {"B0_PostGain", "PostGain Band1", "PostGain B1", -24.0f, 24.0f, 0.0f, 0.0f, true, 0.0f, 4, 8},
    {"B1_PostGain", "PostGain Band2", "PostGain B2", -24.0f, 24.0f, 0.0f, 0.0f, true, 0.0f, 4, 9},
    {"B2_PostGain", "PostGain Band3", "PostGain B3", -24.0f, 24.0f, 0.0f, 0.0f, true, 0.0f, 4, 10},
    {"B0_Treshold", "Threshold Band1", "Threshold B1", -24.0f, 0.0f, 0.0f, 0.0f, true, 0.0f, 4, 11},
    {"B1_Treshold", "Threshold Band2", "Threshold B2", -24.0f, 0.0f, 0.0f, 0.0f, true, 0.0f, 4, 12},
    {"B2_Treshold", "Threshold Band3", "Threshold B3", -24.0f, 0.0f, 0.0f, 0.0f, true, 0.0f, 4, 13},
    {"DistMix", "Mix", "Mix", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1, 14},
    {"MuteB0", "Mute Band 1", "Mute Band 1", 0.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 8, 15},
    {"MuteB1", "Mute Band 2", "Mute Band 2", 0.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 8, 16},
    {"MuteB2", "Mute Band 3", "Mute Band 3", 0.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 8, 17},
    {"SoloB0", "Solo Band 1", "Solo Band 1", 0.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 8, 18},
    {"SoloB1", "Solo Band 2", "Solo Band 2", 0.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 8, 19},
    {"SoloB2", "Solo Band 3", "Solo Band 3", 0.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 8, 20},
};

constexpr int kFirstStage = CMultibandSplitter::kFirstStage;
constexpr int kBandStage = CMultibandSplitter::kBandStage;
// Share of the remaining distance a split frequency glides per block.
constexpr double kGlide = 0.01;

// Twenty decibels are a factor of ten in amplitude: 0 dB gives 1, -6 dB about 0.501 and -24 dB
// about 0.063.
inline float decibelsToGain(float decibels) { return float(std::pow(10.0, double(decibels) * 0.05)); }

// Each call advances the cascade's history, so a cascade is stepped once per sample. The tiny
// offset keeps the recursion from decaying into slow denormal numbers when the input is silent.
inline float step(CIIRCascade& cascade, float x) { return float(libFX::runDirectForm1(cascade, double(x) + 1e-19)); }

// One crossover on one sample: the double low-pass is the low part, the all-pass minus it the
// high part.
inline float crossover(CCrossoverBank& bank, float x, float& high)
{
    // As high is formed by subtraction, low + high gives back the all-pass output, whatever the
    // low-passes remove.
    const float low = step(bank.getCascade(CCrossoverBank::kLowpassAgain), step(bank.getCascade(CCrossoverBank::kLowpass), x));
    high = step(bank.getCascade(CCrossoverBank::kAllpass), x) - low;
    return low;
}

}  // namespace

CFXMBLimiter::CFXMBLimiter()
{
    for (Band& band : bands_) {
        band.core.sampleRate = kCoreRate;
        band.core.reset();
    }
    MultibandControls::setUpThreeBands(splitter_, double(sampleRate_));
    switches_.firstMute = kMute1;
    switches_.firstSolo = kSolo1;
    // The split properties picked from this array must be in ranges_ before the preset load below,
    // which works on ranges_.
    Ostra::ParameterProperty* properties[kNumParameters] = {};
    EffectSkeleton::registerRows(propertyManager_, kRows, kNumParameters, this, properties);
    ranges_.lower = properties[kLowerSplit];
    ranges_.upper = properties[kUpperSplit];
    CFXMBLimiter::loadInitialPreset();
    ready_ = true;
}

CFXMBLimiter::~CFXMBLimiter() = default;

void CFXMBLimiter::setSampleRate(float rate)
{
    // Zero, negative, infinite and NaN rates are ignored, and the splitter keeps the rate it had.
    if (rate > 0.0f && std::isfinite(rate))
        splitter_.setSampleRate(double(rate));
}

int32_t CFXMBLimiter::getLatency() { return int32_t(bands_[0].core.getDelayLength()); }

void CFXMBLimiter::reset()
{
    resetTail();
    splitter_.reset();
    lowerCurrent_ = ranges_.lowerTarget;
    MultibandControls::tune(splitter_, lowerCurrent_, kBandStage);
    upperCurrent_ = ranges_.upperTarget;
    MultibandControls::tune(splitter_, upperCurrent_, kFirstStage);
    for (Band& band : bands_) {
        // The next call ramps from 1, so a band that is muted fades out over that call.
        band.gain = 1.0f;
        band.core.reset();
    }
}

const float* CFXMBLimiter::getBand(int32_t band) const
{
    return band >= 0 && band < kNumBands ? &bands_[band].core.gainReduction : nullptr;
}

void CFXMBLimiter::loadInitialPreset()
{
    MultibandControls::loadWithWideSplits(ranges_, loadingState_, [this] { CInsertFX::loadInitialPreset(); });
}

void CFXMBLimiter::setChunk(const void* data, int32_t size)
{
    MultibandControls::loadWithWideSplits(ranges_, loadingState_, [&] { CInsertFX::setChunk(data, size); });
    reset();
}

void CFXMBLimiter::applyParameter(int32_t id, Ostra::ParameterProperty* property)
{
    // Switch and split ids have to be consumed by the two take calls. The arithmetic below assumes
    // an id from kPreGain1 to kMix; an id of 0 or 1 would give a negative band index.
    if (switches_.take(propertyManager_, property, busy_ || loadingState_, ready_))
        return;
    const float value = modulatedValue(property, modulation_[id]);
    if (ranges_.take(id, value))
        return;
    switch (id) {
    case kMix:
        for (Band& band : bands_)
            band.core.setParameter(CLimiterCore::kMix, value);
        break;
    // The remaining ids lie in groups of three, one per band, so the distance from the group's
    // first id is the band: id 9 sets the output gain of band 9 - 8 = 1.
    default:
        if (id < kRelease1)
            bands_[id - kPreGain1].core.setParameter(CLimiterCore::kInputGain, decibelsToGain(value));
        else if (id < kPostGain1)
            bands_[id - kRelease1].core.setParameter(CLimiterCore::kRelease, value);
        else if (id < kThreshold1)
            bands_[id - kPostGain1].core.setParameter(CLimiterCore::kOutputGain, decibelsToGain(value));
        else
            bands_[id - kThreshold1].core.setParameter(CLimiterCore::kThreshold, decibelsToGain(value));
        break;
    }
}

// Each split moves by 1 % of the distance left: from 2000 Hz towards 3000 Hz the first block
// reaches 2010 Hz, the second 2019.9 Hz. The step is taken per call, so longer blocks make the
// glide last longer.
void CFXMBLimiter::process(float** inputs, float** outputs, FXTransport* /*transport*/, int32_t frames)
{
    if (passedThrough(inputs, outputs, frames))
        return;
    // Once per block, the lower split first; it tunes the second split, the upper one the first.
    lowerCurrent_ = float(double(lowerCurrent_) + 1e-19 + (double(ranges_.lowerTarget) - double(lowerCurrent_)) * kGlide);
    MultibandControls::retuneWhileFar(splitter_, lowerCurrent_, ranges_.lowerTarget, kBandStage);
    upperCurrent_ = float(double(upperCurrent_) + 1e-19 + (double(ranges_.upperTarget) - double(upperCurrent_)) * kGlide);
    MultibandControls::retuneWhileFar(splitter_, upperCurrent_, ranges_.upperTarget, kFirstStage);

    for (int32_t band = 0; band < kNumBands; ++band)
        rampStart_[band] = bands_[band].gain;
    // A call of 600 frames runs as slices of 256, 256 and 88.
    for (int32_t offset = 0; offset < frames; offset += kBandFrames)
        processSlice(inputs, outputs, offset, std::min(frames - offset, kBandFrames), frames);
    for (int32_t band = 0; band < kNumBands; ++band)
        bands_[band].gain = switches_.gain[band];
    trackTail(outputs, frames);
}

// Handles a part of a call that is total frames long; frames must not exceed kBandFrames. The
// buffers hold left and right of band 0, then of band 1, then of band 2.
void CFXMBLimiter::processSlice(float** inputs, float** outputs, int32_t offset, int32_t frames, int32_t total)
{
    CSplitterStage& upper = splitter_.getStage();
    CSplitterStage& lower = splitter_.getBandStage(0);
    CIIRCascadeEx& compensation = splitter_.getCompensationB();
    float* low[2] = {bandBuffers_[0], bandBuffers_[1]};
    float* mid[2] = {bandBuffers_[2], bandBuffers_[3]};
    float* high[2] = {bandBuffers_[4], bandBuffers_[5]};
    for (int32_t i = 0; i < frames; ++i) {
        float lowPart[2];
        float highPart[2];
        lowPart[0] = crossover(upper.left, inputs[0][offset + i], highPart[0]);
        // With rightFromLeft set, the right input is not read and the right filters are not
        // stepped.
        if (upper.rightFromLeft) {
            lowPart[1] = lowPart[0];
            highPart[1] = highPart[0];
        } else {
            lowPart[1] = crossover(upper.right, inputs[1][offset + i], highPart[1]);
        }
        low[0][i] = crossover(lower.left, lowPart[0], mid[0][i]);
        if (lower.rightFromLeft) {
            low[1][i] = low[0][i];
            mid[1][i] = mid[0][i];
        } else {
            low[1][i] = crossover(lower.right, lowPart[1], mid[1][i]);
        }
        // The high part does not pass the lower crossover and takes the compensation section
        // instead. The channels share its coefficients but not its history, which would mix left
        // into right.
        high[0][i] = float(libFX::runDirectForm1(compensation, double(highPart[0]) + 1e-19, compensation.x1,
                                                 compensation.x2, compensation.y1, compensation.y2));
        high[1][i] = float(libFX::runDirectForm1(compensation, double(highPart[1]) + 1e-19, compensation.x1R,
                                                 compensation.x2R, compensation.y1R, compensation.y2R));
    }
    for (int32_t band = 0; band < kNumBands; ++band) {
        // The mute fades over the whole call, whatever its slices.
        const float start = rampStart_[band];
        // Muting a band in a call of 512 frames gives start 1 and distance -1; the slice at offset
        // 256 then ramps from 0.5 to 0, so the slices join without a step.
        const float distance = switches_.gain[band] - start;
        const float from = start + distance * float(offset) / float(total);
        const float to = start + distance * float(offset + frames) / float(total);
        float* pair[2] = {bandBuffers_[2 * band], bandBuffers_[2 * band + 1]};
        // The gain comes before the core, so audio already in the look-ahead still plays out after
        // a mute.
        ApplyGainRampStereo(pair[0], pair[1], from, to, frames);
        bands_[band].core.process(pair, frames);
    }
    // The slice's inputs have all been read by now, so inputs and outputs may share buffers.
    for (int32_t channel = 0; channel < 2; ++channel) {
        float* out = outputs[channel] + offset;
        const float* b0 = bandBuffers_[channel];
        const float* b1 = bandBuffers_[2 + channel];
        const float* b2 = bandBuffers_[4 + channel];
        for (int32_t i = 0; i < frames; ++i)
            out[i] = b0[i] + b1[i] + b2[i];
    }
}
