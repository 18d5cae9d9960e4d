#pragma once

// The import of a content file that the user hands to the program, on a worker thread of the
// calling window: a content package (".quorvelcontent", a container) or a content zip whose
// "import.txt" maps its folders onto folders of the content location. Progress goes to a plain
// view used as a bar and to the frame's hint line; on failure the message says why.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "CORE/CFastFile.h"
#include "lib/Merra_CRect.h"

class CExpansionContainerFile;

namespace Merra {

class CFrame;
class CView;

// The import goes on while the flag is absent or not 0; the window's GUI thread clears it to
// cancel. A zip import never looks at it.
using ImportRunFlag = const std::atomic<int>*;

// The content location with a trailing '/'; false (with the message set) while none is set.
bool getImportContentLocation(std::string& folder, std::string& message);

// ---- Content files ----

// A zip held in memory (data and size given), a path ending in "zip" (any case), or else a
// package. True when the content was installed.
bool importContentFile(const char* path, CFrame* frame, CView* view, const CRect& rect, ImportRunFlag running,
                       std::string& message, const void* data = nullptr, uint64_t size = 0);
// A masked package stays one file: "expansions/<title>.qvxp", byte for byte the package.
bool DoImportContent_encoded(CExpansionContainerFile& container, CFrame* frame, CView* view, const CRect& rect,
                             ImportRunFlag running, std::string& message);
// A plain package becomes the folder "expansions/<Name>.qvxp/".
bool importContentPackage(CExpansionContainerFile& container, CFrame* frame, CView* view, const CRect& rect,
                          ImportRunFlag running, std::string& message);
// The ".settingsimport" entries into "settings/".
bool importPackageSettings(CExpansionContainerFile& container, CFrame* frame, CView* view, const CRect& rect,
                           ImportRunFlag running, std::string& message);
bool extractPackageEntry(const std::string& destination, CExpansionContainerFile& container,
                         const std::string& entryName, std::string& message, bool createFolder);
// The ".info"'s "Name=" value as a file name; "some" when there is none or nothing of it is left.
std::string getPackageExpansionName(CExpansionContainerFile& container);
void createEntryFolders(const std::string& expansionFolder, const std::vector<std::string>& entryNames,
                        const std::vector<std::string>& existingNames);
std::string matchExistingCase(const std::string& entryName, const std::vector<std::string>& existingNames);
// The folder ends in '/'.
void removeInfoFile(const std::string& folder);

// ---- Content zips ----

bool importContentZip(const char* path, CFrame* frame, CView* view, const CRect& rect, ImportRunFlag running,
                      std::string& message);
bool importContentZipFromPack(const void* data, uint64_t size, CFrame* frame, CView* view, const CRect& rect,
                              ImportRunFlag running, std::string& message);
bool importZipArchive(Core::CFastFile& archive, CFrame* frame, CView* view, const CRect& rect, std::string& message);
// The next line of the text; the line's end (NUL, CR or LF) is consumed, not returned.
std::string readTextLine(const char*& text, uint64_t& left);

}  // namespace Merra
