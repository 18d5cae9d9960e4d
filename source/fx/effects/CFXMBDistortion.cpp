/*
 * Splits each channel at the upper frequency first, then splits the low part again at the lower
 * one, and shapes, scales and sums the three bands. Parameter changes mostly write targets;
 * process moves the current splits, gains and mix towards them frame by frame and retunes the
 * crossovers on the way. Drive settings and band switches act without that glide. Presets and
 * saved states load with loadingState_ passed along, and reset then jumps every glide to its
 * target after a restored state.
 */
#include "source/fx/effects/CFXMBDistortion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CORE/VectorOps.h"
#include "libFX/IIRSectionRun.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

namespace {

// Unit codes: 1 share of the range, 4 dB, 5 Hz, 8 switch.
const Ostra::EffectParameterRow kRows[CFXMBDistortion::kNumParameters] = {
    {"FreqB0B1", "Split Freq. B1-B2", "FreqB1B2", 40.0f, 7500.0f, 2000.0f, 2000.0f, true, 0.0f, 5, 0},
    {"FreqB1B2", "Split Freq. B2-B3", "FreqB2B3", 8000.0f, 18000.0f, 10000.0f, 10000.0f, true, 0.0f, 5, 1},
    {"DistLevelB0", "Distortion Band 1", "Dist. B1", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 2},
    {"DistPostGainB0", "Gain Band 1", "Gain B1", -24.0f, 24.0f, 0.0f, 0.0f, true, 0.0f, 4, 3},
    {"DistLevelB1", "Distortion Band 2", "Dist. B2", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 4},
    {"DistPostGainB1", "Gain Band 2", "Gain B2", -24.0f, 24.0f, 0.0f, 0.0f, true, 0.0f, 4, 5},
    {"DistLevelB2", "Distortion Band 3", "Dist. B3", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 6},
    {"DistPostGainB2", "Gain Band 3", "Gain B3", -24.0f, 24.0f, 0.0f, 0.0f, true, 0.0f, 4, 7},
    {"DistMix", "Mix", "Mix", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1, 8},
    {"MuteB0", "Mute Band 1", "Mute Band 1", 0.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 8, 9},
    {"MuteB1", "Mute Band 2", "Mute Band 2", 0.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 8, 10},
    {"MuteB2", "Mute Band 3", "Mute Band 3", 0.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 8, 11},
    {"SoloB0", "Solo Band 1", "Solo Band 1", 0.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 8, 12},
    {"SoloB1", "Solo Band 2", "Solo Band 2", 0.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 8, 13},
    {"SoloB2", "Solo Band 3", "Solo Band 3", 0.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 8, 14},
};

constexpr int kFirstStage = CMultibandSplitter::kFirstStage;
constexpr int kBandStage = CMultibandSplitter::kBandStage;
// Share of the remaining distance covered per frame: after about 99 frames half of a change is
// left, whatever the sample rate.
constexpr double kGlide = 0.007;

inline void glide(float& current, float target)
{
    const double c = current;
    // The tiny offset keeps a glide towards 0 from sinking into denormal numbers; it settles near
    // 1.4e-17 instead.
    current = float(c + (double(target) - c) * kGlide + 1e-19);
}

// Low band of one crossover; high = all-pass minus low.
inline double crossover(CCrossoverBank& bank, double x, double& high)
{
    // Two low-pass cascades in series, each with its own history. Every call advances the filters,
    // so a bank must run exactly once per frame.
    const double low = libFX::runDirectForm1(bank.getCascade(CCrossoverBank::kLowpassAgain),
                                             libFX::runDirectForm1(bank.getCascade(CCrossoverBank::kLowpass), x));
    // Taking the high band as a difference makes low plus high equal the all-pass output, so the
    // split itself leaves the level flat.
    high = libFX::runDirectForm1(bank.getCascade(CCrossoverBank::kAllpass), x) - low;
    return low;
}

}  // namespace

CFXMBDistortion::CFXMBDistortion()
{
    MultibandControls::setUpThreeBands(splitter_, double(sampleRate_));
    // Mutes and solos are runs of three consecutive ids, 9 to 11 and 12 to 14, so the first id of
    // each run is enough.
    switches_.firstMute = kMute1;
    switches_.firstSolo = kSolo1;
    mixCurrent_ = 0.3f;
    Ostra::ParameterProperty* properties[kNumParameters] = {};
    EffectSkeleton::registerRows(propertyManager_, kRows, kNumParameters, this, properties);
    // The range logic needs both split properties before the preset load below uses it.
    ranges_.lower = properties[kLowerSplit];
    ranges_.upper = properties[kUpperSplit];
    CFXMBDistortion::loadInitialPreset();
    // Set only after registration and the preset load, so switches_.take can tell those calls from
    // later changes.
    ready_ = true;
    ranges_.constrain();
}

CFXMBDistortion::~CFXMBDistortion() = default;

void CFXMBDistortion::setSampleRate(float rate) { splitter_.setSampleRate(double(rate)); }

// Jumps to the targets instead of gliding. The crossovers are tuned here as well, because once
// current equals target no glide is left to bring them along.
void CFXMBDistortion::reset()
{
    resetTail();
    splitter_.reset();
    lowerCurrent_ = ranges_.lowerTarget;
    MultibandControls::tune(splitter_, lowerCurrent_, kBandStage);
    mixCurrent_ = mixTarget_;
    upperCurrent_ = ranges_.upperTarget;
    MultibandControls::tune(splitter_, upperCurrent_, kFirstStage);
    std::copy(gainTarget_, gainTarget_ + kNumBands, gainCurrent_);
}

void CFXMBDistortion::loadInitialPreset()
{
    MultibandControls::loadWithWideSplits(ranges_, loadingState_, [this] { CInsertFX::loadInitialPreset(); });
}

void CFXMBDistortion::setChunk(const void* data, int32_t size)
{
    MultibandControls::loadWithWideSplits(ranges_, loadingState_, [&] { CInsertFX::setChunk(data, size); });
    // The restored settings apply from the first frame, with no sweep from the old ones and no
    // filter history left over.
    reset();
}

float CFXMBDistortion::shape(const BandShaper& band, float x)
{
    const float magnitude = std::fabs(x);
    // Odd in x, and exactly 1 at x = 1 for any drive. With drive at 10 or more the denominator
    // never falls below 1. At drive 160, x = 0.5 gives 80.25 / 80.75, about 0.994.
    const float shaped = (band.drive + magnitude) * x / (x * x + (band.drive - 1.0f) * magnitude + 1.0f);
    // With blend 0 this is x itself, so an undistorted band is still clipped at +-1 by the clamp
    // below.
    const float y = band.dry * x + band.blend * band.makeUp * shaped;
    return std::clamp(y, -1.0f, 1.0f);
}

void CFXMBDistortion::applyParameter(int32_t id, Ostra::ParameterProperty* property)
{
    // Mute and solo changes end here; the remaining ids carry continuous values.
    if (switches_.take(propertyManager_, property, isBusy() || loadingState_, ready_))
        return;
    const float value = modulatedValue(property, modulation_[id]);
    if (ranges_.take(id, value))
        return;
    switch (id) {
    case kLevel1:
    case kLevel2:
    case kLevel3: {
        const float o = 1.0f - value;
        // Maps the level 0, 0.5, 1 to t = 0, 0.25, 1, so the distortion comes in slowly at first.
        const float t = 1.0f - 3.0f * o / (2.0f * o + 1.0f);
        // Level and gain ids alternate, so the distance from the first one is halved: kLevel3 is
        // 6, (6 - 2) / 2 = band 2.
        BandShaper& band = shapers_[(id - kLevel1) / 2];
        band.drive = 150.0f * t + 10.0f;
        band.blend = t;
        band.dry = 1.0f - t;
        // Lowers the shaped part as the drive rises: the factor is 1 at level 0, about 0.56 at 0.5
        // and 0.28 at 1.
        band.makeUp = 1.0f - (0.72f - 0.15f * o) * 6.5f * t / (1.0f + 5.5f * t);
        break;
    }
    case kGain1:
    case kGain2:
    case kGain3:
        // Decibels to a linear factor: -24 dB gives about 0.063, 0 dB gives 1.
        gainTarget_[(id - kGain1) / 2] = float(std::pow(10.0, 0.05 * double(value)));
        break;
    case kMix:
        mixTarget_ = value;
        break;
    default:
        break;
    }
}

void CFXMBDistortion::process(float** inputs, float** outputs, FXTransport* /*transport*/, int32_t frames)
{
    if (passedThrough(inputs, outputs, frames))
        return;
    CSplitterStage& upper = splitter_.getStage();
    CSplitterStage& lower = splitter_.getBandStage(0);
    CIIRCascadeEx& compensation = splitter_.getCompensationB();
    for (int32_t i = 0; i < frames; ++i) {
        // The glides advance once per frame, ahead of the channel loop, so both channels use the
        // same splits, gains and mix.
        glide(lowerCurrent_, ranges_.lowerTarget);
        MultibandControls::retuneWhileFar(splitter_, lowerCurrent_, ranges_.lowerTarget, kBandStage);
        glide(upperCurrent_, ranges_.upperTarget);
        MultibandControls::retuneWhileFar(splitter_, upperCurrent_, ranges_.upperTarget, kFirstStage);
        glide(mixCurrent_, mixTarget_);
        for (int32_t band = 0; band < kNumBands; ++band)
            glide(gainCurrent_[band], gainTarget_[band]);

        for (int channel = 0; channel < 2; ++channel) {
            // The offset keeps the recursive filters out of denormal numbers when the input is
            // silent.
            const double x = double(inputs[channel][i]) + 1e-19;
            double highPart = 0.0;
            const double lowPart = crossover(channel == 0 ? upper.left : upper.right, x, highPart);
            double mid = 0.0;
            const double low = crossover(channel == 0 ? lower.left : lower.right, lowPart, mid);
            // The high band skips the lower crossover, so it passes through the compensation
            // cascade to stay in phase with the other two. The channels share its coefficients but
            // keep separate histories.
            const double high =
                channel == 0 ? libFX::runDirectForm1(compensation, highPart, compensation.x1, compensation.x2,
                                                     compensation.y1, compensation.y2)
                             : libFX::runDirectForm1(compensation, highPart, compensation.x1R, compensation.x2R,
                                                     compensation.y1R, compensation.y2R);
            const float bands[kNumBands] = {float(low), float(mid), float(high)};
            // The dry side is the sum of the split bands, not the raw input, so it has the same
            // phase as the wet side and mixing causes no cancellation. Mutes, solos and band gains
            // do not touch it.
            const float dry = bands[0] + bands[1] + bands[2];
            float wet = 0.0f;
            // The switch gain comes before the shaper, which returns 0 for 0, so a band switched
            // to 0 adds nothing to the wet sum.
            for (int32_t band = 0; band < kNumBands; ++band)
                wet += shape(shapers_[band], bands[band] * switches_.gain[band]) * gainCurrent_[band];
            outputs[channel][i] = dry + (wet - dry) * mixCurrent_;
        }
    }
    // Needs the finished output; the counter it updates decides when isTailActive turns false.
    EffectSkeleton::countSilentFrames(tailCounter_, outputs, frames);
}
