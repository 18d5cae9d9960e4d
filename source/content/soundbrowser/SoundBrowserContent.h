#pragma once

// How the sound browser names and keys its content: item identities, group keys and the group
// an expansion's file falls into. Pure functions; any thread.

#include <cstdint>
#include <string>
#include <string_view>

class CExpansion;
struct ContentListEntry;

namespace Merra {

// The factory library and the granular factory library group their files by sub-folder; every
// other expansion forms one group of its own name.
constexpr int64_t kSoundBrowserFactoryId = 763165;
constexpr int64_t kSoundBrowserGranularFactoryId = 1196313682;
bool isSoundBrowserSubFolderExpansion(const CExpansion* expansion);

// djb2 over the bytes, in 32 bits.
uint32_t soundBrowserHash(std::string_view text);
// The hash of the name with ASCII letters lowered, as a signed key.
int32_t soundBrowserGroupKey(std::string_view groupName);
// A few long folder names are shortened for the group list; others stay.
std::string soundBrowserGroupDisplayName(const std::string& groupName);
// The group of an entry: the first sub-folder below its content folder (a file directly in it
// names its own group) for the factory libraries, else the expansion's name, "Factory
// Freeform" with no expansion. A "!" in the name stands for "/".
std::string soundBrowserGroupName(const ContentListEntry& entry);
// The identity of a listed file: its file name followed by its path, case kept.
uint32_t soundBrowserItemHash(const ContentListEntry& entry);

// The search box's start text; committing it unchanged is no search.
constexpr const char* kSoundBrowserSearchPlaceholder = "-ENTER SEARCH TEXT-";
std::string committedSearchText(const std::string& text);
// Whether a name holds the search text, letter case ignored (ASCII).
bool soundBrowserNameMatches(std::string_view name, std::string_view search);

// The category rows of the browser, by key.
enum SoundBrowserCategory : int32_t {
    kCategoryShapes = 0,
    kCategoryFreeform = 1,
    kCategoryWavetables = 2,
    kCategoryResample = 3,
    kCategorySamples = 4,
    kCategorySpecialSamples = 5,
    kCategoryGranular = 6,
};
// The category that holds an oscillator's current sound: by table source in table mode, sample
// or special sample (a "/specialsamples/" name) in sample-player mode, granular in mode 2.
int32_t soundBrowserCategoryOf(int32_t generatorMode, int32_t tableSource, const char* sampleName);

}  // namespace Merra
