#pragma once

// The factory module presets: for each module kind that has a folder under the content
// location's "settings/", a set of presets written by that kind's own writer. The factory
// package holds them in ".settingsimport/<folder>/", which the package import unpacks into
// "settings/"; the built-in module-preset update holds the same files.

#include <string>

class CQuorvel;

namespace factory {

// The package folder that the import unpacks into the content location's "settings/".
constexpr const char* kSettingsImportFolder = ".settingsimport";

// Every kind's presets into "<settingsFolder>/<kind folder>/", as the content location's
// "settings/" holds them.
bool writeModulePresets(CQuorvel& core, const std::string& settingsFolder, std::string& error);
// The same into the factory expansion's ".settingsimport/".
bool writeFactoryModulePresets(CQuorvel& core, const std::string& root, std::string& error);

}  // namespace factory
