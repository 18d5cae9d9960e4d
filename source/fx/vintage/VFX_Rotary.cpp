/*
 * Simulates a rotating horn and drum on a stereo pair, in place. derive and its helpers turn
 * stored settings into targets, which process smooths per sample. Every 16 samples controlTick
 * moves both rotors and sets new slopes for the four amplitude ramps and the two delay taps; the
 * samples in between only follow those slopes. The signal passes drive, coupling and tone stages,
 * then splits into a drum band and a horn band, and the horn band also feeds the delay line. init
 * must accept a rate before process does anything.
 */
#include "source/fx/vintage/VFX_Rotary.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Horn radiation around one turn, 16 steps, the first repeated for interpolation.
constexpr float kHornTable[VFX_Rotary::kHornSteps + 1] = {0.31f, 0.28f, 0.32f, 0.13f, 0.05f, 0.24f,
                                                          0.5f,  0.77f, 0.97f, 0.67f, 0.33f, 0.28f,
                                                          0.21f, 0.28f, 0.16f, 0.38f, 0.31f};
constexpr int32_t kRightMicOffset = 3;  // horn steps between the two microphones
constexpr double kHornSpeedStep = 22000.0;
constexpr double kDrumSpeedStep = 300.0;
constexpr double kHornParking = 2.2;
constexpr double kHornParkingAbove = 16.1;  // a horn past 2.3 drifts on round through 16
constexpr double kDrumParking = 0.33;
constexpr float kCouplingHz = 8.0f;
constexpr float kMinRate = 80.0f;  // below this the horn buffer would hold fewer than 4 samples

const char* const kNames[VFX_Rotary::kNumParameters] = {
    "Speed", "Speed Fast", "Speed Slow", "Acceleration", "Drive", "Lo/Hi Mix", "Crossover",
    "Reso (Horn)", "Boost", "Width", "Mod Freq Mod", "Mix", "Attenuator",
};

// Rises from 0 to 0.5 at half a turn and falls back to 0 at a full turn.
inline float triangle(float y) { return y <= 0.5f ? y : 1.0f - y; }

}  // namespace

VFX_Rotary::VFX_Rotary() : VintageTableFX("Rotary Speaker 2", kNames, kNumParameters)
{
    const float initial[kNumParameters] = {0.0f, 0.52f, 0.39f, 0.6f, 0.42f, 0.365f, 0.72f,
                                           0.335f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f};
    for (int32_t i = 0; i < kNumParameters; ++i)
        defaults[i] = initial[i];
}

void VFX_Rotary::init(float rate)
{
    // The negated comparison also catches NaN, which would pass a plain rate < kMinRate test. The
    // swap releases the memory, and the empty buffer is what makes process return early.
    if (!(rate >= kMinRate) || !std::isfinite(rate)) {
        std::vector<float>().swap(buffer_);
        length_ = 0;
        return;
    }
    sampleRate = rate;
    invSampleRate = 1.0f / rate;
    for (Tap& tap : taps_)
        tap = Tap{};
    for (Ramp& ramp : amplitudes_)
        ramp = Ramp{};
    driveState_ = toneA_ = toneB_ = toneC_ = 0.0f;
    couplingIn_ = couplingOut_ = 0.0f;
    couplingPole_ = 1.0f - 2.0f * float(M_PI) * kCouplingHz / rate;
    drumBand_ = drumLow_ = hornBand_ = hornLow_ = 0.0f;
    // The first sample counts this down to 0, so a control tick runs before any ramp or tap is
    // used.
    counter_ = 1;
    write_ = 0;
    baseDelay_ = 0.0004f * rate + 1.0f;
    toneK1_ = 20000.0f / rate;
    toneK2_ = 1200.0f / rate;
    const int32_t length = int32_t(std::floor(0.05f * rate));
    if (length != length_) {
        buffer_.assign(size_t(length) + 2, 0.0f);
        length_ = length;
    } else {
        std::fill(buffer_.begin(), buffer_.end(), 0.0f);
    }
    smoothing_ = vintage::smoothingFactor(rate);
    // The rate-dependent quantities follow the stored values.
    for (int32_t i = 0; i < kNumParameters; ++i)
        derive(i, params[i]);
    // Comes last because snapping needs the targets, mode and Doppler depth that the loop has just
    // derived.
    setParameter(-1, 0.0f);
}

void VFX_Rotary::snapSmoothed()
{
    for (vintage::Smoothed* s : {&hornShare_, &wet_, &outputGain_, &driveGain_, &driveMix_, &driveCoefficient_,
                                 &crossover_, &boost_, &width_})
        s->snap();
    dopplerInUse_ = dopplerDepth_ * dopplerScale();
    hornSpeed_ = hornTarget_;
    drumSpeed_ = drumTarget_;
    dryInUse_ = 1.0f - params[11];
    dryStep_ = 0.0f;
    if (mode_ == kStop) {
        hornPhase_ = 2.18;
        drumPhase_ = kDrumParking;
    }
    // Needs the snapped wet and horn share and the parked drum phase from above. The loop below
    // then takes all 16 ramp steps at once, so the drum starts at its proper level instead of
    // fading in.
    setDrumTargets(wet_.current * (1.0f - hornShare_.current));
    for (int32_t i : {kDrumLeft, kDrumRight}) {
        amplitudes_[i].current += amplitudes_[i].increment * float(kTickSamples);
        amplitudes_[i].increment = 0.0f;
    }
}

void VFX_Rotary::derive(int32_t index, float x)
{
    switch (index) {
    case 0:
    case 1:
    case 2:
        deriveSpeeds();
        break;
    case 3:
        // A higher setting gives a smaller step and so a slower glide. At 44100 Hz and x = 0.6 the
        // exponent is 2 and the horn step is 22000 / 44100^2, about 0.0000113 per tick; with
        // default speeds, slow to fast takes about 3080 ticks, or 1.1 s.
        stepFactor_ = std::pow(1.0 / double(sampleRate), 0.5 * double(x) + 1.7);
        break;
    case 4:
        driveGain_.target = 8.0f * x;
        driveCoefficient_.target = (5000.0f * x * x + 3160.0f) / sampleRate;
        driveMix_.target = (2.0f - x) * x;
        break;
    case 5:
    case 8:
    case 11:
        deriveMix();
        break;
    case 6:
        // The numerator runs from about 6003 at x = 0 to about 24004 at x = 1, a fourfold range on
        // an exponential scale.
        crossover_.target = std::exp(1.386f * x + 8.7f) / sampleRate;
        break;
    case 7:
        // Less damping means a stronger horn resonance: 0.6 at x = 0, 0.25 at x = 1.
        damping_ = 0.6f - 0.35f * x;
        break;
    case 9:
        // 0.5 at x = 0 folds both sides to their mean, and -0.15 at x = 1 pushes them apart; see
        // diff in process.
        width_.target = 0.5f - 0.65f * x;
        break;
    case 10:
        dopplerDepth_ = 0.00136f * sampleRate * x;
        break;
    case 12:
        outputGain_.target = std::pow(10.0f, (24.0f * x - 24.0f) / 20.0f);
        break;
    default:
        break;
    }
}

void VFX_Rotary::deriveSpeeds()
{
    // The selector splits at 2 / 4.9 and 3 / 4.9: below about 0.408 is slow, from about 0.612 is
    // fast, and stop lies between.
    const int32_t m = std::clamp(int32_t(std::floor(4.9f * params[0])), 0, 4);
    mode_ = m <= 1 ? kSlow : m == 2 ? kStop : kFast;
    if (mode_ == kSlow) {
        const double r = (1.5 * double(params[2]) + 0.25) / double(sampleRate);
        hornTarget_ = 217.6 * r;
        drumTarget_ = 22.72 * r;
    } else if (mode_ == kFast) {
        // Speeds are per 16-sample tick, the horn's in sixteenths of a turn. At a setting of 0.52,
        // r x rate is 1.03, so the horn makes 1669.12 x 1.03 / 256, about 6.7 turns per second at
        // any sample rate.
        const double r = (1.5 * double(params[1]) + 0.25) / double(sampleRate);
        hornTarget_ = 1669.12 * r;
        drumTarget_ = 92.32 * r;
    } else {
        hornTarget_ = 0.0;
        drumTarget_ = 0.0;
    }
}

void VFX_Rotary::deriveMix()
{
    const float p5 = params[5];
    const float p8 = params[8];
    const float p11 = params[11];
    // Reads the stored parameters instead of one passed value because the wet target depends on
    // two of them. The horn share stays within 0.05 to 0.95, so neither rotor falls fully silent.
    hornShare_.target = 0.9f * p5 + 0.05f;
    boost_.target = p8;
    wet_.target = (2.5f * p8 + 1.5f) * (2.0f - p11) * p11;
}

// Targets reached over one control period; the drum pans left and right a third of a turn apart.
void VFX_Rotary::setDrumTargets(float drumGain)
{
    const float q = float(drumPhase_);
    // At the parking phase 0.33, e is 0.66 and the triangles give 0.34 left and 0.33 right, so a
    // stopped drum sits almost in the centre.
    const float e = q <= 0.67f ? q + 0.33f : q - 0.67f;
    const float left = triangle(e) * drumGain * 0.7f + 0.05f;
    const float right = triangle(q) * drumGain * 0.7f + 0.05f;
    amplitudes_[kDrumLeft].increment = (left - amplitudes_[kDrumLeft].current) / float(kTickSamples);
    amplitudes_[kDrumRight].increment = (right - amplitudes_[kDrumRight].current) / float(kTickSamples);
}

void VFX_Rotary::controlTick(float hornGain, float drumGain)
{
    const float doppler = dopplerDepth_ * dopplerScale();
    // Closes a thousandth of the gap per tick, so a change of depth or speed mode does not make
    // the taps jump.
    dopplerInUse_ += 0.001f * (doppler - dopplerInUse_);

    // A fixed step per tick toward the target: at the target the speed dithers by one step.
    hornSpeed_ += (hornTarget_ <= hornSpeed_ ? -kHornSpeedStep : kHornSpeedStep) * stepFactor_;
    hornPhase_ += hornSpeed_;
    if (hornPhase_ >= double(kHornSteps))
        hornPhase_ -= double(kHornSteps);
    else if (hornPhase_ < 0.0)  // the dither about a stopped horn can step below 0
        hornPhase_ += double(kHornSteps);
    drumSpeed_ += (drumTarget_ <= drumSpeed_ ? -kDrumSpeedStep : kDrumSpeedStep) * stepFactor_;
    drumPhase_ += drumSpeed_;
    if (drumPhase_ > 1.0)
        drumPhase_ -= 1.0;
    else if (drumPhase_ < 0.0)
        drumPhase_ += 1.0;

    // A tiny negative phase plus 16 can round to exactly 16; the clamp then picks step 15 with
    // fraction 1, which reads the repeated last entry.
    const int32_t i = std::clamp(int32_t(hornPhase_), 0, kHornSteps - 1);
    const float fraction = float(hornPhase_ - double(i));
    const float v = kHornTable[i] + (kHornTable[i + 1] - kHornTable[i]) * fraction;
    const int32_t iR = (i + kRightMicOffset) % kHornSteps;
    const float vR = kHornTable[iR] + (kHornTable[iR + 1] - kHornTable[iR]) * fraction;
    const float invTick = 1.0f / float(kTickSamples);
    Ramp& hornL = amplitudes_[kHornLeft];
    Ramp& hornR = amplitudes_[kHornRight];
    hornL.increment = ((1.5f * v + 0.2f) * hornGain - hornL.current) * invTick;
    hornR.increment = ((1.5f * vR + 0.2f) * hornGain - hornR.current) * invTick;

    // A tap never moves forward: the delay grows only by slowing the tap.
    const float wanted[2] = {v * dopplerInUse_ + baseDelay_, 1.25f * baseDelay_ + vR * dopplerInUse_};
    for (int32_t t = 0; t < 2; ++t) {
        Tap& tap = taps_[t];
        int32_t behind = tap.index - write_;
        if (behind < 0)
            behind += length_;
        const float delay = float(behind) + tap.fraction;
        // Velocity -1 keeps pace with the write index and holds the delay steady. After init at
        // 44100 Hz the delay is 0 and at least 18.64 is wanted, so 18.64 / 16 - 1 is positive and
        // clamps to 0: the tap stands still while the delay grows by one per sample.
        tap.velocity = std::min(0.0f, (wanted[t] - delay) / float(kTickSamples) - 1.0f);
    }

    setDrumTargets(drumGain);
}

float VFX_Rotary::readTap(Tap& tap)
{
    const float* buffer = buffer_.data();
    const float y = buffer[tap.index] + (buffer[tap.index + 1] - buffer[tap.index]) * tap.fraction;
    tap.fraction += tap.velocity;
    if (tap.fraction < 0.0f) {
        // A fraction of -0.3 floors to -1, leaving fraction 0.7 one slot lower, so the fraction
        // stays non-negative for the interpolation.
        const float whole = std::floor(tap.fraction);
        tap.fraction -= whole;
        tap.index += int32_t(whole);
        while (tap.index < 0)
            tap.index += length_;
    }
    return y;
}

void VFX_Rotary::process(float** pair, int32_t frames)
{
    if (buffer_.empty() || frames <= 0)
        return;

    // Block start: the dry glide and, when stopped, the drift toward the parking positions.
    const float dryTarget = 1.0f - params[11];
    const float dryDistance = dryTarget - dryInUse_;
    if (std::fabs(dryDistance) < 0.001f) {
        dryInUse_ = dryTarget;
        dryStep_ = 0.0f;
    } else {
        // Neither choice can overshoot within a block: longer blocks land on the target at their
        // end, and 512 frames cover 51% of the distance.
        dryStep_ = (frames > 1000 ? 1.0f / float(frames) : 0.001f) * dryDistance;
    }
    if (mode_ == kStop) {
        const double f = std::min(0.1, double(frames) / double(sampleRate));
        // Above 2.3 the aim lies past 16, so the phase really crosses 16 and controlTick wraps it
        // to near 0, from where it drifts up to 2.2.
        hornPhase_ += f * ((hornPhase_ <= 2.3 ? kHornParking : kHornParkingAbove) - hornPhase_);
        drumPhase_ += f * (kDrumParking - drumPhase_);
    }

    float* left = pair[0];
    float* right = pair[1];
    const float c = smoothing_;
    const float k1 = toneK1_;
    const float k2 = toneK2_;
    float* buffer = buffer_.data();
    for (int32_t s = 0; s < frames; ++s) {
        const float h = hornShare_.next(c);
        const float wet = wet_.next(c);
        const float gain = outputGain_.next(c);
        const float driveGain = driveGain_.next(c);
        const float driveMix = driveMix_.next(c);
        const float driveCoefficient = driveCoefficient_.next(c);
        const float kc = crossover_.next(c);
        const float boost = boost_.next(c);
        const float width = width_.next(c);
        const float hornGain = h * 0.333f * wet;
        const float drumGain = wet * (1.0f - h);

        if (--counter_ <= 0) {
            controlTick(hornGain, drumGain);
            counter_ = kTickSamples;
        }

        const float inL = left[s];
        const float inR = right[s];
        const float m = 2.0f * (inL + inR);

        // Drive: a soft clipper through a low-pass, mixed back onto the input.
        const float d = std::clamp(driveGain * m, -2.0f, 2.0f);
        // The cubic's slope, 1 - d^2 / 4, reaches 0 exactly at the clamp limit of 2, so the curve
        // flattens smoothly at about 1.333 with no corner.
        const float shaped = d - 0.083333f * d * d * d;
        driveState_ += driveCoefficient * (shaped - m - boost * m - driveState_);
        const float driven = m + driveMix * (driveState_ - boost * m);
        // Uses the previous driven sample, so couplingIn_ may only be overwritten afterwards.
        couplingOut_ = driven - couplingIn_ + couplingPole_ * couplingOut_;
        couplingIn_ = driven;
        const float x1 = couplingOut_;

        toneA_ = toneA_ - k1 * (x1 + toneA_ + toneB_);
        toneB_ = toneB_ + k1 * toneA_;
        toneC_ = toneC_ + k2 * (toneB_ - toneC_);
        // The drum filter's own states are subtracted here, which closes its feedback loop and
        // leaves the horn filter mainly the upper part of the signal.
        const float p = toneB_ + toneC_ - drumLow_ - drumBand_;

        drumBand_ += 0.33f * kc * p;
        drumLow_ += 0.33f * kc * drumBand_;
        hornBand_ = hornBand_ - kc * (p + hornLow_ + damping_ * hornBand_);
        hornLow_ += kc * hornBand_;

        buffer[write_] = hornBand_;
        if (--write_ < 0) {
            write_ = length_ - 1;
            // Index 0 has just been written, so its copy past the end is refreshed for a tap that
            // interpolates from the last slot.
            buffer[length_] = buffer[0];
        }
        const float tapL = readTap(taps_[0]);
        const float tapR = readTap(taps_[1]);

        // Each side also takes the opposite tap at a level the rotation does not modulate. Adding
        // the undelayed horn band to a moving tap gives a sweeping comb effect.
        const float outR = 0.4f * hornGain * tapL + amplitudes_[kDrumRight].current * drumLow_ +
                           amplitudes_[kHornRight].current * (tapR + hornBand_);
        const float outL = 0.4f * hornGain * tapR + amplitudes_[kDrumLeft].current * drumLow_ +
                           amplitudes_[kHornLeft].current * (tapL + hornBand_);
        // With outL = 1, outR = 0 and width 0.5, diff is -0.5 and both sides become 0.5.
        const float diff = (outR - outL) * width;
        left[s] = inL * dryInUse_ + (outL + diff) * wet * gain;
        right[s] = inR * dryInUse_ + (outR - diff) * wet * gain;

        for (Ramp& ramp : amplitudes_)
            ramp.current += ramp.increment;
        dryInUse_ += dryStep_;
    }
}
