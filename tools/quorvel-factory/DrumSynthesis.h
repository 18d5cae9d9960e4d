#pragma once

// The factory's drum sounds, each drawn by its own small synthesis: pitch-swept sines with a
// click, filtered noise, clusters of inharmonic square waves for metals, and two-operator FM.
// Everything runs from fixed seeds, so the same recipe gives the same samples.

#include <cstdint>
#include <vector>

namespace factory {

constexpr double kDrumRate = 44100.0;

// What distinguishes one kit's sounds from another's.
struct DrumKitStyle {
    double kickHigh, kickLow, kickSweep, kickDecay;  // Hz, Hz, s, s
    double kickClick;                                // click level
    double snareTone, snareNoise, snareDecay;        // Hz, noise share 0..1, s
    double metalBase;                                // Hz of the metal cluster's lowest square
    double hatDecay;                                 // closed hat, s
    double tomBase;                                  // lowest tom, Hz
    double fmIndex;                                  // index of the FM percussion
    double grit;                                     // 0 clean .. 1 crushed
};

// The twelve sounds of a kit in the kit's slot order (bass drum, rimshot, snare, clap, a snare
// with tuned noise, tom, closed hat, FM percussion, pedal hat, ride, open hat, crash), each
// normalised to a peak of -1 dBFS, free of DC and faded to silence at its end.
std::vector<std::vector<float>> synthesiseDrumKit(const DrumKitStyle& style, uint32_t seed);

// Makes a sound ready to ship: removes DC, fades out its last milliseconds, sets the peak.
void finishDrumSound(std::vector<float>& sound, double peakDb);

}  // namespace factory
