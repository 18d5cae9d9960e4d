#include "source/engine/filters/CCrossoverBank.h"

#include <algorithm>

#include "source/engine/filters/CIIRDesigner.h"

namespace {

constexpr int kInitialOrder = 2;
constexpr int kDecibelsPerOctavePerOrder = 12;

}  // namespace

// Rounded up, so that an odd maximum order still fits; a non-positive result falls back to
// the cascade's own default capacity.
int CCrossoverBank::capacityFor(int maxOrder)
{
    return maxOrder > 0 ? (maxOrder + 1) / 2 : 0;
}

CCrossoverBank::CCrossoverBank(int maxOrder)
    : lowpass_(capacityFor(maxOrder)),
      lowpassAgain_(capacityFor(maxOrder)),
      allpass_(capacityFor(maxOrder)),
      order_(std::min(maxOrder, kInitialOrder)),
      maxOrder_(maxOrder)
{
    redesign();
}

void CCrossoverBank::setSampleRate(double rate)
{
    if (rate <= 0.0 || rate == sampleRate_)
        return;
    sampleRate_ = rate;
    redesign();
}

void CCrossoverBank::setFrequency(double frequency)
{
    frequency_ = frequency;
    redesign();
}

void CCrossoverBank::setSlope(int decibelsPerOctave)
{
    const int order = decibelsPerOctave / kDecibelsPerOctavePerOrder;
    if (order > 0 && order <= maxOrder_)
        order_ = order;
    redesign();
}

void CCrossoverBank::reset()
{
    for (CIIRCascade* cascade : cascades_)
        cascade->reset();
}

void CCrossoverBank::redesign()
{
    // The prototype holds no more than its maximum order; the cascades follow the same count.
    const int order = std::min(order_, CIIRDesigner::kMaxOrder);
    CIIRDesigner designer;
    designer.setSampleRate(sampleRate_);
    designer.setPrototypeMode(CIIRPrototype::kButterworth);
    designer.setOrder(order);
    designer.setFrequency(frequency_);
    designer.setType(CIIRDesigner::kLowpass);

    lowpass_.setOrder(order);
    designer.design(lowpass_.b0, lowpass_.b1, lowpass_.b2, lowpass_.a1, lowpass_.a2);
    lowpass_.copyCoefficientsFrom(lowpass_);
    lowpassAgain_.copyCoefficientsFrom(lowpass_);
    allpass_.copyCoefficientsFrom(lowpass_);
    allpass_.makeAllpass();
}
