#pragma once

// The factory module presets: for each module kind that has a folder under the content
// location's "settings/", a set of presets written by that kind's own writer into
// ".settingsimport/<folder>/", which the package import unpacks into "settings/".

#include <string>

class CQuorvel;

namespace factory {

// The package folder that the import unpacks into the content location's "settings/".
constexpr const char* kSettingsImportFolder = ".settingsimport";

bool writeFactoryModulePresets(CQuorvel& core, const std::string& root, std::string& error);

}  // namespace factory
