/*
 * Helpers shared by the module preset kinds: file type records, folder set-up, and path and file
 * tests. Only the file type records are kept between calls, and a mutex guards them.
 */
#include "source/editor/presets/ModulePresetKind.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "source/editor/presets/CPresetInterface.h"
#include "source/engine/CQuorvel.h"

namespace modulepresetkind {

Merra::CFileSelector::file_type_t* fileType(const char* description, const char* extension)
{
    // Kept until the module unloads; the records hold the extension texts, which are literals.
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<Merra::CFileSelector::file_type_t>> types;
    std::lock_guard<std::mutex> guard(lock);
    // The description alone is the key: a later call with the same description but another
    // extension gets the first record back. A new key starts as a null pointer and is filled
    // below.
    std::unique_ptr<Merra::CFileSelector::file_type_t>& type = types[description];
    if (!type)
        type = std::make_unique<Merra::CFileSelector::file_type_t>(
            Merra::CFileSelector::file_type_t::fromExtension(description, extension, extension));
    return type.get();
}

void setUpFolder(CPresetInterface* kind, int32_t contentKind)
{
    setUpFolder(kind, CQuorvel::getContentPath(contentKind));
}

void setUpFolder(CPresetInterface* kind, const std::string& folder)
{
    // With its separator: names relative to the folder (saving and selecting by name) are
    // joined to it as they stand.
    std::string path = folder;
    Core::add_trailing_slash(path);
    Core::create_directories(path.c_str());
    kind->setPresetFolder(path.c_str());
    // Scanned last, since the scan works on the folder just set.
    kind->rescanPresets();
}

std::string fileInFolder(CPresetInterface* kind, const char* fileName)
{
    std::string path = kind->getPresetFolder();
    Core::add_trailing_slash(path);
    // The folder "a/b" and the file "x.tgPreset" give "a/b/x.tgPreset".
    return path + fileName;
}

bool holdsBytes(const char* path)
{
    if (!path || !*path)
        return false;
    // With an error code the file system calls report failure instead of throwing, so an
    // unreadable path simply gives false.
    std::error_code error;
    const std::filesystem::path file = std::filesystem::u8path(path);
    if (!std::filesystem::is_regular_file(file, error))
        return false;
    const auto size = std::filesystem::file_size(file, error);
    return !error && size > 0;
}

// A null path is treated as empty text.
std::string fileTitle(const char* path) { return Core::get_file_title_str(path ? path : ""); }

}  // namespace modulepresetkind
