#pragma once

// The sound presets' part of the factory report: every preset of the expansion loaded into an
// instance and played the fixed phrases (see PresetPhrase); for each a spectrogram PNG of the
// three renders one after the other under "presets/", and a line of "presets.txt" with each
// render's peak, RMS, spectral centroid, attack and release.

#include <string>

namespace factory {

// The expansion must be visible as the installed factory library (FactoryContentView).
bool writePresetReport(const std::string& expansionRoot, const std::string& reportFolder, std::string& error);

// The tail limit of a folder's renders in seconds: Pads, Effects and Voice ring longer.
double tailLimitOf(const std::string& folder);

}  // namespace factory
