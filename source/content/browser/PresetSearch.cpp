#include "source/content/browser/PresetSearch.h"

#include <algorithm>
#include <cstring>

#include "CORE/PathUtils.h"
#include "CORE/StringUtils.h"
#include "source/content/CRatingDatabase.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"

namespace Merra {

namespace {

std::string upperCased(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

bool passes(const PresetSearchFilters& filters, const CTagDatabase::preset_entry_t& entry, CRatingDatabase* ratings)
{
    const std::string tags(entry.tags, strnlen(entry.tags, sizeof entry.tags));
    for (const std::string& tag : filters.tags)
        if (!contains(tags, tag))
            return false;
    const std::string path(entry.path, strnlen(entry.path, sizeof entry.path));
    if (!filters.categories.empty()) {
        const std::string folders = upperCased(Core::get_file_directory_str(path.c_str()));
        const bool any = std::any_of(filters.categories.begin(), filters.categories.end(),
                                     [&](const std::string& c) { return contains(folders, upperCased(c)); });
        if (!any)
            return false;
    }
    if (!filters.text.empty() && !contains(upperCased(presetNameOf(path)), upperCased(filters.text)))
        return false;
    const std::string artist(entry.artist, strnlen(entry.artist, sizeof entry.artist));
    if (filters.emptyArtistOnly && !artist.empty())
        return false;
    if (!filters.artist.empty() && artist != filters.artist)
        return false;
    if (filters.ratedOnly && (!ratings || ratings->getRating(path.c_str()) == 0))
        return false;
    return Core::has_extension(path.c_str(), "qrvl");
}

}  // namespace

std::string presetNameOf(const std::string& path)
{
    return Core::get_file_title_str(path.c_str());
}

std::vector<std::string> searchPresets(const PresetSearchFilters& filters,
                                       const std::vector<CTagDatabase::preset_entry_t>& entries,
                                       CRatingDatabase* ratings, int32_t sortMode)
{
    std::vector<std::string> results;
    for (const CTagDatabase::preset_entry_t& entry : entries)
        if (passes(filters, entry, ratings))
            results.emplace_back(entry.path, strnlen(entry.path, sizeof entry.path));
    std::sort(results.begin(), results.end(), [sortMode](const std::string& a, const std::string& b) {
        return lessContentName(presetNameOf(a).c_str(), presetNameOf(b).c_str(), sortMode);
    });
    return results;
}

std::string searchSummaryText(const PresetSearchFilters& filters, int32_t resultCount)
{
    const size_t tags = filters.tags.size();
    const size_t categories = filters.categories.size();
    std::string clause;
    if (tags > 0)
        clause += std::to_string(tags) + " tags";
    if (categories > 0)
        clause += (tags > 0 ? " and " : " ") + std::to_string(categories) + " categories";
    const bool before = tags > 0 || categories > 0;
    if (!filters.text.empty())
        clause += std::string(before ? " and" : "") + " text: \"" + filters.text + "\"";
    const bool anything = before || !filters.text.empty();
    if (filters.emptyArtistOnly)
        clause += std::string(anything ? " and" : "") + " empty ARTIST field";
    if (!filters.artist.empty())
        clause += std::string(anything ? " and" : "") + " artist:" + filters.artist;
    if (clause.empty())
        clause = "all installed presets";
    return "Displaying result (" + std::to_string(resultCount) + ") for: " + clause;
}

}  // namespace Merra
