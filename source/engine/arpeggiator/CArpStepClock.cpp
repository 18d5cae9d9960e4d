#include "source/engine/arpeggiator/CArpStepClock.h"

#include <cmath>

#include "source/engine/arpeggiator/IArpeggiator.h"

CArpStepClock::CArpStepClock(IArpeggiator* owner) : owner_(owner) {}

double CArpStepClock::setTempo(float bpm, double division)
{
    // A tempo or division that is not positive and finite keeps the step length it had: a rate of
    // infinity or NaN would stop the clock for good.
    if (!(bpm > 0.0f) || !std::isfinite(bpm) || !(division > 0.0) || !std::isfinite(division))
        return stepsPerQuarter_;
    stepsPerQuarter_ = 0.25 / division;
    framesPerStep_ = 60.0 / bpm * 4.0 * kEngineRate * division;
    rate_ = 1.0 / framesPerStep_;
    return stepsPerQuarter_;
}

double CArpStepClock::setLength(int32_t steps)
{
    const double before = getPosition();
    length_ = steps;
    if (before >= steps)
        position_.store(0.0, std::memory_order_relaxed);
    return before;
}

void CArpStepClock::setPosition(double steps)
{
    position_.store(steps, std::memory_order_relaxed);
    absolutePosition_ = steps;
}

double CArpStepClock::setPositionFromFrames(double frames)
{
    if (!std::isfinite(frames) || frames < 0.0)
        frames = 0.0;
    absolutePosition_ = frames * rate_;
    // Without a length there is no position within a pattern; fmod by 0 would give NaN.
    const double position = length_ > 0 ? std::fmod(absolutePosition_, length_) : 0.0;
    position_.store(position, std::memory_order_relaxed);
    return position;
}

void CArpStepClock::advance(int32_t frames)
{
    const double g = rate_ * rateScale_ * frames;
    absolutePosition_ += g;
    const double p = getPosition() + g;
    if (p >= length_) {
        position_.store(p - std::trunc(p), std::memory_order_relaxed);
        if (owner_ && owner_->isChainActive()) {
            owner_->advanceChainCounter();
            owner_->selectPatternBank();
        }
        wrapped_.store(1, std::memory_order_relaxed);
    } else {
        position_.store(p, std::memory_order_relaxed);
    }
}
