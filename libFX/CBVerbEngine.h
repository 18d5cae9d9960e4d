#pragma once

#include <cstdint>

namespace libFX {

// One-pole input smoother: state moves toward the input by the complement of a.
struct CBVerbOnePole {
    float a = 0.3f;
    float complement = 0.7f;
    float state = 0.0f;
};

// Modulation source advanced once per rendered block.
struct CBVerbBlockLfo {
    float phase = 0.0f;
    float amplitude = 0.0f;
    float rate = 0.0f;
    float output = 0.0f;
};

// Early reflections: a line read at up to ten taps.
struct CBVerbMultiTap {
    static constexpr int32_t kRingSize = 35000;
    static constexpr int32_t kMaxTaps = 10;
    int32_t tapCount = 6;
    float ring[kRingSize] = {};
    float gain[kMaxTaps] = {};
    int32_t delay[kMaxTaps] = {};
    int32_t writePos = 0;
};

// Damped allpass, optionally nesting an inner allpass in its feedback path. The guard cell
// before the ring holds a copy of the last cell.
struct CBVerbAllpass {
    static constexpr int32_t kRingSize = 10000;
    float storage[kRingSize + 1] = {};
    int32_t writePos = 0;
    float delay = 1.0f;
    float gain = 0.0f;
    float dampCoefficient = 0.9f;
    float dampState = 0.0f;
    CBVerbAllpass* inner = nullptr;

    float* ring() { return storage + 1; }
    void clear();
    float delayed();
    void write(float x);
};

// Short delay with a smoothed, fractional length; the stereo wander before the network.
struct CBVerbModDelay {
    static constexpr int32_t kRingSize = 400;
    float storage[kRingSize + 1] = {};
    int32_t writeIndex = 0;
    float currentDelay = 0.0f;
    float targetDelay = 0.0f;
    float smoothing = 0.0005f;
};

// One delay line of the feedback network with its triangle length modulation.
struct CBVerbNetworkLine {
    static constexpr int32_t kRingSize = 30000;
    float storage[kRingSize + 1] = {};
    int32_t writeIndex = 0;
    float currentDelay = 0.0f;
    float targetDelay = 0.0f;
    float smoothing = 0.0005f;
    float phase = 0.0f;
    float phaseIncrement = 0.0f;
    float depth = 0.0f;
};

// Eight lines mixed through a Hadamard matrix; one per channel.
struct CBVerbNetwork {
    static constexpr int kNumLines = 8;
    float damping = 0.07f;
    float dampingComplement = 0.93f;
    CBVerbNetworkLine line[kNumLines];
    float inputGain[kNumLines] = {};
    float outputGain = -0.9f;
    float dampState[4] = {};
    float feedback = 0.0f;
    float negFeedback = 0.0f;
};

// Stereo algorithmic plate reverb at a fixed 44,100 Hz: pre-delay, input low-pass, early
// reflections, diffusion, a modulated delay and an eight-line feedback network per channel. The
// two channels never mix. Holds about two million floats inline: create it once on the heap.
class CBVerbEngine {
public:
    static constexpr int32_t kPreDelaySize = 705600;
    static constexpr int kNumLengths = 38;

    CBVerbEngine();
    ~CBVerbEngine();
    CBVerbEngine(const CBVerbEngine&) = delete;
    CBVerbEngine& operator=(const CBVerbEngine&) = delete;

    // Deletes the inner allpasses; the engine must not render afterwards.
    void release();

    void setMix(float x);
    static float delayMsToFraction(float ms);
    void setDelayLength(float fraction);
    void setDecay(float x);
    void setSize(float x);
    void setDiffusion(float x);
    void setDamping(float x);
    void setModulation(float x);
    void setModulationType(int m);
    void setLowCut(float x);
    void setHighCut(float x);
    void setEarlyLevel(float x, bool immediate);
    void setTailLevel(float x);
    void setStereoSpread(float w);

    // Clears the audio memory; keeps positions, smoothed values and the output filters.
    void reset();
    // Renders in place at 44,100 Hz.
    int process(float* left, float* right, int frames);

    int32_t getTailLength() const { return tailLength; }
    int32_t getSilentCounter() const { return silentCounter; }
    void clearSilentCounter() { silentCounter = 0; }
    // Pairs left, right: early taps 0-5, network lines 0-7, A1/A2, A3/A4, inner A3/A4, A5/A6,
    // inner A5/A6.
    float getWorkingLength(int index) const { return workingLengths[index]; }
    float getPreDelayTarget() const { return preDelayTarget; }
    float getFeedbackGain() const { return networks[0].feedback; }
    float getTapGain(int channel, int tap) const { return taps[channel].gain[tap]; }
    float getAllpassGain(int index) const { return allpasses[index].gain; }

    // The next prime at or above trunc(value) in the engine's own search; values of 0 or less
    // stay as they are.
    static float roundUpToPrime(float value);

private:
    void updateFeedback();
    void updateLengths();
    void updateLineModulation(float x);
    void advanceBlockLfos(int frames);
    float renderChannel(int ch, float input);
    float renderNetwork(CBVerbNetwork& net, float input);

    int32_t tailLength = 30869;
    int32_t silentCounter = 0;
    float wetTarget = 0.0f, wet = 0.0f;
    float dryTarget = 0.0f, dry = 0.0f;
    float sizeFactor = 0.97f;
    float decay = 0.7f;
    float tailLevelTarget = 1.0f, tailLevel = 0.0f;
    float earlyLevelTarget = 1.3f, earlyLevel = 0.0f;
    float lowPassState[2] = {};
    float highPassOut[2] = {};
    float highPassPrevIn[2] = {};
    float highCutTarget = 1.0f, highCut = 1.0f;
    float lowCutTarget = 1.0f, lowCut = 0.0f;
    float depthPerMode[2] = {25.0f, 125.0f};
    float preDelayTarget = 1.0f, preDelay = 1.0f;
    float preDelayRing[2][kPreDelaySize] = {};
    int32_t preDelayWrite = 0;
    int modulationType = 0;
    float inverseDiffusion = 0.0f;
    CBVerbBlockLfo blockLfo[2];
    CBVerbOnePole inputFilter[2];
    CBVerbMultiTap taps[2];
    // A1, A2 early; A3, A5 left and A4, A6 right diffusion.
    CBVerbAllpass allpasses[6];
    CBVerbNetwork networks[2];
    CBVerbModDelay modDelays[2];
    float workingLengths[kNumLengths] = {};
    float stereoSpread = 1.0f;
    float lengthFactor = 1.0f;
};

}  // namespace libFX
