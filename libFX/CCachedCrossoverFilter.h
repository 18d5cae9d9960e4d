#pragma once

#include <memory>

#include "source/engine/filters/CIIRCascade.h"

// One half of a Linkwitz-Riley crossover for a mono signal: the low-pass is a designed section
// set run twice, the high-pass the all-pass of the same poles minus that low-pass, so the two
// halves of equal settings sum to the all-pass.
//
// Designs are cached per warped cutoff slot, so a cutoff that sweeps over slots designed before
// costs a copy instead of a design. Order, type and sample rate are not part of a slot: changing
// them empties the cache. No allocation after construction.
class CCachedCrossoverFilter {
public:
    enum Type { kLowpass = 0, kHighpass = 1, kBandpass = 2, kBandstop = 3 };

    static constexpr int kMaxSections = 12;
    static constexpr int kNumSlots = 2800;
    static constexpr int kHighestSlot = 2756;
    static constexpr double kMinCutoff = 10.0;
    static constexpr double kMaxCutoff = 22000.0;

    // The maximum order is kept within 1..12, the room of one cache entry.
    explicit CCachedCrossoverFilter(int maxOrder);
    ~CCachedCrossoverFilter();

    CCachedCrossoverFilter(const CCachedCrossoverFilter&) = delete;
    CCachedCrossoverFilter& operator=(const CCachedCrossoverFilter&) = delete;

    // Ignored unless above 0 and different from the current rate.
    void setSampleRate(double rate);
    // Whole hertz within 10..22,000.
    void setFrequency(double hz);
    // Orders outside 1..maximum are ignored; the cache is emptied in every case.
    void setOrder(int order);
    // Order = slope / 12 when that lies within 1..maximum; the cache is emptied in every case.
    void setSlope(int decibelsPerOctave);
    void setType(int type);

    // In place is allowed.
    void process(const float* in, float* out, unsigned count);
    // Clears the running state; coefficients and cache stay.
    void reset();

    double getSampleRate() const { return sampleRate_; }
    double getCutoff() const { return cutoff_; }
    int getOrder() const { return order_; }
    int getMaxOrder() const { return maxOrder_; }
    int getType() const { return type_; }

    // The all-pass with the low-pass's poles, for dry paths that must stay aligned.
    const CIIRCascade& getAllpass() const { return allpass_; }
    // The designed low-pass (run twice by process).
    const CIIRCascade& getLowpass() const { return lowpass_; }

    // Warped slot of a cutoff: 0 Hz is slot 0, 1,000 Hz slot 1,376, 22,000 Hz slot 2,755.
    static int slotFor(double cutoff);

private:
    struct CacheSlot {
        bool filled = false;
        double a1[kMaxSections];
        double a2[kMaxSections];
        double b0[kMaxSections];
        double b1[kMaxSections];
        double b2[kMaxSections];
    };

    int sectionCount() const;
    int designerType() const;
    void clearCache();
    void design();
    void runDesigner();
    void store(CacheSlot& slot) const;
    void load(const CacheSlot& slot);

    CIIRCascade lowpass_;       // A
    CIIRCascade lowpassAgain_;  // B
    CIIRCascade allpass_;       // C
    std::unique_ptr<CacheSlot[]> cache_;
    double sampleRate_ = 44100.0;
    double cutoff_ = 1000.0;
    int maxOrder_;
    int order_;
    int type_ = kLowpass;
};
