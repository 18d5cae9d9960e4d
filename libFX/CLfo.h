#pragma once

#include <cstdint>

namespace DSP::FX {

enum LfoShape : int32_t {
    Sine = 0,
    Triangle = 1,
    SawDown = 2,
    SineOctave = 3,
    FoldedSine = 4,
    SampleHold = 5,
    SmoothRandom = 6,
    Square = 7,
    kNumLfoShapes = 8
};

// Linear congruential source of the random shapes.
struct LfoRandomGenerator {
    uint32_t state;
    uint32_t multiplier;
};

// Low-frequency oscillator of the effect blocks: eight shapes, free or tempo-synced rate, ticked
// once per sample by its owner. A plain record: init() before use, release() when done.
//
// Every shape keeps its own running state and advances with additions and multiplications only;
// sin/cos/asin run only when the rate or the phase changes. A phase change is staged and taken by
// the next tick, so the running state stays untouched until then.
struct CLfo {
    using TickFunction = double (*)(CLfo& lfo);
    using SyncFunction = double (*)(uint32_t division, double tempo);

    enum UpdateStep : int32_t { kRecomputeIncrements = 0, kRestart = 1, kApplyPhase = 2 };

    CLfo() { init(); }
    ~CLfo() { release(); }
    CLfo(const CLfo&) = delete;
    CLfo& operator=(const CLfo&) = delete;

    // Back to the state after construction. Not real-time the first time: allocates the generator.
    void init();
    void release();

    void setShape(uint32_t newShape);
    double tick() { return tickFunction(*this); }
    void setRate(double hz);
    // 0 = free rate; 1..24 = tempo-synced division.
    void setSyncMode(uint32_t division);
    void setTempo(double bpm);
    // Restarts the wave.
    void setSampleRate(double hz);
    void reset();
    void resetIfSynced();
    // Cycles, 0..1 expected.
    void setPhase(double cycles);

    // Runs one of the three steps for the selected shape; nothing for a shape outside 0..7.
    void updateState(int32_t step);

    static double syncDivisionToHz(uint32_t division, double tempo);
    // One value of the random generator in -1 .. 0.9999375, then the generator steps.
    double drawRandom();

    double sampleRate = 44100.0;
    double rate = 10.0;
    int32_t syncMode = 0;
    double tempo = 120.0;
    double phase = 0.0;
    bool pending = false;

    // Sine, and the first vector of SineOctave / FoldedSine (angle w).
    double cosW = 0.0, sinW = 0.0;
    double x = 0.0, y = 0.0, lastPhase = 0.0;
    double pendingX = 0.0, pendingY = 0.0;
    // Second vector of SineOctave / FoldedSine (angle 2w).
    double cos2W = 0.0, sin2W = 0.0;
    double x2 = 0.0, y2 = 0.0, lastPhase2 = 0.0;
    double pendingX2 = 0.0, pendingY2 = 0.0;
    // Triangle.
    double value = 0.0, direction = 0.0, cyclePos = 0.0;
    double pendingValue = 0.0, pendingDirection = 0.0;
    // SawDown, SampleHold, SmoothRandom (the triangle shares the increment).
    double position = 0.0, increment = 0.0, pendingPosition = 0.0;
    double held = 0.0, slope = 0.0;
    // Square runs in single precision.
    float squarePosition = 0.0f, squareIncrement = 0.0f;

    int32_t shape = -1;
    TickFunction tickFunction = &tickNone;
    SyncFunction syncFunction = &syncDivisionToHz;
    LfoRandomGenerator* generator = nullptr;

private:
    bool hasShape() const { return shape >= 0 && shape < kNumLfoShapes; }
    void recomputeIncrements();
    void restart();
    void applyPhase();
    // Both vectors of SineOctave / FoldedSine from a staged phase change.
    void takeStagedVectors();

    static double tickNone(CLfo& lfo);
    static double tickSine(CLfo& lfo);
    static double tickTriangle(CLfo& lfo);
    static double tickSawDown(CLfo& lfo);
    static double tickSineOctave(CLfo& lfo);
    static double tickFoldedSine(CLfo& lfo);
    static double tickSampleHold(CLfo& lfo);
    static double tickSmoothRandom(CLfo& lfo);
    static double tickSquare(CLfo& lfo);
};

}  // namespace DSP::FX
