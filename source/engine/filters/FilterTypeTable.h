#pragma once

#include <cstddef>
#include <cstdint>

// One of the 48 filter types. A row's position in the table is its type number; presets
// store the type by `id` under "type_id".
struct filter_type_t {
    char id[32];
    char menuPath[32];       // "group|display name"
    int32_t envelopeTarget;  // 1 the cutoff, 2 the additional value
    int32_t bankKey;         // the key the filter bank's setFilterType takes
    int32_t additionalKind;  // 0 drive with post-processing, 1 drive, 2 band, 3 polarity, 4 vowel
    int32_t resoModeList;    // 0 or 1, see getFilterModeOptions
    int32_t menuOrder;       // ascending in the menus; equal keys keep table order
};

constexpr int32_t kNumFilterTypes = 48;
constexpr int32_t kNumPostProcessNames = 3;

// The post-processing names stored under "post_process": drive, oversampled drive, comb.
extern const char* const PostProcessNames[kNumPostProcessNames];

const filter_type_t* getFilterTypeTable();
int32_t getNumFilterTypes();
// The first text of resonance-mode list 0 or 1 (null for another list); the list ends at the
// first null entry. A text's part before a newline is its long label, the rest a short one.
const char* const* getFilterModeOptions(int32_t list);
// Texts in a list.
int32_t countFilterModeOptions(int32_t list);
// The long label of the list's option that a mode value names (plain value + 0.02, truncated,
// limited to the list) into a text of the capacity; an empty list leaves the text alone.
void copyFilterModeLabel(int32_t list, float value, char* text, size_t capacity);

// Type number of the Type parameter's normalised value: (int)(v * 47 + 0.02), limited to 0..47.
int32_t filterTypeFromNormalized(float value);
float normalizedFromFilterType(int32_t type);
// The first row whose id equals the text, whole and case-sensitive; -1 when none does.
int32_t findFilterTypeById(const char* id);
// The row of a type number limited to 0..47.
const filter_type_t& getFilterType(int32_t type);
