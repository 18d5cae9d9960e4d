/*
 * Converts between lengths in milliseconds and note divisions, using a fixed table and the owner's
 * current tempo. Typed text goes from name to row to length and into setValue; display goes the
 * other way, from length to the first row close enough. The rate display turns Hz into a period
 * and then joins that second path.
 */
#include "source/fx/CParameterProperty.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/ParameterDisplayText.h"
#include "source/fx/CInsertFX.h"

namespace {

struct DivisionRow {
    int kind;  // 11 "1/256" down to 1 "4/1"
    float multiplier;
    const char* name;
};

constexpr float kTriplet = 2.0f / 3.0f;

constexpr DivisionRow kRows[NoteDivision::kNumRows] = {
    {11, 1.0f, "1/256"},      {10, 1.0f, "1/128"},      {9, 1.0f, "1/64"},       {8, 1.0f, "1/32"},
    {7, 1.0f, "1/16"},        {6, 1.0f, "1/8"},         {5, 1.0f, "1/4"},        {4, 1.0f, "1/2"},
    {3, 1.0f, "1/1"},         {2, 1.0f, "2/1"},         {1, 1.0f, "4/1"},
    {11, kTriplet, "1/256T"}, {10, kTriplet, "1/128T"}, {9, kTriplet, "1/64T"},  {8, kTriplet, "1/32T"},
    {7, kTriplet, "1/16T"},   {6, kTriplet, "1/8T"},    {5, kTriplet, "1/4T"},   {4, kTriplet, "1/2T"},
    {3, kTriplet, "1/1T"},    {2, kTriplet, "2/1T"},    {1, kTriplet, "4/1T"},
    {11, 1.5f, "1/256D"},     {10, 1.5f, "1/128D"},     {9, 1.5f, "1/64D"},      {8, 1.5f, "1/32D"},
    {7, 1.5f, "1/16D"},       {6, 1.5f, "1/8D"},        {5, 1.5f, "1/4D"},       {4, 1.5f, "1/2D"},
    {3, 1.5f, "1/1D"},        {2, 1.5f, "2/1D"},        {1, 1.5f, "4/1D"},
};

// Whole notes per division: kind 1 is four bars of 4/4, each kind halves it.
float factorOfKind(int kind)
{
    if (kind < 1 || kind > 11)
        return 1.0f;
    // Kind 5 gives 4 / 16 = 0.25, a quarter note; kind 11 gives 4 / 1024, which is 1/256.
    return 4.0f / float(1 << (kind - 1));
}

constexpr size_t kTextBytes = 64;

}  // namespace

namespace NoteDivision {

int numRows() { return kNumRows; }

const char* nameOf(int row) { return row >= 0 && row < kNumRows ? kRows[row].name : ""; }

float lengthOf(int row, float bpm)
{
    if (row < 0 || row >= kNumRows || bpm == 0.0f)
        return 0.0f;
    // 60 / bpm * 4000 is a whole note in milliseconds: 2000 at tempo 120, so "1/4" gives 500,
    // "1/4T" about 333 and "1/4D" 750.
    return 60.0f / bpm * 4000.0f * factorOfKind(kRows[row].kind) * kRows[row].multiplier;
}

int findByName(const char* name)
{
    if (!name)
        return -1;
    for (int row = 0; row < kNumRows; ++row)
        if (std::strcmp(kRows[row].name, name) == 0)
            return row;
    return -1;
}

int findByLength(float ms, float bpm)
{
    // The tolerance scales with the value: 500 ms accepts 492.5 to 507.5. Neighbouring rows lie at
    // least 12.5 % apart, so at a positive tempo no length fits two of them.
    const float tolerance = 0.015f * ms;
    for (int row = 0; row < kNumRows; ++row) {
        const float length = lengthOf(row, bpm);
        if (ms - tolerance <= length && length <= ms + tolerance)
            return row;
    }
    return -1;
}

}  // namespace NoteDivision

CParameterProperty::~CParameterProperty() = default;

void CParameterProperty::parseText(const char* text)
{
    if (!text || !owner)
        return;
    const float number = float(Ostra::leadingNumber(text));
    if (!std::strchr(text, '/')) {
        setValue(number);
        return;
    }
    std::string compact(text);
    // The name comparison is exact, so blanks go first: "1 / 8 T" becomes "1/8T", while "1/8t"
    // names no row.
    compact.erase(std::remove(compact.begin(), compact.end(), ' '), compact.end());
    const int row = NoteDivision::findByName(compact.c_str());
    if (row < 0)
        return;
    const float length = NoteDivision::lengthOf(row, owner->getTempo());
    setValue(length < getMin() ? getMin() : (length > getMax() ? getMax() : length));
}

void formatTimeOrDivision(Ostra::ParameterProperty* /*property*/, float ms, char* out, bool /*withUnit*/,
                          void* context)
{
    if (!out)
        return;
    out[0] = 0;
    auto* owner = static_cast<CInsertFX*>(context);
    if (!owner)
        return;
    const int row = NoteDivision::findByLength(ms, owner->getTempo());
    if (row >= 0)
        std::snprintf(out, kTextBytes, "%s", NoteDivision::nameOf(row));
    else
        std::snprintf(out, kTextBytes, "%.2fms", double(ms));
}

void formatFrequencyOrDivision(Ostra::ParameterProperty* /*property*/, float hz, char* out, bool /*withUnit*/,
                               void* context)
{
    if (!out)
        return;
    out[0] = 0;
    // Zero has no period, so it is answered before the division below and needs no owner.
    if (hz == 0.0f) {
        std::snprintf(out, kTextBytes, "0.00Hz");
        return;
    }
    auto* owner = static_cast<CInsertFX*>(context);
    if (!owner)
        return;
    const float rate = owner->getSampleRate();
    // The sample rate cancels out and leaves 1000 / hz: 2 Hz is a period of 500 ms, shown as "1/4"
    // at tempo 120.
    const float period = (rate / hz) / rate * 1000.0f;
    const int row = NoteDivision::findByLength(period, owner->getTempo());
    if (row >= 0)
        std::snprintf(out, kTextBytes, "%s", NoteDivision::nameOf(row));
    else
        std::snprintf(out, kTextBytes, "%.2fHz", double(hz));
}
