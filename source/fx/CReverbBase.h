#pragma once

#include <cstdint>

// The tail record of the algorithmic reverb: its tail length in host frames, the count of
// consecutive silent output frames, and two further values cleared with the count.
struct ReverbTailRecord {
    int32_t tailLength = 44100;
    int32_t silentFrames = 0;
    int32_t further[2] = {0, 0};
};

// The operations of the algorithmic reverb engine, in slot order. Levels are linear, times in
// seconds or ms as named, frequencies in Hz; every setter clamps instead of failing. Channel
// pairs are two float pointers, left then right; a null right input reads the left one.
class CReverbBase {
public:
    virtual ~CReverbBase() = default;
    // Adds the wet signal and the smoothed dry share into the outputs; with replace on, both
    // outputs are zeroed first. Inputs may be the output buffers.
    virtual void process(float** in, float** out, int32_t frames, bool replace) = 0;
    virtual void clearOutput(float** out, int32_t frames) = 0;
    // 0.01..45 s; returns the wet gain that follows from it.
    virtual float setDecayTime(float seconds) = 0;
    virtual void setDryLevel(float level) = 0;
    virtual void setWetLevel(float level) = 0;
    // Room type 0..2.
    virtual void setMode(int32_t mode) = 0;
    virtual void unusedSetter(float value) = 0;
    // 5..15999 Hz; above 15999 the damping is off and reads 16000.
    virtual void setDampingFrequency(float hz) = 0;
    // Stores the square root, at most 0.99.
    virtual void setSize(float size) = 0;
    virtual void resetTapGains(float ignored) = 0;
    virtual void setTapSpread(float spread) = 0;
    virtual void resetEarlyBalance(float ignored) = 0;
    virtual void resetDensity(float ignored) = 0;
    virtual void setLateDelay(float ignored, float ms) = 0;
    // 0..1000 ms.
    virtual void setPreDelay(float ms) = 0;
    virtual void setWidth(float width) = 0;
    // 0..1.
    virtual void setModulation(float amount) = 0;
    virtual void setFilterFrequencies(float lowCutHz, float highCutHz) = 0;
    // Nothing is written through a null pointer.
    virtual void getFilterFrequencies(float* lowCutHz, float* highCutHz) = 0;
    virtual void setFilterEnables(bool lowCutOn, bool highCutOn) = 0;
    virtual void getFilterEnables(bool* lowCutOn, bool* highCutOn) = 0;
    // 1: internal rate 44,100 Hz, 0: 22,050 Hz.
    virtual void setQuality(int32_t quality) = 0;
    // Not real-time (reallocates), as are setBlockSize and setQuality.
    virtual void setSampleRate(float hostRate) = 0;
    virtual void setBlockSize(int32_t frames) = 0;
    virtual float getSampleRate() = 0;
    virtual int32_t getBlockSize() = 0;
    virtual int32_t getQuality() = 0;
    // Clears every line, filter, converter and buffer; the levels jump to their targets.
    virtual void reset() = 0;
    virtual int32_t unusedQuery() = 0;
    virtual float getDecayTime() = 0;
    virtual float getDampingFrequency() = 0;
    virtual float getDryLevel() = 0;
    virtual float getWetLevel() = 0;
    virtual int32_t getMode() = 0;
    // The square of the stored root: the value set, unless clamped.
    virtual float getSize() = 0;
    virtual float getPreDelay() = 0;
    virtual float getModulation() = 0;
    virtual bool isValid() = 0;
    virtual ReverbTailRecord* getTailRecord() = 0;
};

// Deletes the engine held in the slot and empties it. Unless destroyOnly, makes a new engine,
// keeps it when its initialisation check passes and sets its sample rate, quality and block
// size in that order; returns whether an engine was made.
bool createReverbEngine(CReverbBase** slot, float hostRate, int32_t blockSize, int32_t quality, bool destroyOnly);

// The factory's signature, for callers that take another one in its place.
using ReverbEngineFactory = bool (*)(CReverbBase** slot, float hostRate, int32_t blockSize, int32_t quality,
                                     bool destroyOnly);
