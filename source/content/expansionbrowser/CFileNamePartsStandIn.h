#pragma once

// Stands in for the preset kinds' CFileNameParts until they land: one path split into its
// folder (up to and including the last separator), its title (no folder, no last extension) and
// its extension with its dot.

#include <string>

#include "CORE/PathUtils.h"

struct CFileNameParts {
    explicit CFileNameParts(const char* fullPath)
        : path(fullPath ? fullPath : ""), folder(Core::get_file_directory_str(path.c_str())),
          title(Core::get_file_title_str(path.c_str())), extension(Core::get_file_extension_str(path.c_str()))
    {
    }

    std::string path;
    std::string folder;
    std::string title;
    std::string extension;
};
