/*
 * Runs a feedback comb with a low-pass in its loop, fed from a ring the caller owns and adding its
 * output into an accumulator. Setters store settings and cached gains; at each block readBlock
 * copies them into a Block, runFrames advances that copy, and writeBlock stores the filter state
 * and positions back. Moves of the input tap are left pending in resync until the next block picks
 * them up. Two combs can also be run together, with the recursive filter of both in one register.
 */
#include "source/fx/CComb_32.h"

#include <algorithm>
#include <cmath>

#include <xmmintrin.h>

CComb_32::CComb_32(int32_t capacity_) : capacity(std::max(kMinLength, capacity_)), samples(capacity)
{
    length = capacity;
    remaining = capacity;
    loopGain = float(std::pow(decay, double(length)));
}

CComb_32::~CComb_32() = default;

void CComb_32::setLength(int32_t lengthSamples)
{
    const int32_t n = std::clamp(lengthSamples, kMinLength, capacity);
    // Keeps the position if it still lies inside the new length, otherwise restarts at 0. This
    // relies on remaining being length minus position.
    remaining += n - length;
    if (remaining <= 0) {
        position = 0;
        remaining = n;
    }
    samples.clearFrom(n);
    length = n;
    // Decay is a factor per sample, so the gain of one trip is decay to the power of the length:
    // 0.9999 over 1000 samples gives about 0.905. Combs of different lengths with the same decay
    // thus fade at the same rate.
    loopGain = float(std::pow(decay, double(n)));
    updateInputGain();
}

void CComb_32::setDecay(float a, double q)
{
    decay = q;
    loopGain = float(std::pow(q, double(length)));
    damping = a;
    // The two weights add up to 1, so the low-pass leaves a constant signal at its level and
    // damping takes away high frequencies only.
    oneMinusDamping = 1.0f - a;
}

void CComb_32::placeTap(int32_t ringPosition)
{
    if (ringLength <= 0) {
        tapPosition = 0;
        return;
    }
    // In a ring of 1000, position 900 with offset 300 lands on 200. A negative position can leave
    // a negative remainder, which is moved up by one ring length.
    int32_t tap = (ringPosition + tapOffset) % ringLength;
    if (tap < 0)
        tap += ringLength;
    tapPosition = tap;
}

void CComb_32::setInputTap(int32_t offset, int32_t ringPosition)
{
    // Rounds down to whole trips of the loop: offset 2500 at length 1000 becomes 2000, and the
    // input gain then carries the decay of two trips. The rounding uses the length in force now,
    // so set the length first.
    tapOffset = length * (std::max(0, offset) / length);
    placeTap(ringPosition);
    resync = true;
    updateInputGain();
}

void CComb_32::setRing(const float* ring_, int32_t length_)
{
    ring = ring_;
    // A null ring gets length 0, which places the tap at 0 and makes readBlock refuse the block.
    ringLength = ring_ ? std::max(0, length_) : 0;
    placeTap(0);
    updateInputGain();
    resync = true;
}

void CComb_32::setGainOffset(float offset)
{
    gainOffset = offset;
    updateInputGain();
}

void CComb_32::setRamp(float amount, int32_t rampLength_)
{
    rampAmount = amount;
    rampLength = rampLength_;
    updateInputGain();
}

void CComb_32::updateInputGain()
{
    float gain = float(std::pow(decay, double(tapOffset))) + gainOffset;
    if (length < rampLength) {
        // Combs shorter than the ramp length are fed more quietly. The factor rises in a line from
        // r at length 0 to 1 at the ramp length, and r runs from 1 at amount 0 to 0.25 at amount
        // 1. With amount 1, length 500 and ramp 1000 it is 0.25 + 0.5 x 0.75 = 0.625.
        const float r = 0.25f + 0.75f * (1.0f - rampAmount);
        gain *= r + float(length) * (1.0f - r) / float(rampLength);
    }
    inputGain = gain;
}

void CComb_32::clear()
{
    samples.clear();
    state = 0.0f;
    cleared = true;
}

// A comb's settings and positions as a block reads them.
struct CComb_32::Block {
    float* buffer;
    const float* in;
    int32_t n;
    int32_t inLength;
    int32_t pos;
    // Index of the next input sample in the ring; it counts down while pos counts up.
    int32_t read;
    float g;
    float gain;
    float a;
    float b;
    float s;
};

// Frames `from` to `run` of a run up to the next wrap, one after another; then the positions
// move past the run.
void CComb_32::runFrames(Block& c, float* sum, int32_t from, int32_t run)
{
    float* const line = c.buffer + c.pos;
    const float* const tap = c.in + c.read;
    float s = c.s;
    for (int32_t k = from; k < run; ++k) {
        // The slot is read before it is overwritten, so what is stored now comes back one comb
        // length later.
        const float y = line[k];
        sum[k] += y;
        s = (y + tap[-k] * c.gain) * c.b + s * c.a;
        // The negative sign flips the polarity on each trip round the loop.
        line[k] = -c.g * s + 1e-19f;
    }
    c.s = s;
    // A run is never longer than read + 1, so the index falls to -1 at the lowest and then goes to
    // the end of the ring.
    if ((c.read -= run) < 0)
        c.read = c.inLength - 1;
    if ((c.pos += run) >= c.n)
        c.pos = 0;
}

bool CComb_32::readBlock(int32_t frames, Block& c)
{
    // The new tap takes effect here, between blocks. Without a pending change the read position
    // carries on from the previous block.
    if (resync) {
        readPosition = tapPosition;
        readRingLength = ringLength;
        resync = false;
    }
    // Settings are read once: setters on a parameter thread change them between blocks, and
    // every index stays inside the buffer and the ring whatever they wrote.
    c.n = std::clamp(length, kMinLength, capacity);
    c.in = ring;
    c.inLength = readRingLength;
    c.buffer = samples.data();
    if (!c.buffer || !c.in || c.inLength <= 0 || frames <= 0)
        return false;
    c.pos = position;
    if (c.pos < 0 || c.pos >= c.n)
        c.pos = 0;
    c.read = readPosition;
    if (c.read < 0 || c.read >= c.inLength)
        c.read = 0;
    samples.markWritten(c.n);
    c.g = loopGain;
    c.gain = inputGain;
    c.a = damping;
    c.b = oneMinusDamping;
    c.s = state;
    return true;
}

void CComb_32::process(float* accumulator, int32_t frames)
{
    Block c;
    if (!readBlock(frames, c))
        return;
    // In runs up to the next wrap of the buffer or of the ring, which is read backwards.
    for (int32_t i = 0; i < frames;) {
        // With 64 frames left, 40 slots to the buffer's end and read at 9, the run is 10, after
        // which the ring wraps.
        const int32_t run = std::min({frames - i, c.n - c.pos, c.read + 1});
        runFrames(c, accumulator + i, 0, run);
        i += run;
    }
    writeBlock(c);
}

void CComb_32::processPair(CComb_32& first, float* firstAccumulator, CComb_32& second, float* secondAccumulator,
                           int32_t frames)
{
    Block p;
    Block q;
    // Nothing has moved yet at this point, because positions are stored by writeBlock alone, so
    // each comb can simply start its block again by itself.
    if (!first.readBlock(frames, p) || !second.readBlock(frames, q)) {
        first.process(firstAccumulator, frames);
        second.process(secondAccumulator, frames);
        return;
    }
    // The two loop filters side by side in the low lanes of one register; the upper lanes
    // carry values that are never stored.
    __m128 s = _mm_setr_ps(p.s, q.s, 0.0f, 0.0f);
    const __m128 a = _mm_setr_ps(p.a, q.a, 0.0f, 0.0f);
    const __m128 gainP = _mm_set1_ps(p.gain);
    const __m128 gainQ = _mm_set1_ps(q.gain);
    const __m128 bP = _mm_set1_ps(p.b);
    const __m128 bQ = _mm_set1_ps(q.b);
    const __m128 loopP = _mm_set1_ps(-p.g);
    const __m128 loopQ = _mm_set1_ps(-q.g);
    const __m128 tiny = _mm_set1_ps(1e-19f);
    for (int32_t i = 0; i < frames;) {
        // The shortest distance to any wrap of either comb, so neither needs an index test inside
        // the run.
        const int32_t run = std::min({frames - i, p.n - p.pos, p.read + 1, q.n - q.pos, q.read + 1});
        float* const lineP = p.buffer + p.pos;
        float* const lineQ = q.buffer + q.pos;
        const float* const tapP = p.in + p.read;
        const float* const tapQ = q.in + q.read;
        float* const sumP = firstAccumulator + i;
        float* const sumQ = secondAccumulator + i;
        int32_t k = 0;
        for (; k + 4 <= run; k += 4) {
            const __m128 yP = _mm_loadu_ps(lineP + k);
            const __m128 yQ = _mm_loadu_ps(lineQ + k);
            // The ring is read backwards, so the four samples ending at the current one are loaded
            // and then reversed into time order. The run limit guarantees that the three lower
            // ones exist.
            __m128 xP = _mm_loadu_ps(tapP - k - 3);
            __m128 xQ = _mm_loadu_ps(tapQ - k - 3);
            xP = _mm_shuffle_ps(xP, xP, _MM_SHUFFLE(0, 1, 2, 3));
            xQ = _mm_shuffle_ps(xQ, xQ, _MM_SHUFFLE(0, 1, 2, 3));
            // The first sum is stored before the second is loaded, so both combs may add into the
            // same accumulator.
            _mm_storeu_ps(sumP + k, _mm_add_ps(_mm_loadu_ps(sumP + k), yP));
            _mm_storeu_ps(sumQ + k, _mm_add_ps(_mm_loadu_ps(sumQ + k), yQ));
            const __m128 uP = _mm_mul_ps(_mm_add_ps(yP, _mm_mul_ps(xP, gainP)), bP);
            const __m128 uQ = _mm_mul_ps(_mm_add_ps(yQ, _mm_mul_ps(xQ, gainQ)), bQ);
            const __m128 early = _mm_unpacklo_ps(uP, uQ);  // frames 0 and 1 of both
            const __m128 late = _mm_unpackhi_ps(uP, uQ);   // frames 2 and 3
            // Each filter output needs the one before it, so the four frames are computed in
            // sequence, with the two combs side by side.
            const __m128 s0 = _mm_add_ps(early, _mm_mul_ps(s, a));
            const __m128 s1 = _mm_add_ps(_mm_movehl_ps(early, early), _mm_mul_ps(s0, a));
            const __m128 s2 = _mm_add_ps(late, _mm_mul_ps(s1, a));
            s = _mm_add_ps(_mm_movehl_ps(late, late), _mm_mul_ps(s2, a));
            const __m128 firstHalf = _mm_unpacklo_ps(s0, s1);  // P0 P1 Q0 Q1
            const __m128 secondHalf = _mm_unpacklo_ps(s2, s);  // P2 P3 Q2 Q3
            _mm_storeu_ps(lineP + k, _mm_add_ps(_mm_mul_ps(loopP, _mm_movelh_ps(firstHalf, secondHalf)), tiny));
            _mm_storeu_ps(lineQ + k, _mm_add_ps(_mm_mul_ps(loopQ, _mm_movehl_ps(secondHalf, firstHalf)), tiny));
        }
        p.s = _mm_cvtss_f32(s);
        q.s = _mm_cvtss_f32(_mm_shuffle_ps(s, s, _MM_SHUFFLE(1, 1, 1, 1)));
        // Handles up to three left-over frames. It is needed even when none are left, since it
        // also moves the positions past the run.
        runFrames(p, sumP, k, run);
        runFrames(q, sumQ, k, run);
        s = _mm_setr_ps(p.s, q.s, 0.0f, 0.0f);
        i += run;
    }
    first.writeBlock(p);
    second.writeBlock(q);
}

void CComb_32::writeBlock(const Block& c)
{
    // A decaying state is cut to zero before it reaches the denormal range, where arithmetic can
    // become very slow.
    state = std::fabs(c.s) < 1e-34f ? 0.0f : c.s;
    position = c.pos;
    remaining = c.n - c.pos;
    readPosition = c.read;
    cleared = false;
}
