/*
 * Turns the tag database's entries into the search panel's data: a sorted list of matching paths,
 * the category and artist choices, the summary line, row stepping and a random pick. A search runs
 * each entry through one chain of tests, where the first failed test rejects it, and sorts the
 * surviving paths by file title. Apart from the random generator, whose state is shared by the
 * whole process, the functions keep nothing between calls.
 */
#include "source/content/browser/PresetSearch.h"

#include <algorithm>
#include <cstring>

#include "CORE/PathUtils.h"
#include "CORE/StringUtils.h"
#include "source/content/CRatingDatabase.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"

namespace Merra {

namespace {

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

bool passes(const PresetSearchFilters& filters, const CTagDatabase::preset_entry_t& entry, CRatingDatabase* ratings)
{
    // The field width bounds the length, so the text never runs past the array.
    const std::string tags(entry.tags, strnlen(entry.tags, sizeof entry.tags));
    // A plain substring test: the tag "Pad" also passes on the text "Padded". Without tags the
    // loop rejects nothing.
    for (const std::string& tag : filters.tags)
        if (!contains(tags, tag))
            return false;
    const std::string path(entry.path, strnlen(entry.path, sizeof entry.path));
    if (!filters.categories.empty()) {
        // The file name is cut off first, so a category word in the preset's own name does not
        // count. Both sides are upper-cased to ignore case.
        const std::string folders = Core::to_upper_copy(Core::get_file_directory_str(path.c_str()));
        const bool any = std::any_of(filters.categories.begin(), filters.categories.end(),
                                     [&](const std::string& c) { return contains(folders, Core::to_upper_copy(c)); });
        if (!any)
            return false;
    }
    if (!filters.text.empty() && !contains(Core::to_upper_copy(presetNameOf(path)), Core::to_upper_copy(filters.text)))
        return false;
    const std::string artist(entry.artist, strnlen(entry.artist, sizeof entry.artist));
    if (filters.emptyArtistOnly && !artist.empty())
        return false;
    if (!filters.artist.empty() && artist != filters.artist)
        return false;
    // Without a rating database a rated-only search finds nothing; a rating of 0 counts as
    // unrated.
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
    // Names are compared, not paths, so presets of equal name from different folders come in no
    // fixed order.
    std::sort(results.begin(), results.end(), [sortMode](const std::string& a, const std::string& b) {
        return lessContentName(presetNameOf(a).c_str(), presetNameOf(b).c_str(), sortMode);
    });
    return results;
}

std::vector<std::string> collectSearchCategories(const std::vector<std::string>& presetPaths)
{
    std::vector<std::string> categories;
    for (const std::string& path : presetPaths) {
        const size_t last = path.rfind('/');
        // A slash at position 0 has no folder before it, and last - 1 would wrap around in the
        // next search.
        if (last == std::string::npos || last == 0)
            continue;
        const size_t before = path.rfind('/', last - 1);
        if (before == std::string::npos)
            continue;
        // For "/a/Bass/x.qrvl" the slashes are at 7 and 2, so four characters from position 3 give
        // "Bass".
        const std::string name = path.substr(before + 1, last - before - 1);
        const std::string upper = Core::to_upper_copy(name);
        const bool known = std::any_of(categories.begin(), categories.end(),
                                       [&](const std::string& c) { return Core::to_upper_copy(c) == upper; });
        if (!known)
            categories.push_back(name);
    }
    std::sort(categories.begin(), categories.end(),
              [](const std::string& a, const std::string& b) { return Core::compare_natural_nocase_str(a, b) < 0; });
    return categories;
}

std::vector<ArtistMenuEntry> artistMenuEntries(const std::vector<CTagDatabase::artist_entry_t>& artists)
{
    constexpr int32_t kMostInVarious = 10;
    std::vector<ArtistMenuEntry> entries;
    // The tag is the position in the list passed in, so it must be resolved against that same
    // list.
    for (size_t i = 0; i < artists.size(); ++i)
        entries.push_back({artists[i].name + "(" + std::to_string(artists[i].count) + ")", int32_t(i),
                           artists[i].count <= kMostInVarious});
    return entries;
}

int32_t steppedResultRow(int32_t selected, int32_t rowCount, int32_t step)
{
    if (rowCount <= 0)
        return -1;
    // A single correction wraps the row, so a step must not exceed the row count. With 5 rows, 4 +
    // 1 gives 5 and then 0, and 0 - 1 gives 4; from -1 a step down selects row 0.
    int32_t row = selected + step;
    if (row < 0)
        row += rowCount;
    if (row >= rowCount)
        row -= rowCount;
    return row;
}

namespace {

uint32_t randomState = SearchRandomPick::kInitialState;

}  // namespace

void SearchRandomPick::resetGenerator()
{
    randomState = kInitialState;
}

uint32_t SearchRandomPick::nextRaw(int32_t range)
{
    // The state before the step is the one used. The upper half is taken because the low bits of
    // such a generator repeat after short periods. The first draw after a reset gives 0x1B2B, or
    // 6955, and with range 9 that is 6955 % 10 = 5.
    const uint32_t drawn = randomState;
    randomState = randomState * kMultiplier + 1u;
    return (drawn >> 16) % (uint32_t(range) + 1u);
}

void SearchRandomPick::restart(int32_t range)
{
    range_ = range;
    history_.clear();
}

int32_t SearchRandomPick::draw()
{
    // An empty range has no index to draw, and the loop below would not end properly.
    if (range_ < 0)
        return -1;
    for (;;) {
        // Every index of the series was drawn: a new series.
        if (int32_t(history_.size()) > range_)
            history_.clear();
        // Indices already in the history are thrown away and drawn again, so the last ones of a
        // series can take many tries. Range 2 has three indices, so the history is cleared once it
        // holds 3. The first index of a new series may equal the last of the old one.
        const int32_t index = int32_t(nextRaw(range_));
        if (history_.empty() || std::find(history_.begin(), history_.end(), index) == history_.end()) {
            history_.push_back(index);
            return index;
        }
    }
}

std::string searchSummaryText(const PresetSearchFilters& filters, int32_t resultCount)
{
    // The clause grows in a fixed order, and each part looks at the earlier ones to decide on its
    // " and". Two tags and one category give "2 tags and 1 categories".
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
