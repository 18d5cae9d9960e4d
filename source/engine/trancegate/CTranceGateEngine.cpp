/*
 * Renders a step pattern as two streams of gain factors, where 1 is an open gate and 0 a closed
 * one. The setters turn tempo, gate, shuffle and contour into per-sample increments and
 * coefficients; render then moves a phase through the current step, takes the step's gain from
 * computeStepGain, smooths it and lays fades, ramps and the dry/wet mix over it. restartAtStep
 * merely arms a countdown, and the restart itself happens inside render. When nothing moves,
 * render fills a constant instead, and a key of settings, steps and a state-change count decides
 * whether that constant still holds.
 */
#include "source/engine/trancegate/CTranceGateEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "source/engine/filters/SteadyState.h"
#include "source/engine/trancegate/TranceGatePhaseWalk.h"
#include "source/engine/trancegate/TranceGateTables.h"

// resetStepTable clears both tables with one memset that starts at stepsLeft, so nothing may lie
// between them.
static_assert(offsetof(CTranceGateEngine, stepsRight) ==
                  offsetof(CTranceGateEngine, stepsLeft) + sizeof(TranceGateStep) * kTGMaxSteps,
              "the two step tables form one block");

namespace {

// atomic_ref wants a non-const object, hence the cast; the load writes nothing. Relaxed order
// gives one whole value per field but no order between fields.
template <typename T>
T loadRelaxed(const T& field)
{
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

template <typename T>
void storeRelaxed(T& field, T value)
{
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

// Smoothing steps add a tiny offset so that a decaying state never turns denormal.
constexpr double kAntiDenormal = 1e-19;

// One step of a one-pole smoother, worked out in double and rounded to float. From 0 towards 1
// with coefficient 0.25 it gives 0.25, then 0.4375. Once the step is too small to change the
// float, the state comes back bit for bit, and renderSteadyRun tests for exactly that.
float smoothed(float state, float target, double coefficient)
{
    return static_cast<float>(state + (kAntiDenormal + (static_cast<double>(target) - state) * coefficient));
}

// The mix closes 0.5 percent of the remaining distance per sample, so about 63 percent of a jump
// is done after 200 samples.
float smoothedMix(float state, float target)
{
    return state + (static_cast<float>(kAntiDenormal) + (target - state) * 0.005f);
}

// A steady run is looked for again this many samples after a failed look: the look costs about
// two samples, and curves that move keep moving for longer than this.
constexpr int32_t kSteadyRetrySamples = 32;

// Lengths in samples; saturates where an extreme (but valid) tempo makes a bar huge.
int32_t samplesOf(double length)
{
    // Converting a double outside the int32_t range is undefined, so it is clamped first. The
    // lower bound leaves out the most negative integer, so updateTiming can negate a fade length
    // without overflow.
    return static_cast<int32_t>(std::clamp(length, -2147483647.0, 2147483647.0));
}

bool isTiedAndOn(const TranceGateStep& step)
{
    const TranceGateStep s = loadTranceGateStep(step);
    return s.tie != 0 && s.on;
}

}  // namespace

// ---- Steps and tables ------------------------------------------------------------------------

TranceGateStep loadTranceGateStep(const TranceGateStep& step)
{
    // Gives the caller a local copy that cannot change halfway through a calculation. The fields
    // are loaded one by one, so an edit that lands in between can leave old and new fields side by
    // side.
    TranceGateStep s;
    s.on = loadRelaxed(step.on);
    s.level = loadRelaxed(step.level);
    s.auxValue = loadRelaxed(step.auxValue);
    s.tie = loadRelaxed(step.tie);
    s.tieLevel = loadRelaxed(step.tieLevel);
    return s;
}

void storeTranceGateStep(TranceGateStep& destination, const TranceGateStep& source)
{
    // The source may be a live table as well, as in syncTranceGatePattern, so it is read through
    // the atomic loads too.
    const TranceGateStep s = loadTranceGateStep(source);
    storeRelaxed(destination.on, s.on);
    storeRelaxed(destination.level, s.level);
    storeRelaxed(destination.auxValue, s.auxValue);
    storeRelaxed(destination.tie, s.tie);
    storeRelaxed(destination.tieLevel, s.tieLevel);
}

const float* tgRaisedCosineTable()
{
    // Built once, however many engines start at the same moment on different threads.
    static const std::array<float, kTGRaisedCosineSize> table = [] {
        std::array<float, kTGRaisedCosineSize> t{};
        // Rises from 0 through 0.5 at the middle index. The divisor is the table size, not the
        // last index, so the last entry stays just below 1.
        for (int32_t i = 0; i < kTGRaisedCosineSize; ++i)
            t[i] = static_cast<float>((1.0 - std::cos(M_PI * i / kTGRaisedCosineSize)) * 0.5);
        return t;
    }();
    return table.data();
}

float tgRaisedCosine(float g)
{
    // The clamp keeps the index inside the table when rounding pushes a caller's position slightly
    // past either end. The index is truncated, not interpolated.
    g = std::clamp(g, 0.0f, 1.0f);
    return tgRaisedCosineTable()[static_cast<int32_t>(g * (kTGRaisedCosineSize - 1))];
}

bool tgIsSwingStep(int32_t step, int32_t speedIndex)
{
    // Steps 2, 6, 10 and so on at this speed fall at the same times as steps 1, 3, 5 and so on at
    // kTGSpeed16th. Other speeds have no swing.
    if (speedIndex == kTGSpeed32nd)
        return step % 4 == 2;
    if (speedIndex == kTGSpeed16th)
        return step % 2 == 1;
    return false;
}

void syncTranceGatePattern(CTranceGateEngine& engine)
{
    // With any other mode the right table is a pattern of its own and must not be overwritten.
    if (engine.channelMode != 0)
        return;
    for (int32_t i = 0; i < kTGMaxSteps; ++i)
        storeTranceGateStep(engine.stepsRight[i], engine.stepsLeft[i]);
}

// ---- Set-up ------------------------------------------------------------------------------------

CTranceGateEngine::CTranceGateEngine()
{
    // The order matters: resetPlayback works out gains from the steps and from the attack and
    // release fractions, so those must be in place before it runs.
    resetStepTable();
    updateTiming();
    updateContour();
    resetPlayback();
}

void CTranceGateEngine::resetStepTable()
{
    // The count is part of the steady-run key, so a run remembered before the change no longer
    // matches and render looks at the state afresh.
    countStateChange();
    // Field by field, so that the padding stays zero for byte-wise snapshots of the tables.
    std::memset(static_cast<void*>(stepsLeft), 0, sizeof stepsLeft + sizeof stepsRight);
    // Every step starts on, at full level and untied, which is a plain gate on each step.
    for (TranceGateStep* table : {stepsLeft, stepsRight}) {
        for (int32_t i = 0; i < kTGMaxSteps; ++i) {
            table[i].on = true;
            table[i].level = 1.0f;
            table[i].auxValue = 1.0f;
            table[i].tie = 0;
            table[i].tieLevel = 1.0f;
        }
    }
}

void CTranceGateEngine::setSampleRate(float rate)
{
    // Scales the contour coefficient, which is laid out for 44100 Hz: at 88200 Hz the factor is
    // 0.5, so the glide keeps roughly its length in time. The rate must be above 0. Both updates
    // below are needed, as each derives values from the rate.
    rateFactor = 44100.0f / rate;
    sampleRate = rate;
    updateTiming();
    updateContour();
}

void CTranceGateEngine::setEnabled(bool on)
{
    // Enabling an engine that is already enabled must not restart its pattern.
    if (on == enabled)
        return;
    countStateChange();
    enabled = on;
    publishRunning(false);
    if (on) {
        if (!noRestartRamp)
            restartRampLength = restartRampCounter = kRestartRampLength;
        // The gate is not running yet. The next render counts the 1 down on its first sample and
        // carries out the restart on its second.
        restartCountdown = 1;
        crossfadeCounter = -1;
    }
}

void CTranceGateEngine::setSpeedIndex(int32_t index)
{
    // Takes effect at once and leaves the phase as it is; pendingSpeedIndex is the way to wait for
    // a restart or step change.
    speedIndex = index;
    updateTiming();
}

void CTranceGateEngine::setContour(float x)
{
    contour = x;
    updateContour();
}

void CTranceGateEngine::setGate(float x)
{
    countStateChange();
    gate = x;
    // Maps 0..1 to an open part of 0.5..1 of the step. At 0 the reciprocal is 2, so the scaled
    // position reaches 1 halfway through the step. At 1 it is exactly 1.0f, which computeStepGain
    // compares for equality.
    gateLevel = static_cast<float>(1.0 - (1.0 - x) / 2.0);
    gateReciprocal = 1.0f / gateLevel;
}

void CTranceGateEngine::setShuffle(float x)
{
    countStateChange();
    shuffle = x;
    swingAmount = 0.75f * x;
}

void CTranceGateEngine::updateTiming()
{
    countStateChange();
    // A tempo of 0 would make the bar infinite and its integer part undefined.
    if (tempo > 0.0f && std::isfinite(tempo))
        lastGoodTempo = tempo;
    else
        tempo = lastGoodTempo;

    // A bar is four beats, in samples. At 120 beats per minute and 44100 Hz it is 88200, so a step
    // of 1/16 bar takes 5512.5 samples, the 5 ms release is 0.04 of the step and the 2 ms attack
    // 0.016.
    const double bar = 4.0 * sampleRate * 60.0 / tempo;
    stepLength = kTGSpeedTable[std::clamp(speedIndex, 0, kTGSpeedCount - 1)].bars * bar;
    // A step of length 0 would make the increment and both fractions infinite.
    if (stepLength == 0.0)
        stepLength = 1.0;
    phaseIncrement = 1.0 / stepLength;
    releaseFraction = 0.005 * sampleRate / stepLength;
    attackFraction = 0.002 * sampleRate / stepLength;

    const int32_t barInt = samplesOf(bar);
    delayLength = samplesOf(kTGDelayTable[std::clamp(delayIndex, 0, kTGDelayCount - 1)].bars * barInt);
    // The sign of the table entry picks the direction: positive bars fade in, negative bars fade
    // out, and the other length becomes 0. An index outside the table keeps the lengths as they
    // were.
    if (fadeIndex >= 0 && fadeIndex < kTGFadeCount) {
        const int32_t f = samplesOf(barInt * kTGFadeTable[fadeIndex].bars);
        fadeInLength = std::max(f, 0);
        fadeOutLength = f < 0 ? -f : 0;
    }
    if (fadeIndex == 0) {
        fadeInCounter = fadeOutCounter = -1;
    } else {
        // A fade under way is cut to the new length, so that counter divided by length stays at or
        // below 1 in render. Idle counters of -1 are left alone.
        if (fadeInCounter >= 0)
            fadeInCounter = std::min(fadeInCounter, fadeInLength);
        if (fadeOutCounter >= 0)
            fadeOutCounter = std::min(fadeOutCounter, fadeOutLength);
    }
}

void CTranceGateEngine::updateContour()
{
    countStateChange();
    // Bends the control so that most of its travel gives slow glides. At 44100 Hz a contour of 0
    // gives 0.0005, 0.5 gives about 0.00055, and 1 gives 1, where the gain follows its target at
    // once. The limit of 1 keeps lower rates from overshooting.
    const float c = 1.0f - 11.0f * (1.0f - contour) / (10.0f * (1.0f - contour) + 1.0f);
    const float c4 = c * c * c * c;
    contourCoefficient = std::min(1.0f, (0.9995f * c4 + 0.0005f) * rateFactor);
}

// ---- Restart and position ----------------------------------------------------------------------

void CTranceGateEngine::restartAtStep(int32_t offset, bool legato)
{
    countStateChange();
    // A disabled engine drops the request and cancels one still waiting.
    if (!enabled) {
        restartCountdown = -1;
        return;
    }
    if (!noRestartRamp)
        restartRampLength = restartRampCounter = kRestartRampLength;
    // The offset counts samples into the coming render, not steps: 0 restarts on the first sample
    // that takes the full path.
    restartCountdown = offset;
    // Arms the crossfade only; restart picks up the gains to fade from when the countdown ends,
    // and it does so only if this counter is above 0.
    if (legato)
        crossfadeLength = crossfadeCounter = kCrossfadeLength;
    else
        crossfadeCounter = -1;
}

// Keeps the modulo operations away from 0 and the step indices inside the tables, whatever
// stepCount holds.
int32_t CTranceGateEngine::patternLength() const { return std::clamp(stepCount, 1, kTGMaxSteps); }

TranceGateStepTriple CTranceGateEngine::stepTriple(const TranceGateStep* table, int32_t step) const
{
    const int32_t n = patternLength();
    const TranceGateStep* current = &table[step];
    // Step 0 is given itself as predecessor, which loadTranceGateSteps reads as no tie. The next
    // step does wrap: in a pattern of 16, step 15 is followed by step 0.
    const TranceGateStep* previous = step <= 0 ? current : &table[(step - 1) % n];
    return {current, &table[(step + 1) % n], previous};
}

void CTranceGateEngine::restart(TranceGateStepTriple& left, TranceGateStepTriple& right)
{
    countStateChange();
    restartCountdown = -1;
    publishStep(0);
    publishPhase(0.0);
    restarted = true;
    // A waiting speed change goes in before the swing is set up, because the speed decides which
    // steps swing.
    if (pendingSpeedIndex >= 0) {
        speedIndex = pendingSpeedIndex;
        updateTiming();
        pendingSpeedIndex = -1;
    }
    swingDelayLeft = swingDelayRight = 0.0f;
    // Whether step 1 will be late: a flag left from before the restart would make step 0
    // release towards a level the late step does not start at.
    setUpSwing(0);
    left = stepTriple(stepsLeft, 0);
    right = stepTriple(stepsRight, 0);

    // At phase 0 the attack has not begun, so the smoothed gain normally starts at 0, while
    // levelLeft takes the full level of the step. The restart ramp covers that difference.
    smoothedGainLeft = computeStepGain(left, 0.0, 0, &swingDelayLeft, 0.0f, false, &levelLeft);
    if (isStereo()) {
        smoothedGainRight = computeStepGain(right, 0.0, 1, &swingDelayRight, 0.0f, false, &levelRight);
    } else {
        smoothedGainRight = smoothedGainLeft;
        levelRight = levelLeft;
    }
    levelOutLeft = levelOutRight = 0.0f;
    startLevelLeft = startLevelRight = 0.0f;
    publishRunning(true);
    fadeInCounter = fadeInLength;
    fadeOutCounter = fadeOutLength;
    publishDelayCounter(delayLength);
    if (!noRestartRamp)
        restartRampLength = restartRampCounter = kRestartRampLength;
    // lastGainLeft and lastGainRight still hold the old pattern's gains here, since this sample
    // has not been rendered yet.
    if (crossfadeCounter > 0) {
        crossfadeFromLeft = lastGainLeft;
        crossfadeFromRight = lastGainRight;
    }
}

void CTranceGateEngine::setUpSwing(int32_t previous)
{
    // Call it after currentStep has been set and with both delays at 0: it sets a delay only for a
    // swinging step and never clears one.
    countStateChange();
    const int32_t n = patternLength();
    const bool swingsNow = tgIsSwingStep(currentStep, speedIndex);
    const bool swingsNext = tgIsSwingStep((currentStep + 1) % n, speedIndex);
    // A step that a tied step runs into keeps its time.
    if (swingsNow && !isTiedAndOn(stepsLeft[previous]))
        swingDelayLeft = swingAmount;
    if (swingsNow && !isTiedAndOn(stepsRight[previous]))
        swingDelayRight = swingAmount;
    if (swingsNext) {
        // Tells the release in computeStepGain that the next step starts late, so it falls to 0
        // and not onto the next level. A tie into that step cancels the delay.
        nextSwingLeft = !isTiedAndOn(stepsLeft[currentStep]);
        nextSwingRight = !isTiedAndOn(stepsRight[currentStep]);
    } else {
        nextSwingLeft = nextSwingRight = false;
    }
    // At "1/16" the delay is that of a 1/32 bar too.
    if (speedIndex == kTGSpeed16th) {
        // With shuffle at 1 the delay is 0.75 x 0.5 = 0.375 of a step.
        swingDelayLeft *= 0.5f;
        swingDelayRight *= 0.5f;
    }
}

void CTranceGateEngine::positionAtSamples(int64_t samples)
{
    countStateChange();
    const int32_t n = patternLength();
    // 1 / phaseIncrement is the step length. With 5512.5 samples per step and 16 steps, 100000
    // samples are 18.14 steps, which wraps to step 2 at phase 0.14.
    double pos = std::fmod(static_cast<double>(samples) / (1.0 / phaseIncrement), n);
    // Samples before the note (or a rate that runs backwards) would give a negative step.
    if (!(pos >= 0.0))
        pos = 0.0;
    // The limit keeps the index valid should pos ever reach the pattern length.
    const int32_t step = std::min(static_cast<int32_t>(pos), n - 1);
    publishStep(step);
    publishPhase(pos - step);

    swingDelayLeft = swingDelayRight = 0.0f;
    startLevelLeft = startLevelRight = 0.0f;
    const TranceGateStepTriple left = stepTriple(stepsLeft, step);
    // The smoothers are put straight onto the gain of the new position, so nothing glides in from
    // the old one.
    smoothedGainLeft = computeStepGain(left, phase, 0, &swingDelayLeft, 0.0f, false, &levelLeft);
    if (isStereo()) {
        const TranceGateStepTriple right = stepTriple(stepsRight, step);
        smoothedGainRight = computeStepGain(right, phase, 1, &swingDelayRight, 0.0f, false, &levelRight);
    } else {
        smoothedGainRight = smoothedGainLeft;
        levelRight = levelLeft;
    }

    fadeOutCounter = fadeOutLength;
    publishRunning(true);
    // Jumping into the middle of a pattern skips the start delay and the fade-in, whereas a
    // fade-out begins again at its full length.
    publishDelayCounter(0);
    fadeInCounter = 0;
    restartCountdown = -1;
    setUpSwing((step - 1 + n) % n);
}

// ---- Editor preview ----------------------------------------------------------------------------

void CTranceGateEngine::resetPlayback()
{
    countStateChange();
    publishRunning(false);
    // The gains are taken at the old step and phase, which go back to 0 only at the end. The clamp
    // keeps the step inside the table.
    const int32_t step = std::clamp(currentStep, 0, kTGMaxSteps - 1);
    const TranceGateStepTriple left = stepTriple(stepsLeft, step);
    const float gainLeft =
        computeStepGain(left, phase, 0, &swingDelayLeft, startLevelLeft, false, &levelLeft);
    // The mode stays 1 afterwards, so syncTranceGatePattern leaves the right table alone until it
    // is set to 0.
    channelMode = 1;
    const TranceGateStepTriple right = stepTriple(stepsRight, step);
    const float gainRight =
        computeStepGain(right, phase, 1, &swingDelayRight, startLevelRight, false, &levelRight);
    smoothedGainLeft = lastGainLeft = levelOutLeft = gainLeft;
    smoothedGainRight = lastGainRight = levelOutRight = gainRight;
    publishPhase(0.0);
    publishStep(0);
    restartCountdown = -1;
}

void CTranceGateEngine::disableRestartRamp()
{
    countStateChange();
    // The flag stops setEnabled, restartAtStep and restart from arming the ramp again; clearing
    // the counters also ends a ramp under way.
    noRestartRamp = true;
    restartRampLength = restartRampCounter = 0;
}

void CTranceGateEngine::getPlayState(bool& active, int32_t& step, float& stepPhase) const
{
    // The pattern counts as active only once the start delay has run out. The loads are separate,
    // so step and phase may come from neighbouring samples.
    active = loadRelaxed(running) && loadRelaxed(delayCounter) < 0;
    step = loadRelaxed(currentStep);
    // A double phase just below 1 rounds to 1.0f; the editor expects a phase inside its step.
    stepPhase = std::min(static_cast<float>(loadRelaxed(phase)), std::nextafter(1.0f, 0.0f));
}

// ---- Gains -------------------------------------------------------------------------------------

TranceGateLoadedSteps loadTranceGateSteps(const TranceGateStepTriple& steps)
{
    TranceGateLoadedSteps loaded;
    loaded.current = loadTranceGateStep(*steps.current);
    loaded.next = loadTranceGateStep(*steps.next);
    const TranceGateStep previous = loadTranceGateStep(*steps.previous);
    // Equal pointers mark step 0, which has no predecessor: a tie on the last step does not carry
    // over the loop point.
    loaded.previousTied = steps.previous != steps.current && previous.on && previous.tie != 0;
    return loaded;
}

float CTranceGateEngine::computeStepGain(const TranceGateStepTriple& steps, double x, int32_t /*channel*/,
                                         float* swingDelay, float startLevel, bool lateNext, float* levelOut)
{
    // Loads the steps anew for a single gain; render calls the other overload with steps it has
    // already loaded.
    return computeStepGain(loadTranceGateSteps(steps), x, swingDelay, startLevel, lateNext, levelOut);
}

inline float CTranceGateEngine::computeStepGain(const TranceGateLoadedSteps& steps, double x, float* swingDelay,
                                                float startLevel, bool lateNext, float* levelOut)
{
    const TranceGateStep& cur = steps.current;
    const TranceGateStep& next = steps.next;
    const bool prevTied = steps.previousTied;
    const int32_t k = currentStep;
    const bool lastStep = k >= patternLength() - 1;

    const float d = *swingDelay;
    // A late step is silent until its swing delay has passed.
    if (d > x) {
        *levelOut = 0.0f;
        return 0.0f;
    }
    const double g = gateReciprocal;
    // Without swing the division is by 1: skipped, the same value.
    const double xs = d == 0.0f ? g * std::max(0.0, x) : g * std::max(0.0, x - d) / (1.0 - d);

    float level;
    bool shape = true;
    // A tie into a step that is on ignores the gate length and holds to the end of the step. If
    // the next step is off, the gate closes as usual, but without a decay or release unless this
    // is the last step.
    if (cur.tie != 0 && next.on) {
        level = cur.on ? cur.tieLevel : 0.0f;
        // Inside a chain the level holds; ties do not reach over the loop point.
        shape = lastStep;
    } else {
        // Past the gate. levelOut is not written here, so it keeps the caller's value; render
        // passes in 0.
        if (xs > 1.0)
            return 0.0f;
        level = cur.on ? (prevTied ? cur.tieLevel : cur.level) : 0.0f;
        if (cur.tie != 0 && !lastStep)
            shape = false;
    }

    if (shape) {
        // A decay takes the place of the release. With decay 0.5 the level holds until position
        // 0.5 and then falls as a square: at 0.75, f is 0.5 and the level a quarter. The check on
        // the divisor covers a decay too small to divide by.
        if (decay > 0.0f) {
            const float q = 1.0f - decay;
            double f = 1.0 - q > 1e-10 ? 1.0 - (xs - q) / (1.0 - q) : 1.0;
            f = std::clamp(f, 0.0, 1.0);
            level = static_cast<float>(level * f * f);
        } else {
            // Multiplying by the reciprocal keeps the release the same length in time for any gate
            // setting, because positions are stretched by the same factor.
            const float r = static_cast<float>(releaseFraction * g);
            if (xs >= 1.0 - r) {
                // With the gate fully open the release lands on the next step's level.
                float target = 0.0f;
                if (gateReciprocal == 1.0f && next.on && (!lateNext || swingAmount == 0.0f))
                    target = next.level;
                // Runs from 1 at the start of the release to 0 at its end, so the level glides to
                // the target along the raised cosine.
                const float f = static_cast<float>(1.0 - (xs - 1.0 + r) / r);
                const float shaped = tgRaisedCosine(f);
                level = level - (level - target) * (1.0f - shaped);
            }
        }
    }
    *levelOut = level;

    // A step reached through a tie carries on without an attack, after levelOut has been set.
    if (prevTied)
        return level;
    // A late step rises from silence; any other rises from the level on which the step before it
    // ended, so equal levels show no dip.
    const float from = d > 0.0f ? 0.0f : startLevel;
    const float a = static_cast<float>(attackFraction * g);
    // xs is not negative, so a is above 0 whenever this holds and the division never meets 0.
    if (a > xs)
        return (level - from) * tgRaisedCosine(static_cast<float>(xs / a)) + from;
    return level;
}

// ---- Render ------------------------------------------------------------------------------------

void CTranceGateEngine::render(float* const out[2], int32_t n, bool outputsKept)
{
    // True after a render only if the pattern restarted within it.
    restarted = false;
    if (n <= 0)
        return;
    float* left = out[0];
    float* right = out[1];
    // outputsKept is the caller's word that the buffers still hold what the last render wrote.
    // With the same pointers, fillSteadyRun can then skip writing values that are already there.
    const bool sameOutputs = outputsKept && lastOpeningFill.left == left && lastOpeningFill.right == right;
    heldOpeningFill = sameOutputs ? lastOpeningFill : OpeningFill{};
    lastOpeningFill = OpeningFill{left, right, 0, 0.0f, 0.0f};
    // Mostly a held gate goes on with the run of the render before: no steps loaded.
    const int32_t continued = steadyRuns ? continueSteadyRun(left, right, n) : 0;
    if (continued == n)
        return;
    const int32_t length = patternLength();
    TranceGateStepTriple tripleLeft = stepTriple(stepsLeft, currentStep);
    TranceGateStepTriple tripleRight = stepTriple(stepsRight, currentStep);
    TranceGateLoadedSteps loadedLeft = loadTranceGateSteps(tripleLeft);
    TranceGateLoadedSteps loadedRight = loadTranceGateSteps(tripleRight);

    // The sample at which to look for a steady run next: directly after a run that was found, or
    // kSteadyRetrySamples later when there was none.
    int32_t nextSteadyLook = continued;
    for (int32_t i = continued; i < n; ++i) {
        if (steadyRuns && i >= nextSteadyLook) {
            const int32_t run = renderSteadyRun(loadedLeft, loadedRight, left + i, right + i, n - i);
            nextSteadyLook = i + (run > 0 ? run : kSteadyRetrySamples);
            if (run > 0) {
                // The loop's own increment adds the last sample of the run.
                i += run - 1;
                continue;
            }
        }
        // The full path moves what a steady run found holds.
        steadyRunMemo.valid = false;
        mixSmoothed = smoothedMix(mixSmoothed, mix);

        if (restartCountdown == 0) {
            restart(tripleLeft, tripleRight);
            loadedLeft = loadTranceGateSteps(tripleLeft);
            loadedRight = loadTranceGateSteps(tripleRight);
        } else if (restartCountdown > 0)
            --restartCountdown;

        // Start delay: the gate stays open and the pattern waits.
        if (delayCounter > -1)
            publishDelayCounter(delayCounter - 1);
        // The counter goes down before this test, so a delay of N holds N samples and a delay of 0
        // none.
        if (delayCounter >= 0) {
            left[i] = right[i] = 1.0f;
            lastGainLeft = lastGainRight = 1.0f;
            continue;
        }
        // Nothing is written for this sample; the buffers keep what the caller had in them.
        if (restartCountdown >= 0 || !running)
            continue;

        float levelL = 0.0f;
        const float gainL =
            computeStepGain(loadedLeft, phase, &swingDelayLeft, startLevelLeft, nextSwingLeft, &levelL);
        float gainR = gainL;
        float levelR = levelL;
        if (isStereo()) {
            levelR = 0.0f;
            gainR = computeStepGain(loadedRight, phase, &swingDelayRight, startLevelRight, nextSwingRight, &levelR);
        }

        const float louder = std::max(gainL, gainR);
        // Width 1 leaves each channel its own gain, width 0 gives both the louder one. Gains of
        // 0.2 and 0.8 at width 0.5 become 0.5 and 0.8.
        const float targetL = gainL + (louder - gainL) * (1.0f - width);
        const float targetR = gainR + (louder - gainR) * (1.0f - width);

        const double coefficient = contourCoefficient;
        smoothedGainLeft = smoothed(smoothedGainLeft, targetL, coefficient);
        smoothedGainRight = smoothed(smoothedGainRight, targetR, coefficient);
        // The levels glide at the same speed as the gains but leave out the attack; at the step
        // change they become the next step's start level.
        levelLeft = smoothed(levelLeft, levelL, coefficient);
        levelRight = smoothed(levelRight, levelR, coefficient);
        levelOutLeft = levelLeft;
        levelOutRight = levelRight;
        float v = smoothedGainLeft;
        float w = smoothedGainRight;

        if (fadeInCounter > 0 && fadeInLength > 0) {
            --fadeInCounter;
            const float k = 1.0f - static_cast<float>(fadeInCounter) / static_cast<float>(fadeInLength);
            // Fades from an open gate towards the pattern, not from silence: a gain of 0 comes out
            // as 0.75 when k is 0.25. k is 1 on the last sample.
            v = 1.0f + (v - 1.0f) * k;
            w = 1.0f + (w - 1.0f) * k;
        }
        // The restart ramp starts the curve at step 0's level, hiding the attack from silence.
        if (restartRampCounter > 0 && restartRampLength != 0) {
            --restartRampCounter;
            const float f = 1.0f - static_cast<float>(restartRampCounter) / static_cast<float>(restartRampLength);
            const float baseL = loadRelaxed(stepsLeft[0].level);
            const float baseR = isStereo() ? loadRelaxed(stepsRight[0].level) : baseL;
            v = baseL + f * (v - baseL);
            w = baseR + f * (w - baseR);
        }
        if (fadeOutCounter > 0 && fadeOutLength > 0) {
            --fadeOutCounter;
            const float k = static_cast<float>(fadeOutCounter) / static_cast<float>(fadeOutLength);
            v = 1.0f + (v - 1.0f) * k;
            w = 1.0f + (w - 1.0f) * k;
            if (fadeOutCounter == 0)
                v = w = 1.0f;
        }
        // Faded out: the gate stays open until the next restart arms the fade again.
        if (fadeOutCounter <= 0 && fadeOutLength > 0)
            v = w = 1.0f;
        // Kept before the crossfade and the mix, because a legato restart feeds these values back
        // in ahead of the mix, which would otherwise apply twice.
        lastGainLeft = v;
        lastGainRight = w;

        if (crossfadeCounter > 0) {
            // Starts at exactly 1, so the first sample after a legato restart repeats the old
            // gain.
            const float t = static_cast<float>(crossfadeCounter) / static_cast<float>(crossfadeLength);
            v += (crossfadeFromLeft - v) * t;
            w += (crossfadeFromRight - w) * t;
            --crossfadeCounter;
        }

        left[i] = 1.0f + (v - 1.0f) * mixSmoothed;
        right[i] = 1.0f + (w - 1.0f) * mixSmoothed;

        const double p = phase + phaseIncrement;
        if (p < 1.0) {
            publishPhase(p);
            continue;
        }

        // Step change.
        nextSteadyLook = i + 1;
        startLevelLeft = levelLeft;
        startLevelRight = levelRight;
        // Carrying over the fraction keeps the steps in time when their length is not a whole
        // number of samples.
        publishPhase(p - std::floor(p));
        // Cleared before setUpSwing, which would otherwise leave the old delay on a step that does
        // not swing.
        swingDelayLeft = swingDelayRight = 0.0f;
        const int32_t old = currentStep;
        // The modulo also brings a step beyond a shortened pattern back into range.
        publishStep((old + 1) % length);
        setUpSwing(old);
        tripleLeft = stepTriple(stepsLeft, currentStep);
        tripleRight = stepTriple(stepsRight, currentStep);
        loadedLeft = loadTranceGateSteps(tripleLeft);
        loadedRight = loadTranceGateSteps(tripleRight);

        if (pendingSpeedIndex >= 0) {
            // The samples already played in the step stay counted.
            const double oldIncrement = phaseIncrement;
            speedIndex = pendingSpeedIndex;
            updateTiming();
            if (oldIncrement > 0.0)
                publishPhase(phase / oldIncrement * phaseIncrement);
            pendingSpeedIndex = -1;
        }
    }
}

// ---- Steady runs -------------------------------------------------------------------------------

// While nothing moves (every smoother at its fixed point to the bit, no counter running, the
// step's gains flat) each sample repeats the one before, so a held open gate costs a fill.
bool CTranceGateEngine::countersIdle() const
{
    // Each clause matches a condition under which render would count, wait or blend. A counter
    // whose length is 0 does not stand in the way, as render ignores it too.
    return restartCountdown < 0 && delayCounter < 0 && running && !(fadeInCounter > 0 && fadeInLength > 0) &&
           !(restartRampCounter > 0 && restartRampLength != 0) && !(fadeOutCounter > 0 && fadeOutLength > 0) &&
           crossfadeCounter <= 0;
}

int32_t CTranceGateEngine::continueSteadyRun(float* left, float* right, int32_t count)
{
    // The gain was found flat from fromPhase up to flatEnd, so an earlier phase may lie in the
    // attack and is refused. The key comes last because it has to read the step tables.
    if (steadyRunMemo.valid && countersIdle() && phase >= steadyRunMemo.fromPhase && phase < steadyRunMemo.flatEnd &&
        holdsSteadyRunKey(steadyRunMemo.key))
        return fillSteadyRun(left, right, count);
    return 0;
}

int32_t CTranceGateEngine::renderSteadyRun(const TranceGateLoadedSteps& stepsLeftNow,
                                           const TranceGateLoadedSteps& stepsRightNow, float* left, float* right,
                                           int32_t count)
{
    if (!countersIdle())
        return 0;
    // Mostly the run goes on from where the last render left it, with nothing else changed.
    if (steadyRunMemo.valid && phase >= steadyRunMemo.fromPhase && phase < steadyRunMemo.flatEnd &&
        holdsSteadyRunKey(steadyRunMemo.key))
        return fillSteadyRun(left, right, count);
    steadyRunMemo.valid = false;
    // Compared by bits, without a tolerance: the fill stands in for the full path only if one more
    // smoothing step would change nothing.
    if (!sameBits(smoothedMix(mixSmoothed, mix), mixSmoothed))
        return 0;

    float levelL = 0.0f;
    const float gainL = computeStepGain(stepsLeftNow, phase, &swingDelayLeft, startLevelLeft, nextSwingLeft, &levelL);
    double flatEnd = flatGainEnd(stepsLeftNow, phase, swingDelayLeft, startLevelLeft, nextSwingLeft);
    float gainR = gainL;
    float levelR = levelL;
    if (isStereo()) {
        levelR = 0.0f;
        gainR = computeStepGain(stepsRightNow, phase, &swingDelayRight, startLevelRight, nextSwingRight, &levelR);
        flatEnd =
            std::min(flatEnd, flatGainEnd(stepsRightNow, phase, swingDelayRight, startLevelRight, nextSwingRight));
    }
    // flatGainEnd gives back the phase itself where the gain is moving, and its margin can put the
    // end slightly before the phase.
    if (!(flatEnd > phase))
        return 0;

    const float louder = std::max(gainL, gainR);
    const float targetL = gainL + (louder - gainL) * (1.0f - width);
    const float targetR = gainR + (louder - gainR) * (1.0f - width);
    const double coefficient = contourCoefficient;
    if (!sameBits(smoothed(smoothedGainLeft, targetL, coefficient), smoothedGainLeft) ||
        !sameBits(smoothed(smoothedGainRight, targetR, coefficient), smoothedGainRight) ||
        !sameBits(smoothed(levelLeft, levelL, coefficient), levelLeft) ||
        !sameBits(smoothed(levelRight, levelR, coefficient), levelRight))
        return 0;

    float v = smoothedGainLeft;
    float w = smoothedGainRight;
    // The same override as in render: after a fade-out the gate stays open. The other ramps need
    // no copy here, as countersIdle has ruled them out.
    if (fadeOutCounter <= 0 && fadeOutLength > 0)
        v = w = 1.0f;
    steadyRunMemo.key = steadyRunKey(stepsLeftNow, stepsRightNow);
    steadyRunMemo.fromPhase = phase;
    steadyRunMemo.flatEnd = flatEnd;
    steadyRunMemo.outLeft = 1.0f + (v - 1.0f) * mixSmoothed;
    steadyRunMemo.outRight = 1.0f + (w - 1.0f) * mixSmoothed;
    steadyRunMemo.v = v;
    steadyRunMemo.w = w;
    steadyRunMemo.valid = true;
    return fillSteadyRun(left, right, count);
}

int32_t CTranceGateEngine::fillSteadyRun(float* left, float* right, int32_t count)
{
    // The sample that crosses into the next step takes the full path.
    double x = phase;
    const int32_t k = walkTranceGatePhase(x, phaseIncrement, steadyRunMemo.flatEnd, count, steadyRunMemo.phaseStride);
    // The flat stretch ends before another sample fits; the caller goes on with the full path.
    if (k == 0)
        return 0;
    const OpeningFill& held = heldOpeningFill;
    // The buffers already hold this constant if the last render opened with it in the same place,
    // for at least as many samples.
    const bool stored = left == held.left && right == held.right && k <= held.frames &&
                        sameBits(held.outLeft, steadyRunMemo.outLeft) && sameBits(held.outRight, steadyRunMemo.outRight);
    if (!stored) {
        std::fill_n(left, k, steadyRunMemo.outLeft);
        std::fill_n(right, k, steadyRunMemo.outRight);
    }
    // The pointers match only for a run at the start of the block, the one stretch the next render
    // can reuse. It is noted even when the writing was skipped.
    if (left == lastOpeningFill.left && right == lastOpeningFill.right)
        lastOpeningFill = OpeningFill{left, right, k, steadyRunMemo.outLeft, steadyRunMemo.outRight};
    publishPhase(x);
    // Leaves the outputs and last gains as the full path would, so a legato restart right after a
    // run fades from the proper value.
    levelOutLeft = levelLeft;
    levelOutRight = levelRight;
    lastGainLeft = steadyRunMemo.v;
    lastGainRight = steadyRunMemo.w;
    return k;
}

CTranceGateEngine::SteadyRunKey CTranceGateEngine::steadyRunKey(const TranceGateLoadedSteps& stepsLeftNow,
                                                                const TranceGateLoadedSteps& stepsRightNow) const
{
    const int32_t n = patternLength();
    // Follows the rule of stepTriple, with step 0 as its own predecessor. Mix, width, decay, step
    // count and mode are held by value, so a change to them is noticed even without a new
    // state-change count.
    const int32_t previous = currentStep <= 0 ? currentStep : (currentStep - 1) % n;
    return SteadyRunKey{stateChanges,  mix,           width,       decay, stepCount, channelMode, stepsLeftNow,
                        stepsRightNow, currentStep, (currentStep + 1) % n, previous};
}

namespace {

// The fields of a step record that the gains read, as bits, one relaxed load each.
bool holdsGainStep(const TranceGateStep& loaded, const TranceGateStep& record)
{
    // auxValue is left out because computeStepGain does not read it; editing it lets the run go
    // on.
    return loaded.on == loadRelaxed(record.on) && sameBits(loaded.level, loadRelaxed(record.level)) &&
           loaded.tie == loadRelaxed(record.tie) && sameBits(loaded.tieLevel, loadRelaxed(record.tieLevel));
}

bool holdsGainSteps(const TranceGateLoadedSteps& loaded, const TranceGateStep* table, int32_t step, int32_t next,
                    int32_t previous)
{
    if (!holdsGainStep(loaded.current, table[step]) || !holdsGainStep(loaded.next, table[next]))
        return false;
    // Works out the tie afresh by the rule of loadTranceGateSteps. Only the outcome is compared,
    // so a new level on the previous step does not end the run.
    const bool previousTied = previous != step && loadRelaxed(table[previous].on) && loadRelaxed(table[previous].tie) != 0;
    return previousTied == loaded.previousTied;
}

}  // namespace

bool CTranceGateEngine::holdsSteadyRunKey(const SteadyRunKey& key) const
{
    // The right table plays only in stereo.
    return key.stateChanges == stateChanges && key.step == currentStep && key.stepCount == stepCount &&
           key.channelMode == channelMode && sameBits(key.mix, mix) && sameBits(key.width, width) &&
           sameBits(key.decay, decay) &&
           holdsGainSteps(key.stepsLeft, stepsLeft, key.step, key.nextStep, key.previousStep) &&
           (!isStereo() || holdsGainSteps(key.stepsRight, stepsRight, key.step, key.nextStep, key.previousStep));
}

// Mirrors computeStepGain's regions: the phase below which the gain stays what it is at x, or x
// where it is moving there (an attack or release between two levels, a decay). Region edges keep
// a margin far above the rounding of the position within the step, so that no sample near one
// is taken as flat.
double CTranceGateEngine::flatGainEnd(const TranceGateLoadedSteps& steps, double x, float swingDelay, float startLevel,
                                      bool lateNext) const
{
    constexpr double kEdgeMargin = 1e-9;
    const double d = swingDelay;
    if (d > x)
        return d;  // closed until the swing delay has passed
    const double g = gateReciprocal;
    // With these values a position cannot be turned back into a phase reliably, so no run is
    // claimed.
    if (!(g >= 1e-3) || !std::isfinite(g) || !(1.0 - d > 0.0))
        return x;
    const double xs = d == 0.0 ? g * std::max(0.0, x) : g * std::max(0.0, x - d) / (1.0 - d);
    // The inverse of the line above, less the margin. With reciprocal 2 and no delay, position 1
    // is phase 0.5; with reciprocal 1 and delay 0.375, position 0.5 is phase 0.6875. Both formulas
    // must change together with the one in computeStepGain.
    auto phaseWhere = [&](double scaled) { return (d == 0.0 ? scaled / g : d + scaled * (1.0 - d) / g) - kEdgeMargin; };

    const TranceGateStep& cur = steps.current;
    const TranceGateStep& next = steps.next;
    const bool lastStep = currentStep >= patternLength() - 1;
    // A tied step that needs no shaping is flat to its very end.
    double end = 1.0;
    bool shape = true;
    float level;
    if (cur.tie != 0 && next.on) {
        level = cur.on ? cur.tieLevel : 0.0f;
        shape = lastStep;
    } else {
        if (xs > 1.0)
            return 1.0;  // closed by the gate for the rest of the step
        end = phaseWhere(1.0);
        level = cur.on ? (steps.previousTied ? cur.tieLevel : cur.level) : 0.0f;
        if (cur.tie != 0 && !lastStep)
            shape = false;
    }
    if (shape) {
        // With a decay the whole open part counts as moving, even the stretch before the fall
        // begins; that costs speed, not accuracy.
        if (decay > 0.0f)
            return x;
        float target = 0.0f;
        if (gateReciprocal == 1.0f && next.on && (!lateNext || swingAmount == 0.0f))
            target = next.level;
        const float r = static_cast<float>(releaseFraction * g);
        // A release onto the level it starts from stays flat.
        if (!(sameBits(target, level) && r > 0.0f)) {
            if (xs >= 1.0 - r)
                return x;
            end = std::min(end, phaseWhere(1.0 - r));
        }
    }
    const float from = d > 0.0 ? 0.0f : startLevel;
    // An attack between two different levels is moving. With equal levels, or after a tie, there
    // is nothing to wait for.
    if (!steps.previousTied && !sameBits(level, from) && static_cast<float>(attackFraction * g) > xs)
        return x;
    return end;
}
