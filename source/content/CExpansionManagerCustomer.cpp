// The expansions a user makes, renames and removes in the expansion browser: folders in the
// expansions folder with a generated ".info", the standard content folders and a default icon.

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "CORE/CDirectoryIterator.h"
#include "CORE/CFastFile.h"
#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "CORE/StringUtils.h"
#include "framework/BuiltinArchives.h"
#include "framework/ResourceStore.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ContentNameHash.h"
#include "source/engine/CQuorvel.h"

namespace {

constexpr const char* kExtension = ".qvxp";
constexpr const char* kIconResource = "xp_stuff/custom_xp_icon.png";
constexpr const char* kCannotCreateFolder = "Cannot create folder!";

// Made inside the new folder in this order; no "chords" folder, although the ".info" names one.
constexpr const char* kCustomerFolders[] = {
    "presets/",           "presets/Arp/",     "presets/Bass/",    "presets/Bells/",
    "presets/Chords/",    "presets/Organ/",   "presets/Drums/",   "presets/Effects/",
    "presets/Instruments/", "presets/Sequences/", "presets/Leads/", "presets/Pads/",
    "presets/Plucked/",   "presets/Synth/",   "presets/Voice/",   "presets/Trancegate/",
    "presets/Piano & Keys/",
    "images/",
    // Appended to the folder path as written: the doubled slash is harmless.
    "/drumkits", "/drumsq", "/samples", "/shapes", "/wavetables", "/resampler", "/granular",
};

int64_t systemSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

// The ".info" holds one value per line: a typed line break must not start a key of its own.
std::string firstLine(const char* text)
{
    const std::string all = text ? text : "";
    return all.substr(0, all.find_first_of("\r\n"));
}

std::string customerInfo(const std::string& name, uint32_t id, const std::string& folderName)
{
    const std::string lines[] = {
        "//name of the expansion",
        "Name=" + name,
        "",
        "// simple description. make sure it does not exceed 1024 chars",
        "Description=KDR Quorvel Custom Expansion",
        "",
        "// artist name",
        "Artist=Custom",
        "",
        "//minimum quorvel version for the expansion",
        "RequiredVersion=1.4.0",
        "",
        "// Unique identifier for the expansion",
        "UID=" + std::to_string(id),
        "",
        "// fixed expansion root name",
        "ROOT=" + folderName,
        "",
        "ExpansionBitmap=/images/main.png",
        "",
        "",
        "// content folder list",
        "Shapes=/shapes",
        "WaveTables=/wavetables",
        "Presets=/presets",
        "Samples=/samples",
        "DrumKits=/drumkits",
        "Sequences=/drumsq",
        "Resampler=/resampler",
        "Granular=/granular",
        "ChordDetect=/chords",
    };
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The id of a new customer expansion: the case-folded 32-bit djb2 of the seconds and the folder.
uint32_t customerId(int64_t seconds, const std::string& folderName)
{
    char stamp[32];
    std::snprintf(stamp, sizeof(stamp), "%" PRId64, seconds);
    return caseFoldedDjb2<uint32_t>((stamp + folderName).c_str());
}

// The number after "/custom" and one more character of a listed sub-folder; 0 without digits.
int64_t customNumber(const std::string& entry)
{
    if (entry.size() < 9)
        return 0;
    const char* p = entry.c_str() + 8;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9' && value < INT32_MAX; ++p)
        value = value * 10 + (*p - '0');
    return negative ? -value : value;
}

void writeDefaultIcon(const std::string& folderPath)
{
    const bool opened = !Ostra::ResourceStore::isArchiveOpen();
    if (opened) {
        const Ostra::BuiltinArchiveData archive = Ostra::getBuiltinArchive(Ostra::BuiltinArchive::kMain);
        Ostra::ResourceStore::openArchive(archive.data, archive.size);
    }
    int32_t size = 0;
    void* icon = Ostra::ResourceStore::getResource(kIconResource, &size);
    if (icon != nullptr && size > 0) {
        Core::CFastFile file;
        file.write_all_path((folderPath + "images/main.png").c_str(), icon, static_cast<uint64_t>(size), 0);
    }
    Ostra::ResourceStore::releaseResource(icon);
    if (opened)
        Ostra::ResourceStore::closeArchive();
}

// The whole ".info" as text up to its first zero byte; false when it cannot be read.
bool readInfoText(const std::string& root, std::string& text)
{
    Core::CFastFile file;
    uint64_t size = 0;
    char* data = static_cast<char*>(file.read_all_path((root + "/.info").c_str(), &size));
    if (data == nullptr)
        return false;
    text.assign(data, strnlen(data, size));
    std::free(data);
    return true;
}

void replaceInfoName(std::string& text, const std::string& name)
{
    const size_t key = text.find("Name=");
    if (key == std::string::npos)
        return;
    const size_t start = key + std::strlen("Name=");
    const size_t end = text.find_first_of("\r\n", start);
    text.replace(start, (end == std::string::npos ? text.size() : end) - start, name);
}

}  // namespace

std::string CExpansionManager::expansionsFolderWithSlash() const
{
    std::string folder = contentFolder.empty() ? CQuorvel::getContentPath(0) : contentFolder;
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder += '/';
    return folder;
}

void CExpansionManager::setSecondsClock(int64_t (*clock)()) { secondsClock = clock; }

void CExpansionManager::makeCustomExpansionName(std::string& name) const
{
    std::vector<std::string> entries;
    Core::list_files(expansionsFolderWithSlash().c_str(), entries);
    int64_t next = 1;
    for (const std::string& entry : entries)
        if (Core::compare_nocase_prefix(entry, "/custom", 7) == 0 && customNumber(entry) >= next)
            next = customNumber(entry) + 1;
    name = Core::format("Custom %i", static_cast<int>(next));
}

bool CExpansionManager::createCustomerExpansion(const char* name)
{
    {
        SharedContentWriteGuard writing(lock);
        lastError.clear();
        std::string typed;
        if (name != nullptr)
            typed = firstLine(name);
        else
            makeCustomExpansionName(typed);
        // The folder name never leaves the expansions folder nor names a hidden folder.
        const std::string cleaned = Core::make_valid_file_name(typed.c_str());
        if (cleaned.empty()) {
            lastError = kCannotCreateFolder;
            return false;
        }
        if (contentFolder.empty())
            contentFolder = CQuorvel::getContentPath(0);
        const std::string folderName = cleaned + kExtension;
        const std::string folderPath = expansionsFolderWithSlash() + folderName + "/";
        // An existing expansion keeps its ".info", id and icon.
        if (Core::file_exists(folderPath.c_str())) {
            lastError = std::string(kCannotCreateFolder) + " " + folderPath;
            return false;
        }
        if (!Core::create_directories(folderPath.c_str())) {
            lastError = kCannotCreateFolder;
            return false;
        }
        for (const char* entry : kCustomerFolders) {
            const std::string path = folderPath + entry;
            if (!Core::create_directories(path.c_str())) {
                lastError = std::string(kCannotCreateFolder) + " " + path;
                return false;
            }
        }
        writeDefaultIcon(folderPath);
        const int64_t seconds = secondsClock ? secondsClock() : systemSeconds();
        // The tiles show the info's name: the folder's, never a typed "../x".
        std::string info = customerInfo(cleaned, customerId(seconds, folderName), folderName);
        Core::CFastFile file;
        file.write_all_path((folderPath + ".info").c_str(), info.data(), info.size(), 0);
        addExpansion(folderName.c_str(), false);
        std::sort(expansions.begin(), expansions.end(),
                  [](const auto& a, const auto& b) { return compareExpansions(a.get(), b.get()); });
    }
    notifyListeners();
    return true;
}

bool CExpansionManager::renameExpansion(CExpansion* expansion, const char* newName)
{
    std::shared_ptr<CExpansion> old;
    {
        SharedContentWriteGuard writing(lock);
        const bool listed = std::any_of(expansions.begin(), expansions.end(),
                                        [&](const auto& entry) { return entry.get() == expansion; });
        if (!listed || expansion->kind != CExpansion::kFolder || newName == nullptr)
            return false;
        const std::string typed = firstLine(newName);
        const std::string cleaned = Core::make_valid_file_name(typed.c_str());
        if (cleaned.empty())
            return false;
        const std::string oldRoot = expansion->rootPath;
        const std::string folderName = cleaned + kExtension;
        const std::string newRoot = Core::get_file_directory_str(oldRoot.c_str()) + folderName;
        std::string info;
        if (!readInfoText(oldRoot, info))
            return false;
        // The rename itself refuses a taken name, even an empty folder or one made a moment
        // ago: another expansion's ".info" is never rewritten.
        if (newRoot != oldRoot && !Core::move_file(oldRoot, newRoot, false))
            return false;
        replaceInfoName(info, cleaned);
        Core::CFastFile file;
        file.write_all_path((newRoot + "/.info").c_str(), info.data(), info.size(), 0);
        old = unlistExpansion(expansion);
        addExpansion(folderName.c_str(), false);
        std::sort(expansions.begin(), expansions.end(),
                  [](const auto& a, const auto& b) { return compareExpansions(a.get(), b.get()); });
    }
    notifyListeners();
    // The old object goes last: a listener may still have looked at it.
    old.reset();
    return true;
}

void CExpansionManager::removeExpansion(CExpansion* expansion)
{
    std::shared_ptr<CExpansion> old;
    {
        SharedContentWriteGuard writing(lock);
        const bool listed = std::any_of(expansions.begin(), expansions.end(),
                                        [&](const auto& entry) { return entry.get() == expansion; });
        if (!listed)
            return;
        if (expansion->kind == CExpansion::kFolder && !expansion->rootPath.empty())
            Core::remove_directory_recursive(expansion->rootPath.c_str());
        old = unlistExpansion(expansion);
    }
    notifyListeners();
    old.reset();
}
