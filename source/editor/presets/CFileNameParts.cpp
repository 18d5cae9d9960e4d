/*
 * Splits a path once, at construction; path is declared first because the other parts are read
 * from it.
 */
#include "source/editor/presets/CFileNameParts.h"

#include "CORE/PathUtils.h"

CFileNameParts::CFileNameParts(const char* filePath)
    : path(filePath ? filePath : ""),
      folder(Core::get_file_directory_str(path.c_str())),
      title(Core::get_file_title_str(path.c_str())),
      extension(Core::get_file_extension_str(path.c_str()))
{
}
