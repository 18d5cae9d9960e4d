/*
 * Fills the rising half-cosine (1 - cos(pi x)) / 2, with x = i / 264, so entry 132 is about 0.5.
 */
#include "source/engine/wavetable/RaisedCosineTable.h"

#include <algorithm>
#include <cmath>

void initRaisedCosineTable(float* table)
{
    constexpr int32_t last = kRaisedCosineEntries - 1;
    for (int32_t i = 0; i < last; ++i) {
        const float x = std::clamp(static_cast<float>(i) / static_cast<float>(last), 0.0f, 1.0f);
        table[i] = static_cast<float>(1.0 - (std::cos(3.14159265358979323846 * double(x)) + 1.0) / 2.0);
    }
    // Set directly so that the fade ends at exactly 1.
    table[last] = 1.0f;
}

const float* getRaisedCosineTable()
{
    // Built by the first call; C++ makes concurrent first callers wait for it.
    static const struct Table {
        Table() { initRaisedCosineTable(values); }
        float values[kRaisedCosineEntries];
    } table;
    return table.values;
}
