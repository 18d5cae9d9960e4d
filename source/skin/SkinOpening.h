#pragma once

#include <cstdint>

#include "source/skin/CSkinFileContainers.h"

namespace Merra {

// Skin names: "internal@" followed by an entry of the built-in resource pack, or the name of a
// file in the skins folder, with or without its extension.
constexpr char kInternalSkinPrefix[] = "internal@";
// The content folder of the user's skins (CQuorvel::getContentPath).
constexpr int32_t kSkinsContentKind = 11;
// Always shipped; the skin every failed open falls back to.
constexpr char kFactorySkinEntry[] = "skins/factory.zip";

// The resource entry named by the name without its "internal@" prefix as an in-memory zip
// container under the full name; null when the entry is missing or empty. The flags open the
// resource pack before and close it after the read; a container read so on a thread that had no
// archive open is the main archive's, and may let go of its copy (releaseCopy).
CSkinFileContainer_RESOURCE_ZIP* openResourceSkin(const char* name, bool openPack, bool closePack);

// The skin of that name in the skins folder: the zip when one exists, else the product skin
// file; null when neither exists, or when the name would reach outside the folder.
ISkinFileContainer* openSkinFile(const char* name);

// The named skin, or the factory skin when it cannot be opened; never null. One reference for
// the caller. The flags open the pack before and close it after all reads. openFactory, when it
// is a container already open on the factory archive (a skin file's fallback), is handed out
// for the factory skin instead of a second copy of the archive; any other is not used.
ISkinFileContainer* openSkinContainer(const char* name, bool openPack, bool closePack,
                                      ISkinFileContainer* openFactory = nullptr);

}  // namespace Merra
