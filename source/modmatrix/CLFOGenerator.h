#pragma once

#include <cstdint>

#include "source/engine/wavetable/SpectralShaping.h"

// The random generators of the LFO shapes share their 64 odd multipliers with the spectral
// variation of the wavetables: one table under both names.
inline constexpr const uint32_t (&kLFORandomMultipliers)[64] = Spectral::kVariationMultipliers;

// Scales 16 random bits to 0..1; 1/65535 rather than 1/65536 so that both ends are reached.
inline constexpr float kLFORandomScale = static_cast<float>(1.0 / 65535.0);

// What a shape's sample function reads and writes. Kept as one record so that a copy can be
// evaluated (start values, previews) without touching the running generator.
struct LFOSampleState {
    double phase = 0.0;  // 0 <= phase < 1 between calls
    double slope = 0.0;  // random segment: change over one segment
    double level = 0.0;  // random segment start, or the held random value
    double increment = 0.0;  // phase change per sample
    const float* customTable = nullptr;  // the table of the custom shape
    int32_t customLength = 0;
    uint32_t randomState = 0;
    uint32_t randomMultiplier = 0;
};

using LFOSampleFunction = float (*)(LFOSampleState& state);

// Shape ids 0..26, each a sample function; setShape picks one through the user's shape map.
inline constexpr int32_t kLFONumShapeIds = 27;
inline constexpr int32_t kLFOCustomShapeId = 26;
extern const LFOSampleFunction kLFOSampleFunctions[kLFONumShapeIds];
// Where a restarted shape begins: 0.75 puts the triangles at 0 going up, 0.5 the squares high.
float lfoStartPhase(int32_t shapeId);

// The shape list of the matrix LFOs: "TRI", "SINE", ..., "RANDOM TRI", then "CUSTOM1" to
// "CUSTOM3", which all read the custom table.
inline constexpr int32_t kMatrixLFOShapeCount = 20;
extern const int32_t kMatrixLFOShapeMap[kMatrixLFOShapeCount];

// One draw of the generator in state: the upper 16 bits scaled to 0..1, then the state moves on.
float lfoRandomDraw(LFOSampleState& state);
// Seeds state from the calling thread's C-runtime random source.
void lfoSeedRandom(LFOSampleState& state);
// Starts the next random segment where the previous one ended, moving by at least 0.1 unless ten
// redraws in a row fail.
void lfoNewRandomSegment(LFOSampleState& state);

// The low-frequency oscillator of a matrix LFO voice and of the editor's shape pictures: a
// double-precision phase accumulator read by one of 27 sample functions, with a level offset,
// one-shot play and an anti-click fade while the rate is stopped. It is a control-rate source:
// its user asks for one value per block and advances the phase by the block's length at once.
//
// One thread at a time; nothing allocates. The matrix LFO's parameter code writes the setters
// between ticks.
class CLFOGenerator {
public:
    static constexpr float kSampleRate = 44100.0f;
    static constexpr float kFadeStep = 1.0f / 4410.0f;  // 0.1 s from silent to full

    CLFOGenerator(const int32_t* shapeMap, int32_t shapeCount) { init(shapeMap, shapeCount); }

    // The initial state: sine, 1 Hz, no offsets, full fade, freshly seeded random generator.
    CLFOGenerator* init(const int32_t* shapeMap, int32_t shapeCount);

    // index is clamped to the map; an id outside 0..26 changes nothing. The phase stays.
    void setShape(int32_t index);
    // Limited to 0 .. 0.4999 x the sample rate; below 0.0001 Hz the generator counts as
    // stopped and fades out.
    void setRate(float hz);
    // In cycles; moves the running phase by the change.
    void setPhaseOffset(float cycles);
    // v in -1..1: the output range moves by v / 2 and shrinks so that it stays within -1..1.
    void setLevelOffset(float v);
    void setOneShot(bool on) { oneShot_ = on; }
    // The table of the custom shape, read directly: later changes of its content are heard.
    void setCustomTable(const float* table, int32_t length);

    // The random shapes' present segment ends at value (-1..1 for the bipolar shapes): the next
    // segment starts there with a freshly drawn slope.
    void nextRandomTarget(float value);
    // Restarts as if the trigger lay samples in the past.
    void restart(double samples);
    // The current value; then the phase moves by n samples.
    float tick(int32_t n);
    // The shape's value at its start phase; only a fade outside 0..1 is clamped.
    float valueAtStart();
    // n values over the given number of cycles from the start phase, without the fade; the
    // running state stays as it was.
    void renderPreview(float* output, int32_t n, float cycles) const;

    // The running sample state; the editor fixes its random state before drawing pictures and
    // the matrix LFO rescales the phase when a synced rate changes.
    LFOSampleState& sampleState() { return state_; }
    const LFOSampleState& sampleState() const { return state_; }

    int32_t getShapeId() const { return shapeId_; }
    float getStartPhase() const { return startPhase_; }
    float getRate() const { return rate_; }
    float getPhaseOffset() const { return phaseOffset_; }
    float getLevelOffset() const { return levelOffset_; }
    float getLevelScale() const { return levelScale_; }
    bool isStopped() const { return stopped_; }
    bool isOneShot() const { return oneShot_; }
    bool isOneShotFinished() const { return oneShotFinished_; }
    float getFade() const { return fade_; }
    // Sum of the phase steps since the last restart.
    double getCyclesSinceRestart() const { return cyclesSinceRestart_; }
    void setCyclesSinceRestart(double cycles) { cyclesSinceRestart_ = cycles; }

private:
    float shaped(float v) const { return v * levelScale_ + levelOffset_; }
    // The fade of a value that does not move the phase: clamped into 0..1 while it matters.
    float heldFade(float out);
    LFOSampleState freshState(double phase) const;

    const int32_t* shapeMap_ = nullptr;
    int32_t shapeCount_ = 0;
    LFOSampleFunction sampleFunction_ = nullptr;
    bool stopped_ = false;
    LFOSampleState state_;
    float sampleRate_ = kSampleRate;
    float rate_ = 1.0f;
    float phaseOffset_ = 0.0f;
    float startPhase_ = 0.0f;
    int32_t shapeId_ = 3;
    float levelOffset_ = 0.0f;
    float levelScale_ = 1.0f;
    bool oneShot_ = false;
    bool oneShotFinished_ = false;
    float fade_ = 1.0f;
    float fadeStep_ = kFadeStep;
    double cyclesSinceRestart_ = 0.0;
};
