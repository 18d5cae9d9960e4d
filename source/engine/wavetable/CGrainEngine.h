#pragma once

#include <atomic>
#include <cstdint>

#include "source/engine/wavetable/GrainWindowTables.h"

struct sample_zone_t;
class CGrainEngine;

// One grain: a window of the sample read at its own position, direction, pitch and placement.
struct Grain {
    const float* window;
    double ratioLeft;  // playback step per frame before the per-frame factors
    double ratioRight;
    double posLeft;  // read position in frames
    double posRight;
    float gainLeft;
    float gainRight;
    int32_t length;      // frames
    int32_t startDelay;  // frames into the block at which the grain begins; -1 once it runs
    CGrainEngine* owner;
    double age;        // frames played
    float displayPos;  // start position for the displays
    float pitchOffset;  // random pitch, semitones
    Grain* prev;
    Grain* next;
};

// The four generators of the grain engines.
enum class GrainRandom : int32_t { kPitch = 0, kPosition = 1, kPan = 2, kDirection = 3, kNumGenerators = 4 };

// Their states: once for the process, and once in each instance (InstanceRandom). Engines of
// other instances render on other threads, so the states are relaxed atomics: two racing draws
// may repeat a value but never tear one.
struct GrainRandomStates {
    GrainRandomStates() { restart(); }
    // Back to the starting states.
    void restart();
    std::atomic<uint32_t> states[4];
};

// One draw from the calling thread's bound instance, else the process's generator: the upper
// 16 bits of the state (0..65535), which then steps on.
uint32_t drawGrainRandom(GrainRandom generator);
// Puts the process's four generators back to their starting states; for tests, which need
// repeatable draws.
void resetGrainRandom();

// The window-shape option texts (long name, line break, short name where there are two).
const char* const* getGrainWindowShapeTexts(int32_t& count);

// The granular engine of one unison slot of one chord group of a voice: starts grains from the
// sample at a steady interval and sums them into a stereo pair, with an optional bit and rate
// reduction after.
//
// The setters are plain stores from parameter application and preset loads on other threads;
// the render runs on the audio thread and sees a field either before or after a write.
class CGrainEngine {
public:
    static constexpr int32_t kNumParams = 15;
    static constexpr int32_t kNumGrains = 256;
    static constexpr int32_t kMaxFrames = 64;

    // Parameter kinds.
    enum Param : int32_t {
        kPosition = 0,
        kPositionOffset = 1,  // the granular envelope's level
        kScanSpeed = 2,
        kSize = 3,  // ms
        kDensity = 4,
        kRandomPosition = 5,
        kRandomPitch = 6,
        kForwardShare = 7,
        kPitchSpread = 8,
        kPanSpread = 9,
        kWindowShape = 10,
        kCrusher = 11,
        kRangeStart = 12,
        kRangeEnd = 13,
        kTransient = 14,
    };

    CGrainEngine() { reset(); }
    CGrainEngine(const CGrainEngine&) = delete;
    CGrainEngine& operator=(const CGrainEngine&) = delete;

    void reset();
    void clearGrains();
    // A note start: the next grain comes offset frames into the next block.
    void restart(int32_t offset);
    // Kinds outside 0..14 are ignored.
    void setParameter(int32_t kind, float value);
    float getParameter(int32_t kind) const { return kind >= 0 && kind < kNumParams ? params[kind] : 0.0f; }
    // A zone without float data on both channels counts as none.
    void setSample(const sample_zone_t* zone);
    void setFrequency(float hz) { frequency = hz; }
    void setRate(float factor) { rate = factor; }
    void setCrusherMode(int32_t mode);
    void setLoopMode(int32_t mode) { loopMode = mode; }
    void setCut(bool on) { cut = on ? 1 : 0; }
    void setTransient(bool on) { transient = on ? 1 : 0; }

    // Writes frames (1..64) into left and right, replacing them; pitch and amplitude hold one
    // factor per frame.
    void process(float* left, float* right, const double* pitch, const float* amplitude, int32_t frames);

    // The running grains, oldest first, at most 256, ended by a null: out holds 257 entries.
    void listActiveGrains(Grain** out) const;
    int32_t countActiveGrains() const;
    // The start position of the next grain in frames, and as a fraction of the sample.
    float getPositionForDisplay() const;
    float getWindowPosition() const;

    float params[kNumParams];
    const float* window;
    float level;
    Grain grains[kNumGrains];
    Grain* activeHead;
    Grain* activeTail;
    int32_t ringIndex;
    int32_t countdown;
    int32_t interval;
    int32_t loopMode;
    uint8_t cut;
    uint8_t transient;
    uint8_t enabled;
    const float* dataLeft;
    const float* dataRight;
    float sampleRate;
    uint32_t sampleFrames;
    int32_t rangeStartFrame;
    int32_t rangeEndFrame;
    float frequency;
    float rate;
    uint8_t firstGrain;
    float panSign;
    double scanOffset;
    float crushAmount;
    int32_t crushMode;
    float holdStep;
    float holdPhase;
    float heldLeft;
    float heldRight;
    float quantScale;
    float quantStep;

private:
    void recomputeReduction();
    void startGrain(int32_t offset);
    double reflect(double pos, int32_t length) const;
    void renderGrain(Grain& grain, float* left, float* right, const double* pitch, int32_t from, int32_t frames);
    void unlink(Grain& grain);
    void reduce(float* left, float* right, int32_t frames);
};
