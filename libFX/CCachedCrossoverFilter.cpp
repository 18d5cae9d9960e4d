/*
 * Designs a low-pass or band section set, keeps its coefficients per cutoff slot and runs the set
 * twice on each sample. The setters end in design, which fills lowpass_ from a slot or from
 * CIIRDesigner and then derives lowpassAgain_ and allpass_ from it. process reads these three
 * cascades and moves their states; it makes the high-pass by subtraction, so that type shares the
 * low-pass design.
 */
#include "libFX/CCachedCrossoverFilter.h"

#include <algorithm>
#include <cmath>

#include "libFX/IIRSectionRun.h"
#include "source/engine/filters/CIIRDesigner.h"

namespace {

constexpr int kInitialOrder = 2;
constexpr int kDecibelsPerOctavePerOrder = 12;
constexpr double kBandwidthOctaves = 0.5;
constexpr int kButterworth = 1;

// The five coefficient arrays, a1, a2, b0, b1, b2, of `sections` sections.
void copySections(const double* const (&from)[5], double* const (&to)[5], int sections)
{
    for (int k = 0; k < 5; ++k)
        std::copy_n(from[k], sections, to[k]);
}

}  // namespace

CCachedCrossoverFilter::CCachedCrossoverFilter(int maxOrder)
    : lowpass_(std::clamp(maxOrder, 1, kMaxSections)),
      lowpassAgain_(std::clamp(maxOrder, 1, kMaxSections)),
      allpass_(kMaxSections),
      cache_(std::make_unique<CacheSlot[]>(kNumSlots)),
      maxOrder_(std::clamp(maxOrder, 1, kMaxSections)),
      order_(std::min(maxOrder_, kInitialOrder))
{
    design();
}

CCachedCrossoverFilter::~CCachedCrossoverFilter() = default;

int CCachedCrossoverFilter::slotFor(double cutoff)
{
    // The warp spends the slots on low cutoffs: near 0 Hz there are about 2.6 slots per hertz,
    // near the top one slot spans roughly 168 Hz. Cutoffs that fall into the same slot share the
    // design of whichever filled it first.
    const float u = static_cast<float>(cutoff / 22050.0);
    const float warped = 21.0f * u / (20.0f * u + 1.0f);
    return static_cast<int>(warped * static_cast<float>(kHighestSlot));
}

void CCachedCrossoverFilter::setSampleRate(double rate)
{
    // The negated test also turns away NaN. An unchanged rate returns early and so keeps the
    // cache.
    if (!(rate > 0.0) || rate == sampleRate_)
        return;
    sampleRate_ = rate;
    clearCache();
    design();
}

void CCachedCrossoverFilter::setFrequency(double hz)
{
    // Written so that a NaN lands on the lowest cutoff.
    const double whole = std::floor(hz);
    cutoff_ = whole >= kMinCutoff ? std::min(whole, kMaxCutoff) : kMinCutoff;
    design();
}

void CCachedCrossoverFilter::setOrder(int order)
{
    if (order > 0 && order <= maxOrder_)
        order_ = order;
    clearCache();
    design();
}

void CCachedCrossoverFilter::setSlope(int decibelsPerOctave)
{
    // Integer division: 24 gives order 2, and so does 30. An order-2 low-pass falls by 12 dB per
    // octave, and running it twice in process makes the 24.
    const int order = decibelsPerOctave / kDecibelsPerOctavePerOrder;
    if (order >= 1 && order <= maxOrder_)
        order_ = order;
    clearCache();
    design();
}

void CCachedCrossoverFilter::setType(int type)
{
    type_ = type;
    clearCache();
    design();
}

// The band types pair every pole of the prototype with a second one: one section per order.
int CCachedCrossoverFilter::sectionCount() const
{
    return (type_ == kBandpass || type_ == kBandstop) ? order_ : (order_ + 1) / 2;
}

int CCachedCrossoverFilter::designerType() const
{
    switch (type_) {
    case kBandpass:
        return CIIRDesigner::kBandpass;
    case kBandstop:
        return CIIRDesigner::kBandstop;
    // The high-pass comes here too, because process subtracts this low-pass from the all-pass.
    default:
        return CIIRDesigner::kLowpass;
    }
}

void CCachedCrossoverFilter::clearCache()
{
    // Dropping the flags is enough: design loads a slot only while it is marked filled, and store
    // overwrites the old numbers.
    for (int i = 0; i < kNumSlots; ++i)
        cache_[i].filled = false;
}

void CCachedCrossoverFilter::design()
{
    CacheSlot& slot = cache_[std::clamp(slotFor(cutoff_), 0, kNumSlots - 1)];
    // Each section of the designed cascade is a whole section, also for the band types.
    lowpass_.setOrder(2 * sectionCount());
    if (slot.filled) {
        load(slot);
    } else {
        runDesigner();
        store(slot);
    }
    lowpass_.copyCoefficientsFrom(lowpass_);  // refreshes the float mirrors
    // lowpass_ must be final by now, since both copies start from it. makeAllpass comes last and
    // converts only the third cascade.
    lowpassAgain_.copyCoefficientsFrom(lowpass_);
    allpass_.copyCoefficientsFrom(lowpass_);
    allpass_.makeAllpass();
}

void CCachedCrossoverFilter::runDesigner()
{
    CIIRDesigner designer;
    designer.setSampleRate(sampleRate_);
    designer.setPrototypeMode(kButterworth);
    designer.setOrder(order_);
    designer.setFrequency(cutoff_);
    designer.setBandwidth(kBandwidthOctaves);
    designer.setType(designerType());
    designer.design(lowpass_.b0, lowpass_.b1, lowpass_.b2, lowpass_.a1, lowpass_.a2);
}

void CCachedCrossoverFilter::store(CacheSlot& slot) const
{
    const double* const from[] = {lowpass_.a1, lowpass_.a2, lowpass_.b0, lowpass_.b1, lowpass_.b2};
    double* const to[] = {slot.a1, slot.a2, slot.b0, slot.b1, slot.b2};
    copySections(from, to, lowpass_.getActiveSections());
    slot.filled = true;
}

void CCachedCrossoverFilter::load(const CacheSlot& slot)
{
    const double* const from[] = {slot.a1, slot.a2, slot.b0, slot.b1, slot.b2};
    double* const to[] = {lowpass_.a1, lowpass_.a2, lowpass_.b0, lowpass_.b1, lowpass_.b2};
    copySections(from, to, lowpass_.getActiveSections());
}

void CCachedCrossoverFilter::process(const float* in, float* out, unsigned count)
{
    if (type_ == kHighpass) {
        for (unsigned i = 0; i < count; ++i) {
            // The tiny offset keeps the decaying recursion out of denormal numbers. Both paths
            // take the same x, otherwise the two crossover halves would no longer sum to the
            // all-pass.
            const double x = double(in[i]) + 1e-19;
            const double low = libFX::runDirectForm1(lowpassAgain_, libFX::runDirectForm1(lowpass_, x));
            const double all = libFX::runDirectForm1(allpass_, x);
            out[i] = static_cast<float>(all - low);
        }
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        const double x = double(in[i]) + 1e-19;
        out[i] = static_cast<float>(libFX::runDirectForm1(lowpassAgain_, libFX::runDirectForm1(lowpass_, x)));
    }
}

void CCachedCrossoverFilter::reset()
{
    lowpass_.reset();
    lowpassAgain_.reset();
    allpass_.reset();
}
