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
// The parameter ids of the lower and the upper split frequency.
constexpr int32_t kLowerSplitId = 0;
constexpr int32_t kUpperSplitId = 1;

// The ranges of the lower and the upper split parameter: the upper minimum follows 1.4 times
// the lower value and the lower maximum the upper value / 1.4, except while a stored state
// loads, when both ranges are wide so that a saved pair comes back as saved.
struct SplitRanges {
    Ostra::ParameterProperty* lower = nullptr;
    Ostra::ParameterProperty* upper = nullptr;
    bool locked = false;
    // Where the gliding split frequencies head.
    float lowerTarget = 0.0f;
    float upperTarget = 0.0f;

    // Before a load: both ranges 40..18000 Hz (lower first: minimum, maximum), and locked.
    void widen();
    // After a load: unlocked, upper minimum, then lower maximum.
    void constrain();
    // After a change of either value, unless locked. Setting a bound clamps the other value,
    // which notifies its listeners.
    void lowerChanged();
    void upperChanged();
    // A change of either split parameter: its target takes the value, then the other split's
    // range follows. False for any other id.
    bool take(int32_t id, float value);
};

// Applies a change of band's mute or solo switch to the three pairs of flags: a soloed band
// sounds with the other soloed ones, muting a band takes its solo, lifting the last solo
// clears everything, and three soloed bands are none.
void applySwitch(bool* mute, bool* solo, int32_t band, bool isMute, bool on);

// Writes the flags back as the six switch parameters (ids firstMute.. and firstSolo..), mutes
// first, each 0 or 1, notifying.
void writeSwitches(Ostra::CPropertyManager& manager, int32_t firstMute, int32_t firstSolo, const bool* mute,
                   const bool* solo);

// The bands' mute and solo switches (parameter ids firstMute.. and firstSolo..) and the gain each
// band sounds with: 0 while muted, else 1.
struct BandSwitches {
    int32_t firstMute = 0;
    int32_t firstSolo = 0;
    bool mute[kNumBands] = {};
    bool solo[kNumBands] = {};
    float gain[kNumBands] = {1.0f, 1.0f, 1.0f};
    bool writing = false;  // the switches are being written back, which notifies again

    // A switch parameter changed. While only stored (a state loads, or the effect is busy), the
    // one flag follows, and a mute's gain; once the effect is ready the change applies to all
    // three pairs, which are written back.
    void change(Ostra::CPropertyManager& manager, int32_t id, bool on, bool onlyStore, bool ready);
    // change for a switch parameter (on from 0.5 up); false for a parameter below the switches.
    bool take(Ostra::CPropertyManager& manager, Ostra::ParameterProperty* property, bool onlyStore, bool ready);
};

// Runs the load with both split ranges wide and the loading flag set, then constrains them.
template <class Load>
void loadWithWideSplits(SplitRanges& ranges, bool& loading, Load load)
{
    ranges.widen();
    loading = true;
    load();
    loading = false;
    ranges.constrain();
}

// The two crossovers of three bands at the rate, neither tuned: the high part is not split
// further.
void setUpThreeBands(CMultibandSplitter& splitter, double sampleRate);

// A crossover at 0 Hz or below, or at no number, would turn undefined and stay so: it keeps its
// tuning then.
void tune(CMultibandSplitter& splitter, float frequency, int stageKind);
// Redesigns the crossover while the gliding frequency is far from its target.
void retuneWhileFar(CMultibandSplitter& splitter, float current, float target, int stageKind);

}  // namespace MultibandControls
