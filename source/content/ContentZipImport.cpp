// Content zips: "import.txt" at the archive's top level maps archive folders onto folders of
// the content location, one "source=destination" line each.
#include "source/content/ContentImport.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "CORE/StringUtils.h"
#include "source/content/CExpansionContainerFile.h"
#include "source/content/ContentImportProgress.h"
#include "source/presets/CConfigStore.h"

namespace Merra {

namespace {

constexpr const char* kNoZipText = "Error reading ZIP file";
constexpr const char* kNoPatchText = "File seems not to be a patch file";
constexpr const char* kCannotWriteFileText = "Cannot write file ";

struct ZipMapping {
    std::string source;
    std::string destination;
};

using ZipEntry = Core::CFastFile::ZipEntry;

// One leading separator is dropped from destinations and relative paths.
std::string withoutLeadingSeparator(std::string text)
{
    if (!text.empty() && (text[0] == '/' || text[0] == '\\'))
        text.erase(0, 1);
    return text;
}

// A target below the destination folder: relative, without a drive, a ".." part or a
// backslash, which would name a different folder on the system this content comes from.
bool staysInside(const std::string& relative)
{
    return relative.find('\\') == std::string::npos && Core::is_contained_name(relative.c_str());
}

const ZipEntry* findImportText(const Core::CFastFile& archive)
{
    for (const ZipEntry* entry = archive.get_entries(); entry; entry = entry->next) {
        const char* name = entry->name[0] == '/' ? entry->name + 1 : entry->name;
        if (Core::equals_nocase(name, "import.txt"))
            return entry;
    }
    return nullptr;
}

std::vector<std::string> splitAtEquals(const std::string& line)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t equals = line.find('='); equals != std::string::npos; equals = line.find('=', start)) {
        parts.push_back(line.substr(start, equals - start));
        start = equals + 1;
    }
    parts.push_back(line.substr(start));
    return parts;
}

std::vector<ZipMapping> parseMappings(const char* text, uint64_t size)
{
    std::vector<ZipMapping> mappings;
    while (size > 0) {
        const std::string line = readTextLine(text, size);
        // Two characters cannot hold a mapping; a slash in front marks a comment.
        if (line.size() <= 2 || line[0] == '/' || line[1] == '/')
            continue;
        const std::vector<std::string> parts = splitAtEquals(line);
        if (parts.size() >= 2)
            mappings.push_back({parts[0], parts[1]});
    }
    return mappings;
}

int entryCount(const Core::CFastFile& archive)
{
    int count = 0;
    for (const ZipEntry* entry = archive.get_entries(); entry; entry = entry->next)
        ++count;
    return count;
}

bool failWith(ContentImportProgress& progress, std::string& message, std::string text)
{
    message = std::move(text);
    progress.setHint("");
    return false;
}

// Writes the entries that one mapping selects into the folder; false with the message set.
bool importMapping(Core::CFastFile& archive, const ZipMapping& mapping, const std::string& folder,
                   ContentImportProgress& progress, std::string& message)
{
    const std::string& source = mapping.source;
    const std::string& destination = mapping.destination;
    // Every selection test looks at exactly as many characters as the destination has.
    const int n = static_cast<int>(destination.size());
    const int total = entryCount(archive);
    int done = 0;
    for (const ZipEntry* entry = archive.get_entries(); entry; entry = entry->next) {
        const std::string name = entry->name;
        if (Core::compare_nocase_prefix(name, source, n) == 0) {
            if (name.empty() || name.back() == '/' || entry->uncompressed_size == 0)
                continue;
            const std::string relative =
                Core::compare_nocase_prefix(destination, name, n) == 0
                    ? withoutLeadingSeparator(name.substr(std::min(name.size(), destination.size())))
                    : name;
            if (!staysInside(relative))
                return failWith(progress, message, kCannotWriteFileText + name);
            const std::string target = folder + relative;
            Core::create_directories(Core::get_file_directory_str(target.c_str()).c_str());
            uint64_t size = 0;
            void* data = archive.read_entry_data(entry, &size);
            if (data == nullptr)
                return failWith(progress, message, kNoZipText);
            Core::CFastFile writer;
            if (writer.write_all_path(target.c_str(), data, size, 1) < size)
                return failWith(progress, message, kCannotWriteFileText + name);
            progress.setHint("Importing file " + name);
        }
        ++done;
        progress.moveBar(static_cast<float>(done) / static_cast<float>(total));
    }
    return true;
}

}  // namespace

bool getImportContentLocation(std::string& folder, std::string& message)
{
    folder = CConfigStore::getValue("ContentLocation");
    // Without a location every target would land below the file system's root.
    if (folder.empty()) {
        message = CExpansionContainerFile::kCannotWriteText;
        return false;
    }
    Core::add_trailing_slash(folder);
    return true;
}

std::string readTextLine(const char*& text, uint64_t& left)
{
    std::string line;
    while (left > 0) {
        const char c = *text++;
        --left;
        if (c == '\0' || c == '\r' || c == '\n')
            break;
        line += c;
    }
    return line;
}

bool importContentZip(const char* path, CFrame* frame, CView* view, const CRect& rect, ImportRunFlag /*running*/,
                      std::string& message)
{
    Core::CFastFile archive;
    const ZipEntry* first = path ? archive.open_zip_path(path) : nullptr;
    // Without entries the file may still be an empty archive; only its own records tell.
    if (path == nullptr || (first == nullptr && !(archive.is_open() && archive.seek(0, 0) == 0 && archive.read_zip_directory()))) {
        message = kNoZipText;
        return false;
    }
    const bool imported = importZipArchive(archive, frame, view, rect, message);
    archive.close();
    return imported;
}

bool importContentZipFromPack(const void* data, uint64_t size, CFrame* frame, CView* view, const CRect& rect,
                              ImportRunFlag /*running*/, std::string& message)
{
    Core::CFastFile archive;
    // An empty archive opens with no entries; anything else that gives none leaves it closed.
    if (data == nullptr || (archive.open_zip_memory(data, size) == nullptr && !archive.is_open())) {
        message = kNoZipText;
        return false;
    }
    const bool imported = importZipArchive(archive, frame, view, rect, message);
    archive.close();
    return imported;
}

bool importZipArchive(Core::CFastFile& archive, CFrame* frame, CView* view, const CRect& rect, std::string& message)
{
    ContentImportProgress progress(frame, view, rect);
    const ZipEntry* importText = findImportText(archive);
    if (importText == nullptr) {
        message = kNoPatchText;
        return false;
    }
    uint64_t size = 0;
    char* text = static_cast<char*>(archive.read_entry_data(importText, &size));
    if (text == nullptr) {
        message = kNoZipText;
        return false;
    }
    const std::vector<ZipMapping> mappings = parseMappings(text, size);
    std::free(text);

    std::string location;
    if (!getImportContentLocation(location, message))
        return false;
    for (const ZipMapping& mapping : mappings) {
        const std::string destination = withoutLeadingSeparator(mapping.destination);
        if (!destination.empty() && !staysInside(destination))
            return failWith(progress, message, kCannotWriteFileText + mapping.destination);
        std::string folder = location + destination;
        Core::create_directories(folder.c_str());
        Core::add_trailing_slash(folder);
        if (!importMapping(archive, mapping, folder, progress, message))
            return false;
    }
    progress.setHint("Import done!");
    return true;
}

}  // namespace Merra
