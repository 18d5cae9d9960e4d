#pragma once

// What the three-band effects share: two split frequencies that stay a factor apart, the
// exclusive mute and solo switches of the bands, and retuning a crossover safely.

#include <cstdint>

#include "framework/CPropertyManager.h"
#include "framework/ParameterProperty.h"
#include "source/engine/filters/CMultibandSplitter.h"

namespace MultibandControls {

constexpr int32_t kNumBands = 3;
constexpr float kSplitRatio = 1.4f;
constexpr float kLowestSplit = 40.0f;
constexpr float kHighestSplit = 18000.0f;

// The ranges of the lower and the upper split parameter: the upper minimum follows 1.4 times
// the lower value and the lower maximum the upper value / 1.4, except while a stored state
// loads, when both ranges are wide so that a saved pair comes back as saved.
struct SplitRanges {
    Ostra::ParameterProperty* lower = nullptr;
    Ostra::ParameterProperty* upper = nullptr;
    bool locked = false;

    // Before a load: both ranges 40..18000 Hz (lower first: minimum, maximum), and locked.
    void widen();
    // After a load: unlocked, upper minimum, then lower maximum.
    void constrain();
    // After a change of either value, unless locked. Setting a bound clamps the other value,
    // which notifies its listeners.
    void lowerChanged();
    void upperChanged();
};

// Applies a change of band's mute or solo switch to the three pairs of flags: a soloed band
// sounds with the other soloed ones, muting a band takes its solo, lifting the last solo
// clears everything, and three soloed bands are none.
void applySwitch(bool* mute, bool* solo, int32_t band, bool isMute, bool on);

// Writes the flags back as the six switch parameters (ids firstMute.. and firstSolo..), mutes
// first, each 0 or 1, notifying.
void writeSwitches(Ostra::CPropertyManager& manager, int32_t firstMute, int32_t firstSolo, const bool* mute,
                   const bool* solo);

// A crossover at 0 Hz or below, or at no number, would turn undefined and stay so: it keeps its
// tuning then.
void tune(CMultibandSplitter& splitter, float frequency, int stageKind);

}  // namespace MultibandControls
