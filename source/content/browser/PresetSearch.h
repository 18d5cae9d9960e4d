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

// The search panel's categories: the name of the folder that directly holds each preset (paths
// with fewer than two '/' give none), each name once ignoring case in the form met first, in
// natural order ignoring case.
std::vector<std::string> collectSearchCategories(const std::vector<std::string>& presetPaths);

// One artist entry of the panel's artist menu: "NAME(12)", its index in the artist list as
// tag, and whether it goes into the "VARIOUS" sub-menu (ten presets or fewer).
struct ArtistMenuEntry {
    std::string text;
    int32_t tag = 0;
    bool various = false;
};
std::vector<ArtistMenuEntry> artistMenuEntries(const std::vector<CTagDatabase::artist_entry_t>& artists);

// The result row an arrow key selects: one step from the selected row (-1 for none), wrapping
// around; -1 with no rows.
int32_t steppedResultRow(int32_t selected, int32_t rowCount, int32_t step);

// The random button's pick: indices 0..range with no repeat until every one was drawn, from a
// generator of the panel's own that starts at the same state in every process.
class SearchRandomPick {
public:
    static constexpr uint32_t kInitialState = 0x1B2BAFB1;
    static constexpr uint32_t kMultiplier = 0xE6D9293B;

    // A new series over 0..range.
    void restart(int32_t range);
    int32_t getRange() const { return range_; }
    // The next index of the series; a full series starts over.
    int32_t draw();
    // The generator's state as at module load; for tests.
    static void resetGenerator();

private:
    static uint32_t nextRaw(int32_t range);

    int32_t range_ = 1;
    std::vector<int32_t> history_;
};

}  // namespace Merra
