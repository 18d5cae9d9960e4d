/*
 * Produces one modulation value per block from a phase and a table of shape functions. setShape
 * picks the function and its start phase, setRate and setPhaseOffset steer the phase, and tick
 * samples, advances and fades. Shape functions change the LFOSampleState they are given, so
 * valueAtStart, renderPreview and the held one-shot value work on separate states and leave the
 * running phase alone. The shape ids are shared by the function table, the matrix map,
 * lfoStartPhase and the test for random shapes in tick, so they must change together.
 */
#include "source/modmatrix/CLFOGenerator.h"

#include <algorithm>
#include <cmath>

#include "source/engine/wavetable/CrtRand.h"
#include "source/modmatrix/LFOShapeTables.h"
#include "source/modmatrix/ModRelaxed.h"

namespace {

using T = LFOShapeTables;

// Into [0, 1); a phase that is not a number starts over at 0, so that no read leaves a table.
double wrapped(double p)
{
    p -= std::trunc(p);
    if (p < 0.0)
        p += 1.0;
    // The last test also catches a tiny negative phase that rounds to exactly 1 when 1 is added.
    // An ordinary case: -0.25 becomes 0.75.
    return (p >= 0.0 && p < 1.0) ? p : 0.0;
}

// The shapes that wrap store the wrapped phase back.
double wrap(LFOSampleState& s)
{
    s.phase = wrapped(s.phase);
    return s.phase;
}

// The sine shapes take the fraction after rounding to single precision, without storing it.
float floatPhase(double p)
{
    float f = static_cast<float>(p);
    f -= std::trunc(f);
    if (f < 0.0f)
        f += 1.0f;
    return (f >= 0.0f && f < 1.0f) ? f : 0.0f;
}

// The phase must lie in [0, 1), which keeps the index within 0..2047.
float read(int32_t table, double p) { return lfoShapeTables()[table][static_cast<int32_t>(2048.0 * p)]; }
float readSine(float p) { return lfoShapeTables()[T::kSine][static_cast<int32_t>(2048.0f * p)]; }

float triangleUnipolar(LFOSampleState& s) { return static_cast<float>(std::fabs(2.0 * wrap(s) - 1.0)); }
float triangle(LFOSampleState& s) { return static_cast<float>(2.0 * std::fabs(2.0 * wrap(s) - 1.0) - 1.0); }
float sineUnipolar(LFOSampleState& s) { return read(T::kUnipolarSine, wrap(s)); }
float sine(LFOSampleState& s) { return readSine(floatPhase(s.phase)); }
float doubleSine(LFOSampleState& s)
{
    // Averaging the wave with its octave keeps the sum within the range of the sine table.
    return (readSine(floatPhase(s.phase)) + readSine(floatPhase(2.0 * s.phase))) * 0.5f;
}
float absDoubleSine(LFOSampleState& s)
{
    const float v = readSine(floatPhase(s.phase));
    // The negative half is folded upwards at half height: -1 becomes 0.5.
    return v >= 0.0f ? v : -v * 0.5f;
}
float rampUpUnipolar(LFOSampleState& s) { return static_cast<float>(wrap(s)); }
float rampUp(LFOSampleState& s) { return static_cast<float>(2.0 * wrap(s) - 1.0); }
float rampUp2(LFOSampleState& s) { return read(T::kRampUpFast, wrap(s)); }
float rampUp3(LFOSampleState& s) { return read(T::kRampUpSlow, wrap(s)); }
float rampDownUnipolar(LFOSampleState& s) { return static_cast<float>(1.0 - wrap(s)); }
float rampDown(LFOSampleState& s) { return static_cast<float>(1.0 - 2.0 * wrap(s)); }
float rampDown2(LFOSampleState& s) { return read(T::kRampDownSlow, wrap(s)); }
float rampDown3(LFOSampleState& s) { return read(T::kRampDownFast, wrap(s)); }
float squareUnipolar(LFOSampleState& s) { return s.phase >= 0.5 ? 1.0f : 0.0f; }
float square(LFOSampleState& s) { return s.phase >= 0.5 ? 1.0f : -1.0f; }
float squareTrapeze(LFOSampleState& s)
{
    // A triangle made seven times steeper and cut at ±1: a triangle value of 0.1 gives 0.7, and
    // from 1/7 upwards the output stays at 1.
    return static_cast<float>(std::clamp(7.0 * (2.0 * std::fabs(2.0 * wrap(s) - 1.0) - 1.0), -1.0, 1.0));
}
float squareRounded(LFOSampleState& s) { return read(T::kSquareRounded, wrap(s)); }
float peakUnipolar(LFOSampleState& s) { return read(T::kPeak, wrap(s)); }
float peak(LFOSampleState& s) { return read(T::kPeakBipolar, wrap(s)); }
float peakSoftUnipolar(LFOSampleState& s) { return read(T::kPeakSoft, wrap(s)); }
float peakSoft(LFOSampleState& s) { return read(T::kPeakSoftBipolar, wrap(s)); }

// The random shapes change twice per period: each half cycle starts a new value or segment.
bool newHalfCycle(LFOSampleState& s)
{
    // The half cycle is taken off the stored phase, so for these shapes the phase normally runs
    // from 0 to 0.5, twice per period.
    if (s.phase < 0.5)
        return false;
    s.phase -= 0.5;
    return true;
}

float sampleAndHold(LFOSampleState& s)
{
    if (newHalfCycle(s))
        s.level = 2.0f * lfoRandomDraw(s) - 1.0f;
    return static_cast<float>(s.level);
}

float segmentValue(LFOSampleState& s)
{
    if (newHalfCycle(s))
        lfoNewRandomSegment(s);
    // Over a half cycle the phase term grows from 0 to the full slope. With level 0.2 and slope
    // 0.6, phase 0.25 gives 0.5, and the end near 0.8 is where lfoNewRandomSegment starts the next
    // segment.
    return static_cast<float>(s.level + s.phase * 2.0 * s.slope);
}

float randomSegmentsUnipolar(LFOSampleState& s) { return segmentValue(s); }
float randomSegments(LFOSampleState& s) { return 2.0f * segmentValue(s) - 1.0f; }

// Without a table (an LFO before its custom shape is given, a shape picture) the shape is silent.
float custom(LFOSampleState& s)
{
    const double p = wrap(s);
    if (!s.customTable || s.customLength <= 0)
        return 0.0f;
    // The limit covers a product that rounds up to the length itself. With 1023 entries, phase 0.5
    // reads entry 511.
    const int32_t i = std::min(static_cast<int32_t>(s.customLength * p), s.customLength - 1);
    // The editor may rewrite the table meanwhile; each entry is read whole.
    return loadRelaxed(s.customTable[i]);
}

}  // namespace

// Indexed by shape id. Ids 22 and 23 share one function, and 26 is the custom shape.
const LFOSampleFunction kLFOSampleFunctions[kLFONumShapeIds] = {
    triangleUnipolar, triangle,      sineUnipolar,  sine,           doubleSine,    absDoubleSine, rampUpUnipolar,
    rampUp,           rampUp2,       rampUp3,       rampDownUnipolar, rampDown,    rampDown2,     rampDown3,
    squareUnipolar,   square,        squareTrapeze, squareRounded,  peakUnipolar,  peak,          peakSoftUnipolar,
    peakSoft,         sampleAndHold, sampleAndHold, randomSegmentsUnipolar, randomSegments, custom,
};

// Translates a selection index into a shape id: index 0 gives 1, the triangle. The last three
// indices all give the custom shape, so the table passed to setCustomTable decides what they play.
const int32_t kMatrixLFOShapeMap[kMatrixLFOShapeCount] = {1,  3,  4,  5,  7,  8,  9,  11, 12, 13,
                                                          15, 16, 17, 19, 21, 23, 25, 26, 26, 26};

// At 0.75 the bipolar triangle and the trapeze cross zero on the way up; at 0.5 the squares have
// just switched to 1.
float lfoStartPhase(int32_t shapeId)
{
    switch (shapeId) {
    case 0:
    case 1:
    case 16:
    case 17:
        return 0.75f;
    case 14:
    case 15:
        return 0.5f;
    default:
        return 0.0f;
    }
}

float lfoRandomDraw(LFOSampleState& state)
{
    // The value comes from the upper 16 bits before the state advances; the unsigned
    // multiplication wraps on overflow by definition. The added 1 also gets a state of 0 moving.
    const uint32_t r = state.randomState >> 16;
    state.randomState = state.randomState * state.randomMultiplier + 1u;
    return static_cast<float>(r) * kLFORandomScale;
}

void lfoSeedRandom(LFOSampleState& state)
{
    const uint32_t seed = static_cast<uint32_t>(crtRand());
    state.randomState = seed * kLFORandomMultipliers[seed % 64];
    // The multiplier is chosen from the new state, so the seed decides both the starting point and
    // the sequence. Each seeding takes one value from crtRand.
    state.randomMultiplier = kLFORandomMultipliers[state.randomState % 64];
}

void lfoNewRandomSegment(LFOSampleState& state)
{
    // The old segment's end becomes the new start, so the curve has no jump.
    const float start = static_cast<float>(state.level + state.slope);
    float slope = lfoRandomDraw(state) - start;
    // Targets closer than 0.1 are redrawn so that the curve keeps moving: from 0.5, a draw of 0.55
    // is rejected and 0.9 gives slope 0.4. After ten redraws the last one is accepted, which
    // bounds the time spent here.
    for (int32_t redraw = 0; redraw < 10 && slope > -0.1 && slope < 0.1; ++redraw)
        slope = lfoRandomDraw(state) - start;
    state.slope = slope;
    state.level = start;
}

// ---- Generator ---------------------------------------------------------------------------------

CLFOGenerator* CLFOGenerator::init(const int32_t* shapeMap, int32_t shapeCount)
{
    shapeMap_ = shapeMap;
    shapeCount_ = shapeCount;
    sampleFunction_ = kLFOSampleFunctions[3];
    shapeId_ = 3;
    oneShot_ = false;
    oneShotFinished_ = false;
    stopped_ = false;
    sampleRate_ = kSampleRate;
    rate_ = 1.0f;
    // Clears the phase, the random state and the custom table, so the increment and the seed must
    // be set after it.
    state_ = LFOSampleState{};
    state_.increment = static_cast<double>(rate_) / sampleRate_;
    phaseOffset_ = 0.0f;
    startPhase_ = 0.0f;
    levelOffset_ = 0.0f;
    levelScale_ = 1.0f;
    fade_ = 1.0f;
    fadeStep_ = kFadeStep;
    cyclesSinceRestart_ = 0.0;
    lfoSeedRandom(state_);
    return this;
}

void CLFOGenerator::setShape(int32_t index)
{
    if (!shapeMap_ || shapeCount_ <= 0)
        return;
    const int32_t id = shapeMap_[std::clamp(index, 0, shapeCount_ - 1)];
    // An id without a function leaves the former shape in place.
    if (id < 0 || id >= kLFONumShapeIds)
        return;
    sampleFunction_ = kLFOSampleFunctions[id];
    // The running phase is not moved; the new start phase takes effect on it at the next restart.
    startPhase_ = lfoStartPhase(id);
    shapeId_ = id;
}

void CLFOGenerator::setRate(float hz)
{
    // Not a number counts as no rate at all.
    if (!(hz > 0.0f))
        hz = 0.0f;
    // Below half the sample rate, a single sample advances less than half a cycle.
    hz = std::min(hz, 0.4999f * sampleRate_);
    if (hz == rate_)
        return;
    rate_ = hz;
    // Rates under 0.0001 Hz count as stopped: 0.00005 gives int(0.5) = 0. tick then fades the
    // output out.
    stopped_ = static_cast<int32_t>(rate_ * 10000.0f) == 0;
    state_.increment = static_cast<double>(rate_) / sampleRate_;
    state_.phase = wrapped(state_.phase);
}

void CLFOGenerator::setPhaseOffset(float cycles)
{
    if (cycles == phaseOffset_)
        return;
    // Only the difference is applied, so a running LFO keeps its progress: moving the offset from
    // 0 to 0.25 takes phase 0.9 to 0.15.
    state_.phase = wrapped(state_.phase + (static_cast<double>(cycles) - phaseOffset_));
    phaseOffset_ = cycles;
    state_.increment = static_cast<double>(rate_) / sampleRate_;
}

void CLFOGenerator::setLevelOffset(float v)
{
    // Offset and scale share the range: v = 1 gives 0.5 and 0.5, so a shape within ±1, scaled and
    // then shifted, covers 0..1.
    levelOffset_ = v / 2.0f;
    levelScale_ = 1.0f - std::fabs(v / 2.0f);
}

void CLFOGenerator::setCustomTable(const float* table, int32_t length)
{
    state_.customTable = table;
    state_.customLength = length;
}

void CLFOGenerator::nextRandomTarget(float value)
{
    state_.level = value;
    // With no slope, the new segment starts exactly at value.
    state_.slope = 0.0;
    lfoNewRandomSegment(state_);
}

void CLFOGenerator::restart(double samples)
{
    lfoNewRandomSegment(state_);
    // Sample and hold draws only when a half cycle ends, so it needs a value ready for the first
    // one.
    state_.level = 2.0f * lfoRandomDraw(state_) - 1.0f;
    if (rate_ > 0.0f) {
        fade_ = 1.0f;
        // samples counts as time already run: at 2 Hz and 48000 samples per second, 12000 samples
        // start the cycle half way through.
        state_.phase = wrapped(samples * rate_ / sampleRate_ + phaseOffset_ + startPhase_);
    } else {
        // Silent until a rate is set; then the fade brings it in.
        state_.phase = 0.0;
        fade_ = 0.0f;
    }
    cyclesSinceRestart_ = 0.0;
    oneShotFinished_ = false;
}

float CLFOGenerator::tick(int32_t n)
{
    if (oneShot_ && oneShotFinished_) {
        // Holds the value just before the cycle's end.
        LFOSampleState held = freshState(wrapped(static_cast<double>(phaseOffset_) + startPhase_ + 0.999999));
        return heldFade(shaped(sampleFunction_(held)));
    }
    if (oneShot_) {
        // The offsets are removed to get the progress since the start of the cycle. At 0.98 with a
        // step of 0.03 the end falls inside this block, so this call still samples normally and
        // the next one holds.
        double q = state_.phase - phaseOffset_ - startPhase_;
        q -= std::floor(q);
        if (q + state_.increment * n >= 1.0)
            oneShotFinished_ = true;
    }
    // Sampled before the phase advances, so the value belongs to the start of the block.
    const float v = sampleFunction_(state_);
    const float step = static_cast<float>(state_.increment * n);
    state_.phase += step;
    cyclesSinceRestart_ += step;
    float out = shaped(v);
    if (stopped_) {
        // The phase keeps its own increment while the output fades, so the level sinks over
        // several blocks instead of cutting off.
        fade_ = std::clamp(fade_ - static_cast<float>(n) * fadeStep_, 0.0f, 1.0f);
        out *= fade_;
    } else if (fade_ < 1.0f) {
        fade_ = std::clamp(fade_ + static_cast<float>(n) * fadeStep_, 0.0f, 1.0f);
        out *= fade_;
    }
    if (state_.phase >= 1.0) {
        // Sine and square shapes do not store a wrapped phase themselves, so it is done here. The
        // custom shape also passes the test below, but it reads neither level nor slope.
        state_.phase -= std::trunc(state_.phase);
        if (shapeId_ >= 22)
            lfoNewRandomSegment(state_);
    }
    return out;
}

float CLFOGenerator::valueAtStart()
{
    // The separate state means that asking for this value does not advance the LFO.
    LFOSampleState start = freshState(static_cast<double>(phaseOffset_) + startPhase_);
    return heldFade(shaped(sampleFunction_(start)));
}

void CLFOGenerator::renderPreview(float* output, int32_t n, float cycles) const
{
    if (!output || n <= 0)
        return;
    const double step = static_cast<double>(cycles) / n;
    // Random draws and phase changes stay in this copy. With n = 100 and 2 cycles, each output
    // value moves the phase by 0.02; no fade is applied.
    LFOSampleState preview = state_;
    preview.phase = static_cast<double>(phaseOffset_) + startPhase_;
    preview.slope = 0.0;
    preview.increment = step;
    for (int32_t i = 0; i < n; ++i) {
        output[i] = shaped(sampleFunction_(preview));
        preview.phase = wrapped(preview.phase + step);
    }
}

float CLFOGenerator::heldFade(float out)
{
    if (stopped_ || fade_ < 1.0f) {
        // Applies the present fade without advancing it; tick alone moves it on.
        fade_ = std::clamp(fade_, 0.0f, 1.0f);
        out *= fade_;
    }
    return out;
}

LFOSampleState CLFOGenerator::freshState(double phase) const
{
    LFOSampleState s;
    s.phase = phase;
    s.increment = state_.increment;
    s.customTable = state_.customTable;
    s.customLength = state_.customLength;
    // Seeded afresh, so random shapes read from this state do not use up the running sequence.
    lfoSeedRandom(s);
    return s;
}
