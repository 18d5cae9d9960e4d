#pragma once

#include <string>

// A file path split into its folder (with its last separator), title and last extension (with
// its dot); each part is empty when the path has none.
struct CFileNameParts {
    explicit CFileNameParts(const char* filePath);

    std::string path;
    std::string folder;
    std::string title;
    std::string extension;
};
