/*
 * Holds the fixed catalogue of filter types and the lookups that turn stored ids, normalised
 * parameter values and mode values into rows or labels. The row index links them:
 * findFilterTypeById and filterTypeFromNormalized both yield one, and getFilterType turns it into
 * a row. Mode labels come from separate null-terminated lists chosen by a list number. All data is
 * constant, so the lookups keep no state and need no order of calls.
 */
#include "source/engine/filters/FilterTypeTable.h"

#include <algorithm>
#include <cstring>

namespace {

// Moving or inserting a row changes the type numbers, and with them what a normalised value
// selects; lookups by id survive it. A row beyond kNumFilterTypes does not compile, while a
// missing one leaves a zeroed row with an empty id. Menu order is separate: COMBX is the last row,
// but its key 503 places it between COMB and RATE.
constexpr filter_type_t kFilterTypes[kNumFilterTypes] = {
    {"OnePole-LP", "LowPass|OnePole LP6", 1, 0, 0, 0, 100},
    {"LP12-2", "LowPass|NEX LP12", 1, 51, 0, 0, 100},
    {"LP24-2", "LowPass|NEX LP24", 1, 52, 0, 0, 100},
    {"MOOG-LP2", "LowPass|ANA LP12", 1, 9, 0, 0, 100},
    {"MOOG-LP3", "LowPass|ANA LP18", 1, 10, 0, 0, 100},
    {"MOOG-LP4", "LowPass|ANA LP24", 1, 11, 0, 0, 100},
    {"K35-LP", "LowPass|POW LP12", 1, 6, 0, 0, 100},
    {"LP12-RS", "LowPass|IRS LP12", 1, 36, 0, 0, 100},
    {"LP24-RS", "LowPass|IRS LP24", 1, 37, 0, 0, 100},
    {"PXL-LP2", "LowPass|PXL LP12", 1, 38, 0, 0, 100},
    {"PXL-LP4", "LowPass|PXL LP24", 1, 39, 0, 0, 100},
    {"TB-LP2", "LowPass|T-Bee LP18", 1, 31, 1, 0, 100},
    {"OnePole-HP", "HighPass|OnePole HP6", 1, 1, 0, 0, 200},
    {"HP12-2", "HighPass|NEX HP12", 1, 53, 0, 0, 200},
    {"HP24-2", "HighPass|NEX HP24", 1, 54, 0, 0, 200},
    {"MOOG-HP2", "HighPass|ANA HP12", 1, 12, 0, 0, 200},
    {"MOOG-HP3", "HighPass|ANA HP18", 1, 13, 0, 0, 200},
    {"MOOG-HP4", "HighPass|ANA HP24", 1, 14, 0, 0, 200},
    {"K35-HP", "HighPass|POW HP12", 1, 7, 0, 0, 200},
    {"SEM-HP", "HighPass|COS HP12", 1, 3, 0, 0, 200},
    {"PXL-HP2", "HighPass|PXL HP12", 1, 40, 0, 0, 200},
    {"PXL-HP4", "HighPass|PXL HP24", 1, 41, 0, 0, 200},
    {"BP12-2", "BandPass|NEX BP12", 1, 55, 0, 0, 300},
    {"BP24-2", "BandPass|NEX BP24", 1, 56, 0, 0, 300},
    {"MOOG-BP2", "BandPass|ANA BP12", 1, 15, 0, 0, 300},
    {"MOOG-BP4", "BandPass|ANA BP24", 1, 16, 0, 0, 300},
    {"SEM-BP", "BandPass|COS BP12", 1, 4, 0, 0, 300},
    {"TALK-BP4", "BandPass|SSM BP24", 1, 33, 2, 0, 300},
    {"PXL-BP2", "BandPass|PXL BP12", 1, 42, 2, 0, 300},
    {"PXL-BP4", "BandPass|PXL BP24", 1, 43, 2, 0, 300},
    {"NT12-2", "BandStop|NEX BS12", 1, 57, 0, 0, 400},
    {"NP24-2", "BandStop|NEX BS24", 1, 58, 0, 0, 400},
    {"MOOG-BS2", "BandStop|ANA BS12", 1, 21, 0, 0, 400},
    {"MOOG-BS4", "BandStop|ANA BS24", 1, 26, 0, 0, 400},
    {"SEM-BS", "BandStop|COS BS12", 1, 5, 0, 0, 400},
    {"TALK-BS4", "BandStop|SSM BS24", 1, 35, 2, 0, 400},
    {"PXL-BS2", "BandStop|PXL BS12", 1, 44, 2, 0, 400},
    {"PXL-BS4", "BandStop|PXL BS24", 1, 45, 2, 0, 400},
    {"MOOG-PEAK", "Special|ANA PEAK", 1, 8, 0, 0, 500},
    {"MOOG-PHASE4", "Special|ANA Peak-Phase", 1, 30, 0, 0, 501},
    {"COMB", "Special|COMB", 1, 46, 3, 0, 502},
    {"RATE", "Special|TRASH RATE", 1, 47, 0, 0, 504},
    {"TRASH-FM", "Special|TRASH FM", 1, 48, 0, 0, 505},
    {"TRASH-RING", "Special|TRASH RING", 1, 49, 0, 0, 506},
    {"TALK-BP2", "Special|Talk BP6", 2, 32, 2, 0, 507},
    {"TALK-BS2", "Special|Talk BS6", 2, 34, 2, 0, 508},
    {"KDR-TALKBOX", "Special|KDR TALKBOX", 2, 50, 4, 0, 509},
    {"COMBX", "Special|COMB KEY", 1, 59, 2, 1, 503},
};

// The closing null is what stops countFilterModeOptions, so new texts go before it.
const char* const kResonanceModes[] = {"Reso additive\nRESO +", "Reso balanced\nRESO =", nullptr};

const char* const kDampingModes[] = {"DAMP 1x", "DAMP 2x", "DAMP 3x",  "DAMP 4x",  "DAMP 5x", "DAMP 6x", "DAMP 7x",
                                     "DAMP 8x", "DAMP 9x", "DAMP 10x", "ZONED 1", "ZONED 2", nullptr};

}  // namespace

const char* const PostProcessNames[kNumPostProcessNames] = {"DIST", "DIST2", "COMB"};

const filter_type_t* getFilterTypeTable() { return kFilterTypes; }

int32_t getNumFilterTypes() { return kNumFilterTypes; }

const char* const* getFilterModeOptions(int32_t list)
{
    if (list == 0)
        return kResonanceModes;
    if (list == 1)
        return kDampingModes;
    return nullptr;
}

int32_t countFilterModeOptions(int32_t list)
{
    const char* const* texts = getFilterModeOptions(list);
    int32_t n = 0;
    // An unknown list gives a null pointer, which ends the loop at once with a count of 0.
    while (texts && texts[n])
        ++n;
    return n;
}

int32_t filterTypeFromNormalized(float value)
{
    // Limited before the conversion: a value far outside 0..1 (or not a number) must not
    // overflow the int.
    const float scaled = value * float(kNumFilterTypes - 1) + 0.02f;
    // Written as a negation so that NaN, which fails every comparison, also gives type 0.
    if (!(scaled > 0.0f))
        return 0;
    // Truncation picks the type: 0.5 scales to 23.52 and gives 23, and 1.0 scales to 47.02 and is
    // limited to 47. The added 0.02 keeps a value that rounding left just under a whole number
    // from dropping to the type below.
    return static_cast<int32_t>(std::min(scaled, float(kNumFilterTypes - 1)));
}

void copyFilterModeLabel(int32_t list, float value, char* text, size_t capacity)
{
    const int32_t n = countFilterModeOptions(list);
    if (n <= 0)
        return;
    const int32_t entry = std::clamp(static_cast<int32_t>(value + 0.02f), 0, n - 1);
    const char* option = getFilterModeOptions(list)[entry];
    // Copies up to the newline or the end of the text, leaving one byte for the terminator, so the
    // capacity must be at least 1. With a capacity of 8, "Reso additive" becomes "Reso ad".
    const size_t length = std::min(std::strcspn(option, "\n"), capacity - 1);
    std::memcpy(text, option, length);
    text[length] = 0;
}

// Inverse of filterTypeFromNormalized for types 0 to 47: type 23 gives about 0.4894, which scales
// back to 23.02 and so to 23. The type is not limited here.
float normalizedFromFilterType(int32_t type) { return float(type) / float(kNumFilterTypes - 1); }

int32_t findFilterTypeById(const char* id)
{
    if (!id)
        return -1;
    for (int32_t i = 0; i < kNumFilterTypes; ++i)
        if (std::strcmp(kFilterTypes[i].id, id) == 0)
            return i;
    return -1;
}

const filter_type_t& getFilterType(int32_t type)
{
    // Out-of-range numbers give the nearest end of the table. A -1 from findFilterTypeById would
    // thus yield the OnePole-LP row, so callers that need to notice an unknown id must test for -1
    // first.
    return kFilterTypes[std::clamp(type, 0, kNumFilterTypes - 1)];
}
