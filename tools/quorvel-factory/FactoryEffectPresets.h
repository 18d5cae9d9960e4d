#pragma once

// The factory effect presets: "<folder>/<effect name>/<preset>.fxPreset", a few settings of the
// common insert effects, written by the effects' own preset writer.

#include <string>

class CQuorvel;

namespace factory {

bool writeFactoryEffectPresets(CQuorvel& core, const std::string& folder, std::string& error);

}  // namespace factory
