#pragma once

// The factory's sound presets: at least twelve in each of the sixteen preset folders, and the
// default sound. Each folder starts from a voice of its own; each preset changes a few of its
// fields (see PresetVoice), and carries its tags from the tag grid's names, its description and
// whether it is one of the factory's rated picks.

#include <string>
#include <vector>

#include "PresetRecipe.h"

namespace factory {

// The sixteen folders, in the order of a new expansion's layout.
const std::vector<std::string>& presetFolders();

const std::vector<PresetRecipe>& factoryPresetBank();

// "presets/DEFAULT.qrvl": a plain, playable sound.
const PresetRecipe& factoryDefaultSound();

}  // namespace factory
