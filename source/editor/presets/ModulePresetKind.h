#pragma once

#include <cstdint>
#include <string>

#include "Controls/Merra_CFileSelector.h"

class CPresetInterface;
class CQuorvel;

// What the module preset kinds share: their menu, their folders below the content location, the
// default file beside the listed ones, and the test that a file holds anything to load. Editor
// thread.
namespace modulepresetkind {

// "Go to Preset folder", "Delete Preset", "Rename Preset" and "Default Settings".
inline constexpr int32_t kMenuFlags = 0x1C;

// Content kinds of the kinds' folders.
inline constexpr int32_t kArpContent = 1;
inline constexpr int32_t kPitchContent = 2;
inline constexpr int32_t kModEnvContent = 3;
inline constexpr int32_t kChorderContent = 4;
inline constexpr int32_t kTranceGateContent = 5;
inline constexpr int32_t kFXContent = 6;
inline constexpr int32_t kFreeformContent = 9;
inline constexpr int32_t kResamplerContent = 10;

// One process-wide record per description, made on first use.
Merra::CFileSelector::file_type_t* fileType(const char* description, const char* extension);

// The content kind's folder made with its missing parents, set as the kind's folder (ending in
// '/') and scanned.
void setUpFolder(CPresetInterface* kind, int32_t contentKind);
void setUpFolder(CPresetInterface* kind, const std::string& folder);

// The file name in the kind's own folder (not one of its subfolders).
std::string fileInFolder(CPresetInterface* kind, const char* fileName);

// True for a regular file with at least one byte: a missing or empty file is no preset, and a
// load of one leaves everything as it was.
bool holdsBytes(const char* path);

std::string fileTitle(const char* path);

}  // namespace modulepresetkind
