#pragma once

#include <atomic>
#include <cstdint>

// A stereo-linked look-ahead peak limiter for one channel pair: the signal is delayed by the
// look-ahead while a detector on the raw samples and on a quadrature-filtered copy ramps the
// gain reduction in over half of it, holds it, releases it, and whatever the ramp missed is
// clipped at +-1. The owning effect maps its parameters onto the numbered kinds.
//
// Threads: the owner serialises every call; setParameter and setLookahead come between blocks.
// Nothing allocates, everything lives in the object.
class CLimiterCore {
public:
    enum Kind : uint32_t {
        kThreshold = 0,   // linear ceiling
        kRelease = 1,     // milliseconds
        kInputGain = 2,   // linear, glides
        kOutputGain = 3,  // linear, glides
        kMix = 4,         // share of the limited signal, glides
        kMakeUp = 5,      // above 0.5: scale the output by 1 / threshold
    };

    static constexpr int32_t kNumTaps = 48;
    static constexpr int32_t kLineFrames = 441;
    static constexpr int32_t kMaxDelay = 440;
    static constexpr int32_t kDefaultLookahead = 110;

    // The first half of the quadrature filter; the second half is the same with the sign
    // changed, in reverse order.
    static const float kHalfCoefficients[kNumTaps / 2];
    static float coefficient(int32_t k);

    CLimiterCore();

    void setParameter(uint32_t kind, float value);
    // Valid values are 1..440; more gives the 440-frame line with the longer ramp.
    void setLookahead(int32_t frames);
    void reset();
    // Limits pair[0] (left) and pair[1] (right) in place.
    void process(float** pair, int32_t frames);

    // Detector parts the effects do not use. One frame of both rings and the peak hold:
    // returns the new envelope; delay line and gain stay untouched.
    float detectorStep(float left, float right);
    // One frame of both rings: max(|yL|, |yR|).
    float quadratureStep(float left, float right);
    // One step of a ring of taps (1..48) coefficients c0..c(taps - 1) at *position, which
    // advances modulo taps; returns the filter output.
    static float ringStep(float* ring, int32_t* position, int32_t taps, float x);

    // Any thread: the editor's meters read it while the audio thread writes it.
    float getGainReduction() const
    {
        return std::atomic_ref<float>(const_cast<float&>(gainReduction)).load(std::memory_order_relaxed);
    }
    int32_t getLookahead() const { return lookahead; }
    int64_t getDelayLength() const { return delayLength_; }
    int32_t getRampLength() const { return rampLength_; }
    float getGainDemand() const { return gainDemand_; }
    float getReleaseCoefficient() const { return releaseCoefficient_; }
    float getPeakDecay() const { return peakDecay_; }
    float getInputGain() const { return inputGain_[0]; }
    float getOutputGain() const { return outputGain_[0]; }
    float getMix() const { return mix_[0]; }
    float getThreshold() const { return threshold_; }

    // Hz; the next setParameter recomputes the coefficients from it.
    float sampleRate = 44100.0f;
    // 1 / G after a block whose final gain demand G exceeded 1, else 1; meters read it
    // through getGainReduction. Stored as a relaxed atomic: a stale value moves one repaint.
    float gainReduction = 1.0f;
    int32_t lookahead = kDefaultLookahead;

private:
    void updateCoefficients();
    // Both rings at the shared index; the index advances.
    void quadrature(float left, float right, float* yLeft, float* yRight);
    float holdAndRamp(float peak);
    void publishGainReduction(float value)
    {
        std::atomic_ref<float>(gainReduction).store(value, std::memory_order_relaxed);
    }

    float releaseMs_ = 100.0f;
    float inputGain_[2] = {1.0f, 1.0f};   // current, target
    float mix_[2] = {1.0f, 1.0f};
    float outputGain_[2] = {1.0f, 1.0f};
    float threshold_ = 1.0f;
    bool makeUp_ = false;
    int64_t writeCount_ = 0;
    float line_[kLineFrames * 2] = {};
    int32_t currentFrame_ = 0;
    int64_t delayLength_ = kDefaultLookahead;
    float heldPeak_ = 0.0f;
    float envelope_ = 0.0f;
    float rampStep_ = 0.0f;
    int32_t rampLength_ = kDefaultLookahead;
    int32_t holdCounter_ = 0;
    float peakDecay_ = 1.0f;
    float rings_[2][kNumTaps] = {};
    int32_t ringIndex_ = 0;
    float releaseCoefficient_ = 1.0f;
    float gainDemand_ = 0.0f;
};
