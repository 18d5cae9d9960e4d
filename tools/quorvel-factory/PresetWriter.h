#pragma once

// Turns preset recipes into ".qrvl" files: each recipe is applied to the init preset of one
// running instance through its parameters, matrix, effect host and loaders, as a user's edits
// would be, and saved by the instrument's own preset writer. The factory content the recipes
// name must be installed where the instance looks for it (see FactoryContentView).

#include <string>

#include "PresetRecipe.h"

class CQuorvel;

namespace factory {

// The content reference of a path inside the factory expansion.
std::string factoryReference(const std::string& inside);

// The instance on the init preset with the recipe applied; false with the reason in error.
bool applyPresetRecipe(CQuorvel& core, const PresetRecipe& recipe, std::string& error);

// "<root>/presets/<folder>/<name>.qrvl".
bool writePresetFile(CQuorvel& core, const PresetRecipe& recipe, const std::string& root, std::string& error);

}  // namespace factory
