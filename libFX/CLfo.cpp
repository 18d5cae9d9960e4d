/*
 * Generates one low-frequency waveform value per tick through a function pointer chosen by
 * setShape. Setters store their value and call updateState, which recomputes increments, restarts
 * the waveform or applies the start phase for the current shape. For the sine, triangle and saw
 * shapes a new phase is staged in the pending fields and taken up by the next tick. init has to
 * run first, as it sets the function pointers and creates the random generator; release frees that
 * generator.
 */
#include "libFX/CLfo.h"

#include <algorithm>
#include <cmath>

namespace DSP::FX {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr uint32_t kGeneratorSeed = 0xCAC6701Fu;
constexpr uint32_t kGeneratorMultiplier = 0x2E687B5Bu;

// Rounding can carry a component slightly past 1, where asin would return NaN.
double clampUnit(double v) { return std::clamp(v, -1.0, 1.0); }

// Moves a sin-valued component by an angle, relative to the angle it stands at now.
double shiftComponent(double component, double angle)
{
    return clampUnit(std::sin(std::asin(clampUnit(component)) + angle));
}

// Hz of the plain divisions 1..8 for a tempo in beats per second.
double plainDivisionHz(uint32_t division, double beatsPerSecond)
{
    // At 120 bpm, 2 beats per second, division 1 gives 0.125 Hz, division 6 gives 2 Hz and
    // division 8 gives 8 Hz. The caller passes 1..8 only, so the default stands for 8.
    switch (division) {
    case 1: return beatsPerSecond * (1.0 / 16.0);
    case 2: return beatsPerSecond / 12.0;
    case 3: return beatsPerSecond * (1.0 / 8.0);
    case 4: return beatsPerSecond * (1.0 / 4.0);
    case 5: return beatsPerSecond * (1.0 / 2.0);
    case 6: return beatsPerSecond;
    case 7: return beatsPerSecond * 2.0;
    default: return beatsPerSecond * 4.0;
    }
}

}  // namespace

void CLfo::init()
{
    sampleRate = 44100.0;
    rate = 10.0;
    syncMode = 0;
    tempo = 120.0;
    phase = 0.0;
    pending = false;
    cosW = sinW = x = y = lastPhase = pendingX = pendingY = 0.0;
    cos2W = sin2W = x2 = y2 = lastPhase2 = pendingX2 = pendingY2 = 0.0;
    value = direction = cyclePos = pendingValue = pendingDirection = 0.0;
    position = increment = pendingPosition = held = slope = 0.0;
    squarePosition = squareIncrement = 0.0f;
    // Matches none of the shapes, so the first setShape does not take its early return.
    shape = -1;
    tickFunction = &tickNone;
    syncFunction = &syncDivisionToHz;
    // A second init keeps the generator it already has but seeds it again, so the random shapes
    // repeat the same sequence after each init.
    if (!generator)
        generator = new LfoRandomGenerator;
    generator->state = kGeneratorSeed;
    generator->multiplier = kGeneratorMultiplier;
}

void CLfo::release()
{
    delete generator;
    generator = nullptr;
}

void CLfo::setShape(uint32_t newShape)
{
    // Choosing the current shape again neither restarts the waveform nor disturbs its phase.
    if (static_cast<int32_t>(newShape) == shape)
        return;
    shape = static_cast<int32_t>(newShape);
    switch (newShape) {
    case Sine: tickFunction = &tickSine; break;
    case Triangle: tickFunction = &tickTriangle; break;
    case SawDown: tickFunction = &tickSawDown; break;
    case SineOctave: tickFunction = &tickSineOctave; break;
    case FoldedSine: tickFunction = &tickFoldedSine; break;
    case SampleHold: tickFunction = &tickSampleHold; break;
    case SmoothRandom: tickFunction = &tickSmoothRandom; break;
    case Square: tickFunction = &tickSquare; break;
    default: tickFunction = &tickNone; break;
    }
    // applyPhase has to follow restart, because it turns the waveform from the position restart
    // has just set.
    updateState(kRecomputeIncrements);
    updateState(kRestart);
    updateState(kApplyPhase);
}

void CLfo::setRate(double hz)
{
    // Only the step size changes, so the waveform runs on without a jump. In sync mode this rate
    // lasts until setTempo or setSyncMode computes the next one.
    rate = hz;
    updateState(kRecomputeIncrements);
}

void CLfo::setSyncMode(uint32_t division)
{
    syncMode = static_cast<int32_t>(division);
    // Division 0 ends the sync and leaves the last synced rate in place.
    if (syncMode != 0)
        rate = syncFunction(division, tempo);
    updateState(kRecomputeIncrements);
}

void CLfo::setTempo(double bpm)
{
    tempo = bpm;
    if (syncMode != 0)
        rate = syncFunction(static_cast<uint32_t>(syncMode), tempo);
    updateState(kRecomputeIncrements);
}

void CLfo::setSampleRate(double hz)
{
    sampleRate = hz;
    // Unlike a rate change, a new sample rate also sends the waveform back to its start phase.
    updateState(kRecomputeIncrements);
    updateState(kRestart);
    updateState(kApplyPhase);
}

void CLfo::reset()
{
    // Goes back to the phase last given to setPhase, not necessarily to 0.
    updateState(kRestart);
    updateState(kApplyPhase);
}

void CLfo::resetIfSynced()
{
    if (syncMode != 0)
        reset();
}

void CLfo::setPhase(double cycles)
{
    phase = cycles;
    updateState(kApplyPhase);
}

void CLfo::updateState(int32_t step)
{
    // Before a shape is chosen the setters merely store their values; setShape then runs all three
    // steps on them.
    if (!hasShape())
        return;
    switch (step) {
    case kRecomputeIncrements: recomputeIncrements(); break;
    case kRestart: restart(); break;
    case kApplyPhase: applyPhase(); break;
    default: break;
    }
}

double CLfo::syncDivisionToHz(uint32_t division, double tempo)
{
    const double beatsPerSecond = tempo / 60.0;
    if (division >= 1 && division <= 8)
        return plainDivisionHz(division, beatsPerSecond);
    // Three banks of the same eight divisions: plain, 1.5 times as fast, and two thirds as fast.
    // At 120 bpm division 6 gives 2 Hz, 14 gives 3 Hz and 22 gives about 1.33 Hz. Numbers outside
    // 1..24 give 1 Hz.
    if (division >= 9 && division <= 16)
        return plainDivisionHz(division - 8, beatsPerSecond) * 1.5;
    if (division >= 17 && division <= 24)
        return plainDivisionHz(division - 16, beatsPerSecond) * 0.6666666666666666;
    return 1.0;
}

double CLfo::drawRandom()
{
    if (!generator)
        return 0.0;  // released
    const uint32_t s = generator->state;
    // Uses the upper 16 bits, since the low bits of such a congruential generator repeat after
    // short periods. The remainder 0..31999 becomes -1..0.99994; the cast to signed comes before
    // the subtraction, which would otherwise wrap round. The first draw after init is (19910 -
    // 16000) / 16000 = 0.244375.
    const double r = (static_cast<int32_t>((s >> 16) % 32000u) - 16000) / 16000.0;
    generator->state = s * generator->multiplier + 1u;
    return r;
}

void CLfo::recomputeIncrements()
{
    // Cycles per sample: 10 Hz at 44,100 Hz is about 0.000227.
    const double perSample = rate / sampleRate;
    switch (shape) {
    case Sine:
        sinW = std::sin(kTwoPi * perSample);
        cosW = std::cos(kTwoPi * perSample);
        break;
    case SineOctave:
    case FoldedSine:
        sinW = std::sin(kTwoPi * perSample);
        cosW = std::cos(kTwoPi * perSample);
        sin2W = std::sin(2.0 * kTwoPi * perSample);
        cos2W = std::cos(2.0 * kTwoPi * perSample);
        break;
    case Triangle:
    case SampleHold:
    case SmoothRandom:
        // The triangle travels four units per cycle; the random shapes draw four times per cycle.
        increment = 4.0 * perSample;
        break;
    case SawDown:
        increment = perSample;
        break;
    case Square:
        squareIncrement = static_cast<float>(perSample);
        break;
    default:
        break;
    }
}

void CLfo::restart()
{
    switch (shape) {
    case Sine:
        // The pair stands for (sin, -cos) at angle 0, so the output starts at zero and rises.
        x = 0.0;
        y = -1.0;
        lastPhase = 0.0;
        break;
    case SineOctave:
    case FoldedSine:
        x = 0.0;
        y = -1.0;
        x2 = 0.0;
        y2 = -1.0;
        lastPhase = lastPhase2 = 0.0;
        break;
    case Triangle:
        value = 0.0;
        direction = 1.0;
        cyclePos = 0.0;
        break;
    case SawDown:
        position = 0.0;
        lastPhase = 0.0;
        break;
    case SampleHold:
    case SmoothRandom:
        position = 0.0;  // the held value and slope carry on
        break;
    case Square:
        squarePosition = 0.0f;
        break;
    default:
        break;
    }
}

void CLfo::applyPhase()
{
    const double p = phase;
    switch (shape) {
    case Sine: {
        // lastPhase is the phase already applied, so only the difference is turned. After a
        // restart it is 0, and p = 0.25 turns (0, -1) into (1, 0), the crest of the sine.
        const double d = kTwoPi * (p - lastPhase);
        pendingX = shiftComponent(x, d);
        pendingY = shiftComponent(y, d);
        lastPhase = p;
        pending = true;
        break;
    }
    case SineOctave:
    case FoldedSine: {
        const double d1 = kTwoPi * (p - lastPhase);
        pendingX = shiftComponent(x, d1);
        pendingY = shiftComponent(y, d1);
        lastPhase = p;
        // The second vector runs at twice the frequency, so a quarter cycle of the first is half a
        // cycle of this one.
        const double d2 = kTwoPi * (2.0 * p - lastPhase2);
        pendingX2 = shiftComponent(x2, d2);
        pendingY2 = shiftComponent(y2, d2);
        lastPhase2 = 2.0 * p;
        pending = true;
        break;
    }
    case Triangle: {
        // Absolute: the triangle goes to cycle position p.
        pendingValue = value;
        pendingDirection = direction;
        if (p == cyclePos)
            break;
        // Negative phases count as 0, and whole cycles are taken off: 2.25 becomes 0.25. Exactly 1
        // stays 1 and falls into the last quarter, which gives 0 and rising, the same as phase 0.
        double q = std::max(p, 0.0);
        while (q > 1.0)
            q -= 1.0;
        // One branch per quarter cycle: 0.125 gives 0.5 rising, 0.375 gives 0.5 falling, 0.625
        // gives -0.5 falling and 0.875 gives -0.5 rising.
        if (q < 0.25) {
            pendingValue = 4.0 * q;
            pendingDirection = 1.0;
        } else if (q < 0.5) {
            pendingValue = 1.0 - 4.0 * (q - 0.25);
            pendingDirection = -1.0;
        } else if (q < 0.75) {
            pendingValue = -4.0 * (q - 0.5);
            pendingDirection = -1.0;
        } else {
            pendingValue = 4.0 * (q - 0.75) - 1.0;
            pendingDirection = 1.0;
        }
        pendingValue = clampUnit(pendingValue);
        cyclePos = q;
        pending = true;
        break;
    }
    case SawDown: {
        if (p == lastPhase) {
            pendingPosition = position;
            break;
        }
        double q = p;
        while (q > 1.0)
            q -= 1.0;
        lastPhase = q;
        pendingPosition = std::clamp(q, 0.0, 1.0);
        pending = true;
        break;
    }
    case Square:
        // Takes effect directly instead of being staged; the next tick brings a position of 1 or
        // more back below 1.
        squarePosition = static_cast<float>(p);
        break;
    default:
        break;  // the random shapes have no phase
    }
}

double CLfo::tickNone(CLfo&) { return 0.0; }

double CLfo::tickSine(CLfo& lfo)
{
    if (lfo.pending) {
        lfo.x = lfo.pendingX;
        lfo.y = lfo.pendingY;
        lfo.pending = false;
    }
    // Rotates the vector by one sample's angle, so no sine is computed per tick. Both results are
    // formed from the old pair before either is stored; updating x first would spoil y.
    const double nx = lfo.x * lfo.cosW - lfo.y * lfo.sinW;
    const double ny = lfo.y * lfo.cosW + lfo.x * lfo.sinW;
    lfo.x = nx;
    lfo.y = ny;
    return nx;
}

void CLfo::takeStagedVectors()
{
    if (!pending)
        return;
    x = pendingX;
    y = pendingY;
    x2 = pendingX2;
    y2 = pendingY2;
    pending = false;
}

double CLfo::tickSineOctave(CLfo& lfo)
{
    lfo.takeStagedVectors();
    const double nx1 = lfo.x * lfo.cosW - lfo.y * lfo.sinW;
    const double ny1 = lfo.y * lfo.cosW + lfo.x * lfo.sinW;
    const double nx2 = lfo.x2 * lfo.cos2W - lfo.y2 * lfo.sin2W;
    const double ny2 = lfo.y2 * lfo.cos2W + lfo.x2 * lfo.sin2W;
    lfo.x = nx1;
    lfo.y = ny1;
    lfo.x2 = nx2;
    lfo.y2 = ny2;
    // Halving the sum of the two sines keeps the result within -1..1.
    return (nx1 + nx2) * 0.5;
}

double CLfo::tickFoldedSine(CLfo& lfo)
{
    lfo.takeStagedVectors();  // the second vector is taken but not advanced
    const double nx = lfo.x * lfo.cosW - lfo.y * lfo.sinW;
    const double ny = lfo.y * lfo.cosW + lfo.x * lfo.sinW;
    lfo.x = nx;
    lfo.y = ny;
    // The negative half is turned upwards at half height, so -1 becomes 0.5 and the output stays
    // within 0..1.
    return nx >= 0.0 ? nx : -0.5 * nx;
}

double CLfo::tickTriangle(CLfo& lfo)
{
    if (lfo.pending) {
        lfo.value = lfo.pendingValue;
        lfo.direction = lfo.pendingDirection;
        lfo.pending = false;
    }
    double v = lfo.value + lfo.direction * lfo.increment;
    if (v > 1.0) {
        // Reflects the overshoot at the peak: 1.01 becomes 1 - 1.01 + 1 = 0.99 and the direction
        // flips. The branch below mirrors this, taking -1.01 to -0.99.
        v = 1.0 - v + std::floor(v);
        lfo.direction = -lfo.direction;
    } else if (v < -1.0) {
        v = -1.0 - v - std::floor(-v);
        lfo.direction = -lfo.direction;
    }
    lfo.value = v;
    // Four units of travel make one cycle, so a quarter of the increment is the step in cycles
    // that applyPhase compares with.
    lfo.cyclePos += lfo.increment / 4.0;
    if (lfo.cyclePos >= 1.0)
        lfo.cyclePos = 0.0;
    return v;
}

double CLfo::tickSawDown(CLfo& lfo)
{
    double p = lfo.position;
    if (lfo.pending) {
        p = lfo.pendingPosition;
        lfo.pending = false;
    }
    p += lfo.increment;
    if (p > 1.0)
        p -= std::floor(p);
    lfo.position = p;
    // Falls from 1 to -1 as the position goes from 0 to 1; a position of 0.25 gives 0.5.
    return 1.0 - 2.0 * p;
}

double CLfo::tickSampleHold(CLfo& lfo)
{
    const double a = lfo.position + lfo.increment;
    if (a >= 1.0) {
        // Keeps the fraction, so the draws hold their average spacing. At 1 Hz and 44,100 Hz a new
        // value comes about every 11,025 samples; after init the output is 0 until the first draw.
        lfo.position = a - std::floor(a);
        lfo.held = lfo.drawRandom();
        return lfo.held;
    }
    lfo.position = a;
    return lfo.held;
}

double CLfo::tickSmoothRandom(CLfo& lfo)
{
    const double a = lfo.position + lfo.increment;
    if (a >= 1.0) {
        lfo.position = a - std::floor(a);
        const double r = lfo.drawRandom();
        // held is already the value to reach, so the output trails the draws by one interval.
        // Going from 0.2 to 0.8 the slope is 0.6, and halfway the result is 0.8 - 0.6 * 0.5 = 0.5.
        lfo.slope = r - lfo.held;
        lfo.held = r;
    } else {
        lfo.position = a;
    }
    // A straight line from the previous value to the new one over each interval.
    return lfo.held - lfo.slope * (1.0 - lfo.position);
}

double CLfo::tickSquare(CLfo& lfo)
{
    lfo.squarePosition += lfo.squareIncrement;
    if (lfo.squarePosition >= 1.0f)
        lfo.squarePosition -= std::floor(lfo.squarePosition);
    // High for the first half of the cycle, low for the second.
    return lfo.squarePosition < 0.5f ? 1.0 : -1.0;
}

}  // namespace DSP::FX
