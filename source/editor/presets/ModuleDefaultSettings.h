#pragma once

#include <cstdint>
#include <string>

class CBasicModule;
class CQuorvel;

// The "Default Settings" of the module preset kinds, shared by their menus and by the redo of a
// step recorded before default settings were loaded. Each loads the file "Default Preset.<ext>"
// lying directly in the kind's content folder when there is one, else the module's built-in
// defaults, and names the module "Default Preset". Nothing is recorded for undo and no message
// is sent: the callers do both. Editor thread.

inline constexpr const char* kDefaultPresetName = "Default Preset";

// The default file of a content kind with its extension, whether or not it exists.
std::string defaultPresetPath(int32_t contentKind, const char* extension);

// Arpeggiator index: the default file, else its four step banks reset. True when the file was
// loaded.
bool loadArpDefaults(CQuorvel* core, int32_t index);
// Trance gate index: the default settings file, else its step table reset.
bool loadTranceGateDefaults(CQuorvel* core, int32_t index);
// Pitch module index (kind code 9) or modulation envelope index (any other code): the default
// file, else the module's part of the init preset.
bool loadPitchModEnvDefaults(CQuorvel* core, int32_t kindCode, int32_t index);

// The pitch module (code 9) or modulation envelope of the index; null outside 0..7.
CBasicModule* pitchModEnvModule(CQuorvel* core, int32_t kindCode, int32_t index);
// Loads a pitch or modulation-envelope preset file into the module: the lowest stored index
// whose section is there (the module's own when none), the module keeping its own time scale or
// envelope speed. False, with the module unchanged, when the file cannot be read.
bool loadPitchModEnvPresetFile(CQuorvel* core, CBasicModule* module, const char* path);
// The preset holder's name of the module.
const char* pitchModEnvPresetName(CQuorvel* core, int32_t kindCode, int32_t index);
void setPitchModEnvPresetName(CQuorvel* core, int32_t kindCode, int32_t index, const char* name);
