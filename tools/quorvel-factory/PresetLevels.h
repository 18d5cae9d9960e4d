#pragma once

// The level each factory preset is set to, as a sound designer sets it by the meter: the gain
// in dB that brings the loudest of its three phrase renders (see PresetPhrase) to about
// -3.5 dBFS. The figures come from the factory report's peaks; a preset not listed keeps its
// folder's level.

#include <string>

namespace factory {

// "Folder/Name"; 0 for a preset not listed.
double levelTrimDb(const std::string& preset);

}  // namespace factory
