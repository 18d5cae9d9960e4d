/*
 * Drives the ring modulator's rate and depth through CFMFilter's helpers.
 */
#include "source/engine/filters/CAMFilter.h"

#include "source/engine/filters/CFMFilter.h"

void CAMFilter::setResonance(float r) { depth_ = CFMFilter::depthOfResonance(r); }

void CAMFilter::updateCoefficients()
{
    // Must come first: it calls setResonance, refreshing depth_, and writes the effectiveCutoff
    // replaced below.
    CBasicFilter::updateCoefficients();
    effectiveCutoff = CFMFilter::modulationRate(cutoff, cutoffShift);
    ringMod_.setParameter(DSP::FX::CFXRingMod::kRate, effectiveCutoff);
    ringMod_.setParameter(DSP::FX::CFXRingMod::kDepth, depth_);
}
