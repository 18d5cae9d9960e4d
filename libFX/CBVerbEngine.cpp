/*
 * Passes each stereo input sample through two separate chains of the same structure, then mixes
 * the result with the dry input in place. Setters compute targets, gains and delay lengths;
 * process glides levels, output filters and pre-delay toward their targets per sample, while the
 * block LFOs step once per call. Size, diffusion and spread meet in updateLengths, and decay, size
 * and diffusion in updateFeedback, so a setter stores its factor before calling them. Rings are
 * read before the current sample is written, except the modulated delay, which writes first.
 * Nothing locks, so setters and process must not run concurrently.
 */
#include "libFX/CBVerbEngine.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <iterator>
#include <numbers>

#include "CORE/VectorOps.h"

namespace libFX {

namespace {

// Added to recursive states so that a fading tail settles at a tiny normal number instead of in
// denormal floats, which are slow on many processors.
constexpr float kGuard = 1e-19f;
// Share of the remaining distance covered per sample: about 63% of a change is done after 1,000
// samples, 23 ms at 44,100 Hz.
constexpr float kSmooth = 0.001f;

// Base lengths at 44,100 Hz, pairs left and right, in the order of the working lengths.
constexpr float kBaseLengths[CBVerbEngine::kNumLengths] = {
    683,  717,  1149, 1263, 2253, 1983, 3183, 4103, 3849, 5349, 5853, 5997, 2693,
    1723, 3863, 4813, 6473, 5881, 6883, 7817, 2423, 1549, 3469, 4337, 5827, 5297,
    6197, 7039, 263,  373,  373,  557,  383,  659,  571,  307,  541,  197};

// Trial division up to the square root. Values up to 8 pass untested, 4, 6 and 8 included, so
// roundUpToPrime makes larger even numbers odd before asking.
bool acceptedAsPrime(int32_t n)
{
    const auto s = static_cast<int32_t>(std::sqrt(static_cast<double>(n)));
    if (s <= 2)
        return true;
    for (int32_t d = 2; d <= s; ++d)
        if (n % d == 0)
            return false;
    return true;
}

// One step toward the target, computed in double and rounded once at the end. The added constant
// leaves a resting offset of 1e-19 / c, or 1e-16 for c = 0.001.
float smooth(float x, float target, float c)
{
    return static_cast<float>(double(x) + 1e-19 + (double(target) - double(x)) * double(c));
}

// Read at a fractional position of a guarded ring; position 0 interpolates from the guard.
float interpolatedRead(const float* storage, double p)
{
    // Needs 0 <= p < ring size. The result lies one cell before p: p = 10.25 gives 0.75 * ring[9]
    // + 0.25 * ring[10].
    const auto i = static_cast<int32_t>(p);
    const float a = storage[i];  // ring[i - 1], the guard for i = 0
    const float b = storage[i + 1];
    return a + static_cast<float>(p - i) * (b - a);
}

// Parabolic approximation of sin(2 pi phase - pi).
float blockLfoShape(float phase)
{
    // Expects a phase from 0 to 1, which maps to -pi to pi; outside that range the parabola runs
    // away instead of repeating. Phase 0.25 gives -1 and 0.75 gives +1.
    const float b = 2.0f * std::numbers::pi_v<float> * phase - std::numbers::pi_v<float>;
    float y = b * (1.27323954f - 0.405284735f * std::fabs(b));
    return y + 0.225f * (y * std::fabs(y) - y);
}

}  // namespace

// Leaves the write position and the inner allpass alone; the owner clears the inner one itself.
void CBVerbAllpass::clear()
{
    std::fill(std::begin(storage), std::end(storage), 0.0f);
    dampState = 0.0f;
}

// Reads the damped delay output and advances the damping state, so it must run once per sample and
// before write. The single wrap holds for delays up to the ring size.
float CBVerbAllpass::delayed()
{
    int32_t r = writePos - static_cast<int32_t>(delay);
    if (r < 0)
        r += kRingSize;
    dampState = dampState + kGuard + (ring()[r] - dampState) * dampCoefficient;
    return dampState;
}

void CBVerbAllpass::write(float x)
{
    ring()[writePos] = x;
    if (writePos == kRingSize - 1) {
        // Refreshes the guard when the last cell changes, keeping storage[0] equal to the ring's
        // end.
        storage[0] = ring()[writePos];
        writePos = 0;
    } else {
        ++writePos;
    }
}

float CBVerbEngine::roundUpToPrime(float value)
{
    auto n = static_cast<int32_t>(value);
    // Also keeps the cast result out of the square root when it is negative; 0.5 truncates to 0
    // and comes back as 0.5.
    if (n <= 0)
        return value;
    if (n == 2)
        return 2.0f;
    if (n > 3 && n % 2 == 0)
        ++n;
    if (n == 1 || !acceptedAsPrime(n)) {
        do {
            // Steps through odd numbers and jumps over those ending in 5. From 32 the search
            // starts at 33, skips 35 and stops at 37.
            n += ((n + 2) % 5 == 0) ? 4 : 2;
        } while (!acceptedAsPrime(n));
    }
    return static_cast<float>(n);
}

CBVerbEngine::CBVerbEngine()
{
    // The inner allpasses must exist before the setters below run, since setDiffusion and
    // updateLengths pass gains and lengths only to those present.
    allpasses[2].inner = new CBVerbAllpass();
    allpasses[3].inner = new CBVerbAllpass();
    allpasses[4].inner = new CBVerbAllpass();
    allpasses[5].inner = new CBVerbAllpass();
    setMix(1.0f);
    setDamping(0.1f);
    // Stored directly because setSize, next, recomputes the feedback from it.
    decay = 0.7f;
    setSize(1.0f);
    setDiffusion(1.0f);
    setModulation(1.0f);
    // Spreads the lines' starting phases from 1/9 to 8/9 so that their length changes do not
    // coincide.
    for (CBVerbNetwork& net : networks)
        for (int j = 0; j < CBVerbNetwork::kNumLines; ++j)
            net.line[j].phase = float(j + 1) / 9.0f;
    setModulationType(0);
    setStereoSpread(1.0f);
}

CBVerbEngine::~CBVerbEngine()
{
    release();
}

void CBVerbEngine::release()
{
    for (CBVerbAllpass& ap : allpasses) {
        delete ap.inner;
        // The null lets the destructor call this again after an explicit release, and it is what
        // the setters and reset test for.
        ap.inner = nullptr;
    }
}

// Quarter-circle crossfade: x = 0.5 gives a dry level of 0.707 and a wet level of 0.318. The wet
// side peaks at 0.45.
void CBVerbEngine::setMix(float x)
{
    const float angle = x * std::numbers::pi_v<float> * 0.5f;
    wetTarget = 0.45f * std::sin(angle);
    dryTarget = std::cos(angle);
}

float CBVerbEngine::delayMsToFraction(float ms)
{
    // The ring spans 16 seconds, so 500 ms is 22,050 samples, or 0.03125.
    const float f = ms * 44.1f / float(kPreDelaySize);
    // Written as a negation so that NaN also becomes 0.
    if (!(f > 0.0f))
        return 0.0f;
    return std::min(f, 1.0f);
}

void CBVerbEngine::setDelayLength(float fraction)
{
    // Keeps the read inside the ring whatever the caller passes.
    fraction = std::clamp(fraction, 0.0f, float(kPreDelaySize - 1) / float(kPreDelaySize));
    // The extra 1 is needed because process reads before it writes: a delay of 0 would pick the
    // oldest cell, a whole ring ago. The target thus runs from 1 to the ring size.
    preDelayTarget = fraction * float(kPreDelaySize) + 1.0f;
}

void CBVerbEngine::setDecay(float x)
{
    decay = x;
    updateFeedback();
}

void CBVerbEngine::setSize(float x)
{
    // A larger size lengthens the lines but slightly lowers the feedback: the factor falls from
    // 1.0 at x = 0 to 0.97 at x = 1.
    sizeFactor = 0.97f + 0.03f * (1.0f - x);
    updateFeedback();
    lengthFactor = 0.15f + 0.85f * x;
    updateLengths();
}

void CBVerbEngine::setDiffusion(float x)
{
    const float c = 0.5f + 0.5f * x;
    const float tapGains[6] = {0.6f, 0.6f, 0.55f, 0.5f, 0.4f, 0.4f};
    for (CBVerbMultiTap& t : taps)
        for (int i = 0; i < 6; ++i)
            t.gain[i] = tapGains[i] * c;
    allpasses[0].gain = allpasses[1].gain = 0.46f * x;
    allpasses[2].gain = allpasses[3].gain = 0.352f * x;
    allpasses[4].gain = allpasses[5].gain = 0.424f * x;
    for (int i : {2, 3})
        if (allpasses[i].inner != nullptr)
            allpasses[i].inner->gain = 0.372f * x;
    for (int i : {4, 5})
        if (allpasses[i].inner != nullptr)
            allpasses[i].inner->gain = 0.48f * x;
    // Less diffusion also stretches the delay lengths, up to three times at x = 0, and halves the
    // feedback there, hence both updates.
    inverseDiffusion = 1.0f - x;
    updateFeedback();
    updateLengths();
}

void CBVerbEngine::setDamping(float x)
{
    for (CBVerbNetwork& net : networks) {
        // Only the complement is used in rendering, as the low-pass coefficient of the first four
        // lines: 1 leaves them undamped, 0.3 is the darkest for x up to 1.
        net.damping = 0.7f * x;
        net.dampingComplement = 1.0f - 0.7f * x;
    }
}

void CBVerbEngine::setModulation(float x)
{
    depthPerMode[0] = 25.0f * x;
    depthPerMode[1] = 125.0f * x;
    blockLfo[0].amplitude = blockLfo[1].amplitude = depthPerMode[modulationType];
    updateLineModulation(x);
}

void CBVerbEngine::setModulationType(int m)
{
    // Type 0 also modulates the network lines with interpolated reads; type 1 reads them at fixed
    // whole-sample delays.
    modulationType = m >= 1 ? 1 : 0;
    if (modulationType == 0) {
        blockLfo[0].rate = 3.969f;
        blockLfo[1].rate = 4.123f;
    } else {
        blockLfo[0].rate = blockLfo[1].rate = 0.00004f;
    }
    blockLfo[0].phase = 0.0f;
    // Half a cycle apart: with the equal rates of type 1, one channel's delay grows while the
    // other's shrinks.
    blockLfo[1].phase = 0.5f;
    blockLfo[0].amplitude = blockLfo[1].amplitude = depthPerMode[modulationType];
}

void CBVerbEngine::setLowCut(float x)
{
    // Coefficient of the output high-pass: at x = 0 it is 1 and the filter passes its input
    // unchanged.
    lowCutTarget = 1.0f - x * x * x;
}

void CBVerbEngine::setHighCut(float x)
{
    // Coefficient of the output low-pass: 1 passes everything, while 0 freezes the filter's state.
    highCutTarget = x * x;
}

void CBVerbEngine::setEarlyLevel(float x, bool immediate)
{
    earlyLevelTarget = 1.3f * x;
    if (immediate)
        earlyLevel = earlyLevelTarget;
}

void CBVerbEngine::setTailLevel(float x)
{
    tailLevelTarget = x;
}

void CBVerbEngine::setStereoSpread(float w)
{
    stereoSpread = w;
    updateLengths();
}

void CBVerbEngine::updateFeedback()
{
    const float q = 1.0f - inverseDiffusion;
    // With decay 0.7, size 1 and diffusion 1 this is 0.91 * 0.97 * 0.999 = 0.882, for a line
    // feedback of 0.622.
    const float fb = (2.0f * decay - decay * decay) * sizeFactor * 0.999f * (0.5f + 0.5f * q);
    for (CBVerbNetwork& net : networks) {
        // Keeps the loop below unity. The unscaled 8 by 8 matrix has a gain of sqrt(8), and each
        // line stores half its input, so a pass gains 2.828 * 0.5 * 0.705 = 0.997 times fb.
        net.feedback = 0.705f * fb;
        net.negFeedback = -net.feedback;
        std::fill(std::begin(net.inputGain), std::end(net.inputGain), 0.9f);
        net.outputGain = -0.9f;
    }
}

void CBVerbEngine::updateLineModulation(float x)
{
    // A larger divisor gives a shallower sweep. For x = 1 and k = 3 the result is 2.69, or a left
    // depth of 0.67, which shortens that line by at most 0.8%.
    const auto r = [x](float k) { return 14.0f * std::pow(x / k, 1.5f); };
    const float left[8] = {3, 5, 3, 7, 3, 9, 13, 11};
    const float right[8] = {7, 3, 9, 3, 3, 11, 13, 5};
    for (int j = 0; j < CBVerbNetwork::kNumLines; ++j) {
        networks[0].line[j].depth = 0.25f * r(left[j]);
        networks[1].line[j].depth = 0.48f * r(right[j]);
        networks[0].line[j].phaseIncrement = 8.4f / 44100.0f;
        networks[1].line[j].phaseIncrement = 6.0f / 44100.0f;
    }
}

void CBVerbEngine::updateLengths()
{
    // With controls from 0 to 1 the longest line is about 3 * 7817 = 23,451 samples, inside its
    // 30,000-cell ring. Longer base lengths or a larger factor must still fit every ring.
    const float k = 2.0f * inverseDiffusion + 1.0f;
    float scaled[kNumLengths];
    Core::vec_mul_const(kBaseLengths, k, scaled, kNumLengths);
    for (int i = 0; i < kNumLengths; i += 2) {
        const float mid = (scaled[i] + scaled[i + 1]) * 0.5f;
        // Spread scales the difference within a pair. At full size and diffusion, 683 and 717
        // become 683 and 719 with spread 1, and both become 701 with spread 0.
        const float side = (scaled[i] - scaled[i + 1]) * stereoSpread * 0.5f;
        workingLengths[i] = roundUpToPrime((mid + side) * lengthFactor);
        workingLengths[i + 1] = roundUpToPrime((mid - side) * lengthFactor);
    }
    for (int ch = 0; ch < 2; ++ch) {
        for (int t = 0; t < 6; ++t)
            taps[ch].delay[t] = static_cast<int32_t>(workingLengths[2 * t + ch]);
        // Line lengths are targets that type 0 glides to; the tap and allpass lengths take effect
        // at once.
        for (int j = 0; j < CBVerbNetwork::kNumLines; ++j)
            networks[ch].line[j].targetDelay = workingLengths[12 + 2 * j + ch];
        allpasses[ch].delay = workingLengths[28 + ch];
        allpasses[2 + ch].delay = workingLengths[30 + ch];
        if (allpasses[2 + ch].inner != nullptr)
            allpasses[2 + ch].inner->delay = workingLengths[32 + ch];
        allpasses[4 + ch].delay = workingLengths[34 + ch];
        if (allpasses[4 + ch].inner != nullptr)
            allpasses[4 + ch].inner->delay = workingLengths[36 + ch];
    }
}

void CBVerbEngine::reset()
{
    for (auto& ring : preDelayRing)
        std::fill(std::begin(ring), std::end(ring), 0.0f);
    for (int ch = 0; ch < 2; ++ch) {
        inputFilter[ch].state = 0.0f;
        std::fill(std::begin(taps[ch].ring), std::end(taps[ch].ring), 0.0f);
        std::fill(std::begin(modDelays[ch].storage), std::end(modDelays[ch].storage), 0.0f);
        CBVerbNetwork& net = networks[ch];
        for (CBVerbNetworkLine& line : net.line)
            std::fill(std::begin(line.storage), std::end(line.storage), 0.0f);
        std::fill(std::begin(net.dampState), std::end(net.dampState), 0.0f);
    }
    for (CBVerbAllpass& ap : allpasses) {
        if (ap.inner != nullptr)
            ap.inner->clear();
        ap.clear();
    }
}

void CBVerbEngine::advanceBlockLfos(int frames)
{
    for (CBVerbBlockLfo& lfo : blockLfo) {
        lfo.phase += float(frames) * lfo.rate;
        // One block can cross many cycles, so the whole part is removed: 64 frames at 3.969
        // advance by 254.016.
        if (lfo.phase >= 1.0f)
            lfo.phase -= std::floor(lfo.phase);
        lfo.output = blockLfoShape(lfo.phase) * lfo.amplitude;
    }
    const float depth = depthPerMode[modulationType];
    // Adding the depth keeps the target between 0 and twice the depth, at most 250 of the 400
    // cells for a modulation of 1.
    modDelays[0].targetDelay = blockLfo[0].output + depth;
    modDelays[1].targetDelay = blockLfo[1].output + depth;
}

float CBVerbEngine::renderNetwork(CBVerbNetwork& net, float input)
{
    constexpr int32_t size = CBVerbNetworkLine::kRingSize;
    float o[CBVerbNetwork::kNumLines];
    // All outputs are collected before any line is written, because each line's input mixes all
    // eight.
    for (int j = 0; j < CBVerbNetwork::kNumLines; ++j) {
        CBVerbNetworkLine& line = net.line[j];
        if (modulationType == 0) {
            line.currentDelay = smooth(line.currentDelay, line.targetDelay, line.smoothing);
            const double s = line.currentDelay;
            // The triangle term only moves the read forward, so modulation shortens the delay and
            // never lengthens it.
            double p = double(line.writeIndex) - s +
                       s * 0.0122 * std::fabs(2.0 * line.phase - 1.0) * double(line.depth);
            line.phase += line.phaseIncrement;
            if (line.phase >= 1.0f)
                line.phase -= std::floor(line.phase);
            while (p < 0.0)
                p += size;
            // A tiny negative position can round up to exactly the ring size when wrapped;
            // position 0 is the same place.
            if (p >= size)
                p -= size;
            o[j] = interpolatedRead(line.storage, p);
        } else {
            int32_t r = line.writeIndex - static_cast<int32_t>(line.targetDelay);
            if (r < 0)
                r += size;
            // The offset of 1 skips the guard cell.
            o[j] = line.storage[r + 1];
        }
    }
    for (int j = 0; j < CBVerbNetwork::kNumLines; ++j) {
        float mix = 0.0f;
        // Builds the matrix signs on the fly: row 3, column 5 share one set bit, so that term is
        // subtracted; row 0 adds everything.
        for (int k = 0; k < CBVerbNetwork::kNumLines; ++k)
            mix += (std::popcount(unsigned(j & k)) & 1) ? -o[k] : o[k];
        float in = net.inputGain[j] * input + net.feedback * mix;
        if (j < 4) {
            net.dampState[j] = net.dampState[j] + kGuard + (in - net.dampState[j]) * net.dampingComplement;
            in = net.dampState[j];
        }
        CBVerbNetworkLine& line = net.line[j];
        line.storage[line.writeIndex + 1] = 0.5f * in;
        if (line.writeIndex == size - 1) {
            line.storage[0] = line.storage[size];
            line.writeIndex = 0;
        } else {
            ++line.writeIndex;
        }
    }
    float sum = 0.0f;
    Core::vec_sum(o, CBVerbNetwork::kNumLines, &sum);
    return net.outputGain * sum;
}

float CBVerbEngine::renderChannel(int ch, float x)
{
    CBVerbOnePole& lp = inputFilter[ch];
    lp.state = lp.state + kGuard + (x - lp.state) * lp.complement;
    const float f = lp.state;

    CBVerbMultiTap& t = taps[ch];
    float e = f;
    for (int i = 0; i < t.tapCount; ++i) {
        int32_t r = t.writePos - t.delay[i];
        if (r < 0)
            r += CBVerbMultiTap::kRingSize;
        e += t.ring[r] * t.gain[i];
    }
    t.ring[t.writePos] = f;
    if (++t.writePos >= CBVerbMultiTap::kRingSize)
        t.writePos = 0;

    CBVerbAllpass& early = allpasses[ch];
    const float v = early.delayed();
    const float earlyOut = v + early.gain * e + kGuard;
    early.write(e - early.gain * earlyOut + kGuard);

    // The tail starts again from the filtered input; the early reflections do not feed it.
    float d = f;
    for (int stage : {2 + ch, 4 + ch}) {
        CBVerbAllpass& outer = allpasses[stage];
        CBVerbAllpass& inner = *outer.inner;
        // The outer read is spelled out here because delayed() would damp the raw sample, whereas
        // the damping must follow the inner allpass.
        int32_t r = outer.writePos - static_cast<int32_t>(outer.delay);
        if (r < 0)
            r += CBVerbAllpass::kRingSize;
        const float item = outer.ring()[r];
        const float vi = inner.delayed();
        const float yi = item * inner.gain + vi + kGuard;
        inner.write(item - inner.gain * yi + kGuard);
        outer.dampState = outer.dampState + kGuard + (yi - outer.dampState) * outer.dampCoefficient;
        const float y = outer.dampState + outer.gain * d + kGuard;
        outer.write(d - outer.gain * y + kGuard);
        d = y;
    }

    CBVerbModDelay& md = modDelays[ch];
    constexpr int32_t mdSize = CBVerbModDelay::kRingSize;
    md.storage[md.writeIndex + 1] = d;
    if (md.writeIndex == mdSize - 1) {
        md.storage[0] = md.storage[mdSize];
        md.writeIndex = 0;
    } else {
        ++md.writeIndex;
    }
    md.currentDelay = smooth(md.currentDelay, md.targetDelay, md.smoothing);
    // The index has already moved past the new sample, which cancels the one-cell offset of
    // interpolatedRead: a delay of 0 returns the sample just written.
    double p = double(md.writeIndex) - double(md.currentDelay);
    while (p < 0.0)
        p += mdSize;
    if (p >= mdSize)
        p -= mdSize;
    const float u = interpolatedRead(md.storage, p);

    const float tail = renderNetwork(networks[ch], u);

    const float m = earlyOut * earlyLevel + tail * tailLevel;
    lowPassState[ch] = lowPassState[ch] + kGuard + (m - lowPassState[ch]) * highCut;
    highPassOut[ch] = (highPassOut[ch] + lowPassState[ch] - highPassPrevIn[ch]) * lowCut + kGuard;
    highPassPrevIn[ch] = lowPassState[ch];
    return highPassOut[ch];
}

int CBVerbEngine::process(float* left, float* right, int frames)
{
    advanceBlockLfos(std::max(frames, 0));
    // Kept in double during the block: near 700,000 a float moves in steps of 0.0625, and smaller
    // glide increments would be lost.
    double pre = preDelay;
    for (int n = 0; n < frames; ++n) {
        tailLevel = smooth(tailLevel, tailLevelTarget, kSmooth);
        pre = pre + 1e-19 + (double(preDelayTarget) - pre) * double(kSmooth);
        highCut = smooth(highCut, highCutTarget, kSmooth);
        wet = smooth(wet, wetTarget, kSmooth);
        dry = smooth(dry, dryTarget, kSmooth);
        earlyLevel = smooth(earlyLevel, earlyLevelTarget, kSmooth);
        lowCut = smooth(lowCut, lowCutTarget, kSmooth);

        int32_t r = preDelayWrite - static_cast<int32_t>(pre);
        if (r < 0)
            r += kPreDelaySize;
        const float xL = preDelayRing[0][r];
        const float xR = preDelayRing[1][r];
        preDelayRing[0][preDelayWrite] = left[n];
        preDelayRing[1][preDelayWrite] = right[n];
        if (++preDelayWrite >= kPreDelaySize)
            preDelayWrite = 0;

        const float outL = renderChannel(0, xL);
        const float outR = renderChannel(1, xR);

        // Judged on the wet signal before mixing, so dry input does not count; one louder sample
        // restarts the run.
        const bool silent = std::fabs(outL) <= 1e-10f && std::fabs(outR) <= 1e-10f;
        // Saturates rather than wrapping after days of silence.
        silentCounter = silent ? (silentCounter < INT_MAX ? silentCounter + 1 : silentCounter) : 0;

        left[n] = outL * wet + left[n] * dry + kGuard;
        right[n] = outR * wet + right[n] * dry + kGuard;
    }
    preDelay = static_cast<float>(pre);
    return 0;
}

}  // namespace libFX
