/*
 * Keeps the split ranges, the mute and solo flags and the crossover tuning of a three-band effect
 * consistent. A split change goes through take, which stores the glide target and moves the other
 * split's bound. A switch change goes through BandSwitches, which works out the flags of all bands
 * with applySwitch and writes them back to the parameters. A load is bracketed by widen and
 * constrain, so that the bounds do not alter a stored pair halfway.
 */
#include "source/fx/MultibandControls.h"

#include <algorithm>
#include <cmath>

namespace MultibandControls {

void SplitRanges::widen()
{
    if (lower && upper)
        for (Ostra::ParameterProperty* property : {lower, upper}) {
            property->setMin(kLowestSplit);
            property->setMax(kHighestSplit);
        }
    locked = true;
}

void SplitRanges::constrain()
{
    // Unlocked first, so that a value clamped by the new bounds below can move the other split's
    // range through take.
    locked = false;
    if (!lower || !upper)
        return;
    // With a lower split of 1000 Hz, an upper split of 1200 Hz is raised to 1400 Hz; the next line
    // then reads the clamped value.
    upper->setMin(kSplitRatio * lower->getValue());
    lower->setMax(upper->getValue() / kSplitRatio);
}

void SplitRanges::lowerChanged()
{
    if (!locked && lower && upper)
        upper->setMin(kSplitRatio * lower->getValue());
}

void SplitRanges::upperChanged()
{
    if (!locked && lower && upper)
        lower->setMax(upper->getValue() / kSplitRatio);
}

bool SplitRanges::take(int32_t id, float value)
{
    if (id == kLowerSplitId) {
        lowerTarget = value;
        lowerChanged();
        return true;
    }
    if (id == kUpperSplitId) {
        upperTarget = value;
        upperChanged();
        return true;
    }
    return false;
}

void applySwitch(bool* mute, bool* solo, int32_t band, bool isMute, bool on)
{
    // Counted before any flag changes, so when a solo is lifted the count still includes that
    // band.
    const int32_t soloed = int32_t(std::count(solo, solo + kNumBands, true));
    if (isMute) {
        mute[band] = on;
        // Unmuting a band while others are soloed makes it join them; with no solo it simply
        // sounds again.
        solo[band] = on ? false : soloed > 0;
    } else if (on) {
        solo[band] = true;
        mute[band] = false;
        // The first solo silences the rest: soloing band 1 gives mutes {1, 0, 1} and solos {0, 1,
        // 0}. A later solo just joins.
        if (soloed == 0)
            for (int32_t other = 0; other < kNumBands; ++other)
                if (other != band) {
                    mute[other] = true;
                    solo[other] = false;
                }
    } else if (soloed >= 2) {
        solo[band] = false;
        mute[band] = true;
    } else {
        std::fill(mute, mute + kNumBands, false);
        std::fill(solo, solo + kNumBands, false);
    }
    if (std::count(solo, solo + kNumBands, true) == kNumBands)
        std::fill(solo, solo + kNumBands, false);
}

void writeSwitches(Ostra::CPropertyManager& manager, int32_t firstMute, int32_t firstSolo, const bool* mute,
                   const bool* solo)
{
    for (int32_t band = 0; band < kNumBands; ++band)
        if (Ostra::ParameterProperty* property = manager.findPropertyById(firstMute + band))
            property->setValue(mute[band] ? 1.0f : 0.0f);
    for (int32_t band = 0; band < kNumBands; ++band)
        if (Ostra::ParameterProperty* property = manager.findPropertyById(firstSolo + band))
            property->setValue(solo[band] ? 1.0f : 0.0f);
}

void BandSwitches::change(Ostra::CPropertyManager& manager, int32_t id, bool on, bool onlyStore, bool ready)
{
    const bool isMute = id < firstSolo;
    const int32_t k = isMute ? id - firstMute : id - firstSolo;
    if (onlyStore) {
        if (isMute) {
            // The other bands' flags stay alone here, so a stored set comes back flag by flag
            // without the exclusive rules rewriting it.
            mute[k] = on;
            gain[k] = on ? 0.0f : 1.0f;
        } else {
            solo[k] = on;
        }
        return;
    }
    // writeSwitches notifies for the parameters it sets, which leads back here; acting on that
    // would apply the rules to a half-written set.
    if (writing || !ready)
        return;
    writing = true;
    applySwitch(mute, solo, k, isMute, on);
    // Worked out for all bands, since one solo can change the other bands' mutes.
    for (int32_t band = 0; band < kNumBands; ++band)
        gain[band] = mute[band] ? 0.0f : 1.0f;
    writeSwitches(manager, firstMute, firstSolo, mute, solo);
    writing = false;
}

bool BandSwitches::take(Ostra::CPropertyManager& manager, Ostra::ParameterProperty* property, bool onlyStore, bool ready)
{
    if (property->id < firstMute)
        return false;
    // The id becomes an array index by subtraction, so ids passed here from firstMute up must
    // belong to the six switches.
    change(manager, property->id, property->getValue() >= 0.5f, onlyStore, ready);
    return true;
}

void setUpThreeBands(CMultibandSplitter& splitter, double sampleRate)
{
    constexpr int kSlope = 12;
    splitter.setSampleRate(sampleRate);
    splitter.setSlope(kSlope, CMultibandSplitter::kFirstStage, 0);
    splitter.setSlope(kSlope, CMultibandSplitter::kBandStage, 0);
    splitter.setSlope(kSlope, CMultibandSplitter::kBandStage, 1);
    splitter.reset();
    splitter.setStageFlag(false, CMultibandSplitter::kBandStage, 1);
}

void retuneWhileFar(CMultibandSplitter& splitter, float current, float target, int stageKind)
{
    constexpr double kRetuneDistance = 0.5;  // squared
    // Moving from 1000 to 1000.5 Hz gives 0.25 and leaves the tuning; 1001 Hz gives 1 and retunes.
    // The limit is about 0.71 Hz.
    const double distance = double(current) - double(target);
    if (distance * distance > kRetuneDistance)
        tune(splitter, current, stageKind);
}

void tune(CMultibandSplitter& splitter, float frequency, int stageKind)
{
    if (frequency > 0.0f && std::isfinite(frequency))
        splitter.setFrequency(double(frequency), stageKind, 0);
}

}  // namespace MultibandControls
