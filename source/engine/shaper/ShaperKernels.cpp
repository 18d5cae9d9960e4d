/*
 * Processes audio for the waveshaper and evaluates its curves for plotting. runShaperKernel picks
 * one kernel per curve number from a table built at compile time and feeds it the block in pieces.
 * Each kernel derives mix and drive from level and velocity, then runs EQ, shaping and dry/wet
 * mixing; filter and converter history lives in the voice state and carries over from piece to
 * piece. shapeShaperSample uses the same shape objects, so a plot follows the audible curve
 * without the EQ.
 */
#include "source/engine/shaper/ShaperKernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "source/engine/dsp/AtanShaping.h"
#include "source/engine/shaper/CShaperModule.h"
#include "source/engine/shaper/ShaperCurveTable.h"
#include "source/engine/shaper/ShaperVoiceState.h"

namespace {

constexpr float kTableThreshold = 0.07943282f;  // -22 dB: quieter inputs read the centre entry
constexpr float kDenormalGuard = 1e-19f;

// A NaN comes out as -1.
inline float clamp1(float x) { return std::fmin(std::fmax(x, -1.0f), 1.0f); }
inline float clamp01(float x) { return std::fmin(std::fmax(x, 0.0f), 1.0f); }

inline float sgnsqrt(float x) { return x < 0.0f ? -std::sqrt(-x) : std::sqrt(x); }

// Reflects the value back at -1 and 1 as often as needed, with period 4: 1.5 gives 0.5, 3 gives -1
// and 5 gives 1.
inline float fold(float u)
{
    if (std::fabs(u) <= 1.0f)
        return u;
    return std::fabs(std::fabs(std::fmod(u - 1.0f, 4.0f)) - 2.0f) - 1.0f;
}

inline float polynomial(float r)
{
    // The constant term means that an input of 0 gives about -0.305, not 0; an input of 1 gives
    // about 0.905.
    return -0.30481145f + r * (0.94454306f + r * (4.3228569f + r * (-5.1886024f + r * (-4.0671983f + r * 5.1986647f))));
}

inline float tableLookup(const float* table, float x)
{
    if (std::fabs(x) < kTableThreshold)
        x = 0.0f;
    // Limited before the conversion, so that no magnitude (nor a NaN) reaches the cast.
    const float position = std::fmin(std::fmax(x * 8191.0f, -8191.0f), 8191.0f);
    // The cast truncates towards zero and the index stays within 1..16383. An input of 0.08 gives
    // 655.28 and reads entry 8847; anything below the threshold reads entry 8192.
    return table[kShaperTableCentre + static_cast<int32_t>(position)];
}

// The shaping step of each curve, with the constants of the block folded in once.
struct SoftShape {
    // The norm scales the curve so that an input of 1 gives 1 at any positive drive. At drive 0 it
    // would divide by zero, so a norm of 0 marks that case and the sample passes unchanged.
    float scale, norm;
    explicit SoftShape(float d) : scale(20.0f * d), norm(d > 0.0f ? 1.0f / fastAtan(20.0f * d) : 0.0f) {}
    float operator()(float y) const { return norm > 0.0f ? fastAtan(scale * y) * norm : y; }
};
struct HeavyShape {
    // The added 0.01 keeps the argument in the divisor above zero when the drive is 0.
    float c, norm;
    explicit HeavyShape(float d) : c(15.0f * d), norm(0.5f / atanSeriesClip(15.0f * d + 0.01f)) {}
    float operator()(float y) const { return atanSeriesClip(c * y) * norm; }
};
struct FuzzShape {
    // With the row's drive scale of 1600, full level clips every sample beyond about 0.000625.
    float d;
    float operator()(float y) const { return clamp1(d * y); }
};
struct FoldShape {
    // The factor is fixed, so the level acts on this curve only through the mix. An input of 0.1
    // becomes 1.35 and folds to 0.65.
    float operator()(float y) const { return fold(13.5f * y); }
};
struct FlipShape {
    // Drive 0 passes the sample. At drive 1, c is 4 and post 0.5, so 0.25 with its root 0.5 gives
    // (0.25 + 0.25 * 4) * 0.5 = 0.625.
    float c, post;
    explicit FlipShape(float d) : c(4.0f * d), post(1.0f - 4.0f * d / 8.0f) {}
    float operator()(float y) const { return (y + (sgnsqrt(y) - y) * c) * post; }
};
struct TableShape {
    const float* table;
    float scale;
    float operator()(float y) const { return tableLookup(table, y * scale); }
};
struct PolyShape {
    // The inner limit keeps the fifth-degree polynomial within -1..1, outside which it grows
    // quickly.
    float d;
    float operator()(float y) const { return clamp1(polynomial(clamp1(d * y))); }
};
struct PassShape {
    float operator()(float y) const { return y; }
};

inline float eqTick(const libFX::CBiquadSection& s, libFX::CBiquadSection::ChannelState& c, float x)
{
    // The guard sits inside the recursion, so the feedback values do not decay into slow denormal
    // numbers during silence.
    const float y = s.b0 * x + s.b1 * c.x1 + s.b2 * c.x2 - s.a1 * c.y1 - s.a2 * c.y2 + kDenormalGuard;
    // The older sample must move first, or x1 would be overwritten before x2 has taken it.
    c.x2 = c.x1;
    c.x1 = x;
    c.y2 = c.y1;
    c.y1 = y;
    return y;
}

// The EQ stage of one frame. Split on: left through band 1 only, right through band 2 only;
// the two unused states run on silence so that they decay.
inline void eqFrame(ShaperVoiceState& v, bool split, float& l, float& r)
{
    if (!split) {
        // Both channels pass band 1 and then band 2, with one history per channel in each band.
        l = eqTick(v.eq2, v.eq2.state[0], eqTick(v.eq1, v.eq1.state[0], l));
        r = eqTick(v.eq2, v.eq2.state[1], eqTick(v.eq1, v.eq1.state[1], r));
    } else {
        l = eqTick(v.eq1, v.eq1.state[0], l);
        r = eqTick(v.eq2, v.eq2.state[1], r);
        eqTick(v.eq2, v.eq2.state[0], 0.0f);
        eqTick(v.eq1, v.eq1.state[1], 0.0f);
    }
}

// The frame every kernel but the oversampled one shares: EQ, shaping, mix.
template <typename Shape>
void runFrames(ShaperVoiceState& v, bool split, float** block, int32_t frames, float gain, float mix, Shape shape)
{
    float* left = block[0];
    float* right = block[1];
    for (int32_t n = 0; n < frames; ++n) {
        // The dry sample is taken before the EQ, so a mix of 0 returns the input without any
        // filtering. With dry 0.5, wet 0.3 and mix 0.25 the result is 0.45.
        const float xl = left[n], xr = right[n];
        float yl = xl, yr = xr;
        eqFrame(v, split, yl, yr);
        left[n] = xl + (shape(yl) * gain - xl) * mix;
        right[n] = xr + (shape(yr) * gain - xr) * mix;
    }
}

void runOversampled(ShaperVoiceState& v, bool split, float** block, int32_t frames, float gain, float mix, float d)
{
    // The EQ and the converter overwrite the block, so the dry signal needs a copy. The buffer
    // holds one piece, a length runShaperKernel guarantees.
    float dry[2][kShaperMaxKernelFrames];
    std::memcpy(dry[0], block[0], sizeof(float) * size_t(frames));
    std::memcpy(dry[1], block[1], sizeof(float) * size_t(frames));
    for (int32_t n = 0; n < frames; ++n)
        eqFrame(v, split, block[0][n], block[1][n]);
    const int32_t produced = v.converter.writeInput(block, frames);
    float** channels = v.converter.getChannelTable();
    const SoftShape shape(d);
    for (int32_t c = 0; c < 2; ++c) {
        const float* in = channels[c];
        float* out = channels[libFX::CSampleRateConverter::kOutputChannelOffset + c];
        if (!in || !out)
            continue;
        for (int32_t i = 0; i < produced; ++i)
            out[i] = shape(in[i]) * gain;
    }
    v.converter.readOutput(block);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t n = 0; n < frames; ++n)
            block[c][n] = dry[c][n] + (block[c][n] - dry[c][n]) * mix;
}

// The EQ-only curve's make-up for boosted bands, narrower bands losing more.
float eqOnlyCompensation(const ShaperVoiceState& v)
{
    // Cut or flat bands leave the gain at 1. A boost of 12 dB at Q position 0.5 takes off 6 + 4.8
    // = 10.8 dB, a factor of about 0.29.
    float g = 1.0f;
    if (v.eq1Gain > 0.0f)
        g *= std::pow(10.0f, (-12.0f * (1.0f - v.eq1QPosition) - 0.4f * v.eq1Gain) / 20.0f);
    if (v.eq2Gain > 0.0f)
        g *= std::pow(10.0f, (-12.0f * (1.0f - v.eq2QPosition) - 0.4f * v.eq2Gain) / 20.0f);
    return g;
}

struct BlockSetup {
    float mix;
    float drive;
};

BlockSetup setUp(const ShaperKernelSettings& s, const ShaperVoiceState& v, float driveScale)
{
    const float V = shaperVelocityFactor(v.velocity, s.driveCurve, v.velocityAmount);
    const float L = v.updateLevel;
    // The mix is limited but the drive is not: level 0.5, velocity factor 0.8 and a drive scale of
    // 1600 give mix 0.4 and drive 640.
    return {clamp01(L * V), driveScale * L * V};
}

// The curve is a template argument, so it is decided at compile time and the frame loop has no
// branch on it. The last case, EQ only, takes the computed make-up in place of the row's gain.
template <int32_t Curve>
void kernel(const ShaperKernelSettings& s, ShaperVoiceState& v, float** block, int32_t frames)
{
    const ShaperCurveRow& row = getShaperCurveTable()[Curve];
    const BlockSetup b = setUp(s, v, row.driveScale);
    const bool split = s.split != 0;
    const float gain = row.outputGain;
    if constexpr (Curve == 0)
        runFrames(v, split, block, frames, gain, b.mix, SoftShape(b.drive));
    else if constexpr (Curve == 1)
        runOversampled(v, split, block, frames, gain, b.mix, b.drive);
    else if constexpr (Curve == 2)
        runFrames(v, split, block, frames, gain, b.mix, HeavyShape(b.drive));
    else if constexpr (Curve == 3)
        runFrames(v, split, block, frames, gain, b.mix, FuzzShape{b.drive});
    else if constexpr (Curve == 4)
        runFrames(v, split, block, frames, gain, b.mix, FoldShape{});
    else if constexpr (Curve == 5)
        runFrames(v, split, block, frames, gain, b.mix, FlipShape(b.drive));
    else if constexpr (Curve >= kShaperCurveFirstTable && Curve < kShaperCurveFirstTable + kNumShaperTables)
        runFrames(v, split, block, frames, gain, b.mix,
                  TableShape{getShaperTransferTable(Curve - kShaperCurveFirstTable), 0.5f + 0.5f * b.drive});
    else if constexpr (Curve == 16)
        runFrames(v, split, block, frames, gain, b.mix, PolyShape{b.drive});
    else
        runFrames(v, split, block, frames, eqOnlyCompensation(v), b.mix, PassShape{});
}

using Kernel = void (*)(const ShaperKernelSettings&, ShaperVoiceState&, float**, int32_t);

template <int32_t... Curves>
constexpr auto makeKernels(std::integer_sequence<int32_t, Curves...>)
{
    // Entry i is the kernel for curve i, which is why the curve number can index the array
    // directly.
    return std::array<Kernel, sizeof...(Curves)>{&kernel<Curves>...};
}

constexpr auto kKernels = makeKernels(std::make_integer_sequence<int32_t, kNumShaperCurves>{});

}  // namespace

float shaperVelocityFactor(float velocity, float driveCurve, float amount)
{
    const float a = 5.0f * driveCurve;
    const float v = velocity;
    // Both branches map 0 to 0 and 1 to 1 and bend between them; velocity must lie in 0..1 to keep
    // the divisors at 1 or more. At velocity 0.5, a = 0 gives 0.5, a = -1 gives 0.667 and a = 1
    // gives 0.333. The amount then blends from a constant 1: with 0.5 the last becomes 0.667.
    const float k = a < 0.0f ? (1.0f - a) * v / (1.0f - a * v) : 1.0f - (1.0f - v) * (1.0f + a) / (1.0f + a * (1.0f - v));
    return 1.0f + (k - 1.0f) * amount;
}

void runShaperKernel(const ShaperKernelSettings& settings, ShaperVoiceState& voice, float** block, int32_t frames)
{
    // A curve number out of range leaves the block as it is.
    if (!block || !block[0] || !block[1] || frames <= 0 || settings.curve < 0 || settings.curve >= kNumShaperCurves)
        return;
    const Kernel run = kKernels[size_t(settings.curve)];
    float* piece[2] = {block[0], block[1]};
    for (int32_t done = 0; done < frames; done += kShaperMaxKernelFrames) {
        piece[0] = block[0] + done;
        piece[1] = block[1] + done;
        run(settings, voice, piece, std::min(kShaperMaxKernelFrames, frames - done));
    }
}

float shapeShaperSample(int32_t curve, float x, float d)
{
    // Returns the bare curve, without output gain or mix. Curve 1 shares curve 0's shape, as
    // oversampling changes only the rate it runs at; EQ only and unknown numbers return the input.
    switch (curve) {
    case 0:
    case 1: return SoftShape(d)(x);
    case 2: return HeavyShape(d)(x);
    case 3: return FuzzShape{d}(x);
    case 4: return FoldShape{}(x);
    case 5: return FlipShape(d)(x);
    case 16: return PolyShape{d}(x);
    default: break;
    }
    if (curve >= kShaperCurveFirstTable && curve < kShaperCurveFirstTable + kNumShaperTables)
        return TableShape{getShaperTransferTable(curve - kShaperCurveFirstTable), 0.5f + 0.5f * d}(x);
    return x;
}

void getShaperCurveFunction(CShaperModule* shaper, const float* input, float* output, int32_t count, float amount)
{
    plotShaperCurve(shaper ? shaper->getCurveNumber() : 0, input, output, count, amount);
}

void plotShaperCurve(int32_t curve, const float* input, float* output, int32_t count, float amount)
{
    if (!input || !output || count <= 0)
        return;
    // An unknown number is drawn as the fuzz curve, whereas runShaperKernel does not process one.
    if (curve < 0 || curve >= kNumShaperCurves)
        curve = kShaperCurveFuzz;
    ensureShaperTablesFor(curve);
    const ShaperCurveRow& row = getShaperCurveTable()[curve];
    const float d = amount * row.driveScale;
    const float m = clamp01(amount);
    // Mixes as the kernels do at full velocity. For fuzz at amount 0.5, an input of 0.25 clips to
    // 1, is scaled to 0.5 and mixes to 0.375.
    for (int32_t i = 0; i < count; ++i)
        output[i] = input[i] + (shapeShaperSample(curve, input[i], d) * row.outputGain - input[i]) * m;
}
