#pragma once

#include <atomic>
#include <cstdint>

#include "source/engine/trancegate/TranceGatePhaseWalk.h"

// One step of one channel of a trance-gate pattern.
struct TranceGateStep {
    bool on = true;           // an off step has level 0
    float level = 1.0f;       // gain outside a tied chain
    float auxValue = 1.0f;    // kept for the editor, not read by the gains
    int32_t tie = 0;          // non-zero: linked to the step after it
    float tieLevel = 1.0f;    // gain inside a tied chain
};

// Step records are written by the editor's thread while the audio thread reads them, so both
// sides go field by field through relaxed atomic accesses.
TranceGateStep loadTranceGateStep(const TranceGateStep& step);
void storeTranceGateStep(TranceGateStep& destination, const TranceGateStep& source);

inline constexpr int32_t kTGMaxSteps = 128;
inline constexpr int32_t kTGRaisedCosineSize = 65535;

// The shared raised-cosine table, entry i = (1 - cos(pi i / 65535)) / 2; built on first use.
const float* tgRaisedCosineTable();
// T(g) = entry[(int)(g x 65534)] with g clamped to 0..1.
float tgRaisedCosine(float g);

// The three steps a gain depends on: the one playing, the one after it and the one before it
// (the step itself at step 0, so that no tie reaches over the loop point).
struct TranceGateStepTriple {
    const TranceGateStep* current;
    const TranceGateStep* next;
    const TranceGateStep* previous;
};

// The values of a triple's steps, loaded once per step (and render call) instead of per sample:
// an edit from another thread is heard from the next block on.
struct TranceGateLoadedSteps {
    TranceGateStep current;
    TranceGateStep next;
    bool previousTied;  // the step before is on and tied into this one (never at step 0)
};
TranceGateLoadedSteps loadTranceGateSteps(const TranceGateStepTriple& steps);

// Turns a step pattern into a left and a right gain curve, rendered per sample at the engine
// rate. A plain record: the owner (one trance gate, or the editor's private preview) writes its
// fields directly and calls the operations below from one thread; render neither allocates nor
// locks. Gains are single precision, phase and timing double precision.
//
// The only other thread is the editor's: it reads getPlayState and writes step records with
// storeTranceGateStep followed by syncTranceGatePattern. The four play-state fields are
// therefore written through relaxed atomic stores.
class CTranceGateEngine {
public:
    static constexpr int32_t kRestartRampLength = 88;
    static constexpr int32_t kCrossfadeLength = 200;

    // 44,100 Hz, 120 BPM, "1/64", 32 default steps, switched off; the gains of step 0 at phase 0
    // are computed as resetPlayback computes them, which leaves channelMode at 1.
    CTranceGateEngine();

    void setSampleRate(float rate);
    // Unchanged: nothing. Otherwise stops; switching on schedules a restart at step 0 on the
    // second sample of the next render.
    void setEnabled(bool on);
    // index 0..23; takes effect at once, phase unchanged.
    void setSpeedIndex(int32_t index);
    void setContour(float x);
    void setGate(float x);
    void setShuffle(float x);

    // Bar, step, delay and fade lengths from tempo, speed, delay and fade. The owner runs it
    // after writing tempo, delayIndex or fadeIndex. A tempo that is not positive and finite is
    // put back to the last good one.
    void updateTiming();
    // contourCoefficient from contour and rateFactor.
    void updateContour();

    // Schedules a restart at step 0 offset samples into the next render (enabled engine only;
    // a disabled one cancels a scheduled restart). Legato cross-fades from the last gains.
    void restartAtStep(int32_t offset, bool legato);
    // Writes up to n gains per channel into out[0] (left) and out[1] (right). Samples are left
    // untouched while a restart is scheduled or the engine is not running. outputsKept: out holds,
    // untouched since, what the last render wrote there; a steady run that opens the block with
    // the gains the last one opened it with then stores nothing.
    void render(float* const out[2], int32_t n, bool outputsKept = false);
    // The gain of one channel at phase; levelOut receives the plain step level (without the
    // attack), except where the step is closed by its gate or swing.
    float computeStepGain(const TranceGateStepTriple& steps, double phase, int32_t channel, float* swingDelay,
                          float startLevel, bool lateNext, float* levelOut);
    // Inlined into the render loop, the one place it runs per sample.
    [[gnu::always_inline]] inline float computeStepGain(const TranceGateLoadedSteps& steps, double phase,
                                                        float* swingDelay, float startLevel, bool lateNext,
                                                        float* levelOut);
    // Places the pattern where an uninterrupted run would be samples after its restart (delay
    // and fade-in skipped); cancels a scheduled restart and starts running.
    void positionAtSamples(int64_t samples);

    // Both tables back to default steps.
    void resetStepTable();
    // Editor preview: stops, recomputes the gains at the current position, rewinds to step 0.
    void resetPlayback();
    // Editor preview: restarts jump straight to the pattern.
    void disableRestartRamp();

    // active: running and past the start delay.
    void getPlayState(bool& active, int32_t& step, float& stepPhase) const;
    double getStepDuration() const { return stepLength; }

    // ---- Fields, in this order -------------------------------------------------------------
    bool noRestartRamp = false;
    // Off: every sample takes the full path, which samples repeating a steady state skip.
    bool steadyRuns = true;
    bool enabled = false;
    float sampleRate = 44100.0f;
    float tempo = 120.0f;
    float mixSmoothed = 1.0f;
    float mix = 1.0f;
    float contour = 0.0f;
    float width = 1.0f;
    float gateLevel = 1.0f;
    float gate = 1.0f;
    float decay = 0.0f;
    float shuffle = 0.0f;
    float swingAmount = 0.0f;
    int32_t delayIndex = 0;
    int32_t fadeIndex = 0;
    int32_t restartRampLength = kRestartRampLength;
    int32_t restartRampCounter = kRestartRampLength;
    bool restarted = false;
    int32_t stepCount = 32;
    int32_t channelMode = 0;  // 0 mono (right follows left), 1 stereo
    int32_t speedIndex = 1;
    int32_t pendingSpeedIndex = -1;
    // One block of 256 records: the editor's undo snapshots both tables together.
    TranceGateStep stepsLeft[kTGMaxSteps];
    TranceGateStep stepsRight[kTGMaxSteps];
    int32_t restartCountdown = -1;
    int32_t currentStep = 0;
    int32_t delayCounter = 0;
    int32_t delayLength = 0;
    int32_t fadeInCounter = -1;
    int32_t fadeInLength = 0;
    int32_t fadeOutCounter = -1;
    int32_t fadeOutLength = 0;
    double phaseIncrement = 0.0;
    double phase = 0.0;
    float contourCoefficient = 0.0f;
    float smoothedGainLeft = 0.0f;
    float smoothedGainRight = 0.0f;
    float levelLeft = 0.0f;
    float levelRight = 0.0f;
    float gateReciprocal = 1.0f;
    float swingDelayLeft = 0.0f;
    float swingDelayRight = 0.0f;
    bool nextSwingLeft = false;
    bool nextSwingRight = false;
    double releaseFraction = 0.0;
    double attackFraction = 0.0;
    bool running = false;
    float rateFactor = 1.0f;
    double stepLength = 0.0;
    float lastGainLeft = 0.0f;
    float lastGainRight = 0.0f;
    float levelOutLeft = 0.0f;
    float levelOutRight = 0.0f;
    float startLevelLeft = 0.0f;
    float startLevelRight = 0.0f;
    int32_t crossfadeLength = 0;
    int32_t crossfadeCounter = 0;
    float crossfadeFromLeft = 0.0f;
    float crossfadeFromRight = 0.0f;
    // The tempo the timing was last computed from; stands in for a tempo that is not usable.
    float lastGoodTempo = 120.0f;

    // What a steady run's gains and the end of its flat stretch depend on besides the phase and
    // the engine's own state: the fields owners write directly, and the steps as loaded.
    struct SteadyRunKey {
        uint32_t stateChanges;  // the engine's own writes, counted
        float mix;
        float width;
        float decay;
        int32_t stepCount;
        int32_t channelMode;
        TranceGateLoadedSteps stepsLeft;
        TranceGateLoadedSteps stepsRight;
        // Where the steps were loaded from: the triple of step at stepCount.
        int32_t step;
        int32_t nextStep;
        int32_t previousStep;
    };
    // The last steady run's findings: its key, the phase it started at, where its stretch ends
    // and the gains it filled. A sample on the full path forgets it.
    struct SteadyRunMemo {
        bool valid = false;
        SteadyRunKey key{};
        double fromPhase = 0.0;
        double flatEnd = 0.0;
        float outLeft = 0.0f;
        float outRight = 0.0f;
        float v = 0.0f;
        float w = 0.0f;
        TranceGatePhaseStride phaseStride;
    };

    // Found by the last steady run, for the renders after it.
    SteadyRunMemo steadyRunMemo;
    // The engine's own count of its writes to what a steady run depends on; owners leave it.
    uint32_t stateChanges = 0;

    // A steady run's fill from the first sample of a render's outputs: frames samples of the
    // two gains. The last render's, and the one out holds at the start of this render.
    struct OpeningFill {
        const float* left = nullptr;
        const float* right = nullptr;
        int32_t frames = 0;
        float outLeft = 0.0f;
        float outRight = 0.0f;
    };
    OpeningFill lastOpeningFill;
    OpeningFill heldOpeningFill;

private:
    bool isStereo() const { return channelMode != 0; }
    int32_t patternLength() const;
    TranceGateStepTriple stepTriple(const TranceGateStep* table, int32_t step) const;
    void restart(TranceGateStepTriple& left, TranceGateStepTriple& right);
    // A render's opening: the last steady run goes on while nothing it depends on moved; returns
    // the samples filled, 0 when the full look is needed.
    int32_t continueSteadyRun(float* left, float* right, int32_t count);
    bool countersIdle() const;
    // Fills up to count samples that repeat the current state exactly; returns how many.
    int32_t renderSteadyRun(const TranceGateLoadedSteps& stepsLeftNow, const TranceGateLoadedSteps& stepsRightNow,
                            float* left, float* right, int32_t count);
    double flatGainEnd(const TranceGateLoadedSteps& steps, double x, float swingDelay, float startLevel,
                       bool lateNext) const;
    // The samples of a run found with the memo's gains, from the current phase.
    int32_t fillSteadyRun(float* left, float* right, int32_t count);
    SteadyRunKey steadyRunKey(const TranceGateLoadedSteps& stepsLeftNow,
                              const TranceGateLoadedSteps& stepsRightNow) const;
    // Loads only the step fields the gains read, from the tables, the right one only in stereo.
    bool holdsSteadyRunKey(const SteadyRunKey& key) const;
    // Every operation that writes what a steady run depends on (timing, contour, gate, swing,
    // steps, play position) counts itself here, so that a run found before it is looked for anew.
    void countStateChange() { ++stateChanges; }
    // Swing delays and late-next flags for entering currentStep from step previous.
    void setUpSwing(int32_t previous);

    void publishRunning(bool value) { std::atomic_ref<bool>(running).store(value, std::memory_order_relaxed); }
    void publishStep(int32_t value) { std::atomic_ref<int32_t>(currentStep).store(value, std::memory_order_relaxed); }
    void publishPhase(double value) { std::atomic_ref<double>(phase).store(value, std::memory_order_relaxed); }
    void publishDelayCounter(int32_t value)
    {
        std::atomic_ref<int32_t>(delayCounter).store(value, std::memory_order_relaxed);
    }
};

// Mono: copies the left table over the right one, so that both stay one pattern.
void syncTranceGatePattern(CTranceGateEngine& engine);
// Whether step swings at the speed: odd steps at "1/16", steps with index mod 4 = 2 at "1/32".
bool tgIsSwingStep(int32_t step, int32_t speedIndex);
