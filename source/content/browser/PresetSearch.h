#pragma once

// The search panel's filtering of the tag database's presets: tags that must all occur,
// categories of which one must occur in the folders, a text in the name, an artist or none,
// rated presets only; the results ordered by the browser's name order, and the summary line
// that describes the filters. Pure over its inputs: the panel keeps the state and lists the
// results.

#include <cstdint>
#include <string>
#include <vector>

#include "source/content/browser/CTagDatabase.h"

class CRatingDatabase;

namespace Merra {

struct PresetSearchFilters {
    std::vector<std::string> tags;        // every one must occur in the tag text, case-sensitive
    std::vector<std::string> categories;  // one must occur in the folders, case ignored
    std::string text;                     // must occur in the name, case ignored
    std::string artist;                   // the artist byte for byte; empty: any
    bool emptyArtistOnly = false;
    bool ratedOnly = false;
};

// The paths of the matching ".qrvl" presets in the database's order, then sorted by name in
// the sort mode. Ratings are asked only for rated-only searches.
std::vector<std::string> searchPresets(const PresetSearchFilters& filters,
                                       const std::vector<CTagDatabase::preset_entry_t>& entries,
                                       CRatingDatabase* ratings, int32_t sortMode);

// "Displaying result (N) for: " and the filters' clause, "all installed presets" without any.
std::string searchSummaryText(const PresetSearchFilters& filters, int32_t resultCount);

// The name of a preset: its file title.
std::string presetNameOf(const std::string& path);

}  // namespace Merra
