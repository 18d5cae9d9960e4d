/*
 * Limits a stereo pair in place, frame by frame: raw samples enter a delay line and, in the same
 * step, the detector, so the gain is already falling when a peak leaves the line. The detector's
 * envelope, scaled by input gain and threshold, becomes a gain demand, and the delayed samples are
 * divided by it while it exceeds 1. Filter rings, delay line, envelope and demand carry over
 * between blocks until a reset, which a new look-ahead also triggers.
 */
#include "source/fx/CLimiterCore.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kLn2 = 0.69314718055994530942;
// Half-life of a held peak once its hold has run out.
constexpr double kPeakHalfLifeSeconds = 0.015;
// Applied per frame and not scaled by the sample rate: half of a gap closes in about 138 frames.
constexpr double kGlide = 0.005;

// One glide step: the difference in single precision, the sum in double.
inline void glide(float* pair)
{
    const float difference = pair[1] - pair[0];
    // With a target of 0 the tiny addend settles the value near 2e-17, well above the subnormal
    // floats.
    pair[0] = float(double(pair[0]) + 1e-19 + double(difference) * kGlide);
}

inline float clampUnit(float x) { return x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : x); }

}  // namespace

// A band-limited Hilbert transformer: about unit gain from 2 to 8 kHz at 44.1 kHz, -90 degrees
// against a 23.5-frame delay.
const float CLimiterCore::kHalfCoefficients[kNumTaps / 2] = {
    -3.32746022e-05f, -8.59792926e-05f, -0.000140843593f, -0.000599909574f, -0.00147139526f, -0.00151323364f,
    -0.000784999051f, -0.00251798588f,  -0.00717450306f,  -0.00806781277f,  -0.00295873615f, -0.00417540642f,
    -0.0189501494f,   -0.0276375134f,   -0.0129320649f,   -0.0031226119f,   -0.0350879021f,  -0.0748659372f,
    -0.0532738641f,   -0.00317482743f,  -0.0562897846f,   -0.230791092f,    -0.326012164f,   -0.158560991f,
};

float CLimiterCore::coefficient(int32_t k)
{
    if (k < 0 || k >= kNumTaps)
        return 0.0f;
    // k = 24 mirrors to index 23, so the two middle taps are -0.158560991 and +0.158560991.
    return k < kNumTaps / 2 ? kHalfCoefficients[k] : -kHalfCoefficients[kNumTaps - 1 - k];
}

namespace {

struct CoefficientTable {
    float c[CLimiterCore::kNumTaps];
    CoefficientTable()
    {
        for (int32_t k = 0; k < CLimiterCore::kNumTaps; ++k)
            c[k] = CLimiterCore::coefficient(k);
    }
};

// Filled once on the first call; later calls only read it.
const CoefficientTable& taps()
{
    static const CoefficientTable table;
    return table;
}

// One ring of the quadrature filter at position p: the slot read now was written 48 frames
// ago as c0 x, and every later frame added its share to it.
inline float runRing(float* ring, const float* c, int32_t p, int32_t n, float x)
{
    // Must be read before the overwrite below, which starts this slot's next round.
    const float u = ring[p];
    const float w = c[0] * x;
    ring[p] = w;
    for (int32_t k = 1; k < n; ++k) {
        // p and k are both below n, so one subtraction is enough to wrap.
        int32_t at = p + k;
        if (at >= n)
            at -= n;
        ring[at] += c[k] * x;
    }
    return u + w;
}

}  // namespace

CLimiterCore::CLimiterCore()
{
    updateCoefficients();
    reset();
}

void CLimiterCore::updateCoefficients()
{
    // Per-frame factor with the release time as half-life: 100 ms at 44,100 Hz halves the distance
    // in 4410 frames.
    releaseCoefficient_ =
        releaseMs_ == 0.0f ? 1.0f : float(std::exp(-kLn2 / (double(releaseMs_) * 0.001 * double(sampleRate))));
    peakDecay_ = float(std::exp(-kLn2 / (double(sampleRate) * kPeakHalfLifeSeconds)));
}

void CLimiterCore::setParameter(uint32_t kind, float value)
{
    switch (kind) {
    case kThreshold: threshold_ = value; break;
    case kRelease: releaseMs_ = value; break;
    // Gains and mix only get a new target here and glide to it in process, while threshold and
    // make-up act in full from the next block.
    case kInputGain: inputGain_[1] = value; break;
    case kOutputGain: outputGain_[1] = value; break;
    case kMix: mix_[1] = value; break;
    case kMakeUp: makeUp_ = value > 0.5f; break;
    default: break;
    }
    updateCoefficients();
}

void CLimiterCore::setLookahead(int32_t frames)
{
    lookahead = frames;
    const uint32_t asked = uint32_t(frames);
    // The unsigned comparison also sends a negative count to the 440-frame limit, so the delay
    // never exceeds the line's storage.
    delayLength_ = frames == 0 ? 0 : int64_t(asked < uint32_t(kMaxDelay) ? asked : uint32_t(kMaxDelay));
    rampLength_ = frames;
    reset();
}

void CLimiterCore::reset()
{
    std::memset(line_, 0, sizeof line_);
    writeCount_ = 0;
    currentFrame_ = 0;
    publishGainReduction(1.0f);
    holdCounter_ = 0;
    envelope_ = 0.0f;
    heldPeak_ = 0.0f;
    rampStep_ = 0.0f;
    gainDemand_ = 0.0f;
    std::memset(rings_, 0, sizeof rings_);
    ringIndex_ = 0;
    // Snapping to the targets keeps the first block after a reset from fading in from old gains.
    inputGain_[0] = inputGain_[1];
    outputGain_[0] = outputGain_[1];
    mix_[0] = mix_[1];
}

void CLimiterCore::quadrature(float left, float right, float* yLeft, float* yRight)
{
    const float* c = taps().c;
    *yLeft = runRing(rings_[0], c, ringIndex_, kNumTaps, left);
    *yRight = runRing(rings_[1], c, ringIndex_, kNumTaps, right);
    ringIndex_ = ringIndex_ + 1 == kNumTaps ? 0 : ringIndex_ + 1;
}

float CLimiterCore::holdAndRamp(float peak)
{
    float candidate;
    float ramp;
    if (peak >= heldPeak_) {
        heldPeak_ = peak;
        holdCounter_ = rampLength_;
        // Spreads the rise over half the ramp length: from 0 to a peak of 1 with 110 frames, each
        // step is 1/55 and the top is reached after 55 frames.
        rampStep_ = (peak - envelope_) / (float(rampLength_) * 0.5f);
        candidate = peak;
        ramp = envelope_ + rampStep_;
    } else if (holdCounter_ <= 0) {
        // The counter stays at 0 once run out, where it would otherwise count down for ever.
        heldPeak_ *= peakDecay_;
        candidate = ramp = heldPeak_;
    } else {
        --holdCounter_;
        candidate = heldPeak_;
        ramp = envelope_ + rampStep_;
    }
    // A ramp that is not a number (a zero ramp length) leaves the candidate.
    envelope_ = ramp < candidate ? ramp : candidate;
    return envelope_;
}

float CLimiterCore::detectorStep(float left, float right)
{
    float yLeft;
    float yRight;
    quadrature(left, right, &yLeft, &yRight);
    // One peak for both channels gives them the same gain, so the stereo balance holds.
    const float peak = std::fmax(std::fmax(std::fabs(yLeft), std::fabs(yRight)),
                                 std::fmax(std::fabs(left), std::fabs(right)));
    return holdAndRamp(peak);
}

float CLimiterCore::quadratureStep(float left, float right)
{
    float yLeft;
    float yRight;
    // Advances the same rings as detectorStep, so calling it between blocks changes what the
    // detector sees next.
    quadrature(left, right, &yLeft, &yRight);
    return std::fmax(std::fabs(yLeft), std::fabs(yRight));
}

float CLimiterCore::ringStep(float* ring, int32_t* position, int32_t taps, float x)
{
    if (!ring || !position || taps < 1 || taps > kNumTaps)
        return 0.0f;
    // The remainder keeps the sign of the position, so -1 with 48 taps becomes 47.
    int32_t p = *position % taps;
    if (p < 0)
        p += taps;
    // The parameter hides the table function of the same name, hence the global qualifier.
    const float y = runRing(ring, ::taps().c, p, taps, x);
    *position = p + 1 == taps ? 0 : p + 1;
    return y;
}

void CLimiterCore::process(float** pair, int32_t frames)
{
    if (frames <= 0 || !pair || !pair[0] || !pair[1]) {
        // Without usable audio the state stays put and the meter value is derived from the last
        // demand.
        publishGainReduction(gainDemand_ > 1.0f ? 1.0f / gainDemand_ : 1.0f);
        return;
    }
    const float h = threshold_ > 0.0f ? float(1.0 / double(threshold_)) : 1.0f;
    const float l = makeUp_ ? h : 1.0f;
    const float releaseShare = 1.0f - releaseCoefficient_;
    // A line that would never wrap (look-ahead 0) wraps at its end instead of running past it.
    const int64_t wrap = delayLength_ > 0 ? delayLength_ : int64_t(kLineFrames);
    float* left = pair[0];
    float* right = pair[1];
    float o = gainDemand_;
    float G = o;
    for (int32_t i = 0; i < frames; ++i) {
        const float xL = left[i];
        const float xR = right[i];
        glide(inputGain_);
        glide(outputGain_);
        glide(mix_);
        const float a = inputGain_[0];
        const float c = outputGain_[0];
        const float e = mix_[0];

        const float envelope = detectorStep(xL, xR);
        const float g = h * a * envelope;

        // Reading before writing makes the slot's age equal the wrap length: at 110, the frame
        // read was stored 110 frames ago.
        float* frame = line_ + 2 * currentFrame_;
        const float IL = frame[0];
        const float IR = frame[1];
        frame[0] = xL;
        frame[1] = xR;
        ++currentFrame_;
        if (++writeCount_ >= wrap) {
            writeCount_ = 0;
            currentFrame_ = 0;
        }

        // A rise is taken at once because the envelope has already been ramped; a fall closes only
        // the release share of the gap per frame.
        if (g > o)
            G = g;
        else
            G = float(double(o) + 1e-24 + double((g - o) * releaseShare));
        o = G;

        float KL;
        float KR;
        if (G > 1.0f) {
            // Threshold 0.5 and a full-scale envelope at unit input gain demand 2, so a sample of
            // 1 leaves as 0.5, or as 1 with make-up.
            KL = a * IL / G * l;
            KR = a * IR / G * l;
        } else {
            KL = IL * (a * l);
            KR = (a * l) * IR;
        }
        // The clip comes before the output gain, so a gain above 1 can still lift the result past
        // +-1.
        float outL = clampUnit(KL) * c;
        float outR = clampUnit(KR) * c;
        if (e < 1.0f) {
            // The dry side is the delayed input, in time with the limited signal and untouched by
            // either gain.
            outL = (outL - IL) * e + IL;
            outR = (outR - IR) * e + IR;
        }
        left[i] = outL;
        right[i] = outR;
    }
    gainDemand_ = G;
    publishGainReduction(G > 1.0f ? 1.0f / G : 1.0f);
}
