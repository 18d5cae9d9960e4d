#pragma once

#include <atomic>
#include <cstdint>

class IArpeggiator;

// The time base of one arpeggiator: steps of its speed division at 44,100 frames per second,
// the position within the pattern (wrapping at the pattern length) and the steps since it was
// last set. Driven on the audio thread; the editor reads the position and reads and clears the
// wrap flag from its timer, so those two are relaxed atomics.
class CArpStepClock {
public:
    static constexpr double kEngineRate = 44100.0;

    explicit CArpStepClock(IArpeggiator* owner);

    // division: the step as a fraction of a whole note (0.0625 a sixteenth). Returns the steps
    // per quarter note. A tempo or division that is not positive and finite changes nothing.
    double setTempo(float bpm, double division);
    void setRateScale(double scale) { rateScale_ = scale; }
    double getRateScale() const { return rateScale_; }
    // Steps per frame, without and with the rate scale.
    double getRate() const { return rate_; }
    double getEffectiveRate() const { return rate_ * rateScale_; }
    double getFramesPerStep() const { return framesPerStep_; }
    double getStepsPerQuarter() const { return stepsPerQuarter_; }

    double getPosition() const { return position_.load(std::memory_order_relaxed); }
    double getAbsolutePosition() const { return absolutePosition_; }
    int32_t getLength() const { return length_; }

    // Returns the position before the call; a position at or past the new length rewinds to 0.
    double setLength(int32_t steps);
    void setPosition(double steps);
    // From a frame count since the pattern start (below 0, or not finite, counts as 0); returns
    // the position within the pattern.
    double setPositionFromFrames(double frames);
    // At the pattern end only the fraction of the step is kept: an advance longer than a step
    // drops the whole steps beyond the end.
    void advance(int32_t frames);

    bool isWrapped() const { return wrapped_.load(std::memory_order_relaxed) != 0; }
    void clearWrapFlag() { wrapped_.store(0, std::memory_order_relaxed); }

private:
    IArpeggiator* owner_;
    std::atomic<double> position_{0.0};
    double rate_ = 0.0;
    double absolutePosition_ = 0.0;
    double framesPerStep_ = 0.0;
    int32_t length_ = 0;
    double rateScale_ = 1.0;
    std::atomic<uint8_t> wrapped_{0};
    double stepsPerQuarter_ = 0.0;
};
