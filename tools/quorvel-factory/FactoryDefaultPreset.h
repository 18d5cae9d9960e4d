#pragma once

// "/presets/DEFAULT.qrvl": the sound a new instance loads, written by the instrument's own preset
// writer from a fresh instance.

#include <string>

class CQuorvel;

namespace factory {

bool writeFactoryDefaultPreset(CQuorvel& core, const std::string& root, std::string& error);

}  // namespace factory
