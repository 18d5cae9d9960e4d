// What applying each of the arpeggiator's fourteen parameters does to it.

#include <algorithm>
#include <cmath>

#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/parameters/param_descriptor_t.h"
#include "source/modmatrix/ModRelaxed.h"

namespace {

enum ArpParam : int32_t {
    kSpeed = 0,
    kOctaves = 1,
    kGate = 2,
    kPatternLength = 3,
    kPatternIndex = 4,
    kMode = 5,
    kStartNote = 6,
    kEndNote = 7,
    kVelocityMode = 8,
    kEnabled = 9,
    kVelocityAmount = 10,
    kHumanize = 11,
    kShift = 12,
    kStrumStrength = 13
};

// Plain values as integers: truncated after a small lift, saturated well inside int range.
int32_t wholeOf(double d)
{
    const double x = d + 0.02;
    if (!(x == x))
        return 0;
    return static_cast<int32_t>(std::clamp(x, -1e9, 1e9));
}

}  // namespace

void CPatternArpeggiator::applyModulatedParameter(int32_t i)
{
    if (i < 0 || i >= kNumArpParams)
        return;
    const float b = loadRelaxed(paramValues_[i]);
    const float a = modAmount_[i];
    const float o = modOffset_[i];
    float v = a > 0.0f ? b + a * (1.0f - b) : b + a * b;
    v += o;
    // Not a number counts as the minimum.
    v = !(v > 0.0f) ? 0.0f : v > 1.0f ? 1.0f : v;
    const param_descriptor_t& descriptor = arpParameterTable()[i];
    const double d = double(descriptor.minValue) + double(descriptor.maxValue - descriptor.minValue) * double(v);
    const int32_t whole = wholeOf(d);

    switch (i) {
    case kSpeed:
        if (applyingModulation_) {
            speedChangePending_ = true;
            pendingSpeedIndex_ = whole;
        } else {
            setSpeedIndex(whole);
        }
        break;
    case kOctaves:
        modeState_.setOctaves(wholeOf(d + 1.0));
        break;
    case kGate:
        gate_ = float(d);
        gateFactor_ = 0.5f + 0.5f * gate_;
        pattern_->setGate(gateFactor_);
        break;
    case kPatternLength:
        setPatternLength(whole);
        break;
    case kPatternIndex:
        // The host's value has no effect: the editor chooses the bank with setActivePattern.
        if (applyingModulation_)
            patternIndexOffset_ = std::clamp(wholeOf(double(o + a) * 4.0), -3, 3);
        break;
    case kMode:
        pattern_->setMode(whole == CArpModeState::kChords ? CMultiModeArpPattern::kChord
                                                          : CMultiModeArpPattern::kArpFollowing);
        break;
    case kStartNote:
    case kEndNote:
        // The key range comes from the preset holder's key settings.
        break;
    case kVelocityMode:
        velocityMode_ = std::clamp(whole, 0, 3);
        break;
    case kEnabled:
        setEnabled(d > 0.5);
        break;
    case kVelocityAmount:
        velocityAmount_ = float(d);
        break;
    case kHumanize:
        pattern_->setHumanize(float(d));
        break;
    case kShift:
        pattern_->setOctaveShift(whole - 1);
        break;
    case kStrumStrength:
        pattern_->setStrumScale(float(d));
        break;
    default:
        break;
    }
}
