#include "source/fx/CPattern_32.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include <xmmintrin.h>

namespace {

constexpr int32_t kRingFloats = CPattern_32::kRingFrames * 2;

struct TapPair {
    CPattern_32::Tap left;
    CPattern_32::Tap right;
};

// The room types' reflections: left tap / right tap, time in ms, linear gain, pan.
// A pattern ends at its first tap with a zero time.
constexpr int32_t kPatternRows = 7;
constexpr TapPair kPatterns[CPattern_32::kNumPatterns][kPatternRows] = {
    {
        {{4.0f, 0.65f, 0.0f}, {16.0f, 0.91f, 1.0f}},
        {{30.0f, 0.78f, 0.1f}, {52.0f, 0.65f, 0.9f}},
        {{68.0f, 1.04f, 0.2f}, {88.0f, 0.78f, 0.8f}},
        {{152.0f, 0.78f, 0.9f}, {160.0f, 0.78f, 0.2f}},
        {{178.0f, 0.52f, 1.0f}, {196.0f, 0.65f, 0.0f}},
        {{230.0f, 0.6f, 0.4f}, {265.0f, 0.4f, 0.6f}},
        {},
    },
    {
        {{35.0f, 0.8f, 0.3f}, {85.0f, 0.8f, 1.5f}},
        {{150.0f, 1.1f, 0.2f}, {100.0f, 0.9f, 0.5f}},
        {{200.0f, 0.9f, 0.4f}, {230.0f, 1.0f, 0.6f}},
        {{230.0f, 1.0f, 0.1f}, {290.0f, 1.0f, 0.7f}},
        {{400.0f, 1.0f, 0.0f}, {420.0f, 1.1f, 0.9f}},
        {{460.0f, 0.8f, 0.2f}, {500.0f, 0.7f, 0.8f}},
        {},
    },
    {
        {{85.0f, 0.64f, 0.0f}, {80.7f, 0.72f, 1.0f}},
        {{128.1f, 0.72f, 0.2f}, {121.7f, 0.64f, 0.8f}},
        {{183.0f, 0.26f, 0.6f}, {198.0f, 0.28f, 0.3f}},
        {{247.6f, 0.34f, 0.8f}, {256.3f, 0.36f, 0.2f}},
        {{366.1f, 0.56f, 1.0f}, {387.5f, 0.7f, 0.0f}},
        {{536.1f, 0.8f, 0.6f}, {483.3f, 0.8f, 0.0f}},
        {{687.9f, 0.88f, 0.0f}, {613.6f, 0.8f, 1.0f}},
    },
};

// Below this the gain law's logarithm is undefined; levels under 0.01 are taken as it.
constexpr float kLowestLogArgument = 1e-6f;

// A tap side's scattering into the ring: its source scaled into the left and right slots of the
// frames from `at` on.
struct Stream {
    int32_t at;  // float index into the ring
    const float* source;
    float toLeft;
    float toRight;
};

void addStream(float* ring, const Stream& stream, int32_t first, int32_t frames)
{
    float* __restrict slot = ring + stream.at;
    const float* __restrict source = stream.source + first;
    const float toLeft = stream.toLeft;
    const float toRight = stream.toRight;
    const __m128 left = _mm_set1_ps(toLeft);
    const __m128 right = _mm_set1_ps(toRight);
    int32_t i = 0;
    for (; i + 4 <= frames; i += 4) {
        const __m128 x = _mm_loadu_ps(source + i);
        const __m128 l = _mm_mul_ps(x, left);
        const __m128 r = _mm_mul_ps(x, right);
        float* at = slot + 2 * i;
        _mm_storeu_ps(at, _mm_add_ps(_mm_loadu_ps(at), _mm_unpacklo_ps(l, r)));
        _mm_storeu_ps(at + 4, _mm_add_ps(_mm_loadu_ps(at + 4), _mm_unpackhi_ps(l, r)));
    }
    for (; i < frames; ++i) {
        const float x = source[i];
        slot[2 * i] += x * toLeft;
        slot[2 * i + 1] += x * toRight;
    }
}

// The direct signal and the ring's frames, which are emptied for the next pass.
void readFrames(const float* inL, const float* inR, float* outL, float* outR, float* __restrict frame,
                float direct, int32_t frames)
{
    const __m128 gain = _mm_set1_ps(direct);
    const __m128 zero = _mm_setzero_ps();
    int32_t i = 0;
    for (; i + 4 <= frames; i += 4) {
        float* at = frame + 2 * i;
        const __m128 first = _mm_loadu_ps(at);
        const __m128 second = _mm_loadu_ps(at + 4);
        const __m128 xL = _mm_loadu_ps(inL + i);
        const __m128 xR = _mm_loadu_ps(inR + i);
        _mm_storeu_ps(outL + i, _mm_add_ps(_mm_mul_ps(xL, gain), _mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0))));
        _mm_storeu_ps(outR + i, _mm_add_ps(_mm_mul_ps(xR, gain), _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1))));
        _mm_storeu_ps(at, zero);
        _mm_storeu_ps(at + 4, zero);
    }
    for (; i < frames; ++i) {
        const float xL = inL[i];
        const float xR = inR[i];
        outL[i] = xL * direct + frame[2 * i];
        outR[i] = xR * direct + frame[2 * i + 1];
        frame[2 * i] = frame[2 * i + 1] = 0.0f;
    }
}

}  // namespace

CPattern_32::CPattern_32()
{
    ring = new (std::nothrow) float[kRingFloats]();
    selectPattern(0);
    setUpDiffusers();
}

CPattern_32::~CPattern_32()
{
    freeStages();
    delete[] ring;
}

void CPattern_32::freeStages()
{
    for (float*& stage : stages) {
        delete[] stage;
        stage = nullptr;
    }
    stageFrames = 0;
}

void CPattern_32::selectPattern(int32_t pattern)
{
    // The table holds three patterns, one per room type.
    const int32_t p = std::clamp(pattern, 0, kNumPatterns - 1);
    int32_t count = 0;
    for (const TapPair& pair : kPatterns[p]) {
        if (count >= kMaxTaps || pair.left.timeMs == 0.0f || pair.right.timeMs == 0.0f)
            break;
        left[count] = pair.left;
        right[count] = pair.right;
        ++count;
    }
    for (int32_t i = count; i < kMaxTaps; ++i)
        left[i] = right[i] = Tap{};
    tapCount = count;
    shortestMs = count > 0 ? left[0].timeMs : 0.0f;
    longestMs = shortestMs;
    for (int32_t i = 0; i < count; ++i) {
        shortestMs = std::min({shortestMs, left[i].timeMs, right[i].timeMs});
        longestMs = std::max({longestMs, left[i].timeMs, right[i].timeMs});
    }
    placeTaps();
    deriveGains();
    derivePans();
    deriveMatrix();
}

void CPattern_32::setSize(float size)
{
    sizeScale = 0.05f + 0.95f * std::clamp(size, 0.0f, 1.0f);
    placeTaps();
    deriveGains();
    deriveMatrix();
}

void CPattern_32::setDecay(float decay_)
{
    decay = std::min(1.0f, decay_);
    deriveGains();
    deriveMatrix();
}

void CPattern_32::setLevel(float level_)
{
    level = std::clamp(level_, 0.0f, 1.0f);
    deriveGains();
    deriveMatrix();
}

void CPattern_32::setDirect(float direct)
{
    directGain = -0.5f + 0.5f * std::clamp(direct, 0.0f, 1.0f);
}

void CPattern_32::setDiffusion(float)
{
    diffusion = 1.0f;
}

void CPattern_32::setWidth(float width_)
{
    width = 2.0f * width_;
    derivePans();
    deriveMatrix();
}

void CPattern_32::setSampleRate(float rate)
{
    if (!(rate > 0.0f))
        return;
    sampleRate = rate;
    current = 0;
    placeTaps();
    deriveGains();
    setUpDiffusers();
    deriveMatrix();
}

bool CPattern_32::allocate(int32_t frames)
{
    freeStages();
    if (frames <= 0)
        return false;
    for (float*& stage : stages) {
        stage = new (std::nothrow) float[size_t(frames)]();
        if (!stage) {
            freeStages();
            return false;
        }
    }
    stageFrames = frames;
    return true;
}

void CPattern_32::clear()
{
    if (ring)
        std::fill(ring, ring + kRingFloats, 0.0f);
    for (CAllpass_32& diffuser : diffusers)
        diffuser.clear();
}

void CPattern_32::placeTaps()
{
    const double framesPerMs = 0.001 * double(sampleRate) * double(sizeScale);
    span = std::clamp(int32_t(double(longestMs) * framesPerMs), 1, kRingFrames);
    const int32_t now = std::clamp(current, 0, kRingFrames - 1);
    for (int32_t i = 0; i < kMaxTaps; ++i) {
        const int32_t aheadL = std::min(int32_t(framesPerMs * double(left[i].timeMs)), span);
        const int32_t aheadR = std::min(int32_t(framesPerMs * double(right[i].timeMs)), span);
        writeLeft[i] = 2 * ((now + aheadL) % span);
        writeRight[i] = 2 * ((now + aheadR) % span);
    }
    if (ring) {
        // The ring's content moves towards its start; what lies beyond the new span goes.
        const int32_t shift = 2 * now;
        std::memmove(ring, ring + shift, size_t(kRingFloats - shift) * sizeof(float));
        std::fill(ring + 2 * span, ring + kRingFloats, 0.0f);
    }
    firstSplit = tapCount / 3;
    secondSplit = 2 * (tapCount / 3);
    layoutVersion.fetch_add(1, std::memory_order_release);
}

void CPattern_32::deriveGains()
{
    logBase = std::log(std::max(0.2f * level - 0.002f, kLowestLogArgument));
    const float e = 1.2f - 0.2f * decay;
    const float lift = 1.0f + 0.8f * (1.0f - std::sqrt(level));
    const float tMin = shortestMs;
    const float tMax = longestMs;
    const bool usable = tMin > 0.0f && tMax > 0.0f;
    const float slope = usable ? logBase / (tMin + tMax) : 0.0f;
    const float start = usable ? logBase / (1.0f + tMax / tMin) : 0.0f;
    for (int32_t i = 0; i < kMaxTaps; ++i) {
        const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
        derivedLeft[i].gain =
            i < tapCount ? std::exp(std::pow(left[i].timeMs, e) * slope - start) * lift * left[i].gain * sign : 0.0f;
        derivedRight[i].gain =
            i < tapCount ? std::exp(std::pow(right[i].timeMs, e) * slope - start) * lift * right[i].gain * sign : 0.0f;
    }
}

void CPattern_32::derivePans()
{
    const float wd = width;
    auto spread = [wd](float pan) {
        if (wd < 1.0f)
            return std::sqrt(std::max(0.0f, wd)) * (pan - 0.5f) + 0.5f;
        return pan < 0.5f ? (2.0f - wd) * pan : 1.0f - (2.0f - wd) * (1.0f - pan);
    };
    for (int32_t i = 0; i < kMaxTaps; ++i) {
        derivedLeft[i].pan = spread(left[i].pan);
        derivedRight[i].pan = spread(right[i].pan);
    }
}

void CPattern_32::deriveMatrix()
{
    for (Derived* side : {derivedLeft, derivedRight}) {
        for (int32_t i = 0; i < kMaxTaps; ++i) {
            side[i].toLeft = (1.0f - side[i].pan) * side[i].gain;
            side[i].toRight = side[i].pan * side[i].gain;
        }
    }
}

void CPattern_32::setUpDiffusers()
{
    for (int32_t i = 0; i < kNumStages; ++i) {
        diffusers[i].setCoefficient(-0.6f);
        diffusers[i].setLength(int32_t(float(6 - i) * 80.0f / 44100.0f * sampleRate));
    }
}

void CPattern_32::process(const float* inL, const float* inR, float* outL, float* outR, int32_t frames)
{
    frames = std::min(frames, stageFrames);
    if (!ring || frames <= 0)
        return;
    // Stage s of the diffusion runs only while the diffusion passes 0.2 s.
    const float* sourceL = inL;
    const float* sourceR = inR;
    for (int32_t s = 0; s < 3; ++s) {
        float* dstL = stages[2 * s];
        float* dstR = stages[2 * s + 1];
        if (diffusion > 0.2f * float(s + 1)) {
            diffusers[2 * s].process(sourceL, dstL, frames);
            diffusers[2 * s + 1].process(sourceR, dstR, frames);
        } else {
            std::memcpy(dstL, sourceL, size_t(frames) * sizeof(float));
            std::memcpy(dstR, sourceR, size_t(frames) * sizeof(float));
        }
        sourceL = dstL;
        sourceR = dstR;
    }

    // Settings read once; every index stays inside the ring whatever a setter wrote meanwhile.
    const int32_t count = std::clamp(tapCount, 0, kMaxTaps);
    const int32_t split1 = firstSplit;
    const int32_t split2 = secondSplit;
    const int32_t spanFrames = std::clamp(span, 1, kRingFrames);
    const int32_t wrapFloats = 2 * spanFrames;
    const float direct = directGain;
    const int32_t version = layoutVersion.load(std::memory_order_acquire);
    int32_t now = current;
    if (now < 0 || now >= kRingFrames)
        now = 0;

    // One write stream per tap and side, in the order a frame's walk takes them: tap by tap,
    // left before right.
    Stream streams[2 * kMaxTaps];
    const int32_t streamCount = 2 * count;
    for (int32_t j = 0; j < count; ++j) {
        const int32_t stage = j < split1 ? 0 : (j < split2 ? 2 : 4);
        streams[2 * j] = {std::clamp(writeLeft[j] & ~1, 0, kRingFloats - 2), stages[stage],
                          derivedLeft[j].toLeft, derivedLeft[j].toRight};
        streams[2 * j + 1] = {std::clamp(writeRight[j] & ~1, 0, kRingFloats - 2), stages[stage + 1],
                              derivedRight[j].toLeft, derivedRight[j].toRight};
    }

    // The block goes in runs in which neither the read frame nor any stream wraps. Within a
    // run, a stream further ahead in the ring reaches a slot it shares with another at an
    // earlier frame, so running whole streams from the furthest ahead (ties in walk order)
    // adds into every slot in the order of the frame-by-frame walk. The read of a frame comes
    // after every write of that frame and before the later ones: after the streams at or
    // ahead of it, before the wrapped ones behind it.
    int32_t order[2 * kMaxTaps];
    for (int32_t i = 0; i < frames;) {
        int32_t run = std::min(frames - i, now >= spanFrames ? 1 : spanFrames - now);
        for (int32_t k = 0; k < streamCount; ++k) {
            const int32_t at = streams[k].at;
            run = std::min(run, at >= wrapFloats ? 1 : (wrapFloats - at) / 2);
            int32_t place = k;
            for (; place > 0 && streams[order[place - 1]].at < at; --place)
                order[place] = order[place - 1];
            order[place] = k;
        }
        int32_t next = 0;
        for (; next < streamCount && streams[order[next]].at >= 2 * now; ++next)
            addStream(ring, streams[order[next]], i, run);
        readFrames(inL + i, inR + i, outL + i, outR + i, ring + 2 * now, direct, run);
        for (; next < streamCount; ++next)
            addStream(ring, streams[order[next]], i, run);
        for (int32_t k = 0; k < streamCount; ++k) {
            if ((streams[k].at += 2 * run) >= wrapFloats)
                streams[k].at = 0;
        }
        if ((now += run) >= spanFrames)
            now = 0;
        i += run;
    }
    current = now;
    if (layoutVersion.load(std::memory_order_acquire) != version)
        return;
    for (int32_t j = 0; j < count; ++j) {
        writeLeft[j] = streams[2 * j].at;
        writeRight[j] = streams[2 * j + 1].at;
    }
}
