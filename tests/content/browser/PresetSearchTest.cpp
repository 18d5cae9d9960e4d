// The preset search over hand-made tag-database entries: each filter with its examples, the
// name order of the results and the summary line's wording as tables; the panel's categories,
// artist entries, arrow-key rows and random pick.
#include "source/content/browser/PresetSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "source/content/CRatingDatabase.h"
#include "support/TestSupport.h"

namespace {

using Merra::PresetSearchFilters;
using Entry = Merra::CTagDatabase::preset_entry_t;

// The entry is zeroed and at most size - 1 characters are copied into each field, so the last byte
// stays 0 and a text that is too long is cut but still terminated.
Entry presetEntry(const std::string& path, const std::string& tags = "", const std::string& artist = "")
{
    Entry entry{};
    std::strncpy(entry.path, path.c_str(), sizeof entry.path - 1);
    std::strncpy(entry.tags, tags.c_str(), sizeof entry.tags - 1);
    std::strncpy(entry.artist, artist.c_str(), sizeof entry.artist - 1);
    return entry;
}

// The order is kept, so comparing the names also checks how the results were sorted.
std::vector<std::string> namesOf(const std::vector<std::string>& paths)
{
    std::vector<std::string> names;
    for (const std::string& path : paths)
        names.push_back(Merra::presetNameOf(path));
    return names;
}

// The entries are near misses of one another: SuperPads contains Pads, "MR. XY" starts with "MR.
// X", one tag is a lower-case "bass", and Sample.wav carries a matching tag but is no preset file.
const std::vector<Entry> kSearchedPresets = {
    presetEntry("/x/Pads/Warm/Pad 10.qrvl", "PAD|WARM", "MR. X"),
    presetEntry("/x/PADS/pad 9.qrvl", "PAD", "MR. XY"),
    presetEntry("/x/SuperPads/Bass.qrvl", "SUB BASS", ""),
    presetEntry("/x/Leads/Big Lead 2.qrvl", "LEAD", "MR. X"),
    presetEntry("/x/Other/LEADER.qrvl", "bass", ""),
    presetEntry("/x/Other/Pluck.qrvl", "LEAD", ""),
    presetEntry("/x/Other/Sample.wav", "LEAD", ""),
};

TEST(PresetSearch, EachFilterKeepsWhatItsRuleSays)
{
    const struct {
        const char* name;
        // Filled by position: tags, categories, name text, artist, then the flag for an empty
        // artist. A field inserted into the struct would shift every row.
        PresetSearchFilters filters;
        // The rows show which rules mind case. Tag "BASS" finds "SUB BASS" but not the "bass" of
        // LEADER, while category "Pads" also finds PADS and SuperPads. Text "lead" skips Pluck,
        // whose tag matches but whose name does not.
        std::vector<std::string> results;
    } cases[] = {
        {"nothing: every preset file", {}, {"Bass", "Big Lead 2", "LEADER", "pad 9", "Pad 10", "Pluck"}},
        {"a tag inside a longer one, case kept", {{"BASS"}, {}, "", "", false, false}, {"Bass"}},
        {"every tag must occur", {{"PAD", "WARM"}, {}, "", "", false, false}, {"Pad 10"}},
        {"a category anywhere in the folders", {{}, {"Pads"}, "", "", false, false}, {"Bass", "pad 9", "Pad 10"}},
        {"one of the categories", {{}, {"leads", "other"}, "", "", false, false}, {"Big Lead 2", "LEADER", "Pluck"}},
        {"the text in the name only", {{}, {}, "lead", "", false, false}, {"Big Lead 2", "LEADER"}},
        {"the artist exactly", {{}, {}, "", "MR. X", false, false}, {"Big Lead 2", "Pad 10"}},
        {"no artist", {{}, {}, "", "", true, false}, {"Bass", "LEADER", "Pluck"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(namesOf(Merra::searchPresets(c.filters, kSearchedPresets, nullptr, 0)), c.results) << c.name;
}

TEST(PresetSearch, RatedOnlyAsksTheRatingsAndSortModeOneSkipsATwoLetterTag)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("qv-search-ratings");
    CRatingDatabase ratings;
    ratings.loadFrom((folder / "rating.qvdb").string());
    // Ratings go by full path, so this must be spelled exactly as in the preset table.
    ratings.setRated("/x/Other/Pluck.qrvl", true);
    PresetSearchFilters rated;
    rated.ratedOnly = true;
    EXPECT_EQ(namesOf(Merra::searchPresets(rated, kSearchedPresets, &ratings, 0)), std::vector<std::string>{"Pluck"});
    EXPECT_TRUE(Merra::searchPresets(rated, kSearchedPresets, nullptr, 0).empty()) << "no ratings: none rated";

    // Both sort modes give the same order here: without the two-letter tags, mode 1 compares
    // Alpha, Beta and Zeta, which fall in the same sequence as the full names.
    const std::vector<Entry> tagged = {presetEntry("/a/LD Zeta.qrvl"), presetEntry("/a/Alpha.qrvl"),
                                       presetEntry("/a/BS Beta.qrvl")};
    EXPECT_EQ(namesOf(Merra::searchPresets({}, tagged, nullptr, 0)),
              (std::vector<std::string>{"Alpha", "BS Beta", "LD Zeta"}));
    EXPECT_EQ(namesOf(Merra::searchPresets({}, tagged, nullptr, 1)),
              (std::vector<std::string>{"Alpha", "BS Beta", "LD Zeta"}));
    // This pair tells the modes apart: mode 1 compares "Zeta" with "Beta", so Beta comes first,
    // although "AA Zeta" leads by its full name.
    const std::vector<Entry> reordered = {presetEntry("/a/AA Zeta.qrvl"), presetEntry("/a/Beta.qrvl")};
    EXPECT_EQ(namesOf(Merra::searchPresets({}, reordered, nullptr, 1)), (std::vector<std::string>{"Beta", "AA Zeta"}));
    std::filesystem::remove_all(folder);
}

TEST(PresetSearch, TheSummaryNamesTheFiltersInItsFixedWording)
{
    // Tags follow the colon after one space. Without tags a second space stands before the first
    // part, and the later parts are joined by "and". The plural is fixed, so one category still
    // reads "1 categories".
    const struct {
        PresetSearchFilters filters;
        int32_t count;
        const char* text;
    } cases[] = {
        {{}, 812, "Displaying result (812) for: all installed presets"},
        {{{"A", "B"}, {"Pads"}, "", "", false, false}, 5, "Displaying result (5) for: 2 tags and 1 categories"},
        {{{}, {"Pads"}, "", "", false, false}, 3, "Displaying result (3) for:  1 categories"},
        {{{"A"}, {}, "", "MR. X", false, false}, 4, "Displaying result (4) for: 1 tags and artist:MR. X"},
        {{{}, {}, "", "", true, false}, 9, "Displaying result (9) for:  empty ARTIST field"},
        {{{"A", "B"}, {}, "pad", "", true, false}, 0,
         "Displaying result (0) for: 2 tags and text: \"pad\" and empty ARTIST field"},
        {{{}, {}, "pad", "", false, false}, 1, "Displaying result (1) for:  text: \"pad\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Merra::searchSummaryText(c.filters, c.count), c.text);
}

TEST(SearchPanelHelpers, CategoriesAreTheFoldersHoldingPresetsOnceInNaturalOrder)
{
    // "bass" is dropped as a repeat of "Bass" because case is ignored. "single.qrvl" has no slash
    // and "/d.qrvl" only one, so neither has a folder that counts.
    EXPECT_EQ(Merra::collectSearchCategories({"X/Bass/a.qrvl", "X/bass/b.qrvl", "X/Pads/c.qrvl", "single.qrvl", "/d.qrvl"}),
              (std::vector<std::string>{"Bass", "Pads"}))
        << "the form met first; fewer than two '/' give none";
    EXPECT_EQ(Merra::collectSearchCategories({"r/Pad 10/a.qrvl", "r/Pad 9/b.qrvl", "r/bass/c.qrvl"}),
              (std::vector<std::string>{"bass", "Pad 9", "Pad 10"}));
}

TEST(SearchPanelHelpers, ArtistsWithTenPresetsOrFewerGoIntoVarious)
{
    // 11 and 10 sit on either side of the limit: NAME gets an entry of its own, SMALL goes into
    // the shared group.
    const std::vector<Merra::CTagDatabase::artist_entry_t> artists = {{"NAME", 11}, {"SMALL", 10}, {"ONE", 1}};
    const std::vector<Merra::ArtistMenuEntry> entries = Merra::artistMenuEntries(artists);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].text, "NAME(11)");
    EXPECT_FALSE(entries[0].various);
    EXPECT_EQ(entries[1].text, "SMALL(10)");
    EXPECT_TRUE(entries[1].various);
    // The tag is the artist's index in the list passed in, so the choice can be traced back even
    // from inside the group.
    EXPECT_EQ(entries[2].tag, 2);
    EXPECT_TRUE(entries[2].various);
}

TEST(SearchPanelHelpers, ArrowKeysWrapAroundTheResultRows)
{
    const struct {
        // The expected rows follow (selected + step + count) % count: from row 2 of 3 a step of 1
        // gives 6 % 3 = 0. With nothing selected, -1, stepping back gives 1 % 3 = 1. An empty list
        // gives -1 instead of a division by zero.
        int32_t selected, count, step, row;
    } cases[] = {{2, 3, 1, 0}, {0, 3, -1, 2}, {0, 1, 1, 0}, {0, 1, -1, 0}, {-1, 3, 1, 0}, {-1, 3, -1, 1}, {-1, 0, 1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(Merra::steppedResultRow(c.selected, c.count, c.step), c.row)
            << c.selected << " " << c.count << " " << c.step;
}

TEST(SearchPanelHelpers, TheRandomPickDrawsEveryIndexOnceBeforeASeriesRepeats)
{
    // The generator state is shared by all picks, so it is reset to keep the series independent of
    // what ran before.
    Merra::SearchRandomPick::resetGenerator();
    Merra::SearchRandomPick pick;
    // The argument is the highest index, not the count: 3 allows the four values 0 to 3.
    pick.restart(3);
    std::vector<int32_t> first;
    for (int i = 0; i < 4; ++i)
        first.push_back(pick.draw());
    // A copy is sorted because the draw order in first is needed again for the replay.
    std::vector<int32_t> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int32_t>{0, 1, 2, 3})) << "four results, four presets without a repeat";
    // Only the range is checked, since a new series may begin with any index, even the one just
    // drawn.
    const int32_t fifth = pick.draw();
    EXPECT_GE(fifth, 0);
    EXPECT_LE(fifth, 3) << "the fifth press starts a new series";

    // The generator is the product's own: from its start state the first raw draws are fixed.
    Merra::SearchRandomPick::resetGenerator();
    Merra::SearchRandomPick again;
    again.restart(3);
    std::vector<int32_t> replay;
    for (int i = 0; i < 4; ++i)
        replay.push_back(again.draw());
    EXPECT_EQ(replay, first) << "the same state gives the same series";
    // The first index is the start state without its low 16 bits, modulo the four possible values.
    EXPECT_EQ(uint32_t(first[0]), (Merra::SearchRandomPick::kInitialState >> 16) % 4u) << "the first draw";
    Merra::SearchRandomPick none;
    // -1 is the highest index of an empty result, so draw() has nothing to choose from and returns
    // -1.
    none.restart(-1);
    EXPECT_EQ(none.draw(), -1) << "no range, no pick";
}

}  // namespace
