/*
 * Turns content entries into the names, keys and categories by which the sound browser arranges
 * its lists. A group's name comes from the entry's path or expansion, and its key is the hash of a
 * lowered name; an item's identity is the hash of its file name and path. No state is kept between
 * calls, and case folding touches ASCII letters alone, so the locale has no influence.
 */
#include "source/content/soundbrowser/SoundBrowserContent.h"

#include <algorithm>
#include <cstring>

#include "CORE/PathUtils.h"
#include "source/content/CExpansion.h"
#include "source/content/ContentList.h"

namespace Merra {

bool isSoundBrowserSubFolderExpansion(const CExpansion* expansion)
{
    if (!expansion)
        return false;
    const int64_t id = expansion->getId();
    return id == kSoundBrowserFactoryId || id == kSoundBrowserGranularFactoryId;
}

uint32_t soundBrowserHash(std::string_view text)
{
    // Unsigned arithmetic wraps on overflow, and the uint8_t cast gives bytes from 128 up the same
    // value whether char is signed or not. For "a" the result is 5381 * 33 + 97 = 177670.
    uint32_t h = 5381;
    for (const char c : text)
        h = h * 33u + uint32_t(uint8_t(c));
    return h;
}

int32_t soundBrowserGroupKey(std::string_view groupName)
{
    std::string lowered(groupName);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return int32_t(soundBrowserHash(lowered));
}

std::string soundBrowserGroupDisplayName(const std::string& groupName)
{
    struct Alias {
        const char* name;
        const char* shown;
    };
    static constexpr Alias kAliases[] = {
        {"Granular Instrument Loops", "Granular Instr. Loops"},
        {"Granular XP1 Instrument Loops", "Granular XP1 Instr. Loops"},
    };
    for (const Alias& alias : kAliases)
        if (groupName == alias.name)
            return alias.shown;
    return groupName;
}

std::string soundBrowserGroupName(const ContentListEntry& entry)
{
    std::string name;
    if (isSoundBrowserSubFolderExpansion(entry.expansion)) {
        std::string relative = entry.path;
        std::string folder = entry.folder;
        // The closing slash keeps a folder "/lib" from matching the start of "/library/x".
        if (folder.empty() || folder.back() != '/')
            folder += '/';
        if (relative.compare(0, folder.size(), folder) == 0)
            relative.erase(0, folder.size());
        name = Core::get_file_directory_str(relative.c_str()) + Core::get_file_title_str(relative.c_str());
    } else if (entry.expansion) {
        name = entry.expansion->infoName;
    } else {
        name = "Factory Freeform";
    }
    // Cutting must come before the exchange below: "Drums!Perc/Kit" becomes "Drums!Perc" and then
    // "Drums/Perc", whereas the other order would leave just "Drums".
    if (const size_t slash = name.find('/'); slash != std::string::npos)
        name.erase(slash);
    std::replace(name.begin(), name.end(), '!', '/');
    return name;
}

uint32_t soundBrowserItemHash(const ContentListEntry& entry)
{
    return soundBrowserHash(Core::get_last_path_component(entry.path) + entry.path);
}

std::string committedSearchText(const std::string& text)
{
    return text == kSoundBrowserSearchPlaceholder ? std::string() : text;
}

namespace {

std::string upperAscii(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return upper;
}

}  // namespace

bool soundBrowserNameMatches(std::string_view name, std::string_view search)
{
    // An empty search matches every name, since find then returns 0.
    return upperAscii(name).find(upperAscii(search)) != std::string::npos;
}

int32_t soundBrowserCategoryOf(int32_t generatorMode, int32_t tableSource, const char* sampleName)
{
    switch (generatorMode) {
    case 0:
        // Source numbers are not category keys: source 2 gives key 3 and source 3 gives key 2, so
        // a plain cast would swap the two.
        switch (tableSource) {
        case 1:
            return kCategoryFreeform;
        case 2:
            return kCategoryResample;
        case 3:
            return kCategoryWavetables;
        default:
            return kCategoryShapes;
        }
    case 1:
        // A null sample name counts as an ordinary sample.
        return sampleName && std::strstr(sampleName, "/specialsamples/") ? kCategorySpecialSamples : kCategorySamples;
    case 2:
        return kCategoryGranular;
    default:
        return kCategoryShapes;
    }
}

}  // namespace Merra
