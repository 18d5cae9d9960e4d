#pragma once

#include <cstdint>
#include <vector>

namespace libFX {

// One tempo-synced note length with its display labels; lengths are in bars of four beats.
struct TempoSyncEntry {
    enum Kind : int32_t { kPlain = 2, kTriplet = 4, kDotted = 8 };

    char label[20];       // "2 Bars", "1/16", "1T Bar", "1/8D"
    char shortLabel[20];  // "2/1", "1/16", "1/1T", "1/8D"
    double factor;        // bars; x 2/3 for a triplet, x 1.5 for a dotted length
    int32_t kind;
};

// Entries in building order: plain set, triplet set, dotted set.
using TempoSyncList = std::vector<TempoSyncEntry>;

// Division lists of the modules that offer a synced choice, in bars, ended by 0.
inline constexpr float kLongTempoSyncDivisions[] = {32.0f, 24.0f, 16.0f, 8.0f, 4.0f, 2.0f,
                                                    1.0f,  0.5f,  0.25f, 0.125f, 0.0625f, 0.0f};
inline constexpr float kShortTempoSyncDivisions[] = {0.03125f, 0.0625f, 0.125f, 0.25f,
                                                     0.5f,     1.0f,    0.0f};
inline constexpr uint32_t kAllTempoSyncSets = TempoSyncEntry::kPlain | TempoSyncEntry::kTriplet |
                                              TempoSyncEntry::kDotted;

// Empties the list, then appends the sets the flags select (2 plain, 4 triplet, 8 dotted), each
// over the divisions up to the first value that is not positive. Built at start-up: allocates.
TempoSyncList& BuildTempoSyncLabels(TempoSyncList& list, const float* divisions, uint32_t flags);

// Length in ms of an entry at a tempo; an index outside the list counts as one bar, and a tempo
// that is not positive as 1 BPM.
double TempoSyncEntryToMs(const TempoSyncList& list, int32_t index, double tempo);
double TempoSyncEntryToMsScaled(const TempoSyncList& list, int32_t index, double tempo, double scale);

// Division 0..5 = 1/32 .. 1/1 (beat = quarter note), 6..11 dotted, 12..17 triplet; any other
// division gives 100 ms. A tempo of 0 counts as 1 BPM.
float tempoSyncToMs(uint32_t division, float tempo);

}  // namespace libFX
